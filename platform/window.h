// The window half of the platform layer: windows, one message queue, window procedures, cursors, message
// boxes.
//
// Input reaches the program as Windows-style messages taken from one queue, one at a time: SDL's events are
// translated into messages (virtual-key codes, UTF-16 characters, mouse positions in back-buffer pixels) when
// the queue is pumped, and never call program code themselves. Consecutive mouse moves merge into the latest.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

// A window is known by its SDL window id, which is never 0; NoWindow stands for "none" (-1).
using WindowHandle = uint32_t;
constexpr WindowHandle NoWindow = 0xFFFFFFFFu;

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// ---- Messages ------------------------------------------------------------------------------------------
constexpr uint32_t WM_MOVE = 0x0003;     // lParam: client origin x (low 16 bits), y (high 16 bits)
constexpr uint32_t WM_SIZE = 0x0005;     // lParam: client width, height
constexpr uint32_t WM_ACTIVATE = 0x0006; // wParam low word: WA_ACTIVE or WA_INACTIVE
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012; // wParam: the exit code given to PostQuitMessage
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_WINDOWPOSCHANGED = 0x0047; // lParam: const WindowPos*
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_KEYDOWN = 0x0100; // wParam: virtual-key code
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;       // wParam: one UTF-16 unit
constexpr uint32_t WM_SYSKEYDOWN = 0x0104; // keys pressed with Alt, and F10: never ordinary key messages
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCOMMAND = 0x0112; // wParam: SC_*
constexpr uint32_t WM_ENTERIDLE = 0x0121;
constexpr uint32_t WM_MOUSEMOVE =
    0x0200; // wParam: MK_* buttons held; lParam: x (signed low 16), y (signed high 16)
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;

constexpr uintptr_t WA_INACTIVE = 0, WA_ACTIVE = 1;
constexpr uintptr_t SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_MAXIMIZE_CAPTION = 0xF032,
                    SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;
constexpr uintptr_t MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_MBUTTON = 0x10;

// Virtual-key codes. Letters and digits are their capital ASCII values.
constexpr uintptr_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                    VK_MENU = 0x12, VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
                    VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                    VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70,
                    VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B;

// Packs and unpacks the two signed 16-bit halves of a position's lParam.
inline intptr_t MakePointParam(int32_t x, int32_t y) {
    return intptr_t(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16));
}
inline int32_t PointParamX(intptr_t lParam) {
    return int16_t(uint16_t(uint32_t(lParam) & 0xFFFF));
}
inline int32_t PointParamY(intptr_t lParam) {
    return int16_t(uint16_t(uint32_t(lParam) >> 16));
}

// ---- Styles, positions ---------------------------------------------------------------------------------
constexpr uint32_t WS_POPUP = 0x80000000u; // with no caption: the window covers a display (full screen)
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_CAPTION = 0x00C00000u;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000u;
constexpr uint32_t WS_EX_CONTROLPARENT = 0x00010000u;

constexpr uint32_t SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_SHOWWINDOW = 0x0040;

// What WM_WINDOWPOSCHANGED points to: the client origin and size, and which of them did not change.
struct WindowPos {
    int32_t X, Y, Width, Height;
    uint32_t Flags;
};

struct WindowRect {
    int32_t Left, Top, Right, Bottom;
};

// The window's rectangles in screen coordinates, its styles and the frame widths.
struct WindowInfo {
    WindowRect Window; // the client rectangle grown by the frame the window manager draws
    WindowRect Client;
    uint32_t Style;
    uint32_t ExStyle;
    uint32_t BorderWidth;
    uint32_t BorderHeight;
};

// The frame belongs to the window manager and windows are sized by their client area, so the outer rectangle
// of a style is the client rectangle itself. 0.
int AdjustWindowRectEx(WindowRect* rect, uint32_t style, uint32_t exStyle);

// ---- Cursors and icons ---------------------------------------------------------------------------------
struct Cursor;
struct Icon;
// 32-bit pixels 0xAARRGGBB, rows from the top. Null on failure.
Cursor* CreateCursorFromPixels(const uint32_t* pixels, int width, int height, int hotX, int hotY);
Icon* CreateIconFromPixels(const uint32_t* pixels, int width, int height);
void DestroyCursor(Cursor* cursor);
void DestroyIcon(Icon* icon);
// The cursor shown over the program's windows; null keeps the system's arrow.
void SetCursor(Cursor* cursor);
Cursor* GetCursor();
// Shows or hides the system cursor.
void ShowCursor(bool show);
bool IsCursorShown();

// ---- Classes and windows -------------------------------------------------------------------------------
struct WindowClass {
    uint32_t Style;
    WindowProc Proc;
    void* Instance;
    Icon* ClassIcon;
    Cursor* ClassCursor;
    const char* Name;
};
// 0, or -1 when the name is taken or missing.
int RegisterWindowClass(const WindowClass* windowClass);
// 0, or -1 when no such class is registered.
int UnregisterWindowClass(const char* name, void* instance);

// Creates a window of a registered class, sized by its client area. A style with WS_POPUP and no caption is
// full screen: SDL's desktop full screen when the size is the desktop's, a real mode change for any other
// size. The window is hidden unless the style has WS_VISIBLE. NoWindow on failure.
WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char16_t* title, uint32_t style,
                            int32_t x, int32_t y, int32_t width, int32_t height, WindowHandle parent,
                            void* menu, void* instance, void* parameter);
// 0, or -1 for a window that does not exist (also one destroyed already).
int DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// 0, or -1 for an unknown window.
int GetWindowInfo(WindowHandle window, WindowInfo* info);
WindowHandle GetParent(WindowHandle window);
// Screen coordinates into the window's client coordinates. 0 or -1.
int ScreenToClient(WindowHandle window, int32_t* x, int32_t* y);
// The window procedure; SetWindowProc returns the previous one (null for an unknown window).
WindowProc GetWindowProc(WindowHandle window);
WindowProc SetWindowProc(WindowHandle window, WindowProc proc);
// The style is stored; it takes effect at the next SetWindowPos. The previous style, or 0.
uint32_t SetWindowStyle(WindowHandle window, uint32_t style);
uint32_t GetWindowStyle(WindowHandle window);
// Places the window for its style: full screen as CreateWindowEx says, else a framed window with its client
// area at (x, y) of width x height. SWP_SHOWWINDOW shows it. 0 or -1.
int SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
int SetWindowText(WindowHandle window, const char16_t* text);
// The title as UTF-8 (empty for an unknown window).
std::string GetWindowTitle(WindowHandle window);
// UTF-16 text as UTF-8, for titles and messages; a lone surrogate gives U+FFFD, a null text an empty one.
std::string Utf8FromUtf16(const char16_t* text);
int SetWindowIcon(WindowHandle window, Icon* icon);
// The size in pixels of the picture the window shows (its drawable: larger than the window on high-DPI
// screens).
int GetDrawableSize(WindowHandle window, int32_t* width, int32_t* height);
// Mouse positions are reported in pixels of a back buffer of this size stretched over the window; 0 x 0 (the
// default) means the drawable size.
int SetBackBufferSize(WindowHandle window, int32_t width, int32_t height);
// The SDL window behind a handle, for the render device; null for an unknown window.
SDL_Window* GetSdlWindow(WindowHandle window);

// Painting: a window is invalid after it was exposed; BeginPaint and EndPaint make it valid again.
bool GetUpdateRect(WindowHandle window);
int BeginPaint(WindowHandle window);
int EndPaint(WindowHandle window);

// ---- The message queue ---------------------------------------------------------------------------------
struct WindowMessage {
    WindowHandle Window;
    uint32_t Message;
    uintptr_t WParam;
    intptr_t LParam;
    WindowPos Pos; // the place WM_WINDOWPOSCHANGED's lParam points to
};

// Moves the pending system events into the queue as messages (PeekMessage and GetMessage do it themselves).
void PumpEvents();
// Copies the first queued message without taking it; false when the queue is empty.
bool PeekMessage(WindowMessage* message);
// Takes the first queued message, waiting for one; 0 when it is WM_QUIT, else 1.
int GetMessage(WindowMessage* message);
// Characters come from the system's text input as WM_CHAR already, so there is nothing to translate.
inline int TranslateMessage(const WindowMessage*) {
    return 0;
}
// Calls the window procedure of the message's window; its result (0 for a window that does not exist).
intptr_t DispatchMessage(WindowMessage* message);
// Appends a message to the queue; a mouse move right behind another of the same window replaces it. 0, or -1
// for a window that does not exist.
int PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Appends WM_QUIT.
void PostQuitMessage(int exitCode);
// Calls a window procedure (CallWindowProc); a null procedure gets the default handling.
intptr_t CallWindowProc(WindowProc proc, WindowHandle window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam);
// The default handling: WM_CLOSE destroys the window, the system commands minimise, maximise and restore it,
// Alt+F4 closes it, WM_PAINT validates it, WM_SETCURSOR sets the class cursor (1). Else 0.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The number of queued messages.
size_t QueuedMessageCount();
// Empties the queue (tests).
void ClearMessageQueue();

// The virtual-key code of an SDL key code, or 0 for a key the program cannot see.
uint32_t VirtualKeyFromSdl(int32_t sdlKey);

// ---- Desktop, message boxes ----------------------------------------------------------------------------
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1;
// The size of the first display's desktop; 0 when it cannot be had.
int32_t GetSystemMetrics(int index);
// Tests replace the desktop size; 0 x 0 restores the real one. The replaced desktop is wholly usable and
// offers one display mode, its own size.
void SetDesktopSizeOverride(int32_t width, int32_t height);
// The first display's usable area (its desktop less the panels and docks); the whole desktop when the system
// tells no more. 0, or -1 when no display can be had.
int GetUsableDesktopArea(WindowRect* area);
// Replaces width x height by the first display's mode nearest to it (the least difference in width plus
// height; the desktop's own size when the display lists no modes). 0, or -1 when no display can be had.
int GetNearestDisplayMode(int32_t* width, int32_t* height);

constexpr uint32_t MB_OK = 0, MB_ICONERROR = 0x10;
// Shows a modal message box ("\r\n" breaks lines); the text also goes to stderr, which is all there is when
// no display can be had. 1 when the box was shown, 0 when only stderr got it.
int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t flags);

// SIGINT and SIGTERM arrive as WM_CLOSE to every top-level window (a second signal ends the process at once).
void InstallCloseSignals();
