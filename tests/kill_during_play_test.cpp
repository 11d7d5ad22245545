// The program killed with SIGKILL at random moments of play, then started again, two hundred times, over the
// story's boards, its scenes and the classic boards. A trial's player enters its level from the menu, plays a
// little, leaves through the pause panel, comes back, plays the level to its end and stays on what follows,
// and is killed somewhere along the way: while it plays, saves, or moves between screens. The program started
// again over what the kill left must read the profile whole, resume the level as it was last saved or start
// it afresh, and let the scripted player finish it; that program then goes back to the menu and is the next
// trial's player. Chains of such trials run at once, as many as the machine has processors for, each over one
// kind of level in a home of its own.
#include "saved_game_flow.h"

#include "gameplay/board/board_map.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <random>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace menu_flow {
namespace {

// A process of this program is a part of the trials when its environment names the part: "setup" writes the
// players' file the chains start from, "play" is a chain's first player, "check" the program started again
// after a kill, which then plays on as the next trial's player when "goes on" is set.
constexpr const char* RoleVariable = "QUENDRIL_KILL_ROLE";
constexpr const char* HomeVariable = "QUENDRIL_KILL_HOME";
constexpr const char* KindVariable = "QUENDRIL_KILL_KIND";
constexpr const char* SeedVariable = "QUENDRIL_KILL_SEED";
constexpr const char* GoesOnVariable = "QUENDRIL_KILL_GOES_ON";
// A part reports on this descriptor: the player the part of play it is in, the check its findings.
constexpr int ReportFd = 3;
// A kill comes at a moment of the wall clock, which no run gives again. The player counts the steps of its
// run in this file of its home, so that a failed trial can say at which step the kill came; set, the step
// variable has the player kill itself at that step of its run, and a trial can be run again as it was.
constexpr const char* StepsFile = "player-steps";
constexpr const char* KillStepVariable = "QUENDRIL_KILL_STEP";
// "kind:seed:step" or "kind:seed:first-last" (kind 0 story board, 1 scene, 2 classic board): in place of
// the random kills, one trial for each step named, each from the players' file the trials start from, its
// player playing with the seed and killed at that step of its run.
constexpr const char* ReplayVariable = "QUENDRIL_KILL_REPLAY";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUENDRIL_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUENDRIL_SLOW_BUILD 1
#endif
#endif
#ifdef QUENDRIL_SLOW_BUILD
// A sanitizer's run looks for faults of memory, not for the odds of a kill: fewer trials.
constexpr int Trials = 30;
#else
constexpr int Trials = 200;
#endif
// One chain for each processor this process may run on, in threes so that the kinds have as many chains
// each; a chain's program is the only one of its chain that runs, and mostly keeps a processor busy.
constexpr int MostChains = 15;
int ChainCount() {
    cpu_set_t set;
    int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                 : int(std::thread::hardware_concurrency());
    return std::clamp(processors / 3 * 3, 3, MostChains);
}

// What a player reports as it goes: the part of play it is in, and that it could not go on.
constexpr char PhaseStarted = 's', PhaseEntering = 'e', PhasePlaying = 'p', PhaseLeaving = 'l',
               PhaseFinishing = 'f', PhaseAfterEnd = 'r', PhaseDone = 'd', PhaseStuck = 'x';
// The check's findings come as one line: 'R', whether a saved level resumed, whether it was won, the kind
// finished, the game seconds it took.
constexpr char CheckLine = 'R';

const char* PhaseName(char phase) {
    switch (phase) {
    case PhaseStarted:
        return "on the menu";
    case PhaseEntering:
        return "entering the level";
    case PhasePlaying:
        return "playing";
    case PhaseLeaving:
        return "leaving through the pause panel";
    case PhaseFinishing:
        return "playing to the end";
    case PhaseAfterEnd:
        return "after the level's end";
    case PhaseDone:
        return "idle after its run";
    default:
        return "nowhere";
    }
}

void Report(const std::string& text) {
    if (write(ReportFd, text.data(), text.size()) < 0) _exit(3);
}
void Report(char phase) {
    Report(std::string(1, phase));
}

// The player's steps since it reported its start, shared with the trials through the steps file; the step
// the player kills itself at, or -1.
uint64_t* StepsShared = nullptr;
int64_t KillAtStep = -1;
bool CountingSteps = false;

void MapStepsFile(const fs::path& home) {
    int fd = open((home / StepsFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(uint64_t)) == 0) {
        void* map = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) StepsShared = static_cast<uint64_t*>(map);
    }
    close(fd);
}

void CountStep(MenuFlow&) {
    if (!CountingSteps || !StepsShared) return;
    uint64_t step = ++*StepsShared;
    if (KillAtStep < 0) return;
    // The audio thread writes the players' file when its wall clock says; a run killed at its step writes
    // what the step saved before the step ends, so that the file the kill leaves is the same every time.
    WriteProfilesFile();
    if (int64_t(step) >= KillAtStep) raise(SIGKILL);
}

// ---- The trials' parts, in their own processes -----------------------------------------------------------

struct KillTrialPart : SavedGameFlow {
    SavedKind Kind = SavedKind::StoryBoard;
    uint32_t Seed = 1;

    void MakeHome() override {
        Home = getenv(HomeVariable);
        KeepHome = true;
        Kind = SavedKind(atoi(getenv(KindVariable)));
        Seed = uint32_t(strtoul(getenv(SeedVariable), nullptr, 10));
        MapStepsFile(Home);
        if (const char* step = getenv(KillStepVariable)) KillAtStep = strtoll(step, nullptr, 10);
        AfterStep = CountStep;
    }

    // A player named Ann with tips off and the classic game open.
    void WriteStartingFile() {
        WaitForMenu();
        CreateFirstProfile(u"Ann");
        ASSERT_NE(CurrentProfile, nullptr);
        CurrentProfile->ClassicUnlocked = 1;
        CurrentProfile->ShowTips = 0;
        ASSERT_EQ(SaveProfilesSnapshot(), 0);
        ASSERT_EQ(WriteProfilesFile(), 0);
    }

    void Seeds(uint32_t seed) {
        BoardRandomSeed = seed * 7919 + 1;
        RandomSeed = seed * 104729 + 3;
        Player.Seed = seed + 17;
    }

    // Back on the main menu from wherever a level's end left the program: its results, the level-failed
    // panel, the next classic board, the map.
    bool BackToTheMenu(double seconds = 60) {
        for (double end = FrameTime + seconds; FrameTime < end;) {
            if (AppScreen == ScreenMainMenu) return WaitForMenuInput();
            if (AppScreen == ScreenStoryMap) {
                if (!PressWhenReady(ContentId::MapMenuButton, 5)) Step();
            } else if (AppScreen == ScreenGame && InPlay()) {
                if (!LeaveToMenu()) Step();
            } else if (AppScreen == ScreenGame && TakesInput(ContentId::ResultsContinueButton)) {
                if (!PressWhenReady(ContentId::ResultsContinueButton, 5)) Step();
            } else if (AppScreen == ScreenGame && TakesInput(ContentId::FailedQuitButton)) {
                if (!PressWhenReady(ContentId::FailedQuitButton, 5)) Step();
            } else {
                Step();
            }
        }
        return false;
    }

    // What a player that cannot go on sees: the screen, the level and its panels, the buttons it would press.
    std::string WhereItStands() {
        std::string text = "screen " + std::to_string(AppScreen) + ", play state " +
                           std::to_string(PlayState) + ", game time " + std::to_string(FrameTime);
        if (AppScreen == ScreenStoryMap)
            text += ", map state " + std::to_string(MapState) + ", cut scene step " +
                    std::to_string(CutSceneStep);
        if (CurrentProfile)
            text += ", story step " + std::to_string(CurrentProfile->StoryLevel) +
                    (CurrentProfile->StorySaved ? " saved" : " not saved") + ", classic board " +
                    std::to_string(CurrentProfile->ClassicLevel) + " with " +
                    std::to_string(CurrentProfile->ClassicPoints) + " points";
        if (CurrentLevel && LevelHasBoard(CurrentLevel->Flags))
            text += std::string(BoardHasBusyOrMarked(CurrentLevel) ? ", a busy board " : ", a still board ") +
                    BoardStonesText(CurrentLevel);
        struct Named {
            ResourceId Id;
            const char* Name;
        };
        text += "; panels shown:";
        for (Named panel :
             {Named{ContentId::PausePanel, "pause"}, Named{ContentId::LeaveConfirmPanel, "leave"},
              Named{ContentId::HelpPanel, "help"}, Named{ContentId::RestartConfirmPanel, "restart"},
              Named{ContentId::RestartRefusedPanel, "no restart"}})
            if (IsSpriteVisible(panel.Id) == 1) text += std::string(" ") + panel.Name;
        text += "; buttons taking input:";
        for (Named button :
             {Named{ContentId::InGameMenuButton, "menu"},
              Named{ContentId::PauseMainMenuButton, "pause's main menu"},
              Named{ContentId::LeaveGameYesButton, "leave's yes"},
              Named{ContentId::ResultsContinueButton, "results' continue"},
              Named{ContentId::FailedQuitButton, "failed's quit"},
              Named{ContentId::MapPlayButton, "map's play"}, Named{ContentId::SkipButton, "skip"}})
            if (TakesInput(button.Id)) text += std::string(" ") + button.Name;
        text += HoveredButton == NoId ? "; the pointer over no button" : "; the pointer over a button";
        return text;
    }

    // The player's run, until the kill comes: the kind's level set up unless one is saved, then a few goes, a
    // leave, a few goes, and on to the level's end.
    void Play(uint32_t seed) {
        std::mt19937 random(seed);
        Seeds(seed);
        // Each chain goes over the first few levels of its kind. The level chosen is in the file before the
        // kill may come: a kill before the game's next save would leave the step the last level won led to,
        // and a chain of such kills would walk a scene's chain on into the boards after it.
        bool chosen = false;
        if (Kind == SavedKind::ClassicBoard && !CurrentProfile->ClassicSaved) {
            CurrentProfile->ClassicLevel = int32_t(seed % 3);
            chosen = true;
        }
        if (Kind != SavedKind::ClassicBoard && !CurrentProfile->StorySaved) {
            CurrentProfile->StoryLevel = Kind == SavedKind::Scene
                                             ? (seed % 2 ? SecondScenePosition : FirstScenePosition)
                                             : 1 + seed % 3;
            CurrentProfile->Lives = 3;
            chosen = true;
        }
        if (chosen && (SaveProfilesSnapshot() != 0 || WriteProfilesFile() != 0)) {
            printf("the player could not save the level it chose\n");
            fflush(stdout);
            Report(PhaseStuck);
            for (;;) pause();
        }
        if (StepsShared) *StepsShared = 0;
        CountingSteps = true;
        Report(PhaseStarted);
        auto stuck = [this](const char* where) {
            printf("the player could not go on %s: %s\n", where, WhereItStands().c_str());
            fflush(stdout);
            Report(PhaseStuck);
            for (;;) pause();
        };
        bool ended = false;
        for (int round = 0; round < 2 && !ended; ++round) {
            Report(PhaseEntering);
            if (!EnterOrSeeItEnd(Kind)) stuck("into the level");
            Report(PhasePlaying);
            for (uint32_t go = random() % 4; go > 0 && InPlay(); --go) PlayOnce(KindInPlay());
            // A level resumed near its end may end in those few goes; there is no pause panel to leave by.
            ended = !WaitForPlay(3);
            if (round == 1 || ended) break;
            Report(PhaseLeaving);
            if (!LeaveToMenu()) stuck("back to the menu");
        }
        if (!ended) {
            Report(PhaseFinishing);
            bool won = false;
            PlayToTheEnd(240, &won);
        }
        Report(PhaseAfterEnd);
        StepFor(4.0);
        Report(PhaseDone);
        for (;;) pause();
    }

    // The program started again over what the kill left.
    void Check() {
        ASSERT_TRUE(WaitForMenuInput());
        // No file of the player's was found torn and set aside.
        for (const char* file : {"profiles.bin", "scores.bin", "config.ini"})
            EXPECT_FALSE(fs::exists(Home / "QORVEX" / (std::string(file) + ".bad"))) << file;
        ASSERT_EQ(ProfileRegistry.Count, 1u);
        ASSERT_NE(CurrentProfile, nullptr);
        EXPECT_EQ(Utf8FromUtf16(CurrentProfile->DisplayName), "Ann");
        // What the file holds of the level, to find again.
        bool classic = Kind == SavedKind::ClassicBoard;
        const Level* saved = (classic ? CurrentProfile->ClassicSaved : CurrentProfile->StorySaved)
                                 ? GetLevel(SavedBoardId(CurrentProfile->Name, classic))
                                 : nullptr;
        std::string stones;
        int32_t things = 0;
        // A board left while stones still moved goes on moving once it resumes: only a still one is found
        // again stone for stone.
        if (saved && LevelHasBoard(saved->Flags) && !BoardHasBusyOrMarked(saved))
            stones = BoardStonesText(saved);
        for (uint32_t i = 0; saved && saved->Objects && i < saved->ObjectCount; ++i)
            things += SceneClicker::StillToFind(saved->Objects[i]);
        Seeds(Seed + 5000);
        int32_t step = CurrentProfile->StoryLevel, classicLevel = CurrentProfile->ClassicLevel;
        bool savedBoard = saved && LevelHasBoard(saved->Flags);
        ASSERT_TRUE(EnterOrSeeItEnd(Kind)) << "the level could not be entered: " << WhereItStands();
        SavedKind inPlay = KindInPlay();
        double start = FrameTime;
        bool won = false;
        if (InPlay()) {
            EXPECT_EQ(CheckSavedLevel(CurrentLevel, classic ? GameModeClassic : GameModeStory, 0.0), nullptr);
            if (saved) {
                EXPECT_EQ(classic ? CurrentProfile->ClassicFresh : CurrentProfile->StoryFresh, 0);
                if (!stones.empty()) {
                    EXPECT_EQ(BoardStonesText(CurrentLevel), stones);
                }
                if (!LevelHasBoard(CurrentLevel->Flags)) {
                    EXPECT_EQ(ThingsLeft(), things);
                }
            }
            // A story board ends by its own clock, won or not, however the scripted player's luck runs: it
            // is given its time left and the banner's. The classic board and the scene keep no clock, and
            // are given far more than any takes at this pace; one still going then is stuck.
            double limit = inPlay == SavedKind::StoryBoard ? std::max(0.0, StoryTimeLeft()) + 60 : 1800;
            ASSERT_TRUE(PlayToTheEnd(limit, &won))
                << KindName(inPlay) << (saved ? " resumed" : " started afresh") << " at story step " << step
                << ", not finished after " << Player.Moves << " moves in " << FrameTime - start
                << " s: " << WhereItStands();
        } else {
            // Only a saved level can be at its end when it starts: a scene's has nothing left to find.
            ASSERT_NE(saved, nullptr) << "a fresh level ended as it started: " << WhereItStands();
            if (!savedBoard) {
                EXPECT_EQ(things, 0);
            }
            won = CurrentProfile->StoryLevel > step || CurrentProfile->ClassicLevel != classicLevel;
        }
        char line[96];
        snprintf(line, sizeof line, "%c %d %d %d %.1f\n", CheckLine, saved ? 1 : 0, won ? 1 : 0, int(inPlay),
                 FrameTime - start);
        Report(line);
        if (atoi(getenv(GoesOnVariable)) == 0 || HasFailure()) return;
        // On as the next trial's player.
        if (!BackToTheMenu()) {
            printf("the program found no way back to the menu: %s\n", WhereItStands().c_str());
            Report(PhaseStuck);
            return;
        }
        Play(Seed + 1);
    }
};

TEST_F(KillTrialPart, Run) {
    std::string role = getenv(RoleVariable);
    if (role == "setup") WriteStartingFile();
    if (role == "play") {
        ASSERT_TRUE(WaitForMenuInput());
        Play(Seed);
    }
    if (role == "check") Check();
}

// ---- A level saved at its end -----------------------------------------------------------------------------

// A kill can leave a level saved at its very end: a scene left while its last find still flew, a board left
// while its stones settled after its time ran out. Started again over it, the level ends on its first step of
// play, and the player is taken on by its end as by any other.
struct AtItsEndCase {
    const char* Name;
    SavedKind Kind;
    int32_t Step;
    void (*ToItsEnd)(); // on the paused level, before it is left
    bool Won;           // its end is the results, else the level-failed panel
};

const AtItsEndCase AtItsEndCases[] = {
    {"SceneWithEveryThingFound", SavedKind::Scene, FirstScenePosition,
     [] {
         for (uint32_t i = 0; i < CurrentLevel->ObjectCount; ++i)
             CurrentLevel->Objects[i].Flags |= ObjectFound;
     },
     true},
    {"BoardOutOfTime", SavedKind::StoryBoard, 1,
     [] { CurrentProfile->LevelStartTime = CurrentProfile->PauseStartTime - CurrentLevel->Time - 1; }, false},
};

void PrintTo(const AtItsEndCase& c, std::ostream* out) {
    *out << c.Name;
}

struct LevelSavedAtItsEnd : SavedGameFlow, ::testing::WithParamInterface<AtItsEndCase> {};

TEST_P(LevelSavedAtItsEnd, StartsAgainIntoItsEndAndGoesOnToTheMap) {
    const AtItsEndCase& c = GetParam();
    WaitForMenu();
    CreateFirstProfile(u"Ann");
    ASSERT_NE(CurrentProfile, nullptr);
    CurrentProfile->StoryLevel = c.Step;
    CurrentProfile->Lives = 3;
    ASSERT_TRUE(Enter(c.Kind));
    Click(ContentId::InGameMenuButton);
    Settle();
    ASSERT_EQ(PlayState, PlayPaused);
    c.ToItsEnd();
    Click(ContentId::PauseMainMenuButton);
    Settle();
    Click(ContentId::LeaveGameYesButton);
    for (int i = 0; i < 64 * 5 && AppScreen == ScreenGame; ++i) Step();
    ASSERT_EQ(AppScreen, ScreenStoryMap);
    ASSERT_EQ(CurrentProfile->StorySaved, 1);

    RestartProgram();
    ASSERT_TRUE(WaitForMenuInput());
    ASSERT_EQ(CurrentProfile->StorySaved, 1);
    ASSERT_TRUE(EnterOrSeeItEnd(c.Kind)) << "screen " << AppScreen << ", play state " << PlayState;
    EXPECT_FALSE(InPlay());
    EXPECT_EQ(CurrentProfile->StorySaved, 0);
    ResourceId end = c.Won ? ContentId::ResultsContinueButton : ContentId::FailedQuitButton;
    EXPECT_TRUE(TakesInput(end));
    EXPECT_EQ(CurrentProfile->StoryLevel, c.Won ? c.Step + 1 : c.Step);
    EXPECT_EQ(CurrentProfile->Lives, c.Won ? 3 : 2);
    ASSERT_TRUE(PressWhenReady(end, 5));
    for (int i = 0; i < 64 * 5 && AppScreen != ScreenStoryMap; ++i) Step();
    EXPECT_EQ(AppScreen, ScreenStoryMap);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelSavedAtItsEnd, ::testing::ValuesIn(AtItsEndCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- The trials --------------------------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

struct Part {
    pid_t Pid = -1;
    int Reports = -1;       // the read end of its reports
    std::string Said;       // what it reported so far
    size_t LogAt = 0;       // where its output begins in the chain's log
    uint32_t PlaysSeed = 0; // the seed of the player's run, of a first player or a check that goes on
};

// This program again as a part of the trials, its output added to log, its reports on a pipe.
Part StartPart(const char* role, const fs::path& home, SavedKind kind, uint32_t seed, bool goesOn,
               const fs::path& log, int64_t killStep = -1) {
    Part part;
    part.PlaysSeed = std::string(role) == "play" ? seed : seed + 1;
    part.LogAt = fs::exists(log) ? size_t(fs::file_size(log)) : 0;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return part;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, KillStepVariable, strlen(KillStepVariable)) != 0) env.emplace_back(*e);
    env.push_back(std::string(RoleVariable) + "=" + role);
    env.push_back(std::string(HomeVariable) + "=" + home.string());
    env.push_back(std::string(KindVariable) + "=" + std::to_string(int(kind)));
    env.push_back(std::string(SeedVariable) + "=" + std::to_string(seed));
    env.push_back(std::string(GoesOnVariable) + "=" + (goesOn ? "1" : "0"));
    if (killStep >= 0) env.push_back(std::string(KillStepVariable) + "=" + std::to_string(killStep));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string(),
                filter = "--gtest_filter=KillTrialPart.Run";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], ReportFd);
    int spawned = posix_spawn(&part.Pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        part.Pid = -1;
        return part;
    }
    part.Reports = pipeFds[0];
    return part;
}

// Reads the part's reports until until() holds, the time is out or the part has gone; whether until() holds.
template <typename Until> bool ReadUntil(Part* part, Clock::time_point deadline, Until until) {
    while (!until(part->Said)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{part->Reports, POLLIN, 0};
        if (poll(&p, 1, int(std::min<int64_t>(left, 1000))) <= 0) continue;
        char buffer[256];
        ssize_t n = read(part->Reports, buffer, sizeof buffer);
        if (n <= 0) return until(part->Said);
        part->Said.append(buffer, size_t(n));
    }
    return true;
}

// The part's end: killed, or waited for; its status.
int EndPart(Part* part, bool kill) {
    if (part->Pid < 0) return -1;
    if (kill) ::kill(part->Pid, SIGKILL);
    int status = 0;
    while (waitpid(part->Pid, &status, 0) < 0 && errno == EINTR) {
    }
    // What it reported before it went, to the pipe's end.
    ReadUntil(part, Clock::now() + std::chrono::seconds(5), [](const std::string&) { return false; });
    close(part->Reports);
    part->Pid = -1;
    return status;
}

struct TrialResult {
    SavedKind Kind = SavedKind::StoryBoard;
    char Phase = 0;         // the part of play the kill came in
    bool Resumed = false;   // a saved level was there and resumed
    bool Won = false;       // the scripted player won the level it found
    bool OtherKind = false; // the level it found was not of the chain's kind
    double GameSeconds = 0;
    double PlayedFor = 0, CheckedFor = 0; // wall seconds: the player's until the kill, the check's run
    uint32_t PlayerSeed = 0;              // the seed the player played with
    uint64_t KillStep = 0;                // the step of the player's run the kill came at
    std::string Fault;                    // what went wrong, with the parts' output
};

// What a chain runs: its trials, and their kills at random moments, or at a step of a player of one seed.
struct ChainPlan {
    SavedKind Kind = SavedKind::StoryBoard;
    std::vector<int> Trials;
    int64_t KillStep = -1;
    uint32_t Seed = 0;
};

uint64_t StepsReached(const fs::path& home) {
    uint64_t steps = 0;
    std::string bytes = Slurp(home / StepsFile);
    if (bytes.size() >= sizeof steps) memcpy(&steps, bytes.data(), sizeof steps);
    return steps;
}

std::string LogFrom(const fs::path& log, size_t at) {
    std::string text = Slurp(log);
    text = at < text.size() ? text.substr(at) : std::string();
    return text.size() > 6000 ? text.substr(text.size() - 6000) : text;
}

bool Started(const std::string& said) {
    return said.find(PhaseStarted) != std::string::npos || said.find(PhaseStuck) != std::string::npos;
}

// One chain of trials of a kind: a player killed, the program started again to check and finish what it
// found and then to play on, killed in turn.
void RunChain(int chain, const ChainPlan& plan, const fs::path& root, std::vector<TrialResult>* results) {
    SavedKind kind = plan.Kind;
    const std::vector<int>& trials = plan.Trials;
    fs::path home = root / ("chain-" + std::to_string(chain));
    fs::create_directories(home / "QORVEX");
    fs::copy_file(root / "QORVEX" / "profiles.bin", home / "QORVEX" / "profiles.bin");
    fs::path log = home / "parts.log";
    std::mt19937 random(uint32_t(77 + chain));
    // The kills spread over a player's run to a little past its end, as long as the runs so far have taken
    // on average; a first guess until one has reported its end.
    double runs = 0, window = 0.25;
    int ran = 0;
    Part player;
    for (size_t n = 0; n < trials.size(); ++n) {
        TrialResult& result = (*results)[trials[n]];
        result.Kind = kind;
        uint32_t seed = plan.KillStep >= 0 ? plan.Seed : uint32_t(1000 + trials[n]);
        auto deadline = [](int seconds) { return Clock::now() + std::chrono::seconds(seconds); };
        // The player: the program that checked the last kill, or a first one.
        if (player.Pid < 0 || !ReadUntil(&player, deadline(120), Started) ||
            player.Said.find(PhaseStuck) != std::string::npos) {
            if (player.Pid >= 0) EndPart(&player, true);
            player = StartPart("play", home, kind, seed, false, log, plan.KillStep);
            if (!ReadUntil(&player, deadline(120), Started) ||
                player.Said.find(PhaseStuck) != std::string::npos) {
                EndPart(&player, true);
                result.Fault = "the player could not play\n" + LogFrom(log, player.LogAt);
                continue;
            }
        }
        size_t from = player.Said.rfind(PhaseStarted);
        auto started = Clock::now();
        auto killAt = started + std::chrono::microseconds(int64_t(
                                    std::uniform_real_distribution<double>(0.0, window)(random) * 1e6));
        // A player killing itself at its step is waited for; one that came to its run's end first is idle.
        if (plan.KillStep >= 0) killAt = deadline(120);
        bool done = ReadUntil(&player, killAt, [from](const std::string& said) {
            return said.find(PhaseDone, from) != std::string::npos;
        });
        result.PlayedFor = std::chrono::duration<double>(Clock::now() - started).count();
        if (done) {
            runs += result.PlayedFor;
            window = 1.2 * runs / ++ran;
        }
        int status = EndPart(&player, true);
        result.PlayerSeed = player.PlaysSeed;
        result.KillStep = StepsReached(home);
        result.Phase = player.Said.empty() ? 0 : player.Said.back();
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            result.Fault = "the player ended before the kill\n" + LogFrom(log, player.LogAt);
            continue;
        }
        if (player.Said.find(PhaseStuck, from) != std::string::npos) {
            result.Fault = "the player could not go on\n" + LogFrom(log, player.LogAt);
            continue;
        }

        // The program started again over what the kill left, which is kept until the next trial's.
        fs::copy_file(home / "QORVEX" / "profiles.bin", home / "profiles-after-the-kill.bin",
                      fs::copy_options::overwrite_existing);
        bool goesOn = n + 1 < trials.size();
        Part check = StartPart("check", home, kind, seed, goesOn, log);
        auto checking = Clock::now();
        bool reported = ReadUntil(&check, deadline(300), [](const std::string& said) {
            size_t line = said.find(CheckLine);
            return line != std::string::npos && said.find('\n', line) != std::string::npos;
        });
        int resumed = 0, won = 0, finished = 0;
        size_t line = check.Said.find(CheckLine);
        reported = reported && sscanf(check.Said.c_str() + line + 1, "%d %d %d %lf", &resumed, &won,
                                      &finished, &result.GameSeconds) == 4;
        result.CheckedFor = std::chrono::duration<double>(Clock::now() - checking).count();
        result.Resumed = resumed;
        result.OtherKind = reported && finished != int(kind);
        result.Won = won;
        std::string said = LogFrom(log, check.LogAt);
        if (!reported) {
            EndPart(&check, true);
            said = LogFrom(log, check.LogAt);
            result.Fault = "the check did not finish the level";
        }
        for (const char* refusal : {"players' file", "high scores file", "cannot be read whole",
                                    "cannot be played", "is missing", "Failure"})
            if (said.find(refusal) != std::string::npos)
                result.Fault = std::string("the start again said \"") + refusal + "\"";
        if (!result.Fault.empty()) {
            char moment[200];
            snprintf(moment, sizeof moment,
                     " at step %llu of the run of a player of seed %u, %.3f s after its start (again: "
                     "%s=%d:%u:%llu)",
                     (unsigned long long)result.KillStep, result.PlayerSeed, result.PlayedFor, ReplayVariable,
                     int(kind), result.PlayerSeed, (unsigned long long)result.KillStep);
            result.Fault += ", after a kill " + std::string(PhaseName(result.Phase)) + moment + "\n" + said;
        }
        check.Said.erase(0, check.Said.find('\n', line) + 1);
        if (goesOn && result.Fault.empty()) {
            player = check;
        } else {
            int end = EndPart(&check, !result.Fault.empty());
            if (result.Fault.empty() && !(WIFEXITED(end) && WEXITSTATUS(end) == 0))
                result.Fault = "the check failed\n" + said;
        }
    }
    if (player.Pid >= 0) EndPart(&player, true);
}

__attribute__((format(printf, 2, 3))) void Say(std::string* text, const char* format, ...) {
    char line[256];
    va_list values;
    va_start(values, format);
    vsnprintf(line, sizeof line, format, values);
    va_end(values);
    *text += line;
}
constexpr const char* FiguresFile = "kill-during-play-figures.txt";

TEST(KillDuringPlay, EveryStartAfterAKillLoadsTheProfileAndTheLevelIsFinished) {
    fs::path root = fs::temp_directory_path() / ("quendril-kill-play-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "QORVEX");
    Part setup = StartPart("setup", root, SavedKind::StoryBoard, 0, false, root / "setup.log");
    ASSERT_GT(setup.Pid, 0);
    int status = EndPart(&setup, false);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(root / "setup.log");
    ASSERT_TRUE(fs::exists(root / "QORVEX" / "profiles.bin"));

    int chainCount = ChainCount(), trialCount = Trials;
    std::vector<ChainPlan> plans;
    if (const char* replay = getenv(ReplayVariable)) {
        int kind = -1;
        unsigned seed = 0;
        long long first = -1, last = -1;
        int fields = sscanf(replay, "%d:%u:%lld-%lld", &kind, &seed, &first, &last);
        if (fields == 3) last = first;
        ASSERT_TRUE(fields >= 3 && kind >= 0 && kind <= 2 && first >= 0 && last >= first)
            << ReplayVariable << " is kind:seed:step or kind:seed:first-last, not " << replay;
        trialCount = int(last - first + 1);
        for (long long step = first; step <= last; ++step)
            plans.push_back({SavedKind(kind), {int(step - first)}, step, uint32_t(seed)});
    } else {
        for (int c = 0; c < chainCount; ++c) {
            plans.push_back({SavedKind(c % 3), {}});
            for (int t = c; t < Trials; t += chainCount) plans.back().Trials.push_back(t);
        }
    }

    auto start = Clock::now();
    std::vector<TrialResult> results(static_cast<size_t>(trialCount));
    std::vector<std::thread> chains;
    std::atomic<size_t> nextPlan = 0;
    for (int c = 0; c < std::min(chainCount, int(plans.size())); ++c)
        chains.emplace_back([&] {
            for (size_t p; (p = nextPlan++) < plans.size();) RunChain(int(p), plans[p], root, &results);
        });
    for (std::thread& chain : chains) chain.join();
    double wall = std::chrono::duration<double>(Clock::now() - start).count();

    int faults = 0;
    for (int trial = 0; trial < trialCount; ++trial)
        if (!results[trial].Fault.empty()) {
            ++faults;
            ADD_FAILURE() << "trial " << trial << " (" << KindName(results[trial].Kind)
                          << "): " << results[trial].Fault;
        }
    // The figures, to the output and to a file beside the test that a run which passed can show.
    std::string figures;
    Say(&figures, "%d kills during play, %d chains at once, %.0f s wall; every start after a kill:\n",
        trialCount, int(chains.size()), wall);
    Say(&figures, "  %-14s %6s %8s %6s %9s %6s %6s %7s %14s %15s %15s\n", "level", "kills", "resumed",
        "fresh", "finished", "won", "faults", "other", "median game s", "median play s", "median check s");
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    for (SavedKind kind : {SavedKind::StoryBoard, SavedKind::Scene, SavedKind::ClassicBoard}) {
        int kills = 0, resumed = 0, fresh = 0, finished = 0, won = 0, bad = 0, other = 0;
        std::vector<double> times, played, checked;
        for (const TrialResult& r : results) {
            if (r.Kind != kind) continue;
            ++kills;
            if (!r.Fault.empty()) {
                ++bad;
                continue;
            }
            resumed += r.Resumed;
            fresh += !r.Resumed;
            ++finished;
            won += r.Won;
            other += r.OtherKind;
            times.push_back(r.GameSeconds);
            played.push_back(r.PlayedFor);
            checked.push_back(r.CheckedFor);
        }
        Say(&figures, "  %-14s %6d %8d %6d %9d %6d %6d %7d %14.1f %15.2f %15.2f\n", KindName(kind), kills,
            resumed, fresh, finished, won, bad, other, median(times), median(played), median(checked));
    }
    std::map<char, int> phases;
    for (const TrialResult& r : results) ++phases[r.Phase];
    Say(&figures, "  the kills came:");
    for (auto [phase, count] : phases) Say(&figures, " %s %d;", PhaseName(phase), count);
    Say(&figures, "\n");
    fputs(figures.c_str(), stdout);
    if (!getenv(ReplayVariable)) WriteBytes(FiguresFile, figures);
    EXPECT_EQ(faults, 0);
    if (faults == 0) fs::remove_all(root);
}

} // namespace
} // namespace menu_flow

// The trials' parts are this program run again; a test run leaves them out.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string filter = GTEST_FLAG_GET(filter);
    if (getenv(menu_flow::RoleVariable))
        filter = "KillTrialPart.Run";
    else
        filter += filter.find('-') == std::string::npos ? "-KillTrialPart.*" : ":KillTrialPart.*";
    GTEST_FLAG_SET(filter, filter);
    return RUN_ALL_TESTS();
}
