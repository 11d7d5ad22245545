// The goal icons' flourish and completion, for any goal icon sprite: the story's colour goals and the
// classic board's goal alike.
#include "gameplay/effects/effects.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"

namespace {

// Layers 0 to 11 take the front animation and 12 to 23 the back one, in the flourish and the
// completion alike.
constexpr uint32_t GoalIconLayers = 24, GoalIconFrontLayers = 12;

int32_t HideGoalIcon(uint32_t timer) {
    ShowSprite(ResourceId(TimerWord(timer)), 0);
    return 0;
}

int32_t ShowCompletedGoalIcon(uint32_t timer) {
    ResourceId icon = ResourceId(TimerWord(timer));
    // Several completions can be queued while the icon is still hidden; the first to fire shows
    // it, and a later one stops here instead of restarting the layers.
    if (IsSpriteVisible(icon) != 0) return 0;
    ShowSprite(icon, 1);
    for (uint32_t layer = 0; layer < GoalIconLayers; ++layer)
        PlayLayerAnimation(icon, layer,
                           layer < GoalIconFrontLayers ? ContentId::GoalIconCompleteFront
                                                       : ContentId::GoalIconCompleteBack,
                           0, 0);
    return 0;
}

} // namespace

int32_t AnimateGoalIconSprite(ResourceId icon, float delay) {
    if (icon == NoId || IsSpriteVisible(icon) != 1 || IsSpriteAnimating(icon) != 0) return 0;
    PlaySoundDelayed(ContentId::GoalIconFlourishSound, SoundEffects, delay, 0);
    for (uint32_t layer = 0; layer < GoalIconLayers; ++layer)
        PlayLayerAnimation(icon, layer,
                           layer < GoalIconFrontLayers ? ContentId::GoalIconFlourishFront
                                                       : ContentId::GoalIconFlourishBack,
                           delay, 0);
    // Counted from the delayed start: a delay of 0.5 hides the icon at 1.5. It ends hidden, the
    // state CompleteGoalIconSprite requires.
    AddTimerWithWord(HideGoalIcon, delay + 1.0f, icon);
    return 0;
}

int32_t CompleteGoalIconSprite(ResourceId icon, float delay) {
    // An icon still visible, such as one whose flourish has not yet hidden it, gets neither sound
    // nor timer, yet the result is 0 as on success.
    if (icon == NoId || IsSpriteVisible(icon) != 0) return 0;
    PlaySoundDelayed(ContentId::GoalIconCompleteSound, SoundEffects, delay, 0);
    AddTimerWithWord(ShowCompletedGoalIcon, delay, icon);
    return 0;
}
