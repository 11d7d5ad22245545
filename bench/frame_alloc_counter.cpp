// Preloaded into the real program by frame_bench: counts the heap allocations the main thread makes between
// two presented frames, those made inside the GL driver apart from the program's own. Each swap of the
// window is a frame's end; the counts from swap QUENDRIL_ALLOC_FROM to QUENDRIL_ALLOC_FROM +
// QUENDRIL_ALLOC_FRAMES are written to the file QUENDRIL_ALLOC_REPORT as "own driver frames".
#include <SDL2/SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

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
bool Counting = false, Inside = false;
uint64_t Own = 0, Driver = 0, Swaps = 0, From = 0, Frames = 0;
const char* Report = nullptr;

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
    if (!Counting || Inside || !Known.load(std::memory_order_relaxed) ||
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
    const char* from = getenv("QUENDRIL_ALLOC_FROM");
    const char* frames = getenv("QUENDRIL_ALLOC_FRAMES");
    Report = getenv("QUENDRIL_ALLOC_REPORT");
    From = from ? strtoull(from, nullptr, 10) : 60;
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

void* realloc(void* block, size_t size) {
    Count();
    return __libc_realloc(block, size);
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

void SDL_GL_SwapWindow(SDL_Window* window) {
    static auto next = reinterpret_cast<void (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    next(window);
    ++Swaps;
    if (Swaps == From) Counting = true;
    if (Swaps == From + Frames) {
        Counting = false;
        if (Report)
            if (FILE* f = fopen(Report, "w")) {
                fprintf(f, "%llu %llu %llu\n", (unsigned long long)Own, (unsigned long long)Driver,
                        (unsigned long long)Frames);
                fclose(f);
            }
    }
}
}
