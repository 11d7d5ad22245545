// The Texture kind: GPU textures made from image files or embedded bytes, bound through the sampler cache.
#include "engine/render/texture.h"

#include "engine/package/package.h"
#include "engine/render/device.h"
#include "engine/render/state_cache.h"
#include "engine/timer/clock.h"
#include "platform/image.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Keeps texture records in a registry and makes, binds and releases the GPU texture behind each. A
// record can outlive its GPU texture: lazy ones start without, idle ones lose it, and
// SetTextureCached makes it again when the record is next bound. Binding stamps LastUse with the
// frame time, and the idle release weighs that stamp together with the sampler cache. Records are
// saved as a fixed part followed by strings and entries, which LoadTextures reads back, checks and
// registers. EnableTextures comes before loading, as LoadTextures refuses while the registry is
// not ready.
Registry<TextureKind> TextureRegistry;

namespace {

// Lets the record's GPU texture go; the record owns no reference afterwards, whatever the device reports.
// The references the device reported left.
uint32_t ReleaseDeviceTexture(Texture* texture) {
    // Stays 0 when there is nothing to release, so callers that take a nonzero count as failure
    // accept such a record.
    uint32_t left = 0;
    if (texture->DeviceTexture) left = GpuReleaseTexture(texture->DeviceTexture);
    // Cleared even if references are left, so the record cannot release the same texture twice.
    texture->DeviceTexture = nullptr;
    texture->RunTimeWord = 0;
    return left;
}

} // namespace

// The owned pointers are cleared before anything is copied. If a copy fails and the record is then
// freed, FreeOwned finds only blocks made for this record, not the source's. The GPU texture is
// not shared either: a copy starts without one.
int TextureKind::CopyOwned(Texture* record, const Texture* source) {
    record->FileName = nullptr;
    record->Entries = nullptr;
    record->DeviceTexture = nullptr;
    record->RunTimeWord = 0;
    if (source->FileName && CopyBlock(&record->FileName, source->FileName, strlen(source->FileName) + 1) != 0)
        return -1;
    // Checked before the count is multiplied into a byte size, so a wild count cannot ask for a
    // huge block.
    if (source->EntryCount > TextureKind::Limit) return -1;
    return CopyBlock(&record->Entries, source->Entries, size_t(source->EntryCount) * sizeof(TextureEntry));
}

int TextureKind::FreeOwned(Texture* record) {
    ReleaseDeviceTexture(record);
    MemFree(&record->FileName);
    MemFree(&record->Entries);
    return 0;
}

int InitTextureTemplate(Texture* texture) {
    *texture = Texture{};
    texture->Id = NoId;
    texture->Flags = 1;
    // Value initialisation leaves the scales at 0, which would shrink everything to a point, so
    // they are raised to 1.
    texture->Transformation.ScaleX = texture->Transformation.ScaleY = texture->Transformation.ScaleZ = 1;
    return 0;
}

ResourceId CreateTexture(const Texture* texture) {
    ResourceId id = RegistryCreate(&TextureRegistry, texture);
    if (id == NoId) return NoId;
    // A lazy record is registered only; its GPU texture is made by the first SetTextureCached that
    // binds it.
    if (!(texture->Flags & TextureLazy)) {
        if (CreateDeviceTexture(id) != 0) return NoId;
        // A record read from a package brings the LastUse it was saved with. Stamping it now keeps
        // a fresh texture from being judged by that old time.
        GetTexture(id)->LastUse = FrameTime;
    }
    return id;
}

int64_t DestroyTexture(ResourceId id) {
    if (!FindTexture(id)) return -1;
    // Has to come before the record goes, so that no sampler row keeps an id that may be given to
    // a new texture. An unknown id has already returned, which matters because UnbindTexture
    // empties every sampler when given NoId.
    UnbindTexture(id);
    return RegistryDestroy(&TextureRegistry, id);
}

int DestroyAllTextures() {
    UnbindTexture(NoId);
    return RegistryDestroyAll(&TextureRegistry);
}
RegistryEntry<Texture>* FindTexture(ResourceId id) {
    return RegistryFind(&TextureRegistry, id);
}
Texture* GetTexture(ResourceId id) {
    return RegistryGet(&TextureRegistry, id);
}
int SortTextures() {
    return RegistrySort(&TextureRegistry);
}

int EnableTextures() {
    // Clears the cached rows only and makes no device call.
    ClearTextureCache();
    return RegistryEnable(&TextureRegistry);
}

// Used both for the first creation and for making a released texture again, so it starts by
// letting go of any GPU texture the record still has. Embedded textures are made from item 1 of
// their package group, the others from the file named in the record.
int CreateDeviceTexture(ResourceId id) {
    Texture* texture = GetTexture(id);
    if (!texture || !Direct3DDevice) return -1;
    void* bytes = nullptr;
    uint32_t size = 0;
    // The bytes are read before the old texture is released, so a failed read leaves the record
    // with the texture it had.
    if ((texture->Flags & TextureEmbedded) &&
        ReadItem(texture->Package, id, TextureType, 1, &bytes, &size) != 0)
        return -1;
    // A nonzero count means something else still holds the old texture, and no second one is made
    // beside it.
    if (ReleaseDeviceTexture(texture) != 0) {
        MemFree(&bytes);
        return -1;
    }
    int32_t result;
    if (texture->Flags & TextureEmbedded)
        result = GpuCreateTextureFromFileInMemoryEx(Direct3DDevice, bytes, size, texture->Width,
                                                    texture->Height, texture->MipLevels, texture->Usage,
                                                    texture->Format, texture->Pool, GpuFilterLinear,
                                                    GpuFilterBox, 0, nullptr, &texture->DeviceTexture);
    else
        result =
            GpuCreateTextureFromFileEx(Direct3DDevice, texture->FileName, texture->Width, texture->Height,
                                       texture->MipLevels, texture->Usage, texture->Format, texture->Pool,
                                       GpuFilterLinear, GpuFilterBox, 0, nullptr, &texture->DeviceTexture);
    MemFree(&bytes);
    return result == GpuOk ? 0 : -1;
}

int SetTextureCached(ResourceId id, uint32_t sampler) {
    int row = RowOfSampler(sampler);
    if (row < 0 || !Direct3DDevice) return -1;
    // Already bound means no call and no new LastUse, which is why the idle release must also ask
    // which textures are bound.
    if (TextureCache[row] == id) return 0;
    GpuTexture* deviceTexture = nullptr;
    // NoId skips this block and passes a null texture on, which empties the sampler.
    if (id != NoId) {
        Texture* texture = GetTexture(id);
        if (!texture) return -1;
        // Brings back a lazy or idle-released texture at the moment it is needed; the binding
        // fails if that cannot be done.
        if (!texture->DeviceTexture && CreateDeviceTexture(id) != 0) return -1;
        texture->LastUse = FrameTime;
        deviceTexture = texture->DeviceTexture;
    }
    if (GpuSetTexture(Direct3DDevice, sampler, deviceTexture) != GpuOk) return -1;
    // Set only after the device accepted the binding, so a failed one is tried again next time.
    TextureCache[row] = id;
    return 0;
}

namespace {

// The second parameter is unused and is there so that both tests fit the same function pointer.
bool IdleLongEnough(const Texture* texture, double) {
    return FrameTime >= texture->LastUse + TextureIdleSeconds;
}
// The limit is inclusive: with time 12, a texture last used at 12 counts as unused and one used at
// 12.5 is kept.
bool UnusedAfter(const Texture* texture, double time) {
    return texture->LastUse <= time;
}

// Releases the idle-release textures that no sampler holds and that unused(texture, time) calls unused.
void ReleaseUnboundTextures(bool (*unused)(const Texture*, double), double time) {
    // Only the GPU side goes; the record stays and can be bound later. A texture still in a
    // sampler row must be passed over for another reason too: SetTextureCached returns early when
    // the row already holds the id, so it would not be made again.
    for (uint32_t i = 0; i < TextureRegistry.Count; ++i) {
        Texture* texture = TextureRegistry.Entries[i].Rec;
        if (!(texture->Flags & TextureReleaseIdle) || !texture->DeviceTexture) continue;
        // Last use moves only when a binding changes, so a texture shown all along under one Pass looks idle:
        // a texture a sampler holds now is in use.
        if (IsTextureBound(texture->Id)) continue;
        if (unused(texture, time)) ReleaseDeviceTexture(texture);
    }
}

} // namespace

int ReleaseIdleTextures() {
    ReleaseUnboundTextures(IdleLongEnough, 0);
    return 0;
}

int ReleaseTexturesUnusedAfter(double time) {
    ReleaseUnboundTextures(UnusedAfter, time);
    return 0;
}

// Direct3D 9 cannot reset a device while default-pool resources exist, so they are let go first
// and RecreateDefaultPoolTextures makes them afterwards. A failure is remembered but does not stop
// the loop, so the remaining textures are still released.
int ReleaseDefaultPoolTextures() {
    int result = 0;
    for (uint32_t i = 0; i < TextureRegistry.Count; ++i) {
        Texture* texture = TextureRegistry.Entries[i].Rec;
        if (texture->Pool != GpuPoolDefault || !texture->DeviceTexture) continue;
        if (ReleaseDeviceTexture(texture) != 0) {
            fputs("Error - releasing textures\n", stderr);
            result = -1;
        }
    }
    return result;
}

int RecreateDefaultPoolTextures() {
    for (uint32_t i = 0; i < TextureRegistry.Count; ++i) {
        Texture* texture = TextureRegistry.Entries[i].Rec;
        // Lazy textures are skipped because binding them makes them again.
        if (texture->Pool != GpuPoolDefault || (texture->Flags & TextureLazy)) continue;
        if (CreateDeviceTexture(texture->Id) != 0) return -1;
    }
    return 0;
}

// Fixed fields go to fixed offsets, while the strings and entries are appended behind them and
// reached through the offset words at 0, 108 and 208. Errors gather in the writer's Failed flag,
// which is why the single puts are not checked. ReadTextureImage has to mirror any change of
// layout.
int WriteTextureImage(const Texture* texture, ImageWriter* image) {
    if (InitImageWriter(image, TextureImageSize) != 0) return -1;
    PutImageU32(image, 4, texture->Id);
    PutImageU32(image, 8, texture->Flags);
    for (int i = 0; i < 4; ++i) PutImageU32(image, 12 + 4 * i, texture->UserData[i]);
    // Walks from ScaleX over nine floats, so Transformation must stay nine floats in a row. They
    // fill bytes 28 to 63.
    const float* transformation = &texture->Transformation.ScaleX;
    for (int i = 0; i < 9; ++i) PutImageF32(image, 28 + 4 * i, transformation[i]);
    // The order fixes the offsets: MipLevels is the fifth word and lands at 64 + 4 * 4 = 80. The
    // pointer list in ReadTextureImage must keep the same order.
    const uint32_t words[] = {texture->Type,  texture->Width,     texture->Height,
                              texture->Depth, texture->MipLevels, texture->Format,
                              texture->Pool,  texture->Usage,     texture->DepthStencilFormat};
    for (int i = 0; i < 9; ++i) PutImageU32(image, 64 + 4 * i, words[i]);
    PutImageU32(image, 112, texture->Package);
    PutImageF64(image, 116, texture->LastUse);
    for (int i = 0; i < 80; i += 4) {
        uint32_t word;
        memcpy(&word, texture->Reserved + i, 4);
        PutImageU32(image, 124 + uint64_t(i), word);
    }
    PutImageU32(image, 204, texture->EntryCount);
    AppendImageCStr(image, 0, texture->Name);
    AppendImageCStr(image, 108, texture->FileName);
    if (texture->EntryCount)
        AppendImageBlock(image, 208, texture->Entries, uint64_t(texture->EntryCount) * sizeof(TextureEntry));
    return image->Failed ? -1 : 0;
}

// Allocates nothing: the strings and entries are borrowed from the reader, so the image has to
// live until the record has been copied. LoadTextures keeps its item alive through CreateTexture
// for that reason.
int ReadTextureImage(ImageReader* image, Texture* texture) {
    *texture = Texture{};
    if (!ImageHas(image, TextureImageSize)) return -1;
    texture->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    texture->Id = ImageU32(image, 4);
    texture->Flags = ImageU32(image, 8);
    for (int i = 0; i < 4; ++i) texture->UserData[i] = ImageU32(image, 12 + 4 * i);
    float* transformation = &texture->Transformation.ScaleX;
    for (int i = 0; i < 9; ++i) transformation[i] = ImageF32(image, 28 + 4 * i);
    uint32_t* words[] = {&texture->Type,  &texture->Width,     &texture->Height,
                         &texture->Depth, &texture->MipLevels, &texture->Format,
                         &texture->Pool,  &texture->Usage,     &texture->DepthStencilFormat};
    for (int i = 0; i < 9; ++i) *words[i] = ImageU32(image, 64 + 4 * i);
    texture->FileName = const_cast<char*>(ImageCStr(image, ImageU32(image, 108)));
    texture->Package = ImageU32(image, 112);
    texture->LastUse = ImageF64(image, 116);
    const uint8_t* reserved = ImageBlock(image, 124, 80); // inside the record: checked like a block
    if (reserved) memcpy(texture->Reserved, reserved, 80);
    texture->EntryCount = ImageU32(image, 204);
    if (texture->EntryCount > TextureKind::Limit) return -1;
    texture->Entries = reinterpret_cast<TextureEntry*>(const_cast<uint8_t*>(
        ImageArray(image, ImageU32(image, 208), texture->EntryCount, sizeof(TextureEntry))));
    // Entries were promised but could not be read. With a count of 0 a null pointer is fine.
    if (texture->EntryCount && !texture->Entries) return -1;
    return image->Failed || !texture->Name ? -1 : 0;
}

ResourceId LoadTextures(ResourceId package, ResourceId id) {
    // Tested before any reading, so a full or disabled registry costs no package access.
    if (!TextureRegistry.Ready || TextureRegistry.Count >= TextureKind::Limit) return NoId;
    RecordItem item;
    if (ReadRecordItem(package, id, TextureType, &item) != 0) return NoId;
    Texture record;
    // The id is the hash of the name, so a record whose name hashes to something else is not the
    // one asked for.
    if (ReadTextureImage(&item.Image, &record) != 0 || HashName(record.Name) != id) return NoId;
    // Must precede CreateTexture, which for an embedded texture reads the image bytes from this
    // package at once.
    record.Package = package;
    return CreateTexture(&record);
}

int ReadTextureAhead(ResourceId package, ResourceId id) {
    if (!Direct3DDevice) return 0;
    // -1 asks the caller to come back later, as the decoder is full. Every other outcome is 0,
    // even an unreadable record, because this is only a head start and LoadTextures meets the
    // error itself.
    if (PendingImageDecodes() >= ImageDecodeLimit()) return -1;
    RecordItem item;
    Texture record;
    if (ReadRecordItem(package, id, TextureType, &item) != 0 || ReadTextureImage(&item.Image, &record) != 0 ||
        (record.Flags & (TextureEmbedded | TextureLazy)) != TextureEmbedded)
        return 0;
    void* bytes = nullptr;
    uint32_t size = 0;
    if (ReadItem(package, id, TextureType, 1, &bytes, &size) != 0) return 0;
    StartImageDecode(bytes, size);
    MemFree(&bytes);
    return 0;
}

void DropTexturesReadAhead() {
    DropImageDecodes();
}

int SaveTextures(ResourceId package, ResourceId id, uint32_t itemFlags) {
    Texture* texture = GetTexture(id);
    // A name is required because loading refuses a record without one and checks the id against
    // its hash.
    if (!texture || !texture->Name || !texture->Name[0]) return -1;
    // The file is read before anything is written, so a file that cannot be read leaves no half group.
    std::vector<uint8_t> file;
    if (texture->Flags & TextureEmbedded) {
        if (!texture->FileName ||
            ReadWholeFile(NativePath(texture->FileName).c_str(), &file, UINT32_MAX) != 0)
            return -1;
    }
    ImageWriter image;
    if (WriteTextureImage(texture, &image) != 0) return -1;
    // The record goes in first and the file bytes after it, the order CreateDeviceTexture counts
    // on when it asks for item 1.
    if (AppendRecordGroup(package, id, TextureType, &image, itemFlags) != 0) return -1;
    if (!(texture->Flags & TextureEmbedded)) return 0;
    return AppendItem(package, id, TextureType, file.data(), uint32_t(file.size()), itemFlags);
}
