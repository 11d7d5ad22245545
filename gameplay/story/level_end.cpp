// The story board's end (won, timed out, game over) and the extra life: not built yet; a board is never won
// nor timed out, so it plays on.
#include "gameplay/story/later.h"

int32_t CheckStoryLevelWon() {
    return 0;
}
int32_t CheckTimeOut() {
    return 0;
}
int32_t StopLowTimeWarning() {
    return 0;
}
int32_t PlayLowTimeWarning() {
    return 0;
}
int32_t AnimateGoalIcon(int32_t, float) {
    return 0;
}
int32_t CompleteGoalIcon(int32_t, float) {
    return 0;
}
int32_t AddLife() {
    return 0;
}
