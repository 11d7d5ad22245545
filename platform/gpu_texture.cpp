// The device's textures: creation in every pool and format the device keeps, lock and unlock, lifetimes, and
// the D3DX-like loaders that make a texture from image-file bytes.
#include "platform/gpu_private.h"
#include "platform/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

void GpuFreeTextureIfUnused(GpuTexture* texture) {
    if (texture->Refs != 0 || texture->Binds != 0) return;
    GpuDevice* device = texture->Device;
    if (device) {
        if (device->Gl && texture->Gl) {
            GpuMakeCurrent(device);
            glDeleteTextures(1, &texture->Gl);
        }
        for (GpuTexture** link = &device->TextureList; *link; link = &(*link)->Next)
            if (*link == texture) {
                *link = texture->Next;
                break;
            }
    }
    for (uint8_t*& bits : texture->Locked) free(bits);
    delete texture;
}

namespace {

uint32_t FullMipCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1, side = width > height ? width : height;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

uint32_t BytesPerTexel(uint32_t format) {
    switch (format) {
    case GpuFormatA8:
    case GpuFormatL8:
        return 1;
    case GpuFormatA8L8:
        return 2;
    }
    return 4;
}

void LevelSize(const GpuTexture* texture, uint32_t level, uint32_t* width, uint32_t* height) {
    uint32_t w = texture->Width >> level, h = texture->Height >> level;
    *width = w ? w : 1;
    *height = h ? h : 1;
}

void GlFormat(uint32_t format, GLenum* internal, GLenum* layout) {
    switch (format) {
    case GpuFormatA8:
    case GpuFormatL8:
        *internal = GL_R8;
        *layout = GL_RED;
        return;
    case GpuFormatA8L8:
        *internal = GL_RG8;
        *layout = GL_RG;
        return;
    }
    *internal = GL_RGBA8;
    *layout = GL_BGRA;
}

} // namespace

int32_t GpuCreateTexture(GpuDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                         uint32_t format, uint32_t pool, GpuTexture** out) {
    if (!out) return GpuErrInvalidCall;
    *out = nullptr;
    if (!GpuEnter(device, GpuCallCreateTexture)) return GpuErrInvalidCall;
    // Usage is kept and changes nothing: every texture can be locked, none is a render target, and mip levels
    // are made by the loaders whatever AUTOGENMIPMAP says.
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || pool > GpuPoolScratch)
        return GpuErrInvalidCall;
    if (format != GpuFormatA8R8G8B8 && format != GpuFormatX8R8G8B8 && format != GpuFormatA8 &&
        format != GpuFormatL8 && format != GpuFormatA8L8)
        return GpuErrInvalidCall;
    uint32_t full = FullMipCount(width, height);
    if (levels == 0 || levels > full) levels = full;
    auto* texture = new GpuTexture{};
    *texture =
        GpuTexture{device, 1, 0, width, height, levels, format, pool, usage, 0, {}, device->TextureList};
    if (device->Gl && pool != GpuPoolSystemMem && pool != GpuPoolScratch) {
        GpuMakeCurrent(device);
        while (glGetError() != GL_NO_ERROR) {
        }
        glGenTextures(1, &texture->Gl);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->Gl);
        GLenum internal, layout;
        GlFormat(format, &internal, &layout);
        for (uint32_t level = 0; level < levels; ++level) {
            uint32_t w, h;
            LevelSize(texture, level, &w, &h);
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(internal), GLsizei(w), GLsizei(h), 0, layout,
                         GL_UNSIGNED_BYTE, nullptr);
        }
        // Without this a one-level texture sampled with a mip filter would be incomplete and read black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        if (format == GpuFormatX8R8G8B8) swizzle[3] = GL_ONE;
        if (format == GpuFormatA8) swizzle[0] = swizzle[1] = swizzle[2] = GL_ZERO, swizzle[3] = GL_RED;
        if (format == GpuFormatL8) swizzle[1] = swizzle[2] = GL_RED, swizzle[3] = GL_ONE;
        if (format == GpuFormatA8L8) swizzle[1] = swizzle[2] = GL_RED, swizzle[3] = GL_GREEN;
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        device->TextureDirty |= 1; // unit 0 was used for the upload
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &texture->Gl);
            delete texture;
            return GpuErrOutOfVideoMemory;
        }
    }
    device->TextureList = texture;
    *out = texture;
    return GpuOk;
}

uint32_t GpuAddRefTexture(GpuTexture* texture) {
    return texture ? ++texture->Refs : 0;
}

uint32_t GpuReleaseTexture(GpuTexture* texture) {
    if (!texture || texture->Refs == 0) return 0;
    uint32_t left = --texture->Refs;
    GpuFreeTextureIfUnused(texture);
    return left;
}

int32_t GpuLockRect(GpuTexture* texture, uint32_t level, GpuLockedRect* locked, const GpuRect* rect,
                    uint32_t flags) {
    (void)flags;
    if (!texture || !locked || level >= texture->Levels || level >= 16 || texture->Locked[level] || rect)
        return GpuErrInvalidCall;
    uint32_t w, h;
    LevelSize(texture, level, &w, &h);
    uint32_t pitch = w * BytesPerTexel(texture->Format);
    auto* bits = static_cast<uint8_t*>(calloc(size_t(pitch) * h, 1));
    if (!bits) return GpuErrOutOfVideoMemory;
    if (texture->Device && texture->Device->Gl && texture->Gl) {
        GpuMakeCurrent(texture->Device);
        GLenum internal, layout;
        GlFormat(texture->Format, &internal, &layout);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->Gl);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, GLint(level), layout, GL_UNSIGNED_BYTE, bits);
        texture->Device->TextureDirty |= 1;
    }
    texture->Locked[level] = bits;
    locked->Pitch = int32_t(pitch);
    locked->Bits = bits;
    return GpuOk;
}

int32_t GpuUnlockRect(GpuTexture* texture, uint32_t level) {
    if (!texture || level >= 16 || !texture->Locked[level]) return GpuErrInvalidCall;
    if (texture->Device && texture->Device->Gl && texture->Gl) {
        GpuMakeCurrent(texture->Device);
        uint32_t w, h;
        LevelSize(texture, level, &w, &h);
        GLenum internal, layout;
        GlFormat(texture->Format, &internal, &layout);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->Gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(w), GLsizei(h), layout, GL_UNSIGNED_BYTE,
                        texture->Locked[level]);
        texture->Device->TextureDirty |= 1;
    }
    free(texture->Locked[level]);
    texture->Locked[level] = nullptr;
    return GpuOk;
}

int32_t GpuGetLevelDesc(const GpuTexture* texture, uint32_t level, uint32_t* width, uint32_t* height) {
    if (!texture || level >= texture->Levels) return GpuErrInvalidCall;
    LevelSize(texture, level, width, height);
    return GpuOk;
}

uint32_t GpuGetLevelCount(const GpuTexture* texture) {
    return texture ? texture->Levels : 0;
}
uint32_t GpuGetTextureFormat(const GpuTexture* texture) {
    return texture ? texture->Format : 0;
}
uint32_t GpuGetTexturePool(const GpuTexture* texture) {
    return texture ? texture->Pool : 0;
}
uint32_t GpuGetTextureUsage(const GpuTexture* texture) {
    return texture ? texture->Usage : 0;
}

namespace {

// Converts RGBA pixels into the texel layout of a level of the format.
void StoreTexels(const ImagePixels& image, uint32_t format, uint8_t* bits) {
    size_t n = size_t(image.Width) * image.Height;
    const uint8_t* p = image.Rgba;
    for (size_t i = 0; i < n; ++i, p += 4) {
        switch (format) {
        case GpuFormatA8:
            bits[i] = p[3];
            break;
        case GpuFormatL8:
            bits[i] = uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8);
            break;
        case GpuFormatA8L8:
            bits[2 * i] = uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8);
            bits[2 * i + 1] = p[3];
            break;
        default:
            bits[4 * i] = p[2];
            bits[4 * i + 1] = p[1];
            bits[4 * i + 2] = p[0];
            bits[4 * i + 3] = p[3];
            break;
        }
    }
}

// Level 0 of a new GL texture from the pixels, without the read-back and copy a lock makes: the two 32-bit
// formats take the RGBA bytes as they are (GL reorders them into the same texels), the others their converted
// texels.
void UploadTopLevel(GpuTexture* texture, const ImagePixels& image, uint32_t format) {
    std::vector<uint8_t> converted;
    const uint8_t* bits = image.Rgba;
    GLenum internal, layout;
    GlFormat(format, &internal, &layout);
    if (format == GpuFormatA8R8G8B8 || format == GpuFormatX8R8G8B8) {
        layout = GL_RGBA;
    } else {
        converted.resize(size_t(image.Width) * image.Height * BytesPerTexel(format));
        StoreTexels(image, format, converted.data());
        bits = converted.data();
    }
    GpuMakeCurrent(texture->Device);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->Gl);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(image.Width), GLsizei(image.Height), layout,
                    GL_UNSIGNED_BYTE, bits);
    texture->Device->TextureDirty |= 1;
}

// D3DX's words for "the size or format of the file"; the word between them, the default without rounding to
// a power of two, keeps the file's size as they do.
constexpr uint32_t FromFile = 0xFFFFFFFD, Default = 0xFFFFFFFF;

// The format the device keeps for a colour format a loader is asked for: each converts to the nearest of
// the five it holds, by the channels it has. Depth, stencil and buffer formats are no colour: 0.
uint32_t NearestFormat(uint32_t format, bool fileHasAlpha) {
    switch (format) {
    case GpuFormatUnknown:
    case FromFile:
    case Default:
        return fileHasAlpha ? GpuFormatA8R8G8B8 : GpuFormatX8R8G8B8;
    case GpuFormatA8R8G8B8:
    case GpuFormatX8R8G8B8:
    case GpuFormatA8:
    case GpuFormatL8:
    case GpuFormatA8L8:
        return format;
    case 118: // A1
        return GpuFormatA8;
    case 81: // L16
        return GpuFormatL8;
    case 52: // A4L4
        return GpuFormatA8L8;
    case 20:         // R8G8B8
    case 23:         // R5G6B5
    case 24:         // X1R5G5B5
    case 27:         // R3G3B2
    case 30:         // X4R4G4B4
    case 33:         // X8B8G8R8
    case 34:         // G16R16
    case 41:         // P8
    case 60:         // V8U8
    case 61:         // L6V5U5
    case 62:         // X8L8V8U8
    case 64:         // V16U16
    case 111:        // R16F
    case 112:        // G16R16F
    case 114:        // R32F
    case 115:        // G32R32F
    case 117:        // CxV8U8
    case 0x59565955: // UYVY
    case 0x32595559: // YUY2
    case 0x47424752: // R8G8_B8G8
    case 0x42475247: // G8R8_G8B8
        return GpuFormatX8R8G8B8;
    case 70: // D16_LOCKABLE, then the other depth and stencil formats
    case 71:
    case 73:
    case 75:
    case 77:
    case 79:
    case 80:
    case 82:
    case 83:
    case 84:
    case 85:
    case 100: // VERTEXDATA, INDEX16, INDEX32
    case 101:
    case 102:
        return 0;
    }
    return GpuFormatA8R8G8B8; // every format with alpha, the compressed ones among them
}

// The image resampled to width x height: bilinear between texel centres, or the nearest texel for the NONE
// and POINT filters.
std::vector<uint8_t> Resample(const ImagePixels& image, uint32_t width, uint32_t height, bool linear) {
    std::vector<uint8_t> out(size_t(width) * height * 4);
    const uint8_t* in = image.Rgba;
    auto texel = [&](uint32_t x, uint32_t y) { return in + (size_t(y) * image.Width + x) * 4; };
    float sx = float(image.Width) / float(width), sy = float(image.Height) / float(height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* o = &out[(size_t(y) * width + x) * 4];
            float fx = (float(x) + 0.5f) * sx - 0.5f, fy = (float(y) + 0.5f) * sy - 0.5f;
            if (!linear) {
                uint32_t nx = std::min(uint32_t(std::max(fx + 0.5f, 0.0f)), image.Width - 1);
                uint32_t ny = std::min(uint32_t(std::max(fy + 0.5f, 0.0f)), image.Height - 1);
                memcpy(o, texel(nx, ny), 4);
                continue;
            }
            fx = std::clamp(fx, 0.0f, float(image.Width - 1));
            fy = std::clamp(fy, 0.0f, float(image.Height - 1));
            uint32_t x0 = uint32_t(fx), y0 = uint32_t(fy);
            uint32_t x1 = std::min(x0 + 1, image.Width - 1), y1 = std::min(y0 + 1, image.Height - 1);
            float ax = fx - float(x0), ay = fy - float(y0);
            for (int c = 0; c < 4; ++c) {
                float top = texel(x0, y0)[c] * (1 - ax) + texel(x1, y0)[c] * ax;
                float bottom = texel(x0, y1)[c] * (1 - ax) + texel(x1, y1)[c] * ax;
                o[c] = uint8_t(top * (1 - ay) + bottom * ay + 0.5f);
            }
        }
    return out;
}

// A side asked of a loader: 0 and D3DX's default and from-file words take the file's.
uint32_t SideOf(uint32_t asked, uint32_t file) {
    return asked == 0 || asked >= FromFile ? file : asked;
}

int32_t TextureFromPixels(GpuDevice* device, const ImagePixels& file, uint32_t width, uint32_t height,
                          uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool, uint32_t filter,
                          GpuImageInfo* info, GpuTexture** out) {
    format = NearestFormat(format, file.HasAlpha != 0);
    if (format == 0) return GpuErrInvalidCall;
    // D3DX_DEFAULT and 0 both make the full chain.
    if (mipLevels == Default) mipLevels = 0;
    ImagePixels image = file;
    std::vector<uint8_t> scaled;
    width = SideOf(width, file.Width);
    height = SideOf(height, file.Height);
    if (width != file.Width || height != file.Height) {
        if (width > MaxImageSide || height > MaxImageSide) return GpuErrInvalidCall;
        uint32_t kind = filter == Default ? 4 : filter & 7; // D3DX_DEFAULT is TRIANGLE
        scaled = Resample(file, width, height, kind != GpuFilterNone && kind != GpuFilterPoint);
        image.Width = width;
        image.Height = height;
        image.Rgba = scaled.data();
    }
    GpuTexture* texture = nullptr;
    int32_t result =
        GpuCreateTexture(device, image.Width, image.Height, mipLevels, usage, format, pool, &texture);
    if (result != GpuOk) return result;
    if (device->Gl && texture->Gl) {
        UploadTopLevel(texture, image, format);
    } else {
        GpuLockedRect locked;
        if ((result = GpuLockRect(texture, 0, &locked, nullptr, 0)) != GpuOk) {
            GpuReleaseTexture(texture);
            return result;
        }
        StoreTexels(image, format, static_cast<uint8_t*>(locked.Bits));
        GpuUnlockRect(texture, 0);
    }
    if (texture->Levels > 1 && device->Gl && texture->Gl) {
        GpuMakeCurrent(device);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->Gl);
        glGenerateMipmap(GL_TEXTURE_2D);
        device->TextureDirty |= 1;
    }
    if (info) *info = GpuImageInfo{file.Width, file.Height, 1, texture->Levels, format};
    *out = texture;
    return GpuOk;
}

} // namespace

int32_t GpuCreateTextureFromFileInMemoryEx(GpuDevice* device, const void* bytes, size_t count, uint32_t width,
                                           uint32_t height, uint32_t mipLevels, uint32_t usage,
                                           uint32_t format, uint32_t pool, uint32_t filter,
                                           uint32_t mipFilter, uint32_t colorKey, GpuImageInfo* info,
                                           GpuTexture** out) {
    (void)colorKey, (void)mipFilter; // the mip levels are box-filtered, as D3DX's default does
    if (!out) return GpuErrInvalidCall;
    *out = nullptr;
    if (!device) return GpuErrInvalidCall;
    ImagePixels image;
    if (DecodeImage(bytes, count, &image) != 0) return GpuErrInvalidCall;
    int32_t result =
        TextureFromPixels(device, image, width, height, mipLevels, usage, format, pool, filter, info, out);
    FreeImagePixels(&image);
    return result;
}

int32_t GpuCreateTextureFromFileEx(GpuDevice* device, const char* path, uint32_t width, uint32_t height,
                                   uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool,
                                   uint32_t filter, uint32_t mipFilter, uint32_t colorKey, GpuImageInfo* info,
                                   GpuTexture** out) {
    (void)colorKey, (void)mipFilter; // the mip levels are box-filtered, as D3DX's default does
    if (!out) return GpuErrInvalidCall;
    *out = nullptr;
    if (!device) return GpuErrInvalidCall;
    ImagePixels image;
    if (DecodeImageFile(path, &image) != 0) return GpuErrInvalidCall;
    int32_t result =
        TextureFromPixels(device, image, width, height, mipLevels, usage, format, pool, filter, info, out);
    FreeImagePixels(&image);
    return result;
}