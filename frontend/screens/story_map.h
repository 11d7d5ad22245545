// The story map: the hub of the story with its trail of lights, decoration rings and narrator; the level
// starts with their speeches, the returns with the narrator's comments, the ring-dial puzzle between the
// sixth and the seventh chapter, and the ending with its credits.
#pragma once

#include "content/ids.h"
#include "engine/core/base.h"
#include "engine/timer/timer.h"

#include <cstdint>

// ---- Story position -----------------------------------------------------------------------------------
constexpr int32_t StoryChapterSteps = 14;
// The six chapters of fourteen steps that lead to the ring-dial puzzle; the steps after it are the last.
constexpr int32_t StoryChapterCount = 6;
constexpr int32_t RingPuzzleStep = StoryChapterCount * StoryChapterSteps;
constexpr int32_t StoryEndingStep = 91;
// A step's place within its chapter: the chapter opens with a speech before its first board, its two
// hidden-object scenes come after their own speeches, and its last board ends the chapter.
constexpr int32_t ChapterOpeningPosition = 0, FirstScenePosition = 4, SecondScenePosition = 8,
                  ChapterLastPosition = StoryChapterSteps - 1;
// From this step on the classic game is open to the profile.
constexpr int32_t ClassicOpensAtStep = 28;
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
// What the map takes: nothing, button and key input, or the ring-dial puzzle's drags.
extern int32_t MapState;
constexpr int32_t MapNoInput = 0, MapTakesInput = 1, MapPuzzleRuns = 3;
// The cut-scene under way: none, a level-start speech that may be skipped, a chapter opening's second speech.
extern int32_t CutSceneStep;
constexpr int32_t CutSceneNone = 0, CutSceneSkippable = 1, CutSceneSecondSpeech = 2;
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
// RingsAligned holds a bit per ring in place; all four make the puzzle solved.
constexpr int32_t AllRingsAligned = 15;

// What Skip ends in the intro, which the program fills at start-up; a null entry does nothing.
struct StoryMapExitTable {
    int32_t (*EndIntro)();
};
extern StoryMapExitTable StoryMapExits;

// ---- Content the map looks up -------------------------------------------------------------------------
// The content the map takes by number or in turn: its looks, emitters, trail sprites, the speeches of each
// chapter and the credits; every other id is named by its ContentId.
namespace MapIds {
constexpr ResourceId EarlyLookShown[3] = {ContentId::MapChapterLook1, ContentId::MapChapterLook2,
                                          ContentId::MapChapterLook3};
constexpr ResourceId EarlyLookHidden[3] = {ContentId::MapFinalLook1, ContentId::MapFinalLook2,
                                           ContentId::MapFinalLook3};
constexpr ResourceId Emiters[5] = {ContentId::MapEmbers, ContentId::MapMist, ContentId::MapSparkles,
                                   ContentId::MapHeartGlow, ContentId::MapFinished};
constexpr ResourceId DecorSprites[4] = {ContentId::MapChapterLook3, ContentId::MapChapterLook2,
                                        ContentId::MapFinalLook2, ContentId::MapFinalLook3};
constexpr ResourceId TrailSprites[2] = {ContentId::MapTrailA, ContentId::MapTrailB};
constexpr ResourceId OpeningFirst[6] = {ContentId::OpeningSpeech1A, ContentId::OpeningSpeech2A,
                                        ContentId::OpeningSpeech3A, ContentId::OpeningSpeech4A,
                                        ContentId::OpeningSpeech5A, ContentId::OpeningSpeech6A};
constexpr ResourceId OpeningSecond[6] = {ContentId::OpeningSpeech1B, ContentId::OpeningSpeech2B,
                                         ContentId::OpeningSpeech3B, ContentId::OpeningSpeech4B,
                                         ContentId::OpeningSpeech5B, ContentId::OpeningSpeech6B};
constexpr ResourceId SceneSpeech4[6] = {ContentId::ScenePrelude1At4, ContentId::ScenePrelude2At4,
                                        ContentId::ScenePrelude3At4, ContentId::ScenePrelude4At4,
                                        ContentId::ScenePrelude5At4, ContentId::ScenePrelude6At4};
constexpr ResourceId SceneSpeech8[6] = {ContentId::ScenePrelude1At8, ContentId::ScenePrelude2At8,
                                        ContentId::ScenePrelude3At8, ContentId::ScenePrelude4At8,
                                        ContentId::ScenePrelude5At8, ContentId::ScenePrelude6At8};
constexpr ResourceId Farewell[6] = {ContentId::Farewell1, ContentId::Farewell2, ContentId::Farewell3,
                                    ContentId::Farewell4, ContentId::Farewell5, ContentId::Farewell6};
constexpr ResourceId CreditPictures[4] = {ContentId::StoryCredit1, ContentId::StoryCredit2,
                                          ContentId::StoryCredit3, ContentId::StoryCredit4};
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
