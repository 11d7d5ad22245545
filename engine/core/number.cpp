// Number literals: sign, prefix, a normalised copy of the rest, then the radix chosen by prefix or suffix.
#include "engine/core/number.h"

#include <cstring>

namespace {

// Turns a number token into a 32-bit value and a kind. ParseNumberLiteral strips a minus and a
// prefix, then copies the rest in upper case with commas as dots. Without a prefix, the last
// letter of that copy chooses the radix. ParseRadix handles hex, octal and binary by shifting,
// while decimal and float are worked out in place. The caller's cell is written only after all
// checks have passed.
int ParseRadix(const char* digits, unsigned shift, unsigned maxDigit, uint32_t* value) {
    uint32_t v = 0;
    // The mask covers the bits the next shift would push out: 0xF0000000 for a shift of 4.
    // Overflow is thus judged by value and not by digit count, so leading zeros cost nothing,
    // while a ninth digit after 0xFFFFFFFF is refused.
    uint32_t topMask = ~(0xFFFFFFFFu >> shift);
    for (const char* at = digits; *at; ++at) {
        unsigned digit;
        if (*at >= '0' && *at <= '9')
            digit = unsigned(*at - '0');
        else if (*at >= 'A' && *at <= 'F')
            digit = unsigned(*at - 'A' + 10);
        else
            return -1;
        if (digit > maxDigit) return -1;
        if (v & topMask) return -1;
        v = (v << shift) | digit;
    }
    *value = v;
    return 0;
}

} // namespace

int ParseNumberLiteral(const char* text, uint32_t* cell) {
    if (!text || !text[0]) return -1;
    const char* at = text;
    bool negative = false;
    if (*at == '-') {
        negative = true;
        ++at;
    }
    bool prefixed = false;
    // Only a lower-case x makes a prefix; in "0X10" the X reaches the copy loop and is refused
    // there.
    if (at[0] == '0' && at[1] == 'x') {
        prefixed = true;
        at += 2;
    } else if (at[0] == '$') {
        prefixed = true;
        at += 1;
    }

    // The copy and its NUL share 256 bytes: at most 254 characters after sign and prefix.
    char rest[256];
    size_t n = 0;
    for (; *at; ++at) {
        if (n >= 254) return -1;
        char c = *at;
        if (c >= 'a' && c <= 'o')
            c = char(c - 'a' + 'A');
        else if (c >= 'p' && c <= 'z')
            return -1;
        if (c >= 'G' && c <= 'Z') {
            // O and H pass here at any place in an unprefixed token. A misplaced one, as in "1H2",
            // is refused later by the digit loops.
            if (prefixed || (c != 'O' && c != 'H')) return -1;
        } else if (c == ',') {
            c = '.';
        } else if (!((c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == '.')) {
            return -1;
        }
        rest[n++] = c;
    }
    rest[n] = 0;

    uint32_t value = 0;
    int kind;
    if (prefixed) {
        // An empty rest parses as 0, so "0x" and "$" alone are valid hex zeros.
        if (negative || ParseRadix(rest, 4, 15, &value) != 0) return -1;
        kind = NumberHex;
    } else {
        // A lone "-" leaves nothing to copy; last is then 0 and the token reads as decimal 0.
        char last = n ? rest[n - 1] : 0;
        switch (last) {
        case 'H':
            kind = NumberHex;
            break;
        case 'O':
            kind = NumberOctal;
            break;
        case 'B':
            kind = NumberBinary;
            break;
        case 'F':
            kind = NumberFloat;
            break;
        // These can only be hex digits, and a hex literal without a prefix must end in H.
        case 'A':
        case 'C':
        case 'E':
            return -1;
        default:
            kind = NumberDecimal;
            break;
        }
        // The suffix must go before the digits are read: "101B" becomes "101", which is 5. D marks
        // a decimal, the kind the default case has already set.
        if (last == 'H' || last == 'O' || last == 'B' || last == 'F' || last == 'D') rest[--n] = 0;
        if (kind != NumberDecimal && kind != NumberFloat && negative) return -1;
        if (kind == NumberHex) {
            if (ParseRadix(rest, 4, 15, &value) != 0) return -1;
        } else if (kind == NumberOctal) {
            if (ParseRadix(rest, 3, 7, &value) != 0) return -1;
        } else if (kind == NumberBinary) {
            if (ParseRadix(rest, 1, 1, &value) != 0) return -1;
        } else if (kind == NumberDecimal) {
            uint64_t v = 0;
            for (const char* d = rest; *d; ++d) {
                if (*d < '0' || *d > '9') return -1;
                v = v * 10 + uint64_t(*d - '0');
                // Checking after each digit keeps v below 2^32, so the next v * 10 + 9 cannot
                // overflow 64 bits.
                if (v > 0xFFFFFFFFu) return -1;
            }
            if (negative) {
                // A negative magnitude may reach 2^31. The value is stored in two's complement: 12
                // becomes 0xFFFFFFF4.
                if (v > 0x80000000u) return -1;
                value = uint32_t(0u - uint32_t(v));
            } else {
                value = uint32_t(v);
            }
        } else {
            // i gathers the whole part, f the fraction digits as an integer and s their power of
            // ten: "1.5" gives 1 + 5 / 10.
            long double i = 0, f = 0, s = 1;
            bool fraction = false;
            for (const char* d = rest; *d; ++d) {
                if (*d == '.') {
                    if (fraction) return -1;
                    fraction = true;
                } else if (*d >= '0' && *d <= '9') {
                    if (fraction) {
                        f = f * 10 + (*d - '0');
                        s = s * 10;
                    } else {
                        i = i * 10 + (*d - '0');
                    }
                } else {
                    return -1;
                }
            }
            long double v = i + f / s;
            // Negating after the sum keeps the sign of zero, so "-0F" yields 0x80000000.
            if (negative) v = -v;
            float single = float(v);
            memcpy(&value, &single, 4);
        }
    }
    if (cell) *cell = value;
    return kind;
}
