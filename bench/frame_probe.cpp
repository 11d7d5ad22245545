// Preloaded into the real program by frame_bench: measures QUENDRIL_PROBE_FRAMES frames from the first swap
// QUENDRIL_PROBE_AFTER seconds after the first frame on (each swap of the window ends a frame): their seconds, the
// process's CPU seconds meanwhile, and with QUENDRIL_PROBE_ALLOCATIONS=1 the heap allocations the main
// thread made, those inside the GL driver apart from the program's own, and the seconds the main thread
// slept meanwhile. With QUENDRIL_PROBE_VSYNC=1 each swap returns only at the next 1/60 s, as a driver that
// waits for the display does. The figures go to the file QUENDRIL_PROBE_REPORT as "frames seconds cpu own
// driver slept".
#include <SDL2/SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/resource.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

pthread_t MainThread;
std::atomic<bool> Known{false};
bool Counting = false, Inside = false, CountAllocations = false, Vsync = false;
double Slept = 0;
uint64_t Own = 0, Driver = 0, Swaps = 0, From = 0, Frames = 0;
double After = 1, FirstSwap = 0;
double StartTime = 0, StartCpu = 0;
const char* Report = nullptr;

double Seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Whether one of the callers lies in the GL driver or its libraries.
bool FromDriver() {
    void* frames[24];
    int n = backtrace(frames, 24);
    for (int i = 0; i < n; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        const char* name = info.dli_fname;
        if (strstr(name, "_dri.so") || strstr(name, "libGL") || strstr(name, "libEGL") ||
            strstr(name, "libgallium") || strstr(name, "libLLVM") || strstr(name, "libglapi"))
            return true;
    }
    return false;
}

void Count() {
    if (!Counting || !CountAllocations || Inside || !Known.load(std::memory_order_relaxed) ||
        !pthread_equal(pthread_self(), MainThread))
        return;
    Inside = true; // backtrace and dladdr may allocate themselves
    if (FromDriver())
        ++Driver;
    else
        ++Own;
    Inside = false;
}

__attribute__((constructor)) void Start() {
    MainThread = pthread_self();
    const char* after = getenv("QUENDRIL_PROBE_AFTER");
    const char* frames = getenv("QUENDRIL_PROBE_FRAMES");
    const char* allocations = getenv("QUENDRIL_PROBE_ALLOCATIONS");
    Report = getenv("QUENDRIL_PROBE_REPORT");
    CountAllocations = allocations && allocations[0] == '1';
    const char* vsync = getenv("QUENDRIL_PROBE_VSYNC");
    Vsync = vsync && vsync[0] == '1';
    After = after ? strtod(after, nullptr) : 1;
    Frames = frames ? strtoull(frames, nullptr, 10) : 100;
    void* warm[2];
    backtrace(warm, 2); // loads the unwinder now, not inside a counted allocation
    Known.store(true);
}

} // namespace

extern "C" {

void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}

// A block resized where it lies is no new allocation.
void* realloc(void* block, size_t size) {
    void* moved = __libc_realloc(block, size);
    if (moved != block) Count();
    return moved;
}

void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    Count();
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

void free(void* block) {
    __libc_free(block);
}

using NanosleepFn = int (*)(clockid_t, int, const timespec*, timespec*);
NanosleepFn RealNanosleep() {
    static auto real = reinterpret_cast<NanosleepFn>(dlsym(RTLD_NEXT, "clock_nanosleep"));
    return real;
}

int clock_nanosleep(clockid_t clock, int flags, const timespec* wait, timespec* left) {
    bool main = Known.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), MainThread);
    double start = main && Counting ? Seconds() : 0;
    int result = RealNanosleep()(clock, flags, wait, left);
    if (start > 0) Slept += Seconds() - start;
    return result;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static auto next = reinterpret_cast<void (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    next(window);
    if (Vsync) {
        // Until the next refresh of a 60 Hz display whose refreshes fall on whole sixtieths of a second.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t tick = 1000000000 / 60, at = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
        int64_t next_refresh = (at / tick + 1) * tick;
        timespec until{time_t(next_refresh / 1000000000), long(next_refresh % 1000000000)};
        RealNanosleep()(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    }
    ++Swaps;
    if (Swaps == 1) FirstSwap = Seconds();
    if (From == 0 && Seconds() - FirstSwap >= After) From = Swaps;
    if (Swaps == From) {
        Counting = true;
        StartTime = Seconds();
        StartCpu = CpuSeconds();
        Slept = 0;
    }
    if (Swaps == From + Frames) {
        Counting = false;
        double seconds = Seconds() - StartTime, cpu = CpuSeconds() - StartCpu;
        if (Report)
            if (FILE* f = fopen(Report, "w")) {
                fprintf(f, "%llu %.6f %.6f %llu %llu %.6f\n", (unsigned long long)Frames, seconds, cpu,
                        (unsigned long long)Own, (unsigned long long)Driver, Slept);
                fclose(f);
            }
    }
}
}
