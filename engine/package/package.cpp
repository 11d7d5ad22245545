// The package file format, the registry of open packages, and loading and saving resources through them.
#include "engine/package/package.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <zlib.h>

// Packages hold item data first, then a directory of groups and their items, then a 32-byte
// trailer that locates the directory and counts the groups. OpenPackage reads the trailer and
// directory and registers the package under the hash of its path; ReadItemData fetches contents on
// demand. An append overwrites the old directory with the new item and writes the directory again
// behind it, unless it is held. Loading and saving go through the kind table, which
// SetResourceKinds must supply first. Failure details gather in a per-thread note that OpenPackage
// and LoadGroup report.
Registry<PackageKind> PackageRegistry;

namespace {

// The failure in progress on this thread (the audio thread reads stream items while the main thread loads).
thread_local std::string FailureNote;

// The pointer may lead into the note itself, so it must be used before the note changes.
const char* NoteOr(const char* otherwise) {
    return FailureNote.empty() ? otherwise : FailureNote.c_str();
}

// Gives 8 for both 5 and 8. Done in 64 bits, so 0xFFFFFFFF becomes 0x100000000 instead of wrapping
// to 0.
uint64_t RoundUp4(uint64_t n) {
    return (n + 3) & ~uint64_t(3);
}

// The descriptor's own words (the six the file defines) from 32 bytes of a directory or trailer.
PackageItem ParseItem(const uint8_t* at) {
    // Data and Packed start null, which is how ReadItemData knows that nothing has been read yet.
    // The last two words are not kept; ReadDirectory takes the trailer's group count from the
    // final one itself.
    PackageItem item{};
    item.Flags = LoadWordLE(at);
    item.BytesInFile = LoadWordLE(at + 4);
    item.StoredSize = LoadWordLE(at + 8);
    item.UnpackedSize = LoadWordLE(at + 12);
    item.Crc = LoadWordLE(at + 16);
    item.FileOffset = LoadWordLE(at + 20);
    return item;
}
// The last word is the group count in a trailer and 0 in a directory entry.
void StoreItem(uint8_t* at, const PackageItem& item, uint32_t word7) {
    StoreWordLE(at, item.Flags);
    StoreWordLE(at + 4, item.BytesInFile);
    StoreWordLE(at + 8, item.StoredSize);
    StoreWordLE(at + 12, item.UnpackedSize);
    StoreWordLE(at + 16, item.Crc);
    StoreWordLE(at + 20, item.FileOffset);
    StoreWordLE(at + 24, 0);
    StoreWordLE(at + 28, word7);
}

// A descriptor read from a file is believed only when its words agree with each other and its bytes lie
// before end (the end of item data, or of the file for the directory chunk). Deflate never expands more
// than about 1032 times, so a larger claimed ratio is damage too. Null when sane, else what is wrong.
const char* ItemFault(const PackageItem& item, uint64_t end) {
    if (item.Flags & ~ItemFlagMask) return "has flag bits other than 0 to 2";
    // Compared in 64 bits, so a stored size near the 32-bit limit cannot wrap round and match a
    // small byte count.
    if (item.BytesInFile != RoundUp4(item.StoredSize))
        return "has bytes in file that are not its stored size padded";
    if (uint64_t(item.FileOffset) + item.BytesInFile > end) return "lies past the end of its data";
    if (item.UnpackedSize > MaxItemUnpackedSize) return "claims more than 256 MB unpacked";
    // A stored size of 10 bytes may claim at most 10 * 1040 + 1024 = 11424 bytes. The check comes
    // before any allocation, so a damaged size is caught before memory is asked for.
    if (item.Flags & ItemPacked)
        return uint64_t(item.UnpackedSize) <= uint64_t(item.StoredSize) * 1040 + 1024
                   ? nullptr
                   : "claims to unpack to more than deflate can give";
    return item.StoredSize == item.UnpackedSize ? nullptr
                                                : "is plain but its stored and unpacked sizes differ";
}

// Data holds the unpacked bytes; Packed holds compressed bytes already unscrambled and checked.
// Either may be null.
void FreeItemBlocks(PackageItem* item) {
    MemFree(&item->Data);
    MemFree(&item->Packed);
}

// Frees from the inside out: item blocks, then each item array, then the groups, since each level
// holds the pointers to the next. The count is zeroed so that a repeated call finds nothing.
void FreeGroups(Package* package) {
    for (uint32_t g = 0; g < package->GroupCount; ++g) {
        PackageGroup* group = &package->Groups[g];
        for (uint32_t i = 0; i < group->ItemCount; ++i) FreeItemBlocks(&group->Items[i]);
        MemFree(&group->Items);
    }
    MemFree(&package->Groups);
    package->GroupCount = 0;
}

// Copies the package's stored bytes [offset, offset + count) into out; whole-file mode copies from the image.
// 0, or -1 when they do not lie inside the file or cannot be read.
int ReadStoredRange(const Package* package, uint64_t offset, uint32_t count, uint8_t* out) {
    // The image is tested first because a whole-file package has its file closed and File at -1.
    if (package->Image) {
        if (offset + count > package->FileSize) return -1;
        if (count) memcpy(out, package->Image + offset, count);
        return 0;
    }
    if (package->File < 0) return -1;
    // Asked for at each read, because appends and directory writes change the file's length while
    // the package is open.
    int64_t size = GetFileSize(package->File);
    if (size < 0 || offset + count > uint64_t(size)) return -1;
    return count == 0 || ReadFileAt(package->File, int64_t(offset), out, count) == 0 ? 0 : -1;
}

// The package's stored bytes [offset, offset + count) into a new block; null when they do not lie inside the
// file or cannot be read.
uint8_t* ReadStoredBytes(Package* package, uint32_t offset, uint32_t count) {
    uint8_t* block = nullptr;
    if (!MemAlloc(&block, count)) return nullptr;
    // MemFree also nulls the pointer, so a failed read returns null from the line below; otherwise
    // the caller owns the block.
    if (ReadStoredRange(package, offset, count, block) != 0) MemFree(&block);
    return block;
}

// zlib's result must be Z_OK and fill exactly the unpacked size.
uint8_t* Unpack(const uint8_t* stored, uint32_t storedSize, uint32_t unpackedSize) {
    uint8_t* data = nullptr;
    if (!MemAlloc(&data, unpackedSize)) return nullptr;
    // Goes in as the room available and comes back as the bytes produced, which is why it is
    // compared again after the call.
    uLongf length = unpackedSize;
    Bytef spare;
    // Gives zlib a real address to write to even when the item is empty.
    Bytef* out = unpackedSize ? data : &spare;
    if (uncompress(out, &length, stored, storedSize) != Z_OK || length != unpackedSize) MemFree(&data);
    return data;
}

// Id and type must both match, so one id can serve groups of different types. The pointer goes
// stale when AppendGroup grows the array or the directory is read again.
PackageGroup* FindGroupIn(Package* package, ResourceId id, uint32_t type) {
    for (uint32_t g = 0; g < package->GroupCount; ++g)
        if (package->Groups[g].Id == id && package->Groups[g].Type == type) return &package->Groups[g];
    return nullptr;
}

// The rows are borrowed from the caller of SetResourceKinds and must outlive their use here.
const ResourceKindRow* KindRows = nullptr;
uint32_t KindRowCount = 0;

} // namespace

// Closes the file without writing a held directory, so ClosePackage releases the directory before
// the registry gets here. It also cleans up after a failed OpenPackage, where some of the blocks
// may not exist yet.
int PackageKind::FreeOwned(Package* package) {
    if (package->File >= 0) CloseFile(package->File);
    package->File = -1;
    FreeGroups(package);
    MemFree(&package->Image);
    MemFree(&package->Path);
    return 0;
}

// ---- Items ---------------------------------------------------------------------------------------------

int WriteItemData(int file, PackageItem* item, const void* data) {
    // The caller sets Flags, UnpackedSize and FileOffset beforehand; this fills in StoredSize, Crc
    // and BytesInFile as it writes.
    if (item->Flags & ~ItemFlagMask) return -1;
    uint32_t n = item->UnpackedSize;
    if (n && !data) return -1;
    uint8_t* block = nullptr;
    uint64_t stored;
    if (item->Flags & ItemPacked) {
        uLong bound = compressBound(n);
        // compressBound is the worst case for n bytes; rounding it up leaves room for the padding
        // that is written with the data.
        if (!MemAlloc(&block, RoundUp4(bound))) return -1;
        uLongf packed = bound;
        Bytef spare = 0;
        if (compress(block, &packed, n ? static_cast<const Bytef*>(data) : &spare, n) != Z_OK) {
            MemFree(&block);
            return -1;
        }
        stored = packed;
    } else {
        if (!MemAlloc(&block, RoundUp4(n))) return -1;
        if (n) memcpy(block, data, n);
        stored = n;
    }
    // Keeps the padded size within 32 bits: 0xFFFFFFF0 is already a multiple of 4.
    if (stored > 0xFFFFFFF0u) {
        MemFree(&block);
        return -1;
    }
    item->StoredSize = uint32_t(stored);
    // Taken over the stored bytes, packed or plain, without padding and before scrambling.
    // ReadItemData unscrambles before it checks, so swapping these two steps would make every
    // scrambled, checked item fail.
    item->Crc = (item->Flags & ItemChecked) ? PackageCrc32(block, stored) : 0;
    if (item->Flags & ItemScrambled) ScramblePackageWords(block, stored);
    item->BytesInFile = uint32_t(RoundUp4(stored));
    int result = 0;
    if (item->BytesInFile && WriteFileAt(file, item->FileOffset, block, item->BytesInFile) != 0) result = -1;
    MemFree(&block);
    return result;
}

int ReadItemData(Package* package, PackageItem* item) {
    // A block kept by an earlier read is used again without touching the file.
    if (item->Data) return 0;
    // For a whole-file package this is the bounds check for the direct pointer into the image
    // below. For an open file no limit is given here, as ReadStoredRange compares with the current
    // file size.
    if (const char* fault = ItemFault(*item, package->Image ? package->FileSize : UINT64_MAX))
        return NotePackageFailure("its descriptor %s", fault);
    bool packed = item->Flags & ItemPacked;
    // A packed, unscrambled item of a whole-file package is unpacked straight from the image; everything
    // else is taken out into a block of its own first.
    const uint8_t* stored = nullptr;
    uint8_t* taken = nullptr;
    // These bytes were unscrambled and checked when they were kept, so neither step is repeated.
    if (item->Packed) {
        stored = item->Packed;
    } else if (package->Image && packed && !(item->Flags & ItemScrambled)) {
        stored = package->Image + item->FileOffset;
        // The CRC can be checked in place because nothing has to be changed in the shared image.
        if ((item->Flags & ItemChecked) && PackageCrc32(stored, item->StoredSize) != item->Crc)
            return NotePackageFailure("it fails its CRC-32 check");
    } else {
        taken = ReadStoredBytes(package, item->FileOffset, item->StoredSize);
        if (!taken) return NotePackageFailure("its bytes cannot be read from the file");
        // Works on the item's own copy; doing this in the image would turn its bytes into
        // something a later read could not unscramble.
        if (item->Flags & ItemScrambled) UnscramblePackageWords(taken, item->StoredSize);
        if ((item->Flags & ItemChecked) && PackageCrc32(taken, item->StoredSize) != item->Crc) {
            MemFree(&taken);
            return NotePackageFailure("it fails its CRC-32 check");
        }
        stored = taken;
    }
    if (!packed) {
        // A plain item comes through the last branch above, as Packed is kept for packed items
        // alone, so taken is its block and now belongs to the item.
        item->Data = taken; // the stored bytes are the data
        return 0;
    }
    item->Data = Unpack(stored, item->StoredSize, item->UnpackedSize);
    // taken is null when the bytes came from Packed or straight from the image, and then there is
    // nothing to keep or free.
    if (taken) {
        // Kept so that a later read of a whole-file package only unpacks again.
        if (package->Image && item->Data)
            item->Packed = taken;
        else
            MemFree(&taken);
    }
    return item->Data ? 0
                      : NotePackageFailure("it does not unpack to its stated %u bytes", item->UnpackedSize);
}

// ---- Directory -----------------------------------------------------------------------------------------

int ReadDirectory(Package* package) {
    // Drops any directory read earlier, so a second call replaces the groups instead of leaking
    // them.
    FreeGroups(package);
    int64_t fileSize =
        package->Image ? int64_t(package->FileSize) : (package->File >= 0 ? GetFileSize(package->File) : -1);
    // Offsets in the format are 32-bit words, so a longer file could not be addressed.
    if (fileSize < 0 || fileSize > int64_t(0xFFFFFFFFu)) return -1;
    // An empty file is a new package: no groups, and data starts at offset 0. OpenPackage refuses
    // this case when the file was opened for reading.
    if (fileSize == 0) {
        package->DirectoryFlags = DirectoryFlags;
        package->EndOfData = 0;
        return 0;
    }
    if (fileSize < PackageTrailerSize)
        return NotePackageFailure("the file is %lld bytes, shorter than its 32-byte trailer",
                                  (long long)fileSize);
    uint8_t* trailerBytes =
        ReadStoredBytes(package, uint32_t(fileSize - PackageTrailerSize), PackageTrailerSize);
    if (!trailerBytes) return NotePackageFailure("its trailer cannot be read");
    PackageItem chunk = ParseItem(trailerBytes);
    // The trailer's last word, which ParseItem leaves out.
    uint32_t groupCount = LoadWordLE(trailerBytes + 28);
    MemFree(&trailerBytes);
    // The chunk lies right before the trailer, and the trailer ends the file.
    if (const char* fault = ItemFault(chunk, uint64_t(fileSize)))
        return NotePackageFailure("the trailer's directory descriptor %s", fault);
    // The three parts must add up exactly: a directory at 100 with 64 bytes in the file puts the
    // trailer at 164 and the end at 196.
    if (uint64_t(chunk.FileOffset) + chunk.BytesInFile + PackageTrailerSize != uint64_t(fileSize))
        return NotePackageFailure(
            "the directory does not end where the trailer begins (cut off, or bytes added)");
    package->DirectoryFlags = chunk.Flags;
    package->EndOfData = chunk.FileOffset;
    // Without groups the directory holds nothing; a trailer that counts none before a directory with
    // content has lost its count, and would read as an empty package.
    if (groupCount == 0)
        return chunk.UnpackedSize == 0
                   ? 0
                   : NotePackageFailure("the trailer counts no groups, but the directory holds %u bytes",
                                        chunk.UnpackedSize);

    // Tested before the group array is allocated, so a damaged count cannot ask for a huge block.
    if (uint64_t(groupCount) * PackageGroupSize > chunk.UnpackedSize)
        return NotePackageFailure("the trailer counts %u groups, more than the directory's %u bytes hold",
                                  groupCount, chunk.UnpackedSize);
    // The directory is stored like any item, so it may itself be packed, scrambled and checked.
    if (ReadItemData(package, &chunk) != 0) return AddPackageFailureContext("the directory");
    const uint8_t* directory = chunk.Data;
    uint64_t length = chunk.UnpackedSize;
    int result = -1;
    if (MemAlloc(&package->Groups, size_t(groupCount) * sizeof(PackageGroup))) {
        package->GroupCount = groupCount;
        // Item records follow all the group headers in one run, in group order; at walks through
        // that run across the groups.
        uint64_t at = uint64_t(groupCount) * PackageGroupSize;
        result = 0;
        for (uint32_t g = 0; g < groupCount && result == 0; ++g) {
            PackageGroup* group = &package->Groups[g];
            const uint8_t* header = directory + uint64_t(g) * PackageGroupSize;
            group->Id = LoadWordLE(header);
            group->Type = LoadWordLE(header + 4);
            uint32_t items = LoadWordLE(header + 8);
            // Written as a subtraction because at never exceeds length here: the group count was
            // checked above, and each group's items pass this test before at moves over them.
            if (uint64_t(items) * PackageItemSize > length - at) {
                result =
                    NotePackageFailure("group %u (%s 0x%08X) counts %u items, more than the directory holds",
                                       g, ResourceTypeName(group->Type), group->Id, items);
                break;
            }
            if (items == 0) continue;
            if (!MemAlloc(&group->Items, size_t(items) * sizeof(PackageItem))) {
                result = -1;
                break;
            }
            // Set after the array exists, so FreeGroups does not walk items that could not be
            // allocated.
            group->ItemCount = items;
            for (uint32_t i = 0; i < items; ++i, at += PackageItemSize) {
                group->Items[i] = ParseItem(directory + at);
                // Items must end before the directory begins, a tighter limit than the end of the
                // file.
                if (const char* fault = ItemFault(group->Items[i], package->EndOfData)) {
                    result = NotePackageFailure("item %u of group %u (%s 0x%08X) %s", i, g,
                                                ResourceTypeName(group->Type), group->Id, fault);
                    break;
                }
            }
        }
        // Every byte of the directory is accounted for.
        if (result == 0 && at != length)
            result = NotePackageFailure("the directory holds %llu bytes that no group accounts for",
                                        (unsigned long long)(length - at));
    }
    // The groups hold parsed copies, so the raw directory bytes can go.
    FreeItemBlocks(&chunk);
    // A failure leaves no groups at all instead of the part that was parsed before it.
    if (result != 0) FreeGroups(package);
    return result;
}

int WriteDirectory(Package* package) {
    if (package->File < 0) return -1;
    uint64_t length = uint64_t(package->GroupCount) * PackageGroupSize;
    for (uint32_t g = 0; g < package->GroupCount; ++g)
        length += uint64_t(package->Groups[g].ItemCount) * PackageItemSize;
    // The same limit ItemFault applies on reading, so a directory too large to be opened again is
    // not written.
    if (length > MaxItemUnpackedSize) return -1;
    uint8_t* directory = nullptr;
    if (!MemAlloc(&directory, size_t(length))) return -1;
    uint64_t at = uint64_t(package->GroupCount) * PackageGroupSize;
    for (uint32_t g = 0; g < package->GroupCount; ++g) {
        const PackageGroup& group = package->Groups[g];
        uint8_t* header = directory + uint64_t(g) * PackageGroupSize;
        StoreWordLE(header, group.Id);
        StoreWordLE(header + 4, group.Type);
        StoreWordLE(header + 8, group.ItemCount);
        for (uint32_t i = 0; i < group.ItemCount; ++i, at += PackageItemSize)
            StoreItem(directory + at, group.Items[i], 0);
    }
    PackageItem chunk{};
    // Keeps the storage flags the directory was read with, or the defaults of a new package.
    chunk.Flags = package->DirectoryFlags;
    chunk.UnpackedSize = uint32_t(length);
    // The directory goes right behind the last item, over whatever directory lay there before.
    chunk.FileOffset = package->EndOfData;
    int result = WriteItemData(package->File, &chunk, directory);
    MemFree(&directory);
    if (result != 0) return -1;
    uint64_t trailerAt = uint64_t(chunk.FileOffset) + chunk.BytesInFile;
    if (trailerAt + PackageTrailerSize > 0xFFFFFFFFu) return -1;
    uint8_t trailer[PackageTrailerSize];
    StoreItem(trailer, chunk, package->GroupCount);
    // Written after the directory, since its descriptor needs the sizes and CRC that WriteItemData
    // has just filled in.
    if (WriteFileAt(package->File, int64_t(trailerAt), trailer, sizeof trailer) != 0) return -1;
    // A directory that shrank must not leave an older trailer at the end of the file.
    return SetFileSize(package->File, int64_t(trailerAt + PackageTrailerSize));
}

// ---- Registry of open packages -------------------------------------------------------------------------

RegistryEntry<Package>* FindPackage(ResourceId package) {
    return RegistryFind(&PackageRegistry, package);
}
Package* GetPackage(ResourceId package) {
    return RegistryGet(&PackageRegistry, package);
}
int SortPackages() {
    return RegistrySort(&PackageRegistry);
}
int EnablePackages() {
    return RegistryEnable(&PackageRegistry);
}

ResourceId OpenPackage(const char* path, FileMode mode, int wholeFile) {
    if (PackageRegistry.Count >= PackageKind::Limit || !path || !path[0]) return NoId;
    ResourceId id = HashName(path);
    if (id == NoId) return NoId;
    // A path that is already open gives the same id; the mode and wholeFile of this call are then
    // not looked at.
    if (FindPackage(id)) return id;

    Package* package = nullptr;
    // File is set to -1 right after this, because 0 could be a real handle and every failure below
    // goes through FreeOwned, which closes any handle from 0 up.
    if (!MemAlloc(&package, sizeof(Package))) return NoId;
    package->File = -1;
    // Without this, a note left by an earlier failure would be kept in place of this file's own,
    // as the first note wins.
    FailureNote.clear();
    size_t pathBytes = strlen(path) + 1;
    bool good = MemAlloc(&package->Path, pathBytes) != nullptr;
    if (good) {
        memcpy(package->Path, path, pathBytes);
        // Cleared so that a refusal which sets no errno is reported as "not a regular file" and
        // not with a leftover error.
        errno = 0;
        package->File = OpenFile(path, mode);
        good = package->File >= 0;
        // A missing file is the caller's to name (a missing scores.bin, for one, is no failure).
        if (!good && errno != ENOENT)
            ReportLoadFailure("%s: cannot open the file (%s)", path,
                              errno ? strerror(errno) : "not a regular file");
    }
    if (good && wholeFile) {
        int64_t size = GetFileSize(package->File);
        good = size >= 0 && size <= int64_t(0xFFFFFFFFu) && MemAlloc(&package->Image, size_t(size));
        if (good) {
            package->FileSize = uint32_t(size);
            good = size == 0 || ReadFileAt(package->File, 0, package->Image, size_t(size)) == 0;
        }
        if (!good) ReportLoadFailure("%s: the file cannot be read whole", path);
        // From here on, reads come from the image. With File at -1, appending, holding and writing
        // the directory are refused.
        CloseFile(package->File);
        package->File = -1;
    }
    // A file opened for its content must hold a package: an empty one has no directory, and would read as a
    // package without groups, the content simply missing.
    if (good && mode == FileRead && (wholeFile ? package->FileSize == 0 : GetFileSize(package->File) == 0)) {
        ReportLoadFailure("%s: not a package that can be read: the file is empty, with no directory", path);
        good = false;
    }
    if (good && ReadDirectory(package) != 0) {
        ReportLoadFailure("%s: not a package that can be read: %s", path, NoteOr("damaged"));
        good = false;
    }
    // Registered last, so no lookup can find a package whose directory is not yet read. If this
    // fails, the package is still owned here and is freed below.
    good = good && RegistryInsert(&PackageRegistry, id, package) == 0;
    if (!good) {
        PackageKind::FreeOwned(package);
        MemFree(&package);
        return NoId;
    }
    return id;
}

namespace {
void TellKindsPackageCloses(ResourceId package) {
    for (uint32_t k = 0; k < KindRowCount; ++k)
        if (KindRows[k].PackageClosing) KindRows[k].PackageClosing(package);
}
} // namespace

int64_t ClosePackage(ResourceId package) {
    // Kinds are told while the package can still be looked up and read, so they can let go of what
    // they hold from it.
    if (GetPackage(package)) TellKindsPackageCloses(package);
    // Must come before the destroy, which closes the file. A failed directory write does not keep
    // the package open, but turns the result into -1.
    int released = ReleasePackageDirectory(package);
    int64_t left = RegistryDestroy(&PackageRegistry, package);
    return released != 0 ? -1 : left;
}

// Lets a run of appends write the directory once, at release, instead of after every item. Until
// then the file has no valid directory once an item has been appended over it.
int HoldPackageDirectory(ResourceId package) {
    Package* p = GetPackage(package);
    if (!p || p->File < 0) return -1;
    p->DirectoryHeld = 1;
    return 0;
}

int ReleasePackageDirectory(ResourceId package) {
    Package* p = GetPackage(package);
    if (!p) return -1;
    if (!p->DirectoryHeld) return 0;
    // Cleared even if the write below fails, so later appends go back to writing the directory
    // themselves.
    p->DirectoryHeld = 0;
    return WriteDirectory(p);
}

int CloseAllPackages() {
    // Every package is announced before any is destroyed. The loop walks the live registry by
    // index, so a kind must not open or close packages from this call.
    for (uint32_t i = 0; i < PackageRegistry.Count; ++i)
        TellKindsPackageCloses(PackageRegistry.Entries[i].Key);
    return RegistryDestroyAll(&PackageRegistry);
}

PackageGroup* FindPackageGroup(ResourceId package, ResourceId id, uint32_t type) {
    Package* p = GetPackage(package);
    return p ? FindGroupIn(p, id, type) : nullptr;
}

// The pointer leads into the group's array and goes stale when AppendItem grows it.
PackageItem* GetPackageItem(ResourceId package, ResourceId id, uint32_t type, uint32_t index) {
    PackageGroup* group = FindPackageGroup(package, id, type);
    if (!group || index >= group->ItemCount) return nullptr;
    return &group->Items[index];
}

int ReadItem(ResourceId package, ResourceId id, uint32_t type, uint32_t index, void** data, uint32_t* size) {
    Package* p = GetPackage(package);
    if (!p || !data || !size) return -1;
    PackageGroup* group = FindGroupIn(p, id, type);
    if (!group) return NotePackageFailure("the package has no such group");
    if (index >= group->ItemCount) return NotePackageFailure("the group has no item %u", index);
    PackageItem* item = &group->Items[index];
    // Puts the item's number in front of the cause already noted, for example "item 2: it fails
    // its CRC-32 check".
    if (ReadItemData(p, item) != 0) return AddPackageFailureContext("item %u", index);
    *data = item->Data;
    *size = item->UnpackedSize;
    // The block now belongs to the caller, who must free it; a later read of the same item makes a
    // new one.
    item->Data = nullptr;
    return 0;
}

// Changes memory only; the group reaches the file with the next directory write. An id and type
// must not be added twice, as lookups stop at the first match.
int AppendGroup(ResourceId package, ResourceId id, uint32_t type) {
    Package* p = GetPackage(package);
    if (!p) return -1;
    if (!MemAlloc(&p->Groups, (size_t(p->GroupCount) + 1) * sizeof(PackageGroup))) return -1;
    p->Groups[p->GroupCount] = PackageGroup{id, type, 0, nullptr};
    p->GroupCount += 1;
    return 0;
}

int AppendItem(ResourceId package, ResourceId id, uint32_t type, const void* data, uint32_t count,
               uint32_t itemFlags) {
    Package* p = GetPackage(package);
    PackageGroup* group = p ? FindGroupIn(p, id, type) : nullptr;
    if (!group || p->File < 0 || (itemFlags & ~ItemFlagMask) || count > MaxItemUnpackedSize) return -1;
    // Grown before anything is written, so running out of memory leaves both the file and the
    // count as they were.
    if (!MemAlloc(&group->Items, (size_t(group->ItemCount) + 1) * sizeof(PackageItem))) return -1;
    PackageItem* item = &group->Items[group->ItemCount];
    *item = PackageItem{};
    item->Flags = itemFlags;
    item->UnpackedSize = count;
    // This is where the current directory starts, so from the write below until the next
    // WriteDirectory the file has none that can be read.
    item->FileOffset = p->EndOfData;
    group->ItemCount += 1;
    uint32_t oldEnd = p->EndOfData;
    // The new end must leave room for at least the trailer within 32 bits. The item is already
    // written by then, so a failure here also goes through the restoring steps below.
    bool written = WriteItemData(p->File, item, data) == 0 &&
                   uint64_t(p->EndOfData) + item->BytesInFile <= 0xFFFFFFFFu - PackageTrailerSize;
    if (written) {
        // The new end and the raised item count must both be in place before WriteDirectory, which
        // uses them to place and list the item.
        p->EndOfData += item->BytesInFile;
        if (p->DirectoryHeld || WriteDirectory(p) == 0) return 0;
        // Puts the end back, so that the directory written below lands where it lay before the
        // append.
        p->EndOfData = oldEnd;
    }
    // The item overwrote the old directory: write that directory again, so the file still reads as it did
    // (a held one is written over the failed item's bytes when it is released). A group whose first item
    // failed goes too: left empty, it would fail every later load of the file.
    group->ItemCount -= 1;
    if (group->ItemCount == 0) {
        MemFree(&group->Items);
        // Lowering the count can drop just the last group, which is where AppendGroup puts a new
        // one.
        if (group == &p->Groups[p->GroupCount - 1]) p->GroupCount -= 1;
    }
    if (!p->DirectoryHeld) WriteDirectory(p);
    return -1;
}

// ---- Streams -------------------------------------------------------------------------------------------

int64_t ReadGroupRange(ResourceId package, ResourceId id, uint32_t type, void* destination, uint64_t offset,
                       uint64_t length) {
    Package* p = GetPackage(package);
    PackageGroup* group = p ? FindGroupIn(p, id, type) : nullptr;
    if (!group || (length && !destination)) return -1;
    // Cuts the length so that offset + length cannot wrap, which lets a caller ask for a huge
    // length to mean the rest of the stream.
    if (length > UINT64_MAX - offset) length = UINT64_MAX - offset;
    auto* out = static_cast<uint8_t*>(destination);
    uint64_t pos = 0, copied = 0;
    // The stream is the items from 1 on, joined; item 0 holds the group's record.
    for (uint32_t i = 1; i < group->ItemCount; ++i) {
        PackageItem* item = &group->Items[i];
        uint64_t size = item->UnpackedSize;
        // True when the item's bytes [pos, pos + size) overlap the range. With items of 100 and 50
        // bytes, offset 90 and length 20 take bytes 90 to 99 of the first, then 0 to 9 of the
        // second.
        if (offset < pos + size && offset + length > pos) {
            uint64_t from = offset > pos ? offset - pos : 0;
            uint64_t to = offset + length - pos < size ? offset + length - pos : size;
            if (!item->Data && item->Flags == 0) {
                // A plain item's bytes are the stream's as they lie in the file: the part asked for is read
                // from there, and nothing of it is kept, so a long stream played through does not come to lie
                // in memory whole.
                if (ItemFault(*item, p->Image ? p->FileSize : UINT64_MAX) ||
                    ReadStoredRange(p, uint64_t(item->FileOffset) + from, uint32_t(to - from), out) != 0)
                    return -1;
            } else {
                // The unpacked block stays in the item, so many small reads in a row unpack it
                // once.
                if (ReadItemData(p, item) != 0) return -1;
                memcpy(out, item->Data + from, size_t(to - from));
            }
            out += to - from;
            copied += to - from;
        }
        pos += size;
    }
    // Shorter than asked for when the stream ends first, and 0 from its end on; -1 is kept for
    // failures.
    return int64_t(copied);
}

// Counts unpacked bytes and reads nothing. A group with a record alone gives 0; a missing one
// gives -1.
int64_t GetGroupStreamLength(ResourceId package, ResourceId id, uint32_t type) {
    PackageGroup* group = FindPackageGroup(package, id, type);
    if (!group) return -1;
    int64_t length = 0;
    for (uint32_t i = 1; i < group->ItemCount; ++i) length += group->Items[i].UnpackedSize;
    return length;
}

size_t ReadGroupStream(ResourceId package, ResourceId id, uint32_t type, uint32_t* position, void* buffer,
                       size_t size, size_t count) {
    // Rules out a zero divisor and a product size * count that would wrap.
    if (!position || size == 0 || count > SIZE_MAX / size) return 0;
    int64_t got = ReadGroupRange(package, id, type, buffer, *position, uint64_t(size) * count);
    if (got <= 0 || uint64_t(*position) + uint64_t(got) > 0xFFFFFFFFu) return 0;
    *position += uint32_t(got);
    // Counts whole elements, as fread does, but the position has moved by all the bytes: 10 bytes
    // at size 4 return 2 and advance by 10.
    return size_t(got) / size;
}

int SeekGroupStream(ResourceId package, ResourceId id, uint32_t type, uint32_t* position, int64_t offset,
                    int origin) {
    int64_t length = GetGroupStreamLength(package, id, type);
    if (!position || length < 0) return -1;
    int64_t base;
    switch (origin) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = *position;
        break;
    case SEEK_END:
        base = length;
        break;
    default:
        // An unknown origin leaves the position alone and still counts as success.
        return 0;
    }
    // Just the low 32 bits count, read as signed: 0xFFFFFFFF means -1, so from the end of a
    // 100-byte stream it leads to 99.
    int64_t target = base + int64_t(int32_t(uint32_t(uint64_t(offset))));
    // The end itself is a valid position; reading there gives 0.
    if (target < 0 || target > length) return -1;
    *position = uint32_t(target);
    return 0;
}

// ---- Resources -----------------------------------------------------------------------------------------

void SetResourceKinds(const ResourceKindRow* rows, uint32_t count) {
    KindRows = rows;
    // Null rows force the count to 0, so the loops over the kinds need no null test.
    KindRowCount = rows ? count : 0;
}

const ResourceKindRow* FindResourceKind(uint32_t type) {
    for (uint32_t i = 0; i < KindRowCount; ++i)
        if (KindRows[i].Type == type) return &KindRows[i];
    return nullptr;
}

int LoadGroup(ResourceId package, ResourceId id, uint32_t type) {
    Package* p = GetPackage(package);
    if (!p) return -1;
    const ResourceKindRow* row = FindResourceKind(type);
    // A group whose type has no row or no Load is passed over as a success, so it does not stop
    // the rest of the package.
    if (!row || !row->Load) return 0;
    // Also drops whatever a read-ahead noted, so the report below speaks of this group alone.
    FailureNote.clear();
    if (row->Load(package, id) != NoId) return 0;
    // The kind's Load may have closed the package; its path is looked up again.
    p = GetPackage(package);
    ReportLoadFailure("%s: group %s 0x%08X (type %u) did not load: %s", p ? p->Path : "a package",
                      ResourceTypeName(type), id, type, NoteOr("its kind refused it"));
    return -1;
}

int UnloadGroup(ResourceId id, uint32_t type) {
    const ResourceKindRow* row = FindResourceKind(type);
    if (!row || !row->Destroy) return 0;
    // Destroy may return how many records are left, so any result from 0 up is a success.
    return row->Destroy(id) < 0 ? -1 : 0;
}

int SaveResource(ResourceId package, ResourceId id, uint32_t type, uint32_t itemFlags) {
    if (!GetPackage(package)) return -1;
    const ResourceKindRow* row = FindResourceKind(type);
    if (!row || !row->Save) return 0;
    return row->Save(package, id, itemFlags);
}

int LoadGroups(ResourceId package, const PackageGroupKey* list) {
    Package* p = GetPackage(package);
    if (!p) return -1;
    if (list) {
        // The list ends at the entry whose Id is NoId. Loading stops at the first failure, and
        // what was loaded before it stays loaded.
        for (; list->Id != NoId; ++list)
            if (LoadGroup(package, list->Id, list->Type) != 0) return -1;
        return 0;
    }
    // By index: a kind's Load may read this package, but never changes its directory. What a read-ahead
    // notes of a damaged group is cleared by the LoadGroup that follows; that group's own load says it.
    int result = 0;
    for (uint32_t g = 0, ahead = 1; g < p->GroupCount && result == 0; ++g) {
        // ahead carries on from where the last round stopped, so the window slides along with g. A
        // nonzero answer from ReadAhead ends this round, and the same group is asked for again in
        // the next.
        for (; ahead < p->GroupCount && ahead <= g + ReadAheadGroups; ++ahead) {
            const ResourceKindRow* row = FindResourceKind(p->Groups[ahead].Type);
            if (row && row->ReadAhead && row->ReadAhead(package, p->Groups[ahead].Id) != 0) break;
        }
        result = LoadGroup(package, p->Groups[g].Id, p->Groups[g].Type);
    }
    // Runs after a failed load too, so nothing read ahead is left over for groups that will not be
    // loaded.
    for (uint32_t k = 0; k < KindRowCount; ++k)
        if (KindRows[k].DropReadAhead) KindRows[k].DropReadAhead();
    return result;
}

int UnloadGroups(ResourceId package, const PackageGroupKey* list) {
    Package* p = GetPackage(package);
    if (!p) return -1;
    if (list) {
        // Results are ignored, so a resource that is already gone does not keep the others from
        // being unloaded.
        for (; list->Id != NoId; ++list) UnloadGroup(list->Id, list->Type);
        return 0;
    }
    for (uint32_t g = 0; g < p->GroupCount; ++g) UnloadGroup(p->Groups[g].Id, p->Groups[g].Type);
    return 0;
}

// ---- Failure notes -------------------------------------------------------------------------------------

int NotePackageFailure(const char* format, ...) {
    // The first note is kept because it comes from the deepest call, nearest the cause. The result
    // is -1 in either case, so callers can return the call itself.
    if (!FailureNote.empty()) return -1;
    va_list args;
    va_start(args, format);
    FailureNote = FormatText(format, args);
    va_end(args);
    return -1;
}

int AddPackageFailureContext(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string where = FormatText(format, args);
    va_end(args);
    // Works from the inside out, each caller putting its own place in front. With no cause noted,
    // the place alone becomes "item 2 cannot be read".
    FailureNote = FailureNote.empty() ? where + " cannot be read" : where + ": " + FailureNote;
    return -1;
}

// Notes why a kind's Load turned its record down and returns NoId, so that Load can return this
// call directly; LoadGroup then prints the note. The name is cut at 80 characters because it comes
// from the file.
ResourceId RefuseRecordGroup(uint32_t type, int why, const char* name) {
    const char* kind = ResourceTypeName(type);
    switch (why) {
    case 0:
        NotePackageFailure("the %s registry is not ready or is full", kind);
        break;
    case 1:
        NotePackageFailure("its record image is damaged (an offset, a count or a string lies outside it)");
        break;
    case 2:
        NotePackageFailure("its record is named \"%.80s\", whose id is not the group's", name ? name : "");
        break;
    default:
        NotePackageFailure(
            "the %s registry refused the record (its id is taken, or the %s could not be made)", kind, kind);
        break;
    }
    return NoId;
}

// ---- Record groups -------------------------------------------------------------------------------------

int ReadRecordItem(ResourceId package, ResourceId id, uint32_t type, RecordItem* item) {
    // Frees the block of an earlier read, so one RecordItem can serve several groups; Data must
    // therefore be null or owned before the first call.
    MemFree(&item->Data);
    item->Size = 0;
    if (ReadItem(package, id, type, 0, &item->Data, &item->Size) != 0) {
        // Leaves the reader on zero bytes, not on the block that was just freed.
        InitImageReader(&item->Image, nullptr, 0);
        return -1;
    }
    InitImageReader(&item->Image, item->Data, item->Size);
    return 0;
}

int AppendRecordGroup(ResourceId package, ResourceId id, uint32_t type, const ImageWriter* image,
                      uint32_t itemFlags) {
    // A failed or oversized image is refused before the group is added, so the package stays
    // unchanged.
    if (!image || image->Failed || image->Length > 0xFFFFFFFFu) return -1;
    if (AppendGroup(package, id, type) != 0) return -1;
    // The group is new, so this becomes item 0, the one ReadRecordItem reads. If it fails,
    // AppendItem takes the empty group out again.
    return AppendItem(package, id, type, image->Bytes, uint32_t(image->Length), itemFlags);
}
