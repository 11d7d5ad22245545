// Localised strings: the strings.txt rules as a table of small files, SetText, and the record image.
#include "engine/scene/strings.h"

#include "engine/core/diagnostic.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the localised strings from file to registry to image: each load test writes a small
// UTF-16LE file, loads it and compares the registry or the reported diagnostics with what is
// expected. Tests share the one global registry, so the fixture enables it before a test and
// empties it afterwards, and tests that load several files empty and enable it again between
// loads. The later tests create strings directly, to check text replacement and the byte layout of
// a saved record.
class StringsTest : public ::testing::Test {
  protected:
    uint32_t blocksBefore = 0;
    void SetUp() override {
        EnableLocalizedStrings();
        // Counted after enabling, so blocks that enabling itself may take belong to the base and
        // do not show up as a leak.
        blocksBefore = LiveBlockCount;
    }
    void TearDown() override {
        EXPECT_EQ(DestroyAllLocalizedStrings(), 0);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
    }
};

// A strings.txt of these units after a BOM, little-endian; oddByte adds one last stray byte.
void WriteStrings(const char* path, const std::u16string& text, bool bom = true, bool oddByte = false) {
    std::string bytes;
    // Without a BOM the first unit of the text lands in unit 0, which the loader skips: "XA" is
    // then read as the key "A".
    std::u16string units = (bom ? std::u16string(1, u'\xFEFF') : u"") + text;
    for (char16_t u : units) {
        // Low byte first: U+4E2D is written as 2D 4E.
        bytes.push_back(char(u & 0xFF));
        bytes.push_back(char(u >> 8));
    }
    if (oddByte) bytes.push_back('Z');
    FILE* f = fopen(path, "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

using Strings = std::vector<std::pair<std::string, std::u16string>>;

// The registry's content as sorted pairs, so a case does not depend on registry order but must
// list its own strings in key order, capitals before small letters. A null text becomes "(null)",
// which keeps it apart from an empty one.
Strings All() {
    Strings all;
    for (uint32_t i = 0; i < LocalizedStringRegistry.Count; ++i) {
        LocalizedString* s = LocalizedStringRegistry.Entries[i].Rec;
        all.push_back({s->Name, s->Text ? std::u16string(s->Text) : u"(null)"});
    }
    std::sort(all.begin(), all.end());
    return all;
}

TEST_F(StringsTest, FileRules) {
    // The two sides of the key limit: 255 characters still fit the loader's buffer with the NUL,
    // 256 do not.
    const std::string k255(255, 'k'), k256(256, 'k');
    const std::u16string u255(k255.begin(), k255.end()), u256(k256.begin(), k256.end());
    // The file text leaves out the BOM. The strings are those expected in the registry afterwards,
    // also when the result is -1, since a failed load keeps what it created before the bad line.
    struct Case {
        const char* what;
        std::u16string file;
        int result;
        Strings strings;
        bool bom = true;
        bool odd = false;
    };
    // After a text the loader skips two units, the terminator and the LF. In "A TAB one LF BB",
    // with A as unit 1, the text ends at unit 6 and reading goes on at unit 8, the second B. In
    // "one TAB two" the same skip passes the TAB and the "t", which leaves the key "wo" with an
    // empty text.
    const std::vector<Case> cases = {
        {"the example", u"TITLE\tHello\\nWorld\r\n", 0, {{"TITLE", u"Hello\nWorld"}}},
        {"two lines", u"A\tone\r\nB\ttwo\r\n", 0, {{"A", u"one"}, {"B", u"two"}}},
        {"only the BOM", u"", 0, {}},
        {"no BOM: the first unit is skipped unread", u"XA\tone\r\n", 0, {{"A", u"one"}}, false},
        {"a last odd byte is ignored", u"A\tone\r\n", 0, {{"A", u"one"}}, true, true},
        {"escaped tab, LF and CR stay in the text", u"A\ta\\tb\\nc\\rd\r\n", 0, {{"A", u"a\tb\nc\rd"}}},
        {"other backslashes stay with their letter", u"A\tC:\\x\\\\y\\\r\n", 0, {{"A", u"C:\\x\\\\y\\"}}},
        {"a last line without CR LF is read", u"A\tone\r\nB\ttwo", 0, {{"A", u"one"}, {"B", u"two"}}},
        {"two escapes in the last line make no extra strings", u"K\tA\\nB\\tC", 0, {{"K", u"A\nB\tC"}}},
        {"escapes in keys", u"K\\ty\tv\r\n", 0, {{"K\ty", u"v"}}},
        {"LF alone: the next key loses its first character",
         u"A\tone\nBB\ttwo\r\n",
         0,
         {{"A", u"one"}, {"B", u"two"}}},
        {"a key without text: its LF ends the text, the next line's first character is skipped",
         u"A\r\nXB\ttwo\r\n",
         0,
         {{"A", u""}, {"B", u"two"}}},
        {"a raw TAB ends the text; what follows is read as the next line",
         u"A\tone\ttwo\r\n",
         0,
         {{"A", u"one"}, {"wo", u""}}},
        {"an empty line fails the load", u"A\tone\r\n\r\nB\ttwo\r\n", -1, {{"A", u"one"}}},
        {"a key given twice fails at its second line",
         u"A\tone\r\nB\ttwo\r\nA\tthree\r\nC\tc\r\n",
         -1,
         {{"A", u"one"}, {"B", u"two"}}},
        {"a 255-character key", u255 + u"\tv\r\n", 0, {{k255, u"v"}}},
        {"a 256-character key fails", u256 + u"\tv\r\n", -1, {}},
        {"keys are the low bytes of their units", u"\u0141b\tv\r\n", 0, {{"Ab", u"v"}}},
        {"a key unit whose low byte is 0 fails", u"\u0100b\tv\r\n", -1, {}},
        {"texts keep every unit", u"A\t\u00e9\u4e2d\U0001F600\r\n", 0, {{"A", u"\u00e9\u4e2d\U0001F600"}}},
    };
    for (const Case& c : cases) {
        WriteStrings("strings_case.txt", c.file, c.bom, c.odd);
        EXPECT_EQ(LoadStringsFile("strings_case.txt"), c.result) << c.what;
        EXPECT_EQ(All(), c.strings) << c.what;
        // Many cases use the key "A"; a string left over from the last case would make the next
        // load fail as a duplicate.
        DestroyAllLocalizedStrings();
        EnableLocalizedStrings();
    }
    EXPECT_EQ(LoadStringsFile("no such strings.txt"), -1);
    // Empty, half a BOM and a whole BOM: with no unit after the first there is nothing to read,
    // which counts as success.
    for (int size : {0, 1, 2}) {
        FILE* f = fopen("strings_tiny.txt", "wb");
        fwrite("\xFF\xFE", 1, size_t(size), f);
        fclose(f);
        EXPECT_EQ(LoadStringsFile("strings_tiny.txt"), 0) << size;
        EXPECT_EQ(LocalizedStringRegistry.Count, 0u);
    }
}

// At namespace scope because the sink lambda captures nothing and so cannot reach a local of the
// test.
std::string Diagnostics;

// A load that fails names the file, the line and what was wrong with it.
TEST_F(StringsTest, AFailedLoadSaysWhereAndWhy) {
    SetLoadDiagnosticSink([](const char* line) { Diagnostics += std::string(line) + "\n"; });
    struct Case {
        std::u16string file;
        std::string says;
    } cases[] = {
        {u"A\tone\r\n\r\nB\ttwo\r\n", "strings_why.txt:2: an empty key"},
        {u"A\tone\r\nB\ttwo\r\nA\tthree\r\n", "strings_why.txt:3: the key \"A\" is given twice"},
        {u"A\ta\\nb\\tc\r\nB\tb\r\nX\u0100\tv\r\n",
         "strings_why.txt:3: the key has the character U+0100, whose low byte is 0"},
        {u"A\tone\r\n" + std::u16string(256, u'k') + u"\tv\r\n",
         "strings_why.txt:2: the key is longer than 255 characters"},
    };
    for (const Case& c : cases) {
        WriteStrings("strings_why.txt", c.file);
        Diagnostics.clear();
        EXPECT_EQ(LoadStringsFile("strings_why.txt"), -1) << c.says;
        // Only the start is compared, as some messages go on with an explanation.
        EXPECT_EQ(Diagnostics.substr(0, c.says.size()), c.says);
        // The sink adds one newline per report, so this counts reports: a refused file gives
        // exactly one.
        EXPECT_EQ(std::count(Diagnostics.begin(), Diagnostics.end(), '\n'), 1) << Diagnostics;
        DestroyAllLocalizedStrings();
        EnableLocalizedStrings();
    }
    // A missing file is the caller's to name; a good one says nothing.
    Diagnostics.clear();
    EXPECT_EQ(LoadStringsFile("no such strings.txt"), -1);
    WriteStrings("strings_why.txt", u"A\tone\r\n");
    EXPECT_EQ(LoadStringsFile("strings_why.txt"), 0);
    EXPECT_EQ(Diagnostics, "");
    SetLoadDiagnosticSink(nullptr);
}

TEST_F(StringsTest, TheExampleHasTheIdOfItsKey) {
    WriteStrings("strings_example.txt", u"TITLE\tHello\\nWorld\r\n");
    ASSERT_EQ(LoadStringsFile("strings_example.txt"), 0);
    ResourceId id = HashName("TITLE");
    // Must hold before the next line, which would build a string from a null pointer.
    ASSERT_NE(GetText(id), nullptr);
    EXPECT_EQ(std::u16string(GetText(id)), u"Hello\nWorld");
    // 5 + 1 + 5: the escape counts as the single LF it became.
    EXPECT_EQ(GetTextLength(id), 11);
}

TEST_F(StringsTest, SetTextAndTextLengths) {
    LocalizedString fixed{const_cast<char*>("fixed"), 0, TextFixed, const_cast<char16_t*>(u"keep")};
    LocalizedString free{const_cast<char*>("free"), 0, 0, nullptr};
    ResourceId a = CreateLocalizedString(&fixed), b = CreateLocalizedString(&free);
    EXPECT_EQ(SetText(a, u"changed"), -1);
    EXPECT_EQ(std::u16string(GetText(a)), u"keep");
    // The record itself keeps the null; the empty text comes from GetText.
    EXPECT_EQ(GetLocalizedString(b)->Text, nullptr);
    EXPECT_EQ(std::u16string(GetText(b)), u""); // no text reads as an empty text
    EXPECT_EQ(GetTextLength(b), 0);
    EXPECT_EQ(SetText(b, u"player one"), 0);
    EXPECT_EQ(SetText(b, nullptr), 0);
    EXPECT_EQ(std::u16string(GetText(b)), u"player one");
    // Skips the 7 units of "player ". This works because SetText copies the new text before it
    // frees the old block.
    EXPECT_EQ(SetText(b, GetText(b) + 7), 0); // a part of its own text
    EXPECT_EQ(std::u16string(GetText(b)), u"one");
    EXPECT_EQ(SetText(b, u""), 0);
    EXPECT_EQ(GetTextLength(b), 0);
    EXPECT_EQ(GetText(HashName("missing")), nullptr);
    EXPECT_EQ(GetTextLength(HashName("missing")), -1);
    EXPECT_EQ(SetText(HashName("missing"), u"x"), -1);
}

TEST_F(StringsTest, RecordImageIsSixteenBytesThenKeyThenText) {
    LocalizedString s{const_cast<char*>("KEY"), HashName("KEY"), 0, const_cast<char16_t*>(u"ab")};
    ImageWriter w;
    ASSERT_EQ(WriteLocalizedStringImage(&s, &w), 0);
    // The header, then "KEY" with its NUL in 4 bytes, then "ab" with its NUL unit, 6 bytes padded
    // to 8. So the name is at offset 16 and the text at 20.
    ASSERT_EQ(w.Length, 16u + 4 + 8);
    const uint8_t expected[] = {16, 0, 0,   0,   0x00, 0, 0,   0, 0,   0, 0, 0, 20, 0,
                                0,  0, 'K', 'E', 'Y',  0, 'a', 0, 'b', 0, 0, 0, 0,  0};
    std::vector<uint8_t> got(w.Bytes, w.Bytes + w.Length);
    std::vector<uint8_t> want(expected, expected + sizeof expected);
    // The id is a hash, so the table holds zeros there and the real value is put in before
    // comparing.
    memcpy(want.data() + 4, &s.Id, 4);
    EXPECT_EQ(got, want);
    // A text without its NUL unit inside the item is refused.
    ImageReader r;
    // 24 bytes end right after the "b", which cuts off the NUL unit and its padding.
    InitImageReader(&r, w.Bytes, w.Length - 4);
    LocalizedString back;
    EXPECT_EQ(ReadLocalizedStringImage(&r, &back), -1);
    // The same bytes at full length read back, so the refusal above came from the length alone.
    InitImageReader(&r, w.Bytes, w.Length);
    ASSERT_EQ(ReadLocalizedStringImage(&r, &back), 0);
    EXPECT_EQ(std::u16string(back.Text), u"ab");
}

} // namespace
