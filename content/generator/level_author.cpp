// The level author: the story boards written from their plans and checked by the board's own rules.
#include "content/generator/level_author.h"

#include "content/board_images.h"
#include "gameplay/board/board.h"
#include "gameplay/board/board_check.h"
#include "gameplay/board/board_map.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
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
// last board that brings them together. The times are the fairness check's (make levels): a casual player
// wins each board with time to spare, and the share of the time left falls through the chapter.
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
     {0, 0, 0, 10, 0, 10, 0},
     90},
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
     {12, 0, 0, 0, 0, 0, 12},
     65},
    // Rock in the middle of the bed: the stones above fall past it.
    {3,
     "--....--/"
     "-......-/"
     "......../"
     "...##.../"
     "...##.../"
     "......../"
     "-......-/"
     "--....--",
     nullptr,
     nullptr,
     Blue | Cyan | Green | Red | Yellow,
     {0, 12, 0, 12, 0, 12, 0},
     135},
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
     "..6666../"
     "..6666../"
     "..6666../"
     "..6666../"
     "......../"
     "........",
     Blue | Gray | Green | Magenta | Yellow,
     {0, 0, 0, 0, 12, 0, 12},
     195},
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
     "..6..6../"
     "......../"
     "......../"
     "......../"
     "......../"
     "..6..6../"
     "........",
     Cyan | Gray | Green | Red | Yellow,
     {0, 12, 10, 0, 0, 12, 0},
     140},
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
     {12, 0, 0, 0, 12, 0, 0},
     230},
    // The jars' tip points at the cyan, grey and blue jars: the board's goals.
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
     "........./"
     "........./"
     "..6...6../"
     "...8.8.../"
     "........./"
     "...8.8.../"
     "..6...6../"
     "........./"
     ".........",
     Blue | Cyan | Gray | Green | Yellow,
     {14, 14, 14, 0, 0, 0, 0},
     175},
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
     {0, 0, 0, 12, 0, 12, 0},
     90},
    // Crust tiles along the bottom, locks over the gaps.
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
     "........./"
     "........./"
     ".99...99./"
     ".99...99.",
     Cyan | Gray | Magenta | Red | Yellow,
     {0, 0, 12, 0, 12, 0, 10},
     345},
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
     ".8....8./"
     "......../"
     "........",
     Blue | Cyan | Green | Red | Yellow,
     {12, 0, 0, 12, 0, 12, 0},
     210},
    // The chapter's last board: rock, an entry cell, glass, amber and crust, and locks.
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
     "..8...8../"
     "....8..../"
     "..8...8../"
     "...9.9.../"
     "........./"
     ".........",
     Blue | Gray | Green | Magenta | Red | Yellow,
     {0, 0, 15, 0, 15, 15, 0},
     180},
};

// Chapters 2 to 6: plain boards laid out from a few shapes, each chapter bringing one thing of its own on its
// first board (double locks, anchors, fixed black stones, crust that takes three runs, the rest mixed) and
// mixing it with what came before on the later ones.
const char* const Shapes[] = {
    "-......-/......../......../......../......../......../......../-......-",
    "--....--/-......-/......../......../......../......../-......-/--....--",
    "--.....--/-.......-/........./........./........./........./........./-.......-/--.....--",
    "......../......../......../...##.../...##.../......../......../........",
    "...--.../...--.../...EE.../......../......../......../......../......../........",
    "........./........./..S...S../..S...S../........./........./........./.........",
    "-.......-/........./........./........./....#..../........./........./........./-.......-",
    "......../......../......../.SS..SS./.SS..SS./......../......../........",
    "E.......E/........./........./........./........./........./........./.........",
    "---...---/--.....--/-.......-/........./........./........./-.......-/--.....--/---...---",
};

// A motif of the tile and attribute maps: whether cell (x, y) of a w x h board takes it.
using Motif = bool (*)(int x, int y, int w, int h);
bool Centre(int x, int y, int w, int h) {
    return 4 * x >= w && 4 * x < 3 * w - 3 && 4 * y >= h && 4 * y < 3 * h - 3;
}
bool Diagonals(int x, int y, int w, int h) {
    return (x == y || x == w - 1 - y) && y > 0 && y < h - 1;
}
bool Bottom(int, int y, int, int h) {
    return y >= h - 2;
}
bool Ring(int x, int y, int w, int h) {
    return (x == 1 || x == w - 2 || y == 1 || y == h - 2) && x >= 1 && y >= 1 && x <= w - 2 && y <= h - 2 &&
           (x + y) % 2 == 0;
}
bool FourPoints(int x, int y, int w, int h) {
    return (x == 2 || x == w - 3) && (y == 2 || y == h - 3);
}
bool MiddleRow(int x, int y, int /*w*/, int h) {
    return y == h / 2 && x % 3 == 1;
}
const Motif TileMotifs[] = {Centre, Diagonals, Bottom, Ring};
const Motif AttributeMotifs[] = {FourPoints, MiddleRow};

// What a chapter brings: its new thing on its first board, then the tiles and attributes its boards mix.
struct ChapterFeatures {
    char NewAttribute; // the attribute map's letter, or 0
    bool NewBlack;     // fixed black stones
    char NewTile;      // the tile map's digit, or 0
    const char* Tiles; // tile digits the later boards use
    const char* Attributes;
    bool Black;
};
const ChapterFeatures Chapters[5] = {
    {'D', false, 0, "681", "LD", false},  // 2: double locks, then crust that takes three runs
    {'A', false, 0, "6890", "LA", false}, // 3: anchors
    {0, true, 0, "8901", "LDA", true},    // 4: black stones
    {0, false, '1', "6801", "LDA", true}, // 5: three-run crust from the start
    {0, false, 0, "68901", "LDA", true},  // 6: all of it
};

// The eleven boards of chapter c (2 to 6), positions 1-3, 5-7 and 9-13.
void AddChapterPlans(int c, std::vector<BoardPlan>* plans, std::vector<std::string>* texts) {
    const ChapterFeatures& f = Chapters[c - 2];
    const int positions[11] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 13};
    const int shapes = int(sizeof Shapes / sizeof Shapes[0]);
    for (int k = 0; k < 11; ++k) {
        int step = (c - 1) * 14 + positions[k];
        std::vector<std::string> rows;
        std::string shape = Shapes[(c * 3 + k) % shapes], row;
        for (char ch : shape + "/") {
            if (ch != '/') {
                row += ch;
                continue;
            }
            rows.push_back(row);
            row.clear();
        }
        int h = int(rows.size()), w = int(rows[0].size());
        std::string stones, attributes, tiles;
        // The first board shows the chapter's new thing alone; the later ones mix the chapter's own.
        char tile = k == 0 ? f.NewTile : (k % 3 != 1 ? f.Tiles[k % strlen(f.Tiles)] : 0);
        char attribute = k == 0 ? f.NewAttribute : (k % 3 != 0 ? f.Attributes[k % strlen(f.Attributes)] : 0);
        bool black = k == 0 ? f.NewBlack : (f.Black && k % 4 == 2);
        Motif tileAt = TileMotifs[(k + c) % 4], attributeAt = AttributeMotifs[(k + c) % 2];
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                char cell = rows[size_t(y)][size_t(x)];
                bool random = cell == '.';
                bool dark = black && random && x == w / 2 && (y == 2 || y == h - 3);
                stones += dark ? 'K' : cell;
                attributes += random && !dark && attribute && attributeAt(x, y, w, h) ? attribute : '.';
                tiles += random && tile && tileAt(x, y, w, h) ? tile : '.';
            }
            if (y < h - 1) stones += '/', attributes += '/', tiles += '/';
        }
        // Five colours, or six on the larger boards of the last chapters; two or three goals among them.
        int colours = c >= 5 && w * h > 64 ? 6 : 5;
        uint32_t mask = 0;
        for (int i = 0; __builtin_popcount(mask) < colours; ++i) mask |= 1u << ((step * 3 + i * 5) % 7);
        BoardPlan plan{step, nullptr, nullptr, nullptr, mask, {}, 0};
        int goals = k % 2 ? 3 : 2, given = 0;
        for (int i = 0; i < 7 && given < goals; ++i) {
            int colour = (step + i * 3) % 7;
            if (mask & (1u << colour) && !plan.Goals[colour]) plan.Goals[colour] = 12 + c + k / 2, ++given;
        }
        plan.Time = float(240 + 40 * goals + 30 * (tile != 0) + 30 * (attribute != 0));
        texts->push_back(stones), texts->push_back(attributes), texts->push_back(tiles);
        plans->push_back(plan);
    }
}

// Every plan in step order; the texts of the laid-out chapters live as long as the program.
const std::vector<BoardPlan>& AllPlans() {
    static std::vector<std::string> texts;
    static const std::vector<BoardPlan> plans = [] {
        std::vector<BoardPlan> all(std::begin(ChapterOnePlans), std::end(ChapterOnePlans));
        std::vector<BoardPlan> later;
        for (int c = 2; c <= 6; ++c) AddChapterPlans(c, &later, &texts);
        for (size_t i = 0; i < later.size(); ++i) {
            later[i].Stones = texts[3 * i].c_str();
            later[i].Attributes = texts[3 * i + 1].c_str();
            later[i].Tiles = texts[3 * i + 2].c_str();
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
    level->Stones = plan.Colours;
    for (int c = StoneBlue; c <= StoneYellow; ++c) level->ColorsGoal[c] = plan.Goals[c];
    level->Time = plan.Time;
    return 0;
}

int CheckBoardLevel(int step, const Level* level, char* reason, size_t size) {
    int p = step % 14;
    if (step < 1 || step > 83 || p == 0 || p == 4 || p == 8)
        return Refuse(step, reason, size, "step %d is not a story board", step);
    if (!(level->Time > 0)) return Refuse(step, reason, size, "it has no time");
    char why[160];
    if (CheckStoryBoard(level, why, sizeof why) != 0) return Refuse(step, reason, size, "%s", why);
    if (step == 1 && CheckFirstTipSwap(step, level, reason, size) != 0) return -1;
    return 0;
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
