// Base services: random numbers, 8-bit strings, CRC-32 and resource ids, word scramble, zlib wrappers,
// decimal text.
#pragma once

#include <cstddef>
#include <cstdint>

// The 32-bit key of every named resource; NoId (-1) means none everywhere.
using ResourceId = uint32_t;
constexpr ResourceId NoId = 0xFFFFFFFFu;

extern uint32_t RandomSeed;
// RandomSeed := the low 32 bits of the performance counter.
void SeedRandom();
// An unsigned value in [0, n); 0 when n is 0.
uint32_t Random(uint32_t n);

// Bytes before the NUL; -1 for a null pointer.
int32_t StringLength(const char* text);
// 0 equal, 1 a sorts before b, 2 a sorts after b, -1 when either is null. Bytes compare unsigned, NUL
// included.
int CompareStrings(const char* a, const char* b);

// The standard reflected CRC-32 (zlib's crc32); 0 for no bytes.
uint32_t Crc32(const void* bytes, size_t count);
// The same result; the package layer's own entry point.
uint32_t PackageCrc32(const void* bytes, size_t count);
// The ResourceId of a name: the CRC-32 of its bytes with the NUL. NoId for a null or empty name.
ResourceId HashName(const char* name);

// The word scramble of stored records (RecordScrambleKey) and package items (PackageScrambleKey): whole
// little-endian words only; the trailing count mod 4 bytes stay as they are. In place; 0.
extern const uint32_t RecordScrambleKey[8];
extern const uint32_t PackageScrambleKey[8];
int ScrambleWords(void** slot, size_t count);
int UnscrambleWords(void** slot, size_t count);
int ScramblePackageWords(void* buffer, size_t count);
int UnscramblePackageWords(void* buffer, size_t count);

// Packs the slot's block into a new block of compressBound bytes, which replaces it; the packed size, or -1
// when zlib fails or no memory is left (the slot then keeps its block).
int64_t CompressBuffer(void** slot, size_t count);
// Unpacks the slot's packed block into a new zero-filled block of the unpacked size, which replaces it. 0, or
// -1 when zlib fails or the bytes do not unpack to exactly that size (the slot then keeps its block).
int UncompressBuffer(void** slot, size_t packedCount, size_t unpackedCount);

// The nearest whole number, halves away from zero, clamped to the 32-bit range; NaN gives 0. Every float the
// program turns into an integer goes through here: a plain conversion of NaN or of a value out of range is
// undefined.
int32_t RoundToInt(double value);

// Signed decimal text into a buffer of at least 12 bytes.
void FormatInteger(const int32_t* value, char* text);
