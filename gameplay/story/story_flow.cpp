// The story board's flow: entering with a fresh deal or the saved board, the start sequence, pause and resume
// with the level's clocks, the restart for a life, the per-frame step in its order, the keys and the tips the
// board's content calls for.
#include "gameplay/story/story.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/board/deal.h"
#include "gameplay/catalog/board_images.h"
#include "gameplay/effects/effects.h"
#include "gameplay/hints/hints.h"
#include "gameplay/story/level_end.h"
#include "platform/window.h"

// Takes a story level from entry to exit through a chain of timers: the entry starts a fade and
// sets the timer that deals or resumes the board, the deal plays its intro and sets the timer that
// begins play, and the leave fades out before a last timer clears up. PlayState gates the frame
// step, which runs the rules only in PlayPlaying; pause and restart move it elsewhere. The level's
// clocks are FrameTime moments kept in CurrentProfile, so a resume shifts them by the length of
// the pause. The table StoryBoardType hands these functions to the level code.
StoryBoardState Story = {};

namespace {

// Walked only as a set by ToolButtonsTakeInput, so the order carries no meaning here.
constexpr ResourceId ToolButtons[7] = {ContentId::ToolHammerButton,  ContentId::ToolBoltButton,
                                       ContentId::ToolBombButton,    ContentId::ToolColourButton,
                                       ContentId::ToolShuffleButton, ContentId::ToolFireButton,
                                       ContentId::ToolSwapButton};
// The goal icons flourish in this order of colours: green, magenta, cyan, red, gray, yellow, blue.
constexpr int32_t GoalIconOrder[7] = {StoneGreen, StoneMagenta, StoneCyan, StoneRed,
                                      StoneGray,  StoneYellow,  StoneBlue};

// The buttons stay shown either way, so a pause makes the tools stop reacting without taking them
// off the screen.
void ToolButtonsTakeInput(bool input) {
    for (ResourceId button : ToolButtons)
        SetButtonFlags(button, input ? ButtonShown | ButtonTakesInput : ButtonShown);
}

// Shared by the entry and the restart, so that no press, hover or combo of the old board reaches
// the new one. The jar counts are not touched here; ResetLevelCounters clears them.
void ResetStoryState() {
    CellPointer.SelectionTimer = NoId;
    CellPointer.HoveredCell = -1;
    CellPointer.PressedX = CellPointer.PressedY = -1;
    // Lies far before any FrameTime in play, so the time since this press comes out huge and never
    // looks recent.
    CellPointer.PressTime = -1e9;
    Story.Combo = FreshCombo();
    Story.ToolHighlightActive = 0;
}

// Runs when the fly-in of a hidden board is over. The run may have ended in that half second, and
// then its cells are left alone.
int32_t ResumeBoardAnimations(uint32_t timer) {
    if (!RunIsGone(timer)) ResumeCellSprites();
    return 0;
}

int32_t BeginStoryPlayTimer(uint32_t timer) {
    if (RunIsGone(timer)) return 0;
    return BeginStoryPlay(timer);
}

int32_t DealOrResumeTimer(uint32_t timer) {
    if (RunIsGone(timer)) return 0;
    return DealOrResumeStoryBoard(timer);
}

int32_t FinishLeaveTimer(uint32_t timer) {
    return FinishLeaveStoryBoard(timer);
}

// What the popups ask of the story board: its multiplier, and the warning that ends when 30 s are back.
int32_t StoryComboLevel() {
    return Story.Combo.ComboLevel;
}

// The flag is cleared along with the sound because pause and resume read it to decide whether to
// stop the warning or play it again.
int32_t StoryTimeRestored() {
    if (!Story.LowTimeWarning) return 0;
    StopLowTimeWarning();
    Story.LowTimeWarning = 0;
    return 0;
}

} // namespace

// ---- Entering and leaving -----------------------------------------------------------------------------

int32_t StartStoryBoard() {
    RemoveRunTimeObjects();
    PopupComboLevel = StoryComboLevel;
    TimeRestoredHook = StoryTimeRestored;
    ResetStoryState();
    SelectCell(-1);
    LevelRun.SelectedCell = -1;
    Story.JarFillRate = 20;
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeFromBlack, 0, 0);
    SetupStoryHud();
    // Off until DealOrResumeStoryBoard turns it on again 0.75 s later, so the menu cannot be
    // opened before the board is there.
    MenuButtonTakesInput(false);
    ShowLevelNumber();
    UpdateScore(1);
    UpdateLives(1);
    UpdateColorJars();
    UpdateToolCounts();
    AddRunTimer(DealOrResumeTimer, 0.75f);
    // DealOrResumeStoryBoard makes the same test to choose between deal and resume. The two must
    // agree, or the intro would play ahead of a resumed board. No profile counts as fresh.
    bool fresh = !CurrentProfile || CurrentProfile->StoryFresh;
    if (fresh) PlayStoryHudIntro();
    ShowBoardFrame(fresh ? 0 : 1);
    return 0;
}

int32_t DealOrResumeStoryBoard(uint32_t) {
    ShowBoardFrame(1);
    ShowSprite(ContentId::BlackOverlay, 0);
    MenuButtonTakesInput(true);
    if (!CurrentProfile || CurrentProfile->StoryFresh) {
        DealRandomStones(0);
        CreateBlockSprites();
        // The cell sprites must exist by now, since StartStoryLevel plays the deal animations on
        // them.
        StartStoryLevel(0);
    } else {
        CreateBlockSprites();
        ResumeSavedStoryLevel();
    }
    return 0;
}

int32_t LeaveStoryBoard() {
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeToBlack, 0, 0);
    // A plain timer whose callback does not ask RunIsGone, unlike those of the entry: the clean-up
    // has to happen even when the run is already over.
    AddTimer(FinishLeaveTimer, 0.75f);
    return 0;
}

int32_t FinishLeaveStoryBoard(uint32_t) {
    RemoveRunTimeObjects();
    ResetTools();
    ResetSpawns();
    HideStoryHud();
    ShowSprite(ContentId::SelectionMarker, 0);
    ShowSprite(ContentId::NoMovesBanner, 0);
    ShowSprite(ContentId::BlackOverlay, 0);
    return 0;
}

// ---- The deal -----------------------------------------------------------------------------------------

int32_t PickRandomColor(uint32_t mask) {
    // The argument list picks the overload that takes a seed, so this is no recursion. The seed
    // goes by address and is the one the deal uses, so both draw from one sequence.
    return ::PickRandomColor(&BoardRandomSeed, mask);
}

int32_t DealRandomStones(int32_t onlyWithStone) {
    if (!CurrentLevel) return 0;
    return ::DealRandomStones(CurrentLevel, &BoardRandomSeed, onlyWithStone);
}

// ---- The start sequence -------------------------------------------------------------------------------

int32_t ResetLevelCounters() {
    if (CurrentProfile) {
        CurrentProfile->LevelStones = 0;
        CurrentProfile->BestCombo = 0;
        CurrentProfile->ExtraTime = 0;
        CurrentProfile->LevelScore = 0;
        for (int32_t& count : CurrentProfile->ColorStones) count = 0;
    }
    for (int32_t& count : Story.JarCounts) count = 0;
    return 0;
}

// Starts a freshly dealt board: counters to zero, cells animated in, tools and spawns reset, and
// BeginStoryPlay three seconds later. The restart argument only goes on to StartTimeBar.
int32_t StartStoryLevel(int32_t restart) {
    RemoveRunTimeObjects();
    ToolButtonsTakeInput(true);
    if (CurrentLevel) StartMusicDelayed(CurrentLevel->Music, 1, LevelMusicDelay);
    Story.LowTimeWarning = 0;
    Story.Combo = FreshCombo();
    ResetLevelCounters();
    bool locks = false, anchors = false;
    int32_t width = CurrentLevel ? CurrentLevel->Width : 0;
    ForEachCellSprite([&](Block* b, int32_t x, int32_t y) {
        ResourceId sprite = b->SpriteId;
        ShowSprite(sprite, 1);
        PlayLayerAnimation(sprite, FrameLayer, ContentId::CellFrameIn, 0, 0);
        PlayLayerAnimation(sprite, OverlayLayer, ContentId::CellFrameIn, 0, 0);
        PlayLayerAnimation(sprite, TileLayer, ContentId::CellTileIn, 0, 0);
        PlayLayerAnimation(sprite, AttributeLayer, ContentId::CellAttributeIn, 0, 0);
        // The offset runs along the diagonal. On a board 8 wide, the cell x = 7, y = 0 gets -0.025
        // and the cell x = 0, y = 7 gets -0.375, so the stones do not all move in step.
        PlayLayerAnimation(sprite, StoneLayer, ContentId::StoneDealIn, -float((width - x) + y) * 0.025f, 0);
        locks |= b->Attribute == AttributeLock || b->Attribute == AttributeDoubleLock;
        anchors |= b->Attribute == AttributeAnchor;
    });
    // The loop only gathers flags so that each sound plays once, however many locks or anchors the
    // board has.
    if (locks) PlaySoundDelayed(ContentId::LocksOnBoardSound, 1, 1.6f, 0);
    if (anchors) PlaySoundDelayed(ContentId::AnchorsOnBoardSound, 1, 1.6f, 0);
    StartTimeBar(restart);
    // BeginStoryPlay comes 3 s from here, so NextSparkleTime has passed by then while NextWaveTime
    // is still about 11 s off.
    NextSparkleTime = FrameTime + 2;
    NextWaveTime = FrameTime + 14;
    ResetTools();
    ResetSpawns();
    ShowReadyBanner(1);
    // A goal of zero means the level does not ask for that colour, and its icon stays still.
    if (CurrentLevel)
        for (int32_t colour : GoalIconOrder)
            if (CurrentLevel->ColorsGoal[colour] != 0) AnimateGoalIcon(colour, 1.0f);
    LevelRun.InputMode = InputNormal;
    AddRunTimer(BeginStoryPlayTimer, 3.0f);
    return 0;
}

// The clocks start here and not at the deal, so the intro costs no level time. StoryFresh also
// drops only now: while it is still set, the next entry deals a new board instead of resuming one.
int32_t BeginStoryPlay(uint32_t) {
    Story.JarFillRate = 20;
    ResumeTimeBar();
    ShowReadyBanner(0);
    if (CurrentProfile) {
        CurrentProfile->LevelStartTime = FrameTime;
        // The first bonus comes after half an interval, the first attribute after a whole one:
        // with both intervals at 40, at 20 s and 40 s of play.
        CurrentProfile->NextBonusTime = FrameTime + (CurrentLevel ? CurrentLevel->BonusInterval / 2 : 0);
        CurrentProfile->NextAttributeTime = FrameTime + (CurrentLevel ? CurrentLevel->AttribInterval : 0);
        CurrentProfile->StoryFresh = 0;
    }
    PlayState = PlayPlaying;
    MenuButtonTakesInput(true);
    ResetIdleTimer();
    return 0;
}

// Treats a saved board like one hidden by a pause, so the cells fly in and the clocks shift by the
// time since the profile's PauseStartTime. ResetLevelCounters is not called, since score and goal
// counts go on from the save.
int32_t ResumeSavedStoryLevel() {
    RemoveRunTimeObjects();
    ToolButtonsTakeInput(true);
    if (CurrentLevel) StartMusicDelayed(CurrentLevel->Music, 1, 0.0f);
    Story.LowTimeWarning = 0;
    NextSparkleTime = FrameTime + 2;
    NextWaveTime = FrameTime + 14;
    ResetTools();
    ResetSpawns();
    return ResumeStoryBoard(1);
}

// ---- Pause, resume, restart ---------------------------------------------------------------------------

int32_t PauseStoryBoard(int32_t hide) {
    PlayState = PlayPaused;
    // A pause puts the chosen tool away: its highlights would wait frozen on the stones.
    EndToolMode();
    ToolButtonsTakeInput(false);
    // The flag itself stays set, which is how ResumeStoryBoard knows to start the warning again.
    if (Story.LowTimeWarning) StopLowTimeWarning();
    // Comes before PlayCellsPauseOut, since the animations that carry the cells away must not be
    // paused with the rest.
    ForEachCellSprite([](Block* b, int32_t, int32_t) { PauseSpriteAnimations(b->SpriteId, 0); });
    if (hide) {
        PlaySpriteAnimation(ContentId::SelectionMarker, ContentId::SelectionMarkerPauseOut,
                            CellPointer.PressedY * 0.025f - 0.025f, 0);
        PlayCellsPauseOut();
        AddRunTimer(HidePausedBoard, 0.5f);
        PlayState = PlayTransition;
    }
    ResetIdleTimer();
    if (CurrentProfile) CurrentProfile->PauseStartTime = FrameTime;
    PauseTimeBar();
    return 0;
}

int32_t ResumeStoryBoard(int32_t wasHidden) {
    ToolButtonsTakeInput(true);
    if (Story.LowTimeWarning) PlayLowTimeWarning();
    // FrameTime ran on during the pause and ComboStep measures by it, so the chain starts over
    // instead of being timed across the gap.
    Story.Combo = FreshCombo();
    float delay = 0;
    if (wasHidden) {
        if (LevelRun.SelectionShown) {
            // The marker's offset is one step of 0.025 behind its row: in row 4 it gets -0.375,
            // where the cells of that row get -0.4 below.
            ShowSprite(ContentId::SelectionMarker, 1);
            PlaySpriteAnimation(ContentId::SelectionMarker, ContentId::SelectionMarkerResumeIn,
                                CellPointer.PressedY * 0.025f + 0.025f - 0.5f, 0);
        }
        ForEachCellSprite([](Block* b, int32_t, int32_t y) {
            ShowSprite(b->SpriteId, 1);
            PlaySpriteAnimation(b->SpriteId, ContentId::CellResumeIn, y * 0.025f - 0.5f, 0);
        });
        delay = 0.5f;
    }
    // A hidden board keeps its cell animations paused until the fly-in is over; one that stayed
    // visible goes on at once.
    if (delay > 0)
        AddRunTimer(ResumeBoardAnimations, delay);
    else
        ResumeCellSprites();
    if (CurrentProfile) {
        // Moves every clock forward by the pause, so that elapsed time stays the same. Paused at
        // 100 and resumed at 130, a start time of 40 becomes 70, and the level has still run 60 s.
        double paused = FrameTime - CurrentProfile->PauseStartTime;
        CurrentProfile->LevelStartTime += paused;
        CurrentProfile->NextBonusTime += paused;
        CurrentProfile->NextAttributeTime += paused;
    }
    ResetIdleTimer();
    ResumeTimeBar();
    // Keeps the rules off the board while the cells fly in. When nothing was hidden, PlayState is
    // not changed here.
    if (delay > 0) PlayState = PlayTransition;
    return 0;
}

// Gives up the board for a life and deals the same level step again. Returns -1 without a profile,
// before a life is taken, and when SelectLevel fails.
int32_t RestartStoryLevel() {
    RemoveRunTimeObjects();
    ResetTools();
    StopMusic();
    if (Story.LowTimeWarning) StopLowTimeWarning();
    // The rate turns negative for the time of the restart; BeginStoryPlay sets it back to 20.
    Story.JarFillRate = -20;
    StopJarEmiters();
    // A plain timer, because the current run ends at ResetLevelRun below and the emitters have to
    // come back in the new one.
    AddTimer(RestartJarEmiters, 3.0f);
    if (CurrentLevel)
        for (int32_t colour : GoalIconOrder)
            if (CurrentLevel->ColorsGoal[colour] != 0) AnimateGoalIcon(colour, 0);
    PlayState = PlayTransition;
    if (!CurrentProfile) return -1;
    CurrentProfile->Lives -= 1;
    UpdateLives(0);
    DeleteLevelSave(GameModeStory);
    CurrentProfile->StoryFresh = 1;
    // Saved only after the life is taken and StoryFresh is set, so a game closed right after this
    // does not get the old board or the life back.
    SaveProfilesSnapshot();
    // The run of the old board is over: its cell timers and selection go with it.
    ResetLevelRun();
    ResetStoryState();
    if (SelectLevel(GameModeStory) != 0) return -1;
    DealRandomStones(0);
    CreateBlockSprites();
    StartStoryLevel(1);
    return 0;
}

// ---- The per-frame step -------------------------------------------------------------------------------

int32_t UpdateStoryBoard() {
    // Holds for one frame only: a highlight has to be claimed again before UpdateToolLoop at the
    // end.
    Story.ToolHighlightActive = 0;
    UpdateScore(0);
    UpdateColorJars();
    // A selected stone that has become busy is on the move, so its selection is dropped before a
    // press can use it. The bounds test comes first because the index is used on Blocks.
    if (LevelRun.SelectedCell >= 0 && CurrentLevel) {
        int32_t cell = LevelRun.SelectedCell;
        if (cell < CurrentLevel->Width * CurrentLevel->Height && HasBoardCells(CurrentLevel) &&
            (CurrentLevel->Blocks[cell].Flags & BlockBusy)) {
            ShowSprite(ContentId::SelectionMarker, 0);
            SelectCell(-1);
        }
    }
    if (PlayState == PlayPaused) UpdateButtons();
    if (HasBoard() && PlayState == PlayPlaying) {
        CheckStoryHints();
        SpawnBonusStone();
        SpawnAttribute();
        UpdateCells();
        UpdateAmbientEffects();
        ScanMatches();
        DropAndRefill();
        CollectFallenItems();
        UpdateIdleHint();
        bool reshuffled = false;
        if (CheckStoryLevelWon() == 0) {
            reshuffled = CheckNoMovesAndRedeal() == 1;
            if (!reshuffled) CheckTimeOut();
        }
        // A reshuffle has just emptied the board and left PlayPlaying, so the buttons and the
        // pointer sit out the rest of this frame.
        if (!reshuffled) {
            UpdateButtons();
            HandleBoardInput();
        }
    }
    if (HasBoard()) UpdateToolLoop();
    return 0;
}

int32_t HandleBoardInput() {
    // Asked again although the caller did, because the time-out check or a button handled earlier
    // in the same frame can have ended play.
    if (PlayState != PlayPlaying) return 0;
    switch (LevelRun.InputMode) {
    case InputNormal:
    case InputSwapTool:
        return HandleBoardMouse();
    case InputHammer:
        return HandleHammerTool();
    case InputBomb:
        return HandleBombTool();
    case InputFire:
        return HandleFireTool();
    case InputBolt:
        return HandleBoltTool();
    case InputColour:
        return HandleColorTool();
    default:
        return 0;
    }
}

// Enter, Escape and F1 are the level's own; the board adds the debug keys of a profile that has them.
int32_t HandleStoryBoardKey(uint32_t key, int32_t released) {
    if (PlayState == PlayTransition || released || !CurrentProfile || !CurrentProfile->DebugKeys) return 0;
    bool playing = PlayState == PlayPlaying;
    if (key == VK_F2 && playing) {
        AddLife();
    } else if (key == VK_F3 && playing) {
        for (int i = 0; i < 7; ++i) CurrentProfile->Tools[i] += 1;
        UpdateToolCounts();
    } else if (key == VK_F4) {
        // F4 has no test for playing, since its second press comes while the game is paused and
        // must still get through.
        if (Story.DebugPause == 0) {
            PauseGame(0);
            Story.DebugPause = 1;
        } else {
            ResumeGame();
            Story.DebugPause = 0;
        }
    } else if (key == VK_F11 && playing) {
        Story.DebugWinLevel = 1;
    }
    return 0;
}

// ---- Tips ---------------------------------------------------------------------------------------------

int32_t CheckStoryHints() {
    if (!CurrentProfile || !HasBoard()) return 0;
    int32_t step = CurrentProfile->StoryLevel;
    if (step == 1) TryStartHint(HintFirstSwap, 0.5f);
    if (step == 6) TryStartHint(HintGaps, 0.5f);
    if (step == 9) TryStartHint(HintJars, 0.5f);
    // Pauses do not count, as ResumeStoryBoard shifts LevelStartTime. With a level time of 120 the
    // tip is due after 60 s of play.
    if (FrameTime - CurrentProfile->LevelStartTime >= CurrentLevel->Time / 2)
        TryStartHint(HintHalfTime, 0.5f);
    int32_t n = CurrentLevel->Width * CurrentLevel->Height;
    for (int32_t i = 0; i < n; ++i) {
        const Block* b = &CurrentLevel->Blocks[i];
        int32_t tip = -1;
        if (b->Flags & BlockEntry) {
            tip = HintEntryCell;
        } else if ((b->Flags & BlockPlayable) && !(b->Flags & (BlockMarked | BlockBusy | BlockEmpty))) {
            // A cell offers one tip, and the tile is asked before the stone and the stone before
            // the attribute. The sums need the hint numbers to run in the same order as the stones
            // and attributes: StoneHammer + 1 gives HintHammerStone + 1.
            if (b->Layer == 28)
                tip = HintAmberTile;
            else if (b->Stone == StoneBlack)
                tip = HintBlackStone;
            else if (IsBonusStone(b->Stone))
                tip = HintHammerStone + (b->Stone - StoneHammer);
            else if (b->Stone >= StoneFirstItem && b->Stone <= StoneLastItem)
                tip = HintChapterItem;
            else if (b->Attribute >= AttributeLock && b->Attribute <= AttributeAnchor)
                tip = HintLock + (b->Attribute - AttributeLock);
        }
        // A tip that does not start lets the search go on to later cells; the first that does ends
        // it.
        if (tip >= 0 && TryStartHint(tip, 0.5f, i) == 1) break;
    }
    return 0;
}

const LevelTypeEntry StoryBoardType = {.Start = StartStoryBoard,
                                       .Leave = LeaveStoryBoard,
                                       .Update = UpdateStoryBoard,
                                       .HandleKey = HandleStoryBoardKey,
                                       .Pause = PauseStoryBoard,
                                       .Resume = ResumeStoryBoard,
                                       .Restart = RestartStoryLevel,
                                       .Help = {.Opening = 0, .First = 0, .Last = 8},
                                       .ResultsContinue = OnStoryResultsContinue,
                                       // A life from the score comes with its tip.
                                       .ScoreLife =
                                           [] {
                                               TryStartHint(HintExtraLife, 0.5f);
                                               return AddLife();
                                           },
                                       .SpeaksCombos = true,
                                       .RestartsFromPause = true};

namespace {

// Runs 0.5 s after the board was emptied and 0.7 s before ResumeAfterNoMoves hands play back, so
// the new stones are in place when the rules run again.
int32_t RedealAfterNoMoves(uint32_t) {
    if (!CurrentLevel) return 0;
    DealRandomStones(1);
    AnimateDealtStones();
    return 0;
}

} // namespace

int32_t CheckNoMovesAndRedeal() {
    int32_t result = CheckNoMoves();
    // Also set for -1: the banner failed then, but the board was emptied all the same and needs
    // its stones.
    if (result != 0) AddTimer(RedealAfterNoMoves, 0.5f);
    return result;
}
