// The help pages' pictures: what each of the twelve pages shows beside or under its caption.
#pragma once

#include <cairo.h>

// Where a page's picture stands on the screen (its middle) and its size.
struct HelpPlace {
    float X, Y;
    int W, H;
};
HelpPlace HelpPlaceOf(int page);

// Paints page 0-11's picture into w x h, from the painters of the screens it shows.
void PaintHelpPage(cairo_t* cr, int w, int h, int page);
