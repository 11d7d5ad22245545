// The system services over POSIX: monotonic clock, events, threads, files, folders and INI files.
#include "platform/system.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// ---- Performance counter -------------------------------------------------------------------------------

static std::atomic<TimeSourceFn> TimeSource{nullptr};
static std::atomic<int64_t> TimeFrequency{1000000000};

bool QueryPerformanceCounter(int64_t* counter) {
    if (TimeSourceFn source = TimeSource.load()) {
        *counter = source();
        return true;
    }
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    // Time since boot is never near 0, but a fresh container could read small values: "unset" is 0 in
    // several records, so the counter starts one second in.
    *counter = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec + 1000000000;
    return true;
}

bool QueryPerformanceFrequency(int64_t* frequency) {
    *frequency = TimeFrequency.load();
    return *frequency > 0;
}

void SetTimeSource(TimeSourceFn source, int64_t frequency) {
    TimeFrequency = source ? frequency : 1000000000;
    TimeSource = source;
}

void SleepMilliseconds(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TuneProcessHeap() {
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

// ---- Events and threads --------------------------------------------------------------------------------

void SetEvent(Event* event) {
    std::lock_guard<std::mutex> hold(event->Mutex);
    event->Signalled = true;
    event->Changed.notify_all();
}

void ResetEvent(Event* event) {
    std::lock_guard<std::mutex> hold(event->Mutex);
    event->Signalled = false;
}

bool WaitForEvent(Event* event, uint32_t milliseconds) {
    std::unique_lock<std::mutex> hold(event->Mutex);
    if (milliseconds == UINT32_MAX) {
        event->Changed.wait(hold, [event] { return event->Signalled; });
        return true;
    }
    return event->Changed.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                   [event] { return event->Signalled; });
}

int StartThread(Thread* thread, ThreadFn function, void* argument) {
    if (thread->Handle.joinable()) return -1;
    // std::thread reports failure by throwing; the program is built without exception handling of its own,
    // so a failure to start ends it, as any other exhausted resource does.
    thread->Handle = std::thread(function, argument);
    return 0;
}

int JoinThread(Thread* thread) {
    if (!thread->Handle.joinable()) return -1;
    thread->Handle.join();
    return 0;
}

// ---- Paths and folders ---------------------------------------------------------------------------------

std::string NativePath(const char* path) {
    std::string native = path ? path : "";
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

std::string GetModuleFolder() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return ".";
    buffer[length] = 0;
    char* slash = strrchr(buffer, '/');
    if (!slash) return ".";
    if (slash == buffer) return "/";
    *slash = 0;
    return buffer;
}

namespace {
// The XDG base folder the variable names when it is absolute, else its default below the home folder.
std::string XdgFolder(const char* variable, const char* belowHome) {
    const char* folder = getenv(variable);
    if (folder && folder[0] == '/') return folder;
    const char* home = getenv("HOME");
    if (!home || !home[0]) home = "/tmp";
    return std::string(home) + belowHome;
}
} // namespace

std::string GetDocumentsFolder() {
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string GetCacheFolder() {
    return XdgFolder("XDG_CACHE_HOME", "/.cache");
}

std::vector<std::string> GetDataFolders() {
    std::vector<std::string> folders;
    const char* list = getenv("XDG_DATA_DIRS");
    std::string rest = list ? list : "";
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        std::string folder = rest.substr(start, end - start);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // A relative entry would depend on where the program was started from: it is not one.
        if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
        start = end + 1;
    }
    if (folders.empty()) folders = {"/usr/local/share", "/usr/share"};
    return folders;
}

int CreateFolder(const char* path) {
    std::string native = NativePath(path);
    if (mkdir(native.c_str(), 0755) == 0) return 0;
    struct stat info;
    if (errno == EEXIST && stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 0;
    return -1;
}

int ChangeFolder(const char* path) {
    return chdir(NativePath(path).c_str()) == 0 ? 0 : -1;
}

bool FileExists(const char* path) {
    struct stat info;
    return stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ---- Files ---------------------------------------------------------------------------------------------

int OpenFile(const char* path, FileMode mode) {
    if (!path) return -1;
    int flags = O_CLOEXEC;
    switch (mode) {
    case FileRead:
        flags |= O_RDONLY;
        break;
    case FileReadWrite:
        flags |= O_RDWR;
        break;
    case FileCreateAlways:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case FileOpenAlways:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    // Opened without blocking: a named pipe with no writer would otherwise hang the open itself, before it
    // can be refused as no regular file. Regular files never block, so the flag is taken off again.
    int file = open(NativePath(path).c_str(), flags | O_NONBLOCK, 0644);
    if (file < 0) return -1;
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(file);
        return -1;
    }
    return file;
}

int CloseFile(int file) {
    return close(file) == 0 ? 0 : -1;
}

int64_t GetFileSize(int file) {
    struct stat info;
    if (fstat(file, &info) != 0) return -1;
    return info.st_size;
}

int ReadFileAt(int file, int64_t offset, void* bytes, size_t count) {
    auto* at = static_cast<uint8_t*>(bytes);
    while (count > 0) {
        ssize_t got = pread(file, at, count, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return -1;
        at += got;
        offset += got;
        count -= size_t(got);
    }
    return 0;
}

int WriteFileAt(int file, int64_t offset, const void* bytes, size_t count) {
    auto* at = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        ssize_t put = pwrite(file, at, count, offset);
        if (put < 0 && errno == EINTR) continue;
        if (put == 0) errno = ENOSPC; // a write that makes no progress: the device is full
        if (put <= 0) return -1;
        at += put;
        offset += put;
        count -= size_t(put);
    }
    return 0;
}

int SetFileSize(int file, int64_t size) {
    return ftruncate(file, size) == 0 ? 0 : -1;
}

int FlushFile(int file) {
    return fsync(file) == 0 ? 0 : -1;
}

int ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, size_t limit) {
    int file = OpenFile(path, FileRead);
    if (file < 0) return -1;
    int64_t size = GetFileSize(file);
    int result = -1;
    if (size >= 0 && uint64_t(size) <= limit) {
        bytes->resize(size_t(size));
        result = size == 0 ? 0 : ReadFileAt(file, 0, bytes->data(), size_t(size));
    }
    CloseFile(file);
    return result;
}

static std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int WriteFileAtomic(const char* path, const void* bytes, size_t count) {
    if (!path) return -1;
    std::string target = NativePath(path);
    std::string temporary = target + ".tmp";
    int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return -1;
    bool good = (count == 0 || WriteFileAt(file, 0, bytes, count) == 0) && fsync(file) == 0;
    int reason = good ? 0 : errno;
    good = close(file) == 0 && good;
    if (reason) errno = reason;
    if (!good || ReplaceFile(temporary.c_str(), path) != 0) {
        // errno says why, for the caller's message; the clean-up must not change it.
        int reason = errno;
        unlink(temporary.c_str());
        errno = reason;
        return -1;
    }
    return 0;
}

int ReplaceFile(const char* from, const char* to) {
    if (!from || !to) return -1;
    std::string target = NativePath(to);
    if (rename(NativePath(from).c_str(), target.c_str()) != 0) return -1;
    // The rename is durable only once the folder's entry is on disk too.
    int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return 0;
}

namespace {
std::string AsideName(const std::string& native, int age) {
    return native + ".bad" + (age ? "." + std::to_string(age) : std::string());
}

// Each copy kept moves one place older and the oldest goes, so that ".bad" is free for the newest.
void MakeRoomAside(const std::string& native) {
    std::error_code error;
    std::filesystem::remove_all(AsideName(native, AsideCopies - 1), error);
    for (int age = AsideCopies - 2; age >= 0; --age) {
        std::string from = AsideName(native, age);
        if (std::filesystem::symlink_status(from, error).type() != std::filesystem::file_type::not_found)
            rename(from.c_str(), AsideName(native, age + 1).c_str());
    }
}
} // namespace

int SetFileAside(const char* path) {
    std::string native = NativePath(path);
    MakeRoomAside(native);
    std::string aside = AsideName(native, 0);
    if (rename(native.c_str(), aside.c_str()) == 0) return 0;
    // A copy the rotation could not move (a folder in its way, say) is removed rather than keep this one out.
    std::error_code error;
    std::filesystem::remove_all(aside, error);
    return rename(native.c_str(), aside.c_str()) == 0 ? 0 : -1;
}

int CopyFileAside(const char* path) {
    std::vector<uint8_t> bytes, newest;
    if (ReadWholeFile(path, &bytes) != 0) return -1;
    std::string native = NativePath(path);
    std::string aside = AsideName(native, 0);
    // Started again over the same damage, the game keeps one copy of it, not a row of them.
    if (ReadWholeFile(aside.c_str(), &newest) == 0 && newest == bytes) return 0;
    MakeRoomAside(native);
    return WriteFileAtomic(aside.c_str(), bytes.data(), bytes.size());
}

std::string CreateMemoryFile(const char* name) {
    int file = memfd_create(name ? name : "memory file", MFD_CLOEXEC);
    return file < 0 ? std::string() : "/proc/self/fd/" + std::to_string(file);
}

// ---- Private profile (INI) files ------------------------------------------------------------------------

namespace {

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

std::vector<std::string> ReadLines(const char* path) {
    std::vector<uint8_t> bytes;
    std::vector<std::string> lines;
    // A settings file is small; a huge one is not a settings file and reads as empty.
    if (ReadWholeFile(path, &bytes, ProfileFileLimit) != 0) return lines;
    std::string line;
    for (uint8_t byte : bytes) {
        if (byte == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += char(byte);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool IsSectionLine(const std::string& line, std::string* name) {
    std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[') return false;
    size_t close = trimmed.find(']');
    if (close == std::string::npos) return false;
    *name = Trim(trimmed.substr(1, close - 1));
    return true;
}

bool IsKeyLine(const std::string& line, std::string* key, std::string* value) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    *key = Trim(line.substr(0, equals));
    *value = Trim(line.substr(equals + 1));
    return true;
}

// Finds the value of key in section; section and key names compare without regard to case.
bool FindValue(const std::vector<std::string>& lines, const char* section, const char* key,
               std::string* value) {
    bool inSection = false;
    for (const std::string& line : lines) {
        std::string name, k, v;
        if (IsSectionLine(line, &name)) {
            inSection = strcasecmp(name.c_str(), section) == 0;
        } else if (inSection && IsKeyLine(line, &k, &v) && strcasecmp(k.c_str(), key) == 0) {
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            *value = v;
            return true;
        }
    }
    return false;
}

} // namespace

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
    std::string value;
    // An empty value counts as missing, as with the Win32 call.
    if (!section || !key || !FindValue(ReadLines(path), section, key, &value) || value.empty())
        return defaultValue;
    const char* at = value.c_str();
    bool negative = false;
    if (*at == '-' || *at == '+') negative = *at++ == '-';
    uint64_t result = 0;
    uint32_t base = 10;
    if (at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
        base = 16;
        at += 2;
    }
    for (;; ++at) {
        int digit = *at >= '0' && *at <= '9'                 ? *at - '0'
                    : base == 16 && *at >= 'a' && *at <= 'f' ? *at - 'a' + 10
                    : base == 16 && *at >= 'A' && *at <= 'F' ? *at - 'A' + 10
                                                             : -1;
        if (digit < 0) break;
        result = result * base + uint32_t(digit);
        if (result > UINT32_MAX) return defaultValue;
    }
    auto word = uint32_t(result);
    return int32_t(negative ? 0u - word : word);
}

int CheckProfileFile(const char* path) {
    struct stat info;
    if (!path || lstat(NativePath(path).c_str(), &info) != 0) return 0;
    std::vector<uint8_t> bytes;
    return ReadWholeFile(path, &bytes, ProfileFileLimit);
}

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* path) {
    if (!buffer || size == 0) return 0;
    std::string value = defaultValue ? defaultValue : "";
    if (section && key) FindValue(ReadLines(path), section, key, &value);
    uint32_t length = uint32_t(value.size() < size - 1 ? value.size() : size - 1);
    memcpy(buffer, value.data(), length);
    buffer[length] = 0;
    return length;
}

int WritePrivateProfileString(const char* section, const char* key, const char* value, const char* path) {
    if (!section || !key || !value || !path) return -1;
    // A file made read-only is the player's word that it stays as it is; a rename would replace it anyway.
    struct stat info;
    if (stat(NativePath(path).c_str(), &info) == 0 && !(info.st_mode & S_IWUSR)) return -1;
    std::vector<std::string> lines = ReadLines(path);
    std::string entry = std::string(key) + "=" + value;
    bool inSection = false, done = false;
    size_t sectionEnd = std::string::npos;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, k, v;
        if (IsSectionLine(lines[i], &name)) {
            if (inSection) break;
            inSection = strcasecmp(name.c_str(), section) == 0;
            if (inSection) sectionEnd = i + 1;
        } else if (inSection) {
            if (IsKeyLine(lines[i], &k, &v) && strcasecmp(k.c_str(), key) == 0) {
                lines[i] = entry;
                done = true;
            } else if (!Trim(lines[i]).empty()) {
                sectionEnd = i + 1;
            }
        }
    }
    if (!done) {
        if (sectionEnd == std::string::npos) {
            lines.push_back(std::string("[") + section + "]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + long(sectionEnd), entry);
        }
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    // A write that changes nothing leaves the file alone: every start writes the window's place and mode
    // back, and a rewrite costs two waits for the disk.
    std::vector<uint8_t> old;
    if (ReadWholeFile(path, &old, ProfileFileLimit) == 0 && old.size() == text.size() &&
        memcmp(old.data(), text.data(), text.size()) == 0)
        return 0;
    return WriteFileAtomic(path, text.data(), text.size());
}
