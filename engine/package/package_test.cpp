// Package files: the worked layout, item flags, cut-off and damaged files, the registry, save-load-save of
// every kind through the dispatch table and streams. Also writes the fuzzer's seeds.
#include "engine/package/package.h"

#include "engine/render/material.h"
#include "engine/resources.h"
#include "engine/scene/raw.h"
#include "engine/scene/strings.h"
#include "platform/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies through memcpy because the offset need not be a multiple of four, which a cast pointer
// would require. The value is in the byte order of the machine, and nothing checks the range: the
// caller must make sure that at + 4 does not pass the end of b.
uint32_t Word(const Bytes& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}
// The counterpart of Word, with the same precondition. It overwrites four bytes in place and never
// grows the buffer, so a caller building a file must resize it first.
void SetWord(Bytes& b, size_t at, uint32_t v) {
    memcpy(b.data() + at, &v, 4);
}
// Rounds up to the next multiple of four: 5 gives 8, 8 stays 8 and 0 stays 0. A value above
// 0xFFFFFFFC would wrap to 0.
uint32_t Pad4(uint32_t n) {
    return (n + 3) & ~3u;
}

// A failed read is recorded as a test failure but does not stop the caller, which then goes on
// with whatever is in b.
Bytes FileBytes(const std::string& path) {
    Bytes b;
    EXPECT_EQ(ReadWholeFile(path.c_str(), &b), 0);
    return b;
}
// Replaces the whole content, since "wb" truncates. The assertion returns from this helper only,
// so after a failed open the calling test still runs on. An empty vector may have a null data
// pointer and is therefore not passed to fwrite; the file then ends up empty.
void PutFile(const std::string& path, const Bytes& b) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!b.empty()) fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}

// The directory chunk of a file, unscrambled, checked and unpacked here without the package code, so the
// tests read the format as a second reader would.
struct Decoded {
    // The last 32 bytes of the file as words: flags, chunk length padded to 4, packed length,
    // unpacked length, CRC-32, chunk offset, zero and group count. Encode writes them in the same
    // order, and the damage tests address them by byte, so word 5 is at trailer + 20.
    uint32_t trailer[8];
    // Four words for each group (id, type, item count, 0) come first, for all groups, and then
    // eight for each item: word 0 holds the flags, 1 the bytes in the file, 2 the stored size, 3
    // the unpacked size and 5 the file offset. Three groups of one item make 12 + 24 = 36 words.
    std::vector<uint32_t> directory; // words
};
// Undoes the writing steps in reverse: unscramble, check the CRC, then unpack, because the CRC
// covers the packed bytes before scrambling. A file shorter than a trailer gives all zeros, and a
// chunk that would pass the end gives the trailer with no directory words, so callers assert the
// directory size before indexing into it.
Decoded Decode(const Bytes& file) {
    Decoded d{};
    if (file.size() < 32) return d;
    for (int i = 0; i < 8; ++i) d.trailer[i] = Word(file, file.size() - 32 + 4 * i);
    uint32_t stored = d.trailer[2], unpacked = d.trailer[3], offset = d.trailer[5];
    // The sum is made in 64 bits: an offset of 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits
    // and pass the comparison.
    if (uint64_t(offset) + stored > file.size()) return d;
    Bytes chunk(file.begin() + offset, file.begin() + offset + stored);
    UnscramblePackageWords(chunk.data(), stored);
    EXPECT_EQ(crc32(0, chunk.data(), stored), d.trailer[4]);
    Bytes plain(unpacked);
    uLongf length = unpacked;
    EXPECT_EQ(uncompress(plain.data(), &length, chunk.data(), stored), Z_OK);
    d.directory.resize(unpacked / 4);
    memcpy(d.directory.data(), plain.data(), unpacked / 4 * 4);
    return d;
}
// The file with its directory chunk and trailer replaced by these directory words (written packed,
// scrambled and checked); trailer words can be changed afterwards.
Bytes Encode(const Bytes& file, const std::vector<uint32_t>& words, uint32_t groupCount) {
    // Byte 20 of the trailer is the directory's offset, which is also where the item data ends.
    // Nothing else of the old trailer is used, so an input needs just its data and a 32-byte tail
    // with this one word set.
    uint32_t end = Word(file, file.size() - 32 + 20);
    Bytes out(file.begin(), file.begin() + end);
    // compress takes the room available in packed and leaves the real length there, so the buffer
    // starts at the worst case and is cut down to the padded real length further on.
    uLongf packed = compressBound(uLong(words.size() * 4));
    Bytes chunk(Pad4(uint32_t(packed)));
    compress(chunk.data(), &packed, reinterpret_cast<const Bytef*>(words.data()), uLong(words.size() * 4));
    // Taken before scrambling, because a reader checks it after unscrambling. Swapping this with
    // the next line would make the directory fail its check in each test that expects a re-encoded
    // package to open.
    uint32_t crc = uint32_t(crc32(0, chunk.data(), uInt(packed)));
    ScramblePackageWords(chunk.data(), packed);
    chunk.resize(Pad4(uint32_t(packed)));
    out.insert(out.end(), chunk.begin(), chunk.end());
    // 7 sets the scrambled (1), packed (2) and checked (4) bits, which matches what was just done
    // to the chunk. The group count comes from the caller and is not derived from the words, so a
    // test can make the two disagree.
    uint32_t trailer[8] = {
        7, uint32_t(chunk.size()), uint32_t(packed), uint32_t(words.size() * 4), crc, end, 0, groupCount};
    out.insert(out.end(), reinterpret_cast<uint8_t*>(trailer), reinterpret_cast<uint8_t*>(trailer) + 32);
    return out;
}

// At namespace scope because the sink is a plain function pointer: the lambda that fills this
// cannot capture anything. Lines are appended, each with a newline, so a test that wants the lines
// of one step clears it first.
std::string Diagnostics; // the lines the package layer wrote about refused files

// Gives each test freshly enabled registries, the standard kind table and a captured diagnostic
// log, and checks afterwards that everything could be destroyed and that no memory block is left
// over. Tests may therefore leave packages open and resources loaded when they end.
class PackageTest : public ::testing::Test {
  protected:
    uint32_t blocksBefore = 0;
    void SetUp() override {
        Diagnostics.clear();
        SetLoadDiagnosticSink([](const char* line) { Diagnostics += std::string(line) + "\n"; });
        InstallResourceKinds();
        EnablePackages();
        EnableMaterials();
        EnableRaws();
        EnableLocalizedStrings();
        // The baseline is taken after the registries are enabled, so whatever that step allocates
        // is not counted against the test.
        blocksBefore = LiveBlockCount;
    }
    void TearDown() override {
        // Packages go first: closing one can still read in a large Raw that was left in its file,
        // and those bytes must exist before the raws are destroyed. The block count is compared
        // after all four steps, when nothing of the test should remain.
        EXPECT_EQ(CloseAllPackages(), 0);
        EXPECT_EQ(DestroyAllMaterials(), 0);
        EXPECT_EQ(DestroyAllRaws(), 0);
        EXPECT_EQ(DestroyAllLocalizedStrings(), 0);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
        // Some tests put their own rows in the dispatch table. Restoring the standard kinds here
        // keeps those rows from reaching the next test.
        InstallResourceKinds();
        SetLoadDiagnosticSink(nullptr);
    }
    // Empties the three registries in the middle of a test and enables them again as SetUp does,
    // so that a package can be loaded without its groups being refused as duplicates of what was
    // saved.
    void DestroyAll() {
        EXPECT_EQ(DestroyAllMaterials(), 0);
        EXPECT_EQ(DestroyAllRaws(), 0);
        EXPECT_EQ(DestroyAllLocalizedStrings(), 0);
        EnableMaterials();
        EnableRaws();
        EnableLocalizedStrings();
    }
    // Creates seven resources: two materials, two raws and three strings. The odd ones are
    // deliberate: a five-byte blob that needs padding, a blob of no bytes with a null pointer, a
    // string with null text and one with empty text, which must stay distinguishable through a
    // save and load.
    void Fill() {
        Material m;
        InitMaterialTemplate(&m);
        m.Name = const_cast<char*>("button face");
        m.UserData[2] = 0xABCDEF01u;
        m.Pass[0] = 0x11111111u;
        m.Pass[7] = 0x77777777u;
        ASSERT_NE(CreateMaterial(&m), NoId);
        m.Name = const_cast<char*>("x");
        ASSERT_NE(CreateMaterial(&m), NoId);
        uint8_t five[5] = {1, 2, 3, 4, 5};
        Raw raw;
        InitRawTemplate(&raw);
        raw.Name = const_cast<char*>("ScoreTable");
        raw.UserData = 3;
        raw.ByteCount = 5;
        raw.Bytes = five;
        ASSERT_NE(CreateRaw(&raw), NoId);
        raw.Name = const_cast<char*>("empty blob");
        raw.ByteCount = 0;
        raw.Bytes = nullptr;
        ASSERT_NE(CreateRaw(&raw), NoId);
        LocalizedString s{const_cast<char*>("TITLE"), 0, TextFixed,
                          const_cast<char16_t*>(u"Hello\nW\u00f6rld")};
        ASSERT_NE(CreateLocalizedString(&s), NoId);
        s = {const_cast<char*>("no text"), 0, 0, nullptr};
        ASSERT_NE(CreateLocalizedString(&s), NoId);
        s = {const_cast<char*>("empty text"), 0, 0, const_cast<char16_t*>(u"")};
        ASSERT_NE(CreateLocalizedString(&s), NoId);
    }
    // Every group's type and item 0, in directory order.
    std::vector<std::pair<uint32_t, Bytes>> Items(const std::string& path) {
        std::vector<std::pair<uint32_t, Bytes>> items;
        ResourceId p = OpenPackage(path.c_str(), FileRead, 1);
        EXPECT_NE(p, NoId);
        if (p == NoId) return items;
        Package* package = GetPackage(p);
        for (uint32_t g = 0; g < package->GroupCount; ++g) {
            void* data = nullptr;
            uint32_t size = 0;
            EXPECT_EQ(ReadItem(p, package->Groups[g].Id, package->Groups[g].Type, 0, &data, &size), 0);
            items.push_back({package->Groups[g].Type,
                             Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size)});
            MemFree(&data);
        }
        ClosePackage(p);
        return items;
    }
    // Puts the running test's name in front, for example
    // "ChangedStoredByteFailsOnlyACheckedItem_crc.opx", so that tests do not overwrite each
    // other's files. The path is relative to the working directory.
    std::string Path(const char* name) {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name +
               ".opx";
    }
    ResourceId Create(const std::string& path) { return OpenPackage(path.c_str(), FileCreateAlways, 0); }
    // A package whose group (7, 18) holds a record and the bytes 1 to 15 as a stream of three items of 5, 7
    // and 3 bytes with these item flags, and whose group (8, 18) holds a record alone. The bytes.
    Bytes WriteStreamPackage(const std::string& path, const uint32_t (&flags)[3]) {
        ResourceId p = Create(path);
        Bytes record = {0xEE, 0xEE, 0xEE, 0xEE};
        Bytes stream(15);
        for (size_t i = 0; i < stream.size(); ++i) stream[i] = uint8_t(i + 1);
        AppendGroup(p, 7, 18);
        AppendItem(p, 7, 18, record.data(), 4, 0);
        AppendItem(p, 7, 18, stream.data(), 5, flags[0]);
        AppendItem(p, 7, 18, stream.data() + 5, 7, flags[1]);
        AppendItem(p, 7, 18, stream.data() + 12, 3, flags[2]);
        AppendGroup(p, 8, 18);
        AppendItem(p, 8, 18, record.data(), 4, 0);
        ClosePackage(p);
        return stream;
    }
};

// ---- Format ----------------------------------------------------------------------------------------------

TEST_F(PackageTest, WorkedExampleOfOneMaterialNamedM) {
    Material m;
    InitMaterialTemplate(&m);
    m.Name = const_cast<char*>("M");
    ResourceId id = CreateMaterial(&m);
    ASSERT_NE(id, NoId);
    std::string path = Path("m");
    ResourceId package = Create(path);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(SaveMaterials(package, id, ItemPacked), 0);
    ASSERT_GE(ClosePackage(package), 0);

    Bytes file = FileBytes(path);
    Decoded d = Decode(file);
    // One group header of 4 words and one item descriptor of 8, which is also why the unpacked
    // directory size in the trailer must be 48 bytes.
    ASSERT_EQ(d.directory.size(), 12u);
    uint32_t packedLength = d.directory[6];
    // The item is the only data in the file, so its padded length L is at the same time the offset
    // of the directory chunk, and the file is L plus the padded chunk plus 32 bytes.
    uint32_t L = Pad4(packedLength);
    EXPECT_EQ(std::vector<uint32_t>(d.directory.begin(), d.directory.begin() + 4),
              (std::vector<uint32_t>{HashName("M"), 2, 1, 0}));
    EXPECT_EQ(std::vector<uint32_t>(d.directory.begin() + 4, d.directory.end()),
              (std::vector<uint32_t>{2, L, packedLength, 64, 0, 0, 0, 0}));
    EXPECT_EQ(d.trailer[0], 7u);
    EXPECT_EQ(d.trailer[1], Pad4(d.trailer[2]));
    EXPECT_EQ(d.trailer[3], 48u);
    EXPECT_EQ(d.trailer[5], L);
    EXPECT_EQ(d.trailer[6], 0u);
    EXPECT_EQ(d.trailer[7], 1u);
    EXPECT_EQ(file.size(), L + d.trailer[1] + 32);

    // Item 0 is the 60-byte record and the name M with its NUL padded to 4.
    Bytes image(64);
    // On input this is the room in the buffer and on output the real length, so the second
    // assertion proves that the item has exactly 64 bytes: 60 for the record and 4 for the padded
    // name.
    uLongf length = 64;
    ASSERT_EQ(uncompress(image.data(), &length, file.data(), packedLength), Z_OK);
    ASSERT_EQ(length, 64u);
    ImageWriter expected;
    ASSERT_EQ(WriteMaterialImage(GetMaterial(id), &expected), 0);
    EXPECT_EQ(Bytes(expected.Bytes, expected.Bytes + 64), image);
    // The bytes between the packed length and its padded length must be zero, so that equal
    // content gives equal files.
    for (size_t i = packedLength; i < L; ++i) EXPECT_EQ(file[i], 0);
}

// Writes items covering all eight flag values, looks at how they lie in the file, and then reads
// them back both with the file kept open (whole 0) and with it read in at opening (whole 1).
TEST_F(PackageTest, ItemsOfEveryFlagReadBackInBothModes) {
    struct Case {
        uint32_t flags;
        Bytes data;
    };
    Bytes text(300);
    // A repeating eight-letter pattern, so that the 300 bytes are sure to shrink when packed; a
    // later check relies on that.
    for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t("package "[i % 8]);
    const std::vector<Case> cases = {
        {0, {}}, {1, {1, 2, 3, 4, 5}}, {2, text}, {4, {9, 8, 7}}, {6, text}, {7, text}, {3, {}}, {5, text},
        {2, {}},
    };
    std::string path = Path("flags");
    ResourceId package = Create(path);
    ASSERT_EQ(AppendGroup(package, 1, 19), 0);
    for (const Case& c : cases)
        ASSERT_EQ(AppendItem(package, 1, 19, c.data.data(), uint32_t(c.data.size()), c.flags), 0);
    PackageGroup* group = FindPackageGroup(package, 1, 19);
    ASSERT_NE(group, nullptr);
    // Copied while the package is open, because the group and its descriptors belong to the
    // package and must not be used after it is closed.
    std::vector<PackageItem> written(group->Items, group->Items + group->ItemCount);
    ASSERT_GE(ClosePackage(package), 0);

    // An empty plain item takes no room; five plain scrambled bytes take 8, with only the first word
    // scrambled and the padding zero.
    EXPECT_EQ(written[0].BytesInFile, 0u);
    EXPECT_EQ(written[0].FileOffset, 0u);
    // Also 0, because the empty item before it took no room in the file.
    EXPECT_EQ(written[1].FileOffset, 0u);
    EXPECT_EQ(written[1].BytesInFile, 8u);
    EXPECT_EQ(written[1].StoredSize, 5u);
    Bytes file = FileBytes(path);
    // Scrambling works on whole words, so of the five bytes the first four change and the fifth
    // stays as it is. The expected word is made with the package's own function; this checks which
    // bytes are scrambled, not how.
    Bytes firstWord = {1, 2, 3, 4};
    ScramblePackageWords(firstWord.data(), 4);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8),
              (Bytes{firstWord[0], firstWord[1], firstWord[2], firstWord[3], 5, 0, 0, 0}));
    EXPECT_EQ(written[3].Crc, uint32_t(crc32(0, cases[3].data.data(), 3)));
    for (const PackageItem& item : written) EXPECT_EQ(item.BytesInFile, Pad4(item.StoredSize));
    EXPECT_LT(written[2].StoredSize, 300u);

    for (int whole : {0, 1}) {
        ResourceId again = OpenPackage(path.c_str(), FileRead, whole);
        ASSERT_NE(again, NoId) << whole;
        for (uint32_t i = 0; i < cases.size(); ++i) {
            void* data = nullptr;
            // Starts at a wrong value so that reading an empty item has to set the size to 0
            // itself.
            uint32_t size = 99;
            ASSERT_EQ(ReadItem(again, 1, 19, i, &data, &size), 0) << i;
            EXPECT_EQ(Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), cases[i].data)
                << i;
            MemFree(&data);
        }
        void* data = nullptr;
        uint32_t size;
        // One past the last item must fail, and so must the same id under another type: a group is
        // found by id and type together.
        EXPECT_EQ(ReadItem(again, 1, 19, uint32_t(cases.size()), &data, &size), -1);
        EXPECT_EQ(ReadItem(again, 1, 18, 0, &data, &size), -1);
        ClosePackage(again);
    }
}

// A package with an item whose packed bytes truly unpack to more than the cap is refused when it is opened:
// a package cannot make the loader hold 300 MB for one item.
TEST_F(PackageTest, AnItemOverTheUnpackedCapIsRefused) {
    // The cap plus 44 MB, which for the 256 MB named in the expected message makes the 300 MB
    // spoken of above.
    const uint32_t unpacked = MaxItemUnpackedSize + (44u << 20);
    // Zeros packed in pieces, so the test never holds them whole.
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, Z_BEST_SPEED), Z_OK);
    Bytes zeros(1 << 20, 0), packed;
    uint8_t out[1 << 16];
    for (uint32_t left = unpacked; left || z.avail_in;) {
        if (!z.avail_in && left) {
            z.next_in = zeros.data();
            z.avail_in = std::min<uint32_t>(left, uint32_t(zeros.size()));
            left -= z.avail_in;
        }
        int flush = left || z.avail_in ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.insert(packed.end(), out, out + (sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    const uint32_t stored = uint32_t(packed.size());
    // A size that is out of proportion to the stored bytes is a separate reason to refuse an item.
    // Keeping inside this bound makes sure that the cap is what the test meets.
    ASSERT_LE(uint64_t(unpacked), uint64_t(stored) * 1040 + 1024); // not refused for its ratio
    packed.resize(Pad4(stored));
    Bytes file = packed;
    file.resize(file.size() + 32);
    // The data has no directory yet. A blank trailer holding just the end of the data is enough
    // for Encode, which drops it and writes a real one.
    SetWord(file, file.size() - 32 + 20, Pad4(stored));
    // The group header is id 7, type 19, one item, 0; the descriptor after it states the padded,
    // stored and unpacked sizes at file offset 0.
    file = Encode(file, {7, 19, 1, 0, ItemPacked, Pad4(stored), stored, unpacked, 0, 0, 0, 0}, 1);
    std::string path = Path("huge");
    PutFile(path, file);
    for (int whole : {0, 1}) {
        Diagnostics.clear();
        EXPECT_EQ(OpenPackage(path.c_str(), FileRead, whole), NoId) << whole;
        EXPECT_NE(Diagnostics.find("item 0 of group 0 (Raw 0x00000007) claims more than 256 MB unpacked"),
                  std::string::npos)
            << Diagnostics;
    }
    // A refused open must also have released whatever it allocated on the way.
    EXPECT_EQ(LiveBlockCount, blocksBefore);
}

TEST_F(PackageTest, ChangedStoredByteFailsOnlyACheckedItem) {
    std::string path = Path("crc");
    ResourceId package = Create(path);
    Bytes data = {10, 20, 30, 40, 50, 60, 70, 80};
    AppendGroup(package, 5, 19);
    ASSERT_EQ(AppendItem(package, 5, 19, data.data(), 8, ItemChecked), 0);
    ASSERT_EQ(AppendItem(package, 5, 19, data.data(), 8, 0), 0);
    ClosePackage(package);
    Bytes file = FileBytes(path);
    // Both items are plain and 8 bytes long, so they lie at offsets 0 and 8, and the same byte,
    // number 2, is damaged in each.
    file[2] ^= 0x40;
    file[8 + 2] ^= 0x40;
    PutFile(path, file);
    for (int whole : {0, 1}) {
        package = OpenPackage(path.c_str(), FileRead, whole);
        ASSERT_NE(package, NoId);
        void* got = nullptr;
        uint32_t size;
        // The package itself opens, because the damage is in item data and the directory is
        // intact. The CRC of an item is looked at when the item is read, and the unchecked twin
        // comes back with its changed byte, 30 ^ 0x40 = 94.
        EXPECT_EQ(ReadItem(package, 5, 19, 0, &got, &size), -1);
        ASSERT_EQ(ReadItem(package, 5, 19, 1, &got, &size), 0);
        EXPECT_EQ(static_cast<uint8_t*>(got)[2], 30 ^ 0x40);
        MemFree(&got);
        ClosePackage(package);
    }
}

// Takes a copy of the file after each append while the package is still open, then opens each copy
// as if writing had stopped there. This works because the directory is rewritten behind the data
// after each item when it is not held back.
TEST_F(PackageTest, FileCutAfterAnyItemOpensWithTheItemsWrittenSoFar) {
    std::string path = Path("build");
    ResourceId package = Create(path);
    std::vector<Bytes> copies;
    std::vector<std::pair<uint32_t, Bytes>> items; // group index, data
    const uint32_t flags[] = {2, 7, 0, 1, 6, 2};
    for (uint32_t k = 0; k < 6; ++k) {
        // Two items to a group: k = 0 to 5 gives groups 0, 0, 1, 1, 2, 2. The copy made after item
        // k therefore has k / 2 + 1 groups, and item i is number i % 2 of its group.
        uint32_t g = k / 2;
        if (k % 2 == 0) {
            ASSERT_EQ(AppendGroup(package, 100 + g, 19), 0);
        }
        // Lengths run 3, 40, 77, 114, 151, 188, a mix of sizes that need padding and sizes that do
        // not, each filled with its own value so that a mixed-up item would show.
        Bytes data(37 * k + 3, uint8_t(k + 1));
        ASSERT_EQ(AppendItem(package, 100 + g, 19, data.data(), uint32_t(data.size()), flags[k]), 0);
        items.push_back({g, data});
        copies.push_back(FileBytes(path));
    }
    ClosePackage(package);
    std::string cut = Path("cut");
    for (uint32_t k = 0; k < copies.size(); ++k) {
        PutFile(cut, copies[k]);
        for (int whole : {0, 1}) {
            ResourceId p = OpenPackage(cut.c_str(), FileRead, whole);
            ASSERT_NE(p, NoId) << k;
            EXPECT_EQ(GetPackage(p)->GroupCount, k / 2 + 1);
            for (uint32_t i = 0; i <= k; ++i) {
                void* data = nullptr;
                uint32_t size;
                ASSERT_EQ(ReadItem(p, 100 + items[i].first, 19, i % 2, &data, &size), 0) << k << " " << i;
                EXPECT_EQ(Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size),
                          items[i].second);
                MemFree(&data);
            }
            ClosePackage(p);
        }
    }
    // An empty file is a new package to write into, but no package to read content from.
    PutFile(cut, {});
    EXPECT_EQ(OpenPackage(cut.c_str(), FileRead, 1), NoId);
    EXPECT_EQ(OpenPackage(cut.c_str(), FileRead, 0), NoId);
    // Opened for writing too, the empty file counts as a package without groups: its directory
    // flags are already 7, and loading everything from it succeeds with nothing to do. It is left
    // open for TearDown to close.
    ResourceId empty = OpenPackage(cut.c_str(), FileReadWrite, 0);
    ASSERT_NE(empty, NoId);
    EXPECT_EQ(GetPackage(empty)->GroupCount, 0u);
    EXPECT_EQ(GetPackage(empty)->DirectoryFlags, 7u);
    EXPECT_EQ(LoadGroups(empty, nullptr), 0);
}

TEST_F(PackageTest, AFailedWriteLeavesTheFileWithTheItemsBefore) {
    // With the directory written after every item, and with it held back until the end (as builds do).
    for (bool held : {false, true}) {
        std::string path = Path(held ? "full_held" : "full");
        ResourceId package = Create(path);
        ASSERT_EQ(held ? HoldPackageDirectory(package) : 0, 0);
        Bytes small(100, 1);
        AppendGroup(package, 1, 19);
        ASSERT_EQ(AppendItem(package, 1, 19, small.data(), 100, 0), 0);
        // Measured on disk, so it differs between the two rounds: with the directory held it
        // covers the item data alone, otherwise the directory and trailer as well.
        int64_t size = int64_t(FileBytes(path).size());
        // The file may not grow much past what it has: the next big item fails half written, while the
        // directory behind the first item still fits.
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // turns into an ordinary write error that AppendItem can report.
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = old;
        // Lowers just the soft limit, so that the old value can be set again. 200 bytes leave room
        // for the small directory of one group and its trailer but not for the 4000 bytes of the
        // next item.
        limited.rlim_cur = rlim_t(size + 200);
        setrlimit(RLIMIT_FSIZE, &limited);
        Bytes big(4000, 2);
        ASSERT_EQ(AppendGroup(package, 2, 19), 0);
        int result = AppendItem(package, 2, 19, big.data(), 4000, 0);
        // Done while the limit is still in force, to show that the directory can be written in the
        // space left after the failed item. Without a held directory the call succeeds as well.
        EXPECT_EQ(ReleasePackageDirectory(package), 0);
        // The limit and the signal handler are put back before the result is looked at, so that a
        // failed expectation there cannot leave the process restricted.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(FindPackageGroup(package, 2, 19), nullptr); // the group of the failed item is gone
        ClosePackage(package);
        ResourceId again = OpenPackage(path.c_str(), FileRead, 1);
        ASSERT_NE(again, NoId) << held;
        EXPECT_EQ(GetPackage(again)->GroupCount, 1u);
        void* data = nullptr;
        uint32_t got;
        ASSERT_EQ(ReadItem(again, 1, 19, 0, &data, &got), 0);
        EXPECT_EQ(got, 100u);
        MemFree(&data);
        ClosePackage(again);
    }
}

TEST_F(PackageTest, AHeldDirectoryGivesTheSameFile) {
    // Groups of one and of several items, every flag combination, empty and odd sizes, a failed item.
    auto build = [&](const std::string& path, int mode) { // 0 directory after every item, 1 held, 2 closed
        ResourceId p = Create(path);
        EXPECT_EQ(mode ? HoldPackageDirectory(p) : 0, 0);
        for (uint32_t g = 0; g < 12; ++g) {
            AppendGroup(p, 500 + g, g % 3 ? 19 : 2);
            for (uint32_t i = 0; i <= g % 4; ++i) {
                Bytes data(g * 37 + i * 5, uint8_t(g * 16 + i));
                EXPECT_EQ(
                    AppendItem(p, 500 + g, g % 3 ? 19 : 2, data.data(), uint32_t(data.size()), (g + i) % 8),
                    0);
            }
        }
        // Goes in before the directory is released or the package closed, so a refused append that
        // left any trace would make the files differ.
        EXPECT_EQ(AppendItem(p, 999, 19, nullptr, 0, 0), -1); // no such group
        if (mode == 1) {
            Bytes before = FileBytes(path);
            EXPECT_EQ(ReleasePackageDirectory(p), 0);
            EXPECT_GT(FileBytes(path).size(), before.size()); // the directory came only now
        }
        // In mode 2 nothing released the directory, so closing has to write it; otherwise that
        // file could not equal the plain one.
        EXPECT_GE(ClosePackage(p), 0);
        return FileBytes(path);
    };
    Bytes plain = build(Path("plain"), 0);
    EXPECT_EQ(build(Path("held"), 1), plain);
    EXPECT_EQ(build(Path("held_closed"), 2), plain);
    EXPECT_EQ(HoldPackageDirectory(HashName("not open")), -1);
    EXPECT_EQ(ReleasePackageDirectory(HashName("not open")), -1);
}

// ---- Resources through the dispatch table ----------------------------------------------------------------

TEST_F(PackageTest, SaveLoadSaveGivesTheSameItems) {
    // Called once, before the loop: each round leaves the resources it loaded in the registries,
    // and the next round saves those with other flags.
    Fill();
    for (uint32_t flags : {0u, 2u, 7u}) {
        std::string first = "roundtrip_first.opx", second = "roundtrip_second.opx";
        ResourceId p = OpenPackage(first.c_str(), FileCreateAlways, 0);
        ASSERT_EQ(SaveResources(p, nullptr, flags), 0);
        ClosePackage(p);
        // Without this the load below would meet the ids that are still registered and be refused.
        DestroyAll();

        p = OpenPackage(first.c_str(), FileRead, 1);
        ASSERT_EQ(LoadGroups(p, nullptr), 0);
        ClosePackage(p);
        EXPECT_EQ(GetMaterial(HashName("button face"))->Pass[7], 0x77777777u);
        EXPECT_EQ(GetRaw(HashName("ScoreTable"))->ByteCount, 5u);
        // A blob without bytes comes back with a null pointer. For strings, null text and empty
        // text both have length 0, so null is checked separately through the record.
        EXPECT_EQ(GetRaw(HashName("empty blob"))->Bytes, nullptr);
        EXPECT_EQ(std::u16string(GetText(HashName("TITLE"))), u"Hello\nW\u00f6rld");
        EXPECT_EQ(GetLocalizedString(HashName("no text"))->Text, nullptr);
        EXPECT_EQ(GetTextLength(HashName("no text")), 0);
        EXPECT_EQ(GetTextLength(HashName("empty text")), 0);
        EXPECT_EQ(GetLocalizedString(HashName("TITLE"))->Flags, TextFixed);

        p = OpenPackage(second.c_str(), FileCreateAlways, 0);
        ASSERT_EQ(SaveResources(p, nullptr, flags), 0);
        ClosePackage(p);
        auto a = Items(first), b = Items(second);
        EXPECT_EQ(a.size(), 7u);
        // Compares types, order and unpacked item data, which must be equal whatever the flags did
        // to the stored form.
        EXPECT_EQ(a, b) << flags;
    }
}

// A large blob stays in its package until first asked for, and is read in time whatever comes first: the
// first GetRaw, a save of it, or its package closing; an item damaged since the load is named, not used.
TEST_F(PackageTest, ALargeRawIsReadFromItsPackageOnFirstUse) {
    Bytes mask(RawReadOnUseBytes);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(i * 7 + 1);
    Raw raw;
    InitRawTemplate(&raw);
    raw.Name = const_cast<char*>("mask");
    raw.ByteCount = uint32_t(mask.size());
    raw.Bytes = mask.data();
    ASSERT_NE(CreateRaw(&raw), NoId);
    raw.Name = const_cast<char*>("small");
    // One byte below the limit, so this one is loaded at once and marks the boundary from the
    // other side.
    raw.ByteCount = RawReadOnUseBytes - 1;
    ASSERT_NE(CreateRaw(&raw), NoId);
    std::string path = Path("masks"), again = Path("again");
    ResourceId p = Create(path);
    // Items are saved with a CRC so that the byte flipped in the Damaged round is noticed when the
    // blob is finally read.
    ASSERT_EQ(SaveResources(p, nullptr, ItemChecked), 0);
    ClosePackage(p);
    // Looks at the record through FindRaw, since GetRaw is one of the events that reads the bytes
    // in and would spoil the check.
    auto held = [](const char* name) { return FindRaw(HashName(name))->Rec; };
    enum { FirstUse, Save, Close, Damaged };
    for (int first : {FirstUse, Save, Close, Damaged}) {
        DestroyAll();
        Diagnostics.clear();
        // Opened without reading the file in, so the blob is later read from disk. The Damaged
        // round depends on this: it changes the file after the load.
        p = OpenPackage(path.c_str(), FileRead, 0);
        ASSERT_EQ(LoadGroups(p, nullptr), 0);
        EXPECT_EQ(held("small")->ByteCount, RawReadOnUseBytes - 1) << first;
        EXPECT_EQ(held("mask")->Bytes, nullptr) << first;
        EXPECT_EQ(held("mask")->ByteCount, 0u) << first;
        if (first == Save) {
            ResourceId q = Create(again);
            EXPECT_EQ(SaveResources(q, nullptr, 0), 0);
            ClosePackage(q);
            // The new package's Raw item: the record, the name padded to 8, then the bytes.
            Bytes saved;
            for (auto& [type, item] : Items(again))
                if (type == RawType && item.size() == 32 + mask.size())
                    saved = Bytes(item.begin() + 32, item.end());
            EXPECT_EQ(saved, mask);
        }
        if (first == Damaged) {
            Bytes file = FileBytes(path);
            // Offset 40 is past the 32 bytes of record and name, so the flip hits byte 8 of the
            // blob and leaves the record intact.
            file[GetPackageItem(p, HashName("mask"), RawType, 0)->FileOffset + 40] ^= 1;
            PutFile(path, file);
        }
        if (first == Close) ClosePackage(p);
        Raw* got = GetRaw(HashName("mask"));
        ASSERT_NE(got, nullptr);
        // A blob that fails its check stays empty instead of handing out wrong bytes, and the
        // resource itself is still found. The caller has to look at the byte count.
        if (first == Damaged) {
            EXPECT_EQ(got->ByteCount, 0u);
            EXPECT_EQ(got->Bytes, nullptr);
            EXPECT_NE(Diagnostics.find("Raw \"mask\": its 4096 bytes could not be read"), std::string::npos)
                << Diagnostics;
        } else {
            ASSERT_EQ(got->ByteCount, mask.size()) << first;
            EXPECT_EQ(Bytes(got->Bytes, got->Bytes + got->ByteCount), mask) << first;
            EXPECT_EQ(Diagnostics, "") << first;
        }
        // The Close round has already closed the package; closing it a second time would fail.
        if (first != Close) ClosePackage(p);
    }
}

TEST_F(PackageTest, ABuiltPackageHoldsItsGroupsInTheFixedOrder) {
    Fill();
    ResourceId p = OpenPackage("order.opx", FileCreateAlways, 0);
    ASSERT_EQ(SaveResources(p, nullptr, 2), 0);
    Package* package = GetPackage(p);
    std::vector<uint32_t> types;
    std::vector<ResourceId> ids;
    for (uint32_t g = 0; g < package->GroupCount; ++g) {
        types.push_back(package->Groups[g].Type);
        ids.push_back(package->Groups[g].Id);
    }
    // Materials (2), strings (17) and raws (19), although Fill creates the raws before the
    // strings. Within a type the ids must rise, so the order in the file does not depend on the
    // order of creation.
    EXPECT_EQ(types, (std::vector<uint32_t>{2, 2, 17, 17, 17, 19, 19}));
    for (size_t i = 1; i < ids.size(); ++i) {
        if (types[i] == types[i - 1]) {
            EXPECT_LT(ids[i - 1], ids[i]);
        }
    }
    // A list saves only its pairs; an unknown type is skipped, a missing resource fails.
    ResourceId q = OpenPackage("order_list.opx", FileCreateAlways, 0);
    // A list ends at the pair with NoId, so it needs no count. The pair of unknown type 999 is
    // passed over without making the save fail.
    const PackageGroupKey list[] = {{HashName("x"), 2}, {123, 999}, {NoId, 0}};
    EXPECT_EQ(SaveResources(q, list, 2), 0);
    EXPECT_EQ(GetPackage(q)->GroupCount, 1u);
    const PackageGroupKey missing[] = {{HashName("not there"), 19}, {NoId, 0}};
    EXPECT_EQ(SaveResources(q, missing, 2), -1);
    // The failed save must not leave an empty group behind.
    EXPECT_EQ(GetPackage(q)->GroupCount, 1u);
}

std::vector<std::pair<uint32_t, uint32_t>> SavedFlags; // type, item flags

// The row holds a bare function pointer whose arguments do not include the type, so the type is
// built in as a template argument and each row gets a function of its own.
template <uint32_t type> int RecordSave(ResourceId, ResourceId, uint32_t itemFlags) {
    SavedFlags.push_back({type, itemFlags});
    return 0;
}

TEST_F(PackageTest, SaveResourceHandsTheFlagsAskedToTheKindsRow) {
    // Static storage keeps the rows valid for as long as the dispatch table is in use, which is
    // until TearDown installs the standard kinds again.
    static const ResourceKindRow rows[] = {{18, nullptr, nullptr, RecordSave<18>},
                                           {19, nullptr, nullptr, RecordSave<19>}};
    SetResourceKinds(rows, 2);
    ResourceId p = Create(Path("sound"));
    SavedFlags.clear();
    EXPECT_EQ(SaveResource(p, 1, 18, 7), 0);
    EXPECT_EQ(SaveResource(p, 1, 19, 2), 0);
    EXPECT_EQ(SaveResource(p, 1, 999, 7), 0); // an unknown type saves nothing
    EXPECT_EQ(SavedFlags, (std::vector<std::pair<uint32_t, uint32_t>>{{18, 7}, {19, 2}}));
    ClosePackage(p);
    EXPECT_EQ(SaveResource(p, 1, 19, 7), -1); // a package that is not open
    // Still two entries: for a package that is not open the failure comes before the row's save
    // function is called.
    EXPECT_EQ(SavedFlags.size(), 2u);
}

// ---- Damaged packages ------------------------------------------------------------------------------------

// A package of a Material (flags 2), a Raw (flags 7) and a string (flags 2), in that order.
Bytes GoodPackage(const std::string& path) {
    Material m;
    InitMaterialTemplate(&m);
    m.Name = const_cast<char*>("mat");
    uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Raw raw;
    InitRawTemplate(&raw);
    raw.Name = const_cast<char*>("raw");
    raw.ByteCount = 9;
    raw.Bytes = bytes;
    LocalizedString s{const_cast<char*>("str"), 0, 0, const_cast<char16_t*>(u"text")};
    ResourceId ids[3] = {CreateMaterial(&m), CreateRaw(&raw), CreateLocalizedString(&s)};
    ResourceId package = OpenPackage(path.c_str(), FileCreateAlways, 0);
    EXPECT_EQ(SaveMaterials(package, ids[0], 2), 0);
    EXPECT_EQ(SaveRaws(package, ids[1], 7), 0);
    EXPECT_EQ(SaveLocalizedStrings(package, ids[2], 2), 0);
    ClosePackage(package);
    DestroyMaterial(ids[0]);
    DestroyRaw(ids[1]);
    DestroyLocalizedString(ids[2]);
    return FileBytes(path);
}

// Applies one damage at a time to a good package and checks at which stage it is caught. Faults in
// the trailer or directory must stop the open, while faults inside item data show when the groups
// are loaded. In either case nothing may stay allocated or registered.
TEST_F(PackageTest, DamagedPackagesAreRefusedCleanly) {
    std::string path = Path("good");
    const Bytes good = GoodPackage(path);
    const Decoded d = Decode(good);
    ASSERT_EQ(d.directory.size(), 3u * 4 + 3 * 8);
    const size_t trailer = good.size() - 32;
    // The three group headers take words 0 to 11. The Material's descriptor starts at word 12, the
    // Raw's at 20 and the string's at 28.
    const size_t item0 = 12; // first descriptor, in directory words
    using Mutate = std::function<Bytes(Bytes)>;
    auto directory = [&](std::function<void(std::vector<uint32_t>&, uint32_t&)> change) {
        // Returns a mutator that rewrites the directory with a correct CRC, so that the changed
        // word itself is judged and not the checksum. The change is captured by value because the
        // parameter is gone by the time the mutator runs; the decoded good package is captured by
        // reference and outlives it.
        return [&, change](Bytes b) {
            std::vector<uint32_t> words = d.directory;
            uint32_t groups = 3;
            change(words, groups);
            return Encode(b, words, groups);
        };
    };
    struct Case {
        const char* what;
        Mutate mutate;
        // Whether OpenPackage accepts the file, and then whether LoadGroups succeeds; a case that
        // does not open has both false.
        bool opens;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"the good package", [](Bytes b) { return b; }, true, true},
        // A file opened for its content that holds no directory is refused like a cut one.
        {"an empty file", [](Bytes) { return Bytes{}; }, false, false},
        {"17 bytes", [](Bytes b) { return Bytes(b.begin(), b.begin() + 17); }, false, false},
        {"31 bytes of the trailer", [](Bytes b) { return Bytes(b.end() - 31, b.end()); }, false, false},
        {"one byte cut off", [](Bytes b) { return Bytes(b.begin(), b.end() - 1); }, false, false},
        {"one byte added",
         [](Bytes b) {
             // The trailer is found by counting back from the end, so one extra byte shifts all of
             // its words.
             b.push_back(0);
             return b;
         },
         false, false},
        {"half the file", [](Bytes b) { return Bytes(b.begin(), b.begin() + b.size() / 2); }, false, false},
        {"trailer offset past the end",
         [&](Bytes b) {
             SetWord(b, trailer + 20, uint32_t(b.size()) + 8);
             return b;
         },
         false, false},
        {"trailer offset wraps",
         [&](Bytes b) {
             // Added to the stored size in 32 bits, this offset would wrap round to a small number
             // that looks valid.
             SetWord(b, trailer + 20, 0xFFFFFFF0u);
             return b;
         },
         false, false},
        {"trailer stored size huge",
         [&](Bytes b) {
             SetWord(b, trailer + 8, 0xFFFFFFFFu);
             return b;
         },
         false, false},
        {"trailer unpacked size huge",
         [&](Bytes b) {
             SetWord(b, trailer + 12, 0xFFFFFFF0u);
             return b;
         },
         false, false},
        {"trailer group count huge",
         [&](Bytes b) {
             SetWord(b, trailer + 28, 0xFFFFFFFFu);
             return b;
         },
         false, false},
        {"trailer group count one more",
         [&](Bytes b) {
             // The directory's 36 words fit three groups of one item. Counting four would take the
             // first descriptor for a group header, and counting two would leave words over, as
             // two such groups need 24.
             SetWord(b, trailer + 28, 4);
             return b;
         },
         false, false},
        {"trailer group count zero",
         [&](Bytes b) {
             SetWord(b, trailer + 28, 0);
             return b;
         },
         false, false},
        {"trailer group count one less",
         [&](Bytes b) {
             SetWord(b, trailer + 28, 2);
             return b;
         },
         false, false},
        {"trailer flag bit 3",
         [&](Bytes b) {
             // 15 is the usual 7 with bit 3 added, a bit with no meaning in the format; an item
             // descriptor with that bit is refused in the same way.
             SetWord(b, trailer, 15);
             return b;
         },
         false, false},
        {"directory byte flipped",
         [&](Bytes b) {
             b[d.trailer[5] + 5] ^= 1;
             return b;
         },
         false, false},
        {"directory re-encoded unchanged", directory([](auto&, auto&) {}), true, true},
        {"item offset past the end of data", directory([](auto& w, auto&) { w[item0 + 5] = 0x7FFFFFF0u; }),
         false, false},
        {"item overlapping the directory",
         directory([&](auto& w, auto&) { w[item0 + 5] = d.trailer[5] - 4; }), false, false},
        {"item unpacked size huge", directory([](auto& w, auto&) { w[item0 + 3] = 0xFFFFFF00u; }), false,
         false},
        {"item unpacked size beyond deflate's ratio",
         directory([](auto& w, auto&) { w[item0 + 3] = 200000; }), false, false},
        {"item bytes in file not its padded size", directory([](auto& w, auto&) { w[item0 + 1] += 4; }),
         false, false},
        {"item flag bit 3", directory([](auto& w, auto&) { w[item0] |= 8; }), false, false},
        {"group item count huge", directory([](auto& w, auto&) { w[2] = 0x10000000u; }), false, false},
        {"group item count one more", directory([](auto& w, auto&) { w[2] = 2; }), false, false},
        {"directory with a word too many", directory([](auto& w, auto&) { w.push_back(0); }), false, false},
        {"directory group count huge", directory([](auto&, uint32_t& g) { g = 0x40000000u; }), false, false},
        {"packed item unpacking to more than stated", directory([](auto& w, auto&) { w[item0 + 3] = 60; }),
         true, false},
        {"packed item unpacking to less than stated", directory([](auto& w, auto&) { w[item0 + 3] = 68; }),
         true, false},
        {"zlib garbage in a packed, unchecked item",
         [](Bytes b) {
             // The Material is the first item, so its packed bytes start at offset 0. The first
             // two, the zlib header, are left alone and the data behind them is spoiled; with no
             // CRC on this item, unpacking is what has to notice.
             for (int i = 2; i < 12; ++i) b[i] ^= 0x5A;
             return b;
         },
         true, false},
        {"flipped byte in a checked item",
         [&](Bytes b) {
             // Word 5 of the second descriptor, the Raw's file offset. That item was saved with
             // flags 7, so its CRC catches the flip.
             b[d.directory[item0 + 8 + 5] + 3] ^= 0x10;
             return b;
         },
         true, false},
    };
    std::string damaged = Path("damaged");
    for (const Case& c : cases) {
        PutFile(damaged, c.mutate(good));
        for (int whole : {0, 1}) {
            Diagnostics.clear();
            ResourceId p = OpenPackage(damaged.c_str(), FileRead, whole);
            EXPECT_EQ(p != NoId, c.opens) << c.what << " whole " << whole;
            if (p != NoId) {
                EXPECT_EQ(LoadGroups(p, nullptr) == 0, c.loads) << c.what << " whole " << whole;
                // Runs after a failed load as well, to remove the groups that were loaded before
                // the failing one.
                UnloadGroups(p, nullptr);
                ClosePackage(p);
            }
            // Every refusal names the file on a line of its own; a good package says nothing.
            if (c.opens && c.loads)
                EXPECT_EQ(Diagnostics, "") << c.what;
            else
                EXPECT_EQ(Diagnostics.rfind(damaged + ": ", 0), 0u) << c.what << ": " << Diagnostics;
        }
        EXPECT_EQ(MaterialRegistry.Count + RawRegistry.Count + LocalizedStringRegistry.Count, 0u) << c.what;
        EXPECT_EQ(LiveBlockCount, blocksBefore) << c.what;
    }
}

// The line names what was wrong: the check that failed, and for a group its kind and id.
TEST_F(PackageTest, ARefusedPackageOrGroupSaysWhy) {
    std::string path = Path("good");
    const Bytes good = GoodPackage(path);
    const Decoded d = Decode(good);
    const size_t trailer = good.size() - 32, item0 = 12;
    char raw[64], material[64];
    // The start of the expected line for a group that failed; the cases below add the reason. The
    // ids are the hashes of the names that GoodPackage uses.
    snprintf(raw, sizeof raw, "group Raw 0x%08X (type 19) did not load: item 0: ", HashName("raw"));
    snprintf(material, sizeof material, "group Material 0x%08X (type 2) did not load: ", HashName("mat"));
    struct Case {
        const char* what;
        std::function<Bytes(Bytes)> mutate;
        std::string says;
    } cases[] = {
        {"17 bytes", [](Bytes b) { return Bytes(b.begin(), b.begin() + 17); },
         "the file is 17 bytes, shorter than its 32-byte trailer"},
        {"trailer offset past the end",
         [&](Bytes b) {
             SetWord(b, trailer + 20, uint32_t(b.size()) + 8);
             return b;
         },
         "the trailer's directory descriptor lies past the end of its data"},
        {"directory byte flipped",
         [&](Bytes b) {
             b[d.trailer[5] + 5] ^= 1;
             return b;
         },
         "the directory: it fails its CRC-32 check"},
        {"trailer group count zero",
         [&](Bytes b) {
             // The directory is untouched and still unpacks to 36 words, the 144 bytes that the
             // message speaks of.
             SetWord(b, trailer + 28, 0);
             return b;
         },
         "the trailer counts no groups, but the directory holds 144 bytes"},
        {"item flag bit 3",
         [&](Bytes b) {
             std::vector<uint32_t> words = d.directory;
             words[item0] |= 8;
             return Encode(b, words, 3);
         },
         "item 0 of group 0 (Material 0x"},
        {"flipped byte in the checked Raw",
         [&](Bytes b) {
             b[d.directory[item0 + 8 + 5] + 3] ^= 0x10;
             return b;
         },
         std::string(raw) + "it fails its CRC-32 check"},
        {"the Material unpacking to more than stated",
         [&](Bytes b) {
             std::vector<uint32_t> words = d.directory;
             // The Material's item really has 64 bytes: the 60-byte record and "mat" with its NUL.
             words[item0 + 3] = 60;
             return Encode(b, words, 3);
         },
         std::string(material) + "item 0: it does not unpack to its stated 60 bytes"},
    };
    std::string damaged = Path("damaged");
    for (const Case& c : cases) {
        PutFile(damaged, c.mutate(good));
        Diagnostics.clear();
        ResourceId p = OpenPackage(damaged.c_str(), FileRead, 1);
        // Some cases are refused when opened and others when loaded. Both write to the same log,
        // so one search afterwards serves for either.
        if (p != NoId) {
            LoadGroups(p, nullptr);
            UnloadGroups(p, nullptr);
            ClosePackage(p);
        }
        EXPECT_NE(Diagnostics.find(c.says), std::string::npos) << c.what << ": " << Diagnostics;
    }
    // A group the registry refuses, and one that the list names but the package lacks.
    PutFile(damaged, good);
    ResourceId p = OpenPackage(damaged.c_str(), FileRead, 1);
    ASSERT_EQ(LoadGroups(p, nullptr), 0);
    Diagnostics.clear();
    // The Material is registered already from the load just before, so reading it works and the
    // registry turns it down as a duplicate.
    const PackageGroupKey again[] = {{HashName("mat"), 2}, {NoId, 0}};
    EXPECT_EQ(LoadGroups(p, again), -1);
    EXPECT_NE(Diagnostics.find("the Material registry refused the record"), std::string::npos) << Diagnostics;
    Diagnostics.clear();
    const PackageGroupKey missing[] = {{HashName("nothing"), 2}, {NoId, 0}};
    EXPECT_EQ(LoadGroups(p, missing), -1);
    EXPECT_NE(Diagnostics.find("the package has no such group"), std::string::npos) << Diagnostics;
    UnloadGroups(p, nullptr);
    ClosePackage(p);
    // A file that is missing is the caller's to name.
    Diagnostics.clear();
    EXPECT_EQ(OpenPackage("no such file.opx", FileRead, 1), NoId);
    EXPECT_EQ(Diagnostics, "");
}

// ---- Registry
// ----------------------------------------------------------------------------------------------

TEST_F(PackageTest, OpenSharesAPathAndCloseKeepsLoadedResources) {
    std::string path = Path("shared");
    GoodPackage(path);
    ResourceId a = OpenPackage(path.c_str(), FileRead, 1);
    ResourceId b = OpenPackage(path.c_str(), FileRead, 1);
    // The id is the hash of the path as given, which is how the second open finds the package that
    // is already there.
    EXPECT_EQ(a, HashName(path.c_str()));
    EXPECT_EQ(a, b);
    EXPECT_EQ(PackageRegistry.Count, 1u);
    // The file was read in whole at opening, so no descriptor is kept.
    EXPECT_EQ(GetPackage(a)->File, -1);
    ASSERT_EQ(LoadGroups(a, nullptr), 0);
    // Opens are not counted: a single close ends the package although it was opened twice, and the
    // next close fails. The resources loaded from it stay usable.
    EXPECT_EQ(ClosePackage(a), 0);
    EXPECT_NE(GetMaterial(HashName("mat")), nullptr);
    ASSERT_NE(GetText(HashName("str")), nullptr);
    EXPECT_EQ(std::u16string(GetText(HashName("str"))), u"text");
    // Every operation on a package that is not open fails.
    void* data = nullptr;
    uint32_t size;
    EXPECT_EQ(ClosePackage(a), -1);
    EXPECT_EQ(ReadItem(a, HashName("mat"), 2, 0, &data, &size), -1);
    EXPECT_EQ(AppendGroup(a, 1, 2), -1);
    EXPECT_EQ(LoadGroups(a, nullptr), -1);
    EXPECT_EQ(UnloadGroups(a, nullptr), -1);
    EXPECT_EQ(OpenPackage("no such file.opx", FileRead, 1), NoId);
    EXPECT_EQ(OpenPackage("", FileRead, 1), NoId);
    EXPECT_EQ(PackageRegistry.Count, 0u);
}

TEST_F(PackageTest, LoadGroupsStopsAtTheFirstFailingPair) {
    std::string path = Path("list");
    GoodPackage(path);
    ResourceId p = OpenPackage(path.c_str(), FileRead, 1);
    // The Material behind the missing group would load, but a list is worked through in order and
    // stops at the first failure.
    const PackageGroupKey missingFirst[] = {{HashName("nothing"), 2}, {HashName("mat"), 2}, {NoId, 0}};
    EXPECT_EQ(LoadGroups(p, missingFirst), -1);
    EXPECT_EQ(MaterialRegistry.Count, 0u);
    const PackageGroupKey unknownType[] = {{HashName("mat"), 2}, {HashName("whatever"), 999}, {NoId, 0}};
    EXPECT_EQ(LoadGroups(p, unknownType), 0);
    EXPECT_EQ(MaterialRegistry.Count, 1u);
    // Loading the same group again is a duplicate.
    EXPECT_EQ(LoadGroups(p, nullptr), -1);
    EXPECT_EQ(UnloadGroups(p, unknownType), 0);
    EXPECT_EQ(MaterialRegistry.Count, 0u);
    // Succeeds only because the refused load before it stopped at the Material, its first group,
    // and so did not leave the Raw and the string registered.
    EXPECT_EQ(LoadGroups(p, nullptr), 0);
    EXPECT_EQ(RawRegistry.Count, 1u);
    EXPECT_EQ(GetRaw(HashName("raw"))->ByteCount, 9u);
    EXPECT_EQ(UnloadGroups(p, nullptr), 0);
    EXPECT_EQ(MaterialRegistry.Count + RawRegistry.Count + LocalizedStringRegistry.Count, 0u);
}

TEST_F(PackageTest, AGroupWhoseRecordNamesAnotherIdIsRefused) {
    std::string path = Path("renamed");
    Bytes file = GoodPackage(path);
    Decoded d = Decode(file);
    // Word 0 is the first group's id. The record inside still carries the name "mat", whose hash
    // no longer agrees with the group, and the load must refuse that so a resource cannot be filed
    // under a foreign id.
    d.directory[0] = HashName("other");
    PutFile(path, Encode(file, d.directory, 3));
    ResourceId p = OpenPackage(path.c_str(), FileRead, 1);
    const PackageGroupKey other[] = {{HashName("other"), 2}, {NoId, 0}};
    EXPECT_EQ(LoadGroups(p, other), -1);
    EXPECT_EQ(MaterialRegistry.Count, 0u);
}

// ---- Reading ahead ---------------------------------------------------------------------------------------

// A kind of pictures: item 0 is an image file, whose decode the read-ahead starts, as many at once as may be
// held, and the Load takes. The read-ahead notes the groups it started and how far ahead of the loads it
// was, the Load the picture's first pixel.
constexpr uint32_t PictureType = 77;
// Pictures get consecutive ids from here on, so id - FirstPicture is a picture's index.
constexpr ResourceId FirstPicture = 1000;
// Globals because the dispatch rows are plain functions without a context. The test's reset sets
// them to zero before each load.
uint32_t PictureLoads = 0, FarthestAhead = 0, Drops = 0, Dropped = 0;
std::vector<uint32_t> FirstPixels, StartedAhead;

// Reads the item again even when its decode was started ahead. The bytes are freed as soon as the
// decode call returns, before its result is looked at, so neither path leaks them. The reason
// noted on failure becomes the end of the line written for the group.
ResourceId LoadPicture(ResourceId package, ResourceId id) {
    void* data = nullptr;
    uint32_t size = 0;
    if (ReadItem(package, id, PictureType, 0, &data, &size) != 0) return NoId;
    ImagePixels pixels;
    int decoded = DecodeImage(data, size, &pixels);
    MemFree(&data);
    if (decoded != 0) {
        NotePackageFailure("its picture cannot be decoded");
        return NoId;
    }
    // Packs the first pixel as 0xRRGGBB, the form in which Bmp takes its colour.
    FirstPixels.push_back(uint32_t(pixels.Rgba[0]) << 16 | uint32_t(pixels.Rgba[1]) << 8 | pixels.Rgba[2]);
    FreeImagePixels(&pixels);
    ++PictureLoads;
    return id;
}
int64_t DestroyPicture(ResourceId) {
    return 0;
}
// Returns -1 when as many decodes are pending as may be, which means not now, and 0 when the group
// is dealt with. An item that cannot be read also gives 0: the later Load meets the same fault and
// reports it.
int ReadPictureAhead(ResourceId package, ResourceId id) {
    // PictureLoads counts the finished loads, so while picture 4 is loading, being offered picture
    // 6 means 2 ahead. The subtraction is unsigned: a group that was loaded already would give a
    // huge number and fail the window check.
    FarthestAhead = std::max(FarthestAhead, id - FirstPicture - PictureLoads);
    if (PendingImageDecodes() >= ImageDecodeLimit()) return -1;
    void* data = nullptr;
    uint32_t size = 0;
    if (ReadItem(package, id, PictureType, 0, &data, &size) != 0) return 0;
    if (StartImageDecode(data, size) == 0) StartedAhead.push_back(id - FirstPicture);
    MemFree(&data);
    return 0;
}
void DropPicturesAhead() {
    ++Drops;
    Dropped += DropImageDecodes();
}

// A one-row 24-bit BMP of width pixels of one colour.
Bytes Bmp(uint32_t width, uint32_t rgb) {
    // Rows of a BMP are padded to four bytes: one pixel takes 4 bytes and two take 8. The pixels
    // start at 54, after the 14-byte file header and the 40-byte info header.
    uint32_t row = (3 * width + 3) & ~3u;
    Bytes b(54 + row, 0);
    b[0] = 'B', b[1] = 'M';
    SetWord(b, 2, uint32_t(b.size()));
    SetWord(b, 10, 54);
    SetWord(b, 14, 40);
    SetWord(b, 18, width);
    SetWord(b, 22, 1);
    b[26] = 1, b[28] = 24;
    SetWord(b, 34, row);
    // A 24-bit BMP stores blue, green, red, so the low byte of the colour goes first.
    for (uint32_t x = 0; x < width; ++x)
        b[54 + 3 * x] = uint8_t(rgb), b[55 + 3 * x] = uint8_t(rgb >> 8), b[56 + 3 * x] = uint8_t(rgb >> 16);
    return b;
}

TEST_F(PackageTest, GroupsAreReadAheadWithinTheWindowAndWhatIsLeftIsDropped) {
    static const ResourceKindRow rows[] = {
        {PictureType, LoadPicture, DestroyPicture, nullptr, ReadPictureAhead, DropPicturesAhead}};
    SetResourceKinds(rows, 1);
    constexpr uint32_t Count = 20; // more than the window
    // Makes each picture a different width and colour, so that a decode handed to the wrong group
    // would show. The picture numbered cut is shortened to 20 bytes, inside its header; passing
    // Count shortens none.
    auto write = [&](const std::string& path, uint32_t cut) {
        ResourceId p = Create(path);
        for (uint32_t i = 0; i < Count; ++i) {
            Bytes bmp = Bmp(1 + i, 0x010203u * i);
            if (i == cut) bmp.resize(20);
            ASSERT_EQ(AppendGroup(p, FirstPicture + i, PictureType), 0);
            ASSERT_EQ(AppendItem(p, FirstPicture + i, PictureType, bmp.data(), uint32_t(bmp.size()), 0), 0);
        }
        ClosePackage(p);
    };
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < Count; ++i) expected.push_back(0x010203u * i);
    auto reset = [] {
        PictureLoads = FarthestAhead = Drops = Dropped = 0;
        FirstPixels.clear();
        StartedAhead.clear();
    };

    // Each group after the first is started ahead once, at most the window ahead; all are taken.
    write(Path("pictures"), Count);
    ResourceId p = OpenPackage(Path("pictures").c_str(), FileRead, 1);
    reset();
    ASSERT_EQ(LoadGroups(p, nullptr), 0) << Diagnostics;
    EXPECT_EQ(FirstPixels, expected);
    std::vector<uint32_t> after(Count - 1);
    // Pictures 1 to 19, in order and once each. Picture 0 is missing because it is loaded
    // directly, with nothing before it to be ahead of.
    for (uint32_t i = 0; i < Count - 1; ++i) after[i] = i + 1;
    EXPECT_EQ(StartedAhead, after);
    EXPECT_LE(FarthestAhead, ReadAheadGroups);
    // The drop function is called once at the end of a load even when it succeeds; there is then
    // nothing left to drop.
    EXPECT_EQ(Drops, 1u);
    EXPECT_EQ(Dropped, 0u);
    // A list is loaded as it stands.
    const PackageGroupKey list[] = {{FirstPicture + 3, PictureType}, {FirstPicture, PictureType}, {NoId, 0}};
    reset();
    // The pictures can be loaded again without an unload because this kind's Load registers
    // nothing. No decode is started ahead for a list.
    ASSERT_EQ(LoadGroups(p, list), 0);
    EXPECT_EQ(FirstPixels, (std::vector<uint32_t>{expected[3], expected[0]}));
    EXPECT_EQ(StartedAhead.size(), 0u);
    ClosePackage(p);

    // A picture that cannot be decoded stops the load and says so; the decodes after it are dropped.
    write(Path("cut"), 5);
    p = OpenPackage(Path("cut").c_str(), FileRead, 1);
    reset();
    Diagnostics.clear();
    EXPECT_EQ(LoadGroups(p, nullptr), -1);
    EXPECT_EQ(FirstPixels, std::vector<uint32_t>(expected.begin(), expected.begin() + 5));
    char line[100];
    snprintf(line, sizeof line, "group unknown 0x%08X (type 77) did not load: its picture cannot be decoded",
             FirstPicture + 5);
    EXPECT_NE(Diagnostics.find(line), std::string::npos) << Diagnostics;
    EXPECT_EQ(Drops, 1u);
    // When the load reaches picture 5 the decodes are at their limit, with picture 5 as the first
    // of them. Taking that one leaves the limit less one: with a limit of 4, pictures 6, 7 and 8
    // would be dropped.
    EXPECT_EQ(Dropped, ImageDecodeLimit() - 1);
    EXPECT_EQ(PendingImageDecodes(), 0u);
    ClosePackage(p);
}

// ---- Streams
// -----------------------------------------------------------------------------------------------

TEST_F(PackageTest, GroupStreamsServeItemsOneOnEndToEnd) {
    std::string path = Path("stream");
    Bytes stream = WriteStreamPackage(path, {0, 2, 7});
    ResourceId p = OpenPackage(path.c_str(), FileRead, 1);

    struct Range {
        uint64_t offset, length;
        int64_t result;
    };
    // The items meet at offsets 5 and 12: {3, 5} crosses the first boundary and {4, 9} touches all
    // three items. Starting at or past the end gives 0, not an error. In the last range offset
    // plus length would wrap in 64 bits, and the read must still stop at the end.
    const Range ranges[] = {{0, 100, 15}, {3, 5, 5}, {4, 9, 9},   {14, 1, 1},         {15, 4, 0},
                            {20, 4, 0},   {4, 0, 0}, {0, 15, 15}, {12, UINT64_MAX, 3}};
    for (const Range& r : ranges) {
        Bytes out(32, 0);
        int64_t got = ReadGroupRange(p, 7, 18, out.data(), r.offset, r.length);
        ASSERT_EQ(got, r.result) << r.offset << "+" << r.length;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + got),
                  Bytes(stream.begin() + long(r.offset), stream.begin() + long(r.offset) + got));
    }
    Bytes out(4);
    // The stream begins at item 1, so a group holding just its record has an empty one; a group
    // that does not exist is an error. For the same reason the length below is 15 and leaves out
    // the record's 4 bytes.
    EXPECT_EQ(ReadGroupRange(p, 8, 18, out.data(), 0, 4), 0); // a group of one item
    EXPECT_EQ(ReadGroupRange(p, 9, 18, out.data(), 0, 4), -1);
    EXPECT_EQ(GetGroupStreamLength(p, 7, 18), 15);

    uint32_t pos = 0;
    Bytes buffer(16, 0);
    EXPECT_EQ(ReadGroupStream(p, 7, 18, &pos, buffer.data(), 2, 4), 4u); // whole elements
    EXPECT_EQ(pos, 8u);
    // The position moves by the bytes read, 8 + 7 = 15, although the seventh byte belongs to an
    // incomplete element and is not counted in the result.
    EXPECT_EQ(ReadGroupStream(p, 7, 18, &pos, buffer.data(), 2, 4), 3u); // 7 bytes left: 3 whole elements
    EXPECT_EQ(pos, 15u);
    EXPECT_EQ(ReadGroupStream(p, 7, 18, &pos, buffer.data(), 1, 4), 0u); // at the end
    struct Seek {
        int64_t offset;
        int origin;
        int result;
        uint32_t position;
    };
    // The rows run one after another on the same position. A target outside 0 to 15 fails and
    // leaves the position alone, while 15, the end itself, is allowed. An origin of 99 reports
    // success with the position still at 0, and the last offset lands on 2, its low 32 bits.
    const Seek seeks[] = {
        {3, SEEK_SET, 0, 3},   {-4, SEEK_SET, -1, 3},          {16, SEEK_SET, -1, 3}, {15, SEEK_SET, 0, 15},
        {-5, SEEK_CUR, 0, 10}, {6, SEEK_CUR, -1, 10},          {-15, SEEK_END, 0, 0}, {1, SEEK_END, -1, 0},
        {4, 99, 0, 0},         {0x100000002ll, SEEK_SET, 0, 2}};
    for (const Seek& s : seeks) {
        EXPECT_EQ(SeekGroupStream(p, 7, 18, &pos, s.offset, s.origin), s.result)
            << s.offset << " " << s.origin;
        EXPECT_EQ(pos, s.position) << s.offset << " " << s.origin;
    }
    EXPECT_EQ(ReadGroupStream(p, 7, 18, &pos, buffer.data(), 1, 4), 4u);
    // The seeks ended at position 2, where the stream holds 3, as each byte is its offset plus
    // one.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{3, 4, 5, 6}));
}

// A long stream played through must not come to lie in memory whole: a plain item is read from the file for
// each part and kept nowhere, in either open mode, and a file cut short under an open package fails the read.
TEST_F(PackageTest, GroupStreamsKeepOnlyWhatMustBeUnpacked) {
    std::string path = Path("stream-kept");
    Bytes stream = WriteStreamPackage(path, {0, 2, 0});
    // The mode that keeps the file open runs last because it cuts the file short, after which the
    // package could not be opened again.
    for (int whole : {1, 0}) {
        ResourceId p = OpenPackage(path.c_str(), FileRead, whole);
        ASSERT_NE(p, NoId);
        Bytes out(15, 0);
        // Parts of 4 bytes start at 0, 4, 8 and 12; the last one has just 3 bytes left. Reads from
        // 4 and from 8 each cross an item boundary, so the packed item is asked for more than
        // once.
        for (uint64_t at = 0; at < 15; at += 4)
            ASSERT_EQ(ReadGroupRange(p, 7, 18, out.data() + at, at, 4), at + 4 <= 15 ? 4 : 15 - int64_t(at));
        EXPECT_EQ(out, stream) << whole;
        EXPECT_EQ(GetPackageItem(p, 7, 18, 1)->Data, nullptr) << whole;
        EXPECT_NE(GetPackageItem(p, 7, 18, 2)->Data, nullptr) << whole; // packed: unpacked once
        EXPECT_EQ(GetPackageItem(p, 7, 18, 3)->Data, nullptr) << whole;
        if (!whole) {
            // The record takes bytes 0 to 3 and the first stream item starts at 4, so two of its
            // bytes are left. Reading four of them must fail, while the packed item is served from
            // the copy made earlier.
            std::filesystem::resize_file(path, 6);
            EXPECT_EQ(ReadGroupRange(p, 7, 18, out.data(), 0, 4), -1);
            EXPECT_EQ(ReadGroupRange(p, 7, 18, out.data(), 5, 4), 4); // kept unpacked: still there
        }
        ClosePackage(p);
    }
}

// ---- Progress load ----------------------------------------------------------------------------------------

// ---- Fuzz seeds -------------------------------------------------------------------------------------------

// The fuzzer drives the engine's dispatch, so its program and its seeds' folder lie with the engine's.
TEST_F(PackageTest, WritesTheFuzzSeeds) {
    std::filesystem::create_directories(PACKAGE_FUZZ_SEEDS);
    // The folder macro is a string literal joined with the slash at compile time, so the build has
    // to define it as one.
    auto seed = [](const char* name) { return std::string(PACKAGE_FUZZ_SEEDS "/") + name; };
    Bytes good = GoodPackage(seed("kinds.opx"));
    PutFile(seed("empty.opx"), {});
    // Every item flag, and a stream group.
    ResourceId p = Create(seed("flags.opx"));
    Bytes data(40, 7);
    AppendGroup(p, 1, 18);
    // Item sizes are 0, 5, 10 and so on up to 35 bytes, so that the flag combinations also meet an
    // empty item and lengths that need padding.
    for (uint32_t flags = 0; flags < 8; ++flags) AppendItem(p, 1, 18, data.data(), 5 * flags, flags);
    ClosePackage(p);
    // The same kinds with every item scrambled, packed and checked.
    Material m;
    InitMaterialTemplate(&m);
    m.Name = const_cast<char*>("seed material");
    LocalizedString s{const_cast<char*>("seed string"), 0, 0, nullptr};
    ResourceId ids[2] = {CreateMaterial(&m), CreateLocalizedString(&s)};
    p = Create(seed("checked.opx"));
    SaveMaterials(p, ids[0], 7);
    SaveLocalizedStrings(p, ids[1], 7);
    ClosePackage(p);
    DestroyMaterial(ids[0]);
    DestroyLocalizedString(ids[1]);
    // The fuzzer's directory form of each: 'D', group count, item data length, item data, directory words.
    for (const char* name : {"kinds", "flags", "checked"}) {
        Bytes file = FileBytes(seed(name) + ".opx");
        Decoded d = Decode(file);
        uint32_t end = d.trailer[5];
        // Nine bytes of head: the letter, the group count at 1 and the data length at 5. The item
        // data is taken as stored, but the directory follows unpacked and unscrambled and without
        // a CRC, so a changed byte in it is a changed directory word.
        Bytes form = {'D', 0, 0, 0, 0, 0, 0, 0, 0};
        SetWord(form, 1, d.trailer[7]);
        SetWord(form, 5, end);
        form.insert(form.end(), file.begin(), file.begin() + end);
        const uint8_t* words = reinterpret_cast<const uint8_t*>(d.directory.data());
        form.insert(form.end(), words, words + 4 * d.directory.size());
        PutFile(seed(name) + ".dir", form);
    }
    EXPECT_FALSE(good.empty());
}

} // namespace
