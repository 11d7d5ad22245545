// Raw blobs: named blocks of bytes the engine stores and packages without looking inside.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"

struct Raw {
    char* Name;
    ResourceId Id;
    uint32_t Flags;    // not read
    uint32_t UserData; // the owner's word (the x of the definition's UserData); not read by the engine
    uint32_t ByteCount;
    uint8_t* Bytes; // owned, ByteCount bytes; null when the count is 0
    // Not saved: a large blob loaded from a package keeps its bytes there until GetRaw first asks for them
    // (a click mask is needed only once its level is played); until then ByteCount is 0 and these say
    // where they are and how many.
    ResourceId Package;
    uint32_t BytesLeft;
};

// Blobs of at least this many bytes are left in their package until first asked for.
constexpr uint32_t RawReadOnUseBytes = 4096;

struct RawKind {
    using Record = Raw;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
    static int CopyOwned(Raw* record, const Raw* source);
    static int FreeOwned(Raw* record);
};

extern Registry<RawKind> RawRegistry;

// The saved image: Name offset 0, Id 4, Flags 8, UserData 12, ByteCount 16, Bytes offset 20; then the Name
// and the bytes, each padded to 4.
constexpr uint32_t RawImageSize = 24;

// All zero, Id NoId. 0.
int InitRawTemplate(Raw* raw);
// Copies the Name, the user word, the count and the bytes (none when the count is 0). The id, or NoId.
ResourceId CreateRaw(const Raw* raw);
RegistryEntry<Raw>* FindRaw(ResourceId id);
// Callers read ByteCount and Bytes directly, and may change the bytes in place. Bytes left in the package
// are read first; when that fails the package's line says why and the record stays without bytes.
Raw* GetRaw(ResourceId id);
int64_t DestroyRaw(ResourceId id);
int DestroyAllRaws();
int EnableRaws();
int SortRaws();

int WriteRawImage(const Raw* raw, ImageWriter* image);
// Reads an image into a template pointing into the image; the bytes must lie inside it. 0 or -1.
int ReadRawImage(ImageReader* image, Raw* raw);
// Creates the Raw saved as item 0 of the package group (id, 19), its bytes left in the package from
// RawReadOnUseBytes on. The created id, or NoId.
ResourceId LoadRaws(ResourceId package, ResourceId id);
// Saves the Raw as a new group (id, 19) of the package; bytes left in their package are read first, and -1
// when they cannot be. 0 or -1.
int SaveRaws(ResourceId package, ResourceId id, uint32_t itemFlags);
// Before the package closes: the bytes of every Raw still left in it are read, so the records keep them.
void ReadRawsLeftIn(ResourceId package);
