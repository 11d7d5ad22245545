// The bounded formatter of texts whose format comes from content.
#include "frontend/profiles/format_text.h"

namespace {

// Appends units one by one while room is left; the text beyond the buffer is dropped.
struct Output {
    char16_t* Buffer;
    size_t Room; // units that may still be written before the NUL
    size_t Length = 0;
    void Put(char16_t unit) {
        if (Length < Room) Buffer[Length++] = unit;
    }
};

void PutNumber(Output* out, int32_t value) {
    // Built from the unsigned magnitude, so the most negative value keeps its digits.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    char16_t digits[10];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) out->Put(u'-');
    while (count > 0) out->Put(digits[--count]);
}

} // namespace

int64_t FormatText(char16_t* buffer, size_t units, const char16_t* format, const FormatArgument* arguments,
                   size_t argumentCount) {
    if (!buffer || units == 0) return -1;
    Output out{buffer, units - 1};
    int64_t result = 0;
    size_t next = 0;
    for (const char16_t* at = format ? format : u""; *at; ++at) {
        if (*at != u'%') {
            out.Put(*at);
            continue;
        }
        char16_t conversion = at[1];
        if (conversion == u'%') {
            out.Put(u'%');
            ++at;
            continue;
        }
        FormatArgument::Kind wanted = conversion == u'd' ? FormatArgument::Number : FormatArgument::Text;
        if ((conversion != u'd' && conversion != u's') || next >= argumentCount || !arguments ||
            arguments[next].Type != wanted) {
            result = -1;
            break;
        }
        const FormatArgument& argument = arguments[next++];
        if (wanted == FormatArgument::Number) {
            PutNumber(&out, argument.Value);
        } else {
            for (const char16_t* s = argument.String; s && *s; ++s) out.Put(*s);
        }
        ++at;
    }
    buffer[out.Length] = 0;
    return result < 0 ? -1 : int64_t(out.Length);
}
