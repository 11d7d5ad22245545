// Cutting a text to its box with an ellipsis.
#include "frontend/profiles/fit_text.h"

#include <vector>

namespace {

constexpr char16_t Ellipsis = u'\u2026';

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

int64_t FitTextToWidth(ResourceId font, const char16_t* text, const TextFormatting* format, float width,
                       char16_t* buffer, size_t units) {
    if (!buffer || units == 0) return -1;
    if (!text) text = u"";
    size_t length = 0;
    while (length < units - 1 && text[length]) ++length;
    if (length > 0 && IsHighSurrogate(text[length - 1])) --length; // never half a character
    std::vector<char16_t> trial(text, text + length);
    trial.push_back(0);
    TextFormatting line = *format;
    line.Flags &= ~TextWrap;
    float whole = MeasureText(font, trial.data(), &line);
    if (!(whole == whole)) { // the failure's NaN
        for (size_t i = 0; i <= length; ++i) buffer[i] = trial[i];
        return -1;
    }
    if (whole <= width || length == 0) {
        for (size_t i = 0; i <= length; ++i) buffer[i] = trial[i];
        return int64_t(length);
    }
    // The widest start that fits with the ellipsis: a start's width grows with its length.
    auto fits = [&](size_t keep) {
        trial.assign(text, text + keep);
        trial.push_back(Ellipsis);
        trial.push_back(0);
        return MeasureText(font, trial.data(), &line) <= width;
    };
    size_t low = 0, high = length - 1; // low always fits (or is 0); high + 1 never does
    while (low < high) {
        size_t middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    if (low > 0 && IsHighSurrogate(text[low - 1])) --low;
    // The ellipsis needs one unit and the NUL another.
    if (low + 2 > units) low = units >= 2 ? units - 2 : 0;
    for (size_t i = 0; i < low; ++i) buffer[i] = text[i];
    size_t written = low;
    if (units >= 2) buffer[written++] = Ellipsis;
    buffer[written] = 0;
    return int64_t(written);
}
