// Image files to RGBA pixels through stb_image.
#include "platform/image.h"

#include "platform/system.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

int DecodeImage(const void* bytes, size_t count, ImagePixels* out) {
    *out = ImagePixels{};
    if (!bytes || count == 0 || count > size_t(INT32_MAX)) return -1;
    // DirectDraw surfaces are not decoded here: content uses PNG, JPEG, BMP or TGA.
    if (count >= 4 && memcmp(bytes, "DDS ", 4) == 0) return -1;
    auto* data = static_cast<const stbi_uc*>(bytes);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, int(count), &width, &height, &channels)) return -1;
    if (width <= 0 || height <= 0 || uint32_t(width) > MaxImageSide || uint32_t(height) > MaxImageSide)
        return -1;
    stbi_uc* pixels = stbi_load_from_memory(data, int(count), &width, &height, &channels, 4);
    if (!pixels) return -1;
    out->Width = uint32_t(width);
    out->Height = uint32_t(height);
    out->HasAlpha = (channels == 2 || channels == 4) ? 1 : 0;
    out->Rgba = pixels;
    return 0;
}

int DecodeImageFile(const char* path, ImagePixels* out) {
    *out = ImagePixels{};
    if (!path || !path[0]) return -1;
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(NativePath(path).c_str(), &bytes, size_t(256) << 20) != 0) return -1;
    return DecodeImage(bytes.data(), bytes.size(), out);
}

int FreeImagePixels(ImagePixels* image) {
    if (image->Rgba) stbi_image_free(image->Rgba);
    *image = ImagePixels{};
    return 0;
}
