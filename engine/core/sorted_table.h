// A table of rows in one heap array kept sorted by a key, with the last hit of its finds: the registry's
// entries and the tables whose records lie inside the array (render devices, tracked windows).
//
// The last hit is the table's own business: every operation that moves, frees or reorders rows drops it, so
// a find never answers with a row that was removed or has moved. Callers never touch it.
#pragma once

#include "engine/core/memory.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// Row: a trivially copyable record; KeyField: the pointer to its key member (compared with < and ==, so an
// unsigned key sorts unsigned); Threshold: bisection stops when hi - lo is at most this.
template <class Row, auto KeyField, uint32_t Threshold> struct SortedTable {
    using RowType = Row;
    using Key = std::remove_cvref_t<decltype(std::declval<Row&>().*KeyField)>;
    static constexpr auto KeyMember = KeyField;
    static constexpr uint32_t FindThreshold = Threshold;
    static_assert(std::is_trivially_copyable_v<Row>);

    uint32_t Count = 0;
    Row* Entries = nullptr; // Count rows in ascending key order; null when empty
    // Written by finds on both threads; a stale value only costs the other thread a search, since it is used
    // only when its key matches, and it never points at a row that is gone.
    std::atomic<Row*> LastHit{nullptr};
};

template <class Table> void TableForgetHit(Table* table) {
    table->LastHit.store(nullptr, std::memory_order_relaxed);
}

// The row with the key: the last hit first, then bisection while hi - lo is more than the threshold (the
// bounds move to mid itself, not past it), then a scan of lo to hi. A found row becomes the last hit. Null
// when absent.
template <class Table> typename Table::RowType* TableFind(Table* table, typename Table::Key key) {
    if (table->Count == 0) return nullptr;
    auto* hit = table->LastHit.load(std::memory_order_relaxed);
    if (hit && hit->*Table::KeyMember == key) return hit;
    auto* rows = table->Entries;
    uint32_t lo = 0, hi = table->Count - 1;
    while (hi - lo > Table::FindThreshold) {
        uint32_t mid = lo + (hi - lo) / 2;
        auto at = rows[mid].*Table::KeyMember;
        if (at == key) {
            table->LastHit.store(&rows[mid], std::memory_order_relaxed);
            return &rows[mid];
        }
        if (key < at)
            hi = mid;
        else
            lo = mid;
    }
    for (uint32_t i = lo; i <= hi; ++i)
        if (rows[i].*Table::KeyMember == key) {
            table->LastHit.store(&rows[i], std::memory_order_relaxed);
            return &rows[i];
        }
    return nullptr;
}

// Whether a row has the key, by bisection over the whole (sorted) table; the last hit is neither used nor
// set. The duplicate test of a creation: the same answer as a scan of every row, in log time.
template <class Table> bool TableHas(const Table* table, typename Table::Key key) {
    uint32_t lo = 0, hi = table->Count; // the first row whose key is not below key lies in [lo, hi]
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (table->Entries[mid].*Table::KeyMember < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < table->Count && table->Entries[lo].*Table::KeyMember == key;
}

// Straight insertion sort, ascending by key; equal keys keep their order. A table that is sorted but for its
// last row (the one a creation appended) moves only that row.
template <class Table> void TableSort(Table* table) {
    auto* rows = table->Entries;
    for (uint32_t i = 1; i < table->Count; ++i) {
        if (!(rows[i].*Table::KeyMember < rows[i - 1].*Table::KeyMember)) continue;
        auto row = rows[i];
        uint32_t j = i;
        while (j > 0 && row.*Table::KeyMember < rows[j - 1].*Table::KeyMember) --j;
        memmove(&rows[j + 1], &rows[j], (i - j) * sizeof row);
        rows[j] = row;
    }
    TableForgetHit(table);
}

// Room for one more row at index Count, zero-filled and not yet counted; the array may move. Null when no
// memory is left (the table is as it was).
template <class Table> typename Table::RowType* TableReserve(Table* table) {
    using Row = typename Table::RowType;
    TableForgetHit(table);
    if (!MemAlloc(&table->Entries, (size_t(table->Count) + 1) * sizeof(Row))) return nullptr;
    Row* row = &table->Entries[table->Count];
    memset(static_cast<void*>(row), 0, sizeof(Row));
    return row;
}

// Counts the row that TableReserve made room for and puts it into place in the sorted rows: after every row
// whose key is not greater, as the insertion sort would, found by bisection.
template <class Table> void TableCommit(Table* table) {
    auto* rows = table->Entries;
    auto row = rows[table->Count];
    uint32_t lo = 0, hi = table->Count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (row.*Table::KeyMember < rows[mid].*Table::KeyMember)
            hi = mid;
        else
            lo = mid + 1;
    }
    memmove(static_cast<void*>(&rows[lo + 1]), &rows[lo], (table->Count - lo) * sizeof row);
    rows[lo] = row;
    table->Count += 1;
    TableForgetHit(table);
}

// Takes a row out, keeping the order of the others; the array is freed with its last row, and the place
// freed at the end is zeroed.
template <class Table> void TableRemove(Table* table, typename Table::RowType* row) {
    using Row = typename Table::RowType;
    TableForgetHit(table);
    size_t index = size_t(row - table->Entries);
    table->Count -= 1;
    if (table->Count == 0) {
        MemFree(&table->Entries);
        return;
    }
    memmove(static_cast<void*>(row), row + 1, (table->Count - index) * sizeof(Row));
    memset(static_cast<void*>(&table->Entries[table->Count]), 0, sizeof(Row));
}
