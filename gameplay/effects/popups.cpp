// The combo, score and time popups: a number laid out into a run-time Image shown by a run-time Sprite, with
// sparks for the time popup; the score and time popups also carry out what they announce.
#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/audio/sound.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/format_text.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/effects/effects.h"
#include "gameplay/hints/hints.h"
#include "gameplay/level/game.h"

int32_t (*TimeRestoredHook)() = nullptr;
int32_t (*PopupComboLevel)() = nullptr;

double TimePopupAmount(int32_t seconds, double elapsed) {
    if (!(elapsed == elapsed)) return 0;
    double added = elapsed > seconds ? double(seconds) : elapsed - 0.1;
    return added > 0 ? added : 0;
}

namespace {

// The number in its format, laid out as a shadow and then in colour 3 pixels up and left. -1 when the
// format is missing or the layout fails.
int32_t LayOutPopupText(ResourceId image, ResourceId format, int32_t number, float size, uint32_t colour) {
    const char16_t* text = GetText(format);
    if (!text) return -1;
    char16_t line[64];
    FormatArgument argument = FormatNumber(number);
    if (FormatText(line, sizeof line / sizeof *line, text, &argument, 1) < 0) return -1;
    TextFormatting shadow{.Size = size,
                          .Color = 0x80000000u,
                          .X = -256,
                          .Y = -263,
                          .Width = 512,
                          .Height = 512,
                          .Flags = 0x80,
                          .Tracking = 0,
                          .Leading = 0};
    TextFormatting face = shadow;
    face.Color = colour;
    face.X -= 3;
    face.Y -= 3;
    if (LayoutText(ContentId::MenuFont, image, line, &shadow) < 0) return -1;
    return LayoutText(ContentId::MenuFont, image, line, &face) < 0 ? -1 : 0;
}

// The popup's record with its text image and a sprite under the kind's parent whose layer 0 shows it, faded
// out (the layer or the sprite, as the kind fades) until its animation plays; null (nothing left) when any
// part fails.
EffectObjects* MakeTextPopup(const TextPopupKind& kind, float x, float y, int32_t number) {
    EffectObjects* record = NewEffectObjects(kind.Clock);
    if (!record) return nullptr;
    record->ImageA = MakeEffectImage(kind.Clock);
    if (record->ImageA == NoId ||
        LayOutPopupText(record->ImageA, kind.Format, number, kind.Size, kind.Colour) != 0) {
        FreeEffectObjects(&record);
        return nullptr;
    }
    Layer layer;
    InitLayerTemplate(&layer);
    layer.Sort = kind.Sort;
    layer.ImageID = record->ImageA;
    Sprite sprite;
    InitSpriteTemplate(&sprite);
    (kind.Fade == PopupFadesSprite ? sprite.Diffuse : layer.Diffuse)[3] = 0;
    sprite.Name = const_cast<char*>(MakeDynamicObjectName());
    sprite.Flags = SpriteVisible | (kind.Clock == EffectGameClock ? SpriteGameOwned | SpriteRunTime : 0u);
    sprite.ParentID = kind.Parent;
    sprite.Transformation.OffsetX = x;
    sprite.Transformation.OffsetY = y;
    sprite.LayerCount = 1;
    sprite.Layers = &layer;
    record->Sprite = CreateSprite(&sprite);
    if (record->Sprite == NoId) FreeEffectObjects(&record);
    return record;
}

int32_t Hand(TimerCallback step, float delay, EffectObjects* record) {
    return HandEffectOrFree(step, delay, &record);
}

constexpr ResourceId Banners[3] = {ContentId::ComboBanner3, ContentId::ComboBanner6, ContentId::ComboBanner9};

int32_t RemoveComboPopup(uint32_t timer) {
    RemoveEffectStep(timer);
    // A banner stays while its own animation runs, so a later popup does not cut an earlier banner short.
    for (ResourceId banner : Banners) {
        const Sprite* sprite = GetSprite(banner);
        if (sprite && sprite->InstanceCount == 0) ShowSprite(banner, 0);
    }
    return 0;
}

int32_t AddPopupPoints(uint32_t timer) {
    if (CurrentProfile)
        CurrentProfile->LevelScore = AddScore(CurrentProfile->LevelScore, int32_t(TimerWord(timer)));
    return 0;
}

int32_t ShowTimePopupStep(uint32_t timer) {
    EffectObjects* record = TakeEffectFromTimer(timer);
    if (!record) return 0;
    if (record->Generation != LevelGeneration) {
        FreeEffectObjects(&record);
        return 0;
    }
    StartEmiter(record->EmiterA);
    ShowEmiter(record->EmiterA, 1);
    PlayLayerAnimation(record->Sprite, 0, ContentId::TimePopupShow, 0, 0);
    ShowSprite(record->Sprite, 1);
    if (CurrentProfile && CurrentLevel &&
        FrameTime + 30 <= CurrentProfile->LevelStartTime + double(CurrentLevel->Time) && TimeRestoredHook)
        TimeRestoredHook();
    return Hand(RemoveEffectStep, 2.5f, record);
}

// The time bar shows the added seconds: its run starts that much later, and a lone run eases up to its new
// height through the refill animation.
void RaiseTimeBar(double added) {
    Sprite* bar = GetSprite(ContentId::TimeBar);
    if (!bar || bar->InstanceCount == 0) return;
    bar->Instances[0].StartTime += added;
    if (bar->InstanceCount != 1) return;
    Curve* refill = FindCurve(ContentId::TimeBarRefill, ChannelOffsetY);
    if (!FindCurve(ContentId::TimeBarRun, ChannelOffsetY) || !refill || refill->KeyCount == 0) return;
    float base = 0, raised = 0;
    EvaluateAnimation(ContentId::TimeBarRun, ChannelOffsetY, 0, &base);
    EvaluateAnimation(ContentId::TimeBarRun, ChannelOffsetY, float(added), &raised);
    refill->Keys[0].Point.Value = raised - base;
    PlaySpriteAnimation(ContentId::TimeBar, ContentId::TimeBarRefill, 0, 0);
}

} // namespace

int32_t ShowTextPopup(const TextPopupKind& kind, float x, float y, int32_t number, float delay) {
    EffectObjects* record = MakeTextPopup(kind, x, y, number);
    if (!record) return -1;
    if (kind.Fade == PopupFadesSprite)
        PlaySpriteAnimation(record->Sprite, kind.Show, delay, 0);
    else
        PlayLayerAnimation(record->Sprite, 0, kind.Show, delay, 0);
    return Hand(kind.Removal, delay + kind.Life, record);
}

int32_t ShowComboPopup(float x, float y, float delay, int32_t comboLevel) {
    ResourceId sound = comboLevel == 1   ? ContentId::ComboSound1
                       : comboLevel == 2 ? ContentId::ComboSound2
                                         : ContentId::ComboSound3;
    PlaySoundDelayed(sound, SoundEffects, delay, 1);
    int banner = comboLevel == 3 ? 0 : comboLevel == 6 ? 1 : comboLevel == 9 ? 2 : -1;
    if (banner >= 0) {
        static constexpr ResourceId Voices[3] = {ContentId::ComboVoice3, ContentId::ComboVoice6,
                                                 ContentId::ComboVoice9};
        ShowSprite(Banners[banner], 1);
        PlaySpriteAnimation(Banners[banner], ContentId::ComboBannerShow, delay, 0);
        if (CurrentTypeEntry().SpeaksCombos) PlaySoundDelayed(Voices[banner], SoundSpeech, delay, 1);
    }
    static const TextPopupKind Combo = {.Parent = ContentId::GameRoot,
                                        .Sort = 901,
                                        .Format = ContentId::ComboPopupFormat,
                                        .Size = 16,
                                        .Colour = 0xfff0e880u,
                                        .Show = ContentId::ComboPopupShow,
                                        .Life = 1.5f,
                                        .Removal = RemoveComboPopup};
    return ShowTextPopup(Combo, x, y, comboLevel, delay);
}

int32_t ShowScorePopup(float x, float y, int32_t points, float delay, int32_t displayOnly) {
    if (!displayOnly) {
        TryStartHint(HintLongRun, delay);
        PlaySoundDelayed(ContentId::ScorePopupSound, SoundEffects, delay, 1);
        // The points timer carries a number, not the record: the removal step alone owns that.
        int32_t combo = PopupComboLevel ? PopupComboLevel() : 1;
        AddGameTimer(AddPopupPoints, delay, uintptr_t(uint32_t(points) * uint32_t(combo)));
    }
    static const TextPopupKind Score = {.Parent = ContentId::BoardRoot,
                                        .Sort = 903,
                                        .Format = ContentId::ScorePopupFormat,
                                        .Size = 24,
                                        .Colour = 0xfff0e880u,
                                        .Show = ContentId::ScorePopupShow,
                                        .Life = 1.2f};
    return ShowTextPopup(Score, x, y, points, delay);
}

int32_t ShowTimePopup(float x, float y, int32_t seconds, float delay) {
    TryStartHint(HintLongRun, delay);
    PlaySoundDelayed(ContentId::TimePopupSound, SoundEffects, delay, 1);
    if (CurrentProfile) {
        double added = TimePopupAmount(seconds, FrameTime - CurrentProfile->LevelStartTime);
        CurrentProfile->ExtraTime += added;
        CurrentProfile->LevelStartTime += added;
        RaiseTimeBar(added);
    }
    // Its show step plays it and hands it on to the removal.
    static const TextPopupKind Time = {.Parent = ContentId::BoardRoot,
                                       .Sort = 902,
                                       .Format = ContentId::TimePopupFormat,
                                       .Size = 24,
                                       .Colour = 0xff40f040u,
                                       .Show = NoId,
                                       .Life = 0};
    EffectObjects* record = MakeTextPopup(Time, 0, 0, seconds);
    if (!record) return -1;
    // The text stands at its place on layer 0; the sparks rise at the time bar's place on layer 1.
    Sprite* sprite = GetSprite(record->Sprite);
    Layer* text = GetLayer(record->Sprite, 0);
    if (text) {
        text->Transformation.OffsetX = x;
        text->Transformation.OffsetY = y;
    }
    Layer sparks;
    InitLayerTemplate(&sparks);
    sparks.Sort = 1005;
    record->ImageB = MakeEffectImage();
    sparks.ImageID = record->ImageB;
    sparks.Transformation.OffsetX = -433;
    sparks.Transformation.OffsetY = 200;
    if (sprite) sprite->Flags &= ~SpriteVisible;
    if (!text || record->ImageB == NoId || AddLayer(record->Sprite, &sparks) < 0) {
        FreeEffectObjects(&record);
        return -1;
    }
    record->EmiterA = CopyEffectEmiter(ContentId::TimePopupSparks, record->ImageB);
    if (record->EmiterA == NoId) {
        FreeEffectObjects(&record);
        return -1;
    }
    return Hand(ShowTimePopupStep, delay, record);
}
