// Decoding ahead: a started decode is taken only by identical bytes, fails as a decode now would, and is
// held within the limit until taken or dropped. Kept decodes: identical bytes get a copy of the kept pixels.
#include "platform/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 1x1 24-bit BMP of one colour: every such file has the same length.
std::vector<uint8_t> OnePixelBmp(uint8_t r, uint8_t g, uint8_t b) {
    return {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24,
            0,   0,   0,  0, 0, 4, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, b, g, r, 0};
}

uint32_t DecodedRgb(const std::vector<uint8_t>& bytes) {
    ImagePixels pixels;
    if (DecodeImage(bytes.data(), bytes.size(), &pixels) != 0) return 0;
    uint32_t rgb = uint32_t(pixels.Rgba[0]) << 16 | uint32_t(pixels.Rgba[1]) << 8 | pixels.Rgba[2];
    FreeImagePixels(&pixels);
    return rgb;
}

TEST(ImageDecodes, AStartedDecodeIsTakenByIdenticalBytesOnly) {
    std::vector<uint8_t> a = OnePixelBmp(0x10, 0x20, 0x30), b = OnePixelBmp(0x40, 0x50, 0x60);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(StartImageDecode(a.data(), a.size()), 0);
    EXPECT_EQ(PendingImageDecodes(), 1u);
    // Bytes of the same length with other contents are decoded now and leave a's decode waiting.
    EXPECT_EQ(DecodedRgb(b), 0x405060u);
    EXPECT_EQ(PendingImageDecodes(), 1u);
    // A copy of a's bytes elsewhere takes it.
    std::vector<uint8_t> copy = a;
    EXPECT_EQ(DecodedRgb(copy), 0x102030u);
    EXPECT_EQ(PendingImageDecodes(), 0u);

    // A picture that cannot be decoded fails when taken as it fails now: -1 and the record zeroed.
    std::vector<uint8_t> cut(a.begin(), a.begin() + 20);
    ASSERT_EQ(StartImageDecode(cut.data(), cut.size()), 0);
    ImagePixels pixels;
    pixels.Width = 7;
    EXPECT_EQ(DecodeImage(cut.data(), cut.size(), &pixels), -1);
    EXPECT_EQ(pixels.Width, 0u);
    EXPECT_EQ(pixels.Rgba, nullptr);
    EXPECT_EQ(PendingImageDecodes(), 0u);
}

TEST(ImageDecodes, TheLimitHoldsAndTheDropFreesWhatWasNotTaken) {
    std::vector<uint8_t> a = OnePixelBmp(1, 2, 3);
    EXPECT_EQ(StartImageDecode(nullptr, 0), -1);
    EXPECT_EQ(StartImageDecode(a.data(), 0), -1);
    uint32_t limit = ImageDecodeLimit();
    ASSERT_GE(limit, 1u);
    ASSERT_LE(limit, 8u);
    // Decodes of identical bytes are taken one each.
    for (uint32_t i = 0; i < limit; ++i) ASSERT_EQ(StartImageDecode(a.data(), a.size()), 0);
    EXPECT_EQ(StartImageDecode(a.data(), a.size()), -1);
    EXPECT_EQ(DecodedRgb(a), 0x010203u);
    EXPECT_EQ(PendingImageDecodes(), limit - 1);
    EXPECT_EQ(DropImageDecodes(), limit - 1);
    EXPECT_EQ(PendingImageDecodes(), 0u);
    EXPECT_EQ(DecodedRgb(a), 0x010203u);
    EXPECT_EQ(DropImageDecodes(), 0u);
}

// Kept: identical bytes take a copy of the pixels kept, bytes of other contents are decoded, a picture that
// cannot be decoded still fails, and nothing kept starts a decode ahead.
TEST(ImageDecodes, KeptDecodesAreCopiedToIdenticalBytesOnly) {
    std::vector<uint8_t> a = OnePixelBmp(0x10, 0x20, 0x30), b = OnePixelBmp(0x40, 0x50, 0x60);
    KeepImageDecodes(1);
    EXPECT_EQ(DecodedRgb(a), 0x102030u);
    std::vector<uint8_t> copy = a;
    ImagePixels first, second;
    ASSERT_EQ(DecodeImage(copy.data(), copy.size(), &first), 0);
    ASSERT_EQ(DecodeImage(a.data(), a.size(), &second), 0);
    EXPECT_NE(first.Rgba, second.Rgba); // each its own, freed on its own
    EXPECT_EQ(memcmp(first.Rgba, second.Rgba, 4), 0);
    EXPECT_EQ(first.Width, 1u);
    EXPECT_EQ(first.HasAlpha, 0);
    FreeImagePixels(&first);
    FreeImagePixels(&second);
    EXPECT_EQ(DecodedRgb(b), 0x405060u);
    EXPECT_EQ(StartImageDecode(a.data(), a.size()), -1);
    EXPECT_EQ(PendingImageDecodes(), 0u);
    std::vector<uint8_t> cut(a.begin(), a.begin() + 20);
    ImagePixels pixels;
    EXPECT_EQ(DecodeImage(cut.data(), cut.size(), &pixels), -1);
    EXPECT_EQ(DecodeImage(cut.data(), cut.size(), &pixels), -1);
    // Off again, nothing is kept: a decode is started ahead as before.
    KeepImageDecodes(0);
    EXPECT_EQ(StartImageDecode(a.data(), a.size()), 0);
    EXPECT_EQ(DecodedRgb(a), 0x102030u);
    EXPECT_EQ(PendingImageDecodes(), 0u);
}

} // namespace
