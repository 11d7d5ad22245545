// The panel and button helpers through which every menu and in-game panel is shown and hidden: their show
// and hide motions, the delay before a shown Button takes input, the delayed hiding, and the slider knobs.
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/timer.h"
#include "frontend/screens/menu.h"

namespace {

constexpr float Opaque[4] = {1, 1, 1, 1};
constexpr float Clear[4] = {1, 1, 1, 0};
constexpr float ButtonInputDelay = 0.4f;
constexpr float HideDelay = 0.25f;

int32_t HidePanelLater(uint32_t timer) {
    ShowSprite(TimerResource(timer), 0);
    return 0;
}

int32_t EnableButtonLater(uint32_t timer) {
    SetButtonFlags(TimerResource(timer), ButtonShown | ButtonTakesInput);
    return 0;
}

int32_t HideButtonLater(uint32_t timer) {
    SetButtonVisible(TimerResource(timer), 0);
    return 0;
}

// Removes every instance of the animation from the sprite's own list.
void StopSpriteAnimationsOf(ResourceId spriteId, ResourceId animation) {
    Sprite* sprite = GetSprite(spriteId);
    if (!sprite) return;
    for (uint32_t i = sprite->InstanceCount; i-- > 0;)
        if (sprite->Instances[i].AnimationID == animation)
            RemoveSpriteInstance(sprite, &sprite->Instances[i]);
}

} // namespace

int32_t ShowPanel(ResourceId panel) {
    ShowSprite(panel, 1);
    PlaySpriteAnimation(panel, MenuIds::PanelShowAnim, 0, 0);
    SetSpriteColor(panel, Opaque);
    PlaySoundDelayed(MenuIds::PanelSound, SoundEffects, 0, 0);
    return 0;
}

int32_t HidePanel(ResourceId panel) {
    PlaySpriteAnimation(panel, MenuIds::PanelHideAnim, 0, 0);
    SetSpriteColor(panel, Clear);
    return AddTimerWithWord(HidePanelLater, HideDelay, panel) == NoId ? -1 : 0;
}

int32_t ShowButton(ResourceId id, float delay) {
    Button* button = GetButton(id);
    if (!button) return -1;
    const ResourceId sprites[4] = {button->NormalID, button->OverID, button->PushedID, button->InactiveID};
    SetSpriteColor(sprites[0], Opaque);
    for (int i = 1; i < 4; ++i) SetSpriteColor(sprites[i], Clear);
    SetButtonVisible(id, 1);
    for (ResourceId sprite : sprites) PlaySpriteAnimation(sprite, MenuIds::ButtonAppearAnim, delay, 0);
    AddTimerWithWord(EnableButtonLater, ButtonInputDelay, id);
    return 0;
}

int32_t HideButton(ResourceId id) {
    Button* button = GetButton(id);
    if (!button) return -1;
    for (ResourceId sprite : {button->NormalID, button->OverID, button->PushedID, button->InactiveID})
        SetSpriteColor(sprite, Clear);
    SetButtonFlags(id, ButtonShown);
    ResourceId faded = button->State == ButtonInactive ? button->InactiveID : button->NormalID;
    PlaySpriteAnimation(faded, MenuIds::FadeAnim, 0, 0);
    StopSpriteAnimationsOf(button->OverID, MenuIds::HoverIn);
    StopSpriteAnimationsOf(button->OverID, MenuIds::HoverOut);
    AddTimerWithWord(HideButtonLater, HideDelay, id);
    return 0;
}

int32_t RevealSprite(ResourceId sprite) {
    ShowSprite(sprite, 1);
    SetSpriteColor(sprite, Opaque);
    return 0;
}

int32_t FadeOutSprite(ResourceId sprite) {
    PlaySpriteAnimation(sprite, MenuIds::FadeAnim, 0, 0);
    SetSpriteColor(sprite, Clear);
    return 0;
}

void SetSliderKnob(ResourceId slider, float value) {
    Button* button = GetButton(slider);
    if (!button) return;
    float x = value * 240 - 120;
    for (ResourceId sprite : {button->NormalID, button->OverID, button->PushedID, button->InactiveID}) {
        float transform[9];
        if (GetSpriteTransform(sprite, transform) != 0) continue;
        transform[6] = x;
        SetSpriteTransform(sprite, transform);
    }
}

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
constexpr PanelButton MainButtons[] = {{Play, -0.9f},  {Options, -0.85f}, {HighScores, -0.8f},
                                       {Info, -0.75f}, {Quit, -0.7f},     {Profiles, -0.65f}};
constexpr PanelButton GameTypeButtons[] = {{Story, -0.9f}, {Classic, -0.85f}, {GameTypeBack, -0.8f}};
constexpr PanelButton ClassicLockedButtons[] = {{ClassicLockedOk, -0.9f}};
constexpr PanelButton OptionsButtons[] = {{OptionsBack, -0.9f},  {OptionsOk, -0.9f},
                                          {WindowedBox, -0.9f},  {MusicSlider, -0.9f},
                                          {SpeechSlider, -0.9f}, {EffectsSlider, -0.9f}};
constexpr PanelButton HighScoresButtons[] = {{HighScoresBack, -0.9f}};
constexpr PanelButton InfoButtons[] = {{InfoBack, -0.9f}};
constexpr PanelButton QuitButtons[] = {{QuitYes, -0.9f}, {QuitNo, -0.9f}};
constexpr PanelButton ProfilesButtons[] = {{ProfilesNew, -0.875f},         {ProfilesDelete, -0.825f},
                                           {ProfilesRename, -0.775f},      {ProfilesBack, -0.675f},
                                           {ProfileSlotButtons[0], -0.9f}, {ProfileSlotButtons[1], -0.85f},
                                           {ProfileSlotButtons[2], -0.8f}, {ProfileSlotButtons[3], -0.75f},
                                           {ProfileSlotButtons[4], -0.7f}, {ProfileSlotButtons[5], -0.65f}};
constexpr PanelButton NameEntryButtons[] = {{NameEntryOk, -0.9f}, {NameEntryCancel, -0.9f}};
constexpr PanelButton DeleteButtons[] = {{DeleteYes, -0.9f}, {DeleteNo, -0.9f}};
constexpr PanelButton RenameButtons[] = {{RenameOk, -0.9f}, {RenameCancel, -0.9f}};
constexpr PanelButton PauseButtons[] = {{0x20bd82c7, -0.9f},
                                        {PauseRestart, -0.85f},
                                        {0x8aa5f149, -0.8f},
                                        {0x2722480a, -0.75f},
                                        {0x1f660416, -0.7f}};

template <size_t N> constexpr MenuPanel Panel(ResourceId sprite, const PanelButton (&buttons)[N]) {
    return MenuPanel{sprite, buttons, uint32_t(N)};
}
} // namespace

const MenuPanel MainMenuPanel = Panel(MainPanel, MainButtons);
const MenuPanel GameTypeMenuPanel = Panel(GameTypePanel, GameTypeButtons);
const MenuPanel ClassicLockedMenuPanel = Panel(ClassicLockedPanel, ClassicLockedButtons);
const MenuPanel OptionsMenuPanel = Panel(OptionsPanel, OptionsButtons);
const MenuPanel HighScoresMenuPanel = Panel(HighScoresPanel, HighScoresButtons);
const MenuPanel InfoMenuPanel = Panel(InfoPanel, InfoButtons);
const MenuPanel QuitMenuPanel = Panel(QuitPanel, QuitButtons);
const MenuPanel ProfilesMenuPanel = Panel(ProfilesPanel, ProfilesButtons);
const MenuPanel NameEntryMenuPanel = Panel(NameEntryPanel, NameEntryButtons);
const MenuPanel DeleteMenuPanel = Panel(DeletePanel, DeleteButtons);
const MenuPanel RenameMenuPanel = Panel(RenamePanel, RenameButtons);
const MenuPanel PauseMenuPanel = Panel(PausePanel, PauseButtons);
