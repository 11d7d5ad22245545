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

#include <cstdio>

namespace {

constexpr float CelebrationTime = 2.5f, BannerTime = 2.35f;
constexpr int32_t ResultsTicks = 6;

struct ResultsRow {
    ResourceId Label, Image;
};
constexpr ResultsRow Rows[6] = {
    {ContentId::ResultsAccuracyLabel, ContentId::ResultsLine1},
    {ContentId::ResultsTimeLabel, ContentId::ResultsLine2},
    {ContentId::ResultsBestComboLabel, ContentId::ResultsLine3},
    {ContentId::ResultsSceneBonusLabel, ContentId::ResultsLine4},
    {ContentId::ResultsLevelScoreLabel, ContentId::ResultsLine5},
    {ContentId::ResultsTotalLabel, ContentId::ResultsLine6},
};

// The results' steps look only at the run's generation, not at whether a level is loaded.
bool ResultsRunIsGone(uint32_t timer) {
    return uint32_t(TimerWord(timer)) != LevelGeneration;
}

void Widen(const char* text, char16_t* out) {
    while ((*out++ = char16_t(*text++))) {
    }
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
    for (const ResultsRow& row : Rows)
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
    TextFormatting format{.Size = 22,
                          .Color = 0xffffe946,
                          .X = -258,
                          .Y = -258,
                          .Width = 512,
                          .Height = 512,
                          .Flags = 5,
                          .Tracking = 0,
                          .Leading = 0};
    for (int i = 0; i < 6; ++i) {
        if (const char16_t* label = GetText(Rows[i].Label)) {
            format.Flags = 5;
            LayoutText(ContentId::MenuFont, Rows[i].Image, label, &format);
        }
        char16_t value[32];
        Widen(values[i], value);
        format.Flags = 10;
        LayoutText(ContentId::MenuFont, Rows[i].Image, value, &format);
    }
    if (p.StoryLevel >= 0 && p.StoryLevel < StoryCaptionCount)
        if (const char16_t* caption = GetText(StoryCaptionIds[p.StoryLevel])) {
            TextFormatting captionFormat = format;
            captionFormat.Size = 16;
            captionFormat.Color = 0xffffffff;
            captionFormat.Flags = 0xd0;
            LayoutText(ContentId::MenuFont, ContentId::ResultsCaption, caption, &captionFormat);
        }
    ShowPanel(ContentId::ResultsPanel);
    ShowButton(ContentId::ResultsContinueButton, -0.9f);
    for (uint32_t layer = 0; layer < 6; ++layer)
        PlayLayerAnimation(ContentId::ResultsPanel, layer, ContentId::ResultsLineIn,
                           -4.6f + 0.2f * float(layer), 0);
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
