// The story board's spawns and what falls out of it as content (Generated/data_spawns.inc): the gold and the
// violet spawn markers with their sparks and sounds, the flourishes a cell's overlay plays when something
// arrives (which the wave plays too), the fall-out of a collected stone, the sparkle, the move hint's and the
// wave's sounds, and the flights of collected bonus stones and items with their stones, trails and sounds.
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

enum Channel {
    ScaleX = 0,
    ScaleY = 1,
    RotateZ = 5,
    OffsetX = 6,
    OffsetY = 7,
    Number = 11,
    ParticleSize = 14,
    ParticleRed = 22,
    ParticleGreen = 23,
    ParticleBlue = 24,
    ParticleAlpha = 25,
    Alpha = 29,
    ImageId = 37,
};

// A layer shows the picture for as long as the animation runs.
std::string Showing(const std::string& image) {
    return "    <Value> Type = " + std::to_string(ImageId) +
           "\n        <Key> Interpolation = 0 <Point> Time = 0.0F Value = \"" + image +
           "\" </Point> </Key>\n    </Value>\n";
}

// ---- Pictures -------------------------------------------------------------------------------------------

// The flourishes and the sparkle: light added to what lies behind, in cells of 64 texels.
constexpr int Cell = 64;

void PaintLights(cairo_t* cr, int, int) {
    // A gold ring.
    PaintGlow(cr, 32, 32, 30, Hex(0xFFD060, 0.35));
    cairo_set_line_width(cr, 5);
    cairo_arc(cr, 32, 32, 24, 0, 2 * M_PI);
    SetColour(cr, Hex(0xFFE39A, 0.9));
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, 32, 32, 24, 0, 2 * M_PI);
    SetColour(cr, Hex(0xFFFFFF, 0.9));
    cairo_stroke(cr);
    // Warm rays round a bright middle.
    cairo_translate(cr, Cell, 0);
    PaintGlow(cr, 32, 32, 30, Hex(0xFFC070, 0.5));
    for (int ray = 0; ray < 12; ++ray) {
        double a = ray * M_PI / 6, w = ray % 2 ? 0.07 : 0.12, r = ray % 2 ? 24 : 31;
        cairo_move_to(cr, 32, 32);
        cairo_line_to(cr, 32 + r * sin(a - w), 32 - r * cos(a - w));
        cairo_line_to(cr, 32 + r * sin(a + w), 32 - r * cos(a + w));
        cairo_close_path(cr);
    }
    SetColour(cr, Hex(0xFFEBC0, 0.75));
    cairo_fill(cr);
    PaintGlow(cr, 32, 32, 10, Hex(0xFFFFFF, 0.9));
    // A soft white glint: a bright band across a faint round glow.
    cairo_translate(cr, Cell, 0);
    PaintGlow(cr, 32, 32, 28, Hex(0xFFFFFF, 0.22));
    cairo_save(cr);
    cairo_translate(cr, 32, 32);
    cairo_rotate(cr, -M_PI / 4);
    cairo_scale(cr, 1, 0.22);
    PaintGlow(cr, 0, 0, 28, Hex(0xFFFFFF, 0.75));
    cairo_restore(cr);
    // A four-pointed star.
    cairo_translate(cr, Cell, 0);
    PaintGlow(cr, 32, 32, 14, Hex(0xFFFFFF, 0.6));
    for (int arm = 0; arm < 4; ++arm) {
        double a = arm * M_PI / 2;
        cairo_move_to(cr, 32 + 30 * cos(a), 32 + 30 * sin(a));
        cairo_line_to(cr, 32 + 3 * cos(a + M_PI / 4), 32 + 3 * sin(a + M_PI / 4));
        cairo_line_to(cr, 32 + 3 * cos(a - M_PI / 4), 32 + 3 * sin(a - M_PI / 4));
        cairo_close_path(cr);
    }
    SetColour(cr, Hex(0xFFFFFF, 0.95));
    cairo_fill(cr);
    PaintGlow(cr, 32, 32, 5, Hex(0xFFFFFF, 1));
}

// The stones that fly: the eight bonus stones and the six items, as the board shows them.
constexpr int FlyingCount = 14;
const char* const FlyingNames[FlyingCount] = {
    "FlyingHammer", "FlyingBolt",  "FlyingBomb",    "FlyingColour",  "FlyingShuffle",
    "FlyingFire",   "FlyingSwap",  "FlyingHeart",   "FlyingLantern", "FlyingCrystalBell",
    "FlyingShell",  "FlyingCrown", "FlyingSunDisc", "FlyingSeed",
};

void PaintFlying(cairo_t* cr, int, int) {
    for (int i = 0; i < FlyingCount; ++i) PaintBoardPicture(cr, 8 + i, Cell * (i + 0.5), Cell / 2.0, Cell);
}

std::vector<PicturePart> Strip(const std::vector<std::string>& names, float size) {
    std::vector<PicturePart> parts;
    float n = float(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        parts.push_back({names[i], -size / 2, -size / 2, size, size, float(i) / n, 0, float(i + 1) / n, 1});
    return parts;
}

// ---- Emitters -------------------------------------------------------------------------------------------

struct Sparks {
    const char* Name;
    const char* Source; // the particle's Image
    bool Solid;         // blended over what lies behind rather than added to it
    double Red, Green, Blue, Alpha;
    double Number, Life, Size, Velocity;
    double Angle, Spread, Gravity;
    double X, Y, ScatterX, ScatterY; // where particles start: the centre and how far either side
    const char* OverLife = "\"EffectsFadeOverLife\"";
};

std::string Property(const char* tag, double main, double variation) {
    return "    <" + std::string(tag) + "> Main = " + Real(main) + " Variation = " + Real(variation) + " </" +
           tag + ">\n";
}

// An emitter into an Image of its own; flags 16 marks it the game's (paused with it), not running and not
// shown until used.
std::string EmitterText(const Sparks& s, uint32_t flags) {
    std::string destination = std::string(s.Name) + "Particles";
    const char* material = s.Solid ? "EffectsSolidMaterial" : "EffectsGlowMaterial";
    return "<Image>\n    Name = \"" + destination + "\"\n    MaterialID = \"" + material + "\"\n</Image>\n" +
           "<Emiter>\n    Name = " + s.Name + "\n    Flags = " + std::to_string(flags) +
           "\n    SourceImageID = \"" + s.Source + "\"\n    DestinationImageID = \"" + destination +
           "\"\n    OverLifeAnimID = " + s.OverLife + "\n    EmitAngle = " + Real(s.Angle) +
           "\n    EmitRange = " + Real(s.Spread) + "\n    <Gravity> x = 0.0F y = " + Real(s.Gravity) +
           " z = 0.0F </Gravity>\n" + Property("PositionX", s.X - s.ScatterX, 2 * s.ScatterX) +
           Property("PositionY", s.Y - s.ScatterY, 2 * s.ScatterY) + Property("Number", s.Number, 0) +
           Property("Life", s.Life, s.Life * 0.3) + Property("Size", s.Size, s.Size * 0.35) +
           Property("Velocity", s.Velocity, s.Velocity * 0.5) + Property("AngVelocity", 0, 4) +
           Property("Weight", 1, 0) + Property("Red", s.Red, 0.05) + Property("Green", s.Green, 0.05) +
           Property("Blue", s.Blue, 0.05) + Property("Alpha", s.Alpha, 0) + "</Emiter>\n";
}

constexpr double TwoPi = 6.2832, Pi = 3.1416;

// A marker: its four emitters over the cell for the spawn's five seconds, in front of the cells.
std::string Marker(const char* sprite, const Sparks (&sparks)[4]) {
    std::string text;
    std::vector<SpriteLayer> layers;
    for (int i = 0; i < 4; ++i) {
        text += EmitterText(sparks[i], 16);
        layers.push_back({uint32_t(3640 - i), "\"" + std::string(sparks[i].Name) + "Particles\""});
    }
    constexpr uint32_t GameOwned = 4;
    return text + SpriteDefinition(sprite, GameOwned, 0, 0, layers, "BoardRoot");
}

std::string Markers() {
    std::string text =
        "\n; The bonus stone's and the chapter item's marker: gold light gathering over the cell.\n";
    const Sparks gold[4] = {
        {"SpawnMarkerGlow", "EffectsSparkImage", false, 1.0, 0.78, 0.3, 0.55, 10, 1.0, 4.2, 4, 0, TwoPi, 0, 0,
         0, 4, 4},
        {"SpawnMarkerSwirl", "EffectsSparkImage", false, 1.0, 0.85, 0.4, 1, 70, 0.9, 0.7, 40, 0, 0.5, -25, 0,
         18, 28, 8},
        {"SpawnMarkerMotes", "EffectsSparkImage", false, 1.0, 0.95, 0.7, 1, 36, 1.1, 0.45, 22, Pi, 0.6, 0, 0,
         -30, 26, 10},
        {"SpawnMarkerRays", "EffectsStarImage", false, 1.0, 0.96, 0.8, 1, 7, 0.5, 1.3, 0, 0, TwoPi, 0, 0, 0,
         18, 18},
    };
    text += Marker("SpawnMarker", gold);
    text += "\n; The attribute's marker: violet sparks and dark smoke curling over the cell.\n";
    const Sparks violet[4] = {
        {"AttributeMarkerGlow", "EffectsSparkImage", false, 0.62, 0.36, 0.95, 0.5, 10, 1.0, 4.0, 4, 0, TwoPi,
         0, 0, 0, 4, 4},
        {"AttributeMarkerSwirl", "EffectsSparkImage", false, 0.75, 0.45, 1.0, 1, 60, 0.9, 0.6, 36, 0, 0.6,
         -20, 0, 18, 28, 8},
        {"AttributeMarkerMotes", "EffectsSparkImage", false, 0.75, 0.75, 0.85, 1, 30, 1.1, 0.4, 20, Pi, 0.6,
         0, 0, -30, 26, 10},
        {"AttributeMarkerSmoke", "EffectsPuffImage", true, 0.28, 0.2, 0.4, 0.55, 16, 1.4, 2.2, 10, 0, TwoPi,
         -12, 0, 6, 20, 12},
    };
    text += Marker("AttributeSpawnMarker", violet);
    return text;
}

// ---- The cells' flourishes, the fall-out, the sparkle -----------------------------------------------------

std::string CellAnimations() {
    std::string text =
        "\n; What a cell's overlay plays when something arrives on it, and as the wave passes.\n";
    text += OnceAnimation("BonusArrives", 0.8,
                          Showing("SpawnRingImage") + BothScales({{0, 0.4}, {0.5, 1.15}, {0.8, 1.3}}) +
                              Through(Alpha, {{0, 0}, {0.15, 1}, {0.45, 0.9}, {0.8, 0}}, true));
    text += OnceAnimation("ItemArrives", 1.1,
                          Showing("SpawnRaysImage") + BothScales({{0, 0.5}, {0.6, 1.3}, {1.1, 1.45}}) +
                              Through(RotateZ, {{0, 0}, {1.1, 0.9}}, true) +
                              Through(Alpha, {{0, 0}, {0.2, 1}, {0.6, 0.9}, {1.1, 0}}, true));
    text += OnceAnimation("AttributeArrives", 0.6,
                          Showing("SpawnGlintImage") + BothScales({{0, 0.8}, {0.6, 1.1}}) +
                              Through(Alpha, {{0, 0}, {0.2, 0.85}, {0.6, 0}}, true));
    text += "\n; A collected stone sinks out of the bottom of its column.\n";
    text += OnceAnimation("CollectFallOut", 0.6,
                          Through(OffsetY, {{0, 0}, {0.6, 34}}) + BothScales({{0, 1}, {0.6, 0.35}}) +
                              Through(Alpha, {{0, 1}, {0.25, 1}, {0.6, 0}}, true));
    text += "\n; The sparkle: a star that opens, turns and closes on a stone's upper left.\n";
    text += OnceAnimation("SparkleTwinkle", 0.5,
                          BothScales({{0, 0}, {0.22, 1}, {0.5, 0}}) +
                              Through(RotateZ, {{0, 0}, {0.5, 1.2}}, true));
    constexpr uint32_t GameOwned = 4;
    text +=
        SpriteDefinition("Sparkle", GameOwned, 0, 0, {{3630, "\"SparkleStarImage\"", -11, -11}}, "BoardRoot");
    return text;
}

// ---- The flights of collected stones ----------------------------------------------------------------------

constexpr double FlightTime = 1.5;

struct TrailColour {
    const char* A;
    const char* B;
    double Red, Green, Blue;
};
// The tools' trails take the colours of their buttons; the heart's is red, the item's takes its own colour.
const TrailColour TrailColours[] = {
    {"HammerTrailA", "HammerTrailB", 0.62, 0.78, 1.0},  {"BoltTrailA", "BoltTrailB", 0.7, 0.88, 1.0},
    {"BombTrailA", "BombTrailB", 1.0, 0.6, 0.2},        {"ColourTrailA", "ColourTrailB", 1.0, 1.0, 1.0},
    {"ShuffleTrailA", "ShuffleTrailB", 0.45, 1.0, 0.5}, {"FireTrailA", "FireTrailB", 1.0, 0.45, 0.15},
    {"SwapTrailA", "SwapTrailB", 0.8, 0.5, 1.0},        {"HeartTrailA", "HeartTrailB", 1.0, 0.3, 0.35},
    {"ItemTrailA", "ItemTrailB", 1.0, 1.0, 1.0},
};

std::string Flights() {
    std::string text =
        "\n; A collected stone's flight: the straight move, aimed before each flight, and its bends.\n";
    text += OnceAnimation("CollectFlightPath", FlightTime,
                          Through(OffsetX, {{0, 0}, {FlightTime, 0}}) +
                              Through(OffsetY, {{0, 0}, {FlightTime, 0}}) +
                              Through(Number, {{0, 1}, {FlightTime * 0.9, 1}, {FlightTime, 0}}, true));
    // From either half of the board the stone first rises and swings outward, then drops to its place.
    for (int side : {1, -1})
        text += OnceAnimation(side > 0 ? "CollectFlightBendRight" : "CollectFlightBendLeft", FlightTime,
                              Through(OffsetX, {{0, 0}, {FlightTime * 0.4, 110.0 * side}, {FlightTime, 0}}) +
                                  Through(OffsetY, {{0, 0}, {FlightTime * 0.35, -150}, {FlightTime, 0}}));
    // The stone turns once on its way and is gone when it lands: the flight stays until its trails fade.
    text += OnceAnimation(
        "FlyingStoneTurn", 6.0,
        Through(RotateZ, {{0, 0}, {FlightTime, 6.2832}}) +
            Through(Alpha, {{0, 1}, {FlightTime - 0.1, 1}, {FlightTime + 0.1, 0}, {6.0, 0}}, true));
    text += "\n; The trails: sparks and a glow behind the stone, aged by its kind's colours.\n";
    Sparks sparks{"CollectFlightSparks",
                  "EffectsStarImage",
                  false,
                  1,
                  1,
                  1,
                  1,
                  110,
                  0.55,
                  0.7,
                  28,
                  0,
                  TwoPi,
                  40,
                  0,
                  0,
                  4,
                  4};
    text += EmitterText(sparks, 0);
    Sparks glow{"CollectFlightGlow",
                "EffectsSparkImage",
                false,
                1,
                1,
                1,
                0.6,
                45,
                0.35,
                2.4,
                4,
                0,
                TwoPi,
                0,
                0,
                0,
                2,
                2};
    text += EmitterText(glow, 0);
    for (const TrailColour& c : TrailColours) {
        bool colours = std::string(c.A) == "ColourTrailA";
        // The colour tool's sparks run through the board's colours as they age.
        std::string red = colours ? Through(ParticleRed, {{0, 1}, {0.33, 0.3}, {0.66, 0.4}, {1, 1}}, true)
                                  : Through(ParticleRed, {{0, c.Red}, {1, c.Red}}, true);
        std::string green = colours
                                ? Through(ParticleGreen, {{0, 0.3}, {0.33, 1}, {0.66, 0.5}, {1, 0.9}}, true)
                                : Through(ParticleGreen, {{0, c.Green}, {1, c.Green}}, true);
        std::string blue = colours ? Through(ParticleBlue, {{0, 0.3}, {0.33, 0.4}, {0.66, 1}, {1, 0.2}}, true)
                                   : Through(ParticleBlue, {{0, c.Blue}, {1, c.Blue}}, true);
        text +=
            OnceAnimation(c.A, 1.0,
                          red + green + blue + Through(ParticleAlpha, {{0, 1}, {0.5, 0.8}, {1, 0}}, true) +
                              Through(ParticleSize, {{0, 1}, {1, 0.3}}, true));
        text +=
            OnceAnimation(c.B, 1.0,
                          Through(ParticleRed, {{0, 0.5 + c.Red / 2}, {1, 0.5 + c.Red / 2}}, true) +
                              Through(ParticleGreen, {{0, 0.5 + c.Green / 2}, {1, 0.5 + c.Green / 2}}, true) +
                              Through(ParticleBlue, {{0, 0.5 + c.Blue / 2}, {1, 0.5 + c.Blue / 2}}, true) +
                              Through(ParticleAlpha, {{0, 0.8}, {1, 0}}, true) +
                              Through(ParticleSize, {{0, 1}, {1, 1.6}}, true));
    }
    return text;
}

// ---- Sounds ---------------------------------------------------------------------------------------------

double Noise(struct Random* random) {
    return random->Uniform(-1, 1);
}

struct Effect {
    const char* Stem;
    const char* Name;
    std::vector<float> (*Make)();
};

const Effect Sounds[] = {
    // A shimmer that rises for the spawn's first seconds.
    {"bonus_spawn", "BonusSpawnSound",
     [] {
         return Synthesise(2.2, [](double t) {
             double s = 0;
             for (int i = 0; i < 10; ++i) {
                 double at = 0.18 * i;
                 if (t > at) s += Bell(t - at, 880 * pow(2.0, i / 8.0), 0.25) * 0.22;
             }
             return s * std::min(1.0, t / 0.3);
         });
     }},
    {"attribute_spawn", "AttributeSpawnSound",
     [] {
         struct Random random(601);
         LowPass rumble(220, EffectRate);
         return Synthesise(2.0, [&](double t) {
             double swell = sin(M_PI * std::min(1.0, t / 2.0));
             return (rumble.Step(Noise(&random)) * 3.0 + sin(2 * M_PI * 98 * t) * 0.3) * swell;
         });
     }},
    {"bonus_arrival", "BonusArrivalSound",
     [] {
         return Synthesise(0.9, [](double t) {
             return Bell(t, 1568, 0.25) * 0.5 + (t > 0.08 ? Bell(t - 0.08, 2093, 0.3) * 0.45 : 0) +
                    (t > 0.16 ? Bell(t - 0.16, 2637, 0.35) * 0.35 : 0);
         });
     }},
    {"attribute_arrival", "AttributeArrivalSound",
     [] {
         struct Random random(602);
         LowPass thud(600, EffectRate);
         return Synthesise(0.6, [&](double t) {
             return Bell(t, 262, 0.12) * 0.5 + Bell(t, 370, 0.08) * 0.3 +
                    thud.Step(Noise(&random)) * Envelope(t, 0.003, 0.05) * 2.0;
         });
     }},
    {"wave", "WaveSound",
     [] {
         return Synthesise(1.6, [](double t) {
             double s = 0;
             const double notes[6] = {1319, 1568, 1760, 2093, 2349, 2637};
             for (int i = 0; i < 6; ++i)
                 if (t > 0.11 * i) s += Bell(t - 0.11 * i, notes[i], 0.3) * 0.2;
             return s;
         });
     }},
    {"move_hint", "MoveHintSound",
     [] {
         return Synthesise(0.5, [](double t) {
             return Bell(t, 1760, 0.09) * 0.5 + (t > 0.12 ? Bell(t - 0.12, 2349, 0.12) * 0.45 : 0);
         });
     }},
    {"bonus_flight", "BonusFlightSound",
     [] {
         struct Random random(603);
         LowPass air(2200, EffectRate);
         return Synthesise(1.7, [&](double t) {
             double swish = air.Step(Noise(&random)) * sin(M_PI * std::min(1.0, t / 1.4)) * 1.1;
             double click = t > 1.45 ? Bell(t - 1.45, 2637, 0.03) * 0.5 : 0;
             return swish + click;
         });
     }},
    {"heart_flight", "HeartFlightSound",
     [] {
         struct Random random(604);
         LowPass air(1800, EffectRate);
         return Synthesise(2.0, [&](double t) {
             double swish = air.Step(Noise(&random)) * sin(M_PI * std::min(1.0, t / 1.4)) * 1.0;
             double chord = 0;
             const double notes[3] = {523, 659, 784};
             for (double note : notes)
                 if (t > 1.45) chord += Bell(t - 1.45, note, 0.35) * 0.25;
             return swish + chord;
         });
     }},
    {"item_flight", "ItemFlightSound",
     [] {
         return Synthesise(2.4, [](double t) {
             double s = 0;
             for (int i = 0; i < 12; ++i) {
                 double at = 0.11 * i;
                 if (t > at) s += Bell(t - at, 660 * pow(2.0, i / 7.0), 0.2) * 0.16;
             }
             const double notes[4] = {523, 659, 784, 1047};
             for (double note : notes)
                 if (t > 1.45) s += Bell(t - 1.45, note, 0.45) * 0.2;
             return s;
         });
     }},
};

} // namespace

void AddSpawnFiles(std::vector<GeneratedFile>* files) {
    std::string text =
        "; The story board's spawns and collected stones, written by the content generator: do not edit.\n\n";
    text += PictureDefinitions(
        "spawns_lights", "Generated\\spawns_lights.png",
        Strip({"\"SpawnRingImage\"", "\"SpawnRaysImage\"", "\"SpawnGlintImage\"", "\"SparkleStarImage\""},
              62),
        true, true);
    files->push_back({"Generated/spawns_lights.png", [] { return PaintedPng(4 * Cell, Cell, PaintLights); }});
    std::vector<std::string> flying;
    for (const char* name : FlyingNames) flying.push_back(name);
    text +=
        PictureDefinitions("spawns_flying", "Generated\\spawns_flying.png", Strip(flying, 62), false, true);
    files->push_back(
        {"Generated/spawns_flying.png", [] { return PaintedPng(FlyingCount * Cell, Cell, PaintFlying); }});
    text += Markers() + CellAnimations() + Flights() + "\n; The spawns' and flights' sounds.\n";
    for (const Effect& effect : Sounds) text += AddEffectFile(files, effect.Stem, effect.Name, effect.Make);
    files->push_back({"Generated/data_spawns.inc", [text] { return text; }});
}
