// The whole game played through by one new player, in this process, from the packages the build made, on a
// stepped clock with fixed seeds and drawing off, through window messages only: the first start, the story's
// first chapters with a time-out and a restart on the way, the classic game, boards and scenes left in the
// middle, the window closed, and the program started again to find them as they were. At every return to the
// map or the menu the screen, the play state, profiles.bin and scores.bin are checked, and that the level left
// nothing behind in the registries or the timers.
#include "bmp_pixel.h"
#include "run_time_count.h"
#include "scene_clicker.h"
#include "story_board_flow.h"

#include "engine/content/speech.h"
#include "engine/core/memory.h"
#include "engine/core/record_header.h"
#include "engine/core/record_image.h"
#include "engine/scene/raw.h"
#include "engine/scene/render_list.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/story_map.h"
#include "gameplay/board/board_map.h"
#include "gameplay/story/level_end.h"
#include "gameplay/story/story.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <set>

namespace menu_flow {
namespace {

// What profiles.bin holds for the first slot's player, read as the loader reads it.
struct SavedProfile {
    bool Read = false;
    uint32_t Count = 0, Current = NoId;
    std::vector<uint8_t> Image;
    Profile P{};
    // The saved boards' stones and attributes, as the board texts give them; empty when not saved.
    std::string Story, Classic;
};

std::string CellsText(const std::vector<Block>& blocks) {
    std::string text;
    for (const Block& b : blocks) text += std::to_string(b.Stone) + "/" + std::to_string(b.Attribute) + " ";
    return text;
}
std::string CellsText(const Level* level) {
    if (!level) return "";
    return CellsText(std::vector<Block>(level->Blocks, level->Blocks + level->BlockCount));
}

SavedProfile ReadSavedProfile(const fs::path& path) {
    SavedProfile saved;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return saved;
    uint8_t header[ProfilesHeaderSize];
    if (pread(fd, header, sizeof header, 0) != ssize_t(sizeof header)) return close(fd), saved;
    saved.Count = LoadWordLE(header);
    saved.Current = LoadWordLE(header + 4);
    RecordFile file{fd, ProfilesHeaderSize};
    auto record = [&](uint16_t type, std::vector<uint8_t>* bytes) {
        void* payload = nullptr;
        uint32_t size = 0;
        if (ReadRecord(&file, type, &payload, &size) != 0) return false;
        bytes->assign(static_cast<uint8_t*>(payload), static_cast<uint8_t*>(payload) + size);
        MemFree(&payload);
        return true;
    };
    auto board = [&](std::string* cells) {
        std::vector<uint8_t> bytes;
        Level level;
        LevelImageParts parts;
        ImageReader reader;
        if (!record(LevelRecordType, &bytes)) return false;
        InitImageReader(&reader, bytes.data(), bytes.size());
        if (ReadLevelImage(&reader, &level, &parts) != 0) return false;
        *cells = CellsText(parts.Blocks);
        return true;
    };
    if (saved.Count >= 1 && record(ProfileRecordType, &saved.Image)) {
        ImageReader reader;
        InitImageReader(&reader, saved.Image.data(), saved.Image.size());
        saved.Read = ReadProfileImage(&reader, &saved.P) == 0 &&
                     (!saved.P.StorySaved || board(&saved.Story)) &&
                     (!saved.P.ClassicSaved || board(&saved.Classic));
    }
    close(fd);
    return saved;
}

struct Playthrough : StoryBoardFlow {
    std::chrono::steady_clock::time_point WallStart = std::chrono::steady_clock::now();
    int64_t StartTicks = Ticks;
    std::vector<uint8_t> Scores;

    Playthrough() { IntroSkipKey = VK_SPACE; }
    // Our own heap blocks before the program starts: every one it takes is given back when it shuts down, but
    // for its file names and its render list, which a start again reuses.
    static uint32_t KeptBlocks() {
        uint32_t kept = RenderEntries.Entries != nullptr;
        for (char* name : {SettingsFolder, ProfilesPath, ScoresPath}) kept += name != nullptr;
        for (char* name : DefinitionFiles) kept += name != nullptr;
        for (char* name : PackageFiles) kept += name != nullptr;
        return kept;
    }
    uint32_t BlocksBeforeStart = 0;
    // Nothing is drawn: an hour of play on a stepped clock costs only the game's own work.
    void SetUp() override {
        BlocksBeforeStart = LiveBlockCount;
        StartTicks = Ticks;
        SetFrameDrawing(0);
        // The cells below an anchor stay empty until it goes: the player plays on once nothing moves, as the
        // level's end waits.
        ScriptedPlayer::WaitOnlyForStill = true;
        StoryBoardFlow::SetUp();
    }
    void TearDown() override {
        StoryBoardFlow::TearDown();
        EXPECT_EQ(LiveBlockCount, BlocksBeforeStart + KeptBlocks()) << "blocks left after the last shut-down";
        SetFrameDrawing(1);
        ScriptedPlayer::WaitOnlyForStill = false;
    }

    std::string PlayerName() const { return CurrentProfile ? CurrentProfile->Name : ""; }
    Level* StoryCopy() const { return GetLevel(SavedBoardId(PlayerName().c_str(), false)); }
    Level* ClassicCopy() const { return GetLevel(SavedBoardId(PlayerName().c_str(), true)); }

    // The pending timers that name a level run, or that belong to a level, once no level is in play: every
    // run is gone then.
    static std::string StaleTimers() {
        std::string stale;
        for (uint32_t i = 0; i < TimerRegistry.Count; ++i) {
            const Timer* t = TimerRegistry.Entries[i].Rec;
            if (!t->Callback || CurrentLevel) continue;
            if (t->Flags & TimerNamesRun)
                stale += "timer " + std::to_string(t->Id) + " names a run that is gone; ";
            if (t->Flags & TimerGameOwned)
                stale += "game timer " + std::to_string(t->Id) + " with no level in play; ";
        }
        return stale;
    }

    // The high-score lists as they stand in memory.
    static std::vector<uint8_t> ScoreTable() {
        Raw* table = GetRaw(ContentId::ScoreTable);
        if (!table || table->ByteCount != ScoreTableSize) return {};
        const uint8_t* bytes = static_cast<const uint8_t*>(table->Bytes);
        return std::vector<uint8_t>(bytes, bytes + ScoreTableSize);
    }
    // The table in memory is the one expected, and scores.bin read back over a zeroed table gives it again.
    void ExpectScoresFileHolds(const std::vector<uint8_t>& expected) {
        EXPECT_EQ(ScoreTable(), expected);
        ASSERT_TRUE(fs::exists(Home / "QORVEX" / "scores.bin"));
        Raw* table = GetRaw(ContentId::ScoreTable);
        ASSERT_NE(table, nullptr);
        memset(table->Bytes, 0, ScoreTableSize);
        EnterCriticalSection(&EngineLock);
        EXPECT_EQ(LoadScoresFile(), 0);
        LeaveCriticalSection(&EngineLock);
        EXPECT_EQ(ScoreTable(), expected);
    }

    // The panels of the menu and of the game that stand visible.
    std::vector<ResourceId> ShownPanels() {
        std::vector<ResourceId> shown = VisiblePanels();
        for (ResourceId panel :
             {ContentId::HelpPanel, ContentId::PausePanel, ContentId::RestartConfirmPanel,
              ContentId::RestartRefusedPanel, ContentId::LeaveConfirmPanel, ContentId::LevelFailedPanel,
              ContentId::ResultsPanel, ContentId::ClassicFinishedPanel, ContentId::TipPanel})
            if (IsSpriteVisible(panel) == 1) shown.push_back(panel);
        return shown;
    }
    // One frame drawn: the colours of a grid of its pixels, to tell a drawn screen from a blank one.
    size_t FrameColours() {
        fs::path bmp = Home / "return.bmp";
        Capture(bmp);
        std::string bytes = Slurp(bmp);
        std::set<uint32_t> colours;
        for (int y = 8; y < WindowHeight; y += 16)
            for (int x = 8; x < WindowWidth; x += 16) colours.insert(BmpPixel(bytes, x, y));
        colours.erase(0xDEADBEEF);
        return colours.size();
    }

    // A profile's image as the save point writes it.
    static std::vector<uint8_t> ProfileImage(const Profile* profile) {
        ImageWriter writer;
        if (WriteProfileImage(profile, &writer) != 0 || writer.Failed) return {};
        return std::vector<uint8_t>(writer.Bytes, writer.Bytes + writer.Length);
    }
    // The offsets at which two images differ, and a difference in their lengths.
    static std::string ImageDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        std::string differences;
        if (a.size() != b.size())
            differences += "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + "; ";
        char offset[24];
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) {
                snprintf(offset, sizeof offset, "0x%03zx ", i);
                differences += offset;
            }
        return differences;
    }

    // The checks at a return to the map or the menu.
    void CheckReturn(const char* where, int32_t screen) {
        SCOPED_TRACE(where);
        EXPECT_EQ(AppScreen, screen);
        // The map with no panel over it, or the menu with its main panel; the game's root is gone, and the
        // frame shows a picture.
        EXPECT_EQ(ShownPanels(), screen == ScreenMainMenu ? std::vector<ResourceId>{ContentId::MainPanel}
                                                          : std::vector<ResourceId>{});
        EXPECT_EQ(IsSpriteVisible(ContentId::GameRoot), 0);
        EXPECT_GT(FrameColours(), 200u);
        EXPECT_EQ(PlayState, PlayTransition);
        EXPECT_EQ(CurrentLevel, nullptr);
        EXPECT_EQ(CountRunTime(), RunTimeCount{});
        EXPECT_EQ(StaleTimers(), "");
        // The save point's image on disk: the profile as it stands, with its saved boards as they stand.
        ASSERT_NE(CurrentProfile, nullptr);
        ASSERT_EQ(WriteProfilesFile(), 0);
        SavedProfile saved = ReadSavedProfile(ProfilesFile());
        ASSERT_TRUE(saved.Read);
        EXPECT_EQ(saved.Count, 1u);
        EXPECT_EQ(saved.Current, CurrentProfileId);
        const Profile& p = saved.P;
        EXPECT_EQ(std::string(p.Name), PlayerName());
        EXPECT_EQ(p.StoryLevel, CurrentProfile->StoryLevel);
        EXPECT_EQ(p.StoryFresh, CurrentProfile->StoryFresh);
        EXPECT_EQ(p.StorySaved, CurrentProfile->StorySaved);
        EXPECT_EQ(p.StoryScore, CurrentProfile->StoryScore);
        EXPECT_EQ(p.Lives, CurrentProfile->Lives);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(p.Tools[i], CurrentProfile->Tools[i]) << i;
        EXPECT_EQ(p.ShownTips, CurrentProfile->ShownTips);
        EXPECT_EQ(p.ShownTips2, CurrentProfile->ShownTips2);
        EXPECT_EQ(p.ShownTips3, CurrentProfile->ShownTips3);
        EXPECT_EQ(p.ClassicUnlocked, CurrentProfile->ClassicUnlocked);
        EXPECT_EQ(p.ClassicLevel, CurrentProfile->ClassicLevel);
        EXPECT_EQ(p.ClassicScore, CurrentProfile->ClassicScore);
        EXPECT_EQ(p.ClassicFresh, CurrentProfile->ClassicFresh);
        EXPECT_EQ(p.ClassicSaved, CurrentProfile->ClassicSaved);
        // The rest of the record, and the names and blob after it, the same byte for byte; but for the map's
        // decoration clock, which runs on every map frame, and the farewell's turn, which the map's Menu takes
        // with no save point after it.
        Profile expected = *CurrentProfile;
        expected.MapClock = p.MapClock;
        expected.MapClockLast = p.MapClockLast;
        if (screen == ScreenMainMenu) expected.NarratorTurns[9] = p.NarratorTurns[9];
        EXPECT_EQ(ImageDifferences(saved.Image, ProfileImage(&expected)), "");
        EXPECT_EQ(saved.Story, CurrentProfile->StorySaved ? CellsText(StoryCopy()) : "");
        EXPECT_EQ(saved.Classic, CurrentProfile->ClassicSaved ? CellsText(ClassicCopy()) : "");
        // No copy of a level stays in memory but the saved ones.
        if (!CurrentProfile->StorySaved) {
            EXPECT_EQ(StoryCopy(), nullptr);
        }
        if (!CurrentProfile->ClassicSaved) {
            EXPECT_EQ(ClassicCopy(), nullptr);
        }
        ExpectScoresFileHolds(Scores);
    }

    // ---- The player's hands ------------------------------------------------------------------------------

    // A tip that shows is closed, by its OK or by Enter; true when one was.
    int TipsClosed = 0;
    bool CloseTip(bool byEnter) {
        if (!GetButton(ContentId::TipOkButton) || !TakesInput(ContentId::TipOkButton)) return false;
        if (byEnter)
            Key(VK_RETURN);
        else
            Click(ContentId::TipOkButton);
        ++TipsClosed;
        return true;
    }
    // The pointer on the button until it lights up under it, then a press; false when it never did. A
    // button that takes input may still wait for the board behind it to fade before it answers.
    // A tip that shows meanwhile is closed by OK, and the pointer put back on the button.
    bool PressWhenReady(ResourceId button, double seconds) {
        float x, y;
        ButtonCentre(button, &x, &y);
        MoveTo(x, y);
        for (int i = 0; i < int(seconds * 64) && !(TakesInput(button) && HoveredButton == button); ++i)
            if (CloseTip(false))
                MoveTo(x, y);
            else
                Step();
        if (!TakesInput(button) || HoveredButton != button) return false;
        Click(button);
        return true;
    }
    // Both seeds fixed for each level, so that a level deals the same whatever came before it.
    static void SeedFor(int32_t level) {
        BoardRandomSeed = 20261224u + uint32_t(level) * 7919u;
        RandomSeed = 4242u + uint32_t(level);
    }
    // Steps until the level is in play, closing the tips that show by OK; false when it never was.
    bool WaitForPlay(double seconds) {
        for (int i = 0; i < int(seconds * 64); ++i) {
            if (AppScreen == ScreenGame && PlayState == PlayPlaying && CurrentLevel) return true;
            if (!CloseTip(false)) Step();
        }
        return false;
    }
    // Steps until the board is ready for a move, closing the tips that show by OK; false when it never was.
    bool WaitForMove(double seconds) {
        for (int i = 0; i < int(seconds * 64) && !ScriptedPlayer::Ready(); ++i)
            if (!CloseTip(false)) Step();
        return ScriptedPlayer::Ready();
    }
    // One move of the scripted player once the board is ready for it.
    bool PlayMove() { return WaitForMove(10) && Player.PlayMove(*this, 0); }
    // Play on the map once it takes input, with the step's seeds; then until the level is in play.
    void PlayFromTheMap() {
        ASSERT_EQ(AppScreen, ScreenStoryMap);
        for (int i = 0; i < 64 * 30 && MapState != MapTakesInput; ++i) Step();
        SeedFor(CurrentProfile->StoryLevel);
        ASSERT_TRUE(PressWhenReady(ContentId::MapPlayButton, 10));
        // A scene's step has its speech first, which the player listens to.
        ASSERT_TRUE(WaitForPlay(120)) << "step " << CurrentProfile->StoryLevel;
    }

    // The scripted clicker finds every thing of the scene, closing the tips by OK; then the results.
    void FindEverything() {
        ASSERT_EQ(LevelType, LevelTypeHiddenScene);
        int32_t step = CurrentProfile->StoryLevel, things = SceneClicker::ThingsLeft();
        ASSERT_GT(things, 0) << "step " << step;
        for (int i = 0; i < 8 * things && SceneClicker::ThingsLeft() > 0; ++i) {
            while (CloseTip(false)) Settle();
            ASSERT_TRUE(SceneClicker::ClickNextThing(*this)) << "step " << step;
            StepFor(0.6);
        }
        EXPECT_EQ(SceneClicker::ThingsLeft(), 0);
        for (int i = 0; i < 64 * 15 && CurrentProfile->StoryLevel == step; ++i)
            if (!CloseTip(false)) Step();
        ASSERT_EQ(CurrentProfile->StoryLevel, step + 1);
    }
    // The board's end has come: its banner is up, or the level is gone. A story board with no move left is
    // dealt anew and plays on; only a classic board ends there.
    static bool BoardEnded() {
        return !CurrentLevel || IsSpriteVisible(ContentId::LevelCompleteBanner) == 1 ||
               IsSpriteVisible(ContentId::TimeUpBanner) == 1 ||
               IsSpriteVisible(ContentId::GameOverBanner) == 1 ||
               (LevelType == LevelTypeClassicBoard && IsSpriteVisible(ContentId::NoMovesBanner) == 1);
    }
    // The scripted player plays a board to its end, a move at most every second, closing the tips by Enter;
    // idle, it plays no move and lets the time run out.
    void PlayBoardToTheEnd(bool idle = false) {
        ASSERT_TRUE(LevelType == LevelTypeStoryBoard || LevelType == LevelTypeClassicBoard);
        double next = FrameTime;
        for (int i = 0; i < 64 * 900 && !BoardEnded(); ++i) {
            if (CloseTip(true)) continue;
            if (!idle && FrameTime >= next && ScriptedPlayer::Ready() && Player.PlayMove(*this, 0))
                next = FrameTime + 1.0;
            else
                Step();
        }
        ASSERT_TRUE(BoardEnded());
    }
    // The results panel's Continue once it takes input, then the map.
    void ContinueToTheMap() {
        ASSERT_TRUE(PressWhenReady(ContentId::ResultsContinueButton, 15));
        for (int i = 0; i < 64 * 5 && AppScreen != ScreenStoryMap; ++i) Step();
        ASSERT_EQ(AppScreen, ScreenStoryMap);
        StepFor(1.5);
    }
    // A story board won through to the map.
    void WinBoard() {
        int32_t step = CurrentProfile->StoryLevel;
        // The run goes through the game, not the boards' times: a deal the scripted player is slow on gets
        // twice its time, so that one seed's luck does not end the run.
        if (CurrentLevel && LevelType == LevelTypeStoryBoard) CurrentLevel->Time *= 2;
        PlayBoardToTheEnd();
        ASSERT_EQ(IsSpriteVisible(ContentId::LevelCompleteBanner), 1)
            << "step " << step << " not won after " << Player.Moves << " moves";
        ASSERT_NO_FATAL_FAILURE(ContinueToTheMap());
        EXPECT_EQ(CurrentProfile->StoryLevel, step + 1);
    }
    // The scene at a scene's step, found whole, back on the map.
    void PlayScene() {
        ASSERT_NO_FATAL_FAILURE(PlayFromTheMap());
        ASSERT_NO_FATAL_FAILURE(FindEverything());
        ASSERT_NO_FATAL_FAILURE(ContinueToTheMap());
    }
    // The pause panel's Restart and its Yes, a few moves into the board: a life for a new deal.
    void RestartForALife() {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(PlayMove());
        ASSERT_TRUE(WaitForMove(10));
        int32_t lives = CurrentProfile->Lives;
        std::string before = BoardStonesText(CurrentLevel);
        ASSERT_TRUE(PressWhenReady(ContentId::InGameMenuButton, 5));
        ASSERT_TRUE(PressWhenReady(ContentId::PauseRestartButton, 5));
        ASSERT_TRUE(PressWhenReady(ContentId::RestartYesButton, 5));
        EXPECT_EQ(CurrentProfile->Lives, lives - 1);
        ASSERT_TRUE(WaitForPlay(10));
        EXPECT_EQ(CurrentProfile->LevelScore, 0);
        EXPECT_NE(BoardStonesText(CurrentLevel), before);
    }
    // The clock run out by a player who makes no move, then Retry on the level-failed panel.
    void TimeOutAndRetry() {
        int32_t lives = CurrentProfile->Lives, step = CurrentProfile->StoryLevel;
        ASSERT_NO_FATAL_FAILURE(PlayBoardToTheEnd(true));
        EXPECT_EQ(IsSpriteVisible(ContentId::TimeUpBanner), 1);
        for (int i = 0; i < 64 * 5 && IsSpriteVisible(ContentId::LevelFailedPanel) != 1; ++i) Step();
        ASSERT_EQ(IsSpriteVisible(ContentId::LevelFailedPanel), 1);
        EXPECT_EQ(PlayState, PlayPaused);
        EXPECT_EQ(CurrentProfile->Lives, lives - 1);
        EXPECT_EQ(CurrentProfile->StoryLevel, step);
        EXPECT_EQ(CurrentProfile->StoryFresh, 1);
        EXPECT_EQ(StoryCopy(), nullptr);
        ASSERT_TRUE(PressWhenReady(ContentId::FailedRetryButton, 5));
        ASSERT_TRUE(WaitForPlay(10));
        EXPECT_NEAR(FrameTime - CurrentProfile->LevelStartTime, 0, 0.1);
    }
    static bool Speaking(ResourceId speech) {
        Speech* s = GetSpeech(speech);
        return s && (s->Timer != NoId || s->CurrentVoice >= 0);
    }

    // ---- Menus and boards left ---------------------------------------------------------------------------

    // The map's Menu: the farewell, then the main menu once it takes input.
    void MapToTheMenu() {
        ASSERT_EQ(AppScreen, ScreenStoryMap);
        ASSERT_TRUE(PressWhenReady(ContentId::MapMenuButton, 30));
        for (int i = 0; i < 64 * 10 && !(AppScreen == ScreenMainMenu && MenuInputState == MenuTakesInput);
             ++i)
            Step();
        ASSERT_EQ(AppScreen, ScreenMainMenu);
        ASSERT_EQ(MenuInputState, MenuTakesInput);
    }
    // Play on the main menu, then Story or Classic on the game-type panel.
    void PlayFromTheMenu(ResourceId gameType) {
        ASSERT_EQ(AppScreen, ScreenMainMenu);
        ASSERT_TRUE(PressWhenReady(ContentId::PlayButton, 5));
        ASSERT_TRUE(PressWhenReady(gameType, 5));
    }
    void ToTheMapFromTheMenu() {
        ASSERT_NO_FATAL_FAILURE(PlayFromTheMenu(ContentId::StoryButton));
        for (int i = 0; i < 64 * 5 && AppScreen != ScreenStoryMap; ++i) Step();
        ASSERT_EQ(AppScreen, ScreenStoryMap);
    }
    // Classic from the main menu with the board's seeds, until the first frame that shows its cells.
    void ClassicFromTheMenu() {
        Player.Classic = true;
        SeedFor(100 + CurrentProfile->ClassicLevel);
        ASSERT_NO_FATAL_FAILURE(PlayFromTheMenu(ContentId::ClassicButton));
        ASSERT_TRUE(WaitForCells(10));
    }
    // Steps until the level in play shows its cells; false when it never did.
    bool WaitForCells(double seconds) {
        for (int i = 0; i < int(seconds * 64) && !CellsShown(); ++i) Step();
        return CellsShown();
    }
    static bool CellsShown() {
        if (!CurrentLevel || !LevelHasBoard(CurrentLevel->Flags) || !HasBoardCells(CurrentLevel))
            return false;
        for (uint32_t i = 0; i < CurrentLevel->BlockCount; ++i)
            if (GetSprite(CurrentLevel->Blocks[i].SpriteId)) return true;
        return false;
    }
    // A classic board won: its banner, the results, and Continue, which deals the next board in place.
    void WinClassicBoard() {
        int32_t board = CurrentProfile->ClassicLevel;
        ASSERT_TRUE(WaitForPlay(10));
        PlayBoardToTheEnd();
        ASSERT_EQ(IsSpriteVisible(ContentId::LevelCompleteBanner), 1)
            << "classic board " << board << " not won after " << Player.Moves << " moves";
        ASSERT_TRUE(PressWhenReady(ContentId::ResultsContinueButton, 15));
        EXPECT_EQ(CurrentProfile->ClassicLevel, board + 1);
        SeedFor(100 + CurrentProfile->ClassicLevel);
        ASSERT_TRUE(WaitForPlay(10));
        EXPECT_EQ(AppScreen, ScreenGame);
    }
    // The pause panel's Main menu and its Yes: the board is saved and left, the menu or the map comes.
    void LeaveThroughThePause(int32_t screen) {
        ASSERT_TRUE(PressWhenReady(ContentId::InGameMenuButton, 5));
        ASSERT_TRUE(PressWhenReady(ContentId::PauseMainMenuButton, 5));
        ASSERT_TRUE(PressWhenReady(ContentId::LeaveGameYesButton, 5));
        for (int i = 0; i < 64 * 10 && AppScreen != screen; ++i) Step();
        ASSERT_EQ(AppScreen, screen);
        StepFor(1.5);
    }
    // A few moves of the scripted player, each played out until the board settles again.
    void PlayMoves(int moves) {
        for (int i = 0; i < moves; ++i) {
            ASSERT_TRUE(PlayMove()) << "move " << i << "\n" << BoardStonesText(CurrentLevel);
            StepFor(1.0);
        }
    }

    // A board as it was left: its cells, its clock, its jars, goals and bonus counts, and the player's tools,
    // lives and scores.
    struct LeftBoard {
        std::string Stones, Attributes, Tiles, Busy, Marked;
        double Played = 0;
        std::vector<int32_t> Jars, Goals, Bonuses, Tools;
        int32_t Lives = 0, LevelScore = 0, StoryScore = 0, ClassicLevelScore = 0, ClassicScore = 0,
                ClassicPoints = 0, ClassicStones = 0, Level = 0;
    };
    // The clock a board has played: the story's from the level's start, the classic's from the board's.
    static double PlayedTime(bool classic, double now) {
        return now - (classic ? CurrentProfile->ClassicStartTime : CurrentProfile->LevelStartTime);
    }
    static LeftBoard NoteBoard(bool classic, double now) {
        const Level* l = CurrentLevel;
        const Profile* p = CurrentProfile;
        LeftBoard b;
        b.Stones = BoardStonesText(l);
        b.Attributes = BoardAttributesText(l);
        b.Tiles = BoardTilesText(l);
        b.Busy = BoardFlagText(l, BlockBusy);
        b.Marked = BoardFlagText(l, BlockMarked);
        b.Played = PlayedTime(classic, now);
        b.Goals.assign(l->ColorsGoal, l->ColorsGoal + 8);
        b.Bonuses.assign(l->BonusCount, l->BonusCount + 8);
        // Each game keeps its own part of the profile; the other game's part may move on meanwhile.
        if (classic) {
            b.ClassicLevelScore = p->ClassicLevelScore;
            b.ClassicScore = p->ClassicScore;
            b.ClassicPoints = p->ClassicPoints;
            b.ClassicStones = p->ClassicStones;
            b.Level = p->ClassicLevel;
        } else {
            b.Jars.assign(p->ColorStones, p->ColorStones + 8);
            b.Tools.assign(p->Tools, p->Tools + 7);
            b.Lives = p->Lives;
            b.LevelScore = p->LevelScore;
            b.StoryScore = p->StoryScore;
            b.Level = p->StoryLevel;
        }
        return b;
    }
    // The board that came back against the one left, field by field so that a difference names itself.
    static void ExpectBoardAsLeft(const LeftBoard& left, bool classic) {
        LeftBoard now = NoteBoard(classic, FrameTime);
        EXPECT_EQ(now.Stones, left.Stones);
        EXPECT_EQ(now.Attributes, left.Attributes);
        EXPECT_EQ(now.Tiles, left.Tiles);
        EXPECT_EQ(now.Busy, left.Busy);
        EXPECT_EQ(now.Marked, left.Marked);
        EXPECT_NEAR(now.Played, left.Played, 1e-6);
        EXPECT_EQ(now.Jars, left.Jars);
        EXPECT_EQ(now.Goals, left.Goals);
        EXPECT_EQ(now.Bonuses, left.Bonuses);
        EXPECT_EQ(now.Tools, left.Tools);
        EXPECT_EQ(now.Lives, left.Lives);
        EXPECT_EQ(now.LevelScore, left.LevelScore);
        EXPECT_EQ(now.StoryScore, left.StoryScore);
        EXPECT_EQ(now.ClassicLevelScore, left.ClassicLevelScore);
        EXPECT_EQ(now.ClassicScore, left.ClassicScore);
        EXPECT_EQ(now.ClassicPoints, left.ClassicPoints);
        EXPECT_EQ(now.ClassicStones, left.ClassicStones);
        EXPECT_EQ(now.Level, left.Level);
    }

    void Report(const char* what) {
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - WallStart).count();
        printf("[ playthrough ] %-34s game %7.1f s, wall %6.1f s, %4d moves, %2d tips\n", what,
               double(Ticks - StartTicks) / TicksPerSecond, wall, Player.Moves, TipsClosed);
        fflush(stdout);
    }
};

TEST_F(Playthrough, ANewPlayerPlaysTheGameThrough) {
    // 1. The boot, the intro skipped by Space, Play, a name for the first profile, Story.
    ASSERT_EQ(AppScreen, ScreenMainMenu);
    WaitForMenu();
    CreateFirstProfile(u"Ann", true);
    ASSERT_NE(CurrentProfile, nullptr);
    EXPECT_EQ(std::u16string(GetProfileName(CurrentProfileId)), u"Ann");
    Scores = ScoreTable();
    ASSERT_EQ(Scores.size(), ScoreTableSize);
    EXPECT_EQ(CurrentProfile->StoryLevel, 0);
    EXPECT_EQ(CurrentProfile->Lives, 3);
    Click(ContentId::StoryButton);
    for (int i = 0; i < 64 * 5 && AppScreen != ScreenStoryMap; ++i) Step();
    ASSERT_EQ(AppScreen, ScreenStoryMap);
    Report("first start");

    // 2. Step 0 starts under the chapter's opening speech; its tip is closed by OK, everything is found.
    SeedFor(0);
    for (int i = 0; i < 64 * 120 && !CurrentLevel; ++i) Step();
    ASSERT_NE(CurrentLevel, nullptr);
    EXPECT_EQ(LevelType, LevelTypeHiddenScene);
    EXPECT_TRUE(Speaking(MapIds::OpeningSecond[0]));
    ASSERT_TRUE(WaitForPlay(180));
    ASSERT_NO_FATAL_FAILURE(FindEverything());
    ASSERT_NO_FATAL_FAILURE(ContinueToTheMap());
    EXPECT_TRUE(Speaking(ContentId::SceneDoneStart1));
    CheckReturn("the map after step 0", ScreenStoryMap);
    Report("step 0, the first scene");

    // 3. Boards 1 to 3, tips closed by Enter as they come, then the scene at step 4.
    for (int32_t step = 1; step <= 3; ++step) {
        ASSERT_NO_FATAL_FAILURE(PlayFromTheMap());
        ASSERT_EQ(LevelType, LevelTypeStoryBoard);
        ASSERT_NO_FATAL_FAILURE(WinBoard());
        CheckReturn(("the map after board " + std::to_string(step)).c_str(), ScreenStoryMap);
    }
    Report("boards 1 to 3");
    ASSERT_NO_FATAL_FAILURE(PlayFromTheMap());
    ASSERT_NO_FATAL_FAILURE(FindEverything());
    ASSERT_NO_FATAL_FAILURE(ContinueToTheMap());
    CheckReturn("the map after step 4", ScreenStoryMap);
    Report("step 4, the second scene");

    // 4. On to step 28: a restart for a life on the first board after the scene, a time-out and Retry on
    // the next; winning step 27 opens the classic game.
    for (int32_t step = 5; step <= 27; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(CurrentProfile->StoryLevel, step);
        int32_t lives = CurrentProfile->Lives, score = CurrentProfile->StoryScore;
        int32_t position = step % StoryChapterSteps;
        if (position == ChapterOpeningPosition || position == FirstScenePosition ||
            position == SecondScenePosition) {
            ASSERT_NO_FATAL_FAILURE(PlayScene());
        } else {
            ASSERT_NO_FATAL_FAILURE(PlayFromTheMap());
            ASSERT_EQ(LevelType, LevelTypeStoryBoard);
            if (step == 5) {
                ASSERT_NO_FATAL_FAILURE(RestartForALife());
            }
            if (step == 6) {
                ASSERT_NO_FATAL_FAILURE(TimeOutAndRetry());
            }
            ASSERT_NO_FATAL_FAILURE(WinBoard());
        }
        // A life for each hundred thousand points the shown score rolls past in the level, one lost to the
        // restart and one to the time-out. The score a scene's end adds after its HUD has stopped rolling is
        // shown at once by the next level's start, and brings no life.
        int32_t earned = ShownScore / 100000 - score / 100000;
        EXPECT_EQ(CurrentProfile->Lives, lives + earned - (step == 5 || step == 6 ? 1 : 0));
        CheckReturn(("the map after step " + std::to_string(step)).c_str(), ScreenStoryMap);
        EXPECT_EQ(CurrentProfile->ClassicUnlocked, step == 27 ? 1 : 0);
        if (step == 13) Report("chapter 1");
    }
    EXPECT_EQ(CurrentProfile->ClassicUnlocked, 1);
    Report("chapter 2, to step 28");

    // 5. The main menu, Classic: board 1 won, Continue, board 2 left in the middle through the pause panel.
    ASSERT_NO_FATAL_FAILURE(MapToTheMenu());
    CheckReturn("the menu after step 27", ScreenMainMenu);
    ASSERT_NO_FATAL_FAILURE(ClassicFromTheMenu());
    EXPECT_EQ(CurrentProfile->ClassicLevel, 0);
    ASSERT_NO_FATAL_FAILURE(WinClassicBoard());
    ASSERT_NO_FATAL_FAILURE(PlayMoves(4));
    ASSERT_TRUE(PressWhenReady(ContentId::InGameMenuButton, 5));
    StepFor(1.0);
    LeftBoard classic = NoteBoard(true, CurrentProfile->ClassicEndTime);
    EXPECT_GT(classic.Played, 4.0);
    ASSERT_TRUE(PressWhenReady(ContentId::PauseMainMenuButton, 5));
    ASSERT_TRUE(PressWhenReady(ContentId::LeaveGameYesButton, 5));
    for (int i = 0; i < 64 * 10 && AppScreen != ScreenMainMenu; ++i) Step();
    StepFor(1.5);
    EXPECT_EQ(CurrentProfile->ClassicSaved, 1);
    EXPECT_EQ(CurrentProfile->ClassicFresh, 0);
    CheckReturn("the menu after classic board 2 was left", ScreenMainMenu);
    Report("classic board 1, board 2 left");

    // 6. Story: the scene at step 28, then board 29 left in the middle of a cascade by closing the window.
    Player.Classic = false;
    ASSERT_NO_FATAL_FAILURE(ToTheMapFromTheMenu());
    ASSERT_NO_FATAL_FAILURE(PlayScene());
    CheckReturn("the map after step 28", ScreenStoryMap);
    ASSERT_NO_FATAL_FAILURE(PlayFromTheMap());
    ASSERT_EQ(CurrentProfile->StoryLevel, 29);
    ASSERT_NO_FATAL_FAILURE(PlayMoves(4));
    StepFor(3.0); // a look round the board: its clock has run some seconds when the window closes
    ASSERT_TRUE(PlayMove());
    for (int i = 0; i < 64 && !BoardHasBusyOrMarked(CurrentLevel); ++i) Step();
    ASSERT_TRUE(BoardHasBusyOrMarked(CurrentLevel));
    Post(WM_CLOSE);
    LeftBoard story = NoteBoard(false, CurrentProfile->PauseStartTime);
    EXPECT_GT(story.Played, 4.0);
    std::string storyCells = CellsText(CurrentLevel), classicCells = CellsText(ClassicCopy());
    SavedProfile closed = ReadSavedProfile(ProfilesFile());
    ASSERT_TRUE(closed.Read);
    EXPECT_EQ(closed.P.StorySaved, 1);
    EXPECT_EQ(closed.P.StoryLevel, 29);
    EXPECT_EQ(closed.Story, storyCells);
    EXPECT_EQ(closed.Classic, classicCells);
    Report("step 28, board 29 left");

    // 7. The program started again: Story resumes board 29 as it was left and the player wins it; Classic
    // resumes board 2 as it was left and the player wins it too.
    ASSERT_NO_FATAL_FAILURE(RestartProgram([](StoryBoardFlow& flow) {
        EXPECT_EQ(LiveBlockCount, static_cast<Playthrough&>(flow).BlocksBeforeStart + KeptBlocks())
            << "blocks left after the window was closed in the middle of a cascade";
    }));
    ASSERT_EQ(AppScreen, ScreenMainMenu);
    EXPECT_EQ(PlayerName(), std::string(closed.P.Name));
    EXPECT_EQ(ScoreTable(), Scores);
    CheckReturn("the menu after the program started again", ScreenMainMenu);
    ASSERT_NO_FATAL_FAILURE(ToTheMapFromTheMenu());
    for (int i = 0; i < 64 * 30 && MapState != MapTakesInput; ++i) Step();
    SeedFor(29);
    ASSERT_TRUE(PressWhenReady(ContentId::MapPlayButton, 10));
    ASSERT_TRUE(WaitForCells(10));
    {
        SCOPED_TRACE("story board 29 resumed");
        ExpectBoardAsLeft(story, false);
        EXPECT_EQ(CurrentProfile->StoryFresh, 0);
    }
    ASSERT_TRUE(WaitForPlay(10));
    ASSERT_NO_FATAL_FAILURE(WinBoard());
    EXPECT_EQ(CurrentProfile->StorySaved, 0);
    CheckReturn("the map after board 29", ScreenStoryMap);
    Report("board 29 resumed and won");
    ASSERT_NO_FATAL_FAILURE(MapToTheMenu());
    CheckReturn("the menu after board 29", ScreenMainMenu);
    ASSERT_NO_FATAL_FAILURE(ClassicFromTheMenu());
    {
        SCOPED_TRACE("classic board 2 resumed");
        ExpectBoardAsLeft(classic, true);
        EXPECT_EQ(CurrentProfile->ClassicFresh, 0);
    }
    ASSERT_NO_FATAL_FAILURE(WinClassicBoard());
    EXPECT_EQ(CurrentProfile->ClassicLevel, 2);
    ASSERT_NO_FATAL_FAILURE(LeaveThroughThePause(ScreenMainMenu));
    CheckReturn("the menu after classic board 2", ScreenMainMenu);
    Report("classic board 2 resumed and won");
}

} // namespace
} // namespace menu_flow
