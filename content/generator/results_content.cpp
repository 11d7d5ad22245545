// The story board's end as the player sees and hears it: the three banners over the board (level complete,
// time's up, game over) with their sounds, the cells' closing animations, the goal icons' flourish and
// completion with their chimes (Generated/data_level_end.inc), and the level-failed and results panels with
// their buttons, text lines, line animation and tick (Generated/menu_results.inc).
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// ---- Curves ---------------------------------------------------------------------------------------------

enum Channel { ScaleX = 0, ScaleY = 1, RotateZ = 5, OffsetX = 6, OffsetY = 7, Alpha = 29 };

// A key of a curve; hold keeps its value flat up to the next key.
struct Key {
    double Time, Value;
    bool Hold = false;
};

// Eased segments leave and reach their keys level, a third of the segment along.
std::string Keys(int channel, const std::vector<Key>& keys) {
    std::string text = "    <Value> Type = " + std::to_string(channel) + "\n";
    for (size_t i = 0; i < keys.size(); ++i) {
        const Key& key = keys[i];
        text += "        <Key> Interpolation = " + std::string(key.Hold ? "0" : "2") +
                " <Point> Time = " + Real(key.Time) + " Value = " + Real(key.Value) + " </Point>";
        if (i > 0 && !keys[i - 1].Hold)
            text += " <Tangent1> Time = " + Real(-(key.Time - keys[i - 1].Time) / 3) +
                    " Value = 0.0F </Tangent1>";
        if (i + 1 < keys.size() && !key.Hold)
            text +=
                " <Tangent2> Time = " + Real((keys[i + 1].Time - key.Time) / 3) + " Value = 0.0F </Tangent2>";
        text += " </Key>\n";
    }
    return text + "    </Value>\n";
}

std::string Scales(const std::vector<Key>& keys) {
    return Keys(ScaleX, keys) + Keys(ScaleY, keys);
}

// ---- Banners --------------------------------------------------------------------------------------------

constexpr int BannerW = 540, BannerH = 140;

struct Banner {
    const char* Stem;
    const char* Sprite;
    const char* Title;
    const char* Line;
    uint32_t TitleColour;
    int Stones[2]; // the board's stones either side of the title
};

const Banner Banners[] = {
    {"banner_level_complete",
     "LevelCompleteBanner",
     "Level complete!",
     "Every goal is met",
     Palette::Caption,
     {3, 6}},
    {"banner_time_up", "TimeUpBanner", "Time's up!", "The sand has run out", Palette::Refused, {5, 1}},
    {"banner_game_over", "GameOverBanner", "Game over", "The chapter begins again", Palette::Refused, {2, 4}},
};

void PaintBanner(cairo_t* cr, int w, int h, const Banner& banner) {
    PaintGlow(cr, w / 2.0, h / 2.0, w * 0.45, Hex(Palette::LanternGlow, 0.25));
    PaintPanel(cr, 14, 14, w - 28, h - 36, 22);
    PaintText(cr, banner.Title, "DejaVu Serif", true, 38, w / 2.0, 68, Hex(banner.TitleColour));
    PaintText(cr, banner.Line, "DejaVu Sans", false, 18, w / 2.0, 98, Hex(Palette::Text, 0.9));
    for (int side = 0; side < 2; ++side)
        PaintStone(cr, BoardStones[banner.Stones[side]], side ? w - 48.0 : 48.0, h * 0.42, 14);
}

std::string BannerAnimations() {
    std::string text = "\n; The banners stand until the level end hides them, 2.35 s on.\n";
    // Level complete: it swells in with a glint and breathes.
    text += OnceAnimation("LevelCompleteBannerShow", 2.35,
                          Scales({{0, 0.3}, {0.25, 1.12}, {0.4, 1}, {1.4, 1.04}, {2.35, 1}}) +
                              Keys(Alpha, {{0, 0}, {0.15, 1}, {2.05, 1}, {2.35, 0}}));
    // Time's up: it drops in from above and shakes like a struck bell.
    text += OnceAnimation("TimeUpBannerShow", 2.35,
                          Keys(OffsetY, {{0, -160}, {0.3, 0}, {0.4, -10}, {0.5, 0}}) +
                              Keys(RotateZ, {{0.3, 0}, {0.4, 0.05}, {0.5, -0.04}, {0.6, 0.02}, {0.7, 0}}) +
                              Keys(Alpha, {{0, 0}, {0.2, 1}, {2.05, 1}, {2.35, 0}}));
    // Game over: it sinks in slowly and grows heavy.
    text += OnceAnimation("GameOverBannerShow", 2.35,
                          Scales({{0, 1.4}, {0.7, 1}, {2.35, 0.96}}) +
                              Keys(Alpha, {{0, 0}, {0.7, 1}, {2.05, 1}, {2.35, 0}}));
    return text;
}

// ---- The board's closing, the goal icons --------------------------------------------------------------

// Every cell's layers end gone and stay so for longer than the banner stands, when the board is taken down:
// an animation that ended would bring the layer back at its base look.
std::string CellAnimations() {
    std::string text =
        "\n; A level's end on every cell: frames and tiles fade, the stones lift and shrink away.\n";
    text += OnceAnimation("CellFrameOut", 3.0,
                          Keys(Alpha, {{0, 1}, {0.3, 1}, {0.9, 0, true}, {3.0, 0}}) +
                              Scales({{0.3, 1}, {0.9, 0.9, true}, {3.0, 0.9}}));
    text += OnceAnimation("CellTileOut", 3.0,
                          Keys(Alpha, {{0, 1}, {0.2, 1}, {0.8, 0, true}, {3.0, 0}}) +
                              Scales({{0.2, 1}, {0.8, 0.8, true}, {3.0, 0.8}}));
    text += OnceAnimation("StoneEndOut", 3.0,
                          Scales({{0, 1}, {0.15, 1.18}, {0.55, 0, true}, {3.0, 0}}) +
                              Keys(RotateZ, {{0, 0}, {0.55, 1.2, true}, {3.0, 1.2}}) +
                              Keys(Alpha, {{0, 1}, {0.2, 1}, {0.55, 0, true}, {3.0, 0}}));
    text += OnceAnimation("CellAttributeOut", 3.0,
                          Keys(OffsetY, {{0, 0}, {0.5, 40, true}, {3.0, 40}}) +
                              Keys(Alpha, {{0, 1}, {0.5, 0, true}, {3.0, 0}}));
    return text;
}

std::string GoalIconAnimations() {
    std::string text =
        "\n; The goal icons: a flourish that ends gone as the icon is hidden, and the pop of a goal met.\n";
    text += OnceAnimation("GoalIconFlourishFront", 1.1,
                          Scales({{0, 1}, {0.35, 1.35}, {1.0, 0.3, true}, {1.1, 0.3}}) +
                              Keys(Alpha, {{0, 1}, {0.5, 1}, {1.0, 0, true}, {1.1, 0}}));
    text += OnceAnimation("GoalIconFlourishBack", 1.1,
                          Keys(RotateZ, {{0, 0}, {1.0, 3.1416, true}, {1.1, 3.1416}}) +
                              Scales({{0, 1}, {1.0, 1.6, true}, {1.1, 1.6}}) +
                              Keys(Alpha, {{0, 1}, {0.3, 1}, {1.0, 0, true}, {1.1, 0}}));
    text += OnceAnimation("GoalIconCompleteFront", 0.5,
                          Scales({{0, 0}, {0.3, 1.25}, {0.5, 1}}) + Keys(Alpha, {{0, 0}, {0.2, 1}}));
    text += OnceAnimation("GoalIconCompleteBack", 0.8,
                          Scales({{0, 2.2}, {0.8, 1}}) + Keys(RotateZ, {{0, -1.5}, {0.8, 0}}) +
                              Keys(Alpha, {{0, 0}, {0.25, 1}}));
    return text;
}

// ---- Sounds ---------------------------------------------------------------------------------------------

std::vector<float> LevelCompleteSound() {
    // A rising arpeggio on the celesta with a bright last chord: G, B, D, G, B, then D and G together.
    std::vector<EffectNote> notes;
    const int keys[5] = {79, 83, 86, 91, 95};
    for (int i = 0; i < 5; ++i) notes.push_back({0.09 * i, i == 4 ? 0.9 : 0.4, keys[i], 96});
    notes.push_back({0.45, 0.9, 86, 84});
    notes.push_back({0.45, 0.9, 91, 84});
    return PlayInstrument(CelestaProgram, notes, 1.6);
}

std::vector<float> TimeUpSound() {
    // A gong struck once, its pitch sagging, under a breath of falling sand.
    struct Random random(811);
    LowPass sand(1800, EffectRate);
    return Synthesise(1.4, [&](double t) {
        double f = 196 * (1 - 0.06 * std::min(1.0, t / 1.2));
        double gong = (sin(2 * M_PI * f * t) + 0.5 * sin(2 * M_PI * 2.76 * f * t) +
                       0.25 * sin(2 * M_PI * 5.4 * f * t)) *
                      Envelope(t, 0.004, 0.5);
        return gong * 0.6 + sand.Step(random.Uniform(-1, 1)) * Envelope(t, 0.05, 0.4) * 0.8;
    });
}

std::vector<float> GameOverSound() {
    // Three low notes falling, each longer than the last.
    const double notes[3] = {392, 330, 262}, at[3] = {0, 0.35, 0.75};
    LowPass soft(1400, EffectRate);
    return Synthesise(2.0, [&](double t) {
        double s = 0;
        for (int i = 0; i < 3; ++i)
            if (t > at[i]) {
                double u = t - at[i];
                s += (sin(2 * M_PI * notes[i] * u) + 0.3 * sin(4 * M_PI * notes[i] * u)) *
                     Envelope(u, 0.01, 0.25 + 0.15 * i) * 0.5;
            }
        return soft.Step(s);
    });
}

std::vector<float> FlourishSound() {
    // A soft shimmer: a quick run of high notes on the music box.
    std::vector<EffectNote> notes;
    const int keys[4] = {88, 91, 93, 96};
    for (int i = 0; i < 4; ++i) notes.push_back({0.05 * i, 0.25, keys[i], 90});
    return PlayInstrument(MusicBoxProgram, notes, 0.6);
}

std::vector<float> CompleteSound() {
    // A bright two-note chime on the glockenspiel: G, then the D above.
    return PlayInstrument(GlockenspielProgram, {{0, 0.4, 79, 100}, {0.1, 0.5, 86, 100}}, 0.7);
}

std::vector<float> TickSound() {
    // A short wooden tick: the sound font's woodblock.
    return PlayInstrument(WoodblockProgram, {{0, 0.05, 76, 90}}, 0.12);
}

// ---- Panels ---------------------------------------------------------------------------------------------

constexpr uint32_t ButtonSort = 0x00002000, PanelSort = 0x00080000, PanelLayerSort = 0x00001000;

struct ButtonLook {
    const char* Stem;
    const char* Caption;
    int Width, Height;
};
const ButtonLook ButtonLooksTable[] = {
    {"results_button_retry", "Retry", 150, 44},
    {"results_button_quit", "Quit", 150, 44},
    {"results_button_continue", "Continue", 190, 48},
};

std::string ButtonDefinition(const std::string& name, const std::string& look, float x, float y) {
    std::string text, base = CamelName(look);
    for (const char* state : {"Normal", "Over", "Pushed", "Inactive"})
        text += SpriteDefinition(Quote(name + state), 0, x, y, {{ButtonSort, Quote(base + state + "Image")}});
    return text + "<Button>\n    Name = " + name +
           "\n    Flags = 0\n    NormalID = " + Quote(name + "Normal") + " OverID = " + Quote(name + "Over") +
           "\n    PushedID = " + Quote(name + "Pushed") + " InactiveID = " + Quote(name + "Inactive") +
           "\n    ClickSoundID = TypingClick\n</Button>\n";
}

constexpr int FailedW = 500, FailedH = 290;
constexpr float FailedY = 384;

void PaintFailedPanel(cairo_t* cr, int w, int h) {
    PaintPanel(cr, 10, 8, w - 20, h - 24, 18);
    PaintText(cr, "Out of time", "DejaVu Serif", true, 30, w / 2.0, 56, Hex(Palette::Caption));
    PaintText(cr, "The sand ran out, and it cost you a life.", "DejaVu Sans", false, 18, w / 2.0, 110,
              Hex(Palette::Text));
    PaintText(cr, "Try the level again, or go back to the map?", "DejaVu Sans", false, 18, w / 2.0, 140,
              Hex(Palette::Text));
    // An hourglass run dry between two stones.
    double cx = w / 2.0, cy = 182;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 13, cy - 18);
    cairo_line_to(cr, cx + 13, cy - 18);
    cairo_line_to(cr, cx + 2, cy);
    cairo_line_to(cr, cx + 13, cy + 18);
    cairo_line_to(cr, cx - 13, cy + 18);
    cairo_line_to(cr, cx - 2, cy);
    cairo_close_path(cr);
    SetColour(cr, Hex(Palette::Gold, 0.9));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 10, cy + 16);
    cairo_line_to(cr, cx + 10, cy + 16);
    cairo_line_to(cr, cx, cy + 6);
    cairo_close_path(cr);
    SetColour(cr, Hex(Palette::Lantern));
    cairo_fill(cr);
    PaintStone(cr, BoardStones[5], cx - 70, cy, 12, 0.7);
    PaintStone(cr, BoardStones[1], cx + 70, cy, 12, 0.7);
}

// The results panel: the six lines from y -130 to 70 about its middle, a rule above the total, the caption
// below them and Continue at the foot.
constexpr int ResultsW = 600, ResultsH = 560;
constexpr float ResultsY = 384;
constexpr float LineY0 = -150, LineStep = 38, CaptionTop = 96;

void PaintResultsPanel(cairo_t* cr, int w, int h) {
    PaintPanel(cr, 10, 8, w - 20, h - 24, 18);
    PaintText(cr, "Level complete", "DejaVu Serif", true, 30, w / 2.0, 56, Hex(Palette::Caption));
    double middle = h / 2.0;
    // Soft bands behind alternate lines, so the eye follows a label to its value.
    for (int i = 0; i < 6; i += 2) {
        RoundedRectangle(cr, w / 2.0 - 270, middle + LineY0 + LineStep * i - 17, 540, 34, 8);
        SetColour(cr, Hex(Palette::CaveDeep, 0.35));
        cairo_fill(cr);
    }
    double rule = middle + LineY0 + LineStep * 4.5;
    cairo_new_path(cr);
    cairo_move_to(cr, w / 2.0 - 260, rule);
    cairo_line_to(cr, w / 2.0 + 260, rule);
    SetColour(cr, Hex(Palette::Gold, 0.7));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    for (int side = 0; side < 2; ++side)
        PaintStone(cr, BoardStones[side ? 3 : 6], side ? w - 62.0 : 62.0, 48, 13);
}

std::string PanelPictures(std::vector<GeneratedFile>* files) {
    std::string text;
    files->push_back({"Generated/results_failed_panel.png",
                      [] { return PaintedPng(FailedW, FailedH, PaintFailedPanel); }});
    text += PictureDefinitions(
        "results_failed_panel", "Generated\\results_failed_panel.png",
        {{"\"LevelFailedPanelImage\"", -FailedW / 2.0f, -FailedH / 2.0f, float(FailedW), float(FailedH)}});
    files->push_back(
        {"Generated/results_panel.png", [] { return PaintedPng(ResultsW, ResultsH, PaintResultsPanel); }});
    text += PictureDefinitions(
        "results_panel", "Generated\\results_panel.png",
        {{"\"ResultsPanelImage\"", -ResultsW / 2.0f, -ResultsH / 2.0f, float(ResultsW), float(ResultsH)}});
    for (const ButtonLook& look : ButtonLooksTable) {
        std::string caption = look.Caption;
        int w = look.Width, h = look.Height;
        files->push_back({"Generated/" + std::string(look.Stem) + ".png", [caption, w, h] {
                              return PaintedPng(w, 4 * h, [caption](cairo_t* cr, int pw, int ph) {
                                  PaintButtonLooks(cr, pw, ph, caption.c_str(), 12);
                              });
                          }});
        text += PictureDefinitions(look.Stem, "Generated\\" + std::string(look.Stem) + ".png",
                                   ButtonLooks(CamelName(look.Stem), float(w), float(h)));
    }
    return text;
}

std::string PanelDefinitions() {
    std::string text = "\n; The level-failed panel and its buttons.\n";
    text += SpriteDefinition("LevelFailedPanel", 0, 512, FailedY, {{PanelSort, "\"LevelFailedPanelImage\""}});
    text += ButtonDefinition("FailedRetryButton", "results_button_retry", 432, FailedY + 90);
    text += ButtonDefinition("FailedQuitButton", "results_button_quit", 592, FailedY + 90);

    text += "\n; The results panel: its six lines (layers 0-5), the caption (6) and its face (7).\n";
    const char* lines[6] = {"ResultsLine1", "ResultsLine2", "ResultsLine3",
                            "ResultsLine4", "ResultsLine5", "ResultsLine6"};
    std::vector<SpriteLayer> layers;
    for (int i = 0; i < 6; ++i) {
        text += std::string("<Image> Name = ") + lines[i] + " </Image>\n";
        // A line's box is 512 wide and centred on its layer; the label starts at its left edge.
        layers.push_back({PanelLayerSort, lines[i], 4, LineY0 + LineStep * i});
    }
    text += "<Image> Name = ResultsCaption </Image>\n";
    // The caption's box starts 258 above its layer.
    layers.push_back({PanelLayerSort, "ResultsCaption", 4, CaptionTop + 258});
    layers.push_back({PanelSort, "\"ResultsPanelImage\""});
    text += SpriteDefinition("ResultsPanel", 0, 512, ResultsY, layers);
    text += ButtonDefinition("ResultsContinueButton", "results_button_continue", 512, ResultsY + 220);
    // A line slides in from the left and brightens 5.1 s into the animation: the level end starts line k
    // 4.6 - 0.2k s in, so the lines arrive 0.2 s apart from half a second on, each with its tick.
    text += OnceAnimation("ResultsLineIn", 5.5,
                          Keys(Alpha, {{0, 0, true}, {4.95, 0}, {5.25, 1}}) +
                              Keys(OffsetX, {{0, -36, true}, {4.95, -36}, {5.3, 0}}));
    return text;
}

} // namespace

void AddResultsFiles(std::vector<GeneratedFile>* files) {
    std::string data =
        "; The story board's end: its banners, the cells' closing, the goal icons, written by the content "
        "generator: do not edit.\n";
    for (const Banner& banner : Banners) {
        std::string stem = banner.Stem, image = CamelName(stem) + "Image";
        files->push_back({"Generated/" + stem + ".png", [banner] {
                              return PaintedPng(BannerW, BannerH, [banner](cairo_t* cr, int w, int h) {
                                  PaintBanner(cr, w, h, banner);
                              });
                          }});
        data += "\n" + PictureDefinitions(
                           stem, "Generated\\" + stem + ".png",
                           {{Quote(image), -BannerW / 2.0f, -BannerH / 2.0f, float(BannerW), float(BannerH)}},
                           false, true);
        // Over the board's middle, in front of its cells; hidden until the level end shows it.
        data += SpriteDefinition(banner.Sprite, 0, 0, -14, {{1000, Quote(image)}}, "BoardRoot");
    }
    data += BannerAnimations() + CellAnimations() + GoalIconAnimations() + "\n; Their sounds.\n";
    data += AddEffectFile(files, "level_complete", "LevelCompleteSound", LevelCompleteSound);
    data += AddEffectFile(files, "level_time_up", "TimeUpSound", TimeUpSound);
    data += AddEffectFile(files, "level_game_over", "GameOverSound", GameOverSound);
    data += AddEffectFile(files, "goal_flourish", "GoalIconFlourishSound", FlourishSound);
    data += AddEffectFile(files, "goal_complete", "GoalIconCompleteSound", CompleteSound);
    files->push_back({"Generated/data_level_end.inc", [data] { return data; }});

    std::string menu =
        "; The level-failed and results panels, written by the content generator: do not edit.\n\n" +
        PanelPictures(files) + PanelDefinitions() + "\n; A results line arriving.\n" +
        AddEffectFile(files, "results_tick", "ResultsTick", TickSound);
    files->push_back({"Generated/menu_results.inc", [menu] { return menu; }});
}
