// The HUD labels every level type shares: the level number, the lives and the rolling score.
#include "gameplay/level/game.h"

#include "content/ids.h"
#include "engine/content/text_format_image.h"
#include "engine/scene/font.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"

#include <cstdio>

namespace {

// The ASCII text into UTF-16, ended by 0.
void Widen(const char* text, char16_t* out) {
    // The assignment stores before it is tested, so the closing 0 is copied too and out needs room
    // for the text's length plus one.
    while ((*out++ = char16_t(*text++))) {
    }
}

// Empties the image first, so the new text does not land on the old, and folds any failure into -1
// and any other layout result into 0.
int32_t LayOut(ResourceId image, const char16_t* text, const TextFormatting& format) {
    if (EmptyTextImage(image) != 0) return -1;
    return LayoutText(ContentId::MenuFont, image, text, &format) < 0 ? -1 : 0;
}

int32_t RenderLives(bool animate) {
    if (!CurrentProfile) return -1;
    char text[16];
    snprintf(text, sizeof text, "%d", int(ShownLives));
    char16_t wide[16];
    Widen(text, wide);
    ShownLives = CurrentProfile->Lives;
    int32_t result = LayOut(
        ContentId::LivesText, wide,
        TextFormatting{
            .Size = 36, .Color = 0xff90ffff, .X = -258, .Y = -260, .Width = 512, .Height = 512, .Flags = 0});
    // Only a changed count brings the balloon back in; a reset lays out the number and leaves the
    // sprite alone.
    if (animate) PlayLayerAnimation(ContentId::LivesSprite, 0, ContentId::BalloonAppear, 0, 0);
    return result;
}

// Second half of the change that UpdateLives begins: the new number is laid out once the balloon
// has had 0.25 s to go, then the balloon appears with it.
int32_t RenderLivesLater(uint32_t) {
    return RenderLives(true);
}

} // namespace

// The step counts from 0: in classic mode step 0 reads "1 / 60", in the others step 13 reads "1 -
// 14" and step 14 reads "2 - 1". A text buffer of 32 units holds any result.
void FormatLevelNumber(int32_t mode, int32_t step, char16_t* text) {
    char line[32];
    if (mode == GameModeClassic) {
        snprintf(line, sizeof line, "%d / 60", int(step + 1));
    } else {
        int chapter = step / 14 + 1, level = step % 14 + 1;
        // Chapter 7 therefore counts from 0: step 84 reads "7 - 0" and step 85 reads "7 - 1".
        if (chapter >= 7) level -= 1; // step 84 is the ring-dial puzzle
        snprintf(line, sizeof line, "%d - %d", chapter, level);
    }
    Widen(line, text);
}

int32_t ShowLevelNumber() {
    if (!CurrentProfile) return -1;
    char16_t text[32];
    FormatLevelNumber(GameMode,
                      GameMode == GameModeClassic ? CurrentProfile->ClassicLevel : CurrentProfile->StoryLevel,
                      text);
    return LayOut(
        ContentId::LevelNumberText, text,
        TextFormatting{
            .Size = 20, .Color = 0xfffff090, .X = -257, .Y = -264, .Width = 512, .Height = 512, .Flags = 0});
}

// A reset shows the count at once. Otherwise a difference from ShownLives starts the swap, and
// storing the new count right away keeps the following calls from starting it again while the
// timer runs.
int32_t UpdateLives(int32_t reset) {
    if (!CurrentProfile) return -1;
    if (reset) {
        ShownLives = CurrentProfile->Lives;
        return RenderLives(false);
    }
    if (CurrentProfile->Lives == ShownLives) return 0;
    ShownLives = CurrentProfile->Lives;
    PlayLayerAnimation(ContentId::LivesSprite, 0, ContentId::BalloonDisappear, 0, 0);
    AddTimer(RenderLivesLater, 0.25f);
    return 0;
}

int32_t UpdateScore(int32_t reset) {
    if (!CurrentProfile) return -1;
    // The finished levels' score and the running level's are added in 64 bits, so the sum cannot
    // overflow.
    int64_t target = GameMode == GameModeClassic
                         ? int64_t(CurrentProfile->ClassicScore) + CurrentProfile->ClassicLevelScore
                         : int64_t(CurrentProfile->StoryScore) + CurrentProfile->LevelScore;
    int32_t before = ShownScore;
    if (reset) {
        ShownScore = RoundToInt(double(target));
        ScoreRollSpeed = 10.0f;
    } else {
        // The roll moves at most once per 1/25 of FrameTime's unit; frames that round to the same
        // tick return before any layout.
        int32_t tick = RoundToInt(FrameTime * 25);
        if (tick == ScoreRollTick) return 0;
        ScoreRollTick = tick;
        ShownScore = RoundToInt(ShownScore + (FrameTime - PrevFrameTime) * ScoreRollSpeed);
        // The speed grows by a tenth each tick, 10, 11, 12.1 and so on, so a large gain does not
        // take long to roll in. It falls back to 10 when the target is passed.
        ScoreRollSpeed *= 1.1f;
        // A target below the shown value (a new game) is met at once, as an overshoot is.
        if (ShownScore > target) {
            ShownScore = RoundToInt(double(target));
            ScoreRollSpeed = 10.0f;
        }
    }
    char line[16];
    snprintf(line, sizeof line, "%d", int(ShownScore));
    char16_t text[16];
    Widen(line, text);
    int32_t result = LayOut(
        ContentId::ScoreText, text,
        TextFormatting{
            .Size = 26, .Color = 0xffd0b070, .X = -200, .Y = -101, .Width = 400, .Height = 200, .Flags = 0});
    // A life is due when the rolled value, not the target, passes a multiple of 100000: from 99950
    // to 100020 the quotient goes from 0 to 1. A reset earns none, and a level type with its own
    // ScoreLife replaces the plain increment.
    if (!reset && GameMode == GameModeStory && ShownScore / 100000 > before / 100000) {
        if (int32_t(*life)() = CurrentTypeEntry().ScoreLife)
            life();
        else
            CurrentProfile->Lives += 1;
    }
    return result;
}
