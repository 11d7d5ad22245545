// The story map screen: entering and returning with the map scene and its sounds, the three ways out, the
// start of the next story step with its speeches, the per-frame step and keys, the decoration clock that
// carries the ring angles across menus and runs, and the trail of lights.
#include "frontend/screens/story_map.h"

#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/speech.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "frontend/shell/shell.h"
#include "platform/window.h"

using namespace MapIds;

// Decides what the frame step does: the puzzle and the buttons run only in their own states, and
// MapNoInput covers the transitions, where neither buttons nor keys work.
int32_t MapState = MapNoInput;
int32_t CutSceneStep = CutSceneNone;
// The timer that will end the running speech. It is kept so that OnSkip can remove it.
uint32_t CutSceneTimer = NoId;
StoryMapExitTable StoryMapExits = {};

namespace {

// A layer of -1 names the sprite itself. The ring's own sprite has to come first, since the puzzle
// reads the ring's angle from the first part.
constexpr RingPart Ring0[] = {
    {ContentId::MapRing0, -1}, {ContentId::MapChapterLook3, 0}, {ContentId::MapChapterLook2, 0}};
constexpr RingPart Ring1[] = {{ContentId::MapRing1, -1},
                              {ContentId::MapRing1Shadow, -1},
                              {ContentId::MapChapterLook3, 1},
                              {ContentId::MapChapterLook2, 1}};
constexpr RingPart Ring2[] = {{ContentId::MapRing2, -1}, {ContentId::MapRing2Shadow, -1}};
constexpr RingPart Ring3[] = {{ContentId::MapRing3, -1},       {ContentId::MapRing3Shadow, -1},
                              {ContentId::MapChapterLook3, 2}, {ContentId::MapChapterLook2, 2},
                              {ContentId::MapRing3Notch, -1},  {ContentId::MapRing3Rim, -1}};

// Each chapter's colour for the reached effect.
constexpr float ChapterColors[6][3] = {{0.529f, 0.231f, 0.113f}, {0.7f, 0.7f, 0.1f},     {0.4f, 0.4f, 0.4f},
                                       {0.8f, 0.2f, 0.2f},       {0.141f, 0.545f, 1.0f}, {0.2f, 0.8f, 0.2f}};

// Without a profile the map behaves as at the start of the story.
int32_t Step() {
    return CurrentProfile ? CurrentProfile->StoryLevel : 0;
}

void ShowEmiterRunning(ResourceId emiter) {
    ResumeEmiter(emiter);
    ShowEmiter(emiter, 1);
}

void ShowMapScene() {
    ShowEmiterRunning(Emiters[0]);
    ShowEmiterRunning(Emiters[1]);
    ShowSprite(ContentId::MapPicture, 1);
    ShowSprite(ContentId::MapSecond, 1);
    // The puzzle step still has the early look; the late one begins with the step after it, and
    // its finished form belongs to the ending step alone.
    if (Step() <= RingPuzzleStep) {
        for (ResourceId sprite : EarlyLookShown) ShowSprite(sprite, 1);
        for (ResourceId sprite : EarlyLookHidden) ShowSprite(sprite, 0);
    } else {
        ShowLateMapLook(Step() == StoryEndingStep);
        ShowSprite(ContentId::MapChapterLook1, 0);
    }
}

// Stops the full set, whichever of them the current step had started.
void StopMapSounds() {
    for (ResourceId sound : {ContentId::MapMusic, ContentId::MapAirLoop, ContentId::MapDripLoop,
                             ContentId::MapRiverLoop, ContentId::MapHeartLoop})
        StopSound(sound, 1);
}

int32_t StartMapSounds(uint32_t) {
    PlaySound(ContentId::MapMusic, 1, 1, SoundMusic);
    PlaySound(ContentId::MapAirLoop, 1, 1, SoundEffects);
    PlaySound(ContentId::MapDripLoop, 1, 1, SoundEffects);
    if (Step() < RingPuzzleStep) PlaySound(ContentId::MapRiverLoop, 1, 1, SoundEffects);
    if (Step() == StoryEndingStep) {
        PlaySound(ContentId::MapHeartLoop, 1, 1, SoundEffects);
        // This emiter starts afresh on each visit at the ending step, while the first four are
        // paused and resumed; HideStoryMapScene stops it for that reason.
        StartEmiter(Emiters[4]);
        ShowEmiter(Emiters[4], 1);
    }
    return 0;
}

int32_t EndReturn(uint32_t timer) {
    StartMapSounds(timer);
    ShowSprite(ContentId::BlackOverlay, 0);
    MapState = MapTakesInput;
    return 0;
}

int32_t StartStoryGame(uint32_t) {
    if (GameEntries.StartGame) GameEntries.StartGame(GameModeStory);
    return 0;
}

int32_t StartUnderSpeech(uint32_t) {
    if (GameEntries.StartGameUnderSpeech) GameEntries.StartGameUnderSpeech();
    return 0;
}

// The level was already started under the speech by StartUnderSpeech; this lets it begin once the
// narrator has finished.
int32_t EndOpening(uint32_t) {
    CutSceneStep = CutSceneNone;
    MapState = MapNoInput;
    if (GameEntries.BeginGameAfterSpeech) GameEntries.BeginGameAfterSpeech();
    return 0;
}

// Covers the change from map to level while the narrator talks. With a 6 second line the map is
// gone and the level starts at 0.5, the line runs from 0.8 to 6.8, and play begins at 7.0.
int32_t OpeningSecondSpeech(uint32_t timer) {
    uint32_t chapter = uint32_t(TimerWord(timer));
    if (chapter >= StoryChapterCount) return 0;
    ResourceId speech = OpeningSecond[chapter];
    PlaySpeech(speech, ContentId::NarratorBalloon, 0.8f);
    CutSceneTimer = AddTimer(EndOpening, SpeechLengthOrZero(speech) + 1.0f);
    LeaveStoryMapQuickly();
    AddTimer(StartUnderSpeech, 0.5f);
    // From here skipping is off, by button and by key, because the level is being started behind
    // the speech.
    HideButton(ContentId::SkipButton);
    CutSceneStep = CutSceneSecondSpeech;
    return 0;
}

// The same way out as OnSkip, reached when the line has been heard to its end.
int32_t EndSceneSpeech(uint32_t) {
    CutSceneStep = CutSceneNone;
    HideButton(ContentId::SkipButton);
    LeaveStoryMap();
    AddTimer(StartStoryGame, 0.75f);
    return 0;
}

int32_t EndMapForMenu(uint32_t timer) {
    HideStoryMapScene(timer);
    StopAllSpriteAnimations(ContentId::MapPicture, 1);
    return 0;
}

int32_t StartReachedEmiter(uint32_t timer);

// Stops both bursts without asking which one was started, so it needs no word from its timer.
int32_t StopReachedEmiters(uint32_t) {
    for (ResourceId emiter : {ContentId::TrailSmallBurst, ContentId::TrailBigBurst}) {
        StopEmiter(emiter);
        ShowEmiter(emiter, 0);
    }
    return 0;
}

int32_t StartReachedEmiter(uint32_t timer) {
    ResourceId emiter = ResourceId(TimerWord(timer));
    StartEmiter(emiter);
    ShowEmiter(emiter, 1);
    AddTimer(StopReachedEmiters, 3.0f);
    return 0;
}

void PlayOnPart(const RingPart& part, ResourceId animation, float delay, float duration) {
    if (part.Layer < 0)
        PlaySpriteAnimation(part.Sprite, animation, delay, duration);
    else
        PlayLayerAnimation(part.Sprite, uint32_t(part.Layer), animation, delay, duration);
}

} // namespace

// Ordered from the innermost ring outwards, as RingAtDistance numbers them. The part counts are
// written by hand and must follow the tables above.
const MapRing MapRings[4] = {{ContentId::MapRing0Turn, Ring0, 3},
                             {ContentId::MapRing1Turn, Ring1, 4},
                             {ContentId::MapRing2Turn, Ring2, 2},
                             {ContentId::MapRing3Turn, Ring3, 6}};

// A negative length, for a speech that has none to give, becomes 0. Timers built on it then still
// run after their fixed extra time, and the story goes on without the line.
float SpeechLengthOrZero(ResourceId speech) {
    float length = GetSpeechLength(speech);
    return length < 0 ? 0 : length;
}

int32_t InitStoryMap() {
    return 0;
}

// Used both when the map is shown at a late step and at the moment the puzzle is solved, where
// finished is false.
void ShowLateMapLook(bool finished) {
    ShowEmiterRunning(Emiters[2]);
    ShowEmiterRunning(Emiters[3]);
    ShowSprite(ContentId::MapFinalLook1, 1);
    PlayLayerAnimation(ContentId::MapFinalLook1, 1, ContentId::MapFinalGlowA, 0, 0);
    PlayLayerAnimation(ContentId::MapFinalLook1, 2, ContentId::MapFinalGlowB, 0, 0);
    PlayLayerAnimation(ContentId::MapFinalLook1, 4, ContentId::MapFinalGlowA, 0, 0);
    PlayLayerAnimation(ContentId::MapFinalLook1, 5, ContentId::MapFinalGlowB, 0, 0);
    ShowSprite(ContentId::MapFinishedLook, finished ? 1 : 0);
}

// The slow way in, from the menu: the picture arrives first, the sounds follow after 2 seconds,
// and EnableStoryMap decides at 2.6 seconds what the player may do.
int32_t EnterStoryMap(int32_t event) {
    // Clears a grab left over from a puzzle that was left with a ring still held.
    RingGrabbed = 0;
    RingSnapPlayed = 0;
    ArmIdleChatter(30, 35);
    PlayNarratorComment(event);
    AnimateMapDecor();
    PlaySpriteAnimation(ContentId::MapPicture, ContentId::MapArrive, 0, 0);
    ShowMapScene();
    AppScreen = ScreenStoryMap;
    MapState = MapNoInput;
    AddTimer(StartMapSounds, 2.0f);
    AddTimer(EnableStoryMap, 2.6f);
    return 0;
}

int32_t EnableStoryMap(uint32_t) {
    // Set before the branches, because the starts below may replace it: StartRingPuzzle with the
    // puzzle state and LeaveStoryMap with no input.
    MapState = MapTakesInput;
    int32_t step = Step();
    // A story at its first step with nothing saved goes straight into its opening, without waiting
    // for the play button.
    if (step == 0 && !(CurrentProfile && CurrentProfile->StorySaved))
        StartNextStoryLevel();
    else if (step == RingPuzzleStep)
        StartRingPuzzle();
    else if (step == StoryEndingStep)
        PlayStoryEnding(1.0f);
    else {
        ShowButton(ContentId::MapPlayButton, -0.9f);
        ShowButton(ContentId::MapMenuButton, -0.9f);
    }
    return 0;
}

// The quick way back, under a fade from black of 0.75 seconds. EndReturn then starts the sounds,
// removes the black and allows input.
int32_t ReturnToStoryMap(int32_t event) {
    // Moves the last map time up to now, so that the time spent away counts as turning time for
    // the rings. EnterStoryMap does not do this, and time spent in the menu is left out.
    if (CurrentProfile) CurrentProfile->MapClockLast = float(FrameTime);
    ArmIdleChatter(30, 35);
    // Before the puzzle step the decoration is left as it is. From that step on it is set up
    // again, since AnimateMapDecor treats the rings differently at the puzzle step.
    if (Step() >= RingPuzzleStep) {
        StopAllSpriteAnimations(ContentId::MapPicture, 1);
        AnimateMapDecor();
    }
    PlayNarratorComment(event);
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeFromBlack, 0, 0);
    ShowMapScene();
    AppScreen = ScreenStoryMap;
    MapState = MapNoInput;
    AddTimer(EndReturn, 0.75f);
    if (Step() != RingPuzzleStep && Step() != StoryEndingStep) {
        ShowButton(ContentId::MapPlayButton, -0.9f);
        ShowButton(ContentId::MapMenuButton, -0.9f);
    }
    return 0;
}

int32_t HideStoryMapScene(uint32_t) {
    ShowSprite(ContentId::MapPicture, 0);
    ShowSprite(ContentId::MapSecond, 0);
    for (int i = 0; i < 4; ++i) PauseEmiter(Emiters[i]);
    StopEmiter(Emiters[4]);
    for (ResourceId emiter : Emiters) ShowEmiter(emiter, 0);
    return 0;
}

// The scene is hidden only after the black has had 0.75 seconds to cover it. Callers that go on to
// a level wait the same time before starting it.
int32_t LeaveStoryMap() {
    StopMapSounds();
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeToBlack, 0, 0);
    AddTimer(HideStoryMapScene, 0.75f);
    MapState = MapNoInput;
    return 0;
}

// Leaves MapState alone, unlike LeaveStoryMap; in the opening speech EndOpening sets it later.
int32_t LeaveStoryMapQuickly() {
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::QuickFadeIn, 0, 0);
    AddTimer(HideStoryMapScene, 0.5f);
    StopMapSounds();
    return 0;
}

// No black here: the map moves away in view, so it is hidden only after 2.6 seconds, the same time
// the arrival takes.
int32_t LeaveStoryMapForMenu() {
    StopMapSounds();
    HideButton(ContentId::MapMenuButton);
    HideButton(ContentId::MapPlayButton);
    PlaySpriteAnimation(ContentId::MapPicture, ContentId::MapLeaveForMenu, 0, 0);
    MapState = MapNoInput;
    AddTimer(EndMapForMenu, 2.6f);
    return 0;
}

int32_t StartNextStoryLevel() {
    // A wait this long keeps the idle chatter from talking over the speeches and the start of the
    // level.
    ArmIdleChatter(300000, 400000);
    int32_t step = Step();
    int32_t chapter = step / StoryChapterSteps, position = step % StoryChapterSteps;
    bool speech = position == ChapterOpeningPosition || position == FirstScenePosition ||
                  position == SecondScenePosition;
    // A saved level is resumed without repeating its speech. The chapter test also keeps the
    // speech tables below from being read past their end.
    if ((CurrentProfile && CurrentProfile->StorySaved) || chapter >= StoryChapterCount || !speech) {
        LeaveStoryMap();
        AddTimer(StartStoryGame, 0.75f);
        return 0;
    }
    if (position == ChapterOpeningPosition) {
        PlaySpeech(OpeningFirst[chapter], ContentId::NarratorBalloon, 0.3f);
        // The line starts at 0.3 and this fires at its length plus 0.4, which leaves a pause of
        // 0.1 seconds before the second part is set up.
        CutSceneTimer = AddTimerWithWord(
            OpeningSecondSpeech, SpeechLengthOrZero(OpeningFirst[chapter]) + 0.4f, uintptr_t(chapter));
    } else {
        ResourceId line = position == FirstScenePosition ? SceneSpeech4[chapter] : SceneSpeech8[chapter];
        PlaySpeech(line, ContentId::NarratorBalloon, 0.3f);
        CutSceneTimer = AddTimer(EndSceneSpeech, SpeechLengthOrZero(line) + 0.3f);
    }
    CutSceneStep = CutSceneSkippable;
    ShowButton(ContentId::SkipButton, -0.9f);
    // The buttons are updated and the keys heard only in this state, so without it the speech
    // could not be skipped.
    MapState = MapTakesInput;
    return 0;
}

int32_t UpdateStoryMap() {
    if (!CurrentProfile) return 0;
    // MapClock stands still while this moves on, so the gap between them grows by the time spent
    // on the map. AnimateMapDecor reads the ring angles from that gap.
    CurrentProfile->MapClockLast = float(FrameTime);
    AnimateNarratorIdle();
    if (MapState == MapPuzzleRuns) {
        UpdateButtons();
        UpdateRingPuzzle();
        // Aligned rings count only once the mouse is released, so a ring dragged through zero does
        // not solve the puzzle by chance.
        if (RingsAligned == AllRingsAligned && RingGrabbed == 0)
            SolveRingPuzzle();
        else
            PlayIdleChatter();
    }
    if (MapState == MapTakesInput) {
        UpdateButtons();
        PlayIdleChatter();
    }
    return 0;
}

int32_t OnStoryMapKey(uint32_t key, int32_t released) {
    if (MapState != MapTakesInput || released || !CurrentProfile) return 0;
    int32_t step = Step();
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE) {
        // The puzzle and the ending run by themselves and have neither play nor skip.
        if (step == RingPuzzleStep || step >= StoryEndingStep) return 0;
        // With no speech running, Return plays and Escape goes to the menu while Space does
        // nothing; during a skippable speech all three skip it.
        if (CutSceneStep == CutSceneNone) {
            if (key == VK_RETURN) OnStoryMapPlay();
            if (key == VK_ESCAPE) OnStoryMapMenu();
        } else if (CutSceneStep == CutSceneSkippable)
            OnSkip();
        return 0;
    }
    // While a level-start speech runs the level may already be in preparation behind it: the debug keys
    // must neither delete it nor move the step under it.
    if ((key == VK_F1 || key == VK_F2) && CurrentProfile->DebugKeys && CutSceneStep == CutSceneNone) {
        int32_t next = key == VK_F1 ? step - 1 : step + 1;
        // Keeps the step from falling below 0 and stops the way forward one short of the puzzle.
        if (key == VK_F1 ? step <= 0 : step >= RingPuzzleStep - 1) return 0;
        GameMode = GameModeStory;
        // The saved level belongs to the step being left, so it must go before the step changes.
        if (GameEntries.DeleteLevelSave) GameEntries.DeleteLevelSave(GameModeStory);
        CurrentProfile->StoryLevel = next;
        CurrentProfile->StoryFresh = 1;
        UpdateTrailLights(next, 0);
        SaveProfilesSnapshot();
    }
    return 0;
}

int32_t AnimateMapDecor() {
    PlayLayerAnimation(ContentId::MapPicture, 1, ContentId::MapLayerLoop, 0, 0);
    for (ResourceId sprite : DecorSprites) PlaySpriteAnimation(sprite, ContentId::MapLookShimmer, 0, 0);
    PlaySpriteAnimation(ContentId::MapSecond, ContentId::MapSecondBreathe, 0, 0);
    PlayLayerAnimation(ContentId::MapSecond, 1, ContentId::MapSecondLayerGlow, 0, 0);
    PlayLayerAnimation(ContentId::MapSecond, 2, ContentId::MapSecondLayerGlow, -2.0f, 0);
    if (!CurrentProfile) return 0;
    Profile& p = *CurrentProfile;
    // A clock never used starts at the present time, which makes the gap zero and starts the rings
    // at the beginning of their turn.
    if (p.MapClock == 0 && p.MapClockLast == 0) p.MapClock = p.MapClockLast = float(FrameTime);
    // Moves both values by the same amount, so their gap survives a menu visit or a new run. With
    // a clock of 100, a last time of 110 and FrameTime now 150, they become 140 and 150, and the
    // gap is still -10.
    p.MapClock = p.MapClock + float(FrameTime - double(p.MapClockLast));
    p.MapClockLast = float(FrameTime);
    float a = p.MapClock - p.MapClockLast;
    if (p.StoryLevel != RingPuzzleStep) {
        // The negative gap serves as the delay, so each ring goes on from the point its turning
        // had reached; at -10 it starts ten seconds in.
        for (const MapRing& ring : MapRings)
            for (uint32_t i = 0; i < ring.PartCount; ++i) PlayOnPart(ring.Parts[i], ring.Animation, a, 0);
        return 0;
    }
    // The puzzle's rings stand still at the angle the decoration clock gives them.
    float v = 0;
    for (const MapRing& ring : MapRings) {
        // Takes the angle the turning animation has at the same point, with the sign changed
        // because this call wants a time and not a delay.
        EvaluateAnimation(ring.Animation, 5, -a, &v);
        for (uint32_t i = 0; i < ring.PartCount; ++i) {
            const RingPart& part = ring.Parts[i];
            if (part.Layer < 0) {
                if (Sprite* s = GetSprite(part.Sprite)) s->Transformation.RotateZ = v;
            } else if (Layer* l = GetLayer(part.Sprite, uint32_t(part.Layer)))
                l->Transformation.RotateZ = v;
        }
    }
    UpdateTrailLights(RingPuzzleStep, 0);
    return 0;
}

// Returns -1 for steps without a light, which are the speeches and those outside the trail, and
// then leaves sprite and layer unset: callers must test the result first.
int32_t TrailLightOf(int32_t step, ResourceId* sprite, uint32_t* layer) {
    if (step < 1 || step >= RingPuzzleStep) return -1;
    int32_t chapter = step / StoryChapterSteps, position = step % StoryChapterSteps;
    if (position == ChapterOpeningPosition || position == FirstScenePosition ||
        position == SecondScenePosition)
        return -1;
    // Positions 1-3, 5-7 and 9-12 take ten layers in order; the chapter's last level comes after all three.
    uint32_t within = uint32_t(chapter % 3);
    // Three chapters share a sprite. Chapter 4 uses the second one with within at 1: its position
    // 5 gives 10 + 3 = 13, and its last level gives 31.
    uint32_t index = position == ChapterLastPosition
                         ? 30 + within
                         : within * 10 + uint32_t(position - 1 - (position > FirstScenePosition) -
                                                  (position > SecondScenePosition));
    *sprite = TrailSprites[chapter / 3];
    *layer = index;
    return 0;
}

int32_t UpdateTrailLights(int32_t progress, int32_t animate) {
    float color[4] = {1, 1, 1, 1};
    for (int32_t k = 1; k < RingPuzzleStep; ++k) {
        ResourceId sprite;
        uint32_t layer;
        if (TrailLightOf(k, &sprite, &layer) < 0) continue;
        // Once cleared, the alpha stays at zero for the rest of the loop, so the steps must be
        // walked upwards. With progress 6 the lights up to step 5 stay lit and the later ones go
        // dark.
        if (k >= progress) color[3] = 0;
        // Only the light just before the progress is celebrated. If that step is a speech it has
        // no light and nothing plays.
        if (animate && k + 1 == progress) PlayTrailLightReached(sprite, layer, k);
        SetLayerColor(sprite, layer, color);
    }
    return 0;
}

int32_t PlayTrailLightReached(ResourceId sprite, uint32_t layer, int32_t step) {
    PlayLayerAnimation(sprite, layer, ContentId::TrailLightReached, 0, 0);
    // Lays the effect's layer exactly over the light that was reached.
    float transform[9];
    if (GetLayerTransform(sprite, layer, transform) == 0)
        SetLayerTransform(ContentId::TrailReachedSprite, 0, transform);
    int32_t chapter = step / StoryChapterSteps;
    bool last = step % StoryChapterSteps == 13;
    ResourceId emiter = last ? ContentId::TrailBigBurst : ContentId::TrailSmallBurst;
    AddTimerWithWord(StartReachedEmiter, 1.0f, emiter);
    PlaySoundDelayed(last ? ContentId::TrailChapterSound : ContentId::TrailReachedSound, SoundEffects, 1.0f,
                     0);
    // The colour is set now, a second before StartReachedEmiter starts the burst.
    if (Emiter* e = GetEmiter(emiter); e && chapter >= 0 && chapter < StoryChapterCount) {
        e->Red.Main = ChapterColors[chapter][0];
        e->Green.Main = ChapterColors[chapter][1];
        e->Blue.Main = ChapterColors[chapter][2];
    }
    return 0;
}

int OnStoryMapPlay() {
    // Has to come before StartNextStoryLevel, which may begin a speech of its own that this would
    // cut off.
    StopAllSpeeches();
    HideButton(ContentId::MapMenuButton);
    HideButton(ContentId::MapPlayButton);
    StartNextStoryLevel();
    return 0;
}

namespace {
int32_t EndFarewell(uint32_t) {
    LeaveStoryMapForMenu();
    EnterMainMenuFromMap();
    return 0;
}
} // namespace

int OnStoryMapMenu() {
    // Input ends first, so a second press during the farewell cannot start another one.
    // EndFarewell leaves the map when the line is over.
    MapState = MapNoInput;
    StopAllSpeeches();
    HideButton(ContentId::MapMenuButton);
    HideButton(ContentId::MapPlayButton);
    if (!CurrentProfile) return 0;
    ResourceId line = TakeNarratorTurn(&CurrentProfile->NarratorTurns[9], Farewell, 6);
    PlaySpeech(line, ContentId::NarratorBalloon, 0.3f);
    AddTimer(EndFarewell, SpeechLengthOrZero(line) + 0.3f);
    return 0;
}

// One handler for the intro and the map, told apart by the screen and by CutSceneStep.
int OnSkip() {
    if (AppScreen == ScreenIntro && Hooks.IntroRunning && Hooks.IntroRunning() == 1 && StoryMapExits.EndIntro)
        StoryMapExits.EndIntro();
    if (CutSceneStep != CutSceneNone) {
        CutSceneStep = CutSceneNone;
        // Without this the speech's timer would still fire and leave the map or start the level a
        // second time.
        RemoveTimer(CutSceneTimer);
        StopAllSpeeches();
        HideButton(ContentId::SkipButton);
        LeaveStoryMap();
        AddTimer(StartStoryGame, 0.75f);
    }
    return 0;
}

// Fills in the handlers by button id and leaves the other bindings as they are, so the order of
// the table does not matter.
void InstallStoryMapHandlers() {
    for (ButtonBinding& binding : GameBindings) {
        if (binding.Button == ContentId::MapPlayButton) binding.Handler = OnStoryMapPlay;
        if (binding.Button == ContentId::MapMenuButton) binding.Handler = OnStoryMapMenu;
        if (binding.Button == ContentId::SkipButton) binding.Handler = OnSkip;
    }
}
