// The render list: one entry per drawable layer of the frame, sorted back to front by the layers' Sort, and
// the frame drawing that sends it through the pass state cache into the image batch renderer.
#pragma once

#include "engine/core/base.h"
#include "engine/scene/sprite.h"
#include "platform/gpu.h"

#include <cstdint>

struct Image;

// One drawable layer of one frame; never saved.
struct RenderEntry {
    struct Sprite* Sprite;
    uint32_t Layer;      // index within the sprite
    struct Image* Image; // the layer's current Image
    ResourceId Pass;     // Pass0 of the Image's Material
    uint32_t Sort;       // the layer's current Sort
};

// Rebuilt every frame; its block is kept between frames. It starts with room for 5000 entries and grows past
// that, so no drawable layer is ever left out.
struct RenderList {
    uint32_t Count;
    uint32_t Capacity;
    RenderEntry* Entries; // MemAlloc block of Capacity entries
};

extern RenderList RenderEntries;
constexpr uint32_t RenderListReserve = 5000;

// Benchmarks set it to leave layers out of a frame and so weigh what drawing them costs: an entry it gives 1
// for is not drawn. Null in the game.
extern int (*LeaveOutEntryHook)(const RenderEntry* entry);

// Walks the Sprite registry in id order and lists every layer of a sprite that is not hidden (a sprite with
// a missing ancestor is listed, and skipped when drawn) whose current Sort is not 0xFFFFFFFF and whose
// current Image, that Image's Material and the Material's Pass0 exist. 0, or -1 when no memory is left.
int BuildRenderList();
// Orders the entries by Sort, descending unsigned (the larger is painted first, further back), with a
// quick sort whose short ranges go to an insertion sort. The order of equal values is the one these two
// routines give (two equal entries swap, three come out reversed): content can see it. 0.
int SortRenderList();
// Turns the scissor off through the state cache, so the letterbox bars are cleared too, then clears the
// whole target. 0; -1 without a device.
int ClearTarget(uint32_t flags, uint32_t color, float z, uint32_t stencil);
// Draws the sorted render list of the frame through the pass state cache into the batch renderer, between
// BeginScene and EndScene. 0 also when the device is lost (nothing drawn) or nothing is drawable (no scene);
// -1 for a view that does not exist, a list that cannot be built, or a scene that cannot begin or end. An
// entry whose pass, matrix or colours cannot be made is skipped and the next one still draws.
int DrawScene(ResourceId view);
// The frame of the main loop: the back buffer cleared to the colour and the sorted render list drawn, as
// ClearTarget then DrawScene give it, but when the back buffer still holds the last frame this drew (nothing
// has drawn, cleared or reset it since, nor moved the screen), only where the two frames can differ is
// cleared and drawn again, layer by layer from the bottom under a scissor, so every pixel comes out the same.
// A layer differs when anything that decides its pixels does: its image and vertices, matrix, colours, its
// Pass's states and textures, or its place in the order among the layers it overlaps. Results as DrawScene's.
int DrawFrame(ResourceId view, uint32_t color);
// 1 draws every frame whole: tests compare a frame drawn in part with it. 0 in the game.
extern int32_t DrawFramesWhole;
// The pixels the last DrawFrame cleared and drew again (the whole back buffer, or the changed areas).
extern uint64_t RedrawnPixels;
// The boxes where the last DrawFrame found the frame changed (triangles of layers drawn now and not alike
// then, or then and not now, and overlaps whose order turned over), before they are gathered into areas; empty
// when it did not look (the back buffer did not hold its last frame, or every frame is drawn whole).
extern std::vector<GpuRect> ChangedBoxes;
// Presents the back buffer. 0, or -1 when the present fails.
int PresentFrame(ResourceId view);

// Both inclusive; first <= last. Ranges of more than 33 entries are partitioned again, shorter ones go to
// the insertion sort. Its calls nest no deeper than log2 of the length, whatever the Sorts.
void QuickSortRenderEntries(RenderEntry* entries, int64_t first, int64_t last);
// Never moves an entry past an equal one.
void InsertionSortRenderEntries(RenderEntry* entries, int64_t first, int64_t last);
