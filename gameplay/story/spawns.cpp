// The story board's spawns, collection, ambient effects and idle hint: not built yet.
#include "gameplay/story/later.h"

int32_t SpawnBonusStone() {
    return 0;
}
int32_t SpawnAttribute() {
    return 0;
}
int32_t UpdateAmbientEffects() {
    return 0;
}
int32_t CollectFallenItems() {
    return 0;
}
int32_t SpawnChapterItem() {
    return 0;
}
int32_t UpdateIdleHint() {
    return 0;
}
int32_t ResetIdleTimer() {
    return 0;
}
