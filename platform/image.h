// Image files (PNG, JPEG, BMP, TGA) decoded to 8-bit RGBA pixels, for the textures made from them, and the
// decoding of pictures ahead of their use on worker threads.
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
// a side of 0 or above MaxImageSide); out is zeroed on failure. A decode started ahead of the same bytes (the
// same length and contents) is taken, waited for when still running, in place of decoding them again.
int DecodeImage(const void* bytes, size_t count, ImagePixels* out);
// Reads and decodes the image file at path (content paths with backslashes are accepted). 0 or -1.
int DecodeImageFile(const char* path, ImagePixels* out);
// Frees the pixels and zeroes the record. 0.
int FreeImagePixels(ImagePixels* image);

// ---- Keeping decodes -------------------------------------------------------------------------------------
// A process that starts the program again and again over the same content (the tests' flows, which start
// it once for each case and again within a case) may keep every picture it decodes: a later decode of the
// same bytes (the same length and contents) copies the pixels kept, and no decode of them is started ahead.
// Off unless turned on; turning it off frees what was kept.
void KeepImageDecodes(int32_t on);

// ---- Decoding ahead ------------------------------------------------------------------------------------
// A loader that knows which pictures come next starts their decodes, so that they run side by side while it
// does other work; the DecodeImage of the same bytes then takes the result, which is the one DecodeImage
// would have given (a damaged picture fails the same way). Nothing depends on a decode being started: bytes
// nobody started are decoded when asked for.

// The most decodes held at once, taken or not: the number of cores, at most 8.
uint32_t ImageDecodeLimit();
// Starts decoding a copy of the bytes on a thread of its own. 0, or -1 (nothing started) when the limit is
// held already or there are no bytes.
int StartImageDecode(const void* bytes, size_t count);
// Waits for every decode started and not taken, and frees them. The number dropped.
uint32_t DropImageDecodes();
// The decodes started and not taken yet.
uint32_t PendingImageDecodes();
