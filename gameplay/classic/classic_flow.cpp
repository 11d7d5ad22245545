// The classic board's flow: entering with a fresh deal or the saved board, the HUD and its goal gauge, the
// start sequence, pause and resume with the level's clock, the per-frame step in its order, the keys, the
// goal with its results and the wrap after the sixtieth board, and the game over when no move is left.
#include "gameplay/classic/classic.h"

#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/text_format_image.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "gameplay/board/classic_rules.h"
#include "gameplay/board/deal.h"
#include "gameplay/catalog/classic_captions.h"
#include "gameplay/cells/cells.h"
#include "gameplay/effects/effects.h"
#include "gameplay/hints/hints.h"
#include "gameplay/level/results_panel.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdio>

// Carries a classic run from board to board, mostly as a chain of timers. StartClassicBoard fades
// in, DealOrResumeClassicBoard makes the cells, and StartClassicLevel leads to BeginClassicPlay,
// which sets PlayState to PlayPlaying. From then on UpdateClassicBoard runs the rules each frame
// until the goal or the lack of moves ends the board. FinishClassicLevel shows the results, whose
// Continue button deals the next board, while ClassicGameOver closes the run. PlayState gates the
// steps, and the run's progress lives in CurrentProfile.
ClassicBoardState Classic = {};
int32_t (*InsertClassicTotal)() = nullptr;

namespace {

// How far below the scene's hint meter the gauge shows the fill quad and the sparks they share (the gauge's
// content offsets those layers by as much).
constexpr float GaugeFillDrop = 94;
// Paired by index with HudPiecesIn, so the two arrays must keep the same order.
constexpr ResourceId HudPieces[4] = {ContentId::HudPieceOne, ContentId::HudPieceTwo, ContentId::HudPieceThree,
                                     ContentId::HudPieceFour};
constexpr ResourceId HudPiecesIn[4] = {ContentId::HudPieceOneIn, ContentId::HudPieceTwoIn,
                                       ContentId::HudPieceThreeIn, ContentId::HudPieceFourIn};
constexpr ResourceId HudLanternAnimations[3] = {ContentId::HudLantern1, ContentId::HudLantern2,
                                                ContentId::HudLantern3};
// All seven are emptied before the panel is filled; ResultsLine5 gets no text afterwards and stays
// blank.
constexpr ResourceId ResultsTexts[7] = {
    ContentId::ResultsLine1, ContentId::ResultsLine2, ContentId::ResultsLine3,  ContentId::ResultsLine4,
    ContentId::ResultsLine5, ContentId::ResultsLine6, ContentId::ResultsCaption};

constexpr PanelButton ClassicFinishedButtons[] = {{ContentId::ClassicFinishedOkButton, -0.9f}};
const MenuPanel ClassicFinishedMenuPanel = {ContentId::ClassicFinishedPanel, ClassicFinishedButtons, 1};

// Without a profile the board counts as fresh, so it is dealt and not resumed.
bool Fresh() {
    return !CurrentProfile || CurrentProfile->ClassicFresh;
}

void ResetClassicState() {
    // A press at (-1, -1) is next to no cell of the board, so PressedNeighbourDir answers -1 until
    // a real press is recorded.
    CellPointer.PressedX = CellPointer.PressedY = -1;
    // Far enough in the past that FlickDir finds its time over.
    CellPointer.PressTime = -1e9;
    Classic.Combo = FreshCombo();
}

void PlayBanner(ResourceId sprite, ResourceId animation, ResourceId sound) {
    ShowSprite(sprite, 1);
    PlaySpriteAnimation(sprite, animation, 0, 0);
    PlaySound(sound, 0, 0, SoundEffects);
}

// DealOrResumeClassicBoard does not check the run itself; this wrapper drops the step when the run
// that started the timer is gone.
int32_t DealOrResumeTimer(uint32_t timer) {
    if (RunIsGone(timer)) return 0;
    return DealOrResumeClassicBoard(timer);
}

int32_t BeginClassicPlayTimer(uint32_t timer) {
    if (RunIsGone(timer)) return 0;
    return BeginClassicPlay(timer);
}

// Runs when the fade to black has had its 0.75 s, so the board and HUD vanish behind the overlay,
// which is itself hidden last.
int32_t FinishLeaveClassicBoard(uint32_t) {
    BoardCenterY = -14;
    RemoveRunTimeObjects();
    ResetBoardAmbience();
    HideClassicHud();
    ShowSprite(ContentId::SelectionMarker, 0);
    ShowSprite(ContentId::NoMovesBanner, 0);
    ShowSprite(ContentId::BlackOverlay, 0);
    return 0;
}

// Play comes back at the next step at the earliest, after the resume has set the board in transition.
int32_t ResumeClassicPlay(uint32_t timer) {
    if (RunIsGone(timer)) return 0;
    ResumeCellSprites();
    return 0;
}

// The timer's word holds the ticks still to play, this one included. Started with 5 after 0.5 s,
// it sounds at 0.5, 0.7, 0.9, 1.1 and 1.3 s. The id of the next tick is kept so that the panel's
// buttons can cut the series short.
int32_t ResultsTick(uint32_t timer) {
    uint32_t left = uint32_t(TimerWord(timer));
    PlaySoundDelayed(ContentId::ResultsTick, SoundEffects, 0, 0);
    Classic.ResultsTickTimer = NoId;
    if (left > 1) Classic.ResultsTickTimer = AddTimerWithWord(ResultsTick, 0.2f, left - 1);
    return 0;
}

int32_t HideGameOverAndLeave(uint32_t) {
    ShowSprite(ContentId::GameOverBanner, 0);
    // The menu waits 0.75 s, the same time LeaveClassicBoard gives its fade to black.
    AddTimer([](uint32_t) { return EnterMainMenu(); }, 0.75f);
    LeaveGame();
    return 0;
}

int32_t EnterMenuLater(uint32_t) {
    return EnterMainMenu();
}

} // namespace

// ---- Entering and leaving -----------------------------------------------------------------------------

int32_t StartClassicBoard() {
    RemoveRunTimeObjects();
    ResetBoardAmbience();
    ResetClassicState();
    SelectCell(-1);
    // SelectCell(-1) clears the cell only when SelectionShown is set, so it is cleared here for
    // the other case too.
    LevelRun.SelectedCell = -1;
    Classic.GaugeRate = 20;
    BoardCenterY = ClassicBoardCenterY;
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeFromBlack, 0, 0);
    SetupClassicHud();
    // Stays off during the fade; DealOrResumeClassicBoard turns it on again.
    MenuButtonTakesInput(false);
    ShowLevelNumber();
    UpdateScore(1);
    AddRunTimer(DealOrResumeTimer, 0.75f);
    if (Fresh()) {
        // A fresh start at the first board begins a new run.
        if (CurrentProfile && CurrentProfile->ClassicLevel == 0) CurrentProfile->ClassicScore = 0;
        for (int i = 0; i < 4; ++i) PlaySpriteAnimation(HudPieces[i], HudPiecesIn[i], 0, 0);
        // SetupClassicHud has just shown the icon for a fresh board; it goes again until the
        // stones are dealt.
        ShowSprite(ContentId::ClassicGoalIcon, 0);
        ShowSprite(ContentId::ClassicDealCover, 1);
    } else {
        ShowSprite(ContentId::ClassicGoalIcon, 0);
        ShowSprite(ContentId::ClassicDealCover, 0);
    }
    return 0;
}

// Both branches need the cell sprites before the level starts or resumes, since those steps
// animate them. On a fresh board the stones are dealt before the sprites are made from them.
int32_t DealOrResumeClassicBoard(uint32_t) {
    ShowSprite(ContentId::BlackOverlay, 0);
    MenuButtonTakesInput(true);
    if (Fresh()) {
        ShowSprite(ContentId::ClassicGoalIcon, 1);
        ShowSprite(ContentId::ClassicDealCover, 0);
        DealRandomStones(CurrentLevel, &BoardRandomSeed, 0);
        CreateBlockSprites();
        StartClassicLevel();
    } else {
        // The goal icon stays hidden: it shows again when the goal is reached.
        CreateBlockSprites();
        ResumeSavedClassicLevel();
        // Comes after ResumeSavedClassicLevel, which calls RemoveRunTimeObjects; glows made
        // earlier would already exist when that runs.
        SpawnBonusGlows();
    }
    return 0;
}

// Only starts the fade. The board and the HUD stay up beneath it until FinishLeaveClassicBoard
// clears them.
int32_t LeaveClassicBoard() {
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeToBlack, 0, 0);
    AddTimer(FinishLeaveClassicBoard, 0.75f);
    return 0;
}

// ---- The HUD and its gauge ----------------------------------------------------------------------------

int32_t SetupClassicHud() {
    ShowSprite(ContentId::BoardRoot, 1);
    ShowSprite(ContentId::ClassicGauge, 1);
    for (ResourceId piece : HudPieces) ShowSprite(piece, 1);
    StartEmiter(ContentId::HintMeterSparks);
    ShowEmiter(ContentId::HintMeterSparks, 1);
    PlayLayerAnimation(ContentId::ClassicGauge, 0, ContentId::HintMeterGlow, 0, 0);
    // The same glow as on layer 0, but started 9 s into it.
    PlayLayerAnimation(ContentId::ClassicGauge, 1, ContentId::HintMeterGlow, -9.0f, 0);
    ShowSprite(ContentId::HudLanterns, 1);
    for (uint32_t i = 0; i < 3; ++i)
        PlayLayerAnimation(ContentId::HudLanterns, i, HudLanternAnimations[i], 0, 0);
    ShowButton(ContentId::InGameMenuButton, -2.0f);
    ShowClassicFaces();
    if (Fresh()) {
        ShowSprite(ContentId::ClassicGoalIcon, 1);
        // A resumed board keeps the level as it stands, and UpdateClassicGauge brings it to the
        // saved points.
        Classic.GaugeLevel = 0;
    } else {
        ShowSprite(ContentId::ClassicGoalIcon, 0);
    }
    return 0;
}

// Undoes SetupClassicHud, and also stops the endless work it started: the sparks and the
// animations on the gauge and the lanterns.
int32_t HideClassicHud() {
    for (ResourceId sprite : {ContentId::BoardRoot, ContentId::ClassicGauge, ContentId::HudPieceOne,
                              ContentId::HudPieceTwo, ContentId::HudPieceThree, ContentId::HudPieceFour})
        ShowSprite(sprite, 0);
    ShowSprite(ContentId::HudLanterns, 0);
    HideClassicFaces();
    ShowSprite(ContentId::ClassicGoalIcon, 0);
    StopEmiter(ContentId::HintMeterSparks);
    ShowEmiter(ContentId::HintMeterSparks, 0);
    StopAllSpriteAnimations(ContentId::ClassicGauge, 0);
    StopAllSpriteAnimations(ContentId::HudLanterns, 0);
    return 0;
}

// Lets the shown level climb towards ClassicPoints at GaugeRate points per second: at 20, a gain
// of 60 points takes 3 s to show. The level moves even when the fill image is missing and the call
// then returns -1.
int32_t UpdateClassicGauge() {
    if (!CurrentProfile) return -1;
    float dt = float(FrameTime - PrevFrameTime);
    Classic.GaugeLevel += dt * float(Classic.GaugeRate);
    float points = float(CurrentProfile->ClassicPoints);
    // The level must not run past the points in the direction it moves, up for a positive rate and
    // down for a negative one.
    if (Classic.GaugeRate >= 0 ? Classic.GaugeLevel > points : Classic.GaugeLevel < points)
        Classic.GaugeLevel = points;
    // Points that drop (a new level) bring the gauge down at once.
    if (Classic.GaugeLevel > points) Classic.GaugeLevel = points;
    Image* fill = GetImage(ContentId::HintMeterFill);
    if (!CurrentLevel || !fill || fill->VertexCount < 4 || !fill->Vertices) return -1;
    float r = ClassicGaugeFraction(Classic.GaugeLevel, CurrentLevel->ClassicGoal);
    float f = r;
    // The curve bends the plain fraction; if it can't be evaluated the gauge fills evenly.
    if (EvaluateAnimation(ContentId::FillCurve, 7, r, &f) != 0) f = r;
    // The fill's top in the gauge, from 47 (empty) to -47 (full). The quad is the scene's hint meter's, whose
    // bottom edge lies at -47; the gauge's fill layer stands GaugeFillDrop lower, so the quad's top is written
    // that much higher than the gauge reads it.
    float y = 47 - 94 * f;
    // Position and texture move by the same 94 steps, so the fill is cropped and not squeezed. At
    // f = 0.5, y is 0, the vertices go to -94 and v is 960/1024.
    for (int v : {0, 1, 3}) {
        fill->Vertices[v].y = y - GaugeFillDrop;
        fill->Vertices[v].v = 1007.0f / 1024.0f - 94.0f / 1024.0f * f;
    }
    float t[9];
    for (uint32_t layer : {0u, 1u})
        if (GetLayerTransform(ContentId::ClassicGauge, layer, t) == 0) {
            // Both layers ride with the fill's top, from 49.35 when empty to -49.35 when full.
            t[7] = 1.05f * y;
            SetLayerTransform(ContentId::ClassicGauge, layer, t);
        }
    // The sparks live longer as the gauge fills, from 0 when empty to about 3.13 when full.
    if (Emiter* emiter = GetEmiter(ContentId::HintMeterSparks)) emiter->Life.Main = 3.1333333f * f;
    return 0;
}

// ---- The start sequence -------------------------------------------------------------------------------

int32_t ResetClassicCounters() {
    if (!CurrentProfile) return -1;
    // Only the board's own counts are cleared; ClassicScore and ClassicLevel belong to the run and
    // stay. ShowClassicResults reads these counts, so it has to run before the reset.
    CurrentProfile->ClassicPoints = 0;
    CurrentProfile->ClassicStones = 0;
    CurrentProfile->ClassicBestCombo = 0;
    CurrentProfile->ClassicLevelScore = 0;
    return 0;
}

// Starts the board for both the first deal and the results panel's Continue. The stones must be
// dealt and the cell sprites made beforehand. Play does not begin here but in BeginClassicPlay, 3
// s later.
int32_t StartClassicLevel() {
    RemoveRunTimeObjects();
    if (CurrentLevel) StartMusicDelayed(CurrentLevel->Music, 1, LevelMusicDelay);
    Classic.Combo = FreshCombo();
    Classic.GaugeRate = 20;
    // Before ShowClassicFaces, which would otherwise show the last board's count of destroyed
    // stones.
    ResetClassicCounters();
    ShowClassicFaces(); // the next board of the run, started in place
    int32_t width = CurrentLevel ? CurrentLevel->Width : 0;
    ForEachCellSprite([&](Block* b, int32_t x, int32_t y) {
        ResourceId sprite = b->SpriteId;
        ShowSprite(sprite, 1);
        PlayLayerAnimation(sprite, FrameLayer, ContentId::CellFrameIn, 0, 0);
        PlayLayerAnimation(sprite, TileLayer, ContentId::CellTileIn, 0, 0);
        // A more negative delay starts a stone further into its animation. On a board 8 wide, the
        // top right stone gets -0.025 s and the top left -0.2 s, and each row down adds another
        // -0.025 s, so the deal runs from the bottom left to the top right.
        PlayLayerAnimation(sprite, StoneLayer, ContentId::StoneDealIn, -float((width - x) + y) * 0.025f, 0);
        PlayLayerAnimation(sprite, AttributeLayer, ContentId::CellAttributeIn, 0, 0);
        PlayLayerAnimation(sprite, OverlayLayer, ContentId::CellFrameIn, 0, 0);
    });
    NextSparkleTime = FrameTime + 5;
    NextWaveTime = FrameTime + 17;
    PlayBanner(ContentId::ReadyBanner, ContentId::ReadyBannerShow, ContentId::ClassicReadySound);
    // The icon, shown with the deal or still shown by the board before, flourishes and goes until the goal
    // is reached.
    AnimateGoalIconSprite(ContentId::ClassicGoalIcon, 1.0f);
    AddRunTimer(BeginClassicPlayTimer, 3.0f);
    return 0;
}

int32_t BeginClassicPlay(uint32_t) {
    ShowSprite(ContentId::ReadyBanner, 0);
    if (CurrentProfile) {
        // Cleared only now: a board left before this point is still fresh and is dealt anew on the
        // next entry.
        CurrentProfile->ClassicFresh = 0;
        // The start of the time shown in the results; ResumeClassicBoard moves it on by the length
        // of each pause.
        CurrentProfile->ClassicStartTime = FrameTime;
    }
    PlayState = PlayPlaying;
    MenuButtonTakesInput(true);
    ResetIdleTimer();
    return 0;
}

int32_t ResumeSavedClassicLevel() {
    RemoveRunTimeObjects();
    ResetBoardAmbience();
    if (CurrentLevel) StartMusicDelayed(CurrentLevel->Music, 1, 0.0f);
    NextSparkleTime = FrameTime + 2;
    NextWaveTime = FrameTime + 14;
    // Set before ResumeGame, so that the saved board returns by the same way as one hidden by a
    // pause.
    PauseHidesBoard = 1;
    return ResumeGame();
}

// ---- Pause and resume ---------------------------------------------------------------------------------

int32_t PauseClassicBoard(int32_t hide) {
    PlayState = PlayPaused;
    ForEachCellSprite([](Block* b, int32_t, int32_t) { PauseSpriteAnimations(b->SpriteId, 0); });
    if (hide) {
        // The marker leaves with the rows around the pressed cell: for row 4 the delay is 0.075 s.
        PlaySpriteAnimation(ContentId::SelectionMarker, ContentId::SelectionMarkerPauseOut,
                            float(CellPointer.PressedY - 1) * 0.025f, 0);
        PlayCellsPauseOut();
        AddRunTimer(HidePausedBoard, 0.5f);
        // Replaces PlayPaused while the cells go out, so UpdateClassicBoard leaves the buttons
        // alone and keys are ignored.
        PlayState = PlayTransition;
    }
    ResetIdleTimer();
    // Marks where the pause began; ResumeClassicBoard measures from it.
    if (CurrentProfile) CurrentProfile->ClassicEndTime = FrameTime;
    return 0;
}

int32_t ResumeClassicBoard(int32_t wasHidden) {
    Classic.Combo = FreshCombo();
    float delay = 0;
    if (wasHidden) {
        if (LevelRun.SelectionShown) {
            ShowSprite(ContentId::SelectionMarker, 1);
            PlaySpriteAnimation(ContentId::SelectionMarker, ContentId::SelectionMarkerResumeIn,
                                float(CellPointer.PressedY + 1) * 0.025f - 0.5f, 0);
        }
        // Row 0 starts 0.5 s into the animation and each row below 0.025 s less, so the rows
        // arrive from the top down.
        ForEachCellSprite([](Block* b, int32_t, int32_t y) {
            ShowSprite(b->SpriteId, 1);
            PlaySpriteAnimation(b->SpriteId, ContentId::CellResumeIn, float(y) * 0.025f - 0.5f, 0);
        });
        delay = 0.5f;
    }
    // Even without a delay the return to play is a timer: it fires at the next step, after the transition
    // set below, so a resume without hiding does not leave the board standing still.
    AddRunTimer(ResumeClassicPlay, delay);
    // Shifting the start keeps the pause out of the board's time. Started at 100, paused at 160
    // and resumed at 400, the start becomes 340, and 60 s of play still count.
    if (CurrentProfile) CurrentProfile->ClassicStartTime += FrameTime - CurrentProfile->ClassicEndTime;
    ResetIdleTimer();
    PlayState = PlayTransition;
    return 0;
}

// ---- The per-frame step and the keys ------------------------------------------------------------------

int32_t UpdateClassicBoard() {
    // The score, the gauge and the faces are updated in every state, so they go on moving while
    // the board is paused or in transition.
    UpdateScore(0);
    UpdateClassicGauge();
    UpdateClassicFaces();
    // A selected stone that has become busy can't stay selected. The marker is hidden at once,
    // without waiting for the way out that SelectCell starts.
    if (LevelRun.SelectedCell >= 0 && HasBoard()) {
        int32_t cell = LevelRun.SelectedCell;
        if (cell < CurrentLevel->Width * CurrentLevel->Height &&
            (CurrentLevel->Blocks[cell].Flags & BlockBusy)) {
            ShowSprite(ContentId::SelectionMarker, 0);
            SelectCell(-1);
        }
    }
    // Paused, the buttons are all the player has, and they must work even without a board. During
    // play they are updated further down, and in transition not at all.
    if (PlayState == PlayPaused) UpdateButtons();
    if (!HasBoard()) return 0;
    if (PlayState != PlayPlaying) {
        ResetIdleTimer();
        return 0;
    }
    CheckClassicHints();
    // Cells settle before the scan and the scan comes before the falls, so stones are matched
    // where they have come to rest and the holes are filled afterwards.
    UpdateClassicCells();
    UpdateAmbientEffects();
    ClassicScanMatches();
    ClassicDropAndRefill();
    UpdateIdleHint();
    // The goal goes first. It answers 1 even while the board is still settling, so a board that
    // has its points is not lost for want of a move.
    if (CheckClassicGoal() == 0) CheckClassicNoMoves();
    UpdateButtons();
    // Last in the frame, so a press meets the board as this frame's matches and falls have left
    // it.
    HandleClassicInput();
    return 0;
}

int32_t HandleClassicBoardKey(uint32_t key, int32_t released) {
    if (PlayState == PlayTransition || released) return 0;
    // Only raises the flag; CheckClassicGoal takes it in place of the points at the next step.
    if (key == VK_F11 && PlayState == PlayPlaying && CurrentProfile && CurrentProfile->DebugKeys)
        Classic.DebugWinLevel = 1;
    return 0;
}

// Called every frame of play, but offers the gauge hint only on the run's first board.
int32_t CheckClassicHints() {
    if (CurrentProfile && CurrentProfile->ClassicLevel == 0) TryStartClassicHint(ClassicHintGauge, 0.5f);
    return 0;
}

// ---- The goal, the results and the game over ----------------------------------------------------------

int32_t CheckClassicGoal() {
    if (!CurrentProfile || !CurrentLevel) return 0;
    if (!Classic.DebugWinLevel && CurrentProfile->ClassicPoints < CurrentLevel->ClassicGoal) return 0;
    // Stones still falling or going: their points may still come; the level waits for them.
    if (BoardHasBusyOrMarked(CurrentLevel)) return 1;
    // Cleared only once the board has settled, so a win asked for by key lasts through the wait
    // and ends just one board.
    Classic.DebugWinLevel = 0;
    // Puts the board in transition, so the frame step no longer gets as far as this check while
    // the timer below waits.
    EndClassicBoard(1);
    CurrentProfile->ClassicEndTime = FrameTime;
    PlayBanner(ContentId::LevelCompleteBanner, ContentId::LevelCompleteBannerShow,
               ContentId::LevelCompleteSound);
    MenuButtonTakesInput(false);
    AddTimer(FinishClassicLevel, 2.35f);
    return 1;
}

// The shared end of a won and a lost board: it clears hints, music and selection and sends the
// cells out. What follows, a banner and its timer, is up to the caller.
int32_t EndClassicBoard(int32_t goalReached) {
    for (int32_t arrow = 0; arrow < 3; ++arrow) HideHintArrow(arrow);
    StopMusic();
    SelectCell(-1);
    ForEachCellSprite([](Block* b, int32_t x, int32_t) {
        ResourceId sprite = b->SpriteId;
        PlayLayerAnimation(sprite, FrameLayer, ContentId::CellFrameOut, 0, 0);
        PlayLayerAnimation(sprite, TileLayer, ContentId::CellTileOut, 0, 0);
        if ((b->Flags & BlockPlayable) && !(b->Flags & BlockEmpty)) {
            // A marked stone is already on its way out and gets no second exit. The others leave
            // column by column, 0.05 s apart, so column 7 starts at 0.35 s.
            if (!(b->Flags & BlockMarked))
                PlayLayerAnimation(sprite, StoneLayer, ContentId::StoneEndOut, float(x) * 0.05f, 0);
            if (b->Attribute) PlayLayerAnimation(sprite, AttributeLayer, ContentId::CellAttributeOut, 0, 0);
            StopAllLayerAnimations(sprite, OverlayLayer);
            SetLayerImage(sprite, OverlayLayer, NoId);
        }
    });
    // A board that ran out of moves did not reach its goal: the icon stays hidden.
    if (goalReached) CompleteGoalIconSprite(ContentId::ClassicGoalIcon, 0.5f);
    ResetIdleTimer();
    PlayState = PlayTransition;
    return 0;
}

int32_t FinishClassicLevel(uint32_t) {
    StopEmiter(ContentId::HintMeterSparks);
    ShowEmiter(ContentId::HintMeterSparks, 0);
    ShowSprite(ContentId::LevelCompleteBanner, 0);
    // Has to come before the counters are reset: it shows them and adds the board's points to the
    // run.
    ShowClassicResults();
    DeleteLevelSave(GameModeClassic);
    ResetClassicCounters();
    // ClassicLevel already names the next board, so entering again from here on deals that one.
    if (CurrentProfile) CurrentProfile->ClassicFresh = 1;
    SaveProfilesSnapshot();
    // In this state UpdateClassicBoard updates the buttons, which the results panel needs.
    PlayState = PlayPaused;
    return 0;
}

// Fills and shows the panel and also moves the run on: the score is added and ClassicLevel is
// raised. Calling it twice for one board would skip a board.
int32_t ShowClassicResults() {
    if (!CurrentProfile) return -1;
    int32_t result = 1;
    for (ResourceId text : ResultsTexts)
        if (EmptyTextImage(text) != 0) result = -1;
    // The rows from the top as the story board's panel has them, the total under the panel's rule: the
    // stones, the time, the best combo and the board's points, then the run's total on the last line.
    constexpr int Rows = 5;
    constexpr ResultsPanelLine rows[Rows] = {{ContentId::ResultsLine1, ContentId::ResultsStonesLabel},
                                             {ContentId::ResultsLine2, ContentId::ResultsTimeLabel},
                                             {ContentId::ResultsLine3, ContentId::ResultsBestComboLabel},
                                             {ContentId::ResultsLine4, ContentId::ResultsLevelScoreLabel},
                                             {ContentId::ResultsLine6, ContentId::ResultsTotalLabel}};
    // Layer 4 is left out, as ResultsLine5 is unused; the total sits on layer 5.
    constexpr uint32_t layers[Rows] = {0, 1, 2, 3, 5};
    // With a text image missing the rows stay unwritten, but the panel still opens and the run
    // still moves on.
    if (result == 1) {
        int32_t minutes, seconds;
        ClassicLevelTime(CurrentProfile->ClassicStartTime, CurrentProfile->ClassicEndTime, &minutes,
                         &seconds);
        char values[Rows][24];
        snprintf(values[0], sizeof values[0], "%d", int(CurrentProfile->ClassicStones));
        snprintf(values[1], sizeof values[1], "%02d:%02d", int(minutes), int(seconds));
        snprintf(values[2], sizeof values[2], "%d", int(CurrentProfile->ClassicBestCombo));
        snprintf(values[3], sizeof values[3], "%d", int(CurrentProfile->ClassicLevelScore));
        // The board's points are added to the profile only further down, so the sum for display is
        // made here, in 64 bits so that it can't overflow.
        snprintf(values[4], sizeof values[4], "%lld",
                 (long long)(int64_t(CurrentProfile->ClassicScore) + CurrentProfile->ClassicLevelScore));
        const char* lines[Rows] = {values[0], values[1], values[2], values[3], values[4]};
        LayOutResultsLines(rows, lines, Rows);
        // Read before ClassicLevel is raised, so the caption is that of the board just finished.
        LayOutResultsCaption(GetText(ClassicCaptionIds[std::clamp(CurrentProfile->ClassicLevel, 0, 59)]));
    }
    ShowMenuPanel(ResultsMenuPanel);
    // Each row arrives 0.2 s after the one before from half a second on, each with its tick.
    PlayResultsLinesIn(layers, Rows);
    Classic.ResultsTickTimer = AddTimerWithWord(ResultsTick, 0.5f, Rows);
    CurrentProfile->ClassicScore = AddScore(CurrentProfile->ClassicScore, CurrentProfile->ClassicLevelScore);
    CurrentProfile->ClassicLevelScore = 0;
    CurrentProfile->ClassicLevel += 1;
    if (CurrentProfile->ClassicLevel >= LastClassicLevel + 1) {
        // The total is entered while ClassicScore still holds it. StartClassicBoard sets the score
        // to 0 when the next run begins.
        if (InsertClassicTotal && InsertClassicTotal() == 1) SaveScoresFile();
        // A level of 0 after the results is what tells OnClassicResultsContinue that the run is
        // complete.
        CurrentProfile->ClassicLevel = 0;
    }
    return result;
}

// EndClassicBoard sets the transition, so the check for moves doesn't run again while the banner
// shows.
int32_t LoseClassicBoard() {
    EndClassicBoard(0);
    PlayBanner(ContentId::NoMovesBanner, ContentId::ClassicNoMovesShow, ContentId::NoMovesSound);
    MenuButtonTakesInput(false);
    AddTimer(ClassicGameOver, 2.35f);
    return 0;
}

int32_t ClassicGameOver(uint32_t) {
    ShowSprite(ContentId::NoMovesBanner, 0);
    DeleteLevelSave(GameModeClassic);
    ResetClassicCounters();
    if (CurrentProfile) {
        // Has to precede the clearing of the run's fields below, or the list would be offered an
        // empty total.
        if (InsertClassicTotal && InsertClassicTotal() == 1) SaveScoresFile();
        CurrentProfile->ClassicFresh = 1;
        CurrentProfile->ClassicLevelScore = 0;
        CurrentProfile->ClassicScore = 0;
        CurrentProfile->ClassicLevel = 0;
    }
    // Saved after the reset, so the stored profile starts a new run at the first board.
    SaveProfilesSnapshot();
    PlayBanner(ContentId::GameOverBanner, ContentId::GameOverBannerShow, ContentId::GameOverSound);
    AddTimer(HideGameOverAndLeave, 2.35f);
    return 0;
}

// ---- The buttons --------------------------------------------------------------------------------------

int OnClassicResultsContinue() {
    // The player may press Continue before the last tick; the rest would sound over the next
    // board.
    if (Classic.ResultsTickTimer != NoId) RemoveTimer(Classic.ResultsTickTimer);
    Classic.ResultsTickTimer = NoId;
    HideMenuPanel(ResultsMenuPanel);
    // The results have already raised the level, so 0 here can only mean the wrap after the last
    // board, never the first board.
    if (CurrentProfile && CurrentProfile->ClassicLevel == 0) {
        ShowMenuPanel(ClassicFinishedMenuPanel);
        return 0;
    }
    ResetLevelRun();
    ResetClassicState();
    if (SelectLevel(GameModeClassic) != 0) {
        // SelectLevel has named the missing board; the run cannot go on here.
        AddTimer(EnterMenuLater, 0.75f);
        LeaveGame();
        return 0;
    }
    // The same order as for a first deal: stones, then sprites, then the start that animates them.
    DealRandomStones(CurrentLevel, &BoardRandomSeed, 0);
    CreateBlockSprites();
    ShowLevelNumber();
    ChangeBackgroundScene(CurrentLevel->Background, CurrentLevel->Mask);
    // FinishClassicLevel stopped the sparks; unlike a first entry, this path does not go through
    // SetupClassicHud.
    StartEmiter(ContentId::HintMeterSparks);
    ShowEmiter(ContentId::HintMeterSparks, 1);
    StartClassicLevel();
    return 0;
}

int OnClassicFinishedOk() {
    if (Classic.ResultsTickTimer != NoId) RemoveTimer(Classic.ResultsTickTimer);
    Classic.ResultsTickTimer = NoId;
    HideMenuPanel(ClassicFinishedMenuPanel);
    AddTimer(EnterMenuLater, 0.75f);
    LeaveGame();
    return 0;
}

// Only the ways in are listed; the deal, the start of play, the results and the game over are
// reached from them, mostly by timers.
const LevelTypeEntry ClassicBoardType = {.Start = StartClassicBoard,
                                         .Leave = LeaveClassicBoard,
                                         .Update = UpdateClassicBoard,
                                         .HandleKey = HandleClassicBoardKey,
                                         .Pause = PauseClassicBoard,
                                         .Resume = ResumeClassicBoard,
                                         .Help = {.Opening = 9, .First = 9, .Last = 11},
                                         // The finished panel's OK goes before the pause panels' buttons.
                                         .KeyButton = ContentId::ClassicFinishedOkButton,
                                         .ResultsContinue = OnClassicResultsContinue};
