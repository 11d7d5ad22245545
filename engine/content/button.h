// Buttons: clickable elements of four sprites (normal, hovered, pushed, inactive) with a click sound, a
// hover sound and a handler, driven every frame by the pointer; some of them are sliders.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"

constexpr uint32_t ButtonFixed = 1;      // the set operations refuse the Button
constexpr uint32_t ButtonShown = 2;      // its sprites are visible
constexpr uint32_t ButtonTakesInput = 4; // the pointer hit-tests it (only while shown too)

enum ButtonState : uint32_t {
    ButtonNormal = 0,
    ButtonOver = 1,
    ButtonPushed = 2,
    ButtonInactive = 3,
};

// Returns 0, or -1 for a failure its caller passes on.
using ButtonHandler = int (*)();

struct Button {
    char* Name;
    ResourceId Id;
    uint32_t Flags;
    uint32_t State;                                    // a ButtonState
    ResourceId NormalID, OverID, PushedID, InactiveID; // the four sprites
    ResourceId ClickSoundID;                           // played on becoming Pushed; NoId none
    ResourceId OverSoundID;                            // played on becoming Over from Normal; NoId none
    ButtonHandler Handler;                             // bound at run time only; null none
};

struct ButtonKind {
    using Record = Button;
    static constexpr uint32_t Limit = 100000;
    static constexpr uint32_t FindThreshold = 3;
};

extern Registry<ButtonKind> ButtonRegistry;

// The pointer state shared by all Buttons: the Button under the mouse (NoId for none), and 1 from a left
// press on it until the next left release, during which the hover stays on the pressed Button.
extern ResourceId HoveredButton;
extern int32_t ButtonIsPressed;

// A hover plays ContentId::ButtonHoverIn on the Over sprite when the pointer arrives and ButtonHoverOut when it
// leaves; a press on an Inactive Button sounds RefusedPress.
// The sliders' track in virtual-screen units: its centre and the knob's reach either side.
constexpr float SliderTrackCentre = 642;
constexpr float SliderTrackReach = 120;

// The sliders are the Buttons IsSlider names. While one is pressed its knob (the Button's four sprites)
// follows the pointer along the track, and Moved gets the value the knob stands at, 0 at the track's left end
// and 1 at its right, on every frame of the drag; Released is called when the press ends, before the handler.
// The shell installs them (the volume sliders and what they set); with no IsSlider no Button is a slider.
struct ButtonSliderHooks {
    bool (*IsSlider)(ResourceId button);
    void (*Moved)(ResourceId slider, float value);
    void (*Released)(ResourceId slider);
};
extern ButtonSliderHooks ButtonSliders;

// All zero, then Id NoId, Flags ButtonShown, State Normal, both sounds NoId. 0.
int InitButtonTemplate(Button* button);
// Registers the Button and shows or hides its four sprites by ButtonShown, with the Normal look. NoId when
// the registry refuses, a State is not 0 to 3, or a sprite is missing or refuses (nothing is then added).
ResourceId CreateButton(const Button* button);
// The Buttons left, or -1. The sprites are not touched.
int64_t DestroyButton(ResourceId id);
// Destroys every Button and clears the ready flag (at shut-down, and for tests and tools). 0 or -1.
int DestroyAllButtons();
RegistryEntry<Button>* FindButton(ResourceId id);
Button* GetButton(ResourceId id);
// Flags or State, or -1 for a missing Button.
int64_t GetButtonFlags(ResourceId id);
int64_t GetButtonState(ResourceId id);
int EnableButtons();
int SortButtons();

// The set operations: 0, or -1 when the Button is missing or ButtonFixed.
int SetButtonHandler(ResourceId id, ButtonHandler handler);
int SetButtonFlags(ResourceId id, uint32_t flags);
// Hiding clears ButtonShown and hides the sprites; showing sets it, makes the Button Normal with its look and
// shows the sprites. ButtonTakesInput is left alone. 0 or -1 (also at a failing sprite call).
int SetButtonVisible(ResourceId id, int visible);
// Enters a state with its look, its sound and its pulse. 0, or -1 for a missing Button, a failing sprite
// call, or a state outside 0 to 3 (which is not stored).
int SetButtonState(ResourceId id, uint32_t state);
// The per-frame pointer handling of the screens that have Buttons: press, release (the handler), slider
// drags and the hover pass. 0, or -1 when something failed (the pass still goes on over the others).
int UpdateButtons();
// The first Button, in ascending id, that is shown, takes input and lies under the pointer, as the hover
// pass finds it: the one a press there goes to. NoId for none.
ResourceId ButtonUnderPointer();
// Calls the Button's handler: 0 (also with no handler), or -1 for a missing Button or a handler's -1.
int CallButtonHandler(ResourceId id);

// The saved image: Name offset 0, Id 4, Flags 8, State 12, the four sprites 16 to 28, ClickSoundID 32,
// OverSoundID 36, Handler 40 (always 0); the Name at 44.
constexpr uint32_t ButtonImageSize = 44;
int WriteButtonImage(const Button* button, ImageWriter* writer);
// Reads an image into a template whose Name points into it; the Handler word is ignored. 0 or -1.
int ReadButtonImage(ImageReader* reader, Button* button);
// The Button of a package group (type 257), created from item 0 with no handler; NoId when the registry is
// not ready or full, the group is missing, the image is bad or the Button cannot be created.
ResourceId LoadButtons(ResourceId package, ResourceId id);
int SaveButtons(ResourceId package, ResourceId id, uint32_t itemFlags);
