// The LocalizedString kind, the strings.txt reader, and the string's record image.
#include "engine/scene/strings.h"

#include "engine/core/diagnostic.h"
#include "engine/package/package.h"
#include "platform/system.h"

#include <algorithm>
#include <cstring>
#include <vector>

Registry<LocalizedStringKind> LocalizedStringRegistry;

namespace {
size_t Units(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// A strings.txt larger than this is not a string table.
constexpr size_t MaxStringsFileSize = 64u << 20;
constexpr size_t MaxKeyLength = 255;
} // namespace

int LocalizedStringKind::CopyOwned(LocalizedString* record, const LocalizedString* source) {
    record->Text = nullptr;
    if (!source->Text) return 0;
    if (!MemAlloc(&record->Text, (Units(source->Text) + 1) * sizeof(char16_t))) return -1;
    memcpy(record->Text, source->Text, (Units(source->Text) + 1) * sizeof(char16_t));
    return 0;
}
int LocalizedStringKind::FreeOwned(LocalizedString* record) {
    return MemFree(&record->Text);
}

ResourceId CreateLocalizedString(const LocalizedString* string) {
    return RegistryCreate(&LocalizedStringRegistry, string);
}
RegistryEntry<LocalizedString>* FindLocalizedString(ResourceId id) {
    return RegistryFind(&LocalizedStringRegistry, id);
}
LocalizedString* GetLocalizedString(ResourceId id) {
    return RegistryGet(&LocalizedStringRegistry, id);
}
int64_t DestroyLocalizedString(ResourceId id) {
    return RegistryDestroy(&LocalizedStringRegistry, id);
}
int DestroyAllLocalizedStrings() {
    return RegistryDestroyAll(&LocalizedStringRegistry);
}
int EnableLocalizedStrings() {
    return RegistryEnable(&LocalizedStringRegistry);
}
int SortLocalizedStrings() {
    return RegistrySort(&LocalizedStringRegistry);
}

const char16_t* GetText(ResourceId id) {
    LocalizedString* string = GetLocalizedString(id);
    if (!string) return nullptr;
    return string->Text ? string->Text : u"";
}

int64_t GetTextLength(ResourceId id) {
    LocalizedString* string = GetLocalizedString(id);
    if (!string) return -1;
    return string->Text ? int64_t(Units(string->Text)) : 0;
}

int SetText(ResourceId id, const char16_t* text) {
    LocalizedString* string = GetLocalizedString(id);
    if (!string || (string->Flags & TextFixed)) return -1;
    if (!text) return 0;
    // A new block first: the new text may be part of the old one.
    char16_t* copy = nullptr;
    size_t bytes = (Units(text) + 1) * sizeof(char16_t);
    if (!MemAlloc(&copy, bytes)) return -1;
    memcpy(copy, text, bytes);
    MemFree(&string->Text);
    string->Text = copy;
    return 0;
}

int LoadStringsFile(const char* path) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path, &bytes, MaxStringsFileSize) != 0) {
        // A missing file is the caller's to name.
        if (FileExists(path))
            ReportLoadFailure("%s: the file cannot be read (unreadable, not a regular file, or over %zu MB)",
                              path, MaxStringsFileSize >> 20);
        return -1;
    }
    if (bytes.size() <= 2) return 0;
    // UTF-16LE units; a last odd byte is ignored. Unit 0 is the byte-order mark, never looked at.
    size_t count = bytes.size() / 2;
    std::vector<char16_t> units(count + 1, 0);
    for (size_t i = 0; i < count; ++i) units[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);

    // Turning pass, in place: escapes become the characters they stand for, and every raw TAB, LF and CR
    // ends the key or text in front of it.
    size_t out = 1;
    std::vector<size_t> lineEnds; // where each raw LF went in the turned text, for the line of a bad pair
    for (size_t in = 1; in < count; ++in) {
        char16_t unit = units[in];
        char16_t next = in + 1 < count ? units[in + 1] : 0;
        if (unit == u'\\' && (next == u't' || next == u'n' || next == u'r')) {
            units[out++] = next == u't' ? u'\t' : next == u'n' ? u'\n' : u'\r';
            ++in;
        } else if (unit == u'\t' || unit == u'\n' || unit == u'\r') {
            if (unit == u'\n') lineEnds.push_back(out);
            units[out++] = 0;
        } else {
            units[out++] = unit;
        }
    }
    // The turned text is shorter than the file when it had escapes; what is left of the file behind it
    // must not be read as part of the last text.
    const size_t end = out;
    std::fill(units.begin() + long(end), units.end(), 0);

    auto lineOf = [&](size_t at) {
        return size_t(std::lower_bound(lineEnds.begin(), lineEnds.end(), at) - lineEnds.begin()) + 1;
    };
    size_t pos = 1;
    while (pos < end) {
        const size_t line = lineOf(pos);
        char key[MaxKeyLength + 1];
        size_t length = 0;
        for (; pos < end && units[pos] != 0; ++pos) {
            // A unit whose low byte is 0 would cut the key short and give it another id.
            if (length == MaxKeyLength) {
                ReportLoadFailure("%s:%zu: the key is longer than %zu characters", path, line, MaxKeyLength);
                return -1;
            }
            if ((units[pos] & 0xFF) == 0) {
                ReportLoadFailure("%s:%zu: the key has the character U+%04X, whose low byte is 0", path, line,
                                  unsigned(units[pos]));
                return -1;
            }
            key[length++] = char(units[pos] & 0xFF);
        }
        key[length] = 0;
        pos += 1;
        size_t text = pos < end ? pos : end; // units[end] is 0: an empty text
        while (pos < end && units[pos] != 0) ++pos;
        pos += 2; // the text's terminator, then the LF of its CR LF
        LocalizedString string{key, NoId, 0, &units[text]};
        if (CreateLocalizedString(&string) == NoId) {
            if (length == 0)
                ReportLoadFailure("%s:%zu: an empty key (an empty line, or a line that begins with a TAB)",
                                  path, line);
            else if (GetLocalizedString(HashName(key)))
                ReportLoadFailure("%s:%zu: the key \"%s\" is given twice", path, line, key);
            else
                ReportLoadFailure("%s:%zu: the key \"%s\" was refused (the strings are full or not ready)",
                                  path, line, key);
            return -1;
        }
    }
    return 0;
}

int WriteLocalizedStringImage(const LocalizedString* string, ImageWriter* image) {
    if (InitImageWriter(image, LocalizedStringImageSize) != 0) return -1;
    PutImageU32(image, 4, string->Id);
    PutImageU32(image, 8, string->Flags);
    AppendImageCStr(image, 0, string->Name);
    AppendImageU16Str(image, 12, string->Text);
    return image->Failed ? -1 : 0;
}

int ReadLocalizedStringImage(ImageReader* image, LocalizedString* string) {
    *string = LocalizedString{};
    if (!ImageHas(image, LocalizedStringImageSize)) return -1;
    string->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    string->Id = ImageU32(image, 4);
    string->Flags = ImageU32(image, 8);
    string->Text = const_cast<char16_t*>(ImageU16Str(image, ImageU32(image, 12)));
    return image->Failed || !string->Name ? -1 : 0;
}

ResourceId LoadLocalizedStrings(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&LocalizedStringRegistry, package, id, LocalizedStringType,
                           ReadLocalizedStringImage, CreateLocalizedString);
}

int SaveLocalizedStrings(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&LocalizedStringRegistry, package, id, LocalizedStringType, itemFlags,
                           WriteLocalizedStringImage);
}
