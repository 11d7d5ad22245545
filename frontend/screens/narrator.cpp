// The story map's narrator: the comment on every arrival and return, chosen by the event and by how the
// last level went, with the turns of each table kept in the profile; the idle chatter; the figure's poses
// and gestures.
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

double ChatterTime = 0;
int32_t ChatterDelay = 0;
ResourceId NarratorPose = PoseA;
float NarratorPoseTime = 0, NarratorGestureTime = 0;

namespace {

// The turn words of the profile.
enum TurnWord {
    TurnExcellentEarly = 0,
    TurnExcellent = 1,
    TurnGood = 2,
    TurnFair = 3,
    TurnPoor = 4,
    TurnChapterEnd = 5,
    TurnChapterLine = 6,
    TurnQuit = 7,
    TurnLeftByPause = 8,
    TurnWelcomeEarly = 10,
    TurnWelcomeLater = 11,
    TurnIdle = 12,
};

constexpr ResourceId ExcellentEarly[] = {0x39534592, 0x127e1651, 0x0b652710};
constexpr ResourceId Excellent[] = {0x4424b1d7, 0x5d3f8096, 0x7612d355, 0x6f09e214, 0xe891fedb};
constexpr ResourceId Good[] = {0xf18acf9a, 0x218a1ee4, 0x38912fa5, 0x13bc7c66, 0x0aa74d27, 0x45e6dbe0,
                               0x5cfdeaa1, 0x77d0b962, 0x6ecb8823, 0xe95394ec, 0xf048a5ad, 0x23cca0bd};
constexpr ResourceId Fair[] = {0x3ad791fc, 0x11fac23f, 0x08e1f37e, 0x47a065b9};
constexpr ResourceId Poor[] = {0x5ebb54f8, 0x7596073b};
constexpr ResourceId ChapterEnd[] = {0x6c8d367a, 0xeb152ab5, 0xf20e1bf4};
constexpr ResourceId LastChapterEnd[] = {0xc4d19342, 0x1b685c93, 0x0c1348d0};
constexpr ResourceId ChapterLine[6] = {0x220eca8a, 0x3b15fbcb, 0x1038a808,
                                       0x09239949, 0x46620f8e, 0x5f793ecf};
constexpr ResourceId ClassicOpened = 0xae5637b7;
constexpr ResourceId SceneDone0[6] = {0x89cdd06e, 0xd6377b33, 0x29a2bfa6, 0xb637eb06, 0x0914ded2, 0x90dba598};
constexpr ResourceId SceneDone4[6] = {0xdf9777e8, 0x806ddcb5, 0x7ff81820, 0xe06d4c80, 0x5f4e7954, 0xc681021e};
constexpr ResourceId SceneDone8[6] = {0xeda1156a, 0xb25bbe37, 0x4dce7aa2, 0xd25b2e02, 0x6d781bd6, 0xf4b7609c};
constexpr ResourceId LastChapterScene[5] = {0x558f876a, 0x7ea2d4a9, 0x67b9e5e8, 0x28f8732f, 0x31e3426e};
constexpr ResourceId LevelQuit[] = {0xd15b6648, 0xfa76358b, 0xe36d04ca};
constexpr ResourceId GameOver = 0x09053f54;
constexpr ResourceId LeftByPause[] = {0x63fcf78b, 0x48d1a448, 0x51ca9509};
constexpr ResourceId WelcomeEarly[] = {0x9dafd813, 0xb6828bd0, 0xaf99ba91};
constexpr ResourceId WelcomeLater[] = {0xe0d82c56, 0xf9c31d17, 0xd2ee4ed4};
constexpr ResourceId IdlePuzzle[] = {0x471bfc9d, 0x5e00cddc};
constexpr ResourceId IdleEarly[] = {0x8fafc9e7, 0xa4829a24, 0xf2d83da2, 0xebc30ce3,
                                    0xc0ee5f20, 0xd9f56e61, 0x5e6d72ae};
constexpr ResourceId IdleLater[] = {0x8fafc9e7, 0xa4829a24, 0xbd99ab65, 0xf2d83da2,
                                    0xebc30ce3, 0xc0ee5f20, 0xd9f56e61, 0x5e6d72ae};
constexpr ResourceId RewardAt4[6] = {0x76efd937, 0x44d9bbb5, 0x12831c33, 0x20b57eb1, 0xbe36533f, 0x772db300};
constexpr ResourceId RewardAt8[6] = {0x6ff4e876, 0x5dc28af4, 0x0b982d72, 0x39ae4ff0, 0xa72d627e, 0x6e368241};

// The rings' decoration animations restarted so that they come to rest 4 s from now, when the puzzle is near.
constexpr float RingRestDelay[4] = {-135.85f, -269.11f, -609.22f, -1342.45f};
constexpr float RingRestLength[4] = {139.85f, 273.11f, 613.22f, 1346.45f};

template <uint32_t N> ResourceId Turn(int32_t word, const ResourceId (&table)[N]) {
    return TakeNarratorTurn(&CurrentProfile->NarratorTurns[word], table, N);
}

void Say(ResourceId line, float delay) {
    PlaySpeech(line, Balloon, delay);
}

int32_t StartPuzzleLater(uint32_t) {
    return StartRingPuzzle();
}

void CommentLevelDone(int32_t step) {
    SeedRandom();
    if (step == 0) return;
    int32_t done = step - 1, chapter = done / StoryChapterSteps, position = done % StoryChapterSteps;
    int32_t* turns = CurrentProfile->NarratorTurns;
    if (chapter < 6) {
        if (step == 28)
            Say(ClassicOpened, 1.0f);
        else if (position == 13) {
            ResourceId line =
                chapter == 5 ? Turn(TurnChapterEnd, LastChapterEnd) : Turn(TurnChapterEnd, ChapterEnd);
            Say(line, 1.0f);
            if (chapter == 5) {
                // The puzzle waits for the end line; without one it starts a second after the comment.
                AddTimer(StartPuzzleLater, SpeechLengthOrZero(line) + 1.0f);
                for (int r = 0; r < 4; ++r)
                    for (uint32_t i = 0; i < MapRings[r].PartCount; ++i) {
                        const RingPart& part = MapRings[r].Parts[i];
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
            if (roll < 20 && turns[TurnChapterLine] != chapter + 1) {
                turns[TurnChapterLine] = chapter + 1;
                Say(ChapterLine[chapter], 1.0f);
            } else {
                uint32_t result = uint32_t(LastLevelResult);
                ResourceId line;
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
    if (chapter >= 6) {
        if (position == 6)
            PlayStoryEnding(1.0f);
        else if (position >= 1 && position <= 5)
            Say(LastChapterScene[position - 1], 1.0f);
    } else if (position == 0)
        Say(SceneDone0[chapter], 1.0f);
    else if (position == 4) {
        Say(SceneDone4[chapter], 1.0f);
        ShowSceneReward(RewardAt4[chapter]);
    } else if (position == 8) {
        Say(SceneDone8[chapter], 1.0f);
        ShowSceneReward(RewardAt8[chapter]);
    }
    UpdateTrailLights(step, 0);
}

void CommentFromMenu(int32_t step) {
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
    StopEmiter(RewardEmiter);
    ShowEmiter(RewardEmiter, 0);
    ShowSprite(RewardSprite, 0);
    return 0;
}

} // namespace

ResourceId TakeNarratorTurn(int32_t* word, const ResourceId* table, uint32_t count) {
    uint32_t i = uint32_t(*word);
    uint32_t next = i + 1;
    *word = int32_t(next);
    // A damaged word (also -1, whose next turn is 0) plays the last line and starts the table again.
    if (next >= count || i >= count) {
        *word = 0;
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
        Say(GameOver, 1.0f);
        UpdateTrailLights(step, 0);
        break;
    case MapLeftByPause:
        if (LevelType == 1) {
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
    SaveProfilesSnapshot();
    return 0;
}

int32_t ShowSceneReward(ResourceId image) {
    PlaySoundDelayed(RewardSound, SoundEffects, 2.0f, 0);
    ShowSprite(RewardSprite, 1);
    SetLayerImage(RewardSprite, 0, image);
    PlayLayerAnimation(RewardSprite, 0, RewardAnim, 0, 0);
    StartEmiter(RewardEmiter);
    ShowEmiter(RewardEmiter, 1);
    AddTimer(EndSceneReward, 10.0f);
    return 0;
}

int32_t ArmIdleChatter(int32_t min, int32_t max) {
    ChatterTime = FrameTime;
    ChatterDelay = min + int32_t(Random(uint32_t(max - min)));
    return 0;
}

int32_t PlayIdleChatter() {
    if (!CurrentProfile || FrameTime < ChatterTime + ChatterDelay) return 0;
    if (MapState == 3)
        Say(Turn(TurnIdle, IdlePuzzle), 0);
    else if (MapState == 1)
        Say(CurrentProfile->StoryLevel < 42 ? Turn(TurnIdle, IdleEarly) : Turn(TurnIdle, IdleLater), 0);
    ArmIdleChatter(20, 25);
    return 0;
}

int32_t AnimateNarratorIdle() {
    if (FrameTime >= NarratorPoseTime) {
        NarratorPoseTime = float(FrameTime + 1 + Random(3));
        NarratorPose = Random(100) >= 70 ? PoseB : PoseA;
        SetLayerImage(Narrator, 0, NarratorPose);
    }
    if (FrameTime >= NarratorGestureTime && IsSpriteAnimating(Narrator) == 0) {
        PlayLayerAnimation(Narrator, 0, NarratorPose == PoseB ? GestureB : GestureA, 0, 0);
        NarratorGestureTime = float(FrameTime + 2 + Random(7));
    }
    return 0;
}
