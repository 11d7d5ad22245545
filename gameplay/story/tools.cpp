// The story board's tools: not built yet; a chosen tool's pointer step does nothing.
#include "gameplay/story/later.h"

int32_t HandleHammerTool() {
    return 0;
}
int32_t HandleBombTool() {
    return 0;
}
int32_t HandleFireTool() {
    return 0;
}
int32_t HandleBoltTool() {
    return 0;
}
int32_t HandleColorTool() {
    return 0;
}
int32_t UpdateToolLoop() {
    return 0;
}
