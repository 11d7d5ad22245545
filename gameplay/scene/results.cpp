// The end of a hidden-object scene: completion once everything is found and every flight has reached the
// list, the celebration on the chapter picture at a chapter's opening scene, the level-complete banner, the
// results panel with its ticking lines, and the Continue back to the map.
#include "gameplay/scene/scene.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/text_format_image.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "frontend/screens/story_map.h"
#include "gameplay/catalog/story_captions.h"
#include "gameplay/level/results_panel.h"

#include <cstdio>

namespace {

constexpr float CelebrationTime = 2.5f, BannerTime = 2.35f;
constexpr int32_t ResultsTicks = 6;

constexpr ResultsPanelLine Rows[6] = {
    {ContentId::ResultsLine1, ContentId::ResultsAccuracyLabel},
    {ContentId::ResultsLine2, ContentId::ResultsTimeLabel},
    {ContentId::ResultsLine3, ContentId::ResultsBestComboLabel},
    {ContentId::ResultsLine4, ContentId::ResultsSceneBonusLabel},
    {ContentId::ResultsLine5, ContentId::ResultsLevelScoreLabel},
    {ContentId::ResultsLine6, ContentId::ResultsTotalLabel},
};

// The results' steps look only at the run's generation, not at whether a level is loaded.
bool ResultsRunIsGone(uint32_t timer) {
    return uint32_t(TimerWord(timer)) != LevelGeneration;
}

int32_t ShowResultsAfterBanner(uint32_t timer) {
    if (ResultsRunIsGone(timer)) return 0;
    StopEmiter(ContentId::SceneCelebration);
    ShowEmiter(ContentId::SceneCelebration, 0);
    ShowSprite(ContentId::LevelCompleteBanner, 0);
    ShowHiddenObjectResults();
    ResetHiddenObjectCounters();
    if (CurrentProfile) {
        CurrentProfile->StoryFresh = 1;
        CurrentProfile->StorySaved = 0;
    }
    SaveProfilesSnapshot();
    PlayState = PlayPaused;
    return 0;
}

int32_t ShowCompleteBanner(uint32_t timer) {
    if (ResultsRunIsGone(timer)) return 0;
    SetLayerImage(ContentId::ChapterSprite, 0, NoId);
    ShowSprite(ContentId::LevelCompleteBanner, 1);
    PlaySpriteAnimation(ContentId::LevelCompleteBanner, ContentId::LevelCompleteBannerShow, 0, 0);
    PlaySound(ContentId::LevelCompleteSound, 0, 0, SoundEffects);
    SetButtonFlags(ContentId::InGameMenuButton, ButtonShown);
    AddRunTimer(ShowResultsAfterBanner, BannerTime);
    return 0;
}

int32_t PlayResultsTick(uint32_t timer) {
    Scene.ResultsTickTimer = NoId;
    if (ResultsRunIsGone(timer)) return 0;
    PlaySoundDelayed(ContentId::ResultsTick, SoundEffects, 0, 0);
    if (--Scene.ResultsTicksLeft > 0) Scene.ResultsTickTimer = AddRunTimer(PlayResultsTick, 0.2f);
    return 0;
}

int32_t ReturnToMapAfterScene(uint32_t) {
    ReturnToStoryMap(MapSceneDone);
    return 0;
}

} // namespace

int32_t CheckHiddenObjectDone() {
    if (!Scene.DebugWinLevel) {
        if (!CurrentLevel) return -1;
        if (!(CurrentLevel->Flags & LevelHiddenObject)) return 0;
        for (uint32_t i = 0; CurrentLevel->Objects && i < CurrentLevel->ObjectCount; ++i) {
            const Object& object = CurrentLevel->Objects[i];
            if ((object.Flags & ObjectActive) && !(object.Flags & ObjectFound)) return 0;
        }
    }
    // The debug win waits for the flights with everything else.
    if (Scene.RunningFindAnimations != 0) return 1;
    Scene.DebugWinLevel = 0;
    EndHiddenObjectLevel();
    PlayState = PlayPaused;
    if (IsSpriteVisible(ContentId::ChapterSprite) == 1) {
        StartEmiter(ContentId::SceneCelebration);
        ShowEmiter(ContentId::SceneCelebration, 1);
        PlayLayerAnimation(ContentId::ChapterSprite, 0, ContentId::ChapterCelebration, 0, 0);
        PlaySound(ContentId::SceneRewardSound, 0, 0, SoundEffects);
        AddRunTimer(ShowCompleteBanner, CelebrationTime);
    } else {
        AddRunTimer(ShowCompleteBanner, 0);
    }
    return 1;
}

int32_t ShowHiddenObjectResults() {
    if (!CurrentProfile) return -1;
    Profile& p = *CurrentProfile;
    // A line whose image is missing is left out; the panel, its Continue and the story's step still come,
    // so a scene never ends without a way back to the map.
    int32_t result = 1;
    for (const ResultsPanelLine& row : Rows)
        if (EmptyTextImage(row.Image) != 0) result = -1;
    EmptyTextImage(ContentId::ResultsCaption);
    int32_t bonus = SceneBonus(p.HintUsed);
    p.StoryScore = AddScore(p.StoryScore, bonus);
    int32_t seconds = SceneSeconds(p.LevelStartTime, p.PauseStartTime);
    char values[6][32];
    snprintf(values[0], 32, "%d%%", int(SceneAccuracy(p.Hits, p.Misses)));
    snprintf(values[1], 32, "%02d:%02d", int(seconds / 60), int(seconds % 60));
    snprintf(values[2], 32, "%d", int(p.BestCombo));
    snprintf(values[3], 32, "%d", int(bonus));
    snprintf(values[4], 32, "%d", int(p.LevelScore));
    snprintf(values[5], 32, "%d", int(p.StoryScore + p.LevelScore));
    const char* lines[6] = {values[0], values[1], values[2], values[3], values[4], values[5]};
    LayOutResultsLines(Rows, lines, 6);
    if (p.StoryLevel >= 0 && p.StoryLevel < StoryCaptionCount)
        LayOutResultsCaption(GetText(StoryCaptionIds[p.StoryLevel]));
    ShowPanel(ContentId::ResultsPanel);
    ShowButton(ContentId::ResultsContinueButton, -0.9f);
    constexpr uint32_t layers[6] = {0, 1, 2, 3, 4, 5};
    PlayResultsLinesIn(layers, 6);
    Scene.ResultsTicksLeft = ResultsTicks;
    if (Scene.ResultsTickTimer != NoId) RemoveTimer(Scene.ResultsTickTimer);
    Scene.ResultsTickTimer = AddRunTimer(PlayResultsTick, 0.5f);
    p.StoryScore = AddScore(p.StoryScore, p.LevelScore);
    p.LevelScore = 0;
    if (p.StoryLevel < LastStoryLevel) p.StoryLevel += 1;
    return result;
}

int OnSceneResultsContinue() {
    if (Scene.ResultsTickTimer != NoId) RemoveTimer(Scene.ResultsTickTimer);
    Scene.ResultsTickTimer = NoId;
    HidePanel(ContentId::ResultsPanel);
    HideButton(ContentId::ResultsContinueButton);
    // Added before the leave, so it fires while the level type is still the scene's.
    AddTimer(ReturnToMapAfterScene, 0.75f);
    LeaveGame();
    return 0;
}
