// The Button kind: the four looks, the state changes with their sounds and pulses, the per-frame pointer
// handling with the sliders' drag, and the record image.
#include "engine/content/button.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/core/input.h"
#include "engine/package/package.h"
#include "engine/render/screen.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"

#include <cmath>

Registry<ButtonKind> ButtonRegistry;
ResourceId HoveredButton = NoId;
int32_t ButtonIsPressed = 0;
ButtonSliderHooks ButtonSliders = {};

namespace {

// The sprites of a Button in the order every operation visits them.
void SpritesOf(const Button* button, ResourceId out[4]) {
    out[0] = button->NormalID;
    out[1] = button->OverID;
    out[2] = button->PushedID;
    out[3] = button->InactiveID;
}

// The alpha of the Normal, Over, Pushed and Inactive sprites in each state: the hovered and pushed looks lie
// over the normal one.
constexpr float LookAlphas[4][4] = {
    {1, 0, 0, 0},
    {1, 1, 0, 0},
    {1, 1, 1, 0},
    {0, 0, 0, 1},
};

int ShowLook(const Button* button, uint32_t state) {
    ResourceId sprites[4];
    SpritesOf(button, sprites);
    for (int i = 0; i < 4; ++i) {
        const float colour[4] = {1, 1, 1, LookAlphas[state][i]};
        if (SetSpriteColor(sprites[i], colour) != 0) return -1;
    }
    return 0;
}

int ShowSprites(const Button* button, int show) {
    ResourceId sprites[4];
    SpritesOf(button, sprites);
    for (ResourceId sprite : sprites)
        if (ShowSprite(sprite, show) != 0) return -1;
    return 0;
}

Button* SettableButton(ResourceId id) {
    Button* button = GetButton(id);
    return button && !(button->Flags & ButtonFixed) ? button : nullptr;
}

void PlayEffect(ResourceId sound) {
    // A Button without its sound (NoId) is silent; a sound that cannot start does not stop the Button.
    if (sound != NoId) PlaySoundDelayed(sound, SoundEffects, 0, 0);
}

// Plays the pulse on the sprite as far in as the running hover pulse still had to go, which it replaces: a
// hover that ends half-way fades out from half-way.
int ContinuePulse(ResourceId spriteId, ResourceId pulse) {
    Sprite* sprite = GetSprite(spriteId);
    if (!sprite) return -1;
    float delay = 0;
    for (uint32_t i = 0; i < sprite->InstanceCount; ++i) {
        const AnimationInstance& running = sprite->Instances[i];
        if (running.AnimationID == ContentId::ButtonHoverIn ||
            running.AnimationID == ContentId::ButtonHoverOut) {
            delay = float(FrameTime - running.EndTime);
            if (StopSpriteAnimation(spriteId, running.Id) != 0) return -1;
            break;
        }
    }
    return PlaySpriteAnimation(spriteId, pulse, delay, 0) == 0xFFFFFFFFu ? -1 : 0;
}

bool IsSlider(ResourceId id) {
    return ButtonSliders.IsSlider && ButtonSliders.IsSlider(id);
}

// The knob follows the pointer along the track and reports the value it stands at.
void DragSlider(const Button* slider) {
    float x = (float(MouseX) - ScreenTransform.OffsetX) / ScreenTransform.ScaleX - SliderTrackCentre;
    x = std::fmin(std::fmax(x, -SliderTrackReach), SliderTrackReach);
    ResourceId sprites[4];
    SpritesOf(slider, sprites);
    for (ResourceId sprite : sprites) {
        float transform[9];
        if (GetSpriteTransform(sprite, transform) != 0) continue;
        transform[6] = x; // OffsetX
        SetSpriteTransform(sprite, transform);
    }
    if (ButtonSliders.Moved) ButtonSliders.Moved(slider->Id, (x + SliderTrackReach) / (2 * SliderTrackReach));
}

} // namespace

int InitButtonTemplate(Button* button) {
    *button = Button{};
    button->Id = NoId;
    button->Flags = ButtonShown;
    button->State = ButtonNormal;
    button->ClickSoundID = NoId;
    button->OverSoundID = NoId;
    return 0;
}

ResourceId CreateButton(const Button* button) {
    if (!button || button->State > ButtonInactive) return NoId;
    ResourceId id = RegistryCreate(&ButtonRegistry, button);
    if (id == NoId) return NoId;
    const Button* made = GetButton(id);
    // The Normal look whatever the State: the looks of the others follow the pointer.
    if (ShowSprites(made, (made->Flags & ButtonShown) != 0) != 0 || ShowLook(made, ButtonNormal) != 0) {
        RegistryDestroy(&ButtonRegistry, id);
        return NoId;
    }
    return id;
}

int64_t DestroyButton(ResourceId id) {
    return RegistryDestroy(&ButtonRegistry, id);
}
int DestroyAllButtons() {
    HoveredButton = NoId;
    ButtonIsPressed = 0;
    return RegistryDestroyAll(&ButtonRegistry);
}
RegistryEntry<Button>* FindButton(ResourceId id) {
    return RegistryFind(&ButtonRegistry, id);
}
Button* GetButton(ResourceId id) {
    return RegistryGet(&ButtonRegistry, id);
}
int64_t GetButtonFlags(ResourceId id) {
    const Button* button = GetButton(id);
    return button ? int64_t(button->Flags) : -1;
}
int64_t GetButtonState(ResourceId id) {
    const Button* button = GetButton(id);
    return button ? int64_t(button->State) : -1;
}
int EnableButtons() {
    return RegistryEnable(&ButtonRegistry);
}
int SortButtons() {
    return RegistrySort(&ButtonRegistry);
}

int SetButtonHandler(ResourceId id, ButtonHandler handler) {
    Button* button = SettableButton(id);
    if (!button) return -1;
    button->Handler = handler;
    return 0;
}

int SetButtonFlags(ResourceId id, uint32_t flags) {
    Button* button = SettableButton(id);
    if (!button) return -1;
    button->Flags = flags;
    return 0;
}

int SetButtonVisible(ResourceId id, int visible) {
    Button* button = SettableButton(id);
    if (!button) return -1;
    if (!visible) {
        button->Flags &= ~ButtonShown;
        return ShowSprites(button, 0);
    }
    button->Flags |= ButtonShown;
    button->State = ButtonNormal;
    if (ShowLook(button, ButtonNormal) != 0) return -1;
    return ShowSprites(button, 1);
}

int SetButtonState(ResourceId id, uint32_t state) {
    Button* button = GetButton(id);
    if (!button || state > ButtonInactive) return -1;
    uint32_t old = button->State;
    button->State = state;
    switch (state) {
    case ButtonNormal:
        if (ShowLook(button, ButtonNormal) != 0) return -1;
        if (old == ButtonInactive)
            return PlaySpriteAnimation(button->InactiveID, ContentId::ButtonHoverOut, 0, 0) == 0xFFFFFFFFu
                       ? -1
                       : 0;
        return ContinuePulse(button->OverID, ContentId::ButtonHoverOut);
    case ButtonOver:
        if (old != ButtonNormal) return ShowLook(button, ButtonOver);
        PlayEffect(button->OverSoundID);
        if (ShowLook(button, ButtonOver) != 0) return -1;
        return ContinuePulse(button->OverID, ContentId::ButtonHoverIn);
    case ButtonPushed:
        PlayEffect(button->ClickSoundID);
        return ShowLook(button, ButtonPushed);
    default:
        return ShowLook(button, ButtonInactive);
    }
}

int CallButtonHandler(ResourceId id) {
    const Button* button = GetButton(id);
    if (!button) return -1;
    if (!button->Handler) return 0;
    return button->Handler() == -1 ? -1 : 0;
}

int UpdateButtons() {
    // A hovered or pressed Button that no longer exists is none.
    if (HoveredButton != NoId && !GetButton(HoveredButton)) {
        HoveredButton = NoId;
        ButtonIsPressed = 0;
    }
    if (MouseLeftState == ButtonPressed && HoveredButton != NoId) {
        ButtonIsPressed = 1;
        if (GetButton(HoveredButton)->State == ButtonInactive)
            PlayEffect(ContentId::RefusedPress);
        else if (SetButtonState(HoveredButton, ButtonPushed) != 0)
            return -1;
    }
    if (MouseLeftState == ButtonReleased && HoveredButton != NoId && ButtonIsPressed) {
        ButtonIsPressed = 0;
        if (ButtonSliders.Released && IsSlider(HoveredButton)) ButtonSliders.Released(HoveredButton);
        // A Button hidden, or no longer taking input, since the press calls nothing: its panel has gone.
        const Button* released = GetButton(HoveredButton);
        bool live = (released->Flags & (ButtonShown | ButtonTakesInput)) == (ButtonShown | ButtonTakesInput);
        if (live && released->State != ButtonInactive && CallButtonHandler(HoveredButton) == -1) return -1;
    }
    // The handler may have destroyed the Button it belongs to.
    const Button* pressed = ButtonIsPressed ? GetButton(HoveredButton) : nullptr;
    if (pressed && IsSlider(pressed->Id)) DragSlider(pressed);
    if (ButtonIsPressed) return 0;

    // The hover pass, in ascending id: the first Button hit is hovered, a second hit ends the pass. A Button
    // whose sprite, layer or Image is missing counts as missed, so it cannot block the ones after it.
    int result = 0;
    HoveredButton = NoId;
    for (uint32_t i = 0; i < ButtonRegistry.Count; ++i) {
        Button* button = ButtonRegistry.Entries[i].Rec;
        if ((button->Flags & (ButtonShown | ButtonTakesInput)) != (ButtonShown | ButtonTakesInput)) continue;
        int hit = HitTestLayer(button->NormalID, 0, float(MouseX), float(MouseY));
        if (hit < 0) result = -1;
        if (hit == 1) {
            if (HoveredButton != NoId) break;
            HoveredButton = button->Id;
            if (button->State != ButtonOver && button->State != ButtonInactive &&
                SetButtonState(button->Id, ButtonOver) != 0)
                result = -1;
        } else if (button->State != ButtonNormal && button->State != ButtonInactive &&
                   SetButtonState(button->Id, ButtonNormal) != 0) {
            result = -1;
        }
    }
    return result;
}

ResourceId ButtonUnderPointer() {
    for (uint32_t i = 0; i < ButtonRegistry.Count; ++i) {
        const Button* button = ButtonRegistry.Entries[i].Rec;
        if ((button->Flags & (ButtonShown | ButtonTakesInput)) != (ButtonShown | ButtonTakesInput)) continue;
        if (HitTestLayer(button->NormalID, 0, float(MouseX), float(MouseY)) == 1) return button->Id;
    }
    return NoId;
}

int WriteButtonImage(const Button* button, ImageWriter* writer) {
    if (InitImageWriter(writer, ButtonImageSize) != 0) return -1;
    PutImageU32(writer, 4, button->Id);
    PutImageU32(writer, 8, button->Flags);
    PutImageU32(writer, 12, button->State);
    PutImageU32(writer, 16, button->NormalID);
    PutImageU32(writer, 20, button->OverID);
    PutImageU32(writer, 24, button->PushedID);
    PutImageU32(writer, 28, button->InactiveID);
    PutImageU32(writer, 32, button->ClickSoundID);
    PutImageU32(writer, 36, button->OverSoundID);
    PutImageU32(writer, 40, 0); // a handler is bound at run time, never saved
    AppendImageCStr(writer, 0, button->Name);
    return writer->Failed ? -1 : 0;
}

int ReadButtonImage(ImageReader* reader, Button* button) {
    *button = Button{};
    if (!ImageHas(reader, ButtonImageSize)) return -1;
    button->Name = const_cast<char*>(ImageCStr(reader, ImageU32(reader, 0)));
    button->Id = ImageU32(reader, 4);
    button->Flags = ImageU32(reader, 8);
    button->State = ImageU32(reader, 12);
    button->NormalID = ImageU32(reader, 16);
    button->OverID = ImageU32(reader, 20);
    button->PushedID = ImageU32(reader, 24);
    button->InactiveID = ImageU32(reader, 28);
    button->ClickSoundID = ImageU32(reader, 32);
    button->OverSoundID = ImageU32(reader, 36);
    return reader->Failed || !button->Name ? -1 : 0;
}

ResourceId LoadButtons(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&ButtonRegistry, package, id, ButtonType, ReadButtonImage, CreateButton);
}

int SaveButtons(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&ButtonRegistry, package, id, ButtonType, itemFlags, WriteButtonImage);
}
