// Where the story board's HUD stands, for the content that draws it and the game that aims at it: the tool
// bar's buttons, which the HUD's pictures place and the tools' tips and the collected stones' flights point
// at.
#pragma once

#include "gameplay/board/tools_area.h"

// The centre of each tool's button across the tool bar, by the tool's index (ToolHammer to ToolSwap), in the
// game root's coordinates: left to right the hammer, swap, bomb, fire, bolt, shuffle and colour, 93.5 apart.
inline constexpr float ToolButtonX[ToolCount] = {-251, 123, -64, 310, 216.5f, 29.5f, -157.5f};
