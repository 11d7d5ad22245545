// The help pages' pictures. Each shows what the game shows, painted by the same painters: the board's
// stones, tiles, locks and bonus stones, the tray's tool buttons, the jars, the time tube and the lives, the
// scene's things, list and hint meter, the classic gauge, a blaster's glow and the no-moves banner.
#include "content/generator/help_pages.h"

#include "content/generator/looks.h"
#include "content/generator/paint.h"
#include "content/generator/scene_levels.h"
#include "content/generator/shared.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The board's stone codes, as the patterns below write them.
enum : int { Blue, Cyan, Gray, Green, Magenta, Red, Yellow };

// A small board, cell c px, its top left at (x, y): the board's dark cells in a gold rim, each with the
// picture of its code ('0'-'6' the colours, '.' an empty cell).
void PaintMiniBoard(cairo_t* cr, double x, double y, double c, const std::vector<std::string>& rows) {
    const double w = c * rows[0].size(), h = c * rows.size();
    RoundedRectangle(cr, x - 5, y - 5, w + 10, h + 10, 8);
    SetColour(cr, Hex(0x0A0B20, 0.92));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(Palette::Gold));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < rows[r].size(); ++k) {
            cairo_rectangle(cr, x + k * c + 1, y + r * c + 1, c - 2, c - 2);
            SetColour(cr, Hex((r + k) % 2 ? 0x1C2046 : 0x22264F));
            cairo_fill(cr);
            if (rows[r][k] >= '0' && rows[r][k] <= '6')
                PaintBoardPicture(cr, rows[r][k] - '0', x + (k + 0.5) * c, y + (r + 0.5) * c, c);
        }
}

// The middle of cell (k, r) of a mini board at (x, y).
double CellX(double x, double c, double k) {
    return x + (k + 0.5) * c;
}

void Arrow(cairo_t* cr, double x0, double y0, double x1, double y1, Colour colour, bool both = false) {
    cairo_new_path(cr);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A dark edge first, so the arrow reads over the stones.
    for (int pass = 0; pass < 2; ++pass) {
        SetColour(cr, pass ? colour : Hex(0x000000, 0.6));
        cairo_set_line_width(cr, pass ? 4 : 7);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_stroke(cr);
        for (int end = 0; end < (both ? 2 : 1); ++end) {
            double ax = end ? x0 : x1, ay = end ? y0 : y1;
            double a = end ? atan2(y0 - y1, x0 - x1) : atan2(y1 - y0, x1 - x0);
            double s = pass ? 12 : 15;
            cairo_move_to(cr, ax + (pass ? 0 : 2 * cos(a)), ay + (pass ? 0 : 2 * sin(a)));
            cairo_line_to(cr, ax - s * cos(a - 0.55), ay - s * sin(a - 0.55));
            cairo_line_to(cr, ax - s * cos(a + 0.55), ay - s * sin(a + 0.55));
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }
}

void Label(cairo_t* cr, const std::string& text, double x, double y, double size = 13) {
    PaintText(cr, text, "DejaVu Sans", true, size, x, y, Hex(Palette::Text));
}

} // namespace

HelpPlace HelpPlaceOf(int page) {
    // The tools and the bonus stones lie under their wide captions; the others stand beside theirs, clear
    // of the panel's rim.
    if (page == 4 || page == 5) return {512, 488, 480, 150};
    bool right = page == 0 || page == 2 || page == 7 || page == 9 || page == 11;
    return {right ? 512 + 230.0f : 512 - 228.0f, 384, 260, 260};
}

void PaintHelpPage(cairo_t* cr, int w, int h, int page) {
    const Colour gold = Hex(Palette::GoldHighlight);
    const double c = 44, bx = (w - 5 * c) / 2, by = (h - 5 * c) / 2;
    switch (page) {
    case 0: // a legal swap: the blue stone and the yellow one beside it trade places, and three yellows line up
        PaintMiniBoard(cr, bx, by, c, {"05324", "34150", "66061", "21405", "53216"});
        Arrow(cr, CellX(bx, c, 2) + 4, by + 2.5 * c, CellX(bx, c, 3) - 4, by + 2.5 * c, gold, true);
        break;
    case 1: { // a run of three yellows goes; the stones above fall into its place
        PaintMiniBoard(cr, bx, by, c, {"05324", "36660", "14051", "21405", "53216"});
        RoundedRectangle(cr, bx + c + 2, by + c + 2, 3 * c - 4, c - 4, 8);
        cairo_set_line_width(cr, 3);
        SetColour(cr, gold);
        cairo_stroke(cr);
        for (int k = 1; k <= 3; ++k)
            Arrow(cr, CellX(bx, c, k), by + 0.2 * c, CellX(bx, c, k), by + 0.95 * c, gold);
        break;
    }
    case 2: // the jars: a goal met (its badge), one on its way, one still empty
        PaintJarLook(cr, Green, w * 0.2, h * 0.55, 1.3, 1.0, true);
        PaintJarLook(cr, Cyan, w * 0.5, h * 0.55, 1.3, 0.55, false);
        PaintJarLook(cr, Red, w * 0.8, h * 0.55, 1.3, 0.0, false);
        break;
    case 3: { // tiles to break under the stones, a lock, a double lock and an anchor on them
        PaintMiniBoard(cr, bx, by, c, {"05324", "34150", "21405", "53216", "40532"});
        const int tiles[5] = {26, 28, 31, 28, 26};
        for (int k = 0; k < 5; ++k) {
            double x = CellX(bx, c, k), y = by + 4.5 * c;
            PaintBoardPicture(cr, tiles[k], x, y, c);
            PaintBoardPicture(cr, "40532"[k] - '0', x, y, c);
        }
        PaintBoardPicture(cr, 64, CellX(bx, c, 1), by + 1.5 * c, c);
        PaintBoardPicture(cr, 65, CellX(bx, c, 3), by + 1.5 * c, c);
        PaintBoardPicture(cr, 66, CellX(bx, c, 2), by + 2.5 * c, c);
        break;
    }
    case 4: { // the tray's tool buttons, in the tray's order
        struct Tool {
            int Index, Count;
            const char* Name;
        };
        const Tool tools[7] = {{0, 2, "Hammer"}, {6, 1, "Swap"},    {2, 1, "Bomb"},  {5, 3, "Fire"},
                               {1, 2, "Bolt"},   {4, 1, "Shuffle"}, {3, 1, "Colour"}};
        for (int i = 0; i < 7; ++i) {
            double x = w * (i + 0.5) / 7;
            PaintToolButtonLook(cr, tools[i].Index, x, h * 0.4, 0.78, tools[i].Count);
            Label(cr, tools[i].Name, x, h * 0.86);
        }
        break;
    }
    case 5: // the eight bonus stones, the first in the gold light it arrives in
        PaintGlow(cr, w / 16.0, h * 0.42, 40, Hex(Palette::Lantern, 0.7));
        for (int i = 0; i < 8; ++i) {
            double x = w * (i + 0.5) / 8;
            PaintBoardPicture(cr, 8 + i, x, h * 0.42, 52);
        }
        // A bracket under the seven that fill the tool buttons, and one under the heart.
        for (int group = 0; group < 2; ++group) {
            double x0 = w * (group ? 7.15 : 0.15) / 8, x1 = w * (group ? 7.85 : 6.85) / 8, y = h * 0.66;
            cairo_new_path(cr);
            cairo_move_to(cr, x0, y - 6);
            cairo_line_to(cr, x0, y);
            cairo_line_to(cr, x1, y);
            cairo_line_to(cr, x1, y - 6);
            cairo_set_line_width(cr, 1.5);
            SetColour(cr, Hex(Palette::Gold, 0.8));
            cairo_stroke(cr);
        }
        Label(cr, "Tools", w * 3.5 / 8, h * 0.84);
        Label(cr, "A life", w * 7.5 / 8, h * 0.84);
        break;
    case 6: // the time tube at the left and the lives' heart above it
        PaintTimeTubeLook(cr, w * 0.3, h * 0.06, h * 0.88, 0.55);
        PaintLivesLook(cr, w * 0.68, h * 0.36, 1.3, 3);
        Label(cr, "Time", w * 0.3, h * 0.99 - 4);
        Label(cr, "Lives", w * 0.68, h * 0.6);
        break;
    case 7: { // a scene: things lying about, and the list's entries under it
        PaintCave(cr, w, int(h * 0.66), w * 0.3, h * 0.2, 77);
        Random random(7);
        struct Thing {
            ThingKind Kind;
            double X, Y;
        };
        const Thing things[3] = {
            {ThingKind::Key, 0.2, 0.44}, {ThingKind::Bell, 0.55, 0.2}, {ThingKind::Lantern, 0.78, 0.4}};
        for (const Thing& thing : things) {
            const ThingLook& look = ThingLooks[int(thing.Kind)];
            cairo_save(cr);
            cairo_translate(cr, w * thing.X - look.W / 2.0, h * thing.Y - look.H / 2.0);
            PaintThing(cr, thing.Kind, look.W, look.H, 0xC09040, &random);
            cairo_restore(cr);
        }
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h * 0.83);
        cairo_scale(cr, 0.7, 0.7);
        PaintSceneEntryLook(cr, -92, 0, "Key", false);
        PaintSceneEntryLook(cr, 92, 0, "Bell", true);
        cairo_restore(cr);
        break;
    }
    case 8: { // the full hint meter sends its spark to a thing still hidden
        PaintCave(cr, w, h, w * 0.7, h * 0.3, 78);
        PaintHintMeterLook(cr, w * 0.2, h * 0.78, 1.0, 1.0);
        const ThingLook& look = ThingLooks[int(ThingKind::Lantern)];
        double tx = w * 0.74, ty = h * 0.32;
        Random random(8);
        cairo_save(cr);
        cairo_translate(cr, tx - look.W / 2.0, ty - look.H / 2.0);
        PaintThing(cr, ThingKind::Lantern, look.W, look.H, 0xC09040, &random);
        cairo_restore(cr);
        for (int i = 1; i < 12; ++i) {
            double t = i / 12.0, x = w * 0.2 + (tx - w * 0.2) * t,
                   y = h * 0.45 + (ty - h * 0.45) * t - 60 * std::sin(M_PI * t);
            PaintGlow(cr, x, y, 4 + 3 * t, Hex(Palette::LanternGlow, 0.9));
        }
        PaintGlow(cr, tx, ty, 44, Hex(Palette::LanternGlow, 0.55));
        break;
    }
    case 9: // the classic board and its gauge, which fills with the stones destroyed
        PaintClassicGaugeLook(cr, w * 0.13, h * 0.5, 0.5, 0.6);
        PaintMiniBoard(cr, w * 0.28, (h - 5 * 36) / 2.0, 36, {"05324", "34150", "21405", "53216", "40532"});
        break;
    case 10: { // a row blaster in its glow along the row it clears when it goes
        PaintMiniBoard(cr, bx, by, c, {"05324", "34150", "21405", "53216", "40532"});
        PaintBlasterLook(cr, CellX(bx, c, 2), by + 2.5 * c, c, Magenta, 0);
        break;
    }
    default: // a board without a move, and the banner that ends the run
        PaintMiniBoard(cr, bx, by, c, {"01010", "23232", "01010", "23232", "01010"});
        PaintNoMovesBannerLook(cr, w / 2.0, h / 2.0, 0.6);
        break;
    }
}
