// The fairness check of the story boards (`make levels`): a casual scripted player (a move at most every
// 1.5 s, only on a settled board, any legal move rather than the best, the tools it collects used as they
// come) plays every story board on ten seeds with drawing off, through the whole program, and one table says
// how each board went. A board fails when the player won it on fewer than 9 of the 10 seeds with time left,
// or when the median time left is under a tenth of its limit; a chapter fails when its share of the time left
// does not fall from its first board to its last, in its trend and from end to end. A board that does not
// play through fails whatever its chapter, one under its bar only in the chapters whose numbers come from
// this check (TunedChapters).
//
//   levels_fair                 every story board, several at once (LEVELS_JOBS, 6 unless set); the table,
//                               then the scenes' and the classic boards' (levels_fair_scenes.cpp,
//                               levels_fair_classic.cpp)
//   levels_fair --board=<step>  one board's row ("ROW ..."), in this process
//   levels_fair --set-whole     the check that the package holds the whole set of levels, in this process
//   levels_fair --steps=1,2,3   only those boards, without the scenes and classic boards
//   LEVELS_CALIBRATE=1          25 minutes on every board's clock, and a line of the seconds each seed took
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
constexpr int TunedChapters = 6;

int BoardStep = -1; // the board this process plays

// LEVELS_CALIBRATE=1: every board plays with 25 minutes on its clock and each seed's row says the seconds it
// took, from which a board's time is chosen.
constexpr double CalibrationTime = 1500;
bool Calibrating() {
    const char* on = getenv("LEVELS_CALIBRATE");
    return on && *on == '1';
}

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
        // Each board on the tools it gives: none carried in from the seed before.
        for (int32_t& tool : CurrentProfile->Tools) tool = 0;
        BoardRandomSeed = 1000003u * seed + uint32_t(step);
        RandomSeed = 7919u * seed + 17u;
        Player.Seed = 12345u + seed;
        // The first board is the map's Play; after it each is started afresh as Play starts it.
        int32_t started = 0;
        if (AppScreen == ScreenStoryMap) Click(ContentId::MapPlayButton);
        // The map after the sixth chapter's last board moves on to the last chapter's puzzle, whose Play does
        // not start a board: there the board is started as Play would start it.
        for (int i = 0; i < 128 && AppScreen == ScreenStoryMap; ++i) Step();
        if (AppScreen != ScreenGame) {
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
            fprintf(stderr,
                    "LEVEL_%02d seed %u: the board did not come into play (screen %d, play state %d)\n", step,
                    seed, int(AppScreen), int(PlayState));
            return Leave(game);
        }
        // Calibrating, the board has all the time it needs, so that what each seed takes shows.
        if (Calibrating()) CurrentLevel->Time = CalibrationTime;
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
            StepFor(game.Won ? 8.0 : 3.0);
            // A time-out ends on a settled board, which may take a while: its panel is waited for, so that
            // no end of this board is still due when the next one starts.
            for (int i = 0; i < 64 * 20 && !game.Won && !IsSpriteVisible(ContentId::LevelFailedPanel); ++i)
                Step();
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
        fprintf(stderr, "LEVEL_%02d seed %u: %s, %.1f s left, %d tools used\n", BoardStep, seed,
                game.Won ? "won" : "lost", game.Left, Player.ToolsUsed);
        if (Calibrating()) printf("TOOK %d %.1f\n", BoardStep, game.Won ? CalibrationTime - game.Left : -1.0);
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

// The picture a scene is drawn on, by night or by day: its chapter's chamber (its Background) and the place
// laid over it, 0 to 2, as chapter x 3 + place; -1 when it is none of them.
int ScenePicture(const Level* level) {
    const ResourceId chambers[6] = {ContentId::Scene1, ContentId::Scene2, ContentId::Scene3,
                                    ContentId::Scene4, ContentId::Scene5, ContentId::Scene6};
    int chapter = int(std::find(chambers, chambers + 6, level->Background) - chambers);
    if (chapter == 6) return -1;
    for (uint32_t i = 0; i < level->ObjectCount; ++i)
        for (int place = 0; place < 3; ++place)
            for (const char* time : {"", "Night"}) {
                std::string image =
                    "ScenePlace" + std::to_string(chapter + 1) + std::to_string(place) + time + "Image";
                if (level->Objects[i].ImageID == HashLevelName(image.c_str())) return chapter * 3 + place;
            }
    return chapter * 3;
}

// The set whole, as the data package holds it: a level for every step a player can reach, 91 story levels
// (the 66 boards of chapters 1 to 6 and the board at step 84, the 24 scenes over their 18 pictures), the 60
// classic boards, and no item cell from step 84 on, where the story has no chapter item. Each finding is a
// line "SET ..."; the row is the count of findings that fail.
TEST_F(LevelsFair, SetWhole) {
    SetFrameDrawing(0);
    WaitForMenu();
    int failing = 0, boards = 0, scenes = 0, classic = 0, itemCells = 0;
    std::vector<int> pictures;
    auto fail = [&](const char* name, const char* why) {
        printf("SET %s: %s\n", name, why);
        ++failing;
    };
    for (int step = 0; step <= 90; ++step) {
        char name[16];
        snprintf(name, sizeof name, "LEVEL_%02d", step);
        const Level* level = GetLevel(HashLevelName(name));
        if (!level) {
            fail(name, "missing");
            continue;
        }
        int p = step % 14;
        bool board = step == 84 || (step < 84 && p != 0 && p != 4 && p != 8);
        if (board) {
            boards += level->Flags == LevelStoryBoard;
            if (level->Flags != LevelStoryBoard) fail(name, "a story board's step holds another kind");
            if (level->Time <= 0 || (level->Stones & 0x7F) == 0 || level->Width <= 0 || level->Height <= 0 ||
                level->BlockCount != uint32_t(level->Width * level->Height))
                fail(name, "a board without its size, time or colours");
        } else {
            bool scene = (level->Flags & ~8u) == LevelHiddenObject;
            scenes += scene;
            if (!scene) fail(name, "a scene's step holds another kind");
            int picture = ScenePicture(level);
            if (scene && picture < 0) fail(name, "a scene on no chapter's picture");
            if (scene && picture >= 0 &&
                std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
                pictures.push_back(picture);
        }
        for (uint32_t b = 0; step >= 84 && b < level->BlockCount; ++b)
            itemCells += (level->Blocks[b].Flags & BlockItemSpawn) != 0;
    }
    for (int index = 0; index < 60; ++index) {
        char name[24];
        snprintf(name, sizeof name, "CLASSIC_LEVEL_%02d", index);
        const Level* level = GetLevel(HashLevelName(name));
        if (!level || level->Flags != LevelClassicBoard)
            fail(name, level ? "not a classic board" : "missing");
        else
            ++classic;
    }
    if (boards != 67 || scenes != 24 || pictures.size() != 18 || classic != 60)
        fail("the set", "counts differ");
    if (itemCells) fail("steps 84 to 90", "item cells");
    printf(
        "SET %d story levels: %d boards (LEVEL_84 with them), %d scenes on %zu pictures; %d classic boards; "
        "%d item cells from step 84 on\n",
        boards + scenes, boards, scenes, pictures.size(), classic, itemCells);
    printf("ROW %d\n", failing);
    fflush(stdout);
}

// The set-whole check in a process of its own; 1 when it fails or does not run.
int RunSetWhole(const std::string& self) {
    int failing = -1;
    std::string said;
    bool ran = RunRowProcess(
        self + " --set-whole", [&](const char* text) { return sscanf(text, "%d", &failing) == 1; }, &said);
    printf("\nThe set whole (91 story levels: 66 boards, LEVEL_84 and 24 scenes on 18 pictures; 60 classic "
           "boards; a level at every step a player reaches; no item cells from step 84 on):\n");
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("SET ", 0) == 0) printf("  %s\n", line.c_str() + 4);
    if (!ran) printf("  the check did not run through:\n%s\n", said.c_str());
    printf("%s\n", ran && failing == 0 ? "  whole" : "  NOT WHOLE");
    return ran && failing == 0 ? 0 : 1;
}

// Every story board: positions 1-3, 5-7 and 9-13 of chapters 1 to 6, and the small board of step 84.
std::vector<int> StoryBoardSteps() {
    std::vector<int> steps;
    for (int step = 1; step < 84; ++step)
        if (step % 14 != 0 && step % 14 != 4 && step % 14 != 8) steps.push_back(step);
    steps.push_back(84);
    return steps;
}

// The chapter a board is held to the bar with, 0-based: step 84's board with the sixth.
int TunedChapterOf(int step) {
    return std::min(step / 14, 5);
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
    // A calibration's lines go on to the table's output.
    std::string rest;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("TOOK ", 0) == 0)
            printf("%s\n", line.c_str());
        else
            rest += line + "\n";
    said = rest;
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
    // The share of the time left falls through a chapter: its trend over the chapter's boards (the least
    // squares line through them) falls, and the chapter's last board leaves less than its first. Board to
    // board it may rise and fall, as the seeds' play moves it.
    std::map<int, std::vector<double>> shares;
    for (const Row& row : rows) {
        bool pass = row.Played && row.Wins >= WinsNeeded && row.Median >= LeastMedianShare * row.Limit;
        if (row.Played) shares[row.Step / 14].push_back(row.Limit > 0 ? row.Median / row.Limit : 0);
        bool binding = !row.Played || TunedChapterOf(row.Step) < TunedChapters;
        failed += !pass && binding;
        char step[24], wins[16], median[32];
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
    printf("\n");
    for (const auto& [chapter, share] : shares) {
        size_t n = share.size();
        if (n < 2) continue;
        double meanX = (double(n) - 1) / 2, meanY = 0, sxy = 0, sxx = 0;
        for (double s : share) meanY += s / double(n);
        for (size_t i = 0; i < n; ++i) {
            sxy += (double(i) - meanX) * (share[i] - meanY);
            sxx += (double(i) - meanX) * (double(i) - meanX);
        }
        double slope = sxy / sxx;
        bool falls = slope < 0 && share[n - 1] < share[0];
        bool binding = TunedChapterOf(chapter * 14 + 1) < TunedChapters;
        printf("chapter %d: the share of the time left goes from %.0f%% to %.0f%%, %+.1f points a board%s\n",
               chapter + 1, 100 * share[0], 100 * share[n - 1], 100 * slope,
               falls     ? ""
               : binding ? ": THE TIME LEFT DOES NOT FALL"
                         : ", not yet tuned");
        failed += !falls && binding;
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
        if (strcmp(argv[i], "--set-whole") == 0)
            return menu_flow::RunOneTest(argc, argv, "LevelsFair.SetWhole");
        if (strncmp(argv[i], "--steps=", 8) == 0) {
            steps = menu_flow::NumberList(argv[i] + 8);
            onlySteps = true;
        }
    }
    std::string self = menu_flow::SelfPath();
    if (self.empty()) return 1;
    int failed = menu_flow::RunAll(self, steps);
    if (onlySteps) return failed;
    failed |= menu_flow::RunSetWhole(self);
    failed |= menu_flow::RunAllScenes(self, {});
    return menu_flow::RunAllClassic(self, {}) | failed;
}
