// Boards written as text maps, one character a cell and rows split by '/' or a line break: a Level built in
// memory from them (for tests, the level author and the scripted player) and the maps read back off a board.
#pragma once

#include "engine/content/level.h"

#include <string>
#include <vector>

// Stone map: B C A G M R Y the colours (blue, cyan, grAy, green, magenta, red, yellow), K black; h t x c s f w
// v the bonus stones (hammer, bolt (thunder), bomb, colour, shuffle, fire, swap, heart); 1-6 the chapter
// items; '.' a Playable cell without a stone (Empty, to be dealt or filled); E an entry cell; # a drawn cell
// that is not Playable (a gap the stones fall past); - no cell at all.
// Attribute map: '.' none, L Lock, D DoubleLock, A Anchor, 4-6 the classic blasters.
// Tile map: '.' keeps the plain tile 24; a digit is the tile's last digit (4-9 are 24-29, 0 and 1 are 30 and 31).

// A story board level built from maps; Board points into Cells, so it is neither copied nor moved.
struct MapBoard {
    Level Board{};
    std::vector<Block> Cells;
    MapBoard() = default;
    MapBoard(const MapBoard&) = delete;
    MapBoard& operator=(const MapBoard&) = delete;
};
// The frame given to every drawn cell unless the caller gives its own.
constexpr int32_t MapFrame = 32;
// Builds the board: every drawn cell gets frame, the Level is a story board named "MAP_BOARD" dealing the
// seven colours (Stones 0x7F). The attribute and tile maps may be null; given, they have the stone map's
// shape. 0, or -1 for rows of unequal length, an empty map, a map of another shape or an unknown character.
int ReadBoardMap(MapBoard* board, const char* stones, const char* attributes = nullptr,
                 const char* tiles = nullptr, int32_t frame = MapFrame);

// The maps of a board, rows split by '/': its stones (Playable and Empty reads '.'), its attributes, its
// tiles, and a flag ('x' where a cell has it, '.' where not).
std::string BoardStonesText(const Level* level);
std::string BoardAttributesText(const Level* level);
std::string BoardTilesText(const Level* level);
std::string BoardFlagText(const Level* level, uint32_t flag);
