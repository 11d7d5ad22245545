// Buttons driven by scripted mouse states frame by frame: looks, sounds, pulses, handlers, the input delay
// after showing, the sliders' drag and what they report, refusals, and the saved image.
#include "engine/content/button.h"

#include "content/ids.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_fixture.h"
#include "engine/core/input.h"
#include "engine/package/package.h"
#include "engine/render/screen.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/sprite_test_fixture.h"
#include "engine/timer/timer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Names made for the ids the Buttons look up (tools/name_solver).
constexpr const char* HoverInName = "HoverInmlhmlkjmkohj";
constexpr const char* HoverOutName = "HoverOutmomjnikihihh";

int HandlerCalls = 0;
int CountCall() {
    ++HandlerCalls;
    return 0;
}
int Refuse() {
    return -1;
}
int EnableInput(uint32_t timer) {
    return SetButtonFlags(ResourceId(GetTimer(timer)->UserWord), ButtonShown | ButtonTakesInput);
}

class ButtonTest : public SceneFixture {
  protected:
    std::vector<ResourceId> images;

    void SetUp() override {
        SceneFixture::SetUp();
        OggFiles::Write();
        ASSERT_EQ(EnableImageRegistry(), 0);
        ASSERT_EQ(EnableTimers(), 0);
        ASSERT_EQ(EnableButtons(), 0);
        for (float& volume : CategoryVolumes) volume = 1.0f;
        AudioOutputOptions = SoundCardOptions{SoundOutputPull, 0};
        AudioThreadEnabled = 0;
        ASSERT_EQ(StartClock(), 0); // the audio clock reads it; the frames step FrameTime themselves
        FrameTime = 1000;
        ASSERT_EQ(InitAudio(nullptr), 0);
        ASSERT_EQ(HashName(HoverInName), ContentId::ButtonHoverIn);
        ASSERT_EQ(HashName(HoverOutName), ContentId::ButtonHoverOut);
        MakeAnimation(HoverInName, {{ChannelDiffuseAlpha, {{0, 0}, {0.5f, 1}}}}, 0.5f);
        MakeAnimation(HoverOutName, {{ChannelDiffuseAlpha, {{0, 1}, {0.5f, 0}}}}, 0.5f);
        MouseX = MouseY = 0;
        MouseLeftState = ButtonUp;
        HandlerCalls = 0;
    }
    void TearDown() override {
        ButtonSliders = {};
        EXPECT_EQ(DestroyAllButtons(), 0);
        EXPECT_EQ(ShutdownAudio(), 0);
        EXPECT_EQ(DestroyAllTimers(), 0);
        EXPECT_EQ(DestroyAllImages(), 0);
        SceneFixture::TearDown();
    }

    // A rectangle Image of two triangles.
    ResourceId MakeRect(const std::string& name, float x0, float y0, float x1, float y1) {
        std::vector<Vertex> v = {{x0, y0, 0, 0, 0, 0, 0, 0}, {x1, y0, 0, 0, 0, 0, 0, 0},
                                 {x0, y1, 0, 0, 0, 0, 0, 0}, {x1, y0, 0, 0, 0, 0, 0, 0},
                                 {x1, y1, 0, 0, 0, 0, 0, 0}, {x0, y1, 0, 0, 0, 0, 0, 0}};
        Image t;
        InitImageTemplate(&t);
        t.Name = const_cast<char*>(name.c_str());
        t.VertexCount = 6;
        t.Vertices = v.data();
        return CreateImage(&t);
    }
    // A Button whose Normal sprite shows the rectangle, its four sprites under the parent.
    ResourceId MakeButton(const std::string& name, float x0, float y0, float x1, float y1,
                          uint32_t flags = ButtonShown | ButtonTakesInput, ResourceId parent = NoId) {
        Button t;
        InitButtonTemplate(&t);
        t.Name = const_cast<char*>(name.c_str());
        t.Flags = flags;
        ResourceId* ids[4] = {&t.NormalID, &t.OverID, &t.PushedID, &t.InactiveID};
        const char* looks[4] = {"/normal", "/over", "/pushed", "/inactive"};
        for (int i = 0; i < 4; ++i) *ids[i] = MakeSprite((name + looks[i]).c_str(), parent);
        GetLayer(t.NormalID, 0)->ImageID = MakeRect(name + "/area", x0, y0, x1, y1);
        t.OverSoundID = HashName((name + "/over sound").c_str());
        t.ClickSoundID = HashName((name + "/click sound").c_str());
        ResourceId id = CreateButton(&t);
        AnimateSprites();
        return id;
    }
    // One main-loop step: the pointer as the window procedure left it, the buttons, the animation step, then
    // the ageing of the button state.
    int Frame(int32_t x, int32_t y, int32_t left, double dt = 1.0 / 64) {
        FrameTime += dt;
        DropFinishedSpriteAnimations();
        ProcessTimers();
        MouseX = x;
        MouseY = y;
        MouseLeftState = left;
        int result = UpdateButtons();
        AnimateSprites();
        if (MouseLeftState == ButtonPressed) MouseLeftState = ButtonHeld;
        if (MouseLeftState == ButtonReleased) MouseLeftState = ButtonUp;
        return result;
    }
    // The sounds asked for since the last call, in order (the pending one-shot copies), which are dropped.
    std::vector<ResourceId> SoundsAsked() {
        std::vector<ResourceId> asked;
        for (uint32_t i = 0; i < TimerRegistry.Count; ++i) {
            const Timer* timer = TimerRegistry.Entries[i].Rec;
            if (timer->Callback && timer->Callback != EnableInput)
                asked.push_back(reinterpret_cast<SoundRequest*>(timer->UserWord)->SoundID);
        }
        ReleaseDelayedSoundTimers();
        return asked;
    }
    static std::vector<float> Alphas(ResourceId id) {
        const Button* b = GetButton(id);
        std::vector<float> out;
        for (ResourceId s : {b->NormalID, b->OverID, b->PushedID, b->InactiveID})
            out.push_back(GetSprite(s)->Diffuse[3]);
        return out;
    }
    static ResourceId PulseOn(ResourceId sprite, double* start = nullptr) {
        const Sprite* s = GetSprite(sprite);
        for (uint32_t i = 0; i < s->InstanceCount; ++i)
            if (s->Instances[i].AnimationID == ContentId::ButtonHoverIn ||
                s->Instances[i].AnimationID == ContentId::ButtonHoverOut) {
                if (start) *start = s->Instances[i].StartTime;
                return s->Instances[i].AnimationID;
            }
        return NoId;
    }
};

using Looks = std::vector<float>;
const Looks NormalLook = {1, 0, 0, 0}, OverLook = {1, 1, 0, 0}, PushedLook = {1, 1, 1, 0},
            InactiveLook = {0, 0, 0, 1};

TEST_F(ButtonTest, HoverPressAndReleaseGoThroughTheLooks) {
    ResourceId b = MakeButton("play", 100, 100, 200, 150);
    ASSERT_NE(b, NoId);
    ASSERT_EQ(SetButtonHandler(b, CountCall), 0);
    const Button* button = GetButton(b);
    EXPECT_EQ(Alphas(b), NormalLook);
    EXPECT_EQ(IsSpriteVisible(button->OverID), 1);

    ASSERT_EQ(Frame(150, 120, ButtonUp), 0);
    EXPECT_EQ(HoveredButton, b);
    EXPECT_EQ(button->State, uint32_t(ButtonOver));
    EXPECT_EQ(Alphas(b), OverLook);
    EXPECT_EQ(SoundsAsked(), std::vector<ResourceId>{button->OverSoundID});
    EXPECT_EQ(PulseOn(button->OverID), ContentId::ButtonHoverIn);

    ASSERT_EQ(Frame(150, 120, ButtonUp), 0); // staying over: no sound again
    EXPECT_TRUE(SoundsAsked().empty());
    ASSERT_EQ(Frame(150, 120, ButtonPressed), 0);
    EXPECT_EQ(button->State, uint32_t(ButtonPushed));
    EXPECT_EQ(Alphas(b), PushedLook);
    EXPECT_EQ(SoundsAsked(), std::vector<ResourceId>{button->ClickSoundID});
    ASSERT_EQ(Frame(150, 120, ButtonHeld), 0);
    EXPECT_EQ(HandlerCalls, 0);
    // The release calls the handler, and the same frame's hover makes it Over again, silently.
    ASSERT_EQ(Frame(150, 120, ButtonReleased), 0);
    EXPECT_EQ(HandlerCalls, 1);
    EXPECT_EQ(button->State, uint32_t(ButtonOver));
    EXPECT_TRUE(SoundsAsked().empty());

    ASSERT_EQ(Frame(300, 300, ButtonUp), 0);
    EXPECT_EQ(HoveredButton, NoId);
    EXPECT_EQ(button->State, uint32_t(ButtonNormal));
    EXPECT_EQ(Alphas(b), NormalLook);
    EXPECT_EQ(PulseOn(button->OverID), ContentId::ButtonHoverOut);
}

TEST_F(ButtonTest, AReleaseCallsTheHandlerOnlyOfALiveButtonPressedBefore) {
    // Whether the handler runs when the press and the release are as given: the hover is frozen on the
    // pressed Button, so a release elsewhere counts; a Button hidden, or hidden by its panel (shown but no
    // longer taking input) in between, runs nothing.
    struct Case {
        const char* what;
        int32_t releaseX;
        int (*between)(ResourceId);
        int calls;
    } cases[] = {
        {"release inside", 150, nullptr, 1},
        {"release outside", 500, nullptr, 1},
        {"hidden in between", 150, [](ResourceId b) { return SetButtonVisible(b, 0); }, 0},
        {"input taken away in between", 150, [](ResourceId b) { return SetButtonFlags(b, ButtonShown); }, 0},
        {"made inactive in between", 150, [](ResourceId b) { return SetButtonState(b, ButtonInactive); }, 0},
    };
    ResourceId b = MakeButton("ok", 100, 100, 200, 150);
    SetButtonHandler(b, CountCall);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandlerCalls = 0;
        ASSERT_EQ(SetButtonFlags(b, ButtonShown | ButtonTakesInput), 0);
        ASSERT_EQ(SetButtonVisible(b, 1), 0);
        Frame(150, 120, ButtonUp);
        Frame(150, 120, ButtonPressed);
        Frame(c.releaseX, 120, ButtonHeld);
        EXPECT_EQ(HoveredButton, b); // frozen while pressed
        EXPECT_EQ(GetButton(b)->State, uint32_t(ButtonPushed));
        if (c.between) {
            ASSERT_EQ(c.between(b), 0);
        }
        Frame(c.releaseX, 120, ButtonReleased);
        EXPECT_EQ(HandlerCalls, c.calls);
        EXPECT_EQ(ButtonIsPressed, 0);
        Frame(300, 300, ButtonUp);
        SoundsAsked();
    }
}

TEST_F(ButtonTest, AnInactiveButtonIsHoveredButRefusesPresses) {
    ResourceId b = MakeButton("locked", 100, 100, 200, 150);
    SetButtonHandler(b, CountCall);
    ASSERT_EQ(SetButtonState(b, ButtonInactive), 0);
    EXPECT_EQ(Alphas(b), InactiveLook);
    Frame(150, 120, ButtonUp);
    EXPECT_EQ(HoveredButton, b);
    Frame(150, 120, ButtonPressed);
    EXPECT_EQ(SoundsAsked(), std::vector<ResourceId>{ContentId::RefusedPress});
    Frame(150, 120, ButtonReleased);
    Frame(300, 300, ButtonUp);
    EXPECT_EQ(HandlerCalls, 0);
    EXPECT_EQ(GetButton(b)->State, uint32_t(ButtonInactive));
    EXPECT_EQ(Alphas(b), InactiveLook);
    // Leaving Inactive for Normal fades the Inactive sprite out.
    ASSERT_EQ(SetButtonState(b, ButtonNormal), 0);
    EXPECT_EQ(PulseOn(GetButton(b)->InactiveID), ContentId::ButtonHoverOut);
}

TEST_F(ButtonTest, OverlappingButtonsAndABrokenOne) {
    ResourceId a = MakeButton("overlap a", 100, 100, 200, 200);
    ResourceId c = MakeButton("overlap c", 150, 100, 250, 200);
    ASSERT_LT(a, c) << "the test wants a before c in id order";
    Frame(240, 150, ButtonUp); // only c
    EXPECT_EQ(HoveredButton, c);
    Frame(170, 150, ButtonUp); // both: a (the smaller id) wins, and the pass stops at c, which stays Over
    EXPECT_EQ(HoveredButton, a);
    EXPECT_EQ(GetButton(a)->State, uint32_t(ButtonOver));
    EXPECT_EQ(GetButton(c)->State, uint32_t(ButtonOver));

    // A Button whose hit area has gone (its Image destroyed) before a good one in id order: the good one
    // is still hovered, and the pass reports the failure.
    Frame(500, 500, ButtonUp);
    ResourceId good = MakeButton("good", 400, 400, 450, 450);
    ResourceId broken = MakeButton("broken ab", 400, 400, 450, 450);
    ASSERT_LT(broken, good) << "the test wants the broken Button first";
    DestroyImage(GetLayer(GetButton(broken)->NormalID, 0)->ImageID);
    EXPECT_EQ(Frame(420, 420, ButtonUp), -1);
    EXPECT_EQ(HoveredButton, good);
    EXPECT_EQ(GetButton(good)->State, uint32_t(ButtonOver));
}

TEST_F(ButtonTest, AShownButtonTakesInputOnlyWhenItsDelayHasPassed) {
    // The panel helper's way: shown at once, input 0.4 s later by a timer.
    ResourceId b = MakeButton("late", 100, 100, 200, 150, 0);
    SetButtonHandler(b, CountCall);
    EXPECT_EQ(IsSpriteVisible(GetButton(b)->NormalID), 0);
    ASSERT_EQ(SetButtonVisible(b, 1), 0);
    ASSERT_EQ(SetButtonFlags(b, ButtonShown), 0);
    uint32_t timer = AddTimer(EnableInput, 0.4f);
    GetTimer(timer)->UserWord = b;
    for (int frame = 0; frame < 25; ++frame) { // 25/64 s: not yet
        Frame(150, 120, frame % 2 ? ButtonReleased : ButtonPressed);
        EXPECT_EQ(HoveredButton, NoId);
    }
    EXPECT_EQ(HandlerCalls, 0);
    EXPECT_EQ(GetButton(b)->State, uint32_t(ButtonNormal));
    Frame(150, 120, ButtonUp); // 26/64 s: past 0.4 s
    EXPECT_EQ(HoveredButton, b);
    Frame(150, 120, ButtonPressed);
    Frame(150, 120, ButtonReleased);
    EXPECT_EQ(HandlerCalls, 1);
}

TEST_F(ButtonTest, AHoverOutStartsAsFarInAsTheHoverInHadLeft) {
    ResourceId b = MakeButton("quick", 100, 100, 200, 150);
    ResourceId over = GetButton(b)->OverID;
    Frame(150, 120, ButtonUp, 0);
    double inStart = 0, outStart = 0;
    ASSERT_EQ(PulseOn(over, &inStart), ContentId::ButtonHoverIn);
    Frame(300, 300, ButtonUp, 0.125); // 0.375 s of the 0.5 s pulse left
    ASSERT_EQ(PulseOn(over, &outStart), ContentId::ButtonHoverOut);
    EXPECT_NEAR(outStart, FrameTime - 0.375, 1e-6);
    EXPECT_EQ(GetSprite(over)->InstanceCount, 1u); // replaced, not added
    // Once the pulse has run out, the next one starts from its beginning.
    Frame(150, 120, ButtonUp, 1.0);
    ASSERT_EQ(PulseOn(over, &inStart), ContentId::ButtonHoverIn);
    EXPECT_NEAR(inStart, FrameTime, 1e-6);
}

// The sliders a test names, and what they report, in order: a move's value, or a release.
std::vector<ResourceId> TestSliders;
struct SliderReport {
    ResourceId Slider;
    float Value; // -1 for the release
    bool operator==(const SliderReport&) const = default;
};
std::vector<SliderReport> SliderReports;
bool IsTestSlider(ResourceId button) {
    return std::find(TestSliders.begin(), TestSliders.end(), button) != TestSliders.end();
}
void RecordSliderMove(ResourceId slider, float value) {
    SliderReports.push_back({slider, value});
}
void RecordSliderRelease(ResourceId slider) {
    SliderReports.push_back({slider, -1});
}

TEST_F(ButtonTest, SlidersFollowThePointerAndReportTheirValues) {
    // The knobs hang under a parent at the track's centre; the knob is the Button, so its area moves with it.
    auto knobOnTrack = [&](const char* name, float y) {
        float at[9] = {1, 1, 1, 0, 0, 0, SliderTrackCentre, y, 0};
        ResourceId track = MakeSprite((std::string(name) + " track").c_str(), NoId);
        SetSpriteTransform(track, at);
        return MakeButton(name, -10, -10, 10, 10, 6, track);
    };
    ResourceId first = knobOnTrack("first slider", 300), second = knobOnTrack("second slider", 400);
    ResourceId plain = knobOnTrack("plain", 500);
    TestSliders = {first, second};
    SliderReports.clear();
    ButtonSliders = {IsTestSlider, RecordSliderMove, RecordSliderRelease};
    struct Case {
        ResourceId slider;
        float scale, offset; // the letterbox
        float toX;           // virtual-screen x the pointer is dragged to
        float value;
    } cases[] = {
        {first, 1, 0, SliderTrackCentre - 60, 0.25f},
        {first, 2, 100, SliderTrackCentre - 60, 0.25f},
        {first, 1, 0, 0, 0},
        {first, 1, 0, 1024, 1},
        {second, 1, 0, SliderTrackCentre + 30, 0.625f},
        {second, 2, 0, SliderTrackCentre + 0.5f, 120.5f / 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slider) + " to " + std::to_string(c.toX));
        ScreenTransform = {c.scale, c.scale, 1, 0, 0, 0, c.offset, c.offset, 0};
        // Grab the knob where it stands, drag, let go.
        float knob[9];
        GetSpriteTransform(GetButton(c.slider)->NormalID, knob);
        float from = (knob[6] + SliderTrackReach) / (2 * SliderTrackReach);
        auto client = [&](float virtualX) { return int32_t(std::lround(c.offset + c.scale * virtualX)); };
        int32_t y = int32_t(std::lround(c.offset + c.scale * (c.slider == first ? 300 : 400)));
        SliderReports.clear();
        Frame(client(SliderTrackCentre + knob[6]), y, ButtonUp);
        ASSERT_EQ(HoveredButton, c.slider);
        Frame(client(SliderTrackCentre + knob[6]), y, ButtonPressed);
        Frame(client(c.toX), y, ButtonHeld);
        for (ResourceId s : {GetButton(c.slider)->NormalID, GetButton(c.slider)->InactiveID}) {
            float t[9];
            GetSpriteTransform(s, t);
            EXPECT_NEAR(t[6], c.value * 240 - 120, 1e-4);
        }
        Frame(client(c.toX), y, ButtonReleased);
        Frame(client(c.toX), y, ButtonUp);
        ASSERT_EQ(SliderReports.size(), 3u);
        EXPECT_EQ(SliderReports[0].Slider, c.slider);
        EXPECT_NEAR(SliderReports[0].Value, from, 1e-5); // the press: where the knob stood
        EXPECT_EQ(SliderReports[1].Slider, c.slider);
        EXPECT_FLOAT_EQ(SliderReports[1].Value, c.value);
        EXPECT_EQ(SliderReports[2], (SliderReport{c.slider, -1}));
        SoundsAsked();
    }

    // A Button the hooks do not name, and every Button with no hooks, stays where it is and reports nothing.
    ScreenTransform = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    for (ButtonSliderHooks hooks : {ButtonSliders, ButtonSliderHooks{}}) {
        ButtonSliders = hooks;
        ResourceId button = hooks.IsSlider ? plain : first;
        float before[9], after[9];
        GetSpriteTransform(GetButton(button)->NormalID, before);
        int32_t x = int32_t(SliderTrackCentre + before[6]), y = button == plain ? 500 : 300;
        SliderReports.clear();
        Frame(x, y, ButtonUp);
        ASSERT_EQ(HoveredButton, button);
        Frame(x, y, ButtonPressed);
        Frame(x + 50, y, ButtonHeld);
        Frame(x + 50, y, ButtonReleased);
        GetSpriteTransform(GetButton(button)->NormalID, after);
        EXPECT_EQ(after[6], before[6]);
        EXPECT_TRUE(SliderReports.empty());
    }
}

TEST_F(ButtonTest, Refusals) {
    ResourceId b = MakeButton("plain", 0, 0, 10, 10);
    ResourceId missing = HashName("no button");
    EXPECT_EQ(SetButtonState(b, 4), -1);
    EXPECT_EQ(GetButtonState(b), ButtonNormal); // refused before it is stored
    EXPECT_EQ(SetButtonState(missing, 1), -1);
    EXPECT_EQ(SetButtonVisible(missing, 1), -1);
    EXPECT_EQ(SetButtonHandler(missing, CountCall), -1);
    EXPECT_EQ(CallButtonHandler(missing), -1);
    EXPECT_EQ(GetButtonFlags(missing), -1);
    EXPECT_EQ(GetButtonState(missing), -1);
    EXPECT_EQ(CallButtonHandler(b), 0); // no handler
    SetButtonHandler(b, Refuse);
    EXPECT_EQ(CallButtonHandler(b), -1);
    // A fixed Button refuses every setter.
    ResourceId fixed = MakeButton("fixed", 0, 0, 10, 10, ButtonFixed | ButtonShown);
    ASSERT_NE(fixed, NoId);
    EXPECT_EQ(SetButtonHandler(fixed, CountCall), -1);
    EXPECT_EQ(SetButtonFlags(fixed, 6), -1);
    EXPECT_EQ(SetButtonVisible(fixed, 0), -1);
    EXPECT_EQ(GetButtonFlags(fixed), ButtonFixed | ButtonShown);

    // Creation needs all four sprites, each willing to be shown and coloured, and a State 0 to 3.
    uint32_t count = ButtonRegistry.Count;
    ResourceId n = MakeSprite("n"), o = MakeSprite("o"), p = MakeSprite("p"), i = MakeSprite("i");
    ResourceId stuck = MakeSprite("stuck", NoId, SpriteFixed | SpriteVisible);
    struct Case {
        const char* what;
        ResourceId over;
        uint32_t state;
    } cases[] = {
        {"Over sprite missing", HashName("not made"), 0}, {"Over sprite fixed", stuck, 0}, {"State 4", o, 4}};
    for (const Case& c : cases) {
        Button t;
        InitButtonTemplate(&t);
        t.Name = const_cast<char*>("refused");
        t.NormalID = n, t.OverID = c.over, t.PushedID = p, t.InactiveID = i, t.State = c.state;
        EXPECT_EQ(CreateButton(&t), NoId) << c.what;
        EXPECT_EQ(ButtonRegistry.Count, count) << c.what;
    }
}

TEST_F(ButtonTest, ASavedButtonLoadsBackWithoutItsHandler) {
    ASSERT_EQ(EnablePackages(), 0);
    ResourceId b = MakeButton("saved", 0, 0, 10, 10);
    SetButtonHandler(b, CountCall);
    SetButtonState(b, ButtonInactive);
    ImageWriter first;
    ASSERT_EQ(WriteButtonImage(GetButton(b), &first), 0);
    EXPECT_EQ(first.Length, 44u + 8); // "saved" padded to 8
    ImageReader r;
    InitImageReader(&r, first.Bytes, first.Length);
    EXPECT_EQ(ImageU32(&r, 0), 44u);
    EXPECT_EQ(ImageU32(&r, 12), uint32_t(ButtonInactive));
    EXPECT_EQ(ImageU32(&r, 20), GetButton(b)->OverID);
    EXPECT_EQ(ImageU32(&r, 40), 0u);

    ResourceId package = OpenPackage("button_package.opx", FileCreateAlways, 0);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(SaveButtons(package, b, 2), 0);
    EXPECT_EQ(SaveButtons(package, HashName("no button"), 2), -1);
    ClosePackage(package);
    ASSERT_EQ(DestroyButton(b), 0);
    package = OpenPackage("button_package.opx", FileRead, 1);
    EXPECT_EQ(LoadButtons(package, b), b);
    CloseAllPackages();
    EXPECT_EQ(GetButton(b)->Handler, nullptr);
    EXPECT_EQ(GetButtonState(b), ButtonInactive);
    ImageWriter second;
    ASSERT_EQ(WriteButtonImage(GetButton(b), &second), 0);
    ASSERT_EQ(second.Length, first.Length);
    EXPECT_EQ(memcmp(first.Bytes, second.Bytes, size_t(first.Length)), 0);
    // A short image and one without a Name are refused.
    Button back;
    ImageReader shortImage;
    InitImageReader(&shortImage, first.Bytes, 40);
    EXPECT_EQ(ReadButtonImage(&shortImage, &back), -1);
    std::vector<uint8_t> noName(first.Bytes, first.Bytes + first.Length);
    StoreWordLE(noName.data(), 0);
    ImageReader nameless;
    InitImageReader(&nameless, noName.data(), noName.size());
    EXPECT_EQ(ReadButtonImage(&nameless, &back), -1);
}

// ---- Fuzz seeds -------------------------------------------------------------------------------------------

TEST_F(ButtonTest, WritesTheFuzzSeeds) {
    // Buttons over the four sprites the fuzzer makes, in each state and with each flag.
    std::filesystem::create_directories("button_image_fuzz_seeds");
    Button t;
    InitButtonTemplate(&t);
    t.Name = const_cast<char*>("fuzz button");
    t.NormalID = HashName("fuzz normal"), t.OverID = HashName("fuzz over"),
    t.PushedID = HashName("fuzz pushed");
    t.InactiveID = HashName("fuzz inactive");
    for (uint32_t state = 0; state < 4; ++state) {
        t.State = state;
        t.Flags = state == 3 ? ButtonFixed | ButtonShown : ButtonShown | ButtonTakesInput;
        ImageWriter w;
        ASSERT_EQ(WriteButtonImage(&t, &w), 0);
        std::ofstream("button_image_fuzz_seeds/state" + std::to_string(state), std::ios::binary)
            .write(reinterpret_cast<const char*>(w.Bytes), std::streamsize(w.Length));
    }
}

} // namespace
