// The Raw kind on the registry, and its record image.
#include "engine/scene/raw.h"

#include "engine/core/diagnostic.h"
#include "engine/package/package.h"

// Keeps raw blobs in one registry and moves them to and from packages as record images. Loading
// creates small blobs with their bytes, but a large one as a record that only notes its package
// and BytesLeft. GetRaw, SaveRaws and ReadRawsLeftIn bring those bytes in later through
// ReadBytesLeft, so the package must stay open until one of them has run. FindRaw does not, and
// its record can still show a ByteCount of 0.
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
namespace {
// The package a LoadRaws on this thread reads from, for CreateLeavingBytes.
thread_local ResourceId LoadingPackage = NoId;

// A blob of 4095 bytes is created whole; one of 4096 becomes a record with BytesLeft 4096,
// ByteCount 0 and null Bytes, so CopyOwned has no block to copy.
ResourceId CreateLeavingBytes(const Raw* raw) {
    if (raw->ByteCount < RawReadOnUseBytes) return CreateRaw(raw);
    Raw kept = *raw;
    kept.Package = LoadingPackage;
    kept.BytesLeft = raw->ByteCount;
    kept.ByteCount = 0;
    kept.Bytes = nullptr;
    return CreateRaw(&kept);
}

// Reads the bytes left in the package into the record. 0, or -1 with a line on stderr (the package closed
// without ReadRawsLeftIn, the item damaged or changed since the load): the record is then left without bytes.
int ReadBytesLeft(Raw* raw) {
    uint32_t count = raw->BytesLeft;
    // Cleared before the read, so a failure is reported once: later GetRaw calls find 0 here and
    // return the record without trying again.
    raw->BytesLeft = 0;
    RecordItem item;
    Raw stored;
    if (ReadRecordItem(raw->Package, raw->Id, RawType, &item) != 0 ||
        ReadRawImage(&item.Image, &stored) != 0 || stored.ByteCount != count ||
        CopyBlock(&raw->Bytes, stored.Bytes, count) != 0) {
        ReportLoadFailure("Raw \"%.80s\": its %u bytes could not be read from its package", raw->Name, count);
        return -1;
    }
    // Set only after the copy succeeded, so a failed read never leaves a count without its bytes.
    raw->ByteCount = count;
    return 0;
}
} // namespace

Raw* GetRaw(ResourceId id) {
    Raw* raw = RegistryGet(&RawRegistry, id);
    if (raw && raw->BytesLeft) ReadBytesLeft(raw);
    return raw;
}

void ReadRawsLeftIn(ResourceId package) {
    for (uint32_t i = 0; i < RawRegistry.Count; ++i) {
        Raw* raw = RawRegistry.Entries[i].Rec;
        if (raw->BytesLeft && raw->Package == package) ReadBytesLeft(raw);
    }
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
    // The Name goes in before the bytes, which fixes their places: "blob" with its terminator pads
    // to 8 bytes at 24, so the bytes start at 32.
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
    // CreateLeavingBytes is handed only the Raw, so the package reaches it through this thread's
    // variable, set before the group is loaded.
    LoadingPackage = package;
    ResourceId created =
        LoadRecordGroup(&RawRegistry, package, id, RawType, ReadRawImage, CreateLeavingBytes);
    LoadingPackage = NoId;
    return created;
}

int SaveRaws(ResourceId package, ResourceId id, uint32_t itemFlags) {
    Raw* raw = RegistryGet(&RawRegistry, id);
    // Taken from the registry and not through GetRaw, which drops the result of the read: a
    // failure here must stop the save, or the blob would be written with a count of 0.
    if (raw && raw->BytesLeft && ReadBytesLeft(raw) != 0) return -1;
    return SaveRecordGroup(&RawRegistry, package, id, RawType, itemFlags, WriteRawImage);
}
