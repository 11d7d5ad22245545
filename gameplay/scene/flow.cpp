// The hidden-object scene's flow: the fresh start, the start under the chapter opening's speech, the resume
// of a scene left in the middle, pause and resume with the scene's clock, the per-frame step in its order,
// the keys, and the leave.
#include "gameplay/scene/scene.h"

#include "content/ids.h"
#include "engine/content/button.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "gameplay/hints/hints.h"
#include "platform/window.h"

#include <cstdio>

HiddenObjectState Scene = {{0, 0}, 0, NoId, {0, 1}, HintFillRate, 0, 0, NoId, 0};

const LevelTypeEntry HiddenObjectType = {.Start = StartHiddenObjectLevel,
                                         .StartUnderSpeech = StartHiddenObjectUnderSpeech,
                                         .BeginAfterSpeech = BeginHiddenObjectAfterSpeech,
                                         .Leave = LeaveHiddenObjectLevel,
                                         .Update = UpdateHiddenObjectLevel,
                                         .HandleKey = HandleHiddenObjectKey,
                                         .Pause = PauseHiddenObjectLevel,
                                         .Resume = ResumeHiddenObjectLevel,
                                         .Restart = RestartHiddenObjectLevel,
                                         // The story's pages, opened at the scenes' own.
                                         .Help = {.Opening = 7, .First = 0, .Last = 8},
                                         .ResultsContinue = OnSceneResultsContinue,
                                         .LeftByPauseSaysFirstLine = true};

namespace {

// Over a scene under the chapter opening's speech the narrator's balloon stands above the HUD's frame, so
// its lines lie over the picture and not over the list; it goes back to its own place when play begins or
// the scene is left. BalloonLift is how far it rises; Lifted says that it has.
constexpr float BalloonLift = 150;
bool BalloonLifted = false;

void LiftBalloon(bool lift) {
    if (lift == BalloonLifted) return;
    float transform[9];
    if (GetSpriteTransform(ContentId::NarratorBalloon, transform) != 0) return;
    transform[7] += lift ? -BalloonLift : BalloonLift;
    if (SetSpriteTransform(ContentId::NarratorBalloon, transform) == 0) BalloonLifted = lift;
}

int32_t HideOverlay(uint32_t) {
    ShowSprite(ContentId::BlackOverlay, 0);
    return 0;
}

int32_t BeginAfterTransition(uint32_t timer) {
    if (RunIsGone(timer)) return 0;
    ShowSprite(ContentId::BlackOverlay, 0);
    MenuButtonTakesInput(true);
    if (CurrentProfile && CurrentProfile->StoryFresh)
        StartHiddenObjectPlay();
    else
        ResumeSavedHiddenObjectLevel();
    return 0;
}

int32_t BeginPlayAfterSpeech(uint32_t timer) {
    if (RunIsGone(timer)) return 0;
    MenuButtonTakesInput(true);
    return StartHiddenObjectPlay();
}

int32_t FinishLeave(uint32_t) {
    HideHiddenObjectHud();
    ShowSprite(ContentId::BlackOverlay, 0);
    // A completed scene's copy goes; one left in the middle stays for its resume. The progression is named:
    // the leave has already forgotten which one was played.
    if (CurrentProfile && CurrentProfile->StorySaved == 0) DeleteLevelSave(GameModeStory);
    return 0;
}

int32_t SpriteExists(ResourceId sprite) {
    return GetSprite(sprite) ? 1 : 0;
}

// The per-run state a new start begins from.
void ResetSceneRun() {
    Scene.RunningFindAnimations = 0;
    Scene.DebugWinLevel = 0;
    Scene.Clicks = {0, 0};
}

} // namespace

int32_t ReportSceneContent(const Level* level) {
    const char* reason = CheckSceneContent(level, SpriteExists);
    if (!reason) return 0;
    fprintf(stderr, "quendril: the scene %s has bad content (%s); its things still count as found\n",
            level && level->Name ? level->Name : "(none)", reason);
    return -1;
}

// ---- Starts -------------------------------------------------------------------------------------------

int32_t StartHiddenObjectLevel() {
    ResetSceneRun();
    ReportSceneContent(CurrentLevel);
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeFromBlack, 0, 0);
    ShowHiddenObjectHud();
    MenuButtonTakesInput(false);
    ShowLevelNumber();
    UpdateScore(1);
    AddRunTimer(BeginAfterTransition, 0.75f);
    if (CurrentProfile && CurrentProfile->StoryFresh) PlaySceneHudPiecesIn();
    return 0;
}

int32_t StartHiddenObjectUnderSpeech() {
    ResetSceneRun();
    ReportSceneContent(CurrentLevel);
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::SpriteFadeOut, 0, 0);
    MenuButtonTakesInput(false);
    AddTimer(HideOverlay, 0.5f);
    ShowHiddenObjectHud();
    ShowSceneHudPieces(0);
    LiftBalloon(true);
    return 0;
}

int32_t BeginHiddenObjectAfterSpeech() {
    LiftBalloon(false);
    Scene.RunningFindAnimations = 0;
    MenuButtonTakesInput(false);
    ShowLevelNumber();
    UpdateScore(1);
    AddRunTimer(BeginPlayAfterSpeech, 0.75f);
    PlaySceneHudPiecesIn();
    return 0;
}

int32_t StartHiddenObjectPlay() {
    if (CurrentLevel) StartMusicDelayed(CurrentLevel->Music, 1, 0);
    ResetHiddenObjectCounters();
    Scene.Chain = {0, 1};
    if (CurrentProfile) {
        CurrentProfile->StoryFresh = 0;
        CurrentProfile->LevelStartTime = FrameTime;
    }
    PlayState = PlayPlaying;
    return 0;
}

int32_t ResumeSavedHiddenObjectLevel() {
    if (CurrentLevel) StartMusicDelayed(CurrentLevel->Music, 1, 0);
    ResumeGame();
    PlayState = PlayPlaying;
    return 0;
}

int32_t ResetHiddenObjectCounters() {
    if (!CurrentProfile) return -1;
    CurrentProfile->Hits = 0;
    CurrentProfile->Misses = 0;
    CurrentProfile->HintUsed = 0;
    CurrentProfile->BestCombo = 0;
    CurrentProfile->LevelScore = 0;
    return 0;
}

// ---- Pause, resume, restart, leave --------------------------------------------------------------------

int32_t PauseHiddenObjectLevel(int32_t) {
    if (CurrentProfile) CurrentProfile->PauseStartTime = FrameTime;
    PlayState = PlayPaused;
    return 0;
}

int32_t ResumeHiddenObjectLevel(int32_t) {
    // A pause breaks the find chain.
    Scene.Chain = {0, 1};
    if (CurrentProfile) CurrentProfile->LevelStartTime += FrameTime - CurrentProfile->PauseStartTime;
    PlayState = PlayPlaying;
    return 0;
}

int32_t RestartHiddenObjectLevel() {
    PlayState = PlayPlaying;
    return 0;
}

int32_t EndHiddenObjectLevel() {
    for (int32_t arrow = 0; arrow < 3; ++arrow) HideHintArrow(arrow);
    StopMusic();
    if (CurrentProfile) CurrentProfile->PauseStartTime = FrameTime;
    PlayState = PlayTransition;
    return 0;
}

int32_t LeaveHiddenObjectLevel() {
    LiftBalloon(false);
    HideButton(ContentId::InGameMenuButton);
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeToBlack, 0, 0);
    AddTimer(FinishLeave, 0.75f);
    return 0;
}

// ---- Per frame and keys -------------------------------------------------------------------------------

int32_t CheckHiddenObjectHints() {
    if (!CurrentProfile) return 0;
    if (CurrentProfile->StoryLevel == 0) TryStartSceneHint(SceneHintList, 0.75f);
    if (CurrentProfile->StoryLevel == 4) TryStartSceneHint(SceneHintNewList, 0.75f);
    return 0;
}

int32_t UpdateHiddenObjectLevel() {
    UpdateScore(0);
    UpdateHintMeter();
    if (PlayState == PlayPaused) UpdateButtons();
    if (PlayState == PlayPlaying) {
        CheckHiddenObjectHints();
        HandleHiddenObjectClick();
        CheckHiddenObjectDone();
        UpdateButtons();
    }
    return 0;
}

int32_t HandleHiddenObjectKey(uint32_t key, int32_t released) {
    // Enter, Escape and F1 are the game's shared keys; the scene adds its debug win.
    if (PlayState != PlayPlaying || released) return 0;
    if (key == VK_F11 && CurrentProfile && CurrentProfile->DebugKeys) Scene.DebugWinLevel = 1;
    return 0;
}
