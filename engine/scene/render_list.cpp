// The render list: building it from the sprite registry, sorting it back to front, and drawing the frame.
#include "engine/scene/render_list.h"

#include "engine/core/memory.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "engine/render/pass.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/scene/image.h"
#include "engine/timer/clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

RenderList RenderEntries = {};
int (*LeaveOutEntryHook)(const RenderEntry* entry) = nullptr;
int32_t DrawFramesWhole = 0;
uint64_t RedrawnPixels = 0;
std::vector<GpuRect> ChangedBoxes;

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

// ---- Frames drawn in part ---------------------------------------------------------------------------------

// One entry of the frame as DrawFrame weighs it: whether it is drawn, everything that decides its pixels
// (hashed), and the box of back-buffer pixels it can touch.
struct FrameLayer {
    uint64_t State;
    GpuRect Box;                   // right and bottom exclusive, inside the back buffer
    uint32_t FirstPart, PartCount; // the boxes of its triangles, which a change redraws, in the frame's Parts
    bool Drawn;
};

// The frame the back buffer holds, as DrawFrame left it, and what would tell that something else has drawn
// on it, cleared it or made it again since.
struct Kept {
    bool Valid;
    GpuDevice* Device;
    uint32_t Color;
    uint64_t Clears, Draws, Resets, Scenes;
    int32_t Width, Height;
    ScreenRect Viewport;
    Transformation Screen;
    std::vector<FrameLayer> Layers;
    std::vector<GpuRect> Parts;
};
Kept KeptFrame = {};
std::vector<FrameLayer> FrameLayers;
std::vector<GpuRect> FrameParts;
std::vector<GpuRect> ChangedAreas;
bool FrameDrawFailed = false;

// Past this many areas the two that waste the least when joined are joined: each area walks the list again.
constexpr size_t MostChangedAreas = 16;
// The areas gathered on tiles are joined down from at most this many (coarser tiles give fewer): each join
// weighs every pair.
constexpr size_t MostAreasToJoin = 48;
// A frame that changes more than this share of the screen is drawn whole: no cheaper in part.
constexpr double MostChangedShare = 0.6;
// The pairs of layers looked at for a change of order, at most: past it the frame is drawn whole.
constexpr uint64_t MostOrderChecks = 200000;

uint64_t MixBytes(uint64_t h, const void* bytes, size_t count) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (; count >= 8; b += 8, count -= 8) {
        uint64_t word;
        memcpy(&word, b, 8);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 32;
    }
    for (; count; ++b, --count) h = (h ^ *b) * 0x100000001B3ull;
    return h;
}

// Every state of the Pass and the device textures it binds; its textures count as used this frame, drawn
// again or not, so the idle release does not take a picture off a screen that still shows it.
uint64_t PassState(const Pass* pass) {
    uint64_t h = MixBytes(0xCBF29CE484222325ull, reinterpret_cast<const uint8_t*>(pass) + sizeof(char*),
                          sizeof(Pass) - sizeof(char*));
    for (ResourceId id : pass->Textures) {
        if (id == NoId) continue;
        Texture* texture = GetTexture(id);
        const GpuTexture* device = texture ? texture->DeviceTexture : nullptr;
        h = MixBytes(h, &device, sizeof device);
        if (texture) texture->LastUse = FrameTime;
    }
    return h;
}

bool Overlap(const GpuRect& a, const GpuRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
GpuRect Meet(const GpuRect& a, const GpuRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}
GpuRect Join(const GpuRect& a, const GpuRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}
uint64_t Area(const GpuRect& r) {
    return r.right > r.left && r.bottom > r.top ? uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top) : 0;
}

// The pixels each of the layer's triangles can touch, and the layer's box round them all: their vertices'
// boxes with a pixel's rim, for the pixel centres on an edge and a linear filter's reach. A particle picture's
// triangles are scattered: their own boxes cover a fraction of the layer's. Strips, fans and lines give one
// box; points (of any size), positions not in screen pixels and coordinates that are not numbers may touch
// anything: the whole buffer.
GpuRect AddLayerParts(const Image* image, const Matrix4& world, const Pass* pass) {
    const GpuRect all{0, 0, BackBufferWidth, BackBufferHeight};
    constexpr uint32_t PositionMask = 0x00E, TriangleList = 4;
    if ((pass->FVF & PositionMask) != GpuFvfXyzRhw || image->Type < 2 || image->Type > 6) {
        FrameParts.push_back(all);
        return all;
    }
    const float(*m)[4] = world.m;
    auto clip = [](double v, int32_t most) { return int32_t(std::clamp(v, 0.0, double(std::max(most, 0)))); };
    const int32_t per = image->Type == TriangleList ? 3 : image->VertexCount;
    GpuRect box{all.right, all.bottom, 0, 0};
    for (int32_t first = 0; first < image->VertexCount; first += per) {
        double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
        for (int32_t i = first; i < first + per && i < image->VertexCount; ++i) {
            const Vertex& in = image->Vertices[i];
            double x = in.x * m[0][0] + in.y * m[1][0] + in.z * m[2][0] + m[3][0];
            double y = in.x * m[0][1] + in.y * m[1][1] + in.z * m[2][1] + m[3][1];
            if (!std::isfinite(x) || !std::isfinite(y)) {
                FrameParts.push_back(all);
                return all;
            }
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
        GpuRect part{clip(std::floor(left) - 1, all.right), clip(std::floor(top) - 1, all.bottom),
                     clip(std::ceil(right) + 2, all.right), clip(std::ceil(bottom) + 2, all.bottom)};
        if (part.right <= part.left || part.bottom <= part.top) continue;
        FrameParts.push_back(part);
        box = Join(box, part);
    }
    return box;
}

// Each sorted entry weighed as DrawScene would draw it.
void MeasureFrameLayers() {
    FrameLayers.assign(RenderEntries.Count, FrameLayer{0, {0, 0, 0, 0}, 0, 0, false});
    FrameParts.clear();
    ResourceId lastPass = NoId;
    uint64_t lastState = 0;
    for (uint32_t i = 0; i < RenderEntries.Count; ++i) {
        const RenderEntry& entry = RenderEntries.Entries[i];
        FrameLayer& layer = FrameLayers[i];
        if (LeaveOutEntryHook && LeaveOutEntryHook(&entry)) continue;
        const Pass* pass = GetPass(entry.Pass);
        Matrix4 world;
        uint32_t diffuse, specular;
        if (!pass || GetLayerDiffuse(entry.Sprite, entry.Layer, &diffuse) != 0) continue;
        if ((diffuse >> 24) == 0 && PassShowsNothingAtZeroAlpha(pass)) continue;
        if (GetLayerWorldMatrix(entry.Sprite, entry.Layer, &world) != 0 ||
            GetLayerSpecular(entry.Sprite, entry.Layer, &specular) != 0)
            continue;
        const Image* image = entry.Image;
        if (!image || image->VertexCount <= 0 || !image->Vertices) continue;
        if (entry.Pass != lastPass) {
            lastPass = entry.Pass;
            lastState = PassState(pass);
        }
        uint64_t h = MixBytes(lastState, &entry.Sprite, sizeof entry.Sprite);
        h = MixBytes(h, &entry.Layer, sizeof entry.Layer);
        h = MixBytes(h, &image->Type, sizeof image->Type);
        h = MixBytes(h, image->Vertices, size_t(image->VertexCount) * sizeof(Vertex));
        h = MixBytes(h, &world, sizeof world);
        h = MixBytes(h, &diffuse, sizeof diffuse);
        h = MixBytes(h, &specular, sizeof specular);
        const uint32_t first = uint32_t(FrameParts.size());
        GpuRect box = AddLayerParts(image, world, pass);
        layer = FrameLayer{h, box, first, uint32_t(FrameParts.size()) - first, true};
    }
}

// Whether the back buffer still holds the frame DrawFrame kept, cleared with that colour.
bool KeptFrameStands(uint32_t color) {
    const Kept& k = KeptFrame;
    if (!k.Valid || k.Device != Direct3DDevice || k.Color != color) return false;
    uint32_t width = 0, height = 0;
    GpuGetBackBufferSize(Direct3DDevice, &width, &height);
    return GpuCallsOf(Direct3DDevice, GpuCallClear) == k.Clears &&
           GpuCallsOf(Direct3DDevice, GpuCallDrawPrimitive) == k.Draws &&
           GpuCallsOf(Direct3DDevice, GpuCallReset) == k.Resets &&
           GpuCallsOf(Direct3DDevice, GpuCallBeginScene) == k.Scenes && int32_t(width) == k.Width &&
           int32_t(height) == k.Height && k.Width == BackBufferWidth && k.Height == BackBufferHeight &&
           memcmp(&k.Viewport, &ViewportRect, sizeof ViewportRect) == 0 &&
           memcmp(&k.Screen, &ScreenTransform, sizeof ScreenTransform) == 0;
}

void KeepFrame(uint32_t color) {
    Kept& k = KeptFrame;
    k.Device = Direct3DDevice;
    k.Color = color;
    k.Clears = GpuCallsOf(Direct3DDevice, GpuCallClear);
    k.Draws = GpuCallsOf(Direct3DDevice, GpuCallDrawPrimitive);
    k.Resets = GpuCallsOf(Direct3DDevice, GpuCallReset);
    k.Scenes = GpuCallsOf(Direct3DDevice, GpuCallBeginScene);
    k.Width = BackBufferWidth;
    k.Height = BackBufferHeight;
    k.Viewport = ViewportRect;
    k.Screen = ScreenTransform;
    k.Layers.swap(FrameLayers);
    k.Parts.swap(FrameParts);
    k.Valid = true;
}

// The grid of tiles the changed boxes are gathered on.
std::vector<uint8_t> ChangedTiles;

// The changed boxes gathered on tiles of that size: runs of changed tiles along each row, each grown down
// while the row below has the same run.
void GatherOnTiles(int32_t tile, std::vector<GpuRect>* areas) {
    areas->clear();
    const int32_t columns = (BackBufferWidth + tile - 1) / tile, rows = (BackBufferHeight + tile - 1) / tile;
    ChangedTiles.assign(size_t(columns) * size_t(rows), 0);
    for (const GpuRect& r : ChangedBoxes) {
        if (r.right <= r.left || r.bottom <= r.top) continue;
        for (int32_t y = r.top / tile; y <= (r.bottom - 1) / tile && y < rows; ++y)
            for (int32_t x = r.left / tile; x <= (r.right - 1) / tile && x < columns; ++x)
                ChangedTiles[size_t(y) * size_t(columns) + size_t(x)] = 1;
    }
    std::vector<int64_t> open(size_t(columns), -1), next(size_t(columns), -1);
    for (int32_t y = 0; y < rows; ++y) {
        std::fill(next.begin(), next.end(), -1);
        const uint8_t* row = &ChangedTiles[size_t(y) * size_t(columns)];
        const int32_t top = y * tile, bottom = std::min(top + tile, BackBufferHeight);
        for (int32_t x = 0; x < columns;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            int32_t end = x;
            while (end < columns && row[end]) ++end;
            const int32_t left = x * tile, right = std::min(end * tile, BackBufferWidth);
            const int64_t above = open[size_t(x)];
            if (above >= 0 && (*areas)[size_t(above)].right == right) {
                (*areas)[size_t(above)].bottom = bottom;
                next[size_t(x)] = above;
            } else {
                areas->push_back({left, top, right, bottom});
                next[size_t(x)] = int64_t(areas->size()) - 1;
            }
            x = end;
        }
        open.swap(next);
    }
}

// Where this frame's pixels can differ from the kept frame's: the triangles of layers drawn now and not
// alike then, and of those drawn then and not now; and where two layers drawn alike both times overlap and
// their order turned over. Gathered on tiles, then as a few areas; false when the frame is better drawn whole.
bool FindChangedAreas(std::vector<GpuRect>* areas) {
    areas->clear();
    ChangedBoxes.clear();
    if (BackBufferWidth <= 0 || BackBufferHeight <= 0) return false;
    const std::vector<FrameLayer>& before = KeptFrame.Layers;
    auto markParts = [](const FrameLayer& layer, const std::vector<GpuRect>& parts) {
        for (uint32_t p = layer.FirstPart; p < layer.FirstPart + layer.PartCount && p < parts.size(); ++p)
            ChangedBoxes.push_back(parts[p]);
    };
    std::vector<std::pair<uint64_t, uint32_t>> seen;
    for (uint32_t j = 0; j < before.size(); ++j)
        if (before[j].Drawn) seen.push_back({before[j].State, j});
    std::sort(seen.begin(), seen.end());
    std::vector<bool> used(before.size(), false);
    std::vector<int64_t> was(FrameLayers.size(), -1);
    for (uint32_t i = 0; i < FrameLayers.size(); ++i) {
        const FrameLayer& layer = FrameLayers[i];
        if (!layer.Drawn) continue;
        auto at = std::lower_bound(seen.begin(), seen.end(), std::pair<uint64_t, uint32_t>{layer.State, 0});
        while (at != seen.end() && at->first == layer.State && used[at->second]) ++at;
        if (at != seen.end() && at->first == layer.State) {
            used[at->second] = true;
            was[i] = at->second;
        } else {
            markParts(layer, FrameParts);
        }
    }
    for (uint32_t j = 0; j < before.size(); ++j)
        if (before[j].Drawn && !used[j]) markParts(before[j], KeptFrame.Parts);
    // The layers kept in order are a longest rising run of their places the frame before; any pair whose
    // order turned over has one layer outside it.
    std::vector<uint32_t> kept; // entries with a match, in this frame's order
    for (uint32_t i = 0; i < was.size(); ++i)
        if (was[i] >= 0) kept.push_back(i);
    std::vector<int64_t> tails; // the least last place of a rising run of each length, as an index in kept
    std::vector<int64_t> link(kept.size(), -1);
    for (size_t n = 0; n < kept.size(); ++n) {
        auto at = std::lower_bound(tails.begin(), tails.end(), was[kept[n]],
                                   [&](int64_t t, int64_t value) { return was[kept[size_t(t)]] < value; });
        if (at != tails.begin()) link[n] = *(at - 1);
        if (at == tails.end())
            tails.push_back(int64_t(n));
        else
            *at = int64_t(n);
    }
    std::vector<bool> inOrder(kept.size(), false);
    for (int64_t n = tails.empty() ? -1 : tails.back(); n >= 0; n = link[size_t(n)])
        inOrder[size_t(n)] = true;
    uint64_t checks = 0;
    for (size_t n = 0; n < kept.size(); ++n) {
        if (inOrder[n]) continue;
        checks += kept.size();
        if (checks > MostOrderChecks) return false;
        const FrameLayer& a = FrameLayers[kept[n]];
        for (size_t o = 0; o < kept.size(); ++o) {
            const FrameLayer& b = FrameLayers[kept[o]];
            if (o != n && (n < o) != (was[kept[n]] < was[kept[o]]) && Overlap(a.Box, b.Box))
                ChangedBoxes.push_back(Meet(a.Box, b.Box));
        }
    }
    // The finest tiles that give few enough areas to join.
    for (int32_t tile = 16; tile <= 64; tile *= 2) {
        GatherOnTiles(tile, areas);
        if (areas->size() <= MostAreasToJoin) break;
    }
    if (areas->size() > MostAreasToJoin) return false;
    // Past the most, the two areas whose join adds the least are joined, and the areas a join overlaps with it.
    while (areas->size() > MostChangedAreas) {
        size_t bestA = 0, bestB = 1;
        int64_t least = INT64_MAX;
        for (size_t a = 0; a < areas->size(); ++a)
            for (size_t b = a + 1; b < areas->size(); ++b) {
                const GpuRect& ra = (*areas)[a];
                const GpuRect& rb = (*areas)[b];
                int64_t added = int64_t(Area(Join(ra, rb))) - int64_t(Area(ra)) - int64_t(Area(rb));
                if (added < least) least = added, bestA = a, bestB = b;
            }
        (*areas)[bestA] = Join((*areas)[bestA], (*areas)[bestB]);
        areas->erase(areas->begin() + int64_t(bestB));
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t b = 0; b < areas->size(); ++b) {
                size_t a = bestA;
                if (b != a && Overlap((*areas)[a], (*areas)[b])) {
                    (*areas)[a] = Join((*areas)[a], (*areas)[b]);
                    areas->erase(areas->begin() + int64_t(b));
                    if (b < a) bestA = a - 1;
                    joined = true;
                    break;
                }
            }
        }
    }
    uint64_t total = 0;
    for (const GpuRect& r : *areas) total += Area(r);
    return double(total) <= MostChangedShare * double(BackBufferWidth) * double(BackBufferHeight);
}

// Drawing within an area: the scissor is the area, cut to the letterbox for a Pass that scissors itself.
// A change draws what is staged first, and leaves the Pass current, as SetFilter does.
void ScissorTo(const Pass* pass, const GpuRect& area, GpuRect* current) {
    const GpuRect viewport{ViewportRect.Left, ViewportRect.Top, ViewportRect.Right, ViewportRect.Bottom};
    bool own = pass->RenderStates[RenderStateSlots[GpuRsScissorTestEnable]] != 0;
    GpuRect wanted = own ? Meet(area, viewport) : area;
    if (RenderStateCache[RenderStateSlots[GpuRsScissorTestEnable]] == 1 &&
        memcmp(&wanted, current, sizeof wanted) == 0)
        return;
    if (FlushBatch() != 0) FrameDrawFailed = true;
    ResourceId applied = CurrentPass;
    if (SetRenderStateCached(GpuRsScissorTestEnable, 1) != 0 ||
        GpuSetScissorRect(Direct3DDevice, &wanted) != GpuOk)
        FrameDrawFailed = true;
    *current = wanted;
    CurrentPass = applied;
}

// The sorted entries drawn through the pass state cache, all of them, or within the area only those whose
// box meets it. Leaves the current Pass's own filters and scissor.
void DrawEntries(const GpuRect* area) {
    const GpuRect viewport{ViewportRect.Left, ViewportRect.Top, ViewportRect.Right, ViewportRect.Bottom};
    GpuSetScissorRect(Direct3DDevice, &viewport);
    GpuRect scissor = viewport;
    const uint32_t count = RenderEntries.Count;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderEntry& entry = RenderEntries.Entries[i];
        if (area && (i >= FrameLayers.size() || !FrameLayers[i].Drawn || !Overlap(FrameLayers[i].Box, *area)))
            continue;
        if (LeaveOutEntryHook && LeaveOutEntryHook(&entry)) continue;
        Matrix4 world;
        uint32_t diffuse, specular;
        if (GetLayerDiffuse(entry.Sprite, entry.Layer, &diffuse) != 0) continue;
        // A layer faded out to nothing (a button's other looks, a dim or a glow at rest) would leave every
        // pixel as it was: it is not sent, nor its Pass made current for it.
        if ((diffuse >> 24) == 0 && PassShowsNothingAtZeroAlpha(GetPass(entry.Pass))) continue;
        if (ApplyPass(entry.Pass) != 0) {
            // A Pass that is not there is left out of every frame alike; a failure of the device is not.
            FrameDrawFailed |= GetPass(entry.Pass) != nullptr;
            continue;
        }
        if (GetLayerWorldMatrix(entry.Sprite, entry.Layer, &world) != 0 ||
            GetLayerSpecular(entry.Sprite, entry.Layer, &specular) != 0)
            continue;
        ChooseFilter(entry, world);
        if (area) ScissorTo(GetPass(entry.Pass), *area, &scissor);
        if (PushImage(entry.Image, &world, diffuse, specular) != 0) FrameDrawFailed = true;
    }
    if (FlushBatch() != 0) FrameDrawFailed = true;
    if (CurrentPass != NoId) {
        const Pass* pass = GetPass(CurrentPass);
        SetFilter(pass, false);
        if (area && pass) {
            ResourceId current = CurrentPass;
            SetRenderStateCached(GpuRsScissorTestEnable,
                                 pass->RenderStates[RenderStateSlots[GpuRsScissorTestEnable]]);
            CurrentPass = current;
        }
    }
    if (area) GpuSetScissorRect(Direct3DDevice, &viewport);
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
    // Whatever this draws, the back buffer no longer holds the frame DrawFrame kept.
    KeptFrame.Valid = false;
    if (GpuTestCooperativeLevel(Direct3DDevice) != GpuOk) return 0;
    if (BuildRenderList() != 0) return -1;
    if (RenderEntries.Count == 0) return 0;
    SortRenderList();
    if (GpuBeginScene(Direct3DDevice) != GpuOk) return -1;
    GpuSetStreamSource(Direct3DDevice, 0, RenderBatch.VertexBuffer, 0, BatchStride);
    DrawEntries(nullptr);
    return GpuEndScene(Direct3DDevice) == GpuOk ? 0 : -1;
}

int DrawFrame(ResourceId view, uint32_t color) {
    if (!FindRenderDevice(view) || !Direct3DDevice) return -1;
    const bool kept = KeptFrameStands(color);
    KeptFrame.Valid = false;
    ChangedBoxes.clear();
    FrameDrawFailed = false;
    if (GpuTestCooperativeLevel(Direct3DDevice) != GpuOk || BuildRenderList() != 0) {
        ClearTarget(GpuClearTarget, color, 0.0f, 0);
        return GpuTestCooperativeLevel(Direct3DDevice) == GpuOk ? -1 : 0;
    }
    SortRenderList();
    MeasureFrameLayers();
    std::vector<GpuRect>& changed = ChangedAreas;
    bool whole = !kept || DrawFramesWhole || !FindChangedAreas(&changed);
    int result = 0;
    if (whole) {
        ClearTarget(GpuClearTarget, color, 0.0f, 0);
        RedrawnPixels = uint64_t(BackBufferWidth) * uint64_t(BackBufferHeight);
    } else {
        RedrawnPixels = 0;
        for (const GpuRect& r : changed) RedrawnPixels += Area(r);
    }
    if (whole ? RenderEntries.Count != 0 : !changed.empty()) {
        if (GpuBeginScene(Direct3DDevice) != GpuOk) return -1;
        GpuSetStreamSource(Direct3DDevice, 0, RenderBatch.VertexBuffer, 0, BatchStride);
        if (whole) {
            DrawEntries(nullptr);
        } else {
            for (const GpuRect& r : changed) {
                SetRenderStateCached(GpuRsScissorTestEnable, 0);
                if (GpuClear(Direct3DDevice, 1, &r, GpuClearTarget, color, 0.0f, 0) != GpuOk)
                    FrameDrawFailed = true;
                DrawEntries(&r);
            }
        }
        result = GpuEndScene(Direct3DDevice) == GpuOk ? 0 : -1;
    }
    if (result == 0 && !FrameDrawFailed) KeepFrame(color);
    return result;
}

int PresentFrame(ResourceId) {
    if (!Direct3DDevice) return -1;
    return GpuPresent(Direct3DDevice, nullptr, nullptr, nullptr, nullptr) == GpuOk ? 0 : -1;
}
