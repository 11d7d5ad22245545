// The classic boards: twenty-two shapes from a plain 8 x 8 to boards of 10 x 9 and 8 x 10, with holes, rock and shafts,
// five colours, the six chapter scenes ten boards each, and goals rising from about fifty stones to nearly
// four hundred, each board a little longer to play than the one before. A
// board is shipped only when a casual player reaches its goal on 19 of 20 deals before the board runs out
// of moves, since a board without moves ends the whole run.
#include "content/generator/classic_levels.h"

#include "content/generator/level_author.h"
#include "gameplay/board/board_check.h"
#include "gameplay/board/board_map.h"
#include "gameplay/board/classic_rules.h"
#include "gameplay/board/deal.h"

#include <cstdio>
#include <vector>

namespace {

// Shapes in the level author's map letters: '.' a cell, '-' a hole, '#' rock, 'S' a shaft stones fall past.
const char* const Shapes[] = {
    // 0: plain 8 x 8
    "......../......../......../......../......../......../......../........",
    // 1: cut corners
    "-......-/......../......../......../......../......../......../-......-",
    // 2: 9 x 8
    "........./........./........./........./........./........./........./.........",
    // 3: a rock pair in the middle
    "......../......../......../...##.../...##.../......../......../........",
    // 4: octagon 9 x 9
    "--.....--/-.......-/........./........./........./........./........./-.......-/--.....--",
    // 5: two shafts
    "..S..S../......../......../......../......../......../......../........",
    // 6: a hole in each side
    "........./........./........./-.......-/-.......-/........./........./........./.........",
    // 7: a ring of rock round the centre, 9 x 9
    "........./........./........./...#.#.../........./...#.#.../........./........./.........",
    // 8: a notched 9 x 8
    "....-..../........./........./........./........./........./........./....-....",
    // 9: a wide 10 x 8 with a rock column
    "........../........../........../....##..../....##..../........../........../..........",
    // 10: plain 9 x 9
    "........./........./........./........./........./........./........./........./.........",
    // 11: plain 10 x 9
    "........../........../........../........../........../........../........../........../..........",
    // 12: a corner cut away at the top left
    "---....../--......./........./........./........./........./........./.........",
    // 13: a cross of rock
    "........./........./........./....#..../...###.../....#..../........./........./.........",
    // 14: four rock pillars on 10 x 8
    "........../........../..#....#../........../........../..#....#../........../..........",
    // 15: a tall 8 x 9, corners cut
    "-......-/......../......../......../......../......../......../......../-......-",
    // 16: a round 9 x 9
    "---...---/--.....--/-.......-/........./........./........./-.......-/--.....--/---...---",
    // 17: a lantern 10 x 9
    "--......--/-........-/........../........../........../........../........../-........-/--......--",
    // 18: three shafts in the top row
    "..S..S..S/........./........./........./........./........./........./.........",
    // 19: a tall 8 x 10, corners cut
    "-......-/......../......../......../......../......../......../......../......../-......-",
    // 20: a staircase on both sides
    "......---/.......--/........-/........./........./........./-......../--......./---......",
    // 21: rock near the corners
    "......../.#....#./......../......../......../......../.#....#./........",
};

struct ClassicPlan {
    int Shape;
    int Colours; // 5 to 7, from BLUE on
    int Goal;
};

// The boards' shapes in order: the plain shapes first, then the wider, cut and rock-bound ones mixed. Every
// board deals five colours: a sixth leaves so few runs that a long board runs out of moves (and a board
// without moves ends the whole run), and asks a fifth fewer stones for as many moves, so the goals would
// drop where it came in.
const int BoardShapes[60] = {0,  1,  0,  3,  1, 2,  5,  3,  6,  4,  8,  15, 12, 10, 21, 2, 14, 16, 6,  18,
                             9,  20, 1,  11, 4, 13, 17, 5,  15, 12, 19, 8,  21, 14, 16, 2, 20, 3,  7,  13,
                             11, 19, 17, 10, 9, 4,  12, 18, 14, 2,  16, 20, 6,  19, 11, 8, 21, 17, 10, 19};
// The goals, in stones, from the fairness check's moves: each board about a move longer to play than the one
// before (eight moves on the first, sixty-one on the finale), so the goals rise through the set, a little
// less on a board of rock, where fewer runs fall out of a move.
const int BoardGoals[60] = {49,  53,  59,  59,  75,  85,  79,  79,  109, 109, 109, 115, 115, 139, 124,
                            134, 146, 146, 163, 163, 148, 184, 184, 193, 193, 193, 215, 193, 217, 222,
                            242, 242, 242, 242, 242, 264, 276, 221, 246, 258, 310, 310, 312, 325, 288,
                            319, 323, 329, 296, 331, 336, 355, 381, 395, 407, 367, 367, 398, 409, 414};

ClassicPlan PlanOf(int level) {
    return {BoardShapes[level], 5, BoardGoals[level]};
}

std::string ClassicName(int level) {
    char name[24];
    snprintf(name, sizeof name, "CLASSIC_LEVEL_%02d", level);
    return name;
}

int LayOut(int level, MapBoard* board, char* reason, size_t size) {
    ClassicPlan plan = PlanOf(level);
    BoardPlan layout{};
    layout.Step = level;
    layout.Stones = Shapes[plan.Shape];
    layout.Colours = (1u << plan.Colours) - 1u;
    if (BuildBoardPlan(layout, board, reason, size) != 0) {
        snprintf(reason, size, "%s: its shape cannot be read", ClassicName(level).c_str());
        return -1;
    }
    board->Board.Flags = LevelClassicBoard;
    board->Board.ClassicGoal = plan.Goal;
    board->Board.Time = 0;
    return 0;
}

// One casual game on a copy of the board: a random legal swap at a time, each settled, until the goal or no
// move. Blasters are left out, as they only help.
bool PlayToGoal(const MapBoard& source, uint32_t seed) {
    std::vector<Block> cells = source.Cells;
    Level level = source.Board;
    level.Blocks = cells.data();
    uint32_t boardSeed = seed * 7919u + 17u, playerSeed = seed * 104729u + 3u;
    if (DealRandomStones(&level, &boardSeed, 0) != 0) return false;
    ComboState combo = FreshCombo();
    SettleBoard(&level, &boardSeed, &combo, 0, 1000);
    int removed = 0;
    for (int move = 0; move < 3000 && removed < level.ClassicGoal; ++move) {
        BoardMove moves[512];
        int count = ListClassicMoves(&level, moves, 512);
        if (count <= 0) return false;
        const BoardMove& m = moves[DrawRandom(&playerSeed, uint32_t(count < 512 ? count : 512))];
        ClassicSwapTest test{};
        if (ClassicSwapStones(&level, m.X, m.Y, m.Dir, &test) != 1 || !test.Legal) return false;
        for (int i = 0; i < level.Width * level.Height; ++i) cells[size_t(i)].Attribute = AttributeNone;
        MarkSwapRuns(&level);
        BoardStep total{};
        SettleBoard(&level, &boardSeed, &combo, 0, 1000, &total);
        removed += total.Removed;
    }
    return removed >= level.ClassicGoal;
}

} // namespace

int ClassicBoardOf(int level, MapBoard* board, char* reason, size_t size) {
    if (level < 0 || level >= 60) {
        snprintf(reason, size, "classic board %d: there are boards 0 to 59", level);
        return -1;
    }
    return LayOut(level, board, reason, size);
}

int ClassicGoalReached(int level, int seeds) {
    if (level < 0 || level >= 60) return -1;
    MapBoard board;
    char reason[256];
    if (LayOut(level, &board, reason, sizeof reason) != 0) return -1;
    int reached = 0;
    for (int s = 1; s <= seeds; ++s) reached += PlayToGoal(board, uint32_t(s + 1000 * level)) ? 1 : 0;
    return reached;
}

std::string ClassicLevels() {
    std::string text;
    for (int level = 0; level < 60; ++level) {
        MapBoard board;
        char reason[256];
        std::string name = ClassicName(level);
        if (LayOut(level, &board, reason, sizeof reason) != 0) {
            fprintf(stderr, "content_generator: %s\n", reason);
            return "";
        }
        char why[192];
        if (CheckStoryBoard(&board.Board, why, sizeof why) != 0) {
            fprintf(stderr, "content_generator: %s: %s\n", name.c_str(), why);
            return "";
        }
        int reached = ClassicGoalReached(level, 20);
        if (reached < 19) {
            fprintf(stderr,
                    "content_generator: %s: a casual player reaches its goal of %d on %d of 20 deals\n",
                    name.c_str(), int(board.Board.ClassicGoal), reached);
            return "";
        }
        const Level& l = board.Board;
        int chapter = level / 10 + 1;
        std::string n = std::to_string(chapter);
        char line[160];
        snprintf(line, sizeof line, " Width = %d Height = %d Stones = 0x%02X ClassicGoal = %d\n", l.Width,
                 l.Height, l.Stones, int(l.ClassicGoal));
        text += "<Level> Name = \"" + name + "\" Flags = 4 Background = Scene" + n +
                " Mask = 1 Music = \"ChapterMusic" + n + "\" Ambient = \"ChapterAmbience" + n + "\"" + line +
                BoardBlocksText(&l) + "</Level>\n";
    }
    return text;
}
