// The window registry over headless windows: records follow moves, messages reach the window's procedure.
#include "engine/tracked_window.h"

#include "engine/core/memory.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Drives the registry with windows of one test class. The fixture registers the class with
// ClassProc, which logs messages in ClassSaw, and Make creates a window through
// CreateTrackedWindow. The tests then check the record, the procedure chain and the table, with
// LiveBlockCount showing when the array is allocated and freed. TearDown destroys the windows that
// remain, so the next test starts with an empty table.
std::vector<uint32_t> ClassSaw;

intptr_t ClassProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ClassSaw.push_back(message);
    return DefWindowProc(window, message, wParam, lParam);
}

struct TrackedWindowTest : ::testing::Test {
    void SetUp() override {
        WindowClass c{0, ClassProc, nullptr, nullptr, nullptr, "Tracked_Test_Class"};
        RegisterWindowClass(&c);
        ClassSaw.clear();
    }
    // Entry 0 is destroyed until none is left, since a removal shifts the table. The windows go
    // before their class is unregistered, and the queue is emptied so that no posted message
    // reaches the next test.
    void TearDown() override {
        while (TrackedWindows.Count) DestroyTrackedWindow(TrackedWindows.Entries[0].Window);
        ClearMessageQueue();
        UnregisterWindowClass("Tracked_Test_Class", nullptr);
    }
    WindowHandle Make(WindowProc previous = nullptr) {
        return CreateTrackedWindow(WS_EX_CONTROLPARENT, "Tracked_Test_Class", u"t", WS_CAPTION, 100, 120, 320,
                                   240, NoWindow, nullptr, nullptr, nullptr, previous);
    }
};

TEST_F(TrackedWindowTest, WithoutAPreviousProcedureMessagesReachTheClassProcedureAfterTheRefresh) {
    WindowHandle w = Make();
    ASSERT_NE(w, NoWindow);
    TrackedWindow* record = FindTrackedWindow(w);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->PreviousProc, &ClassProc);
    EXPECT_EQ(GetWindowProc(w), &TrackedWindowProc);
    EXPECT_EQ(record->ClientWidth, 320);
    EXPECT_EQ(record->ClientHeight, 240);

    // A move refreshes x and y before the class procedure sees the message; other messages leave them alone.
    SDL_SetWindowPosition(GetSdlWindow(w), 300, 200);
    // The posted message carries only this address, so pos must live until the second
    // DispatchMessage.
    WindowPos pos{300, 200, 320, 240, SWP_NOSIZE};
    // A marker value: it must survive WM_KEYDOWN and be replaced on WM_WINDOWPOSCHANGED.
    record->X = record->Y = -7;
    PostMessage(w, WM_KEYDOWN, VK_SPACE, 0);
    PostMessage(w, WM_WINDOWPOSCHANGED, 0, intptr_t(&pos));
    WindowMessage m;
    GetMessage(&m);
    DispatchMessage(&m);
    EXPECT_EQ(FindTrackedWindow(w)->X, -7);
    GetMessage(&m);
    DispatchMessage(&m);
    record = FindTrackedWindow(w);
    int x = 0, y = 0;
    SDL_GetWindowPosition(GetSdlWindow(w), &x, &y);
    // The window has no parent, so X stays in screen coordinates and equals the rectangle's left
    // edge.
    EXPECT_EQ(record->X, record->Info.Window.Left);
    // SDL reports the client area's position, so it is compared with the client rectangle, not the
    // window's.
    EXPECT_EQ(record->Info.Client.Left, x);
    EXPECT_EQ(record->Info.Client.Top, y);
    EXPECT_EQ(ClassSaw, (std::vector<uint32_t>{WM_KEYDOWN, WM_WINDOWPOSCHANGED}));
}

TEST_F(TrackedWindowTest, DestroyingTheOnlyWindowFreesTheArrayAndUnknownHandlesFail) {
    uint32_t blocks = LiveBlockCount;
    WindowHandle a = Make();
    ASSERT_NE(a, NoWindow);
    // The one new block is the table's array, allocated for the first record.
    EXPECT_EQ(LiveBlockCount, blocks + 1);
    EXPECT_EQ(DestroyTrackedWindow(a), 0);
    EXPECT_EQ(TrackedWindows.Entries, nullptr);
    EXPECT_EQ(LiveBlockCount, blocks);
    EXPECT_EQ(DestroyTrackedWindow(a), -1); // a second destroy of the same window is refused, not a crash
    EXPECT_EQ(FindTrackedWindow(NoWindow), nullptr);
    WindowHandle b = Make();
    ASSERT_NE(b, NoWindow);
    EXPECT_EQ(TrackedWindows.Count, 1u);
}

TEST_F(TrackedWindowTest, ManyWindowsStaySortedAndFindable) {
    std::vector<WindowHandle> made;
    for (int i = 0; i < 12; ++i) made.push_back(Make());
    // Strictly less also rules out duplicate handles.
    for (uint32_t i = 1; i < TrackedWindows.Count; ++i)
        EXPECT_LT(TrackedWindows.Entries[i - 1].Window, TrackedWindows.Entries[i].Window);
    EXPECT_EQ(DestroyTrackedWindow(made[5]), 11);
    EXPECT_EQ(TrackedWindows.Entries[11].Window, 0u); // the freed place at the end is zeroed
    for (size_t i = 0; i < made.size(); ++i) {
        TrackedWindow* record = FindTrackedWindow(made[i]);
        if (i == 5) {
            EXPECT_EQ(record, nullptr);
        } else {
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->Window, made[i]);
        }
    }
    EXPECT_EQ(CreateTrackedWindow(0, "No_Such_Class", u"", 0, 0, 0, 1, 1, NoWindow, nullptr, nullptr, nullptr,
                                  nullptr),
              NoWindow);
    // The failed creation never committed its reserved place, so the count is still 12 - 1 = 11.
    EXPECT_EQ(TrackedWindows.Count, 11u);
}

} // namespace
