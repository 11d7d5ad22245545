// The engine's windows: every window it makes is tracked with its position and sizes, kept current by a
// window procedure that sees each message before the window's own procedure.
#pragma once

#include "engine/core/sorted_table.h"
#include "platform/window.h"

#include <cstdint>

struct TrackedWindow {
    WindowHandle Window; // the key
    WindowHandle Parent;
    uint32_t Zero;
    void* Instance;
    uint32_t Reserved;
    WindowProc PreviousProc; // the procedure every message is passed on to
    int32_t X, Y;            // screen coordinates, or the parent's client coordinates once refreshed
    int32_t Width, Height;   // the window rectangle
    int32_t ClientWidth, ClientHeight;
    WindowInfo Info;
};

// The records live inside the array, ascending by window handle: a pointer from FindTrackedWindow is good
// only until the next creation or destruction.
using TrackedWindowRegistry = SortedTable<TrackedWindow, &TrackedWindow::Window, 7>;

constexpr uint32_t TrackedWindowLimit = 100000;

extern TrackedWindowRegistry TrackedWindows;

// Creates the window and tracks it; without a previous procedure the window's own is used. The window handle,
// or NoWindow.
WindowHandle CreateTrackedWindow(uint32_t exStyle, const char* className, const char16_t* windowName,
                                 uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                                 WindowHandle parent, void* menu, void* instance, void* parameter,
                                 WindowProc previousProc);
// The number of windows left, or -1 for a window that is not tracked or cannot be destroyed.
int DestroyTrackedWindow(WindowHandle window);
// The record, or null.
TrackedWindow* FindTrackedWindow(WindowHandle window);
// 0.
int SortTrackedWindows();
// Refreshes the record on moves and resizes, then passes the message on unchanged.
intptr_t TrackedWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
