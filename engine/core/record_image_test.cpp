// Record images: the writer's layout of records and padded blocks, and the reader's refusals.
#include "engine/core/record_image.h"

#include "engine/core/memory.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Copies only up to Length, so spare capacity does not enter the comparison.
std::vector<uint8_t> Bytes(const ImageWriter& w) {
    return std::vector<uint8_t>(w.Bytes, w.Bytes + w.Length);
}

TEST(RecordImageWriter, LaysOutRecordThenBlocksPaddedToFourWithOffsetsPatched) {
    // Taken before the inner scope and compared after it, when the writer's destructor has run, so
    // a block left allocated would show as a difference.
    uint32_t blocks = LiveBlockCount;
    {
        ImageWriter w;
        ASSERT_EQ(InitImageWriter(&w, 10), 0); // rounded up to 12
        PutImageU32(&w, 4, 0x11223344u);
        PutImageU16(&w, 8, 0xBEEF);
        // The first block follows the 12-byte record. Each later offset adds the padded size
        // before it: 12 + 8 = 20, then 20 + 8 = 28, for 36 bytes in total.
        EXPECT_EQ(AppendImageCStr(&w, 0, "abcd"), 12); // 5 bytes -> 8
        const uint8_t five[5] = {1, 2, 3, 4, 5};
        EXPECT_EQ(AppendImageBlock(&w, 8, five, 5), 20); // overwrites the u16 with the offset
        EXPECT_EQ(AppendImageU16Str(&w, 4, u"hi"), 28);  // 3 units -> 8 bytes
        EXPECT_FALSE(w.Failed);
        // The values put at 4 and 8 no longer appear, because the appends reused those words for
        // the offsets 28 and 20.
        std::vector<uint8_t> expected = {12,  0,   0,   0,   28, 0, 0, 0, 20, 0, 0, 0, // the record
                                         'a', 'b', 'c', 'd', 0,  0, 0, 0,              // "abcd"
                                         1,   2,   3,   4,   5,  0, 0, 0,              // five bytes
                                         'h', 0,   'i', 0,   0,  0, 0, 0};             // u"hi"
        EXPECT_EQ(Bytes(w), expected);
    }
    EXPECT_EQ(LiveBlockCount, blocks);
}

TEST(RecordImageWriter, EmptyBlocksTakeNoRoomAndDoublesKeepTheirBits) {
    ImageWriter w;
    ASSERT_EQ(InitImageWriter(&w, 16), 0);
    // Filling the word with ones first means that the 0 read back below must have been written by
    // the empty appends, not left from the zeroed record.
    PutImageU32(&w, 0, 0xFFFFFFFFu);
    EXPECT_EQ(AppendImageBlock(&w, 0, "x", 0), 0);
    EXPECT_EQ(ReserveImageBlock(&w, 0, 0), 0);
    // The double covers bytes 4 to 11 and the float 12 to 15, which fills the record exactly
    // without touching the pointer word.
    PutImageF64(&w, 4, -2.5); // an unaligned double, as in the Sound image
    PutImageF32(&w, 12, 1.5f);
    ASSERT_FALSE(w.Failed);
    EXPECT_EQ(w.Length, 16u);
    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    EXPECT_EQ(ImageU32(&r, 0), 0u);
    EXPECT_EQ(ImageF64(&r, 4), -2.5);
    EXPECT_EQ(ImageF32(&r, 12), 1.5f);
    EXPECT_FALSE(r.Failed);
}

TEST(RecordImageWriter, OutOfImageWritesFailAndStayFailed) {
    ImageWriter w;
    ASSERT_EQ(InitImageWriter(&w, 8), 0);
    // Bytes 6 to 9 would cross the end of the 8-byte record.
    PutImageU32(&w, 6, 1);
    EXPECT_TRUE(w.Failed);
    // Offset 0 is valid and the string is small, so the -1 can come only from the earlier failure.
    EXPECT_EQ(AppendImageCStr(&w, 0, "a"), -1);
    ImageWriter big;
    ASSERT_EQ(InitImageWriter(&big, 4), 0);
    // 2^33 bytes is above MaxImageLength, so the block is refused before any allocation is tried.
    EXPECT_EQ(ReserveImageBlock(&big, 0, uint64_t(1) << 33), -1);
    EXPECT_TRUE(big.Failed);
}

TEST(RecordImageReader, RefusesWhatLiesOutsideTheImage) {
    // 24 bytes: a record of 8, then "ab" padded, then u"z" padded, then 8 bytes without any NUL.
    uint8_t image[24] = {8,   0, 0, 0, 12,  0,   0,   0,   'a', 'b', 0,   0,
                         'z', 0, 0, 0, 'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q'};
    // A case is judged by the Failed flag alone; the int from read merely gives the lambdas one
    // common signature.
    struct Case {
        const char* what;
        int (*read)(ImageReader*);
        bool fails;
    };
    // Cases come in pairs around each limit: a u32 at 20 ends exactly at 24 and passes, while at
    // 21 it needs byte 24 and fails. The field string "ab" needs 3 bytes with its NUL, so a field
    // of 2 is refused. The wrapping cases catch checks made by addition: 16 plus UINT64_MAX - 8
    // wraps to 7, which would seem to lie inside the image, and 2^62 entries of 8 bytes wrap to a
    // size of 0.
    const Case cases[] = {
        {"u32 at the end", [](ImageReader* r) { return int(ImageU32(r, 20)); }, false},
        {"u32 across the end", [](ImageReader* r) { return int(ImageU32(r, 21)); }, true},
        {"u16 past the end", [](ImageReader* r) { return int(ImageU16(r, 24)); }, true},
        {"f64 across the end", [](ImageReader* r) { return int(ImageF64(r, 20)); }, true},
        {"u32 at a huge offset", [](ImageReader* r) { return int(ImageU32(r, UINT64_MAX - 1)); }, true},
        {"cstr", [](ImageReader* r) { return ImageCStr(r, 8) ? 0 : 1; }, false},
        {"cstr at 0 is none", [](ImageReader* r) { return ImageCStr(r, 0) ? 1 : 0; }, false},
        {"cstr without NUL", [](ImageReader* r) { return ImageCStr(r, 16) ? 0 : 1; }, true},
        {"cstr past the end", [](ImageReader* r) { return ImageCStr(r, 25) ? 0 : 1; }, true},
        {"cstr at the end", [](ImageReader* r) { return ImageCStr(r, 24) ? 0 : 1; }, true},
        {"field cstr in its field", [](ImageReader* r) { return ImageFieldCStr(r, 8, 3) ? 0 : 1; }, false},
        {"field cstr longer than field", [](ImageReader* r) { return ImageFieldCStr(r, 8, 2) ? 0 : 1; },
         true},
        {"u16str", [](ImageReader* r) { return ImageU16Str(r, 12) ? 0 : 1; }, false},
        {"u16str at an odd offset", [](ImageReader* r) { return ImageU16Str(r, 13) ? 0 : 1; }, true},
        {"u16str without NUL", [](ImageReader* r) { return ImageU16Str(r, 16) ? 0 : 1; }, true},
        {"block to the end", [](ImageReader* r) { return ImageBlock(r, 16, 8) ? 0 : 1; }, false},
        {"block past the end", [](ImageReader* r) { return ImageBlock(r, 16, 9) ? 0 : 1; }, true},
        {"block at 0 is none", [](ImageReader* r) { return ImageBlock(r, 0, 100) ? 1 : 0; }, false},
        {"block not at a multiple of 4", [](ImageReader* r) { return ImageBlock(r, 10, 1) ? 0 : 1; }, true},
        {"block with a wrapping size",
         [](ImageReader* r) { return ImageBlock(r, 16, UINT64_MAX - 8) ? 0 : 1; }, true},
        {"array whose product overflows",
         [](ImageReader* r) { return ImageArray(r, 16, uint64_t(1) << 62, 8) ? 0 : 1; }, true},
        {"array of 2 x 4", [](ImageReader* r) { return ImageArray(r, 16, 2, 4) ? 0 : 1; }, false},
        {"record larger than the image", [](ImageReader* r) { return ImageHas(r, 25) ? 0 : 1; }, true},
    };
    for (const Case& c : cases) {
        // Each case needs a new reader, since Failed is never cleared by a getter and one refusal
        // would carry into the cases after it.
        ImageReader r;
        InitImageReader(&r, image, sizeof image);
        c.read(&r);
        EXPECT_EQ(r.Failed, c.fails) << c.what;
    }
}

TEST(RecordImageReader, ReadsBackWhatTheWriterWrote) {
    ImageWriter w;
    // The record is just two pointer words. "name" takes 5 bytes padded to 8 at offset 8, and the
    // text's 5 units take 10 bytes padded to 12 at offset 16.
    ASSERT_EQ(InitImageWriter(&w, 8), 0);
    AppendImageCStr(&w, 0, "name");
    AppendImageU16Str(&w, 4, u"t\u00e9xt");
    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    EXPECT_STREQ(ImageCStr(&r, ImageU32(&r, 0)), "name");
    const char16_t* text = ImageU16Str(&r, ImageU32(&r, 4));
    // Stops the test here on null, because building a std::u16string from a null pointer is
    // undefined.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"t\u00e9xt");
    // The flag is sticky, so this one check covers all the reads above.
    EXPECT_FALSE(r.Failed);
}

} // namespace
