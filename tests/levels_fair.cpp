// The fairness check of the story boards (`make levels`): a casual scripted player (a move at most every
// 1.5 s, only on a settled board, any legal move rather than the best) plays every story board on ten seeds
// with drawing off, through the whole program, and one table says how each board went. A board fails when
// the player won it on fewer than 9 of the 10 seeds with time left, or when the median time left is under a
// tenth of its limit; a board that does not play through fails whatever its chapter, one under its bar only
// in the chapters whose numbers come from this check (TunedChapters).
//
//   levels_fair                 every story board, several at once (LEVELS_JOBS, 6 unless set); the table,
//                               then the scenes' and the classic boards' (levels_fair_scenes.cpp,
//                               levels_fair_classic.cpp)
//   levels_fair --board=<step>  one board's row ("ROW ..."), in this process
//   levels_fair --steps=1,2,3   only those boards, without the scenes and classic boards
//   LEVELS_FIRST_SEED=<n>       ten other seeds from n on (0 unless set): a board's numbers are chosen to hold
//                               on more seeds than the ten the table plays
//
// Each board plays in a process of its own with the program's own start-up, so the boards run side by side.
#include "levels_fair_classic.h"
#include "levels_fair_runs.h"
#include "levels_fair_scenes.h"
#include "scripted_player.h"

#include "frontend/screens/game_entry.h"
#include "gameplay/board/board.h"
#include "gameplay/board/deal.h"
#include "gameplay/story/level_end.h"
#include "gameplay/story/story.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace menu_flow {
namespace {

constexpr int Seeds = 10;
constexpr double CasualPause = 1.5;
// The bar a board must clear.
constexpr int WinsNeeded = 9;
constexpr double LeastMedianShare = 0.1;
// The chapters whose boards have their times and goals from this check; a later chapter's board is shown
// against the bar but does not fail it until its numbers are set the same way.
constexpr int TunedChapters = 1;

int BoardStep = -1; // the board this process plays

// How one seed went: won with time left, and the seconds left (0 when lost).
struct Game {
    bool Won = false;
    double Left = 0;
};

double TimeLeft() {
    return CurrentLevel->Time - (FrameTime - CurrentProfile->LevelStartTime);
}

struct LevelsFair : MenuFlow {
    ScriptedPlayer Player;
    LevelsFair() {
        FromBoot = false;
        ScriptedPlayer::WaitOnlyForStill = true;
    }
    void TearDown() override {
        MenuFlow::TearDown();
        SetFrameDrawing(1);
    }

    // The board at the step dealt afresh on the seed, played until it is won or its time is up.
    Game PlayOnce(int step, uint32_t seed) {
        Game game;
        CurrentProfile->StoryLevel = step;
        CurrentProfile->Lives = 3;
        CurrentProfile->ShowTips = 0;
        BoardRandomSeed = 1000003u * seed + uint32_t(step);
        RandomSeed = 7919u * seed + 17u;
        Player.Seed = 12345u + seed;
        // The first board is the map's Play; after it each is started afresh as Play starts it.
        int32_t started = 0;
        if (AppScreen == ScreenStoryMap) {
            Click(ContentId::MapPlayButton);
        } else {
            EnterCriticalSection(&EngineLock);
            started = StartGame(GameModeStory);
            LeaveCriticalSection(&EngineLock);
        }
        if (started != 0) {
            fprintf(stderr, "LEVEL_%02d seed %u: the start was refused\n", step, seed);
            return game;
        }
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        if (PlayState != PlayPlaying || !CurrentLevel) {
            fprintf(stderr, "LEVEL_%02d seed %u: the board did not come into play\n", step, seed);
            return Leave(game);
        }
        // The level's end writes the whole seconds left when it takes the board as won.
        SecondsLeft = -1;
        double nextMove = FrameTime;
        int moves = Player.Moves;
        for (;;) {
            if (SecondsLeft >= 0) {
                game.Won = TimeLeft() > 0;
                game.Left = std::max(0.0, TimeLeft());
                return Leave(game);
            }
            // The board may leave play for a while (a reshuffle when no move is left); only the time ends it.
            if (!CurrentLevel || TimeLeft() <= 0 || AppScreen != ScreenGame) {
                fprintf(stderr, "LEVEL_%02d seed %u: %s after %d moves; jars", step, seed,
                        AppScreen != ScreenGame ? "the level was left" : "out of time", Player.Moves - moves);
                for (int c = 0; c < 7 && CurrentLevel; ++c)
                    if (CurrentLevel->ColorsGoal[c])
                        fprintf(stderr, " %d/%d", CurrentProfile->ColorStones[c],
                                CurrentLevel->ColorsGoal[c]);
                fprintf(stderr, ", %d tiles to break\n",
                        CurrentLevel ? CountBreakableTiles(CurrentLevel) : 0);
                return Leave(game);
            }
            // A move on a settled board, the next no sooner than the casual pause after this one's start.
            if (FrameTime >= nextMove && ScriptedPlayer::Ready()) {
                double at = FrameTime;
                if (Player.PlayMove(*this, 0)) {
                    nextMove = at + CasualPause;
                    continue;
                }
            }
            Step();
        }
    }
    // Back to the map as the player goes: a won board through its results and Continue, a lost one through
    // its time-out and Quit on the level-failed panel, a board still in play by leaving it.
    Game Leave(Game game) {
        if (AppScreen == ScreenGame && (game.Won || !CurrentLevel || TimeLeft() <= 0)) {
            StepFor(game.Won ? 8.0 : 5.0);
            EnterCriticalSection(&EngineLock);
            if (game.Won)
                OnStoryResultsContinue();
            else
                OnLevelFailedQuit();
            LeaveCriticalSection(&EngineLock);
            for (int i = 0; i < 64 * 10 && AppScreen != ScreenStoryMap; ++i) Step();
        }
        if (AppScreen == ScreenStoryMap) {
            StepFor(3.0);
        } else {
            EnterCriticalSection(&EngineLock);
            LeaveGame();
            LeaveCriticalSection(&EngineLock);
            StepFor(1.0);
        }
        DeleteLevelSave(GameModeStory);
        return game;
    }
};

TEST_F(LevelsFair, Board) {
    ASSERT_GE(BoardStep, 1);
    SetFrameDrawing(0);
    WaitForMenu();
    CreateFirstProfile(u"Casual");
    ASSERT_NE(CurrentProfile, nullptr);
    // Each board starts from the story map, as Play there starts it.
    Click(ContentId::StoryButton);
    StepFor(3.0);
    ASSERT_EQ(AppScreen, ScreenStoryMap);
    std::vector<Game> games;
    int width = 0, height = 0, colours = 0;
    float limit = 0;
    std::string goals;
    uint32_t first = getenv("LEVELS_FIRST_SEED") ? uint32_t(atoi(getenv("LEVELS_FIRST_SEED"))) : 0;
    for (uint32_t seed = first; seed < first + Seeds; ++seed) {
        Game game = PlayOnce(BoardStep, seed);
        games.push_back(game);
        fprintf(stderr, "LEVEL_%02d seed %u: %s, %.1f s left\n", BoardStep, seed, game.Won ? "won" : "lost",
                game.Left);
    }
    // The board as the data package holds it.
    char name[16];
    snprintf(name, sizeof name, "LEVEL_%02d", BoardStep);
    const Level* level = GetLevel(HashLevelName(name));
    ASSERT_NE(level, nullptr) << name;
    width = level->Width, height = level->Height, limit = level->Time;
    colours = __builtin_popcount(level->Stones & 0x7F);
    const char letters[8] = "BCGNMRY";
    for (int c = 0; c < 7; ++c)
        if (level->ColorsGoal[c])
            goals += (goals.empty() ? "" : ",") + std::string(1, letters[c]) +
                     std::to_string(level->ColorsGoal[c]);
    int tiles = 0;
    for (uint32_t i = 0; i < level->BlockCount; ++i)
        tiles += (level->Blocks[i].Flags & BlockPlayable) && level->Blocks[i].Layer > 25;
    if (tiles) goals += ",tiles" + std::to_string(tiles);
    int wins = 0;
    std::vector<double> left;
    for (const Game& g : games) {
        wins += g.Won;
        left.push_back(g.Left);
    }
    std::sort(left.begin(), left.end());
    double median = (left[Seeds / 2 - 1] + left[Seeds / 2]) / 2;
    printf("ROW %d %dx%d %d %s %.0f %d %.1f\n", BoardStep, width, height, colours, goals.c_str(),
           double(limit), wins, median);
    fflush(stdout);
}

// Every story board: positions 1-3, 5-7 and 9-13 of chapters 1 to 6.
std::vector<int> StoryBoardSteps() {
    std::vector<int> steps;
    for (int step = 1; step < 84; ++step)
        if (step % 14 != 0 && step % 14 != 4 && step % 14 != 8) steps.push_back(step);
    return steps;
}

struct Row {
    int Step = 0;
    std::string Size, Goals;
    int Colours = 0, Wins = 0;
    double Limit = 0, Median = 0;
    bool Played = false;
};

// Plays one board in a process of its own; its row, or one not played.
Row PlayBoard(const std::string& self, int step) {
    Row row;
    row.Step = step;
    std::string said;
    row.Played = RunRowProcess(
        self + " --board=" + std::to_string(step),
        [&](const char* text) {
            std::istringstream in(text);
            in >> row.Step >> row.Size >> row.Colours >> row.Goals >> row.Limit >> row.Wins >> row.Median;
            return !in.fail();
        },
        &said);
    if (!row.Played) fprintf(stderr, "LEVEL_%02d did not play through:\n%s\n", step, said.c_str());
    return row;
}

int RunAll(const std::string& self, const std::vector<int>& steps) {
    std::vector<Row> rows = PlaySideBySide<Row>(steps, [&](int step) { return PlayBoard(self, step); });
    printf(
        "The story boards played by a casual player (a move at most every %.1f s, any legal move), %d seeds "
        "each;\na board passes when it is won on %d of them with time left and the median time left is at "
        "least a tenth of its limit.\n\n",
        CasualPause, Seeds, WinsNeeded);
    printf("%-10s %-6s %-7s %-24s %-10s %-8s %-16s %s\n", "step", "size", "colours", "goals", "time (s)",
           "wins", "median left (s)", "");
    int failed = 0;
    for (const Row& row : rows) {
        bool pass = row.Played && row.Wins >= WinsNeeded && row.Median >= LeastMedianShare * row.Limit;
        bool binding = !row.Played || row.Step / 14 < TunedChapters;
        failed += !pass && binding;
        char step[16], wins[16], median[32];
        snprintf(step, sizeof step, "%2d (%d-%d)", row.Step, row.Step / 14 + 1, row.Step % 14 + 1);
        snprintf(wins, sizeof wins, "%d/%d", row.Wins, Seeds);
        snprintf(median, sizeof median, "%.1f (%.0f%%)", row.Median,
                 row.Limit > 0 ? 100 * row.Median / row.Limit : 0.0);
        printf("%-10s %-6s %-7d %-24s %-10.0f %-8s %-16s %s\n", step, row.Size.c_str(), row.Colours,
               row.Goals.c_str(), row.Limit, row.Played ? wins : "-", row.Played ? median : "-",
               pass ? ""
                    : (!row.Played ? "DID NOT PLAY"
                       : binding   ? "UNDER ITS BAR"
                                   : "under its bar, not yet tuned"));
    }
    printf("\n%zu boards, %d failing (chapters 1 to %d are held to the bar)\n", rows.size(), failed,
           TunedChapters);
    return failed ? 1 : 0;
}

} // namespace
} // namespace menu_flow

int main(int argc, char** argv) {
    std::vector<int> steps = menu_flow::StoryBoardSteps();
    bool onlySteps = false;
    for (int i = 1; i < argc; ++i) {
        if (menu_flow::IsSceneArgument(argv[i])) return menu_flow::SceneMain(argc, argv, argv[i]);
        if (menu_flow::IsClassicArgument(argv[i])) return menu_flow::ClassicMain(argc, argv, argv[i]);
        if (strncmp(argv[i], "--board=", 8) == 0) {
            menu_flow::BoardStep = atoi(argv[i] + 8);
            return menu_flow::RunOneTest(argc, argv, "LevelsFair.Board");
        }
        if (strncmp(argv[i], "--steps=", 8) == 0) {
            steps = menu_flow::NumberList(argv[i] + 8);
            onlySteps = true;
        }
    }
    std::string self = menu_flow::SelfPath();
    if (self.empty()) return 1;
    int failed = menu_flow::RunAll(self, steps);
    if (onlySteps) return failed;
    failed |= menu_flow::RunAllScenes(self, {});
    return menu_flow::RunAllClassic(self, {}) | failed;
}
