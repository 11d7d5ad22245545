// Number literals: every radix, sign and overflow rule.
#include "engine/core/number.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {
// Runs ParseNumberLiteral over a table of tokens and compares the returned kind and the cell with
// the expected ones. Bits gives the float rows their expected cell as a bit pattern, so 0 and -0
// count as different. Two calls after the table cover null arguments.
uint32_t Bits(float f) {
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}
} // namespace

TEST(ParseNumberLiteral, Table) {
    // kind holds the NumberKind values as plain numbers, with -1 for a refusal. The cell of a
    // refused row is a filler that is not compared.
    struct Case {
        std::string text;
        int kind;
        uint32_t cell;
    } cases[] = {
        {"12", 2, 12},
        {"12D", 2, 12},
        {"-12", 2, 0xFFFFFFF4u},
        {"4294967295", 2, 0xFFFFFFFFu},
        {"0FFH", 1, 255},
        {"ffh", 1, 255},
        {"0x1B", 1, 27},
        {"$ff", 1, 255},
        {"17O", 3, 15},
        {"101B", 4, 5},
        {"1B", 4, 1},
        {"1.5F", 5, Bits(1.5f)},
        {"0,5F", 5, Bits(0.5f)},
        {"-2F", 5, Bits(-2.0f)},
        {".5F", 5, Bits(0.5f)},
        {"-2147483648", 2, 0x80000000u},
        {"0xFFFFFFFF", 1, 0xFFFFFFFFu},
        {"-", 2, 0},
        {"0x", 1, 0},
        {"$", 1, 0},
        {"F", 5, Bits(0.0f)},
        {"-0F", 5, 0x80000000u},
        {"0.1F", 5, Bits(0.1f)},
        {"37777777777O", 3, 0xFFFFFFFFu},
        {std::string(254, '1') + "B", -1, 0}, // 255 characters: one too many
        {std::string(254, '0'), 2, 0},        // 254 characters are read
        {"1.5", -1, 0},
        {"1E5F", -1, 0},
        {"12A", -1, 0},
        {"12C", -1, 0},
        {"12E", -1, 0},
        {"-0x10", -1, 0},
        {"-10H", -1, 0},
        {"-17O", -1, 0},
        {"-101B", -1, 0},
        {"4294967296", -1, 0},
        {"-2147483649", -1, 0},
        {"0x100000000", -1, 0},
        {"0X10", -1, 0},
        {"18O", -1, 0},
        {"102B", -1, 0},
        {"1.2.3F", -1, 0},
        {"0x1H", -1, 0},
        {"1p", -1, 0},
        {"1 2", -1, 0},
        {"1+2", -1, 0},
        {"--1", -1, 0},
        {"\x80", -1, 0},
        {"", -1, 0},
    };
    for (const Case& c : cases) {
        // The marker is set anew for each row, so a refused token that wrote to the cell would be
        // noticed.
        uint32_t cell = 0xDEADBEEF;
        EXPECT_EQ(ParseNumberLiteral(c.text.c_str(), &cell), c.kind) << c.text;
        EXPECT_EQ(cell, c.kind > 0 ? c.cell : 0xDEADBEEFu) << c.text;
    }
    // Null text is refused at once; a null cell only skips the store, so "7" still reports its
    // kind.
    EXPECT_EQ(ParseNumberLiteral(nullptr, nullptr), -1);
    EXPECT_EQ(ParseNumberLiteral("7", nullptr), 2);
}
