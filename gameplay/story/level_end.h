// The story board's end as the rest of the game reaches it: the end of play, the timers of a lost, won or
// over game, the results panel and its arithmetic, and the handlers of the level-failed and results panels.
#pragma once

#include "frontend/screens/menu.h"

#include <cstdint>

// Whole seconds left at a win, the results' time and the share of the time left.
extern int32_t SecondsLeft;
// The results tick chain's pending timer; NoId for none.
extern uint32_t ResultsTickTimer;

extern const MenuPanel LevelFailedMenuPanel;

// The end of play on the board: timeOut 1 for a time-out, 0 for a win.
int32_t EndStoryBoard(int32_t timeOut);
int32_t FailStoryLevel(uint32_t timer);
int32_t FinishStoryLevel(uint32_t timer);
int32_t LeaveAfterGameOver(uint32_t timer);
int32_t ReturnAfterGameOver(uint32_t timer);
int32_t PlayResultsTick(uint32_t timer);
// 1, or -1 when a text image of the panel is missing (nothing is shown then).
int32_t ShowStoryResults();

// The arithmetic of the end, with a time of 0 or less (or not a number) read as no time at all.
// The fraction of the level's time that is left at now, 0 to 1.
float TimeLeftFraction(float time, double startTime, double now);
// The results' time used: time - secondsLeft + extraTime, rounded to the second, never below 0.
int32_t ResultsTimeUsed(float time, int32_t secondsLeft, double extraTime);
// "mm:ss" of a number of seconds into text (at least 16 characters).
void FormatResultsTime(int32_t seconds, char* text);
// The share of the time left in percent, rounded; 0 for no time.
int32_t LevelResultPercent(int32_t secondsLeft, float time);

int OnLevelFailedRetry();
int OnLevelFailedQuit();
int OnStoryResultsContinue();
