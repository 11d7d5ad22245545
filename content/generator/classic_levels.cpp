// The classic boards: shapes from a plain 8 x 8 to boards with holes, rock and shafts, five to seven
// colours, the six chapter scenes ten boards each, and goals rising from 30 stones to several hundred. A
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
    // 10: plain 9 x 9, the seven-colour boards
    "........./........./........./........./........./........./........./........./.........",
};

struct ClassicPlan {
    int Shape;
    int Colours; // 5 to 7, from BLUE on
    int Goal;
};

// Five colours for the first thirty boards; then six on the boards of nine columns or more, and seven on
// the last board of each of the last three scenes that would have such a shape, laid out as the plain 9 x 9
// whose many cells leave the most moves, with a lower goal, since more colours leave fewer moves and a board
// without one ends the run (the wide board with its rock column and the ring of rock keep five). Rock in the middle of a board (the rock pair, the ring) leaves fewer moves too: those boards ask a
// fifth fewer stones.
ClassicPlan PlanOf(int level) {
    static const int FirstShapes[10] = {0, 1, 0, 3, 1, 2, 5, 3, 6, 4};
    int shape = level < 10 ? FirstShapes[level] : (level * 7 + level / 10) % 10;
    bool wide = shape == 2 || shape == 4 || shape == 6 || shape == 8;
    int colours = level >= 30 && wide ? 6 : 5;
    if (level % 10 == 9 && level >= 39 && wide) {
        colours = 7;
        shape = 10;
    }
    int goal = 30 + level * 6 + (level / 10) * 10;
    if (shape == 3 || shape == 7) goal = goal * 4 / 5;
    if (colours == 6) goal = 40 + level * 2;
    if (colours == 7) goal = 36 + level / 4;
    return {shape, colours, goal};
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
