// The render-device registry: named views of the one GPU device, each tied to a window and the parameters of
// its swap chain. The view made with DeviceCreate owns the device that every draw, state and texture call
// goes through (Direct3DDevice).
#pragma once

#include "engine/core/base.h"
#include "engine/core/sorted_table.h"
#include "platform/gpu.h"

#include <cstdint>

// Flags of a DeviceDescription.
constexpr uint32_t DeviceCreate = 1;     // make the GPU object and the device
constexpr uint32_t DeviceFullScreen = 2; // full-screen presentation

struct DeviceDescription {
    uint32_t Width;  // replaced by the window's client width when windowed
    uint32_t Height; // replaced by the window's client height when windowed
    uint32_t Format; // back-buffer format
    uint32_t Reserved;
    uint32_t MultiSample;
    uint32_t RefreshRate;
    SDL_Window* Window; // presented into; the focus window (made with SDL_WINDOW_OPENGL)
    uint32_t Flags;
};

// One record per view, held inline in the registry array (records move when it is sorted or shrinks).
struct RenderDevice {
    char* Name;
    ResourceId ViewId;
    DeviceDescription Description;
};

// Sorted by unsigned view id.
using RenderDeviceTable = SortedTable<RenderDevice, &RenderDevice::ViewId, 7>;

constexpr uint32_t RenderDeviceLimit = 100;

extern RenderDeviceTable RenderDeviceRegistry;
extern GpuObject* Direct3DObject;
extern GpuDevice* Direct3DDevice;
extern uint32_t AdapterIndex;  // the "Adapter" setting; 0 by default
extern uint32_t DeviceType;    // always the hardware device type (1)
extern uint32_t BehaviorFlags; // software vertex processing (0x20), set by the device creation

// The view id; -1 when refused (limit, name, duplicate, memory, window information, or a device that exists
// already); -2 when the GPU object, the capability check or the device creation fails. A failure leaves the
// registry as it was.
int64_t CreateRenderDevice(const char* name, const DeviceDescription* description);
// The views left, or -1. The last view releases the device and the object.
int64_t DestroyRenderDevice(ResourceId viewId);
int DestroyAllRenderDevices();
// The record, or null.
RenderDevice* FindRenderDevice(ResourceId viewId);
// The present parameters the view was created with (never updated after creation). 0 or -1.
int GetPresentParameters(ResourceId viewId, GpuPresentParameters* parameters);
int EnableRenderDevices();
int SortRenderDevices();
