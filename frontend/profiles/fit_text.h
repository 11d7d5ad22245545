// A text from the player's files laid out to fit its box: cut with an ellipsis where it would run past it.
#pragma once

#include "engine/scene/font.h"

#include <cstddef>
#include <cstdint>

// The text as one line at the format's size (wrapping ignored), cut to width: the text itself when it fits,
// else its longest start that fits with "…" after it, or "…" alone when no character does. Written into
// buffer (units long, the NUL included, cut there too); a null text is empty. The units written, or -1 when
// the font cannot measure (the buffer then holds the text cut to the buffer).
int64_t FitTextToWidth(ResourceId font, const char16_t* text, const TextFormatting* format, float width,
                       char16_t* buffer, size_t units);
