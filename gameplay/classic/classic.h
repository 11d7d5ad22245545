// The classic board in play: sixty boards without a clock, each with a goal gauge; its flow (start, deal or
// resume, the HUD and gauge, the per-frame step, pause and resume, the keys, the goal, the results and the
// wrap after the sixtieth, the game over when no move is left) and its rules as the player meets them (the
// swap that makes blasters, the cascades, destruction with its combo, the blasts and their chains, the
// glows that travel with their stones, falls and refill). The cells change through gameplay/board; then
// the cell sprites show it.
#pragma once

#include "engine/core/base.h"
#include "gameplay/board/board.h"
#include "gameplay/level/game.h"

#include <cstdint>

// ---- The data area of the classic board ---------------------------------------------------------------

struct ClassicBoardState {
    ComboState Combo;
    int32_t GaugeRate; // gauge points per second
    float GaugeLevel;  // the gauge's shown value
    uint32_t ResultsTickTimer;
    int32_t DebugWinLevel;
};
extern ClassicBoardState Classic;

// The classic total into its high-score list (1 when it placed, and the scores file is then written); the
// scores room's entry, installed with the gameplay; null enters nothing.
extern int32_t (*InsertClassicTotal)();

// The level type's entry for the per-type table.
extern const LevelTypeEntry ClassicBoardType;

// ---- Flow ---------------------------------------------------------------------------------------------

int32_t StartClassicBoard();
int32_t DealOrResumeClassicBoard(uint32_t timer);
int32_t StartClassicLevel();
int32_t BeginClassicPlay(uint32_t timer);
int32_t ResumeSavedClassicLevel();
int32_t LeaveClassicBoard();
int32_t SetupClassicHud();
int32_t HideClassicHud();
// The classic faces of the HUD's columns and tray, shown with the board's goal and the stones destroyed, the
// run's boards cleared and total, and the board's number (-1 when a text or an image is missing); kept to
// the stones destroyed every frame; and hidden.
int32_t ShowClassicFaces();
int32_t UpdateClassicFaces();
int32_t HideClassicFaces();
int32_t PauseClassicBoard(int32_t hide);
int32_t ResumeClassicBoard(int32_t wasHidden);
int32_t UpdateClassicBoard();
int32_t HandleClassicBoardKey(uint32_t key, int32_t released);
int32_t UpdateClassicGauge();
int32_t CheckClassicHints();
// 1 when the goal is reached, also while it waits for the board to settle; else 0.
int32_t CheckClassicGoal();
// The end of play, won (goalReached 1: the goal icon comes back) or out of moves (0).
int32_t EndClassicBoard(int32_t goalReached);
int32_t FinishClassicLevel(uint32_t timer);
// 1, or -1 when a text image is missing.
int32_t ShowClassicResults();
int32_t ClassicGameOver(uint32_t timer);
int32_t ResetClassicCounters();
// The buttons: the results panel's Continue on a classic run, and the classic-finished panel's OK.
int OnClassicResultsContinue();
int OnClassicFinishedOk();

// ---- Rules --------------------------------------------------------------------------------------------

int32_t ClassicTrySwap(int32_t x, int32_t y, int32_t dir);
int32_t ClassicScanMatches();
int32_t ClassicDestroyStone(int32_t cell, float delay, int32_t withBurst);
int32_t BlastRow(int32_t cell, float delay);
int32_t BlastColumn(int32_t cell, float delay);
int32_t BlastColor(int32_t cell, float delay);
int32_t ShowLineBonusGlow(int32_t cell, ResourceId animation, float delay, int32_t announce);
int32_t ShowColorBonusGlow(int32_t cell, float delay, int32_t announce);
int32_t SpawnBonusGlows();
int32_t UpdateClassicCells();
int32_t ClassicDropAndRefill();
// 0 always; on a board without moves the game over has started.
int32_t CheckClassicNoMoves();
int32_t HandleClassicInput();
int32_t HandleClassicMouse();
int32_t ClassicPressCell(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY);
int32_t ClassicReleaseCell(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY);
// The no-moves game over's first step: the board ends and the banner shows.
int32_t LoseClassicBoard();
