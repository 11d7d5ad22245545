// Drawing helpers over cairo for the game's one look: cave depths, lantern light, cut stones, gold-rimmed
// panels and shadowed text.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// An sRGB colour 0xRRGGBB with an alpha.
struct Colour {
    double R, G, B, A;
};
Colour Hex(uint32_t rgb, double alpha = 1.0);
Colour Mix(Colour a, Colour b, double t);
void SetColour(cairo_t* cr, Colour c);

// The palette.
namespace Palette {
inline const uint32_t CaveDeep = 0x0E1030, CaveMid = 0x1F2F66, CaveLight = 0x3B5BA5;
inline const uint32_t Lantern = 0xFFC86B, LanternGlow = 0xFFE9B0;
inline const uint32_t PanelFace = 0x2A2140, Gold = 0xE0B050, GoldHighlight = 0xFFF0C0;
inline const uint32_t Text = 0xFFF4DC, Caption = 0xFFE060, Refused = 0xE0503A, Success = 0x6FD08C;
} // namespace Palette

// The seven stones: colour and cut. Pear and Nugget are the board's: its cyan stone and its black lump.
enum class Cut { Brilliant, Square, Emerald, Trillion, Hexagon, Rhombus, Heart, Pear, Nugget };
struct StoneLook {
    uint32_t Colour;
    Cut Shape;
};
extern const StoneLook Stones[7];
// The board's seven colours in the order of their stone codes (BLUE, CYAN, GRAY, GREEN, MAGENTA, RED, YELLOW):
// a shape of its own for each, so that the board reads without telling the hues apart, and no heart, which
// is the extra life's bonus stone.
extern const StoneLook BoardStones[7];

// The picture of a board cell's code (a stone, a bonus stone, an item, a tile) as the board shows it, size
// across and centred on (x, y); the boards' own maker paints it.
void PaintBoardPicture(cairo_t* cr, int code, double x, double y, double size);

// A surface of the size, cleared to transparent.
cairo_surface_t* NewPicture(int width, int height);
// The surface as PNG bytes (cairo's own writer), and the surface released.
std::string PngBytes(cairo_surface_t* surface);
// A picture of the size painted by the function, as PNG bytes.
std::string PaintedPng(int width, int height, const std::function<void(cairo_t* cr, int w, int h)>& paint);

// The cave behind every full-screen picture: depth gradient, rock walls, a lantern's warm glow at (lx, ly).
void PaintCave(cairo_t* cr, int width, int height, double lx, double ly, uint64_t seed);
// The cave's floor: dark rock rising from the bottom edge to top (a fraction of the height), fading in.
void PaintCaveFloor(cairo_t* cr, int width, int height, double top);
// A warm radial glow.
void PaintGlow(cairo_t* cr, double x, double y, double radius, Colour colour);
// The narrator, an old lamplighter with his lantern lowered or raised, in a picture of 160 x 290, the mouth at
// (80, 92); drawn closed when mouth is set, else left to the mouth sprite. The story map paints him.
void PaintNarrator(cairo_t* cr, bool raised, bool mouth);
// A cut stone of the look, centred at (x, y), radius r, with its facets, spark and soft shadow; lit scales
// the brightness (1 as drawn, below 1 dimmer).
void PaintStone(cairo_t* cr, const StoneLook& look, double x, double y, double r, double lit = 1.0);
// A rounded panel: drop shadow, the face over a faint gradient, a gold rim and its inner highlight.
void PaintPanel(cairo_t* cr, double x, double y, double w, double h, double radius);
void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius);
// A tick in the square of the size at (x, y): the colour over a darker edge.
void PaintTick(cairo_t* cr, double x, double y, double size, Colour edge, Colour colour);

// Held while cairo draws text: its fonts share FreeType faces between threads.
extern std::mutex TextLock;

// Text in a DejaVu face, centred on x when centre, with a dark 2 px shadow.
void PaintText(cairo_t* cr, const std::string& utf8, const char* family, bool bold, double size, double x,
               double y, Colour colour, bool centre = true);

// The four looks of a button, one above the other: Normal, Over (brighter, a warm glow at the rim), Pushed
// (darker, the caption lower), Inactive (grey, half transparent). Each look is a cell of w x h / 4; an empty
// caption draws a cut stone (a slider's knob).
void PaintButtonLooks(cairo_t* cr, int w, int h, const char* caption, double radius);
