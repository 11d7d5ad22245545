// The Font kind, its record image, and text layout: line breaking shared by layout and measuring, then the
// placement of the lines' glyphs as quads.
#include "engine/scene/font.h"

#include "engine/package/package.h"
#include "engine/scene/image.h"

#include <cmath>
#include <cstring>

Registry<FontKind> FontRegistry;

int FontKind::CopyOwned(Font* record, const Font* source) {
    record->Characters = nullptr;
    record->KerningPairs = nullptr;
    // A scale of Size / 0 would make every vertex infinite or NaN.
    if (!(source->Size > 0) || !std::isfinite(source->Size)) return -1;
    if ((source->CharacterCount && !source->Characters) ||
        (source->KerningPairCount && !source->KerningPairs))
        return -1;
    if (CopyBlock(&record->Characters, source->Characters,
                  size_t(source->CharacterCount) * sizeof(Character)) != 0)
        return -1;
    return CopyBlock(&record->KerningPairs, source->KerningPairs,
                     size_t(source->KerningPairCount) * sizeof(KerningPair));
}

int FontKind::FreeOwned(Font* record) {
    MemFree(&record->Characters);
    MemFree(&record->KerningPairs);
    return 0;
}

int InitFontTemplate(Font* font) {
    *font = Font{};
    font->Id = NoId;
    font->Flags = 2;
    font->MaterialID = NoId;
    return 0;
}

ResourceId CreateFont(const Font* font) {
    return RegistryCreate(&FontRegistry, font);
}
int64_t DestroyFont(ResourceId id) {
    return RegistryDestroy(&FontRegistry, id);
}
int DestroyAllFonts() {
    return RegistryDestroyAll(&FontRegistry);
}
RegistryEntry<Font>* FindFont(ResourceId id) {
    return RegistryFind(&FontRegistry, id);
}
Font* GetFont(ResourceId id) {
    return RegistryGet(&FontRegistry, id);
}
int SortFonts() {
    return RegistrySort(&FontRegistry);
}
int EnableFonts() {
    return RegistryEnable(&FontRegistry);
}

namespace {

// The index of the entry whose key is key, or -1: by halving while the range is wider than 7 entries, then
// linearly.
template <class Entry, class KeyOf>
int64_t SearchAscending(const Entry* entries, uint32_t count, uint32_t key, KeyOf keyOf) {
    if (!entries || count == 0) return -1;
    uint32_t lo = 0, hi = count;
    while (hi - lo > 7) {
        uint32_t mid = lo + (hi - lo) / 2;
        uint32_t at = keyOf(entries[mid]);
        if (at == key) return mid;
        if (key < at)
            hi = mid;
        else
            lo = mid + 1;
    }
    for (uint32_t i = lo; i < hi; ++i)
        if (keyOf(entries[i]) == key) return i;
    return -1;
}

} // namespace

const Character* FindGlyph(const Font* font, uint32_t code, float scale, float* advance) {
    int64_t at = SearchAscending(font->Characters, font->CharacterCount, code,
                                 [](const Character& c) { return c.Char; });
    if (at < 0) {
        *advance = 0;
        return nullptr;
    }
    *advance = font->Characters[at].xadvance * scale;
    return &font->Characters[at];
}

float FindKerning(const Font* font, const Character* previous, uint32_t code, float scale) {
    if (!previous) return 0;
    uint32_t key = previous->Char << 16 | (code & 0xFFFF);
    int64_t at = SearchAscending(font->KerningPairs, font->KerningPairCount, key,
                                 [](const KerningPair& p) { return p.Characters; });
    return at < 0 ? 0 : font->KerningPairs[at].offset * scale;
}

namespace {

// One entry of the line list: a character (Code non-zero), a line head (Code 0, Width >= 0) or the
// terminator (Code 0, Width -1).
struct LayoutEntry {
    uint32_t Code;
    const Character* Glyph; // character: null when the font lacks it
    float Advance, Kerning; // character
    float Width;            // head: the line's width
    uint32_t Alignment;     // head
    uint32_t Spaces;        // head: spaces inside the line, which justification widens
};

// The line list of one text: a zero-filled MemAlloc block grown in steps.
struct LineList {
    LayoutEntry* Entries = nullptr;
    uint32_t Count = 0, Capacity = 0;
    uint32_t Breaks = 0;
    LineList() = default;
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;
    ~LineList() { MemFree(&Entries); }
};

constexpr uint32_t LineListStep = 256;

// The index of the appended entry, or -1 (a failed allocation).
int64_t AppendEntry(LineList* list, const LayoutEntry& entry) {
    if (list->Count == list->Capacity) {
        if (list->Capacity > UINT32_MAX - LineListStep) return -1;
        uint32_t capacity = list->Capacity + LineListStep;
        if (!MemAlloc(&list->Entries, size_t(capacity) * sizeof(LayoutEntry))) return -1;
        list->Capacity = capacity;
    }
    list->Entries[list->Count] = entry;
    return list->Count++;
}

LayoutEntry LineHead(uint32_t flags) {
    return LayoutEntry{0, nullptr, 0, 0, 0, flags & TextWrappedAlignMask, 0};
}

// Breaks the text into lines: at CR, LF and CR LF, and with wrapping on where the pen passes Width, at the
// line's last space or else before the character. Heads hold each line's width, alignment and spaces.
// 0 or -1 (a failed allocation).
int BreakLines(const Font* font, const char16_t* text, const TextFormatting* format, float scale,
               LineList* list) {
    const uint32_t flags = format->Flags;
    const bool wrap = (flags & TextWrap) != 0;
    const uint32_t endAlign = (flags >> TextEndAlignShift) & TextWrappedAlignMask;
    if (AppendEntry(list, LineHead(flags)) < 0) return -1;
    int64_t head = 0;
    int64_t space = -1; // the line's last space, while one is remembered
    const Character* previous = nullptr;
    float x = 0;
    // A new line after the current one: no width yet, no space, no glyph to kern with.
    auto breakLine = [&] {
        head = AppendEntry(list, LineHead(flags));
        x = 0;
        list->Breaks += 1;
        space = -1;
        previous = nullptr;
        return head >= 0;
    };
    for (const char16_t* at = text; *at; ++at) {
        uint32_t code = *at;
        float advance;
        const Character* glyph = FindGlyph(font, code, scale, &advance);
        float kerning = FindKerning(font, previous, code, scale);
        if (code == 0x0D || code == 0x0A) {
            list->Entries[head].Width = x;
            list->Entries[head].Alignment = endAlign;
            if (!breakLine()) return -1;
            if (code == 0x0D && at[1] == 0x0A) ++at;
            continue;
        }
        if (code == 0x20) {
            space = list->Count;
            list->Entries[head].Width = x;
            list->Entries[head].Spaces += 1;
            x += advance + kerning + format->Tracking;
            if (wrap && x >= format->Width) {
                // The space ends the line and belongs to neither line.
                list->Entries[head].Spaces -= 1;
                if (!breakLine()) return -1;
                continue;
            }
        } else {
            x += advance + kerning + format->Tracking;
            if (wrap && x > format->Width && list->Count > 1) {
                if (space < 0) {
                    x -= format->Tracking + kerning + advance;
                    list->Entries[head].Width = x;
                    head = AppendEntry(list, LineHead(flags));
                    if (head < 0) return -1;
                    x = advance + format->Tracking;
                    kerning = 0;
                } else {
                    // The line ends at its last space; what followed it starts the next line.
                    const LayoutEntry& gap = list->Entries[space];
                    x -= list->Entries[head].Width;
                    x -= gap.Advance + gap.Kerning + format->Tracking;
                    list->Entries[head].Spaces -= 1;
                    list->Entries[space] = LineHead(flags);
                    head = space;
                    space = -1;
                }
                list->Breaks += 1;
            }
        }
        if (AppendEntry(list, LayoutEntry{code, glyph, advance, kerning, 0, 0, 0}) < 0) return -1;
        previous = glyph;
    }
    list->Entries[head].Width = x;
    list->Entries[head].Alignment = endAlign;
    return AppendEntry(list, LayoutEntry{0, nullptr, 0, 0, -1, 0, 0}) < 0 ? -1 : 0;
}

// The pen's start of a line and the extra advance of each of its spaces, by the head's alignment.
void StartLine(const LayoutEntry& head, const TextFormatting* format, float* x, float* extra) {
    *extra = 0;
    switch (head.Alignment) {
    case TextCentred:
        *x = format->X + (format->Width - head.Width) / 2;
        break;
    case TextRight:
        *x = format->X + format->Width - head.Width;
        break;
    case TextJustified:
        *x = format->X;
        if (head.Spaces) *extra = (format->Width - head.Width) / float(head.Spaces);
        break;
    default:
        *x = format->X;
        break;
    }
}

void PutGlyph(Vertex* out, const Character* glyph, float origin, float y, float scale, float shear,
              uint32_t color) {
    float left = origin + glyph->xoffset * scale, right = left + glyph->wx * scale;
    float top = y + glyph->yoffset * scale, bottom = top + glyph->wy * scale;
    const Vertex topLeft = {left + shear, top, 0, color, 0, glyph->u1, glyph->v1, 0};
    const Vertex topRight = {right + shear, top, 0, color, 0, glyph->u2, glyph->v1, 0};
    const Vertex bottomLeft = {left - shear, bottom, 0, color, 0, glyph->u1, glyph->v2, 0};
    const Vertex bottomRight = {right - shear, bottom, 0, color, 0, glyph->u2, glyph->v2, 0};
    out[0] = topLeft;
    out[1] = topRight;
    out[2] = bottomLeft;
    out[3] = topRight;
    out[4] = bottomRight;
    out[5] = bottomLeft;
}

} // namespace

int LayoutText(ResourceId fontId, ResourceId imageId, const char16_t* text, const TextFormatting* format) {
    const Font* font = GetFont(fontId);
    if (!font || !GetImage(imageId) || !format) return -1;
    if (!text || !text[0]) return 0;
    const float scale = format->Size / font->Size;
    const float lineH = scale * font->LineHeight;
    const float shear = (format->Flags & TextItalic) ? format->Size * scale * 0.194f : 0.0f;
    LineList list;
    if (BreakLines(font, text, format, scale, &list) != 0) return -1;

    const uint32_t breaks = list.Breaks;
    float step = lineH + format->Leading, y;
    switch (format->Flags & (TextTop | TextBottom)) {
    case TextTop:
        y = format->Y;
        break;
    case TextBottom:
        // One step fewer than the lines: the block ends a step below the box, as the content is made for.
        y = format->Y + format->Height - (step * (float(breaks) - 1) + lineH);
        break;
    case TextTop | TextBottom: {
        // Spread: the first line at the top; one or two lines have no gaps to divide among, so the second
        // of two sits at the bottom.
        uint32_t gaps = breaks > 1 ? breaks - 1 : 1;
        step = (format->Height - lineH) / float(gaps);
        y = format->Y;
        break;
    }
    default:
        y = format->Y + (format->Height - (step * float(breaks) + lineH)) / 2;
        break;
    }

    uint32_t characters = 0;
    for (uint32_t i = 0; i < list.Count; ++i) characters += list.Entries[i].Code != 0;
    // A text the Image could not hold is refused before its vertices are built.
    if (uint64_t(GetImage(imageId)->VertexCount) + uint64_t(characters) * 6 > BatchVertexLimit) return -1;
    Vertex* vertices = nullptr;
    if (characters && !MemAlloc(&vertices, size_t(characters) * 6 * sizeof(Vertex))) return -1;
    uint32_t written = 0;
    float x = 0, extra = 0;
    for (uint32_t i = 0; i < list.Count; ++i) {
        const LayoutEntry& entry = list.Entries[i];
        if (entry.Code == 0) {
            if (entry.Width < 0) break;
            if (i != 0) y += step;
            StartLine(entry, format, &x, &extra);
            continue;
        }
        float origin = x + entry.Kerning;
        x = origin + entry.Advance + format->Tracking;
        if (entry.Code == 0x20) x += extra;
        if (entry.Glyph) PutGlyph(&vertices[written], entry.Glyph, origin, y, scale, shear, format->Color);
        written += 6;
    }
    int result = 0;
    if (written && AppendImageVertices(imageId, int32_t(written), vertices) < 0) result = -1;
    MemFree(&vertices);
    if (result == 0) result = SetImageMaterial(imageId, font->MaterialID);
    return result;
}

int MeasureTextWidth(ResourceId fontId, const char16_t* text, const TextFormatting* format, float* width) {
    *width = 0;
    const Font* font = GetFont(fontId);
    if (!font || !format) return -1;
    if (!text || !text[0]) return 0;
    LineList list;
    if (BreakLines(font, text, format, format->Size / font->Size, &list) != 0) return -1;
    for (uint32_t i = list.Count; i-- > 0;)
        if (list.Entries[i].Code == 0 && list.Entries[i].Width >= 0) {
            *width = list.Entries[i].Width;
            break;
        }
    return 0;
}

float MeasureText(ResourceId font, const char16_t* text, const TextFormatting* format) {
    float width;
    if (MeasureTextWidth(font, text, format, &width) == 0) return width;
    const uint32_t failed = 0xFFFFFFFF;
    memcpy(&width, &failed, sizeof width);
    return width;
}

int WriteFontImage(const Font* font, ImageWriter* writer) {
    if ((font->CharacterCount && !font->Characters) || (font->KerningPairCount && !font->KerningPairs))
        return -1;
    if (InitImageWriter(writer, FontImageSize) != 0) return -1;
    PutImageU32(writer, 4, font->Id);
    PutImageU32(writer, 8, font->Flags);
    PutImageU32(writer, 12, font->MaterialID);
    PutImageF32(writer, 16, font->Size);
    PutImageF32(writer, 20, font->LineHeight);
    PutImageU32(writer, 24, font->CharacterCount);
    PutImageU32(writer, 32, font->KerningPairCount);
    AppendImageCStr(writer, 0, font->Name);
    int64_t at = ReserveImageBlock(writer, 28, uint64_t(font->CharacterCount) * sizeof(Character));
    for (uint32_t i = 0; at > 0 && i < font->CharacterCount; ++i) {
        const Character& c = font->Characters[i];
        uint64_t o = uint64_t(at) + uint64_t(i) * sizeof(Character);
        PutImageU32(writer, o, c.Char);
        const float fields[9] = {c.wx, c.wy, c.u1, c.v1, c.u2, c.v2, c.xoffset, c.yoffset, c.xadvance};
        for (int f = 0; f < 9; ++f) PutImageF32(writer, o + 4 + 4 * uint64_t(f), fields[f]);
    }
    at = ReserveImageBlock(writer, 36, uint64_t(font->KerningPairCount) * sizeof(KerningPair));
    for (uint32_t i = 0; at > 0 && i < font->KerningPairCount; ++i) {
        uint64_t o = uint64_t(at) + uint64_t(i) * sizeof(KerningPair);
        PutImageU32(writer, o, font->KerningPairs[i].Characters);
        PutImageF32(writer, o + 4, font->KerningPairs[i].offset);
    }
    return writer->Failed ? -1 : 0;
}

int ReadFontImage(ImageReader* reader, Font* font) {
    *font = Font{};
    if (!ImageHas(reader, FontImageSize)) return -1;
    font->Name = const_cast<char*>(ImageCStr(reader, ImageU32(reader, 0)));
    font->Id = ImageU32(reader, 4);
    font->Flags = ImageU32(reader, 8);
    font->MaterialID = ImageU32(reader, 12);
    font->Size = ImageF32(reader, 16);
    font->LineHeight = ImageF32(reader, 20);
    font->CharacterCount = ImageU32(reader, 24);
    font->KerningPairCount = ImageU32(reader, 32);
    // The saved characters and pairs are the little-endian words of Character and KerningPair, in order.
    const uint8_t* characters =
        ImageArray(reader, ImageU32(reader, 28), font->CharacterCount, sizeof(Character));
    const uint8_t* pairs =
        ImageArray(reader, ImageU32(reader, 36), font->KerningPairCount, sizeof(KerningPair));
    // A count without its array would let the lookups read past the item.
    if ((font->CharacterCount && !characters) || (font->KerningPairCount && !pairs)) return -1;
    font->Characters = reinterpret_cast<Character*>(const_cast<uint8_t*>(characters));
    font->KerningPairs = reinterpret_cast<KerningPair*>(const_cast<uint8_t*>(pairs));
    return reader->Failed || !font->Name ? -1 : 0;
}

ResourceId LoadFonts(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&FontRegistry, package, id, FontType, ReadFontImage, CreateFont);
}

int SaveFonts(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&FontRegistry, package, id, FontType, itemFlags, WriteFontImage);
}
