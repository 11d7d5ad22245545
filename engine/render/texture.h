// Textures: where a GPU texture's image comes from (a file, or the file's bytes embedded in the package) and
// how it is made; lazy creation, idle release, release and re-creation around a device reset, and the
// binding of textures to samplers for the state cache.
#pragma once

#include "engine/core/matrix.h"
#include "engine/core/record_image.h"
#include "engine/core/registry.h"
#include "platform/gpu.h"

constexpr uint32_t TextureEmbedded = 4;     // the image file's bytes are item 1 of the Texture's group
constexpr uint32_t TextureLazy = 8;         // made on first use only, also after a device reset
constexpr uint32_t TextureReleaseIdle = 16; // released 15 s after its last use
constexpr double TextureIdleSeconds = 15.0;

struct TextureEntry {
    uint8_t Bytes[32]; // carried and saved, never read
};

struct Texture {
    char* Name;
    ResourceId Id;
    uint32_t Flags;
    uint32_t UserData[4];
    struct Transformation Transformation; // not read
    uint32_t Type;                        // not read: every texture is 2D
    uint32_t Width, Height;               // 0 takes the size from the file
    uint32_t Depth;
    uint32_t MipLevels, Format, Pool, Usage;
    uint32_t DepthStencilFormat;
    GpuTexture* DeviceTexture; // null when not made
    uintptr_t RunTimeWord;     // cleared with it
    char* FileName;
    uint32_t Package; // the package the record was loaded from: the source of the embedded bytes
    double LastUse;   // FrameTime of the last binding
    uint8_t Reserved[80];
    uint32_t EntryCount;
    TextureEntry* Entries;
};

struct TextureKind {
    using Record = Texture;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
    static int CopyOwned(Texture* record, const Texture* source);
    static int FreeOwned(Texture* record);
};

extern Registry<TextureKind> TextureRegistry;
int InitTextureTemplate(Texture* texture);
// The id, or NoId; unless lazy the GPU texture is made too: when that fails the result is NoId and the
// record stays registered without one (the next binding tries again).
ResourceId CreateTexture(const Texture* texture);
// The textures left, or -1. Sampler rows that list the texture are emptied first.
int64_t DestroyTexture(ResourceId id);
int DestroyAllTextures();
RegistryEntry<Texture>* FindTexture(ResourceId id);
Texture* GetTexture(ResourceId id);
int SortTextures();
// Also empties every row of the texture cache.
int EnableTextures();
// Makes the GPU texture from the file or the embedded item. 0 or -1.
int CreateDeviceTexture(ResourceId id);
// Binds a Texture (or NoId for none) to a sampler (0-15 or 257-260) unless the state cache says it is bound;
// the GPU texture is made when missing and the Texture's last use moves to FrameTime. 0 or -1.
int SetTextureCached(ResourceId id, uint32_t sampler);
// Releases idle-release textures unused for 15 s that no sampler holds now. 0.
int ReleaseIdleTextures();
// Releases idle-release textures last bound at or before the time that no sampler holds now: those of a
// screen the player has left, which the next screen has not drawn since. 0.
int ReleaseTexturesUnusedAfter(double time);
// Before a device reset: every default-pool GPU texture. 0, or -1 when some reported references left
// (all are let go all the same).
int ReleaseDefaultPoolTextures();
// After a device reset: every default-pool texture that is not lazy. 0 or -1 at the first failure.
int RecreateDefaultPoolTextures();

// The saved image: the 212-byte record (Name 0, Id 4, Flags 8, UserData 12, Transformation 28, Type 64,
// Width 68, Height 72, Depth 76, MipLevels 80, Format 84, Pool 88, Usage 92, DepthStencilFormat 96, two zero
// words 100, FileName 108, package 112, last use 116 (a double), reserved 124, entry count 204, entries 208),
// then the Name, the FileName and the entries.
constexpr uint32_t TextureImageSize = 212;
int WriteTextureImage(const Texture* texture, ImageWriter* image);
// Reads an image into a template whose strings and entries point into the image; -1 for a bad image.
int ReadTextureImage(ImageReader* image, Texture* texture);
// The Texture of a package group (type 6), created from item 0 and remembering the package (the source of
// embedded bytes); NoId when the registry is not ready or full, the group is missing or the image is bad, or
// the GPU texture cannot be made (the record then stays registered).
ResourceId LoadTextures(ResourceId package, ResourceId id);
// The Texture kind's read-ahead: starts the decode of the embedded picture of a group that will make its GPU
// texture when it loads (not lazy, and a device to make it on), so the decode runs while earlier groups
// load; a group that cannot be read is left to its own load to report. 0, or -1 when as many decodes as
// may be held are held already.
int ReadTextureAhead(ResourceId package, ResourceId id);
// Drops the decodes started that no texture took.
void DropTexturesReadAhead();
// Writes the Texture as a new group: item 0 the record; with TextureEmbedded, item 1 the whole image file,
// read now, with the same item flags. 0 or -1 (no such Texture, no Name, a file that cannot be read whole).
int SaveTextures(ResourceId package, ResourceId id, uint32_t itemFlags);
