// Solves a name for an id: a CRC is affine over GF(2) in the message bits, so the bits of a suffix of letters
// can be chosen by Gaussian elimination to give any id.
#include "tools/name_solve.h"

#include <vector>

namespace {

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Each suffix letter is one of "hijklmno" (0x68 with its low three bits free), so every letter carries three
// bits of freedom and any choice stays readable.
constexpr char SuffixBase = 'h';
constexpr int BitsPerLetter = 3;

// A name prefix + suffix with the id, or "" when no suffix of this length reaches it.
std::string Solve(uint32_t id, const std::string& prefix, int letters) {
    std::string base = prefix + std::string(size_t(letters), SuffixBase);
    uint32_t baseId = NameId(base);
    struct Column {
        uint32_t Effect; // how flipping this bit changes the id
        uint64_t Bits;   // which free bits make it up
    };
    std::vector<Column> columns;
    int freeBits = letters * BitsPerLetter;
    for (int j = 0; j < freeBits; ++j) {
        std::string flipped = base;
        flipped[prefix.size() + size_t(j / BitsPerLetter)] ^= char(1 << (j % BitsPerLetter));
        columns.push_back({NameId(flipped) ^ baseId, uint64_t(1) << j});
    }
    // Gaussian elimination: one pivot column per bit of the id.
    uint32_t want = id ^ baseId;
    uint64_t chosen = 0;
    std::vector<Column> pivots(32, Column{0, 0});
    for (Column c : columns) {
        for (int b = 31; b >= 0 && c.Effect; --b) {
            if (!(c.Effect >> b & 1)) continue;
            if (!pivots[size_t(b)].Effect) {
                pivots[size_t(b)] = c;
                break;
            }
            c.Effect ^= pivots[size_t(b)].Effect;
            c.Bits ^= pivots[size_t(b)].Bits;
        }
    }
    for (int b = 31; b >= 0; --b) {
        if (!(want >> b & 1)) continue;
        if (!pivots[size_t(b)].Effect) return "";
        want ^= pivots[size_t(b)].Effect;
        chosen ^= pivots[size_t(b)].Bits;
    }
    std::string name = base;
    for (int j = 0; j < freeBits; ++j)
        if (chosen >> j & 1)
            name[prefix.size() + size_t(j / BitsPerLetter)] ^= char(1 << (j % BitsPerLetter));
    return NameId(name) == id ? name : "";
}

} // namespace

uint32_t NameId(const std::string& name) {
    return Crc32(name + std::string(1, '\0'));
}

std::string SolveName(uint32_t id, const std::string& prefix) {
    for (int letters = 11; letters <= 16; ++letters) {
        std::string name = Solve(id, prefix, letters);
        if (!name.empty()) return name;
    }
    return "";
}
