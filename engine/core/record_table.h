// Tables that keep their records inside one array sorted by a 32-bit key (the render devices, the tracked
// windows): the find with its last hit and the stable sort that both use.
#pragma once

#include <cstdint>

// The record with the key: the last hit first, then bisection while hi - lo is more than the threshold
// (the bounds move to mid itself), then a linear scan. A found record becomes the last hit. Null when absent.
template <class Record, class Key>
Record* FindSortedRecord(Record* records, uint32_t count, Key Record::*key, Key value, uint32_t threshold,
                         Record** lastHit) {
    if (count == 0 || !records) return nullptr;
    if (*lastHit && (*lastHit)->*key == value) return *lastHit;
    uint32_t lo = 0, hi = count - 1;
    while (hi - lo > threshold) {
        uint32_t mid = lo + (hi - lo) / 2;
        Key at = records[mid].*key;
        if (at == value) return *lastHit = &records[mid];
        if (value < at)
            hi = mid;
        else
            lo = mid;
    }
    for (uint32_t i = lo; i <= hi; ++i)
        if (records[i].*key == value) return *lastHit = &records[i];
    return nullptr;
}

// Straight insertion sort, ascending by the unsigned key; equal keys keep their order.
template <class Record, class Key> void SortRecords(Record* records, uint32_t count, Key Record::*key) {
    for (uint32_t i = 1; i < count; ++i) {
        Record record = records[i];
        uint32_t j = i;
        while (j > 0 && records[j - 1].*key > record.*key) {
            records[j] = records[j - 1];
            --j;
        }
        records[j] = record;
    }
}
