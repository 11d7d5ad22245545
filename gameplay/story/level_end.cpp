// The story board's end: the low-time warning and the time-out, the win with its time bonus, the board's
// closing animation, a life lost with the level-failed panel or the game over with its step back to the
// chapter's start, the results panel with its ticks, and the goal icons' flourish and completion.
#include "gameplay/story/level_end.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/text_format_image.h"
#include "engine/core/base.h"
#include "engine/scene/font.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/story_map.h"
#include "gameplay/catalog/story_captions.h"
#include "gameplay/effects/effects.h"
#include "gameplay/hints/hints.h"
#include "gameplay/level/results_panel.h"
#include "gameplay/story/hud.h"
#include "gameplay/story/story.h"

#include <cmath>
#include <cstdio>

int32_t SecondsLeft = 0;
uint32_t ResultsTickTimer = NoId;

namespace {

constexpr float BannerTime = 2.35f, MapDelay = 0.75f;
constexpr int32_t ResultsTicks = 6;

// The goal icons by stone code; BLACK has none.
constexpr ResourceId GoalIcons[8] = {
    ContentId::GoalIconBlue,    ContentId::GoalIconCyan, ContentId::GoalIconGray,   ContentId::GoalIconGreen,
    ContentId::GoalIconMagenta, ContentId::GoalIconRed,  ContentId::GoalIconYellow, NoId};
// Every goal icon ends shown at the end of a level, in this order.
constexpr int32_t GoalIconOrder[7] = {StoneGreen, StoneMagenta, StoneCyan, StoneRed,
                                      StoneGray,  StoneYellow,  StoneBlue};

constexpr PanelButton LevelFailedButtons[] = {{ContentId::FailedRetryButton, -0.9f},
                                              {ContentId::FailedQuitButton, -0.9f}};

// The six lines of the results panel.
constexpr ResultsPanelLine ResultsLines[6] = {
    {ContentId::ResultsLine1, ContentId::ResultsStonesLabel},
    {ContentId::ResultsLine2, ContentId::ResultsTimeLabel},
    {ContentId::ResultsLine3, ContentId::ResultsBestComboLabel},
    {ContentId::ResultsLine4, ContentId::ResultsBonusLabel},
    {ContentId::ResultsLine5, ContentId::ResultsLevelScoreLabel},
    {ContentId::ResultsLine6, ContentId::ResultsTotalLabel},
};
bool HasTime(float time) {
    return std::isfinite(time) && time > 0;
}

void ShowBanner(ResourceId banner, ResourceId animation, ResourceId sound) {
    ShowSprite(banner, 1);
    PlaySpriteAnimation(banner, animation, 0, 0);
    PlaySound(sound, 0, 0, SoundEffects);
}

ResourceId GoalIcon(int32_t colour) {
    return IsColourStone(colour) ? GoalIcons[colour] : NoId;
}

// The colour has no goal or its count has reached it.
bool GoalMet(int32_t colour) {
    return !CurrentLevel || !CurrentProfile ||
           CurrentProfile->ColorStones[colour] >= CurrentLevel->ColorsGoal[colour];
}

// What a won level gives whether or not its results can be shown: the level score into the story score,
// the next step, the classic game from the third chapter on, and the result the narrator answers.
void CreditWin() {
    Profile* p = CurrentProfile;
    if (!p) return;
    p->StoryScore = AddScore(p->StoryScore, p->LevelScore);
    p->LevelScore = 0;
    p->StoryLevel += 1;
    if (p->StoryLevel >= ClassicOpensAtStep) p->ClassicUnlocked = 1;
    LastLevelResult = LevelResultPercent(SecondsLeft, CurrentLevel ? CurrentLevel->Time : 0);
}

int32_t ReturnToMapAfterResults(uint32_t) {
    return ReturnToStoryMap(MapBoardDone);
}

int32_t ReturnToMapAfterQuit(uint32_t) {
    return ReturnToStoryMap(MapLevelQuit);
}

// Leaves the level for the map: the map's own timer is added first, so it fires just before the leave's
// clean-up and the narrator still sees the type of the level left.
void LeaveForMap(TimerCallback toMap) {
    AddTimer(toMap, MapDelay);
    LeaveGame();
}

} // namespace

const MenuPanel LevelFailedMenuPanel = {ContentId::LevelFailedPanel, LevelFailedButtons, 2};

// ---- Arithmetic ---------------------------------------------------------------------------------------

float TimeLeftFraction(float time, double startTime, double now) {
    if (!HasTime(time)) return 0;
    double fraction = (startTime + time - now) / time;
    if (!(fraction > 0)) return 0;
    return fraction > 1 ? 1.0f : float(fraction);
}

int32_t ResultsTimeUsed(float time, int32_t secondsLeft, double extraTime) {
    if (!HasTime(time)) return 0;
    int32_t used = RoundToInt(double(time) - secondsLeft + extraTime);
    return used < 0 ? 0 : used;
}

void FormatResultsTime(int32_t seconds, char* text) {
    if (seconds < 0) seconds = 0;
    snprintf(text, 16, "%02d:%02d", int(seconds / 60 % 100), int(seconds % 60));
}

int32_t LevelResultPercent(int32_t secondsLeft, float time) {
    if (!HasTime(time) || secondsLeft <= 0) return 0;
    return RoundToInt(double(secondsLeft) / time * 100);
}

// ---- The low-time warning and the time-out ------------------------------------------------------------

int32_t PlayLowTimeWarning() {
    return PlaySound(ContentId::LowTimeWarningLoop, 1, 1, SoundEffects);
}

int32_t StopLowTimeWarning() {
    return StopSound(ContentId::LowTimeWarningLoop, 1);
}

int32_t CheckTimeOut() {
    if (PlayState != PlayPlaying || !CurrentProfile || !CurrentLevel) return 0;
    double limit = CurrentProfile->LevelStartTime + CurrentLevel->Time;
    if (!Story.LowTimeWarning && FrameTime + 30 >= limit) {
        Story.LowTimeWarning = 1;
        PlayLowTimeWarning();
    }
    if (FrameTime < limit) return 0;
    // Stones still falling or breaking finish first; the level ends on a settled board.
    if (BoardHasBusyOrMarked(CurrentLevel)) return 0;
    EndStoryBoard(1);
    ShowBanner(ContentId::TimeUpBanner, ContentId::TimeUpBannerShow, ContentId::TimeUpSound);
    MenuButtonTakesInput(false);
    AddTimer(FailStoryLevel, BannerTime);
    return 0;
}

int32_t FailStoryLevel(uint32_t) {
    ShowSprite(ContentId::TimeUpBanner, 0);
    Profile* p = CurrentProfile;
    if (!p) return -1;
    DeleteLevelSave(GameModeStory);
    ResetLevelCounters();
    p->StoryFresh = 1;
    p->Lives -= 1;
    UpdateLives(0);
    if (p->Lives > 0) {
        SaveProfilesSnapshot();
        ShowMenuPanel(LevelFailedMenuPanel);
        PlayState = PlayPaused;
        return 0;
    }
    // Game over: the run's score goes into the high scores, and the story starts its chapter again.
    if (GameEntries.InsertStoryHighScore && GameEntries.InsertStoryHighScore() != 0) SaveScoresFile();
    p->Lives = 3;
    p->LevelScore = 0;
    p->StoryScore = 0;
    p->StoryLevel -= p->StoryLevel % StoryChapterSteps;
    for (int32_t& count : p->Tools) count = 0;
    SaveProfilesSnapshot();
    ShowBanner(ContentId::GameOverBanner, ContentId::GameOverBannerShow, ContentId::GameOverSound);
    AddTimer(LeaveAfterGameOver, BannerTime);
    return 0;
}

int32_t LeaveAfterGameOver(uint32_t) {
    ShowSprite(ContentId::GameOverBanner, 0);
    LeaveForMap(ReturnAfterGameOver);
    return 0;
}

int32_t ReturnAfterGameOver(uint32_t) {
    return ReturnToStoryMap(MapGameOver);
}

// ---- The win ------------------------------------------------------------------------------------------

int32_t CheckStoryLevelWon() {
    if (PlayState != PlayPlaying || !CurrentProfile || !CurrentLevel || !HasBoardCells(CurrentLevel))
        return 0;
    Profile* p = CurrentProfile;
    Level* level = CurrentLevel;
    if (!Story.DebugWinLevel) {
        if (!(level->Flags & LevelStoryBoard)) return 0;
        for (int32_t c = 0; c < 7; ++c)
            if (p->ColorStones[c] != level->ColorsGoal[c]) return 0;
        if (CountBreakableTiles(level) != 0) return 0;
    }
    // Won, but the board settles before the level ends; meanwhile neither moves nor time are tested.
    if (BoardHasBusyOrMarked(level)) return 1;
    if (!Story.DebugWinLevel) {
        SpawnChapterItem();
        // The chapter's item is dealt and collected first, with the clock running on.
        int32_t n = level->Width * level->Height;
        for (int32_t i = 0; i < n; ++i) {
            const Block& b = level->Blocks[i];
            if ((b.Flags & BlockPlayable) && ((b.Flags & BlockItemSpawn) || b.Stone >= StoneFirstItem))
                return 0;
        }
    }
    Story.DebugWinLevel = 0;
    SecondsLeft = SecondsLeftOf(level->Time, FrameTime - p->LevelStartTime);
    int32_t bonus = 10 * SecondsLeft;
    p->StoryScore = AddScore(p->StoryScore, bonus);
    float fraction = TimeLeftFraction(level->Time, p->LevelStartTime, FrameTime);
    if (bonus != 0) ShowScorePopup(-433, 200, bonus, fraction, 1);
    EndStoryBoard(0);
    ShowBanner(ContentId::LevelCompleteBanner, ContentId::LevelCompleteBannerShow,
               ContentId::LevelCompleteSound);
    MenuButtonTakesInput(false);
    AddTimer(FinishStoryLevel, BannerTime);
    return 1;
}

int32_t EndStoryBoard(int32_t timeOut) {
    for (int32_t arrow = 0; arrow < 3; ++arrow) HideHintArrow(arrow);
    StopMusic();
    if (Story.LowTimeWarning) {
        StopLowTimeWarning();
        Story.LowTimeWarning = 0;
    }
    SelectCell(-1);
    float fraction = CurrentProfile && CurrentLevel
                         ? TimeLeftFraction(CurrentLevel->Time, CurrentProfile->LevelStartTime, FrameTime)
                         : 0;
    if (CurrentLevel && HasBoardCells(CurrentLevel))
        for (int32_t y = 0; y < CurrentLevel->Height; ++y)
            for (int32_t x = 0; x < CurrentLevel->Width; ++x) {
                Block* b = BoardCell(CurrentLevel, x, y);
                if (b->SpriteId == NoId) continue;
                PlayLayerAnimation(b->SpriteId, FrameLayer, ContentId::CellFrameOut, 0, 0);
                PlayLayerAnimation(b->SpriteId, TileLayer, ContentId::CellTileOut, 0, 0);
                if (!(b->Flags & BlockPlayable) || (b->Flags & BlockEmpty)) continue;
                if (!(b->Flags & BlockMarked))
                    PlayLayerAnimation(b->SpriteId, StoneLayer, ContentId::StoneEndOut, float(x) * 0.05f, 0);
                if (b->Attribute != 0)
                    PlayLayerAnimation(b->SpriteId, AttributeLayer, ContentId::CellAttributeOut, 0, 0);
                StopAllLayerAnimations(b->SpriteId, OverlayLayer);
                SetLayerImage(b->SpriteId, OverlayLayer, NoId);
            }
    // A won board has met every goal; a board out of time shows only the goals it met, so the level-failed
    // panel does not read as all done.
    for (int32_t colour : GoalIconOrder)
        if (!timeOut || GoalMet(colour)) CompleteGoalIcon(colour, 0);
    ResetIdleTimer();
    PlayState = PlayTransition;
    if (timeOut) {
        if (TimeBarAnimation != NoId) PauseSpriteAnimation(ContentId::TimeBar, TimeBarAnimation);
    } else {
        // The bar runs down from where it stands and is empty when the bonus shows.
        if (TimeBarAnimation != NoId) StopSpriteAnimation(ContentId::TimeBar, TimeBarAnimation);
        TimeBarAnimation = NoId;
        PlaySpriteAnimation(ContentId::TimeBar, ContentId::TimeBarDrain, fraction - 1, 0);
    }
    return 0;
}

int32_t FinishStoryLevel(uint32_t) {
    ShowSprite(ContentId::LevelCompleteBanner, 0);
    bool shown = ShowStoryResults() == 1;
    // Without its panel the win still counts, and the player goes on to the map as Continue would take them.
    if (!shown) CreditWin();
    DeleteLevelSave(GameModeStory);
    ResetLevelCounters();
    if (CurrentProfile) CurrentProfile->StoryFresh = 1;
    SaveProfilesSnapshot();
    PlayState = PlayPaused;
    if (!shown) LeaveForMap(ReturnToMapAfterResults);
    return 0;
}

// ---- The results panel --------------------------------------------------------------------------------

int32_t ShowStoryResults() {
    Profile* p = CurrentProfile;
    if (!p) return -1;
    for (const ResultsPanelLine& line : ResultsLines)
        if (EmptyTextImage(line.Image) != 0) return -1;
    if (EmptyTextImage(ContentId::ResultsCaption) != 0) return -1;
    float time = CurrentLevel ? CurrentLevel->Time : 0;
    char values[6][32];
    snprintf(values[0], 32, "%d", int(p->LevelStones));
    FormatResultsTime(ResultsTimeUsed(time, SecondsLeft, p->ExtraTime), values[1]);
    snprintf(values[2], 32, "%d", int(p->BestCombo));
    snprintf(values[3], 32, "%d", int(10 * SecondsLeft));
    snprintf(values[4], 32, "%d", int(p->LevelScore));
    snprintf(values[5], 32, "%lld", (long long)(int64_t(p->StoryScore) + p->LevelScore));
    const char* lines[6] = {values[0], values[1], values[2], values[3], values[4], values[5]};
    LayOutResultsLines(ResultsLines, lines, 6);
    int32_t step = p->StoryLevel;
    if (step >= 0 && step < StoryCaptionCount) LayOutResultsCaption(GetText(StoryCaptionIds[step]));
    ShowMenuPanel(ResultsMenuPanel);
    constexpr uint32_t layers[6] = {0, 1, 2, 3, 4, 5};
    PlayResultsLinesIn(layers, 6);
    ResultsTickTimer = AddTimerWithWord(PlayResultsTick, 0.5f, ResultsTicks);
    CreditWin();
    return 1;
}

int32_t PlayResultsTick(uint32_t timer) {
    int32_t left = int32_t(TimerWord(timer)) - 1;
    PlaySound(ContentId::ResultsTick, 0, 0, SoundEffects);
    ResultsTickTimer = left > 0 ? AddTimerWithWord(PlayResultsTick, 0.2f, uintptr_t(left)) : NoId;
    return 0;
}

// ---- Goal icons ---------------------------------------------------------------------------------------

int32_t AnimateGoalIcon(int32_t colour, float delay) {
    return AnimateGoalIconSprite(GoalIcon(colour), delay);
}

int32_t CompleteGoalIcon(int32_t colour, float delay) {
    return CompleteGoalIconSprite(GoalIcon(colour), delay);
}

// ---- The panels' buttons ------------------------------------------------------------------------------

int OnLevelFailedRetry() {
    HideMenuPanel(LevelFailedMenuPanel);
    // The same level dealt afresh; a level whose copy cannot be made leaves for the map as a quit does.
    if (SelectLevel(GameModeStory) != 0) {
        LeaveForMap(ReturnToMapAfterQuit);
        return 0;
    }
    ResetLevelRun();
    DealRandomStones(0);
    CreateBlockSprites();
    StartStoryLevel(0);
    return 0;
}

int OnLevelFailedQuit() {
    HideMenuPanel(LevelFailedMenuPanel);
    LeaveForMap(ReturnToMapAfterQuit);
    return 0;
}

int OnStoryResultsContinue() {
    RemoveTimer(ResultsTickTimer);
    ResultsTickTimer = NoId;
    HideMenuPanel(ResultsMenuPanel);
    LeaveForMap(ReturnToMapAfterResults);
    return 0;
}
