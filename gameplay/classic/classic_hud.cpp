// The classic board's faces on the HUD pieces the story board fills with its time tube, jars and tools: the
// left column shows the board's goal and the stones destroyed over the gauge, the right column the run
// (boards cleared of the sixty and the run's total), the tray the board's number; laid out whenever a board
// starts, the stones destroyed whenever they change.
#include "gameplay/classic/classic.h"

#include "content/ids.h"
#include "engine/content/text_format_image.h"
#include "engine/scene/font.h"
#include "engine/scene/sprite.h"
#include "engine/scene/strings.h"
#include "frontend/profiles/format_text.h"
#include "frontend/profiles/profiles.h"

#include <cstdio>

namespace {

constexpr uint32_t NumberColour = 0xfffff090;

// The LocalizedString with one number, laid out into the image centred in the box round (x, y).
int32_t LayOutNumbered(ResourceId image, ResourceId format, int32_t number, float size, float x, float y,
                       float width) {
    const char16_t* text = GetText(format);
    if (!text) return -1;
    FormatArgument argument = FormatNumber(number);
    char16_t line[64];
    if (FormatText(line, sizeof line / sizeof *line, text, &argument, 1) < 0) return -1;
    TextFormatting box{
        .Size = size, .Color = NumberColour, .X = x - width / 2, .Y = y - 30, .Width = width, .Height = 60};
    return LayoutText(ContentId::MenuFont, image, line, &box) < 0 ? -1 : 0;
}

int32_t LayOutNumber(ResourceId image, int32_t number, float size, float y, float width) {
    char digits[16];
    snprintf(digits, sizeof digits, "%d", int(number));
    char16_t line[16];
    int i = 0;
    for (; digits[i]; ++i) line[i] = char16_t(digits[i]);
    line[i] = 0;
    TextFormatting box{
        .Size = size, .Color = NumberColour, .X = -width / 2, .Y = y - 30, .Width = width, .Height = 60};
    return LayoutText(ContentId::MenuFont, image, line, &box) < 0 ? -1 : 0;
}

// The stones destroyed as the left column shows them, -1 before a board shows them.
int32_t ShownPoints = -1;

// The left column over the gauge: the board's goal and the stones destroyed so far.
int32_t LayOutGoal() {
    if (!CurrentProfile || !CurrentLevel) return -1;
    ShownPoints = CurrentProfile->ClassicPoints;
    if (EmptyTextImage(ContentId::ClassicGoalText) != 0) return -1;
    if (LayOutNumber(ContentId::ClassicGoalText, CurrentLevel->ClassicGoal, 30, -185, 72) < 0 ||
        LayOutNumber(ContentId::ClassicGoalText, ShownPoints, 30, -17, 72) < 0)
        return -1;
    return 0;
}

} // namespace

int32_t ShowClassicFaces() {
    for (ResourceId face :
         {ContentId::ClassicGoalFace, ContentId::ClassicRunFace, ContentId::ClassicTrayFace})
        ShowSprite(face, 1);
    if (!CurrentProfile || !CurrentLevel) return -1;
    if (EmptyTextImage(ContentId::ClassicTrayText) != 0 || EmptyTextImage(ContentId::ClassicRunText) != 0)
        return -1;
    int32_t result = LayOutGoal();
    // The tray: the board's number.
    if (LayOutNumbered(ContentId::ClassicTrayText, ContentId::ClassicTrayBoard,
                       CurrentProfile->ClassicLevel + 1, 26, 0, 0, 340) < 0)
        result = -1;
    // The right column: the boards of the run cleared so far, and the total they brought.
    if (LayOutNumber(ContentId::ClassicRunText, CurrentProfile->ClassicLevel, 36, -216, 108) < 0 ||
        LayOutNumber(ContentId::ClassicRunText, CurrentProfile->ClassicScore, 22, -70, 108) < 0)
        result = -1;
    return result;
}

int32_t UpdateClassicFaces() {
    if (!CurrentProfile || CurrentProfile->ClassicPoints == ShownPoints) return 0;
    return LayOutGoal();
}

int32_t HideClassicFaces() {
    for (ResourceId face :
         {ContentId::ClassicGoalFace, ContentId::ClassicRunFace, ContentId::ClassicTrayFace})
        ShowSprite(face, 0);
    ShownPoints = -1;
    return 0;
}
