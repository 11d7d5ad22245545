// The story board's HUD: the top plate with the level number and the score, the left column with the time bar
// in its glass tube on a stone foot, the right column with the shelf of seven jars (their fills, surfaces,
// bubbles and goal badges), the bottom tray with the seven tool buttons and their counts, the HUD's lanterns,
// the ready banner, and the animations and sounds that run them. Everything hangs under the game root, placed
// where the tips' arrows point. Writes Generated/data_hud.inc, which data.inc includes.
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/looks.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"
#include "gameplay/catalog/hud_layout.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- Where things stand, in the game root's coordinates -------------------------------------------------

constexpr float TopX = 0, TopY = -352, TopW = 400, TopH = 60;
constexpr float LeftX = -445, LeftY = -20, LeftW = 84, LeftH = 540;
// The left column's plate runs on past the screen's bottom, a niche for the time tube's foot and for the
// classic gauge at its bottom.
constexpr float LeftPlateH = LeftH + 150;
constexpr float RightX = HudRightColumnX, RightY = 5, RightW = 124, RightH = 620;
constexpr float TrayX = 30, TrayY = 300, TrayW = 700, TrayH = 100;
// The tray's panel stands a little above its picture's middle, over its shadow.
constexpr float TrayMiddle = -4;
// The time bar runs from 250 above the game root's middle to 200 below it; its fill slides down by its height
// as the time runs out, behind the stone foot that reaches the screen's bottom.
constexpr float BarTop = -250, BarBottom = 200, BarHeight = BarBottom - BarTop, BarW = 26;
constexpr float TubeW = 44, FootW = 64, FootH = 190;
// The jars, in the order of the colours' arrays below; their sizes and places are the layout's.
constexpr float JarInnerW = 36, GlassW = 60;
const int JarEmptyTexels[7] = {953, 953, 956, 956, 956, 956, 959};
const float JarLives[7] = {1.9f, 1.9333f, 2.1333f, 2.1f, 2.1f, 2.1333f, 2.333f};
const char* const JarNames[7] = {"Green", "Magenta", "Cyan", "Red", "Gray", "Yellow", "Blue"};
// The tool buttons in this order left to right, each where the layout puts it.
struct ToolButton {
    const char* Name; // the tool's part of the ids: ToolHammerButton, ToolSlotHammer, ToolCountHammer
    const char* Coin; // the bonus stone's picture it shows
    float X;
};
const ToolButton ToolButtons[7] = {
    {"Hammer", "BonusHammer", ToolButtonX[ToolHammer]}, {"Swap", "BonusSwap", ToolButtonX[ToolSwap]},
    {"Bomb", "BonusBomb", ToolButtonX[ToolBomb]},       {"Fire", "BonusFire", ToolButtonX[ToolFire]},
    {"Bolt", "BonusBolt", ToolButtonX[ToolBolt]},       {"Shuffle", "BonusShuffle", ToolButtonX[ToolShuffle]},
    {"Colour", "BonusColour", ToolButtonX[ToolColour]},
};
constexpr float ToolW = 80, ToolH = 66;
constexpr float BannerW = 360, BannerH = 110;

// The height of a jar's glass picture: its fill's place, the neck and the ledge.
int GlassHeight(int i) {
    return int(std::ceil(1.25 * JarHeights[i])) + 22;
}

std::string LowerName(std::string name) {
    for (char& c : name) c = char(tolower(c));
    return name;
}

// ---- Painting -------------------------------------------------------------------------------------------

void FillPath(cairo_t* cr, Colour c) {
    SetColour(cr, c);
    cairo_fill(cr);
}

void LinearFill(cairo_t* cr, double x0, double y0, double x1, double y1, Colour a, Colour b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, a.R, a.G, a.B, a.A);
    cairo_pattern_add_color_stop_rgba(p, 1, b.R, b.G, b.B, b.A);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A plate of the HUD: the game's panel with a little margin for its shadow.
void PaintPlate(cairo_t* cr, int w, int h) {
    PaintPanel(cr, 6, 4, w - 12, h - 16, 14);
}

// The top plate, split in two: the level number on the left, the score on the right.
void PaintTopPlate(cairo_t* cr, int w, int h) {
    PaintPlate(cr, w, h);
    cairo_rectangle(cr, w * 0.42, 12, 1.5, h - 30);
    FillPath(cr, Hex(Palette::Gold, 0.6));
    // A small cut stone before the score.
    PaintStone(cr, BoardStones[5], w * 0.42 + 24, h / 2.0 - 4, 9);
}

// The left column: the time bar's niche (the story board's tube stands in it with its dark back).
void PaintLeftColumn(cairo_t* cr, int w, int h) {
    PaintPlate(cr, w, h);
}

// The dark back of the time bar's tube.
void PaintTubeBack(cairo_t* cr, int w, int h) {
    RoundedRectangle(cr, 0, 0, w, h, 10);
    LinearFill(cr, 0, 0, w, 0, Hex(0x07081A), Hex(0x181A3A));
}

// The right column: the jars' niche.
void PaintRightColumn(cairo_t* cr, int w, int h) {
    PaintPlate(cr, w, h);
}

// The bottom tray (the story board's tool slots stand on it).
void PaintTray(cairo_t* cr, int w, int h) {
    PaintPlate(cr, w, h);
}

// The recess a tool button sits in.
void PaintToolRecess(cairo_t* cr, int w, int h) {
    RoundedRectangle(cr, 0, 0, w, h, 14);
    FillPath(cr, Hex(0x0A0B20, 0.7));
}

// The time bar's liquid: warm amber light, brighter down its middle.
void PaintTimeFill(cairo_t* cr, int w, int h) {
    RoundedRectangle(cr, 1, 1, w - 2, h - 2, (w - 2) / 2.0);
    LinearFill(cr, 0, 0, w, 0, Hex(0xC06A10), Hex(0xFFB040));
    cairo_rectangle(cr, w * 0.3, 6, w * 0.18, h - 12);
    FillPath(cr, Hex(Palette::LanternGlow, 0.55));
    cairo_rectangle(cr, w * 0.72, 6, w * 0.08, h - 12);
    FillPath(cr, Hex(0x803008, 0.5));
}

// The glass tube over the bar: a gold rim, clear glass with a sheen, caps at both ends.
void PaintTube(cairo_t* cr, int w, int h) {
    double x = (w - (BarW + 8)) / 2.0;
    RoundedRectangle(cr, x, 10, BarW + 8, h - 20, (BarW + 8) / 2.0);
    cairo_set_line_width(cr, 3);
    SetColour(cr, Hex(Palette::Gold));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Hex(Palette::GoldHighlight, 0.7));
    cairo_stroke(cr);
    cairo_rectangle(cr, x + 6, 24, 4, h - 48);
    FillPath(cr, Hex(0xFFFFFF, 0.28));
    for (double y : {4.0, double(h - 16)}) {
        RoundedRectangle(cr, 2, y, w - 4, 12, 5);
        LinearFill(cr, 0, y, 0, y + 12, Hex(Palette::GoldHighlight), Hex(0xA07020));
    }
}

// The stone foot the tube stands on: it hides the bar's fill as it sinks.
void PaintFoot(cairo_t* cr, int w, int h) {
    cairo_new_path(cr);
    cairo_move_to(cr, 8, 10);
    cairo_line_to(cr, w - 8, 10);
    cairo_line_to(cr, w - 2, h);
    cairo_line_to(cr, 2, h);
    cairo_close_path(cr);
    LinearFill(cr, 0, 0, w, 0, Hex(0x2A2C48), Hex(0x12142A));
    RoundedRectangle(cr, 0, 0, w, 18, 6);
    LinearFill(cr, 0, 0, 0, 18, Hex(Palette::GoldHighlight), Hex(0x8A6020));
    for (int i = 1; i < 4; ++i) {
        cairo_rectangle(cr, 6, 18 + i * 42, w - 12, 2);
        FillPath(cr, Hex(0x050614, 0.6));
    }
}

// The jars' liquids, one column each, in the rows the HUD's texture coordinates name (1024 texels tall).
void PaintJarFills(cairo_t* cr, int, int) {
    for (int i = 0; i < 7; ++i) {
        Colour c = Hex(BoardStones[JarStone[i]].Colour);
        double x = 36 * i + 2, bottom = JarEmptyTexels[i], top = bottom - JarHeights[i];
        cairo_rectangle(cr, x, top - 6, 32, JarHeights[i] + 12);
        LinearFill(cr, x, 0, x + 32, 0, Mix(c, Hex(0xFFFFFF), 0.25), Mix(c, Hex(0x000000), 0.35));
        cairo_rectangle(cr, x + 7, top - 6, 4, JarHeights[i] + 12);
        FillPath(cr, Hex(0xFFFFFF, 0.3));
    }
}

// A jar's glass: a round-shouldered body whose inside is the fill's place, a neck and a gold lid. The glass
// is tinted with its colour and carries its stone on the front, so the board's goals read before the first
// stone lands.
void PaintGlass(cairo_t* cr, int w, int h, int jar) {
    const int jarHeight = JarHeights[jar];
    const StoneLook& stone = BoardStones[JarStone[jar]];
    const Colour tint = Hex(stone.Colour);
    double inner = 1.25 * jarHeight, bodyTop = h - inner - 10, cx = w / 2.0;
    RoundedRectangle(cr, cx - JarInnerW / 2 - 5, bodyTop - 2, JarInnerW + 10, inner + 9, 12);
    SetColour(cr, Colour{tint.R, tint.G, tint.B, 0.16});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.5);
    SetColour(cr, Mix(tint, Hex(0xFFFFFF), 0.55));
    cairo_stroke(cr);
    cairo_rectangle(cr, cx - JarInnerW / 2 + 2, bodyTop + 8, 3, inner - 14);
    FillPath(cr, Hex(0xFFFFFF, 0.45));
    RoundedRectangle(cr, cx - 12, bodyTop - 12, 24, 10, 3);
    LinearFill(cr, 0, bodyTop - 12, 0, bodyTop - 2, Hex(Palette::GoldHighlight), Hex(0x9A6A20));
    // The emblem: the colour's stone on a dark disc low on the glass, where the fill reaches it last.
    double ey = h - 10 - inner * 0.34;
    cairo_arc(cr, cx, ey, 12.5, 0, 2 * M_PI);
    FillPath(cr, Hex(0x0A0B20, 0.55));
    cairo_arc(cr, cx, ey, 12.5, 0, 2 * M_PI);
    cairo_set_line_width(cr, 1.2);
    SetColour(cr, Mix(tint, Hex(0xFFFFFF), 0.4));
    cairo_stroke(cr);
    PaintStone(cr, stone, cx, ey, 10);
}

// The shelf: a gold-edged ledge under every jar.
void PaintShelf(cairo_t* cr, int w, int h) {
    for (int i = 0; i < 7; ++i) {
        double y = JarY(i) + (0.625 * JarHeights[i] + 7) * JarScale + h / 2.0;
        RoundedRectangle(cr, 8, y, w - 16, 7, 3);
        LinearFill(cr, 0, y, 0, y + 7, Hex(Palette::GoldHighlight), Hex(0x7A5018));
    }
}

void PaintSurface(cairo_t* cr, int w, int h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, w / 2.0 - 1, h / 2.0 - 1);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    FillPath(cr, Hex(0xFFFFFF, 0.45));
}

void PaintGlint(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFFFFF, 0.9));
}

// The goal badge's pieces: a gold disc, a ray, a check mark, a spark.
void PaintBadgeDisc(cairo_t* cr, int w, int h) {
    cairo_arc(cr, w / 2.0, h / 2.0 + 1.5, w / 2.0 - 2, 0, 2 * M_PI);
    FillPath(cr, Hex(0x000000, 0.4));
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.4, h * 0.35, 1, w / 2.0, h / 2.0, w / 2.0);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.95, 0.7);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.75, 0.5, 0.12);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, Hex(0x6A4010));
    cairo_stroke(cr);
}

void PaintBadgeCheck(cairo_t* cr, int w, int) {
    PaintTick(cr, 0, 0, w, Hex(0x1F6A30), Hex(Palette::Success));
}

void PaintRay(cairo_t* cr, int w, int h) {
    cairo_move_to(cr, w / 2.0, 0);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    LinearFill(cr, 0, 0, 0, h, Hex(Palette::LanternGlow, 0), Hex(Palette::Lantern, 0.7));
}

// A tool button's four looks, one above the other: Normal, Over, Pushed, Inactive.
void PaintToolFaces(cairo_t* cr, int w, int h) {
    double cell = h / 4.0;
    const Colour faces[4] = {Hex(0x35295A), Hex(0x4A3A78), Hex(0x1E1838), Hex(0x3A3A44, 0.5)};
    const Colour rims[4] = {Hex(Palette::Gold), Hex(Palette::GoldHighlight), Hex(0xA07A30),
                            Hex(0x8A8A90, 0.5)};
    for (int look = 0; look < 4; ++look) {
        double y = cell * look + 3;
        if (look == 1) PaintGlow(cr, w / 2.0, y + cell / 2 - 3, w / 2.0, Hex(Palette::LanternGlow, 0.45));
        RoundedRectangle(cr, 4, y + 2, w - 8, cell - 10, 13);
        LinearFill(cr, 0, y, 0, y + cell, Mix(faces[look], Hex(0xFFFFFF), 0.12), faces[look]);
        RoundedRectangle(cr, 4, y + 2, w - 8, cell - 10, 13);
        cairo_set_line_width(cr, 2);
        SetColour(cr, rims[look]);
        cairo_stroke(cr);
    }
}

// The badge the tool count stands on.
void PaintCountBadge(cairo_t* cr, int w, int h) {
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
    SetColour(cr, Hex(0x0E1030, 0.92));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, Hex(Palette::Gold));
    cairo_stroke(cr);
}

void PaintLantern(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(Palette::LanternGlow, 0.8));
    cairo_arc(cr, w / 2.0, h / 2.0, 3, 0, 2 * M_PI);
    FillPath(cr, Hex(0xFFFFFF, 0.9));
}

void PaintReadyBanner(cairo_t* cr, int w, int h) {
    PaintPanel(cr, 8, 8, w - 16, h - 28, 18);
    PaintText(cr, "Get ready!", "DejaVu Serif", true, 40, w / 2.0, h / 2.0 + 4, Hex(Palette::Caption));
}

// ---- Definitions ----------------------------------------------------------------------------------------

std::string Key(double time, double value, int interpolation = 1) {
    return "        <Key> Interpolation = " + std::to_string(interpolation) +
           " <Point> Time = " + Real(time) + " Value = " + Real(value) + " </Point> </Key>\n";
}

std::string Curve(int channel, const std::vector<std::pair<double, double>>& keys) {
    std::string text = "    <Value> Type = " + std::to_string(channel) + "\n";
    for (const auto& [t, v] : keys) text += Key(t, v);
    return text + "    </Value>\n";
}

// A layer written out with its rotation and colour, which SpriteDefinition's layers do not carry.
std::string LayerText(uint32_t sort, const std::string& image, float x, float y, float rotate = 0,
                      float alpha = 1, float scale = 1) {
    std::string text = "    <Layer> Sort = " + Hex32(sort) + " ImageID = " + image +
                       " <Transformation> OffsetX = " + Real(x) + " OffsetY = " + Real(y);
    if (rotate != 0) text += " RotateZ = " + Real(rotate);
    if (scale != 1) text += " ScaleX = " + Real(scale) + " ScaleY = " + Real(scale);
    text += " </Transformation>";
    if (alpha != 1) text += " <Diffuse> r = 1.0F g = 1.0F b = 1.0F a = " + Real(alpha) + " </Diffuse>";
    return text + " </Layer>\n";
}

std::string SpriteText(const std::string& name, uint32_t flags, float x, float y, const std::string& parent,
                       const std::string& layers, float scale = 1) {
    std::string transformation = "OffsetX = " + Real(x) + " OffsetY = " + Real(y);
    if (scale != 1) transformation += " ScaleX = " + Real(scale) + " ScaleY = " + Real(scale);
    return "<Sprite>\n    Name = " + name + "\n    Flags = " + std::to_string(flags) +
           "\n    ParentID = " + parent + "\n    <Transformation> " + transformation +
           " </Transformation>\n" + layers + "</Sprite>\n";
}

// One picture file and its Images, with its painter, as the HUD writes them.
struct Piece {
    std::string Stem;
    int W, H;
    std::function<void(cairo_t*, int, int)> Paint;
    std::vector<PicturePart> Parts;
    bool Glow = false;
};

std::vector<Piece> Pieces() {
    std::vector<Piece> pieces = {
        {"hud_top_plate",
         int(TopW),
         int(TopH),
         PaintTopPlate,
         {{"\"HudTopPlateImage\"", -TopW / 2, -TopH / 2, TopW, TopH}}},
        {"hud_left_column",
         int(LeftW),
         int(LeftPlateH),
         PaintLeftColumn,
         {{"\"HudLeftColumnImage\"", -LeftW / 2, -LeftH / 2, LeftW, LeftPlateH}}},
        {"hud_right_column",
         int(RightW),
         int(RightH),
         PaintRightColumn,
         {{"\"HudRightColumnImage\"", -RightW / 2, -RightH / 2, RightW, RightH}}},
        {"hud_tray",
         int(TrayW),
         int(TrayH),
         PaintTray,
         {{"\"HudTrayImage\"", -TrayW / 2, -TrayH / 2, TrayW, TrayH}}},
        {"hud_time_fill",
         int(BarW),
         int(BarHeight),
         PaintTimeFill,
         {{"\"TimeBarFillImage\"", -BarW / 2, -BarHeight / 2, BarW, BarHeight}}},
        {"hud_tube",
         int(TubeW),
         int(BarHeight + 24),
         PaintTube,
         {{"\"TimeBarTubeImage\"", -TubeW / 2, -(BarHeight + 24) / 2, TubeW, BarHeight + 24}}},
        {"hud_tube_back",
         int(BarW + 6),
         int(BarHeight + 52),
         PaintTubeBack,
         {{"\"TimeBarTubeBackImage\"", -(BarW + 6) / 2, -(BarHeight + 12) / 2 - 6, BarW + 6,
           BarHeight + 52}}},
        {"hud_tool_recess",
         int(ToolW + 6),
         int(ToolH + 6),
         PaintToolRecess,
         {{"\"ToolRecessImage\"", -(ToolW + 6) / 2, -(ToolH + 6) / 2, ToolW + 6, ToolH + 6}}},
        {"hud_foot",
         int(FootW),
         int(FootH),
         PaintFoot,
         {{"\"TimeBarFootImage\"", -FootW / 2, 0, FootW, FootH}}},
        {"hud_shelf",
         int(RightW - 20),
         int(RightH - 10),
         PaintShelf,
         {{"\"JarShelfImage\"", -(RightW - 20) / 2, -(RightH - 10) / 2, RightW - 20, RightH - 10}}},
        {"hud_jar_surface",
         40,
         10,
         PaintSurface,
         {{"\"JarSurfaceImage\"", -JarInnerW / 2, -4, JarInnerW, 8}}},
        {"hud_jar_glint", 16, 16, PaintGlint, {{"\"JarGlintImage\"", -6, -6, 12, 12}}, true},
        {"hud_badge_disc", 36, 36, PaintBadgeDisc, {{"\"GoalBadgeDiscImage\"", -15, -15, 30, 30}}},
        {"hud_badge_check", 32, 32, PaintBadgeCheck, {{"\"GoalBadgeCheckImage\"", -12, -12, 24, 24}}},
        {"hud_badge_ray", 8, 16, PaintRay, {{"\"GoalBadgeRayImage\"", -3, -26, 6, 12}}, true},
        {"hud_badge_spark", 16, 16, PaintGlint, {{"\"GoalBadgeSparkImage\"", -5, -5, 10, 10}}, true},
        {"hud_tool_faces",
         int(ToolW),
         int(4 * ToolH),
         PaintToolFaces,
         {{"\"ToolFaceNormalImage\"", -ToolW / 2, -ToolH / 2, ToolW, ToolH, 0, 0, 1, 0.25f},
          {"\"ToolFaceOverImage\"", -ToolW / 2, -ToolH / 2, ToolW, ToolH, 0, 0.25f, 1, 0.5f},
          {"\"ToolFacePushedImage\"", -ToolW / 2, -ToolH / 2, ToolW, ToolH, 0, 0.5f, 1, 0.75f},
          {"\"ToolFaceInactiveImage\"", -ToolW / 2, -ToolH / 2, ToolW, ToolH, 0, 0.75f, 1, 1}}},
        {"hud_count_badge", 28, 28, PaintCountBadge, {{"\"ToolCountBadgeImage\"", -13, -13, 26, 26}}},
        {"hud_lantern", 48, 48, PaintLantern, {{"\"HudLanternImage\"", -20, -20, 40, 40}}, true},
        {"hud_ready",
         int(BannerW),
         int(BannerH),
         PaintReadyBanner,
         {{"\"ReadyBannerImage\"", -BannerW / 2, -BannerH / 2, BannerW, BannerH}}},
    };
    // The seven fills in one texture 1024 texels tall, so that the HUD's texture coordinates (the empty top
    // at 953/1024 to 959/1024) name their rows; the jars' glass in three heights.
    Piece fills{"hud_jar_fills", 256, 1024, PaintJarFills, {}};
    for (int i = 0; i < 7; ++i) {
        float h = float(JarHeights[i]), bottom = JarEmptyTexels[i] / 1024.0f;
        fills.Parts.push_back({"JarFill" + std::string(JarNames[i]), -JarInnerW / 2, -0.625f * h, JarInnerW,
                               1.25f * h, (36 * i + 4) / 256.0f, bottom - h / 1024, (36 * i + 30) / 256.0f,
                               bottom});
    }
    pieces.push_back(fills);
    for (int i = 0; i < 7; ++i) {
        int h = JarHeights[i], ph = GlassHeight(i);
        std::string n = JarNames[i];
        pieces.push_back(
            {"hud_glass_" + LowerName(n),
             int(GlassW),
             ph,
             [i](cairo_t* cr, int w, int hh) { PaintGlass(cr, w, hh, i); },
             {{"\"JarGlass" + n + "Image\"", -GlassW / 2, 0.625f * h + 10 - ph, GlassW, float(ph)}}});
    }
    return pieces;
}

std::string EmiterText(const std::string& name, const std::string& destination, uint32_t flags,
                       const std::string& body) {
    return "<Image>\n    Name = " + Quote(destination) +
           "\n    MaterialID = \"SparkPictureMaterial\"\n</Image>\n" + "<Emiter>\n    Name = " + name +
           "\n    Flags = " + std::to_string(flags) +
           "\n    SourceImageID = \"CursorTrailSparkImage\"\n    DestinationImageID = " + Quote(destination) +
           "\n    OverLifeAnimID = \"CursorTrailOverLife\"\n" + body + "</Emiter>\n";
}

std::string Sprites() {
    std::string text = "\n; The HUD's plates, each a parent of what stands on it.\n";
    text += SpriteText("HudPieceOne", 0, TopX, TopY, "GameRoot",
                       LayerText(0x00090000, "\"HudTopPlateImage\"", 0, 0) +
                           LayerText(0x00088000, "LevelNumberText", -112, 4) +
                           LayerText(0x00088001, "ScoreText", 80, -3));
    text += SpriteText("HudPieceThree", 0, LeftX, LeftY, "GameRoot",
                       LayerText(0x00090000, "\"HudLeftColumnImage\"", 0, 0));
    text += SpriteText("HudPieceFour", 0, RightX, RightY, "GameRoot",
                       LayerText(0x00090000, "\"HudRightColumnImage\"", 0, 0));
    text += SpriteText("HudPieceTwo", 0, TrayX, TrayY, "GameRoot",
                       LayerText(0x00090000, "\"HudTrayImage\"", 0, 0));
    // The time bar: the tube and foot in front, the fill behind them, hung from the left column.
    float barMiddle = (BarTop + BarBottom) / 2;
    text += SpriteText("StoryTimeBarFrame", 0, 0, barMiddle - LeftY, "HudPieceThree",
                       LayerText(0x00081000, "\"TimeBarTubeBackImage\"", 0, 0) +
                           LayerText(0x00078000, "\"TimeBarTubeImage\"", 0, 0) +
                           LayerText(0x00077000, "\"TimeBarFootImage\"", 0, BarHeight / 2 - 4));
    // Its base look is the empty bar: the run lifts it to full at its start.
    text += SpriteText("TimeBar", 2, 0, BarHeight, "StoryTimeBarFrame",
                       LayerText(0x00080000, "\"TimeBarFillImage\"", 0, 0));
    // The jars on their shelf, each with its goal badge in front.
    std::string shelf = LayerText(0x00088000, "\"JarShelfImage\"", 0, 0);
    text += SpriteText("StoryJarShelf", 0, 0, -RightY, "HudPieceFour", shelf);
    for (int i = 0; i < 7; ++i) {
        std::string n = JarNames[i];
        text += SpriteText("Jar" + n, 2, 0, JarY(i), "StoryJarShelf",
                           LayerText(0x0007A000, "\"JarSurfaceImage\"", 0, 0.625f * JarHeights[i]) +
                               LayerText(0x00079000, "\"JarGlintImage\"", 9, 0.625f * JarHeights[i]) +
                               LayerText(0x00080000, "JarFill" + n, 0, 0) +
                               LayerText(0x0007C000, Quote("JarBubbles" + n + "Particles"), 0, 0) +
                               LayerText(0x00078000, "\"JarGlass" + n + "Image\"", 0, 0),
                           JarScale);
        std::string badge = LayerText(0x00070000, "\"GoalBadgeDiscImage\"", 0, 0);
        for (int r = 1; r <= 11; ++r)
            badge += LayerText(0x00070010 + r, "\"GoalBadgeRayImage\"", 0, 0, float(2 * M_PI * r / 11), 0.8f);
        badge += LayerText(0x0006FFF0, "\"GoalBadgeCheckImage\"", 0, 0);
        for (int s = 13; s <= 23; ++s) {
            double a = 2 * M_PI * (s - 13) / 11 + 0.3;
            badge += LayerText(0x0006FFE0 - s, "\"GoalBadgeSparkImage\"", float(22 * cos(a)),
                               float(22 * sin(a)), 0, 0);
        }
        // The badge sits on the jar's shoulder, so the jar stays readable under it.
        text += SpriteText("GoalIcon" + n, 0, 20, JarY(i) - 0.625f * JarHeights[i] * JarScale + 4,
                           "StoryJarShelf", badge, 0.8f);
        float y = 0.625f * JarHeights[i];
        // Still and hidden until the HUD comes up, which runs and shows them.
        text +=
            EmiterText("JarBubbles" + n, "JarBubbles" + n + "Particles", 0,
                       "    <PositionX> Main = 0.0F Variation = 12.0F </PositionX>\n"
                       "    <PositionY> Main = " +
                           Real(y - 4) +
                           " </PositionY>\n"
                           "    EmitAngle = -1.5708F EmitRange = 0.25F\n"
                           "    <Number> Main = 5.0F </Number> <Life> Main = 0.0F Variation = 0.1F </Life>\n"
                           "    <Size> Main = 0.3F Variation = 0.1F </Size> <Velocity> Main = " +
                           Real(1.25 * JarHeights[i] / JarLives[i] * 0.95) +
                           " Variation = 2.0F </Velocity>\n"
                           "    <Weight> Main = 1.0F </Weight> <Red> Main = 1.0F </Red> <Green> Main = 1.0F "
                           "</Green>\n"
                           "    <Blue> Main = 1.0F </Blue> <Alpha> Main = 0.7F </Alpha>\n");
    }
    // The tool slots: each tool's count over its badge at the button's lower right corner.
    for (const ToolButton& tool : ToolButtons) {
        std::string n = tool.Name;
        float x = tool.X - TrayX;
        text += SpriteText("ToolSlot" + n, 0, x, TrayMiddle, "HudPieceTwo",
                           LayerText(0x00061000, "\"ToolRecessImage\"", 0, 0) +
                               LayerText(0x00058000, "\"ToolCountBadgeImage\"", 28, 20) +
                               LayerText(0x00057000, "ToolCount" + n, 28, 20));
        text += "<Image> Name = ToolCount" + n + " </Image>\n";
    }
    text += "\n; The tool buttons: the slot face and the bonus stone's picture of the tool.\n";
    const char* looks[4] = {"Normal", "Over", "Pushed", "Inactive"};
    for (const ToolButton& tool : ToolButtons) {
        std::string n = tool.Name, base = "Tool" + n + "Button";
        for (int look = 0; look < 4; ++look) {
            float dy = look == 2 ? 2 : 0, alpha = look == 3 ? 0.4f : 1;
            std::string layers =
                LayerText(0x00060000, "\"ToolFace" + std::string(looks[look]) + "Image\"", 0, 0) +
                LayerText(0x0005F000, tool.Coin, 0, dy - 4, 0, alpha, 0.85f);
            text +=
                SpriteText(Quote(base + looks[look]), 0, tool.X - TrayX, TrayMiddle, "HudPieceTwo", layers);
        }
        text += "<Button>\n    Name = " + base + " Flags = 0\n    NormalID = \"" + base +
                "Normal\" OverID = \"" + base + "Over\" PushedID = \"" + base + "Pushed\" InactiveID = \"" +
                base + "Inactive\"\n    ClickSoundID = TypingClick\n</Button>\n";
    }
    text += "\n; The lanterns at the top plate's ends and the tray's left end.\n";
    text += SpriteText("HudLanterns", 0, 0, 0, "GameRoot",
                       LayerText(0x00087000, "\"HudLanternImage\"", TopX - TopW / 2 + 4, TopY) +
                           LayerText(0x00087001, "\"HudLanternImage\"", TopX + TopW / 2 - 4, TopY) +
                           LayerText(0x00087002, "\"HudLanternImage\"", TrayX - TrayW / 2 + 4, TrayY - 6));
    text += "\n; The ready banner over the board, the board's frame and its cover.\n";
    text += SpriteText("ReadyBanner", 0, 0, -14, "BoardRoot",
                       LayerText(0x00000900, "\"ReadyBannerImage\"", 0, 0));
    text += SpriteText("BoardFrame", 0, 0, 0, "GameRoot", "");
    text += SpriteText("BoardCover", 0, 0, 0, "GameRoot", "");
    return text;
}

std::string Scale(const std::vector<std::pair<double, double>>& keys) {
    return Curve(0, keys) + Curve(1, keys);
}

std::string Animations() {
    std::string text = "\n; The HUD's animations.\n";
    // The run: authored for a level of 150 s; the HUD fits the key times to the level's own time.
    const double t = 150;
    text += OnceAnimation("TimeBarRun", t,
                          Curve(7, {{0, -BarHeight}, {t, 0}}) + Curve(26, {{0.88 * t, 1}, {0.92 * t, 1}}) +
                              Curve(27, {{0.88 * t, 1}, {0.92 * t, 0.35}}) +
                              Curve(28, {{0.88 * t, 1}, {0.92 * t, 0.3}}));
    text += OnceAnimation("TimeBarIntro", 1.2, Ramp(7, BarHeight, 0, 1.2));
    text += OnceAnimation("TimeBarRefill", 0.8, Ramp(7, 0, 0, 0.8));
    text += OnceAnimation("TimeBarExtra", 0.6, Curve(0, {{0, 1}, {0.2, 1.35}, {0.6, 1}}));
    text += OnceAnimation("TimeBarDrain", 1.0, Curve(7, {{0, -BarHeight}, {1.0, 0}}));
    // The fill curve: a fill shows as it is.
    text += OnceAnimation("FillCurve", 1.0, Curve(7, {{0, 0}, {1, 1}}));
    // The jars' surfaces sway with the scene HUD's meter glints (HintMeterGlow, scene_hud.cpp).
    text +=
        LoopAnimation("LivesIdle", 1.2, SineValue(0, 1.0, 0.05, 1.2, 0) + SineValue(1, 1.0, 0.05, 1.2, 0));
    text += LoopAnimation("HudLantern1", 1.7, SineValue(29, 0.75, 0.25, 1.7, 0));
    text += LoopAnimation("HudLantern2", 2.3, SineValue(29, 0.75, 0.25, 2.3, 2));
    text += LoopAnimation("HudLantern3", 1.9, SineValue(29, 0.75, 0.25, 1.9, 4));
    text += OnceAnimation("HudPieceOneIn", 0.6, Ramp(7, -120, 0, 0.6));
    text += OnceAnimation("HudPieceTwoIn", 0.6, Ramp(7, 140, 0, 0.6));
    text += OnceAnimation("HudPieceThreeIn", 0.6, Ramp(6, -140, 0, 0.6));
    text += OnceAnimation("HudPieceFourIn", 0.6, Ramp(6, 160, 0, 0.6));
    text += OnceAnimation("ToolSlotIn", 1.5, Scale({{0, 0}, {1.1, 0}, {1.35, 1.2}, {1.5, 1}}));
    text += OnceAnimation("ReadyBannerShow", 3.0,
                          Scale({{0, 0.6}, {0.25, 1.06}, {0.4, 1}, {2.6, 1}, {3.0, 1.1}}) +
                              Curve(29, {{0, 0}, {0.2, 1}, {2.6, 1}, {2.95, 0}}));
    return text;
}

std::string Sounds(std::vector<GeneratedFile>* files) {
    std::string text = "\n; The HUD's sounds.\n";
    // Two bell notes rising: the board is about to start.
    text += AddEffectFile(files, "hud_ready", "ReadySound", [] {
        return Synthesise(1.2, [](double t) {
            return Bell(t, 784, 0.35) * 0.5 + (t > 0.22 ? Bell(t - 0.22, 1175, 0.45) * 0.5 : 0);
        });
    });
    // The last half minute: a clock's tick and tock, one second round, each gone well before the next.
    text += AddEffectFile(files, "hud_low_time", "LowTimeWarningLoop", [] {
        return Synthesise(1.0, [](double t) {
            double tick = Bell(t, 2400, 0.012) * 0.7, tock = t > 0.5 ? Bell(t - 0.5, 1800, 0.012) * 0.6 : 0;
            return tick + tock;
        });
    });
    return text;
}

} // namespace

void AddHudFiles(std::vector<GeneratedFile>* files) {
    std::string text = "; The story board's HUD, written by the content generator: do not edit.\n";
    for (const Piece& piece : Pieces()) {
        text += "\n; " + piece.Stem + ".png\n" +
                PictureDefinitions(piece.Stem, "Generated\\" + piece.Stem + ".png", piece.Parts, piece.Glow,
                                   true);
        auto paint = piece.Paint;
        int w = piece.W, h = piece.H;
        files->push_back(
            {"Generated/" + piece.Stem + ".png", [paint, w, h] { return PaintedPng(w, h, paint); }});
    }
    text += Sprites() + Animations() + Sounds(files);
    files->push_back({"Generated/data_hud.inc", [text] { return text; }});
}

void PaintToolButtonLook(cairo_t* cr, int tool, double x, double y, double scale, int count) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    // The Normal look: the first of the faces' four cells.
    cairo_save(cr);
    cairo_translate(cr, -ToolW / 2, -ToolH / 2);
    cairo_rectangle(cr, 0, 0, ToolW, ToolH);
    cairo_clip(cr);
    PaintToolFaces(cr, int(ToolW), int(4 * ToolH));
    cairo_restore(cr);
    PaintBoardPicture(cr, 8 + tool, 0, -4, 62 * 0.85);
    cairo_save(cr);
    cairo_translate(cr, 28 - 13, 20 - 13);
    cairo_scale(cr, 26.0 / 28, 26.0 / 28);
    PaintCountBadge(cr, 28, 28);
    cairo_restore(cr);
    PaintText(cr, std::to_string(count), "DejaVu Sans", true, 15, 28, 25.5, Hex(0xFFE080, 0.75));
    cairo_restore(cr);
}

void PaintJarLook(cairo_t* cr, int colour, double x, double y, double scale, double fill, bool badge) {
    int jar = 0;
    while (jar < 6 && JarStone[jar] != colour) ++jar;
    const double h = JarHeights[jar];
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_save(cr);
    cairo_scale(cr, JarScale, JarScale);
    // The liquid, as the fills' picture paints it, up to its level.
    Colour c = Hex(BoardStones[colour].Colour);
    double top = 0.625 * h - 1.25 * h * fill;
    cairo_rectangle(cr, -JarInnerW / 2, top, JarInnerW, 0.625 * h - top);
    LinearFill(cr, -JarInnerW / 2, 0, JarInnerW / 2, 0, Mix(c, Hex(0xFFFFFF), 0.25),
               Mix(c, Hex(0x000000), 0.35));
    if (fill > 0) {
        cairo_save(cr);
        cairo_translate(cr, -JarInnerW / 2 + 2, top - 4);
        PaintSurface(cr, int(JarInnerW - 4), 8);
        cairo_restore(cr);
    }
    int ph = GlassHeight(jar);
    cairo_translate(cr, -GlassW / 2, 0.625 * h + 10 - ph);
    PaintGlass(cr, int(GlassW), ph, jar);
    cairo_restore(cr);
    if (badge) {
        cairo_translate(cr, 20, -0.625 * h * JarScale + 4);
        cairo_scale(cr, 0.8 * 30 / 36, 0.8 * 30 / 36);
        cairo_translate(cr, -18, -18);
        PaintBadgeDisc(cr, 36, 36);
        cairo_translate(cr, 18 - 12 * 36 / 30.0, 18 - 12 * 36 / 30.0);
        cairo_scale(cr, 24.0 / 32 * 36 / 30, 24.0 / 32 * 36 / 30);
        PaintBadgeCheck(cr, 32, 32);
    }
    cairo_restore(cr);
}

void PaintTimeTubeLook(cairo_t* cr, double x, double y, double height, double fill) {
    const double tubeH = BarHeight + 24, scale = height / tubeH;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_save(cr);
    cairo_translate(cr, (TubeW - (BarW + 6)) / 2, 12 - 26);
    PaintTubeBack(cr, int(BarW + 6), int(BarHeight + 52));
    cairo_restore(cr);
    // The amber sinks from the top as the time runs out.
    cairo_save(cr);
    cairo_translate(cr, (TubeW - BarW) / 2, 12);
    cairo_rectangle(cr, 0, BarHeight * (1 - fill), BarW, BarHeight * fill);
    cairo_clip(cr);
    cairo_translate(cr, 0, BarHeight * (1 - fill));
    PaintTimeFill(cr, int(BarW), int(BarHeight));
    cairo_restore(cr);
    PaintTube(cr, int(TubeW), int(tubeH));
    cairo_restore(cr);
}
