// The story map's narrator: the comment on every arrival and return, chosen by the event and by how the
// last level went, with the turns of each table kept in the profile; the idle chatter; the figure's poses
// and gestures.
#include "content/ids.h"
#include "frontend/screens/story_map.h"

#include "engine/audio/sound.h"
#include "engine/content/speech.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"

using namespace MapIds;

// Turns a map event and the profile's StoryLevel into a spoken line, updates the trail lights and
// saves the profiles, since choosing a line moves a turn word in CurrentProfile. Those words are
// shared by comments and idle chatter, and both entry points return early without a profile
// because Turn uses it unchecked. PlayIdleChatter and AnimateNarratorIdle are meant to be called
// repeatedly: they compare FrameTime with stored times and act when these have passed.
// ArmIdleChatter sets the wait for the next idle line.
double ChatterTime = 0;
int32_t ChatterDelay = 0;
ResourceId NarratorPose = ContentId::NarratorPoseLow;
// The FrameTime from which the next pose or gesture may start; at 0 both are due on the first
// step.
float NarratorPoseTime = 0, NarratorGestureTime = 0;

namespace {

// The turn words of the profile.
enum TurnWord {
    // The values index NarratorTurns in the profile, so renumbering them would make existing
    // profiles continue one table with another's turn.
    TurnExcellentEarly = 0,
    TurnExcellent = 1,
    TurnGood = 2,
    TurnFair = 3,
    TurnPoor = 4,
    TurnChapterEnd = 5,
    // Not a table position: holds the chapter + 1 whose line was said last, so that it is not
    // repeated at once.
    TurnChapterLine = 6,
    TurnQuit = 7,
    TurnLeftByPause = 8,
    TurnWelcomeEarly = 10,
    TurnWelcomeLater = 11,
    // Shared by three tables of different length. A turn of 5 left by the longer ones is out of
    // range for the two puzzle lines; TakeNarratorTurn then plays the last of them and starts
    // over.
    TurnIdle = 12,
};

constexpr ResourceId ExcellentEarly[] = {ContentId::ExcellentEarly1, ContentId::ExcellentEarly2,
                                         ContentId::ExcellentEarly3};
constexpr ResourceId Excellent[] = {ContentId::Excellent1, ContentId::Excellent2, ContentId::Excellent3,
                                    ContentId::Excellent4, ContentId::Excellent5};
constexpr ResourceId Good[] = {ContentId::Good1, ContentId::Good2,  ContentId::Good3,  ContentId::Good4,
                               ContentId::Good5, ContentId::Good6,  ContentId::Good7,  ContentId::Good8,
                               ContentId::Good9, ContentId::Good10, ContentId::Good11, ContentId::Good12};
constexpr ResourceId Fair[] = {ContentId::Fair1, ContentId::Fair2, ContentId::Fair3, ContentId::Fair4};
constexpr ResourceId Poor[] = {ContentId::Poor1, ContentId::Poor2};
constexpr ResourceId ChapterEnd[] = {ContentId::ChapterEnd1, ContentId::ChapterEnd2, ContentId::ChapterEnd3};
constexpr ResourceId LastChapterEnd[] = {ContentId::LastChapterEnd1, ContentId::LastChapterEnd2,
                                         ContentId::LastChapterEnd3};
// Indexed directly by chapter, like the other tables of six, so these need an entry for each
// chapter below StoryChapterCount.
constexpr ResourceId ChapterLine[6] = {ContentId::ChapterLine1, ContentId::ChapterLine2,
                                       ContentId::ChapterLine3, ContentId::ChapterLine4,
                                       ContentId::ChapterLine5, ContentId::ChapterLine6};
constexpr ResourceId SceneDone0[6] = {ContentId::SceneDoneStart1, ContentId::SceneDoneStart2,
                                      ContentId::SceneDoneStart3, ContentId::SceneDoneStart4,
                                      ContentId::SceneDoneStart5, ContentId::SceneDoneStart6};
constexpr ResourceId SceneDone4[6] = {ContentId::SceneDoneAt4Chapter1, ContentId::SceneDoneAt4Chapter2,
                                      ContentId::SceneDoneAt4Chapter3, ContentId::SceneDoneAt4Chapter4,
                                      ContentId::SceneDoneAt4Chapter5, ContentId::SceneDoneAt4Chapter6};
constexpr ResourceId SceneDone8[6] = {ContentId::SceneDoneAt8Chapter1, ContentId::SceneDoneAt8Chapter2,
                                      ContentId::SceneDoneAt8Chapter3, ContentId::SceneDoneAt8Chapter4,
                                      ContentId::SceneDoneAt8Chapter5, ContentId::SceneDoneAt8Chapter6};
constexpr ResourceId LastChapterScene[5] = {ContentId::LastChapterScene1, ContentId::LastChapterScene2,
                                            ContentId::LastChapterScene3, ContentId::LastChapterScene4,
                                            ContentId::LastChapterScene5};
constexpr ResourceId LevelQuit[] = {ContentId::LevelQuit1, ContentId::LevelQuit2, ContentId::LevelQuit3};
constexpr ResourceId LeftByPause[] = {ContentId::LeftByPause1, ContentId::LeftByPause2,
                                      ContentId::LeftByPause3};
constexpr ResourceId WelcomeEarly[] = {ContentId::WelcomeEarly1, ContentId::WelcomeEarly2,
                                       ContentId::WelcomeEarly3};
constexpr ResourceId WelcomeLater[] = {ContentId::WelcomeLater1, ContentId::WelcomeLater2,
                                       ContentId::WelcomeLater3};
constexpr ResourceId IdlePuzzle[] = {ContentId::IdlePuzzle1, ContentId::IdlePuzzle2};
// Lacks Idle3, so the same turn can mean different lines in the two tables: turn 2 is Idle4 here
// and Idle3 in IdleLater.
constexpr ResourceId IdleEarly[] = {ContentId::Idle1, ContentId::Idle2, ContentId::Idle4, ContentId::Idle5,
                                    ContentId::Idle6, ContentId::Idle7, ContentId::Idle8};
constexpr ResourceId IdleLater[] = {ContentId::Idle1, ContentId::Idle2, ContentId::Idle3, ContentId::Idle4,
                                    ContentId::Idle5, ContentId::Idle6, ContentId::Idle7, ContentId::Idle8};
constexpr ResourceId RewardAt4[6] = {ContentId::SceneReward4Chapter1, ContentId::SceneReward4Chapter2,
                                     ContentId::SceneReward4Chapter3, ContentId::SceneReward4Chapter4,
                                     ContentId::SceneReward4Chapter5, ContentId::SceneReward4Chapter6};
constexpr ResourceId RewardAt8[6] = {ContentId::SceneReward8Chapter1, ContentId::SceneReward8Chapter2,
                                     ContentId::SceneReward8Chapter3, ContentId::SceneReward8Chapter4,
                                     ContentId::SceneReward8Chapter5, ContentId::SceneReward8Chapter6};

// From the fourth chapter on the idle lines include the later ones.
constexpr int32_t LaterIdleFromStep = 3 * StoryChapterSteps;

// The rings' decoration animations restarted so that they come to rest 4 s from now, when the puzzle is near.
constexpr float RingRestDelay[4] = {-135.85f, -269.11f, -609.22f, -1342.45f};
// Each length is its delay's size plus 4, for example -135.85 + 139.85 = 4. The animation thus
// starts far into its run and ends 4 s from now.
constexpr float RingRestLength[4] = {139.85f, 273.11f, 613.22f, 1346.45f};

// Takes the table's length from its type, so the count cannot disagree with it. The call itself
// uses up a turn, so it belongs only where the line is really going to be said. CurrentProfile
// must not be null.
template <uint32_t N> ResourceId Turn(int32_t word, const ResourceId (&table)[N]) {
    return TakeNarratorTurn(&CurrentProfile->NarratorTurns[word], table, N);
}

void Say(ResourceId line, float delay) {
    PlaySpeech(line, ContentId::NarratorBalloon, delay);
}

// Gives StartRingPuzzle the signature AddTimer takes.
int32_t StartPuzzleLater(uint32_t) {
    return StartRingPuzzle();
}

void CommentLevelDone(int32_t step) {
    SeedRandom();
    if (step == 0) return;
    // StoryLevel is one past the step just finished. A step of StoryChapterSteps + 1 gives done =
    // StoryChapterSteps, that is chapter 1, position 0. Step 0 has nothing finished and has
    // already returned.
    int32_t done = step - 1, chapter = done / StoryChapterSteps, position = done % StoryChapterSteps;
    int32_t* turns = CurrentProfile->NarratorTurns;
    if (chapter < StoryChapterCount) {
        // Tested first, so the news that classic play is open replaces whatever else this step
        // would have earned.
        if (step == ClassicOpensAtStep)
            Say(ContentId::ClassicOpened, 1.0f);
        else if (position == ChapterLastPosition) {
            bool lastChapter = chapter == StoryChapterCount - 1;
            ResourceId line =
                lastChapter ? Turn(TurnChapterEnd, LastChapterEnd) : Turn(TurnChapterEnd, ChapterEnd);
            Say(line, 1.0f);
            if (lastChapter) {
                // The puzzle waits for the end line; without one it starts a second after the comment.
                AddTimer(StartPuzzleLater, SpeechLengthOrZero(line) + 1.0f);
                for (int r = 0; r < 4; ++r)
                    for (uint32_t i = 0; i < MapRings[r].PartCount; ++i) {
                        const RingPart& part = MapRings[r].Parts[i];
                        // A negative Layer stands for the whole sprite and must be sorted out
                        // before the cast to unsigned.
                        if (part.Layer < 0)
                            PlaySpriteAnimation(part.Sprite, MapRings[r].Animation, RingRestDelay[r],
                                                RingRestLength[r]);
                        else
                            PlayLayerAnimation(part.Sprite, uint32_t(part.Layer), MapRings[r].Animation,
                                               RingRestDelay[r], RingRestLength[r]);
                    }
            }
        } else {
            uint32_t roll = Random(100);
            // In 20 of 100 rolls the chapter's own line is said instead of a verdict on the level,
            // but not if it was the last chapter line said.
            if (roll < 20 && turns[TurnChapterLine] != chapter + 1) {
                turns[TurnChapterLine] = chapter + 1;
                Say(ChapterLine[chapter], 1.0f);
            } else {
                uint32_t result = uint32_t(LastLevelResult);
                ResourceId line;
                // The limits are inclusive: 75 is excellent, 74 and 25 are good, 24 and 10 fair, 9
                // poor. The first eight positions of the first chapter have their own excellent
                // lines.
                if (result >= 75)
                    line = chapter == 0 && position <= 7 ? Turn(TurnExcellentEarly, ExcellentEarly)
                                                         : Turn(TurnExcellent, Excellent);
                else if (result >= 25)
                    line = Turn(TurnGood, Good);
                else if (result >= 10)
                    line = Turn(TurnFair, Fair);
                else
                    line = Turn(TurnPoor, Poor);
                Say(line, 1.0f);
            }
        }
    }
    UpdateTrailLights(step, 1);
}

void CommentSceneDone(int32_t step) {
    if (step == 0) return;
    int32_t done = step - 1, chapter = done / StoryChapterSteps, position = done % StoryChapterSteps;
    // Past the regular chapters, positions 1 to 5 each have a line, stored at position - 1, and
    // position 6 plays the ending. Other positions stay silent, though the trail lights are still
    // updated.
    if (chapter >= StoryChapterCount) {
        if (position == 6)
            PlayStoryEnding(1.0f);
        else if (position >= 1 && position <= 5)
            Say(LastChapterScene[position - 1], 1.0f);
    } else if (position == ChapterOpeningPosition)
        Say(SceneDone0[chapter], 1.0f);
    else if (position == FirstScenePosition) {
        // The two scene positions within a chapter also show a reward picture; the opening one has
        // a line only.
        Say(SceneDone4[chapter], 1.0f);
        ShowSceneReward(RewardAt4[chapter]);
    } else if (position == SecondScenePosition) {
        Say(SceneDone8[chapter], 1.0f);
        ShowSceneReward(RewardAt8[chapter]);
    }
    UpdateTrailLights(step, 0);
}

void CommentFromMenu(int32_t step) {
    // At the ending step neither a welcome nor a light update follows.
    if (step == StoryEndingStep) return;
    if (step > RingPuzzleStep)
        Say(Turn(TurnWelcomeLater, WelcomeLater), 3.0f);
    else if (step < RingPuzzleStep && !(step == 0 && !CurrentProfile->StorySaved)) {
        int32_t chapter = step == 0 ? 0 : (step - 1) / StoryChapterSteps;
        Say(chapter <= 2 ? Turn(TurnWelcomeEarly, WelcomeEarly) : Turn(TurnWelcomeLater, WelcomeLater), 3.0f);
    }
    UpdateTrailLights(step, 0);
}

int32_t EndSceneReward(uint32_t) {
    StopEmiter(ContentId::SceneRewardSparks);
    ShowEmiter(ContentId::SceneRewardSparks, 0);
    ShowSprite(ContentId::SceneRewardSprite, 0);
    return 0;
}

} // namespace

ResourceId TakeNarratorTurn(int32_t* word, const ResourceId* table, uint32_t count) {
    // Unsigned, so that -1 becomes the largest value and i + 1 wraps to 0 by defined rules. As 0
    // would pass the first test below, i is tested too.
    uint32_t i = uint32_t(*word);
    uint32_t next = i + 1;
    *word = int32_t(next);
    // A damaged word (also -1, whose next turn is 0) plays the last line and starts the table again.
    if (next >= count || i >= count) {
        *word = 0;
        // With three lines, turns 0 and 1 play those entries and store 1 and 2; turn 2 plays the
        // last and stores 0. The count must be at least 1, or this index would wrap.
        i = count - 1;
    }
    return table[i];
}

int32_t PlayNarratorComment(int32_t event) {
    if (!CurrentProfile) return 0;
    int32_t step = CurrentProfile->StoryLevel;
    switch (event) {
    case MapBoardDone:
        CommentLevelDone(step);
        break;
    case MapSceneDone:
        CommentSceneDone(step);
        break;
    case MapLevelQuit:
        Say(Turn(TurnQuit, LevelQuit), 1.0f);
        UpdateTrailLights(step, 0);
        break;
    case MapGameOver:
        Say(ContentId::GameOverLine, 1.0f);
        UpdateTrailLights(step, 0);
        break;
    case MapLeftByPause:
        if (LeftByPauseSaysFirstLine) {
            // Has the effect of a turn taken from 0: the first line now, the second next time.
            CurrentProfile->NarratorTurns[TurnLeftByPause] = 1;
            Say(LeftByPause[0], 1.0f);
        } else
            Say(Turn(TurnLeftByPause, LeftByPause), 1.0f);
        UpdateTrailLights(step, 0);
        break;
    case MapFromMenu:
        CommentFromMenu(step);
        break;
    default:
        break;
    }
    // Stores the turn words the comment may have moved, so the lines go on from there.
    SaveProfilesSnapshot();
    return 0;
}

// Shows the picture and sparks at once, with the sound 2 s later. EndSceneReward takes both away
// after 10 s, so anything added here needs its counterpart there.
int32_t ShowSceneReward(ResourceId image) {
    PlaySoundDelayed(ContentId::SceneRewardSound, SoundEffects, 2.0f, 0);
    ShowSprite(ContentId::SceneRewardSprite, 1);
    SetLayerImage(ContentId::SceneRewardSprite, 0, image);
    PlayLayerAnimation(ContentId::SceneRewardSprite, 0, ContentId::SceneRewardAppear, 0, 0);
    StartEmiter(ContentId::SceneRewardSparks);
    ShowEmiter(ContentId::SceneRewardSparks, 1);
    AddTimer(EndSceneReward, 10.0f);
    return 0;
}

int32_t ArmIdleChatter(int32_t min, int32_t max) {
    ChatterTime = FrameTime;
    // The upper limit is left out: 20 and 25 give a wait of 20 to 24. The caller must pass max
    // greater than min, because the difference is made unsigned.
    ChatterDelay = min + int32_t(Random(uint32_t(max - min)));
    return 0;
}

int32_t PlayIdleChatter() {
    if (!CurrentProfile || FrameTime < ChatterTime + ChatterDelay) return 0;
    if (MapState == MapPuzzleRuns)
        Say(Turn(TurnIdle, IdlePuzzle), 0);
    else if (MapState == MapTakesInput)
        Say(CurrentProfile->StoryLevel < LaterIdleFromStep ? Turn(TurnIdle, IdleEarly)
                                                           : Turn(TurnIdle, IdleLater),
            0);
    // Armed again even if the map's state allowed no line, so the next try comes after a full
    // wait, not on the next call.
    ArmIdleChatter(20, 25);
    return 0;
}

int32_t AnimateNarratorIdle() {
    if (FrameTime >= NarratorPoseTime) {
        // A pose is held for 1 to 3 s, and about 30 in 100 choices are the raised one. The choice
        // also decides which gesture fits below.
        NarratorPoseTime = float(FrameTime + 1 + Random(3));
        NarratorPose = Random(100) >= 70 ? ContentId::NarratorPoseRaised : ContentId::NarratorPoseLow;
        SetLayerImage(ContentId::MapNarrator, 0, NarratorPose);
    }
    // While another animation runs the gesture time is left alone, so an overdue gesture starts on
    // the first call after that animation ends. The next one is due 2 to 8 s after this one
    // starts.
    if (FrameTime >= NarratorGestureTime && IsSpriteAnimating(ContentId::MapNarrator) == 0) {
        PlayLayerAnimation(ContentId::MapNarrator, 0,
                           NarratorPose == ContentId::NarratorPoseRaised ? ContentId::NarratorSwing
                                                                         : ContentId::NarratorNod,
                           0, 0);
        NarratorGestureTime = float(FrameTime + 2 + Random(7));
    }
    return 0;
}
