// profiles.bin: reading it at start-up, building snapshot images of it, and writing them whole.
#include "frontend/profiles/profiles.h"

#include "engine/audio/audio.h"
#include "engine/content/level.h"
#include "engine/core/diagnostic.h"
#include "engine/core/memory.h"
#include "frontend/shell/shell.h"
#include "platform/system.h"
#include "platform/window.h"

#include <cstring>
#include <string>
#include <vector>

uint8_t* ProfilesImage = nullptr;
uint32_t ProfilesImageSize = 0;

namespace {

// Held for the whole of a write, so the two threads' writes never overlap on the temporary file and each
// renames the newest image of its turn.
CriticalSection ProfilesWriteLock;
// After a failed write the audio thread waits until then (performance counter) before it tries again.
int64_t RetryAfter = 0;
constexpr int64_t RetryDelayNanoseconds = 1000000000;

int64_t Now() {
    int64_t counter = 0, frequency = 1;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return int64_t(double(counter) * 1e9 / double(frequency));
}

int64_t SerializeRecord(void** slot, const Profile* profile, uint16_t flags) {
    if (!slot || !profile || !profile->Name || !profile->Name[0]) return -1;
    ImageWriter image;
    if (WriteProfileImage(profile, &image) != 0) return -1;
    return WriteRecord(slot, image.Bytes, uint32_t(image.Length), ProfileRecordType, flags);
}

// A growing block of bytes for the image being built.
struct ImageBuffer {
    uint8_t* Bytes = nullptr;
    uint64_t Length = 0;
    ImageBuffer() = default;
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;
    ~ImageBuffer() { MemFree(&Bytes); }
    bool Append(const void* bytes, uint64_t count) {
        if (count > 0xFFFFFFFFull - Length) return false;
        if (!MemAlloc(&Bytes, size_t(Length + count))) return false;
        memcpy(Bytes + Length, bytes, size_t(count));
        Length += count;
        return true;
    }
};

// One record from a reusable buffer appended to the image; false when it could not be made or appended.
bool AppendRecord(ImageBuffer* image, void** record, int64_t length) {
    return length > 0 && image->Append(*record, uint64_t(length));
}

// What became of a saved board the file holds.
enum class BoardRead { Good, Lost, Unframed };

// A saved board read back must be the one its profile names: any other would sit in the Level registry as a
// stray level that some other name could pick up, or keep the board of the profile it is named for from
// loading. A board whose record is framed (its header whole, its stored bytes inside the file, and no
// profile's record in its place) but that does not read is skipped by its stored size and costs only that
// board; past a record that is not framed, nothing after it can be found.
BoardRead ReadSavedBoard(RecordFile* file, const Profile* profile, bool classic, ResourceId* boards,
                         uint32_t* count, const char** reason) {
    RecordHeader header;
    int64_t end = FramedRecordEnd(file, &header);
    if (end < 0 || header.Type == ProfileRecordType) return BoardRead::Unframed;
    ResourceId id = ReadLevelState(file, reason);
    file->Position = end;
    if (id == NoId) return BoardRead::Lost;
    if (id != SavedBoardId(profile->Name, classic)) {
        DestroyLevel(id);
        *reason = "it is saved under another level's name";
        return BoardRead::Lost;
    }
    boards[(*count)++] = id;
    return BoardRead::Good;
}

// A board lost in the load, said once the load is known to stand.
struct LostBoard {
    uint32_t Slot;
    ResourceId Profile;
    bool Classic;
    const char* Reason;
};

// The name the player typed; for a profile without one its internal name, when that is plain text.
std::string PlayerName(const Profile* profile) {
    if (!profile) return "";
    if (profile->DisplayName && profile->DisplayName[0]) return Utf8FromUtf16(profile->DisplayName);
    for (const char* c = profile->Name; c && *c; ++c)
        if (*c < ' ' || *c > '~') return "";
    return profile->Name ? profile->Name : "";
}

// The file as it was is kept beside it as "profiles.bin.bad" while it stays in place, where its good records
// are read again at the next start should this run end before it writes; then each lost board is told.
void KeepCopyAndSayLostBoards(const LostBoard* lost, uint32_t count) {
    std::vector<uint8_t> bytes;
    std::string aside = std::string(ProfilesPath) + ".bad";
    bool kept = ReadWholeFile(ProfilesPath, &bytes) == 0 &&
                WriteFileAtomic(aside.c_str(), bytes.data(), bytes.size()) == 0;
    for (uint32_t i = 0; i < count; ++i) {
        std::string name = PlayerName(GetProfile(lost[i].Profile));
        ReportLoadFailure(
            "The players' file %s holds a saved %s board of player %u (\"%s\") that could not be "
            "read: %s. The player keeps everything else and plays that level afresh; %s%s.",
            ProfilesPath, lost[i].Classic ? "classic" : "story", lost[i].Slot + 1, name.c_str(),
            lost[i].Reason ? lost[i].Reason : "it is damaged",
            kept ? "a copy of the file as it was is kept as " : "no copy of the file could be kept",
            kept ? aside.c_str() : "");
    }
}

// A file that does not load is moved out of the way of the next save, and the player told once.
void KeepAside(const char* what) {
    if (SetFileAside(ProfilesPath) == 0)
        ReportLoadFailure(
            "The players' file %s %s: it is kept aside as %s.bad, and the game starts with no players.",
            ProfilesPath, what, ProfilesPath);
    else
        ReportLoadFailure(
            "The players' file %s %s, nor could it be kept aside: the game starts with no players.",
            ProfilesPath, what);
}

} // namespace

ResourceId ReadProfile(RecordFile* file) {
    if (!ProfilesReady || ProfileRegistry.Count >= ProfileKind::Limit) return NoId;
    void* payload = nullptr;
    uint32_t size = 0;
    if (ReadRecord(file, ProfileRecordType, &payload, &size) != 0) return NoId;
    ImageReader image;
    InitImageReader(&image, payload, size);
    Profile profile;
    ResourceId id = ReadProfileImage(&image, &profile) == 0 ? CreateProfile(&profile) : NoId;
    MemFree(&payload);
    return id;
}

int64_t SerializeProfile(void** slot, ResourceId id, uint16_t flags) {
    return SerializeRecord(slot, GetProfile(id), flags);
}

int LoadProfilesFile() {
    ProfilesLoaded = 1;
    // Without a table nothing could be read, and a good file would be set aside as damaged.
    if (!ProfilesReady) return -1;
    RecordFile file{ProfilesPath ? OpenFile(ProfilesPath, FileRead) : -1, 0};
    ResourceId boards[2 * ProfileCount];
    uint32_t boardCount = 0;
    bool good = file.File >= 0;
    bool setAside = good; // a file that opened and does not load whole is kept aside
    uint8_t header[ProfilesHeaderSize] = {};
    int64_t size = good ? GetFileSize(file.File) : -1;
    if (size < 0 || ReadFileAt(file.File, 0, header,
                               size_t(size < int64_t(ProfilesHeaderSize) ? size : ProfilesHeaderSize)) != 0)
        good = false;
    uint32_t count = LoadWordLE(header);
    if (good && LoadWordLE(header + 8) != ProfilesFileVersion) {
        // Another version is not ours to read, nor to overwrite.
        CloseFile(file.File);
        KeepAside(size >= int64_t(ProfilesHeaderSize) ? "was written by another version of the game"
                                                      : "could not be read");
        return 0;
    }
    if (good) {
        CurrentProfileId = LoadWordLE(header + 4);
        file.Position = ProfilesHeaderSize;
        good = count <= ProfileCount;
    }
    LostBoard lost[2 * ProfileCount];
    uint32_t lostCount = 0;
    for (uint32_t i = 0; good && i < count; ++i) {
        ResourceId id = ReadProfile(&file);
        good = id != NoId;
        if (!good) break;
        ProfileSlots[i] = id;
        Profile* profile = GetProfile(id);
        for (bool classic : {false, true}) {
            int32_t& saved = classic ? profile->ClassicSaved : profile->StorySaved;
            if (!good || !saved) continue;
            const char* reason = nullptr;
            BoardRead read = ReadSavedBoard(&file, profile, classic, boards, &boardCount, &reason);
            good = read != BoardRead::Unframed;
            if (read != BoardRead::Lost) continue;
            // Without its board the level starts again from its beginning.
            saved = 0;
            (classic ? profile->ClassicFresh : profile->StoryFresh) = 1;
            lost[lostCount++] = LostBoard{i, id, classic, reason};
        }
    }
    // We never write bytes after the last record: there, they mean a count that lost profiles.
    if (good && file.Position != size) good = false;
    if (file.File >= 0) CloseFile(file.File);
    if (good) {
        if (!GetProfile(CurrentProfileId)) CurrentProfileId = NoId;
        if (lostCount) KeepCopyAndSayLostBoards(lost, lostCount);
        return 0;
    }
    for (ResourceId& slot : ProfileSlots) {
        if (slot != NoId) DestroyProfile(slot);
        slot = NoId;
    }
    for (uint32_t i = 0; i < boardCount; ++i) DestroyLevel(boards[i]);
    CurrentProfileId = NoId;
    if (setAside) KeepAside("could not be read");
    return -1;
}

int SaveProfilesSnapshot() {
    // Before the file is read, and once the table is gone at shut-down, an image would hold no profiles and
    // replace the player's file.
    if (!ProfilesLoaded || !ProfilesReady) return -1;
    uint32_t count = ProfileRegistry.Count;
    if (count > ProfileCount) return -1;
    uint8_t header[ProfilesHeaderSize] = {};
    StoreWordLE(header, count);
    StoreWordLE(header + 4, CurrentProfileId);
    StoreWordLE(header + 8, ProfilesFileVersion);
    ImageBuffer image;
    if (!image.Append(header, sizeof header)) return -1;
    void* record = nullptr;
    bool good = true;
    for (uint32_t i = 0; good && i < count; ++i) {
        const Profile* profile = GetProfile(ProfileSlots[i]);
        if (!profile) {
            good = false;
            break;
        }
        // A board that is missing would make the file unreadable, and every later save fail: the profile is
        // saved as one without that board instead.
        ResourceId story = profile->StorySaved ? SavedBoardId(profile->Name, false) : NoId;
        ResourceId classic = profile->ClassicSaved ? SavedBoardId(profile->Name, true) : NoId;
        Profile saved = *profile;
        if (!GetLevel(story)) {
            saved.StorySaved = 0;
            story = NoId;
        }
        if (!GetLevel(classic)) {
            saved.ClassicSaved = 0;
            classic = NoId;
        }
        good = AppendRecord(&image, &record, SerializeRecord(&record, &saved, ProfilesRecordFlags));
        if (good && story != NoId)
            good = AppendRecord(&image, &record, WriteLevelState(&record, story, ProfilesRecordFlags));
        if (good && classic != NoId)
            good = AppendRecord(&image, &record, WriteLevelState(&record, classic, ProfilesRecordFlags));
    }
    MemFree(&record);
    if (!good) return -1;

    // Built apart and swapped in: the writer may be busy with an older image, which is its own.
    EnterCriticalSection(&ProfilesLock);
    MemFree(&ProfilesImage);
    ProfilesImage = image.Bytes;
    ProfilesImageSize = uint32_t(image.Length);
    image.Bytes = nullptr;
    LeaveCriticalSection(&ProfilesLock);
    return 0;
}

int WriteProfilesFile() {
    EnterCriticalSection(&ProfilesWriteLock);
    EnterCriticalSection(&ProfilesLock);
    uint8_t* taken = ProfilesImage;
    uint32_t size = ProfilesImageSize;
    ProfilesImage = nullptr;
    ProfilesImageSize = 0;
    LeaveCriticalSection(&ProfilesLock);
    int result = 0;
    if (taken) {
        // The disk is slow: no lock the main thread needs for a snapshot is held while it works.
        result = ProfilesPath && WriteFileAtomic(ProfilesPath, taken, size) == 0 ? 0 : -1;
        EnterCriticalSection(&ProfilesLock);
        if (result != 0 && !ProfilesImage) {
            ProfilesImage = taken;
            ProfilesImageSize = size;
            taken = nullptr;
        }
        LeaveCriticalSection(&ProfilesLock);
        MemFree(&taken);
        RetryAfter = result != 0 ? Now() + RetryDelayNanoseconds : 0;
    }
    LeaveCriticalSection(&ProfilesWriteLock);
    return result;
}

int WriteProfilesFileTick() {
    EnterCriticalSection(&ProfilesWriteLock);
    bool wait = RetryAfter != 0 && Now() < RetryAfter;
    int result = wait ? 0 : WriteProfilesFile();
    LeaveCriticalSection(&ProfilesWriteLock);
    return result;
}

void InstallProfileHooks() {
    Hooks.UpdateCurrentProfile = UpdateCurrentProfile;
    Hooks.ProfilesReady = [] { return ProfilesReady; };
    Hooks.SaveProfilesSnapshot = SaveProfilesSnapshot;
    Hooks.WriteProfilesFile = WriteProfilesFile;
    Hooks.DestroyAllProfiles = DestroyAllProfiles;
    WriteProfilesHook = WriteProfilesFileTick;
}
