// A finished run's total into its high-score list: where it places, what moves down, and that a table or a
// name string that cannot take the move leaves both lists exactly as they were.
#include "frontend/profiles/scores.h"

#include "content/ids.h"
#include "engine/core/memory.h"
#include "engine/scene/raw.h"
#include "engine/scene/strings.h"
#include "frontend/profiles/profiles.h"
#include "frontend/profiles/score_names_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One list as (name, score) pairs, best first.
using Entry = std::pair<std::u16string, int32_t>;
std::vector<Entry> List(uint32_t first) {
    std::vector<Entry> list;
    Raw* table = GetRaw(ContentId::ScoreTable);
    for (uint32_t e = first; e < first + 10; ++e) {
        const uint8_t* at = table->Bytes + e * ScoreEntrySize;
        const char16_t* text = GetText(LoadWordLE(at));
        list.push_back({text ? text : u"-", int32_t(LoadWordLE(at + 4))});
    }
    return list;
}

// The default story list: "P A" 10000 down to "P J" 1000; classic "P K" 10000 down to "P S" 2000, "P T" -5.
std::vector<Entry> Defaults(uint32_t first) {
    std::vector<Entry> list;
    for (uint32_t e = first; e < first + 10; ++e)
        list.push_back(
            {std::u16string(u"P ") + char16_t(u'A' + e), e == 19 ? -5 : int32_t(1000 * (10 - e % 10))});
    return list;
}

class HighScoreInsert : public ::testing::Test {
  protected:
    void SetUp() override {
        blocks = LiveBlockCount.load();
        EnableLocalizedStrings();
        EnableRaws();
        ASSERT_TRUE(MakeScoreDefaults(u"P"));
    }
    void TearDown() override {
        DestroyAllLocalizedStrings();
        DestroyAllRaws();
        EXPECT_EQ(LiveBlockCount.load(), blocks);
    }
    uint32_t blocks = 0;
};

TEST_F(HighScoreInsert, PlacesAtTheFirstEntryAtOrBelowAndMovesTheRestDown) {
    struct Case {
        const char* What;
        uint32_t First;
        uint32_t Score;
        int32_t Placed;
        int Place; // -1: nothing changes
    } cases[] = {
        {"a tie goes above the entry it ties", 0, 7000, 1, 3},
        {"above all ten", 0, 50000, 1, 0},
        {"between two", 0, 5500, 1, 5},
        {"placing last replaces entry 9 alone", 0, 1500, 1, 9},
        {"tying the last entry", 0, 1000, 1, 9},
        {"below all ten changes nothing", 0, 999, 0, -1},
        {"the classic list is its own", 10, 8500, 1, 2},
        // Compared unsigned: the classic list's last entry of -5 is the largest of all, so a total that is
        // below the ninth places nowhere, and a negative total tops the story list.
        {"unsigned: below the ninth classic entry", 10, 1500, 0, -1},
        {"unsigned: a negative total is the highest", 0, uint32_t(-1), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(MakeScoreDefaults(u"P"));
        uint32_t other = c.First == 0 ? 10 : 0;
        EXPECT_EQ(InsertHighScore(c.First, c.Score, u"NEW"), c.Placed);
        std::vector<Entry> expected = Defaults(c.First);
        if (c.Place >= 0) {
            expected.insert(expected.begin() + c.Place, {u"NEW", int32_t(c.Score)});
            expected.pop_back();
        }
        EXPECT_EQ(List(c.First), expected);
        EXPECT_EQ(List(other), Defaults(other));
    }
}

TEST_F(HighScoreInsert, ZeroEntersAListWhoseLastEntryIsZero) {
    StoreWordLE(GetRaw(ContentId::ScoreTable)->Bytes + 9 * ScoreEntrySize + 4, 0);
    EXPECT_EQ(InsertHighScore(0, 0, u"ZERO"), 1);
    EXPECT_EQ(List(0)[9], Entry(u"ZERO", 0));
    EXPECT_EQ(List(0)[8], Entry(u"P I", 2000));
}

TEST_F(HighScoreInsert, ANameThatCannotMoveOrABadTableLeavesTheListsAsTheyWere) {
    struct Case {
        const char* What;
        void (*Spoil)();
    } cases[] = {
        {"a moving entry's string is missing", [] { DestroyLocalizedString(ScoreNameIds[7]); }},
        {"the last entry's string is fixed", [] { GetLocalizedString(ScoreNameIds[9])->Flags |= TextFixed; }},
        {"the place's own string is fixed", [] { GetLocalizedString(ScoreNameIds[5])->Flags |= TextFixed; }},
        {"the table is 152 bytes", [] { GetRaw(ContentId::ScoreTable)->ByteCount = ScoreTableSize - 8; }},
        {"the table is missing", [] { DestroyRaw(ContentId::ScoreTable); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(MakeScoreDefaults(u"P"));
        c.Spoil();
        Raw* table = GetRaw(ContentId::ScoreTable);
        std::vector<uint8_t> before;
        if (table) before.assign(table->Bytes, table->Bytes + ScoreTableSize);
        std::vector<std::u16string> names;
        for (ResourceId id : ScoreNameIds) names.push_back(GetText(id) ? GetText(id) : u"-");
        EXPECT_EQ(InsertHighScore(0, 5500, u"NEW"), 0);
        if (table) {
            EXPECT_EQ(std::vector<uint8_t>(table->Bytes, table->Bytes + ScoreTableSize), before);
        }
        for (uint32_t i = 0; i < ScoreEntryCount; ++i)
            EXPECT_EQ(GetText(ScoreNameIds[i]) ? GetText(ScoreNameIds[i]) : u"-", names[i]) << i;
        if (table) table->ByteCount = ScoreTableSize;
    }
}

// A string above the place is not touched, so it need not be whole.
TEST_F(HighScoreInsert, AFixedStringAboveThePlaceDoesNotStopIt) {
    GetLocalizedString(ScoreNameIds[0])->Flags |= TextFixed;
    EXPECT_EQ(InsertHighScore(0, 5500, u"NEW"), 1);
    EXPECT_EQ(List(0)[5], Entry(u"NEW", 5500));
}

TEST_F(HighScoreInsert, TheCurrentProfilesTotalsUnderItsName) {
    EnableProfiles();
    Profile p;
    InitProfileTemplate(&p);
    p.Name = const_cast<char*>("Player1");
    char16_t name[] = u"Ada";
    p.DisplayName = name;
    p.StoryScore = 9500;
    p.ClassicScore = 3000;
    CurrentProfileId = CreateProfile(&p);
    UpdateCurrentProfile();
    ASSERT_NE(CurrentProfile, nullptr);
    EXPECT_EQ(InsertStoryHighScore(), 1);
    EXPECT_EQ(List(0)[1], Entry(u"Ada", 9500));
    EXPECT_EQ(InsertClassicHighScore(), 1);
    EXPECT_EQ(List(10)[7], Entry(u"Ada", 3000));
    EXPECT_EQ(List(10)[8], Entry(u"P R", 3000)); // the old tie moved down, and "P T" went
    EXPECT_EQ(List(10)[9], Entry(u"P S", 2000));
    DestroyAllProfiles();
    CurrentProfileId = NoId;
    UpdateCurrentProfile();
    EXPECT_EQ(InsertStoryHighScore(), 0);
}

} // namespace
