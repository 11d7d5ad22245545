// Windows, the message queue and the translation of SDL's events into window messages.
#include "platform/window.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Owns the SDL cursor, which DestroyCursor frees together with this object.
struct Cursor {
    SDL_Cursor* Sdl;
};
// Owns its surface until DestroyIcon.
struct Icon {
    SDL_Surface* Surface;
};

namespace {

struct ClassEntry {
    std::string Name;
    WindowClass Class;
};

// One live window. The handle is SDL's own window id, so the windowID in an SDL event can be
// looked up directly with FindWindow.
struct WindowEntry {
    WindowHandle Handle;
    SDL_Window* Sdl;
    // Starts as the class's procedure and can be swapped for this window alone by SetWindowProc.
    // Null means DefWindowProc.
    WindowProc Proc;
    WindowHandle Parent;
    const ClassEntry* Class; // index into Classes is not kept: classes outlive their windows
    // Only a record of the wanted style: PlaceWindow is what turns it into border, full-screen and
    // visibility state.
    uint32_t Style;
    uint32_t ExStyle;
    // The size mouse positions are scaled to. Both are 0 when none has been set, and the drawable
    // size is used then.
    int32_t BackWidth, BackHeight;
    bool Invalid;        // exposed and not painted since
    uintptr_t Commanded; // the system command the default handling carried out, whose event is not sent back
    std::string ClassName;
};

// FindClass returns pointers into this vector, so registering or unregistering a class invalidates
// them. Neither this nor the window list or queue has a lock; callers have to stay on one thread.
std::vector<ClassEntry> Classes;
// Creating or destroying a window may move the entries, so a WindowEntry pointer must not be kept
// across either.
std::vector<WindowEntry> Windows;
// Translated SDL events and messages posted by the program share this one queue and leave it in
// the order they came.
std::deque<WindowMessage> Queue;
// Not owned. DestroyCursor resets it when the cursor in use goes away.
Cursor* CurrentCursor = nullptr;
bool CursorShown = true;
// In force when both are above 0; GetSystemMetrics then answers without starting SDL video.
int32_t DesktopOverrideWidth = 0, DesktopOverrideHeight = 0;
// 0 means no signal yet, 1 one waiting to be turned into WM_CLOSE, 2 one already delivered. The
// handler writes it, hence the volatile sig_atomic_t.
volatile std::sig_atomic_t CloseSignals = 0;

// Starts video on first need, so functions that use it need no separate set-up call. A failure is
// not remembered; the next call tries again.
bool VideoReady() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Signals are ours: they become WM_CLOSE through the queue, like the window's close box.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // With high DPI left on, the drawable can have more pixels than the window has units, which is
    // why MousePoint scales.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    InstallCloseSignals();
    return true;
}

WindowEntry* FindWindow(WindowHandle handle) {
    for (auto& w : Windows)
        if (w.Handle == handle) return &w;
    return nullptr;
}

// Class names compare without regard to case, as in Win32, so two names that differ only in case
// count as the same class.
const ClassEntry* FindClass(const char* name) {
    if (!name) return nullptr;
    for (auto& c : Classes)
        if (SDL_strcasecmp(c.Name.c_str(), name) == 0) return &c;
    return nullptr;
}

} // namespace

// Converts a zero-terminated UTF-16 string. Null gives an empty string, and half of a surrogate
// pair without its partner becomes U+FFFD.
std::string Utf8FromUtf16(const char16_t* text) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; text[i]; ++i) {
        uint32_t c = text[i];
        // Looking one unit ahead stays inside the string, since at worst it reads the terminator,
        // which is no low surrogate.
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as
            // the bytes F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// UTF-8 text input into UTF-16 units; a malformed sequence gives U+FFFD.
std::u16string Utf16FromUtf8(const char* text) {
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        uint32_t c = *s;
        // The leading bits of the first byte tell how many more follow: 0xE2 >> 4 is 14, so two. A
        // stray continuation byte or an impossible lead gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out += u'\uFFFD';
            ++s;
            continue;
        }
        // Strips the length marker from the lead byte. With two further bytes the mask is 0x3F >>
        // 2 = 0x0F, so 0xE2 leaves 2.
        c &= extra == 0 ? 0x7F : (0x3F >> extra);
        int i = 1;
        for (; i <= extra; ++i) {
            // The terminator is no continuation byte either, so a sequence cut off by the end of
            // the text stops here and is not read past.
            if ((s[i] & 0xC0) != 0x80) break;
            c = (c << 6) | (s[i] & 0x3F);
        }
        if (i <= extra || c > 0x10FFFF) {
            out += u'\uFFFD';
            // Skips just the bytes that fitted. In E2 82 41 the first two become one U+FFFD and 41
            // is then read as the letter A.
            s += i;
            continue;
        }
        s += i;
        if (c >= 0x10000) {
            // The 20 bits left after the subtraction split into two halves of 10: 0x1F600 gives
            // 0xF600, hence D83D and DE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

bool IsFullScreenStyle(uint32_t style) {
    // WS_CAPTION is made of two bits, so the whole value is compared: a popup with just one of
    // them, a plain border, still counts as full screen. Size plays no part.
    return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
}

// Full screen at the desktop's size is SDL's desktop full screen; any other size changes the display mode.
int ApplyFullScreen(WindowEntry* w, int32_t width, int32_t height) {
    int32_t dw = GetSystemMetrics(SM_CXSCREEN), dh = GetSystemMetrics(SM_CYSCREEN);
    if (DesktopOverrideWidth > 0 && DesktopOverrideHeight > 0) {
        // A desktop the tests made up has no display behind it: its full screen is a frameless window of the
        // mode's size at its origin, as a display of that size would show it.
        if (SDL_GetWindowFlags(w->Sdl) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(w->Sdl, 0);
        SDL_SetWindowBordered(w->Sdl, SDL_FALSE);
        SDL_SetWindowSize(w->Sdl, width, height);
        SDL_SetWindowPosition(w->Sdl, 0, 0);
        return 0;
    }
    if (width == dw && height == dh) return SDL_SetWindowFullscreen(w->Sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_DisplayMode wanted{}, closest{};
    wanted.w = width;
    wanted.h = height;
    int display = SDL_GetWindowDisplayIndex(w->Sdl);
    // SDL looks for the closest mode at least as large as the one wanted. When there is none, the
    // window still goes full screen below, with the display mode it had.
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest)) {
        // Full screen is left first so that the size and mode are set on an ordinary window; the
        // return line then enters full screen with them.
        SDL_SetWindowFullscreen(w->Sdl, 0);
        SDL_SetWindowSize(w->Sdl, width, height);
        SDL_SetWindowDisplayMode(w->Sdl, &closest);
    }
    return SDL_SetWindowFullscreen(w->Sdl, SDL_WINDOW_FULLSCREEN);
}

// Brings the SDL window in line with the recorded style. SWP_NOSIZE and SWP_NOMOVE matter only in
// the windowed branch: a full-screen style uses width and height whatever the flags say, so
// callers must pass a real size there.
int PlaceWindow(WindowEntry* w, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    if (IsFullScreenStyle(w->Style)) {
        if (ApplyFullScreen(w, width, height) != 0) return -1;
    } else {
        // Full screen has to end before border, size and position are set, or they would not apply
        // to the windowed state.
        if (SDL_GetWindowFlags(w->Sdl) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(w->Sdl, 0);
        SDL_SetWindowBordered(w->Sdl, (w->Style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
        if (!(flags & SWP_NOSIZE)) SDL_SetWindowSize(w->Sdl, width, height);
        if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(w->Sdl, x, y);
    }
    // Visibility is decided afresh on each call. SWP_SHOWWINDOW is not written into the style, so
    // a later call without it hides a window that lacks WS_VISIBLE.
    if ((flags & SWP_SHOWWINDOW) || (w->Style & WS_VISIBLE))
        SDL_ShowWindow(w->Sdl);
    else
        SDL_HideWindow(w->Sdl);
    return 0;
}

// A window position in SDL's window units into the window's back-buffer pixels.
intptr_t MousePoint(WindowEntry* w, int32_t x, int32_t y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->Sdl, &ww, &wh);
    int32_t bw = w->BackWidth, bh = w->BackHeight;
    // No back-buffer size was set, so the real pixel size of the drawable stands in.
    if (bw <= 0 || bh <= 0) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(w->Sdl, &dw, &dh);
        bw = dw;
        bh = dh;
    }
    // Zero sizes, as a window may report while it is minimised, must not reach the division.
    if (ww > 0 && wh > 0 && bw > 0 && bh > 0 && (ww != bw || wh != bh)) {
        // Example: in a window 800 units wide with a back buffer of 1600, x = 100 becomes 100 *
        // 1600 / 800 = 200. The 64-bit product cannot overflow.
        x = int32_t(int64_t(x) * bw / ww);
        y = int32_t(int64_t(y) * bh / wh);
    }
    return MakePointParam(x, y);
}

uintptr_t HeldButtons() {
    // Asks for SDL's current button state and not for one carried by the event being translated.
    uint32_t state = SDL_GetMouseState(nullptr, nullptr);
    uintptr_t keys = 0;
    if (state & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
    if (state & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
    if (state & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
    return keys;
}

void Post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
          const WindowPos* pos = nullptr) {
    // A move directly behind another move of the same window overwrites it, so a slow program does
    // not work through a trail of old positions. A click in between stops the merge, which keeps
    // moves and clicks in order.
    if (message == WM_MOUSEMOVE && !Queue.empty() && Queue.back().Message == WM_MOUSEMOVE &&
        Queue.back().Window == window) {
        Queue.back().WParam = wParam;
        Queue.back().LParam = lParam;
        return;
    }
    WindowMessage m{window, message, wParam, lParam, {}};
    // The position is copied into the message, because the caller's structure may be gone by the
    // time it is dispatched.
    if (pos) m.Pos = *pos;
    Queue.push_back(m);
}

bool Queued(WindowHandle window, uint32_t message) {
    for (auto& m : Queue)
        if (m.Window == window && m.Message == message) return true;
    return false;
}

void PostClose(WindowHandle window) {
    // One WM_CLOSE at a time: the close box, SDL's quit event and a signal may ask together, and
    // the program should be asked once.
    if (!Queued(window, WM_CLOSE)) Post(window, WM_CLOSE, 0, 0);
}

// Reports the position and size SDL has now, not the event's own numbers. The flag names what did
// not change and so chooses WM_MOVE or WM_SIZE; WM_WINDOWPOSCHANGED follows with the full
// rectangle.
void PostPosition(WindowEntry* w, uint32_t changedFlags) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w->Sdl, &x, &y);
    SDL_GetWindowSize(w->Sdl, &width, &height);
    WindowPos pos{x, y, width, height, changedFlags};
    if (changedFlags & SWP_NOSIZE)
        Post(w->Handle, WM_MOVE, 0, MakePointParam(x, y));
    else
        Post(w->Handle, WM_SIZE, 0, MakePointParam(width, height));
    Post(w->Handle, WM_WINDOWPOSCHANGED, 0, 0, &pos);
}

void TranslateWindowEvent(WindowEntry* w, const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(w->Handle, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Post(w->Handle, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // Stays set until EndPaint or the default WM_PAINT handling clears it. Further exposures
        // while a WM_PAINT waits add no second one.
        w->Invalid = true;
        if (!Queued(w->Handle, WM_PAINT)) Post(w->Handle, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostClose(w->Handle);
        break;
    case SDL_WINDOWEVENT_MOVED:
        PostPosition(w, SWP_NOSIZE);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        PostPosition(w, SWP_NOMOVE);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The event answers our own SDL_MinimizeWindow call, so it only clears the mark. Sent on
        // as a command, it would ask the program for what it has just done.
        if (w->Commanded == SC_MINIMIZE)
            w->Commanded = 0;
        else
            Post(w->Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (w->Commanded == SC_RESTORE)
            w->Commanded = 0;
        else
            Post(w->Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // The window manager has maximised already; the program decides what a maximise means, so the window
        // is put back and the command delivered, unless the default handling asked for it.
        if (w->Commanded == SC_MAXIMIZE) {
            w->Commanded = 0;
        } else {
            SDL_RestoreWindow(w->Sdl);
            Post(w->Handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        }
        break;
    case SDL_WINDOWEVENT_ENTER:
        // Entering the window asks for its cursor again; the default handling sets the one of the
        // window's class.
        Post(w->Handle, WM_SETCURSOR, w->Handle, 0);
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        Post(w->Handle, WM_DISPLAYCHANGE, 0, 0);
        break;
    default:
        break;
    }
}

void TranslateKey(const SDL_KeyboardEvent& e, bool down) {
    WindowEntry* w = FindWindow(e.windowID);
    if (!w) return;
    uint32_t vk = VirtualKeyFromSdl(e.keysym.sym);
    // Keys without a virtual key code are dropped here; the characters they type still arrive
    // through text input.
    if (!vk) return;
    // As in Windows, keys pressed with Alt, and F10 by itself, are system keys. DefWindowProc
    // relies on this for Alt+F4.
    bool system = (e.keysym.mod & KMOD_ALT) || vk == VK_F10;
    Post(w->Handle, system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP), vk, 0);
    // The control characters Windows makes from these keys; text input does not carry them.
    if (down && !system && (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE))
        Post(w->Handle, WM_CHAR, vk, 0);
}

void TranslateEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        // Only top-level windows are asked to close. PostClose touches the queue and not the
        // window list, so the loop may run over the list directly.
        for (auto& w : Windows)
            if (w.Parent == NoWindow) PostClose(w.Handle);
        break;
    case SDL_WINDOWEVENT:
        if (WindowEntry* w = FindWindow(e.window.windowID)) TranslateWindowEvent(w, e.window);
        break;
    case SDL_DISPLAYEVENT:
        for (auto& w : Windows)
            if (w.Parent == NoWindow && !Queued(w.Handle, WM_DISPLAYCHANGE))
                Post(w.Handle, WM_DISPLAYCHANGE, 0, 0);
        break;
    case SDL_KEYDOWN:
        TranslateKey(e.key, true);
        break;
    case SDL_KEYUP:
        TranslateKey(e.key, false);
        break;
    case SDL_TEXTINPUT:
        if (WindowEntry* w = FindWindow(e.text.windowID)) {
            for (char16_t unit : Utf16FromUtf8(e.text.text))
                if (unit >= 0x20) Post(w->Handle, WM_CHAR, unit, 0);
        }
        break;
    case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches; they carry this id and are ignored, here and
        // for the buttons.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (WindowEntry* w = FindWindow(e.motion.windowID))
            Post(w->Handle, WM_MOUSEMOVE, HeldButtons(), MousePoint(w, e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        WindowEntry* w = FindWindow(e.button.windowID);
        if (!w) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        uint32_t message = 0;
        if (e.button.button == SDL_BUTTON_LEFT)
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        // A click count of two is still two presses: the window class asks for no double clicks.
        if (message) Post(w->Handle, message, HeldButtons(), MousePoint(w, e.button.x, e.button.y));
        break;
    }
    default:
        break;
    }
}

// Runs in signal context, so it does no more than set the flag; PumpEvents does the rest. A second
// signal, whether or not the first was delivered, restores the default action and raises itself
// again, so a program that hangs can still be ended.
void CloseSignalHandler(int signal) {
    if (CloseSignals) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    CloseSignals = 1;
}

} // namespace

// ---- Cursors and icons ---------------------------------------------------------------------------------

namespace {
// Copies the pixels into a new surface, so the caller's array can go afterwards. The caller owns
// the surface. Missing pixels or an empty size give null.
SDL_Surface* SurfaceFromPixels(const uint32_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    // Goes row by row because SDL may pad its rows: the pitch can be larger than width * 4, while
    // the source rows are packed.
    for (int y = 0; y < height; ++y)
        memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, pixels + size_t(y) * width,
               size_t(width) * 4);
    return surface;
}
} // namespace

// Unlike an icon, a cursor needs video running, so this may start it.
Cursor* CreateCursorFromPixels(const uint32_t* pixels, int width, int height, int hotX, int hotY) {
    if (!VideoReady()) return nullptr;
    SDL_Surface* surface = SurfaceFromPixels(pixels, width, height);
    if (!surface) return nullptr;
    SDL_Cursor* sdl = SDL_CreateColorCursor(surface, hotX, hotY);
    // SDL keeps its own copy of the image, so the surface is freed whether or not the cursor was
    // made.
    SDL_FreeSurface(surface);
    if (!sdl) return nullptr;
    return new Cursor{sdl};
}

Icon* CreateIconFromPixels(const uint32_t* pixels, int width, int height) {
    SDL_Surface* surface = SurfaceFromPixels(pixels, width, height);
    if (!surface) return nullptr;
    return new Icon{surface};
}

void DestroyCursor(Cursor* cursor) {
    if (!cursor) return;
    // Switches to the default cursor before the one in use is freed. A registered class may still
    // hold this pointer for WM_SETCURSOR, so the class has to go first.
    if (CurrentCursor == cursor) SetCursor(nullptr);
    SDL_FreeCursor(cursor->Sdl);
    delete cursor;
}

void DestroyIcon(Icon* icon) {
    if (!icon) return;
    SDL_FreeSurface(icon->Surface);
    delete icon;
}

void SetCursor(Cursor* cursor) {
    // Nothing is done when the cursor is already the current one, so repeated WM_SETCURSOR
    // handling costs no SDL call.
    if (CurrentCursor == cursor) return;
    CurrentCursor = cursor;
    // Before video starts only the pointer is recorded; null stands for SDL's default cursor.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_SetCursor(cursor ? cursor->Sdl : SDL_GetDefaultCursor());
}

Cursor* GetCursor() {
    return CurrentCursor;
}

void ShowCursor(bool show) {
    CursorShown = show;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool IsCursorShown() {
    return CursorShown;
}

// ---- Classes and windows -------------------------------------------------------------------------------

int AdjustWindowRectEx(WindowRect* rect, uint32_t, uint32_t) {
    // The rectangle stays as it is: SDL places and sizes the client area, so there is no frame to
    // add.
    return rect ? 0 : -1;
}

int RegisterWindowClass(const WindowClass* windowClass) {
    // Refuses a missing or empty name and one that is already registered, in whatever case it is
    // written.
    if (!windowClass || !windowClass->Name || !windowClass->Name[0] || FindClass(windowClass->Name))
        return -1;
    Classes.push_back({windowClass->Name, *windowClass});
    // The caller's name may not live as long as the class, so the stored pointer is cleared and
    // the entry's own string is the one to use. The icon and cursor pointers are kept and have to
    // stay valid.
    Classes.back().Class.Name = nullptr;
    return 0;
}

int UnregisterWindowClass(const char* name, void*) {
    const ClassEntry* entry = FindClass(name);
    if (!entry) return -1;
    // A class with live windows cannot go: their default WM_SETCURSOR handling still looks it up
    // by name.
    for (auto& w : Windows)
        if (SDL_strcasecmp(w.ClassName.c_str(), name) == 0) return -1;
    Classes.erase(Classes.begin() + (entry - Classes.data()));
    return 0;
}

WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char16_t* title, uint32_t style,
                            int32_t x, int32_t y, int32_t width, int32_t height, WindowHandle parent, void*,
                            void*, void*) {
    const ClassEntry* entry = FindClass(className);
    // The class and size are checked before VideoReady, so a bad request does not start video.
    if (!entry || width <= 0 || height <= 0 || !VideoReady()) return NoWindow;
    // Created hidden, so the window does not flash up with the wrong border or size; PlaceWindow
    // shows it once the style is applied.
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    SDL_Window* sdl = SDL_CreateWindow(Utf8FromUtf16(title).c_str(), x, y, width, height, flags);
    if (!sdl) return NoWindow;
    WindowEntry w{};
    w.Handle = SDL_GetWindowID(sdl);
    w.Sdl = sdl;
    // Copied from the class, so a later SetWindowProc on one window leaves the others as they are.
    w.Proc = entry->Class.Proc;
    w.Parent = parent;
    w.Style = style;
    w.ExStyle = exStyle;
    w.ClassName = entry->Name;
    if (entry->Class.ClassIcon) SDL_SetWindowIcon(sdl, entry->Class.ClassIcon->Surface);
    Windows.push_back(w);
    // The entry must be in the list and the style set before this call, which works from the
    // entry. On failure both the entry and the SDL window are taken back.
    if (PlaceWindow(&Windows.back(), x, y, width, height, 0) != 0) {
        Windows.pop_back();
        SDL_DestroyWindow(sdl);
        return NoWindow;
    }
    // The first window whose class has a cursor sets it; one already chosen is left alone.
    if (entry->Class.ClassCursor && !CurrentCursor) SetCursor(entry->Class.ClassCursor);
    return w.Handle;
}

// Ends the window without sending it a message. Windows that name it as their parent stay in the
// list. The entry pointer is invalid after the erase.
int DestroyWindow(WindowHandle window) {
    WindowEntry* w = FindWindow(window);
    if (!w) return -1;
    SDL_DestroyWindow(w->Sdl);
    Windows.erase(Windows.begin() + (w - Windows.data()));
    // Messages for a window that is gone would reach nobody.
    for (auto it = Queue.begin(); it != Queue.end();) it = it->Window == window ? Queue.erase(it) : it + 1;
    return 0;
}

bool IsWindow(WindowHandle window) {
    return FindWindow(window) != nullptr;
}

int GetWindowInfo(WindowHandle window, WindowInfo* info) {
    WindowEntry* w = FindWindow(window);
    if (!w || !info) return -1;
    int x = 0, y = 0, width = 0, height = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(w->Sdl, &x, &y);
    SDL_GetWindowSize(w->Sdl, &width, &height);
    // Where the platform cannot tell the border sizes they count as 0, and both rectangles come
    // out the same.
    if (SDL_GetWindowBordersSize(w->Sdl, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    info->Client = {x, y, x + width, y + height};
    // Example: a client area of 800 by 600 at 100,100 with borders of 4 and a title bar of 30
    // gives 96,70 to 904,704.
    info->Window = {x - left, y - top, x + width + right, y + height + bottom};
    info->Style = w->Style;
    info->ExStyle = w->ExStyle;
    info->BorderWidth = uint32_t(left);
    info->BorderHeight = uint32_t(bottom);
    return 0;
}

WindowHandle GetParent(WindowHandle window) {
    WindowEntry* w = FindWindow(window);
    return w ? w->Parent : NoWindow;
}

int ScreenToClient(WindowHandle window, int32_t* x, int32_t* y) {
    WindowEntry* w = FindWindow(window);
    if (!w || !x || !y) return -1;
    int wx = 0, wy = 0;
    // SDL's window position is that of the client area, so subtracting it is enough: screen x 150
    // in a window at 100 is client x 50.
    SDL_GetWindowPosition(w->Sdl, &wx, &wy);
    *x -= wx;
    *y -= wy;
    return 0;
}

WindowProc GetWindowProc(WindowHandle window) {
    WindowEntry* w = FindWindow(window);
    return w ? w->Proc : nullptr;
}

WindowProc SetWindowProc(WindowHandle window, WindowProc proc) {
    WindowEntry* w = FindWindow(window);
    if (!w) return nullptr;
    WindowProc previous = w->Proc;
    w->Proc = proc;
    return previous;
}

uint32_t SetWindowStyle(WindowHandle window, uint32_t style) {
    WindowEntry* w = FindWindow(window);
    if (!w) return 0;
    uint32_t previous = w->Style;
    // Nothing changes on screen yet; the new style takes effect with the next SetWindowPos.
    w->Style = style;
    return previous;
}

uint32_t GetWindowStyle(WindowHandle window) {
    WindowEntry* w = FindWindow(window);
    return w ? w->Style : 0;
}

int SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    WindowEntry* w = FindWindow(window);
    if (!w) return -1;
    // An empty size is refused unless SWP_NOSIZE says it is not to be used.
    if (!(flags & SWP_NOSIZE) && (width <= 0 || height <= 0)) return -1;
    return PlaceWindow(w, x, y, width, height, flags);
}

int SetWindowText(WindowHandle window, const char16_t* text) {
    WindowEntry* w = FindWindow(window);
    if (!w) return -1;
    SDL_SetWindowTitle(w->Sdl, Utf8FromUtf16(text).c_str());
    return 0;
}

std::string GetWindowTitle(WindowHandle window) {
    WindowEntry* w = FindWindow(window);
    return w ? SDL_GetWindowTitle(w->Sdl) : "";
}

int SetWindowIcon(WindowHandle window, Icon* icon) {
    WindowEntry* w = FindWindow(window);
    if (!w || !icon) return -1;
    SDL_SetWindowIcon(w->Sdl, icon->Surface);
    return 0;
}

int GetDrawableSize(WindowHandle window, int32_t* width, int32_t* height) {
    WindowEntry* w = FindWindow(window);
    if (!w || !width || !height) return -1;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w->Sdl, &dw, &dh);
    *width = dw;
    *height = dh;
    return 0;
}

int SetBackBufferSize(WindowHandle window, int32_t width, int32_t height) {
    WindowEntry* w = FindWindow(window);
    if (!w) return -1;
    // The two are set or cleared together: if either is 0 or less, both become 0 and MousePoint
    // goes back to the drawable size.
    w->BackWidth = width > 0 && height > 0 ? width : 0;
    w->BackHeight = width > 0 && height > 0 ? height : 0;
    return 0;
}

SDL_Window* GetSdlWindow(WindowHandle window) {
    WindowEntry* w = FindWindow(window);
    return w ? w->Sdl : nullptr;
}

bool GetUpdateRect(WindowHandle window) {
    WindowEntry* w = FindWindow(window);
    return w && w->Invalid;
}

int BeginPaint(WindowHandle window) {
    // Only checks the handle. The window stays marked invalid until EndPaint, so GetUpdateRect
    // still answers true while painting.
    return FindWindow(window) ? 0 : -1;
}

int EndPaint(WindowHandle window) {
    WindowEntry* w = FindWindow(window);
    if (!w) return -1;
    w->Invalid = false;
    return 0;
}

// ---- The message queue ---------------------------------------------------------------------------------

void PumpEvents() {
    // Comes before the check for SDL so that a signal is handled even when events were never
    // started.
    if (CloseSignals == 1) {
        CloseSignals = 2; // delivered; a further signal ends the process
        for (auto& w : Windows)
            if (w.Parent == NoWindow) PostClose(w.Handle);
    }
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    SDL_Event events[64];
    // Takes events in batches until none are left: 100 waiting events come as 64, then 36, then 0.
    // Events that the translation itself causes are picked up by a later round.
    for (;;) {
        int count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (count <= 0) break;
        for (int i = 0; i < count; ++i) TranslateEvent(events[i]);
    }
}

bool PeekMessage(WindowMessage* message) {
    PumpEvents();
    if (Queue.empty()) return false;
    // The message stays in the queue; GetMessage is what takes it out.
    if (message) *message = Queue.front();
    return true;
}

int GetMessage(WindowMessage* message) {
    PumpEvents();
    while (Queue.empty()) {
        if (SDL_WasInit(SDL_INIT_EVENTS))
            SDL_WaitEventTimeout(nullptr, 50);
        else
            SDL_Delay(10);
        PumpEvents();
    }
    // Copied before the pop, which destroys the queue's own element.
    WindowMessage m = Queue.front();
    Queue.pop_front();
    if (message) *message = m;
    // 0 ends the usual message loop; the exit code is then in WParam.
    return m.Message == WM_QUIT ? 0 : 1;
}

intptr_t DispatchMessage(WindowMessage* message) {
    if (!message) return 0;
    WindowEntry* w = FindWindow(message->Window);
    // A window may have been destroyed after its message was taken out, and WM_QUIT belongs to no
    // window; both end here with 0.
    if (!w) return 0;
    // The pointer is made only now because it leads into the caller's copy of the message. It is
    // valid for as long as that copy, so a procedure must not keep it.
    intptr_t lParam = message->Message == WM_WINDOWPOSCHANGED ? intptr_t(&message->Pos) : message->LParam;
    return CallWindowProc(w->Proc, message->Window, message->Message, message->WParam, lParam);
}

int PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!FindWindow(window)) return -1;
    // Here lParam is a pointer, which may no longer be valid when the message is read, so what it
    // points to is copied into the message.
    if (message == WM_WINDOWPOSCHANGED) {
        const auto* pos = reinterpret_cast<const WindowPos*>(lParam);
        if (!pos) return -1;
        Post(window, message, wParam, 0, pos);
        return 0;
    }
    Post(window, message, wParam, lParam);
    return 0;
}

void PostQuitMessage(int exitCode) {
    // Goes behind what is already waiting, so those messages are still delivered first. The cast
    // through intptr_t keeps a negative exit code: -1 comes back as -1.
    Queue.push_back({NoWindow, WM_QUIT, uintptr_t(intptr_t(exitCode)), 0, {}});
}

intptr_t CallWindowProc(WindowProc proc, WindowHandle window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam) {
    if (!proc) return DefWindowProc(window, message, wParam, lParam);
    return proc(window, message, wParam, lParam);
}

// What a procedure falls back on for messages it does not handle itself. Unknown messages and
// windows give 0.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)lParam;
    WindowEntry* w = FindWindow(window);
    if (!w) return 0;
    switch (message) {
    case WM_CLOSE:
        // This removes the entry w points to, so nothing may use w afterwards.
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        w->Invalid = false;
        return 0;
    case WM_ERASEBKGND:
        // Nonzero tells the caller that the background needs no further erasing.
        return 1;
    case WM_SETCURSOR: {
        const ClassEntry* entry = FindClass(w->ClassName.c_str());
        if (entry && entry->Class.ClassCursor) SetCursor(entry->Class.ClassCursor);
        return 1;
    }
    case WM_SYSKEYDOWN:
        // Alt+F4 becomes a system command first, so the window's procedure can still step in at
        // WM_SYSCOMMAND and again at WM_CLOSE.
        if (wParam == VK_F4) Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // Windows keeps the low four bits of the command for its own use, so they are masked off
        // before comparing: 0xF021 counts as 0xF020.
        switch (wParam & 0xFFF0) {
        // A command that came from the window manager finds the window in its state already.
        case SC_MINIMIZE:
            if (SDL_GetWindowFlags(w->Sdl) & SDL_WINDOW_MINIMIZED) break;
            // Marked before the call, so that the event SDL sends for it is recognised as ours in
            // TranslateWindowEvent.
            w->Commanded = SC_MINIMIZE;
            SDL_MinimizeWindow(w->Sdl);
            break;
        case SC_MAXIMIZE:
            if (SDL_GetWindowFlags(w->Sdl) & SDL_WINDOW_MAXIMIZED) break;
            w->Commanded = SC_MAXIMIZE;
            SDL_MaximizeWindow(w->Sdl);
            break;
        case SC_RESTORE:
            if (!(SDL_GetWindowFlags(w->Sdl) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) break;
            w->Commanded = SC_RESTORE;
            SDL_RestoreWindow(w->Sdl);
            break;
        case SC_CLOSE:
            // Goes through the queue and does not destroy at once, so the procedure can refuse or
            // ask the user.
            PostClose(window);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

size_t QueuedMessageCount() {
    return Queue.size();
}

void ClearMessageQueue() {
    Queue.clear();
}

uint32_t VirtualKeyFromSdl(int32_t key) {
    // SDL names letter keys by their small letter and Win32 by the capital, so the range is
    // shifted: d is 3 after a and becomes D. Digits have the same code in both.
    if (key >= SDLK_a && key <= SDLK_z) return uint32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint32_t(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return uint32_t(VK_F1 + (key - SDLK_F1));
    // 0x61 is the Win32 code of keypad 1, so keypad 3 gives 0x63. SDL puts keypad 0 after 9, which
    // is why it has its own case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return uint32_t(0x61 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    // Left and right variants of Shift, Ctrl and Alt give the same code; the side is not kept.
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_KP_0:
        return 0x60;
    default:
        return 0;
    }
}

// ---- Desktop, message boxes ----------------------------------------------------------------------------

int32_t GetSystemMetrics(int index) {
    // With an override, metrics other than the two screen sizes are 0, the same answer as without
    // one.
    if (DesktopOverrideWidth > 0 && DesktopOverrideHeight > 0)
        return index == SM_CXSCREEN ? DesktopOverrideWidth : index == SM_CYSCREEN ? DesktopOverrideHeight : 0;
    // May start video. A caller has to be ready for 0 when that fails.
    if (!VideoReady()) return 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return index == SM_CXSCREEN ? mode.w : index == SM_CYSCREEN ? mode.h : 0;
}

void SetDesktopSizeOverride(int32_t width, int32_t height) {
    DesktopOverrideWidth = width;
    DesktopOverrideHeight = height;
}

int GetUsableDesktopArea(WindowRect* area) {
    int32_t width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (!area || width <= 0 || height <= 0) return -1;
    *area = {0, 0, width, height};
    SDL_Rect usable;
    // A made-up desktop has no panels or task bar, so the full rectangle stays the answer. It also
    // stays when SDL cannot tell or reports an empty area.
    if (DesktopOverrideWidth == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
        usable.h > 0)
        *area = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    return 0;
}

// The wanted size goes in through the pointers and is replaced by the nearest one available. On
// failure both values stay untouched.
int GetNearestDisplayMode(int32_t* width, int32_t* height) {
    int32_t desktopWidth = GetSystemMetrics(SM_CXSCREEN), desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    if (!width || !height || desktopWidth <= 0 || desktopHeight <= 0) return -1;
    // Distance is the difference in width plus that in height. For a wanted 800 by 600, a 1920 by
    // 1080 desktop is 1120 + 480 = 1600 away and a 1024 by 768 mode 224 + 168 = 392, so the mode
    // wins.
    auto distance = [&](int64_t w, int64_t h) { return std::abs(w - *width) + std::abs(h - *height); };
    // Starting from the desktop size means there is an answer even with no modes listed, and the
    // desktop wins a tie.
    int32_t bestWidth = desktopWidth, bestHeight = desktopHeight;
    int64_t best = distance(desktopWidth, desktopHeight);
    int modes = DesktopOverrideWidth == 0 ? SDL_GetNumDisplayModes(0) : 0;
    for (int i = 0; i < modes; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
        int64_t d = distance(mode.w, mode.h);
        if (d < best) {
            best = d;
            bestWidth = mode.w;
            bestHeight = mode.h;
        }
    }
    *width = bestWidth;
    *height = bestHeight;
    return 0;
}

// Returns 1 when the box was shown and 0 when it was not. The text goes to stderr first in both
// cases, so it can be read without a screen.
int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t flags) {
    std::string body;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '\r') body += *p;
    fprintf(stderr, "%s: %s\n", caption ? caption : "", body.c_str());
    fflush(stderr);
    // A headless driver has no screen to show a box on, and a box from another display would block for ever.
    const char* driver =
        SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : getenv("SDL_VIDEODRIVER");
    if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) return 0;
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) return 0;
    uint32_t kind = (flags & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_Window* parent = owner == NoWindow ? nullptr : GetSdlWindow(owner);
    return SDL_ShowSimpleMessageBox(kind, caption ? caption : "", body.c_str(), parent) == 0 ? 1 : 0;
}

void InstallCloseSignals() {
    // The handlers go in once per process, even if video is started again.
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action {};
    // A handler set by sigaction stays in place after it runs, so a second signal reaches it too
    // and can end the process.
    action.sa_handler = CloseSignalHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
