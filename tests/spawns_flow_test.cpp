// The story board's spawns end to end in this process, from the packages the build made, on a stepped clock
// with both seeds set and drawing off: bonus stones come at half an interval and then at one, attributes at
// one; a due spawn without an eligible cell waits for one frame by frame; an entry-cell spawn takes the stone
// without points; collected bonus stones pay out 4 s later; the chapter item is dealt once the goals are met
// and the board is won only once it is brought down, and from the dial on no item is dealt; a restart or a
// leave during a spawn leaves no Busy cell and no marker, nor one a later resume shows again, and no bomb
// effect that keeps the bomb from going off; after ten idle seconds a move hint shows a legal swap
// until the player acts, and nothing ambient runs while paused; and pictures of a spawn marker and of a bonus
// stone flying to the tool bar.
#include "story_board_flow.h"

#include "engine/scene/emiter.h"
#include "gameplay/board/board_map.h"
#include "gameplay/board/moves.h"
#include "gameplay/board/spawn_picks.h"
#include "gameplay/story/story.h"

#include <functional>

namespace menu_flow {
namespace {

struct SpawnsFlow : StoryBoardFlow {
    double PlayStart = 0;

    void SetUp() override {
        StoryBoardFlow::SetUp();
        SetFrameDrawing(0);
    }
    void TearDown() override {
        SetFrameDrawing(1);
        StoryBoardFlow::TearDown();
    }

    // The first board with what the test gives it before it is dealt (its goals out of reach, so it is never
    // won), played until the start sequence has handed over.
    void IntoTheBoard(const std::function<void(Level*)>& configure, int32_t lives = 3) {
        if (AppScreen != ScreenStoryMap) {
            ToTheMap(lives, 1);
        } else {
            // A board left through the menu was saved: each case starts its board afresh instead.
            DeleteLevelSave(GameModeStory);
            CurrentProfile->StoryFresh = 1;
        }
        BoardRandomSeed = 20261224;
        RandomSeed = 4242;
        Click(ContentId::MapPlayButton);
        for (int i = 0; i < 64 * 5 && !(CurrentLevel && AppScreen == ScreenGame); ++i) Step();
        ASSERT_NE(CurrentLevel, nullptr);
        ASSERT_EQ(PlayState, PlayTransition);
        for (int32_t& goal : CurrentLevel->ColorsGoal)
            if (goal != 0) goal = 10000;
        configure(CurrentLevel);
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        ASSERT_EQ(PlayState, PlayPlaying);
        PlayStart = CurrentProfile->LevelStartTime;
    }

    // Out through the pause panel's main-menu button, back on the map.
    void LeaveByMenu() {
        Click(ContentId::InGameMenuButton);
        Settle();
        LeaveFromPause();
    }
    // From the pause panel: main menu, Yes, and on the map.
    void LeaveFromPause() {
        Click(ContentId::PauseMainMenuButton);
        Settle();
        Click(ContentId::LeaveGameYesButton);
        StepFor(3.0);
        ASSERT_EQ(AppScreen, ScreenStoryMap);
    }
    // From the pause panel: Restart, Yes; the board is dealt afresh and not yet in play.
    void RestartFromPause() {
        Click(ContentId::PauseRestartButton);
        Settle();
        Click(ContentId::RestartYesButton);
    }

    static Block* Cell(int x, int y) { return BoardCell(CurrentLevel, x, y); }
    static int32_t Index(int x, int y) { return y * CurrentLevel->Width + x; }
    static bool Shown(ResourceId sprite) {
        const Sprite* s = GetSprite(sprite);
        return s && (s->Flags & SpriteVisible);
    }
    static bool AnyBusy() {
        for (int32_t i = 0; i < CurrentLevel->Width * CurrentLevel->Height; ++i)
            if (CurrentLevel->Blocks[i].Flags & BlockBusy) return true;
        return false;
    }
    // Steps until the predicate holds, at most the seconds; the time it took, or -1.
    double StepUntil(const std::function<bool()>& done, double seconds) {
        double start = FrameTime;
        for (int i = 0; i < int(seconds * 64) && !done(); ++i) Step();
        return done() ? FrameTime - start : -1;
    }
};

TEST_F(SpawnsFlow, BonusStonesComeAtHalfAnIntervalThenAtOneAndAttributesAtOne) {
    IntoTheBoard([](Level* level) {
        level->BonusInterval = 12;
        level->AttribInterval = 16;
        level->BonusCount[StoneHammer - 8] = 2;
        for (int32_t x = 0; x < level->Width; ++x) {
            BoardCell(level, x, 0)->Flags |= BlockBonusSpawn;
            BoardCell(level, x, 2)->Flags |= BlockLockSpawn | BlockBlackSpawn;
        }
    });
    ASSERT_GT(StepUntil([] { return LevelRun.PendingSpawnCell >= 0; }, 10), 0);
    double first = FrameTime;
    EXPECT_NEAR(first - PlayStart, 6.0, 0.02) << "half an interval";
    int32_t cell = LevelRun.PendingSpawnCell;
    EXPECT_TRUE(Shown(ContentId::SpawnMarker));
    EXPECT_EQ(CurrentLevel->BonusCount[0], 1);
    for (ResourceId emiter : {ContentId::SpawnMarkerGlow, ContentId::SpawnMarkerSwirl})
        EXPECT_TRUE(GetEmiter(emiter)->Flags & EmiterShown);
    Step();
    EXPECT_TRUE(CurrentLevel->Blocks[cell].Flags & BlockBusy) << "a pending cell stays Busy";
    // The stone arrives at 4 s and the marker goes at 5 s, the cell free again.
    while (FrameTime < first + 3.98) Step();
    EXPECT_NE(CurrentLevel->Blocks[cell].Stone, StoneHammer);
    StepFor(0.05);
    EXPECT_EQ(CurrentLevel->Blocks[cell].Stone, StoneHammer);
    EXPECT_EQ(CurrentLevel->Blocks[cell].Flags & BlockSpawnBits, 0u) << "the cell never spawns again";
    while (FrameTime < first + 5.02) Step();
    EXPECT_FALSE(Shown(ContentId::SpawnMarker));
    EXPECT_EQ(LevelRun.PendingSpawnCell, -1);
    Step();
    EXPECT_FALSE(CurrentLevel->Blocks[cell].Flags & BlockBusy);

    // The first attribute one interval after the start: its first bit, a Lock, before the black stone.
    ASSERT_GT(StepUntil([] { return LevelRun.PendingAttributeCell >= 0; }, 10), 0);
    EXPECT_NEAR(FrameTime - PlayStart, 16.0, 0.02);
    EXPECT_TRUE(Shown(ContentId::AttributeSpawnMarker));
    int32_t locked = LevelRun.PendingAttributeCell;
    int32_t stone = CurrentLevel->Blocks[locked].Stone;

    // The second bonus stone one interval after the first.
    ASSERT_GT(StepUntil([] { return LevelRun.PendingSpawnCell >= 0; }, 10), 0);
    EXPECT_NEAR(FrameTime - first, 12.0, 0.02);
    EXPECT_EQ(CurrentLevel->BonusCount[0], 0);
    StepUntil([] { return LevelRun.PendingAttributeCell < 0; }, 6);
    const Block& b = CurrentLevel->Blocks[locked];
    EXPECT_EQ(b.Attribute, AttributeLock);
    EXPECT_EQ(b.Stone, stone);
    EXPECT_EQ(b.Flags & BlockSpawnBits, 0u);
    // With no count left, no bonus stone comes however long the board waits.
    StepUntil([] { return LevelRun.PendingSpawnCell < 0; }, 6);
    EXPECT_LT(StepUntil([] { return LevelRun.PendingSpawnCell >= 0; }, 15), 0);
    EXPECT_TRUE(ScriptedPlayer::WaitForSettled(*this, 5.0));
}

TEST_F(SpawnsFlow, ADueSpawnWithNoEligibleCellIsTriedAgainEveryFrame) {
    int x = 3, y = 2;
    IntoTheBoard([&](Level* level) {
        level->BonusInterval = 4;
        level->AttribInterval = 1000;
        level->BonusCount[StoneBomb - 8] = 1;
        BoardCell(level, x, y)->Flags |= BlockBonusSpawn;
    });
    // The one spawn cell is locked before its spawn is due: the spawn waits, its clock standing.
    Cell(x, y)->Attribute = AttributeLock;
    double due = CurrentProfile->NextBonusTime;
    while (FrameTime < due + 3) Step();
    EXPECT_EQ(LevelRun.PendingSpawnCell, -1);
    EXPECT_EQ(CurrentProfile->NextBonusTime, due);
    // Free again, it takes the spawn on the very next frame.
    Cell(x, y)->Attribute = AttributeNone;
    Step();
    EXPECT_EQ(LevelRun.PendingSpawnCell, Index(x, y));
    EXPECT_NEAR(CurrentProfile->NextBonusTime, FrameTime + 4, 1e-9);
}

TEST_F(SpawnsFlow, AnEntryCellSpawnTakesTheStoneWithoutPointsAndFeedsTheCellsBelow) {
    int x = 3, y = 2;
    IntoTheBoard([&](Level* level) {
        level->AttribInterval = 2;
        BoardCell(level, x, y)->Flags |= BlockEntrySpawn;
    });
    ASSERT_GT(StepUntil([] { return LevelRun.PendingAttributeCell >= 0; }, 4), 0);
    ASSERT_EQ(LevelRun.PendingAttributeCell, Index(x, y));
    int32_t score = CurrentProfile->LevelScore, stones = CurrentProfile->LevelStones;
    int32_t colours[8];
    std::copy(std::begin(CurrentProfile->ColorStones), std::end(CurrentProfile->ColorStones), colours);
    StepFor(5.5);
    const Block* entry = Cell(x, y);
    EXPECT_EQ(entry->Flags & (BlockPlayable | BlockBusy), 0u);
    EXPECT_TRUE(entry->Flags & BlockEntry);
    EXPECT_EQ(entry->Stone, StoneNone);
    EXPECT_EQ(GetLayerImage(entry->SpriteId, TileLayer), ContentId::EntryCellImage);
    EXPECT_EQ(GetLayerImage(entry->SpriteId, StoneLayer), NoId);
    EXPECT_EQ(CurrentProfile->LevelScore, score);
    EXPECT_EQ(CurrentProfile->LevelStones, stones);
    EXPECT_TRUE(std::equal(std::begin(colours), std::end(colours), CurrentProfile->ColorStones));
    EXPECT_FALSE(Shown(ContentId::AttributeSpawnMarker));
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 5.0)) << BoardStonesText(CurrentLevel);
    // A stone under it destroyed, the entry cell sends a new one down.
    Block* below = Cell(x, y + 1);
    ASSERT_TRUE(below->Flags & BlockPlayable);
    DestroyStone(Index(x, y + 1), 0, 1);
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0)) << BoardStonesText(CurrentLevel);
    EXPECT_GE(below->Stone, StoneBlue);
    EXPECT_TRUE(Player.PlayMove(*this));
}

TEST_F(SpawnsFlow, ACollectedBonusStonePaysOutFourSecondsLater) {
    struct AwardCase {
        const char* name;
        int kind;
    };
    for (const AwardCase& c :
         {AwardCase{"a heart gives a life", 7}, AwardCase{"a hammer adds a hammer", 0}}) {
        SCOPED_TRACE(c.name);
        int x = 2;
        IntoTheBoard([&](Level* level) {
            level->BonusInterval = 2;
            level->BonusCount[c.kind] = 1;
            BoardCell(level, x, level->Height - 1)->Flags |= BlockBonusSpawn;
        });
        const Block* cell = Cell(x, CurrentLevel->Height - 1);
        ASSERT_GT(StepUntil([&] { return cell->Stone == StoneHammer + c.kind; }, 6), 0);
        // At the bottom it is collected as soon as the spawn lets go of its cell.
        ASSERT_GT(StepUntil([&] { return (cell->Flags & BlockMarked) != 0; }, 2), 0);
        double collected = FrameTime;
        int32_t lives = CurrentProfile->Lives, hammers = CurrentProfile->Tools[0];
        while (FrameTime < collected + 3.95) Step();
        EXPECT_EQ(CurrentProfile->Lives, lives);
        EXPECT_EQ(CurrentProfile->Tools[0], hammers);
        StepFor(0.1);
        EXPECT_EQ(CurrentProfile->Lives, lives + (c.kind == 7));
        EXPECT_EQ(CurrentProfile->Tools[0], hammers + (c.kind == 0));
        EXPECT_TRUE(ScriptedPlayer::WaitForSettled(*this, 5.0));
        EXPECT_NE(cell->Stone, StoneHammer + c.kind) << "the cell emptied and was filled";
        LeaveByMenu();
    }
}

TEST_F(SpawnsFlow, ARestartOrALeaveDuringASpawnLeavesNoBusyCellAndNoMarker) {
    for (bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "restart" : "leave");
        IntoTheBoard(
            [](Level* level) {
                level->AttribInterval = 1;
                level->BonusInterval = 4;
                level->BonusCount[1] = 1;
                BoardCell(level, 2, 1)->Flags |= BlockBonusSpawn;
                BoardCell(level, 4, 3)->Flags |= BlockAnchorSpawn;
            },
            3);
        StepFor(2.5);
        ASSERT_GE(LevelRun.PendingSpawnCell, 0);
        ASSERT_GE(LevelRun.PendingAttributeCell, 0);
        Click(ContentId::InGameMenuButton);
        Settle();
        if (restart) {
            RestartFromPause();
            for (int i = 0; i < 64 * 6 && PlayState != PlayPlaying; ++i) Step();
            ASSERT_EQ(PlayState, PlayPlaying);
            EXPECT_TRUE(ScriptedPlayer::WaitForSettled(*this, 5.0));
            StepFor(6.0);
            EXPECT_FALSE(AnyBusy());
        } else {
            LeaveFromPause();
        }
        EXPECT_EQ(LevelRun.PendingSpawnCell, -1);
        EXPECT_EQ(LevelRun.PendingAttributeCell, -1);
        for (ResourceId marker : {ContentId::SpawnMarker, ContentId::AttributeSpawnMarker})
            EXPECT_FALSE(Shown(marker));
        for (ResourceId emiter : {ContentId::SpawnMarkerGlow, ContentId::AttributeMarkerSmoke})
            EXPECT_FALSE(GetEmiter(emiter)->Flags & (EmiterShown | EmiterRunning));
        if (restart) LeaveByMenu();
    }
}

// A pause while a bonus stone's marker and a bomb's effect show, then the board restarted or left and
// resumed from its save: neither comes back at the next pause and resume, the next due spawn comes and the
// bomb goes off again.
TEST_F(SpawnsFlow, APauseDuringASpawnLeavesNoMarkerOrEffectForALaterResume) {
    auto configure = [](Level* level) {
        level->BonusInterval = 4;
        level->AttribInterval = 1000;
        level->BonusCount[StoneHammer - 8] = 3;
        for (int32_t x = 0; x < level->Width; ++x) BoardCell(level, x, 0)->Flags |= BlockBonusSpawn;
    };
    auto fireBomb = [this] {
        int x = CurrentLevel->Width / 2, y = CurrentLevel->Height / 2;
        float cx, cy;
        ASSERT_TRUE(ScriptedPlayer::CellCentre(x, y, &cx, &cy));
        int32_t bombs = CurrentProfile->Tools[ToolBomb];
        OnToolBomb();
        MoveTo(cx, cy);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, ScriptedPlayer::Point(cx, cy));
        Post(WM_LBUTTONUP, 0, ScriptedPlayer::Point(cx, cy));
        EXPECT_EQ(CurrentProfile->Tools[ToolBomb], bombs - 1) << "the bomb went off";
        EXPECT_TRUE(Shown(ContentId::BombEffect));
    };
    for (bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "restart" : "leave and resume");
        IntoTheBoard(configure, 3);
        CurrentProfile->Tools[ToolBomb] = 3;
        ASSERT_GT(StepUntil([] { return LevelRun.PendingSpawnCell >= 0; }, 4), 0);
        ASSERT_TRUE(Shown(ContentId::SpawnMarker));
        fireBomb();
        Click(ContentId::InGameMenuButton);
        Settle();
        if (restart) {
            RestartFromPause();
            // The fresh deal is dealt from the template: it gets the spawns again before play begins.
            configure(CurrentLevel);
        } else {
            LeaveFromPause();
            Click(ContentId::MapPlayButton);
        }
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        ASSERT_EQ(PlayState, PlayPlaying);
        EXPECT_FALSE(Shown(ContentId::SpawnMarker));
        EXPECT_FALSE(Shown(ContentId::BombEffect));
        Click(ContentId::InGameMenuButton);
        Settle();
        Click(ContentId::PauseResumeButton);
        StepFor(1.0);
        EXPECT_FALSE(Shown(ContentId::SpawnMarker)) << "nothing is pending";
        EXPECT_FALSE(Shown(ContentId::BombEffect));
        EXPECT_GT(StepUntil([] { return LevelRun.PendingSpawnCell >= 0; }, 6), 0) << "the next spawn comes";
        EXPECT_TRUE(Shown(ContentId::SpawnMarker));
        StepFor(0.5);
        fireBomb();
        LeaveByMenu();
    }
}

// The first board at the story step with one item cell in its bottom row and its goals met at once, played
// to the win.
void ItemCellToTheWin(SpawnsFlow& flow, int32_t step, bool dealt) {
    int x = 3;
    flow.IntoTheBoard([&](Level* level) {
        std::fill(std::begin(level->BonusCount), std::end(level->BonusCount), 0);
        level->AttribInterval = 1000;
        for (int32_t i = 0; i < level->Width * level->Height; ++i)
            level->Blocks[i].Flags &= ~(BlockSpawnBits | BlockItemSpawn);
        BoardCell(level, x, level->Height - 1)->Flags |= BlockItemSpawn;
    });
    ASSERT_EQ(CountBreakableTiles(CurrentLevel), 0);
    CurrentProfile->StoryLevel = step;
    std::fill(std::begin(CurrentLevel->ColorsGoal), std::end(CurrentLevel->ColorsGoal), 0);
    const Block* cell = SpawnsFlow::Cell(x, CurrentLevel->Height - 1);
    if (dealt) {
        ASSERT_GT(flow.StepUntil([] { return LevelRun.PendingSpawnCell >= 0; }, 5), 0);
        EXPECT_EQ(LevelRun.PendingSpawnCell, SpawnsFlow::Index(x, CurrentLevel->Height - 1));
        EXPECT_TRUE(SpawnsFlow::Shown(ContentId::SpawnMarker));
        ASSERT_GT(flow.StepUntil([&] { return cell->Stone == StoneFirstItem; }, 4.5), 0);
        EXPECT_EQ(cell->Flags & BlockItemSpawn, 0u);
        EXPECT_EQ(PlayState, PlayPlaying) << "not won while the item is on the board";
        ASSERT_GT(flow.StepUntil([&] { return (cell->Flags & BlockMarked) != 0; }, 2), 0);
    }
    ASSERT_GT(flow.StepUntil([] { return PlayState != PlayPlaying; }, 8), 0) << "won";
    EXPECT_EQ(cell->Flags & BlockItemSpawn, 0u);
    EXPECT_FALSE(SpawnsFlow::Shown(ContentId::SpawnMarker));
}

TEST_F(SpawnsFlow, TheChapterItemIsDealtOnceTheGoalsAreMetAndTheBoardWonOnceItIsBroughtDown) {
    ItemCellToTheWin(*this, 1, true);
}

TEST_F(SpawnsFlow, FromTheDialOnNoChapterItemIsDealtAndAnItemCellHoldsNoWinBack) {
    ItemCellToTheWin(*this, 85, false);
}

TEST_F(SpawnsFlow, AfterTenIdleSecondsAMoveHintShowsALegalSwapUntilThePlayerActs) {
    IntoTheBoard([](Level* level) {
        std::fill(std::begin(level->BonusCount), std::end(level->BonusCount), 0);
        level->AttribInterval = 1000;
    });
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 5.0));
    double shownAfter = StepUntil([] { return Shown(ContentId::MovePointer); }, 12);
    ASSERT_GT(shownAfter, 0);
    EXPECT_NEAR(FrameTime - PlayStart, 10.0, 0.05) << "nothing happened since play began";
    EXPECT_EQ(LevelRun.IdleHintShown, 1);
    const Emiter* sparks = GetEmiter(ContentId::MovePointerSparks);
    ASSERT_NE(sparks, nullptr);
    EXPECT_TRUE((sparks->Flags & EmiterShown) && (sparks->Flags & EmiterRunning));
    // The hint lies on a stone whose swap with the neighbour its sparks run to makes a run.
    float hint[9];
    ASSERT_EQ(GetSpriteTransform(ContentId::MovePointer, hint), 0);
    int hx = -1, hy = -1;
    for (int y = 0; y < CurrentLevel->Height; ++y)
        for (int x = 0; x < CurrentLevel->Width; ++x) {
            float t[9];
            const Block* b = Cell(x, y);
            if (b->SpriteId != NoId && GetSpriteTransform(b->SpriteId, t) == 0 && t[6] == hint[6] &&
                t[7] == hint[7])
                hx = x, hy = y;
        }
    ASSERT_GE(hx, 0);
    bool right = sparks->MainAnimID == ContentId::MovePointerRight;
    EXPECT_TRUE(right || sparks->MainAnimID == ContentId::MovePointerDown);
    EXPECT_GE(FirstRunCount(CurrentLevel, hx, hy, hx + right, hy + !right), 3);

    // Shown for ten seconds it goes, and a second later a hint is looked for again.
    double shown = FrameTime;
    while (FrameTime < shown + 9.9) Step();
    EXPECT_TRUE(Shown(ContentId::MovePointer));
    StepFor(0.6);
    EXPECT_FALSE(Shown(ContentId::MovePointer));
    EXPECT_EQ(LevelRun.IdleHintShown, 0);
    ASSERT_GT(StepUntil([] { return Shown(ContentId::MovePointer); }, 1.5), 0);
    EXPECT_NEAR(FrameTime - shown, 11.0, 0.05);

    // A destroyed stone is an action: the hint fades and is gone 0.4 s later.
    DestroyStone(Index(hx, hy), 0, 1);
    Step();
    EXPECT_TRUE(Shown(ContentId::MovePointer)) << "fading";
    StepFor(0.4);
    EXPECT_FALSE(Shown(ContentId::MovePointer));
    EXPECT_FALSE(GetEmiter(ContentId::MovePointerSparks)->Flags & (EmiterShown | EmiterRunning));

    // While paused there is no hint, no wave and no sparkle: their clocks stand.
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 5.0));
    Click(ContentId::InGameMenuButton);
    Settle();
    double wave = NextWaveTime, sparkle = NextSparkleTime;
    StepFor(16.0);
    EXPECT_EQ(NextWaveTime, wave);
    EXPECT_EQ(NextSparkleTime, sparkle);
    EXPECT_FALSE(Shown(ContentId::MovePointer));
    EXPECT_FALSE(Shown(ContentId::Sparkle));
}

struct SpawnPictures : SpawnsFlow {
    SpawnPictures() { WindowWidth = 1024, WindowHeight = 768; }
};

// A bonus stone's marker two seconds into its spawn, a bonus stone collected at the bottom flying to the tool
// bar, and the move hint of the board left alone (build/spawns-flow/spawn-marker.bmp, bonus-flight.bmp and
// move-hint.bmp).
TEST_F(SpawnPictures, ASpawnMarkerAndABonusFlyingToTheToolBar) {
    int x = 3;
    IntoTheBoard([&](Level* level) {
        level->BonusInterval = 2;
        level->BonusCount[StoneBomb - 8] = 1;
        BoardCell(level, x, level->Height - 1)->Flags |= BlockBonusSpawn;
    });
    ASSERT_GT(StepUntil([] { return LevelRun.PendingSpawnCell >= 0; }, 4), 0);
    StepFor(2.0);
    Capture(fs::current_path() / "spawn-marker.bmp");
    const Block* cell = Cell(x, CurrentLevel->Height - 1);
    ASSERT_GT(StepUntil([&] { return (cell->Flags & BlockMarked) != 0; }, 5), 0);
    StepFor(0.7);
    fs::path bmp = fs::current_path() / "bonus-flight.bmp";
    Capture(bmp);
    EXPECT_TRUE(fs::exists(bmp));
    // Left alone, the board shows a move (move-hint.bmp).
    ASSERT_GT(StepUntil([] { return Shown(ContentId::MovePointer); }, 20), 0);
    StepFor(0.6);
    Capture(fs::current_path() / "move-hint.bmp");
}

} // namespace
} // namespace menu_flow
