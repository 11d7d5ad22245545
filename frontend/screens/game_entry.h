// The one small table through which the screens reach a level: start it, leave it, its key and update
// handlers, and the few game operations the story map calls. The program fills it at start-up with the
// gameplay's functions, a test with a stand-in; a null entry does nothing. The game state the screens read
// lives here too, written by the gameplay.
#pragma once

#include <cstdint>

struct GameEntryTable {
    int32_t (*StartGame)(int32_t mode); // GameModeStory or GameModeClassic
    int32_t (*StartGameUnderSpeech)();  // a story start prepared behind a narrator speech
    int32_t (*BeginGameAfterSpeech)();  // input goes to that level
    int32_t (*LeaveGame)();
    int32_t (*DeleteLevelSave)(int32_t mode); // the progression whose saved level goes: 0 story, 1 classic
    int32_t (*InsertStoryHighScore)();        // non-zero when the story total placed in its list
    int32_t (*UpdateGame)();                  // the game's per-frame step
    int32_t (*HandleGameKey)(uint32_t key, int32_t released);
    int32_t (*ShowPausePanel)(); // the pause panel with what the level's type offers on it
};
extern GameEntryTable GameEntries;

// The progression of the level in play or last played.
extern int32_t GameMode;
constexpr int32_t GameModeStory = 0, GameModeClassic = 1;
// The type of the level in play or just left; LevelTypeNone once a leave has completed.
extern int32_t LevelType;
constexpr int32_t LevelTypeStoryBoard = 0, LevelTypeHiddenScene = 1, LevelTypeClassicBoard = 2,
                  LevelTypeNone = -1;
// Left through the pause panel, the level in play or just left has the narrator say his first line for it
// every time, his turns starting over, rather than his next one. Written with LevelType from its entry.
extern bool LeftByPauseSaysFirstLine;
// The percentage of a won story board's time that was left, rounded.
extern int32_t LastLevelResult;
