// The story board's spawns and collection as rules over a Level's cells: which cells may receive a bonus
// stone, an attribute or the chapter item, the kind of bonus stone, what an attribute spawn does to its cell,
// which stones have reached the bottom of their column, and when the next spawn, wave and sparkle are due.
// Pure: draws come from a seed of the caller's, and the caller presents.
#pragma once

#include "engine/content/level.h"

#include <cstdint>

// The spawn bits a cell loses once it has received a bonus stone or an attribute (bits 7-12), and with the
// chapter item also bit 13.
constexpr uint32_t BlockSpawnBits = 0x1F80u;
constexpr uint32_t BlockAttributeSpawnBits = 0x1F00u;

// A bonus stone may appear on a Playable cell with BlockBonusSpawn that is not Empty, Busy or an entry cell,
// has no attribute and holds a colour (0-6).
bool CanSpawnBonus(const Block* cell);
// An attribute may appear on a Playable cell that is not Empty, Busy or an entry cell, has no attribute,
// holds a colour and carries any of the spawn bits 8-12.
bool CanSpawnAttribute(const Block* cell);
// The chapter item goes to a Playable cell with BlockItemSpawn that is not Empty, Busy or an entry cell and
// has no attribute, whatever stone it holds.
bool CanSpawnItem(const Block* cell);

// Pick by draw: every candidate in turn draws DrawRandom (65536) and the largest draw wins, a later equal one
// too. The cell (index in row order) of a bonus or attribute spawn, or -1 when none is eligible; a board
// without candidates draws nothing.
int32_t PickBonusSpawnCell(const Level* level, uint32_t* seed);
int32_t PickAttributeSpawnCell(const Level* level, uint32_t* seed);
// The bonus kind (0 HAMMER .. 7 HEART) by draw among those whose BonusCount is not 0, or -1.
int32_t PickBonusKind(const Level* level, uint32_t* seed);
// The first cell in row order that may receive the chapter item, or -1.
int32_t FirstItemSpawnCell(const Level* level);

// The chapter item of a story step: stone 16 + chapter for steps 0-83, none (-1) from step 84 on, where no
// item is dealt.
int32_t ChapterItemStone(int32_t storyLevel);

// What an attribute spawn does to its cell: the first of its bits 8, 9, 10, 11, 12 in that order.
constexpr int AttributeSpawnNone = 0, AttributeSpawnLock = 1, AttributeSpawnDoubleLock = 2,
              AttributeSpawnAnchor = 3, AttributeSpawnEntry = 4, AttributeSpawnBlack = 5;
int AttributeSpawnOf(uint32_t flags);
// Applies it to the record: a Lock, DoubleLock or Anchor; an entry cell (not Playable, no stone, no
// attribute, the stone gone without points, tile 19); or a BLACK stone. Every spawn bit 7-12 is cleared. The
// kind applied (AttributeSpawnNone with only the bits cleared).
int ApplyAttributeSpawnToCell(Block* cell);

// A Playable cell, not Busy or Empty, holding a bonus stone or chapter item (8-21) below which no cell of its
// column is Playable or an entry cell: the stone has reached the bottom of its column's playable part.
bool IsCollectable(const Level* level, int x, int y);

// When the next wave and sparkle are due after now, seconds: 7 to 14 and 0.6 to 3.5, by draw.
double NextWaveDelay(uint32_t* seed);
double NextSparkleDelay(uint32_t* seed);
