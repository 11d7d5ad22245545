// The input state shared by the window procedure and every screen.
#include "engine/core/input.h"

int32_t MouseX = 0, MouseY = 0;
int32_t MouseLeftState = ButtonUp, MouseMiddleState = ButtonUp, MouseRightState = ButtonUp;
int32_t TextEntryActive = 0;
char16_t TextEntryBuffer[TextEntryCapacity] = {};
