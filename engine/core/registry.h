// The one registry of every resource kind: a table from ResourceId to an owned heap record, sorted by key.
//
// A kind describes itself to the template:
//
//   struct MaterialKind {
//       using Record = Material;                      // begins with char* Name; ResourceId Id; uint32_t
//       Flags static constexpr uint32_t Limit = 100000;     // most entries the table holds static constexpr
//       uint32_t FindThreshold = 3;  // bisection stops when hi - lo is at most this
//       // Optional. The record holds the template's words as they stand; replace each owned array pointer
//       // with a copy of its own (CopyBlock). On failure, leave every array not copied yet as null, so
//       // FreeOwned frees exactly what was copied.
//       static int CopyOwned(Record* record, const Record* source);
//       // Optional. Frees every owned block but the Name, which the registry frees itself.
//       static int FreeOwned(Record* record);
//   };
//
// Pointer results are null on failure; id results are NoId; counts and statuses are -1.
#pragma once

#include "engine/core/base.h"
#include "engine/core/memory.h"

#include <atomic>
#include <cstring>

template <class Record> struct RegistryEntry {
    ResourceId Key;
    Record* Rec;
};

template <class Kind> struct Registry {
    using Record = typename Kind::Record;
    using Entry = RegistryEntry<Record>;
    uint32_t Count = 0;
    Entry* Entries = nullptr;
    // Written by every find on both threads; a stale value only costs the other thread a search.
    std::atomic<Entry*> LastHit{nullptr};
    int32_t Ready = 0;
};

// Copies count bytes of an owned array into a new block of the slot's own (null for an empty array). 0 or -1.
template <class T> int CopyBlock(T** slot, const T* source, size_t bytes) {
    *slot = nullptr;
    if (!source || bytes == 0) return 0;
    if (!MemAlloc(slot, bytes)) return -1;
    memcpy(*slot, source, bytes);
    return 0;
}

template <class Kind> int RegistryEnable(Registry<Kind>* registry) {
    registry->LastHit.store(nullptr, std::memory_order_relaxed);
    registry->Ready = 1;
    return 0;
}

// Straight insertion sort, ascending by unsigned key; equal keys keep their order.
template <class Kind> int RegistrySort(Registry<Kind>* registry) {
    auto* entries = registry->Entries;
    for (uint32_t i = 1; i < registry->Count; ++i) {
        auto entry = entries[i];
        uint32_t j = i;
        while (j > 0 && entries[j - 1].Key > entry.Key) {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = entry;
    }
    registry->LastHit.store(nullptr, std::memory_order_relaxed);
    return 0;
}

template <class Kind> typename Registry<Kind>::Entry* RegistryFind(Registry<Kind>* registry, ResourceId id) {
    if (!registry->Ready || registry->Count == 0 || id == NoId) return nullptr;
    auto* hit = registry->LastHit.load(std::memory_order_relaxed);
    if (hit && hit->Key == id) return hit;
    auto* entries = registry->Entries;
    uint32_t lo = 0, hi = registry->Count - 1;
    while (hi - lo > Kind::FindThreshold) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (entries[mid].Key == id) {
            registry->LastHit.store(&entries[mid], std::memory_order_relaxed);
            return &entries[mid];
        }
        if (id < entries[mid].Key)
            hi = mid;
        else
            lo = mid;
    }
    for (uint32_t i = lo; i <= hi; ++i)
        if (entries[i].Key == id) {
            registry->LastHit.store(&entries[i], std::memory_order_relaxed);
            return &entries[i];
        }
    return nullptr;
}

template <class Kind> typename Kind::Record* RegistryGet(Registry<Kind>* registry, ResourceId id) {
    auto* entry = RegistryFind(registry, id);
    return entry ? entry->Rec : nullptr;
}

// Appends an entry for a record the caller allocated and hands over, then sorts. The limit is checked; no
// duplicate check is made. 0, or -1 (the record stays the caller's).
template <class Kind>
int RegistryInsert(Registry<Kind>* registry, ResourceId key, typename Kind::Record* record) {
    if (registry->Count >= Kind::Limit) return -1;
    using Entry = typename Registry<Kind>::Entry;
    if (!MemAlloc(&registry->Entries, (size_t(registry->Count) + 1) * sizeof(Entry))) return -1;
    registry->Entries[registry->Count] = Entry{key, record};
    registry->Count += 1;
    return RegistrySort(registry);
}

// Creates a record from a filled template: its Name is hashed into the id and copied, its Flags and every
// other word copied, and its owned arrays deep-copied. The new id, or NoId.
template <class Kind>
ResourceId RegistryCreate(Registry<Kind>* registry, const typename Kind::Record* source) {
    using Record = typename Kind::Record;
    if (registry->Count >= Kind::Limit) return NoId;
    if (!source || !source->Name || !source->Name[0]) return NoId;
    ResourceId id = HashName(source->Name);
    if (id == NoId) return NoId;
    for (uint32_t i = 0; i < registry->Count; ++i)
        if (registry->Entries[i].Key == id) return NoId;

    Record* record = nullptr;
    if (!MemAlloc(&record, sizeof(Record))) return NoId;
    *record = *source;
    record->Name = nullptr;
    size_t nameBytes = strlen(source->Name) + 1;
    if (!MemAlloc(&record->Name, nameBytes)) {
        MemFree(&record);
        return NoId;
    }
    memcpy(record->Name, source->Name, nameBytes);
    record->Id = id;
    record->Flags = source->Flags;
    if constexpr (requires { Kind::CopyOwned(record, source); }) {
        if (Kind::CopyOwned(record, source) != 0) {
            if constexpr (requires { Kind::FreeOwned(record); }) Kind::FreeOwned(record);
            MemFree(&record->Name);
            MemFree(&record);
            return NoId;
        }
    }
    if (RegistryInsert(registry, id, record) != 0) {
        if constexpr (requires { Kind::FreeOwned(record); }) Kind::FreeOwned(record);
        MemFree(&record->Name);
        MemFree(&record);
        return NoId;
    }
    return id;
}

// Frees the record with everything it owns and removes its entry; the number of entries left, or -1.
template <class Kind> int64_t RegistryDestroy(Registry<Kind>* registry, ResourceId id) {
    auto* entry = RegistryFind(registry, id);
    if (!entry) return -1;
    auto* record = entry->Rec;
    if constexpr (requires { Kind::FreeOwned(record); }) {
        if (Kind::FreeOwned(record) != 0) return -1;
    }
    if constexpr (requires { record->Name; }) MemFree(&record->Name);
    MemFree(&record);
    uint32_t index = uint32_t(entry - registry->Entries);
    registry->Count -= 1;
    if (registry->Count == 0) {
        MemFree(&registry->Entries);
    } else {
        memmove(&registry->Entries[index], &registry->Entries[index + 1],
                (registry->Count - index) * sizeof(*entry));
    }
    registry->LastHit.store(nullptr, std::memory_order_relaxed);
    return registry->Count;
}

// Destroys every entry, first to last, then clears the ready flag. 0, or -1 when a destroy fails (the
// registry then stays ready).
template <class Kind> int RegistryDestroyAll(Registry<Kind>* registry) {
    while (registry->Count != 0)
        if (RegistryDestroy(registry, registry->Entries[0].Key) < 0) return -1;
    registry->Ready = 0;
    return 0;
}
