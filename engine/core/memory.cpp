// Heap blocks with a size header, so a resize can zero the bytes it adds.
#include "engine/core/memory.h"

#include <cstdlib>
#include <cstring>

std::atomic<uint32_t> LiveBlockCount{0};

namespace {
// The header keeps the block's size; its 16 bytes keep the block as aligned as malloc's own.
struct alignas(16) BlockHeader {
    size_t Size;
};

BlockHeader* HeaderOf(void* block) {
    return static_cast<BlockHeader*>(block) - 1;
}
} // namespace

void* MemAlloc(void** slot, size_t bytes) {
    if (!slot || bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    if (!*slot) {
        auto* header = static_cast<BlockHeader*>(calloc(1, sizeof(BlockHeader) + bytes));
        if (!header) return nullptr;
        header->Size = bytes;
        *slot = header + 1;
        LiveBlockCount.fetch_add(1, std::memory_order_relaxed);
        return *slot;
    }
    BlockHeader* old = HeaderOf(*slot);
    size_t oldSize = old->Size;
    auto* header = static_cast<BlockHeader*>(realloc(old, sizeof(BlockHeader) + bytes));
    if (!header) return nullptr;
    if (bytes > oldSize) memset(reinterpret_cast<uint8_t*>(header + 1) + oldSize, 0, bytes - oldSize);
    header->Size = bytes;
    *slot = header + 1;
    return *slot;
}

int MemFree(void** slot) {
    if (!slot || !*slot) return 0;
    free(HeaderOf(*slot));
    *slot = nullptr;
    LiveBlockCount.fetch_sub(1, std::memory_order_relaxed);
    return 0;
}
