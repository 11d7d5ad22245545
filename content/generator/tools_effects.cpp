// The story board's tools as content (Generated/data_tools.inc): the aim's highlight pulse and hum, the
// bomb's, fire's and bolt's effect sprites with their sparks, the tools' sounds and the shuffle's flash.
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct Point {
    double Time, Value;
};

// A curve of straight keys; a word value (an Image's name) where given.
std::string Keys(int channel, const std::vector<Point>& points, const std::string& word = "") {
    std::string text = "    <Value> Type = " + std::to_string(channel) + "\n";
    for (const Point& p : points)
        text += "        <Key> Interpolation = " + std::string(word.empty() ? "1" : "0") +
                " <Point> Time = " + Real(p.Time) + " Value = " + (word.empty() ? Real(p.Value) : word) +
                " </Point> </Key>\n";
    return text + "    </Value>\n";
}

// A spark emitter of the game (paused with it) into its own Image; hidden and stopped until a tool starts it.
std::string ToolEmiter(const std::string& name, const std::string& body) {
    std::string text =
        EmiterDefinition(name, name + "Particles", "    MainAnimID = \"ToolBurstRate\"\n" + body);
    size_t flags = text.find("Flags = 0", text.find("<Emiter>"));
    return text.replace(flags, 9, "Flags = 16");
}

std::string Property(const char* tag, double main, double variation = 0) {
    return "    <" + std::string(tag) + "> Main = " + Real(main) +
           (variation != 0 ? " Variation = " + Real(variation) : std::string()) + " </" + tag + ">\n";
}

// A place spread evenly either side of its centre (a property's variation adds up to its amount on top).
std::string Around(const char* tag, double centre, double spread) {
    return Property(tag, centre - spread, 2 * spread);
}

std::string Colour(double r, double g, double b, double a) {
    return Property("Red", r) + Property("Green", g) + Property("Blue", b) + Property("Alpha", a);
}

std::string Emission(double angle, double range, double gravityY) {
    return "    EmitAngle = " + Real(angle) + " EmitRange = " + Real(range) +
           "\n    <Gravity> x = 0.0F y = " + Real(gravityY) + " z = 0.0F </Gravity>\n";
}

constexpr double TwoPi = 6.2832;
// Half a board of eight cells: the fire's and the bolt's sparks spread this far either side of the middle.
constexpr double HalfBoard = 200;

std::string Definitions() {
    std::string text = "; The story board's tools, written by the content generator: do not edit.\n\n";
    // The aim: a stone in the area swells a little and catches a warm light, once; the aim starts it again
    // for as long as the cell stays in the area.
    text += OnceAnimation(
        "ToolHighlight", 0.8,
        Keys(0, {{0, 1}, {0.4, 1.24}, {0.8, 1}}) + Keys(1, {{0, 1}, {0.4, 1.24}, {0.8, 1}}) +
            Keys(5, {{0, 0}, {0.2, 0.12}, {0.6, -0.12}, {0.8, 0}}) +
            Keys(30, {{0, 0}, {0.4, 0.55}, {0.8, 0}}) + Keys(31, {{0, 0}, {0.4, 0.42}, {0.8, 0}}) +
            Keys(32, {{0, 0}, {0.4, 0.18}, {0.8, 0}}));
    // A shuffled cell's overlay: the gold corners flash round the new stone as it lands.
    text += OnceAnimation("ShuffleOverlay", 0.45,
                          Keys(37, {{0, 0}}, "\"SelectionMarkerImage\"") + Keys(0, {{0, 0.7}, {0.45, 1.25}}) +
                              Keys(1, {{0, 0.7}, {0.45, 1.25}}) + Keys(29, {{0, 0}, {0.1, 1}, {0.45, 0}}));
    // Every tool's sparks come in one gust: a fifth of a second of spawning, then none.
    text += OnceAnimation("\"ToolBurstRate\"", 0.2, Keys(11, {{0, 1}, {0.2, 1}, {0.2001, 0}}));

    // The bomb: fiery sparks flying out over the 3 x 3 block, round a slower ball of flame.
    text +=
        ToolEmiter("BombBlast",
                   Around("PositionX", 0, 8) + Around("PositionY", 0, 8) + Emission(0, TwoPi, 120) +
                       Property("Number", 1400) + Property("Life", 0.6, 0.25) + Property("Size", 2.0, 0.8) +
                       Property("Velocity", 260, 120) + Property("Weight", 1) + Colour(1.0, 0.7, 0.25, 1.0));
    text +=
        ToolEmiter("BombSmoke",
                   Around("PositionX", 0, 24) + Around("PositionY", 0, 24) + Emission(0, TwoPi, -30) +
                       Property("Number", 700) + Property("Life", 0.55, 0.2) + Property("Size", 3.2, 2.0) +
                       Property("Velocity", 110, 60) + Property("Weight", 1) + Colour(1.0, 0.5, 0.12, 0.45));
    // The fire: flames licking up along the whole row, and embers rising off it.
    text += ToolEmiter(
        "FireFlames", Around("PositionX", 0, HalfBoard) + Around("PositionY", 6, 10) + Emission(0, 0.6, -60) +
                          Property("Number", 1400) + Property("Life", 0.7, 0.4) + Property("Size", 1.2, 1.1) +
                          Property("Velocity", 70, 50) + Property("Weight", 1) + Colour(1.0, 0.5, 0.1, 0.75));
    text +=
        ToolEmiter("FireEmbers",
                   Around("PositionX", 0, HalfBoard) + Around("PositionY", 0, 12) + Emission(0, 1.2, -20) +
                       Property("Number", 500) + Property("Life", 1.2, 0.3) + Property("Size", 0.8, 0.3) +
                       Property("Velocity", 110, 40) + Property("Weight", 1) + Colour(1.0, 0.85, 0.35, 1.0));
    // The bolt: white-blue flashes down the whole column, and sparks thrown off it to either side.
    text += ToolEmiter(
        "BoltFlash", Around("PositionX", 0, 5) + Around("PositionY", 0, HalfBoard) + Emission(0, TwoPi, 0) +
                         Property("Number", 1500) + Property("Life", 0.45, 0.2) + Property("Size", 1.6, 0.5) +
                         Property("Velocity", 20, 15) + Property("Weight", 1) + Colour(0.75, 0.88, 1.0, 1.0));
    text +=
        ToolEmiter("BoltSparks",
                   Around("PositionX", 0, 6) + Around("PositionY", 0, HalfBoard) + Emission(1.5708, 3.3, 90) +
                       Property("Number", 600) + Property("Life", 0.6, 0.2) + Property("Size", 0.9, 0.3) +
                       Property("Velocity", 150, 60) + Property("Weight", 1) + Colour(0.55, 0.75, 1.0, 1.0));
    // The effect sprites stand beside the cells, in front of them; game-owned, hidden until a tool shows
    // them.
    constexpr uint32_t GameOwned = 4;
    text += SpriteDefinition("BombEffect", GameOwned, 0, 0,
                             {{901, "\"BombSmokeParticles\""}, {900, "\"BombBlastParticles\""}}, "BoardRoot");
    text +=
        SpriteDefinition("FireEffect", GameOwned, 0, 0,
                         {{901, "\"FireEmbersParticles\""}, {900, "\"FireFlamesParticles\""}}, "BoardRoot");
    text +=
        SpriteDefinition("BoltEffect", GameOwned, 0, 0,
                         {{901, "\"BoltSparksParticles\""}, {900, "\"BoltFlashParticles\""}}, "BoardRoot");
    return text;
}

double Noise(struct Random* random) {
    return random->Uniform(-1, 1);
}

struct ToolSound {
    const char* Stem;
    const char* Name;
    std::vector<float> (*Make)();
};

const ToolSound ToolSounds[] = {
    // The aim: a soft low hum of two tones beating slowly, whole periods in its second so that it loops.
    {"tool_aim_loop", "ToolAimLoop",
     [] {
         return Synthesise(1.0, [](double t) {
             return (sin(2 * M_PI * 110 * t) * 0.6 + sin(2 * M_PI * 165 * t) * 0.25) *
                    (0.8 + 0.2 * sin(2 * M_PI * 2 * t));
         });
     }},
    // The bomb: a deep falling boom under a crackle of stone.
    {"tool_bomb", "BombSound",
     [] {
         struct Random random(401);
         LowPass rumble(380, EffectRate), crackle(3000, EffectRate);
         double phase = 0;
         return Synthesise(1.1, [&](double t) {
             double f = 38 + 90 * exp(-t * 6);
             phase += 2 * M_PI * f / EffectRate;
             double boom = sin(phase) * Envelope(t, 0.004, 0.35);
             double body = rumble.Step(Noise(&random)) * 3.0 * Envelope(t, 0.002, 0.3);
             double grit = crackle.Step(Noise(&random)) * Envelope(t, 0.001, 0.08) * 0.6;
             return boom + body + grit;
         });
     }},
    // The fire: a whoosh that rises into a roar and dies away.
    {"tool_fire", "FireSound",
     [] {
         struct Random random(402);
         LowPass low(900, EffectRate), high(2600, EffectRate);
         return Synthesise(1.2, [&](double t) {
             double swell = sin(M_PI * std::min(1.0, t / 1.2)) * (t < 0.25 ? t / 0.25 : 1.0);
             double roar = low.Step(Noise(&random)) * 2.2;
             double hiss = (high.Step(Noise(&random)) - roar * 0.2) * 0.5;
             return (roar + hiss) * swell;
         });
     }},
    // The bolt: a sharp crack and a rolling rumble.
    {"tool_bolt", "BoltSound",
     [] {
         struct Random random(403);
         LowPass rumble(200, EffectRate);
         return Synthesise(1.0, [&](double t) {
             // A few quiet milliseconds first: the encoder smears a crack from the very first sample.
             t = std::max(0.0, t - 0.015);
             double crack = Noise(&random) * Envelope(t, 0.004, 0.05);
             double roll = rumble.Step(Noise(&random)) * 4.0 * Envelope(t, 0.02, 0.35) *
                           (0.7 + 0.3 * sin(2 * M_PI * 7 * t));
             return crack + roll;
         });
     }},
    // The colour tool: a quick rising chime of four notes.
    {"tool_colour", "ColourToolSound",
     [] {
         return Synthesise(0.8, [](double t) {
             const double notes[4] = {1046.5, 1318.5, 1568, 2093};
             double s = 0;
             for (int i = 0; i < 4; ++i)
                 if (t > 0.07 * i) s += Bell(t - 0.07 * i, notes[i], 0.22) * 0.35;
             return s;
         });
     }},
    // The swap tool: a swish of air with a glassy rising ring.
    {"tool_swap", "SwapToolSound",
     [] {
         struct Random random(404);
         LowPass air(2500, EffectRate);
         double phase = 0;
         return Synthesise(0.55, [&](double t) {
             phase += 2 * M_PI * (900 + 900 * t / 0.55) / EffectRate;
             double swish = air.Step(Noise(&random)) * sin(M_PI * std::min(1.0, t / 0.45)) * 0.8;
             return swish + sin(phase) * Envelope(t, 0.02, 0.25) * 0.3;
         });
     }},
    // The shuffle: a rattle of stones turning over, thinning out as they land.
    {"tool_shuffle", "ShuffleSound",
     [] {
         struct Random random(405);
         std::vector<double> at;
         for (int i = 0; i < 26; ++i) at.push_back(random.Uniform(0, 1.2) * random.Uniform(0.3, 1.0));
         std::sort(at.begin(), at.end());
         return Synthesise(1.5, [&](double t) {
             double s = 0;
             for (size_t i = 0; i < at.size(); ++i)
                 if (t > at[i] && t < at[i] + 0.08)
                     s += Bell(t - at[i], 1800 + 137.0 * double(i % 7), 0.018) * 0.35;
             return s;
         });
     }},
};

} // namespace

void AddToolFiles(std::vector<GeneratedFile>* files) {
    std::string text = Definitions() + "\n; The tools' sounds.\n";
    for (const ToolSound& sound : ToolSounds)
        text += AddEffectFile(files, sound.Stem, sound.Name, sound.Make);
    files->push_back({"Generated/data_tools.inc", [text] { return text; }});
}
