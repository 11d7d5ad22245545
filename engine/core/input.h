// The input state every screen reads: the pointer in back-buffer pixels, three button states, the typed name.
// The main window's procedure writes it; the end of each screen step ages the button states.
#pragma once

#include <cstdint>

// A button's state within one main-loop step.
enum MouseButtonState : int32_t {
    ButtonUp = 0,
    ButtonPressed = 1, // pressed this step
    ButtonHeld = 2,
    ButtonReleased = 3, // released this step
};

extern int32_t MouseX, MouseY;
extern int32_t MouseLeftState, MouseMiddleState, MouseRightState;

// While a name is typed: at most 127 UTF-16 characters and a NUL.
constexpr int TextEntryCapacity = 128;
extern int32_t TextEntryActive;
extern char16_t TextEntryBuffer[TextEntryCapacity];
