// The real program, headless: builds, fatal exits and a run, each in a folder of its own.
#include "bmp_pixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int ExitCode = -1; // -1 when it did not end by itself in time
    std::string Stderr;
    std::string Stdout;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder holding a copy of the program (it reads its content beside itself) and a settings home.
struct ProgramFolder {
    fs::path Root, Game, Home;

    explicit ProgramFolder(const std::string& name) {
        Root = fs::temp_directory_path() / ("quendril-program-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(Root);
        Game = Root / "game";
        Home = Root / "home";
        fs::create_directories(Game);
        fs::create_directories(Home);
        fs::copy_file(QUENDRIL_PROGRAM, Game / "quendril");
    }
    ~ProgramFolder() { fs::remove_all(Root); }

    void Write(const std::string& path, const std::string& bytes) {
        fs::create_directories((Game / path).parent_path());
        std::ofstream(Game / path, std::ios::binary) << bytes;
    }
    // The content as the build prepared it beside the program (definition files, strings, generated files),
    // without the program and its packages.
    void CopyContent() {
        for (const auto& entry : fs::directory_iterator(QUENDRIL_CONTENT)) {
            std::string name = entry.path().filename().string();
            if (name == "quendril" || entry.path().extension() == ".opx") continue;
            fs::copy(entry.path(), Game / name, fs::copy_options::recursive);
        }
    }
    fs::path Config() const { return Home / "QORVEX" / "config.ini"; }
    std::map<std::string, std::string> Environment;

    // Starts the program with the arguments; stop(pid) may end it early. The program runs from another folder
    // on purpose: it must find its content beside itself.
    Outcome Run(std::vector<std::string> args, double seconds,
                bool (*until)(const ProgramFolder&) = nullptr) {
        fs::path err = Root / "stderr.txt", out = Root / "stdout.txt";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(Root.c_str()) != 0) _exit(126);
            setenv("XDG_DATA_HOME", Home.c_str(), 1);
            // A game installed on the machine is no place for these runs' content.
            setenv("XDG_DATA_DIRS", (Root / "system").c_str(), 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!freopen(err.c_str(), "w", stderr) || !freopen(out.c_str(), "w", stdout)) _exit(126);
            for (auto& [name, value] : Environment) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            std::string program = (Game / "quendril").string();
            argv.push_back(program.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        Outcome outcome;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        bool signalled = false;
        int status = 0;
        for (;;) {
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (until && !signalled && until(*this)) {
                kill(pid, SIGTERM); // arrives as a close of the window
                signalled = true;
                deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                outcome.Stderr = Slurp(err);
                outcome.Stdout = Slurp(out);
                return outcome;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.Stderr = Slurp(err);
        outcome.Stdout = Slurp(out);
        return outcome;
    }
};

// The boot fades its splash screens in from black: the first is shown whole from the first frame by a sprite
// of its own added to the definitions, as the README's pictures are.
void ShowFirstSplashWhole(ProgramFolder* folder) {
    std::string splash = Slurp(folder->Game / "splash.inc");
    size_t end = splash.rfind("</OPUX>");
    ASSERT_NE(end, std::string::npos);
    splash.insert(
        end, "<Sprite> Name = \"Whole\" <Layer> Sort = 2 ImageID = \"SplashOneImage\" </Layer> </Sprite>\n");
    folder->Write("splash.inc", splash);
}

// No folder has the content: the start ends at once, on one line naming every folder it looked in, before a
// window opens or a setting is written.
TEST(Program, NoPackagesAndNoDefinitionsCannotLoadDataAndSaysWhereItLooked) {
    ProgramFolder folder("nothing");
    Outcome outcome = folder.Run({}, 30);
    EXPECT_EQ(outcome.ExitCode, 1);
    std::string line = "Error: Can't load data! No splash.opx or splash.inc in " + folder.Game.string() +
                       ", " + (folder.Root / "share/games/quendril").string() + ", " +
                       (folder.Root / "system/games/quendril").string() + "\n";
    EXPECT_EQ(outcome.Stderr, line);
    EXPECT_FALSE(fs::exists(folder.Config()));
}

// The fatal exit is taken inside start-up, with the EngineLock held and the audio thread running: it must let
// go of the lock before it waits for that thread, or the run never ends.
TEST(Program, DefinitionsWithoutTheirStringsCannotLoadData) {
    ProgramFolder folder("nostrings");
    folder.Write("splash.inc", "<OPUX>\n</OPUX>\n");
    Outcome outcome = folder.Run({}, 30);
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Stderr.find("Can't load data!"), std::string::npos) << outcome.Stderr;
    // The window was set up before the content: a missing config.ini gives full screen, and says so.
    EXPECT_NE(Slurp(folder.Config()).find("Windowed=0"), std::string::npos);
}

// The command line's own answers come before anything starts: no window, no settings.
TEST(Program, HelpVersionAndAnUnknownOption) {
    ProgramFolder folder("options");
    Outcome help = folder.Run({"--help"}, 30);
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Stdout.rfind("Usage: quendril", 0), 0u) << help.Stdout;
    EXPECT_NE(help.Stdout.find((folder.Home / "QORVEX").string()), std::string::npos) << help.Stdout;
    Outcome version = folder.Run({"--version"}, 30);
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Stdout.rfind("quendril ", 0), 0u) << version.Stdout;
    Outcome unknown = folder.Run({"--colour"}, 30);
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_NE(unknown.Stderr.find("--colour"), std::string::npos) << unknown.Stderr;
    EXPECT_NE(unknown.Stderr.find("Usage: quendril"), std::string::npos) << unknown.Stderr;
    EXPECT_TRUE(unknown.Stdout.empty());
    EXPECT_FALSE(fs::exists(folder.Config()));
}

TEST(Program, ABrokenDefinitionFileFailsTheBuildWithItsReason) {
    ProgramFolder folder("broken");
    folder.Write("splash.inc", "<OPUX>\n<Material>\nName = 12\n</Material>\n</OPUX>\n");
    Outcome outcome = folder.Run({"B8"}, 30);
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Stderr.find("splash.inc:3:"), std::string::npos) << outcome.Stderr;
    EXPECT_NE(outcome.Stderr.find("Can't load data!"), std::string::npos) << outcome.Stderr;
    EXPECT_FALSE(fs::exists(folder.Game / "splash.opx"));
    // A build run is windowed whatever the settings say, and stores it.
    EXPECT_NE(Slurp(folder.Config()).find("Windowed=1"), std::string::npos);
}

// strings.txt: UTF-16 little-endian with its mark, key TAB text CR LF per line.
std::string StringsFile(const std::vector<std::pair<std::string, std::u16string>>& lines) {
    std::u16string text = u"\uFEFF";
    for (auto& [key, value] : lines) text += std::u16string(key.begin(), key.end()) + u"\t" + value + u"\r\n";
    std::string bytes;
    for (char16_t unit : text) bytes += char(unit & 0xFF), bytes += char(unit >> 8);
    return bytes;
}

// The content of a run named by its window title, in a folder: the least the start needs to show a frame.
void WriteTitledContent(const fs::path& folder, const std::u16string& title) {
    fs::create_directories(folder / "Data/Localization/english");
    std::ofstream(folder / "splash.inc") << "<OPUX>\n</OPUX>\n";
    std::ofstream(folder / "english.inc") << "<OPUX>\n</OPUX>\n";
    std::ofstream(folder / "Data/Localization/english/strings.txt", std::ios::binary)
        << StringsFile({{"WindowTitle_mhkjjhhojojj", title}});
}

// The content beside the program comes first (the build tree), then the installed folder relative to the
// program, then games/quendril in the system's data folders.
TEST(Program, FindsItsContentBesideItselfThenInstalledThenInTheSystemsDataFolders) {
    ProgramFolder folder("search");
    folder.Environment["QUENDRIL_FRAMES"] = "1";
    WriteTitledContent(folder.Root / "system/games/quendril", u"System");
    Outcome system = folder.Run({}, 30);
    EXPECT_NE(system.Stdout.find("window \"System\""), std::string::npos) << system.Stdout << system.Stderr;
    WriteTitledContent(folder.Root / "share/games/quendril", u"Installed");
    Outcome installed = folder.Run({}, 30);
    EXPECT_NE(installed.Stdout.find("window \"Installed\""), std::string::npos)
        << installed.Stdout << installed.Stderr;
    WriteTitledContent(folder.Game, u"Beside");
    Outcome beside = folder.Run({}, 30);
    EXPECT_NE(beside.Stdout.find("window \"Beside\""), std::string::npos) << beside.Stdout << beside.Stderr;
}

TEST(Program, BuildsThePackagesAndRunsFromThemWithTheLocalisedTitle) {
    ProgramFolder folder("packages");
    folder.CopyContent();
    folder.Write("Data/Localization/english/strings.txt",
                 StringsFile({{"WindowTitle_mhkjjhhojojj", u"Quendril \u2013 Testlauf"}}));
    ShowFirstSplashWhole(&folder);
    Outcome splash = folder.Run({"B8"}, 30);
    EXPECT_EQ(splash.ExitCode, 0) << splash.Stderr;
    EXPECT_TRUE(fs::exists(folder.Game / "splash.opx"));
    Outcome language = folder.Run({"B6"}, 30);
    EXPECT_EQ(language.ExitCode, 0) << language.Stderr;
    EXPECT_TRUE(fs::exists(folder.Game / "english.opx"));

    // Without the definitions and the strings, the run can only have them from the packages.
    fs::remove(folder.Game / "splash.inc");
    fs::remove(folder.Game / "english.inc");
    fs::remove_all(folder.Game / "Data");
    // The first frame, with the first splash shown whole by the package's own sprite.
    folder.Environment["QUENDRIL_FRAMES"] = "1";
    folder.Environment["QUENDRIL_SCREENSHOT"] = (folder.Root / "frame.bmp").string();
    Outcome run = folder.Run({}, 30);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_NE(run.Stdout.find("first frame, window \"Quendril \xE2\x80\x93 Testlauf\""), std::string::npos)
        << run.Stdout;
    // Full screen at the offscreen desktop's size: the splash's picture comes from the package.
    std::string frame = Slurp(folder.Root / "frame.bmp");
    EXPECT_NE(BmpPixel(frame, 150, 300), 0x000000u);
    EXPECT_NE(BmpPixel(frame, 870, 300), 0x000000u);
}

// A package of the boot that does not load ends the run with "Can't load data!" and the file named, on the
// stepped clock with drawing off through the intro: an empty file, which holds no directory, is refused as a
// cut one is, and a package with one damaged group ends the load at that group, which stderr names.
TEST(Program, APackageOfTheBootThatDoesNotLoadEndsTheRunNamingIt) {
    struct Case {
        const char* File;
        bool Empty; // else one stored byte of its first item is flipped
        const char* Said;
    };
    const Case cases[] = {
        {"cave.opx", true, "cave.opx: not a package that can be read: the file is empty, with no directory"},
        {"data.opx", true, "data.opx: not a package that can be read: the file is empty, with no directory"},
        {"menu.opx", false, " did not load: "},
        {"cave.opx", false, " did not load: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        ProgramFolder folder(std::string("package-") + (c.Empty ? "empty-" : "group-") + c.File);
        for (const auto& entry : fs::directory_iterator(QUENDRIL_CONTENT))
            if (entry.path().extension() == ".opx")
                fs::copy_file(entry.path(), folder.Game / entry.path().filename());
        fs::copy(fs::path(QUENDRIL_CONTENT) / "Data", folder.Game / "Data", fs::copy_options::recursive);
        std::string bytes = c.Empty ? std::string() : Slurp(folder.Game / c.File);
        if (!c.Empty) {
            ASSERT_GT(bytes.size(), 200u);
            bytes[40] ^= 0x10;
        }
        folder.Write(c.File, bytes);
        folder.Environment["QUENDRIL_STEPPED_CLOCK"] = "1";
        folder.Environment["QUENDRIL_DRAW"] = "0";
        Outcome outcome = folder.Run({}, 240);
        EXPECT_EQ(outcome.ExitCode, 1) << outcome.Stderr;
        EXPECT_NE(outcome.Stderr.find(c.File + std::string(":")), std::string::npos) << outcome.Stderr;
        EXPECT_NE(outcome.Stderr.find(c.Said), std::string::npos) << outcome.Stderr;
        EXPECT_NE(outcome.Stderr.find(std::string("Can't load data! ") + c.File + ": "), std::string::npos)
            << outcome.Stderr;
    }
}

TEST(Program, ASplashPackageWithoutTheLanguagePackageCannotLoadData) {
    ProgramFolder folder("nolanguage");
    folder.Write("splash.inc", "<OPUX>\n</OPUX>\n");
    ASSERT_EQ(folder.Run({"B8"}, 30).ExitCode, 0);
    Outcome outcome = folder.Run({}, 30);
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Stderr.find("Can't load data!"), std::string::npos) << outcome.Stderr;
}

// A splash package that is there but damaged is no reason to run from the definition files beside it: the
// start ends, naming the package.
TEST(Program, ADamagedSplashPackageBesideItsDefinitionsCannotLoadData) {
    ProgramFolder folder("damagedsplash");
    folder.CopyContent();
    ASSERT_EQ(folder.Run({"B8"}, 30).ExitCode, 0);
    std::string package = Slurp(folder.Game / "splash.opx");
    ASSERT_GT(package.size(), 64u);
    folder.Write("splash.opx", package.substr(0, package.size() / 2));
    Outcome outcome = folder.Run({}, 30);
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Stderr.find("splash.opx"), std::string::npos) << outcome.Stderr;
    EXPECT_EQ(outcome.Stderr.find("splash.inc"), std::string::npos) << outcome.Stderr;
    EXPECT_NE(outcome.Stderr.find("Can't load data!"), std::string::npos) << outcome.Stderr;
}

// Settings files a player or a tool may leave: each run starts and shows its first frame with the values in
// use, saying on stderr what it set right.
TEST(Program, EverySettingsFileGivesAStartWithSaneValues) {
    const std::string letters300(300, 'q');
    constexpr size_t settingsLimit = 1 << 20; // the largest config.ini the settings reader takes
    const std::string oversized = "[Settings]\nWindowed=1\n" + std::string(settingsLimit, ';');
    struct Case {
        const char* Name;
        std::string File;  // the bytes of config.ini; "<folder>" makes a folder there
        const char* Shown; // what the first frame's line says after the title
        const char* Said;  // on stderr, or ""
        bool ReadOnly = false;
    };
    const Case cases[] = {
        {"garbage",
         "[Settings]\nLanguage=#?!\nWindowed=x\nSlow=?\nAdapter=z\nMusicVolume=loud\nFXVolume=-\n"
         "SpeechVolume=.\nLeft=a\nTop=b\nWidth=c\nHeight=d\nScreenWidth=e\nScreenHeight=f\n",
         "full screen 1024x768, language english, volumes 0 0 0", ""},
        {"huge", "[Settings]\nWindowed=1\nWidth=99999\nHeight=2000000000\nMusicVolume=99999\n",
         "windowed 1024x768, language english, volumes 1 1 1", ""},
        {"negative", "[Settings]\nWindowed=1\nWidth=-800\nHeight=-600\nLeft=-5000\nMusicVolume=-5\nSlow=-3\n",
         "windowed 1024x768, language english, volumes 0 1 1", ""},
        {"past 32 bits", "[Settings]\nWindowed=1\nWidth=4294967896\nHeight=600\nFXVolume=4294967796\n",
         "windowed 1024x600, language english, volumes 1 1 1", ""},
        {"adapter 1", "[Settings]\nAdapter=1\n", "full screen 1024x768", "Adapter=1 names no display"},
        {"adapter -1", "[Settings]\nAdapter=-1\n", "full screen 1024x768", "Adapter=-1 names no display"},
        {"no language", "[Settings]\nWindowed=1\nWidth=800\nHeight=600\n",
         "windowed 800x600, language english", ""},
        {"language ../", "[Settings]\nLanguage=../english\n", "language english", ""},
        {"language of 300 letters", "[Settings]\nLanguage=" + letters300 + "\n", "language english",
         "the language english is used instead"},
        {"language with a NUL", std::string("[Settings]\nLanguage=eng\0lish\n", 28), "language english", ""},
        {"language not installed", "[Settings]\nLanguage=french\n", "language english",
         "french\\strings.txt is missing: the language english is used instead of french"},
        {"windowed 16384", "[Settings]\nWindowed=1\nWidth=16384\nHeight=16384\n", "windowed 1024x768", ""},
        {"full screen 16384", "[Settings]\nScreenWidth=16384\nScreenHeight=16384\n", "full screen 1024x768",
         ""},
        {"over the size limit", oversized, "full screen 1024x768", "set aside as"},
        {"a folder", "<folder>", "full screen 1024x768", "set aside as"},
        {"read-only", "[Settings]\nWindowed=1\nWidth=640\nHeight=480\nSpeechVolume=250\n",
         "windowed 640x480, language english, volumes 1 1 0.25", "", true},
    };
    // Each case is a start of its own in a folder of its own; a few run at once, as most of a start is the
    // program's own work on one processor. The folders are all made first: a start forked while another
    // thread still wrote a copy of the program would hold that copy open, and its own start could not run it.
    std::vector<std::unique_ptr<ProgramFolder>> folders;
    for (const Case& c : cases) {
        folders.push_back(std::make_unique<ProgramFolder>("settings-" + std::to_string(folders.size())));
        ProgramFolder& folder = *folders.back();
        folder.CopyContent();
        fs::create_directories(folder.Home / "QORVEX");
        if (c.File == "<folder>") {
            fs::create_directories(folder.Config() / "inside");
        } else {
            std::ofstream(folder.Config(), std::ios::binary) << c.File;
        }
        if (c.ReadOnly) fs::permissions(folder.Config(), fs::perms::owner_read | fs::perms::group_read);
        folder.Environment["QUENDRIL_FRAMES"] = "1";
    }
    auto start = [&](const Case& c, ProgramFolder& folder) {
        SCOPED_TRACE(c.Name);
        Outcome outcome = folder.Run({}, 30);
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Stderr;
        size_t frame = outcome.Stdout.find("first frame, window ");
        ASSERT_NE(frame, std::string::npos) << outcome.Stdout;
        EXPECT_NE(outcome.Stdout.find(c.Shown, frame), std::string::npos) << outcome.Stdout;
        if (c.Said[0]) {
            EXPECT_NE(outcome.Stderr.find(c.Said), std::string::npos) << outcome.Stderr;
        } else {
            EXPECT_EQ(outcome.Stderr, "");
        }
        fs::path aside = folder.Config().string() + ".bad";
        if (c.File == "<folder>") {
            EXPECT_TRUE(fs::is_directory(aside / "inside"));
        } else if (c.File == oversized) {
            EXPECT_EQ(Slurp(aside), oversized);
        } else {
            EXPECT_FALSE(fs::exists(aside));
        }
        // The run wrote its window mode where the settings were, unless the player made the file read-only.
        if (c.ReadOnly)
            EXPECT_EQ(Slurp(folder.Config()), c.File);
        else
            EXPECT_NE(Slurp(folder.Config()).find("Windowed="), std::string::npos);
    };
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u); ++w)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < std::size(cases);) {
                start(cases[i], *folders[i]);
                folders[i].reset();
            }
        });
    for (std::thread& worker : workers) worker.join();
}

// A save killed between its temporary file and the rename leaves that file; the next start removes it and
// keeps the player's own files.
TEST(Program, AStartRemovesTheTemporaryFilesOfSavesCutShort) {
    ProgramFolder folder("stale");
    folder.CopyContent();
    fs::path settings = folder.Home / "QORVEX";
    fs::create_directories(settings);
    std::ofstream(folder.Config()) << "[Settings]\nWindowed=1\nWidth=640\nHeight=480\n";
    for (const char* name : {"profiles.bin.tmp", "scores.bin.tmp", "config.ini.tmp"})
        std::ofstream(settings / name) << "half a save";
    std::ofstream(settings / "notes.tmp") << "not ours";
    folder.Environment["QUENDRIL_FRAMES"] = "1";
    Outcome outcome = folder.Run({}, 30);
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Stderr;
    for (const char* name : {"profiles.bin.tmp", "scores.bin.tmp", "config.ini.tmp"})
        EXPECT_FALSE(fs::exists(settings / name)) << name;
    EXPECT_TRUE(fs::exists(settings / "notes.tmp"));
    EXPECT_NE(Slurp(folder.Config()).find("Width=640"), std::string::npos);
}

// Drawing off: QUENDRIL_FRAMES counts steps, and the one frame asked for as a picture, the last, is drawn.
TEST(Program, WithDrawingOffTheFramesAreStepsAndOnlyTheLastIsDrawn) {
    ProgramFolder folder("nodraw");
    folder.CopyContent();
    fs::create_directories(folder.Home / "QORVEX");
    std::ofstream(folder.Config()) << "[Settings]\nWindowed=1\nWidth=1024\nHeight=600\n";
    ShowFirstSplashWhole(&folder);
    folder.Environment["QUENDRIL_DRAW"] = "0";
    folder.Environment["QUENDRIL_FRAMES"] = "400";
    folder.Environment["QUENDRIL_SCREENSHOT"] = (folder.Root / "frame.bmp").string();
    Outcome outcome = folder.Run({"B0"}, 30);
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Stderr;
    EXPECT_NE(outcome.Stdout.find("first frame, window "), std::string::npos) << outcome.Stdout;
    std::string frame = Slurp(folder.Root / "frame.bmp");
    EXPECT_EQ(BmpPixel(frame, 50, 300), 0x000000u);
    EXPECT_NE(BmpPixel(frame, 150, 300), 0x000000u); // the first splash, shown whole
}

bool WindowIsUp(const ProgramFolder& folder) {
    return fs::exists(folder.Config());
}

TEST(Program, AWindowedRunShowsTheSplashLetterboxed) {
    ProgramFolder folder("splash");
    folder.CopyContent();
    fs::create_directories(folder.Home / "QORVEX");
    std::ofstream(folder.Config()) << "[Settings]\nWindowed=1\nWidth=1024\nHeight=600\n";
    ShowFirstSplashWhole(&folder);
    folder.Environment["QUENDRIL_FRAMES"] = "3";
    folder.Environment["QUENDRIL_SCREENSHOT"] = (folder.Root / "frame.bmp").string();
    Outcome outcome = folder.Run({"B0"}, 30);
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Stderr;
    std::string frame = Slurp(folder.Root / "frame.bmp");
    // 1024x600: the picture is 800 wide and centred, with black bars of 112 pixels at either side.
    EXPECT_EQ(BmpPixel(frame, 50, 300), 0x000000u);
    EXPECT_EQ(BmpPixel(frame, 1000, 300), 0x000000u);
    EXPECT_NE(BmpPixel(frame, 150, 300), 0x000000u); // the splash's cave at the picture's left edge
    EXPECT_NE(BmpPixel(frame, 870, 300), 0x000000u); // and at its right
    // The window is as wide as the desktop: it stands at its left edge, wholly on it.
    EXPECT_NE(Slurp(folder.Config()).find("Left=0"), std::string::npos);
}

TEST(Program, ARunFromTheContentEndsCleanlyOnAClose) {
    ProgramFolder folder("run");
    folder.CopyContent();
    Outcome outcome = folder.Run({"B0"}, 30, WindowIsUp);
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Stderr;
}

} // namespace
