// The hidden-object list, content check, hint meter and results as tables: countdown and checklist
// updates, bad content named, the meter's fill, clamp and drain, the hint at exactly 86.4, accuracy with
// halves to even, the time played and the bonus.
#include "gameplay/board/scene_results.h"

#include "gameplay/board/scene_clicks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks the list, content, meter and results functions against tables of inputs and expected
// values. Two helpers turn plain numbers into Items and back, so a list case reads as its Active
// words before and after a find. The list test applies the find and then asks the same Slot
// whether it is done; the content test builds a level of two Slots and two Objects whose arrays
// live in the loop body, as the level only points to them.
std::vector<int32_t> ActiveWords(const std::vector<Item>& items) {
    std::vector<int32_t> words;
    for (const Item& item : items) words.push_back(item.Active);
    return words;
}

std::vector<Item> Items(std::vector<int32_t> active) {
    std::vector<Item> items(active.size());
    for (size_t i = 0; i < active.size(); ++i) items[i].Active = active[i];
    return items;
}

TEST(SceneList, CountdownAndChecklistUpdates) {
    struct ListCase {
        const char* name;
        int32_t type;
        std::vector<int32_t> before;
        int32_t item;
        int32_t result;
        std::vector<int32_t> after;
        int32_t done;
    };
    // A countdown's Active word stands at the number of finds left, so {0, 1, 0, 0} needs one more
    // and then reads done at index 0. Type 5 moves in the same way but has no done state, hence
    // -1. A refused checklist item returns -1 and leaves the words alone.
    const ListCase cases[] = {
        {"a countdown of three moves down one", SlotCountdown, {0, 0, 0, 1}, 0, 0, {0, 0, 1, 0}, 0},
        {"a countdown reaches done", SlotCountdown, {0, 1, 0, 0}, 0, 0, {1, 0, 0, 0}, 1},
        {"a countdown already done stays", SlotCountdown, {1, 0, 0, 0}, 0, 0, {1, 0, 0, 0}, 1},
        {"a countdown with nothing active stays", SlotCountdown, {0, 0}, 0, 0, {0, 0}, 0},
        {"a countdown ignores the item index", SlotCountdown, {0, 0, 1}, 7, 0, {0, 1, 0}, 0},
        {"another Type counts down", 5, {0, 1}, 0, 0, {1, 0}, -1},
        {"a checklist ticks its item", SlotChecklist, {0, 0, 0}, 1, 0, {0, 1, 0}, 0},
        {"a checklist is done with every item", SlotChecklist, {1, 0, 1}, 1, 0, {1, 1, 1}, 1},
        {"a checklist item past the end", SlotChecklist, {0, 0}, 2, -1, {0, 0}, 0},
        {"a negative checklist item", SlotChecklist, {0, 0}, -1, -1, {0, 0}, 0},
        {"a checklist without items", SlotChecklist, {}, 0, -1, {}, -1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Item> items = Items(c.before);
        // An empty list becomes a null pointer with a count of 0. That passes the missing-array
        // guard, and item 0 is then refused because it is not below the count.
        Slot slot{c.type, NoId, NoId, uint32_t(items.size()), items.empty() ? nullptr : items.data()};
        EXPECT_EQ(ApplyFindToSlot(&slot, c.item), c.result);
        EXPECT_EQ(ActiveWords(items), c.after);
        EXPECT_EQ(SlotDone(&slot), c.done);
    }
}

// The only sprite that exists for the content check is 7, so a parent of 8 counts as missing.
int32_t OnlySpriteSeven(ResourceId sprite) {
    return sprite == 7 ? 1 : 0;
}

TEST(SceneContent, BadContentIsNamed) {
    struct ContentCase {
        const char* name;
        int32_t slotIdx, itemIdx;
        ResourceId parent;
        bool bad;
    };
    // Slot 0 is the countdown with 2 Items, Slot 1 the checklist with 3. ItemIDX 3 is therefore
    // one past the checklist's end, while 99 passes in the countdown, whose item index is not
    // looked at.
    const ContentCase cases[] = {
        {"a good scene", 1, 2, 7, false},
        {"SlotIDX past the Slots", 2, 0, 7, true},
        {"a negative SlotIDX", -1, 0, 7, true},
        {"ItemIDX past its checklist", 1, 3, 7, true},
        {"a countdown object's ItemIDX is not read", 0, 99, 7, false},
        {"a parent sprite missing", 0, 0, 8, true},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Item> countdown = Items({0, 1}), checklist = Items({0, 0, 0});
        Slot slots[2] = {{SlotCountdown, 7, NoId, 2, countdown.data()},
                         {SlotChecklist, c.parent, NoId, 3, checklist.data()}};
        // The first Object stays in the countdown Slot and only the second takes the case's
        // SlotIDX, so a bad index has to be found past a good Object.
        Object objects[2] = {{ObjectActive, 0, 0, 0, c.itemIdx, 0, NoId, NoId, NoId},
                             {ObjectActive, 0, 0, c.slotIdx, c.itemIdx, 0, NoId, NoId, NoId}};
        Level level;
        InitLevelTemplate(&level);
        level.Flags = LevelHiddenObject;
        level.ObjectCount = 2;
        level.Objects = objects;
        level.SlotCount = 2;
        level.Slots = slots;
        const char* reason = CheckSceneContent(&level, OnlySpriteSeven);
        EXPECT_EQ(reason != nullptr, c.bad) << (reason ? reason : "");
    }
    Level empty;
    InitLevelTemplate(&empty);
    // Without Objects and Slots there is nothing to be wrong, so an empty level passes.
    EXPECT_EQ(CheckSceneContent(&empty, OnlySpriteSeven), nullptr);
    empty.ObjectCount = 3; // a count without its array
    // A null parentExists skips the sprite test; the missing array alone has to be reported.
    EXPECT_NE(CheckSceneContent(&empty, nullptr), nullptr);
}

TEST(SceneHintMeter, FillClampDrainAndTheHintThreshold) {
    struct MeterCase {
        const char* name;
        float charge, rate;
        double dt;
        float chargeAfter, rateAfter;
        int32_t full;
    };
    // 89.5 + 1 passes 90, so it is clamped and reported full; 89 + 1 lands on 90 and is not.
    // Draining 80 from 80 gives exactly 0 and keeps the drain rate, while 10 - 80 = -70 is raised
    // to 0 and the rate turns to filling.
    const MeterCase cases[] = {
        {"fills one unit a second", 10, HintFillRate, 0.5, 10.5f, HintFillRate, 0},
        {"clamped at the full meter", 89.5f, HintFillRate, 1, HintMeterMax, HintFillRate, 1},
        {"exactly full is not past it", 89, HintFillRate, 1, HintMeterMax, HintFillRate, 0},
        {"drains at 80 a second", 90, HintDrainRate, 0.5, 50, HintDrainRate, 0},
        {"drained to exactly 0 still drains", 80, HintDrainRate, 1, 0, HintDrainRate, 0},
        {"below 0 it starts filling from 0", 10, HintDrainRate, 1, 0, HintFillRate, 0},
    };
    for (const MeterCase& c : cases) {
        SCOPED_TRACE(c.name);
        float charge = c.charge, rate = c.rate;
        EXPECT_EQ(StepHintMeter(&charge, &rate, c.dt), c.full);
        EXPECT_FLOAT_EQ(charge, c.chargeAfter);
        EXPECT_EQ(rate, c.rateAfter);
    }
    EXPECT_TRUE(HintUsable(86.4f));
    // The next float below 86.4 is refused, so the threshold is held to a single float step.
    EXPECT_FALSE(HintUsable(std::nextafter(86.4f, 0.0f)));
    EXPECT_TRUE(HintUsable(HintMeterMax));
    EXPECT_FALSE(HintUsable(0));
    // A fresh meter on a 1/64 s clock is usable after 86.4 s of play, not before.
    float charge = 0, rate = HintFillRate;
    int frames = 0;
    while (!HintUsable(charge)) {
        // Steps of 1/64 are exact in binary, so the charge gathers no rounding error. 86.4 * 64 is
        // 5529.6, so the loop ends after 5530 frames, at 86.40625 s.
        StepHintMeter(&charge, &rate, 1.0 / 64);
        ++frames;
    }
    EXPECT_NEAR(frames / 64.0, 86.4, 1.0 / 64);
}

TEST(SceneResults, AccuracyTimeAndBonus) {
    struct AccuracyCase {
        int32_t hits, misses, percent;
    };
    // For {-3, 1} the click total is -2, so the result is 0 before any division.
    const AccuracyCase accuracy[] = {
        {1, 7, 12},                                     // 12.5 halves to even
        {0, 0, 0},                                      // no clicks
        {3, 5, 38},                                     // 37.5 halves to even
        {5, 3, 62},                                     // 62.5 halves to even
        {2, 1, 67}, {8, 0, 100}, {0, 5, 0}, {-3, 1, 0}, // a damaged count reads 0, never a negative share
    };
    for (const AccuracyCase& c : accuracy)
        EXPECT_EQ(SceneAccuracy(c.hits, c.misses), c.percent) << c.hits << " in " << c.hits + c.misses;
    struct TimeCase {
        double start, end;
        int32_t seconds;
    };
    // 124.5 goes down to 124 and 125.5 up to 126, both to the even second. An end before the start
    // and a NaN clock read 0.
    const TimeCase times[] = {{100, 225.4, 125}, {100, 224.5, 124}, {100, 225.5, 126},
                              {100, 100, 0},     {100, 90, 0},      {0, NAN, 0}};
    for (const TimeCase& c : times) EXPECT_EQ(SceneSeconds(c.start, c.end), c.seconds) << c.end - c.start;
    EXPECT_EQ(SceneBonus(0), 1000);
    EXPECT_EQ(SceneBonus(1), 0);
}

} // namespace
