// Settings writes: a drag's many values reach the file a few times a second, and the last one always does.
#include "engine/core/settings.h"

#include "platform/system.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

int64_t FakeNow = 1000000000000;
int64_t FakeCounter() {
    return FakeNow;
}

TEST(Settings, ADragIsWrittenAFewTimesASecondAndItsLastValueAtTheFlush) {
    std::string folder =
        std::filesystem::temp_directory_path() / ("quendril-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string path = folder + "/config.ini";
    std::filesystem::remove(path);
    char block[260] = {};
    path.copy(block, sizeof block - 1);
    ConfigPath = block;
    SetTimeSource(FakeCounter);

    EXPECT_EQ(ReadSettingInteger("MusicVolume", 1000), 1000);
    int writes = 0, last = -1;
    for (int frame = 0; frame < 60; ++frame) { // one second of a drag at 60 frames a second
        WriteSettingIntegerSoon("MusicVolume", frame * 10);
        int onDisk = ReadSettingInteger("MusicVolume", -1);
        if (onDisk != last) ++writes, last = onDisk;
        FakeNow += 1000000000 / 60;
    }
    EXPECT_GE(writes, 3);
    EXPECT_LE(writes, 5);
    EXPECT_NE(ReadSettingInteger("MusicVolume", -1), 590); // the last value is still pending
    EXPECT_EQ(FlushSettings(true), 0);
    EXPECT_EQ(ReadSettingInteger("MusicVolume", -1), 590);

    // An immediate write of the same key wins over a pending one.
    FakeNow += 1000000000;
    WriteSettingIntegerSoon("FXVolume", 1);
    WriteSettingIntegerSoon("FXVolume", 2);
    EXPECT_EQ(WriteSettingInteger("FXVolume", 3), 0);
    FakeNow += 1000000000;
    EXPECT_EQ(FlushSettings(true), 0);
    EXPECT_EQ(ReadSettingInteger("FXVolume", -1), 3);

    SetTimeSource(nullptr);
    ConfigPath = nullptr;
    EXPECT_EQ(WriteSettingInteger("Windowed", 1), -1);
    std::filesystem::remove_all(folder);
}

} // namespace
