// A new player's first chapter with the tutorial tips on, played by the scripted player and the scene
// clicker through window messages: every tip box that comes up is listed in order with the step and the time
// on its level's clock, and closed by Enter; no tip comes twice, the tips marked seen are the ones shown, and
// each step's own tip comes on its step. A second player, made on the profiles panel with the tips off,
// plays the same chapter and sees none.
#include "scene_clicker.h"
#include "story_board_flow.h"

#include "engine/scene/strings.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/hints/hint_table.h"
#include "gameplay/hints/hints.h"

#include <cstdio>
#include <set>

namespace menu_flow {
namespace {

// The last step of the first chapter: the chapter's fourteen steps are 0 to 13.
constexpr int32_t LastChapterOneStep = 13;

struct ShownTip {
    int32_t Row;  // the tip's row in the table: story tips first, then the scene's, then the classic's
    int32_t Step; // the story step in play
    double Time;  // seconds on the level's clock
    double Limit; // the level's time
};

// The tip's family and number, and the first words of its text, as the box shows it.
std::string TipName(int32_t row) {
    std::string name = row < FirstSceneHintRow     ? "story " + std::to_string(row)
                       : row < FirstClassicHintRow ? "scene " + std::to_string(row - FirstSceneHintRow)
                                                   : "classic " + std::to_string(row - FirstClassicHintRow);
    const char16_t* text = row >= 0 && row < HintCount ? GetText(HintTable[row].Text) : nullptr;
    std::string words;
    for (int i = 0; text && text[i] && i < 48; ++i) words += text[i] < 0x80 ? char(text[i]) : '?';
    return name + " \"" + words + (text && words.size() == 48 ? "...\"" : "\"");
}

// Which of the three profile words holds the row's bit.
bool BitSet(const Profile& p, int32_t row) {
    const HintRow& r = HintTable[row];
    uint32_t word = r.Word == HintSceneWord     ? p.ShownTips2
                    : r.Word == HintClassicWord ? p.ShownTips3
                                                : p.ShownTips;
    return (word >> r.Bit) & 1u;
}

struct HintsRun : StoryBoardFlow {
    std::vector<ShownTip> Shown;
    bool BoxNoted = false;

    HintsRun() {
        FromBoot = false;
        Tips = true;
    }
    // Nothing is drawn: a chapter of play on a stepped clock costs only the game's own work. Every step of
    // the program, whoever takes it, notes a box that has come up.
    void SetUp() override {
        SetFrameDrawing(0);
        ScriptedPlayer::WaitOnlyForStill = true;
        AfterStep = [](MenuFlow& flow) { static_cast<HintsRun&>(flow).NoteBox(); };
        StoryBoardFlow::SetUp();
    }
    void TearDown() override {
        StoryBoardFlow::TearDown();
        SetFrameDrawing(1);
        ScriptedPlayer::WaitOnlyForStill = false;
    }

    // A box that has come up since the last step, with the level's clock, which the box stops.
    void NoteBox() {
        if (HintBoxShown && !BoxNoted && CurrentProfile) {
            double clock = (PlayState == PlayPlaying ? FrameTime : CurrentProfile->PauseStartTime) -
                           CurrentProfile->LevelStartTime;
            Shown.push_back({PendingHintClose, CurrentProfile->StoryLevel, clock,
                             CurrentLevel ? double(CurrentLevel->Time) : 0.0});
        }
        BoxNoted = HintBoxShown != 0;
    }
    static bool TakesInput(ResourceId button) {
        int64_t flags = GetButtonFlags(button);
        return flags >= 0 && (flags & ButtonTakesInput);
    }
    // A box whose OK takes input is closed by Enter; true when one was.
    bool CloseTip() {
        if (!HintBoxShown || !TakesInput(ContentId::TipOkButton)) return false;
        Key(VK_RETURN);
        return true;
    }
    // Steps, closing the tips that come up.
    void StepClosingTips(double seconds) {
        for (int i = 0; i < int(seconds * 64); ++i)
            if (!CloseTip()) Step();
    }
    // The pointer on the button until it takes input under it, then a press; false when it never did.
    bool Press(ResourceId button, double seconds) {
        float x, y;
        ButtonCentre(button, &x, &y);
        MoveTo(x, y);
        for (int i = 0; i < int(seconds * 64) && !(TakesInput(button) && HoveredButton == button); ++i)
            if (CloseTip())
                MoveTo(x, y);
            else
                Step();
        if (!TakesInput(button) || HoveredButton != button) return false;
        Click(button);
        return true;
    }
    bool WaitForPlay(double seconds) {
        for (int i = 0; i < int(seconds * 64); ++i) {
            if (AppScreen == ScreenGame && PlayState == PlayPlaying && CurrentLevel) return true;
            if (!CloseTip()) Step();
        }
        return false;
    }
    // The board's end: its banner is up, or the level is gone. Having no move is no end: the board is dealt
    // again.
    static bool BoardEnded() {
        return !CurrentLevel || IsSpriteVisible(ContentId::LevelCompleteBanner) == 1 ||
               IsSpriteVisible(ContentId::TimeUpBanner) == 1 ||
               IsSpriteVisible(ContentId::GameOverBanner) == 1;
    }

    // The step on the map: its seeds, Play (the chapter's first scene starts by itself), the level played
    // to its end, the results' Continue and the map again with the next step.
    void PlayStep() {
        ASSERT_EQ(AppScreen, ScreenStoryMap);
        int32_t step = CurrentProfile->StoryLevel;
        SCOPED_TRACE("step " + std::to_string(step));
        BoardRandomSeed = 20261224u + uint32_t(step) * 7919u;
        RandomSeed = 4242u + uint32_t(step);
        Player.Seed = 12345u + uint32_t(step);
        if (step != 0) {
            for (int i = 0; i < 64 * 30 && MapState != MapTakesInput; ++i) Step();
            ASSERT_TRUE(Press(ContentId::MapPlayButton, 10));
        }
        ASSERT_TRUE(WaitForPlay(180));
        if (LevelType == LevelTypeHiddenScene) {
            for (int i = 0; i < 8 * 20 && SceneClicker::ThingsLeft() > 0; ++i) {
                while (CloseTip()) Settle();
                ASSERT_TRUE(SceneClicker::ClickNextThing(*this));
                StepClosingTips(0.6);
            }
            ASSERT_EQ(SceneClicker::ThingsLeft(), 0);
        } else {
            // The run checks the tips, not the clock: a deal the scripted player is slow on gets twice its
            // time, so that a board lost to it does not end the chapter.
            CurrentLevel->Time *= 2;
            double next = FrameTime;
            for (int i = 0; i < 64 * 900 && !BoardEnded(); ++i) {
                if (CloseTip()) continue;
                if (FrameTime >= next && ScriptedPlayer::Ready() && Player.PlayMove(*this, 0))
                    next = FrameTime + 1.0;
                else
                    Step();
            }
            ASSERT_EQ(IsSpriteVisible(ContentId::LevelCompleteBanner), 1)
                << "not won: time up " << IsSpriteVisible(ContentId::TimeUpBanner) << ", game over "
                << IsSpriteVisible(ContentId::GameOverBanner);
        }
        ASSERT_TRUE(Press(ContentId::ResultsContinueButton, 20));
        for (int i = 0; i < 64 * 10 && AppScreen != ScreenStoryMap; ++i) Step();
        ASSERT_EQ(AppScreen, ScreenStoryMap);
        ASSERT_EQ(CurrentProfile->StoryLevel, step + 1);
    }
    void PlayTheChapter() {
        for (int i = 0; i < 64 * 5 && AppScreen != ScreenStoryMap; ++i) Step();
        while (CurrentProfile->StoryLevel <= LastChapterOneStep) {
            ASSERT_NO_FATAL_FAILURE(PlayStep());
        }
    }
    // The map's Menu, then the main menu once it takes input.
    void MapToTheMenu() {
        ASSERT_TRUE(Press(ContentId::MapMenuButton, 30));
        for (int i = 0; i < 64 * 10 && !(AppScreen == ScreenMainMenu && MenuInputState == MenuTakesInput);
             ++i)
            Step();
        ASSERT_EQ(MenuInputState, MenuTakesInput);
    }
};

TEST_F(HintsRun, ANewPlayersFirstChapterShowsEachTipOnce) {
    WaitForMenu();
    CreateFirstProfile(u"Ann", true);
    ASSERT_EQ(CurrentProfile->ShowTips, 1);
    Click(ContentId::StoryButton);
    ASSERT_NO_FATAL_FAILURE(PlayTheChapter());
    printf("The tips a new player is shown in the first chapter, in order:\n");
    for (const ShownTip& tip : Shown)
        printf("  step %2d  %6.2f s  %s\n", tip.Step, tip.Time, TipName(tip.Row).c_str());
    fflush(stdout);

    // Each tip once, and the tips marked seen are exactly the ones shown: none was lost on its way to the
    // box, and none showed without its bit.
    std::set<int32_t> rows;
    for (const ShownTip& tip : Shown) {
        EXPECT_TRUE(tip.Row >= 0 && tip.Row < HintCount) << tip.Row;
        EXPECT_TRUE(rows.insert(tip.Row).second) << TipName(tip.Row) << " twice";
    }
    for (int32_t row = 0; row < HintCount; ++row)
        EXPECT_EQ(BitSet(*CurrentProfile, row), rows.count(row) == 1) << TipName(row);
    // The tips a step brings by itself come on that step: the first scene's list first of all, the first
    // board's swap, the second scene's list, the gaps of step 6 and the jars of step 9.
    ASSERT_FALSE(Shown.empty());
    EXPECT_EQ(Shown.front().Row, FirstSceneHintRow + 0);
    struct StepTip {
        int32_t Row, Step;
    };
    for (StepTip expected : {StepTip{FirstSceneHintRow + 0, 0}, StepTip{0, 1},
                             StepTip{FirstSceneHintRow + 1, 4}, StepTip{20, 6}, StepTip{19, 9}}) {
        auto at = std::find_if(Shown.begin(), Shown.end(),
                               [&](const ShownTip& tip) { return tip.Row == expected.Row; });
        ASSERT_NE(at, Shown.end()) << TipName(expected.Row) << " never shown";
        EXPECT_EQ(at->Step, expected.Step) << TipName(expected.Row);
    }
    // The clock's tip comes once half of it has gone, and no sooner.
    for (const ShownTip& tip : Shown)
        if (tip.Row == 5) {
            EXPECT_GE(tip.Time, tip.Limit / 2) << "step " << tip.Step;
        }
    ASSERT_NO_FATAL_FAILURE(MapToTheMenu());
}

// A second player, made on the profiles panel: a new profile is shown the tips, and this one turns them off.
// The two players' chapters are tests of their own, so that they play side by side.
TEST_F(HintsRun, APlayerWhoTurnsTheTipsOffSeesNoneInTheFirstChapter) {
    WaitForMenu();
    CreateFirstProfile(u"Ann", true);
    ASSERT_TRUE(Press(ContentId::GameTypeBackButton, 5));
    for (int i = 0; i < 64 * 10 && !(AppScreen == ScreenMainMenu && MenuInputState == MenuTakesInput); ++i)
        Step();
    ASSERT_EQ(MenuInputState, MenuTakesInput);
    ASSERT_TRUE(Press(ContentId::ProfilesButton, 5));
    ASSERT_TRUE(Press(ContentId::ProfilesNewButton, 5));
    Settle();
    Type(u"Bea");
    ASSERT_TRUE(Press(ContentId::NameEntryOkButton, 5));
    Settle();
    ASSERT_EQ(std::u16string(GetProfileName(CurrentProfileId)), u"Bea");
    EXPECT_EQ(CurrentProfile->ShowTips, 1);
    CurrentProfile->ShowTips = 0;
    ASSERT_TRUE(Press(ContentId::ProfilesBackButton, 5));
    Settle();
    size_t before = Shown.size();
    ASSERT_TRUE(Press(ContentId::PlayButton, 5));
    ASSERT_TRUE(Press(ContentId::StoryButton, 5));
    ASSERT_NO_FATAL_FAILURE(PlayTheChapter());
    EXPECT_EQ(Shown.size(), before) << "a player with the tips off was shown " << TipName(Shown.back().Row);
    EXPECT_EQ(CurrentProfile->ShownTips, 0u);
    EXPECT_EQ(CurrentProfile->ShownTips2, 0u);
    EXPECT_EQ(CurrentProfile->ShownTips3, 0u);
}

} // namespace
} // namespace menu_flow
