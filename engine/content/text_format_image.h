// The 36-byte TextFormatting block inside the record images of levels, speeches and labels.
#pragma once

#include "engine/core/record_image.h"
#include "engine/scene/font.h"

constexpr uint32_t TextFormattingImageSize = 36;

// Size 0, Color 4, X 8, Y 12, Width 16, Height 20, Flags 24, Tracking 28, Leading 32.
void PutTextFormatting(ImageWriter* image, uint64_t offset, const TextFormatting* format);
TextFormatting GetTextFormatting(ImageReader* image, uint64_t offset);
