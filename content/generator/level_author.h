// The level author: the story boards' <Level> cells and goals written from board plans, each plan checked by
// the board's own rules before it is written, so that a board the game could not deal or draw stops the build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The board's records (gameplay/board/board_map.h); kept out of this header, whose includers also know the
// generator's own Random.
struct Level;
struct MapBoard;

// One story board as its author plans it. The maps are board_map.h's, with one letter more in the stone map:
// S, a gap of the board stones fall through (drawn as a shaft; # is a block of rock). Plain floors are laid
// in checkers; the tile map names the breakable ones. The spawn map marks where stones appear in play:
// b a bonus stone; L, D, A a lock, double lock or anchor laid on the stone; E an entry cell opened there; K
// the stone turned black; the lower-case l, d, a, e, k the same with a bonus stone too; I the chapter's item.
struct BoardPlan {
    int Step;                     // the story step the board is played at
    const char* Stones;           // the shape (cells, holes, gaps, entry cells) and its fixed stones
    const char* Attributes;       // null for none
    const char* Tiles;            // null for plain floors only
    uint32_t Colours;             // the colours dealt, Level.Stones
    int Goals[7];                 // stones to collect of each colour, BLUE to YELLOW
    float Time;                   // seconds
    const char* Spawns = nullptr; // null for none
    int Bonuses[8] =
        {}; // bonus stones that may appear: HAMMER, BOLT, BOMB, COLOR, SHUFFLE, FIRE, SWAP, HEART
    float BonusInterval = 0;  // seconds between bonus stones
    float AttribInterval = 0; // seconds between attribute spawns
    bool Item = false;        // planned with the chapter's item: the spawn map must place it
};

// The plans of the story boards written so far, in step order; steps without one keep a placeholder.
const BoardPlan* StoryBoardPlans(size_t* count);
const BoardPlan* FindBoardPlan(int step);

// "LEVEL_05" for step 5.
std::string StoryLevelName(int step);

// Lays the plan out as a story board: cells with their flags, frames by the cells around them, floors, fixed
// stones and attributes, the colours, goals and time. 0, or -1 with the reason when the maps cannot be read
// or a plan with the chapter's item places it on no cell.
int BuildBoardPlan(const BoardPlan& plan, MapBoard* board, char* reason, size_t size);
// Whether a laid-out board may be shipped at its step: the board's own check (a run-free deal, every goal
// colour dealt, a frame on every drawn cell), and on the first board the swap its tip points at is legal on
// the fixed stones alone; spawn cells on Playable cells that can take what appears there, bonus and
// attribute spawns with their counts and intervals; the item's cell a plain stone with nothing below it in
// its column that would hold the item (an entry cell, a black stone or a cell that may turn into either), and
// no item cell from step 84 on. 0, or -1 with "LEVEL_nn: why" in reason.
int CheckBoardLevel(int step, const Level* level, char* reason, size_t size);
// Builds and checks the plan and writes the board's attributes and its <Block> children (the caller writes
// the <Level> around them). 0, or -1 with "LEVEL_nn: why" in reason and nothing written.
int WriteBoardPlan(const BoardPlan& plan, std::string* text, char* reason, size_t size);
// The <Block> children of a laid-out board, one row a line.
std::string BoardBlocksText(const Level* level);

// The shape of a plan: its stone map with fixed stones read as cells to be dealt, rows split by '/'.
std::string PlanShape(const BoardPlan& plan);
// How the shapes of a set of plans differ: how many distinct shapes, the most boards on one shape, how many
// shapes are lopsided (not the mirror image of themselves) and how many fall into islands (parts of the bed
// that no side of a cell joins), and the least and most columns and rows.
struct ShapeCounts {
    int Distinct = 0, MostUses = 0, Lopsided = 0, Islands = 0;
    int LeastWidth = 0, MostWidth = 0, LeastHeight = 0, MostHeight = 0;
};
ShapeCounts CountShapes(const BoardPlan* plans, size_t count);
