// The sorted table: the duplicate test by bisection agrees with a scan, and a find never answers with a row
// that was removed or has moved, whatever the last hit was.
#include "engine/core/sorted_table.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Row {
    uint32_t Key;
    uint32_t Value;
};
using Table = SortedTable<Row, &Row::Key, 7>;

void Add(Table* table, uint32_t key) {
    Row* row = TableReserve(table);
    ASSERT_NE(row, nullptr);
    *row = Row{key, key ^ 0x5A5A5A5Au};
    TableCommit(table);
}

void Empty(Table* table) {
    while (table->Count) TableRemove(table, &table->Entries[0]);
}

TEST(SortedTable, TheDuplicateTestAgreesWithAScan) {
    Table table;
    std::vector<uint32_t> keys;
    uint32_t state = 7;
    for (int i = 0; i < 300; ++i) {
        state = state * 1664525u + 1013904223u;
        keys.push_back(i % 3 ? state : state | 0x80000000u); // keys on both sides of the sign bit
    }
    keys.push_back(0);
    keys.push_back(0xFFFFFFFFu);
    for (uint32_t key : keys) Add(&table, key);
    for (uint32_t i = 1; i < table.Count; ++i) ASSERT_LE(table.Entries[i - 1].Key, table.Entries[i].Key);
    for (uint32_t probe :
         {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, keys[17], keys[150] + 1}) {
        bool scanned = std::find(keys.begin(), keys.end(), probe) != keys.end();
        EXPECT_EQ(TableHas(&table, probe), scanned) << std::hex << probe;
    }
    for (uint32_t key : keys) EXPECT_TRUE(TableHas(&table, key));
    Empty(&table);
    EXPECT_FALSE(TableHas(&table, 0));
    EXPECT_EQ(table.Entries, nullptr);
}

// Each case removes one row of a table of keys 10, 20, ... while the last hit is on some row, then finds
// every key: the removed one is gone, and every other is found inside the table with its own value.
TEST(SortedTable, ARemovedOrMovedRowIsNeverFoundThroughTheLastHit) {
    struct Case {
        uint32_t rows, hit, removed; // indices
    } cases[] = {
        {3, 2, 2},    // the last row, while it was the last hit
        {3, 1, 1},    // a middle row, while it was the last hit
        {4, 3, 0},    // the first row, so the hit row moves down one place
        {1, 0, 0},    // the only row: the array is freed
        {12, 11, 11}, // bisected tables too
        {12, 11, 3},
    };
    for (const Case& c : cases) {
        Table table;
        for (uint32_t i = 0; i < c.rows; ++i) Add(&table, 10 * (i + 1));
        uint32_t hitKey = 10 * (c.hit + 1), removedKey = 10 * (c.removed + 1);
        ASSERT_EQ(TableFind(&table, hitKey)->Key, hitKey);
        TableRemove(&table, TableFind(&table, removedKey));
        TableFind(&table, hitKey); // the last hit as a lookup after the removal leaves it
        EXPECT_EQ(TableFind(&table, removedKey), nullptr) << c.rows << " " << c.removed;
        for (uint32_t i = 0; i < c.rows; ++i) {
            uint32_t key = 10 * (i + 1);
            if (key == removedKey) continue;
            Row* row = TableFind(&table, key);
            ASSERT_NE(row, nullptr);
            EXPECT_GE(row, table.Entries);
            EXPECT_LT(row, table.Entries + table.Count);
            EXPECT_EQ(row->Value, key ^ 0x5A5A5A5Au);
        }
        Empty(&table);
    }
}

TEST(SortedTable, AReservedRowThatIsNotCommittedIsNotInTheTable) {
    Table table;
    Add(&table, 5);
    Row* row = TableReserve(&table);
    ASSERT_NE(row, nullptr);
    row->Key = 9;
    EXPECT_EQ(table.Count, 1u);
    EXPECT_EQ(TableFind(&table, 9), nullptr);
    EXPECT_FALSE(TableHas(&table, 9));
    // The next reservation reuses the place, zeroed.
    row = TableReserve(&table);
    EXPECT_EQ(row->Key, 0u);
    Empty(&table);
    EXPECT_EQ(table.Entries, nullptr);
}

} // namespace
