// The Profile record image field by field, what a damaged image is refused or repaired to, and the table's
// owned blocks.
#include "frontend/profiles/profiles.h"

#include "engine/core/memory.h"
#include "frontend/profiles/profile_fixture.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Exercises profile records in memory and as byte images. The image tests write a Profile with
// WriteProfileImage, look at or alter the bytes, then pass them through InitImageReader and
// ReadProfileImage. The table tests run under a fixture that enables the table, empties it
// afterwards and compares the count of live blocks. They share the globals CurrentProfileId and
// CurrentProfile, so teardown has to reset the id. The remaining tests need neither image nor
// table: they check the starting values, score addition and the repair of numbers in place.
uint32_t Word(const ImageWriter& w, uint64_t offset) {
    return LoadWordLE(w.Bytes + offset);
}
// Copied with memcpy because the doubles need not lie on a multiple of eight: 0x04C is 76. The
// bytes are taken in the host's order, unlike Word, which reads little-endian.
double Double(const ImageWriter& w, uint64_t offset) {
    double d;
    memcpy(&d, w.Bytes + offset, 8);
    return d;
}

TEST(ProfileImage, EveryFieldLiesAtItsOffsetAndReadsBack) {
    Profile p;
    FillProfile(&p, 7);
    p.Name = const_cast<char*>("U\x12\x34");
    p.Id = HashName(p.Name);
    char16_t name[] = u"Ann";
    p.DisplayName = name;
    uint8_t blob[5] = {9, 8, 7, 6, 5};
    p.Blob = blob;
    p.BlobSize = 5;
    ImageWriter w;
    ASSERT_EQ(WriteProfileImage(&p, &w), 0);
    // Record, Name "U\x12\x34" + NUL (4), "Ann" + NUL (8), five bytes padded (8).
    ASSERT_EQ(w.Length, 312u + 4 + 8 + 8);
    // The words at 0x000, 0x00C and 0x12C are offsets from the start of the image: 312 plus 4
    // bytes of Name gives 316, and 8 bytes of DisplayName gives 324. The word at 0x130 is the
    // Blob's size before padding, so it stays 5 although the Blob takes 8 bytes.
    EXPECT_EQ(Word(w, 0x000), 312u);
    EXPECT_EQ(Word(w, 0x004), p.Id);
    EXPECT_EQ(Word(w, 0x00C), 316u);
    EXPECT_EQ(Word(w, 0x010), uint32_t(p.Lives));
    EXPECT_EQ(Word(w, 0x040), uint32_t(p.Tools[7]));
    EXPECT_EQ(Word(w, 0x044), uint32_t(p.StoryLevel));
    EXPECT_EQ(Double(w, 0x04C), p.LevelStartTime);
    EXPECT_EQ(Double(w, 0x06C), p.NextAttributeTime);
    EXPECT_EQ(Word(w, 0x0D8), 0xFFFFFFFFu); // NarratorTurns[12]
    EXPECT_EQ(Double(w, 0x108), p.ClassicEndTime);
    EXPECT_EQ(Word(w, 0x110), 0xDEADBEEFu);
    EXPECT_EQ(Word(w, 0x12C), 324u);
    EXPECT_EQ(Word(w, 0x130), 5u);
    EXPECT_EQ(Word(w, 0x134), 1u);
    EXPECT_EQ(memcmp(w.Bytes + 316, "A\0n\0n\0\0\0", 8), 0);

    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Profile back;
    ASSERT_EQ(ReadProfileImage(&r, &back), 0);
    ExpectSameProfile(back, p);
}

TEST(ProfileImage, NoDisplayNameAndNoBlobTakeNoRoom) {
    Profile p;
    InitProfileTemplate(&p);
    p.Name = const_cast<char*>("U\x01");
    p.Blob = reinterpret_cast<uint8_t*>(&p); // no size: no Blob
    ImageWriter w;
    ASSERT_EQ(WriteProfileImage(&p, &w), 0);
    // "U\x01" and its NUL are three bytes, padded to four: 312 + 4 = 316. An absent DisplayName or
    // Blob is written as offset 0 and reads back as null.
    EXPECT_EQ(w.Length, 316u);
    EXPECT_EQ(Word(w, 0x00C), 0u);
    EXPECT_EQ(Word(w, 0x12C), 0u);
    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Profile back;
    ASSERT_EQ(ReadProfileImage(&r, &back), 0);
    EXPECT_EQ(back.DisplayName, nullptr);
    EXPECT_EQ(back.Blob, nullptr);
}

// One change to a good image of 328 bytes (Name at 312, DisplayName at 316, four Blob bytes with no zero
// among them at 324), and the length it is read with.
struct Damage {
    const char* What;
    uint32_t Offset;
    uint32_t Value;
    uint64_t Length;
};

TEST(ProfileImage, ADamagedImageIsRefused) {
    Profile p;
    InitProfileTemplate(&p);
    p.Name = const_cast<char*>("U\x05");
    char16_t name[] = u"Bo";
    p.DisplayName = name;
    uint8_t blob[4] = {1, 2, 3, 4};
    p.Blob = blob;
    p.BlobSize = 4;
    ImageWriter good;
    ASSERT_EQ(WriteProfileImage(&p, &good), 0);
    ASSERT_EQ(good.Length, 328u);
    // Offset 0x000 holds where Name lies, 0x00C DisplayName, 0x12C the Blob and 0x130 its size.
    // The first case stores the 312 already there, so its length alone is wrong. A string moved to
    // 324 runs over 1, 2, 3, 4 and meets the end without a NUL. A Blob of 5 at 324 would end at
    // 329, one past 328. With size 0xFFFFFFFF the end would wrap to 323 in 32 bits and seem to
    // fit, so the sum must not be taken that way.
    const Damage cases[] = {
        {"shorter than the record", 0x000, 312, 311},
        {"no Name", 0x000, 0, 328},
        {"Name outside", 0x000, 4000, 328},
        {"Name not on a word", 0x000, 313, 328},
        {"Name without its NUL", 0x000, 324, 328},
        {"DisplayName outside", 0x00C, 0xFFFFFFF0u, 328},
        {"DisplayName without its NUL", 0x00C, 324, 328},
        {"Blob past the end", 0x130, 5, 328},
        {"Blob size huge", 0x130, 0xFFFFFFFFu, 328},
        {"Blob size without a Blob", 0x12C, 0, 328},
    };
    for (const Damage& d : cases) {
        // A fresh copy for each case, so one damage never hides behind another.
        std::vector<uint8_t> bytes(good.Bytes, good.Bytes + good.Length);
        StoreWordLE(bytes.data() + d.Offset, d.Value);
        ImageReader r;
        InitImageReader(&r, bytes.data(), d.Length);
        Profile back;
        EXPECT_EQ(ReadProfileImage(&r, &back), -1) << d.What;
    }
}

TEST(ProfileImage, OutOfRangeLevelsAreClampedAndNonFiniteTimesCleared) {
    struct Case {
        // The first pair goes in, the second must come back. The last levels are 91 and 59, so 92
        // and 60 drop by one, and the INT32 extremes must clamp without wrapping.
        int32_t Story, Classic, StoryBack, ClassicBack;
    } cases[] = {{-5, -1, 0, 0}, {91, 59, 91, 59}, {92, 60, 91, 59}, {INT32_MIN, INT32_MAX, 0, 59}};
    for (const Case& c : cases) {
        Profile p;
        InitProfileTemplate(&p);
        p.Name = const_cast<char*>("U\x07");
        p.StoryLevel = c.Story;
        p.ClassicLevel = c.Classic;
        p.MapClock = std::numeric_limits<float>::quiet_NaN();
        p.MapClockLast = std::numeric_limits<float>::infinity();
        // HintCharge and ExtraTime are finite and must survive unchanged, which shows that
        // clearing works field by field.
        p.HintCharge = 0.5f;
        p.LevelStartTime = -std::numeric_limits<double>::infinity();
        p.ClassicEndTime = std::numeric_limits<double>::quiet_NaN();
        p.ExtraTime = 12.0;
        ImageWriter w;
        ASSERT_EQ(WriteProfileImage(&p, &w), 0);
        ImageReader r;
        InitImageReader(&r, w.Bytes, w.Length);
        Profile back;
        ASSERT_EQ(ReadProfileImage(&r, &back), 0);
        EXPECT_EQ(back.StoryLevel, c.StoryBack);
        EXPECT_EQ(back.ClassicLevel, c.ClassicBack);
        EXPECT_EQ(back.MapClock, 0.0f);
        EXPECT_EQ(back.MapClockLast, 0.0f);
        EXPECT_EQ(back.LevelStartTime, 0.0);
        EXPECT_EQ(back.ClassicEndTime, 0.0);
        EXPECT_EQ(back.HintCharge, 0.5f);
        EXPECT_EQ(back.ExtraTime, 12.0);
    }
}

class ProfileTable : public ::testing::Test {
  protected:
    void SetUp() override {
        // Counted before EnableProfiles, so any block the table itself still holds after teardown
        // would show as well.
        blocks = LiveBlockCount.load();
        EnableProfiles();
    }
    void TearDown() override {
        DestroyAllProfiles();
        CurrentProfileId = NoId;
        EXPECT_EQ(LiveBlockCount.load(), blocks);
    }
    uint32_t blocks = 0;
};

TEST_F(ProfileTable, ARecordOwnsCopiesOfItsNameAndBlob) {
    Profile p;
    FillProfile(&p, 3);
    char internal[] = "U\x21\x43";
    char16_t name[] = u"Cleo";
    uint8_t blob[3] = {1, 2, 3};
    p.Name = internal;
    p.DisplayName = name;
    p.Blob = blob;
    p.BlobSize = 3;
    ResourceId id = CreateProfile(&p);
    ASSERT_EQ(id, HashName(internal));
    // The caller's three buffers are overwritten after creation; a record that merely pointed at
    // them would show the changes below.
    internal[1] = 'x';
    name[0] = u'X';
    blob[0] = 0;
    Profile* record = GetProfile(id);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->Name, "U\x21\x43");
    EXPECT_EQ(Text16(GetProfileName(id)), u"Cleo");
    EXPECT_EQ(record->Blob[0], 1);
    EXPECT_EQ(record->Lives, p.Lives);
    EXPECT_EQ(CreateProfile(GetProfile(id)), NoId); // the same Name twice

    // A null name succeeds and changes nothing.
    EXPECT_EQ(SetProfileName(id, nullptr), 0);
    EXPECT_EQ(Text16(GetProfileName(id)), u"Cleo");
    // The new name points into the block it replaces, so it must be copied before the old block is
    // freed: "Cleo" + 1 becomes "leo".
    EXPECT_EQ(SetProfileName(id, record->DisplayName + 1), 0); // a part of the old name
    EXPECT_EQ(Text16(GetProfileName(id)), u"leo");
    EXPECT_EQ(SetProfileName(NoId, u"x"), -1);
    EXPECT_EQ(GetProfileName(NoId), nullptr);
}

TEST_F(ProfileTable, AProfileWithoutDisplayNameHasAnEmptyName) {
    Profile p;
    InitProfileTemplate(&p);
    p.Name = const_cast<char*>("U\x09");
    ResourceId id = CreateProfile(&p);
    ASSERT_NE(id, NoId);
    // An existing profile without a DisplayName yields an empty string; null is what an unknown id
    // gets.
    ASSERT_NE(GetProfileName(id), nullptr);
    EXPECT_EQ(GetProfileName(id)[0], 0);
}

TEST_F(ProfileTable, TheCurrentProfileFollowsItsIdAndNeverOutlivesItsRecord) {
    Profile p;
    InitProfileTemplate(&p);
    p.Name = const_cast<char*>("U\x0A");
    ResourceId id = CreateProfile(&p);
    CurrentProfileId = id;
    UpdateCurrentProfile();
    EXPECT_EQ(CurrentProfile, GetProfile(id));
    EXPECT_EQ(DestroyProfile(id), 0);
    // Checked with no update in between: DestroyProfile itself must clear the pointer, or it would
    // dangle until the next UpdateCurrentProfile.
    EXPECT_EQ(CurrentProfile, nullptr);
    UpdateCurrentProfile();
    EXPECT_EQ(CurrentProfile, nullptr);
    EXPECT_EQ(DestroyProfile(id), -1);
}

TEST(ProfileTemplate, HoldsTheStartingValues) {
    Profile p;
    // Set beforehand so that the template has to overwrite it.
    p.Lives = 99;
    InitProfileTemplate(&p);
    EXPECT_EQ(p.Id, NoId);
    EXPECT_EQ(p.Lives, 3);
    EXPECT_EQ(p.StoryFresh, 1);
    EXPECT_EQ(p.ShowTips, 1);
    EXPECT_EQ(p.ClassicFresh, 1);
    EXPECT_EQ(p.DebugKeys, 0);
    EXPECT_EQ(p.StoryLevel, 0);
    EXPECT_EQ(p.Name, nullptr);
}

} // namespace

TEST(ProfileNumbers, ScoresAddWithoutOverflowAndDamagedNumbersComeBackInRange) {
    EXPECT_EQ(AddScore(MaxScore - 1, 100), MaxScore);
    // The true sum, 4294967200, would wrap to -96 in 32 bits and then pass for a negative score.
    EXPECT_EQ(AddScore(2147483600, 2147483600), MaxScore);
    EXPECT_EQ(AddScore(10, -20), 0);
    EXPECT_EQ(AddScore(10, 20), 30);
    Profile p;
    InitProfileTemplate(&p);
    EXPECT_EQ(RepairProfile(&p), "");
    p.Lives = -7;
    p.StoryScore = -1;
    p.Tools[6] = 5000;
    // Spare tools go to 0 even from 3, which is far below the 999 that limits swaps.
    p.Tools[7] = 3;
    // Brought back to 1, yet absent from the returned text: this repair is silent.
    p.StorySaved = 9;
    EXPECT_EQ(RepairProfile(&p),
              "lives -7 (now 0), story score -1 (now 0), swaps 5000 (now 999), spare tools 3 (now 0)");
    EXPECT_EQ(p.Lives, 0);
    EXPECT_EQ(p.Tools[6], MaxToolCount);
    EXPECT_EQ(p.StorySaved, 1);
    // A repaired profile is in range, so a second pass reports nothing.
    EXPECT_EQ(RepairProfile(&p), "");
}
