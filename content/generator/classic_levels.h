// The sixty classic boards, CLASSIC_LEVEL_00 to 59: laid out by the level author from shapes, each checked
// by the board's own rules and by a casual player who must reach the goal before the moves run out.
#pragma once

#include <cstddef>
#include <string>

struct MapBoard;

// The boards' <Level> definitions; empty, with the board's name and reason on stderr, when one fails.
std::string ClassicLevels();
// How many of seeds deals a casual player (a random legal swap at a time, no blasters) plays to the goal of
// classic board level before the board has no move left; -1 for a level without a plan.
int ClassicGoalReached(int level, int seeds);
// Lays out classic board level (0 to 59) as the package holds it. 0, or -1 with the board's name and why.
int ClassicBoardOf(int level, MapBoard* board, char* reason, size_t size);
