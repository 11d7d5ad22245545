// The story board's HUD, spawns and ambient effects, tools and level end as the flow and the rules call them.
// Not built yet: each does nothing and answers as a board without them would (no win, no time-out, nothing
// collected), so the board plays on its rules alone.
#pragma once

#include "engine/core/base.h"

#include <cstdint>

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

// Spawns, collection, the ambient effects and the idle move hint.
int32_t SpawnBonusStone();
int32_t SpawnAttribute();
int32_t UpdateAmbientEffects();
int32_t CollectFallenItems();
// The chapter's item onto the board once its goals are met.
int32_t SpawnChapterItem();
int32_t UpdateIdleHint();
int32_t ResetIdleTimer();
// What a level run's start, resume or leave (of either board) does to the spawns and the ambient effects:
// both markers, the move hint and the sparkle hidden and nothing pending, so that a cell of the new run is
// neither Busy for good nor blocked and nothing of the old board shows over the new one.
int32_t ResetSpawns();

// The tools, one pointer step each while chosen.
int32_t HandleHammerTool();
int32_t HandleBombTool();
int32_t HandleFireTool();
int32_t HandleBoltTool();
int32_t HandleColorTool();
// The tool loop sound while a tool highlights a target.
int32_t UpdateToolLoop();

// The level's end: the win (1 when won or waiting on the board), the time-out, the low-time warning loop,
// the goal icons, and an extra life.
int32_t CheckStoryLevelWon();
int32_t CheckTimeOut();
int32_t StopLowTimeWarning();
int32_t PlayLowTimeWarning();
int32_t AnimateGoalIcon(int32_t colour, float delay);
int32_t CompleteGoalIcon(int32_t colour, float delay);
// The same for any goal icon sprite of 24 layers (12 in front, 12 behind), the classic board's too: the
// flourish plays and hides a shown icon 1 s after the delay; the completion shows a hidden one.
int32_t AnimateGoalIconSprite(ResourceId icon, float delay);
int32_t CompleteGoalIconSprite(ResourceId icon, float delay);
int32_t AddLife();
