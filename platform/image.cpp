// Image files to RGBA pixels through stb_image, decoded when asked for or ahead on worker threads.
#include "platform/image.h"

#include "platform/system.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

int DecodeNow(const void* bytes, size_t count, ImagePixels* out) {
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

// A decode started ahead: the worker writes the pixels and the result, read by whoever joins it.
struct ImageDecode {
    std::vector<uint8_t> Bytes;
    ImagePixels Pixels{};
    int Result = -1;
    Thread Worker;
};

void RunDecode(void* argument) {
    auto* decode = static_cast<ImageDecode*>(argument);
    decode->Result = DecodeNow(decode->Bytes.data(), decode->Bytes.size(), &decode->Pixels);
}

std::mutex DecodesMutex;
// The decodes started and not taken. Never destroyed, so that an exit while one runs does not end in the
// destructor of a thread nobody joined.
auto& Decodes = *new std::vector<std::unique_ptr<ImageDecode>>;

// The decode started of these bytes, out of the list; null when there is none.
std::unique_ptr<ImageDecode> TakeDecode(const void* bytes, size_t count) {
    if (!bytes || count == 0) return nullptr;
    std::lock_guard hold(DecodesMutex);
    for (auto it = Decodes.begin(); it != Decodes.end(); ++it)
        if ((*it)->Bytes.size() == count && memcmp((*it)->Bytes.data(), bytes, count) == 0) {
            std::unique_ptr<ImageDecode> decode = std::move(*it);
            Decodes.erase(it);
            return decode;
        }
    return nullptr;
}

// The pictures kept while KeepDecodes is on, by their bytes' hash; each holds its bytes and pixels.
struct KeptDecode {
    std::vector<uint8_t> Bytes;
    ImagePixels Pixels{};
};
std::atomic<bool> KeepDecodes{false};
auto& Kept = *new std::unordered_multimap<uint64_t, KeptDecode>;

uint64_t HashBytes(const void* bytes, size_t count) {
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211ull;
    return hash;
}

// The kept picture of these bytes, or null; under DecodesMutex.
const KeptDecode* FindKept(uint64_t hash, const void* bytes, size_t count) {
    auto [first, last] = Kept.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (it->second.Bytes.size() == count && memcmp(it->second.Bytes.data(), bytes, count) == 0)
            return &it->second;
    return nullptr;
}

// A copy of the pixels that FreeImagePixels frees as it frees a decode's own.
ImagePixels CopyPixels(const ImagePixels& pixels) {
    ImagePixels copy = pixels;
    size_t size = size_t(pixels.Width) * pixels.Height * 4;
    copy.Rgba = static_cast<uint8_t*>(malloc(size));
    if (!copy.Rgba) return ImagePixels{};
    memcpy(copy.Rgba, pixels.Rgba, size);
    return copy;
}

} // namespace

int DecodeImage(const void* bytes, size_t count, ImagePixels* out) {
    uint64_t hash = 0;
    if (KeepDecodes && bytes && count) {
        hash = HashBytes(bytes, count);
        std::lock_guard hold(DecodesMutex);
        if (const KeptDecode* kept = FindKept(hash, bytes, count)) {
            *out = CopyPixels(kept->Pixels);
            return out->Rgba ? 0 : -1;
        }
    }
    int result;
    std::unique_ptr<ImageDecode> decode = TakeDecode(bytes, count);
    if (!decode) {
        result = DecodeNow(bytes, count, out);
    } else {
        JoinThread(&decode->Worker);
        *out = decode->Pixels;
        result = decode->Result;
    }
    if (KeepDecodes && result == 0) {
        KeptDecode kept;
        kept.Bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
        kept.Pixels = CopyPixels(*out);
        std::lock_guard hold(DecodesMutex);
        if (kept.Pixels.Rgba) Kept.emplace(hash, std::move(kept));
    }
    return result;
}

void KeepImageDecodes(int32_t on) {
    std::lock_guard hold(DecodesMutex);
    KeepDecodes = on != 0;
    if (KeepDecodes) return;
    for (auto& [hash, kept] : Kept) FreeImagePixels(&kept.Pixels);
    Kept.clear();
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

uint32_t ImageDecodeLimit() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

int StartImageDecode(const void* bytes, size_t count) {
    if (!bytes || count == 0) return -1;
    uint64_t hash = KeepDecodes ? HashBytes(bytes, count) : 0;
    std::lock_guard hold(DecodesMutex);
    if (KeepDecodes && FindKept(hash, bytes, count)) return -1; // the kept pixels are taken at once
    if (Decodes.size() >= ImageDecodeLimit()) return -1;
    auto decode = std::make_unique<ImageDecode>();
    decode->Bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
    // A decode without its worker would answer -1 for good bytes: without one, nothing is started.
    if (StartThread(&decode->Worker, RunDecode, decode.get()) != 0) return -1;
    Decodes.push_back(std::move(decode));
    return 0;
}

uint32_t DropImageDecodes() {
    std::vector<std::unique_ptr<ImageDecode>> dropped;
    {
        std::lock_guard hold(DecodesMutex);
        dropped.swap(Decodes);
    }
    for (auto& decode : dropped) {
        JoinThread(&decode->Worker);
        FreeImagePixels(&decode->Pixels);
    }
    return uint32_t(dropped.size());
}

uint32_t PendingImageDecodes() {
    std::lock_guard hold(DecodesMutex);
    return uint32_t(Decodes.size());
}
