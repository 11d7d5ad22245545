// The back buffer's size and the letterbox transform, until the window set-up computes them.
#include "engine/render/screen.h"

int32_t BackBufferWidth = 1024, BackBufferHeight = 768;
Transformation ScreenTransform = {1, 1, 1, 0, 0, 0, 0, 0, 0};
ScreenRect ViewportRect = {1, 1, 1024, 768};
