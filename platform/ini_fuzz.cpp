// Fuzzes config.ini as the private-profile calls read and write it: over any bytes, every key of the
// "Settings" section reads without a crash; a key written reads back as written, and every other key keeps
// the value it had, in that section and in another.
#include "platform/system.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Folder, Path;

// The keys the game reads, a key of no meaning, and keys the fuzzer may spell.
const char* const Keys[] = {"Language",     "Windowed", "Slow", "Adapter", "MusicVolume", "FXVolume",
                            "SpeechVolume", "Left",     "Top",  "Width",   "Height",      "ScreenWidth",
                            "ScreenHeight", "Other",    "a",    "A b",     "=",           ""};
const char* const Sections[] = {"Settings", "Other", "settings"};

std::string Read(const char* section, const char* key) {
    char value[512];
    uint32_t n = GetPrivateProfileString(section, key, "\x01missing", value, sizeof value, Path.c_str());
    if (n >= sizeof value || value[n] != 0) abort();
    return std::string(value, n);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    struct stat info;
    Folder = std::string(stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp") + "/ini_fuzz_" +
             std::to_string(getpid());
    std::filesystem::create_directories(Folder);
    Path = Folder + "/config.ini";
    atexit([] {
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the key written and its section, the second its value; the rest is the file.
    if (size < 2) return 0;
    const char* section = Sections[data[0] % 3];
    const char* key = Keys[(data[0] / 3) % 13]; // one of the game's own keys
    std::string value = std::to_string(int(data[1]) - 128);
    if (WriteFileAtomic(Path.c_str(), data + 2, size - 2) != 0) abort();
    std::string before[3][18];
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 18; ++k) before[s][k] = Read(Sections[s], Keys[k]);
    GetPrivateProfileInt(section, key, -5, Path.c_str());
    if (WritePrivateProfileString(section, key, value.c_str(), Path.c_str()) != 0) return 0;
    if (Read(section, key) != value) abort();
    if (GetPrivateProfileInt(section, key, 999999, Path.c_str()) != int(data[1]) - 128) abort();
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 18; ++k) {
            // Section and key names compare without case, as the Windows calls do.
            if (strcasecmp(Sections[s], section) == 0 && strcasecmp(Keys[k], key) == 0) continue;
            if (Read(Sections[s], Keys[k]) != before[s][k]) abort();
        }
    return 0;
}
