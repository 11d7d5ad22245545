// The window layer headless: SDL events in, window messages out, one at a time.
#include "platform/window.h"

#include <SDL.h>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Filled by RecordingProc only, so it lists what was dispatched or sent to the window procedure. A
// message that is merely queued, or taken by Drain, does not appear here.
std::vector<WindowMessage> Seen;

// Records the message before the default handling runs, so messages which that handling sends in
// turn come later in Seen. The WindowPos is copied because lParam only points to it and the test
// reads the record after the call.
intptr_t RecordingProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowMessage m{window, message, wParam, lParam, {}};
    if (message == WM_WINDOWPOSCHANGED) m.Pos = *reinterpret_cast<const WindowPos*>(lParam);
    Seen.push_back(m);
    return DefWindowProc(window, message, wParam, lParam);
}

// Gives each test a fresh hidden 640 x 480 window with an empty queue and an empty record.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowClass c{0, RecordingProc, nullptr, nullptr, nullptr, "Test_Class"};
        RegisterWindowClass(&c);
        window = CreateWindowEx(0, "Test_Class", u"Test", WS_CAPTION | WS_SYSMENU, 100, 100, 640, 480,
                                NoWindow, nullptr, nullptr, nullptr);
        // A failure here skips the test body, but TearDown still runs; DestroyWindow then just
        // returns -1 for NoWindow.
        ASSERT_NE(window, NoWindow);
        // Creating the window can leave system events pending. They are pumped into the queue
        // first so that the clearing catches them; otherwise they would upset the exact message
        // counts in the tests.
        PumpEvents();
        ClearMessageQueue();
        Seen.clear();
    }
    // The window goes before its class, and the queue is emptied so that nothing left over reaches
    // the next test.
    void TearDown() override {
        DestroyWindow(window);
        ClearMessageQueue();
        UnregisterWindowClass("Test_Class", nullptr);
    }
    // Every queued message, taken and dispatched one at a time.
    std::vector<WindowMessage> Drain() {
        std::vector<WindowMessage> out;
        WindowMessage m;
        // GetMessage waits when the queue is empty, so PeekMessage, which also pumps SDL's events,
        // decides when to stop. The messages are returned without a call to the window procedure;
        // a test that needs it calls DispatchMessage itself.
        while (PeekMessage(&m)) {
            GetMessage(&m);
            out.push_back(m);
        }
        return out;
    }
    // The handle doubles as the SDL window id, so it goes into the event unchanged. The position
    // is in window coordinates, before any scaling to the back buffer.
    void PushMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    // The modifiers travel in the event itself, so Alt can be simulated without a key press of its
    // own.
    void PushKey(SDL_Keycode key, bool down, uint16_t mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    WindowHandle window = NoWindow;
};

TEST_F(WindowTest, PeekLeavesTheMessageAndGetTakesOneAtATime) {
    PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessage(window, WM_KEYUP, VK_ESCAPE, 0);
    PostQuitMessage(3);
    WindowMessage m;
    ASSERT_TRUE(PeekMessage(&m));
    EXPECT_EQ(m.Message, WM_KEYDOWN);
    EXPECT_EQ(QueuedMessageCount(), 3u);
    EXPECT_EQ(GetMessage(&m), 1);
    EXPECT_EQ(DispatchMessage(&m), 0);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].WParam, VK_ESCAPE);
    EXPECT_EQ(GetMessage(&m), 1);
    EXPECT_EQ(m.Message, WM_KEYUP);
    // WM_QUIT is still delivered in its turn behind the key messages; the 0 tells a message loop
    // to end, and wParam carries the exit code 3.
    EXPECT_EQ(GetMessage(&m), 0);
    EXPECT_EQ(m.WParam, 3u);
    EXPECT_FALSE(PeekMessage(&m));
}

TEST_F(WindowTest, ABurstOfMouseMovesIsOneMessageAtTheLatestPosition) {
    // The last of the hundred moves is i = 99, at (99, 198).
    for (int i = 0; i < 100; ++i) PushMotion(i, 2 * i);
    auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Message, WM_MOUSEMOVE);
    EXPECT_EQ(PointParamX(messages[0].LParam), 99);
    EXPECT_EQ(PointParamY(messages[0].LParam), 198);
    // A press between two moves keeps the order: move, press, move.
    PushMotion(1, 1);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = window;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 5;
    press.button.y = 6;
    SDL_PushEvent(&press);
    PushMotion(7, 8);
    messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].Message, WM_RBUTTONDOWN);
    EXPECT_EQ(PointParamX(messages[1].LParam), 5);
    EXPECT_EQ(PointParamY(messages[2].LParam), 8);
}

TEST_F(WindowTest, MousePositionsAreInBackBufferPixels) {
    // The back buffer is twice the window's 640 x 480 in both directions, so (320, 240) becomes
    // (640, 480).
    ASSERT_EQ(SetBackBufferSize(window, 1280, 960), 0);
    PushMotion(320, 240);
    auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(PointParamX(messages[0].LParam), 640);
    EXPECT_EQ(PointParamY(messages[0].LParam), 480);
    // Negative positions (a release outside the window) keep their sign.
    intptr_t packed = MakePointParam(-3, -4);
    EXPECT_EQ(PointParamX(packed), -3);
    EXPECT_EQ(PointParamY(packed), -4);
}

TEST_F(WindowTest, KeysBecomeVirtualKeysAndTextBecomesUtf16) {
    PushKey(SDLK_F1, true);
    PushKey(SDLK_a, false);
    PushKey(SDLK_KP_ENTER, true);
    PushKey(SDLK_F4, true, KMOD_LALT);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = window;
    strcpy(text.text.text, "\xC3\xA9\xF0\x9F\x98\x80"); // e acute, then one character outside the BMP
    SDL_PushEvent(&text);
    auto m = Drain();
    // Eight messages from five events: F1, A and Alt+F4 give one each, Enter gives a key and a
    // character, and the text gives three UTF-16 units. U+1F600 lies above 0xFFFF and is split
    // into the surrogates 0xD83D and 0xDE00.
    ASSERT_EQ(m.size(), 8u);
    EXPECT_EQ(m[0].Message, WM_KEYDOWN);
    EXPECT_EQ(m[0].WParam, VK_F1);
    EXPECT_EQ(m[1].Message, WM_KEYUP);
    EXPECT_EQ(m[1].WParam, uintptr_t('A'));
    EXPECT_EQ(m[2].WParam, VK_RETURN);
    EXPECT_EQ(m[3].Message, WM_CHAR); // Enter also types a carriage return, as on Windows
    EXPECT_EQ(m[3].WParam, 13u);
    EXPECT_EQ(m[4].Message, WM_SYSKEYDOWN); // Alt+F4 never reaches the key handler
    EXPECT_EQ(m[5].WParam, 0xE9u);
    EXPECT_EQ(m[6].WParam, 0xD83Du);
    EXPECT_EQ(m[7].WParam, 0xDE00u);
}

TEST_F(WindowTest, CloseArrivesOnceAndTheDefaultDestroysTheWindow) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The second quit adds no message while the first WM_CLOSE is still queued.
    SDL_PushEvent(&quit);
    auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].Message, WM_CLOSE);
    // RecordingProc passes WM_CLOSE on to DefWindowProc, which destroys the window. The handle is
    // dead from here on, and TearDown's own DestroyWindow has nothing left to do.
    DispatchMessage(&m[0]);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(DestroyWindow(window), -1);
    EXPECT_EQ(PostMessage(window, WM_KEYDOWN, 0, 0), -1);
}

TEST_F(WindowTest, ASignalArrivesAsClose) {
    // SIGTERM ends a process by default, so a handler must already be in place here. It has run by
    // the time raise returns, and the close message shows up when Drain pumps.
    std::raise(SIGTERM);
    auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].Message, WM_CLOSE);
    EXPECT_EQ(m[0].Window, window);
}

TEST_F(WindowTest, FocusAndMaximiseBecomeActivateAndSystemCommands) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so one variable can be changed and pushed again.
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_MAXIMIZED;
    SDL_PushEvent(&e);
    auto m = Drain();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[0].Message, WM_ACTIVATE);
    EXPECT_EQ(m[0].WParam, WA_INACTIVE);
    EXPECT_EQ(m[1].Message, WM_SYSCOMMAND);
    EXPECT_EQ(m[1].WParam, SC_MINIMIZE);
    EXPECT_EQ(m[2].WParam, SC_MAXIMIZE);
}

TEST_F(WindowTest, FullScreenAndWindowedStyles) {
    int32_t dw = GetSystemMetrics(SM_CXSCREEN), dh = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(dw, 0);
    ASSERT_GT(dh, 0);
    // The new style is only stored; the SetWindowPos that follows applies it, so the two calls
    // must come in this order.
    SetWindowStyle(window, WS_POPUP | WS_VISIBLE);
    ASSERT_EQ(SetWindowPos(window, 0, 0, dw, dh, SWP_SHOWWINDOW), 0);
    // SDL's desktop full screen flag includes the plain full screen bit, so the masked value is
    // compared with the whole flag. Testing the plain bit alone, as below, rules out both kinds.
    EXPECT_EQ(SDL_GetWindowFlags(GetSdlWindow(window)) & SDL_WINDOW_FULLSCREEN_DESKTOP,
              uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP));
    SetWindowStyle(window, WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
    ASSERT_EQ(SetWindowPos(window, 50, 60, 320, 200, SWP_SHOWWINDOW), 0);
    EXPECT_EQ(SDL_GetWindowFlags(GetSdlWindow(window)) & SDL_WINDOW_FULLSCREEN, 0u);
    WindowInfo info;
    ASSERT_EQ(GetWindowInfo(window, &info), 0);
    EXPECT_EQ(info.Client.Right - info.Client.Left, 320);
    EXPECT_EQ(info.Client.Bottom - info.Client.Top, 200);
    SetDesktopSizeOverride(1280, 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    // The override outlives the window, so it is taken back here for the tests that follow.
    SetDesktopSizeOverride(0, 0);
}

TEST_F(WindowTest, TitleIsUtf16AndSubclassingChainsProcedures) {
    SetWindowText(window, u"Qu\u00e9ndril");
    EXPECT_EQ(GetWindowTitle(window), "Qu\xC3\xA9ndril");
    // Only a lambda without captures converts to a WindowProc, so what it uses has to be static.
    static WindowProc previous = nullptr;
    static int filtered = 0;
    previous = SetWindowProc(window, [](WindowHandle w, uint32_t msg, uintptr_t wp, intptr_t lp) -> intptr_t {
        ++filtered;
        return CallWindowProc(previous, w, msg, wp, lp);
    });
    EXPECT_EQ(previous, &RecordingProc);
    PostMessage(window, WM_KEYDOWN, VK_SPACE, 0);
    auto m = Drain();
    DispatchMessage(&m[0]);
    EXPECT_EQ(filtered, 1);
    // One message passed through both procedures: the filter counted it and the chained
    // RecordingProc recorded it.
    EXPECT_EQ(Seen.size(), 1u);
}

TEST(MessageBox, HeadlessGoesToStderr) {
    testing::internal::CaptureStderr();
    // Without a display the result is 0 and the text goes to stderr alone, with the caption in
    // front, "\r\n" turned into "\n" and a line break at the end.
    EXPECT_EQ(MessageBox(NoWindow, "Can't create DirectX device.\r\nMake sure", "Error", MB_ICONERROR), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Can't create DirectX device.\nMake sure\n");
}

} // namespace
