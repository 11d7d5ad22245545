// The content generator: writes the game's pictures, font pages, sounds and voiced lines, and the definition
// fragments that describe them, into a folder of the build. The makers run on every core; each file's bytes
// depend only on the program, so two runs write the same bytes.
//
//   content_generator <folder> <strings.txt>
//       writes every file under the folder, then <folder>/generated.stamp; the voiced lines speak their texts
//       from the strings.
//   content_generator --icons <folder>
//       writes the game's icon at each size, and the window's icon as a header for the program.
#include "content/generator/generator.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Leaves a file that already holds the bytes alone, so its time stays and nothing after it rebuilds.
bool WriteIfChanged(const fs::path& path, const std::string& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream old;
            old << in.rdbuf();
            if (old.str() == bytes) return true;
        }
    }
    fs::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << bytes;
        if (!out.flush()) return false;
    }
    fs::rename(temporary, path, error);
    return !error;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        std::vector<GeneratedFile> icons;
        AddIconFiles(&icons);
        for (const GeneratedFile& file : icons)
            if (!WriteIfChanged(fs::path(argv[2]) / file.Path, file.Make())) {
                fprintf(stderr, "content_generator: %s could not be made\n", file.Path.c_str());
                return 1;
            }
        cairo_debug_reset_static_data();
        return 0;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: content_generator <folder> <strings.txt>\n");
        return 2;
    }
    if (LoadStrings(argv[2]) != 0) {
        fprintf(stderr, "content_generator: %s cannot be read as strings\n", argv[2]);
        return 1;
    }
    fs::path folder = argv[1];
    std::vector<GeneratedFile> files;
    AddPictureFiles(&files);
    AddFontFiles(&files);
    AddSoundFiles(&files);
    AddScoreFiles(&files);
    AddStoryMapFiles(&files);
    AddIntroPictureFiles(&files);
    AddMenuSceneFiles(&files);
    AddLevelSceneFiles(&files);
    AddBoardFiles(&files);
    AddToolFiles(&files);
    AddResultsFiles(&files);
    AddExtraLifeFiles(&files);
    AddEffectsFiles(&files);
    AddClassicFiles(&files);
    AddClassicHudFiles(&files);
    AddHudFiles(&files);
    AddTipFiles(&files);
    AddSpawnFiles(&files);
    // Last: the voice's own processes speak the lines while the threads make everything before them.
    AddVoiceFiles(&files);

    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex serial, report;
    auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            const GeneratedFile& file = files[i];
            std::string bytes;
            if (file.Serial) {
                std::lock_guard<std::mutex> hold(serial);
                bytes = file.Make();
            } else {
                bytes = file.Make();
            }
            bool ok = !bytes.empty() && WriteIfChanged(folder / file.Path, bytes);
            if (!ok) {
                std::lock_guard<std::mutex> hold(report);
                fprintf(stderr, "content_generator: %s could not be made\n", file.Path.c_str());
                failed = true;
            }
        }
    };
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < cores; ++i) workers.emplace_back(work);
    for (std::thread& worker : workers) worker.join();
    // The libraries' caches let go, so a leak check of this program sees only its own blocks.
    FinishVoices();
    cairo_debug_reset_static_data();
    FcFini();
    if (failed) return 1;

    // The stamp lists what was written: the build's packages depend on it.
    std::string list;
    for (const GeneratedFile& file : files) list += file.Path + "\n";
    std::error_code error;
    fs::create_directories(folder, error);
    std::ofstream(folder / "generated.stamp", std::ios::binary) << list;
    return 0;
}
