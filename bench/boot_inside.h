// For the benchmarks that run the real program's boot in a copy of themselves: the program in this process,
// windowed at 1024 x 768 with the settings in a folder beside it, booted on a stepped clock of 1/64 s up to
// the main menu, the intro skipped as soon as it starts.
#pragma once

#include "engine/timer/clock.h"
#include "frontend/program/install_rooms.h"
#include "frontend/screens/boot.h"
#include "frontend/shell/main_window.h"
#include "frontend/shell/shell.h"
#include "platform/system.h"
#include "platform/window.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

inline std::atomic<int64_t> BenchCounter{int64_t(1000000000)};
inline int64_t BenchClock() {
    return BenchCounter.load();
}

// One main-loop step, the clock 1/64 s further; its result.
inline int BenchStep() {
    BenchCounter += 1000000000 / 64;
    return StepMainLoop();
}

// Starts the program and boots it to the main menu; 0, or -1 when it did not get there.
inline int BootIntoMenu() {
    std::filesystem::path folder = GetModuleFolder();
    std::filesystem::create_directories(folder / "home/QORVEX");
    std::ofstream(folder / "home/QORVEX/config.ini") << "[Settings]\nWindowed=1\nWidth=1024\nHeight=768\n";
    setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);
    SetTimeSource(BenchClock, 1000000000);
    InstallRooms();
    LoadMode = LoadFromPackages;
    if (InitApplication() != 0) return -1;
    ReadClock(&FrameTime);
    EnterCriticalSection(&EngineLock);
    StartBoot();
    LeaveCriticalSection(&EngineLock);
    bool skipped = false;
    for (int step = 0; step < 64 * 30 && AppScreen != ScreenMainMenu; ++step) {
        if (BenchStep() != 0) return -1;
        if (AppScreen == ScreenIntro && !skipped) {
            PostMessage(MainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
            skipped = true;
        }
    }
    return AppScreen == ScreenMainMenu ? 0 : -1;
}
