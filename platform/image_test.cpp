// Decoding ahead: a started decode is taken only by identical bytes, fails as a decode now would, and is
// held within the limit until taken or dropped.
#include "platform/image.h"

#include <gtest/gtest.h>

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

} // namespace
