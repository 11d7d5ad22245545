// The things hidden in the scenes and the foreground pieces that half cover them, painted with cairo into a
// box of their own size: shaded from the light at the upper left, outlined a shade darker, with a glint.
#include "content/generator/scene_levels.h"

#include "content/generator/paint.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Angles in this file are radians, and cairo's y axis points down: 0 is to the right, Pi / 2 down,
// Pi left and 3 * Pi / 2 up. An arc from Pi to 2 * Pi is therefore the upper half of a circle,
// which is how the handles and the horseshoe's bend are drawn.
constexpr double Pi = 3.14159265358979323846;

// The white end of the blend carries c's own alpha, so a half-transparent colour such as the lens
// glass gets brighter without getting more solid.
Colour Lighter(Colour c, double t) {
    return Mix(c, Colour{1, 1, 1, c.A}, t);
}
// Like Lighter, this keeps c's alpha by giving it to the black end. Shade uses it twice at
// different strengths: 0.35 for the shadowed side of the fill and 0.6 for the outline, so the edge
// still shows against the darkest part of the fill.
Colour Darker(Colour c, double t) {
    return Mix(c, Colour{0, 0, 0, c.A}, t);
}

// Fills the current path with the colour lit from the upper left of (x0, y0)-(x1, y1), then outlines it.
void Shade(cairo_t* cr, Colour c, double x0, double y0, double x1, double y1, double line = 1.5) {
    // The two points are where the gradient starts and ends, not a clip. Beyond them cairo carries
    // on with the end colours, so the path may reach outside the box. Giving both points the same
    // y, as the hammer's handle does, lights a shape straight across and makes it look round.
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    Colour a = Lighter(c, 0.35), b = Darker(c, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 0, a.R, a.G, a.B, a.A);
    // The plain colour sits a little past the middle, so the lit stretch is slightly longer than
    // the shadowed one.
    cairo_pattern_add_color_stop_rgba(p, 0.55, c.R, c.G, c.B, c.A);
    cairo_pattern_add_color_stop_rgba(p, 1, b.R, b.G, b.B, b.A);
    cairo_set_source(cr, p);
    // The path has to survive the fill because the stroke below follows the same outline.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the source, so giving up this one here frees nothing
    // that is still in use and keeps the pattern from leaking.
    cairo_pattern_destroy(p);
    // A line of 0 or less means no outline. It is used for flames, eyes, pips and glass, where a
    // dark edge would be too heavy or another shape supplies the edge.
    if (line > 0) {
        SetColour(cr, Darker(c, 0.6));
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
    } else {
        // The stroke in the other branch empties the path, and this does the same when there is no
        // stroke. Callers count on it: many go straight from one Shade to cairo_rectangle or
        // Ellipse without starting a new path, and a leftover outline would be painted again with
        // the next part.
        cairo_new_path(cr);
    }
}

// A spot of nearly opaque white. Its radius is in drawing units and not a fraction of the box, so
// callers pass about 1 to 2.5 and the spot does not grow with the thing.
void Glint(cairo_t* cr, double x, double y, double r) {
    // Without this, cairo_arc would draw a straight line from the current point to the start of
    // the circle.
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * Pi);
    SetColour(cr, Colour{1, 1, 1, 0.8});
    cairo_fill(cr);
}

// Adds an ellipse to the current path and paints nothing, so the caller chooses between Shade, a
// fill and a stroke. Both radii must be above zero: a scale of 0 cannot be inverted and puts the
// cairo context into an error state, after which it stops drawing.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Keeps the ellipse from being joined by a line to whatever the path already holds. This lets
    // two leaflets or a mask's eyes share a path with other shapes.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    // The path is not part of the saved state, so the ellipse stays while the scaling goes. A
    // later stroke then has the same width all round, where a scaled pen would be thick on two
    // sides.
    cairo_restore(cr);
}

// Strokes at once and drops any path that was being built, so it has to come between shapes and
// not inside one. The round cap reaches half the width past both ends, and the cap and width stay
// set on the context for later strokes.
void Line(cairo_t* cr, double x0, double y0, double x1, double y1, Colour c, double width) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Fixed materials for parts that keep their look whatever colour the thing itself is given, such
// as the wooden cork of a coloured bottle.
const Colour Brass = Hex(0xD0A040), Iron = Hex(0x707888), Wood = Hex(0x8A5A30), Paper = Hex(0xE8D8B0),
             Silver = Hex(0xC8D0DC), Wax = Hex(0xF0E6C8), Glass = Hex(0x7FC8C0, 0.9), Leather = Hex(0x8A4A28);

// Ring, shank and two teeth form one path, so one gradient runs across the whole key. In a 60 by
// 36 box r is 12.24: the ring ends at x = 25.98 and the shank starts at 24.48, which gives the
// small overlap that joins them.
void PaintKey(cairo_t* cr, double w, double h) {
    double r = h * 0.34;
    cairo_new_path(cr);
    cairo_arc(cr, r + 1.5, h / 2, r, 0, 2 * Pi);
    cairo_new_sub_path(cr);
    // Runs against the direction of the outer circle, so the two windings cancel to 0 inside it
    // and leave a see-through hole.
    cairo_arc_negative(cr, r + 1.5, h / 2, r * 0.45, 2 * Pi, 0);
    cairo_rectangle(cr, 2 * r, h / 2 - h * 0.09, w - 2 * r - 2, h * 0.18);
    cairo_rectangle(cr, w * 0.72, h / 2, w * 0.08, h * 0.3);
    cairo_rectangle(cr, w * 0.86, h / 2, w * 0.08, h * 0.38);
    // The winding rule is what makes this shape work. The rectangles run the same way round as the
    // outer circle, so where a tooth overlaps the shank the count is 2 and stays filled. The
    // even-odd rule would cut those overlaps out.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Shade(cr, Brass, 0, 0, w, h);
    Glint(cr, r * 0.6, h / 2 - r * 0.6, 1.6);
}

// Painted from back to front: glow, handle, cap, glass, flame, bars, base. The bars have to follow
// the flame to appear in front of it, and the base comes last to cover their lower ends.
void PaintLantern(cairo_t* cr, double w, double h) {
    PaintGlow(cr, w / 2, h * 0.58, w * 0.5, Hex(Palette::LanternGlow, 0.45));
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h * 0.12, w * 0.14, Pi, 2 * Pi);
    SetColour(cr, Darker(Iron, 0.3));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, w * 0.22, h * 0.16, w * 0.56, h * 0.12);
    Shade(cr, Iron, 0, 0, w, h * 0.3);
    cairo_rectangle(cr, w * 0.27, h * 0.28, w * 0.46, h * 0.52);
    // The gradient covers just the height of the glass, so the full range from light to dark falls
    // within it instead of being spread over the whole lantern.
    Shade(cr, Hex(Palette::Lantern, 0.95), 0, h * 0.28, w, h * 0.8);
    Ellipse(cr, w / 2, h * 0.56, w * 0.08, h * 0.12);
    SetColour(cr, Hex(0xFFF6D0));
    cairo_fill(cr);
    for (double x : {0.27, 0.5, 0.73}) Line(cr, w * x, h * 0.28, w * x, h * 0.8, Darker(Iron, 0.3), 2);
    cairo_rectangle(cr, w * 0.18, h * 0.8, w * 0.64, h * 0.14);
    Shade(cr, Iron, 0, h * 0.8, w, h);
}

// Drawn lying flat around the origin and then turned by -0.7 radians, which lifts the right-hand
// end. The length comes from the box's diagonal: in a 50 by 46 box l is about 31.3, and turned, it
// reaches about 23.9 to either side, just inside the half width of 25.
void PaintFeather(cairo_t* cr, double w, double h, Colour c) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, -0.7);
    double l = std::hypot(w, h) * 0.46, b = std::min(w, h) * 0.32;
    cairo_new_path(cr);
    cairo_move_to(cr, -l, 0);
    cairo_curve_to(cr, -l * 0.4, -b * 1.2, l * 0.6, -b, l, 0);
    cairo_curve_to(cr, l * 0.6, b, -l * 0.4, b * 1.2, -l, 0);
    Shade(cr, c, -l, -b, l, b, 1.2);
    // Nine barbs on the upper side of the vane, from -0.72 to 0.72 of its half length, all leaning
    // towards the tip. The shaft is drawn after them and hides where they start.
    for (int i = -4; i <= 4; ++i)
        Line(cr, i * l * 0.18, 0, i * l * 0.18 + l * 0.12, -b * 0.7, Darker(c, 0.3), 0.8);
    Line(cr, -l * 1.05, 0, l * 0.95, 0, Lighter(c, 0.6), 1.4);
    // Undoes the shift and the turn as well as the drawing state, so the caller's coordinates are
    // as they were.
    cairo_restore(cr);
}

// The dish is painted last so that it covers the candle's foot: the wax runs down to 0.88 of the
// height and the dish begins at 0.82.
void PaintCandle(cairo_t* cr, double w, double h) {
    PaintGlow(cr, w / 2, h * 0.16, w * 0.45, Hex(Palette::LanternGlow, 0.5));
    Ellipse(cr, w / 2, h * 0.16, w * 0.1, h * 0.12);
    SetColour(cr, Hex(0xFFD060));
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.3, h * 0.3, w * 0.4, h * 0.58);
    Shade(cr, Wax, 0, 0, w, h);
    Ellipse(cr, w / 2, h * 0.9, w * 0.45, h * 0.08);
    Shade(cr, Brass, 0, h * 0.82, w, h);
}

// The outline goes down the right side and back up the left in mirrored curves. The cork follows
// the glass because it overlaps the neck, from 0.02 to 0.12 of the height where the neck starts at
// 0.06.
void PaintBottle(cairo_t* cr, double w, double h, Colour c) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.4, h * 0.06);
    cairo_line_to(cr, w * 0.6, h * 0.06);
    cairo_line_to(cr, w * 0.6, h * 0.32);
    cairo_curve_to(cr, w * 0.92, h * 0.4, w * 0.9, h * 0.6, w * 0.88, h * 0.94);
    cairo_line_to(cr, w * 0.12, h * 0.94);
    cairo_curve_to(cr, w * 0.1, h * 0.6, w * 0.08, h * 0.4, w * 0.4, h * 0.32);
    cairo_close_path(cr);
    Shade(cr, c, 0, 0, w, h);
    cairo_rectangle(cr, w * 0.38, h * 0.02, w * 0.24, h * 0.1);
    Shade(cr, Wood, 0, 0, w, h * 0.12, 1);
    Line(cr, w * 0.28, h * 0.5, w * 0.26, h * 0.82, Colour{1, 1, 1, 0.55}, 2.5);
}

void PaintBook(cairo_t* cr, double w, double h, Colour c) {
    // The pages go down first, shifted right and down from the cover, so that a strip of them
    // stays visible at the right and bottom edges. In a 48 by 40 box that strip is about 1.9 wide
    // and 1.6 high.
    cairo_rectangle(cr, w * 0.1, h * 0.16, w * 0.8, h * 0.68);
    Shade(cr, Paper, 0, 0, w, h, 1);
    cairo_rectangle(cr, w * 0.06, h * 0.1, w * 0.8, h * 0.7);
    Shade(cr, c, 0, 0, w, h);
    cairo_rectangle(cr, w * 0.06, h * 0.1, w * 0.12, h * 0.7);
    SetColour(cr, Darker(c, 0.35));
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.35, h * 0.3, w * 0.36, h * 0.12);
    SetColour(cr, Brass);
    cairo_fill(cr);
}

// The rolled ends are painted over the sheet's edges: the sheet stops at 0.16 and 0.84 of the
// width and the rolls are centred on 0.14 and 0.86. The ribbon comes last, across the lines of
// writing.
void PaintScroll(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, w * 0.16, h * 0.2, w * 0.68, h * 0.6);
    Shade(cr, Paper, 0, 0, w, h);
    for (double x : {0.14, 0.86}) {
        Ellipse(cr, w * x, h / 2, w * 0.1, h * 0.38);
        Shade(cr, Darker(Paper, 0.1), w * (x - 0.1), 0, w * (x + 0.1), h);
    }
    for (int i = 0; i < 3; ++i)
        Line(cr, w * 0.3, h * (0.38 + 0.12 * i), w * 0.7, h * (0.38 + 0.12 * i), Hex(0x6A4A30), 1.2);
    cairo_rectangle(cr, w * 0.46, h * 0.2, w * 0.08, h * 0.6);
    SetColour(cr, Hex(0xB02030));
    cairo_fill(cr);
}

// The clapper is painted after the body and overlaps its rim slightly, from 0.8 of the height
// against the rim at 0.82, so no gap can show between them.
void PaintBell(cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.08, h * 0.82);
    cairo_curve_to(cr, w * 0.22, h * 0.7, w * 0.2, h * 0.16, w / 2, h * 0.12);
    cairo_curve_to(cr, w * 0.8, h * 0.16, w * 0.78, h * 0.7, w * 0.92, h * 0.82);
    cairo_close_path(cr);
    Shade(cr, Brass, 0, 0, w, h);
    Ellipse(cr, w / 2, h * 0.88, w * 0.09, h * 0.08);
    Shade(cr, Darker(Brass, 0.2), 0, h * 0.8, w, h);
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h * 0.1, w * 0.08, 0, 2 * Pi);
    SetColour(cr, Darker(Brass, 0.3));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    Glint(cr, w * 0.36, h * 0.34, 2);
}

// Rim, bowl, stem and foot are a single closed outline, down the right side and back up the left.
// To keep the cup even, a change to an x on one side needs its mirror, 1 - x, on the other.
void PaintCup(cairo_t* cr, double w, double h, Colour c) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.12, h * 0.1);
    cairo_line_to(cr, w * 0.88, h * 0.1);
    cairo_curve_to(cr, w * 0.86, h * 0.45, w * 0.7, h * 0.55, w * 0.56, h * 0.58);
    cairo_line_to(cr, w * 0.56, h * 0.8);
    cairo_line_to(cr, w * 0.76, h * 0.92);
    cairo_line_to(cr, w * 0.24, h * 0.92);
    cairo_line_to(cr, w * 0.44, h * 0.8);
    cairo_line_to(cr, w * 0.44, h * 0.58);
    cairo_curve_to(cr, w * 0.3, h * 0.55, w * 0.14, h * 0.45, w * 0.12, h * 0.1);
    cairo_close_path(cr);
    Shade(cr, c, 0, 0, w, h);
    Glint(cr, w * 0.3, h * 0.22, 2);
}

// The band is a thick stroked ellipse and not a filled shape, so Shade cannot light it and it gets
// a gradient of its own. The stone is painted afterwards and sits over the top of the band.
void PaintRing(cairo_t* cr, double w, double h, Colour gem) {
    cairo_new_path(cr);
    Ellipse(cr, w / 2, h * 0.6, w * 0.38, h * 0.32);
    // Keeps the band from becoming a thread in a small box. The floor takes over below a width of
    // about 31; at 36 the band is 4.68 wide.
    cairo_set_line_width(cr, std::max(4.0, w * 0.13));
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.9, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.38, 0.1);
    cairo_set_source(cr, p);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
    // StoneLook takes its colour as one packed number, so the three channels are turned back into
    // bytes and shifted into red, green and blue places. This expects channels from 0 to 1, and
    // the casts cut off fractions instead of rounding.
    PaintStone(cr,
               StoneLook{uint32_t(gem.R * 255) << 16 | uint32_t(gem.G * 255) << 8 | uint32_t(gem.B * 255),
                         Cut::Brilliant},
               w / 2, h * 0.22, std::min(w, h) * 0.2);
}

// The points and the base are one closed zigzag. The three jewels are painted after it, as Shade
// would cover them otherwise.
void PaintCrown(cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.08, h * 0.9);
    cairo_line_to(cr, w * 0.04, h * 0.25);
    cairo_line_to(cr, w * 0.3, h * 0.55);
    cairo_line_to(cr, w * 0.5, h * 0.12);
    cairo_line_to(cr, w * 0.7, h * 0.55);
    cairo_line_to(cr, w * 0.96, h * 0.25);
    cairo_line_to(cr, w * 0.92, h * 0.9);
    cairo_close_path(cr);
    Shade(cr, Hex(0xF0C040), 0, 0, w, h);
    PaintStone(cr, Stones[0], w / 2, h * 0.7, w * 0.1);
    PaintStone(cr, Stones[1], w * 0.24, h * 0.74, w * 0.07);
    PaintStone(cr, Stones[2], w * 0.76, h * 0.74, w * 0.07);
}

// Two control points lie outside the box, at -0.1 and 1.1 of the width, but a curve does not reach
// its control points. Half way along the left side x is (0.5 - 0.3 + 0.3 + 0.5) / 8 = 0.125 of the
// width, so the shell stays inside.
void PaintShell(cairo_t* cr, double w, double h, Colour c) {
    cairo_new_path(cr);
    cairo_move_to(cr, w / 2, h * 0.94);
    cairo_curve_to(cr, -w * 0.1, h * 0.6, w * 0.1, h * 0.06, w / 2, h * 0.06);
    cairo_curve_to(cr, w * 0.9, h * 0.06, w * 1.1, h * 0.6, w / 2, h * 0.94);
    Shade(cr, c, 0, 0, w, h);
    // Five ribs fan out from one point near the hinge, ending at steps of 0.17 of the width, 0.34
    // to either side at the outermost.
    for (int i = -2; i <= 2; ++i)
        Line(cr, w / 2, h * 0.9, w / 2 + i * w * 0.17, h * 0.16, Darker(c, 0.3), 1.2);
}

void PaintFish(cairo_t* cr, double w, double h) {
    Colour c = Hex(0x80A8C8);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.04, h / 2);
    cairo_curve_to(cr, w * 0.25, h * 0.05, w * 0.6, h * 0.1, w * 0.76, h / 2);
    cairo_curve_to(cr, w * 0.6, h * 0.9, w * 0.25, h * 0.95, w * 0.04, h / 2);
    // The tail starts at 0.72 of the width, inside the body, which ends at 0.76. Both outlines run
    // the same way round, so under the winding rule their overlap stays filled.
    cairo_move_to(cr, w * 0.72, h / 2);
    cairo_line_to(cr, w * 0.97, h * 0.15);
    cairo_line_to(cr, w * 0.97, h * 0.85);
    cairo_close_path(cr);
    Shade(cr, c, 0, 0, w, h);
    Glint(cr, w * 0.2, h * 0.42, 2.2);
}

// Everything here is stroked, shank, stock, arms and ring, so there is no outline or gradient. The
// thin light line along the shank gives the only modelling.
void PaintAnchor(cairo_t* cr, double w, double h) {
    Colour c = Darker(Iron, 0.1);
    Line(cr, w / 2, h * 0.2, w / 2, h * 0.88, c, w * 0.12);
    Line(cr, w * 0.28, h * 0.3, w * 0.72, h * 0.3, c, w * 0.1);
    cairo_new_path(cr);
    // Goes backwards from just short of the left to just short of the right, so it passes through
    // the bottom. The ends of this arc are rounded because the Line calls above left the round cap
    // set.
    cairo_arc_negative(cr, w / 2, h * 0.5, w * 0.4, Pi * 0.95, Pi * 0.05);
    SetColour(cr, c);
    cairo_set_line_width(cr, w * 0.1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h * 0.12, w * 0.1, 0, 2 * Pi);
    cairo_set_line_width(cr, w * 0.06);
    // The colour is still the one set for the arms; the ring changes just the width.
    cairo_stroke(cr);
    Line(cr, w * 0.46, h * 0.25, w * 0.46, h * 0.8, Lighter(c, 0.4), 1.5);
}

// Drawn upright around the origin and turned by -0.6 radians. The head is painted second and
// covers the top of the handle, which starts at -0.5 of the length while the head reaches down to
// -0.44.
void PaintHammer(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, -0.6);
    double l = std::hypot(w, h) * 0.42;
    cairo_rectangle(cr, -w * 0.07, -l * 0.5, w * 0.14, l * 1.4);
    // A gradient that runs straight across the handle makes it look round. The head below is lit
    // from top to bottom instead.
    Shade(cr, Wood, -w * 0.1, 0, w * 0.1, 0);
    cairo_rectangle(cr, -w * 0.32, -l * 0.78, w * 0.64, l * 0.34);
    Shade(cr, Iron, 0, -l, 0, -l * 0.4);
    cairo_restore(cr);
}

// A single thick stroke forms the shoe: up the left leg, round the bend, down the right leg. The
// arc begins exactly where the left leg ends, so no extra join appears. Since it is stroked, it
// carries its own gradient in place of Shade.
void PaintHorseshoe(cairo_t* cr, double w, double h) {
    double r = w * 0.3, cy = h * 0.4;
    cairo_new_path(cr);
    cairo_move_to(cr, w / 2 - r, h * 0.9);
    cairo_line_to(cr, w / 2 - r, cy);
    cairo_arc(cr, w / 2, cy, r, Pi, 2 * Pi);
    cairo_line_to(cr, w / 2 + r, h * 0.9);
    cairo_set_line_width(cr, w * 0.18);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.78, 0.8, 0.88);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.3, 0.32, 0.38);
    cairo_set_source(cr, p);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
    // The nail marks use the same radius as the stroke's centre line, so they sit in the middle of
    // the metal. Three follow the bend; the next loop puts two on either leg.
    for (double a : {1.1, 1.5, 1.9}) Glint(cr, w / 2 + std::cos(a * Pi) * r, cy + std::sin(a * Pi) * r, 1.4);
    for (double y : {0.62, 0.8}) {
        Glint(cr, w / 2 - r, h * y, 1.2);
        Glint(cr, w / 2 + r, h * y, 1.2);
    }
}

// Ten corners a tenth of a turn apart, alternating between the full radius and 0.42 of it, with
// the first pointing straight up.
void PaintStar(cairo_t* cr, double w, double h, Colour c) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        double a = -Pi / 2 + i * Pi / 5, r = (i % 2 ? 0.42 : 1.0) * std::min(w, h) * 0.48;
        // A star with a point at the top reaches less far down than up, so it is moved down by
        // 0.03 of the height to look centred. In a 38 by 38 box the radius is 18.24, the top lies
        // at about 1.9 and the lowest points at about 34.9.
        double x = w / 2 + std::cos(a) * r, y = h / 2 + std::sin(a) * r + h * 0.03;
        i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
    Shade(cr, c, 0, 0, w, h);
    Glint(cr, w * 0.42, h * 0.4, 1.8);
}

// The outer arc goes round by the left, and the inner one returns backwards along a smaller circle
// set further right. Cairo joins the arcs with short straight lines, which make the tips. At the
// middle the crescent runs from 0.06 to 0.36 of the width.
void PaintMoon(cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h / 2, w * 0.44, Pi * 0.3, Pi * 1.7);
    cairo_arc_negative(cr, w * 0.7, h / 2, w * 0.34, Pi * 1.45, Pi * 0.55);
    cairo_close_path(cr);
    Shade(cr, Hex(0xF0E8B0), 0, 0, w, h);
}

void PaintMirror(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, w * 0.42, h * 0.68, w * 0.16, h * 0.3);
    Shade(cr, Brass, 0, 0, w, h);
    Ellipse(cr, w / 2, h * 0.38, w * 0.42, h * 0.34);
    Shade(cr, Brass, 0, 0, w, h);
    Ellipse(cr, w / 2, h * 0.38, w * 0.32, h * 0.26);
    // No outline here, as the brass frame painted before it already surrounds the glass.
    Shade(cr, Hex(0xA8C8E8), 0, 0, w, h * 0.7, 0);
    Line(cr, w * 0.34, h * 0.3, w * 0.48, h * 0.18, Colour{1, 1, 1, 0.8}, 2);
}

// The waist narrows to 0.04 of the width at half height. The wooden ends are painted last to cover
// the flat top and bottom of the glass.
void PaintHourglass(cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.22, h * 0.12);
    cairo_line_to(cr, w * 0.78, h * 0.12);
    cairo_curve_to(cr, w * 0.78, h * 0.4, w * 0.52, h * 0.45, w * 0.52, h / 2);
    cairo_curve_to(cr, w * 0.52, h * 0.55, w * 0.78, h * 0.6, w * 0.78, h * 0.88);
    cairo_line_to(cr, w * 0.22, h * 0.88);
    cairo_curve_to(cr, w * 0.22, h * 0.6, w * 0.48, h * 0.55, w * 0.48, h / 2);
    cairo_curve_to(cr, w * 0.48, h * 0.45, w * 0.22, h * 0.4, w * 0.22, h * 0.12);
    Shade(cr, Hex(0x9FD8D0), 0, 0, w, h);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.3, h * 0.86);
    // The heap of sand is left open at the bottom; a fill closes it with a straight line along the
    // base.
    cairo_curve_to(cr, w * 0.4, h * 0.66, w * 0.6, h * 0.66, w * 0.7, h * 0.86);
    SetColour(cr, Hex(0xE8C070));
    cairo_fill(cr);
    for (double y : {0.04, 0.88}) {
        cairo_rectangle(cr, w * 0.1, h * y, w * 0.8, h * 0.08);
        Shade(cr, Wood, 0, 0, w, h, 1);
    }
}

// Case, dial and needle are laid on one another. The needle's two halves share their base line at
// half height, so the red and the dark triangle meet without a gap.
void PaintCompass(cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h / 2, std::min(w, h) * 0.46, 0, 2 * Pi);
    Shade(cr, Brass, 0, 0, w, h);
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h / 2, std::min(w, h) * 0.36, 0, 2 * Pi);
    SetColour(cr, Paper);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, w / 2, h * 0.18);
    cairo_line_to(cr, w * 0.57, h / 2);
    cairo_line_to(cr, w * 0.43, h / 2);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xC03030));
    cairo_fill(cr);
    cairo_move_to(cr, w / 2, h * 0.82);
    cairo_line_to(cr, w * 0.57, h / 2);
    cairo_line_to(cr, w * 0.43, h / 2);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x303040));
    cairo_fill(cr);
}

// Six of the outline's coordinates are drawn at random, within ranges narrow enough that the
// corners keep their order round the edge. The generator is used without a check, so it must not
// be null.
void PaintMapPiece(cairo_t* cr, double w, double h, Random* random) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.06, h * random->Uniform(0.05, 0.2));
    cairo_line_to(cr, w * random->Uniform(0.4, 0.6), h * 0.04);
    cairo_line_to(cr, w * 0.95, h * random->Uniform(0.08, 0.25));
    cairo_line_to(cr, w * random->Uniform(0.82, 0.96), h * 0.6);
    cairo_line_to(cr, w * 0.9, h * 0.94);
    cairo_line_to(cr, w * 0.4, h * random->Uniform(0.82, 0.96));
    cairo_line_to(cr, w * 0.05, h * 0.9);
    cairo_line_to(cr, w * random->Uniform(0.04, 0.16), h * 0.5);
    cairo_close_path(cr);
    Shade(cr, Hex(0xE0C890), 0, 0, w, h);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.2, h * 0.7);
    cairo_curve_to(cr, w * 0.4, h * 0.3, w * 0.6, h * 0.8, w * 0.8, h * 0.3);
    SetColour(cr, Hex(0x8A3020));
    cairo_set_line_width(cr, 1.5);
    double dash[] = {3, 2};
    // Dashes of 3 with gaps of 2, in drawing units.
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    // The dash pattern stays on the context until it is changed, and the cross marking the spot
    // would otherwise come out dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    Line(cr, w * 0.74, h * 0.24, w * 0.86, h * 0.36, Hex(0xB02020), 2);
    Line(cr, w * 0.86, h * 0.24, w * 0.74, h * 0.36, Hex(0xB02020), 2);
}

// Nut first, then the cup over its upper part, then the stalk. The cup's curve has its control
// points at 0.12 of the height but rises just to about 0.195, close to where the stalk starts.
void PaintAcorn(cairo_t* cr, double w, double h) {
    Ellipse(cr, w / 2, h * 0.6, w * 0.34, h * 0.36);
    Shade(cr, Hex(0xB07838), 0, 0, w, h);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.1, h * 0.42);
    cairo_curve_to(cr, w * 0.1, h * 0.12, w * 0.9, h * 0.12, w * 0.9, h * 0.42);
    cairo_close_path(cr);
    Shade(cr, Hex(0x6A4A28), 0, 0, w, h * 0.5);
    Line(cr, w / 2, h * 0.18, w * 0.56, h * 0.04, Hex(0x4A3018), 2.5);
    Glint(cr, w * 0.38, h * 0.6, 1.8);
}

// Built like the feather, flat around the origin, but turned the other way and with veins on both
// sides. The midrib runs out past the base to 1.1 of the half length and so forms the stalk.
void PaintLeaf(cairo_t* cr, double w, double h, Colour c) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, 0.6);
    double l = std::hypot(w, h) * 0.42, b = std::min(w, h) * 0.34;
    cairo_new_path(cr);
    cairo_move_to(cr, -l, 0);
    cairo_curve_to(cr, -l * 0.3, -b * 1.3, l * 0.5, -b, l, 0);
    cairo_curve_to(cr, l * 0.5, b, -l * 0.3, b * 1.3, -l, 0);
    Shade(cr, c, -l, -b, l, b);
    Line(cr, -l * 1.1, 0, l * 0.9, 0, Darker(c, 0.4), 1.3);
    for (int i = -2; i <= 2; ++i) {
        Line(cr, i * l * 0.3, 0, i * l * 0.3 + l * 0.2, -b * 0.6, Darker(c, 0.3), 0.9);
        Line(cr, i * l * 0.3, 0, i * l * 0.3 + l * 0.2, b * 0.6, Darker(c, 0.3), 0.9);
    }
    cairo_restore(cr);
}

// The stem starts at 0.45 of the height and the cap reaches down to 0.52, so the cap, painted
// second, hides the stem's top edge.
void PaintMushroom(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, w * 0.38, h * 0.45, w * 0.24, h * 0.5);
    Shade(cr, Hex(0xF0E0C8), 0, 0, w, h);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.04, h * 0.52);
    cairo_curve_to(cr, w * 0.04, h * 0.02, w * 0.96, h * 0.02, w * 0.96, h * 0.52);
    cairo_close_path(cr);
    Shade(cr, Hex(0xC84030), 0, 0, w, h * 0.55);
    // The first pair names its type so that the list has one; the other two are converted to it.
    // The cap's spots are plain glints.
    for (auto [x, y] : {std::pair{0.3, 0.3}, {0.6, 0.22}, {0.72, 0.4}}) Glint(cr, w * x, h * y, 2.4);
}

void PaintSeed(cairo_t* cr, double w, double h) {
    Ellipse(cr, w / 2, h / 2, w * 0.36, h * 0.44);
    Shade(cr, Hex(0xC09050), 0, 0, w, h);
    Line(cr, w / 2, h * 0.12, w / 2, h * 0.88, Hex(0x7A5028), 1.2);
    cairo_new_path(cr);
    cairo_move_to(cr, w / 2, h * 0.1);
    cairo_curve_to(cr, w * 0.9, h * 0.0, w * 0.95, h * 0.2, w * 0.7, h * 0.25);
    SetColour(cr, Hex(0x60A040));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// The cord is drawn along the line where bag and neck meet, after both, so it hides their joint.
void PaintPurse(cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.34, h * 0.3);
    cairo_curve_to(cr, w * 0.02, h * 0.5, w * 0.02, h * 0.94, w / 2, h * 0.94);
    cairo_curve_to(cr, w * 0.98, h * 0.94, w * 0.98, h * 0.5, w * 0.66, h * 0.3);
    cairo_close_path(cr);
    Shade(cr, Leather, 0, 0, w, h);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.34, h * 0.3);
    cairo_line_to(cr, w * 0.22, h * 0.08);
    cairo_line_to(cr, w * 0.78, h * 0.08);
    cairo_line_to(cr, w * 0.66, h * 0.3);
    cairo_close_path(cr);
    Shade(cr, Darker(Leather, 0.1), 0, 0, w, h * 0.3);
    Line(cr, w * 0.32, h * 0.3, w * 0.68, h * 0.3, Brass, 2.5);
    PaintStone(cr, Stones[1], w * 0.5, h * 0.64, w * 0.1);
}

// The handle goes first because its rounded end reaches just inside the rim, which is then painted
// over it. The glass is partly transparent, so what lies behind the lens shows through.
void PaintLens(cairo_t* cr, double w, double h) {
    Line(cr, w * 0.62, h * 0.62, w * 0.9, h * 0.9, Wood, w * 0.2);
    cairo_new_path(cr);
    cairo_arc(cr, w * 0.4, h * 0.4, std::min(w, h) * 0.32, 0, 2 * Pi);
    Shade(cr, Hex(0xB8E0F0, 0.6), 0, 0, w * 0.7, h * 0.7, 0);
    // The circle has to be built again: Shade was called without an outline and has emptied the
    // path.
    cairo_new_path(cr);
    cairo_arc(cr, w * 0.4, h * 0.4, std::min(w, h) * 0.32, 0, 2 * Pi);
    SetColour(cr, Brass);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    Line(cr, w * 0.28, h * 0.32, w * 0.36, h * 0.22, Colour{1, 1, 1, 0.85}, 2);
}

// The tube is lit across its thickness and not along its length, which makes it look round. The
// five holes run from -0.3 to 0.66 of the half length, so they sit nearer one end.
void PaintFlute(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, -0.65);
    double l = std::hypot(w, h) * 0.46, r = std::min(w, h) * 0.14;
    cairo_rectangle(cr, -l, -r, 2 * l, 2 * r);
    Shade(cr, Hex(0xC89858), 0, -r, 0, r);
    for (int i = 0; i < 5; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, -l * 0.3 + i * l * 0.24, 0, r * 0.4, 0, 2 * Pi);
        SetColour(cr, Hex(0x3A2410));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A key of the organ: its ivory head on a wooden lever, lying a little askew.
void PaintOrganKey(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, 0.3);
    double kw = w * 0.62, kh = h * 0.82;
    // The lever is painted first and runs a little way under the head, from -0.5 to 0.05 of the
    // key's length where the head starts at -0.02, so the two stay joined when the key is turned.
    cairo_rectangle(cr, -kw * 0.18, -kh / 2, kw * 0.36, kh * 0.55);
    Shade(cr, Wood, -kw / 2, 0, kw / 2, 0, 1);
    RoundedRectangle(cr, -kw / 2, -kh * 0.02, kw, kh * 0.52, kw * 0.3);
    Shade(cr, Hex(0xF4EEDC), -kw / 2, 0, kw / 2, kh / 2);
    RoundedRectangle(cr, -kw * 0.3, kh * 0.06, kw * 0.6, kh * 0.12, 2);
    SetColour(cr, Hex(0x2A1A10, 0.85));
    cairo_fill(cr);
    Line(cr, -kw * 0.32, kh * 0.24, -kw * 0.32, kh * 0.42, Colour{1, 1, 1, 0.8}, 2);
    cairo_restore(cr);
}

void PaintCoin(cairo_t* cr, double w, double h) {
    Ellipse(cr, w / 2, h / 2, w * 0.46, h * 0.46);
    Shade(cr, Hex(0xE8B838), 0, 0, w, h);
    // The inner ring is a plain stroke inside the shaded disc. Ellipse has already undone its
    // scaling, so the ring keeps an even width in a box that is not square.
    Ellipse(cr, w / 2, h / 2, w * 0.32, h * 0.32);
    SetColour(cr, Hex(0xB08020, 0.8));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    Glint(cr, w * 0.34, h * 0.32, 2);
}

void PaintSpoon(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, 0.7);
    double l = std::hypot(w, h) * 0.44;
    Line(cr, -l * 0.2, 0, l, 0, Silver, std::min(w, h) * 0.12);
    // The bowl spans -0.95 to -0.15 of the length and the handle starts at -0.2, so the bowl
    // covers the handle's end.
    Ellipse(cr, -l * 0.55, 0, l * 0.4, std::min(w, h) * 0.26);
    Shade(cr, Silver, -l, -10, 0, 10);
    cairo_restore(cr);
}

// The foreground pieces: a heap of rocks, a crystal cluster, a tuft of fern.
void PaintRocks(cairo_t* cr, double w, double h, Colour c, Random* random) {
    // Four overlapping stones, later ones in front. The centre is raised by exactly the vertical
    // radius, 0.9 * r, so whatever size is drawn the stone rests on the bottom of the box. With h
    // = 54 and r = 18.9, the centre lies at 36.99 and the lowest point at 54.
    for (int i = 0; i < 4; ++i) {
        double x = w * (0.2 + 0.2 * i) + random->Uniform(-4, 4), r = h * random->Uniform(0.28, 0.42);
        Ellipse(cr, x, h - r * 0.9, r * 1.2, r * 0.9);
        Shade(cr, c, x - r, h - 2 * r, x + r, h, 1.2);
    }
}

void PaintCrystals(cairo_t* cr, double w, double h, Colour c, Random* random) {
    for (int i = 0; i < 5; ++i) {
        // The crystals stand 0.18 of the width apart and are twice 0.09 wide at the foot, so
        // neighbours touch at the base whatever their heights. The first begins at 0.05 of the
        // width and the last ends at 0.95.
        double x = w * (0.14 + 0.18 * i), top = h * random->Uniform(0.04, 0.5), half = w * 0.09;
        cairo_new_path(cr);
        cairo_move_to(cr, x - half, h);
        cairo_line_to(cr, x - half * 0.7, top + half);
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + half * 0.7, top + half);
        cairo_line_to(cr, x + half, h);
        cairo_close_path(cr);
        // The alpha is set here, so the one that came with c is ignored.
        Shade(cr, Colour{c.R, c.G, c.B, 0.95}, x - half, top, x + half, h, 1.2);
        Line(cr, x - half * 0.3, top + half, x - half * 0.3, h - 3, Colour{1, 1, 1, 0.45}, 1.5);
    }
}

void PaintFern(cairo_t* cr, double w, double h, Colour c, Random* random) {
    for (int i = 0; i < 6; ++i) {
        // Six fronds spread evenly about straight up, from -0.8 to 0.8 radians, with a jitter of
        // 0.1 so that they do not look ruled. They share a root at the middle of the bottom edge.
        double a = -Pi / 2 + (i - 2.5) * 0.32 + random->Uniform(-0.1, 0.1),
               l = h * random->Uniform(0.7, 0.95);
        double x0 = w / 2, y0 = h, x1 = x0 + std::cos(a) * l * 0.9, y1 = y0 + std::sin(a) * l;
        for (int k = 1; k < 9; ++k) {
            // t runs from the root towards the tip and the leaflets shrink along it. With w = 96,
            // s is about 10.5 for the first pair and 3.1 for the eighth; the added 2 keeps the
            // last ones from vanishing.
            double t = k / 9.0, px = x0 + (x1 - x0) * t, py = y0 + (y1 - y0) * t, s = (1 - t) * w * 0.1 + 2;
            Ellipse(cr, px - s * 0.7, py, s, s * 0.45);
            Ellipse(cr, px + s * 0.7, py, s, s * 0.45);
            // Darker near the root and the full colour near the tip, as if the heart of the tuft
            // lay in shade.
            SetColour(cr, Mix(Darker(c, 0.3), c, t));
            cairo_fill(cr);
        }
        // The stem is drawn after the leaflets so that it runs over their inner ends.
        Line(cr, x0, y0, x1, y1, Darker(c, 0.4), 1.5);
    }
}

// Jugs and bowls of clay, one beside the other.
void PaintPots(cairo_t* cr, double w, double h, Colour c, Random* random) {
    for (int i = 0; i < 3; ++i) {
        double jw = w * random->Uniform(0.3, 0.42), x = w * (0.05 + 0.3 * i),
               jh = h * random->Uniform(0.6, 1.0);
        // Keeps a wide pot inside the box. The third starts at 0.65 of the width, and if it is
        // 0.42 wide it would end at 1.07, so it is moved back to 0.58.
        x = std::min(x, w - jw);
        cairo_new_path(cr);
        cairo_move_to(cr, x + jw * 0.3, h - jh);
        // The control points lie a tenth of the pot's width outside it on either side, which gives
        // the belly its bulge between the narrow neck and the foot.
        cairo_curve_to(cr, x - jw * 0.1, h - jh * 0.6, x, h, x + jw / 2, h);
        cairo_curve_to(cr, x + jw, h, x + jw * 1.1, h - jh * 0.6, x + jw * 0.7, h - jh);
        cairo_close_path(cr);
        Shade(cr, Mix(c, Hex(0), random->Uniform(0, 0.3)), x, h - jh, x + jw, h, 1.2);
        Line(cr, x + jw * 0.25, h - jh * 0.5, x + jw * 0.75, h - jh * 0.5, Darker(c, 0.4), 1.2);
    }
}

// The shapes most things are made of, in fractions of their box: a turned profile (a vessel, a chess man),
// a polygon, an ellipse, a stroke.
struct Pt {
    // What the two numbers mean depends on who reads them. For PolyPath they are a position as
    // fractions of the box's width and height. For LathePath X is the distance from the vertical
    // axis, so 0.5 reaches the edge of the box, and Y is the height from the top.
    double X, Y;
};

// The outline is closed here, so the first point should not be repeated at the end. The points
// must be listed in order round the edge, and coordinates scale with width and height separately,
// so the shape stretches with its box.
void PolyPath(cairo_t* cr, double w, double h, std::initializer_list<Pt> points) {
    cairo_new_path(cr);
    bool first = true;
    for (const Pt& p : points) {
        if (first)
            cairo_move_to(cr, p.X * w, p.Y * h);
        else
            cairo_line_to(cr, p.X * w, p.Y * h);
        first = false;
    }
    cairo_close_path(cr);
}

// A turned shape: half-widths r at heights y, down the right side and back up the left, smoothed.
void LathePath(cairo_t* cr, double w, double h, std::initializer_list<Pt> profile) {
    // An initializer list has no indexing, and the left side needs the same points in reverse.
    std::vector<Pt> side(profile);
    cairo_new_path(cr);
    // Joins the points with straight segments, from the top down on the right and from the bottom
    // up on the left, mirrored about the middle. In a 34 by 50 box the point {0.4, 0.5} becomes
    // (30.6, 25) on the right and (3.4, 25) on the left. A half-width of 0 puts both on the axis
    // and gives a tip.
    auto curve = [&](bool right) {
        for (size_t i = 0; i < side.size(); ++i) {
            size_t k = right ? i : side.size() - 1 - i;
            double x = (0.5 + (right ? 1 : -1) * side[k].X) * w, y = side[k].Y * h;
            if (i == 0 && right)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
    };
    // The right side comes first because it holds the starting point; the left side then continues
    // the same outline from the bottom.
    curve(true);
    curve(false);
    cairo_close_path(cr);
}

// The light spans the whole box and not just this shape, so several turned parts of one thing are
// lit as if they were one piece.
void Lathe(cairo_t* cr, double w, double h, Colour c, std::initializer_list<Pt> profile) {
    LathePath(cr, w, h, profile);
    Shade(cr, c, 0, 0, w, h);
}

// Lit over the whole box, as Lathe is. Passing 0 for the line leaves the outline off, for small
// details such as a beak or a keyhole.
void Poly(cairo_t* cr, double w, double h, Colour c, std::initializer_list<Pt> points, double line = 1.2) {
    PolyPath(cr, w, h, points);
    Shade(cr, c, 0, 0, w, h, line);
}

// Unlike Lathe and Poly, this is lit over its own bounds, so every oval has a bright and a dark
// side of its own and looks like a ball. The radii are fractions of width and height separately,
// so equal values give a circle in a square box alone.
void Oval(cairo_t* cr, double w, double h, Colour c, double cx, double cy, double rx, double ry,
          double line = 1.2) {
    cairo_new_path(cr);
    Ellipse(cr, cx * w, cy * h, rx * w, ry * h);
    Shade(cr, c, (cx - rx) * w, (cy - ry) * h, (cx + rx) * w, (cy + ry) * h, line);
}

void Bar(cairo_t* cr, double w, double h, Colour c, double x0, double y0, double x1, double y1,
         double width) {
    double s = std::min(w, h);
    Line(cr, x0 * w, y0 * h, x1 * w, y1 * h, Darker(c, 0.5), width * s + 1.5);
    Line(cr, x0 * w, y0 * h, x1 * w, y1 * h, c, width * s);
}

// Radius and width are both taken from the shorter side, so the ring stays a circle in a long box
// while its centre follows width and height. In a 56 by 28 box a radius of 0.34 is 9.52, and
// centres at 0.25 and 0.75 lie at 14 and 42.
void Ring(cairo_t* cr, double w, double h, Colour c, double cx, double cy, double r, double width) {
    double s = std::min(w, h);
    cairo_new_path(cr);
    cairo_arc(cr, cx * w, cy * h, r * s, 0, 2 * Pi);
    SetColour(cr, Darker(c, 0.5));
    cairo_set_line_width(cr, width * s + 1.5);
    // The path is kept so that the narrower stroke in the true colour can follow the same circle
    // and leave a dark rim on both sides.
    cairo_stroke_preserve(cr);
    SetColour(cr, c);
    cairo_set_line_width(cr, width * s);
    cairo_stroke(cr);
}

// Bone is a colour here, and K::Bone in the switch below is a kind of thing.
const Colour Clay = Hex(0xA8643A), Copper = Hex(0xC07848), Bone = Hex(0xE6DCC4), Cloth = Hex(0x7A5A8A),
             Green = Hex(0x4E9A40), Red = Hex(0xC0302A), Steel = Hex(0xA8B0BC), Dark = Hex(0x3A3038);

// Reached from the default branch of PaintThing. The cases paint from back to front, so the order
// of the calls decides what covers what. Poly, Lathe, Oval, Ring and Bar begin a fresh path
// themselves; cases that use cairo directly have to do so on their own. Parts in c follow the
// thing's colour, the rest keep their material.
void PaintMore(cairo_t* cr, ThingKind kind, double w, double h, Colour c) {
    using K = ThingKind;
    switch (kind) {
    case K::Vase:
        Lathe(cr, w, h, c,
              {{0.16, 0.03}, {0.11, 0.12}, {0.1, 0.3}, {0.4, 0.5}, {0.4, 0.72}, {0.24, 0.93}, {0.2, 0.97}});
        Bar(cr, w, h, Lighter(c, 0.4), 0.22, 0.52, 0.78, 0.52, 0.05);
        break;
    case K::Jug:
        // The handle is a full ring painted before the body. The body then covers its inner half,
        // and what sticks out reads as a handle. The urn and the teapot use the same trick.
        Ring(cr, w, h, c, 0.74, 0.42, 0.2, 0.08);
        Lathe(cr, w, h, c, {{0.2, 0.04}, {0.16, 0.2}, {0.34, 0.45}, {0.36, 0.75}, {0.26, 0.96}});
        Poly(cr, w, h, c, {{0.3, 0.04}, {0.12, 0.0}, {0.3, 0.14}});
        break;
    case K::Goblet:
        Lathe(cr, w, h, c,
              {{0.44, 0.03}, {0.4, 0.3}, {0.1, 0.5}, {0.05, 0.56}, {0.05, 0.84}, {0.32, 0.93}, {0.34, 0.98}});
        Glint(cr, w * 0.32, h * 0.15, 1.4);
        break;
    case K::Urn:
        Ring(cr, w, h, c, 0.14, 0.32, 0.13, 0.07);
        Ring(cr, w, h, c, 0.86, 0.32, 0.13, 0.07);
        Lathe(cr, w, h, c, {{0.3, 0.04}, {0.22, 0.14}, {0.38, 0.36}, {0.36, 0.7}, {0.2, 0.86}, {0.28, 0.97}});
        Bar(cr, w, h, Darker(c, 0.35), 0.2, 0.45, 0.8, 0.45, 0.05);
        break;
    case K::Vial:
        Lathe(cr, w, h, c, {{0.14, 0.1}, {0.12, 0.2}, {0.3, 0.38}, {0.32, 0.9}, {0.26, 0.97}});
        // Two points with the same half-width make a plain rectangle, here from 0.34 to 0.66 of
        // the width. It is painted over the neck as the stopper.
        Lathe(cr, w, h, Wood, {{0.16, 0.0}, {0.16, 0.12}});
        Line(cr, w * 0.32, h * 0.45, w * 0.32, h * 0.85, Colour{1, 1, 1, 0.5}, 1.5);
        break;
    case K::Flask:
        Oval(cr, w, h, c, 0.5, 0.66, 0.46, 0.32);
        // The neck runs down to 0.4 of the height, and the ball starts at 0.34, so they overlap
        // and no gap can open between them.
        Lathe(cr, w, h, c, {{0.1, 0.04}, {0.1, 0.4}});
        Line(cr, w * 0.28, h * 0.52, w * 0.24, h * 0.72, Colour{1, 1, 1, 0.5}, 2);
        break;
    case K::Bowl:
        Lathe(cr, w, h, c, {{0.48, 0.1}, {0.46, 0.42}, {0.32, 0.78}, {0.18, 0.86}, {0.2, 0.97}});
        // A dark oval just under the rim stands for the opening, so it has to follow the body.
        Oval(cr, w, h, Darker(c, 0.45), 0.5, 0.13, 0.44, 0.09, 0.8);
        break;
    case K::Teapot:
        Poly(cr, w, h, c, {{0.75, 0.55}, {0.98, 0.22}, {1.0, 0.3}, {0.84, 0.72}});
        Ring(cr, w, h, c, 0.16, 0.56, 0.16, 0.08);
        Oval(cr, w, h, c, 0.5, 0.62, 0.34, 0.32);
        // The lid and its knob are one profile painted last, over the top of the body.
        Lathe(cr, w, h, c, {{0.06, 0.08}, {0.06, 0.16}, {0.2, 0.22}, {0.24, 0.32}});
        break;
    case K::Inkpot:
        Lathe(cr, w, h, c, {{0.16, 0.3}, {0.16, 0.42}, {0.44, 0.55}, {0.46, 0.92}, {0.4, 0.98}});
        Line(cr, w * 0.55, h * 0.42, w * 0.95, h * 0.0, Paper, 2.5);
        break;
    case K::Thimble:
        Lathe(cr, w, h, c, {{0.2, 0.04}, {0.3, 0.12}, {0.36, 0.5}, {0.42, 0.9}, {0.44, 0.97}});
        // Three rows of four dimples. Their positions follow the box but the radius is a fixed
        // 1.1, so they stay small dots at a larger size.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i) {
                cairo_new_path(cr);
                cairo_arc(cr, w * (0.3 + 0.13 * i), h * (0.3 + 0.18 * j), 1.1, 0, 2 * Pi);
                SetColour(cr, Darker(c, 0.5));
                cairo_fill(cr);
            }
        break;
    case K::Pawn:
        // The repeated widening and narrowing gives the head, the neck, the collar at 0.3 of the
        // height and the foot. The first half-width of 0 closes the head at the top.
        Lathe(cr, w, h, c,
              {{0.0, 0.0},
               {0.14, 0.03},
               {0.19, 0.12},
               {0.15, 0.22},
               {0.08, 0.27},
               {0.2, 0.3},
               {0.1, 0.36},
               {0.16, 0.7},
               {0.34, 0.82},
               {0.4, 0.97}});
        break;
    case K::Top:
        // The last point has a half-width of 0 at the full height, which makes the tip the top
        // spins on.
        Lathe(cr, w, h, c, {{0.03, 0.0}, {0.05, 0.16}, {0.44, 0.34}, {0.46, 0.5}, {0.14, 0.86}, {0.0, 1.0}});
        Bar(cr, w, h, Red, 0.08, 0.42, 0.92, 0.42, 0.05);
        break;
    case K::Candlestick:
        PaintGlow(cr, w / 2, h * 0.1, w * 0.5, Hex(Palette::LanternGlow, 0.4));
        Oval(cr, w, h, Hex(0xFFD060), 0.5, 0.1, 0.08, 0.08, 0);
        // The wax is painted before the stick, and it ends at 0.45 of the height where the stick's
        // rim starts at 0.44, so the candle seems to stand in its holder.
        Lathe(cr, w, h, Wax, {{0.1, 0.16}, {0.1, 0.45}});
        Lathe(cr, w, h, c, {{0.3, 0.44}, {0.3, 0.48}, {0.06, 0.55}, {0.08, 0.75}, {0.22, 0.85}, {0.4, 0.97}});
        break;
    case K::OilLamp:
        // The glow is centred close to the flame at the spout, near the right edge, and not on the
        // lamp as a whole.
        PaintGlow(cr, w * 0.86, h * 0.3, w * 0.25, Hex(Palette::LanternGlow, 0.45));
        Oval(cr, w, h, Hex(0xFFD060), 0.88, 0.3, 0.05, 0.12, 0);
        Ring(cr, w, h, c, 0.1, 0.55, 0.1, 0.07);
        Poly(cr, w, h, c, {{0.6, 0.5}, {0.9, 0.42}, {0.9, 0.5}, {0.7, 0.72}});
        Oval(cr, w, h, c, 0.44, 0.66, 0.32, 0.26);
        break;
    case K::Dagger:
        Poly(cr, w, h, Steel, {{0.5, 0.0}, {0.64, 0.14}, {0.62, 0.6}, {0.38, 0.6}, {0.36, 0.14}});
        Bar(cr, w, h, c, 0.1, 0.63, 0.9, 0.63, 0.12);
        Bar(cr, w, h, Leather, 0.5, 0.68, 0.5, 0.9, 0.2);
        Oval(cr, w, h, c, 0.5, 0.94, 0.14, 0.05);
        break;
    case K::Sword:
        Poly(cr, w, h, Steel, {{0.5, 0.0}, {0.62, 0.06}, {0.6, 0.72}, {0.4, 0.72}, {0.38, 0.06}});
        Bar(cr, w, h, c, 0.05, 0.74, 0.95, 0.74, 0.14);
        Bar(cr, w, h, Leather, 0.5, 0.78, 0.5, 0.94, 0.24);
        Oval(cr, w, h, c, 0.5, 0.97, 0.16, 0.03);
        break;
    case K::Axe:
        Bar(cr, w, h, Wood, 0.3, 0.04, 0.3, 0.98, 0.12);
        Poly(cr, w, h, Steel,
             {{0.3, 0.1}, {0.7, 0.02}, {0.98, 0.06}, {0.94, 0.5}, {0.66, 0.42}, {0.3, 0.36}});
        break;
    case K::Saw:
        // The teeth are the points that alternate between 0.46 and 0.54 of the height, 0.04 of the
        // width apart. The last two points widen the blade towards the grip, which is painted
        // afterwards and covers the blade's end.
        Poly(cr, w, h, Steel,
             {{0.3, 0.22},
              {0.98, 0.3},
              {0.98, 0.46},
              {0.94, 0.54},
              {0.9, 0.46},
              {0.86, 0.54},
              {0.82, 0.46},
              {0.78, 0.54},
              {0.74, 0.46},
              {0.7, 0.54},
              {0.66, 0.46},
              {0.62, 0.54},
              {0.58, 0.46},
              {0.54, 0.54},
              {0.5, 0.46},
              {0.46, 0.54},
              {0.42, 0.46},
              {0.38, 0.54},
              {0.3, 0.7}});
        Poly(cr, w, h, Wood, {{0.0, 0.14}, {0.34, 0.14}, {0.34, 0.86}, {0.0, 0.86}});
        // The finger hole is a dark oval painted on the grip and not a real opening, so the
        // background does not show through.
        Oval(cr, w, h, Dark, 0.15, 0.5, 0.07, 0.2, 0);
        break;
    case K::Chisel:
        Bar(cr, w, h, Wood, 0.5, 0.02, 0.5, 0.45, 0.34);
        Poly(cr, w, h, Steel, {{0.4, 0.45}, {0.6, 0.45}, {0.62, 0.94}, {0.5, 1.0}, {0.38, 0.94}});
        break;
    case K::Tongs:
        Bar(cr, w, h, c, 0.48, 0.02, 0.12, 0.96, 0.09);
        Bar(cr, w, h, c, 0.52, 0.02, 0.88, 0.96, 0.09);
        Ring(cr, w, h, c, 0.5, 0.08, 0.06, 0.06);
        break;
    case K::Pick:
        Bar(cr, w, h, Wood, 0.5, 0.14, 0.5, 0.98, 0.12);
        cairo_new_path(cr);
        cairo_move_to(cr, 0.02 * w, 0.4 * h);
        // Upper and lower curve share their end points, so the head tapers to nothing at both
        // tips. At the middle the upper edge lies at 0.1 of the height and the lower at 0.19.
        cairo_curve_to(cr, 0.3 * w, 0.0, 0.7 * w, 0.0, 0.98 * w, 0.4 * h);
        cairo_curve_to(cr, 0.7 * w, 0.12 * h, 0.3 * w, 0.12 * h, 0.02 * w, 0.4 * h);
        Shade(cr, Steel, 0, 0, w, h);
        break;
    case K::Shovel:
        Bar(cr, w, h, Wood, 0.5, 0.02, 0.5, 0.6, 0.14);
        Bar(cr, w, h, Wood, 0.3, 0.04, 0.7, 0.04, 0.08);
        Poly(cr, w, h, Steel, {{0.18, 0.56}, {0.82, 0.56}, {0.84, 0.82}, {0.5, 1.0}, {0.16, 0.82}});
        break;
    case K::Trowel:
        Bar(cr, w, h, Wood, 0.5, 0.02, 0.5, 0.32, 0.2);
        Poly(cr, w, h, Steel, {{0.12, 0.38}, {0.88, 0.38}, {0.5, 1.0}});
        break;
    case K::Scissors:
        // The two blades mirror each other about the middle and overlap near their feet, where the
        // second lies on top.
        Poly(cr, w, h, Steel, {{0.46, 0.5}, {0.58, 0.5}, {0.8, 0.0}, {0.72, 0.0}});
        Poly(cr, w, h, Steel, {{0.42, 0.5}, {0.54, 0.5}, {0.28, 0.0}, {0.2, 0.0}});
        Ring(cr, w, h, c, 0.3, 0.76, 0.18, 0.08);
        Ring(cr, w, h, c, 0.7, 0.76, 0.18, 0.08);
        break;
    case K::Fork:
        Bar(cr, w, h, c, 0.5, 0.42, 0.5, 0.98, 0.16);
        Poly(cr, w, h, c, {{0.2, 0.26}, {0.8, 0.26}, {0.7, 0.44}, {0.3, 0.44}});
        for (double x : {0.24, 0.5, 0.76}) Bar(cr, w, h, c, x, 0.02, x, 0.3, 0.09);
        break;
    case K::Knife:
        Poly(cr, w, h, Steel, {{0.34, 0.02}, {0.66, 0.1}, {0.64, 0.6}, {0.34, 0.6}});
        Bar(cr, w, h, c, 0.5, 0.62, 0.5, 0.98, 0.26);
        break;
    case K::Ladle:
        Bar(cr, w, h, c, 0.72, 0.02, 0.4, 0.62, 0.08);
        Oval(cr, w, h, c, 0.34, 0.78, 0.3, 0.2);
        break;
    case K::Brush:
        Bar(cr, w, h, Wood, 0.5, 0.02, 0.5, 0.5, 0.18);
        Poly(cr, w, h, Steel, {{0.3, 0.48}, {0.7, 0.48}, {0.7, 0.58}, {0.3, 0.58}});
        Poly(cr, w, h, c, {{0.28, 0.58}, {0.72, 0.58}, {0.8, 1.0}, {0.2, 1.0}});
        break;
    case K::Comb:
        Poly(cr, w, h, c, {{0.02, 0.0}, {0.98, 0.0}, {0.98, 0.34}, {0.02, 0.34}});
        // The teeth start at 0.3 of the height, inside the back that ends at 0.34. Nine at a pitch
        // of 0.107 run from 0.07 to 0.926 of the width, so a different number needs a different
        // pitch.
        for (int i = 0; i < 9; ++i) Bar(cr, w, h, c, 0.07 + i * 0.107, 0.3, 0.07 + i * 0.107, 0.95, 0.06);
        break;
    case K::Gear: {
        cairo_new_path(cr);
        for (int i = 0; i < 20; ++i) {
            // Twenty corners that alternate between radius 0.5 and 0.4 give ten teeth.
            double a = i * Pi / 10, r = (i % 2 ? 0.4 : 0.5);
            double x = w * (0.5 + r * std::cos(a)), y = h * (0.5 + r * std::sin(a));
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        // The bore runs against the direction of the outline, so under cairo's default winding
        // rule it stays open. The shorter side sets its radius, which keeps it round even if the
        // gear is stretched.
        cairo_arc_negative(cr, w / 2, h / 2, std::min(w, h) * 0.14, 2 * Pi, 0);
        Shade(cr, c, 0, 0, w, h);
        break;
    }
    case K::Chain:
        for (int i = 0; i < 4; ++i) {
            cairo_new_path(cr);
            // The links overlap and sit alternately a little above and below the middle. They are
            // stretched ellipses, which Ring cannot draw, so its dark stroke under a coloured one
            // is repeated here by hand.
            Ellipse(cr, w * (0.14 + 0.24 * i), h * (0.5 + (i % 2 ? 0.08 : -0.08)), w * 0.14, h * 0.3);
            SetColour(cr, Darker(c, 0.5));
            cairo_set_line_width(cr, std::min(w, h) * 0.16 + 1.5);
            cairo_stroke_preserve(cr);
            SetColour(cr, c);
            cairo_set_line_width(cr, std::min(w, h) * 0.16);
            cairo_stroke(cr);
        }
        break;
    case K::Padlock:
        cairo_new_path(cr);
        cairo_arc(cr, w / 2, h * 0.36, w * 0.26, Pi, 2 * Pi);
        SetColour(cr, Darker(Steel, 0.4));
        cairo_set_line_width(cr, w * 0.14 + 1.5);
        cairo_stroke_preserve(cr);
        SetColour(cr, Steel);
        cairo_set_line_width(cr, w * 0.14);
        cairo_stroke(cr);
        Poly(cr, w, h, c, {{0.08, 0.4}, {0.92, 0.4}, {0.92, 0.98}, {0.08, 0.98}});
        Oval(cr, w, h, Dark, 0.5, 0.64, 0.07, 0.07, 0);
        // The lower half of the keyhole overlaps the round part above it. Neither has an outline,
        // so the two merge into one shape.
        Poly(cr, w, h, Dark, {{0.46, 0.66}, {0.54, 0.66}, {0.56, 0.84}, {0.44, 0.84}}, 0);
        break;
    case K::Arrow:
        Bar(cr, w, h, Wood, 0.5, 0.1, 0.5, 0.92, 0.08);
        Poly(cr, w, h, Steel, {{0.5, 0.0}, {0.74, 0.16}, {0.5, 0.12}, {0.26, 0.16}});
        Poly(cr, w, h, Red, {{0.5, 0.76}, {0.76, 0.86}, {0.76, 1.0}, {0.5, 0.9}, {0.24, 1.0}, {0.24, 0.86}});
        break;
    case K::Bow:
        cairo_new_path(cr);
        cairo_move_to(cr, 0.3 * w, 0.02 * h);
        // The control points lie outside the box at 1.1 of the width, but the bow reaches just
        // (0.6 + 6.6) / 8 = 0.9, and 0.97 with half the stroke added.
        cairo_curve_to(cr, 1.1 * w, 0.25 * h, 1.1 * w, 0.75 * h, 0.3 * w, 0.98 * h);
        SetColour(cr, Darker(Wood, 0.5));
        cairo_set_line_width(cr, w * 0.14 + 1.5);
        cairo_stroke_preserve(cr);
        SetColour(cr, c);
        cairo_set_line_width(cr, w * 0.14);
        cairo_stroke(cr);
        Line(cr, 0.3 * w, 0.02 * h, 0.3 * w, 0.98 * h, Paper, 1.2);
        break;
    case K::Whistle:
        Poly(cr, w, h, c, {{0.02, 0.3}, {0.7, 0.3}, {0.7, 0.7}, {0.02, 0.7}});
        Oval(cr, w, h, c, 0.72, 0.56, 0.26, 0.4);
        Oval(cr, w, h, Dark, 0.3, 0.4, 0.08, 0.06, 0);
        break;
    case K::Horn:
        cairo_new_path(cr);
        cairo_move_to(cr, 0.02 * w, 0.1 * h);
        cairo_curve_to(cr, 0.3 * w, 0.6 * h, 0.6 * w, 0.6 * h, 0.76 * w, 0.3 * h);
        cairo_line_to(cr, 0.98 * w, 0.5 * h);
        cairo_curve_to(cr, 0.7 * w, 1.0 * h, 0.2 * w, 0.9 * h, 0.02 * w, 0.2 * h);
        cairo_close_path(cr);
        Shade(cr, c, 0, 0, w, h);
        Bar(cr, w, h, Brass, 0.78, 0.3, 0.96, 0.5, 0.06);
        break;
    case K::Drum:
        Poly(cr, w, h, c, {{0.06, 0.22}, {0.94, 0.22}, {0.94, 0.84}, {0.06, 0.84}});
        // The cords are drawn before the two ovals, which then hide both their ends under the skin
        // and the lower rim.
        for (double x : {0.1, 0.35, 0.6}) Line(cr, w * x, h * 0.28, w * (x + 0.3), h * 0.8, Paper, 1.4);
        Oval(cr, w, h, Paper, 0.5, 0.22, 0.44, 0.14);
        Oval(cr, w, h, Darker(c, 0.3), 0.5, 0.86, 0.44, 0.08);
        break;
    case K::Harp:
        // The strings come first so that the foot of the frame covers their lower ends. Their tops
        // step down by 0.05 of the height from one to the next, following the fall of the curved
        // arm.
        for (int i = 0; i < 6; ++i)
            Line(cr, w * (0.2 + i * 0.1), h * (0.18 + i * 0.05), w * (0.2 + i * 0.1), h * 0.9,
                 Colour{1, 0.95, 0.8, 0.9}, 1);
        Bar(cr, w, h, c, 0.14, 0.1, 0.14, 0.94, 0.12);
        Bar(cr, w, h, c, 0.14, 0.94, 0.86, 0.94, 0.1);
        cairo_new_path(cr);
        cairo_move_to(cr, 0.14 * w, 0.1 * h);
        cairo_curve_to(cr, 0.5 * w, 0.0, 0.7 * w, 0.5 * h, 0.86 * w, 0.94 * h);
        SetColour(cr, c);
        cairo_set_line_width(cr, w * 0.1);
        cairo_stroke(cr);
        break;
    case K::TuningFork:
        Bar(cr, w, h, c, 0.3, 0.02, 0.3, 0.5, 0.12);
        Bar(cr, w, h, c, 0.7, 0.02, 0.7, 0.5, 0.12);
        Bar(cr, w, h, c, 0.3, 0.5, 0.7, 0.5, 0.12);
        Bar(cr, w, h, c, 0.5, 0.5, 0.5, 0.98, 0.12);
        break;
    case K::Spectacles:
        Ring(cr, w, h, c, 0.25, 0.55, 0.34, 0.16);
        Ring(cr, w, h, c, 0.75, 0.55, 0.34, 0.16);
        Bar(cr, w, h, c, 0.4, 0.45, 0.6, 0.45, 0.07);
        break;
    case K::Watch:
        Ring(cr, w, h, c, 0.5, 0.1, 0.08, 0.05);
        Oval(cr, w, h, c, 0.5, 0.58, 0.46, 0.4);
        Oval(cr, w, h, Paper, 0.5, 0.58, 0.36, 0.31, 0.8);
        Line(cr, w * 0.5, h * 0.58, w * 0.5, h * 0.36, Dark, 1.5);
        Line(cr, w * 0.5, h * 0.58, w * 0.66, h * 0.62, Dark, 1.5);
        break;
    case K::Dice:
        Poly(cr, w, h, c, {{0.06, 0.06}, {0.94, 0.06}, {0.94, 0.94}, {0.06, 0.94}});
        for (Pt p : {Pt{0.28, 0.28}, Pt{0.72, 0.28}, Pt{0.5, 0.5}, Pt{0.28, 0.72}, Pt{0.72, 0.72}})
            Oval(cr, w, h, Dark, p.X, p.Y, 0.08, 0.08, 0);
        break;
    case K::Button:
        Oval(cr, w, h, c, 0.5, 0.5, 0.46, 0.46);
        Ring(cr, w, h, Darker(c, 0.25), 0.5, 0.5, 0.34, 0.04);
        for (Pt p : {Pt{0.4, 0.4}, Pt{0.6, 0.4}, Pt{0.4, 0.6}, Pt{0.6, 0.6}})
            Oval(cr, w, h, Dark, p.X, p.Y, 0.06, 0.06, 0);
        break;
    case K::Letter:
        Poly(cr, w, h, Paper, {{0.02, 0.1}, {0.98, 0.1}, {0.98, 0.9}, {0.02, 0.9}});
        Line(cr, w * 0.02, h * 0.1, w * 0.5, h * 0.56, Darker(Paper, 0.35), 1.4);
        Line(cr, w * 0.98, h * 0.1, w * 0.5, h * 0.56, Darker(Paper, 0.35), 1.4);
        // The seal covers the point where the two lines of the flap meet.
        Oval(cr, w, h, c, 0.5, 0.56, 0.1, 0.13);
        break;
    case K::Shield:
        cairo_new_path(cr);
        cairo_move_to(cr, 0.04 * w, 0.04 * h);
        cairo_line_to(cr, 0.96 * w, 0.04 * h);
        cairo_curve_to(cr, 0.96 * w, 0.6 * h, 0.7 * w, 0.85 * h, 0.5 * w, 0.98 * h);
        cairo_curve_to(cr, 0.3 * w, 0.85 * h, 0.04 * w, 0.6 * h, 0.04 * w, 0.04 * h);
        Shade(cr, c, 0, 0, w, h);
        Bar(cr, w, h, Brass, 0.5, 0.1, 0.5, 0.86, 0.1);
        Bar(cr, w, h, Brass, 0.14, 0.36, 0.86, 0.36, 0.1);
        break;
    case K::Mask:
        cairo_new_path(cr);
        cairo_move_to(cr, 0.02 * w, 0.2 * h);
        cairo_curve_to(cr, 0.3 * w, 0.0, 0.7 * w, 0.0, 0.98 * w, 0.2 * h);
        cairo_curve_to(cr, 0.98 * w, 0.7 * h, 0.7 * w, 0.98 * h, 0.5 * w, 0.98 * h);
        cairo_curve_to(cr, 0.3 * w, 0.98 * h, 0.02 * w, 0.7 * h, 0.02 * w, 0.2 * h);
        cairo_new_sub_path(cr);
        Ellipse(cr, 0.3 * w, 0.4 * h, 0.12 * w, 0.08 * h);
        cairo_new_sub_path(cr);
        Ellipse(cr, 0.7 * w, 0.4 * h, 0.12 * w, 0.08 * h);
        // The eyes run the same way round as the face, so the winding rule would fill them in.
        // Even-odd counts them as outside and leaves real holes.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        Shade(cr, c, 0, 0, w, h);
        // The fill rule belongs to the context and not to the path. The key and the gear are drawn
        // for the winding rule, so it is put back as soon as the holes are cut.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        Line(cr, w * 0.38, h * 0.76, w * 0.62, h * 0.76, Darker(c, 0.5), 1.6);
        break;
    case K::Helmet:
        cairo_new_path(cr);
        cairo_move_to(cr, 0.08 * w, 0.82 * h);
        cairo_curve_to(cr, 0.04 * w, 0.1 * h, 0.96 * w, 0.1 * h, 0.92 * w, 0.82 * h);
        cairo_close_path(cr);
        Shade(cr, c, 0, 0, w, h);
        Bar(cr, w, h, Darker(c, 0.2), 0.02, 0.84, 0.98, 0.84, 0.1);
        Bar(cr, w, h, Darker(c, 0.1), 0.5, 0.3, 0.5, 0.98, 0.1);
        break;
    case K::Boot:
        Poly(cr, w, h, c,
             {{0.2, 0.02}, {0.62, 0.02}, {0.62, 0.6}, {0.96, 0.74}, {0.98, 0.98}, {0.16, 0.98}, {0.2, 0.6}});
        Bar(cr, w, h, Darker(c, 0.35), 0.16, 0.92, 0.98, 0.92, 0.08);
        break;
    case K::Glove:
        // The two outer fingers start 0.08 of the height lower than the middle ones. All four run
        // down to 0.55, below the palm's upper edge at 0.45, and the palm is painted last to hide
        // their roots.
        for (int i = 0; i < 4; ++i)
            Bar(cr, w, h, c, 0.22 + i * 0.17, 0.12 + (i == 0 || i == 3 ? 0.08 : 0), 0.22 + i * 0.17, 0.55,
                0.15);
        Bar(cr, w, h, c, 0.1, 0.5, 0.02, 0.32, 0.15);
        Poly(cr, w, h, c, {{0.14, 0.45}, {0.8, 0.45}, {0.76, 0.98}, {0.2, 0.98}});
        break;
    case K::Hat:
        Oval(cr, w, h, c, 0.5, 0.84, 0.48, 0.14);
        Poly(cr, w, h, c, {{0.24, 0.06}, {0.76, 0.06}, {0.72, 0.84}, {0.28, 0.84}});
        Bar(cr, w, h, Red, 0.28, 0.72, 0.72, 0.72, 0.08);
        break;
    case K::Bone:
        Bar(cr, w, h, Bone, 0.16, 0.5, 0.84, 0.5, 0.22);
        for (Pt p : {Pt{0.1, 0.3}, Pt{0.1, 0.7}, Pt{0.9, 0.3}, Pt{0.9, 0.7}})
            Oval(cr, w, h, Bone, p.X, p.Y, 0.09, 0.22);
        break;
    case K::Snail:
        Poly(cr, w, h, Hex(0xB0A070), {{0.02, 0.98}, {0.86, 0.98}, {1.0, 0.6}, {0.9, 0.7}, {0.8, 0.86}});
        Oval(cr, w, h, c, 0.46, 0.5, 0.36, 0.44);
        cairo_new_path(cr);
        for (int i = 0; i < 40; ++i) {
            // Forty points at 0.4 radians make about two and a half turns. The radius shrinks from
            // 0.34 to about 0.04; dividing by 44 and not by 40 keeps the spiral from closing to a
            // point at the centre.
            double a = i * 0.4, r = 0.34 * (1 - i / 44.0);
            double x = w * (0.46 + r * std::cos(a) * 0.9), y = h * (0.5 + r * std::sin(a));
            i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
        }
        SetColour(cr, Darker(c, 0.45));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        break;
    case K::Butterfly:
        Oval(cr, w, h, c, 0.28, 0.32, 0.26, 0.28);
        Oval(cr, w, h, c, 0.72, 0.32, 0.26, 0.28);
        Oval(cr, w, h, Darker(c, 0.2), 0.32, 0.72, 0.18, 0.2);
        Oval(cr, w, h, Darker(c, 0.2), 0.68, 0.72, 0.18, 0.2);
        Bar(cr, w, h, Dark, 0.5, 0.12, 0.5, 0.9, 0.08);
        break;
    case K::Spider:
        // The ends of the four pairs of legs lie at 0.2, 0.34, 0.78 and 0.92 of the height: the
        // extra 0.3 from the third pair on sends two pairs up and two down. The legs share one
        // starting point, which the body covers.
        for (int i = 0; i < 4; ++i) {
            double y = 0.3 + i * 0.14;
            Line(cr, w * 0.5, h * 0.55, w * 0.04, h * (y - 0.1 + (i > 1 ? 0.3 : 0)), c, 1.6);
            Line(cr, w * 0.5, h * 0.55, w * 0.96, h * (y - 0.1 + (i > 1 ? 0.3 : 0)), c, 1.6);
        }
        Oval(cr, w, h, c, 0.5, 0.62, 0.18, 0.2);
        Oval(cr, w, h, c, 0.5, 0.36, 0.12, 0.12);
        break;
    case K::Frog:
        Oval(cr, w, h, c, 0.2, 0.84, 0.18, 0.12);
        Oval(cr, w, h, c, 0.8, 0.84, 0.18, 0.12);
        Oval(cr, w, h, c, 0.5, 0.6, 0.4, 0.32);
        Oval(cr, w, h, c, 0.32, 0.28, 0.12, 0.12);
        Oval(cr, w, h, c, 0.68, 0.28, 0.12, 0.12);
        Oval(cr, w, h, Dark, 0.32, 0.28, 0.05, 0.05, 0);
        Oval(cr, w, h, Dark, 0.68, 0.28, 0.05, 0.05, 0);
        break;
    case K::Owl:
        // Just the ear tufts of this piece stay visible, as the body oval is painted over its
        // lower part.
        Poly(cr, w, h, c, {{0.16, 0.0}, {0.36, 0.16}, {0.64, 0.16}, {0.84, 0.0}, {0.86, 0.3}, {0.2, 0.3}});
        Oval(cr, w, h, c, 0.5, 0.58, 0.38, 0.4);
        Oval(cr, w, h, Paper, 0.34, 0.34, 0.13, 0.1);
        Oval(cr, w, h, Paper, 0.66, 0.34, 0.13, 0.1);
        Oval(cr, w, h, Dark, 0.34, 0.34, 0.05, 0.05, 0);
        Oval(cr, w, h, Dark, 0.66, 0.34, 0.05, 0.05, 0);
        Poly(cr, w, h, Brass, {{0.46, 0.42}, {0.54, 0.42}, {0.5, 0.52}}, 0);
        break;
    case K::Bird:
        Poly(cr, w, h, Darker(c, 0.2), {{0.02, 0.3}, {0.3, 0.5}, {0.24, 0.66}});
        Oval(cr, w, h, c, 0.5, 0.6, 0.34, 0.26);
        Oval(cr, w, h, c, 0.8, 0.34, 0.16, 0.18);
        Poly(cr, w, h, Brass, {{0.94, 0.3}, {1.0, 0.38}, {0.92, 0.4}}, 0);
        Oval(cr, w, h, Dark, 0.82, 0.3, 0.03, 0.04, 0);
        break;
    case K::Mouse:
        cairo_new_path(cr);
        // The tail goes first, so that the body covers the end where it joins.
        cairo_move_to(cr, 0.82 * w, 0.8 * h);
        cairo_curve_to(cr, 1.0 * w, 0.6 * h, 0.9 * w, 0.2 * h, 0.98 * w, 0.1 * h);
        SetColour(cr, Darker(c, 0.3));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        Oval(cr, w, h, c, 0.5, 0.66, 0.34, 0.3);
        Oval(cr, w, h, c, 0.22, 0.56, 0.18, 0.22);
        Oval(cr, w, h, Lighter(c, 0.3), 0.28, 0.3, 0.1, 0.14);
        Oval(cr, w, h, Dark, 0.08, 0.58, 0.03, 0.04, 0);
        break;
    case K::Crab:
        for (int i = 0; i < 3; ++i) {
            Line(cr, w * 0.3, h * 0.62, w * 0.04, h * (0.62 + i * 0.14), c, 1.6);
            Line(cr, w * 0.7, h * 0.62, w * 0.96, h * (0.62 + i * 0.14), c, 1.6);
        }
        Oval(cr, w, h, c, 0.14, 0.18, 0.12, 0.14);
        Oval(cr, w, h, c, 0.86, 0.18, 0.12, 0.14);
        Bar(cr, w, h, c, 0.2, 0.3, 0.32, 0.5, 0.08);
        Bar(cr, w, h, c, 0.8, 0.3, 0.68, 0.5, 0.08);
        Oval(cr, w, h, c, 0.5, 0.6, 0.3, 0.22);
        break;
    case K::Apple:
        Bar(cr, w, h, Wood, 0.5, 0.02, 0.54, 0.2, 0.06);
        Poly(cr, w, h, Green, {{0.56, 0.12}, {0.8, 0.02}, {0.72, 0.16}}, 0.8);
        Oval(cr, w, h, c, 0.5, 0.58, 0.44, 0.4);
        Glint(cr, w * 0.34, h * 0.42, 1.8);
        break;
    case K::Pear:
        Bar(cr, w, h, Wood, 0.5, 0.0, 0.52, 0.16, 0.06);
        Lathe(cr, w, h, c, {{0.08, 0.1}, {0.16, 0.2}, {0.2, 0.42}, {0.44, 0.66}, {0.42, 0.88}, {0.2, 0.98}});
        break;
    case K::Cherry:
        cairo_new_path(cr);
        cairo_move_to(cr, 0.25 * w, 0.7 * h);
        cairo_curve_to(cr, 0.3 * w, 0.3 * h, 0.5 * w, 0.1 * h, 0.62 * w, 0.02 * h);
        // The second curve starts where the first one ended, so both stalks hang from one point
        // near the top. The cherries then cover the lower ends.
        cairo_curve_to(cr, 0.62 * w, 0.3 * h, 0.7 * w, 0.5 * h, 0.74 * w, 0.62 * h);
        SetColour(cr, Darker(Green, 0.3));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        Oval(cr, w, h, c, 0.25, 0.76, 0.22, 0.22);
        Oval(cr, w, h, c, 0.74, 0.74, 0.22, 0.22);
        break;
    case K::Carrot:
        // Spreads the tops of the leaves wider than the listed values: 0.4 becomes 0.2, 0.5 stays
        // and 0.6 becomes 0.8. They start from one point, which the root covers.
        for (double x : {0.4, 0.5, 0.6}) Bar(cr, w, h, Green, 0.5, 0.22, x + (x - 0.5) * 2, 0.02, 0.06);
        Poly(cr, w, h, c, {{0.28, 0.2}, {0.72, 0.2}, {0.52, 1.0}, {0.48, 1.0}});
        break;
    case K::Flower:
        Bar(cr, w, h, Green, 0.5, 0.5, 0.5, 1.0, 0.06);
        for (int i = 0; i < 6; ++i) {
            double a = i * Pi / 3;
            // The petals overlap, with later ones on top, and the centre painted after the loop
            // hides where they meet.
            Oval(cr, w, h, c, 0.5 + 0.2 * std::cos(a), 0.34 + 0.2 * std::sin(a), 0.15, 0.15, 0.8);
        }
        Oval(cr, w, h, Brass, 0.5, 0.34, 0.12, 0.12);
        break;
    case K::Clover:
        Bar(cr, w, h, Darker(c, 0.2), 0.5, 0.5, 0.56, 1.0, 0.06);
        for (Pt p : {Pt{0.5, 0.24}, Pt{0.26, 0.5}, Pt{0.74, 0.5}, Pt{0.5, 0.54}})
            Oval(cr, w, h, c, p.X, p.Y - (p.Y > 0.52 ? 0.0 : 0), 0.2, 0.2);
        break;
    case K::Egg:
        Lathe(cr, w, h, c, {{0.0, 0.02}, {0.24, 0.1}, {0.4, 0.4}, {0.44, 0.7}, {0.3, 0.92}, {0.0, 0.98}});
        break;
    case K::Pinecone:
        Lathe(cr, w, h, c, {{0.0, 0.0}, {0.26, 0.14}, {0.42, 0.45}, {0.36, 0.8}, {0.12, 1.0}});
        for (int j = 1; j < 7; ++j)
            for (int i = -2; i <= 2; ++i)
                Line(cr, w * (0.5 + i * 0.14), h * (j * 0.13), w * (0.5 + i * 0.14 + 0.07),
                     h * (j * 0.13 + 0.06), Darker(c, 0.5), 1);
        break;
    case K::Bee:
        // The wings have an alpha of 0.7, so the background shows through them. The body follows
        // and hides where they are attached.
        Oval(cr, w, h, Colour{0.9, 0.95, 1, 0.7}, 0.36, 0.24, 0.18, 0.2, 0.8);
        Oval(cr, w, h, Colour{0.9, 0.95, 1, 0.7}, 0.62, 0.22, 0.18, 0.2, 0.8);
        Oval(cr, w, h, c, 0.5, 0.62, 0.42, 0.3);
        for (double x : {0.36, 0.52, 0.68}) Bar(cr, w, h, Dark, x, 0.38, x, 0.86, 0.08);
        break;
    case K::Locket:
        Ring(cr, w, h, c, 0.5, 0.14, 0.1, 0.05);
        cairo_new_path(cr);
        cairo_move_to(cr, 0.5 * w, 0.98 * h);
        // Each half of the heart is one curve between the lower tip and the notch at 0.38 of the
        // height. The control points beyond the box pull the sides out just to about 0.125 and
        // 0.875 of the width at mid-curve.
        cairo_curve_to(cr, -0.1 * w, 0.5 * h, 0.1 * w, 0.16 * h, 0.5 * w, 0.38 * h);
        cairo_curve_to(cr, 0.9 * w, 0.16 * h, 1.1 * w, 0.5 * h, 0.5 * w, 0.98 * h);
        Shade(cr, c, 0, 0, w, h);
        Glint(cr, w * 0.3, h * 0.42, 1.5);
        break;
    case K::Sun: {
        cairo_new_path(cr);
        for (int i = 0; i < 24; ++i) {
            // Twenty-four corners alternate between the two radii and give twelve rays. The disc
            // painted over them has a radius of 0.26, inside the 0.32 of the valleys, so it does
            // not touch the rays' edges.
            double a = i * Pi / 12, r = i % 2 ? 0.32 : 0.5;
            double x = w * (0.5 + r * std::cos(a)), y = h * (0.5 + r * std::sin(a));
            i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
        }
        cairo_close_path(cr);
        Shade(cr, c, 0, 0, w, h);
        Oval(cr, w, h, Lighter(c, 0.2), 0.5, 0.5, 0.26, 0.26);
        break;
    }
    case K::Spool:
        Poly(cr, w, h, Wood, {{0.1, 0.02}, {0.9, 0.02}, {0.9, 0.14}, {0.1, 0.14}});
        Poly(cr, w, h, c, {{0.2, 0.14}, {0.8, 0.14}, {0.8, 0.86}, {0.2, 0.86}});
        for (int i = 1; i < 7; ++i)
            Line(cr, w * 0.2, h * (0.14 + i * 0.1), w * 0.8, h * (0.18 + i * 0.1), Darker(c, 0.3), 1);
        Poly(cr, w, h, Wood, {{0.1, 0.86}, {0.9, 0.86}, {0.9, 0.98}, {0.1, 0.98}});
        break;
    case K::Pipe:
        Bar(cr, w, h, Darker(c, 0.2), 0.98, 0.2, 0.4, 0.54, 0.1);
        Poly(cr, w, h, c, {{0.04, 0.3}, {0.4, 0.3}, {0.38, 0.86}, {0.22, 0.98}, {0.08, 0.86}});
        Oval(cr, w, h, Dark, 0.22, 0.31, 0.16, 0.04, 0);
        break;
    case K::Bucket:
        cairo_new_path(cr);
        cairo_arc(cr, w / 2, h * 0.34, w * 0.4, Pi, 2 * Pi);
        SetColour(cr, Darker(Iron, 0.3));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        Poly(cr, w, h, c, {{0.08, 0.3}, {0.92, 0.3}, {0.8, 0.98}, {0.2, 0.98}});
        Bar(cr, w, h, Iron, 0.1, 0.42, 0.9, 0.42, 0.06);
        Bar(cr, w, h, Iron, 0.16, 0.86, 0.84, 0.86, 0.06);
        break;
    case K::Basket:
        cairo_new_path(cr);
        // The arc ends at half height, below the basket's rim at 0.46, so the basket covers both
        // ends of the handle.
        cairo_arc(cr, w / 2, h * 0.5, w * 0.36, Pi, 2 * Pi);
        SetColour(cr, Darker(c, 0.3));
        cairo_set_line_width(cr, w * 0.07);
        cairo_stroke(cr);
        Poly(cr, w, h, c, {{0.04, 0.46}, {0.96, 0.46}, {0.82, 0.98}, {0.18, 0.98}});
        for (int i = 0; i < 4; ++i)
            Line(cr, w * 0.1, h * (0.56 + i * 0.11), w * 0.9, h * (0.56 + i * 0.11), Darker(c, 0.4), 1);
        break;
    case K::Wheel:
        Ring(cr, w, h, c, 0.5, 0.5, 0.44, 0.1);
        // Four full diameters make eight spokes. Their ends scale with width and height while the
        // rim takes its radius from the shorter side, so the two fit together in a square box
        // alone.
        for (int i = 0; i < 4; ++i) {
            double a = i * Pi / 4;
            Bar(cr, w, h, c, 0.5 - 0.42 * std::cos(a), 0.5 - 0.42 * std::sin(a), 0.5 + 0.42 * std::cos(a),
                0.5 + 0.42 * std::sin(a), 0.06);
        }
        Oval(cr, w, h, Iron, 0.5, 0.5, 0.1, 0.1);
        break;
    case K::Torch:
        PaintGlow(cr, w / 2, h * 0.2, w * 0.5, Hex(0xFF9040, 0.5));
        Poly(cr, w, h, Hex(0xFFB040), {{0.5, 0.0}, {0.78, 0.26}, {0.6, 0.36}, {0.4, 0.36}, {0.22, 0.26}}, 0);
        Poly(cr, w, h, Wood, {{0.3, 0.34}, {0.7, 0.34}, {0.56, 1.0}, {0.44, 1.0}});
        Bar(cr, w, h, Iron, 0.3, 0.4, 0.7, 0.4, 0.08);
        break;
    case K::Sickle:
        cairo_new_path(cr);
        cairo_move_to(cr, 0.3 * w, 0.7 * h);
        // One control point lies above the box, but half way along the curve is still at 0.15 of
        // the height. The second curve returns closer to the inside, and the blade narrows to a
        // point where they meet.
        cairo_curve_to(cr, 0.0, 0.2 * h, 0.6 * w, -0.1 * h, 0.98 * w, 0.2 * h);
        cairo_curve_to(cr, 0.6 * w, 0.1 * h, 0.2 * w, 0.3 * h, 0.36 * w, 0.64 * h);
        cairo_close_path(cr);
        Shade(cr, Steel, 0, 0, w, h);
        Bar(cr, w, h, Wood, 0.32, 0.66, 0.2, 0.98, 0.12);
        break;
    // A kind without a case here is left blank, with no error to tell of it.
    default:
        break;
    }
}

// The foreground's and the places' own clutter, never on a list.
void PaintProp(cairo_t* cr, ThingKind kind, double w, double h, Colour c, Random* random) {
    using K = ThingKind;
    // Each of these pieces draws from the generator, so it must not be null. The number of draws
    // differs with the kind, and for a row of books with the widths drawn, so a change here shifts
    // what later users of the same generator get.
    switch (kind) {
    case K::Sack:
        for (int i = 0; i < 2; ++i) {
            // The second sack starts at 0.42 of the width and is at most 0.58 wide, so it ends
            // within the box. The feet rest on the bottom edge whatever the height.
            double x = i * w * 0.42, sw = w * random->Uniform(0.5, 0.58), sh = h * random->Uniform(0.75, 1.0);
            cairo_new_path(cr);
            cairo_move_to(cr, x + sw * 0.35, h - sh);
            cairo_curve_to(cr, x - sw * 0.05, h - sh * 0.5, x, h, x + sw / 2, h);
            cairo_curve_to(cr, x + sw, h, x + sw * 1.05, h - sh * 0.5, x + sw * 0.65, h - sh);
            cairo_close_path(cr);
            Shade(cr, Mix(c, Hex(0), i * 0.2), x, h - sh, x + sw, h, 1.2);
            Line(cr, x + sw * 0.32, h - sh * 0.92, x + sw * 0.68, h - sh * 0.92, Darker(c, 0.5), 2);
        }
        break;
    case K::Drape: {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
        for (int i = 6; i >= 0; --i)
            cairo_line_to(cr, w * i / 6.0, h * (0.86 + (i % 2 ? 0.14 : 0.0)) - random->Uniform(0, h * 0.08));
        cairo_close_path(cr);
        Shade(cr, c, 0, 0, w, h, 1);
        for (int i = 1; i < 6; ++i)
            Line(cr, w * i / 6.0, h * 0.04, w * i / 6.0 + random->Uniform(-4, 4), h * 0.9, Darker(c, 0.35),
                 2);
        break;
    }
    case K::Planks:
        for (int i = 0; i < 3; ++i) {
            // Every plank is saved and restored on its own, so its small turn is about its own
            // middle and does not add to the tilt of the next.
            cairo_save(cr);
            cairo_translate(cr, w / 2, h * (0.3 + 0.22 * i));
            cairo_rotate(cr, random->Uniform(-0.12, 0.12));
            cairo_rectangle(cr, -w * 0.48, -h * 0.12, w * 0.96, h * 0.24);
            Shade(cr, Mix(c, Hex(0), i * 0.15), -w / 2, -h * 0.12, w / 2, h * 0.12, 1);
            cairo_restore(cr);
        }
        break;
    case K::BookRow:
        // Books are set side by side until fewer than 6 units or so remain, so their number is not
        // fixed. In a box 90 wide a book and its gap take 8 to 14 units, which gives between 6 and
        // 11 books.
        for (double x = 1; x < w - 6;) {
            double bw = random->Uniform(7, 13), bh = h * random->Uniform(0.7, 1.0);
            cairo_rectangle(cr, x, h - bh, bw, bh);
            Shade(cr, Mix(c, Hex(random->Next() % 2 ? 0x2A3A5A : 0x5A4A20), random->Uniform(0.2, 0.6)), x,
                  h - bh, x + bw, h, 0.8);
            Line(cr, x + 2, h - bh * 0.8, x + bw - 2, h - bh * 0.8, Hex(0xE0C060, 0.6), 1);
            x += bw + 1;
        }
        break;
    case K::Leaves:
        for (int i = 0; i < 14; ++i) {
            double x = random->Uniform(w * 0.1, w * 0.9), y = random->Uniform(h * 0.3, h * 0.85);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            // Each leaf is turned about its own centre and shaded in its turned frame, so the
            // light side turns with it and the heap looks mixed. The leaf's size follows the
            // height of the box alone.
            cairo_rotate(cr, random->Uniform(0, 2 * Pi));
            cairo_new_path(cr);
            cairo_move_to(cr, -h * 0.3, 0);
            cairo_curve_to(cr, -h * 0.1, -h * 0.2, h * 0.1, -h * 0.2, h * 0.3, 0);
            cairo_curve_to(cr, h * 0.1, h * 0.2, -h * 0.1, h * 0.2, -h * 0.3, 0);
            Shade(cr, Mix(c, Hex(0x8A6020), random->Uniform(0, 0.5)), -h * 0.3, -h * 0.2, h * 0.3, h * 0.2,
                  0.8);
            cairo_restore(cr);
        }
        break;
    case K::Bones:
        for (int i = 0; i < 4; ++i) {
            double y = h * random->Uniform(0.35, 0.85), x0 = w * random->Uniform(0.05, 0.4),
                   x1 = w * random->Uniform(0.6, 0.95), dy = h * random->Uniform(-0.2, 0.2);
            // The same dark stroke under a coloured one as in Bar, written out because these
            // coordinates are already in drawing units and the width follows the height alone.
            Line(cr, x0, y, x1, y + dy, Darker(c, 0.4), h * 0.14 + 1.5);
            Line(cr, x0, y, x1, y + dy, c, h * 0.14);
            for (double x : {x0, x1}) {
                cairo_new_path(cr);
                // Picks the height for the knob at this end. The comparison is exact because x is
                // a copy of x0 or x1, and the two cannot be equal: x0 is at most 0.4 of the width
                // and x1 at least 0.6.
                cairo_arc(cr, x, (x == x0 ? y : y + dy), h * 0.1, 0, 2 * Pi);
                Shade(cr, c, x - 4, y - 4, x + 4, y + 4, 0.8);
            }
        }
        break;
    default:
        break;
    }
}

} // namespace

// Indexed by int(kind), so the rows must stand in the order of ThingKind; a swapped pair would
// still compile and give both things the wrong entry. The last number is the colour used when the
// caller passes none. It is left out or 0x0 for things whose painters use fixed colours, and for
// the gem, which reads its colour as an index.
const ThingLook ThingLooks[] = {
    {"Gem", 36, 36},
    {"Coin", 34, 34},
    {"Key", 60, 36},
    {"Lantern", 40, 54},
    {"Feather", 50, 46, 0xE0D0B0},
    {"Candle", 36, 54},
    {"Bottle", 36, 52, 0x40A080},
    {"Book", 48, 40, 0x7A3020},
    {"Scroll", 54, 36},
    {"Bell", 40, 42},
    {"Cup", 38, 44, 0xB08040},
    {"Ring", 36, 38, 0xD8283C},
    {"Crown", 50, 38},
    {"Shell", 40, 38, 0xF0B8A0},
    {"Fish", 56, 36},
    {"Anchor", 42, 50},
    {"Hammer", 46, 46},
    {"Horseshoe", 40, 42},
    {"Star", 38, 38, 0xF0D050},
    {"Moon", 46, 46},
    {"Mirror", 36, 52},
    {"Hourglass", 36, 50},
    {"Compass", 38, 38},
    {"Map piece", 46, 38},
    {"Acorn", 36, 40},
    {"Leaf", 46, 42, 0x50A040},
    {"Mushroom", 40, 40},
    {"Seed", 40, 46},
    {"Purse", 42, 44},
    {"Lens", 44, 44},
    {"Flute", 52, 44},
    {"Organ key", 40, 60},
    {"Spoon", 46, 40},
    {"Vase", 34, 50, 0x3A8A8A},
    {"Jug", 40, 48, 0xA8643A},
    {"Goblet", 32, 46, 0xC8D0DC},
    {"Urn", 46, 52, 0x8A6A40},
    {"Vial", 26, 46, 0x9A4FD0},
    {"Flask", 36, 48, 0x50A0C0},
    {"Bowl", 48, 28, 0x8A5A30},
    {"Teapot", 50, 40, 0x4070A0},
    {"Inkpot", 34, 40, 0x203060},
    {"Thimble", 28, 30, 0xC8C8D0},
    {"Pawn", 28, 48, 0xE0D8C0},
    {"Top", 34, 42, 0x4A7AC0},
    {"Candlestick", 30, 56, 0xD0A040},
    {"Oil lamp", 52, 34, 0xC08040},
    {"Dagger", 26, 60, 0xD0A040},
    {"Sword", 28, 80, 0xD0A040},
    {"Axe", 44, 58, 0x0},
    {"Saw", 70, 30, 0x0},
    {"Chisel", 26, 56, 0x0},
    {"Tongs", 34, 60, 0x505860},
    {"Pick", 56, 52, 0x0},
    {"Shovel", 34, 66, 0x0},
    {"Trowel", 38, 50, 0x0},
    {"Scissors", 36, 50, 0x909098},
    {"Fork", 26, 54, 0xC8D0DC},
    {"Knife", 26, 58, 0x6A4028},
    {"Ladle", 34, 56, 0xB0B8C0},
    {"Brush", 30, 54, 0x4A3020},
    {"Comb", 50, 28, 0xD8C8A0},
    {"Gear", 44, 44, 0x8A8A90},
    {"Chain", 64, 28, 0x909098},
    {"Padlock", 36, 44, 0xB08A40},
    {"Arrow", 26, 64, 0x0},
    {"Bow", 34, 70, 0x8A5A30},
    {"Whistle", 48, 28, 0xC8D0DC},
    {"Horn", 58, 40, 0xE0D0A8},
    {"Drum", 44, 40, 0xB04030},
    {"Harp", 44, 56, 0xD0A040},
    {"Tuning fork", 28, 56, 0xC8D0DC},
    {"Spectacles", 56, 28, 0xD0A040},
    {"Watch", 36, 46, 0xD0A040},
    {"Dice", 30, 30, 0xF0E8DC},
    {"Button", 30, 30, 0x8A5A8A},
    {"Letter", 48, 34, 0xC03028},
    {"Shield", 42, 50, 0x3A5A9A},
    {"Mask", 46, 44, 0xE0C060},
    {"Helmet", 46, 42, 0x909098},
    {"Boot", 42, 50, 0x6A4028},
    {"Glove", 40, 46, 0xA07040},
    {"Hat", 46, 44, 0x3A3A50},
    {"Bone", 54, 26, 0x0},
    {"Snail", 46, 36, 0xC08A50},
    {"Butterfly", 48, 40, 0xE07030},
    {"Spider", 44, 36, 0x3A3038},
    {"Frog", 42, 36, 0x5AA040},
    {"Owl", 38, 46, 0x8A6A48},
    {"Bird", 48, 36, 0x6A8AC0},
    {"Mouse", 46, 32, 0x8A8088},
    {"Crab", 50, 36, 0xD05030},
    {"Apple", 36, 38, 0xC83028},
    {"Pear", 32, 44, 0xB0C040},
    {"Cherry", 38, 40, 0xB01828},
    {"Carrot", 30, 56, 0xE07020},
    {"Flower", 38, 50, 0xE070A0},
    {"Clover", 36, 42, 0x4A9A40},
    {"Egg", 30, 38, 0xF0E8D8},
    {"Pinecone", 32, 44, 0x8A5A30},
    {"Bee", 40, 34, 0xE0B020},
    {"Locket", 34, 44, 0xD0A040},
    {"Sun", 44, 44, 0xF0B030},
    {"Spool", 32, 40, 0xB03050},
    {"Pipe", 50, 36, 0x6A4028},
    {"Bucket", 40, 44, 0x8A6A48},
    {"Basket", 48, 42, 0xB08850},
    {"Wheel", 46, 46, 0x8A5A30},
    {"Torch", 28, 60, 0x0},
    {"Sickle", 44, 50, 0x0},
    {"Rocks", 110, 54, 0x4A3A40},
    {"Crystals", 90, 70, 0xB0A0F0},
    {"Fern", 96, 80, 0x3A8040},
    {"Pots", 90, 60, 0x9A5A30},
    {"Sack", 80, 60, 0x8A7050},
    {"Drape", 70, 90, 0x6A3A5A},
    {"Planks", 110, 40, 0x7A4A26},
    {"BookRow", 90, 50, 0x6A2A20},
    {"Leaves", 100, 44, 0x5A8A3A},
    {"Bones", 90, 40, 0xD8CCB0},
};
// Catches a kind added without a row, or a row without a kind. It compares the count alone and
// cannot see a wrong order.
static_assert(sizeof(ThingLooks) / sizeof(ThingLooks[0]) == size_t(ThingKind::Count));

// The way in for every kind. It paints into (0, 0)-(w, h) of the current coordinates, so the
// caller places the thing by moving the origin. The generator is used for the map piece, rocks,
// crystals, fern, pots and the pieces in PaintProp, and has to be valid for those.
void PaintThing(cairo_t* cr, ThingKind kind, double w, double h, uint32_t colour, Random* random) {
    // A colour of 0 means "use the table's". The gem is left out because its number is an index,
    // where 0 is a stone like the others. Pure black therefore cannot be asked for; a caller
    // wanting it has to pass something like 0x010101.
    if (colour == 0 && kind != ThingKind::Gem) colour = ThingLooks[int(kind)].Colour;
    Colour c = Hex(colour);
    // The painters leave widths, caps, sources and sometimes turns behind on the context. This
    // pair with the restore at the end keeps them from reaching the next thing drawn.
    cairo_save(cr);
    // Rounds the corners of the outlines, which would otherwise stick out as long spikes at sharp
    // tips such as those of a star or a blade.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (kind) {
    case ThingKind::Gem:
        // Here the colour is a stone number and not a colour: 0 to 6 choose directly and higher
        // ones wrap, so 7 gives the first stone again. The table must hold at least seven.
        PaintStone(cr, Stones[colour % 7], w / 2, h / 2, std::min(w, h) * 0.42);
        break;
    case ThingKind::Coin:
        PaintCoin(cr, w, h);
        break;
    case ThingKind::Key:
        PaintKey(cr, w, h);
        break;
    case ThingKind::Lantern:
        PaintLantern(cr, w, h);
        break;
    case ThingKind::Feather:
        PaintFeather(cr, w, h, c);
        break;
    case ThingKind::Candle:
        PaintCandle(cr, w, h);
        break;
    case ThingKind::Bottle:
        PaintBottle(cr, w, h, c);
        break;
    case ThingKind::Book:
        PaintBook(cr, w, h, c);
        break;
    case ThingKind::Scroll:
        PaintScroll(cr, w, h);
        break;
    case ThingKind::Bell:
        PaintBell(cr, w, h);
        break;
    case ThingKind::Cup:
        PaintCup(cr, w, h, c);
        break;
    case ThingKind::Ring:
        PaintRing(cr, w, h, c);
        break;
    case ThingKind::Crown:
        PaintCrown(cr, w, h);
        break;
    case ThingKind::Shell:
        PaintShell(cr, w, h, c);
        break;
    case ThingKind::Fish:
        PaintFish(cr, w, h);
        break;
    case ThingKind::Anchor:
        PaintAnchor(cr, w, h);
        break;
    case ThingKind::Hammer:
        PaintHammer(cr, w, h);
        break;
    case ThingKind::Horseshoe:
        PaintHorseshoe(cr, w, h);
        break;
    case ThingKind::Star:
        PaintStar(cr, w, h, c);
        break;
    case ThingKind::Moon:
        PaintMoon(cr, w, h);
        break;
    case ThingKind::Mirror:
        PaintMirror(cr, w, h);
        break;
    case ThingKind::Hourglass:
        PaintHourglass(cr, w, h);
        break;
    case ThingKind::Compass:
        PaintCompass(cr, w, h);
        break;
    case ThingKind::MapPiece:
        PaintMapPiece(cr, w, h, random);
        break;
    case ThingKind::Acorn:
        PaintAcorn(cr, w, h);
        break;
    case ThingKind::Leaf:
        PaintLeaf(cr, w, h, c);
        break;
    case ThingKind::Mushroom:
        PaintMushroom(cr, w, h);
        break;
    case ThingKind::Seed:
        PaintSeed(cr, w, h);
        break;
    case ThingKind::Purse:
        PaintPurse(cr, w, h);
        break;
    case ThingKind::Lens:
        PaintLens(cr, w, h);
        break;
    case ThingKind::Flute:
        PaintFlute(cr, w, h);
        break;
    case ThingKind::OrganKey:
        PaintOrganKey(cr, w, h);
        break;
    case ThingKind::Spoon:
        PaintSpoon(cr, w, h);
        break;
    case ThingKind::Rocks:
        PaintRocks(cr, w, h, c, random);
        break;
    case ThingKind::Crystals:
        PaintCrystals(cr, w, h, c, random);
        break;
    case ThingKind::Fern:
        PaintFern(cr, w, h, c, random);
        break;
    case ThingKind::Pots:
        PaintPots(cr, w, h, c, random);
        break;
    case ThingKind::Sack:
    case ThingKind::Drape:
    case ThingKind::Planks:
    case ThingKind::BookRow:
    case ThingKind::Leaves:
    case ThingKind::Bones:
        PaintProp(cr, kind, w, h, colour ? c : Hex(ThingLooks[int(kind)].Colour), random);
        break;
    case ThingKind::Count:
        break;
    default:
        // Takes the kinds not named above. One that PaintMore does not know either ends in its
        // empty default, so a new kind needs a case in one of these switches as well as a row in
        // ThingLooks.
        PaintMore(cr, kind, w, h, colour ? c : Hex(ThingLooks[int(kind)].Colour));
        break;
    }
    cairo_restore(cr);
}
