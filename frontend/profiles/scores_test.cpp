// The scores file: the first run writes it, a save and a load give the same lists, a damaged file is set
// aside without touching memory, and a failed save keeps memory until a save succeeds.
#include "frontend/profiles/scores.h"

#include "content/ids.h"
#include "engine/core/diagnostic.h"
#include "engine/core/memory.h"
#include "engine/package/package.h"
#include "engine/resources.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/raw.h"
#include "engine/scene/strings.h"
#include "frontend/profiles/score_names_fixture.h"
#include "frontend/shell/shell.h"
#include "platform/system.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened or read gives an empty vector, so callers see a missing file and one
// of zero bytes alike.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path.c_str(), &bytes) != 0) bytes.clear();
    return bytes;
}
// Replaces the whole file. The ASSERT ends only this helper: the calling test runs on, marked as
// failed.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good());
}

// The lines the loader says about the player's file.
std::vector<std::string> Said;
// Installed by SetUp as the load diagnostic sink. It copies each line into a string, so the text
// outlives the call that reported it.
void Hear(const char* line) {
    Said.push_back(line);
}

// What the lists in memory say: each name's text (or "-" when missing), then the table's bytes.
struct Lists {
    std::vector<std::u16string> Names;
    // Stays empty when there is no score table in memory.
    std::vector<uint8_t> Table;
    bool operator==(const Lists&) const = default;
};
// Copies everything out of the engine's objects, so a snapshot taken before a load or save can be
// compared with one taken after it.
Lists Memory() {
    Lists lists;
    // The "-" placeholder keeps one entry per id, so a missing name doesn't shift the ones after
    // it.
    for (ResourceId id : ScoreNameIds) lists.Names.push_back(GetText(id) ? GetText(id) : u"-");
    if (Raw* table = GetRaw(ContentId::ScoreTable))
        lists.Table.assign(table->Bytes, table->Bytes + table->ByteCount);
    return lists;
}

// Gives each test an empty folder, default lists in memory and a clean dirty flag, and checks
// afterwards that every engine memory block was given back. Tests start with no scores file on
// disk.
class ScoresFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // Counted before anything is enabled or created, as TearDown expects to come back to
        // exactly this number.
        blocks = LiveBlockCount.load();
        // The process id and test name keep tests running at the same time out of each other's
        // folders.
        folder =
            fs::temp_directory_path() / ("quendril-scores-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "scores.bin").string();
        // Points into the string's own buffer, so path must not be reassigned while ScoresPath is
        // in use. TearDown clears the pointer before the fixture goes away.
        ScoresPath = path.data();
        ScoresDirty = 0;
        EnablePackagesAndKinds();
        EnableLocalizedStrings();
        EnableRaws();
        MakeDefaults(u"Default");
        // Said is a global and may still hold lines from an earlier test in the same process.
        Said.clear();
        SetLoadDiagnosticSink(Hear);
    }
    void TearDown() override {
        DestroyAllLocalizedStrings();
        DestroyAllRaws();
        CloseAllPackages();
        ScoresPath = nullptr;
        ScoresDirty = 0;
        SetLoadDiagnosticSink(nullptr);
        fs::remove_all(folder);
        // Comes after everything is destroyed and closed; an object left behind by a test or by
        // the scores code shows up here as a higher count.
        EXPECT_EQ(LiveBlockCount.load(), blocks);
    }
    // Replaces the lists in memory. Different prefixes let a test tell which lists it is looking
    // at: "Default" gives names such as "Default A".
    void MakeDefaults(const std::u16string& prefix) { ASSERT_TRUE(MakeScoreDefaults(prefix)); }
    fs::path Aside() const { return path + ".bad"; }

    uint32_t blocks = 0;
    fs::path folder;
    std::string path;
};

// With no file in the folder, loading has to write one from memory and leave the lists unchanged.
TEST_F(ScoresFile, TheFirstRunWritesTwentyOneGroupsWithItemFlagsSeven) {
    Lists defaults = Memory();
    ASSERT_EQ(LoadScoresFile(), 0);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(Memory(), defaults);

    ResourceId package = OpenPackage(path.c_str(), FileRead, 0);
    ASSERT_NE(package, NoId);
    Package* p = GetPackage(package);
    // Twenty names and one table. Being an ASSERT, it also guards the indexing of Groups below.
    ASSERT_EQ(p->GroupCount, 21u);
    for (uint32_t g = 0; g < 21; ++g) {
        const PackageGroup& group = p->Groups[g];
        // The order in the file is fixed: groups 0 to 19 are the names in list order, group 20 is
        // the table.
        EXPECT_EQ(group.Id, g < 20 ? ScoreNameIds[g] : ContentId::ScoreTable);
        EXPECT_EQ(group.Type, g < 20 ? LocalizedStringType : RawType);
        ASSERT_EQ(group.ItemCount, 1u);
        EXPECT_EQ(group.Items[0].Flags, 7u);
    }
    ClosePackage(package);
}

TEST_F(ScoresFile, SavedListsLoadBackOverOthersInMemory) {
    ASSERT_EQ(SetText(ScoreNameIds[3], u"Zoë with a long name of many letters"), 0);
    // An entry is 8 bytes, the name's id and then the score, so offset 4 is the first entry's
    // score. The cast wraps -123456 to 0xFFFE1DC0, which checks that a negative score survives the
    // round trip.
    StoreWordLE(GetRaw(ContentId::ScoreTable)->Bytes + 4, uint32_t(-123456));
    Lists saved = Memory();
    ASSERT_EQ(SaveScoresFile(), 0);

    MakeDefaults(u"Other");
    // Without this difference the comparison after the load would pass even if the load did
    // nothing.
    ASSERT_NE(Memory(), saved);
    ASSERT_EQ(LoadScoresFile(), 0);
    EXPECT_EQ(Memory(), saved);
    EXPECT_FALSE(fs::exists(Aside()));

    // A missing name group is no damage: that name is missing in memory too, and the rest loads.
    DestroyLocalizedString(ScoreNameIds[5]);
    saved = Memory();
    ASSERT_EQ(SaveScoresFile(), 0);
    MakeDefaults(u"Again");
    ASSERT_EQ(LoadScoresFile(), 0);
    EXPECT_EQ(Memory(), saved);
    // Asked directly, because in a Lists snapshot a missing name looks the same as one whose text
    // is "-".
    EXPECT_EQ(GetText(ScoreNameIds[5]), nullptr);
    EXPECT_FALSE(fs::exists(Aside()));
}

// After a damaged file: memory as it was, the damaged bytes kept as scores.bin.bad, and a scores.bin that
// holds memory's lists.
void ExpectSetAsideAndRewritten(const fs::path& path, const fs::path& aside,
                                const std::vector<uint8_t>& damaged, const Lists& memory,
                                const std::string& what) {
    // Callers take the snapshot before the load, from lists that differ from the damaged file's or
    // were never in it, so a partly applied load would show here.
    EXPECT_EQ(Memory(), memory) << what;
    EXPECT_EQ(ReadBytes(aside), damaged) << what;
    ResourceId package = OpenPackage(path.c_str(), FileRead, 0);
    ASSERT_NE(package, NoId) << what;
    EXPECT_EQ(GetPackage(package)->GroupCount, 21u) << what;
    ClosePackage(package);
    // One line in plain words: which file, why, where it went, and what the lists are now.
    ASSERT_EQ(Said.size(), 1u) << what;
    std::string start = "The high scores file " + path.string() + " could not be read: it is kept aside as " +
                        aside.string() + ", and the high scores ";
    EXPECT_EQ(Said[0].compare(0, start.size(), start), 0) << Said[0];
    EXPECT_NE(Said[0].find(". (What was wrong: "), std::string::npos) << Said[0];
    // The path followed by a colon must not appear, so the reason in brackets doesn't name the
    // file a second time.
    EXPECT_EQ(Said[0].find(path.string() + ": "), std::string::npos) << Said[0];
    Said.clear();
}

TEST_F(ScoresFile, ATruncatedFileIsSetAsideAndMemoryKept) {
    MakeDefaults(u"Saved");
    ASSERT_EQ(SaveScoresFile(), 0);
    std::vector<uint8_t> good = ReadBytes(path);
    // Makes sure the loop below gets past its byte-by-byte part into the larger steps.
    ASSERT_GT(good.size(), 100u);
    MakeDefaults(u"Memory");
    Lists memory = Memory();
    // Tries each length from 0 to 64, then 101, 138 and so on in steps of 37. The full length is
    // never reached, so each cut really lacks bytes.
    for (size_t length = 0; length < good.size(); length += (length < 64 ? 1 : 37)) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(length));
        WriteBytes(path, cut);
        // Removes the last round's aside file, so the one compared afterwards can only come from
        // this load.
        fs::remove(Aside());
        ASSERT_EQ(LoadScoresFile(), 0);
        ExpectSetAsideAndRewritten(path, Aside(), cut, memory, "cut at " + std::to_string(length));
    }
}

TEST_F(ScoresFile, AFlippedByteLoadsTheFileWholeOrSetsItAside) {
    MakeDefaults(u"Saved");
    Lists saved = Memory();
    ASSERT_EQ(SaveScoresFile(), 0);
    std::vector<uint8_t> good = ReadBytes(path);
    MakeDefaults(u"Memory");
    Lists memory = Memory();
    // A fixed seed flips the same bits on each run, so a failure can be repeated.
    std::mt19937 random(15);
    int refused = 0;
    // Every word's first byte, and every byte of the directory and trailer at the end.
    int tried = 0;
    // Steps by 4 until the last 160 bytes, then by 1. In a file of 1000 bytes that is 210 offsets
    // up to 836, then 160 from 840 to 999.
    for (size_t at = 0; at < good.size(); at += (at + 160 < good.size() ? 4 : 1)) {
        ++tried;
        std::vector<uint8_t> flipped = good;
        // Flips exactly one bit, so the byte always differs from the good one.
        flipped[at] ^= uint8_t(1u << (random() % 8));
        WriteBytes(path, flipped);
        fs::remove(Aside());
        // Made anew each round, because a flip that goes unnoticed leaves the saved lists in
        // memory.
        MakeDefaults(u"Memory");
        ASSERT_EQ(LoadScoresFile(), 0);
        // Only bytes no check covers (padding, reserved words) may go unnoticed, and then the lists are
        // whole.
        if (fs::exists(Aside())) {
            ++refused;
            ExpectSetAsideAndRewritten(path, Aside(), flipped, memory, "flip at " + std::to_string(at));
        } else {
            EXPECT_EQ(Memory(), saved) << "flip at " << at;
        }
    }
    // More than nine in ten flips must be caught: of 370 tries, at least 334.
    EXPECT_GT(refused, tried * 9 / 10);
}

// Packages that are whole but whose contents fail the checks.
struct BadContent {
    const char* What;
    // Appends groups to a package already open for writing; the test opens and closes it. A plain
    // function pointer is enough, as the lambdas capture nothing.
    void (*Make)(ResourceId package);
};

// Appends a score table of the given size with all scores zero. With 160 bytes, the first name's
// own id and the default table name, it is a table that should pass, so a case can spoil just one
// thing.
void PutTable(ResourceId package, uint32_t bytes, ResourceId firstName, const char* name = ScoreTableName) {
    std::vector<uint8_t> table(bytes, 0);
    // Fills whole entries only: 19 for 152 bytes, 20 for 160, 21 for 168. The remainder keeps
    // entry 20 inside ScoreNameIds by going back to name 0.
    for (uint32_t e = 0; e + 1 <= bytes / 8; ++e) StoreWordLE(table.data() + 8 * e, ScoreNameIds[e % 20]);
    if (bytes >= 4) StoreWordLE(table.data(), firstName);
    Raw raw;
    InitRawTemplate(&raw);
    raw.Name = const_cast<char*>(name);
    raw.ByteCount = bytes;
    // Borrowed from the local vector, which must live until the image is written.
    raw.Bytes = table.data();
    ImageWriter image;
    ASSERT_EQ(WriteRawImage(&raw, &image), 0);
    ASSERT_EQ(AppendRecordGroup(package, ContentId::ScoreTable, RawType, &image, 7), 0);
}

TEST_F(ScoresFile, APackageWhoseTableOrNamesFailTheChecksIsSetAside) {
    const BadContent cases[] = {
        {"no groups at all", [](ResourceId) {}},
        {"no table",
         [](ResourceId p) {
             ImageWriter image;
             WriteLocalizedStringImage(GetLocalizedString(ScoreNameIds[0]), &image);
             AppendRecordGroup(p, ScoreNameIds[0], LocalizedStringType, &image, 7);
         }},
        {"a table of 152 bytes", [](ResourceId p) { PutTable(p, 152, ScoreNameIds[0]); }},
        {"a table of 168 bytes", [](ResourceId p) { PutTable(p, 168, ScoreNameIds[0]); }},
        {"an entry naming another string", [](ResourceId p) { PutTable(p, 160, HashName("MenuTitle")); }},
        {"a table under another name",
         [](ResourceId p) { PutTable(p, 160, ScoreNameIds[0], "NotTheTable"); }},
        {"a name whose text has no end",
         [](ResourceId p) {
             // The image is laid out by hand because the text has to lack its terminator.
             ImageWriter image;
             InitImageWriter(&image, LocalizedStringImageSize);
             PutImageU32(&image, 4, ScoreNameIds[0]);
             AppendImageCStr(&image, 0, ScoreNames[0]);
             int64_t at = ReserveImageBlock(&image, 12, 8);
             // Eight bytes of 'a' make four char16_t of 0x6161, none of them zero, so the text
             // runs to the end of its block.
             memset(image.Bytes + at, 'a', 8);
             AppendRecordGroup(p, ScoreNameIds[0], LocalizedStringType, &image, 7);
             PutTable(p, 160, ScoreNameIds[0]);
         }},
        {"a name saved under another key",
         [](ResourceId p) {
             // The key inside the string disagrees with the group id it is filed under; the table
             // added after it is good, so only that mismatch can be refused.
             LocalizedString s{const_cast<char*>("SomeOtherKey"), NoId, 0, const_cast<char16_t*>(u"x")};
             ImageWriter image;
             WriteLocalizedStringImage(&s, &image);
             AppendRecordGroup(p, ScoreNameIds[1], LocalizedStringType, &image, 7);
             PutTable(p, 160, ScoreNameIds[0]);
         }},
    };
    // Taken once for all cases: no refused package may change memory, so the same snapshot must
    // hold to the end.
    Lists memory = Memory();
    for (const BadContent& c : cases) {
        fs::remove(path);
        fs::remove(Aside());
        ResourceId package = OpenPackage(path.c_str(), FileCreateAlways, 0);
        ASSERT_NE(package, NoId);
        c.Make(package);
        ClosePackage(package);
        // Read after the package is closed, when its bytes are complete, and before the load moves
        // the file away.
        std::vector<uint8_t> bad = ReadBytes(path);
        ASSERT_EQ(LoadScoresFile(), 0);
        ExpectSetAsideAndRewritten(path, Aside(), bad, memory, c.What);
    }
}

TEST_F(ScoresFile, AnOlderAsideFileIsReplaced) {
    // The two files differ in length and content, so the check tells a replaced aside file from
    // one kept or appended to.
    WriteBytes(Aside(), {1, 2, 3});
    WriteBytes(path, {4, 5, 6, 7});
    ASSERT_EQ(LoadScoresFile(), 0);
    EXPECT_EQ(ReadBytes(Aside()), (std::vector<uint8_t>{4, 5, 6, 7}));
}

TEST_F(ScoresFile, AFailedSaveKeepsTheOldFileAndMemoryUntilASaveSucceeds) {
    MakeDefaults(u"Old");
    ASSERT_EQ(SaveScoresFile(), 0);
    std::vector<uint8_t> old = ReadBytes(path);
    MakeDefaults(u"New");
    Lists fresh = Memory();
    // A folder where the temporary file goes makes every save fail before the old file is touched.
    fs::create_directory(path + ".tmp");
    EXPECT_EQ(SaveScoresFile(), -1);
    // The flag marks memory as newer than the file. While it is set, a load must not read the old
    // file over the new lists.
    EXPECT_EQ(ScoresDirty, 1);
    EXPECT_EQ(ReadBytes(path), old);
    // The menu's reload keeps the new lists and tries the save again.
    ASSERT_EQ(LoadScoresFile(), 0);
    EXPECT_EQ(Memory(), fresh);
    EXPECT_EQ(ReadBytes(path), old);

    fs::remove(path + ".tmp");
    ASSERT_EQ(LoadScoresFile(), 0);
    EXPECT_EQ(ScoresDirty, 0);
    // With the flag clear, a load reads the file again. Getting the "New" lists back over "Other"
    // proves that the retried save reached the disk.
    MakeDefaults(u"Other");
    ASSERT_EQ(LoadScoresFile(), 0);
    EXPECT_EQ(Memory(), fresh);
}

TEST_F(ScoresFile, AFileDeletedWhileRunningIsWrittenFromMemory) {
    ASSERT_EQ(LoadScoresFile(), 0);
    // Changed after the file was written, so the file made after the deletion can only have these
    // names from memory.
    MakeDefaults(u"Inserted");
    Lists memory = Memory();
    fs::remove(path);
    ASSERT_EQ(LoadScoresFile(), 0);
    MakeDefaults(u"Other");
    ASSERT_EQ(LoadScoresFile(), 0);
    EXPECT_EQ(Memory(), memory);
}

// ---- The high-score panel ---------------------------------------------------------------------------------

// A font whose every glyph is 10 wide with its code in u, so the drawn text can be read back from the
// vertices; the panel's image to draw into.
class HighScoresPanel : public ScoresFile {
  protected:
    // The base runs first: it sets up the packages, strings and raws, and the lists the panel
    // draws.
    void SetUp() override {
        ScoresFile::SetUp();
        EnableFonts();
        EnableImageRegistry();
        std::u16string codes = u" .-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZaefhlotru\u2026";
        // Both u values of a glyph are its code divided by 128, so all corners of its quad carry
        // it: 'A' is 65 / 128 = 0.5078125. The last field is the width of 10.
        for (char16_t c : codes)
            glyphs.push_back(Character{c, 8, 12, float(c) / 128, 0, float(c) / 128, 1, 0, 0, 10});
        // The code string is not in order itself: '.' (46) stands before '-' (45).
        std::sort(glyphs.begin(), glyphs.end(), [](auto& a, auto& b) { return a.Char < b.Char; });
        Font font;
        InitFontTemplate(&font);
        font.Name = const_cast<char*>("HighScoresFont_jhjolmihjkh");
        font.Size = 13;
        font.LineHeight = 16;
        font.CharacterCount = uint32_t(glyphs.size());
        font.Characters = glyphs.data();
        // The font's name must hash to the id the panel looks up; otherwise the panel would find
        // no font.
        ASSERT_EQ(CreateFont(&font), ContentId::MenuFont);
        Image image;
        InitImageTemplate(&image);
        image.Name = const_cast<char*>("HighScoresText_jmhmnkhmjihj");
        ASSERT_EQ(CreateImage(&image), ContentId::HighScoreText);
    }
    // Fonts and images go first, because the base's TearDown ends by comparing the block count.
    void TearDown() override {
        DestroyAllFonts();
        DestroyAllImages();
        ScoresFile::TearDown();
    }
    // The characters drawn, in the order they were laid out, and the top of each quad.
    std::u16string Drawn(std::vector<float>* tops = nullptr) const {
        const Image* image = GetImage(ContentId::HighScoreText);
        std::u16string text;
        // Each character is six vertices, two triangles.
        for (int32_t q = 0; q + 6 <= image->VertexCount; q += 6) {
            float u = image->Vertices[q].u, top = image->Vertices[q].y;
            // Taking the smallest values makes the result independent of the order of the corners.
            for (int k = 1; k < 6; ++k) {
                u = std::min(u, image->Vertices[q + k].u);
                top = std::min(top, image->Vertices[q + k].y);
            }
            text += char16_t(std::lround(u * 128));
            // One top per character, so an index into the text is also an index into tops.
            if (tops) tops->push_back(top);
        }
        return text;
    }
    std::vector<Character> glyphs;
};

TEST_F(HighScoresPanel, EachEntryIsItsRankAndNameThenItsScore) {
    // The second entry still has its score but no name, and the panel must put "INVALID NAME" in
    // its place.
    DestroyLocalizedString(ScoreNameIds[1]);
    ASSERT_EQ(DrawHighScores(), 0);
    auto digits = [](int32_t n) {
        std::u16string text;
        for (char c : std::to_string(n)) text += char16_t(c);
        return text;
    };
    std::u16string expected;
    std::vector<size_t> starts; // where each entry's text begins
    for (uint32_t e = 0; e < 20; ++e) {
        starts.push_back(expected.size());
        std::u16string name = e == 1 ? u"INVALID NAME" : u"Default " + std::u16string(1, char16_t(u'A' + e));
        // Rank and score start over at entry 10, where the second list begins. Entry 0 reads "1.
        // Default A10000", entry 9 "10. Default J1000", and the last one ends in -5.
        expected +=
            digits(int32_t(e % 10 + 1)) + u". " + name + digits(e == 19 ? -5 : int32_t(1000 * (10 - e % 10)));
    }
    std::vector<float> tops;
    EXPECT_EQ(Drawn(&tops), expected);
    // Guards the lookups below, which use text positions as indexes into tops.
    ASSERT_EQ(tops.size(), expected.size());
    // Rows 25 apart in each list, both lists starting on the same row.
    EXPECT_NEAR(tops[starts[1]] - tops[starts[0]], 25, 0.01);
    EXPECT_NEAR(tops[starts[9]] - tops[starts[0]], 225, 0.01);
    EXPECT_NEAR(tops[starts[10]], tops[starts[0]], 0.01);

    // Drawn again, the image holds the text once.
    ASSERT_EQ(DrawHighScores(), 0);
    EXPECT_EQ(Drawn(), expected);
}

TEST_F(HighScoresPanel, ATableOfAnotherSizeDrawsNothing) {
    // Something has to be drawn first, to show that the refused draw empties the image and doesn't
    // just leave it alone.
    ASSERT_EQ(DrawHighScores(), 0);
    ASSERT_GT(GetImage(ContentId::HighScoreText)->VertexCount, 0);
    // Only the stated size changes, to 19 entries; the bytes stay, and the size is put back before
    // the table is destroyed.
    GetRaw(ContentId::ScoreTable)->ByteCount = 152;
    EXPECT_EQ(DrawHighScores(), -1);
    EXPECT_EQ(GetImage(ContentId::HighScoreText)->VertexCount, 0);
    GetRaw(ContentId::ScoreTable)->ByteCount = 160;
    DestroyRaw(ContentId::ScoreTable);
    EXPECT_EQ(DrawHighScores(), -1);
    DestroyImage(ContentId::HighScoreText);
    EXPECT_EQ(DrawHighScores(), -1);
}

// Every glyph of the test's font is 10 wide: a list's line is 280, and its score "10000" 50 of them.
TEST_F(HighScoresPanel, ALongNameEndsInAnEllipsisShortOfItsScore) {
    // The gap before the score is 280 - 50 - 214 = 16. A cut name shows 17 letters because the
    // rank's 3 characters, 17 letters and the ellipsis make 21, or 210 wide.
    const struct {
        std::u16string Name, Drawn;
    } cases[] = {
        {std::u16string(5000, u'W'), u"1. " + std::u16string(17, u'W') + u"\u2026"},
        {std::u16string(255, u'W'), u"1. " + std::u16string(17, u'W') + u"\u2026"},
        // 21 characters with the rank fit the 214 left beside the score and its gap; 22 do not.
        {std::u16string(18, u'W'), u"1. " + std::u16string(18, u'W')},
        {std::u16string(19, u'W'), u"1. " + std::u16string(17, u'W') + u"\u2026"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetText(ScoreNameIds[0], c.Name.c_str()), 0);
        ASSERT_EQ(DrawHighScores(), 0);
        std::u16string drawn = Drawn();
        // Everything before the first "10000" is the first entry's rank and name; the names here
        // hold only W, so the match can't fall inside one.
        EXPECT_EQ(drawn.substr(0, drawn.find(u"10000")), c.Drawn) << c.Name.size();
    }
}

// The fuzz target's seeds: a saved file, and the same groups in the harness's own form.
TEST_F(ScoresFile, WritesTheFuzzSeeds) {
    // Relative to the working directory, not the test's own folder, so the seeds are still there
    // after TearDown.
    fs::create_directories("scores_fuzz_seeds");
    ASSERT_EQ(SaveScoresFile(), 0);
    WriteBytes("scores_fuzz_seeds/saved.bin", ReadBytes(path));
    std::vector<uint8_t> form = {'S'};
    // Appends one record: a selector byte, the length in two bytes with the low one first, then
    // the image. A length of 300 is written as 0x2C 0x01, and the two bytes can hold at most
    // 65535.
    auto add = [&](uint8_t selector, const ImageWriter& image) {
        form.push_back(selector);
        form.push_back(uint8_t(image.Length));
        form.push_back(uint8_t(image.Length >> 8));
        form.insert(form.end(), image.Bytes, image.Bytes + image.Length);
    };
    for (uint8_t i = 0; i < ScoreEntryCount; ++i) {
        ImageWriter image;
        ASSERT_EQ(WriteLocalizedStringImage(GetLocalizedString(ScoreNameIds[i]), &image), 0);
        add(i, image);
    }
    ImageWriter table;
    ASSERT_EQ(WriteRawImage(GetRaw(ContentId::ScoreTable), &table), 0);
    // Selectors 0 to 19 are the names by index, and 20 is the table, the same order as the groups
    // of a saved file.
    add(20, table);
    WriteBytes("scores_fuzz_seeds/groups.bin", form);
}

} // namespace
