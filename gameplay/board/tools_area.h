// The story board's tools as rules over a Level's cells: which cells a tool may aim at, the cells an aimed
// tool destroys with their delays, how long its effect blocks it, the swap tool's second press and the
// shuffle's exchange of stones. Pure: the caller presents.
#pragma once

#include "engine/content/level.h"

#include <cstdint>

// The tools by their index in Profile.Tools.
constexpr int ToolHammer = 0, ToolBolt = 1, ToolBomb = 2, ToolColour = 3, ToolShuffle = 4, ToolFire = 5,
              ToolSwap = 6;
constexpr int ToolCount = 7;

// Playable, not Busy, not Marked, not Empty: a cell a tool can touch (an attribute loses a level).
bool IsToolCandidate(const Block* cell);
// A candidate holding a colour (0-6): the only cells a tool destroys.
bool IsColourCandidate(const Block* cell);
// Whether the tool may be aimed at the cell: the hammer and the colour tool at a colour candidate, the
// bomb, fire and bolt at any candidate; never for the shuffle or the swap tool.
bool CanAimTool(int tool, const Block* cell);

// One cell of an aimed tool's area and the delay of its DestroyStone.
struct ToolHit {
    int32_t Cell; // index on the board
    float Delay;
};
// The area of an aimed tool at the target (x, y), in row order (the fire's row from left to right): the
// colour candidates among the target itself (hammer), the 3 x 3 block round it cut by the board's edges
// (bomb), its row (fire, 0.2 s plus 0.05 s a column), its column (bolt, 0.25 s) or every cell of the
// target's colour (colour). At most capacity hits are written; the number of cells in the area is returned,
// 0 when the target may not be aimed at, -1 for a tool that is not aimed.
int ToolArea(const Level* level, int tool, int x, int y, ToolHit* hits, int capacity);
// How long the effect of a bomb, fire or bolt shows and blocks the next use of the same tool; 0 for others.
float ToolEffectTime(int tool);

// The swap tool's second press on B with A selected: nothing when B holds a stone of 7 or more, the mode
// ended when either is Busy or has an attribute, else the exchange.
constexpr int SwapToolIgnore = 0, SwapToolCancel = 1, SwapToolExchange = 2;
int SwapToolPress(const Block* a, const Block* b);

// Playable, not Busy, not Empty, no attribute and a stone below 8 (the colours and black).
bool TakesPartInShuffle(const Block* cell);
// The shuffle's exchange: row by row, every cell A that takes part exchanges its stone with a partner
// drawn by draw (Width x Height) until the drawn cell takes part too (A itself may be drawn). oldStones,
// when given, gets for each A the stone it had before its exchange (-1 for cells that do not take part);
// it holds Width x Height entries. The number of cells that took part.
int ShuffleStones(Level* level, uint32_t (*draw)(uint32_t n), int32_t* oldStones);
