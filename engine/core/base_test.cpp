// Base services: ids, random numbers, strings, the scramble, the zlib wrappers, decimal text, matrices.
#include "engine/core/base.h"
#include "engine/core/matrix.h"
#include "engine/core/memory.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>
#include <zlib.h>

// Checks the base services against fixed values, zlib's own checksum and round trips, with
// emphasis on edges: null and empty input, trailing bytes, extreme integers, NaN. The tests stand
// alone, but two kinds of global state matter: the random test sets RandomSeed first, and the
// memory tests compare LiveBlockCount with its value at their start.
TEST(HashName, IdIncludesTheNul) {
    EXPECT_EQ(HashName("abc"), 0xA75D6850u);
    EXPECT_EQ(HashName(""), NoId);
    EXPECT_EQ(HashName(nullptr), NoId);
    EXPECT_EQ(Crc32("x", 0), 0u);
}

TEST(Crc32, MatchesZlib) {
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
    // zlib's checksum is the independent reference, so a wrong table entry or a wrong start or end
    // value would show here.
    uint32_t expected = uint32_t(crc32(0, bytes.data(), uInt(bytes.size())));
    EXPECT_EQ(Crc32(bytes.data(), bytes.size()), expected);
    EXPECT_EQ(PackageCrc32(bytes.data(), bytes.size()), expected);
}

TEST(Random, SequenceFromSeedZero) {
    RandomSeed = 0;
    // A range of 0 still moves the seed, so the next expected values count this call.
    EXPECT_EQ(Random(0), 0u);
    EXPECT_EQ(RandomSeed, 1u);
    EXPECT_EQ(Random(1), 0u);
    EXPECT_EQ(RandomSeed, 0x08088406u);
    // high word of n x seed
    uint32_t seed = RandomSeed * 0x08088405u + 1u;
    EXPECT_EQ(Random(1000), uint32_t((uint64_t(1000) * seed) >> 32));
    for (int i = 0; i < 1000; ++i) EXPECT_LT(Random(7), 7u);
}

TEST(CompareStrings, OrderIncludesTheNul) {
    // The "\x80" rows need unsigned bytes: 0x80 sorts after 'a' (0x61), while as a signed char it
    // would be negative and sort before it.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"ab", "abc", 1}, {"abc", "ab", 2}, {"", "", 0},        {"abc", "abc", 0},  {"\x80", "a", 2},
        {"a", "\x80", 1}, {"b", "abc", 2},  {nullptr, "a", -1}, {"a", nullptr, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareStrings(c.a, c.b), c.expected) << (c.a ? c.a : "null");
    EXPECT_EQ(StringLength(nullptr), -1);
    EXPECT_EQ(StringLength("four"), 4);
}

TEST(Scramble, RoundTripsAndLeavesTrailingBytes) {
    // 3 holds no whole word, 7 and 33 leave a tail, and 100 bytes are 25 words, enough to run
    // through the eight-word key three times.
    for (size_t size : {0, 3, 4, 7, 8, 33, 100}) {
        std::vector<uint8_t> original(size);
        for (size_t i = 0; i < size; ++i) original[i] = uint8_t(i * 31 + 1);
        std::vector<uint8_t> buffer = original;
        void* slot = buffer.data();
        ScrambleWords(&slot, size);
        // size / 4 * 4 is the first byte past the whole words: 4 for a size of 7.
        for (size_t i = size / 4 * 4; i < size; ++i) EXPECT_EQ(buffer[i], original[i]) << size;
        if (size >= 4) {
            EXPECT_NE(buffer, original) << size;
        }
        UnscrambleWords(&slot, size);
        EXPECT_EQ(buffer, original) << size;

        ScramblePackageWords(buffer.data(), size);
        // Kept from the same input as the record scramble below, so a difference can only come
        // from the keys.
        std::vector<uint8_t> package = buffer;
        UnscramblePackageWords(buffer.data(), size);
        EXPECT_EQ(buffer, original) << size;
        // The two keys differ.
        if (size >= 4) {
            std::vector<uint8_t> record = original;
            slot = record.data();
            ScrambleWords(&slot, size);
            EXPECT_NE(record, package) << size;
        }
    }
    EXPECT_NE(memcmp(RecordScrambleKey, PackageScrambleKey, sizeof RecordScrambleKey), 0);
}

TEST(Scramble, FirstWordsFollowTheChain) {
    // Two little-endian words, 1 and 2. The first has no predecessor and is only XORed with its
    // key word; the second also has the first result subtracted.
    uint8_t bytes[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    ScramblePackageWords(bytes, 8);
    uint32_t c0 = 1u ^ PackageScrambleKey[0];
    uint32_t c1 = (2u ^ PackageScrambleKey[1]) - c0;
    uint32_t got0, got1;
    memcpy(&got0, bytes, 4);
    memcpy(&got1, bytes + 4, 4);
    EXPECT_EQ(got0, c0);
    EXPECT_EQ(got1, c1);
}

TEST(Memory, SlotsGrowZeroedAndCount) {
    uint32_t before = LiveBlockCount;
    uint8_t* block = nullptr;
    ASSERT_NE(MemAlloc(&block, 8), nullptr);
    EXPECT_EQ(LiveBlockCount, before + 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0);
    memset(block, 0xAB, 8);
    // The slot still holds a block, so this grows it: the live count stays, the first 8 bytes are
    // kept and the new 8 are zero.
    ASSERT_NE(MemAlloc(&block, 16), nullptr);
    EXPECT_EQ(LiveBlockCount, before + 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0xAB);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(block[i], 0);
    EXPECT_EQ(MemFree(&block), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(LiveBlockCount, before);
    // Freeing an empty slot succeeds and must not lower the count a second time.
    EXPECT_EQ(MemFree(&block), 0);
    EXPECT_EQ(LiveBlockCount, before);
}

TEST(Compression, RoundTripAndRefusals) {
    uint32_t before = LiveBlockCount;
    const char text[] = "the package directory is scrambled before it is written, again and again and again";
    void* slot = nullptr;
    MemAlloc(&slot, sizeof text);
    memcpy(slot, text, sizeof text);
    int64_t packed = CompressBuffer(&slot, sizeof text);
    ASSERT_GT(packed, 0);
    // Asking for the wrong unpacked size is refused and the slot keeps its packed block.
    void* kept = slot;
    // Both wrong sizes leave zlib enough room, since the buffer has one spare byte. It is the
    // comparison of lengths that refuses them, once for a byte too many and once for a byte too
    // few.
    EXPECT_EQ(UncompressBuffer(&slot, size_t(packed), sizeof text - 1), -1);
    EXPECT_EQ(UncompressBuffer(&slot, size_t(packed), sizeof text + 1), -1);
    EXPECT_EQ(slot, kept);
    ASSERT_EQ(UncompressBuffer(&slot, size_t(packed), sizeof text), 0);
    EXPECT_STREQ(static_cast<char*>(slot), text);
    // Bytes that are not a zlib stream are refused.
    memset(slot, 0x5A, 16);
    // The low four bits of a zlib stream's first byte name the method, 8 for deflate; 0x5A has 10
    // there, so the header is rejected.
    EXPECT_EQ(UncompressBuffer(&slot, 16, 100), -1);
    MemFree(&slot);
    // The failed calls must have freed their own buffers too, or the count would end higher.
    EXPECT_EQ(LiveBlockCount, before);
}

TEST(FormatInteger, Extremes) {
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {-1, "-1"}, {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"}, {1000, "1000"}};
    for (const Case& c : cases) {
        // The longest result, "-2147483648", takes 11 characters and the NUL, which fills this
        // exactly.
        char text[12];
        FormatInteger(&c.value, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(RoundToInt, NearestClampedAndNaNIsZero) {
    // Halves go away from zero on both sides. The rows around 2147483647 and -2147483648 test the
    // limits themselves, where a plain cast would be undefined.
    struct Case {
        double value;
        int32_t rounded;
    } cases[] = {{0.0, 0},
                 {0.49, 0},
                 {0.5, 1},
                 {-0.5, -1},
                 {-1.6, -2},
                 {11.9, 12},
                 {2147483646.6, 2147483647},
                 {2147483647.6, INT32_MAX},
                 {1e300, INT32_MAX},
                 {HUGE_VAL, INT32_MAX},
                 {-2147483648.4, INT32_MIN},
                 {-1e300, INT32_MIN},
                 {-HUGE_VAL, INT32_MIN},
                 {std::nan(""), 0},
                 {-std::nan(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.value), c.rounded) << c.value;
    // A float NaN stays NaN when widened to the double parameter.
    EXPECT_EQ(RoundToInt(std::nanf("")), 0);
}

TEST(ComposeMatrix, ScaleThenRotateThenMove) {
    Transformation t{2, 3, 1, 0, 0, float(M_PI / 2), 10, 20, 0};
    Matrix4 m;
    ComposeMatrix(&t, &m);
    // (1, 1) scales to (2, 3), turns a quarter about Z to (-3, 2), moves to (7, 22).
    Vector3 p{1, 1, 0}, out;
    TransformCoord(&out, &p, &m);
    // Compared with a tolerance, as a quarter turn in float is not exact.
    EXPECT_NEAR(out.x, 7, 1e-5);
    EXPECT_NEAR(out.y, 22, 1e-5);
    Matrix4 inverse;
    ASSERT_NE(MatrixInverse(&inverse, nullptr, &m), nullptr);
    Vector3 back;
    TransformCoord(&back, &out, &inverse);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
    Matrix4 singular;
    // Scaling x by 0 loses that coordinate and makes the determinant 0, so there is no inverse and
    // null is returned.
    MatrixScaling(&singular, 0, 1, 1);
    EXPECT_EQ(MatrixInverse(&inverse, nullptr, &singular), nullptr);
}
