// The story board's presentation of its rules on boards written as maps: what a swap answers and which
// popups its four counts ask for (where and when), the hammer's steps through an attribute, and the sounds
// that greet locks and anchors at the start. The popups and bursts themselves belong to the effects; the
// rules' calls into them are recorded here in their place.
#include "gameplay/story/story.h"

#include "content/ids.h"
#include "engine/audio/audio_fixture.h"
#include "engine/content/button.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "frontend/profiles/profile_fixture.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/board/board_map.h"
#include "gameplay/level/board_fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// One call into the effects: what was asked, where, how much and after how long.
struct EffectCall {
    std::string What;
    float X, Y;
    int32_t Amount;
    float Delay;
    bool operator==(const EffectCall&) const = default;
};
void PrintTo(const EffectCall& c, std::ostream* out) {
    *out << c.What << " (" << c.X << ", " << c.Y << ") " << c.Amount << " after " << c.Delay;
}
std::vector<EffectCall> Calls;

// The effects' entries the rules are given in place of the effects room's: their calls land here whatever
// the effects would do with them.
const StoryEffectEntries RecordedEffects = {[](float x, float y, int32_t points, float delay, int32_t) {
                                                Calls.push_back({"score", x, y, points, delay});
                                                return 0;
                                            },
                                            [](float x, float y, int32_t seconds, float delay) {
                                                Calls.push_back({"time", x, y, seconds, delay});
                                                return 0;
                                            },
                                            [](float x, float y, int32_t stone, float delay) {
                                                Calls.push_back({"hammer burst", x, y, stone, delay});
                                                return 0;
                                            }};

class StoryRules : public BoardRoomTest {
  protected:
    MapBoard board;
    StoryEffectEntries effects = {};

    void SetUp() override {
        BoardRoomTest::SetUp();
        for (ResourceId id : {ContentId::SwapSound, ContentId::SwapRefusedSound, ContentId::LocksOnBoardSound,
                              ContentId::AnchorsOnBoardSound})
            ASSERT_EQ(MakeOggSound(ContentName(id), OggFiles::ShortMono), id);
        GameMode = GameModeStory;
        LevelType = LevelTypeStoryBoard;
        Calls.clear();
        effects = StoryEffects;
        StoryEffects = RecordedEffects;
    }
    void TearDown() override {
        StoryEffects = effects;
        BoardRoomTest::TearDown();
    }

    // The board of the maps in play, its cell sprites made, nothing yet started.
    void Board(const char* stones, const char* attributes = nullptr, const char* tiles = nullptr) {
        ASSERT_EQ(ReadBoardMap(&board, stones, attributes, tiles), 0);
        CurrentLevel = &board.Board;
        ResetLevelRun();
        ASSERT_EQ(CreateBlockSprites(), 0);
        PlayState = PlayPlaying;
    }
    // Whether the sound's delayed copy was started after the time (a sound asked for now starts at a later
    // step).
    static bool StartedSince(ResourceId sound, double time) {
        return GetSound(sound)->LastDelayedStart > time;
    }
    // What a call at a cell of the board in play looks like: at the cell's centre, or up from it.
    struct Want {
        const char* What;
        int X, Y;
        int32_t Amount;
        float Delay;
        float Up = 0;
    };
    static std::vector<EffectCall> At(const std::vector<Want>& wants) {
        std::vector<EffectCall> calls;
        for (const Want& w : wants)
            calls.push_back({w.What, CellCentreX(w.X), CellCentreY(w.Y) - w.Up, w.Amount, w.Delay});
        return calls;
    }
};

TEST_F(StoryRules, ASwapAnswersZeroAndEachCountOfFourOrMoreAsksForItsPopupsAtItsCell) {
    struct Case {
        const char* What;
        const char* Stones;
        int X, Y, Dir;
        std::vector<Want> Popups;
    } cases[] = {
        {"a swap that makes no run is refused", "RGBY/GBYR/BYRG", 0, 0, DirRight, {}},
        {"a run of three asks for nothing", "RGRR/BYBY/YBYB", 0, 0, DirRight, {}},
        // The red stone below (2,0) comes up into the gap of its row: the count through A.
        {"four in a row: 50 points at its cell",
         "RRGR/BYRB/YBYB",
         2,
         0,
         DirDown,
         {{"score", 2, 0, 50, PopupDelay}}},
        {"five: 20 seconds", "RRGRR/BYRYB/YBYBY", 2, 0, DirDown, {{"time", 2, 0, 20, PopupDelay}}},
        {"six: 500 points there and 60 seconds a cell higher",
         "RRGRRR/BYRYBY/YBYBYB",
         2,
         0,
         DirDown,
         {{"score", 2, 0, 500, PopupDelay}, {"time", 2, 0, 60, PopupDelay, CellSize}}},
        // (1,1) and (1,2) change places and each completes four across its own row: A's popup, then B's.
        {"both cells' counts, A's first",
         "BCBC/GYGG/YGYY/CBCB",
         1,
         1,
         DirDown,
         {{"score", 1, 1, 50, PopupDelay}, {"score", 1, 2, 50, PopupDelay}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Calls.clear();
        if (CurrentLevel) ReleaseLevelObjects(CurrentLevel);
        Board(c.Stones);
        std::string before = BoardStonesText(CurrentLevel);
        EXPECT_EQ(TrySwap(c.X, c.Y, c.Dir), 0);
        EXPECT_EQ(Calls, At(c.Popups));
        // Refused, the stones are back where they were; either way both cells are busy with their move.
        if (c.Popups.empty() && std::string(c.What).find("refused") != std::string::npos)
            EXPECT_EQ(BoardStonesText(CurrentLevel), before);
        else
            EXPECT_NE(BoardStonesText(CurrentLevel), before);
        EXPECT_TRUE(BoardCell(CurrentLevel, c.X, c.Y)->Flags & BlockBusy);
    }
}

TEST_F(StoryRules, ARefusedSwapPlaysTheRefusedSoundAndALegalOneTheSwapSound) {
    Board("RGBY/GBYR/BYRG");
    double now = FrameTime;
    EXPECT_EQ(TrySwap(0, 0, DirRight), 0);
    Frames(Frame);
    EXPECT_TRUE(StartedSince(ContentId::SwapRefusedSound, now));
    EXPECT_FALSE(StartedSince(ContentId::SwapSound, now));
    // Off the board, or a direction that is none.
    EXPECT_EQ(TrySwap(3, 0, DirRight), 0);
    EXPECT_EQ(TrySwap(0, 0, 4), -1);
    ReleaseLevelObjects(CurrentLevel);
    Board("RGRR/BYBY/YBYB");
    now = FrameTime;
    EXPECT_EQ(TrySwap(0, 0, DirRight), 0);
    Frames(Frame);
    EXPECT_TRUE(StartedSince(ContentId::SwapSound, now));
    EXPECT_FALSE(StartedSince(ContentId::SwapRefusedSound, now));
}

TEST_F(StoryRules, TheHammerTakesADoubleLockThenTheLockThenTheStoneHalfASecondApart) {
    Board("BYB/YRY/BYB", ".../.D./...", ".../.1./...");
    int32_t cell = CellIndex(1, 1);
    Block* b = BoardCell(CurrentLevel, 1, 1);
    int32_t stones = CurrentProfile->LevelStones;
    EXPECT_EQ(DestroyStone(cell, 0.25f, 1), 0);
    // Each step follows the one before at once in the records, with its effects 0.5 s after the last: the
    // double lock cracks at 0.25 s, the lock goes at 0.75 s and the stone at 1.25 s with the hammer's burst,
    // its tile plain whatever it was; each step is a removal.
    EXPECT_EQ(b->Attribute, 0);
    EXPECT_EQ(b->Stone, StoneRed);
    EXPECT_TRUE(b->Flags & BlockMarked);
    EXPECT_EQ(b->Layer, 24);
    EXPECT_EQ(CurrentProfile->LevelStones - stones, 3);
    EXPECT_EQ(Calls, At({{"hammer burst", 1, 1, StoneRed, 1.25f}}));
}

TEST_F(StoryRules, ALevelWithLocksOrAnchorsGreetsThemWithTheirSoundsAfterOnePointSixSeconds) {
    struct Case {
        const char* What;
        const char* Attributes;
        bool Locks, Anchors;
    } cases[] = {
        {"none", "..../..../....", false, false},
        {"a lock", "..../.L../....", true, false},
        {"a double lock counts as locks", "..../..D./....", true, false},
        {"an anchor", "A.../..../....", false, true},
        {"both", "A.../.L../....", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (CurrentLevel) ReleaseLevelObjects(CurrentLevel);
        Board("RGBY/GBYR/BYRG", c.Attributes);
        double start = FrameTime;
        ASSERT_EQ(StartStoryLevel(0), 0);
        Frames(1.55);
        EXPECT_FALSE(StartedSince(ContentId::LocksOnBoardSound, start));
        EXPECT_FALSE(StartedSince(ContentId::AnchorsOnBoardSound, start));
        Frames(0.1);
        EXPECT_EQ(StartedSince(ContentId::LocksOnBoardSound, start), c.Locks);
        EXPECT_EQ(StartedSince(ContentId::AnchorsOnBoardSound, start), c.Anchors);
    }
}

} // namespace
