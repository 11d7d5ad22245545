// The story board's HUD: it waits for its content and its own work; the flow already calls it where it
// belongs.
#include "gameplay/story/later.h"

#include "content/ids.h"
#include "frontend/screens/menu.h"
#include "gameplay/story/hud.h"

// Of the HUD only the menu button stands yet, so that the pause panel can be reached.
int32_t SetupStoryHud() {
    ShowButton(ContentId::InGameMenuButton, -2.0f);
    return 0;
}
int32_t HideStoryHud() {
    HideButton(ContentId::InGameMenuButton);
    return 0;
}
int32_t UpdateColorJars() {
    return 0;
}
int32_t UpdateToolCounts() {
    return 0;
}
int32_t PlayStoryHudIntro() {
    return 0;
}
int32_t ShowBoardFrame(int32_t) {
    return 0;
}
int32_t StartTimeBar(int32_t) {
    return 0;
}
int32_t PauseTimeBar() {
    return 0;
}
int32_t ResumeTimeBar() {
    return 0;
}
int32_t ShowReadyBanner(int32_t) {
    return 0;
}
int32_t StopJarEmiters() {
    return 0;
}
int32_t RestartJarEmiters(uint32_t) {
    return 0;
}

// ---- The time bar's run and the seconds left ----------------------------------------------------------

uint32_t TimeBarAnimation = NoId;

int32_t SecondsLeftOf(float time, double played) {
    if (!(time > 0)) return 0;
    int32_t left = RoundToInt(double(time) - played);
    return left > 0 ? left : 0;
}
