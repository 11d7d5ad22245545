// The images built into the executable: the window icon (100, the game's icon as the content generator draws
// it), the normal cursor (101), the penalty cursor (102).
#include "frontend/shell/main_window.h"
#include "icons/window_icon.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The arrow, 12 x 19, hot spot at its tip (0, 0): 'X' outline, '.' fill.
const char* const Arrow[] = {
    "X           ", "XX          ", "X.X         ", "X..X        ", "X...X       ",
    "X....X      ", "X.....X     ", "X......X    ", "X.......X   ", "X........X  ",
    "X.........X ", "X......XXXXX", "X...X..X    ", "X..XX..X    ", "X.X  X..X   ",
    "XX   X..X   ", "X     X..X  ", "      X..X  ", "       XX   ",
};

std::vector<uint32_t> DrawArrow(int width, int height, uint32_t fill, bool cross) {
    std::vector<uint32_t> pixels(size_t(width) * height, 0);
    int rows = int(sizeof Arrow / sizeof *Arrow);
    for (int y = 0; y < rows && y < height; ++y)
        for (int x = 0; Arrow[y][x] && x < width; ++x) {
            char c = Arrow[y][x];
            if (c == 'X') pixels[size_t(y) * width + x] = 0xFF000000u;
            if (c == '.') pixels[size_t(y) * width + x] = fill;
        }
    if (cross) // a small red cross beside the tip: the click was a miss
        for (int i = 0; i < 9; ++i)
            for (int t = 0; t < 2; ++t) {
                int x0 = 16 + i + t, x1 = 24 - i + t, y = 16 + i;
                if (x0 < width && y < height) pixels[size_t(y) * width + x0] = 0xFFD01010u;
                if (x1 < width && y < height) pixels[size_t(y) * width + x1] = 0xFFD01010u;
            }
    return pixels;
}

} // namespace

Icon* LoadIconResource(int id) {
    if (id != 100) return nullptr;
    return CreateIconFromPixels(WindowIconPixels, WindowIconSize, WindowIconSize);
}

Cursor* LoadCursorResource(int id, int width, int height) {
    if ((id != 101 && id != 102) || width < 12 || height < 19) return nullptr;
    std::vector<uint32_t> pixels = DrawArrow(width, height, id == 101 ? 0xFFFFFFFFu : 0xFFFFD0D0u, id == 102);
    return CreateCursorFromPixels(pixels.data(), width, height, 0, 0);
}
