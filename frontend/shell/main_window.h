// The settings, the one main window and its procedure, the input state's ageing, the letterbox, the switch
// between windowed and full screen, the frame's draw call, the system cursor, and the music while inactive.
#pragma once

#include "engine/content/button.h"
#include "platform/window.h"

#include <cstdint>

// Settings as read at start (after their checks).
extern char LanguageName[63];
extern int32_t WindowedMode; // 0 full screen, 1 windowed
// The command line's choice of window for this run (-1 none, 0 full screen, 1 windowed): it replaces the
// "Windowed" setting, which is left as it was, until the player changes the mode in the run.
extern int32_t WindowModeOverride;
extern int32_t WindowedUnavailable; // the desktop is not larger than the windowed size
extern int32_t WindowLeft, WindowTop;
extern float SettingVolumes[3]; // music, effects, speech, 0 to 1, as read

extern WindowHandle MainWindow; // NoWindow before creation
extern int32_t MainWindowAlive; // 1 from the device's creation until the window is destroyed
extern uint32_t MainView;       // the view id of "Main Window View"
extern int32_t DeviceResetting; // 1 while the device is being reset

extern Icon* MainIcon;
extern Cursor* NormalCursor;
extern Cursor* PenaltyCursor;
extern Cursor* CurrentCursor;
extern int32_t OsCursorVisible;
extern uint32_t CursorTimer;

extern const char* const MainWindowClass; // "QorVex_Main_Window_Class"

// The Button sliders of the options panels, which start-up installs: the music, speech and effects sliders
// set their category's volume and their setting ("MusicVolume", "SpeechVolume", "FXVolume", the value in
// thousandths, rounded to even), and the speech and effects sliders play their sample when let go.
extern const ButtonSliderHooks VolumeSliders;

// Reads "Language", "Windowed", "Slow", "Adapter" and the three volumes, with their checks.
void ReadStartupSettings();
// True for a name of letters, digits, '-' and '_' only, at least one character.
bool IsPlainFolderName(const char* name);

int InitMainWindow();
int ApplyWindowMode();
int DestroyMainWindow();
intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
int UpdateInput();
void UpdateLetterbox();
int ResetDisplayMode();
// The device reset of ResetDisplayMode for the window as it stands (steps after the window is placed).
int ResetDevice();
// Takes the window's real drawable size for the back buffer when it differs; true when it did.
bool AdoptClientSize();
int RenderFrame();
// When set, the next RenderFrame also writes its picture to this file (a 32-bit BMP) before presenting it.
extern const char* CaptureFramePath;
// Writes width x height pixels 0xAARRGGBB, top row first, as a 32-bit BMP file. 0 or -1.
int WriteBmpFile(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height);

void HideOsCursor();
void ShowOsCursor();
void SetGameCursor(Cursor* cursor);
void ScheduleCursorHide(float delay);
void PauseScreenMusic();
void ResumeScreenMusic();

// The images built into the executable: icon 100, cursors 101 (normal) and 102 (penalty). Null for other ids.
Icon* LoadIconResource(int id);
Cursor* LoadCursorResource(int id, int width, int height);
