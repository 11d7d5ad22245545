// The system services the engine asks of the machine: clock, locks, events, threads, files, folders, INI
// files.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// ---- Performance counter -------------------------------------------------------------------------------
// A monotonic nanosecond clock (time since boot) that never reads 0. Tests replace the source with their own.

using TimeSourceFn = int64_t (*)();

// Writes the counter; false when it cannot be read.
bool QueryPerformanceCounter(int64_t* counter);
// Counts per second of the counter (1e9 for the real source).
bool QueryPerformanceFrequency(int64_t* frequency);
// A null source restores the real clock.
void SetTimeSource(TimeSourceFn source, int64_t frequency = 1000000000);

void SleepMilliseconds(uint32_t milliseconds);

// ---- Process heap --------------------------------------------------------------------------------------

// Large blocks (decoded pictures, the driver's textures) are mapped on their own and given back whole when
// freed, and free memory at the heap's top goes back to the system: left to itself, the C library raises
// its mapping threshold after the first large block is freed and serves later pictures from a heap that then
// stays at its highest, so a hundred levels played in a row grew the program by a third. Called once at
// start-up.
void TuneProcessHeap();

// ---- Locks, events, threads ----------------------------------------------------------------------------

// A critical section: re-entrant, so a timer callback may run a main-loop step that takes it again.
// It knows its owner and how deeply the owner holds it, so a fatal exit can let go of every level before it
// waits for another thread that may be blocked on it.
struct CriticalSection {
    std::recursive_mutex Mutex;
    std::atomic<std::thread::id> Owner{};
    int Depth = 0; // written only by the owner
};
inline void EnterCriticalSection(CriticalSection* section) {
    section->Mutex.lock();
    section->Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++section->Depth;
}
inline void LeaveCriticalSection(CriticalSection* section) {
    if (--section->Depth == 0) section->Owner.store(std::thread::id(), std::memory_order_relaxed);
    section->Mutex.unlock();
}
// Leaves every level the calling thread holds; the number of levels left (0 when it held none).
inline int LeaveCriticalSectionFully(CriticalSection* section) {
    if (section->Owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) return 0;
    int depth = section->Depth;
    for (int i = 0; i < depth; ++i) LeaveCriticalSection(section);
    return depth;
}

// A manual-reset event: stays signalled until reset.
struct Event {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Signalled = false;
};
void SetEvent(Event* event);
void ResetEvent(Event* event);
// true when signalled within the time; a timeout of UINT32_MAX waits for ever.
bool WaitForEvent(Event* event, uint32_t milliseconds);

using ThreadFn = void (*)(void* argument);
struct Thread {
    std::thread Handle;
};
// 0, or -1 when the thread could not start.
int StartThread(Thread* thread, ThreadFn function, void* argument);
// Waits for the thread to end; 0, or -1 when there is no thread to wait for.
int JoinThread(Thread* thread);

// ---- Paths and folders ---------------------------------------------------------------------------------

// Content paths use backslashes as folder separators; the native path turns them into slashes.
std::string NativePath(const char* path);
// The folder that holds the running executable, without a trailing separator.
std::string GetModuleFolder();
// The player's documents folder: $XDG_DATA_HOME, else ~/.local/share.
std::string GetDocumentsFolder();
// The player's folder for what may be thrown away and made again: $XDG_CACHE_HOME, else ~/.cache.
std::string GetCacheFolder();
// The system's data folders, in order of preference: $XDG_DATA_DIRS (its absolute entries), else
// /usr/local/share and /usr/share.
std::vector<std::string> GetDataFolders();
// Creates one folder; 0 when it exists afterwards, else -1.
int CreateFolder(const char* path);
int ChangeFolder(const char* path);
bool FileExists(const char* path);

// ---- Files ---------------------------------------------------------------------------------------------

enum FileMode {
    FileRead,         // existing file, read only
    FileReadWrite,    // existing file, read and write
    FileCreateAlways, // created or truncated, read and write
    FileOpenAlways,   // opened, or created empty, read and write
};
// A file handle, or -1.
int OpenFile(const char* path, FileMode mode);
int CloseFile(int file);
// The size in bytes, or -1.
int64_t GetFileSize(int file);
// Reads or writes exactly count bytes at offset; a short transfer is a failure (-1), else 0.
int ReadFileAt(int file, int64_t offset, void* bytes, size_t count);
int WriteFileAt(int file, int64_t offset, const void* bytes, size_t count);
int SetFileSize(int file, int64_t size);
int FlushFile(int file);

// Reads a whole regular file; 0, or -1 when it cannot be read. limit caps the size accepted.
int ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, size_t limit = SIZE_MAX);
// Writes a file so that a reader sees either the old or the new contents, never a half-written one:
// temporary file in the same folder, fsync, rename over the old, fsync of the folder. 0, or -1 with errno
// saying why.
int WriteFileAtomic(const char* path, const void* bytes, size_t count);
// Renames a finished file over another (its folder's entry made durable too), for writers that build their
// temporary file themselves and have flushed it. 0 or -1 (the target then keeps its old contents).
int ReplaceFile(const char* from, const char* to);
// The copies of damaged files kept beside them: "<path>.bad" the newest, then ".bad.1" and so on, older.
constexpr int AsideCopies = 5;
// Moves a file that cannot be read aside as "<path>.bad", so nothing overwrites it; the copies kept before
// move one place older (".bad" to ".bad.1", ...), and only the oldest of AsideCopies is dropped. 0 or -1.
int SetFileAside(const char* path);
// Keeps a copy of the file as "<path>.bad" in the same way, the file staying where it is; when the newest
// copy already holds the same bytes, nothing moves. 0 or -1.
int CopyFileAside(const char* path);
// A file that lives in memory only, empty, and opened by its path like any other: for fuzzers that must not
// wait on a disk. The path, or "" when none can be made. The file lasts as long as the process.
std::string CreateMemoryFile(const char* name);

// ---- Private profile (INI) files ------------------------------------------------------------------------
// The semantics of the Win32 calls: a missing file, section or key, or an empty value, gives the default; the
// value is read as a signed decimal number with leading blanks and a sign, stopping at the first non-digit
// (no digits: 0).

// A number that does not fit in 32 bits (more than 4294967295 either side of 0) reads as missing rather than
// wrapped.
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path);
// Copies the value (or the default) into the buffer, truncated to size - 1 bytes; the length copied.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* path);
// Sets key = value in section, creating the file, the section or the key; the file is written atomically.
// A read-only file is not written. 0 or -1.
int WritePrivateProfileString(const char* section, const char* key, const char* value, const char* path);
// The largest profile file the calls read; a larger one reads as empty.
constexpr size_t ProfileFileLimit = 1 << 20;
// 0 when the profile file is missing or can be read whole; -1 when something is there that the calls cannot
// take whole (too large, unreadable, a folder), which reads as empty and would be lost to the first write.
int CheckProfileFile(const char* path);
