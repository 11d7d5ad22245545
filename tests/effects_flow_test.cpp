// The boards' popups and effects in this process, from the packages the build made: on the first story board
// twenty stones fly to their jars while popups, banners, tile breaks and bursts run; their texts are laid out
// and their sparks drawn; the board left in the middle leaves no run-time Sprite, Image, Emiter, Animation,
// game timer or effect record behind; and every frame drawn again only where it changed is the frame drawn
// whole, there and on the menu.
#include "run_time_count.h"
#include "scripted_player.h"

#include "engine/anim/animation.h"
#include "engine/core/memory.h"
#include "engine/render/device.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/render_list.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/effects/effects.h"
#include "gameplay/story/story.h"

namespace menu_flow {
namespace {

struct EffectsFlow : MenuFlow {
    // The window of the README's picture: the virtual screen texel for pixel.
    EffectsFlow() {
        WindowWidth = 1024;
        WindowHeight = 768;
    }
    void EnterBoot() override {
        PlayState = PlayTransition;
        CurrentLevel = nullptr;
        GameMode = -1;
        LevelType = LevelTypeNone;
        MenuFlow::EnterBoot();
    }
    // Drawing is off but for the picture taken: the effects' own work runs the same without it.
    void TearDown() override {
        SetFrameDrawing(1);
        MenuFlow::TearDown();
    }
    void IntoTheBoard() {
        SetFrameDrawing(0);
        WaitForMenu();
        CreateFirstProfile(u"Ann");
        CurrentProfile->StoryLevel = 1;
        CurrentProfile->Lives = 2;
        Click(ContentId::StoryButton);
        StepFor(3.0);
        ASSERT_EQ(AppScreen, ScreenStoryMap);
        BoardRandomSeed = 20261224;
        RandomSeed = 4242;
        Click(ContentId::MapPlayButton);
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        ASSERT_EQ(PlayState, PlayPlaying);
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    }
    // The place of the board's playable cell number n (counted in reading order, wrapping round).
    void PlayableCell(int n, float* x, float* y) {
        int32_t cells = CurrentLevel->Width * CurrentLevel->Height, seen = 0;
        for (int round = 0; round < 2; ++round)
            for (int32_t i = 0; i < cells; ++i) {
                const Block& b = CurrentLevel->Blocks[i];
                if (!(b.Flags & BlockPlayable) || b.SpriteId == NoId) continue;
                if (seen++ < n) continue;
                Sprite* sprite = GetSprite(b.SpriteId);
                *x = sprite->Transformation.OffsetX;
                *y = sprite->Transformation.OffsetY;
                return;
            }
    }
    // A busy board: twenty flights from cells across it, score, time and combo popups with a banner, tile
    // breaks and the four cell bursts, staggered over the next second.
    void MakeItBusy() {
        for (int i = 0; i < 20; ++i) {
            float x = 0, y = 0;
            PlayableCell(i * 3, &x, &y);
            ASSERT_EQ(FlyStoneToJar(x, y, i % 7, 0.03f * i), 0) << i;
        }
        float x = 0, y = 0;
        PlayableCell(12, &x, &y);
        ASSERT_EQ(ShowScorePopup(x, y, 50, 0, 0), 0);
        PlayableCell(30, &x, &y);
        ASSERT_EQ(ShowTimePopup(x, y, 5, 0.1f), 0);
        PlayableCell(21, &x, &y);
        ASSERT_EQ(ShowComboPopup(x, y, 0, 3), 0);
        ASSERT_EQ(ShowComboPopup(x, y + 40, 0.3f, 4), 0);
        const ResourceId breaks[] = {ContentId::TileBreakGlass, ContentId::TileBreakAmber,
                                     ContentId::TileCrackAmber, ContentId::TileBreakCrust};
        for (int i = 0; i < 4; ++i) {
            PlayableCell(40 + i, &x, &y);
            ASSERT_EQ(ShowTileBreak(x, y, 0.1f * i, breaks[i], ContentId::TileGlass), 0);
        }
        const ResourceId bursts[] = {ContentId::CrackBurst, ContentId::AnchorBurst,
                                     ContentId::AnchorBurstRing, ContentId::LockBurst,
                                     ContentId::DoubleLockBurst};
        for (int i = 0; i < 5; ++i) {
            PlayableCell(5 + 7 * i, &x, &y);
            ASSERT_EQ(SpawnCellBurst(bursts[i], x, y, 0.1f * i), 0);
        }
    }
};

TEST_F(EffectsFlow, ABusyBoardShowsItsEffectsAndLeftInTheMiddleLeavesNothingBehind) {
    IntoTheBoard();
    // Made and removed at once: every block the effects took is given back (counted after a first round,
    // once the registries' tables have grown).
    // The audio thread lets go of finished sounds under the engine's lock: held, the count is the effects'.
    // The profiles' writer frees the image it wrote under no lock of ours, so the image the board's start
    // saved is written first.
    MakeItBusy();
    RemoveRunTimeObjects();
    WriteProfilesFile();
    EnterCriticalSection(&EngineLock);
    uint32_t blocks = LiveBlockCount;
    MakeItBusy();
    EXPECT_GE(CountRunTime().OwningTimers, 20 + 4 + 4 + 5);
    RemoveRunTimeObjects();
    EXPECT_EQ(CountRunTime(), RunTimeCount{});
    EXPECT_EQ(LiveBlockCount, blocks);
    LeaveCriticalSection(&EngineLock);

    // Made and run for a while: texts laid out, the banner up, sparks drawn.
    MakeItBusy();
    StepFor(0.6);
    RunTimeCount busy = CountRunTime();
    EXPECT_EQ(busy.Animations, 20) << busy;
    EXPECT_GE(busy.Sprites, 20 + 4 + 4 + 5) << busy;
    EXPECT_TRUE(IsSpriteVisible(ContentId::ComboBanner3));
    int texts = 0, drawing = 0;
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i) {
        const Emiter* emiter = EmiterRegistry.Entries[i].Rec;
        if ((emiter->Flags & EmiterRunTime) && (emiter->Flags & EmiterShown) && emiter->ParticleCount > 0)
            ++drawing;
    }
    const Font* font = GetFont(ContentId::MenuFont);
    ASSERT_NE(font, nullptr);
    for (uint32_t i = 0; i < ImageRegistry.Count; ++i) {
        const Image* image = ImageRegistry.Entries[i].Rec;
        texts +=
            (image->Flags & ImageRunTime) && image->MaterialID == font->MaterialID && image->VertexCount > 0;
    }
    EXPECT_GE(drawing, 20) << "the flights and bursts shown by now throw sparks";
    EXPECT_GE(texts, 3) << "the popups' numbers are laid out";
    Capture("story-effects.bmp");

    // Left in the middle: the level's run-time objects go with it, each record freed once.
    LeaveGame();
    StepFor(3.0);
    EXPECT_EQ(CountRunTime(), RunTimeCount{});
    EXPECT_FALSE(IsSpriteVisible(ContentId::GameRoot) > 0 && IsSpriteVisible(ContentId::ComboBanner3) > 0);
}

TEST_F(EffectsFlow, EffectsRunOutOnTheirOwnAndAPauseHoldsThem) {
    IntoTheBoard();
    RemoveRunTimeObjects();
    MakeItBusy();
    StepFor(0.3);
    RunTimeCount before = CountRunTime();
    PauseGame(1);
    StepFor(5.0);
    EXPECT_EQ(CountRunTime().OwningTimers, before.OwningTimers) << "a pause freezes the effects";
    ResumeGame();
    StepFor(4.0);
    EXPECT_EQ(CountRunTime().Sprites, 0);
    EXPECT_EQ(CountRunTime().OwningTimers, 0);
    EXPECT_EQ(CountRunTime().Animations, 0);
    EXPECT_FALSE(IsSpriteVisible(ContentId::ComboBanner3) > 0) << "the banner goes with its last popup";
}

// Each frame the main loop drew, again only where it changed, read back beside the same frame drawn whole:
// a change missed (a layer moved, recoloured, gone, turned over in the order, its particles rewritten) leaves
// stale pixels. The frame is read under the engine's lock, drawn in part once more first: whatever the audio
// thread changed since the step is drawn in part too. Counts the frames the steps drew in part.
struct InPart {
    int Frames = 0, InPart = 0;
};
void CompareFramesDrawnInPart(MenuFlow& flow, int frames, InPart* seen, const char* where) {
    const size_t count = size_t(BackBufferWidth) * size_t(BackBufferHeight);
    std::vector<uint32_t> part(count), whole(count);
    for (int f = 0; f < frames; ++f) {
        flow.Step();
        ++seen->Frames;
        seen->InPart += RedrawnPixels < count;
        EnterCriticalSection(&EngineLock);
        EXPECT_EQ(DrawFrame(MainView, 0), 0);
        int32_t readPart = GpuReadBackBuffer(Direct3DDevice, part.data(), count);
        DrawFramesWhole = 1;
        EXPECT_EQ(DrawFrame(MainView, 0), 0);
        DrawFramesWhole = 0;
        int32_t readWhole = GpuReadBackBuffer(Direct3DDevice, whole.data(), count);
        LeaveCriticalSection(&EngineLock);
        ASSERT_EQ(readPart, GpuOk);
        ASSERT_EQ(readWhole, GpuOk);
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < count; ++i)
            if (part[i] != whole[i] && differ++ == 0) first = i;
        ASSERT_EQ(differ, 0u) << where << ", frame " << f << ": first at " << first % size_t(BackBufferWidth)
                              << ", " << first / size_t(BackBufferWidth) << std::hex << ": 0x" << part[first]
                              << " drawn in part, 0x" << whole[first] << " whole";
    }
}

TEST_F(EffectsFlow, FramesDrawnAgainWhereTheyChangedAreTheFramesDrawnWhole) {
    SetFrameDrawing(1);
    WaitForMenu();
    InPart menu;
    CompareFramesDrawnInPart(*this, 64, &menu, "the main menu");
    IntoTheBoard();
    SetFrameDrawing(1);
    InPart board;
    CompareFramesDrawnInPart(*this, 32, &board, "the board at rest");
    MakeItBusy();
    CompareFramesDrawnInPart(*this, 160, &board, "the busy board");
    // Left in the middle: the board's layers go and the map's come.
    LeaveGame();
    CompareFramesDrawnInPart(*this, 64, &board, "the board left");
    EXPECT_GT(board.InPart, board.Frames / 2) << "a board is mostly drawn in part";
}

} // namespace
} // namespace menu_flow
