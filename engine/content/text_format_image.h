// Laid-out texts of levels, speeches and labels: the 36-byte TextFormatting block inside their record
// images, and the emptying of the Image a text goes into.
#pragma once

#include "engine/core/record_image.h"
#include "engine/scene/font.h"

constexpr uint32_t TextFormattingImageSize = 36;

// Size 0, Color 4, X 8, Y 12, Width 16, Height 20, Flags 24, Tracking 28, Leading 32.
void PutTextFormatting(ImageWriter* image, uint64_t offset, const TextFormatting* format);
TextFormatting GetTextFormatting(ImageReader* image, uint64_t offset);

// Empties the Image a text is laid out into (vertex count 0, vertices freed), so the next layout starts
// afresh. 0, or -1 when the Image does not exist.
int EmptyTextImage(ResourceId image);
