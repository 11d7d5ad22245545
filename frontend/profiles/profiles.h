// Player profiles: the Profile record and its image, the profile table (registry, six slots, the current
// id), and profiles.bin, read at start-up and written from snapshot images by the audio thread and on close.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"

#include <cstddef>
#include <cstdint>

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
