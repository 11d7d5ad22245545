// Heap blocks handed out through slot pointers, zero-filled and counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Blocks obtained by MemAlloc and not yet freed: a leak count, read only by tests. Both threads allocate.
extern std::atomic<uint32_t> LiveBlockCount;

// A null slot gets a new zero-filled block (and the count rises); a slot that holds a block has it resized,
// its contents kept and any added bytes zeroed. Returns the block, or null with the slot left as it was.
void* MemAlloc(void** slot, size_t bytes);
// Frees the slot's block and clears the slot; a null slot is left alone. 0.
int MemFree(void** slot);

// Typed forms for record fields: MemAlloc(&record->Name, length).
template <class T> T* MemAlloc(T** slot, size_t bytes) {
    return static_cast<T*>(MemAlloc(reinterpret_cast<void**>(slot), bytes));
}
template <class T> int MemFree(T** slot) {
    return MemFree(reinterpret_cast<void**>(slot));
}
