// The Raw kind on the registry, and its record image.
#include "engine/scene/raw.h"

#include "engine/package/package.h"

Registry<RawKind> RawRegistry;

int RawKind::CopyOwned(Raw* record, const Raw* source) {
    return CopyBlock(&record->Bytes, source->Bytes, source->ByteCount);
}
int RawKind::FreeOwned(Raw* record) {
    return MemFree(&record->Bytes);
}

int InitRawTemplate(Raw* raw) {
    *raw = Raw{};
    raw->Id = NoId;
    return 0;
}

ResourceId CreateRaw(const Raw* raw) {
    return RegistryCreate(&RawRegistry, raw);
}
RegistryEntry<Raw>* FindRaw(ResourceId id) {
    return RegistryFind(&RawRegistry, id);
}
Raw* GetRaw(ResourceId id) {
    return RegistryGet(&RawRegistry, id);
}
int64_t DestroyRaw(ResourceId id) {
    return RegistryDestroy(&RawRegistry, id);
}
int DestroyAllRaws() {
    return RegistryDestroyAll(&RawRegistry);
}
int EnableRaws() {
    return RegistryEnable(&RawRegistry);
}
int SortRaws() {
    return RegistrySort(&RawRegistry);
}

int WriteRawImage(const Raw* raw, ImageWriter* image) {
    if (InitImageWriter(image, RawImageSize) != 0) return -1;
    PutImageU32(image, 4, raw->Id);
    PutImageU32(image, 8, raw->Flags);
    PutImageU32(image, 12, raw->UserData);
    PutImageU32(image, 16, raw->ByteCount);
    AppendImageCStr(image, 0, raw->Name);
    AppendImageBlock(image, 20, raw->Bytes, raw->ByteCount);
    return image->Failed ? -1 : 0;
}

int ReadRawImage(ImageReader* image, Raw* raw) {
    *raw = Raw{};
    if (!ImageHas(image, RawImageSize)) return -1;
    raw->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    raw->Id = ImageU32(image, 4);
    raw->Flags = ImageU32(image, 8);
    raw->UserData = ImageU32(image, 12);
    raw->ByteCount = ImageU32(image, 16);
    raw->Bytes = const_cast<uint8_t*>(ImageBlock(image, ImageU32(image, 20), raw->ByteCount));
    // A count without its bytes would let callers read past the item.
    if (raw->ByteCount != 0 && !raw->Bytes) return -1;
    return image->Failed || !raw->Name ? -1 : 0;
}

ResourceId LoadRaws(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&RawRegistry, package, id, RawType, ReadRawImage, CreateRaw);
}

int SaveRaws(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&RawRegistry, package, id, RawType, itemFlags, WriteRawImage);
}
