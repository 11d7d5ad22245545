// The render list's sort: unsigned descending order, the order it gives equal values, long lists.
#include "engine/scene/render_list.h"

#include <algorithm>
#include <gtest/gtest.h>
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

} // namespace
