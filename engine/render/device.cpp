// The render-device registry and the creation of the one GPU device with its capability check.
#include "engine/render/device.h"

#include "engine/core/memory.h"
#include "engine/core/record_table.h"

#include <cstring>

RenderDeviceTable RenderDeviceRegistry;
GpuObject* Direct3DObject = nullptr;
GpuDevice* Direct3DDevice = nullptr;
uint32_t AdapterIndex = 0;
uint32_t DeviceType = GpuDeviceTypeHal;
uint32_t BehaviorFlags = 0;

namespace {

constexpr uint32_t FindThreshold = 7;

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
    if (id == NoId) return -1;
    for (int32_t i = 0; i < table.Count; ++i)
        if (table.Records[i].ViewId == id) return -1;
    // A second device would replace the one that every resource was made on.
    if ((description->Flags & DeviceCreate) && Direct3DDevice) return -1;

    RenderDevice record{};
    record.ViewId = id;
    record.Description = *description;
    uint32_t width = 0, height = 0;
    if (GpuGetWindowClientSize(description->Window, &width, &height) != 0) return -1;
    if (!(description->Flags & DeviceFullScreen)) {
        // A minimised window has no client area; the back buffer is never smaller than one pixel.
        record.Description.Width = width ? width : 1;
        record.Description.Height = height ? height : 1;
    }
    GpuPresentParameters parameters;
    BuildPresentParameters(&record.Description, &parameters);
    if ((description->Flags & DeviceCreate) && CreateDevice(&record.Description, &parameters) != 0) return -2;

    size_t nameBytes = strlen(name) + 1;
    bool grown = MemAlloc(&table.Records, (size_t(table.Count) + 1) * sizeof(RenderDevice)) != nullptr;
    // Growing may have moved the records, so the last hit may point into the old block.
    table.LastHit = nullptr;
    if (!grown || !MemAlloc(&record.Name, nameBytes)) {
        if (description->Flags & DeviceCreate) {
            GpuReleaseDevice(Direct3DDevice);
            GpuReleaseObject(Direct3DObject);
            Direct3DDevice = nullptr;
            Direct3DObject = nullptr;
        }
        if (table.Count == 0) MemFree(&table.Records);
        return -1;
    }
    memcpy(record.Name, name, nameBytes);
    table.Records[table.Count] = record;
    table.Count += 1;
    SortRenderDevices();
    return int64_t(id);
}

RenderDevice* FindRenderDevice(ResourceId viewId) {
    RenderDeviceTable& table = RenderDeviceRegistry;
    if (table.Count <= 0 || viewId == NoId) return nullptr;
    return FindSortedRecord(table.Records, uint32_t(table.Count), &RenderDevice::ViewId, viewId,
                            FindThreshold, &table.LastHit);
}

int64_t DestroyRenderDevice(ResourceId viewId) {
    RenderDeviceTable& table = RenderDeviceRegistry;
    RenderDevice* record = FindRenderDevice(viewId);
    if (!record) return -1;
    MemFree(&record->Name);
    table.Count -= 1;
    if (table.Count == 0) {
        if (Direct3DDevice) GpuReleaseDevice(Direct3DDevice);
        if (Direct3DObject) GpuReleaseObject(Direct3DObject);
        Direct3DDevice = nullptr;
        Direct3DObject = nullptr;
        MemFree(&table.Records);
    } else {
        size_t index = size_t(record - table.Records);
        memmove(record, record + 1, (size_t(table.Count) - index) * sizeof(RenderDevice));
        table.Records[table.Count] = RenderDevice{};
    }
    table.LastHit = nullptr;
    return table.Count;
}

int DestroyAllRenderDevices() {
    while (RenderDeviceRegistry.Count > 0)
        if (DestroyRenderDevice(RenderDeviceRegistry.Records[0].ViewId) < 0) return -1;
    return 0;
}

int GetPresentParameters(ResourceId viewId, GpuPresentParameters* parameters) {
    RenderDevice* record = FindRenderDevice(viewId);
    if (!record || !parameters) return -1;
    BuildPresentParameters(&record->Description, parameters);
    return 0;
}

int EnableRenderDevices() {
    RenderDeviceRegistry.LastHit = nullptr;
    return 0;
}

int SortRenderDevices() {
    SortRecords(RenderDeviceRegistry.Records, uint32_t(RenderDeviceRegistry.Count), &RenderDevice::ViewId);
    RenderDeviceRegistry.LastHit = nullptr;
    return 0;
}
