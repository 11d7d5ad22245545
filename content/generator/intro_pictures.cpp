// The intro's pictures and the story map's the intro shows: a painted backdrop per scene, wider and taller
// than the screen so its layers can pan, and the pieces laid over it (rocks, dust, glows, stones, the keeper,
// the map and its trail lights). Writes Generated/intro_scenes.inc and Generated/cave_map.inc.
#include "content/generator/generator.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int BackW = 1104, BackH = 828; // the screen and a margin of 40 x 30 on each side
constexpr float BackX = -40, BackY = -30;

// How a scene's backdrop is lit and what stands in it.
enum class Setting { StoneRing, Hall, Road, Wind, EmptyHall, Keeper, Memory, KeeperHall, Match, Magic };

struct Scene {
    const char* Stem;
    Setting What;
    double LanternX, LanternY; // of the screen, 0 to 1
    uint32_t Tint;             // laid over the cave: the scene's mood
    double TintAlpha;
    uint64_t Seed;
};

const Scene Scenes[] = {
    {"intro_stones_shine", Setting::StoneRing, 0.5, 0.45, 0xFFC86B, 0.10, 101},
    {"intro_great_hall", Setting::Hall, 0.5, 0.35, 0xFFD890, 0.14, 102},
    {"intro_miners", Setting::Road, 0.25, 0.55, 0xFFB060, 0.10, 103},
    {"intro_cold_wind", Setting::Wind, 0.7, 0.4, 0x6090E0, 0.22, 104},
    {"intro_empty_hall", Setting::EmptyHall, 0.5, 0.5, 0x203060, 0.35, 105},
    {"intro_keeper", Setting::Keeper, 0.35, 0.45, 0xFFB060, 0.08, 106},
    {"intro_keeper_memory", Setting::Memory, 0.6, 0.35, 0xE0C0FF, 0.18, 107},
    {"intro_keeper_hands", Setting::KeeperHall, 0.45, 0.5, 0xFFA040, 0.12, 108},
    {"intro_match_three", Setting::Match, 0.5, 0.45, 0xFFE0A0, 0.12, 109},
    {"intro_magic_returns", Setting::Magic, 0.5, 0.4, 0xFFF0C0, 0.20, 110},
};

void Glow(cairo_t* cr, double x, double y, double r, uint32_t rgb, double alpha) {
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    PaintGlow(cr, x, y, r, Hex(rgb, alpha));
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// A pillar of rock from floor to roof, lit on the lantern's side.
void Pillar(cairo_t* cr, double x, double w, double h, bool litLeft) {
    cairo_pattern_t* face = cairo_pattern_create_linear(x - w / 2, 0, x + w / 2, 0);
    Colour lit = Hex(0x4A5A90), dark = Hex(0x0A0C20);
    cairo_pattern_add_color_stop_rgb(face, 0, litLeft ? lit.R : dark.R, litLeft ? lit.G : dark.G,
                                     litLeft ? lit.B : dark.B);
    cairo_pattern_add_color_stop_rgb(face, 1, litLeft ? dark.R : lit.R, litLeft ? dark.G : lit.G,
                                     litLeft ? dark.B : lit.B);
    cairo_new_path(cr);
    cairo_move_to(cr, x - w * 0.7, 0);
    cairo_curve_to(cr, x - w * 0.4, h * 0.3, x - w * 0.55, h * 0.7, x - w * 0.8, h);
    cairo_line_to(cr, x + w * 0.8, h);
    cairo_curve_to(cr, x + w * 0.55, h * 0.7, x + w * 0.4, h * 0.3, x + w * 0.7, 0);
    cairo_close_path(cr);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
}

// The keeper: the narrator of the story map, the same old lamplighter, his lantern raised, standing at (x, y)
// (his feet) at the scale.
void Narrator(cairo_t* cr, double x, double y, double scale) {
    cairo_save(cr);
    cairo_translate(cr, x - 80 * scale, y - 290 * scale);
    cairo_scale(cr, scale, scale);
    PaintNarrator(cr, true, true);
    cairo_restore(cr);
}

void PaintScene(cairo_t* cr, const Scene& scene, int w, int h) {
    double lx = w * scene.LanternX, ly = h * scene.LanternY;
    PaintCave(cr, w, h, lx, ly, scene.Seed);
    cairo_rectangle(cr, 0, 0, w, h);
    SetColour(cr, Hex(scene.Tint, scene.TintAlpha));
    cairo_fill(cr);
    Random random(scene.Seed * 7);
    switch (scene.What) {
    case Setting::StoneRing:
        Glow(cr, lx, ly, 300, Palette::LanternGlow, 0.35);
        for (int i = 0; i < 7; ++i) {
            double a = -M_PI / 2 + 2 * M_PI * i / 7;
            Glow(cr, lx + cos(a) * 190, ly + sin(a) * 120, 70, Stones[i].Colour, 0.45);
            PaintStone(cr, Stones[i], lx + cos(a) * 190, ly + sin(a) * 120, 38);
        }
        break;
    case Setting::Hall:
        for (int i = 0; i < 5; ++i) Pillar(cr, w * (0.1 + 0.2 * i), 70, h * 0.85, i >= 2);
        Glow(cr, lx, ly, 360, Palette::LanternGlow, 0.3);
        for (int i = 0; i < 7; ++i) PaintStone(cr, Stones[i], w * (0.2 + 0.1 * i), h * 0.72, 22);
        break;
    case Setting::Road:
        // A road winding up out of the dark, lanterns along it.
        cairo_set_line_width(cr, 46);
        SetColour(cr, Hex(0x3A3050, 0.9));
        cairo_move_to(cr, w * 0.05, h * 0.95);
        cairo_curve_to(cr, w * 0.5, h * 0.85, w * 0.3, h * 0.6, w * 0.7, h * 0.45);
        cairo_stroke(cr);
        for (int i = 0; i < 9; ++i) {
            double t = i / 8.0;
            double x = w * (0.08 + 0.6 * t) + random.Uniform(-20, 20), y = h * (0.92 - 0.45 * t);
            Glow(cr, x, y - 20, 26 - 14 * t, Palette::Lantern, 0.8);
        }
        break;
    case Setting::Wind:
        // Streaks of cold air down a tunnel, lanterns going out.
        cairo_set_line_width(cr, 3);
        for (int i = 0; i < 40; ++i) {
            double y = random.Uniform(0, h), x = random.Uniform(-100, w);
            SetColour(cr, Hex(0xC0D8FF, random.Uniform(0.08, 0.25)));
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 120, y - 20, x + 220, y + 20, x + 360, y - 10);
            cairo_stroke(cr);
        }
        for (int i = 0; i < 5; ++i)
            Glow(cr, w * (0.15 + 0.17 * i), h * 0.3, 18, Palette::Lantern, 0.5 - 0.09 * i);
        break;
    case Setting::EmptyHall:
        for (int i = 0; i < 7; ++i) {
            double x = w * (0.2 + 0.1 * i), y = h * 0.7;
            SetColour(cr, Hex(0x1A1C34));
            cairo_rectangle(cr, x - 24, y, 48, 60);
            cairo_fill(cr);
            SetColour(cr, Hex(0x2A3050));
            cairo_rectangle(cr, x - 30, y - 8, 60, 10);
            cairo_fill(cr);
        }
        break;
    case Setting::Keeper:
        Glow(cr, lx, ly, 240, Palette::Lantern, 0.25);
        Narrator(cr, w * 0.45, h * 0.85, 1.6);
        break;
    case Setting::Memory:
        // What the keeper remembers: the stones in a book of old drawings.
        RoundedRectangle(cr, w * 0.25, h * 0.2, w * 0.5, h * 0.55, 12);
        SetColour(cr, Hex(0xE8D8B0, 0.85));
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) PaintStone(cr, Stones[4], w * (0.38 + 0.12 * i), h * 0.47, 30);
        PaintText(cr, "three alike", "DejaVu Serif", false, 30, w * 0.5, h * 0.66, Hex(0x5A4020));
        break;
    case Setting::KeeperHall:
        for (int i = 0; i < 3; ++i) Pillar(cr, w * (0.15 + 0.35 * i), 90, h * 0.9, i > 0);
        Narrator(cr, w * 0.55, h * 0.88, 1.3);
        break;
    case Setting::Match:
        Glow(cr, lx, ly, 260, Palette::LanternGlow, 0.25);
        for (int i = 0; i < 3; ++i) {
            Glow(cr, w * (0.38 + 0.12 * i), h * 0.5, 80, Stones[1].Colour, 0.4);
            PaintStone(cr, Stones[1], w * (0.38 + 0.12 * i), h * 0.5, 44);
        }
        break;
    case Setting::Magic:
        for (int i = 0; i < 7; ++i) {
            double a = -M_PI / 2 + 2 * M_PI * i / 7;
            Glow(cr, lx + cos(a) * 230, ly + sin(a) * 150, 120, Stones[i].Colour, 0.5);
            PaintStone(cr, Stones[i], lx + cos(a) * 230, ly + sin(a) * 150, 40);
        }
        Glow(cr, lx, ly, 380, 0xFFFFFF, 0.25);
        break;
    }
}

// Rock shapes along the bottom, almost black: the near layer of a scene, which pans faster than the back.
// The last rows stay clear (they are below the screen): the texture wraps, and an opaque bottom row would
// bleed into its top edge as a line.
void PaintRocks(cairo_t* cr, int w, int h) {
    Random random(211);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h - 4);
    for (int i = 0; i <= 24; ++i) cairo_line_to(cr, w * i / 24.0, h * random.Uniform(0.35, 0.75));
    cairo_line_to(cr, w, h - 4);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x04050C, 0.96));
    cairo_fill(cr);
}

// Specks of dust, lit warm: drift across a scene.
void PaintDust(cairo_t* cr, int w, int h) {
    Random random(223);
    for (int i = 0; i < 260; ++i) {
        double r = random.Uniform(0.8, 2.6);
        SetColour(cr, Hex(0xFFE8C0, random.Uniform(0.15, 0.55)));
        cairo_arc(cr, random.Uniform(0, w), random.Uniform(0, h), r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void PaintSoftGlow(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(Palette::LanternGlow, 0.7));
}

// The intro's frame: the screen's edges darken, as if seen through the cave's mouth.
void PaintFrame(cairo_t* cr, int w, int h) {
    cairo_pattern_t* vignette =
        cairo_pattern_create_radial(w / 2.0, h / 2.0, h * 0.42, w / 2.0, h / 2.0, w * 0.66);
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0, 0, 0, 0.75);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
}

void PaintIntroStones(cairo_t* cr, int w, int h) {
    for (int i = 0; i < 7; ++i) PaintStone(cr, Stones[i], w * (i + 0.5) / 7, h / 2.0, h * 0.38);
}

// The path of the map's trail at t from 0 (the river) to 1 (the deepest hall), on the screen.
void TrailPoint(double t, double* x, double* y) {
    auto bezier = [](double a, double b, double c, double d, double u) {
        double v = 1 - u;
        return v * v * v * a + 3 * v * v * u * b + 3 * v * u * u * c + u * u * u * d;
    };
    const double w = 1024, h = 768;
    if (t < 0.5) {
        double u = t * 2;
        *x = bezier(w * 0.12, w * 0.6, w * 0.2, w * 0.55, u);
        *y = bezier(h * 0.86, h * 0.8, h * 0.5, h * 0.45, u);
    } else {
        double u = t * 2 - 1;
        *x = bezier(w * 0.55, w * 0.9, w * 0.7, w * 0.5, u);
        *y = bezier(h * 0.45, h * 0.4, h * 0.15, h * 0.18, u);
    }
}

// A boulder seen from above: a lumpy outline, darker to the lower right, with a rim of lantern light on the
// upper left.
void Boulder(cairo_t* cr, Random* random, double x, double y, double r) {
    const int points = 9;
    double radii[points];
    for (double& radius : radii) radius = r * random->Uniform(0.72, 1.08);
    cairo_new_path(cr);
    for (int i = 0; i <= points; ++i) {
        double a = 2 * M_PI * i / points, radius = radii[i % points];
        cairo_line_to(cr, x + cos(a) * radius, y + sin(a) * radius * 0.8);
    }
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, r * 0.18);
    SetColour(cr, Hex(0x000000, 0.35));
    cairo_fill_preserve(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    for (int i = 0; i <= points; ++i) {
        double a = 2 * M_PI * i / points, radius = radii[i % points];
        cairo_line_to(cr, x + cos(a) * radius, y + sin(a) * radius * 0.8);
    }
    cairo_close_path(cr);
    cairo_pattern_t* face = cairo_pattern_create_linear(x - r, y - r, x + r, y + r);
    Colour lit = Mix(Hex(Palette::CaveMid), Hex(Palette::CaveLight), 0.3), dark = Hex(0x0A0C22);
    cairo_pattern_add_color_stop_rgb(face, 0, lit.R, lit.G, lit.B);
    cairo_pattern_add_color_stop_rgb(face, 1, dark.R, dark.G, dark.B);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColour(cr, Mix(lit, Hex(Palette::Lantern), 0.25));
    cairo_stroke(cr);
}

// The story map: the dial's chamber from above, lit by lanterns, with boulders on its floor, the river at the
// bottom and the trail winding from it up to the deepest hall behind the dial.
void PaintMap(cairo_t* cr, int w, int h) {
    PaintCave(cr, w, h, 612, 376, 307);
    // The dial's heart, seen through its middle ring, holds the lantern's warm light.
    PaintGlow(cr, 612, 376, 40, Hex(Palette::Lantern, 0.7));
    Random random(311);
    // Boulders round the chamber's edge, none under the dial (at 612, 376) or on the trail's first bend.
    for (int placed = 0, tries = 0; placed < 26 && tries < 400; ++tries) {
        double x = random.Uniform(20, w - 20), y = random.Uniform(20, h - 60), r = random.Uniform(14, 38);
        double tx, ty, near = 1e9;
        for (int k = 0; k <= 40; ++k) {
            TrailPoint(k / 40.0, &tx, &ty);
            near = std::min(near, std::hypot(x - tx, y - ty));
        }
        if (std::hypot(x - 612, y - 376) < 270 + r || near < r + 26) continue;
        Boulder(cr, &random, x, y, r);
        ++placed;
    }
    // A few stones glint in the rock, one of each colour.
    for (int i = 0; i < 7; ++i) {
        double x = random.Uniform(30, w - 30), y = random.Uniform(60, h - 140);
        if (std::hypot(x - 612, y - 376) < 290) x = x < 612 ? x - 300 : x + 300;
        if (x < 20 || x > w - 20) continue;
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        PaintGlow(cr, x, y, 26, Hex(Stones[i].Colour, 0.35));
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        PaintStone(cr, Stones[i], x, y, 7, 0.8);
    }
    // The river: dark banks, the water, and light on it.
    auto river = [&](double width, Colour colour) {
        cairo_set_line_width(cr, width);
        SetColour(cr, colour);
        cairo_move_to(cr, 0, h * 0.92);
        cairo_curve_to(cr, w * 0.3, h * 0.85, w * 0.6, h * 0.98, w, h * 0.9);
        cairo_stroke(cr);
    };
    river(30, Hex(0x050614, 0.8));
    river(20, Hex(0x2F5CB0, 0.9));
    river(6, Hex(0x8FB8F0, 0.45));
    // The trail: a dark bed and warm dashes over it, so it reads against the rock.
    auto trail = [&](double width, Colour colour, bool dashed) {
        double dash[] = {14, 9};
        cairo_set_dash(cr, dash, dashed ? 2 : 0, 0);
        cairo_set_line_cap(cr, dashed ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_width(cr, width);
        SetColour(cr, colour);
        cairo_move_to(cr, w * 0.12, h * 0.86);
        cairo_curve_to(cr, w * 0.6, h * 0.8, w * 0.2, h * 0.5, w * 0.55, h * 0.45);
        cairo_curve_to(cr, w * 0.9, h * 0.4, w * 0.7, h * 0.15, w * 0.5, h * 0.18);
        cairo_stroke(cr);
    };
    trail(16, Hex(0x06071A, 0.7), false);
    trail(6, Hex(Palette::Lantern, 0.85), true);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The deepest hall at the trail's end glows behind the dial.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    PaintGlow(cr, w * 0.5, h * 0.18, 90, Hex(Palette::LanternGlow, 0.30));
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// A light of the trail: a warm halo round a bright core, so a row of them reads as a path even dim.
void PaintTrailLight(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(Palette::Lantern, 0.55));
    PaintGlow(cr, w / 2.0, h / 2.0, w * 0.16, Hex(Palette::LanternGlow, 1.0));
}

// The light of the deepest hall for the chapter looks: a soft glow with one thin far ring, small, so the
// looks that stack it many times over lie round the trail's end and never read as a second dial.
void PaintMapRings(cairo_t* cr, int w, int h) {
    double cx = w / 2.0, cy = h / 2.0;
    PaintGlow(cr, cx, cy, w * 0.16, Hex(Palette::LanternGlow, 0.22));
    cairo_set_line_width(cr, 2);
    SetColour(cr, Hex(Palette::Gold, 0.35));
    cairo_arc(cr, cx, cy, w * 0.07, 0, 2 * M_PI);
    cairo_stroke(cr);
}

struct Piece {
    const char* Package;
    const char* Stem;
    int Width, Height;
    void (*Paint)(cairo_t*, int, int);
    std::vector<PicturePart> Parts;
    bool Glow = false;
};

std::vector<Piece> Pieces() {
    return {
        {"intro",
         "intro_rocks",
         BackW,
         300,
         PaintRocks,
         {{"\"IntroRocksImage\"", BackX, 768 - 270, BackW, 300}}},
        {"intro", "intro_dust", 1024, 768, PaintDust, {{"\"IntroDustSpecksImage\"", 0, 0, 1024, 768}}, true},
        {"intro",
         "intro_glow",
         256,
         256,
         PaintSoftGlow,
         {{"\"IntroSoftGlowImage\"", -200, -200, 400, 400}},
         true},
        {"intro", "intro_frame", 512, 384, PaintFrame, {{"\"IntroFrameImage\"", 0, 0, 1024, 768}}},
        {"intro", "intro_stone_row", 7 * 96, 96, PaintIntroStones,
         [] {
             std::vector<PicturePart> parts;
             for (int i = 0; i < 7; ++i)
                 parts.push_back({"\"IntroStone" + std::to_string(i) + "Image\"", -36, -36, 72, 72, i / 7.0f,
                                  0, (i + 1) / 7.0f, 1});
             return parts;
         }()},
        {"cave", "map", 1024, 768, PaintMap, {{"\"MapBackImage\"", 0, 0, 1024, 768}}},
        {"cave",
         "map_rings",
         512,
         512,
         PaintMapRings,
         {{"\"MapRingsImage\"", 512 - 150, 138 - 150, 300, 300}}},
        {"cave", "map_light", 64, 64, PaintTrailLight, {{"\"MapLightImage\"", -18, -18, 36, 36}}, true},
    };
}

std::string Definitions(const std::string& stem, const std::vector<PicturePart>& parts, bool glow) {
    return "\n; " + stem + ".png\n" + PictureDefinitions(stem, "Generated\\" + stem + ".png", parts, glow);
}

} // namespace

void AddIntroPictureFiles(std::vector<GeneratedFile>* files) {
    std::string intro = "; The intro's pictures, written by the content generator: do not edit.\n";
    std::string cave = "; The story map's pictures, written by the content generator: do not edit.\n";
    for (const Scene& scene : Scenes) {
        std::string name = "\"" + CamelName(scene.Stem) + "BackImage\"";
        intro += Definitions(scene.Stem, {{name, BackX, BackY, BackW, BackH}}, false);
        files->push_back({std::string("Generated/") + scene.Stem + ".png", [scene] {
                              cairo_surface_t* surface = NewPicture(BackW, BackH);
                              cairo_t* cr = cairo_create(surface);
                              PaintScene(cr, scene, BackW, BackH);
                              cairo_destroy(cr);
                              return PngBytes(surface);
                          }});
    }
    for (const Piece& piece : Pieces()) {
        (std::string(piece.Package) == "cave" ? cave : intro) +=
            Definitions(piece.Stem, piece.Parts, piece.Glow);
        files->push_back({std::string("Generated/") + piece.Stem + ".png",
                          [piece] { return PaintedPng(piece.Width, piece.Height, piece.Paint); }});
    }
    // The map's trail: 66 lights along the path, 33 a sprite, one a layer; dim until a light wakes.
    for (int sprite = 0; sprite < 2; ++sprite) {
        cave += "\n<Sprite>\n    Name = " + std::string(sprite == 0 ? "MapTrailA" : "MapTrailB") +
                "\n    Flags = 2\n    ParentID = MapPicture\n";
        for (int layer = 0; layer < 33; ++layer) {
            double x, y;
            TrailPoint((sprite * 33 + layer) / 65.0, &x, &y);
            cave += "    <Layer> Sort = 0x00780000 ImageID = \"MapLightImage\" <Transformation> OffsetX = " +
                    Real(std::round(x)) + " OffsetY = " + Real(std::round(y)) +
                    " </Transformation> <Diffuse> r = 1.0F g = 1.0F b = 1.0F a = 0.2F </Diffuse> </Layer>\n";
        }
        cave += "</Sprite>\n";
    }
    files->push_back({"Generated/intro_scenes.inc", [intro] { return intro; }});
    files->push_back({"Generated/cave_map.inc", [cave] { return cave; }});
}
