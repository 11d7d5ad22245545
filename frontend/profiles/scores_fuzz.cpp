// Fuzz target: a scores file of any bytes is loaded over valid lists in memory; the lists must stay valid
// (a table of exactly 160 bytes whose entries name score strings), and nothing may crash or leak.
//
// An input that starts with 'S' is a list of groups {selector u8, image length u16, image bytes} that the
// harness writes as a package with item flags 7 itself, so mutations reach the record images and the
// checks on them instead of failing the item CRCs. Selector 0 to 19 is a name string, 20 the table.
#include "frontend/profiles/scores.h"

#include "content/ids.h"
#include "engine/core/memory.h"
#include "engine/package/package.h"
#include "engine/resources.h"
#include "engine/scene/raw.h"
#include "engine/scene/strings.h"
#include "frontend/profiles/score_names_fixture.h"
#include "frontend/shell/shell.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Folder() {
    struct stat info;
    std::string base = stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
    return base + "/scores_fuzz_" + std::to_string(getpid());
}

// The folder of this process's files, and everything in it.
void RemoveFolder() {
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
}

void CheckLists() {
    Raw* table = GetRaw(ContentId::ScoreTable);
    if (!table || table->ByteCount != ScoreTableSize || !table->Bytes) abort();
    for (uint32_t e = 0; e < ScoreEntryCount; ++e) {
        ResourceId name = LoadWordLE(table->Bytes + 8 * e);
        bool known = false;
        for (ResourceId id : ScoreNameIds) known = known || id == name;
        if (!known) abort();
    }
}

void WriteGroups(const std::string& path, const uint8_t* data, size_t size) {
    ResourceId package = OpenPackage(path.c_str(), FileCreateAlways, 0);
    if (package == NoId) return;
    size_t at = 1;
    while (at + 3 <= size) {
        uint8_t selector = data[at];
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (length > size - at) length = size - at;
        ResourceId id = selector < 20    ? ScoreNameIds[selector]
                        : selector == 20 ? ContentId::ScoreTable
                                         : selector;
        uint32_t type = selector == 20 ? RawType : LocalizedStringType;
        AppendGroup(package, id, type);
        AppendItem(package, id, type, data + at, uint32_t(length), 7);
        at += length;
    }
    ClosePackage(package);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = Folder();
    static std::string path = folder + "/scores.bin";
    static bool ready = [] {
        SetLoadDiagnosticSink([](const char*) {}); // damaged files are the point here
        mkdir(folder.c_str(), 0755);
        atexit(RemoveFolder); // the runs' files go with the process
        ScoresPath = path.data();
        InstallResourceKinds();
        EnablePackages();
        EnableLocalizedStrings();
        EnableRaws();
        MakeScoreDefaults(u"n");
        return true;
    }();
    (void)ready;
    static const uint32_t baseline = LiveBlockCount;
    ScoresDirty = 0;
    unlink((path + ".bad").c_str());
    if (size >= 1 && data[0] == 'S') {
        unlink(path.c_str());
        WriteGroups(path, data, size);
    } else {
        int file = OpenFile(path.c_str(), FileCreateAlways);
        if (file < 0) return 0;
        if (size) WriteFileAt(file, 0, data, size);
        CloseFile(file);
    }
    LoadScoresFile();
    CheckLists();
    // Nothing the load made or staged is left behind once memory is back to the defaults.
    MakeScoreDefaults(u"n");
    if (LiveBlockCount != baseline) abort();
    return 0;
}
