// Drawing helpers over cairo: the shared look of every generated picture.
#include "content/generator/paint.h"

#include "content/generator/shared.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Draws gem stones, a cave, panels, ticks and text onto cairo contexts and turns finished surfaces
// into PNG bytes. A stone starts as a polygon from Outline around the origin, which Path places at
// a position and radius while Scale shades each face. PaintCave layers a backdrop, walls,
// PaintStone and PaintGlow from back to front. PaintedPng runs a caller's painter on a new surface
// and hands it to PngBytes, which also frees it. The painters change the context's source, path
// and line settings without restoring them, so a caller sets what it needs before its own drawing.
// TextLock lets one thread at a time through PaintText.
struct Point {
    double X, Y;
};

// The outline of a cut, for a unit radius, clockwise from the top.
std::vector<Point> Outline(Cut shape) {
    std::vector<Point> p;
    // Angle 0 is the top, as y is negated and cairo's y grows downwards, so a growing angle runs
    // clockwise on the screen.
    auto ring = [&](int n, double start, double rx, double ry) {
        for (int i = 0; i < n; ++i) {
            double a = start + 2 * M_PI * i / n;
            p.push_back({rx * sin(a), -ry * cos(a)});
        }
    };
    switch (shape) {
    case Cut::Brilliant:
        ring(16, 0, 1, 1);
        break;
    case Cut::Square:
        p = {{-0.78, -0.86}, {0.78, -0.86}, {0.86, -0.78}, {0.86, 0.78},
             {0.78, 0.86},   {-0.78, 0.86}, {-0.86, 0.78}, {-0.86, -0.78}};
        break;
    case Cut::Emerald:
        p = {{-0.40, -0.95}, {0.40, -0.95}, {0.72, -0.62}, {0.72, 0.62},
             {0.40, 0.95},   {-0.40, 0.95}, {-0.72, 0.62}, {-0.72, -0.62}};
        break;
    case Cut::Trillion:
        // A triangle with softly cut tips.
        p = {{-0.10, -0.92}, {0.10, -0.92}, {0.98, 0.62}, {0.88, 0.78}, {-0.88, 0.78}, {-0.98, 0.62}};
        break;
    case Cut::Hexagon:
        // Starting at 30 degrees leaves a flat edge at the top and puts corners at the far left
        // and right, (0.95, 0) and (-0.95, 0).
        ring(6, M_PI / 6, 0.95, 0.95);
        break;
    case Cut::Rhombus:
        p = {{0, -1}, {0.78, 0}, {0, 1}, {-0.78, 0}};
        break;
    case Cut::Heart:
        for (int i = 0; i < 20; ++i) {
            double t = 2 * M_PI * i / 20;
            // At t = 0 this gives y = -5, scaled to (-5 + 2.5) / 17 = -0.15, the notch between the
            // lobes. At t = pi it gives 17, scaled to about 1.15, so the tip hangs a little past
            // the nominal radius.
            double x = 16 * pow(sin(t), 3);
            double y = -(13 * cos(t) - 5 * cos(2 * t) - 2 * cos(3 * t) - cos(4 * t));
            p.push_back({x / 17.0, (y + 2.5) / 17.0});
        }
        break;
    case Cut::Pear:
        // A drop: a round bottom drawn up to a point at the top.
        for (int i = 0; i < 20; ++i) {
            double t = 2 * M_PI * i / 20;
            // At y = -1 both the sine and the root are zero, which closes the drop to its point;
            // the factor 0.62 to 0.96 keeps the shoulders from bulging. The max stops rounding
            // from giving the root a negative number.
            double y = -cos(t),
                   x = sin(t) * (0.62 + 0.34 * (1 - y) / 2) * sqrt(std::max(0.0, (1 + y) / 2)) * 1.2;
            p.push_back({x, y * 0.98 + 0.04});
        }
        break;
    case Cut::Nugget:
        // A rough lump: an uneven ring, the same on every board.
        p = {{-0.18, -0.92}, {0.30, -0.70}, {0.74, -0.78}, {0.92, -0.20}, {0.78, 0.30},   {0.86, 0.66},
             {0.30, 0.88},   {-0.20, 0.74}, {-0.70, 0.86}, {-0.94, 0.36}, {-0.78, -0.10}, {-0.88, -0.56}};
        break;
    }
    return p;
}

// Replaces the context's current path and draws nothing; the caller fills or strokes it. The
// points are offsets from (x, y) in units of r.
void Path(cairo_t* cr, const std::vector<Point>& points, double x, double y, double r) {
    cairo_new_path(cr);
    for (size_t i = 0; i < points.size(); ++i) {
        double px = x + points[i].X * r, py = y + points[i].Y * r;
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
}

// Light 1 leaves the colour as it is. Above 1 it moves towards white by the excess, so 1.35 goes
// 35 % of the way; below 1 it moves towards black, so 0.45 keeps 45 % of each channel. The ends
// clamp at 0 and 2, and both targets carry the colour's own alpha, so that never changes.
Colour Scale(Colour c, double light) {
    if (light >= 1) return Mix(c, Hex(0xFFFFFF, c.A), std::min(1.0, light - 1));
    return Mix(Hex(0x000000, c.A), c, std::max(0.0, light));
}

} // namespace

// Not recursive: a thread that already holds it must not call PaintText, which takes it itself.
std::mutex TextLock;

// PaintCave picks from here with a random number modulo 7, so the count there must follow the size
// of the table.
const StoneLook Stones[7] = {
    {0xD8283C, Cut::Brilliant}, {0x2F6BE0, Cut::Square},  {0x1FA85A, Cut::Emerald}, {0xF0A020, Cut::Trillion},
    {0x9A4FD0, Cut::Hexagon},   {0xE8F4FF, Cut::Rhombus}, {0xE86A9A, Cut::Heart},
};

// The order differs from Stones, and a pear stands here where the other has a heart, so an index
// into one table does not give the same stone in the other.
const StoneLook BoardStones[7] = {
    {0x2F6BE0, Cut::Square},  {0x1EC4D4, Cut::Pear},      {0xE8F4FF, Cut::Rhombus},  {0x1FA85A, Cut::Emerald},
    {0xB04FD8, Cut::Hexagon}, {0xD8283C, Cut::Brilliant}, {0xF2B81E, Cut::Trillion},
};

// Takes 0xRRGGBB and ignores the bits above it: 0xF0A020 becomes 240/255, 160/255 and 32/255,
// about 0.94, 0.63 and 0.13.
Colour Hex(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Blends alpha along with the colour. t is not clamped, so values outside 0 to 1 run past the two
// ends; Scale clamps before it calls.
Colour Mix(Colour a, Colour b, double t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
}

void SetColour(cairo_t* cr, Colour c) {
    cairo_set_source_rgba(cr, c.R, c.G, c.B, c.A);
}

// The picture starts fully transparent, and the caller owns it until it is destroyed or given to
// PngBytes.
cairo_surface_t* NewPicture(int width, int height) {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

std::string PaintedPng(int width, int height, const std::function<void(cairo_t* cr, int w, int h)>& paint) {
    cairo_surface_t* surface = NewPicture(width, height);
    cairo_t* cr = cairo_create(surface);
    paint(cr, width, height);
    // The context goes first, since PngBytes releases the surface and the context holds a
    // reference to it.
    cairo_destroy(cr);
    return PngBytes(surface);
}

// Takes over the surface and destroys it whether or not the writing succeeds, so the caller must
// not use it afterwards.
std::string PngBytes(cairo_surface_t* surface) {
    std::string bytes;
    cairo_surface_flush(surface);
    cairo_status_t status = cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Cairo hands over the PNG in pieces, in order; the closure is the string above, since
            // a plain C callback cannot capture it.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    // A failed write may already have appended some pieces, so an empty string is returned instead
    // of a cut-off picture.
    return status == CAIRO_STATUS_SUCCESS ? bytes : std::string();
}

// Expects no path to be pending, because the arc would be joined to an existing current point. It
// paints with the operator in force, which lets callers set ADD to make it lighten what lies
// beneath.
void PaintGlow(cairo_t* cr, double x, double y, double radius, Colour colour) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    cairo_pattern_add_color_stop_rgba(glow, 0, colour.R, colour.G, colour.B, colour.A);
    cairo_pattern_add_color_stop_rgba(glow, 0.35, colour.R, colour.G, colour.B, colour.A * 0.45);
    // The colour stays the same and only the alpha reaches zero, so the disc has no visible edge.
    cairo_pattern_add_color_stop_rgba(glow, 1, colour.R, colour.G, colour.B, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
}

// top is a share of the height: with 0.5 on a picture 1000 high, the shade starts clear at 500, is
// 85 % opaque at 650 and solid at the bottom.
void PaintCaveFloor(cairo_t* cr, int width, int height, double top) {
    cairo_pattern_t* floor = cairo_pattern_create_linear(0, height * top, 0, height);
    cairo_pattern_add_color_stop_rgba(floor, 0, 0.03, 0.03, 0.09, 0);
    cairo_pattern_add_color_stop_rgba(floor, 0.3, 0.03, 0.03, 0.09, 0.85);
    cairo_pattern_add_color_stop_rgba(floor, 1, 0.02, 0.02, 0.05, 1);
    cairo_rectangle(cr, 0, height * top, width, height * (1 - top));
    cairo_set_source(cr, floor);
    cairo_fill(cr);
    cairo_pattern_destroy(floor);
}

void PaintCave(cairo_t* cr, int width, int height, double lx, double ly, uint64_t seed) {
    // One generator feeds the walls, ridges, stones and dust in turn, so adding or removing a draw
    // changes everything painted after it.
    Random random(seed);
    cairo_pattern_t* depth = cairo_pattern_create_linear(0, 0, 0, height);
    Colour deep = Hex(Palette::CaveDeep), mid = Hex(Palette::CaveMid);
    cairo_pattern_add_color_stop_rgb(depth, 0, deep.R, deep.G, deep.B);
    cairo_pattern_add_color_stop_rgb(depth, 0.55, mid.R, mid.G, mid.B);
    cairo_pattern_add_color_stop_rgb(depth, 1, deep.R * 0.8, deep.G * 0.8, deep.B * 0.8);
    cairo_set_source(cr, depth);
    cairo_paint(cr);
    cairo_pattern_destroy(depth);

    // Far rock in a lighter blue, then the near walls almost black: the cave has depth.
    for (int layer = 0; layer < 2; ++layer) {
        Colour rock = layer == 0 ? Mix(deep, Hex(Palette::CaveLight), 0.25) : Hex(0x070818);
        double reach = layer == 0 ? 0.30 : 0.18;
        for (int side = 0; side < 2; ++side) {
            cairo_new_path(cr);
            double edge = side == 0 ? 0 : width;
            cairo_move_to(cr, edge, 0);
            int steps = 14;
            for (int i = 0; i <= steps; ++i) {
                double y = height * i / double(steps);
                double bulge = sin(M_PI * i / steps) * 0.5 + 0.5;
                // The wall is widest halfway down. On a picture 1000 wide, the near wall reaches
                // 180 there and about 130 at the top and bottom, before each point is varied by
                // 0.75 to 1.15.
                double x = width * reach * (0.45 + 0.55 * bulge) * random.Uniform(0.75, 1.15);
                cairo_line_to(cr, side == 0 ? x : width - x, y);
            }
            cairo_line_to(cr, edge, height);
            cairo_close_path(cr);
            // Darker towards the screen's edge; the near walls catch a rim of the lantern's light.
            double inner = width * reach * 1.1;
            cairo_pattern_t* shade =
                cairo_pattern_create_linear(edge, 0, side == 0 ? inner : width - inner, 0);
            Colour far = Mix(rock, Hex(0x000000), 0.45);
            cairo_pattern_add_color_stop_rgb(shade, 0, far.R, far.G, far.B);
            cairo_pattern_add_color_stop_rgb(shade, 1, rock.R, rock.G, rock.B);
            cairo_set_source(cr, shade);
            // The context keeps its own reference to the source, so the pattern can be released
            // before the fill uses it.
            cairo_pattern_destroy(shade);
            if (layer == 0) {
                cairo_fill(cr);
                continue;
            }
            // Preserved so that the stroke below can follow the same outline as the rim.
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            SetColour(cr, Mix(rock, Hex(Palette::Lantern), 0.12));
            cairo_stroke(cr);
        }
        // The floor: a ridge across the bottom.
        cairo_new_path(cr);
        cairo_move_to(cr, 0, height);
        // The ridge varies by 14 pixels either way on the far layer and 28 on the near one,
        // whatever the picture's size.
        for (int i = 0; i <= 16; ++i)
            cairo_line_to(cr, width * i / 16.0,
                          height * (layer == 0 ? 0.80 : 0.90) + random.Uniform(-14, 14) * (layer + 1));
        cairo_line_to(cr, width, height);
        cairo_close_path(cr);
        SetColour(cr, rock);
        cairo_fill(cr);
    }

    // Stones in the walls catch a little of the light.
    for (int i = 0; i < 18; ++i) {
        // Half the stones fall on each side, within the outer 16 % of the width where the walls
        // are.
        double x =
            random.Next() % 2 ? random.Uniform(10, width * 0.16) : random.Uniform(width * 0.84, width - 10);
        double y = random.Uniform(height * 0.05, height * 0.95);
        PaintStone(cr, Stones[random.Next() % 7], x, y, random.Uniform(5, 11), 0.55);
    }

    // The lantern's warm light, and dust drifting in it.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    // ADD has to be set after the stones, since PaintStone returns with the operator at OVER. The
    // small glow falls inside the large one, and the two sum to a bright core.
    PaintGlow(cr, lx, ly, height * 0.75, Hex(Palette::Lantern, 0.22));
    PaintGlow(cr, lx, ly, height * 0.25, Hex(Palette::LanternGlow, 0.30));
    for (int i = 0; i < 60; ++i) {
        // The power 0.7 moves the dust outwards from an even spread of distances: a draw of 0.5
        // lands at 0.62 of the reach instead of half. The reach is flattened to 70 % vertically
        // below.
        double a = random.Uniform(0, 2 * M_PI), d = pow(random.Uniform(0, 1), 0.7) * height * 0.5;
        PaintGlow(cr, lx + cos(a) * d, ly + sin(a) * d * 0.7, random.Uniform(1.5, 3.5),
                  Hex(Palette::LanternGlow, random.Uniform(0.2, 0.6)));
    }
    // Under ADD the vignette could only lighten, never darken.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    // A soft vignette keeps the eye in the middle.
    cairo_pattern_t* vignette = cairo_pattern_create_radial(width / 2.0, height / 2.0, height * 0.35,
                                                            width / 2.0, height / 2.0, width * 0.75);
    // Clear out to 35 % of the height, then darker towards 75 % of the width. At 1000 by 600 a
    // corner is 583 from the centre, so its alpha is (583 - 210) / 540 * 0.6, about 0.41.
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0, 0, 0.02, 0.6);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
}

// (x, y) is the centre and lit scales the whole stone, 1 being its own colour. On return the path
// is empty and the operator is OVER, whatever it was before.
void PaintStone(cairo_t* cr, const StoneLook& look, double x, double y, double r, double lit) {
    std::vector<Point> outline = Outline(look.Shape);
    Colour base = Scale(Hex(look.Colour), lit);

    // The soft shadow, 2-3 px down at about 35 % black.
    for (int i = 3; i >= 1; --i) {
        // Copies 12, 8 and 4 % larger than the stone overlap, so the black is 0.12 at the outer
        // edge and 1 - 0.88 * 0.88 * 0.88, about 0.32, where all three lie.
        Path(cr, outline, x, y + r * 0.06 + 1.5, r * (1 + 0.04 * i));
        cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
        cairo_fill(cr);
    }

    // The table: the outline made smaller and moved towards the light.
    double tableScale = 0.52, tx = x - r * 0.06, ty = y - r * 0.08;
    std::vector<Point> table = outline;
    // Corner i of the table still belongs to corner i of the outline, which the facets below rely
    // on to join the two.
    for (Point& p : table) p = {p.X * tableScale, p.Y * tableScale};
    const double lightX = -0.6, lightY = -0.8;
    for (size_t i = 0; i < outline.size(); ++i) {
        size_t j = (i + 1) % outline.size();
        // The middle of the edge, seen from the centre, serves as the direction the facet faces.
        double mx = (outline[i].X + outline[j].X) / 2, my = (outline[i].Y + outline[j].Y) / 2;
        double length = std::max(1e-6, std::hypot(mx, my));
        double facing = (mx * lightX + my * lightY) / length; // -1 away from the light, 1 towards it
        // Odd and even facets differ by 0.12 so that neighbours stay distinct. On the rhombus, the
        // upper left facet (i = 3) faces the light almost fully and gets 0.9 + 0.45 + 0.06 = 1.41,
        // while the upper right (i = 0) gets about 0.96.
        double light = 0.9 + 0.45 * facing + (i % 2 ? 0.06 : -0.06);
        cairo_new_path(cr);
        cairo_move_to(cr, x + outline[i].X * r, y + outline[i].Y * r);
        cairo_line_to(cr, x + outline[j].X * r, y + outline[j].Y * r);
        cairo_line_to(cr, tx + table[j].X * r, ty + table[j].Y * r);
        cairo_line_to(cr, tx + table[i].X * r, ty + table[i].Y * r);
        cairo_close_path(cr);
        SetColour(cr, Scale(base, light));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, std::max(0.5, r * 0.02));
        // A thin line in nearly the facet's own shade covers the seam that antialiasing leaves
        // between neighbours.
        SetColour(cr, Scale(base, light * 0.92));
        cairo_stroke(cr);
    }
    // The table, lighter at its lit corner.
    Path(cr, table, tx, ty, r);
    cairo_pattern_t* face =
        cairo_pattern_create_linear(tx - r * 0.5, ty - r * 0.5, tx + r * 0.5, ty + r * 0.5);
    Colour hi = Scale(base, 1.35), lo = Scale(base, 0.95);
    cairo_pattern_add_color_stop_rgba(face, 0, hi.R, hi.G, hi.B, 1);
    cairo_pattern_add_color_stop_rgba(face, 1, lo.R, lo.G, lo.B, 1);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    // A dark rim holds the stone together.
    Path(cr, outline, x, y, r);
    // Stones with a radius under 16 keep a rim of 0.8 pixels instead of a thinner one.
    cairo_set_line_width(cr, std::max(0.8, r * 0.05));
    SetColour(cr, Scale(base, 0.45));
    cairo_stroke(cr);

    // The white spark.
    double sx = tx - r * 0.22, sy = ty - r * 0.2, s = r * 0.28 * std::min(1.0, lit + 0.2);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    // Additive, so the halo brightens the facets; a dim stone gets a weaker one.
    PaintGlow(cr, sx, sy, s * 1.4, {1, 1, 1, 0.55 * lit});
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_new_path(cr);
    cairo_move_to(cr, sx, sy - s);
    // Both control points sit close to the centre, which pulls each side inwards and makes a
    // four-pointed star.
    cairo_curve_to(cr, sx + s * 0.1, sy - s * 0.1, sx + s * 0.1, sy - s * 0.1, sx + s, sy);
    cairo_curve_to(cr, sx + s * 0.1, sy + s * 0.1, sx + s * 0.1, sy + s * 0.1, sx, sy + s);
    cairo_curve_to(cr, sx - s * 0.1, sy + s * 0.1, sx - s * 0.1, sy + s * 0.1, sx - s, sy);
    cairo_curve_to(cr, sx - s * 0.1, sy - s * 0.1, sx - s * 0.1, sy - s * 0.1, sx, sy - s);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9 * std::min(1.0, lit));
    cairo_fill(cr);
}

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Without a new sub-path the first arc would be joined by a line to any earlier current point.
    // The shape is added to the path, so callers clear it first. Cairo draws the straight sides
    // itself, between one arc's end and the next one's start. The radius should be at most half
    // the shorter side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void PaintPanel(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // The drop shadow, 8 px down, spread over 12 px in rings of falling alpha.
    for (int i = 12; i >= 1; --i) {
        cairo_new_path(cr);
        // Each ring grows half a pixel per side for each step, up to 6, so the shadow ends 14
        // pixels below the panel and 6 beyond its sides.
        RoundedRectangle(cr, x - i * 0.5, y + 8 - i * 0.5, w + i, h + i, radius + i * 0.5);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45 / 12);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    RoundedRectangle(cr, x, y, w, h, radius);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + h);
    Colour top = Mix(Hex(Palette::PanelFace), Hex(0x4A3A70), 0.35), bottom = Hex(Palette::PanelFace);
    cairo_pattern_add_color_stop_rgba(face, 0, top.R, top.G, top.B, 0.94);
    cairo_pattern_add_color_stop_rgba(face, 1, bottom.R, bottom.G, bottom.B, 0.92);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_line_width(cr, 2);
    SetColour(cr, Hex(Palette::Gold));
    cairo_stroke(cr);
    cairo_new_path(cr);
    // Covers 2 to 3 pixels inside the edge, while the gold line ends 1 pixel inside, leaving a
    // sliver of face between them. The radius shrinks by the same 2.5 to keep the corners
    // concentric.
    RoundedRectangle(cr, x + 2.5, y + 2.5, w - 5, h - 5, radius - 2.5);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Hex(Palette::GoldHighlight, 0.55));
    cairo_stroke(cr);
}

// (x, y) is the top left of a square of the given size. The same path is stroked twice, wide then
// narrow, leaving a border of 0.03 of the size on each side.
void PaintTick(cairo_t* cr, double x, double y, double size, Colour edge, Colour colour) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + size * 0.22, y + size * 0.52);
    cairo_line_to(cr, x + size * 0.43, y + size * 0.74);
    cairo_line_to(cr, x + size * 0.80, y + size * 0.26);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, size * 0.17);
    SetColour(cr, edge);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, size * 0.11);
    SetColour(cr, colour);
    cairo_stroke(cr);
}

void PaintText(cairo_t* cr, const std::string& utf8, const char* family, bool bold, double size, double x,
               double y, Colour colour, bool centre) {
    // Held from choosing the font to the last glyph, so no two calls overlap.
    std::lock_guard<std::mutex> hold(TextLock);
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    // No hinting: the same outlines on every machine.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_text_extents_t extents;
    // Measured after the font, size and options are set, so the width is that of the text as
    // drawn.
    cairo_text_extents(cr, utf8.c_str(), &extents);
    // Centres on the advance width: text 120 wide at x = 400 starts at 340. y is the baseline.
    double left = centre ? x - extents.x_advance / 2 : x;
    // Three faint copies, the farthest first, make a soft shadow down and to the right. Drawing
    // text moves the current point, so each copy is placed afresh.
    for (int i = 3; i >= 1; --i) {
        cairo_move_to(cr, left + i * 0.5, y + i * 0.7);
        cairo_set_source_rgba(cr, 0, 0, 0.05, 0.28);
        cairo_show_text(cr, utf8.c_str());
    }
    cairo_move_to(cr, left, y);
    SetColour(cr, colour);
    // Leaves the current point at the text's end, so a caller begins its next shape with a new
    // path.
    cairo_show_text(cr, utf8.c_str());
}
