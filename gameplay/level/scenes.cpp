// The chapter scenes behind a level, with their mask textures, and the level's music and ambience.
#include "gameplay/level/game.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/render/pass.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"

namespace {

// A chapter scene: the picture it puts on the chapter sprite, its Pass, and the three textures that Pass
// takes in its first slot by the level's Mask (0 a story board, 1 a classic board, any other a scene).
struct SceneLook {
    // Scene is the key FindSceneLook searches by; the other two ids are what ShowBackgroundScene
    // applies for it.
    ResourceId Scene, Picture, Pass;
    ResourceId Masks[3];
};
constexpr SceneLook SceneLooks[] = {
    {ContentId::Scene1,
     ContentId::ChapterPicture1,
     ContentId::ScenePass1,
     {ContentId::SceneMaskBoard1, ContentId::SceneMaskClassic1, ContentId::SceneMaskScene1}},
    {ContentId::Scene2,
     ContentId::ChapterPicture2,
     ContentId::ScenePass2,
     {ContentId::SceneMaskBoard2, ContentId::SceneMaskClassic2, ContentId::SceneMaskScene2}},
    {ContentId::Scene3,
     ContentId::ChapterPicture3,
     ContentId::ScenePass3,
     {ContentId::SceneMaskBoard3, ContentId::SceneMaskClassic3, ContentId::SceneMaskScene3}},
    {ContentId::Scene4,
     ContentId::ChapterPicture4,
     ContentId::ScenePass4,
     {ContentId::SceneMaskBoard4, ContentId::SceneMaskClassic4, ContentId::SceneMaskScene4}},
    {ContentId::Scene5,
     ContentId::ChapterPicture5,
     ContentId::ScenePass5,
     {ContentId::SceneMaskBoard5, ContentId::SceneMaskClassic5, ContentId::SceneMaskScene5}},
    {ContentId::Scene6,
     ContentId::ChapterPicture6,
     ContentId::ScenePass6,
     {ContentId::SceneMaskBoard6, ContentId::SceneMaskClassic6, ContentId::SceneMaskScene6}},
};
// The fourth scene lives: three emiters and a glow on its own picture.
constexpr ResourceId LivingScene = ContentId::Scene4;
// These run only while their scene is shown: ShowBackgroundScene resumes and shows them, HideScene
// pauses and hides them.
constexpr ResourceId LivingSceneEmiters[3] = {ContentId::Scene4Emiter1, ContentId::Scene4Emiter2,
                                              ContentId::Scene4Emiter3};

// Gives null for a scene without a row in the table, which ShowBackgroundScene reports as -1.
const SceneLook* FindSceneLook(ResourceId scene) {
    for (const SceneLook& look : SceneLooks)
        if (look.Scene == scene) return &look;
    return nullptr;
}

// Hides a scene as the leave does, without forgetting which scene is current.
void HideScene(ResourceId scene) {
    ShowSprite(scene, 0);
    if (scene == LivingScene) {
        StopAllLayerAnimations(scene, 0);
        for (ResourceId emiter : LivingSceneEmiters) {
            PauseEmiter(emiter);
            ShowEmiter(emiter, 0);
        }
    }
    // The chapter sprite and the celebration emiter are shared by the scenes, so they are put away
    // whichever scene is leaving.
    ShowSprite(ContentId::ChapterSprite, 0);
    StopEmiter(ContentId::SceneCelebration);
    ShowEmiter(ContentId::SceneCelebration, 0);
}

// The timer's word carries the scene that was left, because CurrentBackgroundScene already names
// the new one when this runs.
int32_t HidePreviousScene(uint32_t timer) {
    ResourceId next = CurrentBackgroundScene;
    HideScene(ResourceId(TimerWord(timer)));
    CurrentBackgroundScene = next;
    return 0;
}

int32_t PlayPendingMusic(uint32_t timer) {
    // Music that is still current wins: the waiting piece is not started over it.
    if (CurrentMusic != NoId) return 0;
    PendingMusicTimer = NoId;
    CurrentMusic = ResourceId(TimerWord(timer));
    PlaySound(CurrentMusic, 1, PendingMusicFade, SoundMusic);
    return 0;
}

int32_t ClearCurrentMusic(uint32_t) {
    CurrentMusic = NoId;
    return 0;
}

} // namespace

// The scene becomes current and visible before its look is searched for, so after a -1 it is still
// the one HideBackgroundScene will hide.
int32_t ShowBackgroundScene(ResourceId scene, uint32_t variant) {
    CurrentBackgroundScene = scene;
    ShowSprite(scene, 1);
    const SceneLook* look = FindSceneLook(scene);
    if (!look) return -1;
    SetLayerImage(ContentId::ChapterSprite, 0, look->Picture);
    // Any variant above 1 takes the last mask, so the index stays inside the three: 0 gives 0, 1
    // gives 1, 5 gives 2.
    ResourceId mask = look->Masks[variant == 0 ? 0 : variant == 1 ? 1 : 2];
    if (scene == LivingScene) {
        for (ResourceId emiter : LivingSceneEmiters) {
            ResumeEmiter(emiter);
            ShowEmiter(emiter, 1);
        }
        // On a story board the living scene's layer is set to black and its glow stopped; the
        // other variants play the glow.
        if (variant == 0) {
            const float black[4] = {0, 0, 0, 1};
            SetLayerColor(scene, 0, black);
            StopAllLayerAnimations(scene, 0);
        } else {
            PlayLayerAnimation(scene, 0, ContentId::Scene4Glow, 0, 0);
        }
    }
    // True for the first level of each chapter, StoryLevel 0, 14, 28 and so on; only there does
    // the chapter picture appear.
    if (GameMode == GameModeStory && CurrentProfile && CurrentProfile->StoryLevel % 14 == 0)
        ShowSprite(ContentId::ChapterSprite, 1);
    RegistryEntry<Pass>* pass = FindPass(look->Pass);
    if (!pass) return -1;
    // The mask is written into the scene's Pass itself, so it stays there until the scene is next
    // shown.
    pass->Rec->Textures[0] = mask;
    return 0;
}

int32_t HideBackgroundScene() {
    HideScene(CurrentBackgroundScene);
    CurrentBackgroundScene = NoId;
    return 0;
}

int32_t ChangeBackgroundScene(ResourceId scene, uint32_t variant) {
    ResourceId old = CurrentBackgroundScene;
    // The same scene is hidden and shown again without a fade; the delayed hide used below would
    // otherwise take away the scene just shown.
    if (scene == old) {
        HideBackgroundScene();
        return ShowBackgroundScene(scene, variant);
    }
    // The old scene stays up for half a second under its fade while the new one fades in.
    AddTimerWithWord(HidePreviousScene, 0.5f, old);
    PlaySpriteAnimation(old, ContentId::SpriteFadeOut, 0, 0);
    int32_t result = ShowBackgroundScene(scene, variant);
    PlaySpriteAnimation(scene, ContentId::QuickFadeIn, 0, 0);
    return result;
}

// The timer's one word is taken by the sound, so the fade waits in PendingMusicFade until
// PlayPendingMusic reads it.
int32_t StartMusicDelayed(ResourceId sound, uint32_t fade, float delay) {
    PendingMusicTimer = AddTimerWithWord(PlayPendingMusic, delay, sound);
    PendingMusicFade = fade;
    return PendingMusicTimer == NoId ? -1 : 0;
}

// Cancels a waiting start first, so it cannot begin after the stop. CurrentMusic stays set for
// another 0.5 s, and PlayPendingMusic starts nothing in that time, so the delay of the next piece
// has to outlast it.
int32_t StopMusic() {
    if (PendingMusicTimer != NoId) RemoveTimer(PendingMusicTimer);
    PendingMusicTimer = NoId;
    if (CurrentMusic != NoId) StopSound(CurrentMusic, 1);
    AddTimer(ClearCurrentMusic, 0.5f);
    return 0;
}

// One ambience at a time: while one is current a further call changes nothing, even for another
// sound, and still returns 0.
int32_t StartAmbient(ResourceId sound, uint32_t fade) {
    if (CurrentAmbientSound != NoId) return 0;
    CurrentAmbientSound = sound;
    PlaySound(sound, 1, fade, SoundEffects);
    return 0;
}

int32_t StopAmbient() {
    if (CurrentAmbientSound != NoId) StopSound(CurrentAmbientSound, 1);
    // Unlike the music, the ambience is forgotten at once, so StartAmbient can follow directly.
    CurrentAmbientSound = NoId;
    return 0;
}
