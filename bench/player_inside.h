// For the benchmarks that boot the real program in a copy of themselves (boot_inside.h): from the main menu,
// a new player named Ann at a story step, on the story map.
#pragma once

#include "bench/boot_inside.h"
#include "content/ids.h"
#include "engine/content/button.h"
#include "frontend/profiles/profiles.h"

#include <string>

inline void BenchStepFor(double seconds) {
    for (int i = 0; i < int(seconds * 64); ++i) BenchStep();
}

// Play, the name typed and confirmed, Story: 0 on the map with the player at the step, -1 when no player was
// made. showTips 0 or 1 sets the player's tips option; -1 leaves it as a new player has it.
inline int NewPlayerOnTheMap(int32_t storyLevel, int32_t showTips = -1) {
    CallButtonHandler(ContentId::PlayButton);
    BenchStepFor(0.8);
    for (char16_t c : std::u16string(u"Ann")) {
        PostMessage(MainWindow, WM_CHAR, c, 0);
        BenchStep();
    }
    CallButtonHandler(ContentId::NameEntryOkButton);
    BenchStepFor(0.8);
    if (!CurrentProfile) return -1;
    CurrentProfile->StoryLevel = storyLevel;
    if (showTips >= 0) CurrentProfile->ShowTips = showTips;
    CallButtonHandler(ContentId::StoryButton);
    BenchStepFor(3.0);
    return 0;
}
