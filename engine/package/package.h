// Packages: the compiled content file, the registry of open packages, and the moving of whole resources
// between package groups and the per-type registries.
//
// The file, all words little-endian u32, no magic and no version:
//   item data      every item's stored bytes, each padded with zeros to a multiple of 4, back to back
//   directory      stored like an item (always scrambled, packed and checked when we write it): the group
//                  headers {id, type, item count, 0}, then each group's item descriptors in group order
//   trailer        the last 32 bytes: the directory chunk's descriptor, word 7 = the group count
// An item descriptor is {flags, bytes in file, stored size, unpacked size, CRC-32, file offset, 0, 0}.
// Appending writes the new item where the directory was, then the whole directory and trailer behind it,
// so the file is complete and readable after every item.
//
// Every length, count and offset read from a file is checked before use; a damaged package is refused with
// -1 (open) or fails the item (read), never read past. A package that opens but is refused, and a group that
// fails to load, are named on stderr with the check that failed (ReportLoadFailure); a file that is missing
// is left for the caller to name.
//
// For the kinds' Load and Save: ReadRecordItem/LoadRecordGroup read item 0 of a group into a bounds-checked
// ImageReader, AppendRecordGroup/SaveRecordGroup write an ImageWriter as a new group (see the end of this
// file). The per-type dispatch (type code -> Load, Destroy, Save) is installed by the engine with
// SetResourceKinds; packages never name the kinds themselves.
#pragma once

#include "engine/core/diagnostic.h"
#include "engine/core/record_image.h"
#include "engine/core/registry.h"
#include "platform/system.h"

#include <cstddef>
#include <cstdint>

// Item and directory flag bits; no other bit is accepted in a file.
constexpr uint32_t ItemScrambled = 1;
constexpr uint32_t ItemPacked = 2;
constexpr uint32_t ItemChecked = 4;
constexpr uint32_t ItemFlagMask = 7;
// The directory chunk is always written with all three.
constexpr uint32_t DirectoryFlags = 7;
// The most bytes one item may unpack to; a larger claim is damage, not content.
constexpr uint32_t MaxItemUnpackedSize = 256u << 20;

constexpr uint32_t PackageItemSize = 32;
constexpr uint32_t PackageGroupSize = 16;
constexpr uint32_t PackageTrailerSize = 32;

// An item descriptor; the last two words are 0 in the file and the reader's own in memory.
struct PackageItem {
    uint32_t Flags;
    uint32_t BytesInFile; // the stored size rounded up to 4
    uint32_t StoredSize;  // packed length when packed, else the unpacked length
    uint32_t UnpackedSize;
    uint32_t Crc; // of the stored bytes before scrambling, with ItemChecked; else 0
    uint32_t FileOffset;
    uint8_t* Data;   // the unpacked bytes once read; owned by the descriptor until handed out
    uint8_t* Packed; // whole-file mode: the unscrambled stored bytes of a scrambled packed item
};

struct PackageGroup {
    ResourceId Id;
    uint32_t Type; // the ResourceType code of the resource
    uint32_t ItemCount;
    PackageItem* Items; // owned; null without items (the header's reserved word in the file)
};

struct Package {
    char* Path; // owned copy of the path the package was opened with
    uint32_t Reserved;
    uint32_t DirectoryFlags;
    int File;           // the open file, or -1 once a whole-file read has closed it
    uint8_t* Image;     // whole-file mode: the whole file
    uint32_t FileSize;  // bytes of the image (whole-file mode)
    uint32_t EndOfData; // where the next item goes: the offset of the present directory chunk
    uint32_t GroupCount;
    PackageGroup* Groups;  // owned, in directory order; may move when a group is appended
    int32_t DirectoryHeld; // set by HoldPackageDirectory: AppendItem leaves the directory to the release
};

struct PackageKind {
    using Record = Package;
    static constexpr uint32_t Limit = 10000;
    static constexpr uint32_t FindThreshold = 3;
    static int FreeOwned(Package* package);
};

// Keyed by the package id: the CRC-32 of the path's bytes with its NUL.
extern Registry<PackageKind> PackageRegistry;

// A {ResourceId, ResourceType} pair of a group list; a list ends with the id NoId.
struct PackageGroupKey {
    ResourceId Id;
    uint32_t Type;
};

// ---- Open packages -------------------------------------------------------------------------------------

// Opens (or, for FileCreateAlways, creates) the file and reads its directory. A path already open returns
// its id without opening the file again; two users then share one package. With wholeFile the file is read
// whole into memory and closed. The package id, or NoId (nothing is left registered or open).
// Load mode: FileRead, whole file. Build modes: FileCreateAlways. The scores file: FileReadWrite to read,
// FileCreateAlways to write.
ResourceId OpenPackage(const char* path, FileMode mode, int wholeFile);
// Closes the file and frees the package with every cached item, writing a held directory first. Resources
// loaded from it stay registered. The number of packages left open, or -1 (also when a held directory
// could not be written; the package is closed all the same).
int64_t ClosePackage(ResourceId package);
// Closes every package, then clears the ready flag. 0 or -1.
int CloseAllPackages();
RegistryEntry<Package>* FindPackage(ResourceId package);
Package* GetPackage(ResourceId package);
int SortPackages();
int EnablePackages();

// The first group of the directory with this id and type, or null. The pointer is good until a group is
// appended to the package or the package is closed.
PackageGroup* FindPackageGroup(ResourceId package, ResourceId id, uint32_t type);
// The descriptor of an item of that group, or null when the group is missing or index is not below its count.
PackageItem* GetPackageItem(ResourceId package, ResourceId id, uint32_t type, uint32_t index);

// Reads an item whole and unpacked, and hands the block to the caller, who frees it with MemFree; the size is
// the unpacked size. 0 or -1 (a missing group or item, a short read, a CRC mismatch, bad packed data).
int ReadItem(ResourceId package, ResourceId id, uint32_t type, uint32_t index, void** data, uint32_t* size);

// Adds an empty group at the end of the directory (no duplicate check); it is written with its first item.
// 0 or -1.
int AppendGroup(ResourceId package, ResourceId id, uint32_t type);
// Writes count bytes as the next item of the group (which must exist) with the item flags, then the
// directory and trailer behind it. The caller's data is neither changed nor kept. 0 or -1; after a failure
// the file still ends with the directory of the items written before, and a group whose first item failed
// is taken out of the directory again.
int AppendItem(ResourceId package, ResourceId id, uint32_t type, const void* data, uint32_t count,
               uint32_t itemFlags);

// Holds the directory back: AppendItem then writes only its item, and the file is whole again once
// ReleasePackageDirectory (or ClosePackage) writes the directory and trailer behind the last item. A build
// writes the same file in time linear in its items instead of rewriting the directory after each. 0 or -1.
int HoldPackageDirectory(ResourceId package);
// Writes the held directory and trailer and stops holding it (nothing to do when it is not held). 0 or -1.
int ReleasePackageDirectory(ResourceId package);

// ---- Item-level format (exposed for the tests and the benchmark) ----------------------------------------

// Writes one item at its descriptor's file offset: packs, checks and scrambles as its flags say, and fills
// its stored size, bytes in file and CRC. 0 or -1.
int WriteItemData(int file, PackageItem* item, const void* data);
// Reads one item of a package into its descriptor's Data (unpacked), unless it is there already. 0 or -1.
int ReadItemData(Package* package, PackageItem* item);
// Builds the directory from the file's trailer (an empty file is a new package). 0 or -1.
int ReadDirectory(Package* package);
// Writes the directory chunk at the end of data, then the trailer, and cuts the file there. 0 or -1.
int WriteDirectory(Package* package);

// ---- Streams over a group ------------------------------------------------------------------------------
// A streamed sound's bytes are items 1 and later of its group laid end to end (item 0 is its record).
// A plain item (no flags, as the sounds' are saved) is read straight from the file for the part asked and
// kept nowhere; a packed, scrambled or checked one is unpacked once and stays in its descriptor until the
// package closes. These run on the audio thread without the EngineLock: they touch only the group's
// descriptors, which must not change while the package stays open.

// Copies the part [offset, offset + length) of the stream that exists into destination; the bytes copied
// (0 for a group of one item or a range past the end), or -1.
int64_t ReadGroupRange(ResourceId package, ResourceId id, uint32_t type, void* destination, uint64_t offset,
                       uint64_t length);
// The stream's length: the sum of the unpacked sizes of items 1 and later; -1 for a missing group.
int64_t GetGroupStreamLength(ResourceId package, ResourceId id, uint32_t type);
// The read, seek and tell of vorbisfile's callbacks over such a stream, with the position kept by the caller
// (the Sound keeps it in its record):
// whole elements read from *position, which advances by the bytes copied; 0 on any failure.
size_t ReadGroupStream(ResourceId package, ResourceId id, uint32_t type, uint32_t* position, void* buffer,
                       size_t size, size_t count);
// SEEK_SET, SEEK_CUR or SEEK_END with the low 32 bits of offset (signed); a new position below 0 or past the
// stream's length is refused with -1 and the position kept; another origin changes nothing and gives 0.
int SeekGroupStream(ResourceId package, ResourceId id, uint32_t type, uint32_t* position, int64_t offset,
                    int origin);

// ---- Resource loading and saving -----------------------------------------------------------------------

// One row of the per-type dispatch: the kind's Load (the created id or NoId), its Destroy (the count left or
// -1) and its Save of one resource on its own (0 or -1). A kind whose Load has slow work that can run beside
// other loads (a Texture's picture decode) may add a ReadAhead, which LoadGroups calls for the groups that
// follow the one it loads (0, or -1 when the kind holds as much read ahead as it may: the group is asked
// again before the next load), and the DropReadAhead that LoadGroups calls at its end for what no Load took.
// What a read-ahead starts never changes what the Load makes or how it fails.
struct ResourceKindRow {
    uint32_t Type;
    ResourceId (*Load)(ResourceId package, ResourceId id);
    int64_t (*Destroy)(ResourceId id);
    int (*Save)(ResourceId package, ResourceId id, uint32_t itemFlags);
    int (*ReadAhead)(ResourceId package, ResourceId id) = nullptr;
    void (*DropReadAhead)() = nullptr;
    // Before the package closes: whatever the kind left in it to read on first use is read now.
    void (*PackageClosing)(ResourceId package) = nullptr;
};
// Installs the table (kept, not copied). Until then, and for a type not in it, every type is unknown.
void SetResourceKinds(const ResourceKindRow* rows, uint32_t count);
const ResourceKindRow* FindResourceKind(uint32_t type);

// The type's Load for a group of an open package; 0, or -1 when it fails. An unknown type gives 0.
int LoadGroup(ResourceId package, ResourceId id, uint32_t type);
// The type's Destroy for the resource; 0 or -1. An unknown type gives 0.
int UnloadGroup(ResourceId id, uint32_t type);
// The type's Save row into the package (a kind whose record ignores the flags asked says so in its own row).
// 0 or -1; an unknown type gives 0.
int SaveResource(ResourceId package, ResourceId id, uint32_t type, uint32_t itemFlags);
// Loads the listed groups (null: every group in directory order); the first failure stops with -1. In
// directory order the kinds read ahead at most ReadAheadGroups groups past the one loading.
constexpr uint32_t ReadAheadGroups = 8;
int LoadGroups(ResourceId package, const PackageGroupKey* list);
// Unloads the listed groups (null: every group of the directory), going on past failures. 0, or -1 for a
// package that is not open.
int UnloadGroups(ResourceId package, const PackageGroupKey* list);

// Why the load or open in progress on this thread failed, for its line on stderr: the innermost step that
// fails records its reason (a later one is kept out), and the steps around it may put where in front. Each
// is -1, so a failing step can `return NotePackageFailure(...)`.
int NotePackageFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
int AddPackageFailureContext(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- The registry template's Load and Save over record images ------------------------------------------

// Item 0 of a group read whole, with a reader over it; the block is freed when this goes out of scope.
struct RecordItem {
    void* Data = nullptr;
    uint32_t Size = 0;
    ImageReader Image;
    RecordItem() = default;
    RecordItem(const RecordItem&) = delete;
    RecordItem& operator=(const RecordItem&) = delete;
    ~RecordItem() { MemFree(&Data); }
};
int ReadRecordItem(ResourceId package, ResourceId id, uint32_t type, RecordItem* item);
// Notes why the template's Load refused a group (0 the registry is not ready or full, 1 the record image is
// damaged, 2 its name is not the group's id, 3 Create refused it); NoId.
ResourceId RefuseRecordGroup(uint32_t type, int why, const char* name);
// AppendGroup, then the image as item 0 with the item flags. 0 or -1 (a failed image included).
int AppendRecordGroup(ResourceId package, ResourceId id, uint32_t type, const ImageWriter* image,
                      uint32_t itemFlags);

// Load of the registry template: the registry must be ready and below its limit; item 0 is read, turned into
// a template by the kind's image reader (pointers into the item) and given to the kind's Create; the item is
// freed on every path. A record whose Name does not hash to the group's id is damage (it could never be
// unloaded by that id) and is refused. The created id, or NoId.
template <class Kind>
ResourceId LoadRecordGroup(Registry<Kind>* registry, ResourceId package, ResourceId id, uint32_t type,
                           int (*readImage)(ImageReader*, typename Kind::Record*),
                           ResourceId (*create)(const typename Kind::Record*)) {
    if (!registry->Ready || registry->Count >= Kind::Limit) return RefuseRecordGroup(type, 0, nullptr);
    RecordItem item;
    if (ReadRecordItem(package, id, type, &item) != 0) return NoId;
    typename Kind::Record record;
    if (readImage(&item.Image, &record) != 0) return RefuseRecordGroup(type, 1, nullptr);
    if (HashName(record.Name) != id) return RefuseRecordGroup(type, 2, record.Name);
    ResourceId created = create(&record);
    return created == NoId ? RefuseRecordGroup(type, 3, nullptr) : created;
}

// The same for kinds whose templates hold arrays of records with pointers (which the item's words cannot be
// rebased into): the image reader builds them in parts, which live until Create has copied the record.
template <class Kind, class Parts>
ResourceId LoadRecordGroup(Registry<Kind>* registry, ResourceId package, ResourceId id, uint32_t type,
                           int (*readImage)(ImageReader*, typename Kind::Record*, Parts*),
                           ResourceId (*create)(const typename Kind::Record*)) {
    if (!registry->Ready || registry->Count >= Kind::Limit) return RefuseRecordGroup(type, 0, nullptr);
    RecordItem item;
    if (ReadRecordItem(package, id, type, &item) != 0) return NoId;
    typename Kind::Record record;
    Parts parts;
    if (readImage(&item.Image, &record, &parts) != 0) return RefuseRecordGroup(type, 1, nullptr);
    if (HashName(record.Name) != id) return RefuseRecordGroup(type, 2, record.Name);
    ResourceId created = create(&record);
    return created == NoId ? RefuseRecordGroup(type, 3, nullptr) : created;
}

// Save of the registry template: the record (with a non-empty Name) is written by the kind's image writer and
// appended as a new group. 0 or -1.
template <class Kind>
int SaveRecordGroup(Registry<Kind>* registry, ResourceId package, ResourceId id, uint32_t type,
                    uint32_t itemFlags, int (*writeImage)(const typename Kind::Record*, ImageWriter*)) {
    auto* record = RegistryGet(registry, id);
    if (!record || !record->Name || !record->Name[0]) return -1;
    ImageWriter image;
    if (writeImage(record, &image) != 0) return -1;
    return AppendRecordGroup(package, id, type, &image, itemFlags);
}
