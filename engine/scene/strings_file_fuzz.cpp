// Fuzzes strings.txt: any bytes either load, every key they give found by its id with its text, or are
// refused with one line that names the file and a line number; nothing crashes or leaks.
#include "engine/core/base.h"
#include "engine/core/diagnostic.h"
#include "engine/core/memory.h"
#include "engine/scene/strings.h"
#include "platform/system.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string Path;
std::string Said;
int Lines = 0;

void Hear(const char* line) {
    Said = line;
    ++Lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Path = CreateMemoryFile("strings.txt");
    SetLoadDiagnosticSink(Hear);
    return Path.empty() ? -1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int file = OpenFile(Path.c_str(), FileCreateAlways);
    if (file < 0 || (size && WriteFileAt(file, 0, data, size) != 0)) abort();
    CloseFile(file);
    uint32_t blocks = LiveBlockCount.load();
    EnableLocalizedStrings();
    Said.clear();
    Lines = 0;
    int result = LoadStringsFile(Path.c_str());
    if (result == 0) {
        if (Lines != 0) abort();
        // Every string is found by the id of its own key, and its text ends.
        for (uint32_t i = 0; i < LocalizedStringRegistry.Count; ++i) {
            const LocalizedString* string = LocalizedStringRegistry.Entries[i].Rec;
            if (!string->Name || !string->Name[0] || strlen(string->Name) > 255) abort();
            if (GetLocalizedString(HashName(string->Name)) != string) abort();
            const char16_t* text = GetText(string->Id);
            if (text) {
                size_t n = 0;
                while (text[n]) ++n;
                if (GetTextLength(string->Id) != int64_t(n)) abort();
            }
        }
    } else {
        // One line: the file, then the line of the pair that was refused.
        if (Lines != 1) abort();
        std::string place = Path + ":";
        if (Said.compare(0, place.size(), place) != 0) abort();
        if (Said.size() <= place.size() || Said[place.size()] < '1' || Said[place.size()] > '9') abort();
    }
    DestroyAllLocalizedStrings();
    if (LiveBlockCount.load() != blocks) abort();
    return 0;
}
