// What a press does in a hidden-object scene: the pick through the objects' triangles and the click mask,
// the rapid-click penalty with its cursor, and the find with its popup, its combo and its flight to the
// list. A find against content that does not hold together still counts: the object is found without a
// flight, so the scene can always complete.
#include "gameplay/scene/scene.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/core/input.h"
#include "engine/scene/image.h"
#include "engine/scene/raw.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "frontend/shell/main_window.h"
#include "gameplay/effects/effects.h"
#include "gameplay/hints/hints.h"

#include <cmath>

namespace {

// A find's popup and flight are the scene's, not the game's: they play on through a pause, on plain timers.
const TextPopupKind FindPopup = {.Parent = ContentId::SceneHudRoot,
                                 .Sort = 803,
                                 .Format = ContentId::FindPopupFormat,
                                 .Size = 20,
                                 .Colour = 0xfff0e880,
                                 .Show = ContentId::FindPopupShow,
                                 .Life = 2.0f,
                                 .Fade = PopupFadesSprite,
                                 .Clock = EffectPlainClock};
// The thing swells and fades where it was while its sparks fly to the list.
const PathFlightKind FindFlight = {.Trail = ContentId::FindFlightSparks,
                                   .Base = ContentId::FindFlightPath,
                                   .TrailSort = 901,
                                   .CarriedSort = 902,
                                   .CarriedAnimation = ContentId::FindFlightObject,
                                   .TrailAfter = 0.8f,
                                   .Life = 3.0f,
                                   .Clock = EffectPlainClock};
constexpr float FlightArrives = 1.8f;

struct PressPoint {
    float x, y;
};

int32_t HitObject(const Object* object, void* user) {
    const PressPoint* point = static_cast<const PressPoint*>(user);
    return HitTestObjectSprite(object->SpriteId, 0, point->x, point->y);
}

uint32_t High(uint32_t timer) {
    return uint32_t(uint64_t(TimerWord(timer)) >> 32);
}
uint32_t Low(uint32_t timer) {
    return uint32_t(TimerWord(timer));
}

int32_t StartClickPenalty() {
    TryStartSceneHint(SceneHintWrongClick, 0.2f);
    SetGameCursor(PenaltyCursor);
    PlaySoundDelayed(ContentId::RefusedPress, SoundEffects, 0, 0);
    Scene.ClickPenalty = 1;
    if (Scene.PenaltyTimer != NoId) RemoveTimer(Scene.PenaltyTimer);
    Scene.PenaltyTimer = AddTimer(EndClickPenalty, 1.5f);
    return 0;
}

// The points of a find come in when its popup appears; a level left meanwhile loses them.
int32_t AddPopupPoints(uint32_t timer) {
    if (High(timer) != LevelGeneration || !CurrentProfile) return 0;
    CurrentProfile->LevelScore = AddScore(CurrentProfile->LevelScore, int32_t(Low(timer)));
    return 0;
}

// The flight reaches the list: the entry shows the find, and completion may go on.
int32_t FlightArrived(uint32_t timer) {
    if (High(timer) != LevelGeneration || !CurrentLevel) return 0;
    RefreshItemList(int32_t(Low(timer)));
    if (Scene.RunningFindAnimations > 0) Scene.RunningFindAnimations -= 1;
    return 0;
}

void RemoveObjectSprite(Object* object) {
    if (object->SpriteId != NoId && GetSprite(object->SpriteId)) DestroySprite(object->SpriteId);
    object->SpriteId = NoId;
}

} // namespace

int32_t HitTestClickMask(ResourceId imageId, float x, float y, const Matrix4* matrix) {
    Image* image = GetImage(imageId);
    if (!image) return -1;
    Raw* mask = CurrentLevel ? GetRaw(CurrentLevel->ClickMask) : nullptr;
    return HitTestMaskedTriangles(image->Vertices, image->VertexCount, matrix, x, y,
                                  mask ? mask->Bytes : nullptr, mask ? mask->ByteCount : 0);
}

int32_t HitTestObjectSprite(ResourceId sprite, uint32_t layer, float x, float y) {
    if (sprite == NoId) return -1;
    ResourceId image = NoId;
    if (GetLayerCurrentImage(sprite, layer, &image) != 0) return -1;
    Matrix4 matrix;
    if (GetLayerHitMatrix(sprite, layer, &matrix) != 0) return -1;
    return HitTestClickMask(image, x, y, &matrix);
}

int32_t HandleHiddenObjectClick() {
    if (MouseLeftState != 1) return 0;
    // A press that a button takes (the hint, the menu) is no click on the picture.
    if (ButtonUnderPointer() != NoId) return 0;
    if (Scene.ClickPenalty == 1) return StartClickPenalty();
    if (!CurrentLevel || CurrentLevel->ObjectCount == 0 || !CurrentLevel->Objects) return 0;
    PressPoint point{float(MouseX), float(MouseY)};
    int32_t picked = PickHiddenObject(CurrentLevel->Objects, CurrentLevel->ObjectCount, HitObject, &point);
    if (picked >= 0) {
        FindHiddenObject(&CurrentLevel->Objects[picked]);
        if (CurrentProfile) CurrentProfile->Hits += 1;
    } else if (CurrentProfile) {
        CurrentProfile->Misses += 1;
    }
    if (StepRapidClicks(&Scene.Clicks, FrameTime, picked >= 0)) StartClickPenalty();
    return 0;
}

int32_t EndClickPenalty(uint32_t) {
    SetGameCursor(NormalCursor);
    Scene.Clicks.RapidClicks = 0;
    Scene.ClickPenalty = 0;
    Scene.PenaltyTimer = NoId;
    return 0;
}

int32_t FindHiddenObject(Object* object) {
    if (!CurrentLevel || !object) return -1;
    StepFindChain(&Scene.Chain, FrameTime, CurrentProfile ? &CurrentProfile->BestCombo : nullptr);
    ShowFindPopup(object->x, object->y, 100, 0);
    // Whatever the content, the thing is found: a scene must be able to complete.
    object->Flags |= ObjectFound;
    Slot* slot = GetLevelSlot(CurrentLevel->Id, uint32_t(object->SlotIDX));
    if (!slot || ApplyFindToSlot(slot, object->ItemIDX) != 0) {
        RemoveObjectSprite(object);
        if (slot) RefreshItemList(object->SlotIDX);
        return -1;
    }
    // The count is raised only for a flight that will arrive and lower it again.
    Scene.RunningFindAnimations += 1;
    if (FlyObjectToList(object, 0) != 0) {
        Scene.RunningFindAnimations -= 1;
        RemoveObjectSprite(object);
        RefreshItemList(object->SlotIDX);
        return -1;
    }
    return 0;
}

int32_t ShowFindPopup(float x, float y, int32_t points, float delay) {
    int32_t worth = points * Scene.Chain.FindCombo;
    AddRunWordTimer(AddPopupPoints, delay, uint32_t(worth));
    return ShowTextPopup(FindPopup, x, y, worth, delay);
}

int32_t FlyObjectToList(Object* object, float delay) {
    if (!CurrentLevel || !object) return -1;
    Slot* slot = GetLevelSlot(CurrentLevel->Id, uint32_t(object->SlotIDX));
    if (!slot) return -1;
    float dest[9], src[9];
    if (GetSpriteTransform(slot->ParentID, dest) != 0 || GetSpriteTransform(object->SpriteId, src) != 0)
        return -1;
    ResourceId path = SceneFlightPath(FindFlight.Base, dest[6] - src[6], dest[7] - src[7]);
    if (path == NoId || FlyAlongPath(FindFlight, src[6], src[7], object->AnimImageID, path, delay) != 0)
        return -1;
    PlaySoundDelayed(ContentId::FindSound, SoundEffects, delay, 0);
    AddRunWordTimer(FlightArrived, delay + FlightArrives, uint32_t(object->SlotIDX));
    // The thing leaves the picture as its flight begins.
    RemoveObjectSprite(object);
    return 0;
}
