// The story flows' fixture: the program from its menu with a first profile, onto the map and into the story
// board of a step with both seeds set, with the scripted player at hand.
#pragma once

#include "scripted_player.h"

#include "frontend/screens/game_entry.h"

namespace menu_flow {

struct StoryBoardFlow : MenuFlow {
    ScriptedPlayer Player;
    // The new profile is shown the tutorial tips.
    bool Tips = false;

    // A level the test before left in play must not steer this one.
    void EnterBoot() override {
        PlayState = PlayTransition;
        CurrentLevel = nullptr;
        GameMode = -1;
        LevelType = LevelTypeNone;
        MenuFlow::EnterBoot();
    }

    void ToTheMap(int32_t lives = 2, int32_t step = 1) {
        WaitForMenu();
        CreateFirstProfile(u"Ann", Tips);
        CurrentProfile->StoryLevel = step;
        CurrentProfile->Lives = lives;
        Click(ContentId::StoryButton);
        StepFor(3.0);
        ASSERT_EQ(AppScreen, ScreenStoryMap);
    }
    // Play on the map, with both seeds set, until the start sequence has handed over.
    void IntoTheBoard(int32_t lives = 2, int32_t step = 1) {
        ToTheMap(lives, step);
        BoardRandomSeed = 20261224;
        RandomSeed = 4242;
        Click(ContentId::MapPlayButton);
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        ASSERT_EQ(AppScreen, ScreenGame);
        ASSERT_EQ(PlayState, PlayPlaying);
        ASSERT_NE(CurrentLevel, nullptr);
    }
    // The program closed and started again in the same home: the profiles file is all that carries over.
    // whileClosed runs between the two, with no program to write the player's files.
    void RestartProgram(void (*whileClosed)(StoryBoardFlow&) = nullptr) {
        ShutdownApplication();
        if (whileClosed) whileClosed(*this);
        QuitRequested = 0;
        AppScreen = 0;
        MenuInputState = 0;
        CurrentProfileId = NoId;
        for (ResourceId& slot : ProfileSlots) slot = NoId;
        InstallRooms();
        ASSERT_EQ(InitApplication(), 0);
        EnterBoot();
    }
};

} // namespace menu_flow
