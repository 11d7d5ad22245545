// The saved-game flows' fixture: the program from its menu with drawing off, a player who enters the story's
// level (a board or a scene) or the classic board from the menu, plays it a little, leaves it through the
// pause panel or by closing the window, and plays one to its end; the program closed and started again over
// a profiles file the test chooses.
#pragma once

#include "scene_clicker.h"
#include "story_board_flow.h"

#include "engine/core/record_header.h"
#include "frontend/screens/story_map.h"
#include "gameplay/board/scene_clicks.h"
#include "gameplay/level/game.h"
#include "gameplay/scene/scene.h"

#include <cmath>
#include <fstream>

namespace menu_flow {

// The three kinds of saved level.
enum class SavedKind { StoryBoard, Scene, ClassicBoard };

inline const char* KindName(SavedKind kind) {
    return kind == SavedKind::StoryBoard ? "story board"
           : kind == SavedKind::Scene    ? "scene"
                                         : "classic board";
}

// The records of a profiles file, in order: where each begins and ends and its type.
struct RecordPlace {
    size_t At = 0, End = 0;
    uint16_t Type = 0;
};
inline std::vector<RecordPlace> FileRecords(const std::string& file) {
    std::vector<RecordPlace> records;
    for (size_t at = ProfilesHeaderSize; at + RecordHeaderSize <= file.size();) {
        RecordHeader header;
        GetRecordHeader(reinterpret_cast<const uint8_t*>(file.data() + at), &header);
        size_t end = at + RecordHeaderSize + ((size_t(header.StoredSize) + 3) & ~size_t(3));
        if (end > file.size()) break;
        records.push_back({at, end, header.Type});
        at = end;
    }
    return records;
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct SavedGameFlow : StoryBoardFlow {
    SavedGameFlow() {
        FromBoot = false;
        ScriptedPlayer::WaitOnlyForStill = true;
    }
    void SetUp() override {
        StoryBoardFlow::SetUp();
        SetFrameDrawing(0);
    }
    void TearDown() override {
        StoryBoardFlow::TearDown();
        SetFrameDrawing(1);
    }

    static bool InPlay() { return AppScreen == ScreenGame && PlayState == PlayPlaying && CurrentLevel; }
    bool WaitForPlay(double seconds = 15) {
        for (int i = 0; i < int(64 * seconds) && !InPlay(); ++i) Step();
        return InPlay();
    }
    bool WaitForMenuInput(double seconds = 10) {
        for (int i = 0;
             i < int(64 * seconds) && !(AppScreen == ScreenMainMenu && MenuInputState == MenuTakesInput); ++i)
            Step();
        StepFor(0.5);
        return AppScreen == ScreenMainMenu;
    }

    // From the main menu with a current player: Play, then Story and the map's Play, or Classic; true once
    // the level is in play.
    bool Enter(SavedKind kind) { return StartFromMenu(kind) && WaitForPlay(); }
    // The end of a level shows: its results, the level-failed panel or the game-over banner.
    static bool LevelEndShows() {
        return AppScreen == ScreenGame &&
               (TakesInput(ContentId::ResultsContinueButton) || TakesInput(ContentId::FailedQuitButton) ||
                IsSpriteVisible(ContentId::GameOverBanner) == 1);
    }
    // Enter, where a level resumed at its end counts too: a scene left with every thing found, a board left
    // out of time or with its goals met, ends on its first step of play and is never seen in play.
    bool EnterOrSeeItEnd(SavedKind kind) {
        if (!StartFromMenu(kind)) return false;
        for (int i = 0; i < 64 * 15 && !InPlay() && !LevelEndShows(); ++i) Step();
        return InPlay() || LevelEndShows();
    }
    // The clicks from the main menu to the level's start; false when the map did not come.
    bool StartFromMenu(SavedKind kind) {
        Click(ContentId::PlayButton);
        Settle();
        if (kind == SavedKind::ClassicBoard) {
            Click(ContentId::ClassicButton);
        } else {
            Click(ContentId::StoryButton);
            StepFor(3.0);
            if (AppScreen != ScreenStoryMap) return false;
            Click(ContentId::MapPlayButton);
        }
        Player.Classic = kind == SavedKind::ClassicBoard;
        return true;
    }
    // The pause panel's Main menu and Yes: the level is saved and left for the menu, a story level by way
    // of the map; true back on the menu.
    bool LeaveToMenu() {
        Click(ContentId::InGameMenuButton);
        Settle();
        Click(ContentId::PauseMainMenuButton);
        Settle();
        Click(ContentId::LeaveGameYesButton);
        for (int i = 0; i < 64 * 5 && AppScreen == ScreenGame; ++i) Step();
        if (AppScreen == ScreenStoryMap) {
            StepFor(3.0);
            Click(ContentId::MapMenuButton);
        }
        return WaitForMenuInput();
    }

    // ---- The scene's clicker ----

    static int32_t ThingsLeft() { return SceneClicker::ThingsLeft(); }
    // Presses a thing still to find (the first, or one further on by skip), as the window gives a press;
    // false when none is there to press.
    bool ClickThing(uint32_t skip = 0) {
        std::vector<uint32_t> left;
        for (uint32_t i = 0; CurrentLevel && CurrentLevel->Objects && i < CurrentLevel->ObjectCount; ++i)
            if (SceneClicker::StillToFind(CurrentLevel->Objects[i]) &&
                CurrentLevel->Objects[i].SpriteId != NoId)
                left.push_back(i);
        return !left.empty() && SceneClicker::ClickThing(*this, left[skip % left.size()]);
    }

    // One go of the player in the level in play: a move on a settled board, or a thing found.
    bool PlayOnce(SavedKind kind) {
        if (kind != SavedKind::Scene) return Player.PlayMove(*this, 5.0);
        bool clicked = ClickThing();
        StepFor(0.6);
        return clicked;
    }

    // The kind of the level in play.
    static SavedKind KindInPlay() {
        return LevelType == LevelTypeClassicBoard  ? SavedKind::ClassicBoard
               : LevelType == LevelTypeHiddenScene ? SavedKind::Scene
                                                   : SavedKind::StoryBoard;
    }
    // Plays the level in play to its end, at most seconds of game time: true when it ended as levels end,
    // won (its progression moved on, which *won tells), out of time, or out of moves and left.
    bool PlayToTheEnd(double seconds, bool* won) {
        SavedKind kind = KindInPlay();
        *won = false;
        int32_t storyStep = CurrentProfile->StoryLevel;
        // The last classic board won starts the classic game again at its first.
        int32_t classicNext =
            CurrentProfile->ClassicLevel < LastClassicLevel ? CurrentProfile->ClassicLevel + 1 : 0;
        auto ended = [&] {
            if (CurrentProfile->StoryLevel > storyStep ||
                (kind == SavedKind::ClassicBoard && CurrentProfile->ClassicLevel == classicNext))
                return *won = true;
            return AppScreen != ScreenGame || (kind == SavedKind::StoryBoard && CurrentLevel &&
                                               PlayState != PlayPaused && StoryTimeLeft() <= 0);
        };
        double end = FrameTime + seconds;
        while (FrameTime < end && !ended()) {
            double next = FrameTime + (kind == SavedKind::Scene ? 0.0 : 1.5);
            if (!InPlay() || !PlayOnce(kind)) {
                Step();
                continue;
            }
            while (FrameTime < next && InPlay()) Step();
        }
        return ended();
    }
    static double StoryTimeLeft() {
        return CurrentLevel->Time - (FrameTime - CurrentProfile->LevelStartTime);
    }
};

} // namespace menu_flow
