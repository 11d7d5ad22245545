// Fuzz target: a profiles.bin of any bytes is read into an empty table. Whatever it holds, the load either
// fails with nothing left behind (no profile, no board, no current id) or gives a table that is safe to
// play and to save: at most six profiles, levels in range, finite clocks, every saved board present.
//
// An input that starts with 'P' is {'P', count u8, current id u32, then records {type u8 (0 profile, 1
// board), payload length u16, payload bytes}}: the harness wraps each payload in a checked, packed and
// scrambled RecordHeader itself, so mutations reach the record images instead of failing their CRCs.
#include "frontend/profiles/profiles.h"

#include "engine/content/level.h"
#include "engine/core/diagnostic.h"
#include "engine/core/memory.h"
#include "frontend/shell/shell.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Folder() {
    struct stat info;
    std::string base = stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
    return base + "/profiles_fuzz_" + std::to_string(getpid());
}

// The folder of this process's files, and everything in it.
void RemoveFolder() {
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
}

std::vector<uint8_t> Wrap(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(16, 0);
    if (size < 6) return file;
    StoreWordLE(&file[0], data[1]);
    StoreWordLE(&file[4], LoadWordLE(data + 2));
    StoreWordLE(&file[8], ProfilesFileVersion);
    for (size_t at = 6; at + 3 <= size;) {
        uint16_t type = data[at] == 0 ? ProfileRecordType : LevelRecordType;
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (length > size - at) length = size - at;
        void* record = nullptr;
        int64_t bytes = WriteRecord(&record, data + at, uint32_t(length), type, ProfilesRecordFlags);
        if (bytes > 0)
            file.insert(file.end(), static_cast<uint8_t*>(record), static_cast<uint8_t*>(record) + bytes);
        MemFree(&record);
        at += length;
    }
    return file;
}

void CheckTable(int result) {
    if (result != 0) {
        if (ProfileRegistry.Count != 0 || LevelRegistry.Count != 0 || CurrentProfileId != NoId) abort();
        return;
    }
    if (ProfileRegistry.Count > ProfileCount) abort();
    if (CurrentProfileId != NoId && !GetProfile(CurrentProfileId)) abort();
    // Every level the load left is a loaded player's saved board: a board lost in the load leaves none.
    uint32_t boards = 0;
    for (uint32_t i = 0; i < ProfileRegistry.Count; ++i)
        boards += (ProfileRegistry.Entries[i].Rec->StorySaved ? 1 : 0) +
                  (ProfileRegistry.Entries[i].Rec->ClassicSaved ? 1 : 0);
    if (LevelRegistry.Count != boards) abort();
    for (uint32_t i = 0; i < ProfileRegistry.Count; ++i) {
        const Profile* p = ProfileRegistry.Entries[i].Rec;
        if (p->StoryLevel < 0 || p->StoryLevel > LastStoryLevel) abort();
        if (p->ClassicLevel < 0 || p->ClassicLevel > LastClassicLevel) abort();
        if (!std::isfinite(p->MapClock) || !std::isfinite(p->LevelStartTime) || !std::isfinite(p->HintCharge))
            abort();
        if (p->StorySaved && !GetLevel(SavedBoardId(p->Name, false))) abort();
        if (p->ClassicSaved && !GetLevel(SavedBoardId(p->Name, true))) abort();
        if (!ImageRoundTrips(p, WriteProfileImage, ReadProfileImage)) abort();
    }
    // What loaded can be saved again.
    if (SaveProfilesSnapshot() != 0) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = Folder();
    static std::string path = folder + "/profiles.bin";
    static bool ready = [] {
        SetLoadDiagnosticSink([](const char*) {}); // damaged files are the point here
        mkdir(folder.c_str(), 0755);
        atexit(RemoveFolder); // the runs' files go with the process
        ProfilesPath = path.data();
        return true;
    }();
    (void)ready;
    static const uint32_t baseline = LiveBlockCount;
    std::vector<uint8_t> bytes =
        size >= 1 && data[0] == 'P' ? Wrap(data, size) : std::vector<uint8_t>(data, data + size);
    int file = OpenFile(path.c_str(), FileCreateAlways);
    if (file < 0) return 0;
    if (!bytes.empty()) WriteFileAt(file, 0, bytes.data(), bytes.size());
    CloseFile(file);

    EnableProfiles();
    EnableLevels();
    for (ResourceId& slot : ProfileSlots) slot = NoId;
    CurrentProfileId = NoId;
    CheckTable(LoadProfilesFile());

    EnterCriticalSection(&ProfilesLock);
    MemFree(&ProfilesImage);
    ProfilesImageSize = 0;
    LeaveCriticalSection(&ProfilesLock);
    DestroyAllProfiles();
    DestroyAllLevels();
    unlink((path + ".bad").c_str());
    if (LiveBlockCount != baseline) abort();
    return 0;
}
