// An extra life: the count rises on the HUD under a short rise of hearts with its chime.
#include "gameplay/story/story.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/scene/emiter.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "gameplay/level/game.h"

namespace {

// How long the hearts rise. An ordinary timer ends them: they are the HUD's and end through a pause too.
constexpr float HeartsTime = 2.0f;

int32_t StopHearts(uint32_t) {
    StopEmiter(ContentId::ExtraLifeHearts);
    ShowEmiter(ContentId::ExtraLifeHearts, 0);
    return 0;
}

} // namespace

// A second life within the hearts' time restarts them, and the first life's timer still ends them.
int32_t AddLife() {
    if (!CurrentProfile) return 0;
    CurrentProfile->Lives += 1;
    UpdateLives(0);
    StartEmiter(ContentId::ExtraLifeHearts);
    ShowEmiter(ContentId::ExtraLifeHearts, 1);
    PlaySound(ContentId::ExtraLifeSound, 0, 0, SoundEffects);
    AddTimer(StopHearts, HeartsTime);
    return 0;
}
