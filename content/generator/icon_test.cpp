// The icon: a picture of each size the desktop asks for, opaque at its heart and clear at its corners, and
// the window's copy whole.
#include "content/generator/generator.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

namespace {

// Borrows the bytes, so the string must outlive the read; Offset carries the position from one
// callback to the next.
struct PngReader {
    const std::string* Bytes;
    size_t Offset = 0;
};

// Cairo asks for the stream piece by piece; a request past the end fails outright, so a truncated
// picture shows up as a bad surface status in the test.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->Offset + length > reader->Bytes->size()) return CAIRO_STATUS_READ_ERROR;
    reader->Bytes->copy(reinterpret_cast<char*>(data), length, reader->Offset);
    reader->Offset += length;
    return CAIRO_STATUS_SUCCESS;
}

TEST(Icon, EverySizeIsDrawnForItselfAndTheWindowsCopyIsWhole) {
    std::vector<GeneratedFile> files;
    AddIconFiles(&files);
    // One file per size in the order of IconSizes, then the header last; the indexing below relies
    // on this count.
    ASSERT_EQ(files.size(), size_t(IconSizeCount + 1));
    for (int i = 0; i < IconSizeCount; ++i) {
        int size = IconSizes[i];
        ASSERT_EQ(files[i].Path, "quendril-" + std::to_string(size) + ".png");
        std::string bytes = files[i].Make();
        PngReader reader{&bytes};
        cairo_surface_t* picture = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << size;
        EXPECT_EQ(cairo_image_surface_get_width(picture), size);
        EXPECT_EQ(cairo_image_surface_get_height(picture), size);
        const unsigned char* data = cairo_image_surface_get_data(picture);
        int stride = cairo_image_surface_get_stride(picture);
        auto alpha = [&](int x, int y) {
            // The stride is in bytes, so the row is found before the cast to 32-bit pixels, whose
            // top byte is alpha.
            return reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> 24;
        };
        EXPECT_EQ(alpha(size / 2, size / 2), 255u) << size; // the stone
        EXPECT_EQ(alpha(0, 0), 0u) << size;                 // a round icon on any panel
        cairo_surface_destroy(picture);
    }
    ASSERT_EQ(files.back().Path, "window_icon.h");
    std::string header = files.back().Make();
    size_t words = 0;
    // Starting at the brace skips the "0xAARRGGBB" in the header's own comment, which would
    // otherwise make the count 4097 instead of 4096.
    for (size_t at = header.find("0x", header.find('{')); at != std::string::npos;
         at = header.find("0x", at + 1))
        ++words;
    EXPECT_EQ(words, 64u * 64u);
    EXPECT_NE(header.find("WindowIconSize = 64;"), std::string::npos);
}

} // namespace
