// The classic boards' part of the fairness check (`make levels`): a casual scripted player (any legal move
// rather than the best, blasters among them, each on a settled board) plays every classic board on twenty
// seeds with drawing off, through the whole program, and one table says how each board went. A board without
// a move ends the whole run, so a board fails when the player reached its goal before the moves ran out on
// fewer than 19 of the 20 seeds, or when it did not play through. Beside the rows the set's moves are
// measured: rising board by board within 15 % of the board before, at least 30 from the thirty-first board
// on, and the finale at least as long as the board before it. The board has no clock, so the slow pace
// would play every seed the same: one pace plays it.
//
//   levels_fair --classic-board=<n>       one board's row ("ROW ..."), n from 0 to 59, in this process
//   levels_fair --classic-boards=0,1,2    only those boards, without the story boards and scenes
//   LEVELS_FIRST_SEED=<n>                 twenty other seeds from n on (0 unless set)
//
// The board has no clock, so the player moves as soon as the board has settled: the pace changes nothing
// but the time the check takes. Each board plays in a process of its own, several at once (LEVELS_JOBS).
#include "levels_fair_classic.h"
#include "levels_fair_runs.h"

#include "scripted_player.h"

#include "frontend/screens/game_entry.h"
#include "gameplay/board/board.h"
#include "gameplay/board/classic_rules.h"
#include "gameplay/classic/classic.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace menu_flow {
namespace {

constexpr int Seeds = 20;
constexpr int WinsNeeded = 19;
constexpr int Boards = 60;
// The moves of the set: rising board by board, within 15 % of the board before, at least 30 after the
// thirtieth board.
constexpr double MostMovesChange = 0.15;
constexpr int LeastLateMoves = 30;
constexpr bool MovesBarsHold = true;
// Far past any board's goal at this pace: a game still going then is taken as stuck.
constexpr double MostSeconds = 1800;

int Board = -1; // the board this process plays

// How one seed went: the goal reached, the moves played and the stones the board still wanted.
struct Game {
    bool Won = false;
    int Moves = 0;
    int Short = 0;
};

struct LevelsFairClassic : MenuFlow {
    ScriptedPlayer Player;
    LevelsFairClassic() {
        FromBoot = false;
        Player.Classic = true;
    }
    void TearDown() override {
        MenuFlow::TearDown();
        SetFrameDrawing(1);
    }

    // The board dealt afresh on the seed from the menu, played until its goal or its last move.
    Game PlayOnce(int board, uint32_t seed) {
        Game game;
        CurrentProfile->ClassicUnlocked = 1;
        CurrentProfile->ClassicLevel = board;
        CurrentProfile->ClassicFresh = 1;
        CurrentProfile->ClassicScore = 0;
        CurrentProfile->ShowTips = 0;
        BoardRandomSeed = 1000003u * seed + uint32_t(board);
        RandomSeed = 7919u * seed + 17u;
        Player.Seed = 12345u + seed;
        // Classic on the menu, as the player starts it.
        Click(ContentId::PlayButton);
        Settle();
        Click(ContentId::ClassicButton);
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        if (PlayState != PlayPlaying || !CurrentLevel) {
            fprintf(stderr, "CLASSIC_LEVEL_%02d seed %u: the board did not come into play\n", board, seed);
            return Leave(game);
        }
        int moves = Player.Moves;
        int32_t goal = CurrentLevel->ClassicGoal, points = 0;
        double end = FrameTime + MostSeconds;
        // The board leaves play only at its end: the goal reached, or no move left. A pause on the way (a
        // resume without hiding stands out of play for a step) is waited out.
        while (CurrentLevel && FrameTime < end) {
            points = std::max(points, CurrentProfile->ClassicPoints);
            if (PlayState != PlayPlaying) {
                for (int i = 0; i < 64 && PlayState != PlayPlaying; ++i) Step();
                if (PlayState != PlayPlaying) break;
            }
            if (ScriptedPlayer::Ready() && Player.PlayMove(*this, 0)) continue;
            Step();
        }
        game.Moves = Player.Moves - moves;
        game.Won = points >= goal;
        if (!game.Won) {
            game.Short = goal - points;
            fprintf(stderr, "CLASSIC_LEVEL_%02d seed %u: %s after %d moves, %d stones short\n", board, seed,
                    FrameTime >= end ? "still playing" : "no move left", game.Moves, game.Short);
        }
        return Leave(game);
    }
    void WaitForInput(ResourceId button) {
        for (int i = 0; i < 64 * 10 && !(GetButtonFlags(button) & ButtonTakesInput); ++i) Step();
    }
    // Back to the menu as the player goes: a won board through its results' Continue (the next board, then
    // left through the pause menu, or after the last the classic-finished panel's OK), each pressed once it takes input, a lost one through its
    // game over, a board still in play through the pause menu.
    Game Leave(Game game) {
        if (game.Won) {
            WaitForInput(ContentId::ResultsContinueButton);
            Click(ContentId::ResultsContinueButton);
            if (CurrentProfile->ClassicLevel == 0) {
                WaitForInput(ContentId::ClassicFinishedOkButton);
                Click(ContentId::ClassicFinishedOkButton);
            }
            for (int i = 0; i < 64 * 10 && AppScreen == ScreenGame && PlayState != PlayPlaying; ++i) Step();
        }
        if (AppScreen == ScreenGame && PlayState == PlayPlaying) {
            Key(VK_ESCAPE);
            StepFor(1.0);
            Click(ContentId::PauseMainMenuButton);
            Settle();
            Click(ContentId::LeaveGameYesButton);
        }
        for (int i = 0; i < 64 * 10 && AppScreen != ScreenMainMenu; ++i) Step();
        StepFor(1.0);
        DeleteLevelSave(GameModeClassic);
        return game;
    }
};

TEST_F(LevelsFairClassic, Board) {
    ASSERT_GE(Board, 0);
    ASSERT_LT(Board, Boards);
    SetFrameDrawing(0);
    WaitForMenu();
    CreateFirstProfile(u"Casual");
    ASSERT_NE(CurrentProfile, nullptr);
    CurrentProfile->StoryLevel = 28;
    uint32_t first = getenv("LEVELS_FIRST_SEED") ? uint32_t(atoi(getenv("LEVELS_FIRST_SEED"))) : 0;
    int wins = 0, moves = 0, worst = 0;
    for (uint32_t seed = first; seed < first + Seeds; ++seed) {
        Game game = PlayOnce(Board, seed);
        ASSERT_EQ(AppScreen, ScreenMainMenu) << "seed " << seed;
        wins += game.Won;
        moves += game.Moves;
        worst = std::max(worst, game.Short);
    }
    char name[24];
    snprintf(name, sizeof name, "CLASSIC_LEVEL_%02d", Board);
    const Level* level = GetLevel(HashLevelName(name));
    ASSERT_NE(level, nullptr) << name;
    int cells = 0;
    for (uint32_t i = 0; i < level->BlockCount; ++i) cells += (level->Blocks[i].Flags & BlockPlayable) != 0;
    printf("ROW %d %dx%d %d %d %d %d %d %d\n", Board, level->Width, level->Height, cells,
           __builtin_popcount(level->Stones & 0x7F), int(level->ClassicGoal), wins, moves / Seeds, worst);
    fflush(stdout);
}

struct Row {
    int Board = 0;
    std::string Size;
    int Cells = 0, Colours = 0, Goal = 0, Wins = 0, Moves = 0, Worst = 0;
    bool Played = false;
};

// Plays one board in a process of its own; its row, or one not played.
Row PlayBoard(const std::string& self, int board) {
    Row row;
    row.Board = board;
    std::string said;
    row.Played = RunRowProcess(
        self + " --classic-board=" + std::to_string(board),
        [&](const char* text) {
            std::istringstream in(text);
            in >> row.Board >> row.Size >> row.Cells >> row.Colours >> row.Goal >> row.Wins >> row.Moves >>
                row.Worst;
            return !in.fail();
        },
        &said);
    if (!row.Played) fprintf(stderr, "CLASSIC_LEVEL_%02d did not play through:\n%s\n", board, said.c_str());
    return row;
}

} // namespace

int RunAllClassic(const std::string& self, std::vector<int> boards) {
    if (boards.empty())
        for (int board = 0; board < Boards; ++board) boards.push_back(board);
    std::vector<Row> rows = PlaySideBySide<Row>(boards, [&](int board) { return PlayBoard(self, board); });
    printf("\nThe classic boards played by a casual player (any legal move as soon as the board settles), %d "
           "seeds each;\na board passes when the goal is reached before the moves run out on %d of them.\n\n",
           Seeds, WinsNeeded);
    printf("%-10s %-6s %-6s %-8s %-6s %-8s %-10s %-14s %s\n", "board", "size", "cells", "colours", "goal",
           "wins", "moves", "most short", "");
    int failed = 0;
    for (const Row& row : rows) {
        bool pass = row.Played && row.Wins >= WinsNeeded;
        failed += !pass;
        char board[32], wins[32];
        snprintf(board, sizeof board, "%2d (%d-%d)", row.Board + 1, row.Board / 10 + 1, row.Board % 10 + 1);
        snprintf(wins, sizeof wins, "%d/%d", row.Wins, Seeds);
        if (!row.Played) {
            printf("%-10s %-6s %-6s %-8s %-6s %-8s %-10s %-14s DID NOT PLAY\n", board, "-", "-", "-", "-",
                   "-", "-", "-");
            continue;
        }
        printf("%-10s %-6s %-6d %-8d %-6d %-8s %-10d %-14d %s\n", board, row.Size.c_str(), row.Cells,
               row.Colours, row.Goal, wins, row.Moves, row.Worst, pass ? "" : "UNDER ITS BAR");
    }
    // The curve of the set: each board's moves within a seventh of the board before's, none after the
    // thirtieth under 30 moves, the finale at least as long as the board before it.
    int jumps = 0, shortLate = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.Board >= 30 && row.Moves < LeastLateMoves) ++shortLate;
        if (i == 0 || rows[i - 1].Board != row.Board - 1 || rows[i - 1].Moves <= 0) continue;
        double change = double(row.Moves) / rows[i - 1].Moves - 1;
        if (change > MostMovesChange || change < -MostMovesChange) {
            printf("board %d: %d moves after %d, %+.0f%%\n", row.Board + 1, row.Moves, rows[i - 1].Moves,
                   100 * change);
            ++jumps;
        }
    }
    bool finale = rows.size() < 2 || rows.back().Board != Boards - 1 ||
                  rows.back().Moves >= rows[rows.size() - 2].Moves;
    int missed = jumps + shortLate + !finale;
    printf(
        "the moves: %d boards more than %.0f%% from the board before, %d after the thirtieth under %d, the "
        "finale %s the board before%s\n",
        jumps, 100 * MostMovesChange, shortLate, LeastLateMoves, finale ? "as long as" : "SHORTER THAN",
        missed ? (MovesBarsHold ? ": UNDER THE BAR" : " (shown, not yet held)") : "");
    if (MovesBarsHold) failed += missed;
    printf("\n%zu classic boards, %d failing\n", rows.size(), failed);
    return failed ? 1 : 0;
}

bool IsClassicArgument(const char* argument) {
    return strncmp(argument, "--classic-board=", 16) == 0 || strncmp(argument, "--classic-boards=", 17) == 0;
}

int ClassicMain(int argc, char** argv, const char* argument) {
    if (strncmp(argument, "--classic-board=", 16) == 0) {
        Board = atoi(argument + 16);
        return RunOneTest(argc, argv, "LevelsFairClassic.Board");
    }
    std::string self = SelfPath();
    return self.empty() ? 1 : RunAllClassic(self, NumberList(argument + 17));
}

} // namespace menu_flow
