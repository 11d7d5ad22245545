// The TextFormatting block of record images, field by field, and the emptying of a text's Image.
#include "engine/content/text_format_image.h"

#include "engine/core/memory.h"
#include "engine/scene/image.h"

// Carries a TextFormatting to and from its 36 bytes in a record image, and clears the Image that a
// laid-out text fills. Writer and reader mirror each other: nine fields of 4 bytes at the same
// offsets, each with the same float or integer kind. A change to one needs the same change in the
// other, or stored images read back wrongly.
void PutTextFormatting(ImageWriter* image, uint64_t offset, const TextFormatting* format) {
    PutImageF32(image, offset + 0, format->Size);
    PutImageU32(image, offset + 4, format->Color);
    PutImageF32(image, offset + 8, format->X);
    PutImageF32(image, offset + 12, format->Y);
    PutImageF32(image, offset + 16, format->Width);
    PutImageF32(image, offset + 20, format->Height);
    PutImageU32(image, offset + 24, format->Flags);
    PutImageF32(image, offset + 28, format->Tracking);
    PutImageF32(image, offset + 32, format->Leading);
}

TextFormatting GetTextFormatting(ImageReader* image, uint64_t offset) {
    TextFormatting format;
    format.Size = ImageF32(image, offset + 0);
    format.Color = ImageU32(image, offset + 4);
    format.X = ImageF32(image, offset + 8);
    format.Y = ImageF32(image, offset + 12);
    format.Width = ImageF32(image, offset + 16);
    format.Height = ImageF32(image, offset + 20);
    format.Flags = ImageU32(image, offset + 24);
    format.Tracking = ImageF32(image, offset + 28);
    format.Leading = ImageF32(image, offset + 32);
    return format;
}

int EmptyTextImage(ResourceId id) {
    Image* image = GetImage(id);
    if (!image) return -1;
    // Zeroed before the block is freed, so the count does not outlive the vertices it describes.
    image->VertexCount = 0;
    return MemFree(&image->Vertices);
}
