// The Material record image: its 60 bytes, its Name block, and refusals of damaged images.
#include "engine/render/material.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Builds a sample Material, writes it to an image and checks the exact words, the round trip and
// the refusal of damaged copies. No registry or device is needed, because the image functions work
// on plain records.
Material Sample(const char* name) {
    Material m;
    InitMaterialTemplate(&m);
    m.Name = const_cast<char*>(name);
    m.Id = HashName(name);
    // The first and last user words are set, one with its top bit, so a shifted offset or a lost
    // bit shows.
    m.UserData[0] = 1;
    m.UserData[3] = 0x80000000u;
    m.Pass[0] = 0x12345678u;
    return m;
}

TEST(MaterialImage, IsSixtyBytesThenTheNamePaddedToFour) {
    Material m = Sample("M");
    ImageWriter w;
    ASSERT_EQ(WriteMaterialImage(&m, &w), 0);
    ASSERT_EQ(w.Length, 64u);
    auto word = [&](int i) {
        uint32_t v;
        memcpy(&v, w.Bytes + 4 * i, 4);
        return v;
    };
    EXPECT_EQ(word(0), 60u); // the Name block follows the record
    EXPECT_EQ(word(1), HashName("M"));
    EXPECT_EQ(word(2), 2u);
    EXPECT_EQ(word(3), 1u);
    // Word 6 is byte 24, the last user word; word 7 is byte 28, Pass0. Words 8 to 14 are the seven
    // unused passes.
    EXPECT_EQ(word(6), 0x80000000u);
    EXPECT_EQ(word(7), 0x12345678u);
    for (int i = 8; i < 15; ++i) EXPECT_EQ(word(i), NoId);
    EXPECT_EQ(std::vector<uint8_t>(w.Bytes + 60, w.Bytes + 64), (std::vector<uint8_t>{'M', 0, 0, 0}));
}

TEST(MaterialImage, ReadsBackAndWritesTheSameBytes) {
    Material m = Sample("a longer material name");
    ImageWriter first;
    ASSERT_EQ(WriteMaterialImage(&m, &first), 0);
    ImageReader r;
    InitImageReader(&r, first.Bytes, first.Length);
    Material back;
    ASSERT_EQ(ReadMaterialImage(&r, &back), 0);
    EXPECT_STREQ(back.Name, m.Name);
    ImageWriter second;
    // The name in back still points into the first image, so that writer must stay alive until
    // this is done.
    ASSERT_EQ(WriteMaterialImage(&back, &second), 0);
    ASSERT_EQ(second.Length, first.Length);
    EXPECT_EQ(memcmp(first.Bytes, second.Bytes, first.Length), 0);
}

TEST(MaterialImage, DamagedImagesAreRefused) {
    // Three letters and the NUL fill the four bytes from 60 to 63 without padding. Byte 63 is
    // therefore the terminator that the last two cases cut off or overwrite.
    Material m = Sample("Mat");
    ImageWriter w;
    ASSERT_EQ(WriteMaterialImage(&m, &w), 0);
    struct Case {
        const char* what;
        uint32_t length;
        int word0; // -1: as written
        int lastByte;
    };
    const Case cases[] = {
        {"shorter than the record", 56, -1, -1},  {"name offset 0", 64, 0, -1},
        {"name offset past the end", 64, 64, -1}, {"name offset not a multiple of 4", 64, 61, -1},
        {"name without its NUL", 63, -1, -1},     {"name NUL overwritten", 64, -1, 'x'},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        std::vector<uint8_t> bytes(w.Bytes, w.Bytes + w.Length);
        if (c.word0 >= 0) memcpy(bytes.data(), &c.word0, 4);
        if (c.lastByte >= 0) bytes[63] = uint8_t(c.lastByte);
        ImageReader r;
        InitImageReader(&r, bytes.data(), c.length);
        Material back;
        EXPECT_EQ(ReadMaterialImage(&r, &back), -1) << c.what;
    }
}

} // namespace
