// profiles.bin: reading it at start-up, building snapshot images of it, and writing them whole.
#include "frontend/profiles/profiles.h"

#include "engine/audio/audio.h"
#include "engine/content/level.h"
#include "engine/core/diagnostic.h"
#include "engine/core/memory.h"
#include "frontend/shell/shell.h"
#include "platform/system.h"
#include "platform/window.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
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

// Whether the last write of the players' file failed; changed only under ProfilesWriteLock.
std::atomic<int32_t> SaveFailing{0};
// The notice for the player: SaveNoticeNone, SaveNoticeFailed or SaveNoticeWorks, taken by the main thread.
std::atomic<int32_t> SaveNotice{SaveNoticeNone};

// A write that fails after one that worked says so once, on stderr and to the player; the first that works
// after failing ones says that too. The retries in between say nothing.
void SayWhetherSaved(bool written, int error) {
    if (written == !SaveFailing.load()) return;
    SaveFailing = written ? 0 : 1;
    SaveNotice = written ? SaveNoticeWorks : SaveNoticeFailed;
    if (written)
        fprintf(stderr, "quendril: the players' file %s is written again\n", ProfilesPath);
    else
        fprintf(stderr, "quendril: the players' file %s cannot be written (%s); the game keeps trying\n",
                ProfilesPath ? ProfilesPath : "(no path)",
                error ? strerror(error) : "the write did not finish");
}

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

// The name the player typed; for a profile without one its internal name, when that is plain text.
std::string PlayerName(const Profile* profile) {
    if (!profile) return "";
    if (profile->DisplayName && profile->DisplayName[0]) return Utf8FromUtf16(profile->DisplayName);
    for (const char* c = profile->Name; c && *c; ++c)
        if (*c < ' ' || *c > '~') return "";
    return profile->Name ? profile->Name : "";
}

// What the load found wrong, said once it is known whether the file stays.
struct Loss {
    enum Kind { Player, Board, Repaired, Tail, Cut, Miscount } What;
    uint32_t Slot;      // of the player in the file (0 for the first)
    std::string Name;   // of the player, "" when none reads
    bool Classic;       // for a board
    std::string Reason; // as words for a message
    int64_t Count;      // bytes ignored, players lost at a cut, or the count the header gives
};

// The record at the file's position, which moves past it: a new profile, or NoId with the reason and the
// player's name when its payload still gives one (a record whose CRC does not match is read once more,
// unchecked, for the name alone). A record's type is outside its CRC, so the payload tells: a profile's image
// has its Name at 312, where every writer puts it, whatever the type says; any other payload is no profile
// at all (*other set), such as a saved board.
ResourceId ReadProfileFrom(RecordFile* file, uint16_t type, const char** reason, std::string* name,
                           bool* other) {
    int64_t start = file->Position;
    *other = false;
    if (!ProfilesReady || ProfileRegistry.Count >= ProfileKind::Limit) {
        *reason = "the table is full";
        return NoId;
    }
    void* payload = nullptr;
    uint32_t size = 0;
    bool checked = ReadRecord(file, type, &payload, &size, reason) == 0;
    if (!checked) {
        RecordFile again{file->File, start};
        if (ReadRecordUnchecked(&again, type, &payload, &size, nullptr) != 0) {
            *other = type != ProfileRecordType;
            return NoId;
        }
    }
    if (size < ProfileImageSize || LoadWordLE(static_cast<const uint8_t*>(payload)) != ProfileImageSize) {
        // A whole record of something else; a damaged one of a profile's type is a lost player.
        *other = checked || type != ProfileRecordType;
        MemFree(&payload);
        return NoId;
    }
    ImageReader image;
    InitImageReader(&image, payload, size);
    Profile profile;
    ResourceId id = NoId;
    if (ReadProfileImage(&image, &profile) != 0) {
        if (checked) *reason = "its record does not read as a player";
    } else {
        *name = PlayerName(&profile);
        if (!checked) {
        } else if (!profile.Name[0]) {
            *reason = "it has no internal name";
        } else if (GetProfile(HashName(profile.Name))) {
            *reason = "a player of its name is there already";
        } else {
            id = CreateProfile(&profile);
            if (id == NoId) *reason = "it could not be made";
        }
    }
    MemFree(&payload);
    return id;
}

// The saved boards after a profile's record, story first, each the one its profile names: any other would
// sit in the Level registry as a stray level that some other name could pick up. A board that is framed but
// does not read is skipped by its stored size; one whose record is missing (another player's record in its
// place) costs only that board; past one that is not framed, the file goes on at the next whole player's
// record. Each lost board clears its flag, so that the level starts afresh.
void ReadSavedBoards(RecordFile* file, Profile* profile, uint32_t slot, std::vector<ResourceId>* boards,
                     std::vector<Loss>* losses) {
    for (bool classic : {false, true}) {
        bool classicFollows = !classic && profile->ClassicSaved;
        int32_t& saved = classic ? profile->ClassicSaved : profile->StorySaved;
        if (!saved) continue;
        const char* reason = nullptr;
        RecordHeader header;
        int64_t end = FramedRecordEnd(file, &header);
        ResourceId id = NoId;
        if (end >= 0 && header.Type == ProfileRecordType) {
            reason = "its record is missing";
        } else if (end < 0) {
            reason = "its record is cut short or damaged";
            // The next whole record: the classic board when one follows, else the next player's.
            int64_t next = NextWholeRecord(file, file->Position + 4, ProfileRecordType);
            int64_t board = classicFollows ? NextWholeRecord(file, file->Position + 4, LevelRecordType) : -1;
            if (board >= 0 && (next < 0 || board < next)) next = board;
            file->Position = next >= 0 ? next : GetFileSize(file->File);
        } else {
            id = ReadLevelState(file, &reason);
            file->Position = end;
            if (id != NoId && id != SavedBoardId(profile->Name, classic)) {
                DestroyLevel(id);
                id = NoId;
                reason = "it is saved under another level's name";
            }
        }
        if (id != NoId) {
            boards->push_back(id);
            continue;
        }
        saved = 0;
        (classic ? profile->ClassicFresh : profile->StoryFresh) = 1;
        losses->push_back(
            Loss{Loss::Board, slot, PlayerName(profile), classic, reason ? reason : "it is damaged", 0});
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

// The file as it was is kept beside it as "profiles.bin.bad" (earlier copies kept older) while it stays in
// place, where its good records are read again at the next start should this run end before it writes;
// then each loss is told.
void KeepCopyAndSay(const std::vector<Loss>& losses) {
    bool kept = CopyFileAside(ProfilesPath) == 0;
    std::string aside = std::string(ProfilesPath) + ".bad";
    std::string copy =
        kept ? "a copy of the file as it was is kept as " + aside : "no copy of the file could be kept";
    for (const Loss& loss : losses) {
        std::string player =
            "player " + std::to_string(loss.Slot + 1) +
            (loss.Name.empty() ? " (whose name cannot be read)" : " (\"" + loss.Name + "\")");
        switch (loss.What) {
        case Loss::Player:
            ReportLoadFailure(
                "The players' file %s holds a record of %s that could not be read: %s. That player "
                "is lost and the others are kept; %s.",
                ProfilesPath, player.c_str(), loss.Reason.c_str(), copy.c_str());
            break;
        case Loss::Board:
            ReportLoadFailure(
                "The players' file %s holds a saved %s board of %s that could not be read: %s. The player "
                "keeps everything else and plays that level afresh; %s.",
                ProfilesPath, loss.Classic ? "classic" : "story", player.c_str(), loss.Reason.c_str(),
                copy.c_str());
            break;
        case Loss::Repaired:
            ReportLoadFailure("The players' file %s gives %s numbers out of range, which are put back in "
                              "range: %s; %s.",
                              ProfilesPath, player.c_str(), loss.Reason.c_str(), copy.c_str());
            break;
        case Loss::Tail:
            ReportLoadFailure(
                "The players' file %s has %lld bytes after its last record, which are ignored; %s.",
                ProfilesPath, (long long)loss.Count, copy.c_str());
            break;
        case Loss::Cut:
            ReportLoadFailure("The players' file %s ends before the record of player %u: %lld %s its header "
                              "counts from there on %s lost and the others are kept; %s.",
                              ProfilesPath, loss.Slot + 1, (long long)loss.Count,
                              loss.Count == 1 ? "player" : "players", loss.Count == 1 ? "is" : "are",
                              copy.c_str());
            break;
        case Loss::Miscount:
            ReportLoadFailure(
                "The players' file %s counts %lld players in its header but holds %u, which are "
                "kept; %s.",
                ProfilesPath, (long long)loss.Count, loss.Slot, copy.c_str());
            break;
        }
    }
}

} // namespace

ResourceId ReadProfile(RecordFile* file) {
    const char* reason = nullptr;
    std::string name;
    bool other = false;
    return ReadProfileFrom(file, ProfileRecordType, &reason, &name, &other);
}

int64_t SerializeProfile(void** slot, ResourceId id, uint16_t flags) {
    return SerializeRecord(slot, GetProfile(id), flags);
}

// The records are read front to back. Each one carries its own length and CRC, so that a record that does
// not read is passed over by its length, and past bytes that frame nothing the file goes on at the next
// whole player's record: a damaged record costs that record only. The count in the file's header only tells
// how many players a cut lost.
int LoadProfilesFile() {
    ProfilesLoaded = 1;
    // Without a table nothing could be read, and a good file would be set aside as damaged.
    if (!ProfilesReady) return -1;
    RecordFile file{ProfilesPath ? OpenFile(ProfilesPath, FileRead) : -1, 0};
    if (file.File < 0) return -1;
    uint8_t header[ProfilesHeaderSize] = {};
    int64_t size = GetFileSize(file.File);
    if (size < 0 || ReadFileAt(file.File, 0, header,
                               size_t(size < int64_t(ProfilesHeaderSize) ? size : ProfilesHeaderSize)) != 0) {
        CloseFile(file.File);
        KeepAside("could not be read");
        return -1;
    }
    uint32_t count = LoadWordLE(header);
    if (LoadWordLE(header + 8) != ProfilesFileVersion) {
        // Another version is not ours to read, nor to overwrite.
        CloseFile(file.File);
        KeepAside(size >= int64_t(ProfilesHeaderSize) ? "was written by another version of the game"
                                                      : "could not be read");
        return 0;
    }
    CurrentProfileId = LoadWordLE(header + 4);
    file.Position = ProfilesHeaderSize;
    std::vector<ResourceId> boards;
    std::vector<Loss> losses;
    uint32_t slot = 0, kept = 0;
    while (file.Position < size) {
        if (kept >= ProfileCount) {
            losses.push_back(Loss{Loss::Tail, slot, "", false, "", size - file.Position});
            break;
        }
        int64_t start = file.Position;
        RecordHeader record;
        int64_t end = FramedRecordEnd(&file, &record);
        if (end < 0 && (slot >= count || count > ProfileCount) && slot > 0) {
            // Bytes that frame nothing after the last player the header counts.
            losses.push_back(Loss{Loss::Tail, slot, "", false, "", size - file.Position});
            break;
        }
        const char* reason = "its record is cut short or damaged";
        std::string name;
        ResourceId id = NoId;
        if (end >= 0) {
            bool other = false;
            id = ReadProfileFrom(&file, record.Type, &reason, &name, &other);
            if (other) {
                // A saved board no player here claims (its player lost before it, told then): passed over.
                file.Position = end;
                continue;
            }
        }
        if (id == NoId) {
            losses.push_back(Loss{Loss::Player, slot++, name, false, reason ? reason : "it is damaged", 0});
            // The record's own length may be what is damaged: the next whole player's record is looked for.
            int64_t next = NextWholeRecord(&file, start + 4, ProfileRecordType);
            if (next < 0) break;
            file.Position = next;
            continue;
        }
        file.Position = end;
        ProfileSlots[kept++] = id;
        Profile* profile = GetProfile(id);
        std::string repaired = RepairProfile(profile);
        if (!repaired.empty())
            losses.push_back(Loss{Loss::Repaired, slot, PlayerName(profile), false, repaired, 0});
        ReadSavedBoards(&file, profile, slot, &boards, &losses);
        ++slot;
    }
    if (count <= ProfileCount && slot < count)
        losses.push_back(Loss{Loss::Cut, slot, "", false, "", int64_t(count - slot)});
    else if (count != slot && kept > 0)
        losses.push_back(Loss{Loss::Miscount, slot, "", false, "", int64_t(count)});
    CloseFile(file.File);
    if (!GetProfile(CurrentProfileId)) CurrentProfileId = NoId;
    if (losses.empty()) return 0;
    if (kept > 0) {
        KeepCopyAndSay(losses);
        return 0;
    }
    // Nobody could be read: the file is given up whole, and the player told how many it held.
    for (ResourceId id : boards) DestroyLevel(id);
    CurrentProfileId = NoId;
    uint32_t lost = count <= ProfileCount && count > slot ? count : slot;
    std::string what = "could not be read";
    if (lost)
        what += ", and the " + std::to_string(lost) +
                (lost == 1 ? " player in it is lost" : " players in it are lost");
    KeepAside(what.c_str());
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
        errno = 0;
        result = ProfilesPath && WriteFileAtomic(ProfilesPath, taken, size) == 0 ? 0 : -1;
        SayWhetherSaved(result == 0, errno);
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

int32_t TakeSaveNotice() {
    return SaveNotice.exchange(SaveNoticeNone);
}

int32_t ProfilesSaveFailing() {
    return SaveFailing.load();
}

void InstallProfileHooks() {
    Hooks.UpdateCurrentProfile = UpdateCurrentProfile;
    Hooks.ProfilesReady = [] { return ProfilesReady; };
    Hooks.SaveProfilesSnapshot = SaveProfilesSnapshot;
    Hooks.WriteProfilesFile = WriteProfilesFile;
    Hooks.DestroyAllProfiles = DestroyAllProfiles;
    WriteProfilesHook = WriteProfilesFileTick;
}
