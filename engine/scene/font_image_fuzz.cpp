// Fuzz target: a Font's record image as a package would hand it over. An image that reads is created,
// written, read and written again to the same bytes, a text is laid out and measured with it, and it is
// destroyed, with no block left behind.
#include "engine/core/memory.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ResourceId image = [] {
        EnableFonts();
        EnableImageRegistry();
        Image t;
        InitImageTemplate(&t);
        t.Name = const_cast<char*>("fuzz text");
        return CreateImage(&t);
    }();
    uint32_t before = LiveBlockCount;
    ImageReader reader;
    InitImageReader(&reader, data, size);
    Font font;
    if (ReadFontImage(&reader, &font) == 0) {
        ResourceId id = CreateFont(&font);
        if (id != NoId) {
            if (!ImageRoundTrips<Font>(GetFont(id), WriteFontImage, ReadFontImage)) abort();
            // Every flag: wrapping, each alignment and placement, italic; the characters the font may hold.
            for (uint32_t flags : {0x00u, 0x45u, 0x7Fu, 0xFAu}) {
                TextFormatting format{.Size = 24,
                                      .Color = 0xFFFFFFFF,
                                      .X = 10,
                                      .Y = 10,
                                      .Width = 100,
                                      .Height = 60,
                                      .Flags = flags,
                                      .Tracking = 1.5f,
                                      .Leading = 2};
                const char16_t* text = u"Ab cd\r\nEfgh ijk lmnop\n\rq  r\u00e9\u4e2d";
                if (LayoutText(id, image, text, &format) != 0) abort();
                float width;
                if (MeasureTextWidth(id, text, &format, &width) != 0) abort();
            }
            Image* target = GetImage(image);
            MemFree(&target->Vertices);
            target->VertexCount = 0;
            DestroyFont(id);
        }
    }
    if (LiveBlockCount != before) abort();
    return 0;
}
