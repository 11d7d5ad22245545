// The story map's own content: the four rings of the dial door round its centre, the narrator figure in its
// two poses, the scene rewards, the ending and credit pictures, the effects' glows, and the map's sounds
// (ambience loops, the rings' grinding, clicks and chimes). Writes Generated/cave_story.inc with the
// pictures' definitions and the sprites that show them, and one Sound per effect.
#include "content/generator/generator.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

#include <cmath>
#include <functional>

namespace {

constexpr int Rate = 22050;

// The rings' bands, inside the radii the pointer picks them by.
constexpr double RingInner[4] = {22, 72, 134, 214}, RingOuter[4] = {64, 126, 206, 256};

struct Piece {
    std::string Stem;
    int Width, Height;
    std::function<void(cairo_t*, int, int)> Paint;
    std::vector<PicturePart> Parts;
    bool Glow = false;
};

// A ring of carved stone: a band with gold rims, ticks at every sixth of a turn and the lantern mark at the
// top, where the ring stands at zero.
void PaintRing(cairo_t* cr, int ring, int w, int h) {
    double cx = w / 2.0, cy = h / 2.0, ri = RingInner[ring], ro = RingOuter[ring];
    cairo_pattern_t* stone = cairo_pattern_create_radial(cx, cy, ri, cx, cy, ro);
    Colour a = Hex(Palette::CaveLight), b = Hex(Palette::CaveMid);
    cairo_pattern_add_color_stop_rgba(stone, 0, b.R, b.G, b.B, 0.95);
    cairo_pattern_add_color_stop_rgba(stone, 0.5, a.R, a.G, a.B, 0.95);
    cairo_pattern_add_color_stop_rgba(stone, 1, b.R * 0.7, b.G * 0.7, b.B * 0.7, 0.95);
    cairo_set_source(cr, stone);
    cairo_arc(cr, cx, cy, ro, 0, 2 * M_PI);
    cairo_arc_negative(cr, cx, cy, ri, 2 * M_PI, 0);
    cairo_fill(cr);
    cairo_pattern_destroy(stone);
    // Runes carved round the band, one pattern per ring.
    Random random(900 + uint64_t(ring));
    SetColour(cr, Hex(0x0E1030, 0.55));
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 18 + 6 * ring; ++i) {
        double t = 2 * M_PI * (i + 0.5) / (18 + 6 * ring), r = (ri + ro) / 2, s = (ro - ri) * 0.22;
        double x = cx + r * sin(t), y = cy - r * cos(t);
        cairo_move_to(cr, x - s * random.Uniform(-1, 1), y - s);
        cairo_line_to(cr, x + s * random.Uniform(-1, 1), y + s * random.Uniform(0, 1));
        cairo_stroke(cr);
    }
    SetColour(cr, Hex(Palette::Gold));
    cairo_set_line_width(cr, 2.5);
    for (double r : {ri + 1.5, ro - 1.5}) {
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    for (int k = 0; k < 6; ++k) {
        double t = 2 * M_PI * k / 6;
        cairo_move_to(cr, cx + (ro - 10) * sin(t), cy - (ro - 10) * cos(t));
        cairo_line_to(cr, cx + (ro - 2) * sin(t), cy - (ro - 2) * cos(t));
        cairo_stroke(cr);
    }
    // The zero mark: a lantern-lit stone set in the band at the top.
    PaintStone(cr,
               Stones[ring == 3   ? 4
                      : ring == 2 ? 1
                      : ring == 1 ? 2
                                  : 0],
               cx, cy - (ri + ro) / 2, std::min(12.0, (ro - ri) * 0.32));
}

// A filled ellipse.
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// A hand: a rounded fist with the knuckles' lines, lit from the upper left.
void Hand(cairo_t* cr, double x, double y, double r) {
    cairo_pattern_t* skin = cairo_pattern_create_radial(x - r * 0.4, y - r * 0.4, r * 0.2, x, y, r * 1.2);
    cairo_pattern_add_color_stop_rgb(skin, 0, 0.96, 0.80, 0.66);
    cairo_pattern_add_color_stop_rgb(skin, 1, 0.72, 0.50, 0.38);
    Ellipse(cr, x, y, r * 1.1, r);
    cairo_set_source(cr, skin);
    cairo_fill(cr);
    cairo_pattern_destroy(skin);
    SetColour(cr, Hex(0x8A5A40, 0.8));
    cairo_set_line_width(cr, 1.2);
    for (int k = -1; k <= 1; ++k) {
        cairo_move_to(cr, x + k * r * 0.4, y - r * 0.2);
        cairo_line_to(cr, x + k * r * 0.4, y + r * 0.5);
    }
    cairo_stroke(cr);
}

// A sleeve along the path: a dark edge, the cloth lit a little more than the coat.
void Sleeve(cairo_t* cr) {
    cairo_set_line_width(cr, 17);
    SetColour(cr, Hex(0x180E1C));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 13);
    SetColour(cr, Hex(0x4C3452));
    cairo_stroke(cr);
}

// The lantern he carries: a brass frame round a lit glass, a cap and a ring to hold it by, (x, y) the ring.
void Lantern(cairo_t* cr, double x, double y) {
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    PaintGlow(cr, x, y + 30, 48, Hex(Palette::LanternGlow, 0.5));
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    SetColour(cr, Hex(0x6A5428));
    cairo_set_line_width(cr, 2.5);
    cairo_arc(cr, x, y + 4, 5, M_PI, 2 * M_PI);
    cairo_stroke(cr);
    // cap and base
    SetColour(cr, Hex(0x5A4420));
    cairo_move_to(cr, x - 12, y + 14);
    cairo_line_to(cr, x, y + 5);
    cairo_line_to(cr, x + 12, y + 14);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, x - 12, y + 44, 24, 5);
    cairo_fill(cr);
    // the glass and its flame
    cairo_pattern_t* glass = cairo_pattern_create_radial(x, y + 30, 2, x, y + 30, 14);
    cairo_pattern_add_color_stop_rgb(glass, 0, 1.0, 0.97, 0.80);
    cairo_pattern_add_color_stop_rgb(glass, 0.5, 1.0, 0.80, 0.42);
    cairo_pattern_add_color_stop_rgb(glass, 1, 0.85, 0.52, 0.18);
    cairo_rectangle(cr, x - 9, y + 14, 18, 30);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    SetColour(cr, Hex(0x6A5428));
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, x - 9, y + 14, 18, 30);
    cairo_move_to(cr, x, y + 14);
    cairo_line_to(cr, x, y + 44);
    cairo_stroke(cr);
}

} // namespace

// The narrator: an old lamplighter, his hood down on his shoulders, a long coat, a white beard, his lighting
// pole in his left hand and the lantern in his right, lowered (pose 0) or raised (pose 1). The face is at
// (80, 84) of the picture, the mouth at (80, 92), the figure's origin, where the mouth sprite hangs: the
// beard leaves it a small bare place under the moustache. Without the sprite (the intro) the mouth is drawn
// closed.
void PaintNarrator(cairo_t* cr, bool raised, bool mouth) {
    const double fx = 80, fy = 84;
    // The coat, wide at the hem, and its sleeves.
    cairo_move_to(cr, fx - 26, fy + 30);
    cairo_curve_to(cr, fx - 56, fy + 80, fx - 62, fy + 150, fx - 60, fy + 206);
    cairo_line_to(cr, fx + 60, fy + 206);
    cairo_curve_to(cr, fx + 62, fy + 150, fx + 56, fy + 80, fx + 26, fy + 30);
    cairo_close_path(cr);
    cairo_pattern_t* coat = cairo_pattern_create_linear(fx - 60, 0, fx + 60, 0);
    cairo_pattern_add_color_stop_rgb(coat, 0, 0.20, 0.13, 0.22);
    cairo_pattern_add_color_stop_rgb(coat, 0.55, 0.40, 0.27, 0.36);
    cairo_pattern_add_color_stop_rgb(coat, 1, 0.16, 0.10, 0.18);
    cairo_set_source(cr, coat);
    cairo_fill(cr);
    cairo_pattern_destroy(coat);
    // buttons and belt
    SetColour(cr, Hex(Palette::Gold, 0.9));
    cairo_rectangle(cr, fx - 46, fy + 112, 92, 7);
    cairo_fill(cr);
    for (int k = 0; k < 3; ++k) {
        cairo_arc(cr, fx + 2, fy + 132 + 20 * k, 2.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // The hood lies on his shoulders behind the head.
    SetColour(cr, Hex(0x2E1E34));
    Ellipse(cr, fx, fy + 22, 40, 20);
    cairo_fill(cr);
    // the left sleeve to the hand on the pole, darker than the coat
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, fx - 28, fy + 42);
    cairo_curve_to(cr, fx - 44, fy + 62, fx - 46, fy + 80, fx - 42, fy + 92);
    Sleeve(cr);
    // The pole in his left hand: a long staff with a hook for the lamps.
    SetColour(cr, Hex(0x5A3E24));
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, fx - 38, fy + 200);
    cairo_line_to(cr, fx - 50, fy - 70);
    cairo_stroke(cr);
    SetColour(cr, Hex(0xB09050));
    cairo_set_line_width(cr, 2.5);
    cairo_arc(cr, fx - 44, fy - 70, 6, M_PI, 2 * M_PI);
    cairo_stroke(cr);
    Hand(cr, fx - 42, fy + 96, 8);
    // the right sleeve to the lantern
    double hx = raised ? fx + 60 : fx + 50, hy = raised ? fy - 4 : fy + 104;
    cairo_move_to(cr, fx + 28, fy + 42);
    if (raised)
        cairo_curve_to(cr, fx + 48, fy + 36, fx + 58, fy + 20, hx, hy + 8);
    else
        cairo_curve_to(cr, fx + 44, fy + 62, fx + 50, fy + 84, hx, hy - 6);
    Sleeve(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    Lantern(cr, hx, hy + 2);
    Hand(cr, hx, hy, 8);
    // The head: ears, the face lit from the lantern's side, a bald crown with white hair at the sides.
    cairo_pattern_t* skin = cairo_pattern_create_radial(fx + 6, fy - 14, 4, fx, fy - 6, 30);
    cairo_pattern_add_color_stop_rgb(skin, 0, 0.98, 0.84, 0.70);
    cairo_pattern_add_color_stop_rgb(skin, 1, 0.78, 0.56, 0.44);
    for (double side : {-1.0, 1.0}) Ellipse(cr, fx + side * 21, fy - 4, 5, 8);
    cairo_set_source(cr, skin);
    cairo_fill(cr);
    Ellipse(cr, fx, fy - 8, 21, 26);
    cairo_set_source(cr, skin);
    cairo_fill(cr);
    cairo_pattern_destroy(skin);
    SetColour(cr, Hex(0xE8E4DA));
    for (double side : {-1.0, 1.0}) {
        Ellipse(cr, fx + side * 18, fy - 16, 6, 11);
        cairo_fill(cr);
    }
    // eyes under bushy white brows, and the cheeks
    for (double side : {-1.0, 1.0}) {
        SetColour(cr, Hex(0xFFFFFF, 0.9));
        Ellipse(cr, fx + side * 8, fy - 10, 3.6, 2.6);
        cairo_fill(cr);
        SetColour(cr, Hex(0x3A2A1C));
        cairo_arc(cr, fx + side * 8 + 0.6, fy - 10, 1.8, 0, 2 * M_PI);
        cairo_fill(cr);
        SetColour(cr, Hex(0xF0ECE4));
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, fx + side * 3, fy - 15);
        cairo_curve_to(cr, fx + side * 7, fy - 19, fx + side * 11, fy - 18, fx + side * 14, fy - 15);
        cairo_stroke(cr);
        SetColour(cr, Hex(0xE07060, 0.35));
        cairo_arc(cr, fx + side * 12, fy - 1, 5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // the nose
    SetColour(cr, Hex(0xD89A7A));
    Ellipse(cr, fx + 1, fy - 2, 4.5, 5.5);
    cairo_fill(cr);
    SetColour(cr, Hex(0x9A6048, 0.6));
    cairo_set_line_width(cr, 1.2);
    cairo_arc(cr, fx + 1, fy - 1, 4, 0.2 * M_PI, 0.8 * M_PI);
    cairo_stroke(cr);
    // The beard: from the cheeks down to a point on his chest, in strands, round the mouth's bare place.
    cairo_move_to(cr, fx - 20, fy - 2);
    cairo_curve_to(cr, fx - 24, fy + 24, fx - 14, fy + 46, fx, fy + 58);
    cairo_curve_to(cr, fx + 14, fy + 46, fx + 24, fy + 24, fx + 20, fy - 2);
    cairo_curve_to(cr, fx + 16, fy + 10, fx + 10, fy + 14, fx + 9, fy + 8);
    cairo_curve_to(cr, fx + 6, fy + 16, fx - 6, fy + 16, fx - 9, fy + 8);
    cairo_curve_to(cr, fx - 10, fy + 14, fx - 16, fy + 10, fx - 20, fy - 2);
    cairo_close_path(cr);
    cairo_pattern_t* beard = cairo_pattern_create_linear(0, fy, 0, fy + 58);
    cairo_pattern_add_color_stop_rgb(beard, 0, 0.95, 0.94, 0.90);
    cairo_pattern_add_color_stop_rgb(beard, 1, 0.78, 0.77, 0.74);
    cairo_set_source(cr, beard);
    cairo_fill(cr);
    cairo_pattern_destroy(beard);
    SetColour(cr, Hex(0xA8A49C, 0.7));
    cairo_set_line_width(cr, 1);
    for (int k = -3; k <= 3; ++k) {
        cairo_move_to(cr, fx + k * 4.5, fy + 18);
        cairo_curve_to(cr, fx + k * 5, fy + 30, fx + k * 3, fy + 42, fx + k * 1.5, fy + 52);
    }
    cairo_stroke(cr);
    // the moustache over the mouth
    SetColour(cr, Hex(0xF2F0EA));
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, fx, fy + 4);
        cairo_curve_to(cr, fx + side * 6, fy + 1, fx + side * 12, fy + 3, fx + side * 14, fy + 10);
        cairo_curve_to(cr, fx + side * 10, fy + 7, fx + side * 5, fy + 8, fx, fy + 7);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    if (mouth) {
        SetColour(cr, Hex(0x7A3A30));
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, fx - 6, fy + 8.5);
        cairo_curve_to(cr, fx - 2, fy + 10, fx + 2, fy + 10, fx + 6, fy + 8.5);
        cairo_stroke(cr);
    }
}

namespace {

// A reward: a stone in a gold setting, one per scene (12), on one sheet of 6 x 2.
void PaintRewards(cairo_t* cr, int w, int h) {
    for (int i = 0; i < 12; ++i) {
        double x = (i % 6 + 0.5) * w / 6.0, y = (i / 6 + 0.5) * h / 2.0;
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        PaintGlow(cr, x, y, 60, Hex(Palette::LanternGlow, 0.25));
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        SetColour(cr, Hex(Palette::Gold));
        cairo_set_line_width(cr, 5);
        cairo_arc(cr, x, y, 38, 0, 2 * M_PI);
        cairo_stroke(cr);
        PaintStone(cr, Stones[i % 7], x, y, 30);
    }
}

// The ending: the heart of Quendril, a great stone in the middle of every lantern's light.
void PaintEnding(cairo_t* cr, int w, int h) {
    PaintCave(cr, w, h, w * 0.5, h * 0.45, 777);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    PaintGlow(cr, w * 0.5, h * 0.45, 320, Hex(Palette::LanternGlow, 0.35));
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (int i = 0; i < 14; ++i) {
        double a = 2 * M_PI * i / 14;
        PaintStone(cr, Stones[i % 7], w * 0.5 + cos(a) * 230, h * 0.45 + sin(a) * 170, 22);
    }
    PaintStone(cr, Stones[5], w * 0.5, h * 0.45, 96);
}

// A credit card: a panel with a title and lines, over the ending picture.
void PaintCredit(cairo_t* cr, int w, int h, const char* title, std::vector<const char*> lines) {
    PaintPanel(cr, 8, 8, w - 16, h - 24, 18);
    PaintText(cr, title, "DejaVu Serif", true, 30, w / 2.0, 58, Hex(Palette::Caption));
    for (size_t i = 0; i < lines.size(); ++i)
        PaintText(cr, lines[i], "DejaVu Sans", false, 20, w / 2.0, 100 + 30.0 * double(i),
                  Hex(Palette::Text));
}

// A soft white-gold flash for the effects.
void PaintFlash(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(Palette::LanternGlow, 0.9));
}

std::vector<Piece> Pieces() {
    std::vector<Piece> pieces;
    const char* ringNames[4] = {"\"StoryRing0Image\"", "\"StoryRing1Image\"", "\"StoryRing2Image\"",
                                "\"StoryRing3Image\""};
    for (int r = 0; r < 4; ++r) {
        int size = int(2 * RingOuter[r] + 8);
        float half = float(size) / 2;
        std::string stem = "story_ring_" + std::to_string(r);
        pieces.push_back({stem,
                          size,
                          size,
                          [r](cairo_t* cr, int w, int h) { PaintRing(cr, r, w, h); },
                          {{ringNames[r], -half, -half, float(size), float(size)}}});
    }
    pieces.push_back({"story_narrator",
                      320,
                      290,
                      [](cairo_t* cr, int, int) {
                          PaintNarrator(cr, false, false);
                          cairo_translate(cr, 160, 0);
                          PaintNarrator(cr, true, false);
                      },
                      {{"NarratorPoseLow", -80, -92, 160, 290, 0, 0, 0.5f, 1},
                       {"NarratorPoseRaised", -80, -92, 160, 290, 0.5f, 0, 1, 1}}});
    std::vector<PicturePart> rewards;
    const char* rewardNames[12] = {"SceneReward4Chapter1", "SceneReward4Chapter2", "SceneReward4Chapter3",
                                   "SceneReward4Chapter4", "SceneReward4Chapter5", "SceneReward4Chapter6",
                                   "SceneReward8Chapter1", "SceneReward8Chapter2", "SceneReward8Chapter3",
                                   "SceneReward8Chapter4", "SceneReward8Chapter5", "SceneReward8Chapter6"};
    for (int i = 0; i < 12; ++i)
        rewards.push_back({rewardNames[i], -64, -64, 128, 128, (i % 6) / 6.0f, (i / 6) / 2.0f,
                           (i % 6 + 1) / 6.0f, (i / 6 + 1) / 2.0f});
    pieces.push_back({"story_rewards", 768, 256, PaintRewards, rewards});
    pieces.push_back({"story_ending", 1024, 768, PaintEnding, {{"\"StoryEndingImage\"", 0, 0, 1024, 768}}});
    struct Card {
        const char* Title;
        std::vector<const char*> Lines;
    };
    const Card cards[4] = {
        {"Quendril", {"A game of stones, lanterns", "and a very old cave"}},
        {"Made by", {"The Quendril team", "engine, tools and pictures", "built from scratch"}},
        {"Voices", {"The lamplighter", "spoken by flite", "with the rms voice"}},
        {"Thank you", {"for playing", "The lamps stay lit"}},
    };
    for (int i = 0; i < 4; ++i) {
        std::string stem = "story_credit_" + std::to_string(i + 1);
        std::string name = "\"StoryCredit" + std::to_string(i + 1) + "Image\"";
        Card card = cards[i];
        pieces.push_back(
            {stem,
             420,
             220,
             [card](cairo_t* cr, int w, int h) { PaintCredit(cr, w, h, card.Title, card.Lines); },
             {{name, -210, -110, 420, 220}}});
    }
    pieces.push_back(
        {"story_flash", 128, 128, PaintFlash, {{"\"StoryFlashImage\"", -64, -64, 128, 128}}, true});
    return pieces;
}

// ---- Sounds ---------------------------------------------------------------------------------------------

template <typename Sample> std::vector<float> Make(double seconds, Sample sample) {
    std::vector<float> out(size_t(Rate * seconds));
    for (size_t i = 0; i < out.size(); ++i) out[i] = float(sample(double(i) / Rate));
    return out;
}

double Noise(Random* random) {
    return random->Uniform(-1, 1);
}

// A loop of low air and far water drops (seed and pitch vary it); the ends fade, so it loops softly.
std::vector<float> Ambience(uint64_t seed, double drip, double hum) {
    Random random(seed);
    double low = 0;
    std::vector<double> drops;
    for (double t = 0.4; t < 7.5; t += random.Uniform(0.7, 1.9)) drops.push_back(t);
    return Make(8.0, [&](double t) {
        low += 0.02 * (Noise(&random) - low);
        double sum = low * 0.6 + 0.15 * sin(2 * M_PI * hum * t) * (0.6 + 0.4 * sin(2 * M_PI * 0.125 * t));
        for (double d : drops)
            if (t > d && t < d + 0.3)
                sum += 0.5 * sin(2 * M_PI * drip * (t - d) * (1 + (t - d))) * exp(-(t - d) * 18);
        double edge = std::min(1.0, std::min(t, 8.0 - t) / 0.4);
        return sum * edge;
    });
}

// Stone grinding on stone, the pitch by the ring's size: rough noise under a low rumble.
std::vector<float> Grind(uint64_t seed, double rumble) {
    Random random(seed);
    double rough = 0;
    return Make(2.0, [&](double t) {
        rough += 0.15 * (Noise(&random) - rough);
        double edge = std::min(1.0, std::min(t, 2.0 - t) / 0.1);
        return (rough * 0.8 + 0.4 * sin(2 * M_PI * rumble * t) * (0.7 + 0.3 * sin(2 * M_PI * 3 * t))) * edge;
    });
}

double Chime(double t, double f, double decay) {
    return (sin(2 * M_PI * f * t) + 0.4 * sin(2 * M_PI * 2.76 * f * t)) * exp(-t / decay) *
           std::min(1.0, t / 0.002);
}

struct Effect {
    const char* Stem;
    const char* Name; // the Sound's define
    bool Loop;
    std::function<std::vector<float>()> Make;
};

std::vector<Effect> Effects() {
    return {
        {"map_air", "MapAirLoop", true, [] { return Ambience(11, 900, 55); }},
        {"map_drips", "MapDripLoop", true, [] { return Ambience(12, 1400, 82); }},
        {"map_river", "MapRiverLoop", true, [] { return Ambience(13, 700, 41); }},
        {"map_heart", "MapHeartLoop", true, [] { return Ambience(14, 1800, 110); }},
        {"ring_grind_0", "RingDrag0", true, [] { return Grind(20, 110); }},
        {"ring_grind_1", "RingDrag1", true, [] { return Grind(21, 82); }},
        {"ring_grind_2", "RingDrag2", true, [] { return Grind(22, 61); }},
        {"ring_grind_3", "RingDrag3", true, [] { return Grind(23, 46); }},
        {"ring_click", "RingSnapClick", false,
         [] { return Make(0.12, [](double t) { return Chime(t, 1760, 0.02) + Chime(t, 440, 0.015); }); }},
        {"trail_reached", "TrailReachedSound", false,
         [] {
             return PlayInstrument(HarpProgram, {{0, 0.5, 88, 96}, {0.1, 0.6, 95, 96}}, 0.8, Rate);
         }},
        {"trail_chapter", "TrailChapterSound", false,
         [] {
             std::vector<EffectNote> notes;
             const int keys[4] = {72, 76, 79, 84};
             for (int i = 0; i < 4; ++i) notes.push_back({0.14 * i, 0.9, keys[i], 100});
             return PlayInstrument(TubularBellsProgram, notes, 1.6, Rate);
         }},
        {"reward", "SceneRewardSound", false,
         [] {
             return PlayInstrument(CelestaProgram, {{0, 0.7, 83, 100}, {0.18, 0.8, 90, 100}}, 1.2, Rate);
         }},
        {"door_rumble", "DoorRumbleSound", false,
         [] {
             Random random(40);
             double low = 0;
             return Make(1.8, [&](double t) {
                 low += 0.05 * (Noise(&random) - low);
                 return (low + 0.5 * sin(2 * M_PI * 38 * t)) * std::min(1.0, t / 0.2) * exp(-t * 1.5);
             });
         }},
        {"door_open", "DoorOpenSound", false,
         [] {
             std::vector<EffectNote> notes;
             const int keys[5] = {67, 72, 76, 79, 84};
             for (int i = 0; i < 5; ++i) notes.push_back({0.2 * i, 1.2, keys[i], 100});
             return PlayInstrument(TubularBellsProgram, notes, 2.4, Rate);
         }},
    };
}

} // namespace

void AddStoryMapFiles(std::vector<GeneratedFile>* files) {
    std::string text =
        "; The story map's own pictures and sounds, written by the content generator: do not edit.\n";
    for (const Piece& piece : Pieces()) {
        std::string path = std::string("Generated\\") + piece.Stem + ".png";
        text +=
            "\n; " + piece.Stem + ".png\n" + PictureDefinitions(piece.Stem, path, piece.Parts, piece.Glow);
        files->push_back({std::string("Generated/") + piece.Stem + ".png",
                          [piece] { return PaintedPng(piece.Width, piece.Height, piece.Paint); }});
    }
    for (const Effect& effect : Effects())
        text += AddEffectFile(files, effect.Stem, effect.Name, effect.Make, Rate);
    files->push_back({"Generated/cave_story.inc", [text] { return text; }});
}
