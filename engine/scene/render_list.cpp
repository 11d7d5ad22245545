// The render list: building it from the sprite registry, sorting it back to front, and drawing the frame.
#include "engine/scene/render_list.h"

#include "engine/core/memory.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "engine/render/pass.h"
#include "engine/render/screen.h"
#include "engine/scene/image.h"

#include <utility>

RenderList RenderEntries = {};
int (*LeaveOutEntryHook)(const RenderEntry* entry) = nullptr;

namespace {

// Room for one more entry: the block starts at the reserve and doubles, so a busy frame never drops layers.
int MakeRoom() {
    if (RenderEntries.Count < RenderEntries.Capacity) return 0;
    uint64_t capacity = RenderEntries.Capacity ? uint64_t(RenderEntries.Capacity) * 2 : RenderListReserve;
    if (capacity > 0xFFFFFFFFu) return -1;
    if (!MemAlloc(&RenderEntries.Entries, capacity * sizeof(RenderEntry))) return -1;
    RenderEntries.Capacity = uint32_t(capacity);
    return 0;
}

// A range of more than this many entries after its first is partitioned again.
constexpr int64_t InsertionSortSpan = 32;

void SortRange(RenderEntry* entries, int64_t first, int64_t last) {
    if (last - first > InsertionSortSpan)
        QuickSortRenderEntries(entries, first, last);
    else
        InsertionSortRenderEntries(entries, first, last);
}

// A Pass that filters its one texture linearly, without mip levels, from the first texture coordinates.
bool FiltersLinearly(const Pass* pass) {
    if (!pass || !(pass->Flags & PassFixedFunction)) return false;
    const uint32_t* ss = pass->SamplerStates[RowOfSampler(0)];
    auto ts = [&](uint32_t stage, uint32_t state) {
        return pass->TextureStageStates[stage][StageStateSlots[state]];
    };
    constexpr uint32_t Linear = 2, Disable = 1;
    return ss[SamplerStateSlots[GpuSampMagFilter]] == Linear &&
           ss[SamplerStateSlots[GpuSampMinFilter]] == Linear &&
           ss[SamplerStateSlots[GpuSampMipFilter]] == 0 && ts(0, GpuTssTexCoordIndex) == 0 &&
           ts(0, GpuTssTextureTransformFlags) == 0 && ts(1, GpuTssColorOp) == Disable;
}

// Sampler 0's filters: the Pass's own, or point sampling in their place. A change draws what is staged
// first, and leaves the Pass current: only these two states differ from it, and the frame's end puts them back.
void SetFilter(const Pass* pass, bool point) {
    if (!pass) return;
    const uint32_t* ss = pass->SamplerStates[RowOfSampler(0)];
    uint32_t mag = point ? 1 : ss[SamplerStateSlots[GpuSampMagFilter]];
    uint32_t min = point ? 1 : ss[SamplerStateSlots[GpuSampMinFilter]];
    const uint32_t* cached = SamplerStateCache[RowOfSampler(0)];
    if (cached[SamplerStateSlots[GpuSampMagFilter]] == mag &&
        cached[SamplerStateSlots[GpuSampMinFilter]] == min)
        return;
    FlushBatch();
    ResourceId current = CurrentPass;
    SetSamplerStateCached(0, GpuSampMagFilter, mag);
    SetSamplerStateCached(0, GpuSampMinFilter, min);
    CurrentPass = current;
}

// A layer that samples every texel at its centre (a picture at scale 1 on whole pixels) gives the same
// pixels filtered linearly or not, and the software rasteriser fills it faster without the filter: the
// board's columns, tray, shelf and plates are such pictures, while they stand still.
void ChooseFilter(const RenderEntry& entry, const Matrix4& world) {
    const Pass* pass = GetPass(entry.Pass);
    if (!FiltersLinearly(pass)) return;
    uint32_t width = 0, height = 0;
    GpuTexture* texture = GpuGetTexture(Direct3DDevice, 0);
    bool point = texture && GpuGetLevelDesc(texture, 0, &width, &height) == GpuOk &&
                 ImageSamplesTexelCentres(entry.Image, &world, width, height) == 1;
    SetFilter(pass, point);
}

} // namespace

// The smaller side of each partition is sorted by a call and the larger by the next turn of the loop, so the
// calls nest at most log2(n) deep whatever Sorts content gives. The two sides share no entry, so the order
// is the one sorting both by calls would give.
void QuickSortRenderEntries(RenderEntry* entries, int64_t first, int64_t last) {
    for (;;) {
        const uint32_t pivot = entries[first + (last - first) / 2].Sort;
        int64_t i = first, j = last;
        do {
            while (entries[i].Sort > pivot) ++i;
            while (entries[j].Sort < pivot) --j;
            if (i <= j) {
                std::swap(entries[i], entries[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        const bool left = j > first, right = i < last;
        if (left && right) {
            if (j - first < last - i) {
                SortRange(entries, first, j);
                first = i;
            } else {
                SortRange(entries, i, last);
                last = j;
            }
        } else if (left) {
            last = j;
        } else if (right) {
            first = i;
        } else {
            return;
        }
        if (last - first <= InsertionSortSpan) {
            InsertionSortRenderEntries(entries, first, last);
            return;
        }
    }
}

void InsertionSortRenderEntries(RenderEntry* entries, int64_t first, int64_t last) {
    for (int64_t k = first + 1; k <= last; ++k) {
        RenderEntry taken = entries[k];
        int64_t gap = k;
        while (gap > first && entries[gap - 1].Sort < taken.Sort) {
            entries[gap] = entries[gap - 1];
            --gap;
        }
        entries[gap] = taken;
    }
}

int SortRenderList() {
    if (RenderEntries.Count != 0)
        QuickSortRenderEntries(RenderEntries.Entries, 0, int64_t(RenderEntries.Count) - 1);
    return 0;
}

int BuildRenderList() {
    RenderEntries.Count = 0;
    if (MakeRoom() != 0) return -1;
    if (!SpriteRegistry.Ready) return 0;
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
        Sprite* sprite = SpriteRegistry.Entries[i].Rec;
        if (sprite->LayerCount == 0 || IsSpriteRecordVisible(sprite) == 0) continue;
        for (uint32_t layer = 0; layer < sprite->LayerCount; ++layer) {
            uint32_t sort = GetLayerDrawSort(sprite, layer);
            uint32_t imageId = GetLayerDrawImage(sprite, layer);
            if (sort == 0xFFFFFFFFu || imageId == 0xFFFFFFFFu) continue;
            Image* image = GetImage(imageId);
            if (!image) continue;
            const Material* material = GetMaterial(image->MaterialID);
            if (!material || material->Pass[0] == NoId) continue;
            if (MakeRoom() != 0) return -1;
            RenderEntries.Entries[RenderEntries.Count++] =
                RenderEntry{sprite, layer, image, material->Pass[0], sort};
        }
    }
    return 0;
}

int ClearTarget(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    if (!Direct3DDevice) return -1;
    SetRenderStateCached(GpuRsScissorTestEnable, 0);
    GpuClear(Direct3DDevice, 0, nullptr, flags, color, z, stencil);
    return 0;
}

int DrawScene(ResourceId view) {
    if (!FindRenderDevice(view) || !Direct3DDevice) return -1;
    if (GpuTestCooperativeLevel(Direct3DDevice) != GpuOk) return 0;
    if (BuildRenderList() != 0) return -1;
    if (RenderEntries.Count == 0) return 0;
    SortRenderList();
    if (GpuBeginScene(Direct3DDevice) != GpuOk) return -1;
    GpuSetStreamSource(Direct3DDevice, 0, RenderBatch.VertexBuffer, 0, BatchStride);
    GpuRect scissor{ViewportRect.Left, ViewportRect.Top, ViewportRect.Right, ViewportRect.Bottom};
    GpuSetScissorRect(Direct3DDevice, &scissor);
    const uint32_t count = RenderEntries.Count;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderEntry& entry = RenderEntries.Entries[i];
        if (LeaveOutEntryHook && LeaveOutEntryHook(&entry)) continue;
        Matrix4 world;
        uint32_t diffuse, specular;
        if (GetLayerDiffuse(entry.Sprite, entry.Layer, &diffuse) != 0) continue;
        // A layer faded out to nothing (a button's other looks, a dim or a glow at rest) would leave every
        // pixel as it was: it is not sent, nor its Pass made current for it.
        if ((diffuse >> 24) == 0 && PassShowsNothingAtZeroAlpha(GetPass(entry.Pass))) continue;
        if (ApplyPass(entry.Pass) != 0 || GetLayerWorldMatrix(entry.Sprite, entry.Layer, &world) != 0 ||
            GetLayerSpecular(entry.Sprite, entry.Layer, &specular) != 0)
            continue;
        ChooseFilter(entry, world);
        PushImage(entry.Image, &world, diffuse, specular);
    }
    FlushBatch();
    if (CurrentPass != NoId) SetFilter(GetPass(CurrentPass), false);
    return GpuEndScene(Direct3DDevice) == GpuOk ? 0 : -1;
}

int PresentFrame(ResourceId) {
    if (!Direct3DDevice) return -1;
    return GpuPresent(Direct3DDevice, nullptr, nullptr, nullptr, nullptr) == GpuOk ? 0 : -1;
}
