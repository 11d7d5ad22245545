// The render list's sort: unsigned descending order, the order it gives equal values, long lists, and a
// list made to split one entry at a time, on a small stack.
#include "engine/scene/render_list.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <pthread.h>
#include <vector>

namespace {

// Entries tagged by their starting position in Layer, so the order of equal values can be seen.
std::vector<RenderEntry> Entries(const std::vector<uint32_t>& sorts) {
    std::vector<RenderEntry> list;
    for (size_t i = 0; i < sorts.size(); ++i)
        list.push_back(RenderEntry{nullptr, uint32_t(i), nullptr, 0, sorts[i]});
    return list;
}

std::vector<uint32_t> Sorted(std::vector<RenderEntry> list) {
    RenderList saved = RenderEntries;
    RenderEntries = {uint32_t(list.size()), uint32_t(list.size()), list.data()};
    SortRenderList();
    RenderEntries = saved;
    std::vector<uint32_t> order;
    for (const RenderEntry& e : list) order.push_back(e.Layer);
    return order;
}

TEST(RenderListSort, OrderTable) {
    struct Case {
        std::vector<uint32_t> sorts;
        std::vector<uint32_t> order; // starting positions, painted first to last
    } cases[] = {
        {{5}, {0}},
        {{5, 0xFFFFFFFE}, {1, 0}},
        {{0x7FFFFFFF, 0x80000000}, {1, 0}}, // "negative" Sorts lie behind
        {{0xFFFFFFFE, 5, 0x7FFFFFFF}, {0, 2, 1}},
        {{3, 3}, {1, 0}},       // two equal values swap
        {{3, 3, 3}, {2, 1, 0}}, // three come out reversed
        {{3, 3, 3, 3}, {3, 2, 1, 0}},
        {{1, 3, 3, 2}, {2, 1, 3, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sorted(Entries(c.sorts)), c.order) << ::testing::PrintToString(c.sorts);
}

// Lists long enough to be partitioned again come out non-increasing and with every entry once.
TEST(RenderListSort, LongListsWithDuplicates) {
    for (size_t n : {40, 200, 5001}) {
        std::vector<uint32_t> sorts;
        uint32_t x = 12345;
        for (size_t i = 0; i < n; ++i) {
            x = x * 1103515245u + 12345u;
            sorts.push_back((x >> 16) % 7 == 0 ? 0xFFFFFFF0u : (x >> 16) % 13);
        }
        std::vector<RenderEntry> list = Entries(sorts);
        std::vector<uint32_t> order = Sorted(list);
        for (size_t i = 1; i < n; ++i) EXPECT_GE(sorts[order[i - 1]], sorts[order[i]]) << n << " at " << i;
        std::sort(order.begin(), order.end());
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(order[i], i);
    }
}

// The same partition with both sides sorted by calls of their own: the order of equal values to keep.
void SortBothSidesByCalls(RenderEntry* entries, int64_t first, int64_t last) {
    const uint32_t pivot = entries[first + (last - first) / 2].Sort;
    int64_t i = first, j = last;
    do {
        while (entries[i].Sort > pivot) ++i;
        while (entries[j].Sort < pivot) --j;
        if (i <= j) std::swap(entries[i++], entries[j--]);
    } while (i <= j);
    auto side = [entries](int64_t from, int64_t to) {
        if (to - from > 32)
            SortBothSidesByCalls(entries, from, to);
        else
            InsertionSortRenderEntries(entries, from, to);
    };
    if (j > first) side(first, j);
    if (i < last) side(i, last);
}

std::vector<uint32_t> SortedBothSidesByCalls(std::vector<RenderEntry> list) {
    SortBothSidesByCalls(list.data(), 0, int64_t(list.size()) - 1);
    std::vector<uint32_t> order;
    for (const RenderEntry& e : list) order.push_back(e.Layer);
    return order;
}

// Sorts whose every partition splits off one entry at the end of the range: each pivot (the middle entry) is
// the least value left, so a sort that called itself for each side would nest once per entry.
std::vector<uint32_t> OneAtATimeSorts(int64_t n) {
    std::vector<int64_t> start(static_cast<size_t>(n)); // the starting position of the entry now at each position
    for (int64_t k = 0; k < n; ++k) start[size_t(k)] = k;
    std::vector<uint32_t> sorts(static_cast<size_t>(n));
    uint32_t next = 1;
    int64_t last = n - 1;
    do {
        int64_t middle = last / 2;
        sorts[size_t(start[size_t(middle)])] = next++;
        std::swap(start[size_t(middle)], start[size_t(last)]);
        --last;
    } while (last > 32);
    for (int64_t k = 0; k <= last; ++k) sorts[size_t(start[size_t(k)])] = next++;
    return sorts;
}

// Equal values keep the order two calls per partition give them, in lists long enough to partition often.
TEST(RenderListSort, EqualValuesInLongListsKeepTheirOrder) {
    for (size_t n : {34, 100, 1000, 5001}) {
        for (uint32_t spread : {1u, 2u, 3u, 17u}) {
            std::vector<uint32_t> sorts;
            uint32_t x = 777 + spread;
            for (size_t i = 0; i < n; ++i) {
                x = x * 1103515245u + 12345u;
                sorts.push_back((x >> 16) % spread);
            }
            EXPECT_EQ(Sorted(Entries(sorts)), SortedBothSidesByCalls(Entries(sorts))) << n << " " << spread;
        }
    }
    std::vector<uint32_t> worst = OneAtATimeSorts(2000);
    EXPECT_EQ(Sorted(Entries(worst)), SortedBothSidesByCalls(Entries(worst)));
}

// A list that splits one entry at a time sorts on a thread with a small stack: the calls do not nest once
// per entry.
TEST(RenderListSort, AListThatSplitsOneAtATimeSortsOnASmallStack) {
    struct Job {
        std::vector<uint32_t> sorts, order;
    } job{OneAtATimeSorts(12000), {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    auto run = [](void* data) -> void* {
        auto* j = static_cast<Job*>(data);
        j->order = Sorted(Entries(j->sorts));
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(job.order.size(), job.sorts.size());
    for (size_t i = 0; i < job.order.size(); ++i)
        ASSERT_EQ(job.sorts[job.order[i]], job.sorts.size() - i) << i;
}

} // namespace
