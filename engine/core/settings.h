// The settings file (config.ini, section "Settings"): its path, and writes of integer settings, immediate or,
// for values that change every frame (a volume slider being dragged), gathered and written a few times a
// second.
#pragma once

#include <cstdint>

// The settings file's path: a 260-byte heap block made at start-up; null before.
extern char* ConfigPath;
extern const char* const SettingsSection; // "Settings"

// The integer or the default when the file, the key or ConfigPath is missing.
int32_t ReadSettingInteger(const char* key, int32_t defaultValue);
// Writes key = value as signed decimal text now (a pending value of the key is dropped). 0 or -1.
int WriteSettingInteger(const char* key, int32_t value);
// Keeps the value and writes it with the others at most every SettingsWriteInterval seconds. 0.
int WriteSettingIntegerSoon(const char* key, int32_t value);
// Writes the pending values when the interval has passed since the last write, or at once when forced (at
// the end of a main-loop step; forced at shut-down). 0, or -1 when a write failed (the value stays pending).
int FlushSettings(bool force);
constexpr double SettingsWriteInterval = 0.25;
