// Timers: id order, the pass snapshot, pause and resume, callbacks that change the table.
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<uint32_t> Fired;
uint32_t Victim = NoId;

int32_t Record(uint32_t id) {
    Fired.push_back(id);
    return 0;
}

class TimerTest : public ::testing::Test {
  protected:
    uint32_t blocksBefore = LiveBlockCount;
    void SetUp() override {
        Fired.clear();
        FrameTime = 1000;
        EnableTimers();
    }
    void TearDown() override {
        EXPECT_EQ(DestroyAllTimers(), 0);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
    }
    void Step(double seconds) {
        FrameTime += seconds;
        EXPECT_EQ(ProcessTimers(), 0);
    }
};

TEST_F(TimerTest, DueTimersFireInIdOrder) {
    uint32_t first = AddTimer(Record, 0.5f);
    uint32_t second = AddTimer(Record, 0.1f);
    uint32_t later = AddTimer(Record, 2.0f);
    EXPECT_EQ(second, first + 1);
    Step(0.05);
    EXPECT_TRUE(Fired.empty());
    Step(1.0);
    EXPECT_EQ(Fired, (std::vector<uint32_t>{first, second}));
    EXPECT_EQ(GetTimer(first), nullptr);
    EXPECT_EQ(RemoveTimer(first), -1);
    EXPECT_NE(GetTimer(later), nullptr);
}

int32_t AddAnother(uint32_t id) {
    Fired.push_back(id);
    AddTimer(Record, 0.0f);
    return 0;
}

TEST_F(TimerTest, TimerAddedByCallbackWaitsForTheNextPass) {
    uint32_t id = AddTimer(AddAnother, 0.0f);
    Step(0);
    EXPECT_EQ(Fired, (std::vector<uint32_t>{id}));
    Step(0);
    EXPECT_EQ(Fired, (std::vector<uint32_t>{id, id + 1}));
}

int32_t RemoveVictimAndSelf(uint32_t id) {
    Fired.push_back(id);
    RemoveTimer(Victim);
    RemoveTimer(id);
    return 0;
}

TEST_F(TimerTest, CallbackThatRemovesOtherTimersAndItself) {
    uint32_t a = AddTimer(RemoveVictimAndSelf, 0);
    Victim = AddTimer(Record, 0);
    uint32_t c = AddTimer(Record, 0);
    uint32_t d = AddTimer(Record, 0);
    Step(0);
    // The victim never fires; every other timer present at the start fires in this pass.
    EXPECT_EQ(Fired, (std::vector<uint32_t>{a, c, d}));
    EXPECT_EQ(TimerRegistry.Count, 0u);
}

int32_t NestedPass(uint32_t id) {
    Fired.push_back(id);
    // A callback that runs a main-loop step runs a pass of its own; its own timer stays until it returns.
    EXPECT_EQ(ProcessTimers(), 0);
    EXPECT_NE(GetTimer(id), nullptr);
    return 0;
}

TEST_F(TimerTest, PassesNestInsideCallbacks) {
    uint32_t a = AddTimer(NestedPass, 0);
    uint32_t b = AddTimer(Record, 0);
    Step(0);
    EXPECT_EQ(Fired, (std::vector<uint32_t>{a, b}));
    EXPECT_EQ(TimerRegistry.Count, 0u);
}

TEST_F(TimerTest, PauseAndResumeShiftTheFireTime) {
    uint32_t id = AddTimer(Record, 1.0f);
    Step(0.5);
    EXPECT_EQ(PauseTimer(id), 0);
    double stamp = GetTimer(id)->PauseTime;
    Step(1.0);
    EXPECT_EQ(PauseTimer(id), 0);
    EXPECT_EQ(GetTimer(id)->PauseTime, stamp);
    Step(2.0);
    EXPECT_TRUE(Fired.empty());
    EXPECT_EQ(ResumeTimer(id), 0);
    EXPECT_DOUBLE_EQ(GetTimer(id)->FireTime, 1001.0 + 3.0);
    Step(0.4);
    EXPECT_TRUE(Fired.empty());
    Step(0.2);
    EXPECT_EQ(Fired, (std::vector<uint32_t>{id}));
}

TEST_F(TimerTest, FireTimerCallsOnce) {
    uint32_t id = AddTimer(Record, 5);
    EXPECT_EQ(FireTimer(id), 0);
    EXPECT_EQ(FireTimer(id), 0);
    EXPECT_EQ(Fired.size(), 1u);
    EXPECT_EQ(FireTimer(id + 100), -1);
    EXPECT_EQ(PauseTimer(id + 100), -1);
}

TEST_F(TimerTest, RefusesDelaysThatAreNotFinite) {
    EXPECT_EQ(AddTimer(Record, std::numeric_limits<float>::infinity()), NoId);
    EXPECT_EQ(AddTimer(Record, std::numeric_limits<float>::quiet_NaN()), NoId);
    EXPECT_EQ(TimerRegistry.Count, 0u);
}

// Shut down with a level's effects still in flight: the blocks their timers own go with the timers, and a
// plain word is not taken for one.
TEST_F(TimerTest, DestroyingAllFreesTheBlocksOfPendingTimers) {
    void* block = nullptr;
    ASSERT_NE(MemAlloc(&block, 60), nullptr);
    uint32_t owner = AddTimerWithWord(Record, 5, uintptr_t(block));
    GetTimer(owner)->Flags |= TimerOwnsUserBlock;
    AddTimerWithWord(Record, 5, 12345);
    EXPECT_EQ(DestroyAllTimers(), 0);
    EXPECT_EQ(LiveBlockCount, blocksBefore);
    EXPECT_TRUE(Fired.empty());
    EnableTimers();
}

TEST_F(TimerTest, NotReady) {
    DestroyAllTimers();
    EXPECT_EQ(ProcessTimers(), -1);
    // A timer that could never be found is refused, so a caller never writes through a null GetTimer.
    EXPECT_EQ(AddTimer(Record, 0), NoId);
    EXPECT_EQ(TimerRegistry.Count, 0u);
    EnableTimers();
}

} // namespace
