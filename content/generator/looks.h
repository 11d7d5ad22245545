// The game's pieces as the HUD and the boards paint them, for the pictures that show them elsewhere: the
// help pages draw the tool buttons, the jars, the time tube, the lives, the gauge and the hint meter with
// the very painters of their screens, so that a page shows what the game shows.
#pragma once

#include <cairo.h>

// A tool button of the tray in its Normal look with its count badge, centred on (x, y), at the scale of its
// size on the HUD (80 x 66). tool: 0 HAMMER, 1 BOLT, 2 BOMB, 3 COLOR, 4 SHUFFLE, 5 FIRE, 6 SWAP.
void PaintToolButtonLook(cairo_t* cr, int tool, double x, double y, double scale, int count);
// The jar of a board colour (0-6, BLUE to YELLOW as the stones' codes) with its fill (0 to 1) and, when
// badge, its goal badge; (x, y) is the middle of the fill, scale 1 the HUD's size.
void PaintJarLook(cairo_t* cr, int colour, double x, double y, double scale, double fill, bool badge);
// The time bar's tube with the amber left in it (0 to 1), its top at (x, y), height tall in all.
void PaintTimeTubeLook(cairo_t* cr, double x, double y, double height, double fill);
// The lives' heart with its count over it, centred on (x, y), scale 1 the HUD's size.
void PaintLivesLook(cairo_t* cr, double x, double y, double scale, int lives);
// An entry of a scene's list: its plate with the name and its done mark, centred on (x, y) at the HUD's size.
void PaintSceneEntryLook(cairo_t* cr, double x, double y, const char* name, bool done);
// The scene's hint meter with its light (0 to 1), the middle of its base at (x, y), scale 1 the HUD's size.
void PaintHintMeterLook(cairo_t* cr, double x, double y, double scale, double fill);
// The scene meter's light, w x h, as the hint meter and the classic gauge fill with it.
void PaintMeterLight(cairo_t* cr, int w, int h);
// The classic board's goal gauge filled to the fraction of its goal, its middle at (x, y), scale 1 the HUD's.
void PaintClassicGaugeLook(cairo_t* cr, double x, double y, double scale, double fill);
// The boards' no-moves banner, centred on (x, y), scale 1 its size over the board.
void PaintNoMovesBannerLook(cairo_t* cr, double x, double y, double scale);
// A blaster as the classic board shows it: the stone (a colour's code) in its glow, along its row (kind 0),
// its column (1) or round it in every colour (2); cell is the board cell's size.
void PaintBlasterLook(cairo_t* cr, double x, double y, double cell, int stone, int kind);
