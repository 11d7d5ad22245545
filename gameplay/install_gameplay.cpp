// The gameplay's entries into the front end, filled in one place so that the program and the tests that
// want the real game install the same ones.
#include "gameplay/gameplay.h"

#include "content/ids.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/boot.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "frontend/shell/shell.h"
#include "gameplay/classic/classic.h"
#include "gameplay/game_buttons.h"
#include "gameplay/hints/hints.h"
#include "gameplay/level/game.h"
#include "gameplay/scene/scene.h"
#include "gameplay/story/level_end.h"
#include "gameplay/story/story.h"

namespace {

// Connects the front end to the game by filling tables of function pointers, so the screens can
// start, update and leave a level through those pointers. InstallGameplay does all of it with
// plain assignments, so running it again leaves the same result. The buttons are matched by id
// against a constant table, and the level types are copied into the table that the dispatch in
// game.cpp reads.
struct GameHandler {
    ResourceId Button;
    int (*Handler)();
};
// ResultsContinueButton has no row because its handler depends on the level type: BindContinue
// sets it at each start.
const GameHandler GameHandlers[] = {
    {ContentId::InGameMenuButton, OnGameMenu},
    {ContentId::PauseResumeButton, OnPauseResume},
    {ContentId::PauseRestartButton, OnPauseRestart},
    {ContentId::PauseOptionsButton, OnPauseOptions},
    {ContentId::PauseHelpButton, OpenHelp},
    {ContentId::PauseMainMenuButton, OnPauseMainMenu},
    {ContentId::RestartYesButton, OnRestartYes},
    {ContentId::RestartNoButton, OnRestartNo},
    {ContentId::RestartRefusedOkButton, OnRestartRefusedOk},
    {ContentId::LeaveGameYesButton, OnLeaveGameYes},
    {ContentId::LeaveGameNoButton, OnLeaveGameNo},
    {ContentId::HelpCloseButton, OnHelpClose},
    {ContentId::HelpPreviousButton, OnHelpPrevious},
    {ContentId::HelpNextButton, OnHelpNext},
    {ContentId::HelpTipsBox, OnHelpShowTips},
    {ContentId::ToolHammerButton, OnToolHammer},
    {ContentId::ToolSwapButton, OnToolSwap},
    {ContentId::ToolBombButton, OnToolBomb},
    {ContentId::ToolFireButton, OnToolFire},
    {ContentId::ToolBoltButton, OnToolBolt},
    {ContentId::ToolShuffleButton, OnToolShuffle},
    {ContentId::ToolColourButton, OnToolColor},
    {ContentId::HintButton, OnHintButton},
    {ContentId::FailedRetryButton, OnLevelFailedRetry},
    {ContentId::FailedQuitButton, OnLevelFailedQuit},
    {ContentId::ClassicFinishedOkButton, OnClassicFinishedOk},
    {ContentId::TipOkButton, OnTipOk},
    {ContentId::TipShowTipsBox, OnTipShowTips},
};

} // namespace

void InstallGameplay() {
    GameEntries.StartGame = StartGame;
    GameEntries.StartGameUnderSpeech = StartGameUnderSpeech;
    GameEntries.BeginGameAfterSpeech = BeginGameAfterSpeech;
    GameEntries.LeaveGame = LeaveGame;
    GameEntries.DeleteLevelSave = DeleteLevelSave;
    GameEntries.UpdateGame = UpdateGame;
    GameEntries.HandleGameKey = HandleGameKey;
    GameEntries.InsertStoryHighScore = InsertStoryHighScore;
    GameEntries.ShowPausePanel = ShowPausePanel;
    Screens[ScreenGame] = {HandleGameKey, UpdateGame};
    // Both conditions count: a level being started already has ScreenGame, but its PlayState is
    // still PlayTransition, so this gives 0.
    Hooks.InPlay = [] { return int32_t(AppScreen == ScreenGame && PlayState == PlayPlaying); };
    Hooks.PauseGame = PauseGame;
    Hooks.HandleGameKey = HandleGameKey;
    // Reads the variable at each call; a value stored here would stay at the music of install
    // time.
    Hooks.CurrentMusic = [] { return CurrentMusic; };
    Hooks.ShutdownGameplay = ShutdownGameplay;
    BootHooks.InitAnimationNames = InitAnimationNames;
    // A binding whose button has no row keeps the handler it had, and a row whose button has no
    // binding does nothing. The order of the rows does not matter while each button appears once.
    for (ButtonBinding& binding : GameBindings)
        for (const GameHandler& handler : GameHandlers)
            if (binding.Button == handler.Button) binding.Handler = handler.Handler;
    // Until these rows are filled their callbacks are null, and StartGame would show a level
    // without running its Start. The story row also serves as CurrentTypeEntry's fallback when
    // LevelType is out of range.
    LevelTypes[LevelTypeStoryBoard] = StoryBoardType;
    LevelTypes[LevelTypeHiddenScene] = HiddenObjectType;
    LevelTypes[LevelTypeClassicBoard] = ClassicBoardType;
    InsertClassicTotal = InsertClassicHighScore;
}
