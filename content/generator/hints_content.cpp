// The tutorial tips as the player sees them: the tip box with its text, OK and show-tips box
// (Generated/menu_tips.inc), and the three pointing arrows and the board's move pointer with its sparks
// (Generated/data_tips.inc).
#include "content/generator/hints_content.h"
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"

#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

enum Channel { OffsetX = 6, OffsetY = 7, Alpha = 29 };

// The picture of the box: the panel's body inside it, with room round it for the shadow.
constexpr int PictureW = TipBoxW + 24, PictureH = TipBoxH + 30;

void PaintTipBox(cairo_t* cr, int w, int) {
    PaintPanel(cr, 12, 8, TipBoxW, TipBoxH, 18);
    double cx = w / 2.0, top = 8;
    // A lantern's glow behind the text, so that the box reads as lit from within.
    PaintGlow(cr, cx, top + TipBoxH / 2.0 + TipTextY, TipBoxW * 0.42, Hex(Palette::LanternGlow, 0.10));
    // A thin gold rule between the text and the buttons.
    double rule = top + TipBoxH / 2.0 + TipButtonsY - 30;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - TipBoxW / 2.0 + 36, rule);
    cairo_line_to(cr, cx + TipBoxW / 2.0 - 36, rule);
    SetColour(cr, Hex(Palette::Gold, 0.45));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    PaintText(cr, "Show tips", "DejaVu Sans", false, 15, cx + TipCheckX + 26,
              top + TipBoxH / 2.0 + TipButtonsY + 5, Hex(Palette::Text, 0.9), false);
}

// An arrow pointing to the right, its tip TipArrowReach from the origin of its sprite.
constexpr int ArrowW = 104, ArrowH = 56;

void PaintArrow(cairo_t* cr, int, int h) {
    double mid = h / 2.0, tip = TipArrowReach - 2, back = 10, head = tip - 30;
    auto outline = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, back, mid - 8);
        cairo_line_to(cr, head, mid - 8);
        cairo_line_to(cr, head - 4, mid - 22);
        cairo_line_to(cr, tip, mid);
        cairo_line_to(cr, head - 4, mid + 22);
        cairo_line_to(cr, head, mid + 8);
        cairo_line_to(cr, back, mid + 8);
        cairo_close_path(cr);
    };
    PaintGlow(cr, tip - 16, mid, 28, Hex(Palette::LanternGlow, 0.35));
    cairo_save(cr);
    cairo_translate(cr, 0, 3);
    outline();
    SetColour(cr, Hex(0x000000, 0.4));
    cairo_fill(cr);
    cairo_restore(cr);
    outline();
    cairo_pattern_t* face = cairo_pattern_create_linear(0, mid - 22, 0, mid + 22);
    cairo_pattern_add_color_stop_rgb(face, 0, 1.0, 0.94, 0.75);
    cairo_pattern_add_color_stop_rgb(face, 0.5, 1.0, 0.78, 0.42);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.80, 0.52, 0.18);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    SetColour(cr, Hex(0x6A3F10));
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The move pointer: a ring of lantern light round the stone it points at.
constexpr int PointerSize = 72;

void PaintPointer(cairo_t* cr, int w, int h) {
    double c = w / 2.0;
    PaintGlow(cr, c, h / 2.0, 34, Hex(Palette::LanternGlow, 0.30));
    cairo_new_path(cr);
    cairo_arc(cr, c, h / 2.0, 27, 0, 2 * M_PI);
    SetColour(cr, Hex(Palette::Lantern, 0.95));
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, c, h / 2.0, 27, 0, 2 * M_PI);
    SetColour(cr, Hex(Palette::GoldHighlight, 0.8));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// Sorts: in front of the board and the HUD, the box in front of the arrows and of the board's popups (their
// layers sort from 901, the time popup's sparks at 1005), so no "+50" draws over a tip's text.
constexpr uint32_t BoxButtonSort = 0x00000350, BoxTextSort = 0x00000360, BoxSort = 0x00000370;
constexpr uint32_t ArrowSort = 0x00000700, PointerSort = 0x00000800, PointerSparksSort = 0x00000780;

// A button whose four sprites hang under the box, so they move with it.
std::string BoxButton(const std::string& button, const std::vector<std::string>& sprites,
                      const std::vector<std::string>& images, float x, float y) {
    std::string text;
    for (size_t i = 0; i < 4; ++i)
        text += SpriteDefinition(sprites[i], 0, x, y, {{BoxButtonSort, images[i]}}, "TipPanel");
    return text + "<Button>\n    Name = " + button + "\n    Flags = 0\n    NormalID = " + sprites[0] +
           " OverID = " + sprites[1] + "\n    PushedID = " + sprites[2] + " InactiveID = " + sprites[3] +
           "\n    ClickSoundID = TypingClick\n</Button>\n";
}

std::string MenuTips(std::vector<GeneratedFile>* files) {
    std::string text = "; The tutorial tips' box, written by the content generator: do not edit.\n\n";
    files->push_back({"Generated/tip_box.png", [] { return PaintedPng(PictureW, PictureH, PaintTipBox); }});
    // The body's centre is the sprite's origin.
    text += PictureDefinitions(
        "tip_box", "Generated\\tip_box.png",
        {{"\"TipBoxImage\"", -PictureW / 2.0f, -8.0f - TipBoxH / 2.0f, float(PictureW), float(PictureH)}});
    files->push_back({"Generated/tip_button_ok.png", [] {
                          return PaintedPng(TipOkW, 4 * TipOkH, [](cairo_t* cr, int w, int h) {
                              PaintButtonLooks(cr, w, h, "OK", 12);
                          });
                      }});
    text += PictureDefinitions("tip_button_ok", "Generated\\tip_button_ok.png",
                               ButtonLooks("TipButtonOk", float(TipOkW), float(TipOkH)));
    text += "\n; The tip's text is laid out into its Image for every tip, about the layer's origin.\n";
    text += "<Image> Name = TipText </Image>\n";
    text +=
        "\n; The box: hidden until a tip shows it at its place, its text above OK and the show-tips box.\n";
    text += SpriteDefinition("TipPanel", 0, 512, 360,
                             {{BoxTextSort, "TipText", 0, TipTextY}, {BoxSort, "\"TipBoxImage\""}});
    std::vector<std::string> okSprites, okImages;
    for (const char* state : {"Normal", "Over", "Pushed", "Inactive"}) {
        okSprites.push_back(Quote(std::string("TipOkButton") + state));
        okImages.push_back(Quote(std::string("TipButtonOk") + state + "Image"));
    }
    text += BoxButton("TipOkButton", okSprites, okImages, TipOkX, TipButtonsY);
    // The check box's state is its sprites' layer 0 image, which the tip sets as it shows.
    text += BoxButton(
        "TipShowTipsBox",
        {"TipShowTipsBoxNormal", "TipShowTipsBoxOver", "TipShowTipsBoxPushed", "TipShowTipsBoxInactive"},
        {"CheckBoxChecked", "CheckBoxChecked", "CheckBoxChecked", "CheckBoxChecked"}, TipCheckX, TipButtonsY);
    return text;
}

std::string DataTips(std::vector<GeneratedFile>* files) {
    std::string text =
        "; The tutorial tips' arrows and the move pointer, written by the content generator: do "
        "not edit.\n\n";
    files->push_back({"Generated/tip_arrow.png", [] { return PaintedPng(ArrowW, ArrowH, PaintArrow); }});
    text += PictureDefinitions("tip_arrow", "Generated\\tip_arrow.png",
                               {{"\"TipArrowImage\"", 0, -ArrowH / 2.0f, float(ArrowW), float(ArrowH)}},
                               false, true);
    text += "\n; The arrows, hidden in the game root until a tip places, turns and shows one.\n";
    for (const char* arrow : {"TipArrow1", "TipArrow2", "TipArrow3"})
        text += SpriteDefinition(arrow, 0, 0, 0, {{ArrowSort, "\"TipArrowImage\""}}, "GameRoot");
    // The nudge never takes the tip past its place: it draws back and returns.
    text += LoopAnimation("TipArrowIdle", 0.9,
                          "    <Value> Type = " + std::to_string(OffsetX) +
                              "\n        <Key> Interpolation = 2 <Point> Time = 0.0F Value = 0.0F </Point> "
                              "<Tangent2> Time = 0.15F Value = 0.0F </Tangent2> </Key>\n"
                              "        <Key> Interpolation = 2 <Point> Time = 0.45F Value = -12.0F </Point> "
                              "<Tangent1> Time = -0.15F Value = 0.0F </Tangent1> <Tangent2> Time = 0.15F "
                              "Value = 0.0F </Tangent2> </Key>\n"
                              "        <Key> Interpolation = 2 <Point> Time = 0.9F Value = 0.0F </Point> "
                              "<Tangent1> Time = -0.15F Value = 0.0F </Tangent1> </Key>\n    </Value>\n");

    files->push_back(
        {"Generated/move_pointer.png", [] { return PaintedPng(PointerSize, PointerSize, PaintPointer); }});
    text += PictureDefinitions("move_pointer", "Generated\\move_pointer.png",
                               {{"\"MovePointerImage\"", -PointerSize / 2.0f, -PointerSize / 2.0f,
                                 float(PointerSize), float(PointerSize)}},
                               false, true);
    text += "\n; The move pointer: a ring round the stone to move, and the sparks that run where it goes.\n";
    text +=
        EmiterDefinition("MovePointerSparks", "MovePointerSparksParticles",
                         "    <Number> Main = 40.0F </Number> <Life> Main = 0.5F Variation = 0.15F </Life>\n"
                         "    <PositionX> Main = 0.0F Variation = 4.0F </PositionX>\n"
                         "    <PositionY> Main = 0.0F Variation = 4.0F </PositionY>\n"
                         "    EmitAngle = 0.0F EmitRange = 6.2832F\n"
                         "    <Size> Main = 0.45F Variation = 0.15F </Size> <Velocity> Main = 12.0F "
                         "Variation = 6.0F </Velocity>\n"
                         "    <Weight> Main = 1.0F </Weight> <Red> Main = 1.0F </Red> <Green> Main = 0.85F "
                         "</Green>\n    <Blue> Main = 0.5F </Blue> <Alpha> Main = 0.9F </Alpha>\n");
    text += SpriteDefinition(
        "MovePointer", 0, 0, 0,
        {{PointerSort, "\"MovePointerImage\""}, {PointerSparksSort, "\"MovePointerSparksParticles\""}},
        "BoardRoot");
    // The sparks' spawn point runs from the stone to its neighbour's cell, pauses and starts again.
    auto run = [](int channel) {
        const std::string cell = Real(TipCellStep);
        return "    <Value> Type = " + std::to_string(channel) +
               "\n        <Key> Interpolation = 2 <Point> Time = 0.0F Value = 0.0F </Point> <Tangent2> Time "
               "= "
               "0.2F Value = 0.0F </Tangent2> </Key>\n        <Key> Interpolation = 0 <Point> Time = 0.6F "
               "Value = " +
               cell +
               " </Point> <Tangent1> Time = -0.2F Value = 0.0F </Tangent1> </Key>\n        <Key> "
               "Interpolation = 0 <Point> Time = 1.0F Value = " +
               cell + " </Point> </Key>\n    </Value>\n";
    };
    text += LoopAnimation("MovePointerRight", 1.0, run(OffsetX));
    text += LoopAnimation("MovePointerDown", 1.0, run(OffsetY));
    // The fade holds at nothing past the 0.4 s after which the pointer is hidden, so it never shows again
    // at full strength for a frame before it goes.
    text += OnceAnimation("MovePointerFadeOut", 0.45, Ramp(Alpha, 1, 0, 0.35));
    return text;
}

} // namespace

void AddTipFiles(std::vector<GeneratedFile>* files) {
    std::string menu = MenuTips(files), data = DataTips(files);
    files->push_back({"Generated/menu_tips.inc", [menu] { return menu; }});
    files->push_back({"Generated/data_tips.inc", [data] { return data; }});
}
