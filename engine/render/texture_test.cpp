// Textures: lazy and idle lifetimes on a fake clock, the sampler cache, embedded bytes, reset support, and
// the mends for stale bindings and over-release.
#include "engine/render/texture.h"

#include "engine/package/package.h"
#include "engine/render/render_test_fixture.h"
#include "engine/timer/clock.h"
#include "platform/image.h"

#include <algorithm>
#include <cstring>

namespace {

struct Textures : RenderFixture {
    std::string Red, Green;
    void SetUp() override {
        RenderFixture::SetUp();
        // Tests run as parallel processes in one folder: each writes its own files.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Red = test + "_red.png";
        Green = test + "_green.png";
        ASSERT_TRUE(WritePng(Red.c_str(), 2, 2, std::vector<uint32_t>(4, 0xFFFF0000)));
        ASSERT_TRUE(WritePng(Green.c_str(), 2, 2, std::vector<uint32_t>(4, 0x8000FF00)));
        FrameTime = 100.0;
    }
    ResourceId Make(const char* name, const std::string& file, uint32_t flags,
                    uint32_t pool = GpuPoolManaged) {
        Texture t;
        InitTextureTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.FileName = const_cast<char*>(file.c_str());
        t.Flags = flags;
        t.Pool = pool;
        return CreateTexture(&t);
    }
};

TEST_F(Textures, LazyTexturesWaitForTheirFirstBinding) {
    ResourceId lazy = Make("lazy", Red, 1 | TextureLazy);
    ASSERT_NE(lazy, NoId);
    EXPECT_EQ(GetTexture(lazy)->DeviceTexture, nullptr);
    FrameTime = 120.0;
    ASSERT_EQ(SetTextureCached(lazy, 0), 0);
    ASSERT_NE(GetTexture(lazy)->DeviceTexture, nullptr);
    EXPECT_EQ(GetTexture(lazy)->LastUse, 120.0);
    EXPECT_EQ(GpuGetTexture(Direct3DDevice, 0), GetTexture(lazy)->DeviceTexture);
    EXPECT_EQ(GpuGetTextureFormat(GetTexture(lazy)->DeviceTexture), GpuFormatA8R8G8B8);
    // A missing file makes no texture; the record stays registered and the next binding tries again.
    ResourceId broken = Make("broken", "no such file.png", 1);
    EXPECT_EQ(broken, NoId);
    ASSERT_NE(FindTexture(HashName("broken")), nullptr);
    EXPECT_EQ(SetTextureCached(HashName("broken"), 1), -1);
    EXPECT_EQ(TextureCache[1], NoId);
}

TEST_F(Textures, TheCacheSkipsWhatIsBoundAndUnbindsWithNoId) {
    ResourceId red = Make("red", Red, 1);
    ASSERT_EQ(SetTextureCached(red, 257), 0);
    EXPECT_EQ(TextureCache[16], red);
    FrameTime = 130.0;
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(SetTextureCached(red, 257), 0);
    EXPECT_EQ(Calls(GpuCallSetTexture), 0u);
    EXPECT_EQ(GetTexture(red)->LastUse, 100.0);
    ASSERT_EQ(SetTextureCached(NoId, 257), 0);
    EXPECT_EQ(TextureCache[16], NoId);
    EXPECT_EQ(GpuGetTexture(Direct3DDevice, 257), nullptr);
    EXPECT_EQ(Calls(GpuCallSetTexture), 1u);
    EXPECT_EQ(SetTextureCached(red, 16), -1);
    EXPECT_EQ(SetTextureCached(red, 261), -1);
}

TEST_F(Textures, IdleTexturesGoAfterFifteenSecondsUnlessBound) {
    ResourceId idle = Make("idle", Red, 1 | TextureReleaseIdle);
    ResourceId shown = Make("shown", Green, 1 | TextureReleaseIdle);
    ASSERT_EQ(SetTextureCached(idle, 0), 0);
    ASSERT_EQ(SetTextureCached(shown, 1), 0);
    ASSERT_EQ(SetTextureCached(NoId, 0), 0); // idle is unbound, shown stays bound
    FrameTime = 114.99;
    ReleaseIdleTextures();
    EXPECT_NE(GetTexture(idle)->DeviceTexture, nullptr);
    FrameTime = 115.0;
    ReleaseIdleTextures();
    EXPECT_EQ(GetTexture(idle)->DeviceTexture, nullptr);
    EXPECT_NE(GetTexture(shown)->DeviceTexture, nullptr); // shown all along under one binding
    FrameTime = 200.0;
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(SetTextureCached(idle, 0), 0);
    EXPECT_NE(GetTexture(idle)->DeviceTexture, nullptr);
    EXPECT_EQ(GetTexture(idle)->LastUse, 200.0);
    EXPECT_EQ(Calls(GpuCallCreateTexture), 1u);
}

// A screen left: what was last bound before the new screen was first drawn goes at once, unless a sampler holds it; what
// the new screen bound stays, and so does a texture that is not released when idle.
TEST_F(Textures, TexturesUnusedSinceATimeGoUnlessBound) {
    ResourceId left = Make("left", Red, 1 | TextureReleaseIdle);
    ResourceId held = Make("held", Green, 1 | TextureReleaseIdle);
    ResourceId kept = Make("kept", Red, 1);
    ResourceId drawn = Make("drawn", Green, 1 | TextureReleaseIdle);
    ASSERT_EQ(SetTextureCached(left, 0), 0);
    ASSERT_EQ(SetTextureCached(kept, 0), 0);
    ASSERT_EQ(SetTextureCached(held, 1), 0);
    FrameTime = 101.0;
    ASSERT_EQ(SetTextureCached(drawn, 0), 0);
    ASSERT_EQ(SetTextureCached(NoId, 0), 0);
    ReleaseTexturesUnusedAfter(100.0);
    EXPECT_EQ(GetTexture(left)->DeviceTexture, nullptr);
    EXPECT_NE(GetTexture(held)->DeviceTexture, nullptr);
    EXPECT_NE(GetTexture(kept)->DeviceTexture, nullptr);
    EXPECT_NE(GetTexture(drawn)->DeviceTexture, nullptr);
    ASSERT_EQ(SetTextureCached(left, 0), 0); // made again when drawn again
    EXPECT_NE(GetTexture(left)->DeviceTexture, nullptr);
}

TEST_F(Textures, EmbeddedBytesComeFromThePackageWithoutTheFile) {
    EnablePackages();
    std::string file = "embedded_source.png", package = "embedded_texture.opx";
    ASSERT_TRUE(WritePng(file.c_str(), 1, 1, {0x800000FF}));
    ResourceId embedded = Make("embedded", file, 1 | TextureEmbedded | TextureLazy);
    ResourceId plain = Make("plain", Red, 1);
    ResourceId p = OpenPackage(package.c_str(), FileCreateAlways, 0);
    ASSERT_NE(p, NoId);
    ASSERT_EQ(SaveTextures(p, embedded, 7), 0);
    ASSERT_EQ(SaveTextures(p, plain, 0), 0);
    EXPECT_EQ(SaveTextures(p, HashName("nothing"), 0), -1);
    ClosePackage(p);
    ASSERT_EQ(DestroyTexture(embedded), 1);
    ASSERT_EQ(DestroyTexture(plain), 0);
    ASSERT_EQ(remove(file.c_str()), 0);
    // Saving an embedded texture whose file is gone fails before anything is written.
    Make("gone", file, 1 | TextureEmbedded | TextureLazy);
    ResourceId q = OpenPackage("embedded_gone.opx", FileCreateAlways, 0);
    EXPECT_EQ(SaveTextures(q, HashName("gone"), 0), -1);
    EXPECT_EQ(FindPackageGroup(q, HashName("gone"), TextureType), nullptr);
    ClosePackage(q);

    p = OpenPackage(package.c_str(), FileRead, 1);
    ASSERT_NE(p, NoId);
    EXPECT_EQ(GetPackageItem(p, embedded, TextureType, 1)->Flags, 7u);
    ASSERT_EQ(LoadTextures(p, embedded), embedded);
    ASSERT_EQ(LoadTextures(p, plain), plain);
    EXPECT_EQ(LoadTextures(p, HashName("nothing")), NoId);
    Texture* t = GetTexture(embedded);
    EXPECT_EQ(t->Package, p);
    EXPECT_STREQ(t->FileName, file.c_str());
    ASSERT_EQ(SetTextureCached(embedded, 0), 0);
    ASSERT_NE(t->DeviceTexture, nullptr);
    EXPECT_EQ(GpuGetTextureFormat(t->DeviceTexture), GpuFormatA8R8G8B8);
    EXPECT_NE(GetTexture(plain)->DeviceTexture, nullptr);
    // Bytes that cannot be read make no new texture; the one there stays.
    GpuTexture* before = t->DeviceTexture;
    t->Package = 12345;
    EXPECT_EQ(CreateDeviceTexture(embedded), -1);
    EXPECT_EQ(t->DeviceTexture, before);
    CloseAllPackages();
}

// Blended over black, a PNG's own alpha shows; a JPEG has none and reads opaque.
TEST_F(Textures, APngKeepsItsAlphaAndAJpegIsOpaque) {
    std::string png = Red + ".half.png", jpeg = Red + ".jpg";
    ASSERT_TRUE(WritePng(png.c_str(), 8, 8, std::vector<uint32_t>(64, 0x80FFFFFF)));
    std::vector<uint8_t> bytes = EncodeJpeg(8, 8, std::vector<uint32_t>(64, 0x80FFFFFF));
    ASSERT_EQ(WriteFileAtomic(jpeg.c_str(), bytes.data(), bytes.size()), 0);
    ResourceId a = Make("png", png, 1), b = Make("jpeg", jpeg, 1);
    ASSERT_NE(a, NoId);
    ASSERT_NE(b, NoId);
    EXPECT_EQ(GpuGetTextureFormat(GetTexture(a)->DeviceTexture), GpuFormatA8R8G8B8);
    EXPECT_EQ(GpuGetTextureFormat(GetTexture(b)->DeviceTexture), GpuFormatX8R8G8B8);
    GpuSetRenderState(Direct3DDevice, 27, 1);
    GpuSetRenderState(Direct3DDevice, 19, 5);
    GpuSetRenderState(Direct3DDevice, 20, 6);
    GpuSetFVF(Direct3DDevice, GpuFvfXyzRhw | GpuFvfDiffuse | GpuFvfTex2);
    GpuVertexBuffer* vb = nullptr;
    ASSERT_EQ(GpuCreateVertexBuffer(Direct3DDevice, 6 * 36, 0, 0, GpuPoolManaged, &vb), GpuOk);
    struct V {
        float x, y, z, rhw;
        uint32_t diffuse;
        float u, v, su, sv;
    };
    static_assert(sizeof(V) == 36);
    auto draw = [&](ResourceId texture, float x0) {
        const float c[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
        void* data;
        GpuLockVertexBuffer(vb, 0, 0, &data, GpuLockDiscard);
        for (int i = 0; i < 6; ++i)
            static_cast<V*>(data)[i] =
                V{x0 + c[i][0] * 32, c[i][1] * 64, 0, 1, 0xFFFFFFFF, c[i][0], c[i][1], 0, 0};
        GpuUnlockVertexBuffer(vb);
        SetTextureCached(texture, 0);
        GpuBeginScene(Direct3DDevice);
        GpuDrawPrimitive(Direct3DDevice, GpuTriangleList, 0, 2);
        GpuEndScene(Direct3DDevice);
    };
    GpuSetStreamSource(Direct3DDevice, 0, vb, 0, 36);
    GpuClear(Direct3DDevice, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
    draw(a, 0);
    draw(b, 32);
    uint32_t left, right;
    GpuReadBackPixel(Direct3DDevice, 16, 32, &left);
    GpuReadBackPixel(Direct3DDevice, 48, 32, &right);
    EXPECT_NEAR(int((left >> 8) & 0xFF), 0x80, 1);
    EXPECT_GE(int((right >> 8) & 0xFF), 0xFD); // opaque white, give or take the JPEG's rounding
    GpuSetStreamSource(Direct3DDevice, 0, nullptr, 0, 0);
    GpuReleaseVertexBuffer(vb);
}

TEST_F(Textures, ResetReleasesAndRemakesOnlyDefaultPoolTextures) {
    ResourceId managed = Make("managed", Red, 1);
    ResourceId deflt = Make("default", Red, 1, GpuPoolDefault);
    ResourceId lazy = Make("lazy default", Green, 1 | TextureLazy, GpuPoolDefault);
    GpuTexture* kept = GetTexture(managed)->DeviceTexture;
    ASSERT_EQ(SetTextureCached(deflt, 0), 0);
    ASSERT_EQ(ReleaseDefaultPoolTextures(), 0);
    EXPECT_EQ(GetTexture(deflt)->DeviceTexture, nullptr);
    EXPECT_EQ(GpuLiveTextures(Direct3DDevice, GpuPoolDefault), 1u); // still bound until the reset
    GpuPresentParameters p;
    ASSERT_EQ(GetPresentParameters(View, &p), 0);
    ASSERT_EQ(GpuReset(Direct3DDevice, &p), GpuOk);
    EXPECT_EQ(GpuLiveTextures(Direct3DDevice, GpuPoolDefault), 0u);
    ASSERT_EQ(ResetDeviceState(), 0);
    ClearTextureCache();
    ASSERT_EQ(RecreateDefaultPoolTextures(), 0);
    EXPECT_NE(GetTexture(deflt)->DeviceTexture, nullptr);
    EXPECT_EQ(GetTexture(lazy)->DeviceTexture, nullptr);
    EXPECT_EQ(GetTexture(managed)->DeviceTexture, kept);
    EXPECT_EQ(GpuLiveTextures(Direct3DDevice, GpuPoolDefault), 1u);
}

TEST_F(Textures, ReferencesLeftNeverLeaveAStalePointer) {
    ResourceId a = Make("a", Red, 1, GpuPoolDefault);
    ResourceId b = Make("b", Red, 1, GpuPoolDefault);
    GpuTexture* held = GetTexture(a)->DeviceTexture;
    GpuAddRefTexture(held); // someone else keeps a reference
    EXPECT_EQ(ReleaseDefaultPoolTextures(), -1);
    EXPECT_EQ(GetTexture(a)->DeviceTexture, nullptr);
    EXPECT_EQ(GetTexture(b)->DeviceTexture, nullptr); // the release went on past the first
    EXPECT_EQ(GpuReleaseTexture(held), 0u);           // released once more by its holder, not twice by us
    ASSERT_EQ(CreateDeviceTexture(a), 0);
    held = GetTexture(a)->DeviceTexture;
    GpuAddRefTexture(held);
    EXPECT_EQ(CreateDeviceTexture(a), -1);
    EXPECT_EQ(GetTexture(a)->DeviceTexture, nullptr);
    EXPECT_EQ(GpuReleaseTexture(held), 0u);
    EXPECT_EQ(DestroyTexture(a), 1);
}

TEST_F(Textures, ATextureMadeAgainUnderItsIdIsTheOneBound) {
    ResourceId id = Make("swapped", Red, 1);
    ASSERT_EQ(SetTextureCached(id, 2), 0);
    CurrentPass = 7;
    ASSERT_EQ(DestroyTexture(id), 0);
    EXPECT_EQ(TextureCache[2], NoId);
    EXPECT_EQ(CurrentPass, NoId);
    EXPECT_EQ(GpuGetTexture(Direct3DDevice, 2), nullptr);
    ASSERT_EQ(Make("swapped", Green, 1), id);
    ASSERT_EQ(SetTextureCached(id, 2), 0);
    EXPECT_EQ(GpuGetTexture(Direct3DDevice, 2), GetTexture(id)->DeviceTexture);

    // All textures gone and the registry made ready again (definitions read afresh): no sampler keeps one
    // that the cache no longer lists, so a Pass without a texture there samples none.
    CurrentPass = 7;
    ASSERT_EQ(DestroyAllTextures(), 0);
    ASSERT_EQ(EnableTextures(), 0);
    EXPECT_EQ(GpuGetTexture(Direct3DDevice, 2), nullptr);
    EXPECT_EQ(CurrentPass, NoId);
}

TEST_F(Textures, SavedImageRoundTripsAndRefusesBadOffsets) {
    Texture t;
    InitTextureTemplate(&t);
    t.Name = const_cast<char*>("tex");
    t.Id = HashName("tex");
    t.FileName = const_cast<char*>("Data\\a.png");
    t.Width = 64;
    t.Pool = 1;
    t.LastUse = 12.5;
    t.Reserved[79] = 9;
    TextureEntry entries[2] = {};
    entries[1].Bytes[31] = 7;
    t.EntryCount = 2;
    t.Entries = entries;
    ImageWriter w;
    ASSERT_EQ(WriteTextureImage(&t, &w), 0);
    uint32_t nameOffset, fileOffset, entriesOffset;
    double lastUse;
    memcpy(&nameOffset, w.Bytes, 4);
    memcpy(&fileOffset, w.Bytes + 108, 4);
    memcpy(&entriesOffset, w.Bytes + 208, 4);
    memcpy(&lastUse, w.Bytes + 116, 8);
    EXPECT_EQ(nameOffset, 212u);
    EXPECT_EQ(fileOffset, 216u);
    EXPECT_EQ(entriesOffset, 228u);
    EXPECT_EQ(lastUse, 12.5);
    EXPECT_EQ(w.Length, 228u + 64u);
    EXPECT_EQ(w.Bytes[100], 0);

    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Texture back;
    ASSERT_EQ(ReadTextureImage(&r, &back), 0);
    EXPECT_STREQ(back.FileName, "Data\\a.png");
    EXPECT_EQ(back.Entries[1].Bytes[31], 7);
    ImageWriter again;
    ASSERT_EQ(WriteTextureImage(&back, &again), 0);
    ASSERT_EQ(again.Length, w.Length);
    EXPECT_EQ(memcmp(again.Bytes, w.Bytes, w.Length), 0);

    const struct {
        uint32_t offset, value;
    } cases[] = {{204, 3}, {204, 0x7FFFFFFF}, {208, 4096}, {108, 290}, {0, 0}};
    for (auto& c : cases) {
        std::vector<uint8_t> image(w.Bytes, w.Bytes + w.Length);
        memcpy(image.data() + c.offset, &c.value, 4);
        InitImageReader(&r, image.data(), image.size());
        EXPECT_EQ(ReadTextureImage(&r, &back), -1) << c.offset << " " << c.value;
    }
}

// ---- Pictures decoded ahead ----------------------------------------------------------------------------

// The Texture's row with and without its read-ahead; the first counts what it held and dropped.
uint32_t MostPending = 0, Dropped = 0;
int CountedReadAhead(ResourceId package, ResourceId id) {
    int result = ReadTextureAhead(package, id);
    MostPending = std::max(MostPending, PendingImageDecodes());
    return result;
}
void CountedDrop() {
    Dropped += DropImageDecodes();
}
const ResourceKindRow WithReadAhead = {TextureType,  LoadTextures,     DestroyTexture,
                                       SaveTextures, CountedReadAhead, CountedDrop};
const ResourceKindRow WithoutReadAhead = {TextureType, LoadTextures, DestroyTexture, SaveTextures};

std::string LoadLines;

// What a load of the package made: its result, the lines it wrote, and each texture's top level as read
// back (empty without a GPU texture).
struct PackageLoad {
    int Result;
    std::string Lines;
    std::vector<std::vector<uint8_t>> Texels;
};
PackageLoad LoadThrough(const ResourceKindRow* row, const std::string& path, uint32_t count) {
    SetResourceKinds(row, 1);
    LoadLines.clear();
    SetLoadDiagnosticSink([](const char* line) { LoadLines += std::string(line) + "\n"; });
    ResourceId p = OpenPackage(path.c_str(), FileRead, 1);
    PackageLoad load{LoadGroups(p, nullptr), "", {}};
    for (uint32_t i = 0; i < count; ++i) {
        Texture* t = GetTexture(HashName(("picture " + std::to_string(i)).c_str()));
        std::vector<uint8_t> texels;
        GpuLockedRect locked;
        uint32_t w, h;
        if (t && t->DeviceTexture && GpuGetLevelDesc(t->DeviceTexture, 0, &w, &h) == GpuOk &&
            GpuLockRect(t->DeviceTexture, 0, &locked, nullptr, 0) == GpuOk) {
            auto* bits = static_cast<const uint8_t*>(locked.Bits);
            texels.assign(bits, bits + size_t(locked.Pitch) * h);
            GpuUnlockRect(t->DeviceTexture, 0);
        }
        load.Texels.push_back(std::move(texels));
    }
    UnloadGroups(p, nullptr);
    ClosePackage(p);
    SetLoadDiagnosticSink(nullptr);
    SetResourceKinds(nullptr, 0);
    load.Lines = LoadLines;
    return load;
}

// Twelve embedded pictures, more than the read-ahead window holds, each of its own size and colours; the
// fourth is lazy and the tenth has the third's very bytes. With cut, the seventh is cut short.
std::string WritePicturePackage(const std::string& path, bool cut) {
    EXPECT_NE(EnablePackages(), -1);
    ResourceId p = OpenPackage(path.c_str(), FileCreateAlways, 0);
    EXPECT_NE(p, NoId);
    std::vector<uint8_t> third;
    for (uint32_t i = 0; i < 12; ++i) {
        uint32_t w = 24 + 8 * i, h = 40 - 2 * i;
        std::vector<uint32_t> argb(size_t(w) * h);
        for (size_t k = 0; k < argb.size(); ++k) argb[k] = 0xFF000000u | uint32_t(k * 2654435761u >> 8) * i;
        std::vector<uint8_t> png = i == 9 ? third : EncodePng(w, h, argb);
        if (i == 2) third = png;
        if (cut && i == 6) png.resize(png.size() / 2);
        std::string name = "picture " + std::to_string(i);
        Texture t;
        InitTextureTemplate(&t);
        t.Name = name.data();
        t.Id = HashName(name.c_str());
        t.Flags = 1 | TextureEmbedded | (i == 3 ? TextureLazy : 0);
        t.Pool = GpuPoolManaged;
        ImageWriter image;
        EXPECT_EQ(WriteTextureImage(&t, &image), 0);
        EXPECT_EQ(AppendRecordGroup(p, t.Id, TextureType, &image, 0), 0);
        EXPECT_EQ(AppendItem(p, t.Id, TextureType, png.data(), uint32_t(png.size()), i % 2 ? ItemPacked : 0),
                  0);
    }
    ClosePackage(p);
    return path;
}

TEST_F(Textures, PicturesDecodedAheadMakeTheSameTexturesAndFailTheSameWay) {
    std::string good = WritePicturePackage(Red + ".ahead.opx", false);
    MostPending = Dropped = 0;
    PackageLoad ahead = LoadThrough(&WithReadAhead, good, 12);
    PackageLoad plain = LoadThrough(&WithoutReadAhead, good, 12);
    EXPECT_EQ(ahead.Result, 0) << ahead.Lines;
    EXPECT_EQ(plain.Result, 0);
    EXPECT_EQ(ahead.Lines, "");
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(plain.Texels[i].empty(), i == 3) << i; // the lazy one is made on first use
        EXPECT_EQ(ahead.Texels[i], plain.Texels[i]) << i;
    }
    EXPECT_EQ(ahead.Texels[9], ahead.Texels[2]);
    // Several decodes were held at once, within the window, and every one was taken.
    EXPECT_GE(MostPending, std::min(2u, ImageDecodeLimit()));
    EXPECT_LE(MostPending, ImageDecodeLimit());
    EXPECT_EQ(Dropped, 0u);
    EXPECT_EQ(PendingImageDecodes(), 0u);

    // A picture that cannot be decoded fails its group's load with the same line, and the decodes started
    // for the groups after it are dropped.
    std::string damaged = WritePicturePackage(Red + ".damaged.opx", true);
    ahead = LoadThrough(&WithReadAhead, damaged, 12);
    plain = LoadThrough(&WithoutReadAhead, damaged, 12);
    EXPECT_EQ(ahead.Result, -1);
    EXPECT_EQ(plain.Result, -1);
    char line[80];
    snprintf(line, sizeof line, "group Texture 0x%08X (type 6) did not load", HashName("picture 6"));
    EXPECT_NE(plain.Lines.find(line), std::string::npos) << plain.Lines;
    EXPECT_EQ(ahead.Lines, plain.Lines);
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(ahead.Texels[i], plain.Texels[i]) << i;
    EXPECT_EQ(PendingImageDecodes(), 0u);
    CloseAllPackages();
}

} // namespace
