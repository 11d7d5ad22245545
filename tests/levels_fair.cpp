// The fairness check of the story boards (`make levels`): two scripted players play every story board on
// forty seeds each with drawing off, through the whole program, and one table says how each board went.
// Both move only on a settled board and make any legal move rather than the best, using the tools they
// collect as they come: a casual player at a move at most every 1.5 s, and a slow one at a move every 3 to
// 3.5 s. The slow player takes about 1.9 times the casual player's seconds for the same moves, so a limit the
// slow player can win in leaves the casual player about half of it; the bars are set from that. A seed's game
// depends on the games played before it in the same run, which leave the clock and what runs on it where they
// ended, and a limit changes how those games end; so the seeds are a sample of how a board goes, not fixed
// deals, and forty of them, not ten, keep the sample's own luck within about three wins either way.
//
// The bars, each failing the check:
// - every board: the casual player wins 90 % of its seeds, with a median of at least a tenth of the time
//   left; the slow player wins 60 %, and 95 % of the seeds over chapter 1;
// - no limit over 420 s, and none over the larger of twice the casual player's median seconds played and
//   the least limit a player wins nearly every seed in (the slow player 90 % of them, the casual player every
//   seed it won), rounded up to the step the times are set in: past twice the casual need it is a player's
//   bar that sets a limit, with the margin that keeps the bar on other seeds (tools/levels-times.py chooses
//   it) and never so much that nearly every seed is won with time to spare; in chapter 1, where the slow
//   player's bar is 95 %, none over four times the casual median (three quarters of the time left, the top
//   of what the first board is asked to leave);
// - on 90 % of the boards the casual player's slowest won seed takes at most 3 times the moves of its
//   fastest, as ten seeds show them: of the won seeds the fastest and slowest eleventh are passed over, the
//   share of ten seeds' fastest and slowest, so that one seed in forty does not decide it;
// - the curve of the casual player's median share of the time left: chapter 1's first board at 60-75 %;
//   each chapter's share falling over its boards (the least squares line through them in step order going
//   down, and its last board under its first); each chapter's median at or below the chapter before's
//   (within a point); one hardest board in each chapter (its lowest share), not its first, with an easier
//   board after it; each finale at or below its chapter's median.
// The table also shows the share on each chapter's hardest board and chapter 6's median: they are set by the
// slow player's floor (the least limit it wins in), which keeps the shares above the 15-25 % and 20-35 % a
// press at the casual pace alone would give; they do not fail the check. A board that does not play
// through fails whatever its chapter, one under its bar only in the chapters whose numbers come from this
// check (TunedChapters).
//
//   levels_fair                 every story board, several at once (LEVELS_JOBS, 6 unless set); the table,
//                               then the scenes' and the classic boards' (levels_fair_scenes.cpp,
//                               levels_fair_classic.cpp)
//   levels_fair --board=<step>  one board's row ("ROW ..."), in this process
//   levels_fair --set-whole     the check that the package holds the whole set of levels, in this process
//   levels_fair --steps=1,2,3   only those boards, without the scenes and classic boards
//   levels_fair --chapters=5,6  only those chapters' boards (step 84's with the sixth), the same way
//   levels_fair --pictures=<folder>  every story board drawn as dealt (LEVEL_nn.bmp) and on one sheet
//                               (boards.png), the seeds not played
//   LEVELS_CALIBRATE=1          25 minutes on every board's clock, and a line "TOOK <step> <pace> <seconds>
//                               <moves> <played> <seed>" for each seed at each pace (0 casual, 1 slow): the
//                               seconds the clock lost (-1: not won) and the seconds played
//   LEVELS_LIMIT=<seconds>      every board played with that limit, as the table plays it (with --board=)
//   LEVELS_SEEDS=<n>            n seeds in place of forty (a calibration takes sixty)
//   LEVELS_FIRST_SEED=<n>       the seeds from n on (0 unless set), to see how the boards hold beyond the
//                               seeds their times were chosen on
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
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace menu_flow {
namespace {

// The seeds each board is played on at each pace: forty, or LEVELS_SEEDS.
int Seeds() {
    const char* seeds = getenv("LEVELS_SEEDS");
    return seeds && atoi(seeds) > 0 ? atoi(seeds) : 40;
}
// The two paces a board is played at: the casual player, and a slow one whose pause before each move is
// drawn between 3 and 3.5 s, its choice of move no better.
struct Pace {
    const char* Name;
    double Least, Most; // the pause from one move's start to the next, in seconds
};
constexpr Pace Paces[2] = {{"casual", 1.5, 1.5}, {"slow", 3.0, 3.5}};
constexpr double CasualPause = Paces[0].Least;
// The bar a board must clear: the shares of its seeds each pace wins; and the share of them the slow
// player's least limit for which bounds the board's time (the casual player's every won seed does).
constexpr double CasualWinsShare = 0.9, SlowWinsShare = 0.6;
constexpr double SlowMostShare = 0.9;
int SeedsNeeded(double share) {
    return int(std::ceil(share * Seeds() - 1e-9));
}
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
// LEVELS_LIMIT=<seconds>: the board played with that limit in place of its own, to try a limit as the table
// would play it (the seeds go otherwise at another limit, so a calibration only forecasts it); 0 unless set.
double TrialLimit() {
    const char* limit = getenv("LEVELS_LIMIT");
    return limit ? atof(limit) : 0;
}

// How one seed went: won with time left, the seconds left (0 when lost), the seconds it was played, the
// seconds the clock lost until the win and the moves made.
struct Game {
    bool Won = false;
    double Left = 0, Took = 0, Lost = 0;
    int Moves = 0;
};

// "LEVEL_05" for step 5.
std::string BoardName(int step) {
    char name[16];
    snprintf(name, sizeof name, "LEVEL_%02d", step);
    return name;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n ? (values[(n - 1) / 2] + values[n / 2]) / 2 : 0;
}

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
    Game PlayOnce(int step, uint32_t seed, const Pace& pace) {
        Game game;
        uint32_t pauses = 2654435761u * (seed + 1) + uint32_t(step);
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
        // For the picture sheet the board is drawn as dealt, once its stones have come down, and left.
        if (const char* pictures = getenv("LEVELS_PICTURES")) {
            SetFrameDrawing(1);
            StepFor(2.0);
            Capture(fs::path(pictures) / (BoardName(step) + ".bmp"));
            SetFrameDrawing(0);
            return Leave(game);
        }
        // Calibrating, the board has all the time it needs, so that what each seed takes shows.
        if (Calibrating()) CurrentLevel->Time = CalibrationTime;
        if (TrialLimit() > 0) CurrentLevel->Time = float(TrialLimit());
        // The level's end writes the whole seconds left when it takes the board as won.
        SecondsLeft = -1;
        double nextMove = FrameTime, began = FrameTime;
        int moves = Player.Moves;
        for (;;) {
            game.Took = FrameTime - began;
            game.Moves = Player.Moves - moves;
            if (SecondsLeft >= 0) {
                game.Won = TimeLeft() > 0;
                game.Left = std::max(0.0, TimeLeft());
                game.Lost = FrameTime - CurrentProfile->LevelStartTime;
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
                    pauses = pauses * 1664525u + 1013904223u;
                    nextMove =
                        at + pace.Least + (pace.Most - pace.Least) * double(pauses >> 8) / double(1u << 24);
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
    if (getenv("LEVELS_PICTURES")) {
        PlayOnce(BoardStep, 0, Paces[0]);
        printf("ROW picture\n");
        return;
    }
    std::vector<Game> games[2];
    uint32_t first = getenv("LEVELS_FIRST_SEED") ? uint32_t(atoi(getenv("LEVELS_FIRST_SEED"))) : 0;
    for (int pace = 0; pace < 2; ++pace)
        for (uint32_t seed = first; seed < first + uint32_t(Seeds()); ++seed) {
            Game game = PlayOnce(BoardStep, seed, Paces[pace]);
            games[pace].push_back(game);
            fprintf(stderr, "LEVEL_%02d %s seed %u: %s, %.1f s left, %d moves, %d tools used\n", BoardStep,
                    Paces[pace].Name, seed, game.Won ? "won" : "lost", game.Left, game.Moves,
                    Player.ToolsUsed);
            if (Calibrating())
                printf("TOOK %d %d %.1f %d %.1f %u\n", BoardStep, pace,
                       game.Won ? CalibrationTime - game.Left : -1.0, game.Moves, game.Took, seed);
        }
    // The board as the data package holds it.
    char name[16];
    snprintf(name, sizeof name, "LEVEL_%02d", BoardStep);
    const Level* level = GetLevel(HashLevelName(name));
    ASSERT_NE(level, nullptr) << name;
    std::string goals;
    const char letters[8] = "BCGNMRY";
    for (int c = 0; c < 7; ++c)
        if (level->ColorsGoal[c])
            goals += (goals.empty() ? "" : ",") + std::string(1, letters[c]) +
                     std::to_string(level->ColorsGoal[c]);
    int tiles = 0;
    for (uint32_t i = 0; i < level->BlockCount; ++i)
        tiles += (level->Blocks[i].Flags & BlockPlayable) && level->Blocks[i].Layer > 25;
    if (tiles) goals += ",tiles" + std::to_string(tiles);
    printf("ROW %d %dx%d %d %s %.0f", BoardStep, level->Width, level->Height,
           __builtin_popcount(level->Stones & 0x7F), goals.c_str(),
           TrialLimit() > 0 ? TrialLimit() : double(level->Time));
    // Each pace: the wins, the median seconds left, the median seconds played, the median moves and the
    // fewest and most moves of a won seed as ten seeds show them (the fastest and slowest eleventh passed
    // over: with ten won seeds the fastest and the slowest themselves).
    for (const std::vector<Game>& played : games) {
        int wins = 0;
        std::vector<double> left, took, moves;
        std::vector<int> won;
        for (const Game& g : played) {
            wins += g.Won;
            left.push_back(g.Left);
            took.push_back(g.Took);
            moves.push_back(g.Moves);
            if (g.Won) won.push_back(g.Moves);
        }
        std::sort(won.begin(), won.end());
        size_t past = won.empty() ? 0 : (won.size() + 10) / 11 - 1;
        int fewest = won.empty() ? 0 : won[past], most = won.empty() ? 0 : won[won.size() - 1 - past];
        printf(" %d %.1f %.1f %.1f %d %d", wins, Median(left), Median(took), Median(moves), fewest, most);
    }
    // The least limits the players win in, read from what the clock lost on each won seed: the slow player's
    // won seed that makes its bar and the one that wins it 90 % of the seeds; the casual player's last (-1
    // where fewer won).
    auto least = [&](const std::vector<Game>& played, double share) {
        std::vector<double> lost;
        for (const Game& g : played)
            if (g.Won) lost.push_back(g.Lost);
        std::sort(lost.begin(), lost.end());
        size_t k = share > 0 ? size_t(SeedsNeeded(share)) : lost.size();
        return k >= 1 && lost.size() >= k ? lost[k - 1] : -1.0;
    };
    printf(" %.1f %.1f %.1f\n", least(games[1], SlowWinsShare), least(games[1], SlowMostShare),
           least(games[0], 0));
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

// How a board went at one pace: the wins, the median seconds left and played, the median moves, and the
// fewest and most moves of a won seed.
struct PaceRow {
    int Wins = 0, Fewest = 0, Most = 0;
    double Left = 0, Took = 0, Moves = 0;
    double Share(double limit) const { return limit > 0 ? Left / limit : 0; }
    // The slowest won seed's moves over the fastest's; 0 with no seed won.
    double Spread() const { return Fewest ? double(Most) / Fewest : 0; }
};

struct Row {
    int Step = 0;
    std::string Size, Goals;
    int Colours = 0;
    double Limit = 0;
    PaceRow Pace[2];
    // The seconds the clock lost on the won seed that makes the slow player's bar and on the one that wins it
    // 90 % of the seeds, and on the casual player's last won seed (-1 when fewer won).
    double SlowBar = -1, SlowMost = -1, CasualLast = -1;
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
            in >> row.Step >> row.Size >> row.Colours >> row.Goals >> row.Limit;
            for (PaceRow& p : row.Pace) in >> p.Wins >> p.Left >> p.Took >> p.Moves >> p.Fewest >> p.Most;
            in >> row.SlowBar >> row.SlowMost >> row.CasualLast;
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

// The curve the boards are held to (the header comment says why these figures).
constexpr double SlowWinsFirstChapter = 0.95;
constexpr double MostTimeOverNeed = 2.0, MostTime = 420, FirstChapterMostOverNeed = 4.0;
// The times of the boards are whole multiples of this many seconds.
constexpr double TimeStep = 5;
constexpr double FirstShareLeast = 0.60, FirstShareMost = 0.75;
constexpr double MedianTolerance = 0.01;
constexpr double MostSpread = 3, SpreadBoardsShare = 0.9;
// Whether the spread fails the check (over the whole set only); false would show it only.
constexpr bool SpreadHeld = true;
// Shown beside the curve, not held: what a press at the casual pace alone would give the hardest boards and
// the last chapter, kept out of reach by the slow player's floor.
constexpr double HardLeast = 0.15, HardMost = 0.25;
constexpr double LastChapterLeast = 0.20, LastChapterMost = 0.35;

bool FirstChapter(int step) {
    return step < 14;
}

// The longest limit a board may have: twice the casual player's median seconds played, or when longer the
// least limit a player wins nearly every seed in (the slow player 90 % of them, the casual player all it
// won), rounded up to the times' step; a slow player short of 90 % is short of it under this limit, which is
// then within it. In chapter 1, where the slow player wins 95 % of the chapter's seeds and the first board
// leaves 60-75 % of its time, four times the casual player's median seconds: no board there leaves more than
// three quarters of its time at the median.
double MostLimit(const Row& row) {
    double most = FirstChapter(row.Step)
                      ? FirstChapterMostOverNeed * row.Pace[0].Took
                      : std::max({MostTimeOverNeed * row.Pace[0].Took,
                                  row.SlowMost < 0 ? row.Limit : row.SlowMost, row.CasualLast});
    return std::ceil(most / TimeStep - 1e-9) * TimeStep;
}

// The board's bars it misses, as one text; empty when it meets them all. The spread and the first chapter's
// slow wins are held over the set and the chapter, not board by board.
std::string MissedBars(const Row& row) {
    std::string missed;
    auto miss = [&](const char* why) { missed += (missed.empty() ? "" : ", ") + std::string(why); };
    if (row.Pace[1].Wins < SeedsNeeded(SlowWinsShare)) miss("slow wins");
    if (row.Limit > MostLimit(row) + 1e-6) miss("time over its need");
    if (row.Limit > MostTime) miss("time over 420 s");
    return missed;
}

// The trend of the shares over a chapter's boards (the least squares line through them), a board's step.
double Slope(const std::vector<double>& share) {
    size_t n = share.size();
    double meanX = (double(n) - 1) / 2, meanY = 0, sxy = 0, sxx = 0;
    for (double s : share) meanY += s / double(n);
    for (size_t i = 0; i < n; ++i) {
        sxy += (double(i) - meanX) * (share[i] - meanY);
        sxx += (double(i) - meanX) * (double(i) - meanX);
    }
    return sxx > 0 ? sxy / sxx : 0;
}

std::vector<double> CasualShares(const std::vector<const Row*>& boards) {
    std::vector<double> share;
    for (const Row* row : boards) share.push_back(row->Pace[0].Share(row->Limit));
    return share;
}

// A chapter's curve at the casual pace, its boards in step order: the bars it misses, as one text, and what
// it shows beside them (the figures the slow player's floor sets).
std::string ChapterCurve(int chapter, const std::vector<const Row*>& boards, double before, double* median,
                         int* hard, std::string* shown) {
    std::vector<double> share = CasualShares(boards);
    *median = Median(share);
    std::string missed;
    auto miss = [&](const std::string& why) { missed += (missed.empty() ? "" : "; ") + why; };
    auto show = [&](const std::string& what) { *shown += (shown->empty() ? "" : "; ") + what; };
    size_t n = share.size();
    if (*median > before + MedianTolerance) miss("over the chapter before");
    // The time left falls over the chapter: its trend down, and its last board under its first.
    bool falls = n < 2 || (Slope(share) < 0 && share.back() < share.front());
    if (!falls) miss("the time left does not fall over it");
    if (n < 3) return missed;
    size_t low = size_t(std::min_element(share.begin(), share.end()) - share.begin());
    *hard = boards[low]->Step;
    if (low == 0) miss("its hardest board is its first");
    if (std::count(share.begin(), share.end(), share[low]) > 1) miss("more than one hardest board");
    if (low + 1 >= n || share[low + 1] <= share[low]) miss("no relief after its hardest board");
    if (share[n - 1] > *median + 1e-9) miss("its finale is over the chapter's median");
    if (chapter == 0 && (share[0] < FirstShareLeast || share[0] > FirstShareMost))
        miss("its first board is not at 60-75 %");
    if (share[low] < HardLeast || share[low] > HardMost) show("hardest not at 15-25 %: the slow floor's");
    if (chapter == 5 && (*median < LastChapterLeast || *median > LastChapterMost))
        show("median not at 20-35 %: the slow floor's");
    return missed;
}

std::string Percent(double share) {
    char text[16];
    snprintf(text, sizeof text, "%.0f%%", 100 * share);
    return text;
}

int RunAll(const std::string& self, const std::vector<int>& steps) {
    std::vector<Row> rows = PlaySideBySide<Row>(steps, [&](int step) { return PlayBoard(self, step); });
    printf(
        "The story boards played at two paces, %d seeds each: a casual player (a move at most every %.1f "
        "s) and a slow one\n(a move every %.1f to %.1f s), each only on a settled board and any legal move "
        "rather than the best.\nEvery board: the casual player wins %d seeds with a median of a tenth of the "
        "time left, the slow player %d (%.0f%% of\nchapter 1's seeds); its time no more than %.0f s, nor "
        "more than %.1fx the casual player's median seconds played or, when\nlonger, the least time a "
        "player wins nearly every seed in (the slow player %d, the casual player its last won seed;\nin "
        "chapter 1 no more than %.0fx the casual median), rounded up to %.0f s.\nOver the "
        "set: the slowest won seed's moves at most %.0fx the fastest's on %.0f%% of boards (casual pace, "
        "as ten seeds\nshow them: the fastest and slowest eleventh of the won seeds passed over). "
        "The casual\nplayer's share of the time left: chapter 1's first board at 60-75%%; falling over "
        "each chapter (its trend down\nand its last board under its first); each chapter's median at or "
        "under the one before (within a point); one\nhardest board a chapter (not its first) and an easier "
        "one after it; the finale at or under the chapter's median.\nThe hardest boards' shares and "
        "chapter 6's median are where the slow player's floor sets them (above the 15-25%%\nand "
        "20-35%% a press at the casual pace alone would give): shown, not failing.\n"
        "Each pace's columns: wins, median left (share), median seconds played, median moves, slowest won "
        "seed's moves over the fastest's;\n'most' is the longest time the board may have.\n\n",
        Seeds(), CasualPause, Paces[1].Least, Paces[1].Most, SeedsNeeded(CasualWinsShare),
        SeedsNeeded(SlowWinsShare), 100 * SlowWinsFirstChapter, MostTime, MostTimeOverNeed,
        SeedsNeeded(SlowMostShare), FirstChapterMostOverNeed, TimeStep, MostSpread, 100 * SpreadBoardsShare);
    printf("%-10s %-6s %-3s %-26s %-5s %-5s | %-5s %-5s %-6s %-5s %-6s | %-5s %-5s %-6s %-5s %-6s | %s\n",
           "step", "size", "col", "goals", "time", "most", "wins", "left", "played", "moves", "spread",
           "wins", "left", "played", "moves", "spread", "");
    int failed = 0, spreadBoards = 0, played = 0, slowWinsFirst = 0, slowSeedsFirst = 0;
    std::map<int, std::vector<const Row*>> chapters;
    for (const Row& row : rows) {
        const PaceRow& casual = row.Pace[0];
        bool pass = row.Played && casual.Wins >= SeedsNeeded(CasualWinsShare) &&
                    casual.Left >= LeastMedianShare * row.Limit;
        std::string missed = row.Played ? MissedBars(row) : "";
        pass = pass && missed.empty();
        bool binding = !row.Played || TunedChapterOf(row.Step) < TunedChapters;
        failed += !pass && binding;
        char step[24];
        snprintf(step, sizeof step, "%2d (%d-%d)", row.Step, row.Step / 14 + 1, row.Step % 14 + 1);
        if (!row.Played) {
            printf("%-10s DID NOT PLAY\n", step);
            continue;
        }
        ++played;
        // Step 84's small board stands outside the chapters' curve.
        if (row.Step < 84) chapters[row.Step / 14].push_back(&row);
        if (FirstChapter(row.Step)) slowWinsFirst += row.Pace[1].Wins, slowSeedsFirst += Seeds();
        bool spread = casual.Spread() <= MostSpread;
        spreadBoards += spread;
        printf("%-10s %-6s %-3d %-26s %-5.0f %-5.0f", step, row.Size.c_str(), row.Colours, row.Goals.c_str(),
               row.Limit, MostLimit(row));
        for (const PaceRow& p : row.Pace) {
            char wins[16], spreadText[16];
            snprintf(wins, sizeof wins, "%d/%d", p.Wins, Seeds());
            snprintf(spreadText, sizeof spreadText, "%.1f", p.Spread());
            printf(" | %-5s %-5s %-6.0f %-5.0f %-6s", wins, Percent(p.Share(row.Limit)).c_str(), p.Took,
                   p.Moves, spreadText);
        }
        std::string note;
        if (!pass) note = binding ? "UNDER ITS BAR" : "under its bar, not yet tuned";
        if (!missed.empty()) note += ": " + missed;
        if (!spread) note += (note.empty() ? "" : "; ") + std::string("spread");
        printf(" | %s\n", note.c_str());
    }
    printf("\nThe curve per chapter (median share of the time left, and of the seeds won):\n");
    printf("%-8s %-7s %-7s %-7s %-12s %-8s %-8s %-8s %s\n", "chapter", "first", "median", "finale", "hardest",
           "casual", "slow", "slow", "");
    printf("%-8s %-7s %-7s %-7s %-12s %-8s %-8s %-8s %s\n", "", "", "", "", "", "won", "median", "won", "");
    double before = 2;
    for (const auto& [chapter, boards] : chapters) {
        double median = 0;
        int hard = 0;
        std::string shown;
        std::string missed = ChapterCurve(chapter, boards, before, &median, &hard, &shown);
        before = median;
        int casualWins = 0, slowWins = 0;
        std::vector<double> slow;
        const Row* hardest = nullptr;
        for (const Row* row : boards) {
            casualWins += row->Pace[0].Wins, slowWins += row->Pace[1].Wins;
            slow.push_back(row->Pace[1].Share(row->Limit));
            if (row->Step == hard) hardest = row;
        }
        char hardText[32];
        snprintf(hardText, sizeof hardText, "%d (%s)", hard,
                 hardest ? Percent(hardest->Pace[0].Share(hardest->Limit)).c_str() : "-");
        int seeds = int(boards.size()) * Seeds();
        std::string note =
            missed.empty() ? shown : "UNDER ITS BAR: " + missed + (shown.empty() ? "" : "; ") + shown;
        printf("%-8d %-7s %-7s %-7s %-12s %-8s %-8s %-8s %s\n", chapter + 1,
               Percent(boards.front()->Pace[0].Share(boards.front()->Limit)).c_str(), Percent(median).c_str(),
               Percent(boards.back()->Pace[0].Share(boards.back()->Limit)).c_str(), hardText,
               Percent(double(casualWins) / seeds).c_str(), Percent(Median(slow)).c_str(),
               Percent(double(slowWins) / seeds).c_str(), note.c_str());
        failed += !missed.empty();
    }
    bool spreadHolds = played && spreadBoards >= SpreadBoardsShare * played;
    bool slowFirstHolds = !slowSeedsFirst || slowWinsFirst >= SlowWinsFirstChapter * slowSeedsFirst;
    printf("\n%d of %d boards with their slowest won seed at most %.0fx the fastest's moves%s\n",
           spreadBoards, played, MostSpread, spreadHolds ? "" : ": UNDER THE BAR");
    if (slowSeedsFirst)
        printf("the slow player wins %d of %d seeds in chapter 1%s\n", slowWinsFirst, slowSeedsFirst,
               slowFirstHolds ? "" : ": UNDER THE BAR");
    // Only the whole set's spread counts: a few boards alone say nothing of it.
    bool wholeSet = steps.size() == StoryBoardSteps().size();
    failed += !slowFirstHolds + (wholeSet && SpreadHeld && !spreadHolds);
    printf("\n%zu boards, %d failing (chapters 1 to %d are held to the bar)%s\n", rows.size(), failed,
           TunedChapters, SpreadHeld ? "" : "; the spread shown, not yet held");
    return failed ? 1 : 0;
}

// Every story board drawn as dealt on the first seed, each a picture LEVEL_nn.bmp in folder, and all of them
// on one sheet, boards.png; 1 when a board did not draw.
int DrawPictures(const char* folder) {
    std::string self = SelfPath();
    if (self.empty()) return 1;
    fs::create_directories(folder);
    setenv("LEVELS_PICTURES", fs::absolute(folder).c_str(), 1);
    std::vector<int> steps = StoryBoardSteps();
    std::vector<int> drawn = PlaySideBySide<int>(steps, [&](int step) {
        std::string said;
        return RunRowProcess(
                   self + " --board=" + std::to_string(step), [](const char*) { return true; }, &said)
                   ? 1
                   : 0;
    });
    std::string files;
    int missing = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        fs::path picture = fs::path(folder) / (BoardName(steps[i]) + ".bmp");
        if (!drawn[i] || !fs::exists(picture)) {
            printf("%s was not drawn\n", BoardName(steps[i]).c_str());
            ++missing;
            continue;
        }
        files += " '" + picture.string() + "'";
    }
    // The sheet: each board's whole screen a third of its size, its name under it, nine a row.
    // The labels take the font the game's own text is made from: montage's default font is not installed.
    const std::string LabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string sheet = (fs::path(folder) / "boards.png").string();
    std::string command =
        "montage -label '%t'" + files + " -font " + LabelFont +
        " -geometry 341x256+3+3 -tile 9x -pointsize 14 -background '#202020' -fill white '" + sheet + "'";
    int made = system(command.c_str());
    printf("%zu boards drawn, %d missing; the sheet %s%s\n", steps.size() - size_t(missing), missing,
           sheet.c_str(), made == 0 ? "" : " could not be made");
    return missing || made != 0 ? 1 : 0;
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
        if (strncmp(argv[i], "--pictures=", 11) == 0) return menu_flow::DrawPictures(argv[i] + 11);
        if (strcmp(argv[i], "--set-whole") == 0)
            return menu_flow::RunOneTest(argc, argv, "LevelsFair.SetWhole");
        if (strncmp(argv[i], "--steps=", 8) == 0) {
            steps = menu_flow::NumberList(argv[i] + 8);
            onlySteps = true;
        }
        if (strncmp(argv[i], "--chapters=", 11) == 0) {
            std::vector<int> chapters = menu_flow::NumberList(argv[i] + 11), all = steps;
            steps.clear();
            for (int step : all)
                if (std::count(chapters.begin(), chapters.end(), std::min(step / 14, 5) + 1))
                    steps.push_back(step);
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
