// The render-device registry and the creation of the one GPU device with its capability check.
#include "engine/render/device.h"

#include "engine/core/memory.h"

#include <cstring>

// Keeps a sorted table of named views and, beside it, the single GPU object and device that one of
// those views may ask for. Creation runs from argument checks through the window's size and the
// present parameters to the device, and commits the table row last, so a late failure has to take
// the new device down again. The device pointers are globals shared with the rest of the renderer;
// they stay set until the last view is destroyed, whichever view made them.
RenderDeviceTable RenderDeviceRegistry;
GpuObject* Direct3DObject = nullptr;
GpuDevice* Direct3DDevice = nullptr;
uint32_t AdapterIndex = 0;
uint32_t DeviceType = GpuDeviceTypeHal;
uint32_t BehaviorFlags = 0;

namespace {

// Used both to create the device and to answer GetPresentParameters, so the parameters are rebuilt
// from the stored description instead of being kept in the record.
void BuildPresentParameters(const DeviceDescription* d, GpuPresentParameters* p) {
    *p = GpuPresentParameters{};
    p->BackBufferWidth = d->Width;
    p->BackBufferHeight = d->Height;
    p->BackBufferFormat = d->Format;
    p->BackBufferCount = 1;
    p->MultiSampleType = d->MultiSample;
    p->MultiSampleQuality = 0;
    p->SwapEffect = 1; // discard
    p->DeviceWindow = d->Window;
    p->Windowed = (d->Flags & DeviceFullScreen) ? 0 : 1;
    p->EnableAutoDepthStencil = 0;
    p->AutoDepthStencilFormat = 0;
    p->Flags = 0;
    p->FullScreenRefreshRateInHz = d->RefreshRate;
    p->PresentationInterval = 1;
}

// Each minimum is inclusive: a texture width of 1024 passes and 1023 fails.
bool CapsSuffice(const GpuCaps& caps) {
    return caps.MaxTextureWidth >= 1024 && caps.MaxTextureHeight >= 1024 && caps.MaxTextureBlendStages >= 3 &&
           caps.MaxSimultaneousTextures >= 2 && caps.MaxPrimitiveCount >= 8192 &&
           (caps.RasterCaps & GpuRasterCapsScissorTest) != 0;
}

// Makes the object and the device; -2 on any failure, with nothing left behind.
int CreateDevice(const DeviceDescription* description, GpuPresentParameters* parameters) {
    Direct3DObject = GpuCreate(GpuSdkVersion);
    if (!Direct3DObject) return -2;
    GpuCaps caps{};
    // The order matters: the capability check runs before any device is made, and BehaviorFlags is
    // assigned inside the condition only once the capabilities have passed. A shortfall therefore
    // leaves BehaviorFlags as it was, and all three failures share one cleanup.
    if (GpuGetDeviceCaps(Direct3DObject, AdapterIndex, DeviceType, &caps) != GpuOk || !CapsSuffice(caps) ||
        (BehaviorFlags = GpuSoftwareVertexProcessing,
         GpuCreateDevice(Direct3DObject, AdapterIndex, DeviceType, description->Window, BehaviorFlags,
                         parameters, &Direct3DDevice) != GpuOk)) {
        GpuReleaseObject(Direct3DObject);
        Direct3DObject = nullptr;
        Direct3DDevice = nullptr;
        return -2;
    }
    return 0;
}

} // namespace

int64_t CreateRenderDevice(const char* name, const DeviceDescription* description) {
    RenderDeviceTable& table = RenderDeviceRegistry;
    if (table.Count >= RenderDeviceLimit || !name || !name[0] || !description) return -1;
    ResourceId id = HashName(name);
    // FindRenderDevice answers null for NoId, so a view stored under it could never be found or
    // destroyed.
    if (id == NoId) return -1;
    if (TableHas(&table, id)) return -1;
    // A second device would replace the one that every resource was made on.
    if ((description->Flags & DeviceCreate) && Direct3DDevice) return -1;

    RenderDevice record{};
    record.ViewId = id;
    record.Description = *description;
    uint32_t width = 0, height = 0;
    // Asked for full-screen views too, so a window that cannot be measured refuses them even
    // though their own size is kept.
    if (GpuGetWindowClientSize(description->Window, &width, &height) != 0) return -1;
    if (!(description->Flags & DeviceFullScreen)) {
        // A minimised window has no client area; the back buffer is never smaller than one pixel.
        record.Description.Width = width ? width : 1;
        record.Description.Height = height ? height : 1;
    }
    GpuPresentParameters parameters;
    BuildPresentParameters(&record.Description, &parameters);
    // The adjusted copy is passed, not the caller's description, so the device gets the client
    // size. Returning here is clean because the table has not been touched yet.
    if ((description->Flags & DeviceCreate) && CreateDevice(&record.Description, &parameters) != 0) return -2;

    size_t nameBytes = strlen(name) + 1;
    RenderDevice* row = TableReserve(&table);
    // If the row fails the name is not allocated, and if the name fails there is nothing to free,
    // so the cleanup deals only with the device and an empty table's array.
    if (!row || !MemAlloc(&record.Name, nameBytes)) {
        if (description->Flags & DeviceCreate) {
            GpuReleaseDevice(Direct3DDevice);
            GpuReleaseObject(Direct3DObject);
            Direct3DDevice = nullptr;
            Direct3DObject = nullptr;
        }
        if (table.Count == 0) MemFree(&table.Entries);
        return -1;
    }
    memcpy(record.Name, name, nameBytes);
    *row = record;
    TableCommit(&table);
    // Widened to 64 bits so that an id with its top bit set stays positive and cannot be mistaken
    // for -1 or -2.
    return int64_t(id);
}

RenderDevice* FindRenderDevice(ResourceId viewId) {
    if (viewId == NoId) return nullptr;
    return TableFind(&RenderDeviceRegistry, viewId);
}

int64_t DestroyRenderDevice(ResourceId viewId) {
    RenderDeviceTable& table = RenderDeviceRegistry;
    RenderDevice* record = FindRenderDevice(viewId);
    if (!record) return -1;
    MemFree(&record->Name);
    // Counts views instead of looking for the one that made the device, so the creating view can
    // go first while others still draw. The device is released before the object it came from.
    if (table.Count == 1) {
        if (Direct3DDevice) GpuReleaseDevice(Direct3DDevice);
        if (Direct3DObject) GpuReleaseObject(Direct3DObject);
        Direct3DDevice = nullptr;
        Direct3DObject = nullptr;
    }
    TableRemove(&table, record);
    return table.Count;
}

int DestroyAllRenderDevices() {
    // Entry 0 is read afresh each round because removal moves the records; stopping on a failure
    // keeps the loop from spinning on the same entry.
    while (RenderDeviceRegistry.Count > 0)
        if (DestroyRenderDevice(RenderDeviceRegistry.Entries[0].ViewId) < 0) return -1;
    return 0;
}

int GetPresentParameters(ResourceId viewId, GpuPresentParameters* parameters) {
    RenderDevice* record = FindRenderDevice(viewId);
    if (!record || !parameters) return -1;
    BuildPresentParameters(&record->Description, parameters);
    return 0;
}

int EnableRenderDevices() {
    TableForgetHit(&RenderDeviceRegistry);
    return 0;
}

int SortRenderDevices() {
    TableSort(&RenderDeviceRegistry);
    return 0;
}
