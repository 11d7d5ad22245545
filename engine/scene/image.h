// Images and the batch renderer: vertex lists on the 1024x768 virtual screen drawn with a Material, turned
// into pre-transformed screen vertices and sent to the device through one dynamic vertex buffer, one draw
// call per run of vertices that share a Pass and a primitive type.
#pragma once

#include "engine/core/matrix.h"
#include "engine/core/record_image.h"
#include "engine/core/registry.h"
#include "platform/gpu.h"

// The vertex of an Image (the definition's <Vertex>).
struct Vertex {
    float x, y, z;              // virtual-screen position; z is carried through
    uint32_t Diffuse, Specular; // ARGB
    float u, v;
    uint32_t Flags; // not read by drawing
};
static_assert(sizeof(Vertex) == 32);

// The drawn vertex: the layout of the FVF 0x2C4 (XYZRHW, DIFFUSE, SPECULAR, TEX2).
struct BatchVertex {
    float x, y, z, w; // w is the RHW: 1 for the affine matrices layers use
    uint32_t Diffuse, Specular;
    float u, v;
    float su, sv; // the position over the letterboxed picture, 0..1
};
static_assert(sizeof(BatchVertex) == 40);

struct Image {
    char* Name;
    ResourceId Id;
    uint32_t Flags; // the template sets 2; not read here
    ResourceId MaterialID;
    uint32_t Type; // 1 point list, 2 line list, 4 triangle list (the types drawn)
    int32_t VertexCount;
    Vertex* Vertices;
    uint32_t Reserved;
};

struct ImageKind {
    using Record = Image;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
    static int CopyOwned(Image* record, const Image* source);
    static int FreeOwned(Image* record);
};

extern Registry<ImageKind> ImageRegistry;

constexpr uint32_t BatchStride = 40;
constexpr uint32_t BatchBytes = 983040; // 24576 vertices, 8192 triangles
constexpr uint32_t BatchVertexLimit = BatchBytes / BatchStride;

struct RenderBatchState {
    GpuVertexBuffer* VertexBuffer; // null during a device reset
    uint32_t Stride, Size;
    uint32_t WriteOffset;  // 0 whenever a flush begins
    uint8_t* StagingBlock; // the allocation, 32 bytes larger than the staging area
    uint8_t* Staging;      // 16-byte aligned inside it
    uint32_t StagedBytes;
    uint32_t StagedType;
    Matrix4 World;
};
extern RenderBatchState RenderBatch;

int InitImageTemplate(Image* image);
// The id or NoId; a negative vertex count is refused.
ResourceId CreateImage(const Image* image);
int64_t DestroyImage(ResourceId id);
RegistryEntry<Image>* FindImage(ResourceId id);
Image* GetImage(ResourceId id);
int SortImages();
// Creates the batch vertex buffer and the staging area (the device must exist). 0 or -1.
int EnableImages();
// EnableImages when the device exists, else only the registry (tools and tests that start the engine
// without a window, where nothing is drawn). 0 or -1.
int EnableImageRegistry();
// Destroys every Image, frees the staging area and releases the vertex buffer. 0, or -1 when references
// to the buffer remain.
int DestroyAllImages();
// The new vertex count, or -1 when count is negative or the Image would no longer fit one batch.
int64_t AppendImageVertices(ResourceId id, int32_t count, const Vertex* vertices);
int SetImageMaterial(ResourceId id, ResourceId material);
// Stages an Image transformed by world and tinted by the colours: diffuse per byte (vertex x colour) >> 8,
// specular per byte vertex + colour, saturating. Only whole primitives are staged (a trailing part of a
// primitive is left out). 0, or -1 (an undrawable type, an Image larger than a batch, a failed flush).
int PushImage(const Image* image, const Matrix4* world, uint32_t diffuse, uint32_t specular);
// 1 when the Image transformed by world puts every pixel's sample on a texel's centre of a width x height
// texture (scale 1, whole-pixel placement, the same depth everywhere), so that a linear filter gives each
// texel as it is; else 0.
int ImageSamplesTexelCentres(const Image* image, const Matrix4* world, uint32_t width, uint32_t height);
// Draws what is staged with one DrawPrimitive. 0 or -1; either way nothing stays staged.
int FlushBatch();
// 1 when (x, y) lies inside one of the Image's triangles drawn with the matrix, 0 outside, -1 no Image.
int HitTestImage(ResourceId id, float x, float y, const Matrix4* matrix);
// Around a device reset: the buffer goes before the reset and comes back after it, the same size, usage and
// pool. 0 or -1.
int ReleaseBatchVertexBuffer();
int CreateBatchVertexBuffer();

// Two ARGB colours multiplied per byte, (a x b) >> 8: how a vertex diffuse takes a tint (255 x 255 gives
// 254).
// Inline: it runs once per drawn vertex and once per particle vertex.
inline uint32_t ModulateBytes(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) >> 8) << shift;
    return out;
}

// The saved image: Name offset 0, Id 4, Flags 8, MaterialID 12, Type 16, vertex count 20, vertices 24,
// reserved 28; the Name at 32, then the 32-byte vertices.
constexpr uint32_t ImageImageSize = 32;
int WriteImageImage(const Image* image, ImageWriter* writer);
// Reads an image into a template whose Name and vertices point into the image; -1 for a bad image.
int ReadImageImage(ImageReader* reader, Image* image);
// The Image of a package group (type 13), created from item 0; NoId when the registry is not ready or full,
// the group is missing or the image is bad.
ResourceId LoadImages(ResourceId package, ResourceId id);
// Writes the Image as a new group of the package. 0 or -1 (no such Image, no Name).
int SaveImages(ResourceId package, ResourceId id, uint32_t itemFlags);
