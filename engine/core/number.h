// Number literals of the definition language: the radix is in the prefix (0x, $) or the last letter.
#pragma once

#include <cstdint>

enum NumberKind {
    NumberError = -1,
    NumberHex = 1,
    NumberDecimal = 2,
    NumberOctal = 3,
    NumberBinary = 4,
    NumberFloat = 5,
};

// Parses one number token into a 32-bit cell (float kinds hold the IEEE single bits); the kind, or -1 with
// the cell untouched. cell may be null.
int ParseNumberLiteral(const char* text, uint32_t* cell);
