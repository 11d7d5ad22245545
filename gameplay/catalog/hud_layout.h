// Where the story board's HUD stands, for the content that draws it and the game that aims at it: the tool
// bar's buttons and the jars, which the HUD's pictures place and the tips and the flights of collected and
// destroyed stones point at.
#pragma once

#include "gameplay/board/tools_area.h"

// The centre of each tool's button across the tool bar, by the tool's index (ToolHammer to ToolSwap), in the
// game root's coordinates: left to right the hammer, swap, bomb, fire, bolt, shuffle and colour, 93.5 apart.
inline constexpr float ToolButtonX[ToolCount] = {-251, 123, -64, 310, 216.5f, 29.5f, -157.5f};

// The right column, whose shelf holds the seven jars, one above the other at its middle.
inline constexpr float HudRightColumnX = 447;

// The jars, by jar (green, magenta, cyan, red, gray, yellow, blue): each is drawn at JarScale of its own
// size, so that all seven stand in the column, and the HUD's fill arithmetic is in those units.
inline constexpr float JarScale = 0.86f, FirstJarTop = -276, JarGap = 4;
inline constexpr int JarHeights[7] = {49, 49, 55, 55, 55, 55, 61};
// The board stone (BoardStones order BLUE, CYAN, GRAY, GREEN, MAGENTA, RED, YELLOW) each jar collects.
inline constexpr int JarStone[7] = {3, 4, 1, 5, 2, 6, 0};
// The jars on the shelf, top to bottom: yellow, cyan, red, gray, magenta, blue, green. The jars' tip at
// step 9 points at the second, fourth and sixth.
inline constexpr int ShelfOrder[7] = {5, 2, 3, 4, 1, 6, 0};

// A jar's glass reaches this far above its fill's middle (lid included) and below it (ledge included).
constexpr float JarAbove(int jar) {
    return (0.625f * float(JarHeights[jar]) + 14) * JarScale;
}
constexpr float JarBelow(int jar) {
    return (0.625f * float(JarHeights[jar]) + 10) * JarScale;
}
// The middle of a jar's fill, the jars stacked from the column's top in the shelf's order.
constexpr float JarY(int jar) {
    float y = FirstJarTop;
    for (int j : ShelfOrder) {
        if (j == jar) break;
        y += JarAbove(j) + JarBelow(j) + JarGap;
    }
    return y + JarAbove(jar);
}
// The jar that collects a board stone's colour, or -1 for a stone no jar takes.
constexpr int JarOfStone(int colour) {
    for (int jar = 0; jar < 7; ++jar)
        if (JarStone[jar] == colour) return jar;
    return -1;
}
