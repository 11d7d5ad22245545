// The command line (the load-mode argument and the options) and the folders the game's content is looked for
// in, for the shell's start-up and the usage text.
#include "frontend/shell/shell.h"

#include "platform/system.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef QUENDRIL_VERSION
#define QUENDRIL_VERSION "0"
#endif
#ifndef QUENDRIL_DATA_FROM_PROGRAM
#define QUENDRIL_DATA_FROM_PROGRAM "../share/games/quendril"
#endif

const char* const ProgramVersion = QUENDRIL_VERSION;

CommandLine ReadCommandLine(int argc, const char* const* argv) {
    CommandLine command{CommandRun, LoadFromPackages, -1, nullptr};
    std::vector<const char*> arguments;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i] ? argv[i] : "";
        if (argument[0] != '-') {
            arguments.push_back(argument);
            continue;
        }
        int32_t window = -1;
        if (strcmp(argument, "--help") == 0) {
            command.Action = CommandHelp;
        } else if (strcmp(argument, "--version") == 0) {
            if (command.Action != CommandHelp) command.Action = CommandVersion;
        } else if (strcmp(argument, "--windowed") == 0) {
            window = 1;
        } else if (strcmp(argument, "--fullscreen") == 0) {
            window = 0;
        } else {
            return {CommandMistake, LoadFromPackages, -1, argument};
        }
        // Both ways at once is a mistake, not a choice by order.
        if (window != -1 && command.WindowMode != -1 && command.WindowMode != window)
            return {CommandMistake, LoadFromPackages, -1, argument};
        if (window != -1) command.WindowMode = window;
    }
    // The load mode: one argument besides the options, "B" and a character, gives that character minus '0'
    // (no range check: out of range builds the data package); any other leaves the packages.
    if (arguments.size() == 1 && arguments[0][0] == 'B')
        command.LoadMode = int32_t(static_cast<unsigned char>(arguments[0][1])) - '0';
    return command;
}

int32_t ParseCommandLine(int argc, const char* const* argv) {
    return ReadCommandLine(argc, argv).LoadMode;
}

std::vector<std::string> ContentFolders() {
    std::string program = GetModuleFolder();
    std::vector<std::string> folders = {program};
    auto add = [&](const std::filesystem::path& folder) {
        std::string path = folder.lexically_normal().string();
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        for (const std::string& known : folders)
            if (known == path) return;
        folders.push_back(path);
    };
    add(std::filesystem::path(program) / QUENDRIL_DATA_FROM_PROGRAM);
    for (const std::string& data : GetDataFolders()) add(std::filesystem::path(data) / "games" / "quendril");
    return folders;
}

namespace {

// A folder has the content the run starts from: the splash package, or the splash definitions that a run
// without the package falls back to; the text definitions alone for B0.
bool HoldsContent(const std::string& folder, int32_t loadMode) {
    bool definitions = FileExists((folder + "/splash.inc").c_str());
    if (loadMode == LoadFromDefinitions) return definitions;
    return definitions || FileExists((folder + "/splash.opx").c_str());
}

} // namespace

std::string FindContentFolder(int32_t loadMode) {
    // A build reads its definitions and writes its package beside the program, as the build tree has them.
    if (loadMode >= FirstBuildMode || loadMode < LoadFromDefinitions) return GetModuleFolder();
    for (const std::string& folder : ContentFolders())
        if (HoldsContent(folder, loadMode)) return folder;
    return "";
}

std::string ContentFoldersText() {
    std::string text;
    for (const std::string& folder : ContentFolders()) text += (text.empty() ? "" : ", ") + folder;
    return text;
}

void PrintUsage(FILE* out) {
    std::string found = FindContentFolder(LoadFromPackages);
    fprintf(out,
            "Usage: quendril [--windowed | --fullscreen] [B<digit>]\n"
            "       quendril --help | --version\n"
            "\n"
            "Quendril, a casual puzzle game: story boards of runs of three stones, classic boards,\n"
            "hidden-object scenes and a story map with a narrator.\n"
            "\n"
            "Options:\n"
            "  --windowed     play in a window this time (the settings keep their own choice)\n"
            "  --fullscreen   play full screen this time\n"
            "  --help         show this text and exit\n"
            "  --version      show the version and exit\n"
            "  B0             run from the definition files instead of the packages\n"
            "  B2 to B8       build one package from its definition file beside the program, and exit\n"
            "                 (2 data, 3 menu, 4 common, 5 cave, 6 the language's, 7 intro, 8 splash)\n"
            "\n"
            "Files:\n"
            "  the player's settings, profiles and high scores: %s/QORVEX\n"
            "  the game's packages: %s\n"
            "  (looked for in %s)\n",
            GetDocumentsFolder().c_str(), found.empty() ? "none found" : found.c_str(),
            ContentFoldersText().c_str());
}
