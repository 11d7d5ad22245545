// The boards' look and sound: one picture of every cell image (the seven colour stones, black, the bonus
// stones, the chapter items, the floor tiles, the frames), the attributes, the entry cell's mouth and the
// selection marker; the no-moves banner; the boards' animations (the named moves, rotations, returns and
// shuffles, and the fixed ones of hover, selection, destruction, falls, the deal and the pause) and their
// sounds. Writes Generated/data_board.inc, which data.inc includes.
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/looks.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"
#include "gameplay/catalog/board_images.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- The cell picture -----------------------------------------------------------------------------------

// A cell is 62 local units of its sprite (49.6 virtual pixels at the cells' scale of 0.8), painted on 64
// texels; each image has a slot of 80 texels, so a frame's rim may reach past its cell and the linear filter
// never reads a neighbour.
constexpr int SlotTexels = 80, CellTexels = 64, AtlasColumns = 8, AtlasRows = 9;
constexpr int AtlasW = SlotTexels * AtlasColumns, AtlasH = SlotTexels * AtlasRows;
constexpr double Half = 31;                                 // half a cell in local units
constexpr double SlotHalf = Half * SlotTexels / CellTexels; // half a slot in local units
constexpr double StoneRadius = 25;

// Slots past the 64 cell codes.
constexpr int LockSlot = 64, EntrySlot = 67, MarkerSlot = 68;

using CellPainter = std::function<void(cairo_t*)>;

void Fill(cairo_t* cr, Colour c) {
    SetColour(cr, c);
    cairo_fill(cr);
}

void Stroke(cairo_t* cr, Colour c, double width) {
    SetColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Glow(cairo_t* cr, double x, double y, double radius, Colour c) {
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    PaintGlow(cr, x, y, radius, c);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// A vertical gradient fill of the current path, light above.
void FillGradient(cairo_t* cr, double y0, double y1, Colour top, Colour bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.R, top.G, top.B, top.A);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.R, bottom.G, bottom.B, bottom.A);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// ---- Bonus stones: a gold coin with the tool's sign ----

void PaintCoin(cairo_t* cr, Colour face) {
    const double r = StoneRadius;
    for (int i = 3; i >= 1; --i) {
        cairo_arc(cr, 0, 2.2, r + i * 0.8, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.13);
        cairo_fill(cr);
    }
    cairo_pattern_t* rim = cairo_pattern_create_linear(-r, -r, r, r);
    Colour hi = Hex(Palette::GoldHighlight), mid = Hex(Palette::Gold), lo = Hex(0x8A5A18);
    cairo_pattern_add_color_stop_rgb(rim, 0, hi.R, hi.G, hi.B);
    cairo_pattern_add_color_stop_rgb(rim, 0.45, mid.R, mid.G, mid.B);
    cairo_pattern_add_color_stop_rgb(rim, 1, lo.R, lo.G, lo.B);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);
    cairo_pattern_t* disc = cairo_pattern_create_radial(-5, -6, 2, 0, 0, r * 0.82);
    Colour light = Mix(face, Hex(0xFFFFFF), 0.25), dark = Mix(face, Hex(0x000000), 0.45);
    cairo_pattern_add_color_stop_rgb(disc, 0, light.R, light.G, light.B);
    cairo_pattern_add_color_stop_rgb(disc, 1, dark.R, dark.G, dark.B);
    cairo_arc(cr, 0, 0, r * 0.80, 0, 2 * M_PI);
    cairo_set_source(cr, disc);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(disc);
    Stroke(cr, Hex(0x5A3A10), 1.2);
    cairo_arc(cr, 0, 0, r - 0.6, 0, 2 * M_PI);
    Stroke(cr, Hex(0x4A2E0C, 0.8), 1.2);
}

// A filled sign with a dark outline, so it stands out of the coin's face.
void Sign(cairo_t* cr, Colour fill, double outline = 1.6) {
    SetColour(cr, Hex(0x140C04, 0.85));
    cairo_set_line_width(cr, outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    SetColour(cr, fill);
    cairo_fill(cr);
}

void HeartPath(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + s * 0.95);
    cairo_curve_to(cr, x - s * 1.5, y - s * 0.05, x - s * 0.75, y - s * 1.15, x, y - s * 0.45);
    cairo_curve_to(cr, x + s * 0.75, y - s * 1.15, x + s * 1.5, y - s * 0.05, x, y + s * 0.95);
    cairo_close_path(cr);
}

void ArrowPath(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    double dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy);
    dx /= l, dy /= l;
    double nx = -dy, ny = dx, head = width * 1.5, back = l - width * 1.6;
    cairo_new_path(cr);
    cairo_move_to(cr, x0 + nx * width / 2, y0 + ny * width / 2);
    cairo_line_to(cr, x0 + dx * back + nx * width / 2, y0 + dy * back + ny * width / 2);
    cairo_line_to(cr, x0 + dx * back + nx * head, y0 + dy * back + ny * head);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x0 + dx * back - nx * head, y0 + dy * back - ny * head);
    cairo_line_to(cr, x0 + dx * back - nx * width / 2, y0 + dy * back - ny * width / 2);
    cairo_line_to(cr, x0 - nx * width / 2, y0 - ny * width / 2);
    cairo_close_path(cr);
}

void PaintBonus(cairo_t* cr, int bonus) {
    const Colour faces[8] = {Hex(0x3A4A78), Hex(0x30306A), Hex(0x5A2A2A), Hex(0x2A2150),
                             Hex(0x1F4A5A), Hex(0x6A2A10), Hex(0x24406A), Hex(0x5A1A3A)};
    PaintCoin(cr, faces[bonus]);
    cairo_new_path(cr);
    switch (bonus) {
    case 0: { // HAMMER: a steel head on a wooden handle, tilted
        cairo_save(cr);
        cairo_rotate(cr, -M_PI / 4);
        cairo_rectangle(cr, -2.4, -6, 4.8, 20);
        Sign(cr, Hex(0xC08A4A));
        cairo_rectangle(cr, -10, -13, 20, 9);
        Sign(cr, Hex(0xD8E0EA));
        cairo_rectangle(cr, -10, -13, 20, 3);
        Fill(cr, Hex(0xFFFFFF, 0.7));
        cairo_restore(cr);
        break;
    }
    case 1: // BOLT: a lightning bolt
        cairo_move_to(cr, 3, -16);
        cairo_line_to(cr, -9, 2);
        cairo_line_to(cr, -1, 2);
        cairo_line_to(cr, -4, 16);
        cairo_line_to(cr, 9, -3);
        cairo_line_to(cr, 1, -3);
        cairo_close_path(cr);
        Sign(cr, Hex(0xFFE040));
        break;
    case 2: { // BOMB: a black ball, its fuse and a spark
        cairo_arc(cr, -2, 3, 10.5, 0, 2 * M_PI);
        Sign(cr, Hex(0x2A2A34));
        cairo_arc(cr, -5.5, -0.5, 3.5, 0, 2 * M_PI);
        Fill(cr, Hex(0xFFFFFF, 0.45));
        cairo_move_to(cr, 5, -5);
        cairo_curve_to(cr, 8, -10, 10, -11, 12, -14);
        Stroke(cr, Hex(0xD8B070), 2.2);
        Glow(cr, 12.5, -14.5, 7, Hex(0xFFD040, 0.9));
        Glow(cr, 12.5, -14.5, 3, Hex(0xFFFFFF, 0.9));
        break;
    }
    case 3: // COLOR: a wheel of the seven colours
        for (int i = 0; i < 7; ++i) {
            double a0 = -M_PI / 2 + 2 * M_PI * i / 7, a1 = a0 + 2 * M_PI / 7;
            cairo_move_to(cr, 0, 0);
            cairo_arc(cr, 0, 0, 14, a0, a1);
            cairo_close_path(cr);
            Fill(cr, Hex(BoardStones[i].Colour));
        }
        cairo_arc(cr, 0, 0, 14, 0, 2 * M_PI);
        Stroke(cr, Hex(0x140C04, 0.85), 2.4);
        cairo_arc(cr, 0, 0, 4.5, 0, 2 * M_PI);
        Sign(cr, Hex(0xFFF4DC), 1.0);
        break;
    case 4: // SHUFFLE: two arrows crossing
        ArrowPath(cr, -13, 9, 13, -9, 4.2);
        Sign(cr, Hex(0x9FF0FF));
        ArrowPath(cr, -13, -9, 13, 9, 4.2);
        Sign(cr, Hex(0xFFFFFF));
        break;
    case 5: // FIRE: a flame, its yellow heart inside
        cairo_move_to(cr, 0, 16);
        cairo_curve_to(cr, -13, 15, -14, 2, -6, -6);
        cairo_curve_to(cr, -4, -1, -2, 0, -1, 2);
        cairo_curve_to(cr, -3, -7, 2, -12, 1, -18);
        cairo_curve_to(cr, 10, -10, 14, 2, 10, 9);
        cairo_curve_to(cr, 8, 13, 4, 16, 0, 16);
        cairo_close_path(cr);
        Sign(cr, Hex(0xF06020));
        cairo_move_to(cr, 0, 15);
        cairo_curve_to(cr, -7, 14, -7, 5, -2, 0);
        cairo_curve_to(cr, 0, 4, 3, 3, 3, -2);
        cairo_curve_to(cr, 8, 3, 7, 14, 0, 15);
        cairo_close_path(cr);
        Fill(cr, Hex(0xFFD848));
        break;
    case 6: // SWAP: two arrows facing apart, one above the other
        ArrowPath(cr, -12, -6, 14, -6, 4.2);
        Sign(cr, Hex(0xFFFFFF));
        ArrowPath(cr, 12, 6, -14, 6, 4.2);
        Sign(cr, Hex(0xFFC86B));
        break;
    case 7: // HEART: a red heart, a life
        HeartPath(cr, 0, 1, 12.5);
        Sign(cr, Hex(0xE8283C));
        cairo_arc(cr, -5.5, -5, 3, 0, 2 * M_PI);
        Fill(cr, Hex(0xFFFFFF, 0.6));
        break;
    }
}

// ---- Chapter items: a treasure in a warm halo ----

void Halo(cairo_t* cr) {
    cairo_pattern_t* halo = cairo_pattern_create_radial(0, 0, 4, 0, 0, Half);
    Colour gold = Hex(Palette::LanternGlow);
    cairo_pattern_add_color_stop_rgba(halo, 0, gold.R, gold.G, gold.B, 0.55);
    cairo_pattern_add_color_stop_rgba(halo, 0.6, gold.R, gold.G, gold.B, 0.22);
    cairo_pattern_add_color_stop_rgba(halo, 1, gold.R, gold.G, gold.B, 0);
    cairo_arc(cr, 0, 0, Half, 0, 2 * M_PI);
    cairo_set_source(cr, halo);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    for (int i = 0; i < 8; ++i) { // rays, so the item reads as a prize at a glance
        double a = 2 * M_PI * i / 8 + M_PI / 8;
        cairo_move_to(cr, cos(a - 0.12) * 14, sin(a - 0.12) * 14);
        cairo_line_to(cr, cos(a) * 29, sin(a) * 29);
        cairo_line_to(cr, cos(a + 0.12) * 14, sin(a + 0.12) * 14);
        cairo_close_path(cr);
        Fill(cr, Hex(Palette::LanternGlow, 0.35));
    }
}

void PaintItem(cairo_t* cr, int item) {
    Halo(cr);
    const Colour gold = Hex(0xE8B848), brass = Hex(0xC89038);
    cairo_new_path(cr);
    switch (item) {
    case 0: // a brass lantern, alight
        cairo_arc(cr, 0, -17, 4, M_PI, 2 * M_PI);
        Stroke(cr, brass, 2.2);
        cairo_move_to(cr, -9, -12);
        cairo_line_to(cr, 9, -12);
        cairo_line_to(cr, 6, -16);
        cairo_line_to(cr, -6, -16);
        cairo_close_path(cr);
        Sign(cr, brass, 1.2);
        cairo_rectangle(cr, -8, -12, 16, 20);
        Sign(cr, Hex(0xFFE9A0), 1.2);
        Glow(cr, 0, -2, 11, Hex(0xFFC040, 0.9));
        cairo_move_to(cr, 0, -8);
        cairo_curve_to(cr, 4, -3, 3, 3, 0, 4);
        cairo_curve_to(cr, -3, 3, -4, -3, 0, -8);
        Fill(cr, Hex(0xFF8020));
        for (double x : {-8.0, 0.0, 8.0}) {
            cairo_move_to(cr, x, -12);
            cairo_line_to(cr, x, 8);
            Stroke(cr, brass, 1.6);
        }
        cairo_rectangle(cr, -10, 8, 20, 5);
        Sign(cr, brass, 1.2);
        break;
    case 1: // a crystal bell
        cairo_move_to(cr, 0, -18);
        cairo_curve_to(cr, -9, -18, -9, -4, -11, 6);
        cairo_line_to(cr, -14, 11);
        cairo_line_to(cr, 14, 11);
        cairo_line_to(cr, 11, 6);
        cairo_curve_to(cr, 9, -4, 9, -18, 0, -18);
        cairo_close_path(cr);
        Sign(cr, Hex(0xB8F0FF, 0.95), 1.3);
        cairo_move_to(cr, -4, -13);
        cairo_curve_to(cr, -7, -6, -7, 0, -9, 7);
        Stroke(cr, Hex(0xFFFFFF, 0.9), 2);
        cairo_arc(cr, 0, 14, 3.5, 0, 2 * M_PI);
        Sign(cr, gold, 1.0);
        cairo_arc(cr, 0, -20, 3, 0, 2 * M_PI);
        Stroke(cr, gold, 2);
        break;
    case 2: { // a scallop shell holding a pearl
        cairo_move_to(cr, 0, 14);
        for (int i = 0; i <= 6; ++i) {
            double a = M_PI * (1.1 + 0.8 * i / 6.0);
            double x = cos(a) * 17, y = sin(a) * 17 + 6;
            cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        Sign(cr, Hex(0xF0B0A0), 1.4);
        for (int i = 0; i <= 6; ++i) {
            double a = M_PI * (1.1 + 0.8 * i / 6.0);
            cairo_move_to(cr, 0, 14);
            cairo_line_to(cr, cos(a) * 16, sin(a) * 16 + 6);
            Stroke(cr, Hex(0xA05848), 1.1);
        }
        cairo_rectangle(cr, -5, 13, 10, 4);
        Sign(cr, Hex(0xF0B0A0), 1.0);
        cairo_arc(cr, 0, 4, 5, 0, 2 * M_PI);
        Sign(cr, Hex(0xF8F4FF), 1.0);
        cairo_arc(cr, -1.5, 2.5, 1.6, 0, 2 * M_PI);
        Fill(cr, Hex(0xFFFFFF));
        break;
    }
    case 3: // a crown with three stones
        cairo_move_to(cr, -15, 10);
        cairo_line_to(cr, -17, -10);
        cairo_line_to(cr, -8, -1);
        cairo_line_to(cr, 0, -15);
        cairo_line_to(cr, 8, -1);
        cairo_line_to(cr, 17, -10);
        cairo_line_to(cr, 15, 10);
        cairo_close_path(cr);
        Sign(cr, gold, 1.4);
        cairo_rectangle(cr, -15, 6, 30, 6);
        Sign(cr, Hex(0xF0C860), 1.0);
        PaintStone(cr, BoardStones[5], 0, 9, 3.5);
        PaintStone(cr, BoardStones[0], -9, 9, 2.8);
        PaintStone(cr, BoardStones[3], 9, 9, 2.8);
        for (double x : {-17.0, 0.0, 17.0}) {
            cairo_arc(cr, x, x == 0 ? -15 : -10, 2.2, 0, 2 * M_PI);
            Fill(cr, Hex(0xFFF0C0));
        }
        break;
    case 4: // a sun disc: rays round a gold face
        for (int i = 0; i < 12; ++i) {
            double a = 2 * M_PI * i / 12;
            cairo_move_to(cr, cos(a - 0.2) * 10, sin(a - 0.2) * 10);
            cairo_line_to(cr, cos(a) * 19, sin(a) * 19);
            cairo_line_to(cr, cos(a + 0.2) * 10, sin(a + 0.2) * 10);
            cairo_close_path(cr);
        }
        Sign(cr, Hex(0xFFB030), 1.0);
        cairo_arc(cr, 0, 0, 10.5, 0, 2 * M_PI);
        Sign(cr, Hex(0xFFE070), 1.2);
        cairo_arc(cr, 0, 0, 6, 0, 2 * M_PI);
        Stroke(cr, Hex(0xC07818), 1.4);
        Glow(cr, -3, -3, 6, Hex(0xFFFFFF, 0.6));
        break;
    case 5: // a seed with its first leaf, glowing green
        Glow(cr, 0, 4, 16, Hex(0x80FF90, 0.5));
        cairo_move_to(cr, 0, -4);
        cairo_curve_to(cr, 12, -4, 13, 16, 0, 17);
        cairo_curve_to(cr, -13, 16, -12, -4, 0, -4);
        Sign(cr, Hex(0xB07838), 1.4);
        cairo_move_to(cr, -4, 2);
        cairo_curve_to(cr, -6, 6, -5, 11, -2, 13);
        Stroke(cr, Hex(0xE8C080, 0.8), 1.6);
        cairo_move_to(cr, 0, -4);
        cairo_curve_to(cr, 0, -10, 3, -14, 5, -16);
        Stroke(cr, Hex(0x2A7A30), 2.2);
        cairo_move_to(cr, 3, -12);
        cairo_curve_to(cr, 8, -20, 16, -18, 17, -15);
        cairo_curve_to(cr, 13, -9, 7, -9, 3, -12);
        Sign(cr, Hex(0x58D068), 1.2);
        break;
    }
}

// ---- Floor tiles ----

// A square slab over the whole cell, with a bevel: light on its upper and left edges, dark on the others.
void PaintSlab(cairo_t* cr, Colour face, double bevel, double inset = 0) {
    double e = Half + 1 - inset; // a texel past the cell, so neighbouring tiles meet without a seam
    cairo_rectangle(cr, -e, -e, 2 * e, 2 * e);
    FillGradient(cr, -e, e, Mix(face, Hex(0xFFFFFF, face.A), 0.10), Mix(face, Hex(0x000000, face.A), 0.15));
    cairo_new_path(cr);
    double o = Half - inset, i = o - bevel;
    auto side = [&](double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                    Colour c) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_line_to(cr, x3, y3);
        cairo_close_path(cr);
        Fill(cr, c);
    };
    side(-o, -o, o, -o, i, -i, -i, -i, Hex(0xFFFFFF, 0.16));
    side(-o, -o, -i, -i, -i, i, -o, o, Hex(0xFFFFFF, 0.09));
    side(o, -o, o, o, i, i, i, -i, Hex(0x000000, 0.22));
    side(-o, o, -i, i, i, i, o, o, Hex(0x000000, 0.30));
}

// Cracks from a few points on the edge towards the middle, the same for the same seed.
void Cracks(cairo_t* cr, uint64_t seed, int count, Colour colour, double width) {
    struct Random random(seed);
    for (int k = 0; k < count; ++k) {
        double a = 2 * M_PI * (k + random.Uniform(0.1, 0.9)) / count;
        double x = cos(a) * Half * 1.2, y = sin(a) * Half * 1.2;
        x = std::clamp(x, -Half, Half), y = std::clamp(y, -Half, Half);
        cairo_move_to(cr, x, y);
        for (int step = 0; step < 4; ++step) {
            x *= random.Uniform(0.55, 0.75), y *= random.Uniform(0.55, 0.75);
            x += random.Uniform(-3, 3), y += random.Uniform(-3, 3);
            cairo_line_to(cr, x, y);
        }
        SetColour(cr, colour);
        cairo_set_line_width(cr, width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        cairo_stroke(cr);
    }
}

// A breakable tile: a coloured crust over the floor, one raised gold stud in a corner per hit it still
// takes, and cracks once it has been hit.
void PaintBreakable(cairo_t* cr, Colour crust, int hits, int cracks, uint64_t seed) {
    PaintSlab(cr, Hex(0x1B1D3D), 3);
    PaintSlab(cr, crust, 5, 1.5);
    // An inner glow round the edge, where the stone leaves the tile to be seen.
    cairo_rectangle(cr, -Half + 3, -Half + 3, 2 * Half - 6, 2 * Half - 6);
    Stroke(cr, Mix(crust, Hex(0xFFFFFF), 0.55), 1.6);
    if (cracks > 0) {
        Cracks(cr, seed, cracks, Hex(0x1A0A04, 0.85), 1.7);
        Cracks(cr, seed, cracks, Mix(crust, Hex(0xFFFFFF), 0.7), 0.6);
    }
    const double corners[3][2] = {{-1, -1}, {1, -1}, {-1, 1}};
    for (int i = 0; i < hits; ++i) {
        double x = corners[i][0] * (Half - 6.5), y = corners[i][1] * (Half - 6.5);
        cairo_arc(cr, x, y + 0.8, 3.6, 0, 2 * M_PI);
        Fill(cr, Hex(0x000000, 0.4));
        cairo_arc(cr, x, y, 3.4, 0, 2 * M_PI);
        cairo_pattern_t* stud = cairo_pattern_create_radial(x - 1.2, y - 1.2, 0.3, x, y, 3.4);
        Colour hi = Hex(Palette::GoldHighlight), lo = Hex(0xA87020);
        cairo_pattern_add_color_stop_rgb(stud, 0, hi.R, hi.G, hi.B);
        cairo_pattern_add_color_stop_rgb(stud, 1, lo.R, lo.G, lo.B);
        cairo_set_source(cr, stud);
        cairo_fill(cr);
        cairo_pattern_destroy(stud);
    }
}

void PaintTile(cairo_t* cr, int code) {
    const Colour amber = Hex(0xE08A28, 0.92), rose = Hex(0xC8506A, 0.92);
    switch (code) {
    case 24:
        PaintSlab(cr, Hex(0x23264C), 3);
        break;
    case 25:
        PaintSlab(cr, Hex(0x1B1D3D), 3);
        break;
    case 26:
        PaintBreakable(cr, Hex(0xF0B848, 0.80), 1, 0, 0);
        break;
    case 27:
        PaintBreakable(cr, amber, 1, 5, 27);
        break;
    case 28:
        PaintBreakable(cr, amber, 2, 0, 0);
        break;
    case 29:
        PaintBreakable(cr, rose, 1, 8, 29);
        break;
    case 30:
        PaintBreakable(cr, rose, 2, 4, 30);
        break;
    case 31:
        PaintBreakable(cr, rose, 3, 0, 0);
        break;
    }
}

// ---- Frames ----

constexpr int OpenLeft = 1, OpenRight = 2, OpenUp = 4, OpenDown = 8;
constexpr double RimWidth = 6;

// The board's bed: a dark body over the cell and, on each open side, a gold moulding outside it, rounded
// where two open sides meet; a neighbour's moulding fills an inner corner.
void PaintBed(cairo_t* cr, int open) {
    const Colour body = Hex(0x0B0D24);
    auto closed = [&](int side) { return !(open & side); };
    double l = -Half - (closed(OpenLeft) ? 1 : 0), r = Half + (closed(OpenRight) ? 1 : 0);
    double t = -Half - (closed(OpenUp) ? 1 : 0), b = Half + (closed(OpenDown) ? 1 : 0);
    cairo_rectangle(cr, l, t, r - l, b - t);
    Fill(cr, body);

    // The moulding's profile across its width: dark at the cell, bright ridge, dark outer lip.
    auto profile = [](cairo_pattern_t* p) {
        const Colour stops[4] = {Hex(0x5A3A12), Hex(Palette::GoldHighlight), Hex(Palette::Gold),
                                 Hex(0x3A240A)};
        const double at[4] = {0, 0.35, 0.6, 1};
        for (int i = 0; i < 4; ++i)
            cairo_pattern_add_color_stop_rgb(p, at[i], stops[i].R, stops[i].G, stops[i].B);
    };
    const double w = RimWidth;
    struct Side {
        int Bit;
        double X, Y, W, H, GX0, GY0, GX1, GY1;
    };
    const Side sides[4] = {
        {OpenLeft, -Half - w, -Half, w, 2 * Half, -Half, 0, -Half - w, 0},
        {OpenRight, Half, -Half, w, 2 * Half, Half, 0, Half + w, 0},
        {OpenUp, -Half, -Half - w, 2 * Half, w, 0, -Half, 0, -Half - w},
        {OpenDown, -Half, Half, 2 * Half, w, 0, Half, 0, Half + w},
    };
    // The shadow the rim throws on the rock behind it.
    for (const Side& s : sides)
        if (open & s.Bit) {
            cairo_rectangle(cr, s.X + 0.8, s.Y + 1.6, s.W, s.H);
            Fill(cr, Hex(0x000000, 0.35));
        }
    for (const Side& s : sides) {
        if (!(open & s.Bit)) continue;
        cairo_pattern_t* p = cairo_pattern_create_linear(s.GX0, s.GY0, s.GX1, s.GY1);
        profile(p);
        cairo_rectangle(cr, s.X, s.Y, s.W, s.H);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    // Outer corners where both sides are open: a quarter ring of the same profile.
    const struct {
        int A, B;
        double X, Y, Angle;
    } corners[4] = {{OpenLeft, OpenUp, -Half, -Half, M_PI},
                    {OpenRight, OpenUp, Half, -Half, 1.5 * M_PI},
                    {OpenRight, OpenDown, Half, Half, 0},
                    {OpenLeft, OpenDown, -Half, Half, 0.5 * M_PI}};
    for (const auto& c : corners) {
        if (!(open & c.A) || !(open & c.B)) continue;
        cairo_pattern_t* p = cairo_pattern_create_radial(c.X, c.Y, 0, c.X, c.Y, w);
        profile(p);
        cairo_move_to(cr, c.X, c.Y);
        cairo_arc(cr, c.X, c.Y, w, c.Angle, c.Angle + M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// A block of carved rock between the board's cells: a raised slab of speckled stone with a carved ring in
// its face, bevelled on its open sides, so it never reads as an empty cell.
void PaintRock(cairo_t* cr, int open, uint64_t seed) {
    const Colour rock = Hex(0x565C86);
    cairo_rectangle(cr, -Half - 1, -Half - 1, 2 * Half + 2, 2 * Half + 2);
    FillGradient(cr, -Half, Half, Mix(rock, Hex(0xFFFFFF), 0.12), Mix(rock, Hex(0x000000), 0.25));
    cairo_new_path(cr);
    struct Random random(seed);
    for (int i = 0; i < 30; ++i) {
        double x = random.Uniform(-Half, Half), y = random.Uniform(-Half, Half), r = random.Uniform(0.6, 2.0);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        Fill(cr, random.Next() % 3 ? Hex(0x000000, 0.25) : Hex(0xC8D0F0, 0.25));
    }
    // The carved ring: a dark groove with its lit lower lip.
    cairo_arc(cr, 0, 0, 15, 0, 2 * M_PI);
    Stroke(cr, Hex(0x14162C, 0.7), 3);
    cairo_arc(cr, 0, 0.9, 15, 0.1 * M_PI, 0.9 * M_PI);
    Stroke(cr, Hex(0xFFFFFF, 0.18), 1.2);
    cairo_arc(cr, 0, 0, 5, 0, 2 * M_PI);
    Fill(cr, Hex(0x14162C, 0.55));
    const double bevel = 4.5;
    if (open & OpenUp) {
        cairo_rectangle(cr, -Half, -Half, 2 * Half, bevel);
        Fill(cr, Hex(0xFFFFFF, 0.22));
    }
    if (open & OpenLeft) {
        cairo_rectangle(cr, -Half, -Half, bevel, 2 * Half);
        Fill(cr, Hex(0xFFFFFF, 0.13));
    }
    if (open & OpenRight) {
        cairo_rectangle(cr, Half - bevel, -Half, bevel, 2 * Half);
        Fill(cr, Hex(0x000000, 0.3));
    }
    if (open & OpenDown) {
        cairo_rectangle(cr, -Half, Half - bevel, 2 * Half, bevel);
        Fill(cr, Hex(0x000000, 0.4));
    }
}

// The frame of an entry cell: a dark shaft with light falling down it, where new stones come in.
void PaintEntryFrame(cairo_t* cr) {
    cairo_rectangle(cr, -Half - 1, -Half - 1, 2 * Half + 2, 2 * Half + 2);
    FillGradient(cr, -Half, Half, Hex(0x04050F), Hex(0x141838));
    cairo_new_path(cr);
    cairo_rectangle(cr, -14, -Half - 1, 28, 2 * Half + 2);
    cairo_pattern_t* beam = cairo_pattern_create_linear(-14, 0, 14, 0);
    Colour glow = Hex(Palette::LanternGlow);
    cairo_pattern_add_color_stop_rgba(beam, 0, glow.R, glow.G, glow.B, 0);
    cairo_pattern_add_color_stop_rgba(beam, 0.5, glow.R, glow.G, glow.B, 0.16);
    cairo_pattern_add_color_stop_rgba(beam, 1, glow.R, glow.G, glow.B, 0);
    cairo_set_source(cr, beam);
    cairo_fill(cr);
    cairo_pattern_destroy(beam);
}

// A gap inside a board: a recessed pit with guides running down, so the eye follows the stones through it.
void PaintShaftFrame(cairo_t* cr) {
    cairo_rectangle(cr, -Half - 1, -Half - 1, 2 * Half + 2, 2 * Half + 2);
    FillGradient(cr, -Half, Half, Hex(0x06071A), Hex(0x0C0E28));
    cairo_new_path(cr);
    for (double x : {-12.0, 12.0}) {
        cairo_move_to(cr, x, -Half - 1);
        cairo_line_to(cr, x, Half + 1);
        Stroke(cr, Hex(0x3B5BA5, 0.35), 1.4);
    }
    for (int i = 0; i < 3; ++i) { // chevrons pointing down the way stones fall
        double y = -16 + i * 14;
        cairo_move_to(cr, -6, y - 3);
        cairo_line_to(cr, 0, y + 3);
        cairo_line_to(cr, 6, y - 3);
        Stroke(cr, Hex(Palette::Lantern, 0.25), 1.6);
    }
}

// ---- Attributes, over the stone ----

// A chain round the stone: links along a circle, alternately seen face on and edge on.
void Chain(cairo_t* cr, double radius, int links, Colour metal, double phase) {
    for (int i = 0; i < links; ++i) {
        double a = phase + 2 * M_PI * i / links;
        double x = cos(a) * radius, y = sin(a) * radius;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, a + M_PI / 2);
        double len = M_PI * radius / links * 1.25;
        if (i % 2 == 0) {
            cairo_scale(cr, len, 2.6);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            SetColour(cr, Hex(0x101018, 0.9));
            cairo_set_line_width(cr, 4.2);
            cairo_stroke_preserve(cr);
            SetColour(cr, metal);
            cairo_set_line_width(cr, 2.2);
            cairo_stroke(cr);
        } else {
            cairo_move_to(cr, -len * 0.9, 0);
            cairo_line_to(cr, len * 0.9, 0);
            cairo_restore(cr);
            SetColour(cr, Hex(0x101018, 0.9));
            cairo_set_line_width(cr, 4.0);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke_preserve(cr);
            SetColour(cr, Mix(metal, Hex(0xFFFFFF), 0.3));
            cairo_set_line_width(cr, 2.0);
            cairo_stroke(cr);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        }
    }
}

void Padlock(cairo_t* cr, double x, double y, double s, Colour body) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y - s * 0.35, s * 0.55, M_PI, 2 * M_PI);
    SetColour(cr, Hex(0x101018, 0.9));
    cairo_set_line_width(cr, s * 0.42);
    cairo_stroke_preserve(cr);
    SetColour(cr, Hex(0xD0D8E4));
    cairo_set_line_width(cr, s * 0.22);
    cairo_stroke(cr);
    RoundedRectangle(cr, x - s * 0.8, y - s * 0.4, s * 1.6, s * 1.25, s * 0.25);
    Sign(cr, body, 1.3);
    cairo_arc(cr, x, y + s * 0.1, s * 0.18, 0, 2 * M_PI);
    Fill(cr, Hex(0x101018));
    cairo_rectangle(cr, x - s * 0.07, y + s * 0.1, s * 0.14, s * 0.4);
    Fill(cr, Hex(0x101018));
}

void PaintAnchor(cairo_t* cr) {
    // The iron staple the stone is held by, across the cell's foot, and the anchor hanging on it.
    cairo_new_path(cr);
    const Colour iron = Hex(0x8A94A8), dark = Hex(0x101018, 0.9);
    cairo_move_to(cr, 0, -16);
    cairo_line_to(cr, 0, 14);
    cairo_move_to(cr, -8, -9);
    cairo_line_to(cr, 8, -9);
    cairo_move_to(cr, -15, 4);
    cairo_curve_to(cr, -13, 14, -6, 17, 0, 17);
    cairo_curve_to(cr, 6, 17, 13, 14, 15, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, dark);
    cairo_set_line_width(cr, 7.5);
    cairo_stroke_preserve(cr);
    SetColour(cr, iron);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, side * 15, 4);
        cairo_line_to(cr, side * 19, 8);
        cairo_line_to(cr, side * 16, -1);
        cairo_close_path(cr);
        Sign(cr, iron, 1.2);
    }
    cairo_arc(cr, 0, -19, 4, 0, 2 * M_PI);
    SetColour(cr, dark);
    cairo_set_line_width(cr, 5.5);
    cairo_stroke_preserve(cr);
    SetColour(cr, iron);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

void PaintAttribute(cairo_t* cr, int attribute) {
    switch (attribute) {
    case 1:
        Chain(cr, 27.5, 16, Hex(0xC8D0DC), 0);
        Padlock(cr, 17, 18, 9, Hex(0xA8B0C0));
        break;
    case 2:
        Chain(cr, 28, 16, Hex(0xE8C060), 0);
        Chain(cr, 22, 12, Hex(0xE8C060), 0.26);
        Padlock(cr, 17, 18, 10, Hex(0xE0A830));
        Padlock(cr, -17, 18, 10, Hex(0xE0A830));
        break;
    case 3: {
        // A heavy iron bracket round the stone's foot, riveted, with the anchor's badge hanging from it.
        const Colour iron = Hex(0x8A94A8), dark = Hex(0x101018, 0.9);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 26.5, M_PI * 0.05, M_PI * 0.95);
        SetColour(cr, dark);
        cairo_set_line_width(cr, 8.5);
        cairo_stroke_preserve(cr);
        SetColour(cr, iron);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_arc(cr, 0, 0, 27.5, M_PI * 0.15, M_PI * 0.85);
        Stroke(cr, Hex(0xD0D8E4, 0.8), 1.2);
        for (double a : {0.05, 0.95}) {
            cairo_arc(cr, cos(M_PI * a) * 26.5, sin(M_PI * a) * 26.5, 3.2, 0, 2 * M_PI);
            Sign(cr, Hex(0xB8C0D0), 1.0);
        }
        cairo_arc(cr, 0, 20, 10.5, 0, 2 * M_PI);
        Sign(cr, Hex(0x2A3040), 1.4);
        cairo_arc(cr, 0, 20, 10.5, 0, 2 * M_PI);
        Stroke(cr, iron, 1.8);
        cairo_save(cr);
        cairo_translate(cr, 0, 20.5);
        cairo_scale(cr, 0.4, 0.4);
        PaintAnchor(cr);
        cairo_restore(cr);
        break;
    }
    }
}

// ---- Entry mouth and selection marker ----

// The mouth of an entry cell, drawn over the stones: a gold arch at the cell's foot that stones drop out of.
void PaintEntryMouth(cairo_t* cr) {
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, Half - 6);
    cairo_scale(cr, 1, 0.42);
    cairo_arc(cr, 0, 0, 24, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, Hex(0x000000, 0.75));
    cairo_fill_preserve(cr);
    Stroke(cr, Hex(Palette::Gold), 3.2);
    cairo_save(cr);
    cairo_translate(cr, 0, Half - 6);
    cairo_scale(cr, 1, 0.42);
    cairo_arc(cr, 0, 0, 20.5, M_PI * 1.1, M_PI * 1.9);
    cairo_restore(cr);
    Stroke(cr, Hex(Palette::GoldHighlight, 0.9), 1.4);
    // An arrow of light pointing the way in.
    cairo_move_to(cr, -9, -6);
    cairo_line_to(cr, 0, 5);
    cairo_line_to(cr, 9, -6);
    cairo_line_to(cr, 0, -1);
    cairo_close_path(cr);
    Glow(cr, 0, 0, 14, Hex(Palette::Lantern, 0.5));
    cairo_move_to(cr, -9, -6);
    cairo_line_to(cr, 0, 5);
    cairo_line_to(cr, 9, -6);
    cairo_line_to(cr, 0, -1);
    cairo_close_path(cr);
    Sign(cr, Hex(Palette::LanternGlow), 1.0);
}

// The selection marker: four glowing gold corners round the cell.
void PaintMarker(cairo_t* cr) {
    const double o = Half + 3, l = 14;
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            cairo_move_to(cr, sx * o, sy * (o - l));
            cairo_line_to(cr, sx * o, sy * o);
            cairo_line_to(cr, sx * (o - l), sy * o);
        }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    for (int i = 4; i >= 1; --i) {
        SetColour(cr, Hex(Palette::Lantern, 0.10));
        cairo_set_line_width(cr, 3 + i * 2.4);
        cairo_stroke_preserve(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    SetColour(cr, Hex(0x3A240A));
    cairo_set_line_width(cr, 5.5);
    cairo_stroke_preserve(cr);
    SetColour(cr, Hex(Palette::Caption));
    cairo_set_line_width(cr, 3.2);
    cairo_stroke_preserve(cr);
    SetColour(cr, Hex(0xFFFFFF, 0.8));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// What slot i of the cell picture shows.
void PaintSlot(cairo_t* cr, int slot) {
    if (slot < 7) {
        PaintStone(cr, BoardStones[slot], 0, 0, StoneRadius);
    } else if (slot == 7) {
        PaintStone(cr, {0x34343E, Cut::Nugget}, 0, 0, StoneRadius * 0.96, 0.62);
    } else if (slot < 16) {
        PaintBonus(cr, slot - 8);
    } else if (slot < 22) {
        PaintItem(cr, slot - 16);
    } else if (slot == 22) {
        PaintEntryFrame(cr);
    } else if (slot == 23) {
        PaintShaftFrame(cr);
    } else if (slot < 32) {
        PaintTile(cr, slot);
    } else if (slot < 48) {
        PaintBed(cr, slot - 32);
    } else if (slot < 64) {
        PaintRock(cr, slot - 48, 480 + uint64_t(slot));
    } else if (slot < EntrySlot) {
        PaintAttribute(cr, slot - LockSlot + 1);
    } else if (slot == EntrySlot) {
        PaintEntryMouth(cr);
    } else if (slot == MarkerSlot) {
        PaintMarker(cr);
    }
}

void PaintCells(cairo_t* cr, int, int) {
    for (int slot = 0; slot < AtlasColumns * AtlasRows; ++slot) {
        cairo_save(cr);
        cairo_rectangle(cr, (slot % AtlasColumns) * SlotTexels, (slot / AtlasColumns) * SlotTexels,
                        SlotTexels, SlotTexels);
        cairo_clip(cr);
        cairo_translate(cr, (slot % AtlasColumns + 0.5) * SlotTexels,
                        (slot / AtlasColumns + 0.5) * SlotTexels);
        cairo_scale(cr, double(CellTexels) / (2 * Half), double(CellTexels) / (2 * Half));
        cairo_new_path(cr);
        PaintSlot(cr, slot);
        cairo_restore(cr);
    }
}

// The Image of a slot, as a quad of the cell (or, for a frame, of the whole slot) round the sprite's origin.
PicturePart SlotPart(const std::string& name, int slot, bool wholeSlot) {
    double half = wholeSlot ? SlotHalf : Half;
    double texels = wholeSlot ? SlotTexels : CellTexels;
    double cx = (slot % AtlasColumns + 0.5) * SlotTexels, cy = (slot / AtlasColumns + 0.5) * SlotTexels;
    return {name,
            float(-half),
            float(-half),
            float(2 * half),
            float(2 * half),
            float((cx - texels / 2) / AtlasW),
            float((cy - texels / 2) / AtlasH),
            float((cx + texels / 2) / AtlasW),
            float((cy + texels / 2) / AtlasH)};
}

// The solved name of a table id, quoted, as the definitions name it.
std::string SolvedName(ResourceId id) {
    for (const ContentIdRow& row : ContentIdTable)
        if (row.Id == id) return Quote(row.Name);
    return "";
}

std::vector<PicturePart> CellParts() {
    std::vector<PicturePart> parts;
    for (int code = 0; code < 64; ++code) {
        bool frame = code == 22 || code == 23 || code >= 32;
        parts.push_back(SlotPart(SolvedName(StoneImageIds[code]), code, frame));
    }
    for (int attribute = 1; attribute < 4; ++attribute)
        parts.push_back(SlotPart(SolvedName(AttributeImageIds[attribute]), LockSlot + attribute - 1, false));
    parts.push_back(SlotPart("EntryCellImage", EntrySlot, false));
    parts.push_back(SlotPart("\"SelectionMarkerImage\"", MarkerSlot, true));
    return parts;
}

// ---- The no-moves banner ----

constexpr int BannerW = 420, BannerH = 120;

void PaintBanner(cairo_t* cr, int w, int h) {
    PaintPanel(cr, 10, 12, w - 20, h - 30, 20);
    // One line for both boards: the story board deals its stones again after it, the classic run ends.
    PaintText(cr, "No more moves!", "DejaVu Serif", true, 34, w / 2.0, 70, Hex(Palette::Caption));
    for (int side = 0; side < 2; ++side) {
        double x = side ? w - 34.0 : 34.0;
        PaintStone(cr, BoardStones[side ? 1 : 5], x, h * 0.42, 12);
    }
}

// ---- Animations ---------------------------------------------------------------------------------------

// Channels of a sprite or layer animation.
enum Channel { ScaleX = 0, ScaleY = 1, RotateZ = 5, OffsetX = 6, OffsetY = 7, Alpha = 29, ImageChannel = 37 };
enum Interpolation { Hold = 0, Straight = 1, Ease = 2 };

struct Key {
    double Time;
    double Value;
    int Interpolation = Ease; // of the segment that starts here
    std::string Word = "";    // a word value (an Image's name) instead of the real
};

struct Curve {
    int Channel;
    std::vector<Key> Keys;
};

// Each eased segment leaves and reaches its keys level, a third of the segment's time along.
std::string CurveText(const Curve& curve) {
    std::string text = "    <Value> Type = " + std::to_string(curve.Channel) + "\n";
    for (size_t i = 0; i < curve.Keys.size(); ++i) {
        const Key& key = curve.Keys[i];
        text += "        <Key> Interpolation = " + std::to_string(key.Interpolation) +
                " <Point> Time = " + Real(key.Time) +
                " Value = " + (key.Word.empty() ? Real(key.Value) : key.Word) + " </Point>";
        if (i > 0 && curve.Keys[i - 1].Interpolation == Ease)
            text += " <Tangent1> Time = " + Real(-(key.Time - curve.Keys[i - 1].Time) / 3) +
                    " Value = 0.0F </Tangent1>";
        if (i + 1 < curve.Keys.size() && key.Interpolation == Ease)
            text += " <Tangent2> Time = " + Real((curve.Keys[i + 1].Time - key.Time) / 3) +
                    " Value = 0.0F </Tangent2>";
        text += " </Key>\n";
    }
    return text + "    </Value>\n";
}

std::string AnimationText(const std::string& name, double length, const std::vector<Curve>& curves) {
    std::string text = "<Animation>\n    Name = " + name + "\n    Length = " + Real(length) + "\n";
    for (const Curve& curve : curves) text += CurveText(curve);
    return text + "</Animation>\n";
}

// The same keys on both scale channels.
std::vector<Curve> Scale(const std::vector<Key>& keys) {
    return {{ScaleX, keys}, {ScaleY, keys}};
}

std::vector<Curve> Join(std::vector<Curve> a, const std::vector<Curve>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The board's directions in the order of the animation names: LEFT, RIGHT, UP, DOWN.
const char* const Directions[4] = {"LEFT", "RIGHT", "UP", "DOWN"};
const int DirectionX[4] = {-1, 1, 0, 0}, DirectionY[4] = {0, 0, -1, 1};
const char* const StoneNames[16] = {"BLUE",   "CYAN", "GRAY", "GREEN", "MAGENTA", "RED",  "YELLOW", "BLACK",
                                    "HAMMER", "BOLT", "BOMB", "COLOR", "SHUFFLE", "FIRE", "SWAP",   "HEART"};

constexpr double Cell = 2 * Half; // one cell in local units
constexpr double SwapTime = 0.32, ReturnTime = 0.36, Reach = 0.42;

// A stone arriving from the neighbour behind it in dir: it slides one cell.
std::vector<Curve> Arrive(int dir) {
    std::vector<Curve> curves;
    if (DirectionX[dir]) curves.push_back({OffsetX, {{0, -DirectionX[dir] * Cell}, {SwapTime, 0}}});
    if (DirectionY[dir]) curves.push_back({OffsetY, {{0, -DirectionY[dir] * Cell}, {SwapTime, 0}}});
    return curves;
}

// A moving stone passes over the other (growing) or under it (shrinking).
std::vector<Curve> Lift(bool over, double length) {
    double peak = over ? 1.22 : 0.84;
    return Scale({{0, 1}, {length * 0.5, peak}, {length, 1}});
}

// A stone that starts towards its neighbour in dir and comes back: the refused swap.
std::vector<Curve> Return(int dir) {
    std::vector<Curve> curves;
    if (DirectionX[dir])
        curves.push_back(
            {OffsetX, {{0, 0}, {ReturnTime * 0.45, DirectionX[dir] * Cell * Reach}, {ReturnTime, 0}}});
    if (DirectionY[dir])
        curves.push_back(
            {OffsetY, {{0, 0}, {ReturnTime * 0.45, DirectionY[dir] * Cell * Reach}, {ReturnTime, 0}}});
    return curves;
}

std::string NamedAnimations() {
    std::string text =
        "\n; The boards' named moves: a stone's moves, rotations and returns in a swap, its shuffles, "
        "and its attribute's moves.\n";
    for (int stone = 0; stone < 16; ++stone)
        for (int dir = 0; dir < 4; ++dir) {
            // The stone that came over the other turns a little as it goes, leaning into the move.
            double lean = (dir == 0 || dir == 2 ? -1 : 1) * 0.35;
            std::vector<Curve> curves = Join(Arrive(dir), Lift(true, SwapTime));
            curves.push_back({RotateZ, {{0, 0}, {SwapTime * 0.5, lean}, {SwapTime, 0}}});
            text +=
                AnimationText(Quote(std::string("ANM_ROTATE") + Directions[dir] + "_" + StoneNames[stone]),
                              SwapTime, curves);
        }
    for (int dir = 0; dir < 4; ++dir)
        text += AnimationText(Quote(std::string("ANM_MOVE") + Directions[dir]), SwapTime,
                              Join(Arrive(dir), Lift(false, SwapTime)));
    for (int dir = 0; dir < 4; ++dir)
        text += AnimationText(Quote(std::string("ANM_MOVE") + Directions[dir] + "_RETURN_UP"), ReturnTime,
                              Join(Return(dir), Lift(true, ReturnTime)));
    for (int dir = 0; dir < 4; ++dir)
        text += AnimationText(Quote(std::string("ANM_MOVE") + Directions[dir] + "_RETURN_DOWN"), ReturnTime,
                              Join(Return(dir), Lift(false, ReturnTime)));
    // A shuffle: the old stone spins away to nothing, then the new one spins up out of it.
    for (int colour = 0; colour < 8; ++colour)
        text += AnimationText(Quote(std::string("ANM_SHUFFLE1_") + StoneNames[colour]), 0.15,
                              Join(Scale({{0, 1, Ease}, {0.1375, 0, Hold}, {0.15, 0}}),
                                   {{RotateZ, {{0, 0}, {0.1375, 1.4}}}, {Alpha, {{0, 1}, {0.1375, 0.4}}}}));
    for (int colour = 0; colour < 8; ++colour)
        text += AnimationText(
            Quote(std::string("ANM_SHUFFLE2_") + StoneNames[colour]), 0.35,
            Join(Scale({{0, 0}, {0.24, 1.12}, {0.35, 1}}), {{RotateZ, {{0, -1.4}, {0.24, 0}}}}));
    for (int dir = 0; dir < 4; ++dir)
        text +=
            AnimationText(Quote(std::string("ANM_MOVE_ATTRIB_") + Directions[dir]), SwapTime, Arrive(dir));
    for (int dir = 0; dir < 4; ++dir)
        text += AnimationText(Quote(std::string("ANM_MOVE_ATTRIB_") + Directions[dir] + "_RETURN_UP"),
                              ReturnTime, Return(dir));
    for (int dir = 0; dir < 4; ++dir)
        text += AnimationText(Quote(std::string("ANM_MOVE_ATTRIB_") + Directions[dir] + "_RETURN_DOWN"),
                              ReturnTime, Return(dir));
    return text;
}

// The fall of a stone or an attribute: 1024 units a second, straight, to rest at 1 s, so a start d x 62 / 1024
// s before its end drops it d cells; then it settles with a small bounce.
std::vector<Curve> Fall() {
    return Join(
        {{OffsetY, {{0, -1024, Straight}, {1.0, 0}, {1.06, -4.5}, {1.14, 0}}}},
        {{ScaleX, {{0, 1, Hold}, {1.0, 1.08}, {1.14, 1}}}, {ScaleY, {{0, 1, Hold}, {1.0, 0.9}, {1.14, 1}}}});
}

std::string FixedAnimations() {
    std::string text = "\n; Hover, selection, destruction, falls, the deal and the pause.\n";
    // The code sets a hovered stone's base scale to 1.2; the hover-in grows it there from its resting size,
    // the hover-out shrinks it back from 1.2 to 1.
    text += AnimationText("StoneHoverIn", 0.15, Scale({{0, 1 / 1.2}, {0.15, 1}}));
    text += AnimationText("StoneHoverOut", 0.15, Scale({{0, 1.2}, {0.15, 1}}));
    text += AnimationText("SelectionMarkerIn", 0.22,
                          Join(Scale({{0, 1.35}, {0.22, 1}}), {{Alpha, {{0, 0}, {0.12, 1}}}}));
    text += AnimationText("SelectionMarkerOut", 0.12,
                          Join(Scale({{0, 1}, {0.12, 1.18}}), {{Alpha, {{0, 1}, {0.12, 0}}}}));
    // A destroyed stone swells, flashes and shrinks away; the hammer squashes it first.
    text +=
        AnimationText("StoneDestroy", 0.36,
                      Join(Scale({{0, 1}, {0.1, 1.28}, {0.36, 0}}),
                           {{Alpha, {{0, 1}, {0.16, 1}, {0.36, 0}}}, {RotateZ, {{0.1, 0}, {0.36, 0.9}}}}));
    text += AnimationText("StoneHammerDestroy", 0.45,
                          {{ScaleX, {{0, 1}, {0.07, 1.38}, {0.2, 1.1}, {0.45, 0}}},
                           {ScaleY, {{0, 1}, {0.07, 0.52}, {0.2, 0.9}, {0.45, 0}}},
                           {Alpha, {{0, 1}, {0.25, 1}, {0.45, 0}}}});
    // The attribute removals play over the attribute's new image, so they carry the old one while they run.
    auto image = [](double t, const std::string& name) { return Key{t, 0, Hold, name}; };
    text += AnimationText("LockRemoved", 0.36,
                          Join(Scale({{0, 1}, {0.36, 1.45}}),
                               {{Alpha, {{0, 1}, {0.36, 0}}}, {ImageChannel, {image(0, "AttributeLock")}}}));
    text += AnimationText(
        "DoubleLockCracked", 0.4,
        Join(Scale({{0, 1}, {0.12, 1.2}, {0.4, 1}}),
             {{RotateZ, {{0, 0}, {0.05, 0.12}, {0.1, -0.12}, {0.16, 0}}},
              {ImageChannel, {image(0, "AttributeDoubleLock"), image(0.16, "AttributeLock")}}}));
    text += AnimationText("AnchorRemoved", 0.45,
                          {{OffsetY, {{0, 0}, {0.45, 22}}},
                           {Alpha, {{0, 1}, {0.12, 1}, {0.45, 0}}},
                           {ImageChannel, {image(0, "AttributeAnchor")}}});
    text += AnimationText("StoneFall", 1.14, Fall());
    text += AnimationText("AttributeFall", 1.14, Fall());
    // A new stone is started ten seconds in: it shows from then on, fading in as it enters.
    text += AnimationText("StoneAppear", 10.2,
                          Join({{Alpha, {{0, 0, Hold}, {10, 0, Straight}, {10.2, 1}}}},
                               Scale({{0, 0.6, Hold}, {10, 0.6}, {10.2, 1}})));
    // The deal: each stone drops into its cell out of the dark, a small bounce as it lands.
    text += AnimationText(
        "StoneDealIn", 0.8,
        Join({{OffsetY, {{0, -150}, {0.55, 0}, {0.65, -7}, {0.8, 0}}}, {Alpha, {{0, 0}, {0.22, 1}}}},
             Scale({{0, 0.6}, {0.5, 1}})));
    text += AnimationText("BoardOut", 0.42,
                          Join(Scale({{0, 1}, {0.1, 1.15}, {0.42, 0}}),
                               {{RotateZ, {{0, 0}, {0.42, 1.6}}}, {Alpha, {{0.1, 1}, {0.42, 0}}}}));
    // The board arrives: frames and tiles fade up, the attributes clamp on as the start sound of locks and
    // anchors plays, 1.6 s in.
    text += AnimationText("CellFrameIn", 0.55,
                          Join({{Alpha, {{0, 0}, {0.55, 1}}}}, Scale({{0, 0.85}, {0.55, 1}})));
    text += AnimationText("CellTileIn", 0.7,
                          Join({{Alpha, {{0, 0}, {0.15, 0}, {0.7, 1}}}}, Scale({{0.15, 0.7}, {0.7, 1}})));
    text += AnimationText(
        "CellAttributeIn", 1.6,
        Join({{Alpha, {{0, 0, Hold}, {1.35, 0}, {1.5, 1}}}}, Scale({{0, 2, Hold}, {1.35, 2}, {1.6, 1}})));
    // The pause: cells fade out row by row within 0.2 s; on resume they are started up to half a second into
    // the fade-in, which comes after that half second, so the top row shows first.
    text +=
        AnimationText("CellPauseOut", 0.2, Join({{Alpha, {{0, 1}, {0.2, 0}}}}, Scale({{0, 1}, {0.2, 0.9}})));
    text += AnimationText(
        "CellResumeIn", 0.75,
        Join({{Alpha, {{0, 0, Hold}, {0.5, 0}, {0.75, 1}}}}, Scale({{0, 0.9, Hold}, {0.5, 0.9}, {0.75, 1}})));
    text += AnimationText("SelectionMarkerPauseOut", 0.2, {{Alpha, {{0, 1}, {0.2, 0}}}});
    text += AnimationText("SelectionMarkerResumeIn", 0.75, {{Alpha, {{0, 0, Hold}, {0.5, 0}, {0.75, 1}}}});
    // The no-moves banner pops up, stands, and fades by the time it is hidden, 1.2 s on.
    text += AnimationText("NoMovesBannerShow", 1.2,
                          Join(Scale({{0, 0.5}, {0.2, 1.08}, {0.3, 1}, {0.95, 1}, {1.2, 1.12}}),
                               {{Alpha, {{0, 0}, {0.15, 1}, {0.95, 1}, {1.15, 0}}}}));
    return text;
}

// ---- Sounds ---------------------------------------------------------------------------------------------

double Noise(struct Random* random) {
    return random->Uniform(-1, 1);
}

struct Effect {
    const char* Stem;
    const char* Name; // the Sound's define
    std::function<std::vector<float>()> Make;
};

std::vector<Effect> Effects() {
    return {
        // A stone picked up: a light glassy tick.
        {"board_select", "SelectSound",
         [] {
             return Synthesise(
                 0.12, [](double t) { return Bell(t, 2093, 0.03) * 0.8 + Bell(t, 3136, 0.02) * 0.3; });
         }},
        // Two stones changing places: a soft swish of air and a clack as they settle.
        {"board_swap", "SwapSound",
         [] {
             struct Random random(301);
             LowPass air(2200, EffectRate);
             return Synthesise(0.36, [&](double t) {
                 double swish = air.Step(Noise(&random)) * sin(M_PI * std::min(1.0, t / 0.3)) * 0.7;
                 double clack = t > 0.28 ? Bell(t - 0.28, 1568, 0.025) * 0.6 : 0;
                 return swish + clack;
             });
         }},
        // A swap that does not go: a dull knock and a falling boing.
        {"board_refused", "SwapRefusedSound",
         [] {
             LowPass soft(1100, EffectRate);
             return Synthesise(0.34, [&](double t) {
                 double f = 260 * (1 - 0.3 * std::min(1.0, t / 0.3));
                 return soft.Step((sin(2 * M_PI * f * t) + 0.4 * sin(4 * M_PI * f * t)) *
                                  Envelope(t, 0.004, 0.09));
             });
         }},
        // A stone breaking up: a bright sparkle of glass, short, since a run plays several at once.
        {"board_destroy", "StoneDestroySound",
         [] {
             struct Random random(302);
             LowPass high(6000, EffectRate);
             return Synthesise(0.4, [&](double t) {
                 double shimmer = Bell(t, 2637, 0.06) * 0.5 +
                                  (t > 0.03 ? Bell(t - 0.03, 3520, 0.05) * 0.35 : 0) +
                                  (t > 0.07 ? Bell(t - 0.07, 4186, 0.05) * 0.25 : 0);
                 double grit = high.Step(Noise(&random)) * Envelope(t, 0.001, 0.02) * 0.6;
                 return shimmer + grit;
             });
         }},
        // Stones coming to rest in a column: a low wooden tock.
        {"board_landing", "StoneLandingSound",
         [] {
             LowPass soft(1500, EffectRate);
             return Synthesise(0.18, [&](double t) {
                 double f = 420 * (1 - 0.25 * std::min(1.0, t / 0.05));
                 return soft.Step(sin(2 * M_PI * f * t) * Envelope(t, 0.002, 0.03) +
                                  Bell(t, 1250, 0.015) * 0.2);
             });
         }},
        // No move left: three chimes falling, over a low rumble of the stones being gathered up.
        {"board_no_moves", "NoMovesSound",
         [] {
             struct Random random(303);
             LowPass rumble(240, EffectRate);
             return Synthesise(1.2, [&](double t) {
                 double s = 0;
                 const double notes[3] = {1318.5, 1046.5, 784};
                 for (int i = 0; i < 3; ++i)
                     if (t > 0.15 * i) s += Bell(t - 0.15 * i, notes[i], 0.25) * 0.45;
                 return s + rumble.Step(Noise(&random)) * 2.5 * sin(M_PI * std::min(1.0, t / 1.2));
             });
         }},
        // Locks on the board as it arrives: chains pulled tight, a rattle of small bright links.
        {"board_locks", "LocksOnBoardSound",
         [] {
             return Synthesise(0.6, [](double t) {
                 double s = 0;
                 const double at[5] = {0, 0.05, 0.11, 0.16, 0.24};
                 for (int i = 0; i < 5; ++i)
                     if (t > at[i]) s += Bell(t - at[i], 2200 + 340 * i, 0.035) * (0.5 - 0.06 * i);
                 return s;
             });
         }},
        // Anchors on the board: one heavy iron clank with its ring.
        {"board_anchors", "AnchorsOnBoardSound",
         [] {
             struct Random random(304);
             LowPass thud(500, EffectRate);
             return Synthesise(0.8, [&](double t) {
                 double ring = Bell(t, 392, 0.22) * 0.5 + Bell(t, 587, 0.12) * 0.25;
                 return ring + thud.Step(Noise(&random)) * Envelope(t, 0.002, 0.05) * 2.0;
             });
         }},
    };
}

// The selection marker, a sibling of the cell sprites, and the no-moves banner over the board's middle; both
// hidden until the board shows them, the marker in front of the stones, the banner in front of the board.
std::string Sprites() {
    return "\n; The selection marker and the no-moves banner.\n" +
           SpriteDefinition("SelectionMarker", 0, 0, 0, {{3600, "\"SelectionMarkerImage\""}}, "BoardRoot") +
           SpriteDefinition("NoMovesBanner", 0, 0, -14, {{1000, "\"NoMovesBannerImage\""}}, "BoardRoot");
}

} // namespace

void PaintBoardPicture(cairo_t* cr, int code, double x, double y, double size) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / (2 * Half), size / (2 * Half));
    cairo_new_path(cr);
    PaintSlot(cr, code);
    cairo_restore(cr);
}

void PaintNoMovesBannerLook(cairo_t* cr, double x, double y, double scale) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -BannerW / 2.0, -BannerH / 2.0);
    PaintBanner(cr, BannerW, BannerH);
    cairo_restore(cr);
}

void AddBoardFiles(std::vector<GeneratedFile>* files) {
    std::string text =
        "; The boards' cell pictures, animations and sounds, written by the content generator: do "
        "not edit.\n\n; board_cells.png\n" +
        PictureDefinitions("board_cells", "Generated\\board_cells.png", CellParts(), false, true);
    files->push_back({"Generated/board_cells.png", [] { return PaintedPng(AtlasW, AtlasH, PaintCells); }});
    text +=
        "\n; board_banner.png\n" +
        PictureDefinitions("board_banner", "Generated\\board_banner.png",
                           {{"\"NoMovesBannerImage\"", -BannerW / 2.0f, -BannerH / 2.0f, BannerW, BannerH}},
                           false, true);
    files->push_back(
        {"Generated/board_banner.png", [] { return PaintedPng(BannerW, BannerH, PaintBanner); }});
    text += Sprites() + NamedAnimations() + FixedAnimations() + "\n; The boards' sounds.\n";
    for (const Effect& effect : Effects())
        text += AddEffectFile(files, effect.Stem, effect.Name, effect.Make);
    files->push_back({"Generated/data_board.inc", [text] { return text; }});
}
