// Fuzzes the definition compiler over a set of files in memory: the input is the root file, then up to three
// more files named "1", "2" and "3", each after a line "#--". Every input must leave no block behind.
#include "compiler/definition.h"
#include "compiler/reader.h"
#include "compiler/rules.h"
#include "engine/core/memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Discard(const char*) {}

DefinitionFileSet Split(const uint8_t* data, size_t size) {
    DefinitionFileSet files;
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n#--\n";
    const char* names[] = {"root.inc", "1", "2", "3"};
    size_t start = 0;
    for (int n = 0; n < 4; ++n) {
        size_t end = n < 3 ? text.find(separator, start) : std::string::npos;
        files[names[n]] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) break;
        start = end + separator.size();
    }
    return files;
}

uint32_t Baseline = 0;

// Records of every kind the compiler creates, kind by kind.
std::vector<uint32_t> Counts() {
    uint32_t count = 0;
    const ElementRule* const* elements = TopLevelElements(&count);
    std::vector<uint32_t> counts;
    for (uint32_t i = 0; i < count; ++i) counts.push_back(elements[i]->Top->Count());
    return counts;
}

void Reset() {
    if (ResetDefinitionRegistries() != 0) abort();
    if (LiveBlockCount != Baseline) {
        fprintf(stderr, "%u heap blocks left behind by one input\n", unsigned(LiveBlockCount - Baseline));
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDefinitionDiagnosticSink(Discard);
    if (ResetDefinitionRegistries() != 0) abort();
    Baseline = LiveBlockCount;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DefinitionFileSet files = Split(data, size);
    DefinitionFileSource source = MemoryDefinitionFiles(&files);
    SetDefinitionFileSource(&source);
    int result = ParseDefinitionFile("root.inc");
    std::vector<uint32_t> counts = Counts();
    Reset();
    if (result == 0) {
        // Nothing after </OPUX> is read.
        files["root.inc"] += "\x01 <Material> #include \"root.inc\" \"";
        if (ParseDefinitionFile("root.inc") != 0 || Counts() != counts) {
            fprintf(stderr, "the text after </OPUX> changed the result\n");
            abort();
        }
        Reset();
    }
    // Reading an include is reading its bytes spliced in at the cursor: the root cut in two, its first part
    // read through an #include, gives the same result. (Only for roots that read no other file, and where the
    // second part does not begin with a quote, which would run on into the directive's file name.)
    const std::string root = Split(data, size)["root.inc"];
    if (!root.empty() && root.find("#include") == std::string::npos &&
        root.find("FileName") == std::string::npos) {
        size_t cut = size_t(data[0]) * 7919 % (root.size() + 1);
        if (root.compare(cut, 1, "\"") != 0) {
            files["root.inc"] = "#include \"\x01first\"" + root.substr(cut);
            files["\x01first"] = root.substr(0, cut);
            if (ParseDefinitionFile("root.inc") != result || Counts() != counts) {
                fprintf(stderr, "the text read through an include gave another result\n");
                abort();
            }
            Reset();
        }
    }
    SetDefinitionFileSource(nullptr);
    return 0;
}
