// The tutorial tips: until the tip boxes arrive every offer is refused, so a level never pauses for one.
#include "gameplay/hints/hints.h"

int32_t TryStartHint(int32_t, float, int32_t) {
    return 0;
}

int32_t TryStartSceneHint(int32_t, float) {
    return 0;
}

int32_t HideHintArrow(int32_t) {
    return 0;
}
