// The shell in this process: start-up from text definitions, and a shut-down that stops the audio thread
// and writes the last profiles image whatever failed before it.
#include "frontend/shell/shell.h"

#include "engine/audio/audio.h"
#include "engine/lifecycle.h"
#include "frontend/shell/main_window.h"
#include "platform/system.h"
#include "platform/window.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(Shell, AShutDownWhoseFirstStepFailsStillStopsTheAudioThread) {
    // Start-up makes the program's folder (here the test's) the current one and reads its content there.
    fs::path folder = GetModuleFolder();
    std::string empty = "<OPUX>\n</OPUX>\n";
    std::string strings = std::string("\xFF\xFE", 2);
    for (char c : std::string("WindowTitle_mhkjjhhojojj\tShell test\r\n")) strings += c, strings += '\0';
    fs::create_directories(folder / "Data/Localization/english");
    ASSERT_EQ(WriteFileAtomic((folder / "splash.inc").c_str(), empty.data(), empty.size()), 0);
    ASSERT_EQ(WriteFileAtomic((folder / "english.inc").c_str(), empty.data(), empty.size()), 0);
    ASSERT_EQ(WriteFileAtomic((folder / "Data/Localization/english/strings.txt").c_str(), strings.data(),
                              strings.size()),
              0);
    fs::path home = fs::temp_directory_path() / ("quendril-shell-" + std::to_string(getpid()));
    fs::remove_all(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    SetDesktopSizeOverride(1280, 1024);
    LoadMode = LoadFromDefinitions;

    ASSERT_EQ(InitApplication(), 0);
    EXPECT_TRUE(StartupComplete());
    EXPECT_EQ(GetWindowTitle(MainWindow), "Shell test");
    EXPECT_TRUE(AudioThreadHandle.Handle.joinable());

    Hooks.ShutdownGameplay = [] { return int32_t(-1); };
    // The last profiles image is written once the audio thread, its other writer, has stopped.
    static bool audioStoppedAtWrite = false;
    Hooks.WriteProfilesFile = [] {
        audioStoppedAtWrite = !AudioThreadHandle.Handle.joinable();
        return int32_t(0);
    };
    EXPECT_EQ(ShutdownApplication(), -1);
    EXPECT_FALSE(
        AudioThreadHandle.Handle.joinable()); // stopped although the sequence ended at its first step
    EXPECT_TRUE(audioStoppedAtWrite);
    EXPECT_TRUE(IsWindow(MainWindow)); // the later steps were skipped
    Hooks = {};
    ShutdownEngine();
    DestroyMainWindow();
    SetDesktopSizeOverride(0, 0);
    fs::remove_all(home);
}

} // namespace
