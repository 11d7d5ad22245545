// What a story board's level data must hold before it is shipped, checked with the board's own rules: the
// level author refuses a plan that fails, naming the reason.
#pragma once

#include "engine/content/level.h"

#include <cstddef>

// Sides a board may have.
constexpr int MaxBoardSide = 32;
// Seeds the check deals with, and the deals each may take: well under the deal's bound, so that a real deal
// keeps a run only by a rare chance.
constexpr int CheckDealSeeds = 8;
constexpr int CheckDealLimit = 512;

// 0 when the story board holds: sides of 1 to MaxBoardSide with every cell present; cells of known codes
// (stones -1 to 21, story attributes 0-3, tiles 24-31, frames 0-63) with a frame on every Playable and entry
// cell; every colour goal's colour among the dealt Stones; from each of CheckDealSeeds seeds a deal without a
// run within CheckDealLimit deals, and a legal move on at least one of those boards. -1 otherwise, with the first reason
// written into reason (size bytes, NUL-terminated).
int CheckStoryBoard(const Level* level, char* reason, size_t size);
