// The story board in play: its flow from the deal to the leave (start, resume, pause, restart, the per-frame
// step and the keys), its rules as the player meets them (press and flick, the swap, the cascades,
// destruction, settling, falling and refill, the no-moves reshuffle), its HUD and spawns, its tools and its
// end as the flow calls them. The rules change the cells through gameplay/board, then show them through
// gameplay/cells.
#pragma once

#include "engine/content/level.h"
#include "gameplay/board/board.h"
#include "gameplay/cells/cells.h"
#include "gameplay/level/game.h"

#include <cstdint>

struct AnimationInstance;

// ---- The data area of the story board -----------------------------------------------------------------

// The pointer modes (LevelRun.InputMode): plain play and the tools.
constexpr int32_t InputNormal = 1, InputHammer = 2, InputSwapTool = 3, InputBomb = 5, InputFire = 6,
                  InputBolt = 7, InputColour = 9;

struct StoryBoardState {
    ComboState Combo;
    int32_t JarCounts[8];
    float JarFillRate;
    int32_t LowTimeWarning;
    int32_t DebugPause, DebugWinLevel;
    int32_t ToolHighlightActive;
};
extern StoryBoardState Story;

constexpr float PopupDelay = 0.8f, ScanPopupDelay = 0.25f;

// The effects the story rules ask for, the effects room's own entries unless a test puts its own in their
// place to see what is asked.
struct StoryEffectEntries {
    int32_t (*ShowScorePopup)(float x, float y, int32_t points, float delay, int32_t displayOnly);
    int32_t (*ShowTimePopup)(float x, float y, int32_t seconds, float delay);
    int32_t (*ShowHammerBurst)(float x, float y, int32_t stone, float delay);
};
extern StoryEffectEntries StoryEffects;

// The level type's entry for the per-type table.
extern const LevelTypeEntry StoryBoardType;

// ---- Flow ---------------------------------------------------------------------------------------------

int32_t StartStoryBoard();
int32_t DealOrResumeStoryBoard(uint32_t timer);
int32_t LeaveStoryBoard();
int32_t FinishLeaveStoryBoard(uint32_t timer);
// The deal of the level in play on BoardRandomSeed. 0, or -1 for a mask without colours.
int32_t DealRandomStones(int32_t onlyWithStone);
int32_t PickRandomColor(uint32_t mask);
int32_t StartStoryLevel(int32_t restart);
int32_t BeginStoryPlay(uint32_t timer);
int32_t ResumeSavedStoryLevel();
int32_t PauseStoryBoard(int32_t hide);
int32_t ResumeStoryBoard(int32_t wasHidden);
int32_t RestartStoryLevel();
int32_t UpdateStoryBoard();
int32_t HandleStoryBoardKey(uint32_t key, int32_t released);
int32_t HandleBoardInput();
int32_t CheckStoryHints();
// The rules' no-moves check, and the deal again half a second after a reshuffle emptied the board.
int32_t CheckNoMovesAndRedeal();
int32_t ResetLevelCounters();

// ---- Rules --------------------------------------------------------------------------------------------

// What a press on the board leaves to the pointer mode: nothing (it was played or ignored), putting the
// selection away with the tool mode ended, or the swap tool's exchange of the pressed stone with the cell
// pressed at (PressedX, PressedY).
constexpr int32_t PressPlayed = 0, PressPutsAway = 1, PressUsesSwapTool = 2;
int32_t PressCell(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY);
int32_t ReleaseCell(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY);
int32_t TrySwap(int32_t x, int32_t y, int32_t dir);
int32_t ScanMatches();
int32_t DestroyStone(int32_t cell, float delay, int32_t byHammer);
int32_t UpdateCells();
int32_t DropAndRefill();
// 0 a move (or undecided), 1 no move: the reshuffle started and the board emptied for the deal again, -1 a
// banner or layer call failed after that.
int32_t CheckNoMoves();
int32_t AnimateDealtStones();

// ---- HUD and spawns -----------------------------------------------------------------------------------

// The HUD: set up and hidden with the level, its jars and tool counts, its intro on a fresh start, and the
// time bar that runs with the level's clock.
int32_t SetupStoryHud();
int32_t HideStoryHud();
int32_t UpdateColorJars();
int32_t UpdateToolCounts();
int32_t PlayStoryHudIntro();
int32_t ShowBoardFrame(int32_t playing);
int32_t StartTimeBar(int32_t restart);
int32_t PauseTimeBar();
int32_t ResumeTimeBar();
int32_t ShowReadyBanner(int32_t show);
int32_t StopJarEmiters();
int32_t RestartJarEmiters(uint32_t timer);

// Spawns and collection.
int32_t SpawnBonusStone();
int32_t SpawnAttribute();
int32_t CollectFallenItems();
// The chapter's item onto the board once its goals are met.
int32_t SpawnChapterItem();
// What a level run's start, resume or leave does to the spawns and the ambient effects: both markers, the
// move hint and the sparkle hidden and nothing pending, so that a cell of the new run is neither Busy for
// good nor blocked and nothing of the old board shows over the new one.
int32_t ResetSpawns();

// ---- Tools --------------------------------------------------------------------------------------------

// The pointer step of plain play and of the swap tool: the hover, a press or a flick, and the right button
// putting the selection away.
int32_t HandleBoardMouse();
// The tools, one pointer step each while chosen.
int32_t HandleHammerTool();
int32_t HandleBombTool();
int32_t HandleFireTool();
int32_t HandleBoltTool();
int32_t HandleColorTool();
// The tool loop sound while a tool highlights a target.
int32_t UpdateToolLoop();

// Back to plain play from any tool mode, every tool highlight stopped (a cell a highlight still plays on
// could not settle).
int32_t EndToolMode();
// What a level run's start, restart or leave does to the tools: the mode ended and the effects of tools
// still showing hidden, so that a new run's tools are not blocked by them.
int32_t ResetTools();
// The swap tool's second press, with the first stone A selected: the exchange, or the mode ended.
int32_t UseSwapTool(int32_t a, int32_t b);
int32_t UseShuffleTool();
// The tool buttons' handlers.
int OnToolHammer();
int OnToolSwap();
int OnToolBomb();
int OnToolFire();
int OnToolBolt();
int OnToolColor();
int OnToolShuffle();

// ---- Level end ----------------------------------------------------------------------------------------

// The level's end: the win (1 when won or waiting on the board), the time-out, the low-time warning loop,
// the goal icons, and an extra life.
int32_t CheckStoryLevelWon();
int32_t CheckTimeOut();
int32_t StopLowTimeWarning();
int32_t PlayLowTimeWarning();
int32_t AnimateGoalIcon(int32_t colour, float delay);
int32_t CompleteGoalIcon(int32_t colour, float delay);
int32_t AddLife();
