// The programs kept between runs: a later device links from the kept binary and draws the same pixels, and a
// kept file that is damaged or another driver's is drawn past and written anew.
#include "platform/gpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Vertex40 {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v, su, sv;
};

Bytes FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
void PutFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A device of its own draws a textured, coloured quad with the cache file set; its pixels, or none when the
// device could not be made.
std::vector<uint32_t> DrawWithCache(const fs::path& cache) {
    GpuSetProgramCacheFile(cache.c_str());
    std::vector<uint32_t> pixels;
    GpuDevice* device = CreateHeadlessGpuDevice(16, 16);
    if (!device) return pixels;
    GpuTexture* texture = nullptr;
    GpuVertexBuffer* vb = nullptr;
    EXPECT_EQ(GpuCreateTexture(device, 2, 2, 1, 0, GpuFormatA8R8G8B8, GpuPoolManaged, &texture), GpuOk);
    GpuLockedRect locked;
    EXPECT_EQ(GpuLockRect(texture, 0, &locked, nullptr, 0), GpuOk);
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int y = 0; y < 2; ++y)
        memcpy(static_cast<uint8_t*>(locked.Bits) + y * locked.Pitch, texels + y * 2, 8);
    GpuUnlockRect(texture, 0);
    EXPECT_EQ(GpuCreateVertexBuffer(device, 40 * 6, GpuUsageDynamic, 0, GpuPoolDefault, &vb), GpuOk);
    const uint32_t grey = 0xFF808080u;
    Vertex40 quad[6] = {{0, 0, 0, 1, grey, 0, 0, 0, 0, 0},   {16, 0, 0, 1, grey, 0, 1, 0, 0, 0},
                        {0, 16, 0, 1, grey, 0, 0, 1, 0, 0},  {16, 0, 0, 1, grey, 0, 1, 0, 0, 0},
                        {16, 16, 0, 1, grey, 0, 1, 1, 0, 0}, {0, 16, 0, 1, grey, 0, 0, 1, 0, 0}};
    void* data = nullptr;
    EXPECT_EQ(GpuLockVertexBuffer(vb, 0, sizeof quad, &data, 0), GpuOk);
    memcpy(data, quad, sizeof quad);
    GpuUnlockVertexBuffer(vb);
    GpuSetStreamSource(device, 0, vb, 0, 40);
    GpuSetFVF(device, GpuFvfXyzRhw | GpuFvfDiffuse | GpuFvfSpecular | GpuFvfTex2);
    GpuSetTexture(device, 0, texture);
    GpuBeginScene(device);
    EXPECT_EQ(GpuDrawPrimitive(device, GpuTriangleList, 0, 2), GpuOk);
    GpuEndScene(device);
    pixels.resize(16 * 16);
    EXPECT_EQ(GpuReadBackBuffer(device, pixels.data(), pixels.size()), GpuOk);
    GpuSetTexture(device, 0, nullptr);
    GpuSetStreamSource(device, 0, nullptr, 0, 0);
    GpuReleaseVertexBuffer(vb);
    GpuReleaseTexture(texture);
    DestroyHeadlessGpuDevice(device);
    GpuSetProgramCacheFile(nullptr);
    return pixels;
}

TEST(GpuProgramCache, ALaterDeviceLinksTheKeptProgramAndADamagedFileIsWrittenAnew) {
    fs::path folder = fs::temp_directory_path() / ("quendril-programs-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path cache = folder / "programs.bin";
    GpuSetProgramCacheFile(nullptr);
    std::vector<uint32_t> plain = DrawWithCache("");
    if (plain.empty()) GTEST_SKIP() << "no GL device";
    EXPECT_TRUE(fs::is_empty(folder)); // no file set, none written

    std::vector<uint32_t> first = DrawWithCache(cache);
    EXPECT_EQ(first, plain);
    Bytes kept = FileBytes(cache);
    ASSERT_GT(kept.size(), 16u);
    EXPECT_EQ(Bytes(kept.begin(), kept.begin() + 4), (Bytes{'Q', 'P', 'R', 'G'}));
    // Linked from the binary: nothing new to keep, so the file stays as it was.
    EXPECT_EQ(DrawWithCache(cache), plain);
    EXPECT_EQ(FileBytes(cache), kept);

    // The identity's length is the word at 8; the program count and the first program follow the identity.
    uint32_t identity = 0;
    memcpy(&identity, kept.data() + 8, 4);
    ASSERT_LT(12 + identity + 4 + 16, kept.size());
    size_t firstLength = 12 + identity + 4 + 12;
    struct Case {
        const char* what;
        Bytes file;
    };
    auto with = [&kept](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = kept;
        std::copy(bytes.begin(), bytes.end(), b.begin() + ptrdiff_t(at));
        return b;
    };
    const Case cases[] = {
        {"empty", {}},
        {"cut inside a program", Bytes(kept.begin(), kept.end() - 1)},
        {"a byte past the last program",
         [&] {
             Bytes b = kept;
             b.push_back(0);
             return b;
         }()},
        {"another magic", with(0, {'Q', 'P', 'R', 'X'})},
        {"another version", with(4, {2})},
        {"another driver", with(12, {uint8_t(kept[12] ^ 0x20)})},
        {"an identity past the end", with(8, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"a program count past the end", with(12 + identity, {0xFF, 0xFF, 0, 0})},
        {"a program length past the end", with(firstLength, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"a program of no bytes", with(firstLength, {0, 0, 0, 0})},
        {"a binary the driver refuses", with(firstLength + 4 + 8, {0x5A, 0x5A, 0x5A, 0x5A})},
    };
    for (const Case& c : cases) {
        PutFile(cache, c.file);
        EXPECT_EQ(DrawWithCache(cache), plain) << c.what;
        EXPECT_EQ(FileBytes(cache), kept) << c.what;
    }
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path(), cache); // no temporary left
    fs::remove_all(folder);
}

} // namespace
