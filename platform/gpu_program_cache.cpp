// Linked programs kept between runs as the driver's own binaries, so that a start after the first links them
// without the GLSL compiler: on the software rasteriser the compiler's first use alone holds some 6 MB of the
// heap, and 4 MB more of the driver's pages, for the rest of the run.
#include "platform/gpu_private.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct CachedProgram {
    uint64_t Hash; // of the two sources
    uint32_t Format;
    std::vector<uint8_t> Bytes;
};

std::string CachePath; // empty: nothing is kept
std::vector<CachedProgram> Cached;
bool CacheRead = false;
bool DriverKeepsBinaries = false; // the driver offers a binary format at all; asked when the file is read

// The file: "QPRG", the version, the driver's identity (its length, then its bytes), the count, then per
// program its hash (8 bytes), format and length, and its bytes.
constexpr char CacheMagic[4] = {'Q', 'P', 'R', 'G'};
constexpr uint32_t CacheVersion = 1;
constexpr uint32_t MaxIdentityBytes = 4096;
constexpr uint32_t MaxCachedPrograms = 1024;
constexpr uint32_t MaxProgramBytes = 4u << 20;
constexpr long MaxCacheFileBytes = 64l << 20;

uint64_t HashSources(const std::string& vs, const std::string& fs) {
    uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const char* text, size_t length) {
        for (size_t i = 0; i < length; ++i) hash = (hash ^ uint8_t(text[i])) * 1099511628211ull;
    };
    add(vs.c_str(), vs.size() + 1); // the terminating 0 keeps "ab"+"c" apart from "a"+"bc"
    add(fs.c_str(), fs.size());
    return hash;
}

// A binary is only offered back to the driver that made it (the driver checks too, and refuses others).
std::string DriverIdentity() {
    std::string identity;
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const GLubyte* text = glGetString(name);
        identity += text ? reinterpret_cast<const char*>(text) : "";
        identity += '\n';
    }
    return identity;
}

struct CacheReader {
    const uint8_t* At;
    size_t Left;
    bool Take(void* out, size_t count) {
        if (count > Left) return false;
        memcpy(out, At, count);
        At += count;
        Left -= count;
        return true;
    }
};

// The programs of a file this driver wrote; a file that is missing, damaged or another driver's gives none
// (and is written anew at the next link).
std::vector<CachedProgram> ParseCache(const std::vector<uint8_t>& file) {
    CacheReader in{file.data(), file.size()};
    char magic[4];
    uint32_t version = 0, identityLength = 0, count = 0;
    if (!in.Take(magic, 4) || memcmp(magic, CacheMagic, 4) != 0 || !in.Take(&version, 4) ||
        version != CacheVersion || !in.Take(&identityLength, 4) || identityLength > MaxIdentityBytes)
        return {};
    std::string identity(identityLength, '\0');
    if (!in.Take(identity.data(), identityLength) || identity != DriverIdentity() || !in.Take(&count, 4) ||
        count > MaxCachedPrograms)
        return {};
    std::vector<CachedProgram> programs(count);
    for (CachedProgram& program : programs) {
        uint32_t length = 0;
        if (!in.Take(&program.Hash, 8) || !in.Take(&program.Format, 4) || !in.Take(&length, 4) ||
            length == 0 || length > MaxProgramBytes || length > in.Left)
            return {};
        program.Bytes.resize(length);
        in.Take(program.Bytes.data(), length);
    }
    return in.Left == 0 ? programs : std::vector<CachedProgram>{};
}

void ReadCache() {
    CacheRead = true;
    Cached.clear();
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    DriverKeepsBinaries = formats > 0;
    FILE* f = CachePath.empty() || !DriverKeepsBinaries ? nullptr : fopen(CachePath.c_str(), "rb");
    if (!f) return;
    std::vector<uint8_t> file;
    long size = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    if (size > 0 && size <= MaxCacheFileBytes && fseek(f, 0, SEEK_SET) == 0) {
        file.resize(size_t(size));
        if (fread(file.data(), 1, file.size(), f) != file.size()) file.clear();
    }
    fclose(f);
    Cached = ParseCache(file);
}

// Written whole to a temporary file of this process beside it, then renamed over it: a start never finds half
// a file, nor two programs running at once a mixture of their files.
void WriteCache() {
    std::vector<uint8_t> file;
    auto put = [&file](const void* data, size_t count) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        file.insert(file.end(), bytes, bytes + count);
    };
    std::string identity = DriverIdentity();
    uint32_t identityLength = uint32_t(identity.size()), count = uint32_t(Cached.size());
    put(CacheMagic, 4);
    put(&CacheVersion, 4);
    put(&identityLength, 4);
    put(identity.data(), identity.size());
    put(&count, 4);
    for (const CachedProgram& program : Cached) {
        uint32_t length = uint32_t(program.Bytes.size());
        put(&program.Hash, 8);
        put(&program.Format, 4);
        put(&length, 4);
        put(program.Bytes.data(), length);
    }
    std::string temporary = CachePath + "." + std::to_string(getpid()) + ".tmp";
    FILE* f = fopen(temporary.c_str(), "wb");
    if (!f) return;
    bool written = fwrite(file.data(), 1, file.size(), f) == file.size();
    if (fclose(f) != 0 || !written || rename(temporary.c_str(), CachePath.c_str()) != 0)
        remove(temporary.c_str());
}

GLuint CompileShader(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        fprintf(stderr, "gpu: shader does not compile: %s\n%s\n", log, text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkFromSources(const std::string& vs, const std::string& fs, bool keep) {
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs), f = CompileShader(GL_FRAGMENT_SHADER, fs);
    GLuint id = v && f ? glCreateProgram() : 0;
    if (id) {
        if (keep) glProgramParameteri(id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        glAttachShader(id, v);
        glAttachShader(id, f);
        glLinkProgram(id);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(id);
            id = 0;
        }
    }
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return id;
}

} // namespace

void GpuSetProgramCacheFile(const char* path) {
    CachePath = path ? path : "";
    Cached.clear();
    CacheRead = false;
}

GLuint GpuLinkProgram(const std::string& vs, const std::string& fs) {
    if (!CacheRead) ReadCache();
    uint64_t hash = HashSources(vs, fs);
    for (size_t i = 0; i < Cached.size(); ++i) {
        if (Cached[i].Hash != hash) continue;
        GLuint id = glCreateProgram();
        glProgramBinary(id, Cached[i].Format, Cached[i].Bytes.data(), GLsizei(Cached[i].Bytes.size()));
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (ok) return id;
        // The driver refused it (a new version of it): made from the sources, and kept anew.
        glDeleteProgram(id);
        while (glGetError() != GL_NO_ERROR) {
        }
        Cached.erase(Cached.begin() + ptrdiff_t(i));
        break;
    }
    bool keep = !CachePath.empty() && DriverKeepsBinaries;
    GLuint id = LinkFromSources(vs, fs, keep);
    if (!id || !keep) return id;
    GLint length = 0;
    glGetProgramiv(id, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || uint32_t(length) > MaxProgramBytes || Cached.size() >= MaxCachedPrograms) return id;
    CachedProgram program{hash, 0, std::vector<uint8_t>(size_t(length))};
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(id, length, &written, &format, program.Bytes.data());
    if (written <= 0) return id;
    program.Bytes.resize(size_t(written));
    program.Format = format;
    Cached.push_back(std::move(program));
    WriteCache();
    return id;
}
