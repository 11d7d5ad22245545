// The story board's tools end to end in this process, from the packages the build made, on a stepped clock
// with both seeds set and the counts set on the profile: the bomb, fire and bolt are blocked while their
// effect shows; a right click, a click beside the board and a pause put a tool away with no highlight left
// and the count kept; the swap tool exchanges two stones at a distance; the shuffle keeps every stone; and a
// busy board left with tools firing, spawns under way and a collected stone in flight leaves no run-time
// object behind.
#include "story_board_flow.h"

#include "engine/anim/animation.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/timer.h"
#include "gameplay/board/board_map.h"
#include "gameplay/board/spawn_picks.h"
#include "gameplay/board/tools_area.h"
#include "gameplay/story/story.h"

#include <algorithm>
#include <string>

namespace menu_flow {
namespace {

struct ToolsFlow : StoryBoardFlow {
    // Play on the map at the first board, with both seeds set and five of every tool, until the board is
    // settled in play; its goals out of reach, so that the tools' stones never win it.
    void IntoTheBoard() {
        ToTheMap(3, 1);
        for (int tool = 0; tool < ToolCount; ++tool) CurrentProfile->Tools[tool] = 5;
        BoardRandomSeed = 20261224;
        RandomSeed = 4242;
        Click(ContentId::MapPlayButton);
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        ASSERT_EQ(PlayState, PlayPlaying);
        for (int32_t& goal : CurrentLevel->ColorsGoal)
            if (goal != 0) goal = 10000;
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    }

    // The pointer on the middle of a cell, one frame stepped.
    void Aim(int x, int y) {
        float cx, cy;
        ASSERT_TRUE(ScriptedPlayer::CellCentre(x, y, &cx, &cy));
        MoveTo(cx, cy);
    }
    void LeftPress(float x, float y) {
        Post(WM_LBUTTONDOWN, MK_LBUTTON, ScriptedPlayer::Point(x, y));
        Post(WM_LBUTTONUP, 0, ScriptedPlayer::Point(x, y));
    }
    void PressCellAt(int x, int y) {
        float cx, cy;
        ASSERT_TRUE(ScriptedPlayer::CellCentre(x, y, &cx, &cy));
        MoveTo(cx, cy);
        LeftPress(cx, cy);
    }
    void RightPress() {
        Post(WM_RBUTTONDOWN, MK_RBUTTON, 0);
        Post(WM_RBUTTONUP, 0, 0);
    }

    // The cells whose stone layer plays the aim's highlight.
    static int HighlightedCells() {
        int n = 0;
        for (int32_t i = 0; i < CurrentLevel->Width * CurrentLevel->Height; ++i) {
            const Block& b = CurrentLevel->Blocks[i];
            n += b.SpriteId != NoId && FindLayerInstance(b.SpriteId, StoneLayer, ContentId::ToolHighlight);
        }
        return n;
    }
    // A playable cell in the board's middle with a colour stone.
    static void MiddleCell(int* x, int* y) {
        *x = CurrentLevel->Width / 2;
        *y = CurrentLevel->Height / 2;
    }
};

TEST_F(ToolsFlow, TheBombFireAndBoltAreBlockedWhileTheirEffectShows) {
    IntoTheBoard();
    struct GuardCase {
        const char* name;
        int (*choose)();
        int tool;
        ResourceId effect;
        double blocked;
    };
    const GuardCase cases[] = {
        {"bomb", OnToolBomb, ToolBomb, ContentId::BombEffect, 1.5},
        {"fire", OnToolFire, ToolFire, ContentId::FireEffect, 1.5},
        {"bolt", OnToolBolt, ToolBolt, ContentId::BoltEffect, 1.0},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
        int x, y;
        MiddleCell(&x, &y);
        int32_t count = CurrentProfile->Tools[c.tool];
        c.choose();
        Aim(x, y);
        EXPECT_GT(HighlightedCells(), 0);
        PressCellAt(x, y);
        EXPECT_EQ(CurrentProfile->Tools[c.tool], count - 1);
        EXPECT_EQ(LevelRun.InputMode, InputNormal);
        EXPECT_EQ(HighlightedCells(), 0);
        EXPECT_EQ(IsSpriteVisible(c.effect), 1);
        double fired = FrameTime;
        // Chosen again while the effect shows, the tool neither aims nor fires.
        c.choose();
        Aim(x, y);
        EXPECT_EQ(HighlightedCells(), 0);
        PressCellAt(x, y);
        EXPECT_EQ(CurrentProfile->Tools[c.tool], count - 1);
        while (FrameTime < fired + c.blocked - 0.05) Step();
        EXPECT_EQ(IsSpriteVisible(c.effect), 1);
        StepFor(0.1);
        EXPECT_EQ(IsSpriteVisible(c.effect), 0);
        EXPECT_EQ(LevelRun.InputMode, c.tool == ToolBomb   ? InputBomb
                                      : c.tool == ToolFire ? InputFire
                                                           : InputBolt);
        EndToolMode();
    }
}

TEST_F(ToolsFlow, ARightClickAClickBesideAndAPausePutTheToolAwayWithNoHighlightAndTheCountKept) {
    IntoTheBoard();
    int x, y;
    MiddleCell(&x, &y);
    struct CancelCase {
        const char* name;
        int (*choose)();
        int tool;
        int how; // 0 right click, 1 click beside the board, 2 pause
    };
    const CancelCase cases[] = {
        {"fire by a right click", OnToolFire, ToolFire, 0},
        {"the colour tool by a right click", OnToolColor, ToolColour, 0},
        {"the hammer by a click beside", OnToolHammer, ToolHammer, 1},
        {"the bomb by a click beside", OnToolBomb, ToolBomb, 1},
        {"the bolt by a pause", OnToolBolt, ToolBolt, 2},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
        std::string stones = BoardStonesText(CurrentLevel);
        c.choose();
        Aim(x, y);
        ASSERT_GT(HighlightedCells(), 0);
        if (c.how == 0) {
            RightPress();
        } else if (c.how == 1) {
            MoveTo(20, 20);
            LeftPress(20, 20);
        } else {
            Click(ContentId::InGameMenuButton);
        }
        EXPECT_EQ(LevelRun.InputMode, InputNormal);
        EXPECT_EQ(HighlightedCells(), 0);
        EXPECT_EQ(CurrentProfile->Tools[c.tool], 5);
        if (c.how == 2) {
            Settle();
            Click(ContentId::PauseResumeButton);
            StepFor(1.0);
            ASSERT_EQ(PlayState, PlayPlaying);
        }
        // The board plays on: nothing was destroyed and no cell stays Busy.
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 5.0));
        EXPECT_EQ(BoardStonesText(CurrentLevel), stones);
    }
    EXPECT_TRUE(Player.PlayMove(*this));
}

TEST_F(ToolsFlow, TheSwapToolExchangesTwoStonesAtADistanceAndTheShuffleKeepsEveryStone) {
    IntoTheBoard();
    // Two different colours far apart in the bottom row.
    int32_t w = CurrentLevel->Width, h = CurrentLevel->Height, ax = -1, bx = -1, y = h - 1;
    for (int32_t x = 0; x < w && ax < 0; ++x)
        if (IsColourCandidate(BoardCell(CurrentLevel, x, y))) ax = x;
    for (int32_t x = w - 1; x > ax + 1 && bx < 0; --x) {
        const Block* b = BoardCell(CurrentLevel, x, y);
        if (IsColourCandidate(b) && b->Stone != BoardCell(CurrentLevel, ax, y)->Stone) bx = x;
    }
    ASSERT_GE(ax, 0);
    ASSERT_GT(bx, ax + 1);
    int32_t stoneA = BoardCell(CurrentLevel, ax, y)->Stone, stoneB = BoardCell(CurrentLevel, bx, y)->Stone;
    // A stone selected before the tool is chosen is let go: the tool's first press picks its own stone.
    PressCellAt(bx, y);
    EXPECT_EQ(LevelRun.SelectedCell, CellIndex(bx, y));
    OnToolSwap();
    EXPECT_EQ(LevelRun.SelectedCell, -1);
    EXPECT_EQ(LevelRun.SelectionShown, 0);
    PressCellAt(ax, y);
    EXPECT_EQ(LevelRun.SelectedCell, CellIndex(ax, y));
    PressCellAt(bx, y);
    EXPECT_EQ(BoardCell(CurrentLevel, ax, y)->Stone, stoneB);
    EXPECT_EQ(BoardCell(CurrentLevel, bx, y)->Stone, stoneA);
    EXPECT_EQ(CurrentProfile->Tools[ToolSwap], 4);
    EXPECT_EQ(LevelRun.InputMode, InputNormal);
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));

    // The swap tool pressed twice on its own stone is put away unused.
    OnToolSwap();
    PressCellAt(ax, y);
    PressCellAt(ax, y);
    EXPECT_EQ(LevelRun.InputMode, InputNormal);
    EXPECT_EQ(CurrentProfile->Tools[ToolSwap], 4);
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));

    int before[8] = {}, after[8] = {};
    for (int32_t i = 0; i < w * h; ++i)
        if (TakesPartInShuffle(&CurrentLevel->Blocks[i])) before[CurrentLevel->Blocks[i].Stone] += 1;
    OnToolShuffle();
    EXPECT_EQ(CurrentProfile->Tools[ToolShuffle], 4);
    for (int32_t i = 0; i < w * h; ++i)
        if (CurrentLevel->Blocks[i].Flags & BlockBusy) after[CurrentLevel->Blocks[i].Stone] += 1;
    for (int s = 0; s < 8; ++s) EXPECT_EQ(after[s], before[s]) << s;
    // Every shuffled stone ends 1.5 s after the use; then the cascades run and the board settles.
    StepFor(1.4);
    EXPECT_TRUE(BoardHasBusyOrMarked(CurrentLevel));
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 20.0)) << BoardStonesText(CurrentLevel);
    EXPECT_TRUE(Player.PlayMove(*this));
}

int CountRunTimeObjects() {
    int n = 0;
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i)
        n += (SpriteRegistry.Entries[i].Rec->Flags & SpriteRunTime) != 0;
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
        n += (EmiterRegistry.Entries[i].Rec->Flags & EmiterRunTime) != 0;
    for (uint32_t i = 0; i < ImageRegistry.Count; ++i)
        n += (ImageRegistry.Entries[i].Rec->Flags & ImageRunTime) != 0;
    for (uint32_t i = 0; i < AnimationRegistry.Count; ++i)
        n += (AnimationRegistry.Entries[i].Rec->Flags & AnimationRunTime) != 0;
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i)
        n += (TimerRegistry.Entries[i].Rec->Flags & TimerGameOwned) != 0;
    return n;
}

TEST_F(ToolsFlow, ABusyBoardLeftWithToolsFiringSpawnsDueAndFlightsInTheAirLeavesNoRunTimeObject) {
    IntoTheBoard();
    int x, y;
    MiddleCell(&x, &y);
    // A bonus stone in the bottom row, collected and flying off as its spawn ends, and an attribute spawn
    // that waited for the bonus stone's marker.
    int bottom = CurrentLevel->Height - 1;
    for (int32_t i = 0; i < CurrentLevel->Width * CurrentLevel->Height; ++i)
        CurrentLevel->Blocks[i].Flags &= ~(BlockSpawnBits | BlockItemSpawn);
    ASSERT_TRUE(BoardCell(CurrentLevel, x, bottom)->Flags & BlockPlayable);
    BoardCell(CurrentLevel, x, bottom)->Flags |= BlockBonusSpawn;
    BoardCell(CurrentLevel, x + 1, 1)->Flags |= BlockDoubleLockSpawn;
    CurrentLevel->BonusCount[ToolBomb] = 1;
    CurrentProfile->NextBonusTime = FrameTime;
    CurrentProfile->NextAttributeTime = FrameTime + 0.5;
    StepFor(5.3);
    ASSERT_GE(LevelRun.PendingAttributeCell, 0);
    ASSERT_TRUE(BoardCell(CurrentLevel, x, bottom)->Flags & BlockMarked) << "collected";
    OnToolBomb();
    PressCellAt(x, y);
    StepFor(0.1);
    OnToolFire();
    PressCellAt(0, y);
    OnToolHammer();
    PressCellAt(x, 0);
    OnToolShuffle();
    // The colour tool aimed and highlighting while the board is left.
    OnToolColor();
    Aim(x + 1, y + 1);
    EXPECT_TRUE(BoardHasBusyOrMarked(CurrentLevel));
    EXPECT_GT(CountRunTimeObjects(), 0);
    Click(ContentId::InGameMenuButton);
    Settle();
    Click(ContentId::PauseMainMenuButton);
    Settle();
    Click(ContentId::LeaveGameYesButton);
    StepFor(3.0);
    EXPECT_EQ(AppScreen, ScreenStoryMap);
    EXPECT_EQ(CountRunTimeObjects(), 0);
    for (ResourceId effect :
         {ContentId::BombEffect, ContentId::FireEffect, ContentId::BoltEffect, ContentId::SpawnMarker,
          ContentId::AttributeSpawnMarker, ContentId::MovePointer})
        EXPECT_EQ(IsSpriteVisible(effect), 0);
    EXPECT_EQ(LevelRun.PendingSpawnCell, -1);
    EXPECT_EQ(LevelRun.PendingAttributeCell, -1);
    EXPECT_EQ(LevelRun.InputMode, InputNormal);
    EXPECT_EQ(LevelRun.ToolLoopPlaying, 0);
}

// The casual player of the fairness check, holding one of each tool, uses every one through the tool bar,
// each where it does something, and plays on with moves once it holds none.
TEST_F(ToolsFlow, TheScriptedPlayerUsesEveryToolItHoldsThroughTheToolBar) {
    IntoTheBoard();
    for (int tool = 0; tool < ToolCount; ++tool) CurrentProfile->Tools[tool] = 1;
    ScriptedPlayer player;
    for (int turn = 0; turn < ToolCount; ++turn) {
        SCOPED_TRACE(turn);
        int held = 0;
        for (int tool = 0; tool < ToolCount; ++tool) held += CurrentProfile->Tools[tool];
        ASSERT_TRUE(player.PlayMove(*this));
        int left = 0;
        for (int tool = 0; tool < ToolCount; ++tool) left += CurrentProfile->Tools[tool];
        EXPECT_EQ(left, held - 1);
        EXPECT_EQ(LevelRun.InputMode, InputNormal);
        StepFor(1.6);
    }
    EXPECT_EQ(player.ToolsUsed, ToolCount);
    EXPECT_EQ(player.Moves, 0);
    ASSERT_TRUE(player.PlayMove(*this));
    EXPECT_EQ(player.Moves, 1);
}

struct ToolPictures : ToolsFlow {
    ToolPictures() { WindowWidth = 1024, WindowHeight = 768; }
};

// The bomb aimed at the board's middle with its block highlighted, and half a second after it went off
// (build/tools-flow/bomb-aimed.bmp and bomb.bmp).
TEST_F(ToolPictures, ABombGoingOff) {
    IntoTheBoard();
    int x, y;
    MiddleCell(&x, &y);
    OnToolBomb();
    Aim(x, y);
    StepFor(0.3);
    Capture(fs::current_path() / "bomb-aimed.bmp");
    PressCellAt(x, y);
    StepFor(0.5);
    fs::path bmp = fs::current_path() / "bomb.bmp";
    Capture(bmp);
    EXPECT_TRUE(fs::exists(bmp));
}

// The fire along the second row and the bolt down the second column, each a third of a second after it was
// used (build/tools-flow/fire.bmp and bolt.bmp).
TEST_F(ToolPictures, TheFireAndTheBolt) {
    IntoTheBoard();
    OnToolFire();
    PressCellAt(CurrentLevel->Width / 2, 1);
    StepFor(0.3);
    Capture(fs::current_path() / "fire.bmp");
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    OnToolBolt();
    PressCellAt(1, CurrentLevel->Height / 2);
    StepFor(0.3);
    fs::path bmp = fs::current_path() / "bolt.bmp";
    Capture(bmp);
    EXPECT_TRUE(fs::exists(bmp));
}

// The tool bar of a player who holds a few tools: a button with a count of 0 takes no press, the fire chosen by
// its button is used on the row above the bottom one and its count drops (build/tools-flow/tool-bar.bmp).
TEST_F(ToolPictures, TheToolBar) {
    IntoTheBoard();
    const int32_t counts[ToolCount] = {3, 1, 2, 0, 1, 4, 0};
    for (int tool = 0; tool < ToolCount; ++tool) CurrentProfile->Tools[tool] = counts[tool];
    UpdateToolCounts();
    StepFor(0.5);
    Click(ContentId::ToolSwapButton);
    EXPECT_EQ(LevelRun.InputMode, InputNormal);
    Click(ContentId::ToolFireButton);
    EXPECT_EQ(LevelRun.InputMode, InputFire);
    PressCellAt(CurrentLevel->Width / 2, CurrentLevel->Height - 2);
    EXPECT_EQ(CurrentProfile->Tools[ToolFire], 3);
    EXPECT_EQ(LevelRun.InputMode, InputNormal);
    StepFor(0.3);
    fs::path bmp = fs::current_path() / "tool-bar.bmp";
    Capture(bmp);
    EXPECT_TRUE(fs::exists(bmp));
}

} // namespace
} // namespace menu_flow
