// A stand-in level type for the flows that test what every type shares: the chapter scene with its music and
// ambience, the menu button and the pause panel, and an empty board, so that Play on the map leads somewhere
// and back.
#include "stand_in_level_type.h"

#include "content/ids.h"
#include "engine/content/button.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "gameplay/level/game.h"

namespace {

int32_t HideOverlay(uint32_t) {
    ShowSprite(ContentId::BlackOverlay, 0);
    return 0;
}

int32_t BeginPlay(uint32_t) {
    PlayState = PlayPlaying;
    SetButtonFlags(ContentId::InGameMenuButton, ButtonShown | ButtonTakesInput);
    return 0;
}

int32_t WaitingStart() {
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeFromBlack, 0, 0);
    AddTimer(HideOverlay, 0.75f);
    ShowButton(ContentId::InGameMenuButton, -2.0f);
    SetButtonFlags(ContentId::InGameMenuButton, ButtonShown);
    bool fresh = !CurrentProfile ||
                 (GameMode == GameModeClassic ? CurrentProfile->ClassicFresh : CurrentProfile->StoryFresh);
    StartMusicDelayed(CurrentLevel->Music, 1, fresh ? LevelMusicDelay : 0.0f);
    AddTimer(BeginPlay, 0.75f);
    return 0;
}

// Under a chapter opening's speech the scene is prepared while the narrator talks: the overlay clears.
int32_t WaitingUnderSpeech() {
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::SpriteFadeOut, 0, 0);
    AddTimer(HideOverlay, 0.5f);
    return 0;
}

int32_t WaitingAfterSpeech() {
    ShowButton(ContentId::InGameMenuButton, -2.0f);
    SetButtonFlags(ContentId::InGameMenuButton, ButtonShown);
    AddTimer(BeginPlay, 0.75f);
    return 0;
}

int32_t WaitingLeave() {
    HideButton(ContentId::InGameMenuButton);
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeToBlack, 0, 0);
    return 0;
}

int32_t WaitingUpdate() {
    if (PlayState == PlayPaused || PlayState == PlayPlaying) UpdateButtons();
    return 0;
}

int32_t WaitingPause(int32_t) {
    PlayState = PlayPaused;
    return 0;
}

int32_t WaitingResume(int32_t wasHidden) {
    PlayState = PlayTransition;
    AddTimer(BeginPlay, wasHidden ? 0.5f : 0.0f);
    return 0;
}

} // namespace

void PlayAsStandIn(LevelTypeEntry& entry, int32_t (*restart)()) {
    entry.Start = WaitingStart;
    entry.StartUnderSpeech = WaitingUnderSpeech;
    entry.BeginAfterSpeech = WaitingAfterSpeech;
    entry.Leave = WaitingLeave;
    entry.Update = WaitingUpdate;
    entry.HandleKey = nullptr;
    entry.Pause = WaitingPause;
    entry.Resume = WaitingResume;
    if (entry.Restart) entry.Restart = restart;
}
