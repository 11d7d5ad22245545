// The hidden-object scenes' part of the fairness check (`make levels`): a scripted clicker plays every scene of
// the story through the whole program with drawing off, started from the story map as the player starts it,
// and presses each thing to find through window messages, at a pixel where the game's own hit test finds it.
// One table lists every thing with the share of it a player sees and its size across, as the content
// generator measured them from the drawn pictures (Generated/scene_things.tsv). A scene fails when the
// clicker does not complete it, when a thing is not found by the press aimed at it, or when a thing is less
// than half visible or under 24 pixels across.
//
//   levels_fair --scene=<step>   one scene's lines ("SCENE ...", "THING ..."), in this process
//   levels_fair --scenes=0,4     only those scenes, without the boards
//
// Each scene plays in a process of its own, several at once (LEVELS_JOBS), as the boards do.
#include "levels_fair_scenes.h"

#include "levels_fair_runs.h"
#include "scene_clicker.h"

#include "frontend/screens/game_entry.h"
#include "gameplay/level/game.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace menu_flow {
namespace {

constexpr double LeastShare = 0.5;
constexpr int LeastAcross = 24;
// The clicker's pace: a press, then time for the find to show; after a miss, until the penalty is over.
constexpr double ClickPause = 0.6, MissPause = 1.6;

int SceneStep = -1; // the scene this process plays

struct SceneFair : MenuFlow {
    SceneFair() { FromBoot = false; }
    void TearDown() override {
        MenuFlow::TearDown();
        SetFrameDrawing(1);
    }
    bool Playing() const { return AppScreen == ScreenGame && PlayState == PlayPlaying && CurrentLevel; }
    // From the map as the player goes: a chapter's opening starts by itself under its speech, another scene
    // by the map's Play.
    bool StartFromTheMap(double seconds) {
        for (int i = 0; i < int(seconds * 64) && !Playing(); ++i) {
            if (AppScreen == ScreenStoryMap && i % 64 == 0) {
                Button* play = GetButton(ContentId::MapPlayButton);
                if (play && (play->Flags & ButtonTakesInput)) Click(ContentId::MapPlayButton);
            }
            Step();
        }
        return Playing();
    }
};

TEST_F(SceneFair, Scene) {
    ASSERT_GE(SceneStep, 0);
    SetFrameDrawing(0);
    WaitForMenu();
    CreateFirstProfile(u"Clicker");
    ASSERT_NE(CurrentProfile, nullptr);
    CurrentProfile->ShowTips = 0;
    CurrentProfile->StoryLevel = SceneStep;
    Click(ContentId::StoryButton);
    ASSERT_TRUE(StartFromTheMap(180)) << "the scene did not come into play";
    ASSERT_EQ(LevelType, LevelTypeHiddenScene);
    double start = FrameTime;
    std::vector<int> aimed(CurrentLevel->ObjectCount, 0);
    int clicks = 0, misses = 0;
    // Each thing is pressed at most three times; a press may find another thing on top of it.
    std::map<int32_t, int> tries;
    for (int32_t next; (next = SceneClicker::NextThing()) >= 0 && tries[next] < 3;) {
        tries[next] += 1;
        int32_t missed = CurrentProfile->Misses;
        if (!SceneClicker::ClickThing(*this, uint32_t(next))) {
            fprintf(stderr, "LEVEL_%02d: thing %d has no pixel the game's hit test finds\n", SceneStep, next);
            break;
        }
        clicks += 1;
        StepFor(ClickPause);
        if (CurrentLevel->Objects[next].Flags & ObjectFound) aimed[size_t(next)] = 1;
        if (CurrentProfile->Misses != missed) {
            misses += 1;
            StepFor(MissPause);
        }
    }
    int32_t left = SceneClicker::ThingsLeft();
    // The flights reach the list, then the celebration, the banner and the results move the story on.
    for (int i = 0; i < 64 * 15 && left == 0 && CurrentProfile->StoryLevel == SceneStep; ++i) Step();
    bool completed = CurrentProfile->StoryLevel == SceneStep + 1;
    double seconds = FrameTime - start;
    for (uint32_t i = 0; CurrentLevel && i < CurrentLevel->ObjectCount; ++i) {
        const Object& thing = CurrentLevel->Objects[i];
        if (!(thing.Flags & ObjectActive)) continue;
        printf("THING %d %.0f %.0f %d\n", SceneStep, double(thing.x + 512), double(thing.y + 384), aimed[i]);
    }
    // Continue returns to the map.
    if (completed) {
        StepFor(1.0);
        EnterCriticalSection(&EngineLock);
        if (GetButton(ContentId::ResultsContinueButton)) CallButtonHandler(ContentId::ResultsContinueButton);
        LeaveCriticalSection(&EngineLock);
        for (int i = 0; i < 64 * 5 && AppScreen != ScreenStoryMap; ++i) Step();
    }
    printf("SCENE %d %d %d %d %d %.1f %d\n", SceneStep, completed, left, clicks, misses, seconds,
           AppScreen == ScreenStoryMap);
    fflush(stdout);
}

// What the generator measured of one thing, and how the clicker fared with it.
struct ThingRow {
    std::string Name;
    int Share = -1, Across = -1, X = 0, Y = 0;
    bool Measured = false, Played = false, Found = false;
};

struct SceneRow {
    int Step = 0;
    std::vector<ThingRow> Things;
    bool Played = false, Completed = false, BackOnMap = false;
    int Left = 0, Clicks = 0, Misses = 0;
    double Seconds = 0;
    std::string Said;
};

std::string SceneName(int step) {
    char name[16];
    snprintf(name, sizeof name, "LEVEL_%02d", step);
    return name;
}

// The generator's table: level, thing, "83 %", "41 px", "(x, y)" on each line after the heading.
std::map<std::string, std::vector<ThingRow>> ReadThingTable(const fs::path& path) {
    std::map<std::string, std::vector<ThingRow>> table;
    std::istringstream in(Slurp(path));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        ThingRow row;
        if (fields.size() != 5 || sscanf(fields[2].c_str(), "%d", &row.Share) != 1 ||
            sscanf(fields[3].c_str(), "%d", &row.Across) != 1 ||
            sscanf(fields[4].c_str(), "(%d, %d)", &row.X, &row.Y) != 2)
            continue;
        row.Name = fields[1];
        row.Measured = true;
        table[fields[0]].push_back(row);
    }
    return table;
}

// Plays one scene in a process of its own and matches its things to the generator's rows by their centres.
SceneRow PlayScene(const std::string& self, int step, std::vector<ThingRow> measured) {
    SceneRow row;
    row.Step = step;
    std::string command = self + " --scene=" + std::to_string(step) + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return row;
    char line[1024];
    while (fgets(line, sizeof line, out)) {
        int s = 0, x = 0, y = 0, found = 0, completed = 0, back = 0;
        if (sscanf(line, "THING %d %d %d %d", &s, &x, &y, &found) == 4) {
            auto match = std::find_if(measured.begin(), measured.end(),
                                      [&](const ThingRow& t) { return !t.Played && t.X == x && t.Y == y; });
            if (match == measured.end()) {
                ThingRow unknown;
                unknown.Name = "(not in the generator's table)";
                unknown.X = x, unknown.Y = y;
                match = measured.insert(measured.end(), unknown);
            }
            match->Played = true;
            match->Found = found != 0;
        } else if (sscanf(line, "SCENE %d %d %d %d %d %lf %d", &s, &completed, &row.Left, &row.Clicks,
                          &row.Misses, &row.Seconds, &back) == 7) {
            row.Played = true;
            row.Completed = completed != 0;
            row.BackOnMap = back != 0;
        } else {
            row.Said += line;
        }
    }
    if (pclose(out) != 0) row.Played = false;
    row.Things = measured;
    return row;
}

bool ThingPasses(const ThingRow& t) {
    return t.Measured && t.Played && t.Found && t.Share >= 100 * LeastShare && t.Across >= LeastAcross;
}

} // namespace

bool IsSceneArgument(const char* argument) {
    return strncmp(argument, "--scene=", 8) == 0 || strncmp(argument, "--scenes=", 9) == 0;
}

int SceneMain(int argc, char** argv, const char* argument) {
    if (strncmp(argument, "--scene=", 8) == 0) {
        SceneStep = atoi(argument + 8);
        return RunOneTest(argc, argv, "SceneFair.Scene");
    }
    std::string self = SelfPath();
    return self.empty() ? 1 : RunAllScenes(self, NumberList(argument + 9));
}

int RunAllScenes(const std::string& self, std::vector<int> steps) {
    if (steps.empty())
        for (int step = 0; step <= 90; ++step)
            if (step < 84 ? step % 14 == 0 || step % 14 == 4 || step % 14 == 8 : step >= 85)
                steps.push_back(step);
    fs::path table = fs::path(QUENDRIL_GAME) / "Generated" / "scene_things.tsv";
    std::map<std::string, std::vector<ThingRow>> measured = ReadThingTable(table);
    if (measured.empty()) fprintf(stderr, "%s holds no things\n", table.c_str());

    // The table is only read from the players' threads: a scene the generator did not measure gets none.
    std::vector<SceneRow> rows = PlaySideBySide<SceneRow>(steps, [&](int step) {
        auto found = measured.find(SceneName(step));
        return PlayScene(self, step, found == measured.end() ? std::vector<ThingRow>{} : found->second);
    });

    printf("\nThe hidden-object scenes played by a scripted clicker, each thing pressed where the game's hit "
           "test "
           "finds it;\na thing passes when at least %.0f %% of it is visible and it is at least %d pixels "
           "across (as the generator\nmeasured it) and the press aimed at it finds it; a scene passes when "
           "every thing does and the clicker completes it.\n\n",
           100 * LeastShare, LeastAcross);
    printf("%-16s %-14s %-8s %-8s %-12s %s\n", "scene", "thing", "visible", "across", "centre", "");
    int failed = 0;
    for (const SceneRow& row : rows) {
        char scene[32];
        snprintf(scene, sizeof scene, "%s (%d-%d)", SceneName(row.Step).c_str(),
                 row.Step < 84 ? row.Step / 14 + 1 : 7, row.Step < 84 ? row.Step % 14 + 1 : row.Step - 84);
        bool pass = row.Played && row.Completed && row.BackOnMap && !row.Things.empty();
        for (const ThingRow& t : row.Things) {
            pass = pass && ThingPasses(t);
            char share[16], across[16], centre[24];
            snprintf(share, sizeof share, t.Measured ? "%d %%" : "-", t.Share);
            snprintf(across, sizeof across, t.Measured ? "%d px" : "-", t.Across);
            snprintf(centre, sizeof centre, "(%d, %d)", t.X, t.Y);
            const char* why = ThingPasses(t)               ? ""
                              : !t.Measured                ? "NOT MEASURED"
                              : !t.Played                  ? "NOT IN THE SCENE"
                              : !t.Found                   ? "NOT FOUND BY ITS PRESS"
                              : t.Share < 100 * LeastShare ? "UNDER HALF VISIBLE"
                                                           : "TOO SMALL";
            printf("%-16s %-14s %-8s %-8s %-12s %s\n", scene, t.Name.c_str(), share, across, centre, why);
        }
        if (!row.Played)
            printf("%-16s DID NOT PLAY THROUGH\n%s", scene, row.Said.c_str());
        else
            printf("%-16s %zu things, %d presses, %d misses, %.1f s to the last find's results%s%s\n", scene,
                   row.Things.size(), row.Clicks, row.Misses, row.Seconds,
                   row.Completed ? "" : ", NOT COMPLETED", row.BackOnMap ? "" : ", NOT BACK ON THE MAP");
        failed += !pass;
    }
    printf("\n%zu scenes, %d failing\n", rows.size(), failed);
    return failed ? 1 : 0;
}

} // namespace menu_flow
