// Image files (PNG, JPEG, BMP, TGA) decoded to 8-bit RGBA pixels, for the textures made from them.
#pragma once

#include <cstddef>
#include <cstdint>

// Pixels of a decoded image, rows top first, four bytes R, G, B, A per pixel.
struct ImagePixels {
    uint32_t Width;
    uint32_t Height;
    // 1 when the file carries an alpha channel (grey+alpha or RGBA); files without one read alpha 255.
    int32_t HasAlpha;
    uint8_t* Rgba; // owned: FreeImagePixels
};

// The largest side a decoded image may have; larger files are refused before their pixels are allocated.
constexpr uint32_t MaxImageSide = 8192;

// Decodes image-file bytes. 0 with the pixels filled, or -1 (empty, truncated or unknown data, a DDS file,
// a side of 0 or above MaxImageSide); out is zeroed on failure.
int DecodeImage(const void* bytes, size_t count, ImagePixels* out);
// Reads and decodes the image file at path (content paths with backslashes are accepted). 0 or -1.
int DecodeImageFile(const char* path, ImagePixels* out);
// Frees the pixels and zeroes the record. 0.
int FreeImagePixels(ImagePixels* image);
