// The story map: the hub of the story with its trail of lights, decoration rings and narrator; the level
// starts with their speeches, the returns with the narrator's comments, the ring-dial puzzle between the
// sixth and the seventh chapter, and the ending with its credits.
#pragma once

#include "engine/core/base.h"
#include "engine/timer/timer.h"

#include <cstdint>

// ---- Story position -----------------------------------------------------------------------------------
constexpr int32_t StoryChapterSteps = 14;
constexpr int32_t RingPuzzleStep = 84;
constexpr int32_t StoryEndingStep = 91;
constexpr int32_t TrailLightCount = 66;

// Map events: what the player did before coming to the map.
enum StoryMapEvent : int32_t {
    MapBoardDone = 1,
    MapSceneDone = 2,
    MapLevelQuit = 3,
    MapGameOver = 4,
    MapLeftByPause = 5,
    MapFromMenu = 6,
};

// ---- State --------------------------------------------------------------------------------------------
// 0 no input, 1 the map takes button and key input, 3 the ring-dial puzzle runs.
extern int32_t MapState;
// 0 none, 1 a level-start speech that may be skipped, 2 a chapter opening's second speech.
extern int32_t CutSceneStep;
extern uint32_t CutSceneTimer;
extern double ChatterTime;
extern int32_t ChatterDelay;
// The narrator figure.
extern ResourceId NarratorPose;
extern float NarratorPoseTime, NarratorGestureTime;
// The ring-dial puzzle.
extern int32_t RingGrabbed, GrabbedRing;
extern float GrabAngle, RingTarget, RingDelta;
extern ResourceId RingSound;
extern int32_t RingSnapPlayed, RingsAligned;

// What Skip ends in the intro, which the program fills at start-up; a null entry does nothing.
struct StoryMapExitTable {
    int32_t (*EndIntro)();
};
extern StoryMapExitTable StoryMapExits;

// ---- Content the map looks up -------------------------------------------------------------------------
namespace MapIds {
constexpr ResourceId MapPicture = 0x68a62ce4, MapEntryAnim = 0x7cab5fd0, MapLoopAnim = 0x9a219f73,
                     MapMenuFade = 0xbf621d1b;
constexpr ResourceId SecondMap = 0xc0f26ea1, SecondMapAnim = 0x22308510, SecondMapLayerAnim = 0xd4e9775d;
constexpr ResourceId Overlay = 0xbfe4d48a, FadeToBlack = 0x8904f55e, FadeFromBlack = 0x1909ec7a,
                     QuickFade = 0x6428aa48;
constexpr ResourceId Balloon = 0x18123d98;
constexpr ResourceId EarlyLookShown[3] = {0x4f8f228d, 0xc6e46595, 0xddda47e8};
constexpr ResourceId EarlyLookHidden[3] = {0x10edabc1, 0x37d1d5d3, 0x18316711};
constexpr ResourceId LateLook = 0x10edabc1, LateLookAnimA = 0xc47ac79b, LateLookAnimB = 0xef579458,
                     EarlyGround = 0x4f8f228d, FinishedLook = 0xf594e3aa;
constexpr ResourceId Emiters[5] = {0x2d641385, 0xcc85d0d1, 0x1f70e1e5, 0x5c185760, 0x77f2f734};
constexpr ResourceId Music = 0xf797f5c6, LoopA = 0x4d551e53, LoopB = 0x0599a609, EarlyLoop = 0x3104b188,
                     FinishedLoop = 0x55524dfb;
constexpr ResourceId Play = 0xbd7dc28e, Menu = 0xffecd606, Skip = 0xd8bbf729;
constexpr ResourceId DecorAnim = 0x61411c0c;
constexpr ResourceId DecorSprites[4] = {0xddda47e8, 0xc6e46595, 0x37d1d5d3, 0x18316711};
constexpr ResourceId TrailSprites[2] = {0x5c34ffbd, 0x964afd41};
constexpr ResourceId ReachedSprite = 0x7d3c020f, ReachedAnim = 0x2f6fd5eb, SmallReached = 0x9e27edcc,
                     SmallReachedSound = 0xf9672778, BigReached = 0xfbcbe891, BigReachedSound = 0xa9c4dc14;
constexpr ResourceId OpeningFirst[6] = {0x06218abd, 0x13a45d5f, 0x933eaf50,
                                        0x457799ec, 0xc476ac14, 0x52e6cbe1};
constexpr ResourceId OpeningSecond[6] = {0x2d0cd97e, 0x38890e9c, 0xb813fc93,
                                         0x6e5aca2f, 0xef5bffd7, 0x79cb9822};
constexpr ResourceId SceneSpeech4[6] = {0x90d6e12f, 0xcf2c4a72, 0x30b98ee7,
                                        0xaf2cda47, 0x100fef93, 0x89c094d9};
constexpr ResourceId SceneSpeech8[6] = {0xc68c46a9, 0x9976edf4, 0x66e32961,
                                        0xf9767dc1, 0x46554815, 0xdf9a335f};
constexpr ResourceId Farewell[6] = {0x1e8b03ce, 0x0790328f, 0x2cbd614c, 0x35a6500d, 0xb23e4cc2, 0xab257d83};
// The narrator figure.
constexpr ResourceId Narrator = 0x112fdd74, PoseA = 0x80ed4673, PoseB = 0x2a8c6b00, GestureA = 0x362ada6f,
                     GestureB = 0x9b7cf8ae;
// The reward after a hidden-object scene.
constexpr ResourceId RewardSprite = 0x754f215e, RewardAnim = 0xe7bf0ae6, RewardEmiter = 0x8057d0d1,
                     RewardSound = 0xd82fe1bc;
// The puzzle.
constexpr ResourceId PuzzleStart = 0x752d9e1f, PuzzleSolved = 0xa00ec0fa, SnapClick = 0xd5f3e67e;
// The ending.
constexpr ResourceId FinalLine = 0xe51b19d0, CreditsLine = 0xe33f81f8, EndingPicture = 0xde067e93,
                     CreditAppear = 0x9e49ea66;
constexpr ResourceId CreditPictures[4] = {0xc522b1ba, 0xee0fe279, 0xf714d338, 0xb85545ff};
} // namespace MapIds

// A ring's sprite, or one layer of a sprite (Layer >= 0).
struct RingPart {
    ResourceId Sprite;
    int32_t Layer;
};
struct MapRing {
    ResourceId Animation;
    const RingPart* Parts;
    uint32_t PartCount;
};
extern const MapRing MapRings[4];

// A speech's length, a missing one counting as a speech of no length, so that a chain waiting on it goes on.
float SpeechLengthOrZero(ResourceId speech);

// ---- The map screen -----------------------------------------------------------------------------------
int32_t InitStoryMap();
int32_t EnterStoryMap(int32_t event);
int32_t ReturnToStoryMap(int32_t event);
int32_t EnableStoryMap(uint32_t timer);
int32_t StartNextStoryLevel();
int32_t LeaveStoryMap();
int32_t LeaveStoryMapQuickly();
int32_t LeaveStoryMapForMenu();
int32_t HideStoryMapScene(uint32_t timer);
int32_t UpdateStoryMap();
int32_t OnStoryMapKey(uint32_t key, int32_t released);
int32_t AnimateMapDecor();
int32_t UpdateTrailLights(int32_t progress, int32_t animate);
int32_t PlayTrailLightReached(ResourceId sprite, uint32_t layer, int32_t step);
// The trail light of a story step: its sprite and layer; -1 for a step without one.
int32_t TrailLightOf(int32_t step, ResourceId* sprite, uint32_t* layer);
// The chapter 7 look, with the finished look shown or hidden.
void ShowLateMapLook(bool finished);

// The map's buttons.
int OnStoryMapPlay();
int OnStoryMapMenu();
int OnSkip();
// Puts the handlers of Play, Menu and Skip into the game's button bindings, which the boot binds.
void InstallStoryMapHandlers();

// ---- The narrator -------------------------------------------------------------------------------------
// Takes the next line of a table by its turn word: the lines in order, then from the start again; a word
// out of range plays the last line and starts the table again.
ResourceId TakeNarratorTurn(int32_t* word, const ResourceId* table, uint32_t count);
int32_t PlayNarratorComment(int32_t event);
int32_t ArmIdleChatter(int32_t min, int32_t max);
int32_t AnimateNarratorIdle();
int32_t PlayIdleChatter();
int32_t ShowSceneReward(ResourceId image);

// ---- The ring-dial puzzle -----------------------------------------------------------------------------
constexpr float RingCentreX = 612, RingCentreY = 376;
int32_t StartRingPuzzle();
int32_t UpdateRingPuzzle();
int32_t SolveRingPuzzle();
// The ring under a point at that distance from the centre, or -1.
int32_t RingAtDistance(float r);

// ---- The ending ---------------------------------------------------------------------------------------
int32_t PlayStoryEnding(float delay);
int32_t ShowEndingCredits();
int32_t FinishStory(uint32_t timer);
