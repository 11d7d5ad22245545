// The ring-dial puzzle between the sixth and the seventh chapter: the map's four rings, picked by the
// distance of a press from their common centre, dragged round it and snapped to sixths of a turn of the
// ring outside; solved when all four are left at zero, which opens the last chapter.
#include "content/ids.h"
#include "frontend/screens/story_map.h"

#include "engine/audio/sound.h"
#include "engine/content/speech.h"
#include "engine/core/input.h"
#include "engine/render/screen.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/menu.h"

#include <cmath>

using namespace MapIds;

// RingGrabbed is 1 from a press to its release, even when the press hit no ring. GrabbedRing is -1
// for no ring; while nothing is held it follows the ring under the pointer.
int32_t RingGrabbed = 0, GrabbedRing = -1;
// GrabAngle is the pointer's angle in the previous frame and RingDelta its turn since then.
// RingTarget is the dragged angle before snapping, kept apart from the angle the ring is shown at.
float GrabAngle = 0, RingTarget = 0, RingDelta = 0;
ResourceId RingSound = NoId;
// RingsAligned has one bit for each ring, bit 0 for the innermost, so all four set make 15.
int32_t RingSnapPlayed = 0, RingsAligned = 0;

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr ResourceId DragSounds[4] = {ContentId::RingDrag0, ContentId::RingDrag1, ContentId::RingDrag2,
                                      ContentId::RingDrag3};
// The share of the pointer's turn a ring follows and the most it may turn in a frame, in radians,
// from the inner ring outwards. A pointer turn of 0.2 asks for 0.06 on ring 0 and gets 0.03; on
// ring 3 it asks for 0.048 and gets 0.01.
constexpr float TurnFactor[4] = {0.3f, 0.28f, 0.26f, 0.24f};
constexpr float StepLimit[4] = {0.03f, 0.025f, 0.015f, 0.01f};
constexpr float SnapTolerance[4] = {0.032f, 0.014f, 0.008f, 0.006f};
// Sixths of a turn as the puzzle keeps them, to three decimals: zero, then the six positive, then the six
// negative.
constexpr float SnapOffsets[13] = {0,       1.047f,  2.094f,  3.142f,  4.189f,  5.236f, 6.283f,
                                   -1.047f, -2.094f, -3.142f, -4.189f, -5.236f, -6.283f};

constexpr ResourceId SolvedSparkles[12] = {
    ContentId::DoorSparkle1, ContentId::DoorSparkle2,  ContentId::DoorSparkle3,  ContentId::DoorSparkle4,
    ContentId::DoorSparkle5, ContentId::DoorSparkle6,  ContentId::DoorSparkle7,  ContentId::DoorSparkle8,
    ContentId::DoorSparkle9, ContentId::DoorSparkle10, ContentId::DoorSparkle11, ContentId::DoorSparkle12};

// The first part stands for the whole ring, because SetRingAngle gives its parts one angle. That
// part must be a plain sprite, not a layer.
float RingAngle(int ring) {
    Sprite* sprite = GetSprite(MapRings[ring].Parts[0].Sprite);
    return sprite ? sprite->Transformation.RotateZ : 0;
}

// A negative layer number means the sprite itself, any other a layer inside it. Parts that are not
// loaded are passed over.
void SetRingAngle(int ring, float angle) {
    for (uint32_t i = 0; i < MapRings[ring].PartCount; ++i) {
        const RingPart& part = MapRings[ring].Parts[i];
        if (part.Layer < 0) {
            if (Sprite* s = GetSprite(part.Sprite)) s->Transformation.RotateZ = angle;
        } else if (Layer* l = GetLayer(part.Sprite, uint32_t(part.Layer)))
            l->Transformation.RotateZ = angle;
    }
}

// While the puzzle runs only the menu button is offered; the play button returns with
// ShowMapButtonsLater once it is solved.
int32_t ShowMenuLater(uint32_t) {
    return ShowButton(ContentId::MapMenuButton, -0.9f);
}

int32_t ShowMapButtonsLater(uint32_t) {
    ShowButton(ContentId::MapMenuButton, -0.9f);
    ShowButton(ContentId::MapPlayButton, -0.9f);
    return 0;
}

int32_t SayPuzzleSolved(uint32_t) {
    ShowSprite(ContentId::MapChapterLook1, 0);
    PlaySpeech(ContentId::PuzzleSolvedLine, ContentId::NarratorBalloon, 0);
    AddTimer(ShowMapButtonsLater, SpeechLengthOrZero(ContentId::PuzzleSolvedLine));
    return 0;
}

// Turns the drag sound up while the ring turns fast and lets it fade while it rests.
void FollowTurningSpeed() {
    Sound* sound = GetSound(RingSound);
    if (!sound) return;
    // Full volume is reached at a turn of 0.02 radians in a frame. The volume moves towards the
    // target by a factor, rising by a fifth or falling by 8 percent each frame.
    float target = std::fmin(1.0f, 50 * std::fabs(RingDelta));
    float volume = sound->Volume > target ? sound->Volume * 0.92f : sound->Volume * 1.2f;
    // The floor must stay above zero: a volume of zero could not be raised again by multiplying.
    sound->Volume = std::fmin(1.0f, std::fmax(0.001f, volume));
    ApplySoundVolume(sound);
}

} // namespace

// Each outer edge belongs to the ring inside it: 68 gives ring 0 and anything just above gives
// ring 1. The exact centre and distances over 260 give -1.
int32_t RingAtDistance(float r) {
    if (r <= 0 || r > 260) return -1;
    if (r <= 68) return 0;
    if (r <= 130) return 1;
    if (r <= 210) return 2;
    return 3;
}

int32_t StartRingPuzzle() {
    ArmIdleChatter(10, 15);
    if (CurrentProfile) CurrentProfile->NarratorTurns[12] = 0;
    MapState = MapPuzzleRuns;
    // From here a ring's bit changes only while that ring is being dragged.
    RingsAligned = 0;
    PlaySpeech(ContentId::PuzzleStartLine, ContentId::NarratorBalloon, 0.5f);
    AddTimer(ShowMenuLater, 0.5f + SpeechLengthOrZero(ContentId::PuzzleStartLine));
    return 0;
}

int32_t UpdateRingPuzzle() {
    if (RingGrabbed == 1) ArmIdleChatter(30, 35);
    // Takes the screen's offset and scale out of the mouse position, to compare it with the ring
    // centre. With an offset of 100 and a scale of 2, mouse position 500 becomes 200.
    float x = (float(MouseX) - ScreenTransform.OffsetX) / ScreenTransform.ScaleX;
    float y = (float(MouseY) - ScreenTransform.OffsetY) / ScreenTransform.ScaleY;
    bool pressed = MouseLeftState == ButtonPressed;
    bool holding = RingGrabbed == 1;
    if (!holding) {
        GrabbedRing = -1;
        // The x difference goes first, so the angle is measured from the y axis and grows the
        // other way from the usual order. The drag below must use the same order, since the two
        // angles are subtracted.
        GrabAngle = std::atan2(x - RingCentreX, y - RingCentreY);
        GrabbedRing = RingAtDistance(std::hypot(x - RingCentreX, y - RingCentreY));
        if (pressed) {
            // Set even when no ring was hit: the pointer then counts as busy until released, and
            // dragging it onto a ring does not pick that ring up.
            RingGrabbed = 1;
            if (GrabbedRing >= 0) {
                RingSound = DragSounds[GrabbedRing];
                PlaySound(RingSound, 1, 1, SoundEffects);
                RingTarget = RingAngle(GrabbedRing);
                holding = true;
            }
        }
    }
    if (holding && GrabbedRing >= 0 && GrabbedRing < 4) {
        int ring = GrabbedRing;
        float a = std::atan2(x - RingCentreX, y - RingCentreY);
        RingDelta = GrabAngle - a;
        // Brings the turn back to the short way round when the pointer crosses the half-turn line:
        // from 3.1 to -3.1 the difference is 6.2, which becomes about -0.083.
        if (RingDelta >= Pi)
            RingDelta -= 2 * Pi;
        else if (RingDelta <= -Pi)
            RingDelta += 2 * Pi;
        FollowTurningSpeed();
        RingTarget += std::fmin(StepLimit[ring], std::fmax(-StepLimit[ring], RingDelta * TurnFactor[ring]));
        GrabAngle = a;
        // Rings snap relative to the next ring outside, and the outermost to zero, so turning an
        // outer ring moves the places where the inner one snaps.
        float reference = ring < 3 ? RingAngle(ring + 1) : 0;
        // Only this copy is wrapped and snapped. RingTarget keeps the small movements made inside
        // a snapping window, so that continued dragging can pull the ring out again.
        float t = RingTarget;
        while (t >= Pi) t -= 2 * Pi;
        while (t <= -Pi) t += 2 * Pi;
        bool snapped = false;
        // With the outer ring at 1.0, ring 0 at 2.07 lies within 0.032 of 1.0 + 1.047 and is set
        // to 2.047. Negative offsets are needed because both angles run from minus to plus half a
        // turn.
        for (float offset : SnapOffsets)
            if (reference + offset - SnapTolerance[ring] <= t &&
                t <= reference + offset + SnapTolerance[ring]) {
                t = reference + offset;
                snapped = true;
                break;
            }
        // The exact comparison works because snapping yields exact sums: an outer ring at 1.047
        // with the offset -1.047 gives precisely 0. A ring merely near zero does not count.
        if (t == 0 && !std::signbit(t))
            RingsAligned |= 1 << ring;
        else
            RingsAligned &= ~(1 << ring);
        SetRingAngle(ring, t);
        if (snapped) {
            // One click for each arrival in a window; leaving it arms the click again. A ring that
            // is already snapped when pressed stays silent but still uses up its click.
            if (RingSnapPlayed == 0) {
                if (!pressed) PlaySoundDelayed(ContentId::RingSnapClick, SoundEffects, 0, 0);
                RingSnapPlayed = 1;
            }
        } else
            RingSnapPlayed = 0;
    }
    // Comes after the drag, so the last movement before the release still counts. UpdateStoryMap
    // then sees RingGrabbed at 0 and may accept the solution.
    if (MouseLeftState == ButtonReleased) {
        RingGrabbed = 0;
        RingSnapPlayed = 0;
        StopSound(RingSound, 0);
        RingSound = NoId;
    }
    return 0;
}

int32_t SolveRingPuzzle() {
    // The step moves past the puzzle before the profiles are saved, so leaving during the door
    // animation does not bring the puzzle back.
    if (CurrentProfile) CurrentProfile->StoryLevel = RingPuzzleStep + 1;
    SaveProfilesSnapshot();
    // Also ends the puzzle state, so UpdateStoryMap does not call this again in the next frame.
    MapState = MapTakesInput;
    HideButton(ContentId::MapMenuButton);
    ShowLateMapLook(false);
    PlaySpriteAnimation(ContentId::DoorFlashWideSprite, ContentId::DoorFlashWide, 1.5f, 0);
    PlaySpriteAnimation(ContentId::DoorFlashCoreSprite, ContentId::DoorFlashCore, 1.5f, 0);
    for (ResourceId sprite : SolvedSparkles) PlayLayerAnimation(sprite, 0, ContentId::DoorSparkle, -1.0f, 0);
    PlayLayerAnimation(ContentId::MapChapterLook3, 2, ContentId::DoorOuterGlow, -1.0f, 0);
    PlayLayerAnimation(ContentId::MapChapterLook2, 2, ContentId::DoorOuterGlow, -1.0f, 0);
    for (ResourceId sprite : {ResourceId(ContentId::MapFinalLook2), ResourceId(ContentId::MapFinalLook3)}) {
        PlayLayerAnimation(sprite, 0, ContentId::DoorLateGlow, -1.0f, 0);
        ShowSprite(sprite, 1);
    }
    PlayLayerAnimation(ContentId::MapChapterLook2, 0, ContentId::DoorInnerGlow, 1.5f, 0);
    PlaySoundDelayed(ContentId::DoorRumbleSound, SoundEffects, 0.8f, 0);
    PlaySoundDelayed(ContentId::DoorOpenSound, SoundEffects, 1.5f, 0);
    AddTimer(SayPuzzleSolved, 3.5f);
    return 0;
}
