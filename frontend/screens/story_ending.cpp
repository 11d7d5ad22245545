// The end of the story: the narrator's last line on the map, the fade into the ending picture with its four
// credit pictures and the credits line, then the story total into its high-score list, the story started
// again and the main menu.
#include "content/ids.h"
#include "frontend/screens/story_map.h"

#include "engine/audio/sound.h"
#include "engine/content/speech.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"

using namespace MapIds;

namespace {

int32_t EndingCreditsAfterFade(uint32_t timer) {
    HideStoryMapScene(timer);
    return ShowEndingCredits();
}

int32_t FadeOutMap(uint32_t) {
    for (ResourceId sound :
         {ContentId::MapAirLoop, ContentId::MapDripLoop, ContentId::MapRiverLoop, ContentId::MapHeartLoop})
        StopSound(sound, 1);
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeToBlack, 0, 0);
    MapState = MapNoInput;
    AddTimer(EndingCreditsAfterFade, 0.75f);
    return 0;
}

int32_t StartCreditsLine(uint32_t) {
    ShowSprite(ContentId::BlackOverlay, 0);
    PlaySpeech(ContentId::CreditsLine, ContentId::NarratorBalloon, 0.5f);
    AddTimer(FinishStory, 21.0f);
    return 0;
}

int32_t ShowCreditPicture(uint32_t timer) {
    ResourceId picture = ResourceId(TimerWord(timer));
    ShowSprite(picture, 1);
    PlaySpriteAnimation(picture, ContentId::CreditAppear, 0, 0);
    return 0;
}

int32_t LeaveEndingForMenu(uint32_t) {
    for (ResourceId picture : CreditPictures) ShowSprite(picture, 0);
    ShowSprite(ContentId::StoryEndingPicture, 0);
    EnterMainMenu();
    return 0;
}

} // namespace

int32_t PlayStoryEnding(float delay) {
    PlaySpeech(ContentId::FinalLine, ContentId::NarratorBalloon, delay);
    // The fade waits for the final line; without one it comes a second after the line would have started.
    AddTimer(FadeOutMap, SpeechLengthOrZero(ContentId::FinalLine) + 1.0f + delay);
    return 0;
}

int32_t ShowEndingCredits() {
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeFromBlack, 0, 0);
    ShowSprite(ContentId::StoryEndingPicture, 1);
    AddTimer(StartCreditsLine, 0.75f);
    for (int i = 0; i < 4; ++i)
        AddTimerWithWord(ShowCreditPicture, 1.0f + 5.0f * float(i), CreditPictures[i]);
    return 0;
}

int32_t FinishStory(uint32_t) {
    if (GameEntries.InsertStoryHighScore && GameEntries.InsertStoryHighScore() != 0) SaveScoresFile();
    if (Profile* p = CurrentProfile) {
        p->Lives = 3;
        p->LevelScore = 0;
        p->StoryScore = 0;
        p->StoryLevel = 0;
        for (int32_t& tool : p->Tools) tool = 0;
    }
    SaveProfilesSnapshot();
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::CreditAppear, 0, 0);
    StopSound(ContentId::MapMusic, 1);
    AddTimer(LeaveEndingForMenu, 1.5f);
    return 0;
}
