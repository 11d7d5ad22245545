// The things hidden in the scenes and the foreground pieces that half cover them, painted with cairo into a
// box of their own size: shaded from the light at the upper left, outlined a shade darker, with a glint.
#include "content/generator/scene_levels.h"

#include "content/generator/paint.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

Colour Lighter(Colour c, double t) {
    return Mix(c, Colour{1, 1, 1, c.A}, t);
}
Colour Darker(Colour c, double t) {
    return Mix(c, Colour{0, 0, 0, c.A}, t);
}

// Fills the current path with the colour lit from the upper left of (x0, y0)-(x1, y1), then outlines it.
void Shade(cairo_t* cr, Colour c, double x0, double y0, double x1, double y1, double line = 1.5) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    Colour a = Lighter(c, 0.35), b = Darker(c, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 0, a.R, a.G, a.B, a.A);
    cairo_pattern_add_color_stop_rgba(p, 0.55, c.R, c.G, c.B, c.A);
    cairo_pattern_add_color_stop_rgba(p, 1, b.R, b.G, b.B, b.A);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    if (line > 0) {
        SetColour(cr, Darker(c, 0.6));
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
    } else {
        cairo_new_path(cr);
    }
}

void Glint(cairo_t* cr, double x, double y, double r) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * Pi);
    SetColour(cr, Colour{1, 1, 1, 0.8});
    cairo_fill(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    cairo_restore(cr);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, Colour c, double width) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

const Colour Brass = Hex(0xD0A040), Iron = Hex(0x707888), Wood = Hex(0x8A5A30), Paper = Hex(0xE8D8B0),
             Silver = Hex(0xC8D0DC), Wax = Hex(0xF0E6C8), Glass = Hex(0x7FC8C0, 0.9), Leather = Hex(0x8A4A28);

void PaintKey(cairo_t* cr, double w, double h) {
    double r = h * 0.34;
    cairo_new_path(cr);
    cairo_arc(cr, r + 1.5, h / 2, r, 0, 2 * Pi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, r + 1.5, h / 2, r * 0.45, 2 * Pi, 0);
    cairo_rectangle(cr, 2 * r, h / 2 - h * 0.09, w - 2 * r - 2, h * 0.18);
    cairo_rectangle(cr, w * 0.72, h / 2, w * 0.08, h * 0.3);
    cairo_rectangle(cr, w * 0.86, h / 2, w * 0.08, h * 0.38);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Shade(cr, Brass, 0, 0, w, h);
    Glint(cr, r * 0.6, h / 2 - r * 0.6, 1.6);
}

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
    Shade(cr, Hex(Palette::Lantern, 0.95), 0, h * 0.28, w, h * 0.8);
    Ellipse(cr, w / 2, h * 0.56, w * 0.08, h * 0.12);
    SetColour(cr, Hex(0xFFF6D0));
    cairo_fill(cr);
    for (double x : {0.27, 0.5, 0.73}) Line(cr, w * x, h * 0.28, w * x, h * 0.8, Darker(Iron, 0.3), 2);
    cairo_rectangle(cr, w * 0.18, h * 0.8, w * 0.64, h * 0.14);
    Shade(cr, Iron, 0, h * 0.8, w, h);
}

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
    for (int i = -4; i <= 4; ++i)
        Line(cr, i * l * 0.18, 0, i * l * 0.18 + l * 0.12, -b * 0.7, Darker(c, 0.3), 0.8);
    Line(cr, -l * 1.05, 0, l * 0.95, 0, Lighter(c, 0.6), 1.4);
    cairo_restore(cr);
}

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

void PaintRing(cairo_t* cr, double w, double h, Colour gem) {
    cairo_new_path(cr);
    Ellipse(cr, w / 2, h * 0.6, w * 0.38, h * 0.32);
    cairo_set_line_width(cr, std::max(4.0, w * 0.13));
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.9, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.38, 0.1);
    cairo_set_source(cr, p);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
    PaintStone(cr,
               StoneLook{uint32_t(gem.R * 255) << 16 | uint32_t(gem.G * 255) << 8 | uint32_t(gem.B * 255),
                         Cut::Brilliant},
               w / 2, h * 0.22, std::min(w, h) * 0.2);
}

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

void PaintShell(cairo_t* cr, double w, double h, Colour c) {
    cairo_new_path(cr);
    cairo_move_to(cr, w / 2, h * 0.94);
    cairo_curve_to(cr, -w * 0.1, h * 0.6, w * 0.1, h * 0.06, w / 2, h * 0.06);
    cairo_curve_to(cr, w * 0.9, h * 0.06, w * 1.1, h * 0.6, w / 2, h * 0.94);
    Shade(cr, c, 0, 0, w, h);
    for (int i = -2; i <= 2; ++i)
        Line(cr, w / 2, h * 0.9, w / 2 + i * w * 0.17, h * 0.16, Darker(c, 0.3), 1.2);
}

void PaintFish(cairo_t* cr, double w, double h) {
    Colour c = Hex(0x80A8C8);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.04, h / 2);
    cairo_curve_to(cr, w * 0.25, h * 0.05, w * 0.6, h * 0.1, w * 0.76, h / 2);
    cairo_curve_to(cr, w * 0.6, h * 0.9, w * 0.25, h * 0.95, w * 0.04, h / 2);
    cairo_move_to(cr, w * 0.72, h / 2);
    cairo_line_to(cr, w * 0.97, h * 0.15);
    cairo_line_to(cr, w * 0.97, h * 0.85);
    cairo_close_path(cr);
    Shade(cr, c, 0, 0, w, h);
    Glint(cr, w * 0.2, h * 0.42, 2.2);
}

void PaintAnchor(cairo_t* cr, double w, double h) {
    Colour c = Darker(Iron, 0.1);
    Line(cr, w / 2, h * 0.2, w / 2, h * 0.88, c, w * 0.12);
    Line(cr, w * 0.28, h * 0.3, w * 0.72, h * 0.3, c, w * 0.1);
    cairo_new_path(cr);
    cairo_arc_negative(cr, w / 2, h * 0.5, w * 0.4, Pi * 0.95, Pi * 0.05);
    SetColour(cr, c);
    cairo_set_line_width(cr, w * 0.1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h * 0.12, w * 0.1, 0, 2 * Pi);
    cairo_set_line_width(cr, w * 0.06);
    cairo_stroke(cr);
    Line(cr, w * 0.46, h * 0.25, w * 0.46, h * 0.8, Lighter(c, 0.4), 1.5);
}

void PaintHammer(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, -0.6);
    double l = std::hypot(w, h) * 0.42;
    cairo_rectangle(cr, -w * 0.07, -l * 0.5, w * 0.14, l * 1.4);
    Shade(cr, Wood, -w * 0.1, 0, w * 0.1, 0);
    cairo_rectangle(cr, -w * 0.32, -l * 0.78, w * 0.64, l * 0.34);
    Shade(cr, Iron, 0, -l, 0, -l * 0.4);
    cairo_restore(cr);
}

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
    for (double a : {1.1, 1.5, 1.9}) Glint(cr, w / 2 + std::cos(a * Pi) * r, cy + std::sin(a * Pi) * r, 1.4);
    for (double y : {0.62, 0.8}) {
        Glint(cr, w / 2 - r, h * y, 1.2);
        Glint(cr, w / 2 + r, h * y, 1.2);
    }
}

void PaintStar(cairo_t* cr, double w, double h, Colour c) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        double a = -Pi / 2 + i * Pi / 5, r = (i % 2 ? 0.42 : 1.0) * std::min(w, h) * 0.48;
        double x = w / 2 + std::cos(a) * r, y = h / 2 + std::sin(a) * r + h * 0.03;
        i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
    Shade(cr, c, 0, 0, w, h);
    Glint(cr, w * 0.42, h * 0.4, 1.8);
}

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
    Shade(cr, Hex(0xA8C8E8), 0, 0, w, h * 0.7, 0);
    Line(cr, w * 0.34, h * 0.3, w * 0.48, h * 0.18, Colour{1, 1, 1, 0.8}, 2);
}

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
    cairo_curve_to(cr, w * 0.4, h * 0.66, w * 0.6, h * 0.66, w * 0.7, h * 0.86);
    SetColour(cr, Hex(0xE8C070));
    cairo_fill(cr);
    for (double y : {0.04, 0.88}) {
        cairo_rectangle(cr, w * 0.1, h * y, w * 0.8, h * 0.08);
        Shade(cr, Wood, 0, 0, w, h, 1);
    }
}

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
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    Line(cr, w * 0.74, h * 0.24, w * 0.86, h * 0.36, Hex(0xB02020), 2);
    Line(cr, w * 0.86, h * 0.24, w * 0.74, h * 0.36, Hex(0xB02020), 2);
}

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

void PaintMushroom(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, w * 0.38, h * 0.45, w * 0.24, h * 0.5);
    Shade(cr, Hex(0xF0E0C8), 0, 0, w, h);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.04, h * 0.52);
    cairo_curve_to(cr, w * 0.04, h * 0.02, w * 0.96, h * 0.02, w * 0.96, h * 0.52);
    cairo_close_path(cr);
    Shade(cr, Hex(0xC84030), 0, 0, w, h * 0.55);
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

void PaintLens(cairo_t* cr, double w, double h) {
    Line(cr, w * 0.62, h * 0.62, w * 0.9, h * 0.9, Wood, w * 0.2);
    cairo_new_path(cr);
    cairo_arc(cr, w * 0.4, h * 0.4, std::min(w, h) * 0.32, 0, 2 * Pi);
    Shade(cr, Hex(0xB8E0F0, 0.6), 0, 0, w * 0.7, h * 0.7, 0);
    cairo_new_path(cr);
    cairo_arc(cr, w * 0.4, h * 0.4, std::min(w, h) * 0.32, 0, 2 * Pi);
    SetColour(cr, Brass);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    Line(cr, w * 0.28, h * 0.32, w * 0.36, h * 0.22, Colour{1, 1, 1, 0.85}, 2);
}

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
    Ellipse(cr, -l * 0.55, 0, l * 0.4, std::min(w, h) * 0.26);
    Shade(cr, Silver, -l, -10, 0, 10);
    cairo_restore(cr);
}

// The foreground pieces: a heap of rocks, a crystal cluster, a tuft of fern.
void PaintRocks(cairo_t* cr, double w, double h, Colour c, Random* random) {
    for (int i = 0; i < 4; ++i) {
        double x = w * (0.2 + 0.2 * i) + random->Uniform(-4, 4), r = h * random->Uniform(0.28, 0.42);
        Ellipse(cr, x, h - r * 0.9, r * 1.2, r * 0.9);
        Shade(cr, c, x - r, h - 2 * r, x + r, h, 1.2);
    }
}

void PaintCrystals(cairo_t* cr, double w, double h, Colour c, Random* random) {
    for (int i = 0; i < 5; ++i) {
        double x = w * (0.14 + 0.18 * i), top = h * random->Uniform(0.04, 0.5), half = w * 0.09;
        cairo_new_path(cr);
        cairo_move_to(cr, x - half, h);
        cairo_line_to(cr, x - half * 0.7, top + half);
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + half * 0.7, top + half);
        cairo_line_to(cr, x + half, h);
        cairo_close_path(cr);
        Shade(cr, Colour{c.R, c.G, c.B, 0.95}, x - half, top, x + half, h, 1.2);
        Line(cr, x - half * 0.3, top + half, x - half * 0.3, h - 3, Colour{1, 1, 1, 0.45}, 1.5);
    }
}

void PaintFern(cairo_t* cr, double w, double h, Colour c, Random* random) {
    for (int i = 0; i < 6; ++i) {
        double a = -Pi / 2 + (i - 2.5) * 0.32 + random->Uniform(-0.1, 0.1),
               l = h * random->Uniform(0.7, 0.95);
        double x0 = w / 2, y0 = h, x1 = x0 + std::cos(a) * l * 0.9, y1 = y0 + std::sin(a) * l;
        for (int k = 1; k < 9; ++k) {
            double t = k / 9.0, px = x0 + (x1 - x0) * t, py = y0 + (y1 - y0) * t, s = (1 - t) * w * 0.1 + 2;
            Ellipse(cr, px - s * 0.7, py, s, s * 0.45);
            Ellipse(cr, px + s * 0.7, py, s, s * 0.45);
            SetColour(cr, Mix(Darker(c, 0.3), c, t));
            cairo_fill(cr);
        }
        Line(cr, x0, y0, x1, y1, Darker(c, 0.4), 1.5);
    }
}

// Jugs and bowls of clay, one beside the other.
void PaintPots(cairo_t* cr, double w, double h, Colour c, Random* random) {
    for (int i = 0; i < 3; ++i) {
        double jw = w * random->Uniform(0.3, 0.42), x = w * (0.05 + 0.3 * i),
               jh = h * random->Uniform(0.6, 1.0);
        x = std::min(x, w - jw);
        cairo_new_path(cr);
        cairo_move_to(cr, x + jw * 0.3, h - jh);
        cairo_curve_to(cr, x - jw * 0.1, h - jh * 0.6, x, h, x + jw / 2, h);
        cairo_curve_to(cr, x + jw, h, x + jw * 1.1, h - jh * 0.6, x + jw * 0.7, h - jh);
        cairo_close_path(cr);
        Shade(cr, Mix(c, Hex(0), random->Uniform(0, 0.3)), x, h - jh, x + jw, h, 1.2);
        Line(cr, x + jw * 0.25, h - jh * 0.5, x + jw * 0.75, h - jh * 0.5, Darker(c, 0.4), 1.2);
    }
}

} // namespace

const ThingLook ThingLooks[] = {
    {"Gem", 36, 36},     {"Coin", 34, 34},      {"Key", 60, 36},      {"Lantern", 40, 54},
    {"Feather", 50, 46}, {"Candle", 36, 54},    {"Bottle", 36, 52},   {"Book", 48, 40},
    {"Scroll", 54, 36},  {"Bell", 40, 42},      {"Cup", 38, 44},      {"Ring", 36, 38},
    {"Crown", 50, 38},   {"Shell", 40, 38},     {"Fish", 56, 36},     {"Anchor", 42, 50},
    {"Hammer", 46, 46},  {"Horseshoe", 40, 42}, {"Star", 38, 38},     {"Moon", 46, 46},
    {"Mirror", 36, 52},  {"Hourglass", 36, 50}, {"Compass", 38, 38},  {"Map piece", 46, 38},
    {"Acorn", 36, 40},   {"Leaf", 46, 42},      {"Mushroom", 40, 40}, {"Seed", 40, 46},
    {"Purse", 42, 44},   {"Lens", 44, 44},      {"Flute", 52, 44},    {"Organ key", 40, 60},
    {"Spoon", 46, 40},   {"Rocks", 110, 54},    {"Crystals", 90, 70}, {"Fern", 96, 80},
    {"Pots", 90, 60},
};
static_assert(sizeof(ThingLooks) / sizeof(ThingLooks[0]) == size_t(ThingKind::Count));

void PaintThing(cairo_t* cr, ThingKind kind, double w, double h, uint32_t colour, Random* random) {
    Colour c = Hex(colour);
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (kind) {
    case ThingKind::Gem:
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
        PaintBottle(cr, w, h, Colour{c.R, c.G, c.B, 0.92});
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
    case ThingKind::Count:
        break;
    }
    cairo_restore(cr);
}
