// The registry template: creation, unsigned order, find by bisection and by scan, destroy.
#include "engine/core/registry.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// These tests drive a registry of small records that each own an array, checking ids, refusals,
// key order, both ways of searching, and the cached last hit. ThingKind tells the registry how to
// copy and free the array; the fixture enables a fresh registry before each test and tears it down
// after. Some tests reach into Entries, Ready and LastHit directly, so they must leave the table
// sorted and ready again before teardown.
struct Thing {
    char* Name;
    ResourceId Id;
    uint32_t Flags;
    uint32_t Count;
    uint32_t* Values; // owned
};

struct ThingKind {
    using Record = Thing;
    // Small, so that Refusals can fill the registry with a handful of names.
    static constexpr uint32_t Limit = 10;
    // Puts the switch between the two searches at five entries: four give hi - lo = 3 and are
    // scanned, five give 4 and are bisected first.
    static constexpr uint32_t FindThreshold = 3;
    // Gives the record its own block of Count words, 12 bytes for Create's three values, so the
    // caller's array may change or go out of scope afterwards.
    static int CopyOwned(Thing* record, const Thing* source) {
        return CopyBlock(&record->Values, source->Values, source->Count * sizeof(uint32_t));
    }
    static int FreeOwned(Thing* record) { return MemFree(&record->Values); }
};

class RegistryTest : public ::testing::Test {
  protected:
    Registry<ThingKind> things;
    // Taken when the fixture is constructed, before SetUp, so TearDown's comparison covers every
    // block the test obtains.
    uint32_t blocksBefore = LiveBlockCount;
    void SetUp() override { RegistryEnable(&things); }
    void TearDown() override {
        EXPECT_EQ(RegistryDestroyAll(&things), 0);
        EXPECT_EQ(things.Ready, 0);
        EXPECT_EQ(things.Entries, nullptr);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
    }
    // The values array lives on this stack frame, so a record that kept the pointer instead of a
    // copy would dangle once Create returns.
    ResourceId Create(const char* name, uint32_t flags = 0) {
        uint32_t values[3] = {1, 2, 3};
        Thing t{const_cast<char*>(name), 0, flags, 3, values};
        return RegistryCreate(&things, &t);
    }
};

TEST_F(RegistryTest, CreateCopiesNameFlagsAndArrays) {
    std::string name = "abc";
    uint32_t values[2] = {7, 9};
    // The 12345 is there to be ignored: the id comes back from the name.
    Thing t{name.data(), 12345, 6, 2, values};
    ResourceId id = RegistryCreate(&things, &t);
    // Pins the id of "abc" to a number, because package groups carry ids and a changed hash would
    // no longer match them.
    EXPECT_EQ(id, 0xA75D6850u);
    Thing* got = RegistryGet(&things, id);
    ASSERT_NE(got, nullptr);
    EXPECT_NE(got->Name, name.data());
    EXPECT_STREQ(got->Name, "abc");
    EXPECT_EQ(got->Id, id);
    EXPECT_EQ(got->Flags, 6u);
    EXPECT_NE(got->Values, values);
    values[0] = 0;
    EXPECT_EQ(got->Values[0], 7u);
}

TEST_F(RegistryTest, Refusals) {
    EXPECT_NE(Create("one"), NoId);
    EXPECT_EQ(Create("one"), NoId); // duplicate
    EXPECT_EQ(things.Count, 1u);
    EXPECT_EQ(Create(""), NoId);
    Thing none{};
    EXPECT_EQ(RegistryCreate(&things, &none), NoId);
    // "one" is already in, so n0 to n8 bring the count to the limit of 10 and "over" meets a full
    // registry.
    for (int i = 0; things.Count < ThingKind::Limit; ++i) Create(("n" + std::to_string(i)).c_str());
    EXPECT_EQ(Create("over"), NoId);
    EXPECT_EQ(RegistryFind(&things, NoId), nullptr);
}

TEST_F(RegistryTest, FindNeedsReadyAndEntries) {
    EXPECT_EQ(RegistryFind(&things, HashName("x")), nullptr);
    ResourceId id = Create("x");
    // The entry stays in the table; clearing Ready alone must hide it, and setting it again must
    // bring it back.
    things.Ready = 0;
    EXPECT_EQ(RegistryFind(&things, id), nullptr);
    things.Ready = 1;
    EXPECT_NE(RegistryFind(&things, id), nullptr);
}

TEST_F(RegistryTest, KeysSortUnsigned) {
    // Insert by key directly to choose the ids.
    for (ResourceId key : {0xFFFFFFFEu, 0x00000001u, 0x80000000u, 0x7FFFFFFFu}) {
        Thing* record = nullptr;
        MemAlloc(&record, sizeof(Thing));
        // The remaining fields are left as allocated, since only the key matters here; the
        // registry takes the record over and frees it at teardown.
        record->Id = key;
        ASSERT_EQ(RegistryInsert(&things, key, record), 0);
    }
    ASSERT_EQ(things.Count, 4u);
    // A signed comparison would put 0x80000000 and 0xFFFFFFFE, both negative, ahead of 1.
    EXPECT_EQ(things.Entries[0].Key, 0x00000001u);
    EXPECT_EQ(things.Entries[1].Key, 0x7FFFFFFFu);
    EXPECT_EQ(things.Entries[2].Key, 0x80000000u);
    EXPECT_EQ(things.Entries[3].Key, 0xFFFFFFFEu);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(RegistryFind(&things, things.Entries[i].Key), &things.Entries[i]);
}

TEST_F(RegistryTest, SmallTablesScanLargeTablesBisect) {
    for (int i = 0; i < 6; ++i) Create(("k" + std::to_string(i)).c_str());
    // Swap the first and last entries so the table is out of order: a scan still finds every key, bisection
    // of six entries does not find the misplaced largest key at the front.
    std::swap(things.Entries[0], things.Entries[5]);
    ResourceId largest = things.Entries[0].Key;
    // Swapping entries by hand bypasses the functions that drop the last hit, so it is cleared
    // here to force a real search.
    things.LastHit = nullptr;
    // With six entries mid is 2 and the key is larger, so lo becomes 2; hi - lo is then 3 and
    // entries 2 to 5 are scanned, missing index 0.
    EXPECT_EQ(RegistryFind(&things, largest), nullptr);
    RegistrySort(&things);
    EXPECT_NE(RegistryFind(&things, largest), nullptr);
    // With four entries the whole table is scanned.
    while (things.Count > 4) RegistryDestroy(&things, things.Entries[things.Count - 1].Key);
    // Again out of order, but hi - lo is 3 from the start, so the scan covers all four places.
    std::swap(things.Entries[0], things.Entries[3]);
    things.LastHit = nullptr;
    for (uint32_t i = 0; i < 4; ++i) EXPECT_NE(RegistryFind(&things, things.Entries[i].Key), nullptr);
    RegistrySort(&things);
}

TEST_F(RegistryTest, DestroyKeepsOrderAndFreesTheLastArray) {
    ResourceId a = Create("a"), b = Create("b"), c = Create("c");
    // The result is the number of entries left, and -1 for an id that is not there.
    EXPECT_EQ(RegistryDestroy(&things, b), 2);
    EXPECT_EQ(RegistryDestroy(&things, b), -1);
    EXPECT_LT(things.Entries[0].Key, things.Entries[1].Key);
    EXPECT_NE(RegistryGet(&things, a), nullptr);
    EXPECT_NE(RegistryGet(&things, c), nullptr);
    EXPECT_EQ(RegistryDestroy(&things, a), 1);
    EXPECT_EQ(RegistryDestroy(&things, c), 0);
    EXPECT_EQ(things.Entries, nullptr);
    // The registry stays ready after its array is freed, so a creation needs no second
    // RegistryEnable.
    EXPECT_NE(Create("again"), NoId);
    EXPECT_EQ(things.Count, 1u);
}

TEST_F(RegistryTest, AnEntryDestroyedWhileItWasTheLastHitIsNotFoundAfterwards) {
    // The last entry leaves its old place behind the table; the only entry takes the array with it.
    ResourceId a = Create("a"), b = Create("b"), c = Create("c");
    // Which of the three names sorts last depends on their hashes, so the key is read from the
    // table.
    ResourceId last = things.Entries[2].Key;
    ASSERT_NE(RegistryFind(&things, last), nullptr);
    ASSERT_GE(RegistryDestroy(&things, last), 0);
    EXPECT_EQ(RegistryFind(&things, last), nullptr);
    EXPECT_EQ(RegistryGet(&things, last), nullptr);
    for (ResourceId id : {a, b, c}) {
        if (id == last) continue;
        EXPECT_EQ(RegistryGet(&things, id)->Id, id);
    }
    while (things.Count > 1) RegistryDestroy(&things, things.Entries[1].Key);
    ResourceId only = things.Entries[0].Key;
    ASSERT_NE(RegistryFind(&things, only), nullptr);
    ASSERT_EQ(RegistryDestroy(&things, only), 0);
    // The cached pointer would now lead into the freed array, so this passes only if the removal
    // dropped it.
    EXPECT_EQ(RegistryFind(&things, only), nullptr);
    EXPECT_EQ(RegistryDestroy(&things, only), -1);
}

TEST_F(RegistryTest, LastHitIsDroppedWhenEntriesMove) {
    ResourceId a = Create("a");
    EXPECT_NE(RegistryFind(&things, a), nullptr);
    EXPECT_NE(things.LastHit.load(), nullptr);
    // Growing the array may move it, and the new key may shift the old row; either would leave the
    // cached pointer wrong.
    Create("b");
    EXPECT_EQ(things.LastHit.load(), nullptr);
    EXPECT_EQ(RegistryGet(&things, a)->Id, a);
}

} // namespace
