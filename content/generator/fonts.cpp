// The font pages: FreeType renders DejaVu into one texture page per font, white glyphs over a soft dark
// shadow (a text's colour tints the glyph and leaves the shadow dark, so it reads on any picture), and writes
// the <Font> with the <Character> metrics and the <KerningPair> table taken from the font.
#include "content/generator/generator.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct FontPage {
    const char* Stem;     // Generated/<stem>.png and <stem>.inc
    const char* Name;     // the Font's name as the definition file writes it
    const char* FontFile; // a DejaVu face
    int PixelSize;        // the size the page is rendered at: the largest the font is laid out at
};

const FontPage Pages[] = {
    {"menu_font", "MenuFont", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 26},
    // The narrator's subtitles, from the intro on.
    {"subtitle_font", "\"SubtitleFont\"", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24},
};

// Every character a text of the game may hold: printable ASCII, Latin-1 (the accented letters of names and
// of other languages' strings) and the typographic punctuation the strings use.
std::vector<uint32_t> CharacterSet() {
    std::vector<uint32_t> codes;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u})
        codes.push_back(c);
    return codes;
}

constexpr int Pad = 3; // room around each glyph for its shadow
constexpr int PageWidth = 512;
constexpr double ShadowAlpha = 0.7;

struct Glyph {
    uint32_t Code;
    int Width = 0, Height = 0; // the padded cell
    int Left = 0, Top = 0;     // the bitmap's offsets from the pen and the baseline
    double Advance = 0;
    std::vector<uint8_t> Coverage; // Width x Height, the glyph's coverage inside the padded cell
    int X = 0, Y = 0;              // where it is on the page
};

std::string MakeFont(const FontPage& page, bool definitions) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return "";
    if (FT_New_Face(library, page.FontFile, 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(page.PixelSize)) != 0) {
        FT_Done_FreeType(library);
        return "";
    }
    double ascender = face->size->metrics.ascender / 64.0, lineHeight = face->size->metrics.height / 64.0;
    std::vector<Glyph> glyphs;
    for (uint32_t code : CharacterSet()) {
        FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        Glyph glyph;
        glyph.Code = code;
        glyph.Advance = slot->advance.x / 64.0;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.Width = int(bitmap.width) + 2 * Pad;
        glyph.Height = int(bitmap.rows) + 2 * Pad;
        glyph.Left = slot->bitmap_left - Pad;
        glyph.Top = slot->bitmap_top + Pad;
        glyph.Coverage.assign(size_t(glyph.Width) * size_t(glyph.Height), 0);
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x)
                glyph.Coverage[size_t(y + Pad) * size_t(glyph.Width) + x + Pad] =
                    bitmap.buffer[int(y) * bitmap.pitch + int(x)];
        glyphs.push_back(std::move(glyph));
    }

    // Shelves, tallest first; the page is as tall as the power of two that holds them.
    std::vector<Glyph*> order;
    for (Glyph& glyph : glyphs) order.push_back(&glyph);
    std::stable_sort(order.begin(), order.end(),
                     [](const Glyph* a, const Glyph* b) { return a->Height > b->Height; });
    int x = 0, y = 0, shelf = 0;
    for (Glyph* glyph : order) {
        if (x + glyph->Width > PageWidth) x = 0, y += shelf, shelf = 0;
        glyph->X = x, glyph->Y = y;
        x += glyph->Width, shelf = std::max(shelf, glyph->Height);
    }
    int pageHeight = 64;
    while (pageHeight < y + shelf) pageHeight *= 2;

    std::string result;
    if (!definitions) {
        cairo_surface_t* surface = NewPicture(PageWidth, pageHeight);
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (const Glyph& glyph : glyphs) {
            auto at = [&](int gx, int gy) -> double {
                if (gx < 0 || gy < 0 || gx >= glyph.Width || gy >= glyph.Height) return 0;
                return glyph.Coverage[size_t(gy) * size_t(glyph.Width) + size_t(gx)] / 255.0;
            };
            for (int gy = 0; gy < glyph.Height; ++gy)
                for (int gx = 0; gx < glyph.Width; ++gx) {
                    // The shadow: the coverage blurred over 3 x 3 and moved 1 px right and down.
                    double shadow = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) shadow += at(gx - 1 + dx, gy - 1 + dy);
                    shadow = std::min(1.0, shadow / 9 * 1.6) * ShadowAlpha;
                    double a = at(gx, gy);
                    double alpha = a + shadow * (1 - a);
                    // Premultiplied: the white part is the glyph's own coverage.
                    uint32_t white = uint32_t(lround(a * 255)), total = uint32_t(lround(alpha * 255));
                    uint32_t pixel = total << 24 | white << 16 | white << 8 | white;
                    memcpy(data + size_t(glyph.Y + gy) * size_t(stride) + size_t(glyph.X + gx) * 4, &pixel,
                           4);
                }
        }
        cairo_surface_mark_dirty(surface);
        result = PngBytes(surface);
    } else {
        std::vector<PicturePart> none;
        result =
            "; " + std::string(page.Stem) + ": " + page.FontFile + " at " + std::to_string(page.PixelSize) +
            " px, written by the content generator: do not edit.\n" +
            PictureDefinitions(std::string(page.Stem), std::string("Generated\\") + page.Stem + ".png", none);
        std::string material = "\"" + PictureBaseName(page.Stem) + "Material\"";
        result += "<Font>\n    Name = " + std::string(page.Name) + " MaterialID = " + material +
                  " Size = " + Real(page.PixelSize) + " LineHeight = " + Real(lineHeight) + "\n";
        for (const Glyph& glyph : glyphs) // ascending by code, as the set is
            result += "    <Character> char = " + std::to_string(glyph.Code) + " wx = " + Real(glyph.Width) +
                      " wy = " + Real(glyph.Height) + " u1 = " + Real(double(glyph.X) / PageWidth) +
                      " v1 = " + Real(double(glyph.Y) / pageHeight) +
                      " u2 = " + Real(double(glyph.X + glyph.Width) / PageWidth) +
                      " v2 = " + Real(double(glyph.Y + glyph.Height) / pageHeight) +
                      " xoffset = " + Real(glyph.Left) + " yoffset = " + Real(ascender - glyph.Top) +
                      " xadvance = " + Real(glyph.Advance) + " </Character>\n";
        if (FT_HAS_KERNING(face))
            for (const Glyph& first : glyphs)
                for (const Glyph& second : glyphs) {
                    FT_Vector kern;
                    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first.Code),
                                       FT_Get_Char_Index(face, second.Code), FT_KERNING_DEFAULT,
                                       &kern) != 0 ||
                        kern.x == 0)
                        continue;
                    char pair[16];
                    snprintf(pair, sizeof pair, "0x%04X%04X", first.Code, second.Code);
                    result += "    <KerningPair> Characters = " + std::string(pair) +
                              " offset = " + Real(kern.x / 64.0) + " </KerningPair>\n";
                }
        result += "</Font>\n";
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return result;
}

} // namespace

void AddFontFiles(std::vector<GeneratedFile>* files) {
    for (const FontPage& page : Pages) {
        files->push_back(
            {std::string("Generated/") + page.Stem + ".png", [page] { return MakeFont(page, false); }});
        files->push_back(
            {std::string("Generated/") + page.Stem + ".inc", [page] { return MakeFont(page, true); }});
    }
}
