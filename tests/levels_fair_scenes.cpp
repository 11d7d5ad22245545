// The hidden-object scenes' part of the fairness check (`make levels`): a scripted clicker plays every scene of
// the story through the whole program with drawing off, started from the story map as the player starts it,
// and presses each thing to find through window messages, at a pixel where the game's own hit test finds it.
// The content generator measures every thing from the drawn pictures (Generated/scene_things.tsv): the share
// of it a player sees (its clickable pixels against its drawn ones, with what stands in front of it), its
// size, its colour against what lies around it in the scene drawn without its things, and whether it is
// brighter than that or lies under another thing to find. One table gives each scene's figures beside the
// clicker's result. A scene fails when the clicker does not complete it, when a thing is not found by the
// press aimed at it, or when its figures are outside the bars: at most 40 % of its things fully visible,
// every thing at least 45 % visible and under no other thing to find, a median contrast of at most 70 with
// a quarter of its things under 50, sizes from 0.03 % to 0.6 % of the screen, by night no thing brighter
// than what is around it. Over all scenes: at least 80 kinds of thing, none in more than six scenes, and
// chapter 7's scenes the hardest (the most things, the lowest contrast).
//
//   levels_fair --scene=<step>   one scene's lines ("SCENE ...", "THING ..."), in this process
//   levels_fair --scenes=0,4     only those scenes, without the boards
//
// Each scene plays in a process of its own, several at once (LEVELS_JOBS), as the boards do.
#include "levels_fair_scenes.h"

#include "bmp_pixel.h"
#include "levels_fair_runs.h"
#include "scene_clicker.h"

#include "engine/scene/sprite.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/level/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace menu_flow {
namespace {

constexpr double LeastShare = 0.45;
constexpr int LeastAcross = 20;
// The bars of a scene where things are hidden.
constexpr double MostFullyVisible = 0.4, FullyVisible = 99, MostMedianContrast = 70, LowContrast = 50,
                 LeastLowShare = 0.25, SmallestSize = 0.03, LargestSize = 0.6;
constexpr int LeastKinds = 80, MostScenesOfAKind = 6;
// The share of the click mask's pixels that a thing draws, in the frame the game draws.
constexpr double LeastMaskDrawn = 0.94;
// Whether a scene outside the bars fails the check, not only shows in the table.
constexpr bool ScenesMustHide = true;
// The clicker's pace: a press, then time for the find to show; after a miss, until the penalty is over.
constexpr double ClickPause = 0.6, MissPause = 1.6;

int SceneStep = -1; // the scene this process plays

struct SceneFair : MenuFlow {
    SceneFair() {
        FromBoot = false;
        WindowWidth = 1024, WindowHeight = 768;
    }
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
    void MaskAgainstTheDrawing();
};

// The click mask against the picture as the game draws it: a frame with the things and one with them hidden
// tell the pixels a thing draws; the game's hit test tells the pixels that find one. Prints the clickable
// pixels and those of them a thing draws. With QUENDRIL_SCENE_SHEET set, the frame with the things is kept
// there as LEVEL_nn.bmp for the picture sheet of the scenes.
void SceneFair::MaskAgainstTheDrawing() {
    fs::path folder = fs::temp_directory_path() / ("scene_mask_" + std::to_string(getpid()));
    fs::create_directories(folder);
    SetFrameDrawing(1);
    Capture(folder / "with.bmp");
    std::vector<ResourceId> shown;
    for (uint32_t i = 0; i < CurrentLevel->ObjectCount; ++i) {
        const Object& thing = CurrentLevel->Objects[i];
        if (SceneClicker::StillToFind(thing) && thing.SpriteId != NoId &&
            IsSpriteVisible(thing.SpriteId) == 1) {
            ShowSprite(thing.SpriteId, 0);
            shown.push_back(thing.SpriteId);
        }
    }
    Capture(folder / "without.bmp");
    for (ResourceId sprite : shown) ShowSprite(sprite, 1);
    SetFrameDrawing(0);
    std::string with = Slurp(folder / "with.bmp"), without = Slurp(folder / "without.bmp");
    if (const char* sheet = getenv("QUENDRIL_SCENE_SHEET")) {
        char name[32];
        snprintf(name, sizeof name, "LEVEL_%02d.bmp", SceneStep);
        std::error_code error;
        fs::copy_file(folder / "with.bmp", fs::path(sheet) / name, fs::copy_options::overwrite_existing,
                      error);
    }
    fs::remove_all(folder);
    long clickable = 0, drawn = 0;
    for (int y = 0; y < WindowHeight; ++y)
        for (int x = 0; x < WindowWidth; ++x) {
            bool hit = false;
            for (uint32_t i = 0; i < CurrentLevel->ObjectCount && !hit; ++i) {
                const Object& thing = CurrentLevel->Objects[i];
                if (!SceneClicker::StillToFind(thing) || std::fabs(thing.x + 512 - x) > 90 ||
                    std::fabs(thing.y + 384 - y) > 90)
                    continue;
                hit = HitTestObjectSprite(thing.SpriteId, 0, float(x), float(y)) == 1;
            }
            if (!hit) continue;
            ++clickable;
            uint32_t a = BmpPixel(with, x, y), b = BmpPixel(without, x, y);
            int d = 0;
            for (int shift : {0, 8, 16})
                d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            drawn += d > 2;
        }
    printf("MASK %d %ld %ld\n", SceneStep, clickable, drawn);
}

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
    MaskAgainstTheDrawing();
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
    int Share = -1, Across = -1, X = 0, Y = 0, UnderThing = 0;
    double Contrast = 0, Size = 0, Brighter = 0;
    bool Measured = false, Played = false, Found = false;
};

struct SceneRow {
    int Step = 0;
    std::vector<ThingRow> Things;
    bool Played = false, Completed = false, BackOnMap = false;
    int Left = 0, Clicks = 0, Misses = 0;
    long Clickable = 0, Drawn = 0; // the click mask's pixels and those of them a thing draws
    double Seconds = 0;
    std::string Said;
};

std::string SceneName(int step) {
    char name[16];
    snprintf(name, sizeof name, "LEVEL_%02d", step);
    return name;
}

// The generator's table: level, thing, "83 %", "41 px", "(x, y)", contrast, "0.120 %", brighter, pixels under
// a thing, on each line after the heading.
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
        if (fields.size() != 9 || sscanf(fields[2].c_str(), "%d", &row.Share) != 1 ||
            sscanf(fields[3].c_str(), "%d", &row.Across) != 1 ||
            sscanf(fields[4].c_str(), "(%d, %d)", &row.X, &row.Y) != 2 ||
            sscanf(fields[5].c_str(), "%lf", &row.Contrast) != 1 ||
            sscanf(fields[6].c_str(), "%lf", &row.Size) != 1 ||
            sscanf(fields[7].c_str(), "%lf", &row.Brighter) != 1 ||
            sscanf(fields[8].c_str(), "%d", &row.UnderThing) != 1)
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
        } else if (sscanf(line, "MASK %d %ld %ld", &s, &row.Clickable, &row.Drawn) == 3) {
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
    return t.Measured && t.Played && t.Found && t.Share >= 100 * LeastShare && t.Across >= LeastAcross &&
           t.UnderThing == 0 && t.Size >= SmallestSize && t.Size <= LargestSize;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A scene's figures, from its things as the generator measured them.
struct SceneFigures {
    int Count = 0;
    double FullyVisible = 0, LeastShare = 0, MedianContrast = 0, LowShare = 0, Smallest = 0, Largest = 0,
           Brightest = 0;
};

SceneFigures FiguresOf(const SceneRow& row) {
    SceneFigures f;
    std::vector<double> contrast;
    f.LeastShare = 100, f.Smallest = 100, f.Brightest = -255;
    for (const ThingRow& t : row.Things) {
        if (!t.Measured) continue;
        f.Count += 1;
        f.FullyVisible += t.Share >= FullyVisible;
        f.LeastShare = std::min(f.LeastShare, double(t.Share));
        contrast.push_back(t.Contrast);
        f.LowShare += t.Contrast < LowContrast;
        f.Smallest = std::min(f.Smallest, t.Size), f.Largest = std::max(f.Largest, t.Size);
        f.Brightest = std::max(f.Brightest, t.Brighter);
    }
    if (f.Count) f.FullyVisible /= f.Count, f.LowShare /= f.Count;
    f.MedianContrast = Median(contrast);
    return f;
}

bool Night(int step) {
    return step >= 85;
}

// What is outside the bars, or "" when the scene is within them.
std::string OutsideTheBars(const SceneRow& row, const SceneFigures& f) {
    std::string why;
    auto add = [&](bool bad, const char* what) {
        if (bad) why += (why.empty() ? "" : ", ") + std::string(what);
    };
    add(f.Count < 15 || f.Count > 25, "COUNT");
    add(f.FullyVisible > MostFullyVisible, "TOO MANY FULLY VISIBLE");
    add(f.LeastShare < 100 * LeastShare, "A THING UNDER 45 % VISIBLE");
    add(f.MedianContrast > MostMedianContrast, "MEDIAN CONTRAST OVER 70");
    add(f.LowShare < LeastLowShare, "UNDER A QUARTER BELOW 50");
    add(f.Smallest < SmallestSize || f.Largest > LargestSize, "SIZE");
    add(Night(row.Step) && f.Brightest > 0, "BRIGHTER THAN ITS ROOM");
    add(row.Clickable == 0 || row.Drawn < LeastMaskDrawn * row.Clickable, "CLICK MASK OFF THE DRAWING");
    return why;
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

    printf(
        "\nThe hidden-object scenes played by a scripted clicker, each thing pressed where the game's hit "
        "test finds it,\nbeside the generator's measure of its things: how many, the share fully visible "
        "(at least %.0f %%) and the least\nvisible, the median contrast with what lies around them and the "
        "share under %.0f, their sizes (%% of the screen)\nand, by night, how much brighter than its "
        "surroundings the brightest is. Bars: fully visible at most %.0f %%, every\nthing at least %.0f %% "
        "visible and under no other thing, median contrast at most %.0f with a quarter under %.0f,\nsizes "
        "%.2f-%.1f %%, by night none brighter than its surroundings.\n\n",
        FullyVisible, LowContrast, 100 * MostFullyVisible, 100 * LeastShare, MostMedianContrast, LowContrast,
        SmallestSize, LargestSize);
    printf("%-16s %6s %6s %6s %8s %6s %13s %7s %6s %11s %s\n", "scene", "things", "fully", "least",
           "contrast", "<50", "size %", "night", "mask", "clicker", "");
    int failed = 0;
    std::map<std::string, std::vector<int>> kinds; // kind: the scenes it is in
    std::map<int, std::vector<double>> chapterContrast, chapterCount;
    for (const SceneRow& row : rows) {
        char scene[32];
        int chapter = row.Step < 84 ? row.Step / 14 + 1 : 7;
        snprintf(scene, sizeof scene, "%s (%d-%d)", SceneName(row.Step).c_str(), chapter,
                 row.Step < 84 ? row.Step % 14 + 1 : row.Step - 84);
        bool pass = row.Played && row.Completed && row.BackOnMap && !row.Things.empty();
        int found = 0;
        for (const ThingRow& t : row.Things) {
            found += t.Found;
            if (std::find(kinds[t.Name].begin(), kinds[t.Name].end(), row.Step) == kinds[t.Name].end())
                kinds[t.Name].push_back(row.Step);
            if (ThingPasses(t)) continue;
            pass = false;
            const char* why = !t.Measured                  ? "NOT MEASURED"
                              : !t.Played                  ? "NOT IN THE SCENE"
                              : !t.Found                   ? "NOT FOUND BY ITS PRESS"
                              : t.Share < 100 * LeastShare ? "UNDER 45 % VISIBLE"
                              : t.UnderThing               ? "UNDER ANOTHER THING"
                              : t.Across < LeastAcross     ? "TOO NARROW"
                                                           : "SIZE";
            printf("%-16s   %s at (%d, %d): %d %% visible, %d px across, %.3f %%: %s\n", scene,
                   t.Name.c_str(), t.X, t.Y, t.Share, t.Across, t.Size, why);
        }
        SceneFigures f = FiguresOf(row);
        chapterContrast[chapter].push_back(f.MedianContrast);
        chapterCount[chapter].push_back(f.Count);
        std::string bars = OutsideTheBars(row, f);
        if (ScenesMustHide && !bars.empty()) pass = false;
        char size[24], night[16], clicker[24];
        snprintf(size, sizeof size, "%.2f-%.2f", f.Smallest, f.Largest);
        snprintf(night, sizeof night, Night(row.Step) ? "%+.0f" : "-", f.Brightest);
        snprintf(clicker, sizeof clicker, "%d/%zu %.0fs", found, row.Things.size(), row.Seconds);
        printf("%-16s %6d %5.0f%% %5.0f%% %8.0f %5.0f%% %13s %7s %5.1f%% %11s %s%s\n", scene, f.Count,
               100 * f.FullyVisible, f.LeastShare, f.MedianContrast, 100 * f.LowShare, size, night,
               row.Clickable ? 100.0 * row.Drawn / row.Clickable : 0.0, clicker,
               !row.Played      ? "DID NOT PLAY THROUGH "
               : !row.Completed ? "NOT COMPLETED "
               : !row.BackOnMap ? "NOT BACK ON THE MAP "
                                : "",
               bars.c_str());
        if (!row.Played) printf("%s", row.Said.c_str());
        failed += !pass;
    }
    // Over the whole story: the kinds of thing, how often each comes, and the chapters growing harder.
    size_t most = 0;
    std::string mostKind;
    for (const auto& [name, scenes] : kinds)
        if (scenes.size() > most) most = scenes.size(), mostKind = name;
    printf("\n%zu kinds of thing (at least %d); the most used, %s, in %zu scenes (at most %d)\n",
           kinds.size(), LeastKinds, mostKind.c_str(), most, MostScenesOfAKind);
    printf("by chapter, things per scene and median contrast:");
    bool hardest = true;
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / v.size();
    };
    for (const auto& [chapter, values] : chapterContrast) {
        printf(" %d: %.1f, %.0f;", chapter, mean(chapterCount[chapter]), mean(values));
        if (chapter != 7 && chapterContrast.count(7))
            hardest = hardest && mean(chapterContrast[7]) <= mean(values) &&
                      mean(chapterCount[7]) >= mean(chapterCount[chapter]);
    }
    printf("\n");
    bool whole = steps.size() < 24 ||
                 (kinds.size() >= size_t(LeastKinds) && most <= size_t(MostScenesOfAKind) && hardest);
    if (!whole)
        printf("THE STORY'S SCENES ARE OUTSIDE THE BARS: %s%s%s\n",
               kinds.size() < size_t(LeastKinds) ? "too few kinds " : "",
               most > size_t(MostScenesOfAKind) ? "a kind in too many scenes " : "",
               hardest ? "" : "chapter 7 not the hardest");
    if (ScenesMustHide && !whole) failed += 1;
    printf("\n%zu scenes, %d failing\n", rows.size(), failed);
    return failed ? 1 : 0;
}

} // namespace menu_flow
