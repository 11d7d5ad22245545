// The one registry of every resource kind: a table from ResourceId to an owned heap record, sorted by key.
//
// A kind describes itself to the template:
//
//   struct MaterialKind {
//       using Record = Material;                     // begins with char* Name; ResourceId Id; uint32_t Flags
//       static constexpr uint32_t Limit = 100000;    // most entries the table holds
//       static constexpr uint32_t FindThreshold = 3; // bisection stops when hi - lo is at most this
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
#include "engine/core/resource_type.h"
#include "engine/core/sorted_table.h"

#include <cstring>

template <class Record> struct RegistryEntry {
    ResourceId Key;
    Record* Rec;
};

// The entries are a sorted table of {key, record}; Count, Entries and LastHit are the table's.
template <class Kind>
struct Registry : SortedTable<RegistryEntry<typename Kind::Record>,
                              &RegistryEntry<typename Kind::Record>::Key, Kind::FindThreshold> {
    using Record = typename Kind::Record;
    using Entry = RegistryEntry<Record>;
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
    TableForgetHit(registry);
    registry->Ready = 1;
    return 0;
}

// Straight insertion sort, ascending by unsigned key; equal keys keep their order.
template <class Kind> int RegistrySort(Registry<Kind>* registry) {
    TableSort(registry);
    return 0;
}

template <class Kind> typename Registry<Kind>::Entry* RegistryFind(Registry<Kind>* registry, ResourceId id) {
    if (!registry->Ready || id == NoId) return nullptr;
    return TableFind(registry, id);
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
    auto* entry = TableReserve(registry);
    if (!entry) return -1;
    *entry = typename Registry<Kind>::Entry{key, record};
    TableCommit(registry);
    return 0;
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
    if (TableHas(registry, id)) return NoId;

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
    TableRemove(registry, entry);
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
