// The boards' popups and one-shot effects: the combo banners with their voices, the popups' animations and
// sounds, the time popup's sparks, the jar flights' paths, bends, trail and sound, and the tile breaks and
// cell bursts with their particles and sounds. Writes Generated/data_effects.inc, which data.inc includes.
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// ---- Curves ---------------------------------------------------------------------------------------------

// Channels the effects drive.
enum Channel {
    ScaleX = 0,
    ScaleY = 1,
    RotateZ = 5,
    OffsetX = 6,
    OffsetY = 7,
    Number = 11,
    ParticleSize = 14,
    ParticleAlpha = 25,
    Alpha = 29,
};

// ---- Particle pictures ----------------------------------------------------------------------------------

// Two strips of 32-texel cells: glowing bits added to what lies behind (a spark, a star), and solid bits
// blended over it (a shard, a chip, a chain link, a puff of dust).
constexpr int Cell = 32;

void PaintGlowBits(cairo_t* cr, int, int) {
    PaintGlow(cr, 16, 16, 16, Hex(0xFFFFFF, 0.5));
    PaintGlow(cr, 16, 16, 6, Hex(0xFFFFFF, 1.0));
    cairo_translate(cr, Cell, 0);
    PaintGlow(cr, 16, 16, 12, Hex(0xFFFFFF, 0.45));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    for (int arm = 0; arm < 4; ++arm) {
        double a = arm * M_PI / 2;
        cairo_move_to(cr, 16 + 15 * cos(a), 16 + 15 * sin(a));
        cairo_line_to(cr, 16 + 2.2 * cos(a + M_PI / 4), 16 + 2.2 * sin(a + M_PI / 4));
        cairo_line_to(cr, 16 + 2.2 * cos(a - M_PI / 4), 16 + 2.2 * sin(a - M_PI / 4));
        cairo_close_path(cr);
    }
    cairo_fill(cr);
}

void PaintSolidBits(cairo_t* cr, int, int) {
    // A shard: a sliver of glass, light on its upper edge. White, so the emitter's colour tints it.
    cairo_move_to(cr, 6, 26);
    cairo_line_to(cr, 14, 4);
    cairo_line_to(cr, 27, 17);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.82, 0.82, 0.82, 0.95);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // A chip: a small round lump.
    cairo_translate(cr, Cell, 0);
    cairo_arc(cr, 16, 16, 8, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.75, 0.75, 0.75, 1);
    cairo_fill(cr);
    cairo_arc(cr, 13.5, 13, 3.5, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
    // A chain link.
    cairo_translate(cr, Cell, 0);
    cairo_save(cr);
    cairo_translate(cr, 16, 16);
    cairo_rotate(cr, 0.6);
    cairo_scale(cr, 1, 0.55);
    cairo_arc(cr, 0, 0, 11, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 1);
    cairo_set_line_width(cr, 3.4);
    cairo_stroke(cr);
    // A puff of dust.
    cairo_translate(cr, Cell, 0);
    PaintGlow(cr, 16, 16, 15, Hex(0xFFFFFF, 0.6));
}

std::vector<PicturePart> Strip(const std::vector<std::string>& names, float size) {
    std::vector<PicturePart> parts;
    float n = float(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        parts.push_back(
            {"\"" + names[i] + "\"", -size / 2, -size / 2, size, size, float(i) / n, 0, float(i + 1) / n, 1});
    return parts;
}

// ---- Emitters -------------------------------------------------------------------------------------------

struct Look {
    double Red, Green, Blue;
};

struct Particles {
    const char* Name;   // the template's define
    const char* Source; // the particle's Image
    Look Colour;
    double Number, Life, Size, Velocity, Spread, Gravity;
    double Scatter = 4; // the variation of the spawn position
    double Burst = 0.1; // seconds of spawning at its start (0: all the time)
    const char* OverLife = "\"EffectsFadeOverLife\"";
    double Angle = 0; // the direction of the spread's middle, 0 up the screen
};

// A template, not running and not shown: the effects copy it, give the copy its own Image and start it.
std::string Template(const Particles& p) {
    std::string destination = std::string(p.Name) + "Particles";
    std::string text =
        "<Image>\n    Name = \"" + destination + "\"\n    MaterialID = \"EffectsGlowMaterial\"\n</Image>\n";
    if (p.Burst > 0)
        text += OnceAnimation(Quote(std::string(p.Name) + "Burst"), p.Burst + 0.02,
                              Through(Number, {{0, 1}, {p.Burst, 1}, {p.Burst + 0.02, 0}}, true));
    text += "<Emiter>\n    Name = " + std::string(p.Name) + "\n    Flags = 0\n    SourceImageID = \"" +
            p.Source + "\"\n    DestinationImageID = \"" + destination +
            "\"\n    OverLifeAnimID = " + p.OverLife + "\n";
    if (p.Burst > 0) text += "    MainAnimID = \"" + std::string(p.Name) + "Burst\"\n";
    text += "    EmitAngle = " + Real(p.Angle) + "\n    EmitRange = " + Real(p.Spread) +
            "\n    <Gravity> x = 0.0F y = " + Real(p.Gravity) + " z = 0.0F </Gravity>\n" +
            "    <PositionX> Main = 0.0F Variation = " + Real(p.Scatter) + " </PositionX>\n" +
            "    <PositionY> Main = 0.0F Variation = " + Real(p.Scatter) + " </PositionY>\n" +
            "    <Number> Main = " + Real(p.Number) + " Variation = 0.0F </Number>\n" +
            "    <Life> Main = " + Real(p.Life) + " Variation = " + Real(p.Life * 0.3) + " </Life>\n" +
            "    <Size> Main = " + Real(p.Size) + " Variation = " + Real(p.Size * 0.35) + " </Size>\n" +
            "    <Velocity> Main = " + Real(p.Velocity) + " Variation = " + Real(p.Velocity * 0.5) +
            " </Velocity>\n    <AngVelocity> Main = 0.0F Variation = 6.0F </AngVelocity>\n" +
            "    <Red> Main = " + Real(p.Colour.Red) + " Variation = 0.05F </Red>\n" +
            "    <Green> Main = " + Real(p.Colour.Green) + " Variation = 0.05F </Green>\n" +
            "    <Blue> Main = " + Real(p.Colour.Blue) + " Variation = 0.05F </Blue>\n" +
            "    <Alpha> Main = 1.0F Variation = 0.0F </Alpha>\n</Emiter>\n";
    return text;
}

// The solid bits are blended, not added: their Images take the solid material.
std::string SolidTemplate(const Particles& p) {
    std::string text = Template(p);
    size_t at = text.find("EffectsGlowMaterial");
    return text.replace(at, 19, "EffectsSolidMaterial");
}

std::string Emitters() {
    std::string text = "\n; Particles fade and shrink over their lives; the flight's trail fades sooner.\n";
    text += OnceAnimation("\"EffectsFadeOverLife\"", 1.0,
                          Through(ParticleAlpha, {{0, 1}, {0.6, 0.85}, {1, 0}}, true) +
                              Through(ParticleSize, {{0, 1}, {1, 0.45}}, true));
    text += OnceAnimation("\"EffectsTrailOverLife\"", 1.0,
                          Through(ParticleAlpha, {{0, 1}, {0.4, 0.6}, {1, 0}}, true) +
                              Through(ParticleSize, {{0, 1.3}, {1, 0.2}}, true));
    text += "\n; The time popup's green sparks rise along the time bar.\n";
    Particles time{"TimePopupSparks", "EffectsSparkImage", {0.35, 1.0, 0.4}, 120, 0.9, 0.8, 60, 0.5, -30};
    time.Scatter = 18;
    time.Burst = 0.6;
    text += Template(time);

    text += "\n; A stone's trail to its jar: the copy takes the jar's colour and follows the path.\n";
    Particles trail{"JarFlightSparks", "EffectsSparkImage", {1, 1, 1}, 90, 0.45, 1.0, 14, 6.2832, 0};
    trail.Scatter = 3;
    trail.Burst = 0;
    trail.OverLife = "\"EffectsTrailOverLife\"";
    text += Template(trail);

    text += "\n; Tiles break into shards of their own colour; cracks throw a few chips.\n";
    auto shards = [](const char* name, Look look, double number, double velocity) {
        Particles p{name, "EffectsShardImage", look, number, 0.75, 0.55, velocity, 6.2832, 260};
        p.Scatter = 12;
        p.Burst = 0.08;
        return SolidTemplate(p);
    };
    text += shards("TileBreakGlass", {1.0, 0.86, 0.5}, 320, 150);
    text += shards("TileBreakAmber", {0.95, 0.58, 0.2}, 320, 150);
    text += shards("TileCrackAmber", {0.95, 0.58, 0.2}, 160, 100);
    text += shards("TileBreakCrust", {0.85, 0.36, 0.46}, 320, 150);
    text += shards("TileCrackCrust", {0.85, 0.36, 0.46}, 160, 100);
    text += shards("TileCrackCrustThick", {0.85, 0.36, 0.46}, 160, 100);

    text += "\n; The cell bursts: crust dust, an anchor's sparks and dust ring, a lock's links.\n";
    Particles dust{"CrackBurst", "EffectsPuffImage", {0.8, 0.5, 0.55}, 260, 0.6, 0.9, 45, 6.2832, 20};
    dust.Scatter = 14;
    text += SolidTemplate(dust);
    Particles anchor{"AnchorBurst", "EffectsStarImage", {1.0, 0.7, 0.35}, 300, 0.55, 0.6, 170, 6.2832, 220};
    text += Template(anchor);
    Particles ring{"AnchorBurstRing", "EffectsPuffImage", {0.6, 0.62, 0.7}, 400, 0.7, 0.8, 70, 6.2832, 0};
    ring.Scatter = 2;
    ring.Burst = 0.06;
    text += SolidTemplate(ring);
    Particles links{"LockBurst", "EffectsLinkImage", {0.85, 0.8, 0.7}, 220, 0.8, 0.5, 130, 6.2832, 300};
    links.Scatter = 8;
    text += SolidTemplate(links);
    Particles crack{
        "DoubleLockBurst", "EffectsLinkImage", {0.85, 0.8, 0.7}, 120, 0.7, 0.45, 100, 6.2832, 300};
    crack.Scatter = 8;
    text += SolidTemplate(crack);
    text += "\n; The hammer's hit: sparks and chips in the stone's colour, which the copy sets.\n";
    Particles hammer{"HammerBurst", "EffectsStarImage", {1, 1, 1}, 380, 0.6, 0.7, 190, 6.2832, 240};
    hammer.Scatter = 10;
    text += Template(hammer);
    return text;
}

// ---- Flights --------------------------------------------------------------------------------------------

constexpr double FlightTime = 1.1;

// The straight part of a jar flight: from the stone to the jar, easing in and out; the game writes the
// second keys' values. Its trail spawns for most of the way and stops as the stone arrives.
std::string FlightAnimations() {
    std::string text = "\n; A stone's flight to its jar: the straight move, aimed before each flight.\n";
    text += OnceAnimation("JarFlightPath", FlightTime,
                          Through(OffsetX, {{0, 0}, {FlightTime, 0}}) +
                              Through(OffsetY, {{0, 0}, {FlightTime, 0}}) +
                              Through(Number, {{0, 1}, {FlightTime * 0.85, 1}, {FlightTime, 0}}, true));
    // The bends, added to the move: zero at both ends, so the stone lands in its jar. Long flights swing
    // wide, short ones hop; steep ones bow sideways, level ones arc up or dip.
    struct Bend {
        const char* Name;
        double Side, Lift; // the largest sideways and upward offsets, in pixels
        double Lean;       // where along the way the bend is largest (0.5 the middle)
    };
    const Bend bends[] = {
        {"JarFlightLongHighA", -90, -40, 0.45}, {"JarFlightLongHighB", 70, 60, 0.55},
        {"JarFlightLongLowA", 0, -150, 0.5},    {"JarFlightLongLowB", -40, 110, 0.4},
        {"JarFlightShortHighA", -70, -20, 0.5}, {"JarFlightShortHighB", 60, 30, 0.5},
        {"JarFlightShortLowA", 0, -95, 0.5},    {"JarFlightShortLowB", 0, 75, 0.45},
    };
    for (const Bend& bend : bends)
        text += OnceAnimation(
            bend.Name, FlightTime,
            Through(OffsetX, {{0, 0}, {FlightTime * bend.Lean, bend.Side}, {FlightTime, 0}}) +
                Through(OffsetY, {{0, 0}, {FlightTime * bend.Lean, bend.Lift}, {FlightTime, 0}}));
    return text;
}

// ---- Popups and banners ---------------------------------------------------------------------------------

constexpr int BannerW = 440, BannerH = 110;

struct Banner {
    const char* Stem;
    const char* Name;
    const char* Caption;
    uint32_t Accent;
};
const Banner Banners[3] = {
    {"combo_banner_3", "ComboBanner3", "Good combo!", 0xFFC86B},
    {"combo_banner_6", "ComboBanner6", "Great combo!", 0xFF8A5C},
    {"combo_banner_9", "ComboBanner9", "Amazing combo!", 0xE070FF},
};

void PaintBanner(cairo_t* cr, int w, int h, const Banner& banner) {
    PaintGlow(cr, w / 2.0, h / 2.0, w / 2.2, Hex(banner.Accent, 0.35));
    PaintPanel(cr, 18, 14, w - 36, h - 34, 20);
    PaintText(cr, banner.Caption, "DejaVu Serif", true, 30, w / 2.0, 62, Hex(Palette::Caption));
    for (int side = 0; side < 2; ++side) {
        double x = side ? w - 44.0 : 44.0;
        PaintGlow(cr, x, h * 0.42, 20, Hex(banner.Accent, 0.7));
        PaintStone(cr, BoardStones[side ? 6 : 3], x, h * 0.42, 11);
    }
}

std::string PopupAnimations() {
    std::string text = "\n; The popups' texts rise and fade; the banners swing in, stand and go.\n";
    text += OnceAnimation("ComboPopupShow", 1.45,
                          Through(Alpha, {{0, 0}, {0.15, 1}, {1.0, 1}, {1.45, 0}}) +
                              Through(OffsetY, {{0, 0}, {1.45, -46}}) +
                              BothScales({{0, 0.6}, {0.18, 1.15}, {0.3, 1}}));
    text += OnceAnimation("ScorePopupShow", 1.15,
                          Through(Alpha, {{0, 0}, {0.12, 1}, {0.8, 1}, {1.15, 0}}) +
                              Through(OffsetY, {{0, 0}, {1.15, -40}}));
    text += OnceAnimation("TimePopupShow", 2.4,
                          Through(Alpha, {{0, 0}, {0.15, 1}, {1.8, 1}, {2.4, 0}}) +
                              Through(OffsetY, {{0, 0}, {2.4, -56}}) +
                              BothScales({{0, 0.5}, {0.2, 1.25}, {0.4, 1}}));
    text += OnceAnimation("ComboBannerShow", 1.4,
                          Through(Alpha, {{0, 0}, {0.12, 1}, {1.05, 1}, {1.4, 0}}) +
                              BothScales({{0, 0.3}, {0.2, 1.1}, {0.32, 1}, {1.05, 1}, {1.4, 1.15}}) +
                              Through(RotateZ, {{0, -0.25}, {0.25, 0.03}, {0.4, 0}}));
    text += "\n; A broken tile's old picture drops, turns and fades, and stays gone until the effect goes.\n";
    text += OnceAnimation(
        "TileBreakFall", 2.0,
        Through(Alpha, {{0, 1}, {0.45, 0}, {2.0, 0}}, true) + Through(OffsetY, {{0, 0}, {0.45, 22}}) +
            Through(RotateZ, {{0, 0}, {0.45, 0.5}}) + BothScales({{0, 1}, {0.1, 1.08}, {0.45, 0.7}}));
    text += "\n; The combo banners, above the board, hidden until a combo shows them.\n";
    for (const Banner& banner : Banners)
        text += SpriteDefinition(banner.Name, 0, 0, -262, {{905, "\"" + CamelName(banner.Stem) + "Image\""}},
                                 "GameRoot");
    return text;
}

// ---- Sounds ---------------------------------------------------------------------------------------------

double Noise(struct Random* random) {
    return random->Uniform(-1, 1);
}

// Chimes at the times and pitches, each a bell.
// Chimes: the celesta of the sound font, each note at its time (s) and pitch (Hz), held for the decay.
std::vector<float> Chimes(const std::vector<CurvePoint>& notes, double length, double decay) {
    std::vector<EffectNote> played;
    for (const CurvePoint& note : notes)
        played.push_back({note.Time, decay * 2, KeyOfFrequency(note.Value), 100});
    return PlayInstrument(CelestaProgram, played, length);
}

// Broken glass or stone: a burst of filtered noise with ringing bits of the pitches.
std::vector<float> Shatter(uint64_t seed, double cutoff, double length, const std::vector<double>& rings) {
    struct Random random(seed);
    LowPass tone(cutoff, EffectRate);
    return Synthesise(length, [&](double t) {
        double s = tone.Step(Noise(&random)) * Envelope(t, 0.004, length / 6) * 1.4;
        for (size_t i = 0; i < rings.size(); ++i) {
            double at = 0.012 * double(i * i + i);
            if (t > at) s += Bell(t - at, rings[i], 0.05) * 0.25;
        }
        return s;
    });
}

struct Effect {
    const char* Stem;
    const char* Name;
    std::vector<float> (*Make)();
};

const Effect Sounds[] = {
    {"combo_1", "ComboSound1",
     [] {
         return Chimes({{0, 988}, {0.08, 1319}}, 0.5, 0.12);
     }},
    {"combo_2", "ComboSound2",
     [] {
         return Chimes({{0, 1047}, {0.07, 1319}, {0.14, 1568}}, 0.6, 0.13);
     }},
    {"combo_3", "ComboSound3",
     [] {
         return Chimes({{0, 1047}, {0.06, 1319}, {0.12, 1568}, {0.18, 2093}, {0.24, 2637}}, 0.8, 0.15);
     }},
    {"score_popup", "ScorePopupSound",
     [] {
         return Chimes({{0, 1760}, {0.05, 2637}}, 0.35, 0.07);
     }},
    {"time_popup", "TimePopupSound",
     [] {
         return Synthesise(0.7, [](double t) {
             double tick = Bell(t, 3200, 0.008) * 0.5 + (t > 0.09 ? Bell(t - 0.09, 2600, 0.008) * 0.4 : 0);
             double bell = t > 0.18 ? Bell(t - 0.18, 1568, 0.2) * 0.6 : 0;
             return tick + bell;
         });
     }},
    {"jar_flight", "JarFlightSound",
     [] {
         struct Random random(401);
         LowPass air(1800, EffectRate);
         return Synthesise(0.42, [&](double t) {
             double swell = sin(M_PI * std::min(1.0, t / 0.42));
             double glint = t > 0.3 ? Bell(t - 0.3, 2349, 0.04) * 0.2 : 0;
             return air.Step(Noise(&random)) * swell * 1.2 + glint;
         });
     }},
    {"tile_break_glass", "TileBreakGlassSound",
     [] {
         return Shatter(402, 7000, 0.45, {3520, 4186, 2960, 4699});
     }},
    {"tile_break_amber", "TileBreakAmberSound",
     [] {
         return Shatter(403, 3500, 0.4, {1760, 2217, 1397});
     }},
    {"tile_break_crust", "TileBreakCrustSound", [] { return Shatter(404, 1500, 0.35, {660}); }},
    {"tile_crack_crust", "TileCrackCrustSound", [] { return Shatter(405, 2200, 0.2, {880}); }},
    {"anchor_burst", "AnchorBurstSound",
     [] {
         struct Random random(406);
         LowPass thud(400, EffectRate);
         return Synthesise(0.7, [&](double t) {
             return Bell(t, 311, 0.16) * 0.5 + Bell(t, 466, 0.09) * 0.3 +
                    thud.Step(Noise(&random)) * Envelope(t, 0.006, 0.04) * 2.2;
         });
     }},
    {"hammer_burst", "HammerBurstSound",
     [] {
         struct Random random(407);
         LowPass grit(3000, EffectRate);
         return Synthesise(0.4, [&](double t) {
             double knock =
                 Bell(t, 196, 0.05) * 0.7 + grit.Step(Noise(&random)) * Envelope(t, 0.004, 0.07) * 1.6;
             return knock * std::min(1.0, t / 0.006);
         });
     }},
    {"lock_burst", "LockBurstSound",
     [] {
         return Synthesise(0.45, [](double t) {
             double s = 0;
             const double at[4] = {0, 0.03, 0.07, 0.12};
             for (int i = 0; i < 4; ++i)
                 if (t > at[i]) s += Bell(t - at[i], 2500 - 260 * i, 0.03) * (0.5 - 0.08 * i);
             return s + (t > 0.16 ? Bell(t - 0.16, 1175, 0.06) * 0.4 : 0);
         });
     }},
};

} // namespace

void AddEffectsFiles(std::vector<GeneratedFile>* files) {
    std::string text = "; The boards' popups and effects, written by the content generator: do not edit.\n\n";
    text += PictureDefinitions("effects_glow", "Generated\\effects_glow.png",
                               Strip({"EffectsSparkImage", "EffectsStarImage"}, 16), true, true);
    files->push_back(
        {"Generated/effects_glow.png", [] { return PaintedPng(2 * Cell, Cell, PaintGlowBits); }});
    text += PictureDefinitions(
        "effects_solid", "Generated\\effects_solid.png",
        Strip({"EffectsShardImage", "EffectsChipImage", "EffectsLinkImage", "EffectsPuffImage"}, 16), false,
        true);
    files->push_back(
        {"Generated/effects_solid.png", [] { return PaintedPng(4 * Cell, Cell, PaintSolidBits); }});
    for (const Banner& banner : Banners) {
        std::string image = "\"" + CamelName(banner.Stem) + "Image\"";
        text +=
            PictureDefinitions(banner.Stem, std::string("Generated\\") + banner.Stem + ".png",
                               {{image, -BannerW / 2.0f, -BannerH / 2.0f, BannerW, BannerH}}, false, true);
        const Banner* which = &banner;
        files->push_back({std::string("Generated/") + banner.Stem + ".png", [which] {
                              return PaintedPng(BannerW, BannerH, [which](cairo_t* cr, int w, int h) {
                                  PaintBanner(cr, w, h, *which);
                              });
                          }});
    }
    text += Emitters() + FlightAnimations() + PopupAnimations() + "\n; The popups' and effects' sounds.\n";
    for (const Effect& effect : Sounds) text += AddEffectFile(files, effect.Stem, effect.Name, effect.Make);
    files->push_back({"Generated/data_effects.inc", [text] { return text; }});
}
