// The render list: building it from the sprite registry, sorting it back to front, and drawing the frame.
#include "engine/scene/render_list.h"

#include "engine/core/memory.h"

#include <utility>

RenderList RenderEntries = {};

namespace {

// A range of more than this many entries after its first is partitioned again.
constexpr int64_t InsertionSortSpan = 32;

void SortRange(RenderEntry* entries, int64_t first, int64_t last) {
    if (last - first > InsertionSortSpan)
        QuickSortRenderEntries(entries, first, last);
    else
        InsertionSortRenderEntries(entries, first, last);
}

} // namespace

void QuickSortRenderEntries(RenderEntry* entries, int64_t first, int64_t last) {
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
    if (j > first) SortRange(entries, first, j);
    if (i < last) SortRange(entries, i, last);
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
