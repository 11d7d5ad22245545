// Localised strings: the UTF-16 texts the player reads, found by the ResourceId of an 8-bit key, from the
// language package or from a strings.txt file.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"

constexpr uint32_t TextFixed = 1; // SetText refuses to change the text

struct LocalizedString {
    char* Name;
    ResourceId Id;
    uint32_t Flags;
    char16_t* Text; // owned, NUL-terminated; null for none
};

struct LocalizedStringKind {
    using Record = LocalizedString;
    static constexpr uint32_t Limit = 10000000;
    static constexpr uint32_t FindThreshold = 3;
    static int CopyOwned(LocalizedString* record, const LocalizedString* source);
    static int FreeOwned(LocalizedString* record);
};

extern Registry<LocalizedStringKind> LocalizedStringRegistry;

// The saved image: Name offset 0, Id 4, Flags 8, Text offset 12; then the key and the text (UTF-16 with
// its NUL unit), each padded to 4. A null text is offset 0.
constexpr uint32_t LocalizedStringImageSize = 16;

// Copies the key and the text (up to and with its NUL). The id, or NoId.
ResourceId CreateLocalizedString(const LocalizedString* string);
RegistryEntry<LocalizedString>* FindLocalizedString(ResourceId id);
LocalizedString* GetLocalizedString(ResourceId id);
int64_t DestroyLocalizedString(ResourceId id);
int DestroyAllLocalizedStrings();
int EnableLocalizedStrings();
int SortLocalizedStrings();

// The text of a string: null when there is no such string; a string without text gives an empty text.
const char16_t* GetText(ResourceId id);
// UTF-16 units before the NUL (0 without text), or -1 when there is no such string.
int64_t GetTextLength(ResourceId id);
// Replaces the text with a copy. -1 for a missing or TextFixed string; a null text changes nothing (0).
int SetText(ResourceId id, const char16_t* text);

// Reads a strings.txt file (UTF-16LE; lines of key, TAB, text, CR LF; \t \n \r escapes) and creates a
// string for every line. 0; -1 for a file that cannot be read, or at the first line that cannot be created
// (an empty key, a key longer than 255 characters, a key already present), the strings before it kept.
int LoadStringsFile(const char* path);

int WriteLocalizedStringImage(const LocalizedString* string, ImageWriter* image);
int ReadLocalizedStringImage(ImageReader* image, LocalizedString* string);
// Creates the string saved as item 0 of the package group (id, 17). The created id, or NoId.
ResourceId LoadLocalizedStrings(ResourceId package, ResourceId id);
// Saves the string as a new group (id, 17) of the package. 0 or -1.
int SaveLocalizedStrings(ResourceId package, ResourceId id, uint32_t itemFlags);
