// Fuzzes ReadLevelState over a file of saved levels: every record it accepts is created, saved again with
// each flag set and read back to the same image, then released and destroyed; no input may leave a block.
#include "engine/content/level.h"
#include "engine/core/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int File = -1;

// The level saved with the flags, destroyed and read back must give the same image.
void CheckRoundTrip(ResourceId id, uint16_t flags) {
    void* record = nullptr;
    int64_t length = WriteLevelState(&record, id, flags);
    if (length < 0) abort();
    ImageWriter image;
    if (WriteLevelImage(GetLevel(id), &image) != 0) abort();
    if (DestroyLevel(id) < 0) abort();
    int again = memfd_create("again", MFD_CLOEXEC);
    if (again < 0 || write(again, record, size_t(length)) != length) abort();
    RecordFile file{again, 0};
    if (ReadLevelState(&file) != id || file.Position != length) abort();
    close(again);
    MemFree(&record);
    ImageWriter after;
    if (WriteLevelImage(GetLevel(id), &after) != 0 || after.Length != image.Length ||
        memcmp(after.Bytes, image.Bytes, size_t(image.Length)) != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    File = memfd_create("levels", MFD_CLOEXEC);
    EnableLevels();
    return File < 0 ? -1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t blocksBefore = LiveBlockCount;
    if (ftruncate(File, 0) != 0 || (size && pwrite(File, data, size, 0) != ssize_t(size))) abort();
    RecordFile file{File, 0};
    for (int i = 0; i < 4; ++i) {
        int64_t at = file.Position;
        ResourceId id = ReadLevelState(&file);
        if (file.Position < at || file.Position > int64_t(size)) abort();
        if (id == NoId) break;
        const Level* level = GetLevel(id);
        if (!level) abort();
        if (LevelHasBoard(level->Flags) &&
            int64_t(level->Width) * level->Height != int64_t(level->BlockCount))
            abort();
        for (uint16_t flags : {0, 7}) CheckRoundTrip(id, flags);
    }
    DestroyAllLevels();
    EnableLevels();
    if (LiveBlockCount != blocksBefore) abort();
    return 0;
}
