// The intro's script: the frame (music, opening fade, Skip, curtain), the 38 steps of its ten scenes, its end
// with the fade to black from wherever the opening fade stands, and the tear-down before the main loading.
#include "frontend/screens/intro.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/speech.h"
#include "engine/package/package.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "frontend/screens/boot.h"
#include "frontend/screens/menu.h"
#include "frontend/screens/story_map.h"
#include "frontend/shell/main_window.h"
#include "frontend/shell/shell.h"

#include <initializer_list>

using namespace ContentId;

int32_t IntroRunning = 0;
uint32_t IntroStepTimer = NoId;
uint32_t IntroStartTimer = NoId;

namespace {

constexpr float OpeningFade = 0.75f;
constexpr float CurtainHold = 0.5f; // from the curtain's close to the next scene
constexpr uint32_t TrailLayers = 33;
constexpr float TrailLightGap = 0.05f;

// Every picture, emitter and map sprite the script may show or start: the tear-down hides and stops them all,
// so nothing of the intro stays over the loading picture or the menu (in load mode 0 nothing is unloaded).
constexpr ResourceId ScenePictures[] = {
    IntroFrame,       IntroCurtain,       IntroStonesShine, IntroGreatHall,    IntroMiners,
    IntroColdWind,    IntroEmptyHall,     IntroDust,        IntroKeeper,       IntroKeeperMemory,
    IntroKeeperHands, IntroKeeperLantern, IntroMatchThree,  IntroMagicReturns, IntroSparkles,
    IntroMapStone1,   IntroMapStone2,     IntroMapStone3,   IntroMapStone4,    IntroMapStone5,
    IntroMapStone6,   IntroMapStone7,     IntroMapStone8,   IntroMapStone9,    IntroMapStone10,
    IntroMapStone11,  IntroMapStone12};
constexpr ResourceId MapSprites[] = {MapPicture,      MapFinalLook1,   MapChapterLook1, MapSecond,
                                     MapChapterLook2, MapChapterLook3, MapFinalLook2,   MapFinalLook3,
                                     MapTrailA,       MapTrailB};
constexpr ResourceId SceneEmiters[] = {IntroMotes,     IntroMinerLights, IntroMinerDust, MapEmbers,
                                       MapMist,        MapSparkles,      IntroMapGlow,   IntroMagicRed,
                                       IntroMagicBlue, IntroMagicGreen,  IntroMagicGold};
// The six the intro's own end stops; the rest belong to single scenes.
constexpr ResourceId LastingEmiters[] = {IntroMapGlow, IntroMotes,  MapEmbers,
                                         MapMist,      MapSparkles, IntroMinerLights};
constexpr ResourceId MapStones[] = {IntroMapStone1, IntroMapStone2,  IntroMapStone3,  IntroMapStone4,
                                    IntroMapStone5, IntroMapStone6,  IntroMapStone7,  IntroMapStone8,
                                    IntroMapStone9, IntroMapStone10, IntroMapStone11, IntroMapStone12};

int32_t Step(int index, uint32_t timer);
// The steps, each arming the timer of the next or calling it.
int32_t Step01(uint32_t), Step02(uint32_t), Step03(uint32_t), Step04(uint32_t), Step05(uint32_t),
    Step06(uint32_t), Step07(uint32_t), Step08(uint32_t), Step09(uint32_t), Step10(uint32_t),
    Step11(uint32_t), Step12(uint32_t), Step13(uint32_t), Step14(uint32_t), Step15(uint32_t),
    Step16(uint32_t), Step17(uint32_t), Step18(uint32_t), Step19(uint32_t), Step20(uint32_t),
    Step21(uint32_t), Step22(uint32_t), Step23(uint32_t), Step24(uint32_t), Step25(uint32_t),
    Step26(uint32_t), Step27(uint32_t), Step28(uint32_t), Step29(uint32_t), Step30(uint32_t),
    Step31(uint32_t), Step32(uint32_t), Step33(uint32_t), Step34(uint32_t), Step35(uint32_t),
    Step36(uint32_t), Step37(uint32_t), Step38(uint32_t);

// Arms the timer of the next step.
void Next(int32_t (*step)(uint32_t), float delay) {
    IntroStepTimer = AddTimer(step, delay);
}

void Start(std::initializer_list<ResourceId> emiters) {
    for (ResourceId e : emiters) StartEmiter(e), ShowEmiter(e, 1);
}

void Stop(std::initializer_list<ResourceId> emiters) {
    for (ResourceId e : emiters) StopEmiter(e), ShowEmiter(e, 0);
}

void Show(std::initializer_list<ResourceId> sprites, int show = 1) {
    for (ResourceId s : sprites) ShowSprite(s, show);
}

void Layers(ResourceId sprite, std::initializer_list<uint32_t> layers, ResourceId animation,
            float delay = 0) {
    for (uint32_t layer : layers) PlayLayerAnimation(sprite, layer, animation, delay, 0);
}

void Speak(ResourceId speech, float delay) {
    PlaySpeech(speech, NarratorBalloon, delay);
}

void OpenCurtain() {
    ShowSprite(IntroCurtain, 1);
    PlaySpriteAnimation(IntroCurtain, CurtainOpen, 0, 0);
}

void CloseCurtain() {
    PlaySpriteAnimation(IntroCurtain, CurtainClose, 0, 0);
}

// A new picture fades in over the old, which fades out a second later.
void CrossFade(ResourceId from, ResourceId to) {
    ShowSprite(to, 1);
    PlaySpriteAnimation(to, CrossFadeIn, 0, 0);
    if (from != NoId) PlaySpriteAnimation(from, CrossFadeOut, 1, 0);
}

// The keeper's hall of scenes 7 and 9 and the dust over it, as in scene 4.
void ShowKeeperHall(bool lantern) {
    Show({IntroKeeperHands, IntroKeeperLantern});
    Layers(IntroKeeperHands, {0, 1}, IntroPanRight);
    Layers(IntroKeeperHands, {2, 3}, IntroRise);
    if (lantern) {
        Layers(IntroKeeperHands, {4}, IntroRise);
        Layers(IntroKeeperHands, {4}, IntroLanternSwing);
    }
    PlaySpriteAnimation(IntroKeeperLantern, IntroDustFall, 0, 0);
    Layers(IntroKeeperLantern, {0, 1}, IntroDustLayers);
    Layers(IntroKeeperLantern, {2, 3}, IntroDustLayers, -5);
}

// Scene 1: the stones shine in the great hall.
int32_t Step01(uint32_t) {
    Start({IntroMotes});
    ShowSprite(IntroStonesShine, 1);
    Layers(IntroStonesShine, {0}, IntroDriftFar);
    Layers(IntroStonesShine, {1}, IntroDriftMid);
    Layers(IntroStonesShine, {2}, IntroDriftNear);
    Speak(IntroLine1, 2.5f);
    Next(Step02, 4.75f);
    return 0;
}
int32_t Step02(uint32_t) {
    CrossFade(IntroStonesShine, IntroGreatHall);
    Layers(IntroGreatHall, {0}, IntroDriftFar);
    Layers(IntroGreatHall, {1}, IntroDriftMid);
    Layers(IntroGreatHall, {2}, IntroDriftNear);
    Next(Step03, 4.5f);
    return 0;
}
int32_t Step03(uint32_t) {
    CloseCurtain();
    Start({IntroMinerLights, IntroMinerDust});
    Next(Step04, CurtainHold);
    return 0;
}
int32_t Step04(uint32_t) {
    Show({IntroStonesShine, IntroGreatHall}, 0);
    return Step(5, NoId);
}
// Scene 2: the miners come from far and wide.
int32_t Step05(uint32_t) {
    OpenCurtain();
    ShowSprite(IntroMiners, 1);
    Layers(IntroMiners, {0, 1, 2}, IntroPanLeft);
    Speak(IntroLine2, 2);
    Next(Step06, 8.25f);
    return 0;
}
int32_t Step06(uint32_t) {
    CloseCurtain();
    PauseEmiter(IntroMotes);
    Next(Step07, CurtainHold);
    return 0;
}
int32_t Step07(uint32_t) {
    ShowSprite(IntroMiners, 0);
    Stop({IntroMinerLights, IntroMinerDust});
    return Step(8, NoId);
}
// Scene 3: the cold wind puts the lanterns out.
int32_t Step08(uint32_t) {
    OpenCurtain();
    ShowSprite(IntroColdWind, 1);
    Layers(IntroColdWind, {0}, IntroZoomIn);
    Layers(IntroColdWind, {1, 2}, IntroPanLeft);
    Layers(IntroColdWind, {2}, IntroFlicker);
    Speak(IntroLine3, 1);
    Next(Step09, 9.25f);
    return 0;
}
int32_t Step09(uint32_t) {
    CloseCurtain();
    Next(Step10, CurtainHold);
    return 0;
}
int32_t Step10(uint32_t) {
    ShowSprite(IntroColdWind, 0);
    return Step(11, NoId);
}
// Scene 4: the empty hall, dust where the stones stood.
int32_t Step11(uint32_t) {
    OpenCurtain();
    Start({MapEmbers, MapMist, MapSparkles});
    Show({IntroEmptyHall, IntroDust});
    Layers(IntroEmptyHall, {0, 1}, IntroPanRight);
    Layers(IntroEmptyHall, {2, 3}, IntroRise);
    Layers(IntroEmptyHall, {3}, IntroFlicker, -5);
    PlaySpriteAnimation(IntroDust, IntroDustFall, 0, 0);
    Layers(IntroDust, {0, 1}, IntroDustLayers);
    Layers(IntroDust, {2, 3}, IntroDustLayers, -5);
    Speak(IntroLine4, 1);
    Next(Step12, 14.75f);
    return 0;
}
int32_t Step12(uint32_t) {
    CloseCurtain();
    Next(Step13, CurtainHold);
    return 0;
}
int32_t Step13(uint32_t) {
    Show({IntroEmptyHall, IntroDust}, 0);
    Stop({MapEmbers, MapMist, MapSparkles});
    return Step(14, NoId);
}
// Scene 5: the story map, the stones scattered along the trail.
int32_t Step14(uint32_t) {
    OpenCurtain();
    Start({IntroMapGlow});
    Show({MapPicture, MapFinalLook1});
    Show({MapChapterLook1, MapSecond}, 0);
    Layers(MapPicture, {1}, MapLayerLoop);
    Layers(MapFinalLook1, {1, 4}, MapFinalGlowA);
    Layers(MapFinalLook1, {2, 5}, MapFinalGlowB);
    Speak(IntroLine5, 1);
    Next(Step15, 1);
    return 0;
}
int32_t Step15(uint32_t) {
    for (ResourceId stone : MapStones) {
        ShowSprite(stone, 1);
        PlayLayerAnimation(stone, 0, IntroMapStoneAppear, 0, 0);
    }
    Next(Step16, 2);
    return 0;
}
int32_t Step16(uint32_t) {
    // The stones' glows wake once the trail has reached them.
    for (ResourceId stone : MapStones) PlayLayerAnimation(stone, 1, TrailLightUp, 4, 0);
    uint32_t light = 0;
    for (ResourceId trail : {MapTrailA, MapTrailB})
        for (uint32_t layer = 0; layer < TrailLayers; ++layer, ++light)
            PlayLayerAnimation(trail, layer, TrailLightUp, TrailLightGap * light, 0);
    Next(Step17, 4.75f);
    return 0;
}
int32_t Step17(uint32_t) {
    CloseCurtain();
    Next(Step18, CurtainHold);
    return 0;
}
int32_t Step18(uint32_t) {
    Show({MapPicture, MapFinalLook1}, 0);
    for (ResourceId stone : MapStones) ShowSprite(stone, 0);
    // The map's glow goes on into the next scene, hidden until then.
    ShowEmiter(IntroMapGlow, 0);
    return Step(19, NoId);
}
// Scene 6: the old keeper remembers.
int32_t Step19(uint32_t) {
    OpenCurtain();
    ShowSprite(IntroKeeper, 1);
    PlaySpriteAnimation(IntroKeeper, IntroDriftMid, 0, 0);
    ShowEmiter(IntroMapGlow, 1);
    Speak(IntroLine6, 1);
    Next(Step20, 4);
    return 0;
}
int32_t Step20(uint32_t) {
    ShowSprite(IntroKeeperMemory, 1);
    PlaySpriteAnimation(IntroKeeperMemory, CrossFadeIn, 0, 0);
    PlaySpriteAnimation(IntroKeeperMemory, IntroPanLeft, 0, 0);
    Layers(IntroKeeper, {1}, IntroPanLeft);
    Next(Step21, 4.25f);
    return 0;
}
int32_t Step21(uint32_t) {
    CloseCurtain();
    Next(Step22, CurtainHold);
    return 0;
}
int32_t Step22(uint32_t) {
    Show({IntroKeeper, IntroKeeperMemory}, 0);
    Stop({IntroMapGlow});
    return Step(23, NoId);
}
// Scene 7: the keeper's hall, without words.
int32_t Step23(uint32_t) {
    OpenCurtain();
    ResumeEmiter(IntroMotes);
    ShowEmiter(IntroMotes, 1);
    ShowKeeperHall(false);
    Next(Step24, 5.75f);
    return 0;
}
int32_t Step24(uint32_t) {
    CloseCurtain();
    PauseEmiter(IntroMotes);
    Next(Step25, CurtainHold);
    return 0;
}
int32_t Step25(uint32_t) {
    Show({IntroKeeperHands, IntroKeeperLantern}, 0);
    return Step(26, NoId);
}
// Scene 8: three alike, and the magic returns.
int32_t Step26(uint32_t) {
    OpenCurtain();
    Start({IntroMagicRed, IntroMagicBlue, IntroMagicGreen, IntroMagicGold});
    ShowSprite(IntroSparkles, 1);
    CrossFade(NoId, IntroGreatHall);
    for (ResourceId picture : {IntroStonesShine, IntroGreatHall, IntroMatchThree, IntroMagicReturns}) {
        Layers(picture, {0}, IntroGlowFar);
        Layers(picture, {1}, IntroGlowMid);
        Layers(picture, {2}, IntroGlowNear);
    }
    Speak(IntroLine7, 1);
    Speak(IntroLine8, 9);
    Next(Step27, 5);
    return 0;
}
int32_t Step27(uint32_t) {
    CrossFade(IntroGreatHall, IntroMatchThree);
    Next(Step28, 5);
    return 0;
}
int32_t Step28(uint32_t) {
    CrossFade(IntroMatchThree, IntroMagicReturns);
    Stop({IntroMagicRed, IntroMagicBlue, IntroMagicGreen, IntroMagicGold});
    ShowSprite(IntroSparkles, 0);
    Next(Step29, 4.75f);
    return 0;
}
int32_t Step29(uint32_t) {
    CloseCurtain();
    Next(Step30, CurtainHold);
    return 0;
}
int32_t Step30(uint32_t) {
    Show({IntroGreatHall, IntroMatchThree, IntroMagicReturns}, 0);
    return Step(31, NoId);
}
// Scene 9: the keeper is old; he needs someone quick.
int32_t Step31(uint32_t) {
    OpenCurtain();
    ResumeEmiter(IntroMotes);
    ShowEmiter(IntroMotes, 1);
    Start({MapEmbers, MapMist});
    ShowKeeperHall(true);
    Speak(IntroLine9, 0.5f);
    Speak(IntroLine10, 8);
    Next(Step32, 6);
    return 0;
}
int32_t Step32(uint32_t) {
    // Half-way the keeper's lantern flickers low.
    Layers(IntroKeeperHands, {1}, IntroFlicker);
    Next(Step33, 6.75f);
    return 0;
}
int32_t Step33(uint32_t) {
    CloseCurtain();
    Stop({IntroMotes});
    Next(Step34, CurtainHold);
    return 0;
}
int32_t Step34(uint32_t) {
    Show({IntroKeeperHands, IntroKeeperLantern}, 0);
    Stop({MapEmbers, MapMist});
    return Step(35, NoId);
}
// Scene 10: the story map again, as the player will find it.
int32_t Step35(uint32_t) {
    OpenCurtain();
    UpdateTrailLights(0, 0);
    Show({MapPicture, MapChapterLook1, MapChapterLook2, MapChapterLook3});
    Show({MapFinalLook1, MapSecond, MapFinalLook2, MapFinalLook3}, 0);
    Speak(IntroLine11, 5.5f);
    Speak(IntroLine12, 10.3f);
    Speak(IntroLine13, 18.3f);
    Next(Step36, 4.5f);
    return 0;
}
int32_t Step36(uint32_t) {
    ShowSprite(MapSecond, 1);
    PlaySpriteAnimation(MapSecond, IntroMapSecondShow, 0, 0);
    Next(Step37, 5.5f);
    return 0;
}
int32_t Step37(uint32_t) {
    // Embers rise over the map while the lanterns are spoken of.
    Start({MapEmbers, MapSparkles});
    Next(Step38, 8);
    return 0;
}
int32_t Step38(uint32_t) {
    // "Follow the light": the trail's first light wakes.
    PlayLayerAnimation(MapTrailA, 0, TrailLightUp, 0, 0);
    Next(FinishIntroScript, 8);
    return 0;
}

// Scene steps call the first step of the next scene directly.
int32_t Step(int index, uint32_t timer) {
    return IntroSteps[index - 1](timer);
}

// The clearing of the overlay after the intro: the overlay is hidden once it has cleared, unless a screen
// after the intro (the menu's entry) has taken it for a fade of its own meanwhile.
uint32_t ClearingInstance = NoId;

int32_t HideOverlayLater(uint32_t) {
    Sprite* overlay = GetSprite(BlackOverlay);
    if (!overlay) return 0;
    for (uint32_t i = 0; i < overlay->InstanceCount; ++i)
        if (overlay->Instances[i].Id != ClearingInstance) return 0;
    return ShowSprite(BlackOverlay, 0);
}

void RemoveIntroTimer(uint32_t* timer) {
    if (*timer != NoId) RemoveTimer(*timer);
    *timer = NoId;
}

} // namespace

int32_t (*const IntroSteps[IntroStepCount])(uint32_t) = {
    Step01, Step02, Step03, Step04, Step05, Step06, Step07, Step08, Step09, Step10, Step11, Step12, Step13,
    Step14, Step15, Step16, Step17, Step18, Step19, Step20, Step21, Step22, Step23, Step24, Step25, Step26,
    Step27, Step28, Step29, Step30, Step31, Step32, Step33, Step34, Step35, Step36, Step37, Step38};

int StartIntro() {
    SetButtonHandler(SkipButton, OnSkip);
    PlaySound(IntroMusic, 0, 0, SoundEffects);
    ShowSprite(BlackOverlay, 1);
    PlaySpriteAnimation(BlackOverlay, FadeFromBlack, 0, 0);
    AppScreen = ScreenIntro;
    IntroRunning = 1;
    ShowButton(SkipButton, -0.9f);
    ShowSprite(IntroFrame, 1);
    Step01(NoId);
    HideOsCursor();
    IntroStartTimer = AddTimer(ClearIntroOverlay, OpeningFade);
    return 0;
}

int32_t ClearIntroOverlay(uint32_t) {
    IntroStartTimer = NoId;
    ShowSprite(BlackOverlay, 0);
    IntroRunning = 1;
    return 0;
}

int32_t FinishIntroScript(uint32_t) {
    IntroStepTimer = NoId;
    if (IntroRunning) EndIntro();
    return 0;
}

int32_t EndIntro() {
    StopSound(IntroMusic, 0);
    StopAllSpeeches();
    RemoveIntroTimer(&IntroStartTimer);
    RemoveIntroTimer(&IntroStepTimer);
    RemoveIntroTimer(&CursorTimer);
    HideButton(SkipButton);
    ShowSprite(BlackOverlay, 1);
    // While the opening fade is still the overlay's only animation, the fade to black starts from where it
    // stands, and the unload follows as much later as the opening fade had run.
    float next = OpeningFade;
    Sprite* overlay = GetSprite(BlackOverlay);
    if (overlay && overlay->InstanceCount == 1 && overlay->Instances[0].AnimationID == FadeFromBlack) {
        float elapsed = float(FrameTime - overlay->Instances[0].StartTime);
        StopSpriteAnimation(BlackOverlay, overlay->Instances[0].Id);
        PlaySpriteAnimation(BlackOverlay, FadeToBlack, elapsed - OpeningFade, 0);
        next = elapsed;
    } else {
        PlaySpriteAnimation(BlackOverlay, FadeToBlack, 0, 0);
    }
    AddTimer(UnloadIntro, next);
    IntroRunning = 0;
    return 0;
}

int32_t UnloadIntro(uint32_t) {
    for (ResourceId emiter : LastingEmiters) StopEmiter(emiter);
    for (ResourceId emiter : LastingEmiters) ShowEmiter(emiter, 0);
    ShowSprite(IntroFrame, 0);
    ShowSprite(MapPicture, 0);
    StopAllSpriteAnimations(MapPicture, 1);
    // Everything else the script showed or started goes too: the pictures of the scene the skip cut short,
    // the curtain, the single scenes' emitters and the map sprites that do not hang under the map picture.
    for (ResourceId emiter : SceneEmiters) StopEmiter(emiter), ShowEmiter(emiter, 0);
    for (ResourceId sprite : ScenePictures) ShowSprite(sprite, 0), StopAllSpriteAnimations(sprite, 1);
    for (ResourceId sprite : MapSprites) ShowSprite(sprite, 0), StopAllSpriteAnimations(sprite, 1);
    ResourceId intro = PackageHandles[PackageIntro];
    if (intro != NoId) {
        UnloadGroups(intro, nullptr);
        ClosePackage(intro);
        PackageHandles[PackageIntro] = NoId;
    }
    // The overlay, black by now, clears over the loading picture and goes: it would otherwise stay black in
    // front of the loading picture and the menu.
    ShowSprite(LoadingPicture, 1);
    PlaySpriteAnimation(LoadingPicture, SplashFadeIn, 0, 0);
    StopAllSpriteAnimations(BlackOverlay, 0);
    ClearingInstance = PlaySpriteAnimation(BlackOverlay, FadeFromBlack, 0, 0);
    AddTimer(HideOverlayLater, OpeningFade);
    AddTimer(LoadMenuPackages, 0.26f);
    return 0;
}

int UpdateIntroScreen() {
    if (IntroRunning) UpdateButtons();
    return 0;
}

int32_t OnIntroKey(uint32_t key, int32_t released) {
    if (!IntroRunning || released) return 0;
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE) EndIntro();
    return 0;
}
