// The main window: settings, creation for windowed or full screen, its procedure, input, letterbox, resets.
//
// Calls into pieces that are not built yet are marked "Waits for": each names the call that goes in its
// place.
#include "frontend/shell/main_window.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/core/base.h"
#include "engine/core/input.h"
#include "engine/core/settings.h"
#include "engine/render/device.h"
#include "engine/render/pass.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/render_list.h"
#include "engine/scene/sprite.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "engine/tracked_window.h"
#include "frontend/shell/shell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

char LanguageName[63] = "english";
int32_t WindowedMode = 0;
int32_t WindowModeOverride = -1;
int32_t WindowedUnavailable = 0;
int32_t WindowLeft = 100, WindowTop = 100;
float SettingVolumes[3] = {1, 1, 1};

WindowHandle MainWindow = NoWindow;
int32_t MainWindowAlive = 0;
uint32_t MainView = NoId;
int32_t DeviceResetting = 0;

Icon* MainIcon = nullptr;
Cursor* NormalCursor = nullptr;
Cursor* PenaltyCursor = nullptr;
Cursor* CurrentCursor = nullptr;
int32_t OsCursorVisible = 1;
uint32_t CursorTimer = NoId;

const char* const MainWindowClass = "QorVex_Main_Window_Class";

namespace {

constexpr uint32_t WindowedStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr uint32_t FullScreenStyle = WS_POPUP | WS_VISIBLE;
// The OpenGL device draws through the main window on whichever display holds it: it offers one adapter.
constexpr int32_t AdapterCount = 1;

constexpr ResourceId WindowedBoxSprites[4] = {ContentId::WindowedBoxNormal, ContentId::WindowedBoxOver,
                                              ContentId::WindowedBoxPushed, ContentId::WindowedBoxInactive};

bool IsBuildMode() {
    return LoadMode >= FirstBuildMode && LoadMode <= LastBuildMode;
}

// A size of 0 or less takes its default; one larger than the display is clamped by the caller.
int32_t ReadSize(const char* key, int32_t defaultValue) {
    int32_t value = ReadSettingInteger(key, defaultValue);
    return value <= 0 ? defaultValue : value;
}

float ReadVolume(const char* key) {
    int32_t value = ReadSettingInteger(key, 1000);
    if (value < 0) value = 0;
    if (value > 1000) value = 1000;
    return float(value) / 1000.0f;
}

// The options panels' volume sliders: each sets its category's volume and its setting in thousandths, and two
// speak or sound a sample of their category when let go.
struct VolumeSlider {
    ResourceId Button;
    uint32_t Category;
    const char* Key;
    ResourceId ReleaseSample; // NoId none
};
constexpr VolumeSlider VolumeSliderTable[] = {
    {ContentId::MusicSlider, SoundMusic, "MusicVolume", NoId},
    {ContentId::SpeechSlider, SoundSpeech, "SpeechVolume", ContentId::SpeechSample},
    {ContentId::EffectsSlider, SoundEffects, "FXVolume", ContentId::EffectsSample},
};

const VolumeSlider* FindVolumeSlider(ResourceId button) {
    for (const VolumeSlider& slider : VolumeSliderTable)
        if (slider.Button == button) return &slider;
    return nullptr;
}

bool IsVolumeSlider(ResourceId button) {
    return FindVolumeSlider(button) != nullptr;
}

void SetVolumeFromSlider(ResourceId button, float value) {
    const VolumeSlider* slider = FindVolumeSlider(button);
    if (!slider) return;
    CategoryVolumes[slider->Category] = value;
    // Ties to even, in the default rounding mode. The file is written a few times a second while the drag
    // goes on, and at the end of the step that releases it at the latest.
    WriteSettingIntegerSoon(slider->Key, int32_t(std::nearbyint(value * 1000)));
    RefreshSoundVolumes(0);
}

void PlaySliderSample(ResourceId button) {
    const VolumeSlider* slider = FindVolumeSlider(button);
    if (slider && slider->ReleaseSample != NoId) PlaySound(slider->ReleaseSample, 0, 0, slider->Category);
}

bool InPlay() {
    return Hooks.InPlay && Hooks.InPlay();
}

void ResetAndLetterbox() {
    ResetDisplayMode();
    UpdateLetterbox();
}

// A typed character: clicked when allowed, kept when the buffer has room.
void TypeCharacter(char16_t unit) {
    const char16_t* allowed = GetText(ContentId::NameCharacters);
    if (!allowed) return;
    bool found = false;
    for (const char16_t* p = allowed; *p; ++p)
        if (*p == unit) found = true;
    if (!found) return;
    EnterCriticalSection(&EngineLock);
    PlaySoundDelayed(ContentId::TypingClick, 1, 0.0f, 0);
    LeaveCriticalSection(&EngineLock);
    int length = 0;
    while (length < TextEntryCapacity - 1 && TextEntryBuffer[length]) ++length;
    if (length >= TextEntryCapacity - 1) return;
    TextEntryBuffer[length] = unit;
    TextEntryBuffer[length + 1] = 0;
}

int32_t HideOsCursorTimer(uint32_t) {
    CursorTimer = NoId;
    HideOsCursor();
    return 0;
}

ResourceId ScreenMusic() {
    switch (AppScreen) {
    case ScreenMainMenu:
        return ContentId::MenuMusic;
    case ScreenStoryMap:
        return ContentId::MapMusic;
    case ScreenGame:
        return Hooks.CurrentMusic ? Hooks.CurrentMusic() : NoId;
    default:
        return NoId;
    }
}

} // namespace

const ButtonSliderHooks VolumeSliders = {IsVolumeSlider, SetVolumeFromSlider, PlaySliderSample};

bool IsPlainFolderName(const char* name) {
    if (!name || !name[0]) return false;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

void ReadStartupSettings() {
    char language[sizeof LanguageName] = {};
    uint32_t length = 0;
    if (ConfigPath)
        length = GetPrivateProfileString(SettingsSection, "Language", "english", language, sizeof language,
                                         ConfigPath);
    else
        length = uint32_t(strlen(strcpy(language, "english")));
    // The language names folders and files: anything but a plain name (a NUL inside it included) could reach
    // outside the program's folder.
    bool plain = IsPlainFolderName(language) && strlen(language) == length;
    strcpy(LanguageName, plain ? language : "english");
    WindowedMode = ReadSettingInteger("Windowed", 0);
    if (WindowModeOverride != -1) WindowedMode = WindowModeOverride;
    int32_t slow = ReadSettingInteger("Slow", 0);
    SlowFactor = slow < 0 ? 0 : slow; // a negative factor would run the clock backwards
    // An adapter that names no display is a setting's fault, not the computer's: the device gets adapter 0.
    int32_t adapter = ReadSettingInteger("Adapter", 0);
    if (adapter < 0 || adapter >= AdapterCount) {
        fprintf(stderr, "config.ini: Adapter=%d names no display; adapter 0 is used\n", adapter);
        adapter = 0;
    }
    AdapterIndex = uint32_t(adapter);
    SettingVolumes[0] = ReadVolume("MusicVolume");
    SettingVolumes[1] = ReadVolume("FXVolume");
    SettingVolumes[2] = ReadVolume("SpeechVolume");
    for (int i = 0; i < 3; ++i) CategoryVolumes[i] = SettingVolumes[i];
}

int InitMainWindow() {
    ReadStartupSettings();
    if (IsBuildMode()) WindowedMode = 1;
    if (!MainIcon) MainIcon = LoadIconResource(100);
    if (!MainIcon) return -1;
    // A cursor the display cannot show leaves the system's arrow.
    if (!NormalCursor) NormalCursor = LoadCursorResource(101, 32, 32);
    if (!PenaltyCursor) PenaltyCursor = LoadCursorResource(102, 32, 32);
    CurrentCursor = NormalCursor;
    WindowClass windowClass{0, MainWindowProc, AppInstance, MainIcon, NormalCursor, MainWindowClass};
    if (RegisterWindowClass(&windowClass) != 0) return -1;
    if (ApplyWindowMode() != 0) return -1;
    DeviceDescription description{};
    description.Width = uint32_t(BackBufferWidth);
    description.Height = uint32_t(BackBufferHeight);
    description.Format = WindowedMode ? 0 : 21;
    description.Window = GetSdlWindow(MainWindow);
    description.Flags = WindowedMode ? DeviceCreate : DeviceCreate | DeviceFullScreen;
    int64_t view = CreateRenderDevice("Main Window View", &description);
    if (view < 0) return -2;
    MainView = uint32_t(view);
    UpdateLetterbox();
    MainWindowAlive = 1;
    return 0;
}

int ApplyWindowMode() {
    int32_t desktopWidth = GetSystemMetrics(SM_CXSCREEN), desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    if (desktopWidth == 0 || desktopHeight == 0) return -1;
    int32_t left = ReadSettingInteger("Left", 100);
    int32_t top = ReadSettingInteger("Top", 100);
    int32_t width = ReadSize("Width", 1024);
    int32_t height = ReadSize("Height", 768);
    WindowedUnavailable =
        uint32_t(desktopWidth) <= uint32_t(width) || uint32_t(desktopHeight) <= uint32_t(height);
    int32_t screenWidth = ReadSize("ScreenWidth", desktopWidth);
    int32_t screenHeight = ReadSize("ScreenHeight", desktopHeight);
    // What the display cannot show is not made: a window fits the desktop's usable area, a full screen takes
    // the display's mode nearest its setting.
    WindowRect usable{0, 0, desktopWidth, desktopHeight};
    GetUsableDesktopArea(&usable);
    width = std::min(width, usable.Right - usable.Left);
    height = std::min(height, usable.Bottom - usable.Top);
    GetNearestDisplayMode(&screenWidth, &screenHeight);

    uint32_t style;
    int32_t x, y, outerWidth, outerHeight;
    if (WindowedMode == 0) {
        BackBufferWidth = screenWidth;
        BackBufferHeight = screenHeight;
        style = FullScreenStyle;
        x = y = 0;
        outerWidth = screenWidth;
        outerHeight = screenHeight;
    } else {
        WindowedMode = 1;
        BackBufferWidth = width;
        BackBufferHeight = height;
        style = IsBuildMode() ? WindowedStyle & ~WS_VISIBLE : WindowedStyle;
        WindowRect rect{0, 0, width, height};
        AdjustWindowRectEx(&rect, style, WS_EX_CONTROLPARENT);
        outerWidth = rect.Right - rect.Left;
        outerHeight = rect.Bottom - rect.Top;
        // The whole window lies on the desktop's usable area, its size clamped above already: a place saved
        // on a larger desktop, or one too near an edge for the window's size, moves it in.
        left = std::clamp(left, usable.Left, usable.Right - width);
        top = std::clamp(top, usable.Top, usable.Bottom - height);
        WindowLeft = left;
        WindowTop = top;
        WriteSettingInteger("Left", left);
        WriteSettingInteger("Top", top);
        x = left;
        y = top;
    }

    if (MainWindow == NoWindow) {
        MainWindow =
            CreateTrackedWindow(WS_EX_CONTROLPARENT, MainWindowClass, u"Quendril", style, x, y, outerWidth,
                                outerHeight, NoWindow, nullptr, AppInstance, nullptr, MainWindowProc);
        if (MainWindow == NoWindow) return -1;
    } else {
        SetWindowStyle(MainWindow, style);
        SetWindowPos(MainWindow, x, y, outerWidth, outerHeight, SWP_SHOWWINDOW);
    }
    AdoptClientSize();
    // A mode the player chose in the run ends the command line's choice; that choice itself is not stored.
    if (WindowModeOverride != -1 && WindowedMode != WindowModeOverride) WindowModeOverride = -1;
    if (WindowModeOverride == -1) WriteSettingInteger("Windowed", WindowedMode);
    return 0;
}

// The picture the window really shows may differ from what was asked: a window manager that does not make a
// window full screen, or makes it another size, and a high-DPI screen that gives it more pixels. The back
// buffer takes the pixels there are, and the letterbox fits the virtual screen into them, so that the
// picture and the pointer keep one mapping. True when the size changed.
bool AdoptClientSize() {
    int32_t width = 0, height = 0;
    bool changed = false;
    if (GetDrawableSize(MainWindow, &width, &height) == 0 && width > 0 && height > 0 &&
        (width != BackBufferWidth || height != BackBufferHeight)) {
        BackBufferWidth = width;
        BackBufferHeight = height;
        changed = true;
    }
    SetBackBufferSize(MainWindow, BackBufferWidth, BackBufferHeight);
    return changed;
}

void UpdateLetterbox() {
    float sx = float(BackBufferWidth) / 1024.0f, sy = float(BackBufferHeight) / 768.0f;
    float s = sx <= sy ? sx : sy;
    ScreenTransform = {s,
                       s,
                       1,
                       0,
                       0,
                       0,
                       (float(BackBufferWidth) - 1024.0f * s) / 2.0f,
                       (float(BackBufferHeight) - 768.0f * s) / 2.0f,
                       0};
    float ox = ScreenTransform.OffsetX, oy = ScreenTransform.OffsetY;
    // nearbyint rounds ties to even in the default rounding mode.
    ViewportRect = {int32_t(std::nearbyint(ox)) + 1, int32_t(std::nearbyint(oy)) + 1,
                    int32_t(std::nearbyint(ox + 1024.0f * s)), int32_t(std::nearbyint(oy + 768.0f * s))};
}

int UpdateInput() {
    int32_t* states[3] = {&MouseLeftState, &MouseMiddleState, &MouseRightState};
    for (int32_t* state : states) {
        if (*state == ButtonPressed) *state = ButtonHeld;
        if (*state == ButtonReleased) *state = ButtonUp;
    }
    float x = (float(MouseX) - ScreenTransform.OffsetX) / ScreenTransform.ScaleX;
    float y = (float(MouseY) - ScreenTransform.OffsetY) / ScreenTransform.ScaleY;
    if (Hooks.ProfilesReady && Hooks.ProfilesReady()) {
        if (Emiter* trail = GetEmiter(ContentId::CursorTrail)) {
            trail->PositionX.Main = x;
            trail->PositionY.Main = y;
        }
    }
    return 0;
}

intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (DeviceResetting == 1) return DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case WM_ACTIVATE:
        if (!MainWindowAlive) return 0;
        if (wParam & 0xFFFF) {
            ResumeScreenMusic();
            if (WindowedMode == 0) ResetAndLetterbox();
        } else {
            PauseScreenMusic();
            if (InPlay() && KeyHandler) {
                CallButtonHandler(ContentId::InGameMenuButton); // its handler pauses the game
            }
        }
        return 0;
    case WM_PAINT:
        if (WindowedMode != 0 && GetUpdateRect(window)) {
            BeginPaint(window);
            int presented =
                Direct3DDevice ? GpuPresent(Direct3DDevice, nullptr, nullptr, nullptr, nullptr) : 0;
            EndPaint(window);
            if (presented != 0) ResetAndLetterbox();
        } else if (WindowedMode == 0) {
            EndPaint(window);
        }
        return 0;
    case WM_DISPLAYCHANGE:
        if (WindowedMode != 0) ResetAndLetterbox();
        return 0;
    case WM_SIZE:
        // The window is placed only where the player or the options ask, never back against the window
        // manager's choice: the device takes the size the window has.
        if (MainWindowAlive && !Minimized && AdoptClientSize()) {
            ResetDevice();
            UpdateLetterbox();
        }
        return 0;
    case WM_CLOSE:
        if (InPlay() && Hooks.PauseGame) Hooks.PauseGame(1);
        if (Hooks.SaveProfilesSnapshot) Hooks.SaveProfilesSnapshot();
        if (Hooks.WriteProfilesFile) Hooks.WriteProfilesFile();
        PostQuitMessage(0);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        SetCursor(CurrentCursor);
        return 1;
    case WM_KEYDOWN:
        if (KeyHandler) KeyHandler(uint32_t(wParam), 0);
        return 0;
    case WM_KEYUP:
        if (KeyHandler) KeyHandler(uint32_t(wParam), 1);
        return 0;
    case WM_ENTERIDLE:
        if (InPlay() && KeyHandler && Hooks.HandleGameKey) Hooks.HandleGameKey(uint32_t(VK_ESCAPE), 0);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WindowPos*>(lParam);
        if (MainWindowAlive && WindowedMode != 0 && pos && (pos->Flags & ~SWP_NOMOVE) != 0) {
            WindowLeft = pos->X;
            WindowTop = pos->Y;
            // A dragged window moves every frame: its place is written a few times a second.
            WriteSettingIntegerSoon("Left", WindowLeft);
            WriteSettingIntegerSoon("Top", WindowTop);
        }
        return 0;
    }
    case WM_CHAR:
        if (TextEntryActive) TypeCharacter(char16_t(wParam & 0xFFFF));
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == SC_MINIMIZE) {
            Minimized = 1;
        } else if (wParam == SC_RESTORE) {
            Minimized = 0;
        } else if (wParam == SC_MAXIMIZE || wParam == SC_MAXIMIZE_CAPTION) {
            WindowedMode = 0;
            WindowModeOverride = -1;
            WriteSettingInteger("Windowed", 0);
            ResetAndLetterbox();
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        MouseX = PointParamX(lParam);
        MouseY = PointParamY(lParam);
        if (AppScreen == ScreenIntro && Hooks.IntroRunning && Hooks.IntroRunning()) {
            ShowOsCursor();
            ScheduleCursorHide(2.0f);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        MouseX = PointParamX(lParam);
        MouseY = PointParamY(lParam);
        int32_t state = (message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN)
                            ? ButtonPressed
                            : ButtonReleased;
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
            MouseLeftState = state;
        else if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP)
            MouseMiddleState = state;
        else
            MouseRightState = state;
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

int ResetDisplayMode() {
    EnterCriticalSection(&EngineLock);
    RefreshSoundVolumes(10);
    LeaveCriticalSection(&EngineLock);
    if (ApplyWindowMode() != 0) return -1;
    return ResetDevice();
}

int ResetDevice() {
    GpuPresentParameters parameters{};
    GetPresentParameters(MainView, &parameters);
    parameters.BackBufferWidth = uint32_t(BackBufferWidth);
    parameters.BackBufferHeight = uint32_t(BackBufferHeight);
    parameters.BackBufferFormat = WindowedMode ? 0 : 21;
    parameters.Windowed = WindowedMode ? 1 : 0;
    parameters.FullScreenRefreshRateInHz = 0;
    parameters.PresentationInterval = 1;
    DeviceResetting = 1;
    ReleaseBatchVertexBuffer();
    ReleaseDefaultPoolTextures();
    int32_t resetResult = Direct3DDevice ? GpuReset(Direct3DDevice, &parameters) : 0;
    if (resetResult != 0) {
        DeviceResetting = 0;
        return resetResult;
    }
    DeviceResetting = 0;
    if (!FindRenderDevice(MainView)) return -1;
    ClearTarget(GpuClearTarget, 0, 0.0f, 0);
    PresentFrame(MainView);
    CreateBatchVertexBuffer(); // result not looked at: drawing skips a missing buffer
    ResetDeviceState();
    ClearTextureCache();
    // The audio thread may run while the default-pool textures are made again.
    LeaveCriticalSection(&EngineLock);
    RecreateDefaultPoolTextures();
    EnterCriticalSection(&EngineLock);
    ResourceId box = WindowedMode ? ContentId::CheckBoxChecked : ContentId::CheckBoxUnchecked;
    for (ResourceId sprite : WindowedBoxSprites) SetLayerImage(sprite, 0, box);
    return 0;
}

const char* CaptureFramePath = nullptr;

int WriteBmpFile(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height) {
    if (!path || !pixels || width == 0 || height == 0 || width > 65536 || height > 65536) return -1;
    size_t rowBytes = size_t(width) * 4, imageBytes = rowBytes * height;
    std::vector<uint8_t> file(54 + imageBytes, 0);
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, uint32_t(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, uint32_t(-int32_t(height)), 4); // a negative height: rows from the top
    put(26, 1, 2);
    put(28, 32, 2);
    put(34, uint32_t(imageBytes), 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) put(54 + 4 * i, pixels[i], 4); // B, G, R, A bytes
    return WriteFileAtomic(path, file.data(), file.size());
}

int RenderFrame() {
    if (DeviceResetting == 1) return 0;
    if (!FindRenderDevice(MainView) || !Direct3DDevice) return -1;
    DrawFrame(MainView, 0);
    if (CaptureFramePath) {
        uint32_t width = 0, height = 0;
        GpuGetBackBufferSize(Direct3DDevice, &width, &height);
        std::vector<uint32_t> pixels(size_t(width) * height);
        if (!pixels.empty() && GpuReadBackBuffer(Direct3DDevice, pixels.data(), pixels.size()) == 0)
            WriteBmpFile(CaptureFramePath, pixels.data(), width, height);
        CaptureFramePath = nullptr;
    }
    return PresentFrame(MainView);
}

void HideOsCursor() {
    if (!OsCursorVisible) return;
    ShowCursor(false);
    OsCursorVisible = 0;
}

void ShowOsCursor() {
    if (OsCursorVisible) return;
    ShowCursor(true);
    OsCursorVisible = 1;
}

void SetGameCursor(Cursor* cursor) {
    SetCursor(cursor);
    CurrentCursor = cursor;
}

void ScheduleCursorHide(float delay) {
    if (CursorTimer != NoId) RemoveTimer(CursorTimer);
    CursorTimer = AddTimer(HideOsCursorTimer, delay);
}

void PauseScreenMusic() {
    ResourceId music = ScreenMusic();
    if (music == NoId) return;
    PauseSound(music, 0);
}

void ResumeScreenMusic() {
    ResourceId music = ScreenMusic();
    if (music == NoId) return;
    ResumeSound(music, 0);
    RefreshSoundVolumes(10);
}

int DestroyMainWindow() {
    if (DestroyTrackedWindow(MainWindow) == -1) return -1;
    MainWindow = NoWindow;
    if (UnregisterWindowClass(MainWindowClass, AppInstance) != 0) return -1;
    MainWindowAlive = 0;
    return 0;
}
