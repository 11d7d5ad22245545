// The level author: the story boards written from their plans and checked by the board's own rules.
#include "content/generator/level_author.h"

#include "content/story_steps.h"
#include "gameplay/board/board.h"
#include "gameplay/board/board_check.h"
#include "gameplay/board/board_map.h"
#include "gameplay/catalog/board_images.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// The colours by their bits in Level.Stones.
constexpr uint32_t Blue = 1u << StoneBlue, Cyan = 1u << StoneCyan, Gray = 1u << StoneGray,
                   Green = 1u << StoneGreen, Magenta = 1u << StoneMagenta, Red = 1u << StoneRed,
                   Yellow = 1u << StoneYellow;

// Chapter 1, "The Amber Gallery": small boards of four colours first, then five; rock and gaps in the bed,
// glass tiles (their tip comes when the first breaks), amber tiles that take two runs (their tip on sight),
// the jars' tip at step 9 with goals in the three jars it points at, locks, crust tiles, entry cells, and a
// last board that brings them together. The times are chosen from the fairness check's calibration
// (tools/levels-times.py) and tried as the table plays them: at most twice what the casual player needs, or
// what the slow player needs to win its seeds when that is more, and no margin; chapter 1's slow player
// wins 95 % of its seeds. The first board's small green goal and long red one give the slow player a long
// last seed, so that its time leaves the casual player 60-75 %.
const BoardPlan ChapterOnePlans[] = {
    // The first board: the tip's pointer shows the swap of the red stone at 6,6 down, which lines up the
    // row of red below it.
    {1,
     "-......-/"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "......R./"
     "-...RRG-",
     nullptr,
     nullptr,
     Blue | Green | Red | Yellow,
     {0, 0, 0, 7, 0, 19, 0},
     60},
    {2,
     "-.....-/"
     "......./"
     "......./"
     "......./"
     "......./"
     "......./"
     "-.....-",
     nullptr,
     nullptr,
     Blue | Green | Red | Yellow,
     {25, 0, 0, 0, 0, 0, 27},
     105},
    // The first board of five colours, on an octagon; rock and gaps wait for their tip at step 6.
    {3,
     "--....--/"
     "-......-/"
     "......../"
     "......../"
     "......../"
     "......../"
     "-......-/"
     "--....--",
     nullptr,
     nullptr,
     Blue | Cyan | Green | Red | Yellow,
     {0, 11, 0, 13, 0, 12, 0},
     85},
    // Glass tiles in the middle: a run over one breaks it, and every tile must break.
    {5,
     "-......-/"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "-......-",
     nullptr,
     "......../"
     "......../"
     "......../"
     "..6666../"
     "..6666../"
     "......../"
     "......../"
     "........",
     Blue | Gray | Green | Magenta | Yellow,
     {0, 0, 0, 0, 19, 0, 17},
     145},
    // Two pairs of gaps the stones drop through, glass over the top and the bottom.
    {6,
     "......../"
     "......../"
     "......../"
     ".SS..SS./"
     ".SS..SS./"
     "......../"
     "......../"
     "........",
     nullptr,
     "......../"
     "......../"
     "..6..6../"
     "......../"
     "......../"
     "..6..6../"
     "......../"
     "........",
     Cyan | Gray | Green | Red | Yellow,
     {0, 17, 15, 0, 0, 18, 0},
     170},
    // Amber tiles: each takes two runs, cracking at the first.
    {7,
     "--....--/"
     "-......-/"
     "......../"
     "......../"
     "......../"
     "......../"
     "-......-/"
     "--....--",
     nullptr,
     "......../"
     "......../"
     "..8..8../"
     "...88.../"
     "...88.../"
     "..8..8../"
     "......../"
     "........",
     Blue | Cyan | Magenta | Red | Yellow,
     {13, 0, 0, 0, 11, 0, 0},
     165},
    // The jars' tip points at the cyan, grey and blue jars: the board's goals, and no tiles, so that the jars
    // alone end it (a last tile on the rim held one seed in ten for sixty moves more).
    {9,
     "--.....--/"
     "-.......-/"
     "........./"
     "........./"
     "....#..../"
     "........./"
     "........./"
     "-.......-/"
     "--.....--",
     nullptr,
     nullptr,
     Blue | Cyan | Gray | Green | Yellow,
     {17, 19, 18, 0, 0, 0, 0},
     120},
    // Locks: a locked stone cannot be moved, and a run through it breaks the lock.
    {10,
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "........",
     "......../"
     "......../"
     "..L..L../"
     "......../"
     "......../"
     "..L..L../"
     "......../"
     "........",
     "......../"
     "......../"
     "......../"
     "...66.../"
     "...66.../"
     "......../"
     "......../"
     "........",
     Blue | Green | Magenta | Red | Yellow,
     {0, 0, 0, 13, 0, 11, 0},
     110},
    // Crust tiles low in the bed, locks over the gaps, and the first bonus stones.
    {11,
     "........./"
     "........./"
     "..S...S../"
     "..S...S../"
     "........./"
     "........./"
     "........./"
     ".........",
     "........./"
     "..L...L../"
     "........./"
     "........./"
     "..L...L../"
     "........./"
     "........./"
     ".........",
     "........./"
     "........./"
     "........./"
     "........./"
     "...999.../"
     "...999.../"
     "........./"
     ".........",
     Cyan | Gray | Magenta | Red | Yellow,
     {0, 0, 16, 0, 17, 0, 14},
     125,
     // The first bonus stones, two hammers across the middle: their tip and the tool bar's come with them.
     "........./"
     "........./"
     "........./"
     "b...b...b/"
     "....b..../"
     "........./"
     "........./"
     ".........",
     {2},
     40},
    // Two towers and a well between them, fed by entry cells.
    {12,
     "...--.../"
     "...--.../"
     "...EE.../"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "........",
     nullptr,
     "......../"
     "......../"
     "......../"
     "......../"
     "...88.../"
     "......../"
     "......../"
     "......../"
     "........",
     Blue | Cyan | Green | Red | Yellow,
     {13, 0, 0, 15, 0, 14, 0},
     115},
    // The chapter's last board: rock, an entry cell, glass, amber and crust, and locks. The tiles lie on the
    // full-width rows round the rock, where runs come often: crust low in the narrowing bed held the slow
    // player's last seeds long after its jars were full.
    {13,
     "---.E.---/"
     "--.....--/"
     "-.......-/"
     "........./"
     "...#.#.../"
     "........./"
     "-.......-/"
     "--.....--/"
     "---...---",
     "........./"
     "........./"
     "..L...L../"
     "........./"
     "........./"
     "........./"
     "..L...L../"
     "........./"
     ".........",
     "........./"
     "........./"
     "...6.6.../"
     "..8.9.8../"
     "........./"
     "..8.9.8../"
     "........./"
     "........./"
     ".........",
     Blue | Gray | Green | Magenta | Red | Yellow,
     {0, 0, 13, 0, 15, 14, 0},
     185},
};

// A motif of the tile, attribute and spawn maps: whether cell (x, y) of a w x h board takes it.
using Motif = bool (*)(int x, int y, int w, int h);
bool Centre(int x, int y, int w, int h) {
    return 4 * x >= w && 4 * x < 3 * w - 3 && 4 * y >= h && 4 * y < 3 * h - 3;
}
bool Diagonals(int x, int y, int w, int h) {
    return (x == y || x == w - 1 - y) && y > 0 && y < h - 1;
}
bool FourPoints(int x, int y, int w, int h) {
    return (x == 2 || x == w - 3) && (y == 2 || y == h - 3);
}
bool MiddleRow(int x, int y, int /*w*/, int h) {
    return y == h / 2 && x % 3 == 1;
}
bool Scatter(int x, int y, int /*w*/, int h) {
    return (x * 3 + y * 5) % 7 == 3 && y > 0 && y < h - 1;
}
bool TopRow(int x, int y, int w, int) {
    return y == 1 && (x == 2 || x == w - 3);
}

// What a board of the later chapters brings. The chapters bring their new things one or two at a time on
// their first boards, each where its tip is shown (a bonus stone's where one first appears, an attribute's
// where it first lies), and mix them on the later ones, the goals growing through a chapter and from chapter
// to chapter.
struct LaterBoard {
    int Step;
    const char* Shape; // the stone map: cells, holes, rock, gaps and entry cells
    char Tile;         // the tile map's digit, or 0
    Motif TileAt;
    char Attribute; // fixed attributes, the attribute map's letter, or 0
    Motif AttributeAt;
    int Black;         // fixed black stones, 0 to 2
    const char* Bonus; // the bonus stones that may appear, one stone map letter each
    char Spawn;        // the attribute spawns, the spawn map's letter, or 0
    Motif SpawnAt;
    bool Item;           // the chapter's item to bring down once the goals are met
    const char* Colours; // the colours dealt, by the letters B C G N M R Y (N green)
    const char* Goals;   // each jar's goal, a colour's letter and its stones ("C18 M16")
    float Time;
    // The item dealt a row above the bottom, to be brought down by a run along the last row; otherwise it
    // comes to the last row and is collected as it arrives, once the jars are full.
    bool ItemAbove = false;
};
// Each board drawn for its place: its own shape (many of them lopsided, or split by rock into parts that
// entry cells and gaps join), its colours and a goal for each of its jars.
const LaterBoard LaterBoards[] = {
    // Chapter 2: the bomb, double locks, the chapter's item, the bolt, locks that spawn, crust of two runs.
    {15,
     ".....--/"
     ".....--/"
     ".....--/"
     "......./"
     "......./"
     "......./"
     "......./"
     ".......",
     0, nullptr, 0, nullptr, 0, "xx", 0, nullptr, false, "BCMRY", "C18 M16", 85},
    {16,
     "......../"
     "......../"
     "...--.../"
     "......../"
     "......../"
     "......../"
     "........",
     0, nullptr, 'D', FourPoints, 0, "x", 0, nullptr, false, "BGNRY", "G20 R17", 90},
    {17,
     "......../"
     "......../"
     "......../"
     "...##.../"
     "...##.../"
     "......../"
     "......../"
     "........",
     0, nullptr, 0, nullptr, 0, "h", 0, nullptr, true, "CGMRY", "G18 M22", 200, true},
    {19,
     "---....../"
     "--......./"
     "-......../"
     "........./"
     "........./"
     "........./"
     "........./"
     ".........",
     0, nullptr, 'L', MiddleRow, 0, "tt", 0, nullptr, false, "BCNMY", "B18 N21 Y16", 85},
    {20,
     "......../"
     "......../"
     "..#..#../"
     "......../"
     "......../"
     "..#..#../"
     "......../"
     "........",
     '9', Centre, 0, nullptr, 0, "x", 'L', FourPoints, false, "BGNMR", "B20 R24", 160},
    {21,
     "-........-/"
     "........../"
     "........../"
     "........../"
     "........../"
     "........../"
     "........../"
     "-........-",
     '0', FourPoints, 0, nullptr, 0, "hx", 0, nullptr, false, "CGNRY", "C20 G24 Y22", 145},
    {23,
     "......--/"
     "......--/"
     "......--/"
     "......E-/"
     "......../"
     "......../"
     "......../"
     "......../"
     "........",
     0, nullptr, 'D', Diagonals, 0, "t", 0, nullptr, true, "BCGMR", "B18 M14", 85},
    {24,
     "-.......-/"
     "........./"
     "........./"
     "........./"
     "....#..../"
     "........./"
     "........./"
     "........./"
     "-.......-",
     '6', Centre, 0, nullptr, 0, "xt", 'D', TopRow, false, "BNMRY", "N23 R26 Y21", 160},
    {25,
     "-E-..-E-/"
     "-.-..-.-/"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "........",
     '9', Centre, 0, nullptr, 0, "hx", 'L', Scatter, true, "CGNMY", "C15 N18 M19", 120},
    {26,
     "........./"
     "........./"
     "-.......-/"
     "-.......-/"
     "--.....--/"
     "--.....--/"
     "---...---/"
     "---...---",
     '9', TopRow, 'D', Diagonals, 0, "txx", 0, nullptr, false, "BCGRY", "B25 G22 Y24", 115},
    {27,
     "---....---/"
     "--......--/"
     "........../"
     "........../"
     "........../"
     "........../"
     "........../"
     "-........-/"
     "--......--",
     '6', Centre, 'L', FourPoints, 0, "hxt", 0, nullptr, true, "BGNRY", "B12 G14 R13", 135},
    // Chapter 3: the fire, anchors, the colour tool, entry cells that open in play.
    {29,
     "-.....-/"
     "......./"
     "......./"
     "......./"
     "......./"
     "......./"
     "......./"
     "......./"
     "-.....-",
     0, nullptr, 0, nullptr, 0, "ff", 0, nullptr, false, "CGNRY", "N22 R18", 95},
    {30,
     "--....../"
     "-......./"
     "......../"
     "......../"
     "......../"
     "......../"
     ".......-/"
     "......--",
     0, nullptr, 'A', FourPoints, 0, "h", 0, nullptr, false, "BCMRY", "B19 Y23", 85},
    {31,
     "E-.....-E/"
     ".-.....-./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     ".........",
     '8', Centre, 0, nullptr, 0, "fx", 0, nullptr, true, "BGNMY", "G18 M21 Y19", 155},
    {33,
     "........./"
     "........./"
     "........./"
     "........./"
     "...###.../"
     "........./"
     "........./"
     ".........",
     0, nullptr, 'D', MiddleRow, 0, "cc", 0, nullptr, false, "BCGNR", "B21 C24 R19", 105},
    {34,
     "....-..../"
     "....-..../"
     "....-..../"
     "...SSS.../"
     "........./"
     "........./"
     "........./"
     ".........",
     0, nullptr, 0, nullptr, 0, "f", 'E', TopRow, false, "CNMRY", "C25 M21", 105},
    {35,
     "......../"
     "......../"
     "......../"
     ".SS..SS./"
     ".SS..SS./"
     "......../"
     "......../"
     "........",
     '9', Centre, 0, nullptr, 0, "ct", 'L', TopRow, false, "BGMRY", "G18 M22 R20", 150},
    {37,
     "........./"
     "-.......-/"
     "--.....--/"
     "---...---/"
     "--.....--/"
     "-.......-/"
     "........./"
     ".........",
     0, nullptr, 'A', MiddleRow, 0, "hf", 0, nullptr, true, "BCNRY", "B20 N24 Y19", 110},
    {38,
     "........./"
     "........./"
     "........./"
     "-----..../"
     "-----..../"
     "........./"
     "........./"
     ".........",
     '6', Centre, 0, nullptr, 0, "xt", 'L', TopRow, false, "CGNMR", "C28 G31 M25", 170},
    {39,
     "--.....--/"
     "--.....--/"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     "--.....--/"
     "--.....--",
     0, nullptr, 'D', FourPoints, 0, "ft", 'E', TopRow, false, "BCGMY", "B28 G23 Y26", 120},
    {40,
     "........-/"
     "........-/"
     "........-/"
     "........./"
     "........./"
     "..###..../"
     "........./"
     "........./"
     ".........",
     '0', TopRow, 0, nullptr, 0, "tx", 'L', MiddleRow, true, "BNMRY", "N20 R22 Y21", 130},
    {41,
     "-.......-/"
     "-.......-/"
     "........./"
     "........./"
     "...#.#.../"
     "........./"
     "........./"
     "........./"
     ".........",
     '6', TopRow, 'L', MiddleRow, 0, "fth", 'D', FourPoints, true, "BCGNMR", "C14 G17 M15", 135},
    // Chapter 4: the shuffle, black stones, the swap tool, stones that turn black, crust of three runs.
    {43,
     ".......-/"
     "......--/"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "........",
     0, nullptr, 0, nullptr, 0, "ss", 0, nullptr, false, "BCGRY", "C24 R20", 85},
    {44,
     "........./"
     "........./"
     "........./"
     "---...---/"
     "---...---/"
     "---...---/"
     "---...---/"
     ".........",
     0, nullptr, 0, nullptr, 2, "x", 0, nullptr, false, "BGNMY", "G21 Y25", 110},
    {45,
     "-.......-/"
     "........./"
     "........./"
     "........./"
     "....#..../"
     "........./"
     "........./"
     "........./"
     "-.......-",
     '9', Centre, 0, nullptr, 0, "ww", 0, nullptr, true, "CGNMR", "G19 N23 R21", 170},
    {47,
     "......../"
     "......../"
     "......../"
     "......../"
     "...#..../"
     "...#..../"
     "......../"
     "........",
     0, nullptr, 0, nullptr, 0, "f", 'K', Scatter, false, "BCMRY", "B26 C22 M24", 115},
    {48,
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     ".........",
     '1', TopRow, 0, nullptr, 0, "hh", 0, nullptr, false, "BGNRY", "G30 R34", 140},
    {49,
     "---..----/"
     "---..----/"
     "---EE..../"
     "........./"
     "........./"
     "........./"
     "........./"
     ".........",
     0, nullptr, 'A', MiddleRow, 0, "sw", 0, nullptr, true, "BCNMY", "B21 N25 Y22", 170, true},
    {51,
     "........../"
     "........../"
     "..#....#../"
     "..#....#../"
     "........../"
     "........../"
     "........../"
     "..........",
     '9', FourPoints, 0, nullptr, 1, "xc", 'L', TopRow, false, "CGNMR", "G21 M25 R23", 115},
    {52,
     "...-...../"
     "...-...../"
     "...E...../"
     "........./"
     "........./"
     "........./"
     "........./"
     ".........",
     0, nullptr, 'D', FourPoints, 0, "tf", 'E', TopRow, false, "BGNRY", "G30 N26 R28", 145},
    {53,
     "....----/"
     "....----/"
     "......../"
     "......../"
     "......../"
     "......../"
     "----..../"
     "----....",
     '8', TopRow, 0, nullptr, 0, "ws", 'K', Scatter, false, "BCNMY", "N22 M24 Y20", 125},
    // Crust of one run under the shafts: of two runs there, where only a lucky run reaches, its last tile
    // kept one seed in five playing on long after the jars were full.
    {54,
     "........./"
     "........./"
     "..S...S../"
     "..S...S../"
     "........./"
     "........./"
     "........./"
     ".........",
     '9', FourPoints, 0, nullptr, 0, "hx", 'A', TopRow, false, "BCGMR", "B26 C23 M25", 120},
    {55,
     "........./"
     "........./"
     "..##.##../"
     "........./"
     "........./"
     "........./"
     "..##.##../"
     "........./"
     ".........",
     '9', TopRow, 'L', FourPoints, 0, "fcs", 'L', MiddleRow, true, "BCGNRY", "C16 G19 R17", 155},
    // Chapter 5: the heart, six colours on every board but steps 65 and 66; boards split by rock, their
    // halves joined by entry cells and shafts, and glass and crust under locks.
    {57,
     ".--...--./"
     ".--...--./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     ".........",
     0, nullptr, 0, nullptr, 0, "vhv", 0, nullptr, false, "BCGMRY", "B22 G26", 150},
    {58,
     "....#..../"
     "....#..../"
     "....#..../"
     "....#..../"
     "....S..../"
     "....S..../"
     "....#..../"
     "....#..../"
     "....#....",
     '6', TopRow, 'D', FourPoints, 0, "x", 0, nullptr, false, "BCNMRY", "C12 M14 Y13", 120},
    {59,
     "........./"
     "........./"
     "........./"
     "###SSS###/"
     "........./"
     "........./"
     "........./"
     ".........",
     0, nullptr, 0, nullptr, 0, "tv", 'A', Scatter, true, "BGNMRY", "G23 N19 Y25", 240, true},
    {61,
     "E.......E/"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     ".........",
     '9', Centre, 0, nullptr, 1, "fw", 'E', TopRow, false, "CGNMRY", "C20 N24 R22", 165},
    {62,
     "..--../"
     "..--../"
     "....../"
     "....../"
     "....../"
     "....../"
     "....../"
     "....../"
     "......",
     0, nullptr, 'A', MiddleRow, 0, "cs", 'K', Scatter, false, "BCGNMY", "B25 M29 Y27", 190},
    {63,
     "--.....--/"
     "--.....--/"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     "--.....--/"
     "--.....--",
     '9', Centre, 'L', Diagonals, 0, "xh", 'L', FourPoints, true, "BCNMRY", "B10 N12 Y11", 180},
    // The glass lies in the middle and in the two shafts through the rock, where the runs the jars call for
    // reach it, and the double locks on plain floor: tiles under the locks below the rock, where the shafts
    // feed least, left the board to luck long after its jars were full.
    {65,
     "........./"
     "........./"
     "........./"
     "###.#.###/"
     "........./"
     "........./"
     "........./"
     ".........",
     '9', Centre, 'D', FourPoints, 0, "tfv", 0, nullptr, false, "BGNMR", "G34 M38 R36", 170},
    // Five colours on the item boards 66, 77 and 83, where six left the goals to long luck.
    {66,
     "-......../"
     "-......../"
     "-......../"
     "........./"
     "........./"
     "........./"
     "........-/"
     "........-/"
     "........-",
     0, nullptr, 0, nullptr, 0, "cw", 'L', Scatter, true, "CGNRY", "C18 N16 R17", 85},
    // Glass in the middle, locked along its diagonals: locked all over, its tiles by the rock, where only
    // columns make runs, kept one seed in four going long after the jars were full. The hammer it deals in
    // place of the shuffle can break the last of them.
    {67,
     "........../"
     "........../"
     ".#.#..#.#./"
     "........../"
     "........../"
     "........../"
     "........../"
     "..........",
     '6', Centre, 'L', Diagonals, 0, "xh", 'A', TopRow, false, "CGNMRY", "C13 G15 M15 Y12", 190},
    {68,
     "....S..../"
     "....S..../"
     "....S..../"
     "....S..../"
     "....S..../"
     "....S..../"
     "........./"
     ".........",
     '9', Centre, 0, nullptr, 0, "hfv", 'E', TopRow, true, "BCGMRY", "B19 G23 M21 R17", 220},
    {69,
     "........./"
     "........./"
     "..#...#../"
     "..#...#../"
     "........./"
     "........./"
     "........./"
     "........./"
     ".........",
     '0', Centre, 'D', MiddleRow, 0, "xct", 'L', Scatter, true, "BCGNMR", "B9 C12 N10 R10", 225},
    // Chapter 6: all of it on larger goals; columns fed by entry cells inside the board, and the item on
    // boards split by rock.
    {71,
     ".......---/"
     ".......---/"
     "........../"
     "........../"
     "........../"
     "........../"
     "---......./"
     "---.......",
     '6', Centre, 'L', FourPoints, 0, "hx", 0, nullptr, false, "BCGNMY", "C20 N24 Y22", 200},
    {72,
     "...E..E.../"
     "...-..-.../"
     "........../"
     "........../"
     "........../"
     "........../"
     "........../"
     "..........",
     0, nullptr, 0, nullptr, 0, "tf", 'A', Scatter, true, "BGNMRY", "B16 M19 R17", 150},
    {73,
     "......../"
     "......../"
     ".S....S./"
     ".S....S./"
     "......../"
     "......../"
     "......../"
     "......../"
     "........",
     '1', FourPoints, 0, nullptr, 1, "cs", 0, nullptr, false, "BCGMRY", "G22 M26 Y24", 290},
    {75,
     ".-.-.-.-./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........-",
     0, nullptr, 'D', MiddleRow, 0, "wx", 'K', Scatter, false, "BCNMRY", "B27 N23 R25", 170},
    {76,
     ".E.-.E.-./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     ".........",
     '9', Centre, 0, nullptr, 0, "hv", 'E', TopRow, false, "CGNMRY", "C21 G25 N19 Y23", 170},
    // Glass on four points and the locks off them: a locked stone on a tile, which moves cannot reach, held
    // one seed in ten for a hundred moves.
    {77,
     "-......-/"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "-......-",
     '6', FourPoints, 'L', MiddleRow, 0, "ft", 0, nullptr, true, "BGNRY", "B14 G16 N15 Y13", 80},
    {79,
     "-------../"
     "------.../"
     "-----..../"
     "----...../"
     "........./"
     "........./"
     "........./"
     "........./"
     ".........",
     '1', Centre, 0, nullptr, 0, "xts", 'D', Scatter, false, "BCGMRY", "B23 C27 M25 R21", 260},
    {80,
     "......--/"
     "......--/"
     "......../"
     "......../"
     "......../"
     "......../"
     "......../"
     "........",
     0, nullptr, 0, nullptr, 0, "hw", 'L', FourPoints, true, "BGNMRY", "G18 N20 M19 Y17", 155},
    {81,
     "........../"
     "........../"
     "........../"
     "........../"
     "....##..../"
     "....##..../"
     "........../"
     "........../"
     "........../"
     "..........",
     '9', TopRow, 'D', FourPoints, 0, "fxv", 'L', TopRow, false, "BCGNMR", "B10 C12 G11 R9", 110},
    {82,
     "...--..../"
     "...--..../"
     "........./"
     "........./"
     "........./"
     "........./"
     "......#../"
     "........./"
     ".........",
     '9', Centre, 'L', MiddleRow, 0, "ct", 0, nullptr, true, "CGNMRY", "C16 N19 M17 R14", 145},
    {83,
     "--.....--/"
     "-.......-/"
     "........./"
     "........./"
     "........./"
     "........./"
     "........./"
     "-.......-/"
     "--.....--",
     '9', Centre, 'L', MiddleRow, 0, "hxtf", 'D', TopRow, true, "BGNMY", "B18 G20 M19 Y17", 125},
    // Step 84, reached only through the debug keys: a small board of four colours, no item (the story's
    // last chapter has none).
    {84,
     "-....-/"
     "....../"
     "....../"
     "....../"
     "....../"
     "-....-",
     0, nullptr, 0, nullptr, 0, "h", 0, nullptr, false, "BGRY", "G18 R20", 65},
};

// How many cells of a board take an attribute spawn of each kind at most: stones that turn black or open
// into entry cells stay so, so few of them.
int SpawnCap(char spawn) {
    return spawn == 'K' ? 3 : spawn == 'E' ? 2 : 6;
}
constexpr float LaterBonusInterval = 24, LaterAttribInterval = 30;

std::vector<std::string> SplitShape(const char* shape) {
    std::vector<std::string> rows;
    std::string row;
    for (const char* c = shape;; ++c) {
        if (*c && *c != '/') {
            row += *c;
            continue;
        }
        rows.push_back(row);
        row.clear();
        if (!*c) return rows;
    }
}

// The column the chapter's item comes down: the one nearest the middle whose item cell (on the last row, or
// the row above it) is a cell to be dealt with only a cell to be dealt below it, and the bottom row dealt for
// two cells on either side, so that runs along the last rows can clear the stones under the item; -1 when
// there is none. The item comes a row above the bottom only where a board asks it to be brought down: a
// player who moves at random takes anything from a move to a hundred to make the run under it.
int ItemColumn(const std::vector<std::string>& rows, bool above, int* itemRow) {
    int h = int(rows.size()), w = int(rows[0].size());
    for (int d = 0; d < w; ++d) {
        int x = w / 2 + (d % 2 ? -(d + 1) / 2 : d / 2);
        if (x < 2 || x >= w - 2) continue;
        int y = above ? h - 2 : h - 1;
        bool clear = true;
        for (int below = y; below < h; ++below) clear = clear && rows[size_t(below)][size_t(x)] == '.';
        for (int side = x - 2; side <= x + 2; ++side)
            clear = clear && rows[size_t(h - 1)][size_t(side)] == '.';
        if (!clear) continue;
        *itemRow = y;
        return x;
    }
    return -1;
}

// Lays out one board of the later chapters into its maps.
void AddLaterPlan(const LaterBoard& b, std::vector<BoardPlan>* plans, std::vector<std::string>* texts) {
    std::vector<std::string> rows = SplitShape(b.Shape);
    int h = int(rows.size()), w = int(rows[0].size());
    int itemRow = -1, itemX = b.Item ? ItemColumn(rows, b.ItemAbove, &itemRow) : -1;
    std::string stones, attributes, tiles, spawns;
    int spawned = 0, bonusCells = 0;
    int bonuses = int(strlen(b.Bonus));
    // Bonus stones appear on cells across the middle rows, two cells for each stone.
    std::vector<int> middle;
    for (int y = std::max(1, h / 2 - 2); y <= h / 2; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[size_t(y)][size_t(x)] == '.' && x != itemX) middle.push_back(y * w + x);
    std::vector<bool> bonusAt(size_t(w * h), false);
    for (int i = 0; i < 2 * bonuses && !middle.empty(); ++i)
        bonusAt[size_t(middle[(size_t(i) * middle.size() / size_t(2 * bonuses) + 1) % middle.size()])] = true;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            char cell = rows[size_t(y)][size_t(x)];
            bool random = cell == '.';
            // The item's column keeps nothing that would hold the item up: no black stones, no attributes.
            // Nor does the rest of a board with the item keep black stones: they sink to the last rows and
            // stay, where they would stop the runs that clear the stones under the item.
            bool free = random && x != itemX;
            bool dark = free && itemX < 0 &&
                        ((b.Black >= 1 && x == w / 2 - 1 && y == 2) ||
                         (b.Black >= 2 && x == w / 2 + 1 && y == h - 3));
            char attribute = free && !dark && b.Attribute && b.AttributeAt(x, y, w, h) ? b.Attribute : '.';
            char tile = random && !dark && b.Tile && b.TileAt(x, y, w, h) ? b.Tile : '.';
            char spawn = '.';
            if (free && !dark && attribute == '.' && b.Spawn && b.SpawnAt(x, y, w, h) &&
                spawned < SpawnCap(b.Spawn) && !((b.Spawn == 'K' || b.Spawn == 'E') && tile != '.') &&
                !(b.Spawn == 'K' && itemX >= 0))
                spawn = b.Spawn, ++spawned;
            if (random && !dark && attribute == '.' && bonusAt[size_t(y * w + x)]) {
                spawn = spawn == '.' ? 'b' : char(spawn - 'A' + 'a');
                ++bonusCells;
            }
            if (x == itemX && y == itemRow) spawn = 'I';
            stones += dark ? 'K' : cell;
            attributes += attribute;
            tiles += tile;
            spawns += spawn;
        }
        if (y < h - 1) stones += '/', attributes += '/', tiles += '/', spawns += '/';
    }
    static const char colours[] = "BCGNMRY";
    uint32_t mask = 0;
    for (const char* c = b.Colours; *c; ++c)
        if (const char* at = strchr(colours, *c)) mask |= 1u << (at - colours);
    BoardPlan plan{b.Step, nullptr, nullptr, nullptr, mask, {}, b.Time};
    for (const char* g = b.Goals; *g;) {
        const char* at = strchr(colours, *g);
        char* end = nullptr;
        long goal = strtol(g + 1, &end, 10);
        // A letter the colours do not know keeps no goal; the board's check refuses a goal of no colour.
        if (at && *at) plan.Goals[at - colours] = int(goal);
        g = end && end > g + 1 ? end : g + 1;
        while (*g == ' ') ++g;
    }
    static const char letters[] = "htxcsfwv";
    for (const char* k = b.Bonus; *k; ++k)
        if (const char* at = strchr(letters, *k)) ++plan.Bonuses[at - letters];
    plan.BonusInterval = bonuses ? LaterBonusInterval : 0;
    plan.AttribInterval = spawned ? LaterAttribInterval : 0;
    plan.Item = b.Item;
    texts->push_back(stones), texts->push_back(attributes), texts->push_back(tiles), texts->push_back(spawns);
    plans->push_back(plan);
}

// Every plan in step order; the texts of the laid-out boards live as long as the program.
const std::vector<BoardPlan>& AllPlans() {
    static std::vector<std::string> texts;
    static const std::vector<BoardPlan> plans = [] {
        std::vector<BoardPlan> all(std::begin(ChapterOnePlans), std::end(ChapterOnePlans));
        std::vector<BoardPlan> later;
        for (const LaterBoard& b : LaterBoards) AddLaterPlan(b, &later, &texts);
        for (size_t i = 0; i < later.size(); ++i) {
            later[i].Stones = texts[4 * i].c_str();
            later[i].Attributes = texts[4 * i + 1].c_str();
            later[i].Tiles = texts[4 * i + 2].c_str();
            later[i].Spawns = texts[4 * i + 3].c_str();
            all.push_back(later[i]);
        }
        return all;
    }();
    return plans;
}

// Plain floors in checkers.
constexpr int32_t TileChecker = 25;

// Where the first board's tip shows its move pointer (a swap downward), in the board root's coordinates.
constexpr float FirstTipX = 125, FirstTipY = 112;

int Refuse(int step, char* reason, size_t size, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int Refuse(int step, char* reason, size_t size, const char* format, ...) {
    if (reason && size) {
        char why[192];
        va_list args;
        va_start(args, format);
        vsnprintf(why, sizeof why, format, args);
        va_end(args);
        snprintf(reason, size, "%s: %s", StoryLevelName(step).c_str(), why);
    }
    return -1;
}

// What a cell of the plan is, for its frame.
enum class CellKind { Hole, Bed, Rock, Shaft, Entry };

CellKind KindOf(const Block* cell, bool shaft) {
    if (!cell) return CellKind::Hole;
    if (cell->Flags & BlockPlayable) return CellKind::Bed;
    if (cell->Flags & BlockEntry) return CellKind::Entry;
    if (!cell->Frame) return CellKind::Hole;
    return shaft ? CellKind::Shaft : CellKind::Rock;
}

// The sides of (x, y) whose neighbour is not of the cell's kind, the open sides its bed or rock frame is drawn
// by; off the board is open.
int OpenSides(const std::vector<CellKind>& kinds, int width, int height, int x, int y) {
    // An entry cell opens into the bed below it: the bed's rim runs round both.
    auto sort = [](CellKind k) { return k == CellKind::Entry ? CellKind::Bed : k; };
    CellKind kind = sort(kinds[size_t(y * width + x)]);
    auto other = [&](int nx, int ny) {
        return nx < 0 || ny < 0 || nx >= width || ny >= height ||
               sort(kinds[size_t(ny * width + nx)]) != kind;
    };
    return (other(x - 1, y) ? FrameOpenLeft : 0) | (other(x + 1, y) ? FrameOpenRight : 0) |
           (other(x, y - 1) ? FrameOpenUp : 0) | (other(x, y + 1) ? FrameOpenDown : 0);
}

// The first tip's swap: the cell under its pointer with the one below it, both fixed stones, and a run of
// fixed stones when they change places (cells still to be dealt hold nothing, so they make no run).
int CheckFirstTipSwap(int step, const Level* level, char* reason, size_t size) {
    int tx = -1, ty = -1;
    for (int x = 0; x < level->Width; ++x)
        if (std::fabs(BoardCellCentre(StoryBoardCenterX, level->Width, x) - FirstTipX) < CellSize / 2) tx = x;
    for (int y = 0; y < level->Height; ++y)
        if (std::fabs(BoardCellCentre(StoryBoardCenterY, level->Height, y) - FirstTipY) < CellSize / 2)
            ty = y;
    const Block* a = tx >= 0 && ty >= 0 ? BoardCell(level, tx, ty) : nullptr;
    const Block* b = a ? BoardCell(level, tx, ty + 1) : nullptr;
    if (!a || !b)
        return Refuse(step, reason, size, "the first tip's swap downward from %.0f,%.0f has no two cells",
                      double(FirstTipX), double(FirstTipY));
    std::vector<Block> cells(level->Blocks, level->Blocks + level->BlockCount);
    Level copy = *level;
    copy.Blocks = cells.data();
    SwapTest test{};
    if (SwapStones(&copy, tx, ty, DirDown, &test) != 1)
        return Refuse(
            step, reason, size,
            "the first tip's cells %d,%d and %d,%d do not hold two fixed stones that can be swapped", tx, ty,
            tx, ty + 1);
    if (!test.Legal)
        return Refuse(step, reason, size,
                      "the first tip's swap of %d,%d downward makes no run of fixed stones", tx, ty);
    return 0;
}

// The spawn bits of a spawn map letter; ~0 for a letter the map does not know.
uint32_t SpawnBits(char c) {
    static const char attributes[] = "LDAEK";
    static const uint32_t bits[] = {BlockLockSpawn, BlockDoubleLockSpawn, BlockAnchorSpawn, BlockEntrySpawn,
                                    BlockBlackSpawn};
    if (c == '.') return 0;
    if (c == 'b') return BlockBonusSpawn;
    if (c == 'I') return BlockItemSpawn;
    if (const char* at = strchr(attributes, c)) return bits[at - attributes];
    if (c >= 'a' && c <= 'z')
        if (const char* at = strchr(attributes, c - 'a' + 'A'))
            return BlockBonusSpawn | bits[at - attributes];
    return ~0u;
}

constexpr uint32_t AttributeSpawns =
    BlockLockSpawn | BlockDoubleLockSpawn | BlockAnchorSpawn | BlockEntrySpawn | BlockBlackSpawn;

// What appears in play must find a cell that can take it, and what it needs: a bonus stone or an attribute a
// colour stone without an attribute of its own, a bonus its count and interval; the item a plain stone with
// nothing below it that would hold it up (an entry cell, a black stone, an anchor, or a cell that may turn
// into one of them), and from step 84 on no item at all.
int CheckSpawns(int step, const Level* level, char* reason, size_t size) {
    int bonusCells = 0, attributeCells = 0, items = 0, bonuses = 0;
    for (int k = 0; k < 8; ++k) {
        if (level->BonusCount[k] < 0) return Refuse(step, reason, size, "a bonus count below 0");
        bonuses += level->BonusCount[k];
    }
    for (int y = 0; y < level->Height; ++y)
        for (int x = 0; x < level->Width; ++x) {
            const Block* cell = BoardCell(level, x, y);
            uint32_t spawns = cell->Flags & (BlockBonusSpawn | AttributeSpawns | BlockItemSpawn);
            if (!spawns) continue;
            if (!(cell->Flags & BlockPlayable))
                return Refuse(step, reason, size, "the spawn at %d,%d is on a cell out of play", x, y);
            if (cell->Attribute != AttributeNone || (cell->Stone > StoneYellow))
                return Refuse(step, reason, size, "the spawn at %d,%d is on a stone that cannot take it", x,
                              y);
            bonusCells += (spawns & BlockBonusSpawn) != 0;
            attributeCells += (spawns & AttributeSpawns) != 0;
            if (!(spawns & BlockItemSpawn)) continue;
            ++items;
            if (step >= 84) return Refuse(step, reason, size, "an item cell at %d,%d from step 84 on", x, y);
            if (spawns != BlockItemSpawn)
                return Refuse(step, reason, size, "the item cell %d,%d has other spawns", x, y);
            for (int below = y + 1; below < level->Height; ++below) {
                const Block* under = BoardCell(level, x, below);
                if ((under->Flags & BlockEntry) || under->Stone == StoneBlack ||
                    under->Attribute == AttributeAnchor ||
                    (under->Flags & (BlockEntrySpawn | BlockBlackSpawn | BlockAnchorSpawn)))
                    return Refuse(step, reason, size, "the item from %d,%d is held up at %d,%d", x, y, x,
                                  below);
            }
        }
    if (items > 1) return Refuse(step, reason, size, "%d item cells", items);
    if (bonuses && !(level->BonusInterval > 0))
        return Refuse(step, reason, size, "bonus stones without an interval");
    if (bonusCells < bonuses)
        return Refuse(step, reason, size, "%d bonus stones for %d cells", bonuses, bonusCells);
    if (bonusCells && !bonuses) return Refuse(step, reason, size, "bonus cells without bonus stones");
    if (attributeCells && !(level->AttribInterval > 0))
        return Refuse(step, reason, size, "attribute spawns without an interval");
    return 0;
}

} // namespace

const BoardPlan* StoryBoardPlans(size_t* count) {
    const std::vector<BoardPlan>& plans = AllPlans();
    *count = plans.size();
    return plans.data();
}

const BoardPlan* FindBoardPlan(int step) {
    for (const BoardPlan& plan : AllPlans())
        if (plan.Step == step) return &plan;
    return nullptr;
}

std::string StoryLevelName(int step) {
    char name[16];
    snprintf(name, sizeof name, "LEVEL_%02d", step);
    return name;
}

int BuildBoardPlan(const BoardPlan& plan, MapBoard* board, char* reason, size_t size) {
    // The shafts are drawn cells that are not Playable, as rock is; which of them are shafts is kept aside.
    std::string stones = plan.Stones ? plan.Stones : "";
    std::vector<bool> shafts;
    for (char& c : stones) {
        if (c == '/' || c == '\n') continue;
        shafts.push_back(c == 'S');
        if (c == 'S') c = '#';
    }
    if (ReadBoardMap(board, stones.c_str(), plan.Attributes, plan.Tiles) != 0)
        return Refuse(plan.Step, reason, size,
                      "its maps cannot be read (rows of unequal length, maps of "
                      "other shapes or a letter the maps do not know)");
    Level* level = &board->Board;
    int width = level->Width, height = level->Height;
    std::vector<CellKind> kinds;
    for (size_t i = 0; i < board->Cells.size(); ++i) kinds.push_back(KindOf(&board->Cells[i], shafts[i]));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Block* cell = BoardCell(level, x, y);
            switch (kinds[size_t(y * width + x)]) {
            case CellKind::Bed:
                cell->Frame = BedFrame(OpenSides(kinds, width, height, x, y));
                if (cell->Layer == TilePlain && (x + y) % 2) cell->Layer = TileChecker;
                continue;
            case CellKind::Rock:
                cell->Frame = RockFrame(OpenSides(kinds, width, height, x, y));
                break;
            case CellKind::Shaft:
                cell->Frame = ShaftFrame;
                break;
            case CellKind::Entry:
                cell->Frame = EntryFrame;
                break;
            case CellKind::Hole:
                cell->Frame = 0;
                break;
            }
            cell->Layer = 0;
        }
    int items = 0;
    if (plan.Spawns) {
        std::vector<std::string> rows = SplitShape(plan.Spawns);
        if (int(rows.size()) != height)
            return Refuse(plan.Step, reason, size, "its spawn map has %d rows, not %d", int(rows.size()),
                          height);
        for (int y = 0; y < height; ++y) {
            if (int(rows[size_t(y)].size()) != width)
                return Refuse(plan.Step, reason, size, "row %d of its spawn map is not %d cells", y, width);
            for (int x = 0; x < width; ++x) {
                uint32_t bits = SpawnBits(rows[size_t(y)][size_t(x)]);
                if (bits == ~0u)
                    return Refuse(plan.Step, reason, size, "its spawn map has '%c' at %d,%d",
                                  rows[size_t(y)][size_t(x)], x, y);
                BoardCell(level, x, y)->Flags |= bits;
                items += (bits & BlockItemSpawn) != 0;
            }
        }
    }
    // A board planned with the item and none placed would be won without it, and the chapter's item lost.
    if (plan.Item && !items)
        return Refuse(plan.Step, reason, size,
                      "it is planned with the chapter's item, but no cell of its spawn map takes it");
    level->Stones = plan.Colours;
    for (int c = StoneBlue; c <= StoneYellow; ++c) level->ColorsGoal[c] = plan.Goals[c];
    for (int k = 0; k < 8; ++k) level->BonusCount[k] = plan.Bonuses[k];
    level->BonusInterval = plan.BonusInterval;
    level->AttribInterval = plan.AttribInterval;
    level->Time = plan.Time;
    return 0;
}

int CheckBoardLevel(int step, const Level* level, char* reason, size_t size) {
    if (step < 1 || step > 84 || IsStorySceneStep(step))
        return Refuse(step, reason, size, "step %d is not a story board", step);
    if (!(level->Time > 0)) return Refuse(step, reason, size, "it has no time");
    char why[160];
    if (CheckStoryBoard(level, why, sizeof why) != 0) return Refuse(step, reason, size, "%s", why);
    if (step == 1 && CheckFirstTipSwap(step, level, reason, size) != 0) return -1;
    return CheckSpawns(step, level, reason, size);
}

int WriteBoardPlan(const BoardPlan& plan, std::string* text, char* reason, size_t size) {
    MapBoard board;
    if (BuildBoardPlan(plan, &board, reason, size) != 0) return -1;
    const Level* level = &board.Board;
    if (CheckBoardLevel(plan.Step, level, reason, size) != 0) return -1;
    char line[160];
    snprintf(line, sizeof line, " Width = %d Height = %d Time = %.1fF Stones = 0x%02X", level->Width,
             level->Height, double(level->Time), level->Stones);
    std::string out = line;
    for (int c = StoneBlue; c <= StoneYellow; ++c)
        if (level->ColorsGoal[c])
            out += " ColorsGoal" + std::to_string(c) + " = " + std::to_string(level->ColorsGoal[c]);
    for (int k = 0; k < 8; ++k)
        if (level->BonusCount[k])
            out += " BonusCount" + std::to_string(k) + " = " + std::to_string(level->BonusCount[k]);
    if (level->BonusInterval > 0) {
        snprintf(line, sizeof line, " BonusInterval = %.1fF", double(level->BonusInterval));
        out += line;
    }
    if (level->AttribInterval > 0) {
        snprintf(line, sizeof line, " AttribInterval = %.1fF", double(level->AttribInterval));
        out += line;
    }
    out += "\n" + BoardBlocksText(level);
    *text += out;
    return 0;
}

std::string BoardBlocksText(const Level* level) {
    std::string out;
    char line[160];
    for (int y = 0; y < level->Height; ++y) {
        out += "   ";
        for (int x = 0; x < level->Width; ++x) {
            const Block* cell = BoardCell(level, x, y);
            snprintf(line, sizeof line, " <Block> Flags = %u Frame = %d Layer = %d Stone = %d", cell->Flags,
                     cell->Frame, cell->Layer, cell->Stone);
            out += line;
            if (cell->Attribute) out += " Attribute = " + std::to_string(cell->Attribute);
            out += " </Block>";
        }
        out += "\n";
    }
    return out;
}

std::string PlanShape(const BoardPlan& plan) {
    std::string shape = plan.Stones ? plan.Stones : "";
    for (char& c : shape)
        if (c != '/' && c != '-' && c != '#' && c != 'S' && c != 'E') c = '.';
    return shape;
}

namespace {

// The parts of the bed a shape falls into: its cells joined side by side.
int BedParts(const std::vector<std::string>& rows) {
    int h = int(rows.size()), w = h ? int(rows[0].size()) : 0, parts = 0;
    std::vector<bool> seen(size_t(w * h), false);
    for (int start = 0; start < w * h; ++start) {
        if (seen[size_t(start)] || rows[size_t(start / w)][size_t(start % w)] != '.') continue;
        ++parts;
        std::vector<int> open{start};
        seen[size_t(start)] = true;
        while (!open.empty()) {
            int at = open.back();
            open.pop_back();
            int x = at % w, y = at / w;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int k = 0; k < 4; ++k) {
                int nx = x + dx[k], ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny * w + nx)] ||
                    rows[size_t(ny)][size_t(nx)] != '.')
                    continue;
                seen[size_t(ny * w + nx)] = true;
                open.push_back(ny * w + nx);
            }
        }
    }
    return parts;
}

} // namespace

ShapeCounts CountShapes(const BoardPlan* plans, size_t count) {
    ShapeCounts counts;
    std::vector<std::pair<std::string, int>> uses;
    for (size_t i = 0; i < count; ++i) {
        std::string shape = PlanShape(plans[i]);
        auto at = std::find_if(uses.begin(), uses.end(), [&](const auto& u) { return u.first == shape; });
        if (at != uses.end()) {
            ++at->second;
            continue;
        }
        uses.push_back({shape, 1});
        std::vector<std::string> rows = SplitShape(shape.c_str());
        int w = int(rows[0].size()), h = int(rows.size());
        bool mirrored = std::all_of(rows.begin(), rows.end(), [](const std::string& r) {
            return std::equal(r.begin(), r.end(), r.rbegin());
        });
        counts.Lopsided += !mirrored;
        counts.Islands += BedParts(rows) > 1;
        bool first = uses.size() == 1;
        counts.LeastWidth = first ? w : std::min(counts.LeastWidth, w);
        counts.LeastHeight = first ? h : std::min(counts.LeastHeight, h);
        counts.MostWidth = std::max(counts.MostWidth, w);
        counts.MostHeight = std::max(counts.MostHeight, h);
    }
    counts.Distinct = int(uses.size());
    for (const auto& u : uses) counts.MostUses = std::max(counts.MostUses, u.second);
    return counts;
}
