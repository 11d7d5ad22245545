// The render list: one entry per drawable layer of the frame, sorted back to front by the layers' Sort, and
// the frame drawing that sends it through the pass state cache into the image batch renderer.
#pragma once

#include "engine/core/base.h"
#include "engine/scene/sprite.h"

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

// Orders the entries by Sort, descending unsigned (the larger is painted first, further back), with a
// quick sort whose short ranges go to an insertion sort. The order of equal values is the one these two
// routines give (two equal entries swap, three come out reversed): content can see it. 0.
int SortRenderList();
// Both inclusive; first <= last. Ranges of more than 33 entries are partitioned again, shorter ones go to
// the insertion sort.
void QuickSortRenderEntries(RenderEntry* entries, int64_t first, int64_t last);
// Never moves an entry past an equal one.
void InsertionSortRenderEntries(RenderEntry* entries, int64_t first, int64_t last);
