// Profiles for the tests: one with every field set to a value of its own, and a field-by-field comparison.
#pragma once

#include "engine/content/level.h"
#include "engine/core/memory.h"
#include "frontend/profiles/profiles.h"
#include "frontend/shell/shell.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// Every field distinct, derived from seed; the pointers are left to the caller.
inline void FillProfile(Profile* p, int32_t seed) {
    InitProfileTemplate(p);
    int32_t v = seed * 1000;
    p->Flags = uint32_t(++v);
    // In the ranges a loaded profile is held to, so that a file of it reads back unchanged.
    p->Lives = ++v % MaxLives;
    p->LevelStones = ++v;
    p->BestCombo = ++v;
    p->LevelScore = ++v;
    p->StoryScore = ++v;
    for (int32_t& t : p->Tools) t = ++v % MaxToolCount;
    p->Tools[7] = 0;
    p->StoryLevel = seed % 92;
    p->StoryFresh = 0;
    p->LevelStartTime = 1234.5 + seed;
    p->PauseStartTime = 2345.25 + seed;
    p->ExtraTime = 30.125;
    p->NextBonusTime = 1e9 + seed;
    p->NextAttributeTime = -7.5;
    for (int32_t& c : p->ColorStones) c = ++v;
    p->ShowTips = 0;
    p->ShownTips = 0x7FFFFFFFu;
    p->ShownTips2 = 0xF;
    p->StorySaved = 0;
    p->HintCharge = 0.75f;
    for (int32_t& n : p->NarratorTurns) n = ++v;
    p->NarratorTurns[12] = -1;
    p->ClassicUnlocked = 1;
    p->ClassicPoints = ++v;
    p->ClassicStones = ++v;
    p->ClassicBestCombo = ++v;
    p->ClassicLevelScore = ++v;
    p->ClassicScore = ++v;
    p->ClassicLevel = seed % 60;
    p->ClassicFresh = 0;
    p->ClassicSaved = 0;
    p->ClassicStartTime = 99.0 + seed;
    p->ClassicEndTime = 199.0 + seed;
    p->Reserved = 0xDEADBEEFu;
    p->ShownTips3 = 0x5;
    p->Hits = ++v;
    p->Misses = ++v;
    p->HintUsed = 1;
    p->MapClock = 12.5f;
    p->MapClockLast = 11.25f;
    p->DebugKeys = 1;
}

inline std::u16string Text16(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

// Equal in every field; Id is compared only when asked (a template's Id is not the created record's).
inline void ExpectSameProfile(const Profile& a, const Profile& b, bool withId = true) {
    EXPECT_STREQ(a.Name, b.Name);
    if (withId) {
        EXPECT_EQ(a.Id, b.Id);
    }
    EXPECT_EQ(a.Flags, b.Flags);
    EXPECT_EQ(a.DisplayName == nullptr, b.DisplayName == nullptr);
    EXPECT_EQ(Text16(a.DisplayName), Text16(b.DisplayName));
#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
    SAME(Lives);
    SAME(LevelStones);
    SAME(BestCombo);
    SAME(LevelScore);
    SAME(StoryScore);
    for (int i = 0; i < 8; ++i) {
        SAME(Tools[i]);
        SAME(ColorStones[i]);
    }
    SAME(StoryLevel);
    SAME(StoryFresh);
    SAME(LevelStartTime);
    SAME(PauseStartTime);
    SAME(ExtraTime);
    SAME(NextBonusTime);
    SAME(NextAttributeTime);
    SAME(ShowTips);
    SAME(ShownTips);
    SAME(ShownTips2);
    SAME(StorySaved);
    SAME(HintCharge);
    for (int i = 0; i < 13; ++i) {
        SAME(NarratorTurns[i]);
    }
    SAME(ClassicUnlocked);
    SAME(ClassicPoints);
    SAME(ClassicStones);
    SAME(ClassicBestCombo);
    SAME(ClassicLevelScore);
    SAME(ClassicScore);
    SAME(ClassicLevel);
    SAME(ClassicFresh);
    SAME(ClassicSaved);
    SAME(ClassicStartTime);
    SAME(ClassicEndTime);
    SAME(Reserved);
    SAME(ShownTips3);
    SAME(Hits);
    SAME(Misses);
    SAME(HintUsed);
    SAME(MapClock);
    SAME(MapClockLast);
    SAME(BlobSize);
    SAME(DebugKeys);
#undef SAME
    if (a.BlobSize == b.BlobSize && a.BlobSize && a.Blob && b.Blob) {
        EXPECT_EQ(memcmp(a.Blob, b.Blob, a.BlobSize), 0);
    }
}

// An empty table with no board and nothing pending, as at start-up before the file is read.
inline void ResetProfileTable() {
    DestroyAllProfiles();
    DestroyAllLevels();
    EnableProfiles();
    EnableLevels();
    for (ResourceId& slot : ProfileSlots) slot = NoId;
    CurrentProfileId = NoId;
    EnterCriticalSection(&ProfilesLock);
    MemFree(&ProfilesImage);
    ProfilesImageSize = 0;
    LeaveCriticalSection(&ProfilesLock);
}

// The player's files of one test: a folder of its own, named by the test, that ProfilesPath and ScoresPath
// point into while it is open; the profiles count as loaded.
struct PlayerFilesFolder {
    std::filesystem::path Folder;
    std::string Profiles, Scores;
    void Open(const char* prefix) {
        Folder = std::filesystem::temp_directory_path() /
                 (std::string(prefix) + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        Profiles = (Folder / "profiles.bin").string();
        Scores = (Folder / "scores.bin").string();
        ProfilesPath = Profiles.data();
        ScoresPath = Scores.data();
        ProfilesLoaded = 1;
    }
    void Close() {
        ProfilesPath = ScoresPath = nullptr;
        ProfilesLoaded = 0;
        std::filesystem::remove_all(Folder);
    }
};
