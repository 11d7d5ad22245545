// The hidden-object scene in play: its flow (the three starts, the resume of a saved scene, pause, resume,
// restart, the per-frame step, the keys, completion with its celebration and results, the leave), its HUD
// with the list of what to find and the hint meter, and what the player does in it (the pick through the
// click mask, the rapid-click penalty, the find with its popup, combo and flight to the list, the hint).
#pragma once

#include "engine/content/level.h"
#include "gameplay/board/scene_clicks.h"
#include "gameplay/board/scene_results.h"
#include "gameplay/level/game.h"

#include <cstdint>

// ---- The data area of the scene -----------------------------------------------------------------------

struct HiddenObjectState {
    RapidClickRun Clicks;
    int32_t ClickPenalty; // 1 while the click penalty runs
    uint32_t PenaltyTimer;
    FindChain Chain;
    float HintMeterRate;
    // Finds whose flight has not yet reached the list; completion waits for 0.
    int32_t RunningFindAnimations;
    int32_t DebugWinLevel;
    uint32_t ResultsTickTimer;
    int32_t ResultsTicksLeft;
};
extern HiddenObjectState Scene;

// The level type's entry for the per-type table.
extern const LevelTypeEntry HiddenObjectType;

// ---- Flow ---------------------------------------------------------------------------------------------

int32_t StartHiddenObjectLevel();
int32_t StartHiddenObjectUnderSpeech();
int32_t BeginHiddenObjectAfterSpeech();
int32_t LeaveHiddenObjectLevel();
int32_t PauseHiddenObjectLevel(int32_t hideBoard);
int32_t ResumeHiddenObjectLevel(int32_t wasHidden);
int32_t RestartHiddenObjectLevel();
int32_t UpdateHiddenObjectLevel();
int32_t HandleHiddenObjectKey(uint32_t key, int32_t released);
int32_t StartHiddenObjectPlay();
int32_t ResumeSavedHiddenObjectLevel();
int32_t ResetHiddenObjectCounters();
int32_t CheckHiddenObjectHints();
// 0 not done, 1 done or waiting for the flights, -1 no level.
int32_t CheckHiddenObjectDone();
int32_t EndHiddenObjectLevel();
// 1 when the panel shows, -1 when a text image is missing.
int32_t ShowHiddenObjectResults();
// Names on stderr what is wrong with the scene's content. 0 for good content, -1 for bad.
int32_t ReportSceneContent(const Level* level);

// ---- HUD and list -------------------------------------------------------------------------------------

int32_t ShowHiddenObjectHud();
// The HUD pieces shared with the boards that the scene shows (the top plate), shown or hidden; the board's
// own pieces are hidden either way.
void ShowSceneHudPieces(int32_t shown);
// Those pieces shown, playing their way in.
void PlaySceneHudPiecesIn();
int32_t HideHiddenObjectHud();
int32_t BuildItemList();
// One Slot by index, or -1 for all.
int32_t RefreshItemList(int32_t slot);

// ---- Clicks, finds, hint ------------------------------------------------------------------------------

int32_t HandleHiddenObjectClick();
// 1 hit, 0 miss, -1 (no sprite, layer or image).
int32_t HitTestObjectSprite(ResourceId sprite, uint32_t layer, float x, float y);
// 1 hit, 0 miss, -1 when the image is missing.
int32_t HitTestClickMask(ResourceId image, float x, float y, const Matrix4* matrix);
// 0, or -1 when the content around the object is missing (it is then found without a flight).
int32_t FindHiddenObject(Object* object);
int32_t ShowFindPopup(float x, float y, int32_t points, float delay);
int32_t FlyObjectToList(Object* object, float delay);
int32_t EndClickPenalty(uint32_t timer);
// The path of a flight over (dx, dy): a run-time animation of the base's straight move aimed there, bent by
// the shape the longer way gives; the aimed base itself when that path cannot be made. NoId when the base
// lacks its two offset curves.
ResourceId SceneFlightPath(ResourceId base, float dx, float dy);
int32_t UpdateHintMeter();
int32_t UseHiddenObjectHint();

// The hint button's handler.
int OnHintButton();
// The results Continue of a scene played without the story's level end: leaves for the map with event 2.
int OnSceneResultsContinue();
