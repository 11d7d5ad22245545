// The story map end to end in this process, from the packages the build made, with a stand-in for the game:
// Story on the menu leads to the map, a new story starts its opening by itself and Escape skips it into the
// level; and the map in its first and its last chapter's looks, kept as pictures for the README.
#include "content/ids.h"
#include "menu_flow_fixture.h"

#include "engine/content/speech.h"
#include "engine/render/texture.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/story_map.h"

namespace menu_flow {
namespace {

std::vector<int32_t> Starts; // the modes the stand-in was asked to start

int32_t StandInStart(int32_t mode) {
    Starts.push_back(mode);
    AppScreen = ScreenGame;
    return 0;
}

struct MapFlow : MenuFlow {
    void EnterBoot() override {
        Starts.clear();
        GameEntries = {};
        GameEntries.StartGame = StandInStart;
        MenuFlow::EnterBoot();
    }
    void TearDown() override {
        GameEntries = {};
        MenuFlow::TearDown();
    }
    static bool Speaking(ResourceId speech) {
        Speech* s = GetSpeech(speech);
        return s && (s->Timer != NoId || s->CurrentVoice >= 0);
    }
};

TEST_F(MapFlow, StoryLeadsToTheMapWhereANewStoryStartsItsOpeningAndEscapeSkipsIntoTheLevel) {
    WaitForMenu();
    CreateFirstProfile(u"Ann");
    Click(ContentId::StoryButton);
    EXPECT_EQ(AppScreen, ScreenStoryMap);
    EXPECT_EQ(IsSpriteVisible(ContentId::MapPicture), 1);
    StepFor(2.6);
    EXPECT_EQ(CutSceneStep, CutSceneSkippable);
    EXPECT_TRUE(Speaking(MapIds::OpeningFirst[0]));
    EXPECT_GT(GetSpeechLength(MapIds::OpeningFirst[0]), 2.0f); // voiced
    StepFor(1.0);
    Key(VK_ESCAPE);
    StepFor(0.8);
    EXPECT_EQ(Starts, std::vector<int32_t>{0});
    EXPECT_EQ(AppScreen, ScreenGame);
}

// The menu's pictures do not wait out their idle time behind the map: two seconds after the map came, what
// has not been drawn in the second before is let go (the panel that led there, drawn as it faded), and what
// the map draws stays.
TEST_F(MapFlow, TheMenusPicturesGoTwoSecondsAfterTheMapCame) {
    WaitForMenu();
    const ResourceId panel = HashName("PanelGameTypePictureTexture"), map = HashName("MapPictureTexture");
    SetFrameDrawing(1);
    CreateFirstProfile(u"Ann");
    StepFor(0.1);
    ASSERT_NE(GetTexture(panel)->DeviceTexture, nullptr);
    Click(ContentId::StoryButton);
    ASSERT_EQ(AppScreen, ScreenStoryMap);
    StepFor(1.3); // the click itself steps a few frames after the map came
    EXPECT_NE(GetTexture(panel)->DeviceTexture, nullptr); // not at once: the idle time is shortened
    StepFor(0.6);
    SetFrameDrawing(0);
    EXPECT_EQ(GetTexture(panel)->DeviceTexture, nullptr);
    EXPECT_NE(GetTexture(map)->DeviceTexture, nullptr);
}

struct MapPictures : MapFlow {
    MapPictures() { WindowWidth = 1024, WindowHeight = 768; }
    void Keep(const char* name) {
        fs::path bmp = fs::current_path() / (std::string(name) + ".bmp");
        CaptureFramePath = nullptr;
        std::string path = bmp.string();
        CaptureFramePath = path.c_str();
        Step();
        EXPECT_TRUE(fs::exists(bmp)) << bmp;
    }
};

TEST_F(MapPictures, TheMapInItsFirstAndLastChapter) {
    WaitForMenu();
    CreateFirstProfile(u"Ann");
    CurrentProfile->StoryLevel = 9;
    Click(ContentId::StoryButton);
    StepFor(4.0);
    EXPECT_NE(GetButtonFlags(ContentId::MapPlayButton) & ButtonShown, 0);
    Keep("map-chapter-1");
    Click(ContentId::MapMenuButton); // the farewell, then the menu takes 2.6 s to arrive
    StepFor(8.0);
    CurrentProfile->StoryLevel = 87;
    Click(ContentId::PlayButton);
    Settle();
    Click(ContentId::StoryButton);
    StepFor(4.0);
    EXPECT_EQ(IsSpriteVisible(ContentId::MapFinalLook1), 1);
    Keep("map-chapter-7");
}

} // namespace
} // namespace menu_flow
