// The one-time tutorial tips a level offers. Not built yet: every tip is refused.
#pragma once

#include <cstdint>

// Offers story tip `tip` after delay seconds, pointing at a board cell (-1 for none). 1 when it will show,
// 0 when refused.
int32_t TryStartHint(int32_t tip, float delay, int32_t cell = -1);
// Offers scene tip `tip` (0 to 3) after delay seconds. 1 when it will show, 0 when refused.
int32_t TryStartSceneHint(int32_t tip, float delay);
// Hides tip arrow `arrow` (0 to 2) when it shows. 0.
int32_t HideHintArrow(int32_t arrow);
