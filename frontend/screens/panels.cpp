// The panel and button helpers through which every menu and in-game panel is shown and hidden: their show
// and hide motions, the delay before a shown Button takes input, the delayed hiding, and the slider knobs.
#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/timer.h"
#include "frontend/screens/menu.h"

namespace {

// Both keep the colour channels at 1 and differ in alpha alone, so setting one after the other
// changes how visible a sprite is and never tints it.
constexpr float Opaque[4] = {1, 1, 1, 1};
constexpr float Clear[4] = {1, 1, 1, 0};
// Counted from the call to ShowButton, whatever delay its appear animation was given.
constexpr float ButtonInputDelay = 0.4f;
// How long a panel or button stays shown after the hiding call, so that its hide animation has
// time to be seen before the timer takes it away.
constexpr float HideDelay = 0.25f;

int32_t HidePanelLater(uint32_t timer) {
    ShowSprite(TimerResource(timer), 0);
    return 0;
}

// The timer's word carries the button's id. Both flags are given together because the call sets
// the button's flags as a whole: leaving out ButtonShown here would drop it.
int32_t EnableButtonLater(uint32_t timer) {
    SetButtonFlags(TimerResource(timer), ButtonShown | ButtonTakesInput);
    return 0;
}

// A button hidden before its input delay has passed must not take input when the delay ends: the enabling
// timers still due for it go.
void CancelButtonEnable(ResourceId id) {
    // The scan starts again from the first entry after each removal, since a removal may move the
    // registry's entries and make the index stale. It ends with a pass that removes nothing, so a
    // RemoveTimer that fails cannot keep it looping.
    for (bool found = true; found;) {
        found = false;
        for (uint32_t i = 0; i < TimerRegistry.Count && !found; ++i) {
            const Timer* timer = TimerRegistry.Entries[i].Rec;
            // Callback and word must both match: the delayed hiding of the same button and the
            // enabling of other buttons use the same registry and have to stay.
            if (timer && timer->Callback == EnableButtonLater && timer->UserWord == uintptr_t(id))
                found = RemoveTimer(timer->Id) >= 0;
        }
    }
}

int32_t HideButtonLater(uint32_t timer) {
    SetButtonVisible(TimerResource(timer), 0);
    return 0;
}

// Removes every instance of the animation from the sprite's own list.
void StopSpriteAnimationsOf(ResourceId spriteId, ResourceId animation) {
    Sprite* sprite = GetSprite(spriteId);
    if (!sprite) return;
    // Runs from the last instance down, so a removal does not disturb the indexes still to be
    // visited. With three instances it visits 2, 1 and 0; with none the test fails before the
    // unsigned index is used.
    for (uint32_t i = sprite->InstanceCount; i-- > 0;)
        if (sprite->Instances[i].AnimationID == animation)
            RemoveSpriteInstance(sprite, &sprite->Instances[i]);
}

} // namespace

// The colour has to be set back to opaque here because HidePanel leaves the panel's own colour at
// alpha zero.
int32_t ShowPanel(ResourceId panel) {
    ShowSprite(panel, 1);
    PlaySpriteAnimation(panel, ContentId::PanelShow, 0, 0);
    SetSpriteColor(panel, Opaque);
    PlaySoundDelayed(ContentId::PanelSound, SoundEffects, 0, 0);
    return 0;
}

// The colour goes clear at once while the sprite stays shown for another 0.25 seconds under its
// hide animation; HidePanelLater then hides it. Returns -1 when the timer cannot be added, in
// which case nothing here hides the sprite later.
int32_t HidePanel(ResourceId panel) {
    PlaySpriteAnimation(panel, ContentId::PanelHide, 0, 0);
    SetSpriteColor(panel, Clear);
    return AddTimerWithWord(HidePanelLater, HideDelay, panel) == NoId ? -1 : 0;
}

// Returns -1 when the id has no button. The delay moves only the appear animation: a button shown
// with -0.9 and one with -0.65 both start taking input 0.4 seconds after the call.
int32_t ShowButton(ResourceId id, float delay) {
    Button* button = GetButton(id);
    if (!button) return -1;
    const ResourceId sprites[4] = {button->NormalID, button->OverID, button->PushedID, button->InactiveID};
    // Of the four faces only the normal one starts visible. The others are made clear, so that a
    // face left opaque by an earlier state does not lie over it.
    SetSpriteColor(sprites[0], Opaque);
    for (int i = 1; i < 4; ++i) SetSpriteColor(sprites[i], Clear);
    SetButtonVisible(id, 1);
    for (ResourceId sprite : sprites) PlaySpriteAnimation(sprite, ContentId::ButtonAppear, delay, 0);
    AddTimerWithWord(EnableButtonLater, ButtonInputDelay, id);
    return 0;
}

// Ends input at once, fades one face and leaves the real hiding to HideButtonLater. The button
// therefore stays shown for 0.25 seconds but cannot be pressed in that time.
int32_t HideButton(ResourceId id) {
    Button* button = GetButton(id);
    if (!button) return -1;
    for (ResourceId sprite : {button->NormalID, button->OverID, button->PushedID, button->InactiveID})
        SetSpriteColor(sprite, Clear);
    SetButtonFlags(id, ButtonShown);
    // Take a button hidden 0.1 seconds after it was shown: its enabling timer is due 0.3 seconds
    // later, after the hiding at 0.25, and would set the shown and input flags on a button already
    // gone.
    CancelButtonEnable(id);
    // The fade goes on the face the player was looking at: the inactive one for an inactive
    // button, and the normal one for every other state, hovered and pushed included.
    ResourceId faded = button->State == ButtonInactive ? button->InactiveID : button->NormalID;
    PlaySpriteAnimation(faded, ContentId::ButtonFadeOut, 0, 0);
    // A hover animation still running on this face would go on playing during the fade, over the
    // clear colour just set.
    StopSpriteAnimationsOf(button->OverID, ContentId::ButtonHoverIn);
    StopSpriteAnimationsOf(button->OverID, ContentId::ButtonHoverOut);
    AddTimerWithWord(HideButtonLater, HideDelay, id);
    return 0;
}

// Shows at once, without animation or sound. It also undoes the clear colour that FadeOutSprite
// leaves behind.
int32_t RevealSprite(ResourceId sprite) {
    ShowSprite(sprite, 1);
    SetSpriteColor(sprite, Opaque);
    return 0;
}

// Unlike HidePanel it sets no timer: after the fade the sprite is still shown, with alpha zero,
// until someone hides it or RevealSprite makes it opaque.
int32_t FadeOutSprite(ResourceId sprite) {
    PlaySpriteAnimation(sprite, ContentId::ButtonFadeOut, 0, 0);
    SetSpriteColor(sprite, Clear);
    return 0;
}

// Maps a value from 0 to 1 onto a track 240 wide centred on zero: 0 gives -120, 0.25 gives -60 and
// 1 gives 120. The value is not clamped, so the caller keeps it in range.
void SetSliderKnob(ResourceId slider, float value) {
    Button* button = GetButton(slider);
    if (!button) return;
    float x = value * 240 - 120;
    // The four faces move together; otherwise the knob would jump when the button changes state.
    for (ResourceId sprite : {button->NormalID, button->OverID, button->PushedID, button->InactiveID}) {
        float transform[9];
        if (GetSpriteTransform(sprite, transform) != 0) continue;
        // Only the horizontal position is replaced. Reading the transform first keeps the face's
        // height, scale and rotation.
        transform[6] = x;
        SetSpriteTransform(sprite, transform);
    }
}

// The results of ShowButton are ignored, so an id without a button is passed over and the rest of
// the panel still appears.
int32_t ShowMenuPanel(const MenuPanel& panel) {
    ShowPanel(panel.Sprite);
    for (uint32_t i = 0; i < panel.ButtonCount; ++i)
        ShowButton(panel.Buttons[i].Button, panel.Buttons[i].Delay);
    return 0;
}

int32_t HideMenuPanel(const MenuPanel& panel) {
    HidePanel(panel.Sprite);
    for (uint32_t i = 0; i < panel.ButtonCount; ++i) HideButton(panel.Buttons[i].Button);
    return 0;
}

namespace {
using namespace MenuIds;
// The delays rise by 0.05, so the buttons come in one after another in table order. A negative
// delay starts an animation already under way, and -0.9 is the furthest along.
constexpr PanelButton MainButtons[] = {
    {ContentId::PlayButton, -0.9f},  {ContentId::OptionsButton, -0.85f}, {ContentId::HighScoresButton, -0.8f},
    {ContentId::InfoButton, -0.75f}, {ContentId::QuitButton, -0.7f},     {ContentId::ProfilesButton, -0.65f}};
constexpr PanelButton GameTypeButtons[] = {{ContentId::StoryButton, -0.9f},
                                           {ContentId::ClassicButton, -0.85f},
                                           {ContentId::GameTypeBackButton, -0.8f}};
constexpr PanelButton ClassicLockedButtons[] = {{ContentId::ClassicLockedOkButton, -0.9f}};
// Equal delays bring these in together. The sliders are listed as buttons because SetSliderKnob,
// too, finds them through GetButton.
constexpr PanelButton OptionsButtons[] = {
    {ContentId::OptionsBackButton, -0.9f}, {ContentId::OptionsOkButton, -0.9f},
    {ContentId::WindowedBox, -0.9f},       {ContentId::MusicSlider, -0.9f},
    {ContentId::SpeechSlider, -0.9f},      {ContentId::EffectsSlider, -0.9f}};
constexpr PanelButton HighScoresButtons[] = {{ContentId::HighScoresBackButton, -0.9f}};
constexpr PanelButton InfoButtons[] = {{ContentId::InfoBackButton, -0.9f}};
constexpr PanelButton QuitButtons[] = {{ContentId::QuitYesButton, -0.9f}, {ContentId::QuitNoButton, -0.9f}};
// Two staggered runs laid into each other: the slots step by 0.05 from -0.9, and the first three
// command buttons sit halfway between them, so New comes between the first two slots. Back waits
// until after the fifth slot.
constexpr PanelButton ProfilesButtons[] = {{ContentId::ProfilesNewButton, -0.875f},
                                           {ContentId::ProfilesDeleteButton, -0.825f},
                                           {ContentId::ProfilesRenameButton, -0.775f},
                                           {ContentId::ProfilesBackButton, -0.675f},
                                           {ProfileSlotButtons[0], -0.9f},
                                           {ProfileSlotButtons[1], -0.85f},
                                           {ProfileSlotButtons[2], -0.8f},
                                           {ProfileSlotButtons[3], -0.75f},
                                           {ProfileSlotButtons[4], -0.7f},
                                           {ProfileSlotButtons[5], -0.65f}};
constexpr PanelButton NameEntryButtons[] = {{ContentId::NameEntryOkButton, -0.9f},
                                            {ContentId::NameEntryCancelButton, -0.9f}};
constexpr PanelButton DeleteButtons[] = {{ContentId::DeleteYesButton, -0.9f},
                                         {ContentId::DeleteNoButton, -0.9f}};
constexpr PanelButton RenameButtons[] = {{ContentId::RenameOkButton, -0.9f},
                                         {ContentId::RenameCancelButton, -0.9f}};
constexpr PanelButton PauseButtons[] = {{ContentId::PauseResumeButton, -0.9f},
                                        {ContentId::PauseRestartButton, -0.85f},
                                        {ContentId::PauseOptionsButton, -0.8f},
                                        {ContentId::PauseHelpButton, -0.75f},
                                        {ContentId::PauseMainMenuButton, -0.7f}};

// The count is deduced from the array, so adding a button to a table needs no second change. The
// panel refers to the table instead of copying it, which is why the tables live at namespace
// scope.
template <size_t N> constexpr MenuPanel Panel(ResourceId sprite, const PanelButton (&buttons)[N]) {
    return MenuPanel{sprite, buttons, uint32_t(N)};
}
} // namespace

const MenuPanel MainMenuPanel = Panel(ContentId::MainPanel, MainButtons);
const MenuPanel GameTypeMenuPanel = Panel(ContentId::GameTypePanel, GameTypeButtons);
const MenuPanel ClassicLockedMenuPanel = Panel(ContentId::ClassicLockedPanel, ClassicLockedButtons);
const MenuPanel OptionsMenuPanel = Panel(ContentId::OptionsPanel, OptionsButtons);
const MenuPanel HighScoresMenuPanel = Panel(ContentId::HighScoresPanel, HighScoresButtons);
const MenuPanel InfoMenuPanel = Panel(ContentId::InfoPanel, InfoButtons);
const MenuPanel QuitMenuPanel = Panel(ContentId::QuitPanel, QuitButtons);
const MenuPanel ProfilesMenuPanel = Panel(ContentId::ProfilesPanel, ProfilesButtons);
const MenuPanel NameEntryMenuPanel = Panel(ContentId::NameEntryPanel, NameEntryButtons);
const MenuPanel DeleteMenuPanel = Panel(ContentId::DeletePanel, DeleteButtons);
const MenuPanel RenameMenuPanel = Panel(ContentId::RenamePanel, RenameButtons);
const MenuPanel PauseMenuPanel = Panel(ContentId::PausePanel, PauseButtons);
