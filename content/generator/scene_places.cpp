// The places of the hidden-object scenes: each chapter's opening chamber with what stands in it, and the
// two rooms of its later scenes, painted from one list of furnishings that also says where things can rest.
#include "content/generator/scene_levels.h"

#include "content/generator/paint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// A furnishing's shape and its use are decided apart. PaintFurnishing has a case that draws the
// kind, and Rests says whether its top becomes a Surface. A new kind without a case there paints
// nothing, and without an entry in Rests it gets no surface.
enum class Piece {
    Floor,
    Ledge,
    Shelf,
    Table,
    Crate,
    Barrel,
    Chest,
    Pedestal,
    Anvil,
    Boat,
    Arch,
    Shaft,
    Water,
    Furnace,
    Pipes,
    Frame,
    Telescope,
    Roots,
    Jars,
    Window,
    Lamps,   // a beam with lamps hanging from it
    Maps,    // papers pinned to the wall
    Benches, // a choir's benches, one behind the other
    Net,     // a fishing net hung up to dry
    Stairs,  // a stair winding up the wall
    Chains,  // chains hanging from the ceiling
    Pillar,
    Hooks, // a rail of pegs on the wall, things hanging from it
    Heap   // a mound of odds and ends whose top things rest on
};

// The box is in whole pixels of the 1024 x 768 picture and is not scaled when PaintPlace is given
// another size. Several kinds draw a little outside it, such as an anvil's horn or the foot of a
// heap, so leave some room between neighbours.
struct Furnishing {
    Piece Kind;
    int X, Y, W, H; // Y is the top, where things rest
};

// How a room's far wall is built.
enum class WallStyle { Chamber, Brick, Panels, Rock, Crystal, Planks, Tiles, Dome, Earth, Grain };
using W = WallStyle;

// Wall and Style are read only for places 1 and 2, since place 0 gets its background from the
// chamber painter. FloorTop counts for all three, because the floor clutter starts there: 0.72 of
// 768 is about 553, 0.8 is about 614.
struct PlaceDesign {
    const char* Name;
    uint32_t Light;  // the room's light
    uint32_t Wall;   // the wall's colour
    double FloorTop; // fraction of the height where the floor starts
    WallStyle Style;
    std::vector<Furnishing> Furnishings;
};

using P = Piece;
using K = ThingKind;

// Index: (chapter - 1) * 3 + place.
const std::vector<PlaceDesign>& Designs() {
    // Built once on the first call and then shared by reference. A row's position is its identity:
    // chapter 4, place 1 is row 3 * 3 + 1 = 10, the great forge, and CoverKinds must keep the same
    // order. Within a row the furnishings are painted in the order listed, so what stands behind
    // comes first, as the water does before the boat.
    static const std::vector<PlaceDesign> designs = {
        {"the gate of the Amber Gallery",
         0xD08040,
         0,
         0.8,
         W::Chamber,
         {{P::Arch, 380, 150, 270, 470},
          {P::Ledge, 110, 330, 230, 24},
          {P::Ledge, 700, 290, 220, 24},
          {P::Crate, 160, 500, 120, 110},
          {P::Barrel, 760, 470, 100, 140},
          {P::Heap, 420, 566, 180, 44},
          {P::Floor, 110, 606, 810, 20}}},
        {"the lamp room",
         0xFFB050,
         0x3A2A30,
         0.72,
         W::Brick,
         {{P::Hooks, 650, 330, 250, 10},
          {P::Lamps, 100, 50, 820, 60},
          {P::Window, 440, 110, 150, 170},
          {P::Shelf, 120, 220, 280, 14},
          {P::Shelf, 630, 240, 280, 14},
          {P::Shelf, 130, 380, 240, 14},
          {P::Table, 380, 430, 300, 160},
          {P::Barrel, 780, 460, 100, 140},
          {P::Heap, 160, 566, 170, 40},
          {P::Heap, 620, 570, 140, 36},
          {P::Floor, 110, 600, 810, 20}}},
        {"the map room",
         0xE0A060,
         0x33283A,
         0.72,
         W::Panels,
         {{P::Maps, 90, 60, 840, 140},
          {P::Frame, 410, 110, 220, 150},
          {P::Shelf, 120, 240, 250, 14},
          {P::Shelf, 660, 210, 250, 14},
          {P::Table, 300, 410, 420, 180},
          {P::Chest, 130, 490, 150, 110},
          {P::Crate, 780, 480, 120, 120},
          {P::Heap, 420, 578, 170, 30},
          {P::Floor, 110, 600, 810, 20}}},
        {"the singing galleries",
         0xE8D040,
         0,
         0.8,
         W::Chamber,
         {{P::Ledge, 110, 250, 250, 24},
          {P::Ledge, 660, 230, 260, 24},
          {P::Ledge, 330, 400, 360, 24},
          {P::Pedestal, 150, 480, 110, 130},
          {P::Pedestal, 770, 470, 110, 140},
          {P::Heap, 430, 566, 170, 44},
          {P::Floor, 110, 606, 810, 20}}},
        {"the choir hall",
         0xF0D860,
         0x2A2A48,
         0.72,
         W::Rock,
         {{P::Hooks, 130, 330, 230, 10},
          {P::Hooks, 675, 330, 230, 10},
          {P::Arch, 400, 120, 230, 300},
          {P::Shelf, 120, 230, 240, 14},
          {P::Shelf, 670, 230, 240, 14},
          {P::Table, 140, 440, 250, 150},
          {P::Table, 640, 440, 260, 150},
          {P::Pedestal, 460, 470, 110, 130},
          {P::Heap, 420, 576, 200, 32},
          {P::Floor, 110, 600, 810, 20}}},
        {"the crystal organ",
         0xC8B8FF,
         0x25234A,
         0.72,
         W::Crystal,
         {{P::Pipes, 300, 100, 420, 280},
          {P::Table, 280, 380, 460, 60},
          {P::Ledge, 110, 300, 170, 24},
          {P::Ledge, 750, 280, 170, 24},
          {P::Pedestal, 150, 470, 110, 140},
          {P::Chest, 740, 490, 150, 110},
          {P::Heap, 340, 570, 220, 36},
          {P::Floor, 110, 600, 810, 20}}},
        {"the shore of the drowned halls",
         0xB0B4C8,
         0,
         0.8,
         W::Chamber,
         {{P::Water, 0, 430, 1024, 120},
          {P::Ledge, 110, 270, 260, 24},
          {P::Ledge, 650, 250, 270, 24},
          {P::Ledge, 340, 420, 340, 24},
          {P::Boat, 700, 520, 220, 70},
          {P::Heap, 150, 570, 170, 40},
          {P::Floor, 110, 606, 810, 20}}},
        {"the boathouse",
         0x90B0D0,
         0x2A3040,
         0.72,
         W::Planks,
         {{P::Hooks, 640, 300, 260, 10},
          {P::Net, 420, 80, 200, 160},
          {P::Water, 0, 500, 1024, 110},
          {P::Shelf, 120, 220, 270, 14},
          {P::Shelf, 640, 200, 270, 14},
          {P::Boat, 360, 470, 320, 90},
          {P::Crate, 140, 450, 130, 120},
          {P::Barrel, 770, 430, 100, 150},
          {P::Heap, 560, 576, 150, 32},
          {P::Floor, 110, 600, 810, 20}}},
        {"the lighthouse of the lake",
         0xFFE8A0,
         0x28304A,
         0.72,
         W::Brick,
         {{P::Hooks, 120, 330, 250, 10},
          {P::Stairs, 690, 300, 230, 200},
          {P::Window, 420, 100, 180, 200},
          {P::Shelf, 120, 230, 260, 14},
          {P::Shelf, 650, 250, 260, 14},
          {P::Table, 330, 420, 360, 170},
          {P::Barrel, 150, 450, 100, 150},
          {P::Chest, 760, 500, 140, 100},
          {P::Heap, 420, 578, 160, 30},
          {P::Floor, 110, 600, 810, 20}}},
        {"the smiths' hall",
         0xE05030,
         0,
         0.8,
         W::Chamber,
         {{P::Furnace, 400, 180, 230, 250},
          {P::Ledge, 110, 280, 240, 24},
          {P::Ledge, 690, 260, 230, 24},
          {P::Anvil, 180, 500, 140, 110},
          {P::Crate, 720, 490, 140, 120},
          {P::Heap, 400, 566, 180, 44},
          {P::Floor, 110, 606, 810, 20}}},
        {"the great forge",
         0xFF7040,
         0x3A2020,
         0.72,
         W::Rock,
         {{P::Chains, 130, 40, 780, 140},
          {P::Furnace, 380, 120, 270, 300},
          {P::Shelf, 120, 230, 230, 14},
          {P::Shelf, 680, 210, 230, 14},
          {P::Shelf, 120, 360, 200, 14},
          {P::Shelf, 700, 330, 210, 14},
          {P::Anvil, 170, 470, 150, 130},
          {P::Table, 640, 420, 270, 170},
          {P::Heap, 360, 576, 200, 32},
          {P::Floor, 110, 600, 810, 20}}},
        {"the treasury of the fire kings",
         0xFFB040,
         0x3A2418,
         0.72,
         W::Tiles,
         {{P::Hooks, 150, 320, 220, 10},
          {P::Hooks, 660, 320, 220, 10},
          {P::Pillar, 76, 80, 46, 470},
          {P::Pillar, 902, 80, 46, 470},
          {P::Arch, 400, 110, 230, 260},
          {P::Shelf, 120, 220, 260, 14},
          {P::Shelf, 650, 220, 260, 14},
          {P::Chest, 130, 470, 180, 130},
          {P::Chest, 720, 480, 180, 120},
          {P::Pedestal, 440, 440, 150, 160},
          {P::Heap, 330, 566, 110, 40},
          {P::Heap, 600, 570, 100, 36},
          {P::Floor, 110, 600, 810, 20}}},
        {"the sunlit wells",
         0x40A0FF,
         0,
         0.8,
         W::Chamber,
         {{P::Shaft, 420, 0, 200, 600},
          {P::Ledge, 110, 260, 250, 24},
          {P::Ledge, 670, 280, 250, 24},
          {P::Pedestal, 440, 450, 150, 160},
          {P::Jars, 150, 500, 150, 110},
          {P::Heap, 640, 566, 170, 44},
          {P::Floor, 110, 606, 810, 20}}},
        {"the hall of mirrors",
         0x80C0FF,
         0x202A48,
         0.72,
         W::Tiles,
         {{P::Pillar, 336, 80, 40, 270},
          {P::Pillar, 648, 80, 40, 270},
          {P::Frame, 150, 100, 150, 200},
          {P::Frame, 440, 90, 150, 220},
          {P::Frame, 730, 100, 150, 200},
          {P::Shelf, 120, 350, 260, 14},
          {P::Shelf, 650, 350, 260, 14},
          {P::Table, 350, 440, 330, 150},
          {P::Heap, 160, 572, 150, 36},
          {P::Floor, 110, 600, 810, 20}}},
        {"the observatory",
         0x90A8FF,
         0x1A2040,
         0.72,
         W::Dome,
         {{P::Hooks, 140, 320, 240, 10},
          {P::Window, 380, 90, 260, 200},
          {P::Telescope, 640, 200, 240, 260},
          {P::Shelf, 120, 230, 240, 14},
          {P::Table, 130, 420, 300, 170},
          {P::Chest, 620, 500, 150, 100},
          {P::Heap, 440, 576, 150, 32},
          {P::Floor, 110, 600, 810, 20}}},
        {"between the roots",
         0x50D060,
         0,
         0.8,
         W::Chamber,
         {{P::Roots, 0, 0, 1024, 768},
          {P::Ledge, 110, 300, 250, 24},
          {P::Ledge, 660, 260, 260, 24},
          {P::Ledge, 350, 430, 320, 24},
          {P::Heap, 180, 566, 170, 44},
          {P::Floor, 110, 606, 810, 20}}},
        {"the seed store",
         0x90D060,
         0x28301E,
         0.72,
         W::Earth,
         {{P::Shelf, 120, 200, 280, 14},
          {P::Shelf, 630, 200, 280, 14},
          {P::Shelf, 120, 350, 280, 14},
          {P::Shelf, 630, 350, 280, 14},
          {P::Jars, 440, 460, 160, 140},
          {P::Table, 150, 460, 260, 130},
          {P::Crate, 740, 470, 140, 130},
          {P::Heap, 600, 576, 120, 32},
          {P::Floor, 110, 600, 810, 20}}},
        {"the heartwood chamber",
         0x70E080,
         0x1E2A1A,
         0.72,
         W::Grain,
         {{P::Hooks, 120, 350, 220, 10},
          {P::Hooks, 690, 340, 220, 10},
          {P::Roots, 0, 0, 1024, 768},
          {P::Arch, 410, 130, 210, 280},
          {P::Ledge, 110, 260, 240, 24},
          {P::Ledge, 680, 250, 240, 24},
          {P::Pedestal, 160, 450, 130, 150},
          {P::Pedestal, 740, 450, 130, 150},
          {P::Heap, 400, 570, 220, 36},
          {P::Floor, 110, 600, 810, 20}}},
    };
    return designs;
}

// MakeLooks turns the kinds named here into Surfaces, which both the scene's things and the
// painted clutter rest on. Hooks are left out because things hang below them, and PaintPlace
// handles those by itself. A kind not named falls to the default and offers no place to rest.
bool Rests(Piece kind) {
    switch (kind) {
    case P::Floor:
    case P::Ledge:
    case P::Shelf:
    case P::Table:
    case P::Crate:
    case P::Barrel:
    case P::Chest:
    case P::Pedestal:
    case P::Anvil:
    case P::Boat:
    case P::Benches:
    case P::Stairs:
    case P::Heap:
        return true;
    default:
        return false;
    }
}

// Fills the path already on the context and leaves it empty. The two points set only the direction
// and length of the blend: equal x values make it run top to bottom, equal y values left to right.
// Beyond the end points cairo goes on with the end colours. The context holds its own reference to
// the pattern, so ours is dropped at once.
void Fill(cairo_t* cr, Colour light, Colour dark, double x0, double y0, double x1, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, light.R, light.G, light.B, light.A);
    cairo_pattern_add_color_stop_rgba(p, 1, dark.R, dark.G, dark.B, dark.A);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Wood lit from the upper left, with a few grain lines.
void Plank(cairo_t* cr, double x, double y, double w, double h, Colour wood, Random* random) {
    // The body is filled before the grain and the outline are stroked, because each of these
    // empties the path and must lie over the wood.
    cairo_rectangle(cr, x, y, w, h);
    Fill(cr, Mix(wood, Hex(0xFFE0B0), 0.25), Mix(wood, Hex(0), 0.45), x, y, x, y + h);
    // One grain line for each full 40 px of width: a 250 px shelf gets 6, an 18 px table leg none,
    // and then the stroke below has an empty path and draws nothing.
    for (int i = 0; i < int(w / 40); ++i) {
        // The max keeps the upper bound above the lower bound of 2 when a plank is only a few
        // pixels high.
        double gx = x + random->Uniform(0, w), gy = y + random->Uniform(2, std::max(3.0, h - 2));
        cairo_move_to(cr, gx, gy);
        cairo_line_to(cr, gx + random->Uniform(15, 40), gy + random->Uniform(-1, 1));
    }
    SetColour(cr, Hex(0x2A1808, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The half-pixel inset centres the 1 px outline on whole pixels when the box has whole
    // coordinates. Without it the line would straddle two rows and look blurred.
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    SetColour(cr, Hex(0x1A1008, 0.6));
    cairo_stroke(cr);
}

// Starts a new path, so anything a caller left unfinished on the context is dropped instead of
// being stroked along with the line.
void Line(cairo_t* cr, double x0, double y0, double x1, double y1, Colour c, double width) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Only adds the outline to the path; the caller fills or strokes it. The scale is undone before
// that, so a stroke keeps an even width, while the points stay where they were put because the
// path is not part of cairo's saved state. The new sub-path stops a line being drawn from the last
// point. Neither radius may be 0, since cairo refuses a matrix that cannot be inverted.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    cairo_restore(cr);
}

// A flat dark ellipse, 8 px up and down from y, which callers set to the furnishing's bottom edge.
// It has to be painted before the furnishing, which then hides the upper half and leaves the rest
// showing on the ground. It expects an empty path.
void Shadow(cairo_t* cr, double x, double y, double w) {
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y);
    cairo_scale(cr, w / 2, 8);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    cairo_restore(cr);
    SetColour(cr, Hex(0, 0.35));
    cairo_fill(cr);
}

// Draws one furnishing with the room's light mixed into its stone. Many cases add to the path
// without starting a new one, so each case must end with a fill or stroke that empties it. The
// random stream is the caller's and runs on from piece to piece, so one more draw here changes all
// that is painted later in the place.
void PaintFurnishing(cairo_t* cr, const Furnishing& f, const PlaceDesign& d, Random* random, int h) {
    const Colour wood = Hex(0x7A4A26), rock = Mix(Hex(0x2A2A40), Hex(d.Light), 0.15);
    const Colour light = Hex(d.Light);
    double floorY = h * d.FloorTop;
    switch (f.Kind) {
    // Nothing is drawn, as the background already has a floor. The entry is there to give
    // MakeLooks a stretch where things can rest.
    case P::Floor:
        break;
    case P::Ledge: {
        cairo_new_path(cr);
        cairo_move_to(cr, f.X - 10, f.Y + 4);
        // Nine points across the width, each up to 3 px off the line, give the top a broken edge.
        // The underside then narrows towards its lowest points, 22 and 26 px below the box, so a
        // ledge 24 high reaches about 50 px down.
        for (int i = 0; i <= 8; ++i) cairo_line_to(cr, f.X + f.W * i / 8.0, f.Y + random->Uniform(-3, 3));
        cairo_line_to(cr, f.X + f.W + 10, f.Y + 6);
        cairo_line_to(cr, f.X + f.W - 20, f.Y + f.H + 22);
        cairo_line_to(cr, f.X + 20, f.Y + f.H + 26);
        cairo_close_path(cr);
        Fill(cr, Mix(rock, light, 0.35), Mix(rock, Hex(0), 0.6), f.X, f.Y, f.X, f.Y + f.H + 26);
        cairo_rectangle(cr, f.X, f.Y - 1, f.W, 3);
        SetColour(cr, Mix(light, Hex(0xFFFFFF), 0.2));
        cairo_set_source_rgba(cr, light.R, light.G, light.B, 0.35);
        cairo_fill(cr);
        break;
    }
    case P::Shelf:
        Plank(cr, f.X, f.Y, f.W, f.H, wood, random);
        // The two brackets are triangles 12 px wide hung from the underside. The offsets 20 and 32
        // differ because x is the left edge of each: the right one ends at 32 - 12 = 20 px from
        // the shelf's end, matching the left.
        for (double bx : {f.X + 20.0, f.X + f.W - 32.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, bx, f.Y + f.H);
            cairo_line_to(cr, bx + 12, f.Y + f.H);
            cairo_line_to(cr, bx + 12, f.Y + f.H + 30);
            cairo_close_path(cr);
            SetColour(cr, Mix(wood, Hex(0), 0.5));
            cairo_fill(cr);
        }
        break;
    case P::Table: {
        // The shadow lies at the table's foot or 4 px below the floor's start, whichever is higher
        // on the screen. In the lamp room the table ends at 590 and the floor starts near 553, so
        // it falls at about 557. The organ's table ends at 440, so there it falls at 440.
        Shadow(cr, f.X + 10, floorY + 4 > f.Y + f.H ? f.Y + f.H : floorY + 4, f.W - 20);
        // The legs start 14 px down and the top is 18 px thick, so the top, painted after them,
        // covers their upper 4 px and hides the joint. Both stand 16 px in from the ends, as the
        // right one is 18 px wide.
        for (double lx : {f.X + 16.0, f.X + f.W - 34.0})
            Plank(cr, lx, f.Y + 14, 18, f.H - 14, Mix(wood, Hex(0), 0.2), random);
        Plank(cr, f.X, f.Y, f.W, 18, wood, random);
        break;
    }
    case P::Crate:
        Shadow(cr, f.X, f.Y + f.H, f.W);
        Plank(cr, f.X, f.Y, f.W, f.H, Mix(wood, Hex(0xC09060), 0.3), random);
        for (int i = 1; i < 4; ++i) {
            cairo_rectangle(cr, f.X + 2, f.Y + f.H * i / 4.0, f.W - 4, 2);
            SetColour(cr, Hex(0x2A1808, 0.5));
            cairo_fill(cr);
        }
        cairo_move_to(cr, f.X + 4, f.Y + 4);
        cairo_line_to(cr, f.X + f.W - 4, f.Y + f.H - 4);
        cairo_set_line_width(cr, 6);
        SetColour(cr, Mix(wood, Hex(0), 0.3));
        cairo_stroke(cr);
        break;
    case P::Barrel: {
        Shadow(cr, f.X, f.Y + f.H, f.W);
        cairo_new_path(cr);
        cairo_move_to(cr, f.X + 8, f.Y);
        // The sides start 8 px inside the box and swell to about 2.5 px outside it at mid-height.
        // A barrel 100 px wide is thus 84 at the rim and about 105 at its widest, which is why the
        // hoops below reach 2 px past the box on both sides.
        cairo_curve_to(cr, f.X - 6, f.Y + f.H * 0.3, f.X - 6, f.Y + f.H * 0.7, f.X + 8, f.Y + f.H);
        cairo_line_to(cr, f.X + f.W - 8, f.Y + f.H);
        cairo_curve_to(cr, f.X + f.W + 6, f.Y + f.H * 0.7, f.X + f.W + 6, f.Y + f.H * 0.3, f.X + f.W - 8,
                       f.Y);
        cairo_close_path(cr);
        Fill(cr, Mix(wood, Hex(0xFFD0A0), 0.3), Mix(wood, Hex(0), 0.5), f.X, f.Y, f.X + f.W, f.Y);
        for (double t : {0.15, 0.5, 0.85}) {
            cairo_rectangle(cr, f.X - 2, f.Y + f.H * t - 3, f.W + 4, 6);
            SetColour(cr, Hex(0x404048));
            cairo_fill(cr);
        }
        break;
    }
    case P::Chest:
        Shadow(cr, f.X, f.Y + f.H, f.W);
        Plank(cr, f.X, f.Y + f.H * 0.3, f.W, f.H * 0.7, Hex(0x6A3A1A), random);
        cairo_new_path(cr);
        cairo_move_to(cr, f.X, f.Y + f.H * 0.3);
        // The body fills the lower 70 percent and the lid bows up from there. A curve does not
        // reach its control points: with a height of 110 the lid's crest lies about 5 px below
        // f.Y, although the controls are 4 px above it.
        cairo_curve_to(cr, f.X, f.Y - 4, f.X + f.W, f.Y - 4, f.X + f.W, f.Y + f.H * 0.3);
        cairo_close_path(cr);
        Fill(cr, Hex(0x9A5A2A), Hex(0x4A2A10), f.X, f.Y, f.X, f.Y + f.H * 0.3);
        cairo_rectangle(cr, f.X + f.W / 2 - 10, f.Y + f.H * 0.25, 20, 24);
        SetColour(cr, Hex(Palette::Gold));
        cairo_fill(cr);
        break;
    case P::Pedestal:
        Shadow(cr, f.X, f.Y + f.H, f.W);
        // Cap, shaft and foot go into one path and one fill, so the light crosses all three as on
        // a single stone. The shaft takes the height left by two slabs of 18 px, so a pedestal
        // must be taller than 36.
        cairo_rectangle(cr, f.X, f.Y, f.W, 18);
        cairo_rectangle(cr, f.X + f.W * 0.18, f.Y + 18, f.W * 0.64, f.H - 36);
        cairo_rectangle(cr, f.X - 6, f.Y + f.H - 18, f.W + 12, 18);
        Fill(cr, Mix(rock, Hex(0xE0E0F0), 0.4), Mix(rock, Hex(0), 0.4), f.X, 0, f.X + f.W, 0);
        break;
    case P::Anvil:
        Shadow(cr, f.X, f.Y + f.H, f.W);
        cairo_new_path(cr);
        // The horn runs 20 px left of the box. The surface MakeLooks makes for an anvil starts 6
        // px inside the box, so it does not reach out along the horn.
        cairo_move_to(cr, f.X - 20, f.Y);
        cairo_line_to(cr, f.X + f.W, f.Y);
        cairo_line_to(cr, f.X + f.W - 10, f.Y + 30);
        cairo_line_to(cr, f.X + f.W * 0.7, f.Y + 40);
        cairo_line_to(cr, f.X + f.W * 0.75, f.Y + f.H);
        cairo_line_to(cr, f.X + f.W * 0.2, f.Y + f.H);
        cairo_line_to(cr, f.X + f.W * 0.3, f.Y + 40);
        cairo_curve_to(cr, f.X, f.Y + 30, f.X - 10, f.Y + 14, f.X - 20, f.Y);
        cairo_close_path(cr);
        Fill(cr, Hex(0x707888), Hex(0x202430), f.X, f.Y, f.X, f.Y + f.H);
        break;
    case P::Boat:
        cairo_new_path(cr);
        cairo_move_to(cr, f.X, f.Y);
        cairo_line_to(cr, f.X + f.W, f.Y - 6);
        cairo_curve_to(cr, f.X + f.W * 0.9, f.Y + f.H, f.X + f.W * 0.2, f.Y + f.H, f.X, f.Y);
        cairo_close_path(cr);
        Fill(cr, Hex(0x8A5A30), Hex(0x3A2010), f.X, f.Y, f.X, f.Y + f.H);
        cairo_rectangle(cr, f.X + 10, f.Y - 4, f.W - 20, 6);
        SetColour(cr, Hex(0xA06A38));
        cairo_fill(cr);
        break;
    case P::Arch: {
        // The half circle's radius is half the width and its centre lies that far below f.Y, so
        // the crown just touches the top of the box. For the gate, 270 wide, the radius is 135 and
        // the straight sides begin at f.Y + 135. The height must be at least the radius. From Pi
        // to 2 Pi the arc goes over the top, because y grows downwards.
        double r = f.W / 2.0;
        cairo_new_path(cr);
        cairo_move_to(cr, f.X, f.Y + f.H);
        cairo_line_to(cr, f.X, f.Y + r);
        cairo_arc(cr, f.X + r, f.Y + r, r, Pi, 2 * Pi);
        cairo_line_to(cr, f.X + f.W, f.Y + f.H);
        cairo_close_path(cr);
        Fill(cr, Hex(0x05060F, 0.9), Mix(Hex(0x101430), light, 0.2), f.X, f.Y, f.X, f.Y + f.H);
        cairo_new_path(cr);
        cairo_move_to(cr, f.X - 14, f.Y + f.H);
        cairo_line_to(cr, f.X - 14, f.Y + r);
        cairo_arc(cr, f.X + r, f.Y + r, r + 14, Pi, 2 * Pi);
        cairo_line_to(cr, f.X + f.W + 14, f.Y + f.H);
        cairo_set_line_width(cr, 16);
        SetColour(cr, Mix(rock, light, 0.3));
        cairo_stroke(cr);
        // Nine joints, 22.5 degrees apart, from r + 6 to r + 22. That is just the width of the
        // stone ring, which is stroked 16 px wide around the radius r + 14, so change these
        // numbers together.
        for (int i = 0; i <= 8; ++i) {
            double a = Pi + Pi * i / 8;
            cairo_move_to(cr, f.X + r + std::cos(a) * (r + 6), f.Y + r + std::sin(a) * (r + 6));
            cairo_line_to(cr, f.X + r + std::cos(a) * (r + 22), f.Y + r + std::sin(a) * (r + 22));
        }
        cairo_set_line_width(cr, 2);
        SetColour(cr, Hex(0, 0.4));
        cairo_stroke(cr);
        break;
    }
    case P::Shaft: {
        // The beam is clear at both edges and strongest in the middle, so it has no hard sides.
        // Its outline widens from 40 percent of the width at the top of the picture to all of it
        // at the bottom: 80 px to 200 px for the wells.
        cairo_pattern_t* p = cairo_pattern_create_linear(f.X, 0, f.X + f.W, 0);
        cairo_pattern_add_color_stop_rgba(p, 0, light.R, light.G, light.B, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 0.8, 0.9, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(p, 1, light.R, light.G, light.B, 0);
        cairo_move_to(cr, f.X + f.W * 0.3, 0);
        cairo_line_to(cr, f.X + f.W * 0.7, 0);
        cairo_line_to(cr, f.X + f.W, f.Y + f.H);
        cairo_line_to(cr, f.X, f.Y + f.H);
        cairo_close_path(cr);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        break;
    }
    case P::Water: {
        cairo_rectangle(cr, f.X, f.Y, f.W, f.H);
        Fill(cr, Hex(0x2A5A90, 0.75), Hex(0x0A1A38, 0.9), 0, f.Y, 0, f.Y + f.H);
        // Thirty thin streaks of light, each filled on its own because its strength is drawn anew.
        // Their height stays 4 px clear of both edges of the water.
        for (int i = 0; i < 30; ++i) {
            cairo_rectangle(cr, random->Uniform(f.X, f.X + f.W), random->Uniform(f.Y + 4, f.Y + f.H - 4),
                            random->Uniform(20, 70), 1.5);
            SetColour(cr, Hex(0xA0D0FF, random->Uniform(0.2, 0.5)));
            cairo_fill(cr);
        }
        break;
    }
    case P::Furnace: {
        cairo_new_path(cr);
        cairo_move_to(cr, f.X, f.Y + f.H);
        cairo_line_to(cr, f.X + f.W * 0.1, f.Y);
        cairo_line_to(cr, f.X + f.W * 0.9, f.Y);
        cairo_line_to(cr, f.X + f.W, f.Y + f.H);
        cairo_close_path(cr);
        Fill(cr, Hex(0x5A3A30), Hex(0x1A1010), f.X, f.Y, f.X + f.W, f.Y + f.H);
        // The mouth is half the furnace's width under a round top, so its radius is a quarter of
        // the width. The mouth's height, 0.4 of f.H, must be at least that: for the great forge,
        // 270 by 300, it is 120 against 67.5. The glow comes last so that it spills over the
        // masonry.
        double mx = f.X + f.W * 0.25, my = f.Y + f.H * 0.45, mw = f.W * 0.5, mh = f.H * 0.4;
        cairo_new_path(cr);
        cairo_move_to(cr, mx, my + mh);
        cairo_line_to(cr, mx, my + mw / 2);
        cairo_arc(cr, mx + mw / 2, my + mw / 2, mw / 2, Pi, 2 * Pi);
        cairo_line_to(cr, mx + mw, my + mh);
        cairo_close_path(cr);
        Fill(cr, Hex(0xFFE080), Hex(0xE04010), 0, my, 0, my + mh);
        PaintGlow(cr, mx + mw / 2, my + mh * 0.7, mw * 1.3, Hex(0xFF7030, 0.45));
        break;
    }
    case P::Pipes:
        for (int i = 0; i < 11; ++i) {
            // The pipes stand on one line and their heights follow half a sine wave. The middle
            // one, i = 5, has the full 280 px of the organ; the outer two have about 0.53 of it,
            // near 148 px. Taking i + 0.5 makes the row symmetrical.
            double px = f.X + i * f.W / 11.0, ph = f.H * (0.45 + 0.55 * std::sin(Pi * (i + 0.5) / 11));
            cairo_rectangle(cr, px + 3, f.Y + f.H - ph, f.W / 11.0 - 6, ph);
            Fill(cr, Hex(0xE8E0FF, 0.85), Hex(0x6A60A0, 0.85), px, 0, px + f.W / 11.0, 0);
            cairo_rectangle(cr, px + 6, f.Y + f.H - ph * 0.25, f.W / 11.0 - 12, 5);
            SetColour(cr, Hex(0x201840));
            cairo_fill(cr);
        }
        break;
    case P::Frame:
        cairo_rectangle(cr, f.X, f.Y, f.W, f.H);
        Fill(cr, Hex(0xF0C860), Hex(0x7A5018), f.X, f.Y, f.X + f.W, f.Y + f.H);
        // The inner panel is laid over the gilt rectangle and leaves 12 px of it showing all round
        // as the frame, so a frame must be more than 24 px in both directions.
        cairo_rectangle(cr, f.X + 12, f.Y + 12, f.W - 24, f.H - 24);
        Fill(cr, Mix(Hex(0x506890), light, 0.3), Hex(0x182038), f.X, f.Y, f.X + f.W, f.Y + f.H);
        cairo_move_to(cr, f.X + 30, f.Y + f.H - 30);
        cairo_line_to(cr, f.X + f.W - 40, f.Y + 30);
        cairo_set_line_width(cr, 6);
        SetColour(cr, Hex(0xFFFFFF, 0.18));
        cairo_stroke(cr);
        break;
    case P::Telescope:
        cairo_save(cr);
        // The tube is drawn in axes moved to the pivot and turned by -0.55 radians, about 31
        // degrees, which lifts its right end. The legs are drawn after the restore and start at
        // the same point, so a moved pivot must be changed in both places.
        cairo_translate(cr, f.X + f.W * 0.4, f.Y + f.H * 0.5);
        cairo_rotate(cr, -0.55);
        cairo_rectangle(cr, -f.W * 0.5, -16, f.W * 0.9, 32);
        Fill(cr, Hex(0xE0B050), Hex(0x6A4A18), 0, -16, 0, 16);
        cairo_rectangle(cr, f.W * 0.4, -22, 20, 44);
        SetColour(cr, Hex(0x8A6020));
        cairo_fill(cr);
        cairo_restore(cr);
        for (double dx : {-50.0, 0.0, 50.0}) {
            cairo_move_to(cr, f.X + f.W * 0.4, f.Y + f.H * 0.5);
            cairo_line_to(cr, f.X + f.W * 0.4 + dx, f.Y + f.H);
        }
        cairo_set_line_width(cr, 6);
        SetColour(cr, Hex(0x4A3018));
        cairo_stroke(cr);
        break;
    case P::Roots:
        for (int i = 0; i < 14; ++i) {
            // The roots are placed from the picture's corner by f.W and f.H alone, not by f.X and
            // f.Y. That fits the two rows that use them, whose box is the whole screen at 0, 0.
            // They stand early in those rows so that ledges and pedestals cover them.
            double x = random->Uniform(0, f.W), y = random->Uniform(-40, f.H * 0.3);
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + random->Uniform(-200, 200), y + random->Uniform(100, 300),
                           x + random->Uniform(-200, 200), y + random->Uniform(200, 450),
                           x + random->Uniform(-300, 300), y + random->Uniform(400, 700));
            cairo_set_line_width(cr, random->Uniform(10, 30));
            SetColour(cr, Mix(Hex(0x3A2A18), light, random->Uniform(0.05, 0.2)));
            cairo_stroke(cr);
        }
        break;
    case P::Jars:
        for (int i = 0; i < 3; ++i) {
            // Three jars on one base line, rising to the right: 0.6, 0.75 and 0.9 of the height,
            // which for 110 gives 66, 82.5 and 99 px. The 6 px taken off the width keep them
            // apart.
            double jx = f.X + i * f.W / 3.0, jw = f.W / 3.0 - 6, jh = f.H * (0.6 + 0.15 * i);
            cairo_new_path(cr);
            cairo_move_to(cr, jx + jw * 0.25, f.Y + f.H - jh);
            cairo_curve_to(cr, jx - 6, f.Y + f.H - jh * 0.7, jx, f.Y + f.H, jx + jw / 2, f.Y + f.H);
            cairo_curve_to(cr, jx + jw, f.Y + f.H, jx + jw + 6, f.Y + f.H - jh * 0.7, jx + jw * 0.75,
                           f.Y + f.H - jh);
            cairo_close_path(cr);
            Fill(cr, Hex(0xB07040), Hex(0x4A2A18), jx, 0, jx + jw, 0);
        }
        break;
    case P::Lamps: {
        Plank(cr, f.X, f.Y, f.W, 16, Mix(wood, Hex(0), 0.3), random);
        for (double x = f.X + 40; x < f.X + f.W - 20; x += random->Uniform(70, 110)) {
            // The drop is drawn between 30 and f.H, so the height given for lamps is the longest
            // wire and not the whole extent, and must be at least 30. With f.H at 60, the lowest
            // lamp body ends 16 + 60 + 26 = 102 px below f.Y. The glow is painted before the body
            // so that the lamp stays crisp.
            double drop = random->Uniform(30, f.H);
            Line(cr, x, f.Y + 16, x, f.Y + 16 + drop, Hex(0x2A2020), 1.5);
            PaintGlow(cr, x, f.Y + drop + 34, 46, Hex(Palette::LanternGlow, 0.35));
            cairo_rectangle(cr, x - 9, f.Y + 16 + drop, 18, 26);
            Fill(cr, Hex(0xFFD890), Hex(0x8A5A20), x - 9, 0, x + 9, 0);
            cairo_rectangle(cr, x - 11, f.Y + 14 + drop, 22, 4);
            cairo_rectangle(cr, x - 11, f.Y + 40 + drop, 22, 4);
            SetColour(cr, Hex(0x2A2A30));
            cairo_fill(cr);
        }
        break;
    }
    case P::Maps:
        for (int i = 0; i < 7; ++i) {
            // The sheet's size is drawn first because it limits where the sheet may start: x and y
            // leave room for the whole of it inside the box. The later turn of up to 0.15 radians
            // is about its middle, so only corners can stick out.
            double mw = random->Uniform(60, 110), mh = random->Uniform(45, 80);
            double x = f.X + random->Uniform(0, f.W - mw), y = f.Y + random->Uniform(0, f.H - mh);
            cairo_save(cr);
            cairo_translate(cr, x + mw / 2, y + mh / 2);
            cairo_rotate(cr, random->Uniform(-0.15, 0.15));
            cairo_rectangle(cr, -mw / 2, -mh / 2, mw, mh);
            Fill(cr, Mix(Hex(0xE0CFA0), light, 0.2), Hex(0x8A7850), 0, -mh / 2, 0, mh / 2);
            for (int k = 0; k < 4; ++k) {
                cairo_move_to(cr, random->Uniform(-mw / 2, mw / 2), random->Uniform(-mh / 2, mh / 2));
                cairo_curve_to(cr, random->Uniform(-mw / 2, mw / 2), random->Uniform(-mh / 2, mh / 2),
                               random->Uniform(-mw / 2, mw / 2), random->Uniform(-mh / 2, mh / 2),
                               random->Uniform(-mw / 2, mw / 2), random->Uniform(-mh / 2, mh / 2));
            }
            SetColour(cr, Hex(0x6A4A2A, 0.6));
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            cairo_arc(cr, 0, -mh / 2 + 5, 3, 0, 2 * Pi);
            SetColour(cr, Hex(0xB03020));
            cairo_fill(cr);
            cairo_restore(cr);
        }
        break;
    case P::Benches:
        for (int i = 0; i < 3; ++i) {
            double y = f.Y + i * f.H / 3.0, inset = (2 - i) * 30;
            Plank(cr, f.X + inset, y - 40, f.W - 2 * inset, 12, Mix(wood, Hex(0), 0.25), random);
            Plank(cr, f.X + inset, y, f.W - 2 * inset, 14, wood, random);
            for (double lx : {f.X + inset + 14, f.X + f.W - inset - 26})
                Plank(cr, lx, y + 14, 12, f.H / 3.0 - 14, Mix(wood, Hex(0), 0.35), random);
        }
        break;
    case P::Net: {
        cairo_new_path(cr);
        // Upright and cross strands, 16 px apart, collect in one path and are stroked together. A
        // net of 200 by 160 has 13 of the first and 11 of the second. The pole is painted last,
        // over the net's upper edge.
        for (double x = f.X; x <= f.X + f.W; x += 16) {
            cairo_move_to(cr, x, f.Y + 6 * std::sin(x * 0.05));
            cairo_curve_to(cr, x + 10, f.Y + f.H * 0.4, x - 10, f.Y + f.H * 0.7, x + 4, f.Y + f.H);
        }
        for (double y = f.Y; y <= f.Y + f.H; y += 16) {
            cairo_move_to(cr, f.X, y);
            cairo_curve_to(cr, f.X + f.W * 0.3, y + 20, f.X + f.W * 0.7, y + 20, f.X + f.W, y);
        }
        SetColour(cr, Mix(Hex(0xC0B090), light, 0.2));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        Plank(cr, f.X - 10, f.Y - 8, f.W + 20, 10, wood, random);
        break;
    }
    case P::Stairs:
        for (int i = 0; i < 8; ++i) {
            // The steps climb to the right and each is a column down to the base, so no gap shows
            // under it. For 230 by 200 a step is 28.75 wide and 25 high, and the last one's top is
            // f.Y. The 2 px of extra width are covered by the next column, which hides the seam.
            double sx = f.X + i * f.W / 8.0, sy = f.Y + f.H - (i + 1) * f.H / 8.0;
            cairo_rectangle(cr, sx, sy, f.W / 8.0 + 2, f.Y + f.H - sy);
            Fill(cr, Mix(rock, light, 0.3), Mix(rock, Hex(0), 0.5), sx, sy, sx, f.Y + f.H);
            cairo_rectangle(cr, sx, sy, f.W / 8.0 + 2, 3);
            SetColour(cr, Mix(light, Hex(0xFFFFFF), 0.2));
            cairo_fill(cr);
        }
        break;
    case P::Chains:
        for (double x = f.X; x < f.X + f.W; x += random->Uniform(60, 120)) {
            double length = random->Uniform(f.H * 0.4, f.H);
            for (double y = f.Y; y < f.Y + length; y += 12) {
                cairo_new_path(cr);
                // Links are 14 px high and 12 px apart, so neighbours overlap by 2. As y grows by
                // 12 the quotient grows by one, so wide and narrow links alternate, as a chain
                // seen face on and edge on.
                Ellipse(cr, x, y, int(y / 12) % 2 ? 3 : 5, 7);
                SetColour(cr, Hex(0x5A5660));
                cairo_set_line_width(cr, 2.2);
                cairo_stroke(cr);
            }
            cairo_move_to(cr, x, f.Y + length);
            cairo_line_to(cr, x + 10, f.Y + length + 14);
            cairo_line_to(cr, x, f.Y + length + 20);
            SetColour(cr, Hex(0x5A5660));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        break;
    case P::Pillar:
        cairo_rectangle(cr, f.X, f.Y, f.W, f.H);
        Fill(cr, Mix(rock, Hex(0xE0D8C0), 0.45), Mix(rock, Hex(0), 0.5), f.X, 0, f.X + f.W, 0);
        for (double x = f.X + 8; x < f.X + f.W - 4; x += 10) {
            cairo_rectangle(cr, x, f.Y + 20, 2, f.H - 40);
            SetColour(cr, Hex(0, 0.2));
            cairo_fill(cr);
        }
        // Capital and base are painted after the shaft and its flutes and are 10 px wider on both
        // sides, so they cover the shaft's ends.
        cairo_rectangle(cr, f.X - 10, f.Y, f.W + 20, 20);
        cairo_rectangle(cr, f.X - 10, f.Y + f.H - 20, f.W + 20, 20);
        Fill(cr, Mix(rock, Hex(0xE0D8C0), 0.5), Mix(rock, Hex(0), 0.4), f.X, 0, f.X + f.W, 0);
        break;
    case P::Hooks:
        // Just the rail. The pegs and what hangs from them are painted by PaintPlace, after the
        // clutter on the surfaces, so that they hang in front of it.
        Plank(cr, f.X, f.Y, f.W, f.H, Mix(wood, Hex(0), 0.2), random);
        break;
    case P::Heap: {
        cairo_new_path(cr);
        cairo_move_to(cr, f.X - 20, f.Y + f.H);
        // The mound spreads 20 px past the box at its foot, and its crest lies a little below f.Y:
        // for a height of 44 about 6.5 px, although the control points are 6 px above.
        cairo_curve_to(cr, f.X + f.W * 0.1, f.Y - 6, f.X + f.W * 0.9, f.Y - 6, f.X + f.W + 20, f.Y + f.H);
        cairo_close_path(cr);
        Fill(cr, Mix(Hex(0x3A2E2A), light, 0.18), Hex(0x140E10), 0, f.Y, 0, f.Y + f.H);
        for (int i = 0; i < 18; ++i) {
            double x = random->Uniform(f.X, f.X + f.W), y = random->Uniform(f.Y + 8, f.Y + f.H);
            PaintStone(cr, Stones[random->Next() % 7], x, y, random->Uniform(2, 5), 0.4);
        }
        break;
    }
    case P::Window: {
        cairo_new_path(cr);
        cairo_move_to(cr, f.X, f.Y + f.H);
        cairo_line_to(cr, f.X, f.Y + f.W / 2.0);
        cairo_arc(cr, f.X + f.W / 2.0, f.Y + f.W / 2.0, f.W / 2.0, Pi, 2 * Pi);
        cairo_line_to(cr, f.X + f.W, f.Y + f.H);
        cairo_close_path(cr);
        Fill(cr, Mix(light, Hex(0xFFFFFF), 0.4), Mix(light, Hex(0x101030), 0.5), 0, f.Y, 0, f.Y + f.H);
        // The glow goes over the pane and the bars go over the glow, so the bars stay dark against
        // the light. The round top takes half the width as its radius, so a window must be at
        // least that high.
        PaintGlow(cr, f.X + f.W / 2.0, f.Y + f.H / 2.0, f.W * 1.1, Hex(d.Light, 0.3));
        cairo_move_to(cr, f.X + f.W / 2.0, f.Y);
        cairo_line_to(cr, f.X + f.W / 2.0, f.Y + f.H);
        cairo_move_to(cr, f.X, f.Y + f.H * 0.55);
        cairo_line_to(cr, f.X + f.W, f.Y + f.H * 0.55);
        cairo_set_line_width(cr, 6);
        SetColour(cr, Hex(0x201810));
        cairo_stroke(cr);
        break;
    }
    }
}

// What stands in front of things in each place, by (chapter - 1) x 3 + place.
const std::vector<std::vector<ThingKind>> CoverKinds = {
    {K::Rocks, K::Sack, K::Planks, K::Bones}, {K::Pots, K::Sack, K::BookRow},
    {K::BookRow, K::Pots, K::Sack},           {K::Crystals, K::Rocks, K::Sack},
    {K::BookRow, K::Crystals, K::Pots},       {K::Crystals, K::Pots, K::BookRow},
    {K::Rocks, K::Leaves, K::Planks},         {K::Planks, K::Sack, K::Pots, K::Rocks},
    {K::BookRow, K::Pots, K::Sack},           {K::Rocks, K::Planks, K::Sack},
    {K::Planks, K::Rocks, K::Sack, K::Pots},  {K::Pots, K::Sack, K::Rocks},
    {K::Fern, K::Rocks, K::Leaves},           {K::Crystals, K::Pots, K::BookRow},
    {K::BookRow, K::Pots, K::Sack},           {K::Fern, K::Leaves, K::Rocks},
    {K::Sack, K::Leaves, K::Pots, K::Planks}, {K::Fern, K::Leaves, K::Rocks},
};

// Kinds a player could take one for another at a glance.
const std::vector<std::vector<ThingKind>> LookAlikes = {
    {K::Cup, K::Goblet},
    {K::Lantern, K::OilLamp, K::Candle, K::Candlestick, K::Torch},
    {K::Star, K::Sun, K::Gear},
    {K::Knife, K::Dagger, K::Sword, K::Chisel},
    {K::Book, K::Scroll, K::Letter, K::MapPiece, K::BookRow},
    {K::Ring, K::Locket, K::Button, K::Coin},
    {K::Bottle, K::Vial, K::Flask, K::Inkpot},
    {K::Vase, K::Urn, K::Jug, K::Bowl, K::Teapot, K::Pots},
    {K::Purse, K::Sack},
    {K::Spoon, K::Ladle, K::Fork},
    {K::Lens, K::Spectacles, K::Mirror, K::Watch, K::Compass},
    {K::Acorn, K::Seed, K::Egg, K::Pinecone},
    {K::Leaf, K::Clover, K::Feather, K::Leaves},
    {K::Bell, K::Thimble, K::Helmet},
    {K::Moon, K::Horseshoe},
    {K::Apple, K::Pear, K::Cherry},
    {K::Bird, K::Owl},
    {K::Spider, K::Crab},
    {K::Shell, K::Snail},
    {K::Hammer, K::Axe, K::Pick, K::Tongs},
    {K::Shovel, K::Trowel, K::Brush},
    {K::Gem, K::Crystals},
    {K::Whistle, K::Flute, K::Horn, K::OrganKey},
    {K::Key, K::Padlock},
    {K::Bone, K::Bones},
};

} // namespace

// True when one group holds both kinds, in either order: a cup and a goblet are alike, a cup and a
// vase are not. A kind in no group, such as a crown, is like itself only. PaintPlace relies on
// this to keep misleading things out of the clutter.
bool LooksAlike(ThingKind a, ThingKind b) {
    if (a == b) return true;
    for (const std::vector<ThingKind>& alike : LookAlikes)
        if (std::find(alike.begin(), alike.end(), a) != alike.end() &&
            std::find(alike.begin(), alike.end(), b) != alike.end())
            return true;
    return false;
}

namespace {

// Gives a foreground piece its colour in this room: its own one, with some of the room's light and
// then some black mixed in. Four kinds have their colour here; the others take it from ThingLooks,
// which is indexed by the enum's value.
uint32_t CoverColour(ThingKind kind, const PlaceDesign& d) {
    uint32_t own = kind == K::Rocks      ? 0x4A3A40
                   : kind == K::Crystals ? 0xB0A0F0
                   : kind == K::Fern     ? 0x3A8040
                   : kind == K::Pots     ? 0x9A5A30
                                         : ThingLooks[int(kind)].Colour;
    Colour c = Mix(Mix(Hex(own), Hex(d.Light), 0.2), Hex(0), 0.15);
    // Packs the channels as 0xRRGGBB, so 0.5 becomes 128. They must lie between 0 and 1, as a
    // larger value would run into the neighbouring channel's bits.
    return uint32_t(std::lround(c.R * 255)) << 16 | uint32_t(std::lround(c.G * 255)) << 8 |
           uint32_t(std::lround(c.B * 255));
}

std::vector<PlaceLook> MakeLooks() {
    std::vector<PlaceLook> looks;
    for (const PlaceDesign& d : Designs()) {
        PlaceLook look{d.Name, {}, {}, {}, d.Light};
        // looks.size() is the index of the row being built, because the row is only added at the
        // end of the loop. CoverKinds must therefore have a list for every design. The two vectors
        // filled here run in parallel: a cover's colour has the cover's index.
        for (ThingKind kind : CoverKinds[looks.size()]) {
            look.Covers.push_back(kind);
            look.CoverColours.push_back(CoverColour(kind, d));
        }
        for (const Furnishing& f : d.Furnishings) {
            if (!Rests(f.Kind)) continue;
            // Wide flat tops can be used to their ends; the other kinds lose 6 px on both sides,
            // where their outline may curve away.
            int inset =
                f.Kind == P::Floor || f.Kind == P::Ledge || f.Kind == P::Shelf || f.Kind == P::Table ? 0 : 6;
            // Things sink 2 px into a top so that they do not seem to float, except on the floor.
            // The crate at 160, 500 with a width of 120 gives a surface from 166 to 274 at height
            // 502.
            look.Surfaces.push_back({f.X + inset, f.X + f.W - inset, f.Y + (f.Kind == P::Floor ? 0 : 2)});
        }
        looks.push_back(look);
    }
    return looks;
}

} // namespace

// The looks are built on the first call and live as long as the program, so the reference can be
// kept. Chapter must be 1 to 6 and place 0 to 2, which gives the indices 0 to 17.
const PlaceLook& GetPlace(int chapter, int place) {
    static const std::vector<PlaceLook> looks = MakeLooks();
    return looks[size_t((chapter - 1) * 3 + place)];
}

// Paints from back to front: background, furnishings, shelf goods, clutter on the surfaces, things
// on pegs, clutter on the floor, then cobwebs and the dark edge. Each layer covers the ones before
// it, so the order is part of the picture.
void PaintPlace(cairo_t* cr, int w, int h, int chapter, int place) {
    const PlaceDesign& d = Designs()[size_t((chapter - 1) * 3 + place)];
    // One stream seeded from chapter and place serves the whole picture, so each place has a seed
    // of its own: 153 for chapter 1, place 1. Adding, removing or moving a draw changes everything
    // painted after it.
    Random random(uint64_t(chapter) * 131 + uint64_t(place) * 17 + 5);
    if (place == 0) {
        // The chamber painter is given the chapter counted from 0 here, while the rest of this
        // function counts from 1.
        PaintSceneChamber(cr, w, h, chapter - 1);
    } else {
        // A room cut into the rock: its wall, its light, its floor.
        PaintCave(cr, w, h, w * 0.5, h * 0.18, uint64_t(chapter * 10 + place));
        // The wall leaves 70 px of cave at the sides and 40 px above. The wall patterns and the
        // cobwebs below use the same two numbers, so they must be changed along with it.
        cairo_rectangle(cr, 70, 40, w - 140, h * d.FloorTop - 40);
        Colour wall = Hex(d.Wall);
        Fill(cr, Mix(wall, Hex(d.Light), 0.18), Mix(wall, Hex(0), 0.55), 0, 40, 0, h * d.FloorTop);
        // The far wall, built as the room is.
        double wallBottom = h * d.FloorTop;
        Colour shade = Hex(0, 0.22), lit = Mix(wall, Hex(d.Light), 0.35);
        switch (d.Style) {
        case W::Brick:
        case W::Chamber:
            for (double y = 70; y < wallBottom; y += 46) {
                // Every other course is moved by half a brick. At y = 70 the remainder is 70, so
                // the course starts at 25 and its first joint is held at the wall's edge by the
                // max below; at y = 116 the remainder is 24 and the course is not moved.
                double shift = std::fmod(y, 92) < 46 ? 0 : 45;
                for (double x = 70 - shift; x < w - 70; x += 90)
                    cairo_rectangle(cr, std::max(70.0, x), y, 2, 46);
                cairo_rectangle(cr, 70, y, w - 140, 2);
            }
            // All the joints are filled at once. Filled one by one, the translucent shade would be
            // laid on twice and look darker wherever an upright joint meets a course.
            SetColour(cr, shade);
            cairo_fill(cr);
            break;
        case W::Panels:
            for (double x = 70; x < w - 70; x += 128) {
                cairo_rectangle(cr, x + 10, 60, 108, wallBottom - 120);
                SetColour(cr, Hex(0, 0.18));
                cairo_set_line_width(cr, 4);
                cairo_stroke(cr);
            }
            // The wainscot takes the lowest 50 px of the wall. The panels above end 60 px from the
            // floor, which leaves a strip of 10 px between them.
            cairo_rectangle(cr, 70, wallBottom - 50, w - 140, 50);
            Fill(cr, Mix(Hex(0x5A3A22), Hex(d.Light), 0.2), Hex(0x2A1A10), 0, wallBottom - 50, 0, wallBottom);
            break;
        case W::Rock:
        case W::Dome:
            for (int i = 0; i < 90; ++i) {
                double x = random.Uniform(70, w - 70), y = random.Uniform(40, wallBottom),
                       r = random.Uniform(20, 60);
                cairo_new_path(cr);
                Ellipse(cr, x, y, r, r * random.Uniform(0.5, 0.9));
                SetColour(cr, random.Next() % 2 ? Hex(0, random.Uniform(0.08, 0.2))
                                                : Colour{lit.R, lit.G, lit.B, random.Uniform(0.05, 0.15)});
                cairo_fill(cr);
            }
            // A dome is the rock wall with 160 small points of light over its patches. They stay
            // in the upper 60 percent of the wall, above about y = 332, and must come after the
            // patches or these would dull them.
            if (d.Style == W::Dome)
                for (int i = 0; i < 160; ++i) {
                    cairo_new_path(cr);
                    cairo_arc(cr, random.Uniform(80, w - 80), random.Uniform(50, wallBottom * 0.6),
                              random.Uniform(0.6, 1.8), 0, 2 * Pi);
                    SetColour(cr, Hex(0xE0E8FF, random.Uniform(0.3, 0.9)));
                    cairo_fill(cr);
                }
            break;
        case W::Crystal:
            for (int i = 0; i < 40; ++i) {
                // The crystals reach 10 px below the wall's lower edge, and the floor painted
                // afterwards covers their feet, so they seem to grow from behind it.
                double x = random.Uniform(70, w - 70), bottom = wallBottom + 10,
                       top = random.Uniform(80, wallBottom - 60);
                double half = random.Uniform(10, 30);
                cairo_new_path(cr);
                cairo_move_to(cr, x - half, bottom);
                cairo_line_to(cr, x - half * 0.7, top + half);
                cairo_line_to(cr, x, top);
                cairo_line_to(cr, x + half * 0.7, top + half);
                cairo_line_to(cr, x + half, bottom);
                cairo_close_path(cr);
                Fill(cr, Hex(d.Light, 0.22), Hex(0x201840, 0.3), x - half, top, x + half, bottom);
            }
            break;
        case W::Planks:
            for (double x = 70; x < w - 70; x += 34) {
                cairo_rectangle(cr, x, 40, 2, wallBottom - 40);
                SetColour(cr, Hex(0, 0.3));
                cairo_fill(cr);
                for (double y : {90.0, wallBottom - 60}) {
                    cairo_arc(cr, x + 17, y, 1.6, 0, 2 * Pi);
                    SetColour(cr, Hex(0x1A1410, 0.7));
                    cairo_fill(cr);
                }
            }
            break;
        case W::Tiles:
            for (double y = 50; y < wallBottom; y += 56)
                for (double x = 76; x < w - 76; x += 56) {
                    // Column plus row, odd or even, gives the chequered pattern: the first tile is
                    // light, its neighbours to the right and below are dark. Each diamond is 52 px
                    // across in a cell of 56, so 4 px of wall show between the points.
                    bool dark = (int((x - 76) / 56) + int((y - 50) / 56)) % 2;
                    cairo_new_path(cr);
                    cairo_move_to(cr, x + 28, y + 2);
                    cairo_line_to(cr, x + 54, y + 28);
                    cairo_line_to(cr, x + 28, y + 54);
                    cairo_line_to(cr, x + 2, y + 28);
                    cairo_close_path(cr);
                    SetColour(cr, dark ? Hex(0, 0.18) : Colour{lit.R, lit.G, lit.B, 0.16});
                    cairo_fill(cr);
                }
            break;
        case W::Earth:
            for (int i = 0; i < 24; ++i) {
                double x = random.Uniform(70, w - 70);
                cairo_move_to(cr, x, 40);
                cairo_curve_to(cr, x + random.Uniform(-80, 80), 160, x + random.Uniform(-80, 80), 260,
                               x + random.Uniform(-120, 120), random.Uniform(200, wallBottom));
                cairo_set_line_width(cr, random.Uniform(2, 7));
                SetColour(cr, Mix(Hex(0x3A2A18), Hex(d.Light), 0.1));
                cairo_stroke(cr);
            }
            break;
        case W::Grain:
            // The rings begin at 1 because Ellipse cannot take a radius of 0. The strength goes
            // through three steps, 0.12, 0.17 and 0.22, so the rings do not look evenly drawn.
            for (int i = 1; i < 30; ++i) {
                cairo_new_path(cr);
                Ellipse(cr, w / 2.0, wallBottom * 0.55, i * 22.0, i * 13.0);
                SetColour(cr, Hex(0, 0.12 + 0.05 * (i % 3)));
                cairo_set_line_width(cr, 2.5);
                cairo_stroke(cr);
            }
            break;
        }
        PaintGlow(cr, w * 0.5, h * 0.3, w * 0.5, Hex(d.Light, 0.28));
        PaintCaveFloor(cr, w, h, d.FloorTop);
        cairo_rectangle(cr, 0, h * d.FloorTop, w, h * (1 - d.FloorTop));
        Fill(cr, Mix(Hex(0x4A3A30), Hex(d.Light), 0.15), Hex(0x100C10), 0, h * d.FloorTop, 0, h);
        for (double x = 0; x < w; x += 120) {
            // The joints of the floor spread towards the viewer: each x is brought closer to the
            // middle at the wall and pushed away from it at the bottom. The first, x = 0, runs
            // from about 205 at the wall to -205 at the lower edge, outside the picture.
            cairo_move_to(cr, w / 2 + (x - w / 2) * 0.6, h * d.FloorTop);
            cairo_line_to(cr, w / 2 + (x - w / 2) * 1.4, h);
        }
        SetColour(cr, Hex(0, 0.25));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // Two lanterns on the wall, warm on the stone.
        for (double lx : {0.12, 0.88}) {
            PaintGlow(cr, w * lx, h * 0.16, 90, Hex(Palette::LanternGlow, 0.4));
            PaintGlow(cr, w * lx, h * 0.16, 18, Hex(Palette::Lantern, 0.9));
        }
    }
    // The furnishings draw from the same stream as the clutter below, so a change to one of them
    // also rearranges what lies around it.
    for (const Furnishing& f : d.Furnishings) PaintFurnishing(cr, f, d, &random, h);
    // What the place keeps on its shelves and ledges, none of it on any list: jugs, rows of books, sacks.
    const auto& rests = GetPlace(chapter, place).Surfaces;
    for (const Surface& s : rests) {
        // Pieces start 70 to 150 px apart and are at most 44 px wide, so the goods leave gaps for
        // the clutter to fill. None starts within 40 px of the right end.
        for (double x = s.X0 + random.Uniform(4, 40); x < s.X1 - 40; x += random.Uniform(70, 150)) {
            int what = int(random.Next() % 3);
            double dh = random.Uniform(22, 40), dw = random.Uniform(26, 44);
            cairo_save(cr);
            // The origin is the piece's upper left corner. Its shapes reach down to dh, so its
            // foot comes to lie 2 px below the surface's edge.
            cairo_translate(cr, x, s.Y - dh + 2);
            Colour tone = Mix(Hex(d.Light), Hex(0x302030), 0.7);
            if (what == 0) {
                cairo_move_to(cr, dw * 0.3, 0);
                cairo_curve_to(cr, -dw * 0.1, dh * 0.4, 0, dh, dw / 2, dh);
                cairo_curve_to(cr, dw, dh, dw * 1.1, dh * 0.4, dw * 0.7, 0);
                cairo_close_path(cr);
                Fill(cr, Mix(Hex(0x8A5A38), tone, 0.4), Hex(0x2A1810), 0, 0, dw, dh);
            } else if (what == 1) {
                // Spines 6 px wide stand at every 7 px with a thin gap. Each has its own height,
                // and starting at dh - bh keeps all their feet on the shelf.
                for (double bx = 0; bx < dw; bx += 7) {
                    double bh = dh * random.Uniform(0.7, 1.0);
                    cairo_rectangle(cr, bx, dh - bh, 6, bh);
                    SetColour(cr, Mix(Hex(random.Next() % 2 ? 0x6A2A20 : 0x2A3A5A), tone, 0.35));
                    cairo_fill(cr);
                }
            } else {
                cairo_move_to(cr, dw * 0.35, dh * 0.1);
                cairo_curve_to(cr, -dw * 0.1, dh * 0.5, 0, dh, dw / 2, dh);
                cairo_curve_to(cr, dw, dh, dw * 1.1, dh * 0.5, dw * 0.65, dh * 0.1);
                cairo_close_path(cr);
                Fill(cr, Mix(Hex(0xA08860), tone, 0.4), Hex(0x3A3020), 0, 0, dw, dh);
            }
            cairo_restore(cr);
        }
    }
    // The place's clutter, none of it on its lists: things of other places and its own odds and ends, crowded
    // on every surface and over the floor, in the room's light and a little in its shadow.
    // Nothing that could pass for a listed thing: no kind on the place's lists, nor one that looks like it.
    std::vector<ThingKind> listed = ListedInPlace(chapter, place), decoys;
    // The enum puts the foreground pieces from Rocks on, so the loop runs over findable things
    // alone. One is left out when it looks like any listed kind, and coins are left out in all
    // places. At least one kind must remain, because the clutter takes a remainder by the number
    // of decoys.
    for (int k = 0; k < int(K::Rocks); ++k)
        if (std::none_of(listed.begin(), listed.end(),
                         [k](ThingKind l) { return LooksAlike(l, ThingKind(k)); }) &&
            ThingKind(k) != K::Coin)
            decoys.push_back(ThingKind(k));
    const std::vector<ThingKind>& props = CoverKinds[size_t((chapter - 1) * 3 + place)];
    // A piece resting with its bottom at y, or hanging with its top there.
    auto clutter = [&](double x, double y, double size, double shade, bool hang = false) {
        // About a third of what lies about is one of the place's own foreground kinds, at 0.6 of
        // the size. Things on pegs are always decoys, and for them the test stops before it makes
        // a draw.
        bool prop = !hang && random.Uniform(0, 1) < 0.35;
        ThingKind kind = prop ? props[random.Next() % props.size()] : decoys[random.Next() % decoys.size()];
        const ThingLook& look = ThingLooks[int(kind)];
        double k = size * (prop ? 0.6 : 1.0), tw = look.W * k, th = look.H * k;
        cairo_save(cr);
        // Moves to the piece's centre, turns it there and steps back to its corner, because
        // PaintThing paints from 0, 0. A piece 40 px high resting at y = 500 turns about 480, a
        // hanging one about 520. The height is that of the unturned box, so a tilted corner may
        // dip below y.
        cairo_translate(cr, x, hang ? y + th / 2 : y - th / 2);
        cairo_rotate(cr, hang ? random.Uniform(-0.15, 0.15) : random.Uniform(-0.6, 0.6));
        cairo_translate(cr, -tw / 2, -th / 2);
        // The piece is painted on a layer of its own so that the dimming can use the ATOP
        // operator, which colours only where something is drawn. Straight on the picture, it would
        // darken a whole rectangle of the wall behind as well.
        cairo_push_group(cr);
        // The piece gets its own stream from a single draw, so however many numbers its painter
        // uses, the rest of the room stays as it was.
        Random own(random.Next());
        PaintThing(cr, kind, tw, th, prop ? CoverColour(kind, d) : 0, &own);
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        Colour dim = Mix(Hex(0x0A0810), Hex(d.Light), 0.25);
        // The shade covers three times the box in both directions, so that parts of the drawing
        // that stick out of it are dimmed too.
        cairo_rectangle(cr, -tw, -th, 3 * tw, 3 * th);
        cairo_set_source_rgba(cr, dim.R, dim.G, dim.B, shade);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        cairo_restore(cr);
    };
    // Pieces follow 16 to 34 px apart, often less than their width, so each may overlap the one to
    // its left. Sinking them by up to 6 px breaks the line of their feet.
    for (const Surface& s : rests)
        for (double x = s.X0 + random.Uniform(6, 20); x < s.X1 - 12; x += random.Uniform(16, 34))
            clutter(x, s.Y + random.Uniform(0, 6), random.Uniform(0.6, 1.0), random.Uniform(0.3, 0.55));
    // What hangs from the pegs of a rail on the wall.
    for (const Furnishing& f : d.Furnishings) {
        if (f.Kind != P::Hooks) continue;
        for (double x = f.X + random.Uniform(10, 24); x < f.X + f.W - 10; x += random.Uniform(26, 40)) {
            // The peg reaches 8 px below the rail and the thing's top starts at 6, so the two
            // overlap by 2 px and nothing seems to hang in the air.
            Line(cr, x, f.Y + f.H, x, f.Y + f.H + 8, Hex(0x2A2020), 2);
            clutter(x, f.Y + f.H + 6, random.Uniform(0.6, 0.9), random.Uniform(0.3, 0.5), true);
        }
    }
    // The floor, back to front.
    double floorTop = h * d.FloorTop;
    for (int i = 0; i < 70; ++i) {
        // Each of the 70 pieces gets its own slice of the floor's depth, so y never decreases and
        // nearer pieces are painted over farther ones. With the floor starting at 553 a slice is
        // about 1.2 px. The factor in the size grows with y, from 0.8 at the wall to about 1.02 at
        // 640.
        double y = floorTop + (640 - floorTop) * (i + random.Uniform(0, 1)) / 70;
        clutter(random.Uniform(60, w - 60), y, random.Uniform(0.7, 1.1) * (0.8 + 0.4 * (y - floorTop) / 160),
                random.Uniform(0.3, 0.55));
    }
    // Above: cobwebs and drapes in the corners, dust on the wall.
    for (double cx : {90.0, double(w) - 90.0}) {
        // Four quarter circles, 22 to 88 px in radius, around each upper corner of the wall. cx
        // only tells the sides apart: on the left the arc opens to the right and down, on the
        // right to the left and down.
        for (int r = 1; r <= 4; ++r) {
            cairo_new_path(cr);
            cairo_arc(cr, cx < w / 2 ? 70 : w - 70, 40, r * 22, cx < w / 2 ? 0 : Pi / 2,
                      cx < w / 2 ? Pi / 2 : Pi);
            cairo_set_source_rgba(cr, 0.85, 0.85, 0.9, 0.12);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
    }
    // A soft darkening at the edges, as a lamp's reach fades.
    cairo_pattern_t* edge =
        cairo_pattern_create_radial(w / 2.0, h * 0.45, h * 0.35, w / 2.0, h * 0.45, w * 0.7);
    // Nothing is darkened within 0.35 of the height from the centre, about 269 px; from there the
    // shade grows to half strength at a distance of 717 px. The lower corners lie about 664 px
    // away and so get about 0.44. This comes last, so that furnishings and clutter fade with the
    // walls.
    cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(edge, 1, 0, 0, 0.05, 0.5);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, edge);
    cairo_fill(cr);
    cairo_pattern_destroy(edge);
}
