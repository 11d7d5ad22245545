// Settings writes: immediate, or gathered so that a slider drag rewrites config.ini a few times a second.
#include "engine/core/settings.h"

#include "engine/core/base.h"
#include "platform/system.h"

#include <cstring>

// Integer settings are written to the ini file either at once or through a small table of pending
// values, one per key. WriteSettingIntegerSoon replaces the pending value and asks FlushSettings
// to write if the interval has passed; an immediate write first drops the pending value, so an
// older one cannot overwrite it later. A forced flush is needed at the end, or the last values
// stay in memory.
char* ConfigPath = nullptr;
const char* const SettingsSection = "Settings";

namespace {

struct PendingSetting {
    char Key[32];
    int32_t Value;
};
constexpr int PendingLimit = 8;
PendingSetting Pending[PendingLimit];
int PendingCount = 0;
int64_t LastWrite = 0; // counter value of the last gathered write; 0 before the first

int WriteNow(const char* key, int32_t value) {
    if (!ConfigPath || !key) return -1;
    // Fits the longest value, -2147483648: 11 characters and the terminator.
    char text[12];
    FormatInteger(&value, text);
    return WritePrivateProfileString(SettingsSection, key, text, ConfigPath);
}

void DropPending(const char* key) {
    for (int i = 0; i < PendingCount; ++i)
        if (strcmp(Pending[i].Key, key) == 0) {
            // The last entry fills the gap, so the order of pending keys is not kept.
            Pending[i] = Pending[--PendingCount];
            return;
        }
}

} // namespace

int32_t ReadSettingInteger(const char* key, int32_t defaultValue) {
    if (!ConfigPath) return defaultValue;
    return GetPrivateProfileInt(SettingsSection, key, defaultValue, ConfigPath);
}

int WriteSettingInteger(const char* key, int32_t value) {
    if (!key) return -1;
    DropPending(key);
    return WriteNow(key, value);
}

int WriteSettingIntegerSoon(const char* key, int32_t value) {
    // A key of 32 or more characters does not fit Key with its terminator, so it is written at
    // once.
    if (!key || strlen(key) >= sizeof Pending[0].Key) return WriteSettingInteger(key, value);
    for (int i = 0; i < PendingCount; ++i)
        if (strcmp(Pending[i].Key, key) == 0) {
            Pending[i].Value = value;
            FlushSettings(false);
            return 0;
        }
    if (PendingCount == PendingLimit) FlushSettings(true);
    // Still full after a forced flush means that every write failed; the new value is then tried
    // directly.
    if (PendingCount == PendingLimit) return WriteSettingInteger(key, value);
    strcpy(Pending[PendingCount].Key, key);
    Pending[PendingCount].Value = value;
    ++PendingCount;
    FlushSettings(false);
    return 0;
}

int FlushSettings(bool force) {
    if (PendingCount == 0) return 0;
    int64_t now = 0, frequency = 1;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    if (!force && LastWrite != 0 && double(now - LastWrite) < SettingsWriteInterval * double(frequency))
        return 0;
    // Set before the writes, so failed ones are also retried no sooner than the next interval,
    // unless forced.
    LastWrite = now;
    int result = 0;
    for (int i = 0; i < PendingCount;) {
        if (WriteNow(Pending[i].Key, Pending[i].Value) != 0) {
            result = -1;
            ++i;
            continue;
        }
        // The index stays put because the entry moved into this place has not been written yet.
        Pending[i] = Pending[--PendingCount];
    }
    return result;
}
