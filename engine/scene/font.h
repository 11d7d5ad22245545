// Bitmap fonts and text layout: UTF-16 text broken into lines, aligned and placed in a box, and laid out as
// textured quads appended to an Image.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"

// One glyph (the definition's <Character>): its rectangle in the font's texture and its placement, in font
// units. The saved form is these ten little-endian words in this order.
struct Character {
    uint32_t Char;          // the UTF-16 code
    float wx, wy;           // glyph width and height
    float u1, v1;           // texture coordinates of the top-left corner
    float u2, v2;           // and of the bottom-right corner
    float xoffset, yoffset; // the top-left corner from the pen position and the line top
    float xadvance;         // pen advance
};
static_assert(sizeof(Character) == 40);

// The advance between two characters (the definition's <KerningPair>).
struct KerningPair {
    uint32_t Characters; // first code << 16 | second code
    float offset;        // added to the second character's position
};
static_assert(sizeof(KerningPair) == 8);

struct Font {
    char* Name;
    ResourceId Id;
    uint32_t Flags; // the template sets 2; not read here
    ResourceId MaterialID;
    float Size;       // the size the glyph metrics were made for
    float LineHeight; // at that size
    uint32_t CharacterCount;
    Character* Characters; // owned, ascending by Char
    uint32_t KerningPairCount;
    KerningPair* KerningPairs; // owned, ascending by Characters
};

struct FontKind {
    using Record = Font;
    static constexpr uint32_t Limit = 10000;
    static constexpr uint32_t FindThreshold = 3;
    static int CopyOwned(Font* record, const Font* source);
    static int FreeOwned(Font* record);
};

extern Registry<FontKind> FontRegistry;

// The layout block of every text the game shows (the definition's <TextFormatting>), 36 bytes.
struct TextFormatting {
    float Size;                // the wanted text size
    uint32_t Color;            // ARGB, the diffuse of every glyph vertex
    float X, Y, Width, Height; // the box, in virtual-screen pixels
    uint32_t Flags = 0;        // TextFormatting flags below
    float Tracking = 0;        // extra advance after every character
    float Leading = 0;         // extra space between lines
};
static_assert(sizeof(TextFormatting) == 36);

// Alignment codes: bits 0-1 for lines that end by wrapping, bits 2-3 for a line ended by CR or LF and the
// last line.
constexpr uint32_t TextCentred = 0, TextLeft = 1, TextRight = 2, TextJustified = 3;
constexpr uint32_t TextWrappedAlignMask = 0x3;
constexpr uint32_t TextEndAlignShift = 2;
// Vertical placement: neither bit centred, both spread over the box.
constexpr uint32_t TextTop = 0x10;
constexpr uint32_t TextBottom = 0x20;
constexpr uint32_t TextWrap = 0x40;
constexpr uint32_t TextItalic = 0x80;

// All zero, Id NoId, Flags 2, MaterialID NoId. 0.
int InitFontTemplate(Font* font);
// Copies the Name, the metrics and both arrays, as given (the lookups search them by halving, so they must
// be ascending). A Size that is not a positive number is refused: every layout would divide by it. The id,
// or NoId.
ResourceId CreateFont(const Font* font);
int64_t DestroyFont(ResourceId id);
int DestroyAllFonts();
RegistryEntry<Font>* FindFont(ResourceId id);
Font* GetFont(ResourceId id);
int SortFonts();
int EnableFonts();

// The glyph of a code and its advance (xadvance x scale), or null and 0 when the font lacks it.
const Character* FindGlyph(const Font* font, uint32_t code, float scale, float* advance);
// The kerning offset x scale of the pair (previous glyph, code), or 0; 0 without a previous glyph.
float FindKerning(const Font* font, const Character* previous, uint32_t code, float scale);

// Appends the text's quads (six vertices per character, zero for a character the font lacks) to the Image
// and gives the Image the Font's Material. A null or empty text does nothing. 0, or -1 (a missing Font or
// Image, a failed allocation, an Image that cannot hold the vertices), the Image unchanged.
int LayoutText(ResourceId font, ResourceId image, const char16_t* text, const TextFormatting* format);
// The width of the text's last line as LayoutText breaks it: 0 for a null or empty text. 0 or -1 (a missing
// Font, a failed allocation).
int MeasureTextWidth(ResourceId font, const char16_t* text, const TextFormatting* format, float* width);
// The same as one float: the width, or the word 0xFFFFFFFF (a NaN, which compares false) on failure.
float MeasureText(ResourceId font, const char16_t* text, const TextFormatting* format);

// The saved image: Name offset 0, Id 4, Flags 8, MaterialID 12, Size 16, LineHeight 20, character count 24
// and offset 28, pair count 32 and offset 36; the Name at 40, then the 40-byte characters, then the 8-byte
// pairs.
constexpr uint32_t FontImageSize = 40;
int WriteFontImage(const Font* font, ImageWriter* writer);
// Reads an image into a template whose Name and arrays point into the image; -1 for a bad image.
int ReadFontImage(ImageReader* reader, Font* font);
// The Font of a package group (type 14), created from item 0; NoId when the registry is not ready or full,
// the group is missing or the image is bad.
ResourceId LoadFonts(ResourceId package, ResourceId id);
// Writes the Font as a new group of the package. 0 or -1 (no such Font, no Name).
int SaveFonts(ResourceId package, ResourceId id, uint32_t itemFlags);
