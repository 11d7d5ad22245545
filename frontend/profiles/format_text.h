// The one formatter of the texts shown to the player whose format comes from content: %s, %d and %% only,
// each conversion checked against its argument, the result cut to the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

// One argument of a format: a signed number for %d, or a UTF-16 text for %s (null reads as empty).
struct FormatArgument {
    enum Kind : uint8_t { Number, Text } Type;
    int32_t Value;
    const char16_t* String;
};
constexpr FormatArgument FormatNumber(int32_t value) {
    return FormatArgument{FormatArgument::Number, value, nullptr};
}
constexpr FormatArgument FormatString(const char16_t* text) {
    return FormatArgument{FormatArgument::Text, 0, text};
}

// Formats into buffer (units long, the NUL included), taking the arguments in order. The text is cut at
// units - 1 units, and the buffer always ends in a NUL. The units written before the NUL; -1 when the format
// asks for an argument that is missing or of the other kind, or holds another conversion than %s, %d or %%
// (the buffer then holds the text formatted before the fault). Arguments left over are ignored.
int64_t FormatText(char16_t* buffer, size_t units, const char16_t* format, const FormatArgument* arguments,
                   size_t argumentCount);
