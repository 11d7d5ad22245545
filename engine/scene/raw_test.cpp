// Raw blobs: the record image with its padded bytes, and counts that do not fit their item.
#include "engine/scene/raw.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks the raw record image byte by byte through WriteRawImage and ReadRawImage, with no
// registry or package involved. Word picks a 32-bit field out of the written image by its offset,
// and the second test overwrites such fields in place to make images the reader must refuse.
uint32_t Word(const ImageWriter& w, uint32_t offset) {
    uint32_t v;
    memcpy(&v, w.Bytes + offset, 4);
    return v;
}

TEST(RawImage, FiveBytesArePaddedToEightAndNoBytesTakeNoRoom) {
    uint8_t five[5] = {1, 2, 3, 4, 5};
    Raw raw;
    InitRawTemplate(&raw);
    raw.Name = const_cast<char*>("blob");
    raw.UserData = 77;
    raw.ByteCount = 5;
    raw.Bytes = five;
    ImageWriter w;
    ASSERT_EQ(WriteRawImage(&raw, &w), 0);
    // The fixed part is 24 bytes, "blob" with its terminator pads to 8, and the five bytes pad to
    // 8.
    ASSERT_EQ(w.Length, 24u + 8 + 8);
    EXPECT_EQ(Word(w, 0), 24u);
    EXPECT_EQ(Word(w, 12), 77u);
    EXPECT_EQ(Word(w, 16), 5u);
    EXPECT_EQ(Word(w, 20), 32u);
    EXPECT_EQ(std::vector<uint8_t>(w.Bytes + 32, w.Bytes + 40),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));

    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Raw back;
    ASSERT_EQ(ReadRawImage(&r, &back), 0);
    EXPECT_EQ(back.ByteCount, 5u);
    EXPECT_EQ(memcmp(back.Bytes, five, 5), 0);

    raw.ByteCount = 0;
    raw.Bytes = nullptr;
    ASSERT_EQ(WriteRawImage(&raw, &w), 0);
    EXPECT_EQ(w.Length, 32u);
    EXPECT_EQ(Word(w, 20), 0u);
}

TEST(RawImage, ACountLargerThanTheItemIsRefused) {
    uint8_t five[5] = {1, 2, 3, 4, 5};
    Raw raw;
    InitRawTemplate(&raw);
    raw.Name = const_cast<char*>("blob");
    raw.ByteCount = 5;
    raw.Bytes = five;
    ImageWriter w;
    ASSERT_EQ(WriteRawImage(&raw, &w), 0);
    // Eight padded bytes follow offset 32, so 9 runs one past the end; 0xFFFFFFFF added to 32
    // would wrap to 31 in 32 bits and seem to fit.
    for (uint32_t count : {9u, 0xFFFFFFFFu}) {
        memcpy(w.Bytes + 16, &count, 4);
        ImageReader r;
        InitImageReader(&r, w.Bytes, w.Length);
        Raw back;
        EXPECT_EQ(ReadRawImage(&r, &back), -1) << count;
    }
    // A count of 3 would fit the stored bytes, so the zero offset alone has to make the read fail.
    uint32_t count = 3, none = 0;
    memcpy(w.Bytes + 16, &count, 4);
    memcpy(w.Bytes + 20, &none, 4); // bytes claimed, none stored
    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Raw back;
    EXPECT_EQ(ReadRawImage(&r, &back), -1);
}

} // namespace
