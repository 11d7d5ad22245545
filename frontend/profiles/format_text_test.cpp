// The bounded formatter: the three conversions, cutting to the buffer, and formats whose arguments do not
// match.
#include "frontend/profiles/format_text.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Case {
    const char16_t* Format;
    std::vector<FormatArgument> Arguments;
    size_t Units;
    int64_t Result;
    const char16_t* Text;
};

TEST(FormatText, ConversionsCutsAndRefusals) {
    const Case cases[] = {
        {u"Welcome back, %s!", {FormatString(u"Ann")}, 64, 18, u"Welcome back, Ann!"},
        {u"Page %d of %d", {FormatNumber(3), FormatNumber(12)}, 64, 12, u"Page 3 of 12"},
        {u"%d", {FormatNumber(INT_MIN)}, 64, 11, u"-2147483648"},
        {u"%d%%", {FormatNumber(0)}, 64, 2, u"0%"},
        {u"[%s]", {FormatString(nullptr)}, 64, 2, u"[]"},
        {u"extra %d", {FormatNumber(1), FormatString(u"unused")}, 64, 7, u"extra 1"},
        // Cut to the buffer, the NUL always inside it; a number is cut digit by digit.
        {u"%s", {FormatString(u"abcdefgh")}, 5, 4, u"abcd"},
        {u"n=%d", {FormatNumber(-12345)}, 6, 5, u"n=-12"},
        {u"%s", {FormatString(u"x")}, 1, 0, u""},
        // Faults: the text before the fault is kept.
        {u"%s and %s", {FormatString(u"Ann")}, 64, -1, u"Ann and "},
        {u"%d", {FormatString(u"3")}, 64, -1, u""},
        {u"%s", {FormatNumber(3)}, 64, -1, u""},
        {u"a%x", {FormatNumber(3)}, 64, -1, u"a"},
        {u"%ls", {FormatString(u"w")}, 64, -1, u""},
        {u"100%", {}, 64, -1, u"100"},
    };
    for (const Case& c : cases) {
        std::u16string buffer(c.Units, u'#');
        int64_t result = FormatText(buffer.data(), c.Units, c.Format, c.Arguments.data(), c.Arguments.size());
        EXPECT_EQ(result, c.Result) << std::string(c.Format,
                                                   c.Format + std::char_traits<char16_t>::length(c.Format));
        EXPECT_EQ(std::u16string(buffer.c_str()), std::u16string(c.Text));
    }
}

TEST(FormatText, NoBufferIsRefused) {
    EXPECT_EQ(FormatText(nullptr, 8, u"x", nullptr, 0), -1);
    char16_t one;
    EXPECT_EQ(FormatText(&one, 0, u"x", nullptr, 0), -1);
}

} // namespace
