// The hidden-object scene's HUD: the frame (of either layout), the hint meter with its sparks, the hint and
// menu buttons, and the list of what to find, built from the Level's Slots and Items with a sprite per thing
// still hidden in the picture, and refreshed as things are found.
#include "gameplay/scene/scene.h"

#include "content/ids.h"
#include "engine/content/text_format_image.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/menu.h"

namespace {

// Of the HUD pieces the scene shares with the boards it shows the top plate alone, with the level number and
// the score: the tray and the two columns are the board's niches for its tools, its time bar and its jars,
// and would stand empty over the picture's edges and the list.
constexpr ResourceId BoardOnlyPieces[3] = {ContentId::HudPieceTwo, ContentId::HudPieceThree,
                                           ContentId::HudPieceFour};

bool AltLayout() {
    return CurrentLevel && (CurrentLevel->Flags & 8u);
}

// The Item's text laid out afresh into its image; 0 for an Item without text.
int32_t LayOutItemText(Item& item) {
    if (item.StringID == NoId) return 0;
    if (EmptyTextImage(item.ImageID) != 0) return -1;
    const char16_t* text = GetText(item.StringID);
    if (!text) return -1;
    return LayoutText(item.FontID, item.ImageID, text, &item.Format) < 0 ? -1 : 0;
}

void StopFirstInstance(ResourceId sprite, int32_t layer) {
    if (Sprite* record = GetSprite(sprite)) {
        if (layer < 0) {
            if (record->InstanceCount) StopSpriteAnimation(sprite, record->Instances[0].Id);
        } else if (Layer* l = GetLayer(sprite, uint32_t(layer))) {
            if (l->InstanceCount) StopLayerAnimation(sprite, uint32_t(layer), l->Instances[0].Id);
        }
    }
}

ResourceId CreateChildSprite(ResourceId parent, float x, float y) {
    Sprite t;
    InitSpriteTemplate(&t);
    t.Name = const_cast<char*>(MakeDynamicObjectName());
    t.ParentID = parent;
    t.Transformation.OffsetX = x;
    t.Transformation.OffsetY = y;
    return CreateSprite(&t);
}

} // namespace

void ShowSceneHudPieces(int32_t shown) {
    ShowSprite(ContentId::HudPieceOne, shown);
    for (ResourceId piece : BoardOnlyPieces) ShowSprite(piece, 0);
}

void PlaySceneHudPiecesIn() {
    ShowSceneHudPieces(1);
    PlaySpriteAnimation(ContentId::HudPieceOne, ContentId::HudPieceOneIn, 0, 0);
}

int32_t ShowHiddenObjectHud() {
    ShowSprite(AltLayout() ? ContentId::SceneHudFrameAlt : ContentId::SceneHudFrame, 1);
    ShowSprite(ContentId::SceneHudRoot, 1);
    ShowSprite(ContentId::HintMeter, 1);
    ShowSceneHudPieces(1);
    StartEmiter(ContentId::HintMeterSparks);
    ShowEmiter(ContentId::HintMeterSparks, 1);
    PlayLayerAnimation(ContentId::HintMeter, 0, ContentId::HintMeterGlow, 0, 0);
    PlayLayerAnimation(ContentId::HintMeter, 1, ContentId::HintMeterGlow, -9.0f, 0);
    PlaySpriteAnimation(ContentId::SceneHudOrnament, ContentId::SceneHudOrnamentIdle, 0, 0);
    ShowButton(ContentId::InGameMenuButton, -2.0f);
    ShowButton(ContentId::HintButton, -2.0f);
    int32_t result = BuildItemList();
    if (RefreshItemList(-1) != 0) result = -1;
    if (CurrentProfile && CurrentProfile->StoryFresh) {
        CurrentProfile->HintCharge = 0;
        Scene.HintMeterRate = HintFillRate;
    }
    return result;
}

int32_t HideHiddenObjectHud() {
    ShowSprite(ContentId::SceneHudRoot, 0);
    ShowSprite(ContentId::SceneHudFrame, 0);
    ShowSprite(ContentId::SceneHudFrameAlt, 0);
    ShowSprite(ContentId::HintMeter, 0);
    ShowSceneHudPieces(0);
    StopEmiter(ContentId::HintMeterSparks);
    ShowEmiter(ContentId::HintMeterSparks, 0);
    StopFirstInstance(ContentId::HintMeter, 0);
    StopFirstInstance(ContentId::HintMeter, 1);
    StopFirstInstance(ContentId::SceneHudOrnament, -1);
    HideButton(ContentId::HintButton);
    return 0;
}

int32_t BuildItemList() {
    if (!CurrentLevel) return -1;
    for (uint32_t s = 0; CurrentLevel->Slots && s < CurrentLevel->SlotCount; ++s) {
        Slot& slot = CurrentLevel->Slots[s];
        slot.SpriteId = CreateChildSprite(slot.ParentID, 0, 0);
        if (slot.SpriteId == NoId) return -1;
        for (uint32_t i = 0; slot.Items && i < slot.ItemCount; ++i) {
            Item& item = slot.Items[i];
            Layer layer;
            InitLayerTemplate(&layer);
            layer.Sort = item.Sort;
            if (AddLayer(slot.SpriteId, &layer) < 0) return -1;
            if (LayOutItemText(item) != 0) return -1;
            if (SetLayerImage(slot.SpriteId, i, item.Active ? item.ImageID : NoId) != 0) return -1;
        }
    }
    for (uint32_t i = 0; CurrentLevel->Objects && i < CurrentLevel->ObjectCount; ++i) {
        Object& object = CurrentLevel->Objects[i];
        if (object.Flags & ObjectFound) continue;
        // Inactive things are drawn too; they are never picked.
        object.SpriteId = CreateChildSprite(CurrentBackgroundScene, object.x, object.y);
        if (object.SpriteId == NoId) return -1;
        Layer layer;
        InitLayerTemplate(&layer);
        layer.Sort = object.Sort;
        layer.ImageID = object.ImageID;
        if (AddLayer(object.SpriteId, &layer) < 0) return -1;
    }
    return 0;
}

int32_t RefreshItemList(int32_t slotIndex) {
    if (!CurrentLevel || !CurrentLevel->Slots) return CurrentLevel ? 0 : -1;
    uint32_t first = slotIndex < 0 ? 0 : uint32_t(slotIndex);
    uint32_t end = slotIndex < 0 ? CurrentLevel->SlotCount : first + 1;
    // A slot index from a damaged object names no Slot: nothing to refresh.
    if (end > CurrentLevel->SlotCount) return -1;
    for (uint32_t s = first; s < end; ++s) {
        Slot& slot = CurrentLevel->Slots[s];
        if (!AltLayout()) {
            int32_t done = SlotDone(&slot);
            if (done >= 0)
                SetLayerImage(slot.ParentID, 1,
                              done ? ContentId::SlotDoneImage : ContentId::SlotNotDoneImage);
        }
        for (uint32_t i = 0; slot.Items && i < slot.ItemCount; ++i) {
            Item& item = slot.Items[i];
            if (item.Active && LayOutItemText(item) != 0) return -1;
            if (SetLayerImage(slot.SpriteId, i, item.Active ? item.ImageID : NoId) != 0) return -1;
        }
    }
    return 0;
}
