// The hint meter and the hint of a hidden-object scene: the meter fills with time and is drawn by moving
// its fill's top edge; a nearly full meter sends a flight to a random thing still hidden, which costs the
// scene's bonus.
#include "gameplay/scene/scene.h"

#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/audio/sound.h"
#include "engine/core/base.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "gameplay/effects/effects.h"
#include "gameplay/hints/hints.h"

#include <cmath>

namespace {

// The meter's own sparks are left out: they belong to the HUD and keep running after a hint ends.
constexpr ResourceId HintEmiters[3] = {ContentId::HintBurst, ContentId::HintFlight, ContentId::HintTarget};

int32_t StartHintFlight(uint32_t) {
    StartEmiter(ContentId::HintFlight);
    ShowEmiter(ContentId::HintFlight, 1);
    return 0;
}

// Also restarts the meter's sparks, which UseHiddenObjectHint stopped when the hint began.
int32_t StartHintTarget(uint32_t) {
    StartEmiter(ContentId::HintTarget);
    ShowEmiter(ContentId::HintTarget, 1);
    StartEmiter(ContentId::HintMeterSparks);
    return 0;
}

int32_t EndHint(uint32_t timer) {
    ResourceId flight = ResourceId(TimerWord(timer));
    // SceneFlightPath hands back the shared base itself when no path could be built, and later
    // hints need that base, so only a built path is destroyed.
    if (flight != ContentId::HintFlightPath && GetAnimation(flight)) DestroyAnimation(flight);
    for (ResourceId emiter : HintEmiters) {
        StopEmiter(emiter);
        ShowEmiter(emiter, 0);
    }
    return 0;
}

} // namespace

ResourceId SceneFlightPath(ResourceId base, float dx, float dy) {
    if (!AimFlightBase(base, dx, dy)) return NoId;
    // The larger distance, rounded to whole units, picks the bend: -120 by 80 goes wide, while
    // 50.3 by 49.8 is a tie at 50 and goes tall.
    ResourceId shape = std::nearbyint(std::fabs(dx)) > std::nearbyint(std::fabs(dy))
                           ? ContentId::FlightBendWide
                           : ContentId::FlightBendTall;
    // A path that cannot be built leaves the flight on the base's straight move: it still arrives.
    ResourceId path = BuildFlightPath(base, shape, MakeDynamicObjectName());
    return path == NoId ? base : path;
}

int32_t UpdateHintMeter() {
    if (!CurrentProfile) return -1;
    float& charge = CurrentProfile->HintCharge;
    // The PlayState test comes first, so the charge stands still outside play, though the meter is
    // still redrawn below.
    if (PlayState == PlayPlaying && StepHintMeter(&charge, &Scene.HintMeterRate, FrameTime - PrevFrameTime))
        TryStartSceneHint(SceneHintReady, 0.5f);
    float f = charge / HintMeterMax;
    float s = f;
    if (EvaluateAnimation(ContentId::FillCurve, ChannelOffsetY, f, &s) != 0) s = f;
    Image* fill = GetImage(ContentId::HintMeterFill);
    if (!fill || fill->VertexCount < 4 || !fill->Vertices) return -1;
    float top = -47 - 94 * s;
    // Position and texture coordinate move together, so the fill is cropped and not squashed: s =
    // 0.5 gives y = -94 and v = 960 / 1024, s = 1 gives y = -141 and v = 913 / 1024.
    for (int i : {0, 1, 3}) {
        fill->Vertices[i].y = top;
        fill->Vertices[i].v = (1007 - 94 * s) / 1024;
    }
    for (uint32_t i = 0; i < 2; ++i)
        if (Layer* layer = GetLayer(ContentId::HintMeter, i)) layer->Transformation.OffsetY = 1.05f * top;
    if (Emiter* sparks = GetEmiter(ContentId::HintMeterSparks)) sparks->Life.Main = 3.133333f * s;
    return 0;
}

int32_t UseHiddenObjectHint() {
    if (!CurrentProfile || !CurrentLevel || !HintUsable(CurrentProfile->HintCharge)) return 0;
    Object* target = nullptr;
    uint32_t best = 0;
    for (uint32_t i = 0; CurrentLevel->Objects && i < CurrentLevel->ObjectCount; ++i) {
        Object& object = CurrentLevel->Objects[i];
        if (!(object.Flags & ObjectActive) || (object.Flags & ObjectFound)) continue;
        uint32_t draw = Random(1000000);
        // The highest draw wins, so one pass chooses among the hidden things without counting them
        // first; the first candidate is taken whatever it drew, and a tie goes to the later one.
        if (!target || draw >= best) {
            target = &object;
            best = draw;
        }
    }
    if (!target) return 0;
    // Only the rate changes here; UpdateHintMeter applies it frame by frame, so the charge runs
    // down gradually.
    Scene.HintMeterRate = HintDrainRate;
    StopEmiter(ContentId::HintMeterSparks);
    StartEmiter(ContentId::HintBurst);
    ShowEmiter(ContentId::HintBurst, 1);
    float meter[9];
    if (GetSpriteTransform(ContentId::HintMeter, meter) != 0) return -1;
    float dx = target->x - meter[6], dy = target->y - meter[7];
    Layer* pointer = GetLayer(ContentId::HintMeter, 7);
    Emiter* flightEmiter = GetEmiter(ContentId::HintFlight);
    if (!pointer || !flightEmiter) return -1;
    pointer->Transformation.OffsetX = dx;
    pointer->Transformation.OffsetY = dy;
    ResourceId flight = SceneFlightPath(ContentId::HintFlightPath, dx, dy);
    if (flight == NoId) return -1;
    flightEmiter->MainAnimID = flight;
    PlaySoundDelayed(ContentId::HintSound, SoundEffects, 0, 0);
    AddTimer(StartHintFlight, 1.5f);
    AddTimer(StartHintTarget, 2.3f);
    // The path's id travels in the timer's word, so EndHint destroys the path of this very hint,
    // and does so after both delayed starts.
    AddTimerWithWord(EndHint, 6.0f, flight);
    // Set only once the flight is ready; ShowHiddenObjectResults works out the scene's bonus from
    // it.
    CurrentProfile->HintUsed = 1;
    return 0;
}

int OnHintButton() {
    // A meter not yet full enough refuses the press with the sound every refused press makes.
    if (CurrentProfile && !HintUsable(CurrentProfile->HintCharge)) {
        PlaySoundDelayed(ContentId::RefusedPress, SoundEffects, 0, 0);
        return 0;
    }
    // Without a profile the press gets here too, and UseHiddenObjectHint returns at once.
    UseHiddenObjectHint();
    return 0;
}
