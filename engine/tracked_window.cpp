// The window registry: tracked windows with their geometry, sorted by handle.
#include "engine/tracked_window.h"

#include "engine/core/memory.h"

#include <cstring>

// Creates windows, keeps a geometry record for each in a table sorted by handle, and puts
// TrackedWindowProc in front of the window's own procedure. Creation fills a reserved record and
// commits it only once the window exists and has been measured. From then on a message looks its
// record up by handle, refreshes it on a move or resize, and goes on to the saved PreviousProc.
// Destruction takes the window down first and its record after.
TrackedWindowRegistry TrackedWindows;

namespace {

// Reads the window's rectangles into the record. 0 or -1.
int RefreshGeometry(TrackedWindow* record) {
    if (GetWindowInfo(record->Window, &record->Info) != 0) return -1;
    record->X = record->Info.Window.Left;
    record->Y = record->Info.Window.Top;
    record->Width = record->Info.Window.Right - record->Info.Window.Left;
    record->Height = record->Info.Window.Bottom - record->Info.Window.Top;
    record->ClientWidth = record->Info.Client.Right - record->Info.Client.Left;
    record->ClientHeight = record->Info.Client.Bottom - record->Info.Client.Top;
    return 0;
}

} // namespace

WindowHandle CreateTrackedWindow(uint32_t exStyle, const char* className, const char16_t* windowName,
                                 uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                                 WindowHandle parent, void* menu, void* instance, void* parameter,
                                 WindowProc previousProc) {
    TrackedWindowRegistry& r = TrackedWindows;
    if (r.Count >= TrackedWindowLimit) return NoWindow;
    TrackedWindow* record = TableReserve(&r); // a place left by a failed creation is reused
    if (!record) return NoWindow;
    record->Parent = parent;
    record->Instance = instance;
    record->PreviousProc = previousProc;
    WindowHandle window = CreateWindowEx(exStyle, className, windowName, style, x, y, width, height, parent,
                                         menu, instance, parameter);
    if (window == NoWindow) return NoWindow;
    record->Window = window;
    // Read before SetWindowProc below: afterwards it would return TrackedWindowProc, which would
    // then call itself without end.
    if (!record->PreviousProc) record->PreviousProc = GetWindowProc(window);
    // A window that cannot be tracked is not left behind untracked.
    if (RefreshGeometry(record) != 0 || !record->PreviousProc) {
        DestroyWindow(window);
        return NoWindow;
    }
    TableCommit(&r);
    // Installed after the commit, because a message that finds no record goes to DefWindowProc and
    // misses PreviousProc.
    SetWindowProc(window, TrackedWindowProc);
    return window;
}

intptr_t TrackedWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    TrackedWindow* record = FindTrackedWindow(window);
    if (record && (message == WM_MOVE || message == WM_SIZE || message == WM_WINDOWPOSCHANGED)) {
        if (RefreshGeometry(record) == 0) {
            WindowHandle parent = GetParent(window);
            // With the parent's client origin at screen (100, 120), a child at (130, 150) gets X
            // 30 and Y 30.
            if (parent != NoWindow) ScreenToClient(parent, &record->X, &record->Y);
        }
    }
    if (!record || !record->PreviousProc) return DefWindowProc(window, message, wParam, lParam);
    // The record is not touched after this call: the procedure may create or destroy windows,
    // which makes the pointer stale.
    return CallWindowProc(record->PreviousProc, window, message, wParam, lParam);
}

int DestroyTrackedWindow(WindowHandle window) {
    TrackedWindowRegistry& r = TrackedWindows;
    TrackedWindow* record = FindTrackedWindow(window);
    if (!record) return -1;
    // On failure the record stays, so the window is still tracked.
    if (DestroyWindow(window) != 0) return -1;
    TableRemove(&r, record);
    return int(r.Count);
}

TrackedWindow* FindTrackedWindow(WindowHandle window) {
    if (window == NoWindow) return nullptr;
    return TableFind(&TrackedWindows, window);
}

int SortTrackedWindows() {
    TableSort(&TrackedWindows);
    return 0;
}
