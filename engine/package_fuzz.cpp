// Fuzz target: a package file of any bytes is opened (whole and from the file), every group is loaded,
// streamed and unloaded, and the package closed, with no block left behind.
//
// An input that starts with 'D' is {'D', group count, item data length n, n bytes of item data, the
// directory's unpacked words}: the harness packs, scrambles and checks the directory itself and writes the
// trailer, so mutations reach the directory's counts and descriptors instead of failing its CRC.
#include "engine/package/package.h"

#include "engine/render/material.h"
#include "engine/resources.h"
#include "engine/scene/raw.h"
#include "engine/scene/strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The package file lives in memory: every input rewrites it, and a disk would set the pace.
const std::string& FilePath() {
    static const std::string path = CreateMemoryFile("package_fuzz.opx");
    return path;
}

// Every loaded record's image reads back to the same bytes.
template <class Kind, class Record>
void CheckImages(Registry<Kind>* registry, int (*write)(const Record*, ImageWriter*),
                 int (*read)(ImageReader*, Record*)) {
    for (uint32_t i = 0; i < registry->Count; ++i)
        if (!ImageRoundTrips(registry->Entries[i].Rec, write, read)) abort();
}

void EnableKinds() {
    EnableMaterials();
    EnableRaws();
    EnableLocalizedStrings();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        SetLoadDiagnosticSink([](const char*) {}); // every input is a refused package: nothing to say
        InstallResourceKinds();
        EnablePackages();
        EnableKinds();
        return true;
    }();
    (void)ready;
    uint32_t before = LiveBlockCount;
    if (size >= 9 && data[0] == 'D') {
        uint32_t groups = LoadWordLE(data + 1), itemBytes = LoadWordLE(data + 5);
        if (itemBytes > size - 9) return 0;
        int file = OpenFile(FilePath().c_str(), FileCreateAlways);
        if (file < 0) return 0;
        uint32_t end = (itemBytes + 3) & ~3u;
        if (itemBytes) WriteFileAt(file, 0, data + 9, itemBytes);
        PackageItem chunk{};
        chunk.Flags = DirectoryFlags;
        chunk.UnpackedSize = uint32_t(size - 9 - itemBytes);
        chunk.FileOffset = end;
        if (WriteItemData(file, &chunk, data + 9 + itemBytes) == 0) {
            uint8_t trailer[32] = {};
            const uint32_t words[8] = {chunk.Flags,
                                       chunk.BytesInFile,
                                       chunk.StoredSize,
                                       chunk.UnpackedSize,
                                       chunk.Crc,
                                       chunk.FileOffset,
                                       0,
                                       groups};
            for (int i = 0; i < 8; ++i) StoreWordLE(trailer + 4 * i, words[i]);
            WriteFileAt(file, int64_t(end) + chunk.BytesInFile, trailer, sizeof trailer);
        }
        CloseFile(file);
    } else {
        int file = OpenFile(FilePath().c_str(), FileCreateAlways);
        if (file < 0) return 0;
        if (size) WriteFileAt(file, 0, data, size);
        CloseFile(file);
    }

    for (int whole : {1, 0}) {
        ResourceId package = OpenPackage(FilePath().c_str(), FileRead, whole);
        if (package == NoId) continue;
        LoadGroups(package, nullptr);
        CheckImages(&MaterialRegistry, WriteMaterialImage, ReadMaterialImage);
        CheckImages(&RawRegistry, WriteRawImage, ReadRawImage);
        CheckImages(&LocalizedStringRegistry, WriteLocalizedStringImage, ReadLocalizedStringImage);
        Package* p = GetPackage(package);
        uint8_t buffer[256];
        for (uint32_t g = 0; p && g < p->GroupCount; ++g) {
            ResourceId id = p->Groups[g].Id;
            uint32_t type = p->Groups[g].Type;
            uint32_t position = 0;
            while (ReadGroupStream(package, id, type, &position, buffer, 1, sizeof buffer) != 0) {
            }
            SeekGroupStream(package, id, type, &position, -3, SEEK_END);
            void* item = nullptr;
            uint32_t length = 0;
            for (uint32_t i = 0; i < p->Groups[g].ItemCount && i < 4; ++i)
                if (ReadItem(package, id, type, i, &item, &length) == 0) MemFree(&item);
        }
        UnloadGroups(package, nullptr);
        ClosePackage(package);
    }
    // Whatever could not be unloaded by its group's id would show here as a leak.
    if (MaterialRegistry.Count || RawRegistry.Count || LocalizedStringRegistry.Count ||
        PackageRegistry.Count || LiveBlockCount != before) {
        fprintf(stderr, "blocks left behind: %u\n", unsigned(LiveBlockCount - before));
        abort();
    }
    return 0;
}
