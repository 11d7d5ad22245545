// Player profiles: the Profile record and its image, the profile table (registry, six slots, the current
// id), and profiles.bin, read at start-up and written from snapshot images by the audio thread and on close.
#pragma once

#include "engine/core/record_header.h"
#include "engine/core/record_image.h"
#include "engine/core/registry.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The player record. Its image is 312 bytes, every field at the offset noted, the three pointers held as
// offsets from the start of the image.
struct Profile {
    char* Name;                // 0x000 internal name, 8-bit; its id is Id
    ResourceId Id;             // 0x004
    uint32_t Flags;            // 0x008 copied on creation, not read
    char16_t* DisplayName;     // 0x00C the name the player typed, UTF-16; null for none
    int32_t Lives;             // 0x010
    int32_t LevelStones;       // 0x014
    int32_t BestCombo;         // 0x018
    int32_t LevelScore;        // 0x01C
    int32_t StoryScore;        // 0x020
    int32_t Tools[8];          // 0x024 hammer, bolt, bomb, colour, shuffle, fire, swap, and a spare word
    int32_t StoryLevel;        // 0x044 0..91
    int32_t StoryFresh;        // 0x048
    double LevelStartTime;     // 0x04C
    double PauseStartTime;     // 0x054
    double ExtraTime;          // 0x05C
    double NextBonusTime;      // 0x064
    double NextAttributeTime;  // 0x06C
    int32_t ColorStones[8];    // 0x074
    int32_t ShowTips;          // 0x094
    uint32_t ShownTips;        // 0x098
    uint32_t ShownTips2;       // 0x09C
    int32_t StorySaved;        // 0x0A0
    float HintCharge;          // 0x0A4
    int32_t NarratorTurns[13]; // 0x0A8
    int32_t ClassicUnlocked;   // 0x0DC
    int32_t ClassicPoints;     // 0x0E0
    int32_t ClassicStones;     // 0x0E4
    int32_t ClassicBestCombo;  // 0x0E8
    int32_t ClassicLevelScore; // 0x0EC
    int32_t ClassicScore;      // 0x0F0
    int32_t ClassicLevel;      // 0x0F4 0..59
    int32_t ClassicFresh;      // 0x0F8
    int32_t ClassicSaved;      // 0x0FC
    double ClassicStartTime;   // 0x100
    double ClassicEndTime;     // 0x108
    uint32_t Reserved;         // 0x110
    uint32_t ShownTips3;       // 0x114
    int32_t Hits;              // 0x118
    int32_t Misses;            // 0x11C
    int32_t HintUsed;          // 0x120
    float MapClock;            // 0x124
    float MapClockLast;        // 0x128
    uint8_t* Blob;             // 0x12C carried through the file; BlobSize bytes, null when 0
    uint32_t BlobSize;         // 0x130
    int32_t DebugKeys;         // 0x134
};

constexpr uint32_t ProfileImageSize = 312;
constexpr uint32_t ProfileCount = 6; // the slots of the profiles panel
constexpr int32_t LastStoryLevel = 91;
constexpr int32_t LastClassicLevel = 59;

struct ProfileKind {
    using Record = Profile;
    static constexpr uint32_t Limit = 100000;
    static constexpr uint32_t FindThreshold = 3;
    static int CopyOwned(Profile* record, const Profile* source);
    static int FreeOwned(Profile* record);
};

extern Registry<ProfileKind> ProfileRegistry;
extern int32_t& ProfilesReady; // the registry's ready flag
// Profile ids in slot order, NoId for a free slot; the used slots are kept at the front.
extern ResourceId ProfileSlots[ProfileCount];
extern ResourceId CurrentProfileId;
// The current player's record, or null; recomputed from CurrentProfileId by UpdateCurrentProfile, and cleared
// at once when the record it points to is destroyed.
extern Profile* CurrentProfile;
// Set by LoadProfilesFile whatever its outcome; no snapshot is made before.
extern int32_t ProfilesLoaded;

// The table, as the registry template with the owned DisplayName and Blob.
int InitProfileTemplate(Profile* profile);
ResourceId CreateProfile(const Profile* profile);
int64_t DestroyProfile(ResourceId id);
int DestroyAllProfiles();
int EnableProfiles();
RegistryEntry<Profile>* FindProfile(ResourceId id);
Profile* GetProfile(ResourceId id);
int SortProfiles();
// The DisplayName; an empty text for a profile without one; null for a missing profile.
const char16_t* GetProfileName(ResourceId id);
// The DisplayName becomes a copy of the name (a null name changes nothing). 0, or -1 for a missing profile.
int SetProfileName(ResourceId id, const char16_t* name);
// CurrentProfile := the record of CurrentProfileId while the table is ready, else null. 0.
int UpdateCurrentProfile();

// The record image: the 312-byte record, then Name, DisplayName and Blob blocks, each padded to 4.
int WriteProfileImage(const Profile* profile, ImageWriter* image);
// A template pointing into the image, with the values a damaged file can hold made safe: StoryLevel and
// ClassicLevel clamped to their ranges, floats that are not finite made 0. 0, or -1 for a bad image (no
// Name, an offset or a block outside it, a text without its NUL inside it).
int ReadProfileImage(ImageReader* image, Profile* profile);

// The ranges a player's numbers are held to: far above what play reaches, and low enough that two scores
// add without overflow.
constexpr int32_t MaxLives = 999;
constexpr int32_t MaxScore = 999999999;
constexpr int32_t MaxToolCount = 999;
// Holds every number of a record read from a file to its range (lives 0 to MaxLives, scores and counts 0 to
// MaxScore, tools 0 to MaxToolCount, the spare tool word 0) and the yes-or-no
// fields to 0 or 1. The numbers that were out of range, as words for a message ("lives -7 (now 0)"), or ""
// when every one was in range.
std::string RepairProfile(Profile* profile);
// The score with the points added, held to 0 to MaxScore: no sum overflows.
int32_t AddScore(int32_t score, int64_t points);

// The name of a profile's saved board: the Level "<Name>_STORY" or "<Name>_CLASSIC".
std::string SavedBoardName(const char* profileName, bool classic);
// Its id; NoId without a name.
ResourceId SavedBoardId(const char* profileName, bool classic);

// ---- profiles.bin --------------------------------------------------------------------------------------
// A 16-byte header {count, CurrentProfileId, version 3, 0}, then for each slot in order the profile's
// record, then its saved story board when StorySaved, then its saved classic board when ClassicSaved.

constexpr uint32_t ProfilesFileVersion = 3;
constexpr uint32_t ProfilesHeaderSize = 16;
constexpr uint16_t ProfilesRecordFlags = RecordScrambled | RecordPacked | RecordChecked;

// The pending image of the whole file, guarded by ProfilesLock; pending while both are set.
extern uint8_t* ProfilesImage;
extern uint32_t ProfilesImageSize;

// Creates the profile saved at the file's position, which moves past its record. The Id, or NoId (the table
// not ready or full, a damaged record, an Id already present).
ResourceId ReadProfile(RecordFile* file);
// The profile's record, wrapped in its RecordHeader with the flags, into the slot's reusable buffer. The
// record's length, or -1 (no such profile, or one without a Name).
int64_t SerializeProfile(void** slot, ResourceId id, uint16_t flags);
// Reads ProfilesPath into the empty table, record by record: a player's record that does not read (its CRC,
// its length, its image, no internal name) costs that player, and the reading goes on at the next whole
// player's record; a saved board that does not read, or whose record is missing, costs that board (its flag
// cleared, the level to be started afresh); bytes after the last record are ignored; a cut costs the players
// after it; a count in the header that is wrong is set right; numbers out of range are put back in range
// (RepairProfile). Each of these is a line on stderr naming the player (by name, else by place in the file),
// and the file stays in place with a copy kept as "profiles.bin.bad" (CopyFileAside). 0, also for a file of
// another version (nothing is taken, the file is set aside) or one without profiles; -1 when there is no
// file, or nothing in it reads as a player: the file is then set aside, the table is empty, no profile is
// current, and the line says how many players the file held. A current id that names none of the loaded
// profiles becomes NoId. ProfilesLoaded is set in every outcome.
int LoadProfilesFile();
// Builds the image of the whole file from the table (once the file has been read) and makes it the
// pending image. A profile whose flag says "saved" but whose board is missing is saved with the flag
// cleared, in the image only. 0, or -1 with the pending image left as it was.
int SaveProfilesSnapshot();
// Writes the pending image, if any, so that the file on disk is always a whole old or whole new one. Writers
// on the two threads take turns: each takes the newest image when its turn comes, so the files reach the
// disk in the order their snapshots were made. A failed write keeps the image pending unless a newer one
// has arrived. 0 (written, or nothing pending), or -1.
int WriteProfilesFile();
// The audio thread's writer: WriteProfilesFile, but after a failed write the next attempt waits about a
// second. 0 or -1.
int WriteProfilesFileTick();

// A write of the players' file that fails after one that worked gives one line on stderr (the file and the
// system's reason) and a notice for the player; the first that works again gives a line and a notice too.
constexpr int32_t SaveNoticeNone = 0, SaveNoticeFailed = 1, SaveNoticeWorks = 2;
// The notice since the last call, or SaveNoticeNone; each is given once.
int32_t TakeSaveNotice();
// 1 while the last write of the players' file failed, else 0.
int32_t ProfilesSaveFailing();

// Puts the profile table's operations into the shell's hooks and the profiles writer into the audio thread.
void InstallProfileHooks();
