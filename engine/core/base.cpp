// Base services: random numbers, strings, CRC-32, the word scramble, the zlib wrappers, decimal text.
#include "engine/core/base.h"

#include "engine/core/memory.h"
#include "engine/core/record_image.h"
#include "platform/system.h"

#include <cmath>
#include <cstring>
#include <zlib.h>

// Supplies small services that hardly depend on each other: random numbers, string and checksum
// helpers, an in-place word scramble, zlib packing and number conversion. RandomSeed is the only
// state that changes between calls; each Random call advances it, so the same seed repeats the
// same sequence. The zlib wrappers take a slot, the address of the owner's pointer, and swap its
// block only after success.
uint32_t RandomSeed = 0;

void SeedRandom() {
    int64_t counter = 0;
    QueryPerformanceCounter(&counter);
    RandomSeed = uint32_t(counter);
}

uint32_t Random(uint32_t n) {
    // Advances modulo 2^32 even when n is 0: from seed 0 it goes to 1, then to 0x08088406.
    RandomSeed = RandomSeed * 0x08088405u + 1u;
    // Takes the seed as a fraction of 2^32 and scales it by n, which keeps the result below n.
    // With n = 7 and seed 0x80000000 the product is 3.5 x 2^32, giving 3.
    return uint32_t((uint64_t(n) * RandomSeed) >> 32);
}

int32_t StringLength(const char* text) {
    if (!text) return -1;
    return int32_t(strlen(text));
}

int CompareStrings(const char* a, const char* b) {
    if (!a || !b) return -1;
    // Counting the NUL makes a prefix differ within the shorter length: "ab" against "abc"
    // compares 0 with 'c' and returns 1.
    size_t la = strlen(a) + 1, lb = strlen(b) + 1;
    size_t n = la < lb ? la : lb;
    for (size_t i = 0; i < n; ++i) {
        uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
        if (x != y) return x < y ? 1 : 2;
    }
    return 0;
}

namespace {
struct CrcTable {
    uint32_t Words[256];
    constexpr CrcTable() : Words() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Eight shifts, one for each bit, lowest first. Entry 128 shifts down to 1 in seven
            // steps, and the eighth makes it 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            Words[i] = c;
        }
    }
};
constexpr CrcTable Crc32Table;
// The package layer keeps its own copy of the same table.
constexpr CrcTable PackageCrc32Table;

uint32_t CrcOver(const CrcTable& table, const void* bytes, size_t count) {
    if (count == 0) return 0;
    auto* at = static_cast<const uint8_t*>(bytes);
    uint32_t reg = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) reg = (reg >> 8) ^ table.Words[(reg ^ at[i]) & 0xFF];
    return ~reg;
}
} // namespace

uint32_t Crc32(const void* bytes, size_t count) {
    return CrcOver(Crc32Table, bytes, count);
}
uint32_t PackageCrc32(const void* bytes, size_t count) {
    return CrcOver(PackageCrc32Table, bytes, count);
}

ResourceId HashName(const char* name) {
    if (!name || !name[0]) return NoId;
    return Crc32(name, strlen(name) + 1);
}

// Fixed for ever: every profiles.bin and package written by any build depends on these words.
const uint32_t RecordScrambleKey[8] = {0x5A3C96E1u, 0x0F1E2D3Cu, 0xC3A5E187u, 0x6B2F9D40u,
                                       0x91D7E3B5u, 0x2E84C6FAu, 0x7D19A05Bu, 0xE4B0538Cu};
const uint32_t PackageScrambleKey[8] = {0x3D8B1F62u, 0xA6C4E019u, 0x58F27B3Du, 0xC90D46A7u,
                                        0x17E5B28Fu, 0x8A3F6DC1u, 0xF26A0E54u, 0x4CB19378u};

namespace {
void Scramble(uint8_t* buffer, size_t count, const uint32_t* key) {
    if (!buffer) return;
    uint32_t previous = 0;
    for (size_t i = 0; i < count / 4; ++i) {
        // Each word is chained to the scrambled word before it. If the key words were 0, the words
        // 5, 7 would become 5, 2.
        uint32_t c = (LoadWordLE(buffer + 4 * i) ^ key[i % 8]) - previous;
        StoreWordLE(buffer + 4 * i, c);
        previous = c;
    }
}

void Unscramble(uint8_t* buffer, size_t count, const uint32_t* key) {
    if (!buffer) return;
    uint32_t previous = 0;
    for (size_t i = 0; i < count / 4; ++i) {
        uint32_t c = LoadWordLE(buffer + 4 * i);
        // Adds the previous scrambled word, so c has to be read before its place is overwritten:
        // 5, 2 gives back 5, 5 + 2 = 7.
        StoreWordLE(buffer + 4 * i, (previous + c) ^ key[i % 8]);
        previous = c;
    }
}
} // namespace

int ScrambleWords(void** slot, size_t count) {
    if (slot) Scramble(static_cast<uint8_t*>(*slot), count, RecordScrambleKey);
    return 0;
}
int UnscrambleWords(void** slot, size_t count) {
    if (slot) Unscramble(static_cast<uint8_t*>(*slot), count, RecordScrambleKey);
    return 0;
}
int ScramblePackageWords(void* buffer, size_t count) {
    Scramble(static_cast<uint8_t*>(buffer), count, PackageScrambleKey);
    return 0;
}
int UnscramblePackageWords(void* buffer, size_t count) {
    Unscramble(static_cast<uint8_t*>(buffer), count, PackageScrambleKey);
    return 0;
}

int64_t CompressBuffer(void** slot, size_t count) {
    if (!slot || (count > 0 && !*slot)) return -1;
    uLong bound = compressBound(uLong(count));
    // Must start null, since MemAlloc grows the block a slot already holds.
    void* packed = nullptr;
    if (!MemAlloc(&packed, bound)) return -1;
    uLongf packedLength = bound;
    if (compress(static_cast<Bytef*>(packed), &packedLength, static_cast<const Bytef*>(*slot),
                 uLong(count)) != Z_OK) {
        MemFree(&packed);
        return -1;
    }
    MemFree(slot);
    *slot = packed;
    // The block keeps its compressBound size; only this many bytes of it are packed data.
    return int64_t(packedLength);
}

int UncompressBuffer(void** slot, size_t packedCount, size_t unpackedCount) {
    if (!slot || (packedCount > 0 && !*slot)) return -1;
    void* unpacked = nullptr;
    // One byte more than asked for, so an image that unpacks to more than its stated size is caught.
    if (!MemAlloc(&unpacked, unpackedCount + 1)) return -1;
    uLongf length = uLongf(unpackedCount + 1);
    int status = uncompress(static_cast<Bytef*>(unpacked), &length, static_cast<const Bytef*>(*slot),
                            uLong(packedCount));
    // Too short an image still ends in Z_OK, so the length has to be compared as well.
    if (status != Z_OK || length != unpackedCount) {
        MemFree(&unpacked);
        return -1;
    }
    MemFree(slot);
    *slot = unpacked;
    return 0;
}

int32_t RoundToInt(double value) {
    // Only NaN differs from itself. It has to go first, because it would pass both range checks
    // below and reach the cast.
    if (value != value) return 0;
    double rounded = std::round(value);
    if (rounded >= 2147483647.0) return 2147483647;
    if (rounded <= -2147483648.0) return -2147483647 - 1;
    return int32_t(rounded);
}

void FormatInteger(const int32_t* value, char* text) {
    // Negating as unsigned avoids signed overflow: INT32_MIN gives 2147483648.
    uint32_t magnitude = *value < 0 ? 0u - uint32_t(*value) : uint32_t(*value);
    char digits[12];
    int n = 0;
    // Runs at least once, so 0 yields a digit. Digits come out lowest first and are copied
    // backwards: 120 is held as 0, 2, 1.
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (*value < 0) *text++ = '-';
    while (n) *text++ = digits[--n];
    *text = 0;
}
