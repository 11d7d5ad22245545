// The back buffer and the letterbox that fits the 1024x768 virtual screen into it: written by the front end's
// window set-up, read by the frame drawing, the batch renderer and every pointer test.
#pragma once

#include "engine/core/matrix.h"

#include <cstdint>

struct ScreenRect {
    int32_t Left, Top, Right, Bottom;
};

// The back buffer's size in pixels: the windowed Width x Height, or the full-screen size.
extern int32_t BackBufferWidth, BackBufferHeight;
// The virtual screen into the back buffer: ScaleX = ScaleY = s, centred by OffsetX, OffsetY.
extern Transformation ScreenTransform;
// The letterboxed picture in back-buffer pixels: the scissor rectangle of the frame drawing.
extern ScreenRect ViewportRect;
