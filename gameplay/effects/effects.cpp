// The popups and effects the boards call: they wait for their content and their room's own work.
#include "gameplay/effects/effects.h"

int32_t ShowScorePopup(float, float, int32_t, float, int32_t) {
    return 0;
}
int32_t ShowTimePopup(float, float, int32_t, float) {
    return 0;
}
int32_t ShowComboPopup(float, float, float, int32_t) {
    return 0;
}
int32_t ShowTileBreak(float, float, float, ResourceId, ResourceId) {
    return 0;
}
int32_t SpawnCellBurst(ResourceId, float, float, float) {
    return 0;
}
int32_t ShowHammerBurst(float, float, int32_t, float) {
    return 0;
}
int32_t FlyStoneToJar(float, float, int32_t, float) {
    return 0;
}
