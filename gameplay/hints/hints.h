// The one-time tutorial tips a level offers. Not built yet: every tip is refused.
#pragma once

#include <cstdint>

// Offers story tip `tip` after delay seconds, pointing at a board cell (-1 for none). 1 when it will show,
// 0 when refused.
int32_t TryStartHint(int32_t tip, float delay, int32_t cell = -1);
