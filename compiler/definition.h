// The definition compiler's entry: compile one definition file into the engine's registries.
//
// Callers (the shell in load mode 0 and in the build modes, the boot flow) need only ParseDefinitionFile.
// The engine's registries must be ready (InitEngine) before a file is compiled.
//
// A file that fails prints one line on stderr, "file:line:column: reason", with the element and its Name
// where known and the chain of includes; the result is -1 either way, and what earlier elements created stays
// registered.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Reads the named file (relative to the current directory; backslashes are folder separators) with every
// #define and #include, and creates the resource of every element. 0 when </OPUX> was reached, else -1.
int ParseDefinitionFile(const char* path);

// Where the compiler reads its files: the root file, every #include and the data files of <Raw>.
struct DefinitionFileSource {
    // Reads the whole file into a new MemAlloc block in *slot (left null for an empty file) and its size into
    // *size. 0; -1 when it cannot be opened or read whole (a missing file, a folder, a pipe); -2 when it
    // holds more than limit bytes.
    int (*Read)(void* user, const char* path, void** slot, uint64_t* size, uint64_t limit);
    void* User;
};

// The file system (the default).
extern const DefinitionFileSource FileSystemDefinitionFiles;
// A set of files held in memory, by path (backslashes read as slashes); every other path is missing.
// Tests, the fuzzer and the benchmark compile from it.
using DefinitionFileSet = std::map<std::string, std::string>;
DefinitionFileSource MemoryDefinitionFiles(const DefinitionFileSet* files);
// Replaces the source of files; null restores the file system. The source must outlive its use.
void SetDefinitionFileSource(const DefinitionFileSource* source);
// Reads through the current source; as DefinitionFileSource::Read.
int ReadDefinitionFileBytes(const char* path, void** slot, uint64_t* size, uint64_t limit);

// The files open at one time (the root file and the includes being read, one inside the other) may hold at
// most this many bytes together, and includes nest at most this deep; beyond either the file fails, as it
// does on an include cycle. Includes read one after the other do not add up: a finished one is let go.
constexpr uint64_t DefinitionTextLimit = uint64_t(256) << 20;
constexpr uint32_t DefinitionIncludeDepthLimit = 64;

// Destroys every record of every kind the compiler creates and makes those registries ready again (tests,
// fuzzing, benchmarks). 0, or -1 at the first failure.
int ResetDefinitionRegistries();
