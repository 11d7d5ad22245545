// The classic board's own content: the goal gauge (a glass flask whose amber fill rises with the stones
// destroyed, a bright surface riding on it and sparks over it), the goal icon, the veil over a board not yet
// dealt, the blasters' glows (streaks along a row or a column, a ring of many-coloured sparks), the banner
// of a board without moves, the blasts' streaks, and the sounds of the ready, the glows, the blasts and the
// bursts of blasted stones.
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/looks.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

#include <cairo.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int FillW = 32;
constexpr int TubeW = 72, TubeH = 136;
constexpr int SurfaceW = 32, SurfaceH = 8;
constexpr int IconW = 64, IconH = 64;
constexpr int CoverW = 540, CoverH = 480;
// The gauge stands at the foot of the HUD's left column, where the classic board's first tip points down at
// the top of its glass; the goal icon beside it, towards the board. The flow's fill arithmetic is in the
// gauge's own units (a fill 94 tall), which the sprite's scale stretches; the glass and the surface are
// drawn at the stretched size, so they keep their shape.
constexpr float GaugeX = -445, GaugeY = 272, IconX = -356, IconY = 298;
constexpr float GaugeScaleX = 0.9f, GaugeScaleY = 1.45f;
constexpr float GaugeFillDrop = 94;
// The glass's picture as the screen shows it, and where the gauge's middle lies in it.
constexpr int TallTubeW = 66, TallTubeH = 198;
constexpr double TubeMiddle = (TubeH / 2.0 - 1) * GaugeScaleY;
constexpr double FillHalf = GaugeFillDrop / 2 * GaugeScaleY, TallFillW = FillW * GaugeScaleX;
// A blast's streak: nine cells out at the blast's pace, 0.05 s a cell.
constexpr double SweepCells = 9, SweepEnd = SweepCells * 0.05;

void PaintTube(cairo_t* cr, int w, int) {
    // The glass: clear in the middle, a gold rim round it, a cap and a foot, marks at its quarters.
    const double left = (w - TallFillW) / 2.0 - 4, top = TubeMiddle - FillHalf - 8,
                 bottom = TubeMiddle + FillHalf + 6;
    RoundedRectangle(cr, left, top, TallFillW + 8, bottom - top, 10);
    SetColour(cr, Hex(0xBFD8FF, 0.12));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    SetColour(cr, Hex(Palette::Gold));
    cairo_stroke(cr);
    RoundedRectangle(cr, left + 2, top + 2, TallFillW + 4, bottom - top - 4, 8);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Hex(Palette::GoldHighlight, 0.7));
    cairo_stroke(cr);
    for (int q = 1; q < 4; ++q) {
        double y = TubeMiddle + FillHalf - 2 * FillHalf * q / 4;
        cairo_rectangle(cr, left + TallFillW + 2, y - 1, 8, 2);
        SetColour(cr, Hex(Palette::Gold, 0.9));
        cairo_fill(cr);
    }
    RoundedRectangle(cr, w / 2.0 - 16, top - 13, 32, 12, 4);
    SetColour(cr, Hex(Palette::Gold));
    cairo_fill(cr);
    RoundedRectangle(cr, w / 2.0 - 26, bottom + 2, 52, 14, 5);
    SetColour(cr, Hex(Palette::Gold));
    cairo_fill(cr);
    RoundedRectangle(cr, w / 2.0 - 24, bottom + 4, 48, 4, 2);
    SetColour(cr, Hex(Palette::GoldHighlight, 0.8));
    cairo_fill(cr);
    // A sheen on the glass.
    cairo_rectangle(cr, left + 7, top + 10, 3, bottom - top - 20);
    SetColour(cr, Hex(0xFFFFFF, 0.35));
    cairo_fill(cr);
}

void PaintSurface(cairo_t* cr, int w, int h) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.9, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.97, 0.8, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.6, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void PaintIcon(cairo_t* cr, int w, int h) {
    // Three stones heaped on a dark plaque: the stones the gauge counts.
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
    SetColour(cr, Hex(Palette::PanelFace, 0.92));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    SetColour(cr, Hex(Palette::Gold));
    cairo_stroke(cr);
    PaintStone(cr, BoardStones[0], w / 2.0 - 11, h / 2.0 + 7, 11);
    PaintStone(cr, BoardStones[5], w / 2.0 + 11, h / 2.0 + 7, 11);
    PaintStone(cr, BoardStones[3], w / 2.0, h / 2.0 - 10, 11);
}

void PaintCover(cairo_t* cr, int w, int h) {
    RoundedRectangle(cr, 4, 4, w - 8, h - 8, 24);
    SetColour(cr, Hex(Palette::CaveDeep, 0.7));
    cairo_fill(cr);
}

// The values of a Main animation that turns the emit direction to and fro every half period: held at from,
// then at to.
std::string Alternate(int channel, double from, double to, double period) {
    return "    <Value> Type = " + std::to_string(channel) +
           "\n        <Key> Interpolation = 0 <Point> Time = 0.0F Value = " + Real(from) +
           " </Point> </Key>\n        <Key> Interpolation = 0 <Point> Time = " + Real(period / 2) +
           " Value = " + Real(to) +
           " </Point> </Key>\n        <Key> Interpolation = 0 <Point> Time = " + Real(period) +
           " Value = " + Real(from) + " </Point> </Key>\n    </Value>\n";
}

// The Main and Variation of the properties a spark emitter sets, in its definition's order.
struct Spread {
    double Main, Variation;
};
struct SparkLook {
    double EmitAngle, EmitRange;
    Spread Position, Number, Life, Size, Velocity, Red, Green, Blue, Alpha;
};

// A spark emitter without gravity drawing into its own destination, position spread alike across and down.
std::string SparkEmiter(const std::string& name, const std::string& destination, const SparkLook& look) {
    const std::pair<const char*, Spread> properties[] = {{"PositionX", look.Position},
                                                         {"PositionY", look.Position},
                                                         {"Number", look.Number},
                                                         {"Life", look.Life},
                                                         {"Size", look.Size},
                                                         {"Velocity", look.Velocity},
                                                         {"Red", look.Red},
                                                         {"Green", look.Green},
                                                         {"Blue", look.Blue},
                                                         {"Alpha", look.Alpha}};
    std::string body = "    EmitAngle = " + Real(look.EmitAngle) +
                       "\n    EmitRange = " + Real(look.EmitRange) +
                       "\n    <Gravity> x = 0.0F y = 0.0F z = 0.0F </Gravity>\n";
    for (const auto& [property, spread] : properties)
        body += std::string("    <") + property + "> Main = " + Real(spread.Main) +
                " Variation = " + Real(spread.Variation) + " </" + property + ">\n";
    return EmiterDefinition(name, destination, body);
}

// The goal icon as the story board's goal badges are built, for the same flourish and completion: layers
// 0-11 in front (the plaque and a ring of eleven rays behind it), 12-23 behind them in the flourish's back
// group (the check of a goal met on its rim at the lower right, eleven sparks round it, seen only while
// the flourish or the completion plays).
std::vector<SpriteLayer> GoalIconLayers() {
    std::vector<SpriteLayer> layers = {{1990, "\"ClassicGoalIconImage\""}};
    for (int r = 1; r <= 11; ++r)
        layers.push_back(
            {uint32_t(1991 + r), "\"GoalBadgeRayImage\"", 0, 0, float(2 * M_PI * r / 11), 1.75f, 0.8f});
    layers.push_back({1988, "\"GoalBadgeCheckImage\"", IconW * 0.36f, IconH * 0.34f, 0, 1.3f});
    for (int k = 0; k < 11; ++k) {
        double a = 2 * M_PI * k / 11 + 0.3;
        layers.push_back(
            {uint32_t(1970 + k), "\"GoalBadgeSparkImage\"", float(40 * cos(a)), float(40 * sin(a)), 0, 1, 0});
    }
    return layers;
}

// A curve through the (time, value) points, straight from one to the next.
std::string LinearKeys(int channel, const std::vector<std::pair<double, double>>& points) {
    std::string text = "    <Value> Type = " + std::to_string(channel) + "\n";
    for (const auto& [time, value] : points)
        text += "        <Key> Interpolation = 1 <Point> Time = " + Real(time) + " Value = " + Real(value) +
                " </Point> </Key>\n";
    return text + "    </Value>\n";
}

std::string Definitions() {
    std::string text = "; The classic board's content, written by the content generator: do not edit.\n";
    text +=
        PictureDefinitions("classic_gauge_tube", "Generated\\classic_gauge_tube.png",
                           {{"\"ClassicGaugeTubeImage\"", -TubeW / 2.0f, -TubeH / 2.0f + 1, TubeW, TubeH}});
    text +=
        PictureDefinitions("classic_gauge_surface", "Generated\\classic_gauge_surface.png",
                           {{"\"ClassicGaugeSurfaceImage\"", -SurfaceW / 2.0f / GaugeScaleX,
                             -SurfaceH / 2.0f / GaugeScaleY, SurfaceW / GaugeScaleX, SurfaceH / GaugeScaleY}},
                           true, true);
    text += PictureDefinitions("classic_goal_icon", "Generated\\classic_goal_icon.png",
                               {{"\"ClassicGoalIconImage\"", -IconW / 2.0f, -IconH / 2.0f, IconW, IconH}});
    text +=
        PictureDefinitions("classic_deal_cover", "Generated\\classic_deal_cover.png",
                           {{"\"ClassicDealCoverImage\"", -CoverW / 2.0f, -CoverH / 2.0f, CoverW, CoverH}});
    // The gauge: the surface twice (layers 0 and 1, their idles apart), the shared meter fill and the sparks
    // over it, the glass. The fill quad and the sparks are the scene's hint meter's, drawn about a bottom 94
    // higher than the gauge's: their layers stand that much lower (GaugeFillDrop in the classic flow).
    std::string gauge = SpriteDefinition("ClassicGauge", 0, GaugeX, GaugeY,
                                         {{1990, "\"ClassicGaugeSurfaceImage\""},
                                          {1991, "\"ClassicGaugeSurfaceImage\""},
                                          {2000, "HintMeterFill", 0, GaugeFillDrop},
                                          {1985, "\"HintMeterParticles\"", 0, GaugeFillDrop},
                                          {1980, "\"ClassicGaugeTubeImage\""}},
                                         "GameRoot");
    gauge.replace(gauge.find(" </Transformation>"), 0,
                  " ScaleX = " + Real(GaugeScaleX) + " ScaleY = " + Real(GaugeScaleY));
    text += "\n; The goal gauge, its icon and the veil over a board being dealt.\n" + gauge +
            SpriteDefinition("ClassicGoalIcon", 0, IconX, IconY, GoalIconLayers(), "GameRoot") +
            SpriteDefinition("ClassicDealCover", 0, 0, 10, {{1500, "\"ClassicDealCoverImage\""}}, "GameRoot");
    // The glows: the line glow streaks out both ways along its line, the colour glow rings its stone; both
    // thick and bright, so that a blaster reads from across the room.
    text += "\n; The blasters' glows.\n";
    text += SparkEmiter("LineGlow", "LineGlowParticles",
                        {1.5708,
                         0.2,
                         {0, 3},
                         {150, 0},
                         {0.6, 0.15},
                         {2.8, 0.8},
                         {105, 20},
                         {1, 0},
                         {0.95, 0.05},
                         {0.65, 0.1},
                         {1, 0}});
    text += LoopAnimation("RowGlowMain", 0.1, Alternate(9, 0, 3.14159, 0.1));
    text += LoopAnimation("ColumnGlowMain", 0.1, Alternate(9, -1.5708, 1.5708, 0.1));
    text += SparkEmiter("ColorGlow", "ColorGlowParticles",
                        {0,
                         6.2832,
                         {0, 4},
                         {120, 0},
                         {0.75, 0.2},
                         {2.4, 0.7},
                         {38, 8},
                         {0.75, 0.5},
                         {0.7, 0.6},
                         {0.8, 0.4},
                         {0.9, 0}});
    // The blasts: a streak runs each way along the blaster's line, a cell every 0.05 s as the blast takes
    // them, for nine cells at most, the most a board's line holds beyond its blaster; the code stops each
    // streak's sparks at the board's edge.
    text += "\n; The blasts' streaks.\n";
    text += SparkEmiter("BlastSweep", "BlastSweepParticles",
                        {0,
                         6.2832,
                         {0, 2},
                         {450, 0},
                         {0.25, 0.08},
                         {1.6, 0.5},
                         {25, 12},
                         {1, 0},
                         {0.92, 0.05},
                         {0.6, 0.15},
                         {1, 0}});
    const struct {
        const char* Name;
        int Channel;
        double Sign;
    } sweeps[4] = {{"RowSweepRight", 6, 1},
                   {"RowSweepLeft", 6, -1},
                   {"ColumnSweepDown", 7, 1},
                   {"ColumnSweepUp", 7, -1}};
    for (const auto& sweep : sweeps)
        text += OnceAnimation(
            sweep.Name, SweepEnd + 0.05,
            LinearKeys(sweep.Channel, {{0, 0}, {SweepEnd, sweep.Sign * SweepCells * 49.6}}) +
                LinearKeys(11, {{0, 1}, {SweepEnd - 0.05, 1}, {SweepEnd, 0}, {SweepEnd + 0.05, 0}}));
    // The no-moves banner of the classic board stands longer than the story board's: the run is over.
    text +=
        OnceAnimation("ClassicNoMovesShow", 2.35,
                      "    <Value> Type = 29\n"
                      "        <Key> Interpolation = 1 <Point> Time = 0.0F Value = 0.0F </Point> </Key>\n"
                      "        <Key> Interpolation = 1 <Point> Time = 0.2F Value = 1.0F </Point> </Key>\n"
                      "        <Key> Interpolation = 1 <Point> Time = 2.0F Value = 1.0F </Point> </Key>\n"
                      "        <Key> Interpolation = 1 <Point> Time = 2.35F Value = 0.0F </Point> </Key>\n"
                      "    </Value>\n" +
                          Ramp(0, 0.6, 1.0, 0.25) + Ramp(1, 0.6, 1.0, 0.25));
    return text;
}

std::vector<float> ReadySound() {
    // Two rising chimes: the board is ready.
    return Synthesise(0.7, [](double t) {
        double s = Bell(t, 784, 0.18) * 0.5;
        if (t > 0.14) s += Bell(t - 0.14, 1174.7, 0.25) * 0.5;
        return s;
    });
}

std::vector<float> LineGlowSound() {
    // A bright zing rising: a stone takes on a row's or a column's power.
    return Synthesise(0.45, [](double t) {
        double f = 900 + 1400 * std::min(1.0, t / 0.3);
        return sin(2 * M_PI * f * t) * Envelope(t, 0.01, 0.15) * 0.5 + Bell(t, 2637, 0.12) * 0.3;
    });
}

std::vector<float> ColorGlowSound() {
    // A shimmering chord: every colour at once.
    return Synthesise(0.6, [](double t) {
        double s = 0;
        const double notes[4] = {1046.5, 1318.5, 1568, 2093};
        for (int i = 0; i < 4; ++i)
            if (t > 0.04 * i) s += Bell(t - 0.04 * i, notes[i], 0.3) * 0.3;
        return s;
    });
}

std::vector<float> ColorBlastSound() {
    // A swell of sparkle and a soft boom under it.
    struct Random random(311);
    LowPass boom(300, EffectRate);
    return Synthesise(0.8, [&](double t) {
        double sparkle = Bell(t, 2349, 0.2) * 0.3 + (t > 0.06 ? Bell(t - 0.06, 3136, 0.2) * 0.25 : 0);
        return sparkle + boom.Step(random.Uniform(-1, 1)) * Envelope(t, 0.005, 0.25) * 2.2;
    });
}

std::vector<float> LineBlastSound() {
    // A crack and a rushing sweep falling away: the blast runs down the line.
    struct Random random(523);
    LowPass rush(2400, EffectRate), body(500, EffectRate);
    return Synthesise(0.7, [&](double t) {
        double noise = random.Uniform(-1, 1);
        double crack = body.Step(noise) * Envelope(t, 0.002, 0.05) * 2.5;
        double sweep = rush.Step(noise) * Envelope(t, 0.03, 0.3) * 0.9;
        double f = 1500 - 1100 * std::min(1.0, t / 0.45);
        return crack + sweep + sin(2 * M_PI * f * t) * Envelope(t, 0.01, 0.2) * 0.25;
    });
}

std::vector<float> ColorBurstSound() {
    // A small glassy pop: a stone shatters into sparks of its colour.
    struct Random random(617);
    LowPass grit(3500, EffectRate);
    return Synthesise(0.35, [&](double t) {
        return Bell(t, 1760, 0.08) * 0.45 + Bell(t, 2637, 0.06) * 0.25 +
               grit.Step(random.Uniform(-1, 1)) * Envelope(t, 0.006, 0.035) * 0.8;
    });
}

} // namespace

void PaintClassicGaugeLook(cairo_t* cr, double x, double y, double scale, double fill) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    // The meter's light from the bottom of the glass up to the stones destroyed, the surface on it.
    double top = FillHalf - 2 * FillHalf * fill;
    cairo_save(cr);
    cairo_rectangle(cr, -TallFillW / 2, top, TallFillW, FillHalf - top);
    cairo_clip(cr);
    cairo_translate(cr, -TallFillW / 2, -FillHalf);
    cairo_scale(cr, GaugeScaleX, GaugeScaleY);
    PaintMeterLight(cr, FillW, int(GaugeFillDrop));
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, -SurfaceW / 2.0, top - SurfaceH / 2.0);
    PaintSurface(cr, SurfaceW, SurfaceH);
    cairo_restore(cr);
    cairo_translate(cr, -TallTubeW / 2.0, -TubeMiddle);
    PaintTube(cr, TallTubeW, TallTubeH);
    cairo_restore(cr);
}

void AddClassicFiles(std::vector<GeneratedFile>* files) {
    files->push_back(
        {"Generated/classic_gauge_tube.png", [] { return PaintedPng(TallTubeW, TallTubeH, PaintTube); }});
    files->push_back(
        {"Generated/classic_gauge_surface.png", [] { return PaintedPng(SurfaceW, SurfaceH, PaintSurface); }});
    files->push_back({"Generated/classic_goal_icon.png", [] { return PaintedPng(IconW, IconH, PaintIcon); }});
    files->push_back(
        {"Generated/classic_deal_cover.png", [] { return PaintedPng(CoverW, CoverH, PaintCover); }});
    std::string text = Definitions() + "\n; The classic board's sounds.\n";
    text += AddEffectFile(files, "classic_ready", "ClassicReadySound", ReadySound);
    text += AddEffectFile(files, "classic_line_glow", "LineGlowSound", LineGlowSound);
    text += AddEffectFile(files, "classic_color_glow", "ColorGlowSound", ColorGlowSound);
    text += AddEffectFile(files, "classic_color_blast", "ColorBlastSound", ColorBlastSound);
    text += AddEffectFile(files, "classic_line_blast", "LineBlastSound", LineBlastSound);
    text += AddEffectFile(files, "classic_color_burst", "ColorBurstSound", ColorBurstSound);
    files->push_back({"Generated/data_classic.inc", [text] { return text; }});
}
