// The profile table and the Profile record image.
#include "frontend/profiles/profiles.h"

#include "engine/content/level.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

// Keeps the player records in a registry and converts a record to and from a flat image. On
// loading, ReadProfileImage fills a template whose pointers lead into the image, CreateProfile
// copies it into the table, and RepairProfile then holds its numbers in range. CurrentProfile is
// only a cached lookup of CurrentProfileId, so UpdateCurrentProfile has to run after the id
// changes. The slots and the current id are kept apart from the registry, and destroying a record
// changes neither.
Registry<ProfileKind> ProfileRegistry;
int32_t& ProfilesReady = ProfileRegistry.Ready;
// An initializer is needed for each slot: if ProfileCount grew, entries left out here would be
// zero, whatever NoId is.
ResourceId ProfileSlots[ProfileCount] = {NoId, NoId, NoId, NoId, NoId, NoId};
ResourceId CurrentProfileId = NoId;
Profile* CurrentProfile = nullptr;
int32_t ProfilesLoaded = 0;

namespace {

// Counts UTF-16 code units before the NUL, so a surrogate pair counts as two. The text must not be
// null.
size_t Units(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Every field of the record but the three pointers, by its offset in the image and in the struct. The writer
// and the reader walk the same table, so they cannot disagree.
enum FieldType : uint8_t { Word, Single, Double };
// The two offsets differ because the image packs pointers into 4 bytes and leaves doubles
// unaligned (LevelStartTime sits at 0x04C), while the struct follows the compiler's layout.
struct ProfileField {
    uint32_t ImageOffset;
    FieldType Type;
    uint32_t Count; // consecutive values of the type
    size_t RecordOffset;
};
#define FIELD(offset, type, count, name)                                                                     \
    { offset, type, count, offsetof(Profile, name) }
// A field without a row here is neither written nor read back. Rows must not overlap: Tools starts
// at 0x024 and takes 8 * 4 bytes, so StoryLevel follows at 0x044. The last row ends at 0x138,
// which is the 312 bytes of ProfileImageSize.
constexpr ProfileField ProfileFields[] = {
    FIELD(0x004, Word, 1, Id),
    FIELD(0x008, Word, 1, Flags),
    FIELD(0x010, Word, 1, Lives),
    FIELD(0x014, Word, 1, LevelStones),
    FIELD(0x018, Word, 1, BestCombo),
    FIELD(0x01C, Word, 1, LevelScore),
    FIELD(0x020, Word, 1, StoryScore),
    FIELD(0x024, Word, 8, Tools),
    FIELD(0x044, Word, 1, StoryLevel),
    FIELD(0x048, Word, 1, StoryFresh),
    FIELD(0x04C, Double, 1, LevelStartTime),
    FIELD(0x054, Double, 1, PauseStartTime),
    FIELD(0x05C, Double, 1, ExtraTime),
    FIELD(0x064, Double, 1, NextBonusTime),
    FIELD(0x06C, Double, 1, NextAttributeTime),
    FIELD(0x074, Word, 8, ColorStones),
    FIELD(0x094, Word, 1, ShowTips),
    FIELD(0x098, Word, 1, ShownTips),
    FIELD(0x09C, Word, 1, ShownTips2),
    FIELD(0x0A0, Word, 1, StorySaved),
    FIELD(0x0A4, Single, 1, HintCharge),
    FIELD(0x0A8, Word, 13, NarratorTurns),
    FIELD(0x0DC, Word, 1, ClassicUnlocked),
    FIELD(0x0E0, Word, 1, ClassicPoints),
    FIELD(0x0E4, Word, 1, ClassicStones),
    FIELD(0x0E8, Word, 1, ClassicBestCombo),
    FIELD(0x0EC, Word, 1, ClassicLevelScore),
    FIELD(0x0F0, Word, 1, ClassicScore),
    FIELD(0x0F4, Word, 1, ClassicLevel),
    FIELD(0x0F8, Word, 1, ClassicFresh),
    FIELD(0x0FC, Word, 1, ClassicSaved),
    FIELD(0x100, Double, 1, ClassicStartTime),
    FIELD(0x108, Double, 1, ClassicEndTime),
    FIELD(0x110, Word, 1, Reserved),
    FIELD(0x114, Word, 1, ShownTips3),
    FIELD(0x118, Word, 1, Hits),
    FIELD(0x11C, Word, 1, Misses),
    FIELD(0x120, Word, 1, HintUsed),
    FIELD(0x124, Single, 1, MapClock),
    FIELD(0x128, Single, 1, MapClockLast),
    FIELD(0x130, Word, 1, BlobSize),
    FIELD(0x134, Word, 1, DebugKeys),
};
#undef FIELD
// The three words the table skips. In the image they hold offsets of appended blocks, so they
// cannot be copied as plain values.
constexpr uint32_t NameOffset = 0x000, DisplayNameOffset = 0x00C, BlobOffset = 0x12C;

// Serves as the stride in the image and in the record alike, since array elements have the same
// size in both.
uint32_t FieldSize(FieldType type) {
    return type == Double ? 8 : 4;
}

// The offset must come from a ProfileFields row whose type matches T. Reading an int32_t field as
// uint32_t is allowed and keeps its bits.
template <class T> T* At(Profile* profile, size_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(profile) + offset);
}
template <class T> const T* At(const Profile* profile, size_t offset) {
    return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(profile) + offset);
}

// Catches NaN and both infinities, which a plain range comparison would not do for NaN.
template <class T> void MakeFinite(T* value) {
    if (!std::isfinite(*value)) *value = 0;
}
int32_t Clamp(int32_t value, int32_t last) {
    return value < 0 ? 0 : value > last ? last : value;
}

} // namespace

// Overwrites both pointers without freeing them, so the record must not own blocks yet. Name is
// not handled here.
int ProfileKind::CopyOwned(Profile* record, const Profile* source) {
    // Cleared first, so that an early return cannot leave the record sharing a block with the
    // source, which FreeOwned would then free.
    record->DisplayName = nullptr;
    record->Blob = nullptr;
    // The size is in bytes and includes the NUL: "Ann" takes (3 + 1) * 2 = 8.
    if (source->DisplayName &&
        CopyBlock(&record->DisplayName, source->DisplayName, (Units(source->DisplayName) + 1) * 2) != 0)
        return -1;
    // Without a size there is no Blob, whatever the pointer says.
    if (source->BlobSize == 0) return 0;
    // A size without bytes contradicts itself, and the copy is refused rather than made with a
    // false size.
    if (!source->Blob) return -1;
    return CopyBlock(&record->Blob, source->Blob, source->BlobSize);
}

int ProfileKind::FreeOwned(Profile* record) {
    MemFree(&record->DisplayName);
    MemFree(&record->Blob);
    return 0;
}

// Overwrites the pointers without freeing them, so it is for a caller's own template, not for a
// record in the table.
int InitProfileTemplate(Profile* profile) {
    *profile = Profile{};
    profile->Id = NoId;
    profile->Lives = 3;
    profile->StoryFresh = 1;
    profile->ShowTips = 1;
    profile->ClassicFresh = 1;
    profile->DebugKeys = 0;
    return 0;
}

// The template's texts may lie in a buffer that is freed right afterwards, as the file reader does
// with its payload.
ResourceId CreateProfile(const Profile* profile) {
    return RegistryCreate(&ProfileRegistry, profile);
}

int64_t DestroyProfile(ResourceId id) {
    // Looked up before the destruction, when the id still leads to it; afterwards the address is
    // only compared, not followed.
    Profile* record = GetProfile(id);
    int64_t left = RegistryDestroy(&ProfileRegistry, id);
    // A pointer kept from an earlier step must not outlive its record.
    if (left >= 0 && CurrentProfile == record) CurrentProfile = nullptr;
    return left;
}

int DestroyAllProfiles() {
    CurrentProfile = nullptr;
    return RegistryDestroyAll(&ProfileRegistry);
}

int EnableProfiles() {
    return RegistryEnable(&ProfileRegistry);
}
RegistryEntry<Profile>* FindProfile(ResourceId id) {
    return RegistryFind(&ProfileRegistry, id);
}
Profile* GetProfile(ResourceId id) {
    return RegistryGet(&ProfileRegistry, id);
}
int SortProfiles() {
    return RegistrySort(&ProfileRegistry);
}

// The text belongs to the record: it is valid until the name is set again or the record is
// destroyed.
const char16_t* GetProfileName(ResourceId id) {
    Profile* profile = GetProfile(id);
    if (!profile) return nullptr;
    return profile->DisplayName ? profile->DisplayName : u"";
}

// A missing profile is tested first, so it gives -1 even with a null name. A failed copy also
// gives -1 and leaves the old name in place.
int SetProfileName(ResourceId id, const char16_t* name) {
    Profile* profile = GetProfile(id);
    if (!profile) return -1;
    if (!name) return 0;
    // A new block first: the name may be the old one.
    char16_t* copy = nullptr;
    if (CopyBlock(&copy, name, (Units(name) + 1) * 2) != 0) return -1;
    MemFree(&profile->DisplayName);
    profile->DisplayName = copy;
    return 0;
}

// A null result is not an error: 0 is returned either way, and callers must test CurrentProfile
// itself.
int UpdateCurrentProfile() {
    CurrentProfile = ProfilesReady ? GetProfile(CurrentProfileId) : nullptr;
    return 0;
}

int WriteProfileImage(const Profile* profile, ImageWriter* image) {
    if (InitImageWriter(image, ProfileImageSize) != 0) return -1;
    for (const ProfileField& field : ProfileFields)
        for (uint32_t i = 0; i < field.Count; ++i) {
            // For Tools[3] this is 0x024 + 3 * 4 = 0x030.
            uint64_t offset = field.ImageOffset + i * FieldSize(field.Type);
            size_t from = field.RecordOffset + i * FieldSize(field.Type);
            if (field.Type == Word)
                PutImageU32(image, offset, *At<uint32_t>(profile, from));
            else if (field.Type == Single)
                PutImageF32(image, offset, *At<float>(profile, from));
            else
                PutImageF64(image, offset, *At<double>(profile, from));
        }
    // Name must be appended first, directly after the fixed part at 312: the file reader
    // recognises a player's record by that offset in its first word.
    AppendImageCStr(image, NameOffset, profile->Name);
    AppendImageU16Str(image, DisplayNameOffset, profile->DisplayName);
    AppendImageBlock(image, BlobOffset, profile->BlobSize ? profile->Blob : nullptr, profile->BlobSize);
    // The single puts and appends are not checked one by one; their failures are gathered in this
    // flag.
    return image->Failed ? -1 : 0;
}

// The texts and Blob point into the image, so it must outlive the profile, and FreeOwned must not
// be run on it. After -1 the profile may be half filled and is not to be used.
int ReadProfileImage(ImageReader* image, Profile* profile) {
    *profile = Profile{};
    if (!ImageHas(image, ProfileImageSize)) return -1;
    for (const ProfileField& field : ProfileFields)
        for (uint32_t i = 0; i < field.Count; ++i) {
            uint64_t offset = field.ImageOffset + i * FieldSize(field.Type);
            size_t to = field.RecordOffset + i * FieldSize(field.Type);
            if (field.Type == Word)
                *At<uint32_t>(profile, to) = ImageU32(image, offset);
            else if (field.Type == Single)
                *At<float>(profile, to) = ImageF32(image, offset);
            else
                *At<double>(profile, to) = ImageF64(image, offset);
        }
    profile->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, NameOffset)));
    profile->DisplayName = const_cast<char16_t*>(ImageU16Str(image, ImageU32(image, DisplayNameOffset)));
    uint32_t blobAt = ImageU32(image, BlobOffset);
    // BlobSize was read by the loop above, so this has to come after it. With size 0, Blob stays
    // null from the reset.
    if (profile->BlobSize != 0) {
        profile->Blob = const_cast<uint8_t*>(ImageBlock(image, blobAt, profile->BlobSize));
        if (!profile->Blob) return -1;
    }
    // DisplayName may be null, but Name may not. An empty Name passes here and is refused by the
    // file reader.
    if (image->Failed || !profile->Name) return -1;

    // A damaged file must not send the game to a step or level that does not exist, nor into NaN clocks.
    profile->StoryLevel = Clamp(profile->StoryLevel, LastStoryLevel);
    profile->ClassicLevel = Clamp(profile->ClassicLevel, LastClassicLevel);
    // Walking the table again covers any float or double added to it later. Integers other than
    // the two levels are left to RepairProfile.
    for (const ProfileField& field : ProfileFields)
        for (uint32_t i = 0; i < field.Count; ++i) {
            size_t to = field.RecordOffset + i * FieldSize(field.Type);
            if (field.Type == Single) MakeFinite(At<float>(profile, to));
            if (field.Type == Double) MakeFinite(At<double>(profile, to));
        }
    return 0;
}

namespace {
// One number of the record held to its range; what was wrong is added to the words of the repair.
void Hold(int32_t* value, int32_t low, int32_t high, const char* what, std::string* said) {
    if (*value >= low && *value <= high) return;
    int32_t was = *value;
    *value = *value < low ? low : high;
    // Several repairs join into one text, such as "lives -7 (now 0), bolts 1200 (now 999)".
    if (!said->empty()) *said += ", ";
    *said += std::string(what) + " " + std::to_string(was) + " (now " + std::to_string(*value) + ")";
}
} // namespace

// Changes the record in place, and the order of the calls is the order of the words. A second run
// finds nothing to say. The two level numbers are not held here, as ReadProfileImage has clamped
// them.
std::string RepairProfile(Profile* p) {
    std::string said;
    Hold(&p->Lives, 0, MaxLives, "lives", &said);
    Hold(&p->LevelScore, 0, MaxScore, "level score", &said);
    Hold(&p->StoryScore, 0, MaxScore, "story score", &said);
    Hold(&p->ClassicPoints, 0, MaxScore, "classic points", &said);
    Hold(&p->ClassicLevelScore, 0, MaxScore, "classic level score", &said);
    Hold(&p->ClassicScore, 0, MaxScore, "classic score", &said);
    Hold(&p->LevelStones, 0, MaxScore, "stones of the level", &said);
    Hold(&p->ClassicStones, 0, MaxScore, "classic stones of the level", &said);
    Hold(&p->BestCombo, 0, MaxScore, "best combo", &said);
    Hold(&p->ClassicBestCombo, 0, MaxScore, "classic best combo", &said);
    Hold(&p->Hits, 0, MaxScore, "finds", &said);
    Hold(&p->Misses, 0, MaxScore, "misses", &said);
    // In the order of the Tools array, since the loop below pairs them by index.
    static const char* const tools[8] = {"hammers",  "bolts", "bombs", "colour tools",
                                         "shuffles", "fires", "swaps", "spare tools"};
    // Word 7 has the range 0 to 0, so a 5 there becomes "spare tools 5 (now 0)".
    for (int i = 0; i < 8; ++i) Hold(&p->Tools[i], 0, i < 7 ? MaxToolCount : 0, tools[i], &said);
    for (int i = 0; i < 8; ++i) Hold(&p->ColorStones[i], 0, MaxScore, "stones of a colour", &said);
    // The flags are read as yes or no; any other value is taken as yes without a word.
    for (int32_t* flag : {&p->StoryFresh, &p->ClassicFresh, &p->StorySaved, &p->ClassicSaved, &p->ShowTips,
                          &p->ClassicUnlocked, &p->HintUsed})
        *flag = *flag != 0;
    return said;
}

// Summed in 64 bits before narrowing: 999999990 + 20 is held to 999999999, and 50 - 80 to 0.
int32_t AddScore(int32_t score, int64_t points) {
    int64_t sum = int64_t(score) + points;
    return int32_t(sum < 0 ? 0 : sum > MaxScore ? MaxScore : sum);
}

// A null name counts as empty and gives a bare "_STORY"; SavedBoardId turns such names away first.
std::string SavedBoardName(const char* profileName, bool classic) {
    return std::string(profileName ? profileName : "") + (classic ? "_CLASSIC" : "_STORY");
}

ResourceId SavedBoardId(const char* profileName, bool classic) {
    // Without this, all nameless profiles would share the id of "_STORY" or "_CLASSIC".
    if (!profileName || !profileName[0]) return NoId;
    // Saving looks the board up by this id, and loading drops a board whose id differs, so
    // changing the suffixes would lose boards already saved.
    return HashLevelName(SavedBoardName(profileName, classic).c_str());
}
