// The level in play: its data area, choosing the player's copy of a level, start and leave, the chapter
// scenes with their music and ambience, the HUD's shared labels, pausing and resuming what the game owns,
// removing what it made at run time, and the dispatch of the step, the keys, pause, resume and restart to
// the level's type.
#pragma once

#include "engine/content/level.h"
#include "engine/core/base.h"
#include "engine/timer/timer.h"

#include <cstdint>

// ---- The data area ------------------------------------------------------------------------------------

// 0 transition (no input), 1 over or paused, 2 playing.
extern int32_t PlayState;
constexpr int32_t PlayTransition = 0, PlayPaused = 1, PlayPlaying = 2;
// The Level being played: always the player's named copy, never a template; null outside a level.
extern Level* CurrentLevel;
extern ResourceId CurrentBackgroundScene, CurrentAmbientSound, CurrentMusic;
extern uint32_t PendingMusicTimer;
extern uint32_t PendingMusicFade;
extern int32_t ShownScore, ScoreRollTick, ShownLives;
extern float ScoreRollSpeed;
extern int32_t PauseHidesBoard;
extern uint32_t DynamicObjectCounter;
extern uint32_t BoardRandomSeed;
// The board's centre row in the game root: 10 while a classic board is shown, -14 otherwise.
extern int32_t BoardCenterY;
constexpr uint32_t BoardAnimationCount = 104;
extern ResourceId BoardAnimationIds[BoardAnimationCount];
// The names behind BoardAnimationIds, NUL-separated and ended by an empty name; their order is the index
// scheme of both boards.
extern const char AnimationNames[];
// The board's animations by kind of move, each kind a run of the table: a stone's turn towards a direction
// (four per stone, StoneBlue to StoneHeart), the move one cell towards it, the move there and back of a
// refused swap (the stone that goes up over the other and the one that goes under), the shuffle's two halves
// by colour (the old stone out, the new one in), and the same three moves for the attribute layer.
inline ResourceId StoneTurnAnimation(int32_t stone, int32_t dir) {
    return BoardAnimationIds[4 * stone + dir];
}
inline ResourceId MoveAnimation(int32_t dir) {
    return BoardAnimationIds[64 + dir];
}
inline ResourceId MoveReturnUpAnimation(int32_t dir) {
    return BoardAnimationIds[68 + dir];
}
inline ResourceId MoveReturnDownAnimation(int32_t dir) {
    return BoardAnimationIds[72 + dir];
}
inline ResourceId ShuffleOutAnimation(int32_t colour) {
    return BoardAnimationIds[76 + colour];
}
inline ResourceId ShuffleInAnimation(int32_t colour) {
    return BoardAnimationIds[84 + colour];
}
inline ResourceId AttributeMoveAnimation(int32_t dir) {
    return BoardAnimationIds[92 + dir];
}
inline ResourceId AttributeMoveReturnUpAnimation(int32_t dir) {
    return BoardAnimationIds[96 + dir];
}
inline ResourceId AttributeMoveReturnDownAnimation(int32_t dir) {
    return BoardAnimationIds[100 + dir];
}

// What a level run keeps between frames that no timer may leave behind: cells are indexes, -1 for none.
// Reset at every start, saved-level resume and leave, which also raises the generation that cell timers
// carry, so a timer of a run that is gone does nothing.
struct LevelRunState {
    int32_t PendingSpawnCell, PendingAttributeCell;
    int32_t SelectedCell, SelectionShown;
    int32_t IdleHintShown, ToolLoopPlaying;
    int32_t InputMode; // 1 plain play; the tools choose the others
};
extern LevelRunState LevelRun;
// When the next wave and sparkle run over the board in play, either board's: clock values its start and
// resume set.
extern double NextWaveTime, NextSparkleTime;
extern uint32_t LevelGeneration;
// A level type's own timers run through a pause, but not past the level run they belong to: the timer's
// word carries the run's generation, and RunIsGone is true once that run (or any level) is gone. The timers
// that name a run this way carry TimerNamesRun.
uint32_t AddRunTimer(TimerCallback callback, float delay);
bool RunIsGone(uint32_t timer);
// The in-game menu button shown and taking input, or shown without input, in its Normal look.
void MenuButtonTakesInput(bool input);
// 1 while the help pages were opened by F1 during play, so that Close resumes the game.
extern int32_t HelpFromKey;
void ResetLevelRun();

// Ownership bits the game sets on engine objects (the engine reads none of them).
constexpr uint32_t SpriteGameOwned = 1u << 2, SpriteRunTime = 1u << 3, SpritePausedByGame = 1u << 4;
constexpr uint32_t ImageRunTime = 1u << 2;
constexpr uint32_t AnimationRunTime = 1u << 2;

// ---- The level types ----------------------------------------------------------------------------------

// The help's pages of a level type: the page F1 and the pause panel's Help open, and the range Previous and
// Next keep to.
struct HelpPageRange {
    int32_t Opening, First, Last;
};

// What each level type does at the shared points of a level's life, and what the shared code asks of it; a
// null entry does nothing. Indexed by LevelType: 0 story board, 1 hidden-object scene, 2 classic board.
struct LevelTypeEntry {
    int32_t (*Start)() = nullptr;
    int32_t (*StartUnderSpeech)() = nullptr;
    int32_t (*BeginAfterSpeech)() = nullptr;
    int32_t (*Leave)() = nullptr;
    int32_t (*Update)() = nullptr;
    int32_t (*HandleKey)(uint32_t key, int32_t released) = nullptr; // after the panel keys every type shares
    int32_t (*Pause)(int32_t hideBoard) = nullptr;
    int32_t (*Resume)(int32_t wasHidden) = nullptr;
    int32_t (*Restart)() = nullptr;
    HelpPageRange Help = {};
    // A panel button of the type's own that Enter and Escape press before the shared ones; NoId for none.
    ResourceId KeyButton = NoId;
    // The results panel's Continue, which each start binds.
    int (*ResultsContinue)() = nullptr;
    // What the story score crossing a 100000 line gives; null adds the life without a show.
    int32_t (*ScoreLife)() = nullptr;
    // The combo banners are spoken as well as shown.
    bool SpeaksCombos = false;
    // The pause panel's Restart is active (Restart itself restarts any type that has one).
    bool RestartsFromPause = false;
    // Left through the pause panel, the narrator says his first line for it every time and starts his turns
    // over (LeftByPauseSaysFirstLine).
    bool LeftByPauseSaysFirstLine = false;
};
constexpr int32_t LevelTypeCount = 3;
extern LevelTypeEntry LevelTypes[LevelTypeCount];
// The entry of the level in play; the story board's for a type that is none of the three.
LevelTypeEntry& CurrentTypeEntry();
// The entry of the level in play, or null when no level is running: the last one has been left (LevelType is
// LevelTypeNone) or its type is none of the three.
LevelTypeEntry* RunningTypeEntry();

// ---- Timers -------------------------------------------------------------------------------------------

// A game timer: paused and resumed with the game and cancelled when the level's run-time objects go.
uint32_t AddGameTimer(TimerCallback callback, float delay, uintptr_t word = 0);
// A game timer that names a board cell of this run. NoId on failure.
uint32_t AddCellTimer(TimerCallback callback, float delay, int32_t cell);
// The cell a cell timer names, or -1 when its run is gone or the cell is off the current board.
int32_t TimerCell(uint32_t timer);
// A timer, not a game timer, whose word holds this run's generation in its high half and the given word in its
// low half. NoId on failure.
uint32_t AddRunWordTimer(TimerCallback callback, float delay, uint32_t word);

// ---- Start and leave ----------------------------------------------------------------------------------

int32_t StartGame(int32_t mode);
// The help's pages for the level type in play, from its own first page: set at each start and each time
// the help is opened, so a page read in another level's help never carries over.
int32_t SetHelpPagesForLevel();
int32_t StartGameUnderSpeech();
int32_t BeginGameAfterSpeech();
int32_t LeaveGame();
int32_t CompleteLeaveGame(uint32_t timer);
int32_t FreeLevelObjects();
// The player's copy of the level of the progression (0 story, 1 classic), made from its template when
// there is none or when the saved copy fails its check. 0, or -1 (the template missing, no profile).
int32_t SelectLevel(int32_t mode);
// Destroys the player's copy of the progression's level and clears its saved flag. 0, or -1.
int32_t DeleteLevelSave(int32_t mode);
// The reason a saved copy cannot be played, or null for a good one.
const char* CheckSavedLevel(const Level* level, int32_t mode, double playedTime);
// The reason a saved copy is not a copy of its step's level (the mode's level of the story step or classic
// level number): another type; a board of another size, shape or colours, a stone its level never gives (a
// chapter item outside its chapter, anything but a colour on the classic board), a colour outside its
// colours, a cell both empty and marked, or no stone to play at all; a scene with other things or list
// entries, or a thing off its picture. Null when it fits.
const char* CheckSavedLevelStep(const Level* level, const Level* step, int32_t mode, int32_t storyLevel);

// ---- Scenes, music, ambience --------------------------------------------------------------------------

int32_t ShowBackgroundScene(ResourceId scene, uint32_t variant);
int32_t HideBackgroundScene();
int32_t ChangeBackgroundScene(ResourceId scene, uint32_t variant);
int32_t StartMusicDelayed(ResourceId sound, uint32_t fade, float delay);
int32_t StopMusic();
int32_t StartAmbient(ResourceId sound, uint32_t fade);
int32_t StopAmbient();
// The music a delayed start waits for: the story board starts it this long after the level appears.
constexpr float LevelMusicDelay = 7.0f;

// ---- Labels -------------------------------------------------------------------------------------------

int32_t ShowLevelNumber();
int32_t UpdateLives(int32_t reset);
int32_t UpdateScore(int32_t reset);
// The level-number text of a progression at a step, into text (at least 16 units).
void FormatLevelNumber(int32_t mode, int32_t step, char16_t* text);

// ---- Run-time objects, pause and resume ---------------------------------------------------------------

const char* MakeDynamicObjectName();
int32_t RemoveRunTimeObjects();
int32_t PauseGame(int32_t hideBoard);
int32_t ResumeGame();
int32_t RestartLevel();

// ---- Dispatch -----------------------------------------------------------------------------------------

int32_t UpdateGame();
int32_t HandleGameKey(uint32_t key, int32_t released);
int32_t InitAnimationNames();
int32_t ShutdownGameplay();
