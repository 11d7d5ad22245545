// The system layer: counter, events, paths, atomic writes and INI files.
#include "platform/system.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The process id in the name keeps two test programs running at once out of each other's files.
// Tests inside one process get the same folder, so a test that uses it removes it at its end.
std::string TempFolder() {
    std::string folder =
        std::filesystem::temp_directory_path() / ("quendril-system-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Binary mode keeps the bytes as stored, which matters where the INI test compares line ends. A
// file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Counter, MonotonicAndNeverZero) {
    int64_t a = 0, b = 0, f = 0;
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_GT(a, 0);
    // Two readings may fall on the same tick, so equality is allowed; going backwards is not.
    EXPECT_GE(b, a);
    // At 1000000000 ticks a second, one tick is one nanosecond.
    EXPECT_EQ(f, 1000000000);
}

TEST(Event, ManualResetStaysSignalled) {
    Event event;
    // A new event starts unsignalled, so this short wait has to time out.
    EXPECT_FALSE(WaitForEvent(&event, 1));
    Thread thread;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the event
    // travels through the void pointer and has to live until the thread is joined.
    ASSERT_EQ(StartThread(
                  &thread, [](void* e) { SetEvent(static_cast<Event*>(e)); }, &event),
              0);
    // The thread may signal before or after this wait begins. Both orders pass because the signal
    // stays set.
    EXPECT_TRUE(WaitForEvent(&event, UINT32_MAX));
    // A wait that used up the signal would make this second one fail.
    EXPECT_TRUE(WaitForEvent(&event, 0));
    EXPECT_EQ(JoinThread(&thread), 0);
    // A thread can be joined once; the second call reports -1 and does not block.
    EXPECT_EQ(JoinThread(&thread), -1);
    ResetEvent(&event);
    EXPECT_FALSE(WaitForEvent(&event, 0));
}

TEST(CriticalSection, IsReentrant) {
    CriticalSection section;
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    // After two enters and two leaves nothing is held, so the number of levels let go is 0.
    EXPECT_EQ(LeaveCriticalSectionFully(&section), 0);
    // Every level is let go at once, and another thread can then take it.
    for (int i = 0; i < 3; ++i) EnterCriticalSection(&section);
    EXPECT_EQ(LeaveCriticalSectionFully(&section), 3);
    std::atomic<bool> taken{false};
    std::thread other([&] {
        EnterCriticalSection(&section);
        // The count belongs to the new owner: 1 for its single enter, with nothing left over from
        // the 3 levels released before.
        EXPECT_EQ(LeaveCriticalSectionFully(&section), 1);
        taken = true;
    });
    // If the section were still held here, the other thread would block in its enter and this join
    // would not return.
    other.join();
    EXPECT_TRUE(taken);
}

TEST(Paths, BackslashesAreFolderSeparators) {
    EXPECT_EQ(NativePath("Data\\Localization\\english\\strings.txt"),
              "Data/Localization/english/strings.txt");
    EXPECT_FALSE(GetModuleFolder().empty());
    // XDG_DATA_HOME is used as it stands. Once it is unset, the folder is built from HOME with
    // /.local/share added.
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(GetDocumentsFolder(), "/data/home");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(GetDocumentsFolder(), "/home/player/.local/share");
}

TEST(Paths, DataFoldersTakeTheAbsoluteEntriesOfXdgDataDirsOrTheDefaults) {
    // The table pins the parsing rules: entries split at colons, relative and empty ones are
    // dropped, and a trailing slash is cut, so /opt/share/ becomes /opt/share. When no absolute
    // entry is left, as with "relative" alone, the two defaults come back.
    struct Case {
        const char* value; // null: unset
        std::vector<std::string> folders;
    } cases[] = {
        {nullptr, {"/usr/local/share", "/usr/share"}},
        {"", {"/usr/local/share", "/usr/share"}},
        {"/opt/share/:/usr/share", {"/opt/share", "/usr/share"}},
        {"relative:/usr/share::", {"/usr/share"}},
        {"relative", {"/usr/local/share", "/usr/share"}},
    };
    for (const Case& c : cases) {
        // setenv needs a real string, so the null case has to go through unsetenv. Unset and empty
        // are separate cases with the same expected result.
        if (c.value)
            setenv("XDG_DATA_DIRS", c.value, 1);
        else
            unsetenv("XDG_DATA_DIRS");
        EXPECT_EQ(GetDataFolders(), c.folders) << (c.value ? c.value : "(unset)");
    }
    unsetenv("XDG_DATA_DIRS");
}

TEST(Files, AtomicWriteReplacesWholeAndSetsAside) {
    std::string folder = TempFolder();
    std::string path = folder + "/profiles.bin";
    ASSERT_EQ(WriteFileAtomic(path.c_str(), "old", 3), 0);
    ASSERT_EQ(WriteFileAtomic(path.c_str(), "newer", 5), 0);
    EXPECT_EQ(Slurp(path), "newer");
    // The temporary file next to the target must be gone after a successful write.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadWholeFile(path.c_str(), &bytes), 0);
    EXPECT_EQ(bytes.size(), 5u);
    // The last argument limits the size: 5 bytes against a limit of 4 is refused, not cut short.
    EXPECT_EQ(ReadWholeFile(path.c_str(), &bytes, 4), -1);
    // The write does not create parent folders.
    EXPECT_EQ(WriteFileAtomic((folder + "/missing/x").c_str(), "x", 1), -1);
    // Setting aside moves the file to the same name with .bad added, so the content survives there
    // and the old path is free.
    ASSERT_EQ(SetFileAside(path.c_str()), 0);
    EXPECT_EQ(Slurp(path + ".bad"), "newer");
    EXPECT_FALSE(FileExists(path.c_str()));
    // A folder is not a file, nor is a named pipe, which is refused at once even with no writer.
    EXPECT_EQ(OpenFile(folder.c_str(), FileRead), -1);
    std::string pipe = folder + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    alarm(10); // a hanging open ends the test program instead of the run
    for (FileMode mode : {FileRead, FileReadWrite}) EXPECT_EQ(OpenFile(pipe.c_str(), mode), -1);
    EXPECT_EQ(ReadWholeFile(pipe.c_str(), &bytes), -1);
    // Cancels the pending alarm, which would otherwise end the program in the middle of a later
    // test.
    alarm(0);
    std::filesystem::remove_all(folder);
}

TEST(Files, ReadAndWriteAt) {
    std::string folder = TempFolder();
    std::string path = folder + "/data.opx";
    int file = OpenFile(path.c_str(), FileCreateAlways);
    ASSERT_GE(file, 0);
    // Writing 4 bytes at offset 4 of an empty file extends it to 4 + 4 = 8 bytes, which the size
    // check below relies on.
    EXPECT_EQ(WriteFileAt(file, 4, "abcd", 4), 0);
    EXPECT_EQ(GetFileSize(file), 8);
    char got[4];
    EXPECT_EQ(ReadFileAt(file, 4, got, 4), 0);
    EXPECT_EQ(std::string(got, 4), "abcd");
    // From offset 6 of 8 only 2 bytes remain, so asking for 4 is an error and not a partial
    // success.
    EXPECT_EQ(ReadFileAt(file, 6, got, 4), -1); // short read
    EXPECT_EQ(SetFileSize(file, 2), 0);
    EXPECT_EQ(GetFileSize(file), 2);
    CloseFile(file);
    std::filesystem::remove_all(folder);
}

TEST(Ini, ReadIntegerAndWriteString) {
    std::string folder = TempFolder();
    std::string path = folder + "/config.ini";
    // The file does not exist yet; reading gives the default.
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Width", 1024, path.c_str()), 1024);
    ASSERT_EQ(WritePrivateProfileString("Settings", "Width", "800", path.c_str()), 0);
    ASSERT_EQ(WritePrivateProfileString("Settings", "Slow", "-2", path.c_str()), 0);
    ASSERT_EQ(WritePrivateProfileString("Other", "Width", "5", path.c_str()), 0);
    // Section and key match without regard to case, so this replaces the 800 in place. The line
    // takes the new spelling of the key while the section header keeps its first one, as the exact
    // text below shows.
    ASSERT_EQ(WritePrivateProfileString("settings", "width", "640", path.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Width", 1024, path.c_str()), 640);
    EXPECT_EQ(GetPrivateProfileInt("SETTINGS", "slow", 0, path.c_str()), -2);
    EXPECT_EQ(GetPrivateProfileInt("Other", "Width", 0, path.c_str()), 5);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Missing", 7, path.c_str()), 7);
    EXPECT_EQ(Slurp(path), "[Settings]\r\nwidth=640\r\nSlow=-2\r\n[Other]\r\nWidth=5\r\n");
    // Writing what is there already leaves the file as it is (no new file is renamed over it).
    struct stat before, after;
    // The inode number tells whether the file was replaced: renaming a new file over the path
    // changes it, leaving the file alone does not.
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_EQ(WritePrivateProfileString("Settings", "Slow", "-2", path.c_str()), 0);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    ASSERT_EQ(WritePrivateProfileString("Settings", "Slow", "-3", path.c_str()), 0);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    ASSERT_EQ(WritePrivateProfileString("Settings", "Slow", "-2", path.c_str()), 0);
    // A read-only file stays as it is.
    std::string kept = Slurp(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // Renaming over a file needs write permission on the folder, not on the file, so the refusal
    // has to come from looking at the file itself.
    EXPECT_EQ(WritePrivateProfileString("Settings", "Slow", "5", path.c_str()), -1);
    EXPECT_EQ(Slurp(path), kept);
    // Write permission has to come back before the stream below can open the file.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A file edited by hand: bare line feeds, a comment, and spaces around key and value. The
    // number is read up to the first character that does not fit, so 12abc gives 12.
    std::ofstream(path) << "; comment\n[Settings]\n  Volume =  12abc \nHex=0x1F\nWord=abc\nEmpty=\n";
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Volume", 0, path.c_str()), 12);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Hex", 0, path.c_str()), 31);
    // Text that is no number reads as 0, while an empty value below gives the default 9.
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Word", 9, path.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Empty", 9, path.c_str()), 9);
    char text[4];
    // The buffer of 4 holds 3 characters and the terminator; the returned count leaves the
    // terminator out. The default is cut the same way, so "english" becomes "eng".
    EXPECT_EQ(GetPrivateProfileString("Settings", "Word", "", text, sizeof text, path.c_str()), 3u);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(GetPrivateProfileString("Settings", "Nope", "english", text, sizeof text, path.c_str()), 3u);
    EXPECT_STREQ(text, "eng");
    std::filesystem::remove_all(folder);
}

// Numbers that need more than 32 bits read as missing; 32 bits either side of 0 wrap as the Win32 call's.
TEST(Ini, NumbersPast32BitsReadAsMissing) {
    std::string folder = TempFolder();
    std::string path = folder + "/config.ini";
    std::ofstream(path) << "[Settings]\nA=4294968320\nB=4294967295\nC=-4294967295\nD=-4294967296\n"
                           "E=0x100000000\nF=0xFFFFFFFF\nG=99999999999999999999999\nH=-2147483648\n";
    // A is 2^32 + 1024 and must give the default 77, not a wrapped 1024. B is 2^32 - 1 and wraps
    // to -1; C is its negative and wraps to 1. D, at -2^32, is one step too far.
    const std::pair<const char*, int32_t> cases[] = {{"A", 77}, {"B", -1}, {"C", 1},  {"D", 77},
                                                     {"E", 77}, {"F", -1}, {"G", 77}, {"H", INT32_MIN}};
    for (auto [key, want] : cases)
        EXPECT_EQ(GetPrivateProfileInt("Settings", key, 77, path.c_str()), want) << key;
    std::filesystem::remove_all(folder);
}

// What the profile calls cannot take whole: missing is fine; too large, a folder or a dangling link is not.
TEST(Ini, CheckProfileFileFindsWhatCannotBeReadWhole) {
    std::string folder = TempFolder();
    std::string path = folder + "/config.ini";
    EXPECT_EQ(CheckProfileFile(path.c_str()), 0);
    std::ofstream(path) << "[Settings]\nWidth=800\n";
    EXPECT_EQ(CheckProfileFile(path.c_str()), 0);
    // One byte over the limit is enough to fail the check, and the read below then falls back to
    // its default.
    std::ofstream(path) << std::string(ProfileFileLimit + 1, ' ');
    EXPECT_EQ(CheckProfileFile(path.c_str()), -1);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Width", 5, path.c_str()), 5);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(CheckProfileFile(path.c_str()), -1);
    // Set aside over an older file of the other type.
    std::ofstream(path + ".bad") << "old";
    // A plain rename cannot put a folder over an existing file, so the older .bad file has to make
    // way first.
    ASSERT_EQ(SetFileAside(path.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path + ".bad"));
    // Followed, a dangling link looks like a missing file, which would be fine; the check has to
    // tell the two apart.
    std::filesystem::create_symlink(folder + "/nowhere", path);
    EXPECT_EQ(CheckProfileFile(path.c_str()), -1);
    std::filesystem::remove_all(folder);
}

} // namespace
