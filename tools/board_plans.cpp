// Prints every story board's plan and every classic board as maps with their goals, time, colours and
// features, and the counts of the story boards' shapes, for reviewing the set: board_plans [step ...]
#include "content/generator/classic_levels.h"
#include "content/generator/level_author.h"
#include "gameplay/board/board.h"
#include "gameplay/board/board_map.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Prints text maps so that the whole set of boards can be compared by eye. main takes optional
// step numbers, builds and prints the matching story plans, then a summary of shapes, and goes on
// to the classic boards only when no step was given. Both kinds end in PrintMaps, which draws from
// the plan's own strings when it has a plan and from the built level otherwise. A board that fails
// to build prints its reason and the run carries on. Letters is indexed by colour bit, so a Stones
// mask of 5 (bits 0 and 2) prints as BG.
const char Letters[] = "BCGNMRY";

// Splits at each slash, so "ab/cd" gives two rows. The list starts with one row, so an empty map
// still yields a single empty row and back() is valid from the first character.
std::vector<std::string> Rows(const std::string& map) {
    std::vector<std::string> rows(1);
    for (char c : map)
        if (c == '/')
            rows.emplace_back();
        else
            rows.back() += c;
    return rows;
}

// The board's maps side by side under their titles: stones, attributes, tiles, spawns (a story board's as its
// plan draws them, a classic board's as laid out).
void PrintMaps(const Level* level, const BoardPlan* plan) {
    std::vector<std::string> titles = {"stones", "attributes", "tiles", "spawns"};
    // Same order as the titles. A plan's null attributes or tiles become an empty map instead of
    // falling back to the level's text, which keeps what the plan draws apart from what the build
    // laid out.
    std::vector<std::vector<std::string>> maps = {
        Rows(plan && plan->Stones ? plan->Stones : BoardStonesText(level)),
        Rows(plan ? std::string(plan->Attributes ? plan->Attributes : "") : BoardAttributesText(level)),
        Rows(plan ? std::string(plan->Tiles ? plan->Tiles : "") : BoardTilesText(level)),
        Rows(plan && plan->Spawns ? plan->Spawns : std::string())};
    size_t width = size_t(level->Width) + 3;
    for (const std::string& title : titles) printf("  %-*s", int(width), title.c_str());
    printf("\n");
    for (int y = 0; y < level->Height; ++y) {
        for (const std::vector<std::string>& map : maps) {
            // A map may have fewer rows than the board is high; the missing ones, like empty ones,
            // print as dots so the columns stay aligned.
            std::string row = size_t(y) < map.size() ? map[size_t(y)] : "";
            if (row.empty()) row = std::string(size_t(level->Width), '.');
            printf("  %-*s", int(width), row.c_str());
        }
        printf("\n");
    }
}

void PrintStoryBoard(const BoardPlan& plan) {
    MapBoard board;
    char reason[256];
    if (BuildBoardPlan(plan, &board, reason, sizeof reason) != 0) {
        printf("%s\n\n", reason);
        return;
    }
    // Points into board, so it is valid only while board is in scope.
    const Level* level = &board.Board;
    std::string colours, goals, features;
    for (int c = 0; c < 7; ++c) {
        if (level->Stones & (1u << c)) colours += Letters[c];
        if (level->ColorsGoal[c])
            goals += " " + std::string(1, Letters[c]) + std::to_string(level->ColorsGoal[c]);
    }
    int tiles = 0, attributes = 0, spawns = 0, items = 0;
    for (uint32_t i = 0; i < level->BlockCount; ++i) {
        const Block& cell = level->Blocks[i];
        tiles += (cell.Flags & BlockPlayable) && cell.Layer > 25;
        attributes += cell.Attribute != 0;
        // Tested as one mask, so a cell with several of these spawn flags counts once.
        spawns += (cell.Flags & (BlockLockSpawn | BlockDoubleLockSpawn | BlockAnchorSpawn | BlockEntrySpawn |
                                 BlockBlackSpawn)) != 0;
        items += (cell.Flags & BlockItemSpawn) != 0;
    }
    // Indexed like BonusCount, so the order of the names matters.
    static const char* const tools[8] = {"hammer",  "bolt", "bomb", "colour",
                                         "shuffle", "fire", "swap", "heart"};
    std::string bonuses;
    for (int k = 0; k < 8; ++k)
        if (level->BonusCount[k]) bonuses += " " + std::to_string(level->BonusCount[k]) + " " + tools[k];
    if (tiles) features += " " + std::to_string(tiles) + " tiles;";
    if (attributes) features += " " + std::to_string(attributes) + " locks and anchors;";
    if (!bonuses.empty()) {
        // The interval is shared by all the bonuses, so it follows the whole list, as in " 2
        // hammer 1 bomb every 30 s;".
        char every[48];
        snprintf(every, sizeof every, " every %.0f s;", double(level->BonusInterval));
        features += bonuses + every;
    }
    if (spawns) {
        char every[64];
        snprintf(every, sizeof every, " %d attribute spawn cells every %.0f s;", spawns,
                 double(level->AttribInterval));
        features += every;
    }
    if (items) features += " the chapter's item;";
    // Steps count from 0 and run 14 to a chapter: step 13 prints as 1-14 and step 14 as 2-1. Goals
    // and features bring their own leading spaces.
    printf("%s (%d-%d) %dx%d, %.0f s, colours %s, goals%s;%s\n", StoryLevelName(plan.Step).c_str(),
           plan.Step / 14 + 1, plan.Step % 14 + 1, level->Width, level->Height, double(level->Time),
           colours.c_str(), goals.c_str(), features.c_str());
    PrintMaps(level, &plan);
    printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> only;
    for (int i = 1; i < argc; ++i) only.push_back(atoi(argv[i]));
    size_t count = 0;
    const BoardPlan* plans = StoryBoardPlans(&count);
    for (size_t i = 0; i < count; ++i) {
        // With no steps on the command line every plan is wanted.
        bool wanted = only.empty();
        for (int step : only) wanted = wanted || step == plans[i].Step;
        if (wanted) PrintStoryBoard(plans[i]);
    }
    // Counted over all the plans, even when only some were printed.
    ShapeCounts shapes = CountShapes(plans, count);
    printf("%zu story boards on %d shapes, at most %d boards on one; %d lopsided, %d in islands; %d to %d "
           "columns, "
           "%d to %d rows\n\n",
           count, shapes.Distinct, shapes.MostUses, shapes.Lopsided, shapes.Islands, shapes.LeastWidth,
           shapes.MostWidth, shapes.LeastHeight, shapes.MostHeight);
    if (!only.empty()) return 0;
    std::vector<std::string> classicShapes;
    for (int index = 0; index < 60; ++index) {
        MapBoard board;
        char reason[256];
        if (ClassicBoardOf(index, &board, reason, sizeof reason) != 0) {
            printf("%s\n", reason);
            continue;
        }
        const Level* level = &board.Board;
        std::string colours;
        for (int c = 0; c < 7; ++c)
            if (level->Stones & (1u << c)) colours += Letters[c];
        printf("CLASSIC_LEVEL_%02d (%d / 60) %dx%d, colours %s, goal %d stones; the generator's player "
               "reaches it on "
               "%d of 20 deals\n",
               index, index + 1, level->Width, level->Height, colours.c_str(), int(level->ClassicGoal),
               ClassicGoalReached(index, 20));
        PrintMaps(level, nullptr);
        printf("\n");
        // Boards share a shape when their stones text is identical, so the text itself serves as
        // the key.
        std::string shape = BoardStonesText(level);
        bool known = false;
        for (const std::string& s : classicShapes) known = known || s == shape;
        if (!known) classicShapes.push_back(shape);
    }
    printf("60 classic boards on %zu shapes\n", classicShapes.size());
    return 0;
}
