// The level in play: its data area, the player's copy of a level, start and leave, and the dispatch to the
// level's type.
#include "gameplay/level/game.h"

#include "content/ids.h"
#include "engine/content/button.h"
#include "engine/core/base.h"
#include "engine/core/memory.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "frontend/screens/story_map.h"
#include "frontend/shell/shell.h"
#include "gameplay/board/board.h"
#include "gameplay/board/scene_clicks.h"
#include "gameplay/board/scene_results.h"
#include "gameplay/board/spawn_picks.h"
#include "platform/system.h"
#include "platform/window.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

int32_t PlayState = PlayTransition;
Level* CurrentLevel = nullptr;
ResourceId CurrentBackgroundScene = NoId, CurrentAmbientSound = NoId, CurrentMusic = NoId;
uint32_t PendingMusicTimer = NoId;
uint32_t PendingMusicFade = 0;
int32_t ShownScore = 0, ScoreRollTick = 0, ShownLives = 0;
float ScoreRollSpeed = 10.0f;
int32_t PauseHidesBoard = 0;
uint32_t DynamicObjectCounter = 0;
uint32_t BoardRandomSeed = 0;
int32_t BoardCenterY = -14;
ResourceId BoardAnimationIds[BoardAnimationCount] = {};
LevelRunState LevelRun = {-1, -1, -1, 0, 0, 0, 1};
double NextWaveTime = 0, NextSparkleTime = 0;
uint32_t LevelGeneration = 0;
int32_t HelpFromKey = 0;
LevelTypeEntry LevelTypes[LevelTypeCount] = {};

LevelTypeEntry* RunningTypeEntry() {
    return LevelType >= 0 && LevelType < LevelTypeCount ? &LevelTypes[LevelType] : nullptr;
}

LevelTypeEntry& CurrentTypeEntry() {
    LevelTypeEntry* entry = RunningTypeEntry();
    return entry ? *entry : LevelTypes[LevelTypeStoryBoard];
}

void ResetLevelRun() {
    LevelRun = {-1, -1, -1, 0, 0, 0, 1};
    ++LevelGeneration;
}

// ---- Timers -------------------------------------------------------------------------------------------

uint32_t AddGameTimer(TimerCallback callback, float delay, uintptr_t word) {
    uint32_t id = AddTimerWithWord(callback, delay, word);
    if (Timer* timer = id == NoId ? nullptr : GetTimer(id)) timer->Flags |= TimerGameOwned;
    return id;
}

static uint32_t MarkRunTimer(uint32_t id) {
    if (Timer* timer = id == NoId ? nullptr : GetTimer(id)) timer->Flags |= TimerNamesRun;
    return id;
}

// The word holds the run's generation in its high half and the cell in its low half.
uint32_t AddCellTimer(TimerCallback callback, float delay, int32_t cell) {
    if (cell < 0) return NoId;
    return MarkRunTimer(AddGameTimer(callback, delay, (uintptr_t(LevelGeneration) << 32) | uint32_t(cell)));
}

uint32_t AddRunWordTimer(TimerCallback callback, float delay, uint32_t word) {
    return MarkRunTimer(AddTimerWithWord(callback, delay, (uintptr_t(LevelGeneration) << 32) | word));
}

int32_t TimerCell(uint32_t timer) {
    Timer* record = GetTimer(timer);
    if (!record || !CurrentLevel) return -1;
    uint64_t word = uint64_t(record->UserWord);
    if (uint32_t(word >> 32) != LevelGeneration) return -1;
    uint32_t cell = uint32_t(word);
    if (cell >= CurrentLevel->BlockCount ||
        int64_t(cell) >= int64_t(CurrentLevel->Width) * CurrentLevel->Height)
        return -1;
    return int32_t(cell);
}

// ---- Selecting the level ------------------------------------------------------------------------------

namespace {

// The name of the profile's saved board of the mode into text; false without a profile or room.
bool CopyName(int32_t mode, char* text, size_t size) {
    if (!CurrentProfile || !CurrentProfile->Name) return false;
    std::string name = SavedBoardName(CurrentProfile->Name, mode == GameModeClassic);
    if (name.size() >= size) return false;
    memcpy(text, name.c_str(), name.size() + 1);
    return true;
}

ResourceId CopyId(int32_t mode) {
    char name[300];
    return CopyName(mode, name, sizeof name) ? HashLevelName(name) : NoId;
}

int32_t& SavedFlag(int32_t mode) {
    return mode == GameModeClassic ? CurrentProfile->ClassicSaved : CurrentProfile->StorySaved;
}

// The highest of the three type bits wins; none leaves the type as it was.
void TakeLevelType(const Level* level) {
    if (level->Flags & LevelClassicBoard)
        LevelType = LevelTypeClassicBoard;
    else if (level->Flags & LevelHiddenObject)
        LevelType = LevelTypeHiddenScene;
    else if (level->Flags & LevelStoryBoard)
        LevelType = LevelTypeStoryBoard;
    LeftByPauseSaysFirstLine = CurrentTypeEntry().LeftByPauseSaysFirstLine;
}

// The time a saved story level was played before it was left: its clocks stand paused in the profile. A
// fresh start and the classic board, which keeps no clock that a resume reads, count none.
double PlayedTime(int32_t mode) {
    if (mode == GameModeClassic || CurrentProfile->StoryFresh) return 0;
    return CurrentProfile->PauseStartTime - CurrentProfile->LevelStartTime;
}

int32_t SpriteExists(ResourceId sprite) {
    return GetSprite(sprite) ? 1 : 0;
}

// The player as a message names them: the name they typed, else the internal name when it is plain text
// (a profile's internal name is mostly bytes of no meaning to them).
std::string PlayerName() {
    const char16_t* typed = CurrentProfile->DisplayName;
    if (typed && typed[0]) return Utf8FromUtf16(typed);
    for (const char* c = CurrentProfile->Name; c && *c; ++c)
        if (*c < ' ' || *c > '~') return "";
    return CurrentProfile->Name ? CurrentProfile->Name : "";
}

} // namespace

const char* CheckSavedLevel(const Level* level, int32_t mode, double playedTime) {
    if (LevelHasBoard(level->Flags)) {
        if (level->Width < 1 || level->Width > 32 || level->Height < 1 || level->Height > 32)
            return "its board is not 1 to 32 cells each way";
        if (level->BlockCount != uint32_t(level->Width * level->Height) || !level->Blocks)
            return "its cells do not fill its board";
        int32_t lastAttribute = mode == GameModeClassic ? 6 : 3;
        for (uint32_t i = 0; i < level->BlockCount; ++i) {
            const Block& block = level->Blocks[i];
            if (block.Stone < -1 || block.Stone > 21) return "a cell holds a stone that is no stone";
            if (block.Attribute < 0 || block.Attribute > lastAttribute)
                return "a cell holds an unknown attribute";
            if (block.Layer < 0 || block.Layer > 63 || block.Frame < 0 || block.Frame > 63)
                return "a cell's tile or frame is out of range";
        }
    }
    // A scene's things must name their list entries and items, and those hang under sprites of the content.
    if (!LevelHasBoard(level->Flags) && (level->Flags & LevelHiddenObject))
        if (const char* reason = CheckSceneContent(level, SpriteExists)) return reason;
    // Only the story boards run against a clock.
    bool timed =
        (level->Flags & (LevelStoryBoard | LevelHiddenObject | LevelClassicBoard)) == LevelStoryBoard;
    if (timed && !(std::isfinite(level->Time) && level->Time > 0)) return "its time limit is not a time";
    if (!std::isfinite(playedTime) || playedTime < 0) return "its time played is not a time";
    return nullptr;
}

const char* CheckSavedLevelStep(const Level* level, const Level* step, int32_t mode, int32_t storyLevel) {
    constexpr uint32_t TypeBits = LevelStoryBoard | LevelHiddenObject | LevelClassicBoard;
    if ((level->Flags & TypeBits) != (step->Flags & TypeBits))
        return "it is another type of level than its step";
    bool board = LevelHasBoard(level->Flags);
    if (board) {
        // What play never changes: the board's size and shape and the colours it deals.
        if (level->Width != step->Width || level->Height != step->Height ||
            level->BlockCount != step->BlockCount)
            return "its board is not the size of its step's";
        if (level->Stones != step->Stones) return "its colours are not its step's";
        if (!level->Blocks || !step->Blocks) return "its cells do not fill its board";
        int32_t item = mode == GameModeClassic ? -1 : ChapterItemStone(storyLevel);
        bool settled = false;
        for (uint32_t i = 0; i < level->BlockCount; ++i) {
            const Block& cell = level->Blocks[i];
            if ((cell.Flags & BlockPlayable) != (step->Blocks[i].Flags & BlockPlayable))
                return "its board is not the shape of its step's";
            int32_t stone = cell.Stone;
            bool colour = stone >= StoneBlue && stone <= StoneYellow;
            if (colour && !(level->Stones & (1u << stone)))
                return "a cell holds a colour its level does not deal";
            // The classic board deals colours only; the story board's black and bonus stones come from its
            // spawns, and a chapter item only in its own chapter.
            if (!colour && stone != StoneNone &&
                (mode == GameModeClassic || (stone > StoneHeart && stone != item)))
                return "a cell holds a stone its level does not give";
            if ((cell.Flags & (BlockEmpty | BlockMarked)) == (BlockEmpty | BlockMarked))
                return "a cell is both empty and marked";
            if ((cell.Flags & (BlockPlayable | BlockEmpty | BlockMarked)) == BlockPlayable &&
                stone != StoneNone)
                settled = true;
        }
        if (!settled) return "its board holds no stone to play";
    } else if (level->Flags & LevelHiddenObject) {
        if (level->ObjectCount != step->ObjectCount || level->SlotCount != step->SlotCount ||
            (level->ObjectCount && (!level->Objects || !step->Objects)))
            return "its things are not its step's";
        for (uint32_t i = 0; i < level->ObjectCount; ++i) {
            const Object& thing = level->Objects[i];
            if (thing.ImageID != step->Objects[i].ImageID) return "its things are not its step's";
            // On the 1024 x 768 picture, whichever corner or centre it is placed from.
            if (!std::isfinite(thing.x) || !std::isfinite(thing.y) || std::fabs(thing.x) > 1024 ||
                std::fabs(thing.y) > 768)
                return "a thing to find lies off its picture";
        }
        for (uint32_t i = 0; i < level->SlotCount && level->Slots && step->Slots; ++i)
            if (level->Slots[i].ItemCount != step->Slots[i].ItemCount) return "its list is not its step's";
    }
    return nullptr;
}

int32_t SelectLevel(int32_t mode) {
    char copyName[300];
    if (!CopyName(mode, copyName, sizeof copyName)) return -1;
    ResourceId copyId = HashLevelName(copyName);
    if (copyId == NoId) return -1;
    int32_t number = mode == GameModeClassic ? CurrentProfile->ClassicLevel : CurrentProfile->StoryLevel;
    char templateName[32];
    snprintf(templateName, sizeof templateName, mode == GameModeClassic ? "CLASSIC_LEVEL_%02d" : "LEVEL_%02d",
             int(number));
    const Level* source = GetLevel(HashLevelName(templateName));
    Level* copy = GetLevel(copyId);
    if (copy) {
        // A saved copy must be a copy of its step's level, and one that can be played.
        const char* reason = source ? CheckSavedLevelStep(copy, source, mode, number) : nullptr;
        if (!reason) reason = CheckSavedLevel(copy, mode, PlayedTime(mode));
        if (reason) {
            // The player's file still holds the copy as it was saved; a copy of it is kept before the next
            // save writes the fresh start over it.
            bool kept = ProfilesPath && CopyFileAside(ProfilesPath) == 0;
            fprintf(stderr,
                    "quendril: the saved %s %s of %s at %s %d cannot be played (%s); it starts afresh%s%s\n",
                    mode == GameModeClassic ? "classic" : "story",
                    LevelHasBoard(copy->Flags) ? "board" : "scene", PlayerName().c_str(),
                    mode == GameModeClassic ? "classic level" : "story step", int(number), reason,
                    kept ? ", and the players' file as it was is kept as " : "",
                    kept ? (std::string(ProfilesPath) + ".bad").c_str() : "");
            if (CurrentLevel == copy) CurrentLevel = nullptr;
            DestroyLevel(copyId);
            SavedFlag(mode) = 0;
            copy = nullptr;
        }
    }
    if (!copy) {
        if (!source) {
            fprintf(stderr, "quendril: the level %s is missing; %s stays where it was\n", templateName,
                    PlayerName().c_str());
            return -1;
        }
        Level record = *source;
        record.Name = copyName;
        if (CreateLevel(&record) == NoId) return -1;
        copy = GetLevel(copyId);
        if (!copy) return -1;
        SavedFlag(mode) = 1;
        // A copy just made is dealt afresh, whatever an older profile says: resumed, it would play the
        // template's undealt cells.
        (mode == GameModeClassic ? CurrentProfile->ClassicFresh : CurrentProfile->StoryFresh) = 1;
    }
    CurrentLevel = copy;
    TakeLevelType(copy);
    return 0;
}

int32_t DeleteLevelSave(int32_t mode) {
    if (!CurrentProfile) return -1;
    SavedFlag(mode) = 0;
    ResourceId id = NoId;
    if (CurrentLevel) {
        id = CurrentLevel->Id;
        CurrentLevel = nullptr;
    } else {
        id = CopyId(mode);
    }
    if (id == NoId || !GetLevel(id)) return 0;
    return DestroyLevel(id) < 0 ? -1 : 0;
}

// ---- Start and leave ----------------------------------------------------------------------------------

namespace {

// A start that found no level goes back to the screen that called: the map with its buttons, or the menu.
int32_t RefuseStart(int32_t mode) {
    if (mode == GameModeClassic)
        EnterMainMenu();
    else
        ReturnToStoryMap(0);
    return -1;
}

void BindContinue() {
    if (int (*handler)() = CurrentTypeEntry().ResultsContinue)
        SetButtonHandler(ContentId::ResultsContinueButton, handler);
}

} // namespace

int32_t SetHelpPagesForLevel() {
    const HelpPageRange& help = CurrentTypeEntry().Help;
    HelpPage = help.Opening, HelpFirstPage = help.First, HelpLastPage = help.Last;
    return 0;
}

int32_t StartGame(int32_t mode) {
    // The level is chosen first: a start without one leaves the front end as it was.
    if (SelectLevel(mode) != 0) return RefuseStart(mode);
    GameMode = mode;
    BindContinue();
    AppScreen = ScreenGame;
    PlayState = PlayTransition;
    ResetLevelRun();
    ShowSprite(ContentId::GameRoot, 1);
    StopEmiter(ContentId::CursorTrail);
    ShowEmiter(ContentId::CursorTrail, 0);
    ShowBackgroundScene(CurrentLevel->Background, CurrentLevel->Mask);
    StartAmbient(CurrentLevel->Ambient, 0);
    SetHelpPagesForLevel();
    if (CurrentTypeEntry().Start) CurrentTypeEntry().Start();
    return 0;
}

int32_t StartGameUnderSpeech() {
    if (SelectLevel(0) != 0) return RefuseStart(0);
    GameMode = GameModeStory;
    BindContinue();
    ResetLevelRun();
    ShowSprite(ContentId::GameRoot, 1);
    StopEmiter(ContentId::CursorTrail);
    ShowEmiter(ContentId::CursorTrail, 0);
    ShowBackgroundScene(CurrentLevel->Background, CurrentLevel->Mask);
    StartMusicDelayed(CurrentLevel->Music, 1, 0.0f);
    StartAmbient(CurrentLevel->Ambient, 1);
    SetHelpPagesForLevel();
    if (LevelTypes[1].StartUnderSpeech) LevelTypes[1].StartUnderSpeech();
    return 0;
}

int32_t BeginGameAfterSpeech() {
    // The preparation found no level: the refusal took the player back to the map, whose input the end of
    // the opening has just switched off.
    if (!CurrentLevel) {
        MapState = MapTakesInput;
        return -1;
    }
    AppScreen = ScreenGame;
    PlayState = PlayTransition;
    if (LevelTypes[1].BeginAfterSpeech) LevelTypes[1].BeginAfterSpeech();
    return 0;
}

int32_t LeaveGame() {
    StopMusic();
    StopAmbient();
    AddTimer(CompleteLeaveGame, 0.75f);
    PlayState = PlayTransition;
    ResetLevelRun();
    if (CurrentTypeEntry().Leave) CurrentTypeEntry().Leave();
    return 0;
}

int32_t CompleteLeaveGame(uint32_t) {
    HideBackgroundScene();
    ShowSprite(ContentId::GameRoot, 0);
    FreeLevelObjects();
    CurrentLevel = nullptr;
    GameMode = -1;
    LevelType = LevelTypeNone;
    StartEmiter(ContentId::CursorTrail);
    ShowEmiter(ContentId::CursorTrail, 1);
    return 0;
}

int32_t FreeLevelObjects() {
    return CurrentLevel ? ReleaseLevelObjects(CurrentLevel) : 0;
}

int32_t RestartLevel() {
    return CurrentTypeEntry().Restart ? CurrentTypeEntry().Restart() : 0;
}

// ---- Dispatch -----------------------------------------------------------------------------------------

int32_t UpdateGame() {
    LevelTypeEntry* entry = RunningTypeEntry();
    return entry && entry->Update ? entry->Update() : 0;
}

namespace {

// The buttons Enter and Escape press, the first that takes input, after the level type's own.
constexpr ResourceId EnterButtons[] = {ContentId::TipOkButton,          ContentId::RestartYesButton,
                                       ContentId::OptionsOkButton,      ContentId::HelpCloseButton,
                                       ContentId::LeaveGameYesButton,   ContentId::FailedRetryButton,
                                       ContentId::ResultsContinueButton};
constexpr ResourceId EscapeButtons[] = {
    ContentId::InGameMenuButton,  ContentId::TipOkButton,       ContentId::PauseResumeButton,
    ContentId::RestartNoButton,   ContentId::OptionsBackButton, ContentId::HelpCloseButton,
    ContentId::LeaveGameNoButton, ContentId::FailedQuitButton,  ContentId::ResultsContinueButton};

bool TakesInput(ResourceId button) {
    int64_t flags = GetButtonFlags(button);
    return flags >= 0 && (flags & ButtonTakesInput);
}

template <size_t N> int32_t PressFirstTakingInput(const ResourceId (&buttons)[N]) {
    ResourceId own = CurrentTypeEntry().KeyButton;
    if (own != NoId && TakesInput(own)) return CallButtonHandler(own);
    for (ResourceId button : buttons)
        if (TakesInput(button)) return CallButtonHandler(button);
    return 0;
}

} // namespace

int32_t HandleGameKey(uint32_t key, int32_t released) {
    LevelTypeEntry* entry = RunningTypeEntry();
    if (!entry) return 0;
    if (PlayState != PlayTransition && !released) {
        if (key == VK_RETURN) return PressFirstTakingInput(EnterButtons);
        if (key == VK_ESCAPE) return PressFirstTakingInput(EscapeButtons);
        if (key == VK_F1 && PlayState == PlayPlaying) {
            SetButtonFlags(ContentId::InGameMenuButton, ButtonShown);
            PauseGame(1);
            CallButtonHandler(ContentId::PauseHelpButton);
            HelpFromKey = 1;
            return 0;
        }
    }
    return entry->HandleKey ? entry->HandleKey(key, released) : 0;
}

// ---- Start-up and shut-down ---------------------------------------------------------------------------

const char AnimationNames[] =
#define ROTATE(stone)                                                                                        \
    "ANM_ROTATELEFT_" stone "\0ANM_ROTATERIGHT_" stone "\0ANM_ROTATEUP_" stone "\0ANM_ROTATEDOWN_" stone "\0"
    ROTATE("BLUE") ROTATE("CYAN") ROTATE("GRAY") ROTATE("GREEN") ROTATE("MAGENTA") ROTATE("RED")
        ROTATE("YELLOW") ROTATE("BLACK") ROTATE("HAMMER") ROTATE("BOLT") ROTATE("BOMB") ROTATE("COLOR")
            ROTATE("SHUFFLE") ROTATE("FIRE") ROTATE("SWAP") ROTATE("HEART")
#undef ROTATE
#define DIRS(prefix, suffix)                                                                                 \
    prefix "LEFT" suffix "\0" prefix "RIGHT" suffix "\0" prefix "UP" suffix "\0" prefix "DOWN" suffix "\0"
#define COLOURS(prefix)                                                                                      \
    prefix "BLUE\0" prefix "CYAN\0" prefix "GRAY\0" prefix "GREEN\0" prefix "MAGENTA\0" prefix               \
           "RED\0" prefix "YELLOW\0" prefix "BLACK\0"
                DIRS("ANM_MOVE", "") DIRS("ANM_MOVE", "_RETURN_UP") DIRS("ANM_MOVE", "_RETURN_DOWN")
                    COLOURS("ANM_SHUFFLE1_") COLOURS("ANM_SHUFFLE2_") DIRS("ANM_MOVE_ATTRIB_", "")
                        DIRS("ANM_MOVE_ATTRIB_", "_RETURN_UP") DIRS("ANM_MOVE_ATTRIB_", "_RETURN_DOWN")
#undef COLOURS
#undef DIRS
    ;

int32_t InitAnimationNames() {
    int64_t counter = 0;
    QueryPerformanceCounter(&counter);
    BoardRandomSeed = uint32_t(uint64_t(counter));
    const char* name = AnimationNames;
    for (uint32_t i = 0; i < BoardAnimationCount; ++i) {
        if (!*name) return -1;
        BoardAnimationIds[i] = HashName(name);
        if (BoardAnimationIds[i] == NoId) return -1;
        while (*name) ++name;
        ++name;
    }
    return 0;
}

int32_t ShutdownGameplay() {
    return 0;
}

uint32_t AddRunTimer(TimerCallback callback, float delay) {
    return MarkRunTimer(AddTimerWithWord(callback, delay, uintptr_t(LevelGeneration)));
}
bool RunIsGone(uint32_t timer) {
    return uint32_t(TimerWord(timer)) != LevelGeneration || !CurrentLevel;
}

void MenuButtonTakesInput(bool input) {
    SetButtonFlags(ContentId::InGameMenuButton, input ? ButtonShown | ButtonTakesInput : ButtonShown);
}
