// The classic board's faces on the HUD pieces the story board fills with its time tube, its jars and its
// tools: the goal and the stones destroyed over the gauge in the left column, the run on the right column
// (boards cleared of the sixty, the run's total, and the three blasters a player can make) and the board's
// number on the tray, each a face the classic flow shows with its numbers laid out over it
// (Generated/data_classic_hud.inc).
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/looks.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"

#include <cairo.h>

#include <cmath>
#include <string>

namespace {

// The right column's face (in the column's own coordinates, its middle at 0), the left column's over the
// gauge (its top at GoalTop) and the tray's.
constexpr int RunW = 108, RunH = 600;
constexpr int GoalW = 76, GoalH = 420;
constexpr float GoalTop = -262;
constexpr int TrayW = 680, TrayH = 76;
// The tray's panel stands a little above its picture's middle (hud_pictures.cpp).
constexpr float TrayMiddle = -4;

void Caption(cairo_t* cr, const char* text, double x, double y, double size = 15) {
    PaintText(cr, text, "DejaVu Sans", true, size, x, y, Hex(Palette::Caption));
}

void Divider(cairo_t* cr, double x0, double x1, double y) {
    cairo_rectangle(cr, x0, y - 0.75, x1 - x0, 1.5);
    SetColour(cr, Hex(Palette::Gold, 0.6));
    cairo_fill(cr);
    PaintStone(cr, BoardStones[5], (x0 + x1) / 2, y, 4);
}

// A recess for a number, as the tray's tool slots have.
void Recess(cairo_t* cr, double x, double y, double w, double h) {
    RoundedRectangle(cr, x, y, w, h, 12);
    SetColour(cr, Hex(0x0A0B20, 0.7));
    cairo_fill(cr);
}

void PaintRunFace(cairo_t* cr, int w, int) {
    const double cx = w / 2.0;
    // In the face's own rows (its middle at 300): the boards cleared, the run's total, the blasters.
    Caption(cr, "Boards", cx, 42);
    Recess(cr, 10, 56, w - 20, 56);
    Caption(cr, "of 60", cx, 134, 14);
    Divider(cr, 14, w - 14, 160);
    Caption(cr, "Run total", cx, 196);
    Recess(cr, 8, 208, w - 16, 44);
    Divider(cr, 14, w - 14, 282);
    Caption(cr, "Blasters", cx, 318);
    const char* labels[3] = {"4 across", "4 down", "5 in a run"};
    for (int kind = 0; kind < 3; ++kind) {
        double y = 362 + 76 * kind;
        PaintBlasterLook(cr, cx, y, 30, kind == 2 ? 4 : kind == 0 ? 3 : 6, kind);
        PaintText(cr, labels[kind], "DejaVu Sans", false, 13, cx, y + 34, Hex(Palette::Text));
    }
}

// In the face's own rows (its top at 0, GoalTop in the column): the goal, the stones destroyed, a heap of
// stones over the gauge below.
void PaintGoalFace(cairo_t* cr, int w, int) {
    const double cx = w / 2.0;
    Caption(cr, "Goal", cx, 30);
    Recess(cr, 4, 50, w - 8, 54);
    Caption(cr, "stones", cx, 132, 14);
    Divider(cr, 10, w - 10, 162);
    Caption(cr, "So far", cx, 198);
    Recess(cr, 4, 218, w - 8, 54);
    Divider(cr, 10, w - 10, 302);
    PaintBoardPicture(cr, 0, cx - 14, 372, 26);
    PaintBoardPicture(cr, 5, cx + 14, 372, 26);
    PaintBoardPicture(cr, 3, cx, 350, 26);
}

void PaintTrayFace(cairo_t* cr, int w, int h) {
    Recess(cr, w * 0.25, 8, w * 0.5, h - 16);
    for (int side = 0; side < 2; ++side) {
        double x = side ? w * 0.25 - 30 : w * 0.75 + 30;
        PaintStone(cr, BoardStones[5], x, h / 2.0, 10);
        PaintStone(cr, BoardStones[0], x - 20, h / 2.0, 6);
        PaintStone(cr, BoardStones[3], x + 20, h / 2.0, 6);
    }
}

} // namespace

void PaintBlasterLook(cairo_t* cr, double x, double y, double cell, int stone, int kind) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    if (kind == 1) cairo_rotate(cr, M_PI / 2);
    cairo_save(cr);
    if (kind < 2)
        cairo_scale(cr, 1.6 * cell, 0.36 * cell);
    else
        cairo_scale(cr, 0.75 * cell, 0.75 * cell);
    cairo_pattern_t* light = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 0.95, 0.7, 0.95);
    cairo_pattern_add_color_stop_rgba(light, 0.55, 1, 0.78, 0.3, 0.5);
    cairo_pattern_add_color_stop_rgba(light, 1, 1, 0.7, 0.2, 0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    cairo_restore(cr);
    // The colour blaster's ring of sparks in every colour.
    if (kind == 2)
        for (int k = 0; k < 7; ++k) {
            double a = 2 * M_PI * k / 7;
            PaintGlow(cr, 0.57 * cell * cos(a), 0.57 * cell * sin(a), 0.13 * cell,
                      Hex(BoardStones[k].Colour, 0.95));
        }
    cairo_restore(cr);
    PaintBoardPicture(cr, stone, x, y, cell);
}

void AddClassicHudFiles(std::vector<GeneratedFile>* files) {
    std::string text =
        "; The classic board's faces on the HUD, written by the content generator: do not edit.\n";
    text += PictureDefinitions("classic_run_face", "Generated\\classic_run_face.png",
                               {{"\"ClassicRunFaceImage\"", -RunW / 2.0f, -RunH / 2.0f, RunW, RunH}});
    text += PictureDefinitions("classic_goal_face", "Generated\\classic_goal_face.png",
                               {{"\"ClassicGoalFaceImage\"", -GoalW / 2.0f, GoalTop, GoalW, GoalH}});
    text += PictureDefinitions("classic_tray_face", "Generated\\classic_tray_face.png",
                               {{"\"ClassicTrayFaceImage\"", -TrayW / 2.0f, -TrayH / 2.0f, TrayW, TrayH}});
    // Hidden until the classic flow shows them; the numbers in front of the faces.
    text += "<Image> Name = ClassicRunText </Image>\n<Image> Name = ClassicTrayText </Image>\n"
            "<Image> Name = ClassicGoalText </Image>\n";
    text += SpriteDefinition("ClassicGoalFace", 0, 0, 0,
                             {{0x00060000, "\"ClassicGoalFaceImage\""}, {0x0005F000, "ClassicGoalText"}},
                             "HudPieceThree");
    text += SpriteDefinition("ClassicRunFace", 0, 0, 0,
                             {{0x00060000, "\"ClassicRunFaceImage\""}, {0x0005F000, "ClassicRunText"}},
                             "HudPieceFour");
    text += SpriteDefinition("ClassicTrayFace", 0, 0, TrayMiddle,
                             {{0x00060000, "\"ClassicTrayFaceImage\""}, {0x0005F000, "ClassicTrayText"}},
                             "HudPieceTwo");
    files->push_back({"Generated/classic_run_face.png", [] { return PaintedPng(RunW, RunH, PaintRunFace); }});
    files->push_back(
        {"Generated/classic_goal_face.png", [] { return PaintedPng(GoalW, GoalH, PaintGoalFace); }});
    files->push_back(
        {"Generated/classic_tray_face.png", [] { return PaintedPng(TrayW, TrayH, PaintTrayFace); }});
    files->push_back({"Generated/data_classic_hud.inc", [text] { return text; }});
}
