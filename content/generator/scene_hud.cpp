// The hidden-object scene's HUD: its two frames along the bottom, the eight list entries with their done
// marks and text images, the hint meter with its fill, sparks and the hint's emitters, the find popup, the
// flights of a find and of the hint with their sounds, and the celebration on the chapter plaque
// (Generated/data_scene_hud.inc).
#include "content/generator/scene_levels.h"

#include "content/generator/definitions.h"
#include "content/generator/looks.h"
#include "content/generator/paint.h"
#include "content/generator/sounds.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int FrameH = 140;
// The meter stands at the bottom left, where the tip about the full meter points.
constexpr float MeterX = -432, MeterY = 372;

std::string File(const std::string& stem) {
    return "Generated\\" + stem + ".png";
}

void PaintFrame(cairo_t* cr, int w, int h, bool night) {
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, h);
    Colour top = night ? Hex(0x1A2044, 0.94) : Hex(0x2A2140, 0.94),
           bottom = night ? Hex(0x080A1C, 0.97) : Hex(0x120E20, 0.97);
    cairo_pattern_add_color_stop_rgba(face, 0, top.R, top.G, top.B, top.A);
    cairo_pattern_add_color_stop_rgba(face, 1, bottom.R, bottom.G, bottom.B, bottom.A);
    cairo_move_to(cr, 0, 14);
    cairo_curve_to(cr, w * 0.3, 2, w * 0.7, 2, w, 14);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    cairo_move_to(cr, 0, 14);
    cairo_curve_to(cr, w * 0.3, 2, w * 0.7, 2, w, 14);
    SetColour(cr, Hex(night ? 0xA0B0E0 : Palette::Gold, 0.9));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 0, 18);
    cairo_curve_to(cr, w * 0.3, 6, w * 0.7, 6, w, 18);
    SetColour(cr, Hex(Palette::GoldHighlight, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Gems set into the rim.
    for (int i = 0; i < 9; ++i)
        PaintStone(cr, Stones[i % 7], 130 + i * 96.0, 11 - 4 * std::sin(Pi * (130 + i * 96.0) / w), 4.5);
}

void PaintEntryPlate(cairo_t* cr, int w, int h) {
    RoundedRectangle(cr, 1.5, 1.5, w - 3, h - 3, 10);
    SetColour(cr, Hex(0x07060F, 0.55));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(Palette::Gold, 0.45));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void PaintDone(cairo_t* cr, int w, int h) {
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 1.5, 0, 2 * Pi);
    SetColour(cr, Hex(Palette::Success));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x1A4A28));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.26, h * 0.52);
    cairo_line_to(cr, w * 0.44, h * 0.7);
    cairo_line_to(cr, w * 0.76, h * 0.32);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void PaintNotDone(cairo_t* cr, int w, int h) {
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2.5, 0, 2 * Pi);
    SetColour(cr, Hex(Palette::Gold, 0.75));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// The meter's pieces on one texture: the tube's back and its glass (48 x 110 each), its base (80 x 70),
// two glints (48 x 12).
void PaintMeter(cairo_t* cr, int, int) {
    // The back of the tube.
    RoundedRectangle(cr, 6, 4, 36, 102, 16);
    SetColour(cr, Hex(0x0A0818, 0.9));
    cairo_fill(cr);
    // The glass in front: rim and a highlight.
    RoundedRectangle(cr, 48 + 5, 3, 38, 104, 17);
    SetColour(cr, Hex(Palette::Gold));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_move_to(cr, 48 + 14, 16);
    cairo_line_to(cr, 48 + 14, 92);
    SetColour(cr, Hex(0xFFFFFF, 0.35));
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The base: a lantern's foot of bronze with a gem.
    cairo_move_to(cr, 96 + 16, 0);
    cairo_line_to(cr, 96 + 64, 0);
    cairo_line_to(cr, 96 + 78, 66);
    cairo_line_to(cr, 96 + 2, 66);
    cairo_close_path(cr);
    cairo_pattern_t* bronze = cairo_pattern_create_linear(96, 0, 176, 0);
    cairo_pattern_add_color_stop_rgb(bronze, 0, 0.95, 0.78, 0.4);
    cairo_pattern_add_color_stop_rgb(bronze, 1, 0.4, 0.26, 0.1);
    cairo_set_source(cr, bronze);
    cairo_fill(cr);
    cairo_pattern_destroy(bronze);
    PaintStone(cr, Stones[3], 96 + 40, 30, 10);
    // The glints at the liquid's top.
    for (int i = 0; i < 2; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 24, 116 + 6 + 14 * i);
        cairo_scale(cr, 18 - 4 * i, 3.5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
        cairo_restore(cr);
        SetColour(cr, Hex(0xFFF0C0, 0.8 - 0.3 * i));
        cairo_fill(cr);
    }
}

// The fill: a column of lantern light, brightest at its top.
void PaintFill(cairo_t* cr, int w, int h) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 0.45, 0.1);
    cairo_pattern_add_color_stop_rgb(p, 0.4, 1.0, 0.82, 0.42);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.6, 0.35, 0.08);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void PaintSparkle(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFF0C0, 0.7));
    cairo_move_to(cr, w / 2.0, 0);
    cairo_line_to(cr, w / 2.0, h);
    cairo_move_to(cr, 0, h / 2.0);
    cairo_line_to(cr, w, h / 2.0);
    SetColour(cr, Hex(0xFFFFFF, 0.8));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

std::string Emiter(const std::string& name, const std::string& destination, double x, double y, double vx,
                   double vy, double angle, double range, double number, double life, double size,
                   double velocity, double gravity, double r, double g, double b) {
    char body[1024];
    snprintf(body, sizeof body,
             "    <PositionX> Main = %s Variation = %s </PositionX>\n"
             "    <PositionY> Main = %s Variation = %s </PositionY>\n"
             "    EmitAngle = %s EmitRange = %s\n"
             "    <Gravity> x = 0.0F y = %s z = 0.0F </Gravity>\n"
             "    <Number> Main = %s </Number> <Life> Main = %s Variation = %s </Life>\n"
             "    <Size> Main = %s Variation = %s </Size> <Velocity> Main = %s Variation = %s </Velocity>\n"
             "    <Weight> Main = 1.0F </Weight> <Red> Main = %s </Red> <Green> Main = %s </Green>\n"
             "    <Blue> Main = %s </Blue> <Alpha> Main = 0.9F </Alpha>\n",
             Real(x).c_str(), Real(vx).c_str(), Real(y).c_str(), Real(vy).c_str(), Real(angle).c_str(),
             Real(range).c_str(), Real(gravity).c_str(), Real(number).c_str(), Real(life).c_str(),
             Real(life * 0.3).c_str(), Real(size).c_str(), Real(size * 0.4).c_str(), Real(velocity).c_str(),
             Real(velocity * 0.4).c_str(), Real(r).c_str(), Real(g).c_str(), Real(b).c_str());
    return EmiterDefinition(name, destination, body);
}

// A curve through the keys (time, value), eased.
std::string Keys(int channel, const std::vector<std::pair<double, double>>& keys) {
    std::string text = "    <Value> Type = " + std::to_string(channel) + "\n";
    for (auto [t, v] : keys)
        text += "        <Key> Interpolation = 1 <Point> Time = " + Real(t) + " Value = " + Real(v) +
                " </Point> </Key>\n";
    return text + "    </Value>\n";
}

std::string HudDefinitions() {
    std::string text = "; The hidden-object scene's HUD, written by the content generator: do not edit.\n";
    // The frames, the root of the list and the popups (at the game root's origin, so that the entries'
    // offsets are where flights land) and the eight entries in two rows of four.
    text += PictureDefinitions("scene_hud_frame", File("scene_hud_frame"),
                               {{"\"SceneHudFrameImage\"", -512, 384 - FrameH, 1024, float(FrameH)}});
    text += PictureDefinitions("scene_hud_frame_night", File("scene_hud_frame_night"),
                               {{"\"SceneHudFrameNightImage\"", -512, 384 - FrameH, 1024, float(FrameH)}});
    text += SpriteDefinition("SceneHudFrame", 0, 0, 0, {{0x000A0000, "\"SceneHudFrameImage\""}}, "GameRoot");
    text += SpriteDefinition("SceneHudFrameAlt", 0, 0, 0, {{0x000A0000, "\"SceneHudFrameNightImage\""}},
                             "GameRoot");
    text += PictureDefinitions("scene_list_marks", File("scene_list_marks"),
                               {{"SlotDoneImage", -11, -11, 22, 22, 0, 0, 0.5f, 1},
                                {"SlotNotDoneImage", -11, -11, 22, 22, 0.5f, 0, 1, 1}});
    text += PictureDefinitions("scene_list_plate", File("scene_list_plate"),
                               {{"\"SceneListPlate\"", -88, -28, 176, 56}});
    text += SpriteDefinition("SceneHudRoot", 0, 0, 0, {}, "GameRoot");
    for (int i = 0; i < 8; ++i) {
        float x = -160 + 184 * (i % 4), y = i < 4 ? 288 : 346;
        text +=
            SpriteDefinition("\"SceneListEntry" + std::to_string(i + 1) + "\"", 2, x, y,
                             {{0x00098000, "\"SceneListPlate\""}, {0x00096000, "", 74, -15}}, "SceneHudRoot");
        for (int t = 0; t < 10; ++t)
            text += "<Image> Name = \"SceneListText" + std::to_string(i + 1) + "_" + std::to_string(t) +
                    "\" </Image>\n";
    }
    // The hint meter: the fill between the tube's back and its glass, the base in front of the fill's
    // lower part, the glints on the liquid's top, the particles of its sparks and of the hint.
    text += PictureDefinitions(
        "scene_meter", File("scene_meter"),
        {{"\"HintMeterBackImage\"", -24, -144, 48, 110, 0, 0, 48 / 256.f, 110 / 128.f},
         {"\"HintMeterGlassImage\"", -24, -144, 48, 110, 48 / 256.f, 0, 96 / 256.f, 110 / 128.f},
         {"\"HintMeterBaseImage\"", -40, -47, 80, 66, 96 / 256.f, 0, 176 / 256.f, 66 / 128.f},
         {"\"HintMeterGlint1Image\"", -24, -6, 48, 12, 0, 116 / 128.f, 48 / 256.f, 1},
         {"\"HintMeterGlint2Image\"", -24, -6, 48, 12, 0, 116 / 128.f, 48 / 256.f, 1}},
        false, true);
    // The fill's texture: 94 rows of light ending at row 1007 of 1024, as the meter reads it.
    text += PictureDefinitions("scene_meter_fill", File("scene_meter_fill"),
                               {{"HintMeterFill", -16, -141, 32, 94, 0, 913 / 1024.f, 1, 1007 / 1024.f}},
                               false, true);
    text += Emiter("HintMeterSparks", "HintMeterParticles", 0, -47, 12, 2, -Pi / 2, 0.3, 6, 3.0, 0.3, 30, 0,
                   1, 0.85, 0.5);
    text += Emiter("HintBurst", "HintBurstParticles", 0, -100, 10, 20, -Pi / 2, 2 * Pi, 40, 0.8, 0.6, 90, 40,
                   1, 0.9, 0.6);
    text += Emiter("HintFlight", "HintFlightParticles", 0, 0, 4, 4, -Pi / 2, 2 * Pi, 60, 0.6, 0.5, 20, 0, 1,
                   0.95, 0.7);
    text += Emiter("HintTarget", "HintTargetParticles", 0, 0, 6, 6, -Pi / 2, 2 * Pi, 30, 1.2, 0.6, 45, -10, 1,
                   1, 0.8);
    text += SpriteDefinition("HintMeter", 0, MeterX, MeterY,
                             {{0x00090200, "\"HintMeterGlint1Image\"", 0, -49},
                              {0x00090201, "\"HintMeterGlint2Image\"", 0, -49},
                              {0x0008F000, "\"HintBurstParticles\""},
                              {0x0008F001, "\"HintFlightParticles\""},
                              {0x00090100, "\"HintMeterGlassImage\""},
                              {0x00090000, "\"HintMeterBaseImage\""},
                              {0x00090300, "HintMeterFill"},
                              {0x0008F002, "\"HintTargetParticles\""},
                              {0x0008F003, "\"HintMeterParticles\""},
                              {0x00090400, "\"HintMeterBackImage\""}},
                             "GameRoot");
    text += LoopAnimation("HintMeterGlow", 18.0,
                          SineValue(29, 0.7, 0.3, 3.0, 0) + SineValue(0, 1.0, 0.12, 4.5, 0));
    // Glints over the frame's rim that come and go.
    text += PictureDefinitions("scene_sparkle", File("scene_sparkle"),
                               {{"\"SceneSparkleImage\"", -8, -8, 16, 16}}, true);
    text += SpriteDefinition("SceneHudOrnament", 0, 0, 0,
                             {{0x00099000, "\"SceneSparkleImage\"", -300, 258},
                              {0x00099001, "\"SceneSparkleImage\"", 60, 250},
                              {0x00099002, "\"SceneSparkleImage\"", 380, 256}},
                             "GameRoot");
    text += LoopAnimation("SceneHudOrnamentIdle", 4.0, SineValue(29, 0.5, 0.5, 4.0, 0));
    // The find popup rises into view and fades; the flying thing swells and fades while its sparks fly.
    text += OnceAnimation("FindPopupShow", 1.8,
                          Keys(29, {{0, 0}, {0.15, 1}, {1.2, 1}, {1.8, 0}}) +
                              Keys(0, {{0, 0.6}, {0.2, 1.1}, {0.35, 1}}) +
                              Keys(1, {{0, 0.6}, {0.2, 1.1}, {0.35, 1}}));
    text += OnceAnimation("FindFlightPath", 1.0,
                          Keys(6, {{0, 0}, {1.0, 0}}) + Keys(7, {{0, 0}, {1.0, 0}}) +
                              Keys(11, {{0, 1}, {0.9, 1}, {1.0, 0}}));
    text += OnceAnimation("HintFlightPath", 0.8,
                          Keys(6, {{0, 0}, {0.8, 0}}) + Keys(7, {{0, 0}, {0.8, 0}}) +
                              Keys(11, {{0, 1}, {0.8, 1}}));
    // The bends are arcs that are back to nothing by 0.8 s, the hint's flight time, and stay there, so the
    // find's flight of 1.0 s and the hint's both end where their bases aim.
    auto arc = [](double height) {
        std::vector<std::pair<double, double>> keys;
        for (int k = 0; k <= 8; ++k) keys.push_back({0.1 * k, height * std::sin(Pi * k / 8)});
        keys.back().second = 0;
        keys.push_back({1.0, 0});
        return keys;
    };
    text += OnceAnimation("FlightBendWide", 1.0, Keys(6, {{0, 0}, {1.0, 0}}) + Keys(7, arc(-90)));
    text += OnceAnimation("FlightBendTall", 1.0, Keys(6, arc(90)) + Keys(7, {{0, 0}, {1.0, 0}}));
    text +=
        OnceAnimation("FindFlightObject", 0.8,
                      Keys(0, {{0, 1}, {0.3, 1.5}, {0.8, 0.4}}) + Keys(1, {{0, 1}, {0.3, 1.5}, {0.8, 0.4}}) +
                          Keys(29, {{0, 1}, {0.3, 1}, {0.8, 0}}));
    text += Emiter("FindFlightSparks", "FindFlightTemplateParticles", 0, 0, 3, 3, -Pi / 2, 2 * Pi, 80, 0.5,
                   0.5, 18, 0, 1, 0.9, 0.55);
    // The chapter's plaque swells with the celebration's sparks.
    text += OnceAnimation("ChapterCelebration", 2.5,
                          Keys(0, {{0, 1}, {0.4, 1.12}, {1.4, 1.08}, {2.5, 1}}) +
                              Keys(1, {{0, 1}, {0.4, 1.12}, {1.4, 1.08}, {2.5, 1}}));
    return text;
}

// A thing found: two rising notes on the glockenspiel, E then A.
std::vector<float> FindChime() {
    return PlayInstrument(GlockenspielProgram, {{0, 0.3, 76, 96}, {0.07, 0.35, 81, 90}}, 0.45);
}

std::vector<float> HintWhoosh() {
    uint64_t state = 99;
    LowPass filter(1800, EffectRate);
    return Synthesise(0.9, [&](double t) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        double noise = double(state >> 11) / double(1ull << 53) * 2 - 1;
        double swell = std::sin(Pi * std::min(1.0, t / 0.9));
        return filter.Step(noise) * swell * 0.8 + Bell(t, 880 + 600 * t, 0.5) * 0.3;
    });
}

} // namespace

void PaintMeterLight(cairo_t* cr, int w, int h) {
    PaintFill(cr, w, h);
}

void PaintSceneEntryLook(cairo_t* cr, double x, double y, const char* name, bool done) {
    cairo_save(cr);
    cairo_translate(cr, x - 88, y - 28);
    PaintEntryPlate(cr, 176, 56);
    cairo_restore(cr);
    PaintText(cr, name, "DejaVu Sans", true, 17, x + 8, y + 6, Hex(Palette::Text));
    cairo_new_path(cr); // the text leaves its pen where the mark's circle would start
    cairo_save(cr);
    cairo_translate(cr, x + 74 - 11, y - 15 - 11);
    if (done)
        PaintDone(cr, 22, 22);
    else
        PaintNotDone(cr, 22, 22);
    cairo_restore(cr);
}

void PaintHintMeterLook(cairo_t* cr, double x, double y, double scale, double fill) {
    // The pieces of the meter's texture where the meter's sprite places them, its base at (x, y).
    struct Piece {
        double X, Y, W, H, U, V;
    };
    auto piece = [cr](const Piece& p) {
        cairo_save(cr);
        cairo_rectangle(cr, p.X, p.Y, p.W, p.H);
        cairo_clip(cr);
        cairo_translate(cr, p.X - p.U, p.Y - p.V);
        PaintMeter(cr, 256, 128);
        cairo_restore(cr);
    };
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    piece({-24, -144, 48, 110, 0, 0});
    double top = -141 + 94 * (1 - fill);
    cairo_save(cr);
    cairo_rectangle(cr, -16, top, 32, -47 - top);
    cairo_clip(cr);
    cairo_translate(cr, -16, -141);
    PaintFill(cr, 32, 94);
    cairo_restore(cr);
    piece({-24, -144, 48, 110, 48, 0});
    piece({-40, -47, 80, 66, 96, 0});
    cairo_restore(cr);
}

void AddSceneHudFiles(std::vector<GeneratedFile>* files) {
    files->push_back({"Generated/scene_hud_frame.png", [] {
                          return PaintedPng(1024, FrameH,
                                            [](cairo_t* cr, int w, int h) { PaintFrame(cr, w, h, false); });
                      }});
    files->push_back({"Generated/scene_hud_frame_night.png", [] {
                          return PaintedPng(1024, FrameH,
                                            [](cairo_t* cr, int w, int h) { PaintFrame(cr, w, h, true); });
                      }});
    files->push_back({"Generated/scene_list_marks.png", [] {
                          return PaintedPng(44, 22, [](cairo_t* cr, int, int) {
                              PaintDone(cr, 22, 22);
                              cairo_translate(cr, 22, 0);
                              PaintNotDone(cr, 22, 22);
                          });
                      }});
    files->push_back({"Generated/scene_list_plate.png", [] { return PaintedPng(176, 56, PaintEntryPlate); }});
    files->push_back({"Generated/scene_meter.png", [] { return PaintedPng(256, 128, PaintMeter); }});
    files->push_back({"Generated/scene_meter_fill.png", [] { return PaintedPng(32, 1024, PaintFill); }});
    files->push_back({"Generated/scene_sparkle.png", [] { return PaintedPng(16, 16, PaintSparkle); }});
    std::string sounds = AddEffectFile(files, "scene_find", "FindSound", FindChime);
    sounds += AddEffectFile(files, "scene_hint", "HintSound", HintWhoosh);
    files->push_back({"Generated/data_scene_hud.inc", [sounds] { return HudDefinitions() + sounds; }});
}
