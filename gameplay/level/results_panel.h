// The results panel every level type ends with: its lines, each a label at the left and a value at the right
// of one text image, the caption under them, and the lines coming in one after another.
#pragma once

#include "engine/core/base.h"
#include "frontend/screens/menu.h"

#include <cstdint>

// The panel with its Continue button, for ShowMenuPanel and HideMenuPanel.
extern const MenuPanel ResultsMenuPanel;

// One line of the panel: the text image it is laid out into and the strings' id of its label.
struct ResultsPanelLine {
    ResourceId Image, Label;
};
// Each line's label (when the strings hold it) and its value, in the panel's one format.
void LayOutResultsLines(const ResultsPanelLine* lines, const char* const* values, int32_t count);
// The caption's text under the lines, in the caption's format; nothing for null.
void LayOutResultsCaption(const char16_t* caption);
// The panel's layers come in 0.2 s one after the other, from half a second on, in the order given.
void PlayResultsLinesIn(const uint32_t* layers, int32_t count);
