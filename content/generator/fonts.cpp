// The font pages: FreeType renders DejaVu into a texture page with its glyph metrics and kerning.
#include "content/generator/generator.h"

void AddFontFiles(std::vector<GeneratedFile>*) {}
