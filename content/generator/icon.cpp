// The game's icon: a light-stone of the board, glowing, drawn anew at every size the desktop asks for so
// that each is sharp, and the window's copy as pixels for the program to carry.
#include "content/generator/generator.h"
#include "content/generator/paint.h"

#include <cairo.h>

#include <cstdio>
#include <string>

namespace {

// The red brilliant, the first light-stone the story gives back, over the lantern's warm glow; below 32 px
// the glow would only blur the stone's edge, which then fills the square.
void PaintIcon(cairo_t* cr, int size) {
    double c = size / 2.0;
    bool small = size < 32;
    if (!small) PaintGlow(cr, c, c, c, Hex(Palette::LanternGlow, 1.0));
    PaintStone(cr, BoardStones[5], c, c - size * 0.02, size * (small ? 0.47 : 0.34));
}

// The picture's pixels as 0xAARRGGBB words, not premultiplied, top row first.
std::string PixelArray(int size) {
    cairo_surface_t* surface = NewPicture(size, size);
    cairo_t* cr = cairo_create(surface);
    PaintIcon(cr, size);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::string text = "// The window's icon, " + std::to_string(size) + " x " + std::to_string(size) +
                       " pixels 0xAARRGGBB, top row first, drawn by the content generator.\n#pragma once\n\n"
                       "#include <cstdint>\n\ninline constexpr int WindowIconSize = " +
                       std::to_string(size) + ";\ninline constexpr uint32_t WindowIconPixels[] = {\n";
    for (int y = 0; y < size; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < size; ++x) {
            uint32_t p = row[x], a = p >> 24;
            auto straight = [&](int shift) { return a ? (((p >> shift) & 0xFF) * 255 + a / 2) / a : 0u; };
            uint32_t word = (a << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0);
            char hex[16];
            snprintf(hex, sizeof hex, "0x%08X,", word);
            text += (x % 8 == 0 ? "    " : " ") + std::string(hex) + (x % 8 == 7 ? "\n" : "");
        }
    }
    cairo_surface_destroy(surface);
    return text + "};\n";
}

} // namespace

const int IconSizes[IconSizeCount] = {16, 32, 48, 64, 128, 256};

void AddIconFiles(std::vector<GeneratedFile>* files) {
    for (int size : IconSizes)
        files->push_back({"quendril-" + std::to_string(size) + ".png", [size] {
                              return PaintedPng(size, size,
                                                [size](cairo_t* cr, int, int) { PaintIcon(cr, size); });
                          }});
    files->push_back({"window_icon.h", [] { return PixelArray(64); }});
}
