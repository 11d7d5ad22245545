// Reads a pixel of the 32-bit BMP files the program writes of a frame (QUENDRIL_SCREENSHOT, CaptureFramePath).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// The pixel 0xRRGGBB at (x, y), rows from the top as the program writes them; 0xDEADBEEF outside the file.
inline uint32_t BmpPixel(const std::string& bmp, int x, int y) {
    if (bmp.size() < 54) return 0xDEADBEEF;
    int32_t width = 0;
    memcpy(&width, bmp.data() + 18, 4);
    size_t at = 54 + 4 * (size_t(y) * size_t(width) + size_t(x));
    if (at + 4 > bmp.size()) return 0xDEADBEEF;
    auto byte = [&](size_t i) { return uint32_t(uint8_t(bmp[at + i])); };
    return byte(2) << 16 | byte(1) << 8 | byte(0);
}
