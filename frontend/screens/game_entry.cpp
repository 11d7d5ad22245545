// The table of the game's entry points and the game state the screens read.
#include "frontend/screens/game_entry.h"

GameEntryTable GameEntries = {};
int32_t GameMode = GameModeStory;
int32_t LevelType = LevelTypeStoryBoard;
bool LeftByPauseSaysFirstLine = false;
int32_t LastLevelResult = 0;
