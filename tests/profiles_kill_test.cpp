// The player's files under a hard kill: a process saves profiles.bin (or scores.bin) over and over and is
// killed with SIGKILL at a random moment, a thousand times. After every kill the file on disk must be a
// whole one, the old or a newer, never a cut or a mixed one, and nothing may have been set aside.
#include "content/ids.h"
#include "engine/content/level.h"
#include "engine/core/memory.h"
#include "engine/package/package.h"
#include "engine/resources.h"
#include "engine/scene/raw.h"
#include "engine/scene/strings.h"
#include "frontend/profiles/profile_fixture.h"
#include "frontend/profiles/profiles.h"
#include "frontend/profiles/score_names_fixture.h"
#include "frontend/profiles/scores.h"
#include "frontend/shell/shell.h"
#include "platform/system.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Trials = 1000;

using Bytes = std::vector<uint8_t>;
Bytes ReadBytes(const std::string& path) {
    Bytes bytes;
    if (ReadWholeFile(path.c_str(), &bytes) != 0) bytes.clear();
    return bytes;
}

fs::path MakeFolder(const char* name) {
    fs::path folder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// How long the kills wait at most: twice what one save of generation 0 (the file's own) takes here, and at
// least 4 ms, so that kills within the first save and kills after it both happen however fast the machine
// or the build (a sanitizer's saves with their syncs take longer than 4 ms).
useconds_t KillWindow(void (*save)(int32_t generation)) {
    auto start = std::chrono::steady_clock::now();
    save(0);
    auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    return useconds_t(std::max<int64_t>(4000, 2 * took.count()));
}

// Forks a saver that runs save(generation) for generations first, first + 1, ... until it is killed at a
// random moment within the window. The moment counts from the saver's first step, not from the fork, which
// a loaded machine can make longer than the whole window.
void KillWhileSaving(std::mt19937* random, useconds_t window, int32_t first,
                     void (*save)(int32_t generation)) {
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(started[0]);
        char go = 1;
        if (write(started[1], &go, 1) != 1) _exit(1);
        for (int32_t generation = first;; ++generation) save(generation);
    }
    close(started[1]);
    char go = 0;
    EXPECT_EQ(read(started[0], &go, 1), 1);
    close(started[0]);
    usleep(useconds_t((*random)() % window));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// ---- profiles.bin ----------------------------------------------------------------------------------------

void SaveProfiles(int32_t generation) {
    for (ResourceId id : ProfileSlots) GetProfile(id)->Misses = generation;
    SaveProfilesSnapshot();
    WriteProfilesFile();
}

// Six profiles, each with a saved story board of 9 x 9 cells, so a write takes a while.
void MakeProfiles() {
    for (int i = 0; i < 6; ++i) {
        std::string name = "U" + std::string(1, char('a' + i));
        Profile p;
        InitProfileTemplate(&p);
        p.Name = name.data();
        std::u16string display = u"Player " + std::u16string(1, char16_t(u'A' + i));
        p.DisplayName = display.data();
        p.StorySaved = 1;
        ProfileSlots[i] = CreateProfile(&p);
        Level level;
        InitLevelTemplate(&level);
        std::string board = name + "_STORY";
        level.Name = board.data();
        level.Flags = LevelStoryBoard;
        level.Width = level.Height = 9;
        level.BlockCount = 81;
        std::vector<Block> blocks(81);
        for (uint32_t c = 0; c < 81; ++c)
            blocks[c] = Block{c, int32_t(c * 7 + i), 1, int32_t(c % 7), 0, NoId, NoId, NoId};
        level.Blocks = blocks.data();
        CreateLevel(&level);
    }
    CurrentProfileId = ProfileSlots[0];
}

TEST(KillWhileSaving, ProfilesFileIsAlwaysWholeOldOrNew) {
    fs::path folder = MakeFolder("quendril-kill-profiles");
    std::string path = (folder / "profiles.bin").string();
    ProfilesPath = path.data();
    ResetProfileTable();
    ProfilesLoaded = 1;
    MakeProfiles();
    SaveProfiles(0);

    std::mt19937 random(1105);
    const useconds_t window = KillWindow(SaveProfiles);
    int32_t seen = 0;
    int whole = 0, changed = 0;
    for (int trial = 0; trial < Trials; ++trial) {
        KillWhileSaving(&random, window, seen + 1, SaveProfiles);
        Bytes file = ReadBytes(path);
        ResetProfileTable();
        ASSERT_EQ(LoadProfilesFile(), 0) << "trial " << trial;
        ASSERT_FALSE(fs::exists(path + ".bad")) << "trial " << trial;
        ASSERT_EQ(ProfileRegistry.Count, 6u);
        ASSERT_EQ(LevelRegistry.Count, 6u);
        int32_t generation = GetProfile(ProfileSlots[0])->Misses;
        for (ResourceId id : ProfileSlots) ASSERT_EQ(GetProfile(id)->Misses, generation) << "trial " << trial;
        ASSERT_GE(generation, seen) << "trial " << trial;
        // Whole: what was read, saved again, gives the file byte for byte.
        ASSERT_EQ(SaveProfilesSnapshot(), 0);
        ASSERT_EQ(Bytes(ProfilesImage, ProfilesImage + ProfilesImageSize), file) << "trial " << trial;
        ++whole;
        changed += generation != seen;
        seen = generation;
    }
    printf(
        "profiles.bin killed while saving: %d of %d trials left a whole file (%d the old one, %d a newer)\n",
        whole, Trials, Trials - changed, changed);
    EXPECT_EQ(whole, Trials);
    // Kills that never let a save finish and kills between saves both happened.
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, Trials);
    ResetProfileTable();
    DestroyAllProfiles();
    DestroyAllLevels();
    ProfilesLoaded = 0;
    ProfilesPath = nullptr;
    fs::remove_all(folder);
}

// ---- scores.bin ----------------------------------------------------------------------------------------

void SaveScores(int32_t generation) {
    uint8_t* table = GetRaw(ContentId::ScoreTable)->Bytes;
    for (uint32_t e = 0; e < ScoreEntryCount; ++e) StoreWordLE(table + 8 * e + 4, uint32_t(generation));
    SaveScoresFile();
}

TEST(KillWhileSaving, ScoresFileIsAlwaysWholeOldOrNew) {
    fs::path folder = MakeFolder("quendril-kill-scores");
    std::string path = (folder / "scores.bin").string();
    ScoresPath = path.data();
    EnablePackagesAndKinds();
    EnableLocalizedStrings();
    EnableRaws();
    ASSERT_TRUE(MakeScoreDefaults(u"Player"));
    SaveScores(0);

    std::mt19937 random(1106);
    const useconds_t window = KillWindow(SaveScores);
    int32_t seen = 0;
    int whole = 0, changed = 0;
    for (int trial = 0; trial < Trials; ++trial) {
        KillWhileSaving(&random, window, seen + 1, SaveScores);
        // Memory is set apart from the file's first, so a load that takes nothing would be seen.
        StoreWordLE(GetRaw(ContentId::ScoreTable)->Bytes + 4, uint32_t(-1));
        ASSERT_EQ(LoadScoresFile(), 0);
        ASSERT_FALSE(fs::exists(path + ".bad")) << "trial " << trial;
        const uint8_t* loaded = GetRaw(ContentId::ScoreTable)->Bytes;
        int32_t generation = int32_t(LoadWordLE(loaded + 4));
        for (uint32_t e = 0; e < ScoreEntryCount; ++e)
            ASSERT_EQ(int32_t(LoadWordLE(loaded + 8 * e + 4)), generation) << "trial " << trial;
        ASSERT_GE(generation, seen) << "trial " << trial;
        for (uint32_t i = 0; i < ScoreEntryCount; ++i) ASSERT_NE(GetText(ScoreNameIds[i]), nullptr);
        ++whole;
        changed += generation != seen;
        seen = generation;
    }
    printf("scores.bin killed while saving: %d of %d trials left a whole file (%d the old one, %d a newer)\n",
           whole, Trials, Trials - changed, changed);
    EXPECT_EQ(whole, Trials);
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, Trials);
    DestroyAllLocalizedStrings();
    DestroyAllRaws();
    CloseAllPackages();
    ScoresPath = nullptr;
    fs::remove_all(folder);
}

} // namespace
