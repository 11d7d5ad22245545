// The Image kind and the batch renderer.
#include "engine/scene/image.h"

#include "engine/package/package.h"
#include "engine/render/device.h"
#include "engine/render/pass.h"
#include "engine/render/screen.h"

#include <cmath>
#include <cstring>
#include <vector>

// Keeps Image records in a registry and draws them through one shared staging area. PushImage
// transforms and tints an Image's vertices in system memory and adds them to RenderBatch;
// FlushBatch copies what has gathered into the vertex buffer and issues one draw call. PushImage
// flushes by itself when the primitive type changes or room runs out, but it knows nothing of
// materials, so a caller must flush before changing device state that staged vertices depend on.
// EnableImages has to come before the first push, since it makes the staging area. Hit tests and
// saving use the records alone.
Registry<ImageKind> ImageRegistry;
// The pointers stay null until EnableImages, which is how PushImage and FlushBatch tell that
// drawing is not set up.
RenderBatchState RenderBatch = {nullptr, BatchStride, BatchBytes, 0, nullptr, nullptr, 0, 0, {}};

namespace {

// At 32 bytes a vertex the largest array is 67108863 x 32 = 2147483616 bytes, still below 2^31.
constexpr int32_t MaxStoredVertices = 0x3FFFFFF; // keeps every byte count far inside 32 bits

// A bright vertex under a bright layer flash stays bright: each byte stops at 255.
uint32_t AddBytesSaturating(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
        out |= (sum > 0xFF ? 0xFF : sum) << shift;
    }
    return out;
}

// Returns 0 for a type that is not drawn. Callers must test for it before dividing by the result.
uint32_t VerticesPerPrimitive(uint32_t type) {
    switch (type) {
    case GpuPointList:
        return 1;
    case GpuLineList:
        return 2;
    case GpuTriangleList:
        return 3;
    }
    return 0;
}

} // namespace

int ImageKind::CopyOwned(Image* record, const Image* source) {
    // Cleared before the checks, so that a refused record never leaves with a pointer to an array
    // it does not own.
    record->Vertices = nullptr;
    if (source->VertexCount < 0 || source->VertexCount > MaxStoredVertices) return -1;
    if (source->VertexCount > 0 && !source->Vertices) return -1;
    return CopyBlock(&record->Vertices, source->Vertices, size_t(source->VertexCount) * sizeof(Vertex));
}

int ImageKind::FreeOwned(Image* record) {
    MemFree(&record->Vertices);
    return 0;
}

int InitImageTemplate(Image* image) {
    *image = Image{};
    image->Id = NoId;
    image->Flags = 2;
    image->MaterialID = NoId;
    image->Type = GpuTriangleList;
    return 0;
}

ResourceId CreateImage(const Image* image) {
    return RegistryCreate(&ImageRegistry, image);
}
int64_t DestroyImage(ResourceId id) {
    return RegistryDestroy(&ImageRegistry, id);
}
RegistryEntry<Image>* FindImage(ResourceId id) {
    return RegistryFind(&ImageRegistry, id);
}
Image* GetImage(ResourceId id) {
    return RegistryGet(&ImageRegistry, id);
}
int SortImages() {
    return RegistrySort(&ImageRegistry);
}

int CreateBatchVertexBuffer() {
    // A second call keeps the existing buffer, so both start-up and the end of a device reset can
    // call this.
    if (RenderBatch.VertexBuffer) return 0;
    if (!Direct3DDevice) return -1;
    return GpuCreateVertexBuffer(Direct3DDevice, BatchBytes, GpuUsageDynamic | GpuUsageWriteOnly, 0,
                                 GpuPoolDefault, &RenderBatch.VertexBuffer) == GpuOk
               ? 0
               : -1;
}

int ReleaseBatchVertexBuffer() {
    if (!RenderBatch.VertexBuffer) return 0;
    uint32_t left = GpuReleaseVertexBuffer(RenderBatch.VertexBuffer);
    // The pointer is dropped even when references remain, and vertices still staged are discarded,
    // not drawn.
    RenderBatch.VertexBuffer = nullptr;
    RenderBatch.StagedBytes = 0;
    return left == 0 ? 0 : -1;
}

int EnableImages() {
    if (CreateBatchVertexBuffer() != 0) return -1;
    if (!RenderBatch.StagingBlock) {
        // Rounding up to 16 moves the start by at most 15 bytes, so the 32 spare bytes leave a
        // full BatchBytes after it. An address ending in 8 moves up by 8. A repeated call keeps
        // the block it already has.
        if (!MemAlloc(&RenderBatch.StagingBlock, BatchBytes + 32)) return -1;
        uintptr_t at = (reinterpret_cast<uintptr_t>(RenderBatch.StagingBlock) + 15) & ~uintptr_t(15);
        RenderBatch.Staging = reinterpret_cast<uint8_t*>(at);
    }
    RenderBatch.StagedBytes = 0;
    RenderBatch.WriteOffset = 0;
    FlushBatchHook = FlushBatch;
    return RegistryEnable(&ImageRegistry);
}

int EnableImageRegistry() {
    return Direct3DDevice ? EnableImages() : RegistryEnable(&ImageRegistry);
}

int DestroyAllImages() {
    // A failure here returns before the batch is touched, so the hook and the staging area stay
    // usable.
    if (RegistryDestroyAll(&ImageRegistry) != 0) return -1;
    FlushBatchHook = nullptr;
    MemFree(&RenderBatch.StagingBlock);
    RenderBatch.Staging = nullptr;
    RenderBatch.StagedBytes = 0;
    return ReleaseBatchVertexBuffer();
}

int64_t AppendImageVertices(ResourceId id, int32_t count, const Vertex* vertices) {
    Image* image = GetImage(id);
    if (!image || count < 0 || image->VertexCount < 0 || (count > 0 && !vertices)) return -1;
    // Summed in 64 bits, because two int32 counts can overflow 32. The limit uses the 40-byte
    // drawn vertex, not the 32-byte stored one: 983040 / 40 = 24576 vertices.
    int64_t total = int64_t(image->VertexCount) + count;
    if (total * BatchStride > BatchBytes) return -1;
    // Comes after the limit test, so an Image already too large for a batch gives -1 even when
    // nothing is added.
    if (count == 0) return image->VertexCount;
    // Vertices taken from this Image itself are copied out first: the array may move as it grows.
    std::vector<Vertex> own;
    // Compared as integers, because ordering pointers into unrelated arrays is not defined by the
    // language.
    auto from = reinterpret_cast<uintptr_t>(vertices), start = reinterpret_cast<uintptr_t>(image->Vertices);
    if (image->Vertices && from >= start && from < start + size_t(image->VertexCount) * sizeof(Vertex)) {
        own.assign(vertices, vertices + count);
        vertices = own.data();
    }
    // Only the tail is written below, so this relies on MemAlloc keeping the old vertices when it
    // resizes. VertexCount changes last, so a failed allocation leaves the count as it was.
    if (!MemAlloc(&image->Vertices, size_t(total) * sizeof(Vertex))) return -1;
    memcpy(image->Vertices + image->VertexCount, vertices, size_t(count) * sizeof(Vertex));
    image->VertexCount = int32_t(total);
    return total;
}

// The material id is stored without being looked up.
int SetImageMaterial(ResourceId id, ResourceId material) {
    Image* image = GetImage(id);
    if (!image) return -1;
    image->MaterialID = material;
    return 0;
}

int PushImage(const Image* image, const Matrix4* world, uint32_t diffuse, uint32_t specular) {
    // Nothing to draw is a success, and it is tested before the type: an empty Image of an
    // undrawable type also gives 0.
    if (!image || image->VertexCount <= 0 || !image->Vertices) return 0;
    uint32_t per = VerticesPerPrimitive(image->Type);
    if (per == 0 || !world || !RenderBatch.Staging) return -1;
    // Seven vertices of a triangle list stage six. A leftover vertex would shift each later Image
    // in the batch off its triangle boundaries.
    uint32_t count = uint32_t(image->VertexCount) - uint32_t(image->VertexCount) % per;
    if (count == 0) return 0;
    // One draw call takes one primitive type, so vertices of another type have to go out first.
    if (RenderBatch.StagedBytes && RenderBatch.StagedType != image->Type && FlushBatch() != 0) return -1;
    uint64_t bytes = uint64_t(count) * BatchStride;
    // StagedBytes never exceeds BatchBytes, so the subtraction cannot wrap. With 120 bytes staged,
    // 982920 remain and a full-size Image forces a flush.
    if (bytes > BatchBytes - RenderBatch.StagedBytes) {
        if (bytes > BatchBytes) return -1;
        if (FlushBatch() != 0) return -1;
    }
    RenderBatch.World = *world;
    const float(*m)[4] = RenderBatch.World.m;
    // The offset is the bar on one side and is taken off twice: 1920 wide with an offset of 240
    // leaves a picture of 1440.
    float width = float(BackBufferWidth) - 2 * ScreenTransform.OffsetX;
    float height = float(BackBufferHeight) - 2 * ScreenTransform.OffsetY;
    // A picture of no size (a minimised window) gives no screen coordinates rather than infinities.
    float toU = width > 0 ? 1.0f / width : 0.0f, toV = height > 0 ? 1.0f / height : 0.0f;
    auto* out = reinterpret_cast<BatchVertex*>(RenderBatch.Staging + RenderBatch.StagedBytes);
    for (uint32_t i = 0; i < count; ++i) {
        const Vertex& in = image->Vertices[i];
        BatchVertex& o = out[i];
        // Row vectors: the translation sits in row 3. There is no division by w; x and y are
        // stored as final screen positions and w goes along as the RHW.
        o.x = in.x * m[0][0] + in.y * m[1][0] + in.z * m[2][0] + m[3][0];
        o.y = in.x * m[0][1] + in.y * m[1][1] + in.z * m[2][1] + m[3][1];
        o.z = in.x * m[0][2] + in.y * m[1][2] + in.z * m[2][2] + m[3][2];
        o.w = in.x * m[0][3] + in.y * m[1][3] + in.z * m[2][3] + m[3][3];
        o.Diffuse = ModulateBytes(in.Diffuse, diffuse);
        o.Specular = AddBytesSaturating(in.Specular, specular);
        o.u = in.u;
        o.v = in.v;
        o.su = (o.x - ScreenTransform.OffsetX) * toU;
        o.sv = (o.y - ScreenTransform.OffsetY) * toV;
    }
    RenderBatch.StagedBytes += uint32_t(bytes);
    RenderBatch.StagedType = image->Type;
    return 0;
}

// The first vertex fixes the whole-texel offset and the others must agree with it. For a 64-wide
// texture, x = -0.5 with u = 0 and x = 63.5 with u = 1 both give 0 and pass. Placed at x = 0 the
// first gives -0.5, half a texel from a whole number, and fails. Drawn at double width, the far
// vertex at 127.5 gives -64 against 0 and fails. Type is not looked at, and a trailing part of a
// primitive counts too.
int ImageSamplesTexelCentres(const Image* image, const Matrix4* world, uint32_t width, uint32_t height) {
    if (!image || !world || !image->Vertices || image->VertexCount < 3 || width == 0 || height == 0) return 0;
    const float(*m)[4] = world->m;
    // The device samples a pixel at its integer corner: a texel's centre is reached where u x width less
    // a half, less the pixel's x, is a whole number, the same one at every vertex (and likewise down). The
    // content's coordinates are written to six places, so a thousandth of a texel is let through: a linear
    // filter weighs the neighbour by far less than one step of a colour byte there.
    constexpr double Slack = 1.0 / 1024;
    double du = 0, dv = 0, w0 = 0;
    for (int32_t i = 0; i < image->VertexCount; ++i) {
        const Vertex& in = image->Vertices[i];
        float x = in.x * m[0][0] + in.y * m[1][0] + in.z * m[2][0] + m[3][0];
        float y = in.x * m[0][1] + in.y * m[1][1] + in.z * m[2][1] + m[3][1];
        float w = in.x * m[0][3] + in.y * m[1][3] + in.z * m[2][3] + m[3][3];
        double ou = double(in.u) * width - 0.5 - x, ov = double(in.v) * height - 0.5 - y;
        if (i == 0) {
            du = std::round(ou);
            dv = std::round(ov);
            w0 = w;
        }
        if (std::fabs(ou - du) > Slack || std::fabs(ov - dv) > Slack || w != w0) return 0;
    }
    return 1;
}

int FlushBatch() {
    // The discard lock below hands out fresh memory, so each batch starts at offset 0 and does not
    // overwrite vertices the device may still be reading.
    RenderBatch.WriteOffset = 0;
    uint32_t bytes = RenderBatch.StagedBytes;
    // Whatever happens below, the staged vertices are gone: a batch that cannot be drawn must not stop every
    // later one, and without a vertex buffer (one not made again after a reset) they must not pile up past
    // the staging area.
    RenderBatch.StagedBytes = 0;
    if (!RenderBatch.VertexBuffer || !Direct3DDevice || bytes == 0) return 0;
    void* data = nullptr;
    if (GpuLockVertexBuffer(RenderBatch.VertexBuffer, RenderBatch.WriteOffset, bytes, &data,
                            GpuLockDiscard) != GpuOk)
        return -1;
    memcpy(data, RenderBatch.Staging, bytes);
    if (GpuUnlockVertexBuffer(RenderBatch.VertexBuffer) != GpuOk) return -1;
    uint32_t per = VerticesPerPrimitive(RenderBatch.StagedType);
    if (per == 0) return -1;
    // Divides without remainder because PushImage stages whole primitives: 360 bytes of triangles
    // are 360 / (40 x 3) = 3.
    uint32_t primitives = bytes / (BatchStride * per);
    if (GpuDrawPrimitive(Direct3DDevice, RenderBatch.StagedType, RenderBatch.WriteOffset / BatchStride,
                         primitives) != GpuOk)
        return -1;
    RenderBatch.WriteOffset += bytes;
    return 0;
}

// Takes the vertices in threes whatever the Type is, and skips a trailing one or two.
int HitTestImage(ResourceId id, float x, float y, const Matrix4* matrix) {
    Image* image = GetImage(id);
    if (!image) return -1;
    if (!matrix || image->VertexCount < 3 || !image->Vertices) return 0;
    const float(*m)[4] = matrix->m;
    auto corner = [m](const Vertex& v, double* cx, double* cy) {
        *cx = double(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0]);
        *cy = double(v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1]);
    };
    double px = x, py = y;
    for (int32_t i = 0; i + 2 < image->VertexCount; i += 3) {
        double ax, ay, bx, by, cx, cy;
        corner(image->Vertices[i], &ax, &ay);
        corner(image->Vertices[i + 1], &bx, &by);
        corner(image->Vertices[i + 2], &cx, &cy);
        // Twice the signed area of the triangle. Multiplying each side test by it makes the result
        // the same for either winding. A flat triangle has o = 0, so s3 is never above 0 and it is
        // never hit.
        double o = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        double s1 = ((px - ax) * (cy - ay) - (py - ay) * (cx - ax)) * o;
        if (s1 < 0) continue;
        double s2 = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) * o;
        if (s2 < 0) continue;
        // Strict here but not for s1 and s2: points on AB and AC are inside, points on BC are
        // outside. For A (0,0), B (10,0), C (0,10), the point (2,2) gives s3 = (64 - 4) x 100 =
        // 6000, while (5,5) gives 0.
        double s3 = ((bx - px) * (cy - py) - (by - py) * (cx - px)) * o;
        if (s3 > 0) return 1;
    }
    return 0;
}

int WriteImageImage(const Image* image, ImageWriter* writer) {
    if (image->VertexCount < 0 || (image->VertexCount > 0 && !image->Vertices)) return -1;
    if (InitImageWriter(writer, ImageImageSize) != 0) return -1;
    PutImageU32(writer, 4, image->Id);
    PutImageU32(writer, 8, image->Flags);
    PutImageU32(writer, 12, image->MaterialID);
    PutImageU32(writer, 16, image->Type);
    PutImageU32(writer, 20, uint32_t(image->VertexCount));
    PutImageU32(writer, 28, 0);
    // The Name must be appended before the vertex block, since the saved layout puts it directly
    // after the 32-byte record.
    AppendImageCStr(writer, 0, image->Name);
    int64_t at = ReserveImageBlock(writer, 24, uint64_t(image->VertexCount) * sizeof(Vertex));
    // Without vertices no block offset is handed out and the loop does not run. Fields are written
    // one by one at fixed offsets, which ReadImageImage takes back as whole Vertex records, so the
    // two must change together.
    for (int32_t i = 0; at > 0 && i < image->VertexCount; ++i) {
        const Vertex& v = image->Vertices[i];
        uint64_t o = uint64_t(at) + uint64_t(i) * sizeof(Vertex);
        PutImageF32(writer, o, v.x);
        PutImageF32(writer, o + 4, v.y);
        PutImageF32(writer, o + 8, v.z);
        PutImageU32(writer, o + 12, v.Diffuse);
        PutImageU32(writer, o + 16, v.Specular);
        PutImageF32(writer, o + 20, v.u);
        PutImageF32(writer, o + 24, v.v);
        PutImageU32(writer, o + 28, v.Flags);
    }
    return writer->Failed ? -1 : 0;
}

int ReadImageImage(ImageReader* reader, Image* image) {
    *image = Image{};
    if (!ImageHas(reader, ImageImageSize)) return -1;
    image->Name = const_cast<char*>(ImageCStr(reader, ImageU32(reader, 0)));
    image->Id = ImageU32(reader, 4);
    image->Flags = ImageU32(reader, 8);
    image->MaterialID = ImageU32(reader, 12);
    image->Type = ImageU32(reader, 16);
    uint32_t count = ImageU32(reader, 20);
    // Tested while still unsigned: 0xFFFFFFFF is refused here and never becomes a count of -1.
    if (count > uint32_t(MaxStoredVertices)) return -1;
    image->VertexCount = int32_t(count);
    // The record's 32-byte vertices are the little-endian words of Vertex, in its field order.
    const uint8_t* vertices = ImageArray(reader, ImageU32(reader, 24), count, sizeof(Vertex));
    if (count && !vertices) return -1;
    // Borrowed from the reader's bytes, so it must not be freed or grown, and those bytes must
    // outlive the template. The cast only fits the field's type.
    image->Vertices = reinterpret_cast<Vertex*>(const_cast<uint8_t*>(vertices));
    return reader->Failed || !image->Name ? -1 : 0;
}

ResourceId LoadImages(ResourceId package, ResourceId id) {
    // ReadImageImage yields a template that borrows from the package's bytes; CreateImage then
    // makes the registered record from it.
    return LoadRecordGroup(&ImageRegistry, package, id, ImageType, ReadImageImage, CreateImage);
}

int SaveImages(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&ImageRegistry, package, id, ImageType, itemFlags, WriteImageImage);
}
