// The story board's HUD: its sprites and emiters brought up and taken down with the level, the time bar fitted
// to the level's time and run with its clock, the seven jars filling towards their goals, the tool counts,
// the HUD's intro on a fresh start, the board's frame and cover, and the ready banner.
#include "gameplay/story/hud.h"

#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/text_format_image.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/menu.h"
#include "gameplay/story/story.h"

#include <cmath>
#include <cstdio>

// The level each jar shows, counted in stones and indexed by stone code. SetupStoryHud sets it,
// and UpdateColorJars moves it frame by frame towards the profile's ColorStones, then turns it
// into the fill's shape, the glow's height and the bubbles' life. It is a float because a frame
// adds only part of a stone. There are eight entries for seven jars, as BLACK has a code but no
// jar.
float JarLevels[8] = {};
// The instance id of the time bar's run, or NoId when there is none. Setup, start, pause, resume
// and hide all work through it, so code that ends the run has to clear it as well.
uint32_t TimeBarAnimation = NoId;

// In the order the HUD handles them, top to bottom on the shelf.
const JarLook Jars[JarCount] = {
    {StoneGreen, ContentId::JarFillGreen, ContentId::JarGreen, ContentId::JarBubblesGreen, 49, 953 / 1024.0f,
     1.9f, 0, -9},
    {StoneMagenta, ContentId::JarFillMagenta, ContentId::JarMagenta, ContentId::JarBubblesMagenta, 49,
     953 / 1024.0f, 1.9333f, -2, -11},
    {StoneCyan, ContentId::JarFillCyan, ContentId::JarCyan, ContentId::JarBubblesCyan, 55, 956 / 1024.0f,
     2.1333f, -4, -13},
    {StoneRed, ContentId::JarFillRed, ContentId::JarRed, ContentId::JarBubblesRed, 55, 956 / 1024.0f, 2.1f,
     -6, -15},
    {StoneGray, ContentId::JarFillGray, ContentId::JarGray, ContentId::JarBubblesGray, 55, 956 / 1024.0f,
     2.1f, -8, -17},
    {StoneYellow, ContentId::JarFillYellow, ContentId::JarYellow, ContentId::JarBubblesYellow, 55,
     956 / 1024.0f, 2.1333f, -10, -19},
    {StoneBlue, ContentId::JarFillBlue, ContentId::JarBlue, ContentId::JarBubblesBlue, 61, 959 / 1024.0f,
     2.333f, -12, -21},
};

namespace {

// Long enough to stand for "never ends" wherever the Parts run an animation open-ended.
constexpr float OpenEnded = 1e8f;

// The goal icon of each colour by stone code; BLACK has none.
constexpr ResourceId GoalIconIds[8] = {
    ContentId::GoalIconBlue,    ContentId::GoalIconCyan, ContentId::GoalIconGray,   ContentId::GoalIconGreen,
    ContentId::GoalIconMagenta, ContentId::GoalIconRed,  ContentId::GoalIconYellow, NoId};

// Shown and hidden together.
constexpr ResourceId HudSprites[] = {
    ContentId::BoardRoot,       ContentId::StoryTimeBarFrame, ContentId::StoryJarShelf,
    ContentId::LivesSprite,     ContentId::HudPieceOne,       ContentId::HudPieceTwo,
    ContentId::HudPieceThree,   ContentId::HudPieceFour,      ContentId::ToolSlotHammer,
    ContentId::ToolSlotBolt,    ContentId::ToolSlotBomb,      ContentId::ToolSlotColour,
    ContentId::ToolSlotShuffle, ContentId::ToolSlotFire,      ContentId::ToolSlotSwap};

// The HUD pieces' intros on a fresh start.
struct Intro {
    ResourceId Sprite, Animation;
};
constexpr Intro HudIntros[4] = {{ContentId::HudPieceOne, ContentId::HudPieceOneIn},
                                {ContentId::HudPieceTwo, ContentId::HudPieceTwoIn},
                                {ContentId::HudPieceThree, ContentId::HudPieceThreeIn},
                                {ContentId::HudPieceFour, ContentId::HudPieceFourIn}};
// The position here sets how late a slot comes in: PlayStoryHudIntro adds 0.075 s for each step
// along the list.
constexpr ResourceId ToolSlots[7] = {
    ContentId::ToolSlotHammer,  ContentId::ToolSlotBolt, ContentId::ToolSlotBomb, ContentId::ToolSlotColour,
    ContentId::ToolSlotShuffle, ContentId::ToolSlotFire, ContentId::ToolSlotSwap};

// The tools by Profile.Tools index: their count images and buttons.
struct Tool {
    ResourceId Count, Button;
};
constexpr Tool Tools[7] = {{ContentId::ToolCountHammer, ContentId::ToolHammerButton},
                           {ContentId::ToolCountBolt, ContentId::ToolBoltButton},
                           {ContentId::ToolCountBomb, ContentId::ToolBombButton},
                           {ContentId::ToolCountColour, ContentId::ToolColourButton},
                           {ContentId::ToolCountShuffle, ContentId::ToolShuffleButton},
                           {ContentId::ToolCountFire, ContentId::ToolFireButton},
                           {ContentId::ToolCountSwap, ContentId::ToolSwapButton}};
// The order the tool buttons come in, left to right on the tray.
constexpr ResourceId ToolButtonOrder[7] = {ContentId::ToolHammerButton, ContentId::ToolSwapButton,
                                           ContentId::ToolBombButton,   ContentId::ToolFireButton,
                                           ContentId::ToolBoltButton,   ContentId::ToolShuffleButton,
                                           ContentId::ToolColourButton};

// The index is also the layer of the lantern sprite that the animation plays on.
constexpr ResourceId LanternAnimations[3] = {ContentId::HudLantern1, ContentId::HudLantern2,
                                             ContentId::HudLantern3};

// The HUD's emiters: the sparkles over it, then the seven jars'.
template <class Fn> void ForEachHudEmiter(Fn fn) {
    // Setup and hiding both walk this one list, so an emiter added here is shown, resumed, paused
    // and hidden with the rest.
    fn(ContentId::GameTypeSparkles);
    for (const JarLook& jar : Jars) fn(jar.Emiter);
}

// The instance on a sprite, or null.
AnimationInstance* FindInstance(ResourceId spriteId, uint32_t instance) {
    // The result points into the sprite's own instance array, so use it at once and don't keep it.
    // StartTimeBar is done with it before it plays anything more on the bar.
    Sprite* sprite = GetSprite(spriteId);
    if (!sprite || instance == NoId) return nullptr;
    for (uint32_t i = 0; i < sprite->InstanceCount; ++i)
        if (sprite->Instances[i].Id == instance) return &sprite->Instances[i];
    return nullptr;
}

void StopTimeBarRun() {
    // The id is cleared whether or not a run was going, so calling this twice does no harm.
    if (TimeBarAnimation != NoId) StopSpriteAnimation(ContentId::TimeBar, TimeBarAnimation);
    TimeBarAnimation = NoId;
}

// Key index of a Curve's keys, or null when it has fewer.
CurveKey* Key(Curve* curve, uint32_t index) {
    return curve && curve->KeyCount > index ? &curve->Keys[index] : nullptr;
}

// The run animation runs down over the level's time and turns from its colour to its warning colour between
// 88 % and 92 % of it.
void FitTimeBar(float time) {
    // Changes the shared animation itself, so it has to come before a run is played. For a level
    // of 100 s the length and the second offset key become 100, and the colour keys go to 88 and
    // 92. A missing curve or key is passed over.
    Animation* run = GetAnimation(ContentId::TimeBarRun);
    if (!run) return;
    float length = TimeBarLength(time);
    run->Length = length;
    if (CurveKey* key = Key(FindCurve(ContentId::TimeBarRun, ChannelOffsetY), 1)) key->Point.Time = length;
    for (uint32_t channel : {ChannelDiffuseRed, ChannelDiffuseGreen, ChannelDiffuseBlue}) {
        Curve* curve = FindCurve(ContentId::TimeBarRun, channel);
        if (CurveKey* first = Key(curve, 0)) first->Point.Time = 0.88f * length;
        if (CurveKey* second = Key(curve, 1)) second->Point.Time = 0.92f * length;
    }
}

float RunOffsetAt(float time) {
    // The 0 stands if the evaluation writes nothing.
    float value = 0;
    EvaluateAnimation(ContentId::TimeBarRun, ChannelOffsetY, time, &value);
    return value;
}

void LayOutCount(ResourceId image, int32_t count) {
    // The longest int32_t, -2147483648, takes 11 characters and the closing zero, so 16 is enough
    // for both buffers. The digits are plain ASCII, so each char widens directly to a char16_t.
    char line[16];
    snprintf(line, sizeof line, "%d", int(count));
    char16_t text[16];
    int i = 0;
    for (; line[i]; ++i) text[i] = char16_t(line[i]);
    text[i] = 0;
    TextFormatting format{.Size = 16,
                          .Color = 0xc0ffe080,
                          .X = -101,
                          .Y = -102,
                          .Width = 200,
                          .Height = 200,
                          .Flags = 0x80,
                          .Tracking = 0,
                          .Leading = 0};
    LayoutText(ContentId::MenuFont, image, text, &format);
}

} // namespace

// ---- Arithmetic ---------------------------------------------------------------------------------------

int32_t SecondsLeftOf(float time, double played) {
    // Written as a negation so that NaN ends here too. With a time of 90 and 30.4 played, 59.6
    // rounds to 60; once played passes the time the result stays at 0.
    if (!(time > 0)) return 0;
    int32_t left = RoundToInt(double(time) - played);
    return left > 0 ? left : 0;
}

float TimeBarLength(float time) {
    // Zero, negative, NaN and infinite times all count as a level without a time limit, and the
    // bar then barely moves.
    return time > 0 && std::isfinite(time) ? time : OpenEnded;
}

float JarFraction(float level, int32_t goal) {
    // Guards the division against a goal of 0 and turns a NaN level into 0. Past the guard, 15 of
    // 20 gives 0.75 and 25 of 20 is held at 1.
    if (goal <= 0 || !(level > 0)) return 0;
    float f = level / float(goal);
    return f < 1 ? f : 1;
}

float JarFillValue(float fraction) {
    // Starts from the plain fraction, so the jar fills in a straight line if the curve writes
    // nothing. The result is then held between 0 and 1, with NaN becoming 0.
    float v = fraction;
    EvaluateAnimation(ContentId::FillCurve, ChannelOffsetY, fraction, &v);
    if (!(v > 0)) return 0;
    return v < 1 ? v : 1;
}

float JarFillTop(float height, float v) {
    // The surface's y, centred on the jar and falling as the jar fills. For a height of 49 it goes
    // from 30.625 when empty through 0 at half to -30.625 when full.
    return (height / 2 - height * v) * 1.25f;
}

float JarFillTexture(float emptyV, float height, float v) {
    // The texture coordinate that goes with JarFillTop. For the green jar it goes from 953/1024
    // when empty to 904/1024 when full. Both change linearly with v, so the picture is uncovered
    // rather than stretched.
    return emptyV - height / 1024 * v;
}

// ---- Set up and hidden --------------------------------------------------------------------------------

int32_t SetupStoryHud() {
    for (ResourceId sprite : HudSprites) ShowSprite(sprite, 1);
    ForEachHudEmiter([](ResourceId emiter) {
        ResumeEmiter(emiter);
        ShowEmiter(emiter, 1);
    });
    PlayLayerAnimation(ContentId::LivesSprite, 1, ContentId::LivesIdle, 0, 0);
    for (const JarLook& jar : Jars) {
        // Each jar has its own pair of delays, so the two glow layers and the neighbouring jars
        // don't pulse in step.
        PlayLayerAnimation(jar.Sprite, 0, ContentId::HintMeterGlow, jar.Delay0, 0);
        PlayLayerAnimation(jar.Sprite, 1, ContentId::HintMeterGlow, jar.Delay1, 0);
    }
    for (uint32_t layer = 0; layer < 3; ++layer)
        PlayLayerAnimation(ContentId::HudLanterns, layer, LanternAnimations[layer], 0, 0);
    ShowSprite(ContentId::HudLanterns, 1);
    ShowButton(ContentId::InGameMenuButton, -2.0f);
    for (ResourceId button : ToolButtonOrder) ShowButton(button, -2.0f);
    // The length is fitted before any run is played below. Without a level the time is 0, which
    // gives the open-ended length.
    FitTimeBar(CurrentLevel ? CurrentLevel->Time : 0);
    StopTimeBarRun();
    // A fresh start, or no profile, empties the jars and leaves the time bar without a run;
    // StartTimeBar makes one later.
    if (!CurrentProfile || CurrentProfile->StoryFresh) {
        for (ResourceId icon : GoalIconIds)
            if (icon != NoId) ShowSprite(icon, 1);
        for (int32_t c = 0; c < 8; ++c) {
            JarLevels[c] = 0;
            Story.JarCounts[c] = 0;
        }
        return 0;
    }
    // Minus the time already played: started at 100 and paused at 130 gives -30, so the run picks
    // up 30 s in. It is paused at once and waits there for ResumeTimeBar.
    float delay = float(CurrentProfile->LevelStartTime - CurrentProfile->PauseStartTime);
    TimeBarAnimation = PlaySpriteAnimation(ContentId::TimeBar, ContentId::TimeBarRun, delay, OpenEnded);
    PauseSpriteAnimation(ContentId::TimeBar, TimeBarAnimation);
    for (int32_t c = 0; c < 8; ++c) {
        int32_t collected = CurrentProfile->ColorStones[c];
        if (GoalIconIds[c] != NoId)
            ShowSprite(GoalIconIds[c], CurrentLevel && collected >= CurrentLevel->ColorsGoal[c] ? 1 : 0);
        // Set straight to the saved count, so a resumed level shows its jars as they were instead
        // of filling them again.
        JarLevels[c] = float(collected);
        Story.JarCounts[c] = collected;
    }
    return 0;
}

int32_t HideStoryHud() {
    for (ResourceId sprite : HudSprites) ShowSprite(sprite, 0);
    ShowSprite(ContentId::HudLanterns, 0);
    ForEachHudEmiter([](ResourceId emiter) {
        // Paused rather than stopped, because SetupStoryHud brings them back with ResumeEmiter.
        PauseEmiter(emiter);
        ShowEmiter(emiter, 0);
    });
    HideButton(ContentId::InGameMenuButton);
    for (ResourceId button : ToolButtonOrder) HideButton(button);
    StopAllLayerAnimations(ContentId::LivesSprite, 1);
    for (const JarLook& jar : Jars) {
        StopAllLayerAnimations(jar.Sprite, 0);
        StopAllLayerAnimations(jar.Sprite, 1);
    }
    StopAllSpriteAnimations(ContentId::HudLanterns, 0);
    // The run isn't kept through hiding. SetupStoryHud builds it again from the profile's times.
    StopTimeBarRun();
    return 0;
}

// ---- Every frame and on a count's change --------------------------------------------------------------

int32_t UpdateColorJars() {
    // The rate is in stones per second and its sign gives the direction: at 10 a frame of 0.02 s
    // adds 0.2 of a stone, and a negative rate drains the jars.
    float step = float(FrameTime - PrevFrameTime) * Story.JarFillRate;
    for (int32_t c = 0; c < 8; ++c) {
        float target = CurrentProfile ? float(CurrentProfile->ColorStones[c]) : 0;
        float level = JarLevels[c] + step;
        // Only NaN differs from itself; it would pass every comparison below and stick in the jar,
        // so it is replaced by the target.
        if (!(level == level)) level = target;
        // Stops at the target instead of overshooting: 4.9 plus 0.2 with a target of 5 becomes 5.
        // A level already beyond the target in the direction of travel jumps to it in one frame.
        if (Story.JarFillRate >= 0 ? level > target : level < target) level = target;
        JarLevels[c] = level;
    }
    if (!CurrentLevel) return 0;
    for (const JarLook& jar : Jars) {
        int32_t goal = CurrentLevel->ColorsGoal[jar.Colour];
        // A goal of 0 doesn't go through the curve, so that jar stays empty whatever the curve
        // gives at 0.
        float v = goal == 0 ? 0 : JarFillValue(JarFraction(JarLevels[jar.Colour], goal));
        float y = JarFillTop(jar.Height, v);
        Image* fill = GetImage(jar.Fill);
        if (!fill) return 0;
        float texture = JarFillTexture(jar.EmptyV, jar.Height, v);
        // Position and texture have to move together on these vertices, or the picture would slide
        // inside the jar. The other vertices keep their place.
        for (int32_t vertex : {0, 1, 3})
            if (vertex < fill->VertexCount) {
                fill->Vertices[vertex].y = y;
                fill->Vertices[vertex].v = texture;
            }
        for (uint32_t layer = 0; layer < 2; ++layer) {
            float t[9];
            if (GetLayerTransform(jar.Sprite, layer, t) != 0) continue;
            // Entry 7 is the vertical shift of the 3 by 3 transform. Replacing only that one lets
            // the glow ride on the surface and keeps its scale and sideways place.
            t[7] = y;
            SetLayerTransform(jar.Sprite, layer, t);
        }
        // Bubbles live longer the higher the fill: the green jar's 1.9 becomes 0.95 at half and 0
        // when empty.
        if (Emiter* emiter = GetEmiter(jar.Emiter)) emiter->Life.Main = jar.Life * v;
    }
    return 0;
}

int32_t UpdateToolCounts() {
    int32_t result = 0;
    for (int32_t i = 0; i < 7; ++i) {
        int32_t count = CurrentProfile ? CurrentProfile->Tools[i] : 0;
        // The old digits go before the new ones are laid out. If that fails, this tool's count and
        // button are left alone, the other tools are still updated and the result is -1.
        if (EmptyTextImage(Tools[i].Count) != 0) {
            result = -1;
            continue;
        }
        LayOutCount(Tools[i].Count, count);
        uint32_t state = count <= 0 ? ButtonInactive : ButtonNormal;
        // Held in 64 bits so that a negative answer stays apart from any 32-bit state; on a
        // negative one the button isn't touched. The state is set only when it changes.
        int64_t now = GetButtonState(Tools[i].Button);
        if (now >= 0 && uint32_t(now) != state) SetButtonState(Tools[i].Button, state);
    }
    return result;
}

// ---- The start sequence and the time bar --------------------------------------------------------------

int32_t PlayStoryHudIntro() {
    // The tool slots follow one another 0.075 s apart, with delays from -1.1 for the first to
    // -0.65 for the last.
    for (const Intro& intro : HudIntros) PlaySpriteAnimation(intro.Sprite, intro.Animation, 0, 0);
    for (int32_t i = 0; i < 7; ++i)
        PlaySpriteAnimation(ToolSlots[i], ContentId::ToolSlotIn, -1.1f + 0.075f * float(i), 0);
    return 0;
}

int32_t ShowBoardFrame(int32_t playing) {
    // The frame and the cover are always switched as opposites, so the board has one or the other.
    ShowSprite(ContentId::BoardFrame, playing ? 1 : 0);
    ShowSprite(ContentId::BoardCover, playing ? 0 : 1);
    return 0;
}

int32_t StartTimeBar(int32_t restart) {
    AnimationInstance* run = FindInstance(ContentId::TimeBar, TimeBarAnimation);
    // No run, or an id whose instance is gone: a new run is made and held at its start while the
    // intro plays. It moves only after ResumeTimeBar.
    if (!run) {
        TimeBarAnimation = PlaySpriteAnimation(ContentId::TimeBar, ContentId::TimeBarRun, 0, OpenEnded);
        PauseSpriteAnimation(ContentId::TimeBar, TimeBarAnimation);
        PlaySpriteAnimation(ContentId::TimeBar, ContentId::TimeBarIntro, 0, 0);
        return 0;
    }
    // A paused run counts only up to its pause: started at 100, paused at 130 and seen at 150, it
    // has played 30 s, not 50. This has to be read before StartTime is overwritten below.
    double until = run->PauseTime != 0 ? run->PauseTime : FrameTime;
    float elapsed = float(until - run->StartTime);
    // Equal start and pause times put the run back at its beginning and hold it there, so
    // ResumeTimeBar is needed here too.
    run->StartTime = FrameTime;
    run->PauseTime = FrameTime;
    run->EndTime = FrameTime + OpenEnded;
    // The refill starts from the distance the bar had run down, so the bar slides back to full
    // from where it stood instead of jumping. The key has to be set before the refill is played.
    if (CurveKey* key = Key(FindCurve(ContentId::TimeBarRefill, ChannelOffsetY), 0))
        key->Point.Value = RunOffsetAt(elapsed) - RunOffsetAt(0);
    PlaySpriteAnimation(ContentId::TimeBar, ContentId::TimeBarRefill, 0, 0);
    // Only a call with restart at 0 gets this extra animation on top of the refill.
    if (!restart) PlaySpriteAnimation(ContentId::TimeBar, ContentId::TimeBarExtra, 0, 0);
    return 0;
}

int32_t PauseTimeBar() {
    if (TimeBarAnimation != NoId) PauseSpriteAnimation(ContentId::TimeBar, TimeBarAnimation);
    return 0;
}

int32_t ResumeTimeBar() {
    if (TimeBarAnimation != NoId) ResumeSpriteAnimation(ContentId::TimeBar, TimeBarAnimation);
    return 0;
}

int32_t ShowReadyBanner(int32_t show) {
    ShowSprite(ContentId::ReadyBanner, show ? 1 : 0);
    if (!show) return 0;
    PlaySpriteAnimation(ContentId::ReadyBanner, ContentId::ReadyBannerShow, 0, 0);
    PlaySound(ContentId::ReadySound, 0, 0, SoundEffects);
    return 0;
}

// ---- The jars' emiters at a restart -------------------------------------------------------------------

int32_t StopJarEmiters() {
    // Goes with RestartJarEmiters, which starts the same emiters again.
    for (const JarLook& jar : Jars) StopEmiter(jar.Emiter);
    return 0;
}

int32_t RestartJarEmiters(uint32_t) {
    // A level left within the 3 s has its HUD down: its jars stay still until it comes up again.
    if (IsSpriteVisible(ContentId::StoryJarShelf) != 1) return 0;
    // The signature, with its unused argument, is the one AddTimer takes for a callback.
    // StartEmiter begins each emiter anew, where ResumeEmiter in SetupStoryHud carries on from a
    // pause.
    for (const JarLook& jar : Jars) StartEmiter(jar.Emiter);
    return 0;
}
