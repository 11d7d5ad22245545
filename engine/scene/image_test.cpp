// The batch renderer on the device's calls and the staged bytes, hit tests, the saved image, real pixels,
// and a device reset that drops and remakes exactly the default-pool objects.
#include "engine/scene/image.h"

#include "engine/render/material.h"
#include "engine/render/render_test_fixture.h"
#include "engine/render/screen.h"
#include "engine/timer/clock.h"

#include <cstring>

namespace {

// Tests the batch renderer through device call counts, staged bytes and pixels read back, and the
// Image records through hit tests and saving. The fixture enables Images and Materials and opens a
// scene with the batch buffer bound, so a test can push and flush at once. Most tests build an
// unregistered Image over a local vector, push it, then look at the staging area or the draw
// count. RenderBatch and the screen globals are shared by the tests, so TearDown puts them back.
// Tests that release the buffer must make it again and bind it.
struct Batch : RenderFixture {
    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_EQ(EnableImages(), 0);
        ASSERT_EQ(EnableMaterials(), 0);
        // FlushBatch only locks, copies and draws; it binds neither the stream nor the vertex
        // format, so the fixture has to.
        GpuSetStreamSource(Direct3DDevice, 0, RenderBatch.VertexBuffer, 0, BatchStride);
        GpuSetFVF(Direct3DDevice, 0x2C4);
        GpuBeginScene(Direct3DDevice);
    }
    void TearDown() override {
        GpuEndScene(Direct3DDevice);
        GpuSetStreamSource(Direct3DDevice, 0, nullptr, 0, 0);
        DestroyAllMaterials();
        DestroyAllImages();
        // Tests change these globals to try other screen shapes; left alone, the values would leak
        // into the next test.
        BackBufferWidth = 1024;
        BackBufferHeight = 768;
        ScreenTransform = {1, 1, 1, 0, 0, 0, 0, 0, 0};
        RenderFixture::TearDown();
    }
    Matrix4 Identity() {
        Matrix4 m;
        MatrixIdentity(&m);
        return m;
    }
    // An Image record of n vertices (not registered).
    Image Make(uint32_t type, std::vector<Vertex>* vertices) {
        // The Image borrows the vector's storage, so the vector must outlive it and must not grow
        // meanwhile.
        Image image;
        InitImageTemplate(&image);
        image.Name = const_cast<char*>("image");
        image.Type = type;
        image.VertexCount = int32_t(vertices->size());
        image.Vertices = vertices->data();
        return image;
    }
    // Counts vertices from the start of the staging area, with no check against StagedBytes. A
    // flush only sets the count to 0, so old vertices can still be read here until the next push.
    const BatchVertex& Staged(uint32_t i) {
        return reinterpret_cast<const BatchVertex*>(RenderBatch.Staging)[i];
    }
};

TEST_F(Batch, ColoursModulateAndSpecularAddsSaturating) {
    std::vector<Vertex> v(3, Vertex{1, 2, 3, 0xFFFFFFFF, 0x000000C0, 0.25f, 0.75f, 0});
    v[1].Diffuse = 0x80402010;
    v[2].Specular = 0x00102030;
    Image image = Make(GpuTriangleList, &v);
    Matrix4 world;
    MatrixTranslation(&world, 10, 20, 0);
    ASSERT_EQ(PushImage(&image, &world, 0xFFFFFFFF, 0x00000080), 0);
    EXPECT_EQ(Staged(0).Diffuse, 0xFEFEFEFEu);
    // Per byte: 0x80 x 0xFF = 32640, and 32640 >> 8 = 0x7F. Each byte of the tinted colour ends
    // one lower than it began.
    EXPECT_EQ(Staged(1).Diffuse, 0x7F3F1F0Fu);
    EXPECT_EQ(Staged(0).Specular, 0x000000FFu); // 0xC0 + 0x80 saturates instead of wrapping to 0x40
    // 0x30 + 0x80 = 0xB0 in the lowest byte; the other bytes gain 0 and no carry crosses between
    // them.
    EXPECT_EQ(Staged(2).Specular, 0x001020B0u);
    EXPECT_EQ(Staged(0).x, 11.0f);
    EXPECT_EQ(Staged(0).y, 22.0f);
    EXPECT_EQ(Staged(0).z, 3.0f);
    EXPECT_EQ(Staged(0).w, 1.0f);
    EXPECT_EQ(Staged(0).u, 0.25f);
    EXPECT_EQ(Staged(0).v, 0.75f);
}

TEST_F(Batch, ATypeChangeFlushesAndOneTypeSharesOneDraw) {
    std::vector<Vertex> tri(6, Vertex{}), tri2(3, Vertex{}), lines(4, Vertex{});
    Image a = Make(GpuTriangleList, &tri), b = Make(GpuTriangleList, &tri2), c = Make(GpuLineList, &lines);
    Matrix4 m = Identity();
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(PushImage(&a, &m, 0xFFFFFFFF, 0), 0);
    ASSERT_EQ(PushImage(&b, &m, 0xFFFFFFFF, 0), 0);
    EXPECT_EQ(Calls(GpuCallDrawPrimitive), 0u);
    // Six and three vertices of one type wait together without a draw.
    EXPECT_EQ(RenderBatch.StagedBytes, 9u * 40u);
    // The line list forces out the nine triangle vertices and is then staged itself, which is why
    // the next flush draws once more.
    ASSERT_EQ(PushImage(&c, &m, 0xFFFFFFFF, 0), 0);
    EXPECT_EQ(Calls(GpuCallDrawPrimitive), 1u);
    ASSERT_EQ(FlushBatch(), 0);
    EXPECT_EQ(Calls(GpuCallDrawPrimitive), 2u);
    EXPECT_EQ(Calls(GpuCallLockVertexBuffer), 2u);
    EXPECT_EQ(FlushBatch(), 0); // nothing staged: nothing drawn
    EXPECT_EQ(Calls(GpuCallDrawPrimitive), 2u);
}

TEST_F(Batch, AFullBatchFitsExactlyAndAppendStopsThere) {
    Image record;
    InitImageTemplate(&record);
    record.Name = const_cast<char*>("big");
    ResourceId id = CreateImage(&record);
    ASSERT_NE(id, NoId);
    std::vector<Vertex> v(BatchVertexLimit, Vertex{});
    // Stops three short (24573), so that the next append lands exactly on the limit of 24576.
    EXPECT_EQ(AppendImageVertices(id, int32_t(v.size()) - 3, v.data()), int64_t(BatchVertexLimit) - 3);
    EXPECT_EQ(AppendImageVertices(id, 3, v.data()), int64_t(BatchVertexLimit));
    // 24577 x 40 = 983080 bytes, one vertex more than a batch holds.
    EXPECT_EQ(AppendImageVertices(id, 1, v.data()), -1);
    EXPECT_EQ(AppendImageVertices(id, -1, v.data()), -1);
    // A null array is accepted when count is 0, and the present count comes back.
    EXPECT_EQ(AppendImageVertices(id, 0, nullptr), int64_t(BatchVertexLimit));
    Matrix4 m = Identity();
    std::vector<Vertex> small(3, Vertex{});
    Image one = Make(GpuTriangleList, &small);
    // These 120 bytes are enough to leave no room for the full-size Image pushed next.
    ASSERT_EQ(PushImage(&one, &m, 0, 0), 0);
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(PushImage(GetImage(id), &m, 0, 0), 0); // no room left: the first is drawn, then this one staged
    EXPECT_EQ(Calls(GpuCallDrawPrimitive), 1u);
    ASSERT_EQ(FlushBatch(), 0);
    EXPECT_EQ(Calls(GpuCallDrawPrimitive), 2u);
    Image record2;
    InitImageTemplate(&record2);
    record2.Name = const_cast<char*>("negative");
    record2.VertexCount = -1;
    EXPECT_EQ(CreateImage(&record2), NoId);
}

TEST_F(Batch, AnImageCanAppendItsOwnVertices) {
    std::vector<Vertex> v = {{1, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 0}};
    Image record = Make(GpuTriangleList, &v);
    ResourceId id = CreateImage(&record);
    ASSERT_NE(id, NoId);
    // Each round appends the whole array to itself, so the count doubles from 3 to 192. The source
    // pointer lies inside the array being resized, the case AppendImageVertices has to copy out
    // first.
    for (int64_t n = 3; n < 3 * 64; n *= 2) // the array grows, and may move, under its own vertices
        ASSERT_EQ(AppendImageVertices(id, int32_t(n), GetImage(id)->Vertices), 2 * n);
    const Image* image = GetImage(id);
    // The repeating 1, 2, 3 shows that each round copied intact vertices and not freed or shifted
    // memory.
    for (int32_t i = 0; i < image->VertexCount; ++i) EXPECT_EQ(image->Vertices[i].x, float(i % 3 + 1)) << i;
}

TEST_F(Batch, ScreenCoordinatesSpanTheLetterboxedPicture) {
    BackBufferWidth = 1920;
    BackBufferHeight = 1080;
    // The scale is 1.40625, so the 1024-wide virtual screen covers 1440 pixels between two bars of
    // 240. The right edge lands at x = 1680 and su = (1680 - 240) / 1440 = 1.
    float s = 1080.0f / 768.0f;
    ScreenTransform = {s, s, 1, 0, 0, 0, 240, 0, 0};
    Matrix4 world;
    ComposeMatrix(&ScreenTransform, &world);
    std::vector<Vertex> v = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {1024, 768, 0, 0, 0, 0, 0, 0}, {512, 384, 0, 0, 0, 0, 0, 0}};
    Image image = Make(GpuTriangleList, &v);
    ASSERT_EQ(PushImage(&image, &world, 0xFFFFFFFF, 0), 0);
    EXPECT_NEAR(Staged(0).su, 0.0f, 1e-6);
    EXPECT_NEAR(Staged(0).sv, 0.0f, 1e-6);
    EXPECT_NEAR(Staged(1).su, 1.0f, 1e-6);
    EXPECT_NEAR(Staged(1).sv, 1.0f, 1e-6);
    EXPECT_NEAR(Staged(2).su, 0.5f, 1e-6);
    // A picture of no width gives no infinities.
    BackBufferWidth = 480;
    ASSERT_EQ(PushImage(&image, &world, 0xFFFFFFFF, 0), 0);
    // The second push starts at index 3, so index 4 is the far corner, which gave su = 1 before.
    EXPECT_EQ(Staged(4).su, 0.0f);
    // Drops the staged vertices without drawing them.
    RenderBatch.StagedBytes = 0;
}

TEST_F(Batch, UndrawableTypesAndFailedFlushesDoNotStopLaterDrawing) {
    std::vector<Vertex> v(6, Vertex{});
    // Type 5 is none of the three types VerticesPerPrimitive knows, so the push is refused before
    // anything is staged.
    Image strip = Make(5, &v), list = Make(GpuTriangleList, &v);
    Matrix4 m = Identity();
    EXPECT_EQ(PushImage(&strip, &m, 0xFFFFFFFF, 0), -1);
    EXPECT_EQ(RenderBatch.StagedBytes, 0u);
    ASSERT_EQ(PushImage(&list, &m, 0xFFFFFFFF, 0), 0);
    GpuInjectFailure(Direct3DDevice, GpuCallDrawPrimitive, 0);
    EXPECT_EQ(FlushBatch(), -1);
    // The failed draw still empties the staging area, so the next push starts from a clean batch
    // and is drawn below.
    EXPECT_EQ(RenderBatch.StagedBytes, 0u);
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(PushImage(&list, &m, 0xFFFFFFFF, 0), 0);
    ASSERT_EQ(FlushBatch(), 0);
    EXPECT_EQ(Calls(GpuCallDrawPrimitive), 1u);
}

TEST_F(Batch, WithoutAVertexBufferNothingPilesUpInTheStagingArea) {
    // A vertex buffer that could not be made again after a reset: every frame still pushes its images.
    ASSERT_EQ(ReleaseBatchVertexBuffer(), 0);
    // Half a batch is 12288 vertices, or 491520 bytes. Four frames come to twice the staging area,
    // so the test would notice a flush that kept its vertices.
    std::vector<Vertex> v(BatchBytes / BatchStride / 2, Vertex{});
    Image half = Make(GpuTriangleList, &v);
    Matrix4 m = Identity();
    for (int frame = 0; frame < 4; ++frame) {
        // Results are ignored on purpose: what counts is how many bytes stay staged.
        PushImage(&half, &m, 0xFFFFFFFF, 0);
        FlushBatch();
        EXPECT_LE(RenderBatch.StagedBytes, BatchBytes) << frame;
    }
    EXPECT_EQ(RenderBatch.StagedBytes, 0u);
    ASSERT_EQ(CreateBatchVertexBuffer(), 0);
    // The stream was bound to the released buffer, so the new one has to be bound in its place.
    GpuSetStreamSource(Direct3DDevice, 0, RenderBatch.VertexBuffer, 0, BatchStride);
}

TEST_F(Batch, OnlyWholePrimitivesAreStaged) {
    std::vector<Vertex> four(4, Vertex{}), quad(6, Vertex{5, 5, 0, 0xFFFFFFFF, 0, 0, 0, 0}), two(2, Vertex{});
    Image odd = Make(GpuTriangleList, &four), good = Make(GpuTriangleList, &quad),
          short_ = Make(GpuTriangleList, &two);
    Matrix4 m = Identity();
    // Four vertices stage three, six stage six and two stage none: nine in all.
    ASSERT_EQ(PushImage(&odd, &m, 0xFFFFFFFF, 0), 0);
    ASSERT_EQ(PushImage(&good, &m, 0xFFFFFFFF, 0), 0);
    ASSERT_EQ(PushImage(&short_, &m, 0xFFFFFFFF, 0), 0);
    EXPECT_EQ(RenderBatch.StagedBytes, 9u * 40u);
    // Had the fourth vertex of the first Image been staged, index 3 would hold its x of 0.
    for (uint32_t i = 3; i < 9; ++i) EXPECT_EQ(Staged(i).x, 5.0f) << i; // the quad starts a triangle
    RenderBatch.StagedBytes = 0;
}

TEST_F(Batch, HitTestTable) {
    // Each call registers its triangle under the same name, so the record of the call before is
    // destroyed first. On the first call there is none, and the result is not looked at.
    auto hit = [this](std::vector<Vertex> v, float x, float y) {
        Image record;
        InitImageTemplate(&record);
        record.Name = const_cast<char*>("hit");
        record.VertexCount = int32_t(v.size());
        record.Vertices = v.data();
        DestroyImage(HashName("hit"));
        ResourceId id = CreateImage(&record);
        Matrix4 m = Identity();
        return HitTestImage(id, x, y, &m);
    };
    std::vector<Vertex> abc = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0, 0, 0}, {0, 10, 0, 0, 0, 0, 0, 0}};
    // The same triangle wound the other way; the answers must not depend on winding.
    std::vector<Vertex> acb = {abc[0], abc[2], abc[1]};
    const struct {
        float x, y;
        int inside;
    } points[] = {{2, 2, 1}, {5, 5, 0} /* on BC */, {5, 0, 1} /* on AB */, {0, 5, 1} /* on AC */, {8, 8, 0},
                  {-1, 1, 0}};
    for (auto& p : points) {
        EXPECT_EQ(hit(abc, p.x, p.y), p.inside) << p.x << "," << p.y;
    }
    EXPECT_EQ(hit(acb, 2, 2), 1);
    EXPECT_EQ(hit(acb, 8, 8), 0);
    // Three points on one line have no area, so even a point on that line is outside.
    std::vector<Vertex> flat = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {5, 5, 0, 0, 0, 0, 0, 0}, {10, 10, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(hit(flat, 5, 5), 0);
    // A lone fourth vertex forms no triangle, and the first three must still be hit as before.
    std::vector<Vertex> withFourth = abc;
    withFourth.push_back({100, 100, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(hit(withFourth, 50, 60), 0);
    EXPECT_EQ(hit(withFourth, 1, 1), 1);
    Matrix4 m = Identity();
    // A missing Image gives -1, which callers can tell apart from a miss, 0.
    EXPECT_EQ(HitTestImage(12345, 0, 0, &m), -1);
}

TEST_F(Batch, SavedImageRoundTripsAndRefusesBadCounts) {
    std::vector<Vertex> v = {{1, 2, 3, 0xFF00FF00, 0x10, 0.5f, 0.25f, 7}, {4, 5, 6, 1, 2, 0, 1, 0}};
    Image image = Make(GpuLineList, &v);
    image.Name = const_cast<char*>("saved");
    image.Id = HashName("saved");
    image.MaterialID = 99;
    ImageWriter w;
    ASSERT_EQ(WriteImageImage(&image, &w), 0);
    // The 32-byte record, then "saved" with its terminator padded from 6 to 8 bytes, then two
    // vertices of 32. That puts the vertices at offset 40, checked in words[6].
    EXPECT_EQ(w.Length, 32u + 8u + 64u);
    uint32_t words[8];
    memcpy(words, w.Bytes, 32);
    EXPECT_EQ(words[0], 32u);
    EXPECT_EQ(words[3], 99u);
    EXPECT_EQ(words[4], 2u);
    EXPECT_EQ(words[5], 2u);
    EXPECT_EQ(words[6], 40u);
    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Image back;
    ASSERT_EQ(ReadImageImage(&r, &back), 0);
    // Drawing ignores a vertex's Flags, but saving must still carry them.
    EXPECT_EQ(back.Vertices[0].Flags, 7u);
    ImageWriter again;
    // back points into w's bytes, so w has to stay alive while it is written again.
    ASSERT_EQ(WriteImageImage(&back, &again), 0);
    EXPECT_EQ(memcmp(again.Bytes, w.Bytes, w.Length), 0);
    const struct {
        uint32_t offset, value;
    } cases[] = {{20, 3}, {20, 0xFFFFFFFF}, {24, 1000}, {24, 42}, {0, 0}, {0, 500}};
    for (auto& c : cases) {
        std::vector<uint8_t> bytes(w.Bytes, w.Bytes + w.Length);
        memcpy(bytes.data() + c.offset, &c.value, 4);
        InitImageReader(&r, bytes.data(), bytes.size());
        EXPECT_EQ(ReadImageImage(&r, &back), -1) << c.offset << " " << c.value;
    }
    // The array pointer stays set while the count is 0: the count alone decides, and the saved
    // vertex offset is 0.
    Image empty = Make(GpuTriangleList, &v);
    empty.VertexCount = 0;
    ImageWriter e;
    ASSERT_EQ(WriteImageImage(&empty, &e), 0);
    memcpy(words, e.Bytes, 32);
    EXPECT_EQ(words[6], 0u);
}

// A white texture under white vertices and a white layer draws 0xFE: the layer tint is (a x b) >> 8.
TEST_F(Batch, WhiteOnWhiteDrawsFE) {
    ASSERT_TRUE(WritePng("image_test_white.png", 1, 1, {0xFFFFFFFF}));
    Texture t;
    InitTextureTemplate(&t);
    t.Name = const_cast<char*>("white");
    t.FileName = const_cast<char*>("image_test_white.png");
    t.Pool = GpuPoolManaged;
    ResourceId texture = CreateTexture(&t);
    ASSERT_NE(texture, NoId);
    Pass p;
    InitPassTemplate(&p);
    p.Name = const_cast<char*>("textured");
    p.Flags = PassFixedFunction;
    p.FVF = 0x2C4;
    p.Textures[0] = texture;
    ResourceId pass = CreatePass(&p);
    // Cleared to black, so a pixel the quad missed cannot pass for the expected near-white.
    GpuClear(Direct3DDevice, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
    // FlushBatch sets no device state, so the Pass has to be in force before the flush.
    ASSERT_EQ(ApplyPass(pass), 0);
    std::vector<Vertex> quad = {{0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},   {64, 0, 0, 0xFFFFFFFF, 0, 1, 0, 0},
                                {0, 64, 0, 0xFFFFFFFF, 0, 0, 1, 0},  {64, 0, 0, 0xFFFFFFFF, 0, 1, 0, 0},
                                {64, 64, 0, 0xFFFFFFFF, 0, 1, 1, 0}, {0, 64, 0, 0xFFFFFFFF, 0, 0, 1, 0}};
    Image image = Make(GpuTriangleList, &quad);
    Matrix4 m = Identity();
    ASSERT_EQ(PushImage(&image, &m, 0xFFFFFFFF, 0), 0);
    ASSERT_EQ(FlushBatch(), 0);
    std::vector<uint32_t> pixels(64 * 64);
    ASSERT_EQ(GpuReadBackBuffer(Direct3DDevice, pixels.data(), pixels.size()), GpuOk);
    // Row 32, column 32: the middle of the quad, on the edge its two triangles share. The check
    // after it covers the top left corner.
    EXPECT_EQ(pixels[32 * 64 + 32], 0xFFFEFEFEu);
    EXPECT_EQ(pixels[0], 0xFFFEFEFEu);
}

TEST_F(Batch, AResetDropsAndRemakesExactlyTheDefaultPoolObjects) {
    ASSERT_TRUE(WritePng("image_test_reset.png", 1, 1, {0xFFFFFFFF}));
    auto make = [](const char* name, uint32_t pool, uint32_t flags) {
        Texture t;
        InitTextureTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.FileName = const_cast<char*>("image_test_reset.png");
        t.Pool = pool;
        t.Flags = flags;
        return CreateTexture(&t);
    };
    ResourceId managed = make("managed", GpuPoolManaged, 1);
    make("default", GpuPoolDefault, 1);
    make("default lazy", GpuPoolDefault, 1 | TextureLazy);
    ResourceId bound = make("default bound", GpuPoolDefault, 1);
    ASSERT_EQ(SetTextureCached(bound, 0), 0);
    // Remembered to show later that the managed texture was neither dropped nor made again.
    GpuTexture* kept = GetTexture(managed)->DeviceTexture;
    // The scene is closed and the stream let go before the reset. As in Direct3D 9, a reset needs
    // the default-pool objects released first.
    GpuEndScene(Direct3DDevice);
    GpuSetStreamSource(Direct3DDevice, 0, nullptr, 0, 0);
    // Of the four textures, the managed one is in another pool and the lazy one has no device
    // texture yet, which leaves two.
    EXPECT_EQ(GpuLiveTextures(Direct3DDevice, GpuPoolDefault), 2u);
    EXPECT_EQ(GpuLiveVertexBuffers(Direct3DDevice, GpuPoolDefault), 1u);

    // The display reset's order.
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(ReleaseBatchVertexBuffer(), 0);
    ASSERT_EQ(ReleaseDefaultPoolTextures(), 0);
    EXPECT_EQ(FlushBatch(), 0); // no buffer: nothing to do
    GpuPresentParameters params;
    ASSERT_EQ(GetPresentParameters(View, &params), 0);
    ASSERT_EQ(GpuReset(Direct3DDevice, &params), GpuOk);
    EXPECT_EQ(GpuLiveTextures(Direct3DDevice, GpuPoolDefault), 0u);
    EXPECT_EQ(GpuLiveVertexBuffers(Direct3DDevice, GpuPoolDefault), 0u);
    ASSERT_EQ(CreateBatchVertexBuffer(), 0);
    ASSERT_EQ(ResetDeviceState(), 0);
    ClearTextureCache();
    ASSERT_EQ(RecreateDefaultPoolTextures(), 0);
    EXPECT_EQ(Calls(GpuCallCreateTexture), 2u); // the two default-pool textures that are not lazy
    EXPECT_EQ(Calls(GpuCallCreateVertexBuffer), 1u);
    EXPECT_EQ(GpuLiveTextures(Direct3DDevice, GpuPoolDefault), 2u);
    EXPECT_EQ(GetTexture(managed)->DeviceTexture, kept);
    // The lazy texture had no device object before the reset and must not gain one from it.
    EXPECT_EQ(GetTexture(HashName("default lazy"))->DeviceTexture, nullptr);
    // The reset loses the bindings made in SetUp, and the buffer is a new one. The scene is opened
    // again because TearDown ends it.
    GpuSetStreamSource(Direct3DDevice, 0, RenderBatch.VertexBuffer, 0, BatchStride);
    GpuSetFVF(Direct3DDevice, 0x2C4);
    GpuBeginScene(Direct3DDevice);
}

} // namespace
