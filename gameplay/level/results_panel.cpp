// The results panel's lines and caption, laid out alike for every level type.
#include "gameplay/level/results_panel.h"

#include "content/ids.h"
#include "engine/scene/font.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"

namespace {

// The labels stand at the left of a line, the values at its right.
constexpr uint32_t LabelFlags = 5, ValueFlags = 10;
// The common format of both halves of a line; LayOutResultsLines works on a copy and changes only
// Flags between label and value.
constexpr TextFormatting LineFormat{.Size = 22,
                                    .Color = 0xffffe946,
                                    .X = -258,
                                    .Y = -258,
                                    .Width = 512,
                                    .Height = 512,
                                    .Flags = LabelFlags,
                                    .Tracking = 0,
                                    .Leading = 0};
constexpr TextFormatting CaptionFormat{.Size = 16,
                                       .Color = 0xffffffff,
                                       .X = -258,
                                       .Y = -258,
                                       .Width = 512,
                                       .Height = 512,
                                       .Flags = 0xd0,
                                       .Tracking = 0,
                                       .Leading = 0};
// A value is a number or a time: a few ASCII characters.
constexpr int ValueLength = 32;

constexpr PanelButton ResultsButtons[] = {{ContentId::ResultsContinueButton, -0.9f}};

} // namespace

const MenuPanel ResultsMenuPanel = {ContentId::ResultsPanel, ResultsButtons, 1};

// Both arrays must hold count entries, matched by index, and no value may be null. Label and value
// go into the same image one after the other, kept apart only by their flags.
void LayOutResultsLines(const ResultsPanelLine* lines, const char* const* values, int32_t count) {
    TextFormatting format = LineFormat;
    for (int32_t i = 0; i < count; ++i) {
        format.Flags = LabelFlags;
        // A label the strings lack is left out, and the value is still laid out.
        if (const char16_t* label = GetText(lines[i].Label))
            LayoutText(ContentId::MenuFont, lines[i].Image, label, &format);
        char16_t value[ValueLength];
        int n = 0;
        // Copies at most 31 characters, which leaves room for the ending 0; a longer value is cut.
        // Plain widening is enough because the values are ASCII.
        for (; n < ValueLength - 1 && values[i][n]; ++n) value[n] = char16_t(values[i][n]);
        value[n] = 0;
        format.Flags = ValueFlags;
        LayoutText(ContentId::MenuFont, lines[i].Image, value, &format);
    }
}

void LayOutResultsCaption(const char16_t* caption) {
    if (caption) LayoutText(ContentId::MenuFont, ContentId::ResultsCaption, caption, &CaptionFormat);
}

// The place in the array, not the layer's number, sets the start: the first layer gets -4.6, the
// second -4.4, the third -4.2. Reordering the array reorders the entrance.
void PlayResultsLinesIn(const uint32_t* layers, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        PlayLayerAnimation(ContentId::ResultsPanel, layers[i], ContentId::ResultsLineIn,
                           -4.6f + 0.2f * float(i), 0);
}
