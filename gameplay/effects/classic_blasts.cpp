// The classic board's blast effects: the two streaks a row or column blaster sends along its line, one each
// way from the blaster, each dying out at the board's edge, and the burst in its colour of a stone a blast
// takes.
#include "gameplay/effects/effects.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/timer/clock.h"
#include "gameplay/board/board.h"
#include "gameplay/level/game.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t SweepSort = 3000;
constexpr float SweepLife = 2.0f;
// The streaks run at the blast's pace, a cell every 0.05 s; without a board they run their whole length.
constexpr float SweepCellTime = 0.05f, SweepFullRun = 0.45f;

// How long each streak runs, in milliseconds, rides in two of the record's spare words.
uint32_t& RunA(EffectObjects* record) {
    return record->Reserved[0];
}
uint32_t& RunB(EffectObjects* record) {
    return record->Extra;
}

// Each streak that has reached the edge stops making sparks (those made fade out); the next step comes when
// the other one does, and the removal 2 s after the start.
int32_t SweepEdgeStep(uint32_t timer) {
    EffectObjects* record = TakeCurrentEffect(timer);
    if (!record) return 0;
    Emiter* a = GetEmiter(record->EmiterA);
    Emiter* b = GetEmiter(record->EmiterB);
    // The emitters' start moves on by every pause, so this is the game time the sweep has run.
    double ran = a ? FrameTime - a->StartTime : SweepLife;
    uint32_t ranMs = uint32_t(std::lround(std::max(0.0, ran) * 1000));
    float next = SweepLife - float(ran);
    TimerCallback step = RemoveEffectStep;
    for (auto [emiter, run] : {std::pair{a, RunA(record)}, std::pair{b, RunB(record)}}) {
        if (run <= ranMs) {
            if (emiter) emiter->Number.Main = 0;
        } else if (float(run) / 1000 - float(ran) < next) {
            next = float(run) / 1000 - float(ran);
            step = SweepEdgeStep;
        }
    }
    if (HandEffectToTimer(step, std::max(0.0f, next), record) == NoId) FreeEffectObjects(&record);
    return 0;
}

int32_t ShowSweepStep(uint32_t timer) {
    EffectObjects* record = TakeCurrentEffect(timer);
    if (!record) return 0;
    for (ResourceId emiter : {record->EmiterA, record->EmiterB}) {
        StartEmiter(emiter);
        ShowEmiter(emiter, 1);
    }
    float first = float(std::min(RunA(record), RunB(record))) / 1000;
    if (HandEffectToTimer(SweepEdgeStep, first, record) == NoId) FreeEffectObjects(&record);
    return 0;
}

// The sweep's sprite at (x, y): one layer for each streak's image, both at the same Sort.
ResourceId MakeSweepSprite(float x, float y, ResourceId imageA, ResourceId imageB) {
    Layer layers[2];
    const ResourceId images[2] = {imageA, imageB};
    for (int i = 0; i < 2; ++i) {
        InitLayerTemplate(&layers[i]);
        layers[i].Sort = SweepSort;
        layers[i].ImageID = images[i];
    }
    Sprite sprite;
    InitSpriteTemplate(&sprite);
    sprite.Name = const_cast<char*>(MakeDynamicObjectName());
    sprite.Flags = SpriteVisible | SpriteGameOwned | SpriteRunTime;
    sprite.ParentID = ContentId::GameRoot;
    sprite.Transformation.OffsetX = x;
    sprite.Transformation.OffsetY = y;
    sprite.LayerCount = 2;
    sprite.Layers = layers;
    return CreateSprite(&sprite);
}

// Milliseconds a streak from the place runs towards the last cell (forward) or the first of a line of n
// cells around centre: to that cell and half a cell on, to the board's edge.
uint32_t RunToEdge(float place, int centre, int n, bool forward) {
    if (n <= 0) return uint32_t(SweepFullRun * 1000);
    float first = BoardCellCentre(centre, n, 0);
    int at = std::clamp(int(std::lround((place - first) / CellSize)), 0, n - 1);
    int cells = forward ? n - 1 - at : at;
    return uint32_t(std::lround((float(cells) + 0.5f) * SweepCellTime * 1000));
}

// Two copies of the sweep's template, each running along the line by its own main animation: A forward
// (right or down), B back.
int32_t SpawnSweep(float x, float y, float delay, bool row) {
    if (!GetEmiter(ContentId::BlastSweep)) return -1;
    EffectObjects* record = NewEffectObjects();
    if (!record) return -1;
    record->ImageA = MakeEffectImage();
    record->ImageB = MakeEffectImage();
    if (record->ImageA != NoId && record->ImageB != NoId)
        record->Sprite = MakeSweepSprite(x, y, record->ImageA, record->ImageB);
    if (record->Sprite != NoId) {
        record->EmiterA = CopyEffectEmiter(ContentId::BlastSweep, record->ImageA);
        record->EmiterB = CopyEffectEmiter(ContentId::BlastSweep, record->ImageB);
    }
    Emiter* a = GetEmiter(record->EmiterA);
    Emiter* b = GetEmiter(record->EmiterB);
    if (!a || !b) {
        FreeEffectObjects(&record);
        return -1;
    }
    a->MainAnimID = row ? ContentId::RowSweepRight : ContentId::ColumnSweepDown;
    b->MainAnimID = row ? ContentId::RowSweepLeft : ContentId::ColumnSweepUp;
    int n = CurrentLevel ? (row ? CurrentLevel->Width : CurrentLevel->Height) : 0;
    float place = row ? x : y;
    int centre = row ? ClassicBoardCenterX : BoardCenterY;
    RunA(record) = RunToEdge(place, centre, n, true);
    RunB(record) = RunToEdge(place, centre, n, false);
    if (HandEffectToTimer(ShowSweepStep, delay, record) == NoId) {
        FreeEffectObjects(&record);
        return -1;
    }
    PlaySoundDelayed(ContentId::LineBlastSound, SoundEffects, delay, 1);
    return 0;
}

} // namespace

int32_t SpawnRowBlastEffect(float x, float y, float delay) {
    return SpawnSweep(x, y, delay, true);
}

int32_t SpawnColumnBlastEffect(float x, float y, float delay) {
    return SpawnSweep(x, y, delay, false);
}

int32_t SpawnColorBurst(float x, float y, int32_t colour, float delay) {
    const float* rgb = BurstColour(colour);
    if (!rgb) return 0;
    return ShowBurst({ContentId::HammerBurst, 901, 0.15f, ContentId::ColorBurstSound}, x, y, delay, rgb);
}
