// profiles.bin: what the first save writes, a table of profiles and boards that reads back equal, damaged
// files refused or repaired and kept aside, and the pending image's rules.
#include "frontend/profiles/profiles.h"

#include "engine/audio/audio.h"
#include "engine/content/level.h"
#include "engine/core/diagnostic.h"
#include "engine/core/memory.h"
#include "frontend/profiles/profile_fixture.h"
#include "frontend/shell/main_window.h"
#include "frontend/shell/shell.h"
#include "platform/system.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The lines the loader says about the player's file.
std::vector<std::string> Said;
void Hear(const char* line) {
    Said.push_back(line);
}

Bytes ReadBytes(const fs::path& path) {
    Bytes bytes;
    if (ReadWholeFile(path.c_str(), &bytes) != 0) bytes.clear();
    return bytes;
}
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good());
}

// A board of w x h cells whose stones count up from first; its run-time ids are set, as in play.
ResourceId MakeBoard(const std::string& name, int32_t w, int32_t h, int32_t first, uint32_t flags) {
    Level level;
    InitLevelTemplate(&level);
    level.Name = const_cast<char*>(name.c_str());
    level.Flags = flags;
    level.Width = w;
    level.Height = h;
    level.Time = 90.5f;
    level.BlockCount = uint32_t(w * h);
    std::vector<Block> blocks(level.BlockCount);
    for (uint32_t i = 0; i < level.BlockCount; ++i)
        blocks[i] = Block{i, 1, 2, first + int32_t(i), 3, NoId, NoId, NoId};
    level.Blocks = blocks.data();
    return CreateLevel(&level);
}

Bytes LevelBytes(ResourceId id) {
    ImageWriter image;
    if (!GetLevel(id) || WriteLevelImage(GetLevel(id), &image) != 0) return {};
    return Bytes(image.Bytes, image.Bytes + image.Length);
}

// The table as the file should give it back: each slot's profile image and its boards' images.
struct Table {
    ResourceId Current = NoId;
    std::vector<Bytes> Profiles;
    std::vector<Bytes> Boards;
    bool operator==(const Table&) const = default;
};
Table TableNow() {
    Table table;
    table.Current = CurrentProfileId;
    for (ResourceId id : ProfileSlots) {
        Profile* p = GetProfile(id);
        if (!p) continue;
        ImageWriter image;
        WriteProfileImage(p, &image);
        table.Profiles.emplace_back(image.Bytes, image.Bytes + image.Length);
        if (p->StorySaved) table.Boards.push_back(LevelBytes(SavedBoardId(p->Name, false)));
        if (p->ClassicSaved) table.Boards.push_back(LevelBytes(SavedBoardId(p->Name, true)));
    }
    return table;
}

// Where each record of a profiles.bin starts, and where the last ends.
std::vector<size_t> RecordOffsets(const Bytes& file) {
    std::vector<size_t> at;
    for (size_t i = ProfilesHeaderSize; i + RecordHeaderSize <= file.size();) {
        at.push_back(i);
        RecordHeader h;
        GetRecordHeader(&file[i], &h);
        i += RecordHeaderSize + ((h.StoredSize + 3) & ~size_t(3));
    }
    at.push_back(file.size());
    return at;
}

// A payload wrapped as the writer wraps a saved board.
Bytes BoardRecord(const Bytes& payload, uint16_t type = LevelRecordType) {
    void* record = nullptr;
    int64_t length =
        WriteRecord(&record, payload.data(), uint32_t(payload.size()), type, ProfilesRecordFlags);
    Bytes bytes;
    if (length > 0) bytes.assign(static_cast<uint8_t*>(record), static_cast<uint8_t*>(record) + length);
    MemFree(&record);
    return bytes;
}

class ProfilesFile : public ::testing::Test {
  protected:
    void SetUp() override {
        blocks = LiveBlockCount.load();
        folder =
            fs::temp_directory_path() / ("quendril-profiles-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "profiles.bin").string();
        ProfilesPath = path.data();
        EnableProfiles();
        EnableLevels();
        ProfilesLoaded = 1;
        Said.clear();
        SetLoadDiagnosticSink(Hear);
    }
    void TearDown() override {
        ResetProfileTable();
        DestroyAllProfiles();
        DestroyAllLevels();
        ProfilesPath = nullptr;
        ProfilesLoaded = 0;
        SetLoadDiagnosticSink(nullptr);
        fs::remove_all(folder);
        EXPECT_EQ(LiveBlockCount.load(), blocks);
    }
    ResourceId Add(Profile* p) {
        ResourceId id = CreateProfile(p);
        for (ResourceId& slot : ProfileSlots)
            if (slot == NoId) {
                slot = id;
                break;
            }
        return id;
    }
    // Six profiles: no DisplayName; a long one; a saved story board; a saved classic board; both; and every
    // field set with a Blob. The third is current.
    void MakeTable() {
        std::u16string longName(300, u'\u00e9');
        std::u16string names[6] = {u"", longName, u"Story", u"Classic", u"Both boards", u"Everything"};
        const char* internal[6] = {"U\x01\x02", "U\x03", "U\x04\x05", "U\x06\x07", "U\x08\x09", "U\x0a\x0b"};
        uint8_t blob[7] = {1, 2, 3, 4, 5, 6, 7};
        for (int i = 0; i < 6; ++i) {
            Profile p;
            if (i == 5) {
                FillProfile(&p, 5);
            } else {
                InitProfileTemplate(&p);
            }
            p.Name = const_cast<char*>(internal[i]);
            p.DisplayName = i == 0 ? nullptr : names[i].data();
            p.StorySaved = i == 2 || i == 4;
            p.ClassicSaved = i == 3 || i == 4;
            // As in play: a level with its board saved is under way.
            if (p.StorySaved) p.StoryFresh = 0;
            if (p.ClassicSaved) p.ClassicFresh = 0;
            if (i == 5) {
                p.Blob = blob;
                p.BlobSize = 7;
            }
            ResourceId id = Add(&p);
            ASSERT_NE(id, NoId);
            ResourceId story = p.StorySaved ? MakeBoard(std::string(internal[i]) + "_STORY", 9, 8, i, 1) : 0;
            ResourceId classic =
                p.ClassicSaved ? MakeBoard(std::string(internal[i]) + "_CLASSIC", 8, 8, i, 4) : 0;
            ASSERT_NE(story, NoId);
            ASSERT_NE(classic, NoId);
        }
        CurrentProfileId = ProfileSlots[2];
    }
    // Snapshot and write, as a save point does.
    void Save() {
        ASSERT_EQ(SaveProfilesSnapshot(), 0);
        ASSERT_EQ(WriteProfilesFile(), 0);
        ASSERT_EQ(ProfilesImage, nullptr);
    }
    fs::path Aside() const { return path + ".bad"; }

    uint32_t blocks = 0;
    fs::path folder;
    std::string path;
};

TEST_F(ProfilesFile, AFreshInstallationWritesOneRecordAfterTheFirstProfile) {
    EXPECT_EQ(LoadProfilesFile(), -1);
    EXPECT_EQ(ProfilesLoaded, 1);
    EXPECT_EQ(ProfileRegistry.Count, 0u);
    EXPECT_FALSE(fs::exists(Aside()));

    Profile p;
    InitProfileTemplate(&p);
    p.Name = const_cast<char*>("U\x31\x32");
    ResourceId id = Add(&p);
    CurrentProfileId = id;
    Save();
    Bytes file = ReadBytes(path);
    ASSERT_GE(file.size(), 32u);
    EXPECT_EQ(LoadWordLE(&file[0]), 1u);
    EXPECT_EQ(LoadWordLE(&file[4]), id);
    EXPECT_EQ(LoadWordLE(&file[8]), 3u);
    EXPECT_EQ(LoadWordLE(&file[12]), 0u);
    RecordHeader header;
    GetRecordHeader(&file[16], &header);
    EXPECT_EQ(header.Type, ProfileRecordType);
    EXPECT_EQ(header.Flags, 7);
    EXPECT_EQ(file.size(), 32u + ((header.StoredSize + 3) & ~3u));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(ProfilesFile, ATableOfProfilesAndBoardsReadsBackEqual) {
    MakeTable();
    Table saved = TableNow();
    Save();

    // The profile with both boards is followed by two board records, story first.
    Bytes file = ReadBytes(path);
    std::vector<std::pair<uint16_t, uint32_t>> records; // type, payload size
    for (size_t at = 16; at + 16 <= file.size();) {
        RecordHeader h;
        GetRecordHeader(&file[at], &h);
        records.emplace_back(h.Type, h.PayloadSize);
        at += 16 + ((h.StoredSize + 3) & ~size_t(3));
    }
    std::vector<uint16_t> types;
    for (auto& r : records) types.push_back(r.first);
    EXPECT_EQ(types,
              (std::vector<uint16_t>{0x102, 0x102, 0x102, 0x100, 0x102, 0x100, 0x102, 0x100, 0x100, 0x102}));
    EXPECT_EQ(records[7].second, LevelImageSize + 12 + 72 * BlockImageSize); // "U\x08\x09_STORY", 9 x 8

    ResetProfileTable();
    ASSERT_EQ(LoadProfilesFile(), 0);
    EXPECT_EQ(TableNow(), saved);
    EXPECT_EQ(ProfileRegistry.Count, 6u);
    EXPECT_EQ(LevelRegistry.Count, 4u);
    EXPECT_EQ(GetProfile(ProfileSlots[0])->DisplayName, nullptr);
    EXPECT_EQ(GetProfileName(ProfileSlots[1]), std::u16string(300, u'\u00e9'));
    EXPECT_FALSE(fs::exists(Aside()));
    // Run-time ids of a saved board name objects of an earlier run; they come back as none.
    EXPECT_EQ(GetLevel(SavedBoardId("U\x04\x05", false))->Blocks[3].SpriteId, NoId);
    // And a second save of what was read gives the same file.
    Save();
    EXPECT_EQ(ReadBytes(path), file);
}

// A file given up whole: refused (-1), the table empty, no profile current, no board left; or a file of
// another version, ignored (0). Both are kept aside byte for byte, and the next save writes a new file.
void ExpectRefusedAndAside(int result, int expected, const std::string& path, const Bytes& damaged,
                           const std::string& what, const std::string& kind) {
    EXPECT_EQ(result, expected) << what;
    EXPECT_EQ(ProfileRegistry.Count, 0u) << what;
    EXPECT_EQ(CurrentProfileId, NoId) << what;
    EXPECT_EQ(LevelRegistry.Count, 0u) << what;
    for (ResourceId slot : ProfileSlots) EXPECT_EQ(slot, NoId) << what;
    EXPECT_EQ(ReadBytes(path + ".bad"), damaged) << what;
    EXPECT_FALSE(fs::exists(path)) << what;
    // One line in plain words: which file, what was lost, where it went, and what the game starts with.
    ASSERT_EQ(Said.size(), 1u) << what;
    EXPECT_EQ(Said[0], "The players' file " + path + " " + kind + ": it is kept aside as " + path +
                           ".bad, and the game starts with no players.")
        << what;
    Said.clear();
}

struct Damage {
    const char* What;
    void (*Change)(Bytes* file);
    int Result;
    const char* Kind; // what the line says of the file
};

TEST_F(ProfilesFile, AFileWithNothingToFrameIsGivenUpWholeAndKeptAside) {
    MakeTable();
    Save();
    const Bytes good = ReadBytes(path);
    const Damage cases[] = {
        {"empty", [](Bytes* f) { f->clear(); }, 0, "could not be read"},
        // The bytes a short header lacks read as zeros: the first has version 0, the second still 3.
        {"the header cut before its version", [](Bytes* f) { f->resize(6); }, 0, "could not be read"},
        {"the header cut inside its version", [](Bytes* f) { f->resize(10); }, -1,
         "could not be read, and the 6 players in it are lost"},
        {"version 2", [](Bytes* f) { StoreWordLE(&(*f)[8], 2); }, 0,
         "was written by another version of the game"},
        {"version 4", [](Bytes* f) { StoreWordLE(&(*f)[8], 4); }, 0,
         "was written by another version of the game"},
        {"cut inside the first record", [](Bytes* f) { f->resize(40); }, -1,
         "could not be read, and the 6 players in it are lost"},
        {"every record's CRC",
         [](Bytes* f) {
             for (size_t at : RecordOffsets(*f))
                 if (at + 16 <= f->size()) (*f)[at + 12] ^= 1;
         },
         -1, "could not be read, and the 6 players in it are lost"},
    };
    for (const Damage& d : cases) {
        Bytes damaged = good;
        d.Change(&damaged);
        WriteBytes(path, damaged);
        fs::remove(Aside());
        ResetProfileTable();
        ExpectRefusedAndAside(LoadProfilesFile(), d.Result, path, damaged, d.What, d.Kind);
    }
    // The next save point writes the table of this session, and the damaged file stays aside.
    Profile p;
    InitProfileTemplate(&p);
    p.Name = const_cast<char*>("U\x77");
    Add(&p);
    Save();
    ResetProfileTable();
    EXPECT_EQ(LoadProfilesFile(), 0);
    EXPECT_EQ(ProfileRegistry.Count, 1u);
    EXPECT_TRUE(fs::exists(Aside()));
}

// A profile's record rewrapped with its image changed.
Bytes RewrapProfile(const Bytes& file, size_t at, size_t end, void (*change)(Profile*)) {
    RecordFile records{-1, int64_t(at)};
    fs::path temp = fs::temp_directory_path() / ("quendril-rewrap-" + std::to_string(getpid()));
    WriteBytes(temp, file);
    records.File = OpenFile(temp.c_str(), FileRead);
    void* payload = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(ReadRecord(&records, ProfileRecordType, &payload, &size), 0);
    CloseFile(records.File);
    fs::remove(temp);
    ImageReader reader;
    InitImageReader(&reader, payload, size);
    Profile p;
    EXPECT_EQ(ReadProfileImage(&reader, &p), 0);
    std::string name = p.Name ? p.Name : "";
    change(&p);
    ImageWriter image;
    EXPECT_EQ(WriteProfileImage(&p, &image), 0);
    MemFree(&payload);
    Bytes record = BoardRecord(Bytes(image.Bytes, image.Bytes + image.Length), ProfileRecordType);
    Bytes out(file.begin(), file.begin() + long(at));
    out.insert(out.end(), record.begin(), record.end());
    out.insert(out.end(), file.begin() + long(end), file.end());
    return out;
}

// One bad record costs that record only: every player whose record reads is kept as saved, stderr names
// what was lost (the player by name, or by slot when no name reads), and the file stays in place with a
// copy aside byte for byte.
struct RecordDamage {
    const char* What;
    Bytes (*Change)(const Bytes& file);
    std::vector<uint32_t> Lost;    // the slots of MakeTable's players that go
    std::vector<std::string> Said; // in the lines, in order
};

TEST_F(ProfilesFile, OneBadRecordCostsThatRecordOnly) {
    MakeTable();
    const Table saved = TableNow();
    Save();
    const Bytes good = ReadBytes(path);
    const std::vector<size_t> at = RecordOffsets(good);
    // MakeTable's file: records 0-2 the players of slots 0-2, 3 slot 2's story board, 4 slot 3, 5 its classic
    // board, 6 slot 4, 7 and 8 its boards, 9 slot 5.
    static std::vector<size_t> records;
    records = at;
    const RecordDamage cases[] = {
        {"count 7",
         [](const Bytes& f) {
             Bytes d = f;
             StoreWordLE(&d[0], 7);
             return d;
         },
         {},
         {"counts 7 players in its header but holds 6, which are kept"}},
        {"count huge",
         [](const Bytes& f) {
             Bytes d = f;
             StoreWordLE(&d[0], 0xFFFFFFFFu);
             return d;
         },
         {},
         {"counts 4294967295 players in its header but holds 6"}},
        {"count one short",
         [](const Bytes& f) {
             Bytes d = f;
             StoreWordLE(&d[0], 5);
             return d;
         },
         {},
         {"counts 5 players in its header but holds 6"}},
        {"37 bytes appended",
         [](const Bytes& f) {
             Bytes d = f;
             for (int i = 0; i < 37; ++i) d.push_back(uint8_t(i * 7));
             return d;
         },
         {},
         {"has 37 bytes after its last record, which are ignored"}},
        {"a flipped byte in the middle player's record",
         [](const Bytes& f) {
             Bytes d = f;
             d[records[2] + 40] ^= 0x08;
             return d;
         },
         {2},
         {"a record of player 3 (whose name cannot be read) that could not be read"}},
        {"the first record's CRC",
         [](const Bytes& f) {
             Bytes d = f;
             d[records[1] + 12] ^= 1;
             return d;
         },
         {1},
         {"a record of player 2 (\"\u00e9\u00e9\u00e9"}},
        {"the first record's stored size huge",
         [](const Bytes& f) {
             Bytes d = f;
             StoreWordLE(&d[records[0]], 0xFFFFFFFFu);
             return d;
         },
         {0},
         {"a record of player 1 (whose name cannot be read) that could not be read: its record is cut"}},
        {"a stored size one more",
         [](const Bytes& f) {
             Bytes d = f;
             StoreWordLE(&d[records[4]], LoadWordLE(&d[records[4]]) + 1);
             return d;
         },
         {3},
         {"a record of player 4"}},
        {"a payload size one less",
         [](const Bytes& f) {
             Bytes d = f;
             StoreWordLE(&d[records[6] + 4], LoadWordLE(&d[records[6] + 4]) - 1);
             return d;
         },
         {4},
         {"a record of player 5"}},
        {"an unknown flag",
         [](const Bytes& f) {
             Bytes d = f;
             d[records[9] + 10] |= 8;
             return d;
         },
         {5},
         {"a record of player 6 (whose name cannot be read) that could not be read: its record has flags"}},
        {"a profile's type made a board's",
         [](const Bytes& f) {
             Bytes d = f;
             d[records[4] + 8] = 0x00;
             return d;
         },
         {},
         {}},
        {"a saved flag whose board record is missing",
         [](const Bytes& f) {
             Bytes d(f.begin(), f.begin() + long(records[3]));
             d.insert(d.end(), f.begin() + long(records[4]), f.end());
             return d;
         },
         {},
         {"a saved story board of player 3 (\"Story\") that could not be read: its record is missing"}},
        {"an empty internal name",
         [](const Bytes& f) {
             return RewrapProfile(f, records[4], records[5],
                                  [](Profile* p) { p->Name = const_cast<char*>(""); });
         },
         {3},
         {"a record of player 4 (\"Classic\") that could not be read: it has no internal name"}},
        {"cut inside the fourth player's record",
         [](const Bytes& f) { return Bytes(f.begin(), f.begin() + long(records[4] + 30)); },
         {3, 4, 5},
         {"a record of player 4 (whose name cannot be read) that could not be read: its record is cut short",
          "ends before the record of player 5: 2 players its header counts from there on are lost"}},
        {"cut between two players",
         [](const Bytes& f) { return Bytes(f.begin(), f.begin() + long(records[9])); },
         {5},
         {"ends before the record of player 6: 1 player its header counts from there on is lost"}},
    };
    for (const RecordDamage& d : cases) {
        Bytes damaged = d.Change(good);
        WriteBytes(path, damaged);
        fs::remove(Aside());
        ResetProfileTable();
        Said.clear();
        EXPECT_EQ(LoadProfilesFile(), 0) << d.What;
        Table loaded = TableNow();
        EXPECT_EQ(loaded.Profiles.size(), 6 - d.Lost.size()) << d.What;
        // The players kept are the ones saved, in their order; a lost board only clears its flag.
        size_t next = 0;
        for (uint32_t slot = 0; slot < 6 && next < loaded.Profiles.size(); ++slot) {
            if (std::find(d.Lost.begin(), d.Lost.end(), slot) != d.Lost.end()) continue;
            Bytes expected = saved.Profiles[slot];
            if (expected.size() != loaded.Profiles[next].size() || expected != loaded.Profiles[next]) {
                EXPECT_EQ(slot, 2u) << d.What; // only the missing board's player differs
                EXPECT_EQ(GetProfile(ProfileSlots[next])->StorySaved, 0) << d.What;
            }
            ++next;
        }
        EXPECT_EQ(CurrentProfileId,
                  std::find(d.Lost.begin(), d.Lost.end(), 2u) == d.Lost.end() ? saved.Current : NoId)
            << d.What;
        ASSERT_EQ(Said.size(), d.Said.size()) << d.What << ": " << (Said.empty() ? "" : Said[0]);
        for (size_t i = 0; i < d.Said.size(); ++i) {
            EXPECT_NE(Said[i].find(d.Said[i]), std::string::npos) << d.What << ": " << Said[i];
            EXPECT_EQ(Said[i].find("The players' file " + path), 0u) << d.What;
            EXPECT_NE(Said[i].find("a copy of the file as it was is kept as " + path + ".bad."),
                      std::string::npos)
                << d.What << ": " << Said[i];
        }
        if (!d.Said.empty()) {
            EXPECT_EQ(ReadBytes(Aside()), damaged) << d.What;
        }
        EXPECT_EQ(ReadBytes(path), damaged) << d.What;
    }
}

TEST_F(ProfilesFile, AFileCutAnywhereKeepsThePlayersBeforeTheCut) {
    MakeTable();
    Save();
    const Bytes good = ReadBytes(path);
    const std::vector<size_t> at = RecordOffsets(good);
    // The profile records' ends: 0-2 slots 0-2, 4 slot 3, 6 slot 4, 9 slot 5.
    const size_t profileRecord[6] = {0, 1, 2, 4, 6, 9};
    for (size_t length = 16; length < good.size(); length += (length < 100 ? 1 : 29)) {
        Bytes cut(good.begin(), good.begin() + long(length));
        WriteBytes(path, cut);
        fs::remove(Aside());
        ResetProfileTable();
        Said.clear();
        int result = LoadProfilesFile();
        std::string what = "cut at " + std::to_string(length);
        uint32_t whole = 0;
        while (whole < 6 && at[profileRecord[whole] + 1] <= length) ++whole;
        EXPECT_EQ(ProfileRegistry.Count, whole) << what;
        EXPECT_FALSE(Said.empty()) << what;
        EXPECT_EQ(ReadBytes(Aside()), cut) << what;
        if (whole == 0) {
            EXPECT_EQ(result, -1) << what;
            EXPECT_FALSE(fs::exists(path)) << what;
        } else {
            EXPECT_EQ(result, 0) << what;
            EXPECT_EQ(ReadBytes(path), cut) << what;
        }
    }
}

TEST_F(ProfilesFile, AFlippedByteCostsOnePlayerAtMost) {
    MakeTable();
    Table saved = TableNow();
    Save();
    const Bytes good = ReadBytes(path);
    std::mt19937 random(105);
    int said = 0, tried = 0;
    for (size_t at = 0; at < good.size(); at += 3) {
        ++tried;
        Bytes flipped = good;
        flipped[at] ^= uint8_t(1u << (random() % 8));
        WriteBytes(path, flipped);
        fs::remove(Aside());
        ResetProfileTable();
        Said.clear();
        int result = LoadProfilesFile();
        std::string what = "flip at " + std::to_string(at);
        if (at >= 8 && at < 12) {
            // Another version's file is not ours to read.
            ExpectRefusedAndAside(result, 0, path, flipped, what,
                                  "was written by another version of the game");
            continue;
        }
        EXPECT_EQ(result, 0) << what;
        EXPECT_GE(ProfileRegistry.Count, 5u) << what;
        Table loaded = TableNow();
        // Every player kept is one of those saved (a lost board clears a flag of its player's).
        for (uint32_t i = 0; i < ProfileRegistry.Count; ++i) {
            std::string name = GetProfile(ProfileSlots[i])->Name;
            EXPECT_TRUE(name == "U\x01\x02" || name == "U\x03" || name == "U\x04\x05" ||
                        name == "U\x06\x07" || name == "U\x08\x09" || name == "U\x0a\x0b")
                << what;
        }
        if (!Said.empty()) {
            ++said;
            EXPECT_EQ(ReadBytes(Aside()), flipped) << what;
            EXPECT_EQ(ReadBytes(path), flipped) << what;
            continue;
        }
        // Unchecked bytes: the header's reserved word, padding; and the current id, which then names nobody.
        if (at >= 4 && at < 8) {
            EXPECT_EQ(loaded.Current, NoId) << what;
            loaded.Current = saved.Current;
        }
        EXPECT_EQ(loaded, saved) << what;
    }
    EXPECT_GT(said, tried * 9 / 10);
}

TEST_F(ProfilesFile, DamagedFilesKeepTheirEarlierCopies) {
    MakeTable();
    Save();
    const Bytes good = ReadBytes(path);
    std::vector<Bytes> damaged;
    for (int i = 0; i < AsideCopies + 2; ++i) {
        Bytes d = good;
        d[RecordOffsets(good)[0] + 12] ^= uint8_t(i + 1);
        damaged.push_back(d);
        WriteBytes(path, d);
        ResetProfileTable();
        EXPECT_EQ(LoadProfilesFile(), 0);
        // The same damage found again at the next start makes no second copy.
        ResetProfileTable();
        EXPECT_EQ(LoadProfilesFile(), 0);
    }
    // The newest is ".bad", the older ones after it; only the oldest beyond AsideCopies are gone.
    for (int age = 0; age < AsideCopies; ++age) {
        std::string name = path + ".bad" + (age ? "." + std::to_string(age) : "");
        EXPECT_EQ(ReadBytes(name), damaged[damaged.size() - 1 - size_t(age)]) << name;
    }
    EXPECT_FALSE(fs::exists(path + ".bad." + std::to_string(AsideCopies)));
    // A file given up whole is moved aside the same way.
    WriteBytes(path, Bytes(good.begin(), good.begin() + 40));
    ResetProfileTable();
    EXPECT_EQ(LoadProfilesFile(), -1);
    EXPECT_EQ(ReadBytes(Aside()).size(), 40u);
    EXPECT_EQ(ReadBytes(path + ".bad.1"), damaged.back());
}

TEST_F(ProfilesFile, ABoardThatCannotBeReadCostsOnlyThatBoard) {
    MakeTable();
    Table saved = TableNow();
    Save();
    Bytes damaged = ReadBytes(path);
    ResetProfileTable();
    // The record before the last profile's is the classic board of the profile with both boards.
    std::vector<size_t> records;
    for (size_t at = 16; at < damaged.size(); at += 16 + ((LoadWordLE(&damaged[at]) + 3) & ~3u))
        records.push_back(at);
    ASSERT_GE(records.size(), 2u);
    damaged[records[records.size() - 2] + 16] ^= 0x40;
    WriteBytes(path, damaged);
    EXPECT_EQ(LoadProfilesFile(), 0);
    EXPECT_EQ(ProfileRegistry.Count, 6u);
    EXPECT_EQ(LevelRegistry.Count + 1, saved.Boards.size());
    EXPECT_EQ(GetProfile(ProfileSlots[4])->StorySaved, 1);
    EXPECT_EQ(GetProfile(ProfileSlots[4])->ClassicSaved, 0);
    EXPECT_EQ(GetProfile(ProfileSlots[4])->ClassicFresh, 1);
    EXPECT_EQ(ReadBytes(Aside()), damaged);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(ProfilesFile, ACurrentIdThatNamesNobodyBecomesNone) {
    MakeTable();
    CurrentProfileId = HashName("nobody");
    Save();
    ResetProfileTable();
    EXPECT_EQ(LoadProfilesFile(), 0);
    EXPECT_EQ(ProfileRegistry.Count, 6u);
    EXPECT_EQ(CurrentProfileId, NoId);
    // A file of no profiles with a current id left from a deleted one.
    ResetProfileTable();
    CurrentProfileId = HashName("deleted");
    Save();
    ResetProfileTable();
    EXPECT_EQ(LoadProfilesFile(), 0);
    EXPECT_EQ(CurrentProfileId, NoId);
    EXPECT_FALSE(fs::exists(Aside()));
}

TEST_F(ProfilesFile, AProfileWhoseBoardIsMissingIsSavedWithoutIt) {
    MakeTable();
    DestroyLevel(SavedBoardId("U\x08\x09", true));
    Save();
    EXPECT_EQ(GetProfile(ProfileSlots[4])->ClassicSaved, 1); // the record itself is not changed
    ResetProfileTable();
    ASSERT_EQ(LoadProfilesFile(), 0);
    EXPECT_EQ(ProfileRegistry.Count, 6u);
    EXPECT_EQ(GetProfile(ProfileSlots[4])->StorySaved, 1);
    EXPECT_EQ(GetProfile(ProfileSlots[4])->ClassicSaved, 0);
    EXPECT_EQ(LevelRegistry.Count, 3u);
}

// A saved board whose record is framed but does not read: skipped by its stored size, so that every player
// loads; the damaged board's flag is cleared and its level starts afresh, stderr names the player and what
// was wrong, and the file stays as it was with a copy aside, byte for byte, until the next save replaces it.
struct BoardDamage {
    const char* What;
    uint32_t Slot; // of the profile whose board it is (MakeTable's: 2 story, 3 classic, 4 both)
    bool Classic;
    const char* Said;
    // The damaged record, from the good one and the board's level image.
    Bytes (*Change)(Bytes record, Bytes image);
};

TEST_F(ProfilesFile, ADamagedBoardCostsThatBoardAndNoPlayer) {
    MakeTable();
    const Table saved = TableNow();
    // What each loss should leave: the table without that board, its profile's flag cleared and fresh set.
    auto without = [&](uint32_t slot, bool classic) {
        Table table = saved;
        Profile p = *GetProfile(ProfileSlots[slot]);
        size_t board = 0;
        for (uint32_t i = 0; i < slot; ++i)
            board += size_t(GetProfile(ProfileSlots[i])->StorySaved != 0) +
                     size_t(GetProfile(ProfileSlots[i])->ClassicSaved != 0);
        if (classic) {
            board += size_t(p.StorySaved != 0);
            p.ClassicSaved = 0;
            p.ClassicFresh = 1;
        } else {
            p.StorySaved = 0;
            p.StoryFresh = 1;
        }
        ImageWriter image;
        EXPECT_EQ(WriteProfileImage(&p, &image), 0);
        table.Profiles[slot] = Bytes(image.Bytes, image.Bytes + image.Length);
        table.Boards.erase(table.Boards.begin() + long(board));
        return table;
    };
    Save();
    const Bytes good = ReadBytes(path);
    const std::vector<size_t> offsets = RecordOffsets(good);
    // The records of the saved boards in the file: 3 is slot 2's story, 5 slot 3's classic, 7 and 8 slot 4's.
    auto recordOf = [](uint32_t slot, bool classic) {
        return slot == 2 ? 3 : slot == 3 ? 5 : classic ? 8 : 7;
    };

    const BoardDamage cases[] = {
        {"CRC", 4, false, "its CRC does not match",
         [](Bytes r, Bytes) {
             r[12] ^= 1;
             return r;
         }},
        {"a stored byte, before the next player's record", 4, true, "could not be read: its",
         [](Bytes r, Bytes) {
             r[r.size() / 2] ^= 0x20;
             return r;
         }},
        {"cut inside the board", 2, false, "its level image does not read",
         [](Bytes, Bytes image) {
             image.resize(LevelImageSize + 12 + 10 * BlockImageSize);
             return BoardRecord(image);
         }},
        // Named for a later player's board, it must not keep that board from loading.
        {"board of another profile's name", 2, false, "another level's name",
         [](Bytes, Bytes image) {
             memcpy(&image[LevelImageSize], "U\x08\x09_STORY", 9);
             return BoardRecord(image);
         }},
        {"board of a level's name", 3, true, "another level's name",
         [](Bytes, Bytes image) {
             Level level;
             ImageReader reader;
             InitImageReader(&reader, image.data(), image.size());
             LevelImageParts parts;
             EXPECT_EQ(ReadLevelImage(&reader, &level, &parts), 0);
             level.Name = const_cast<char*>("LEVEL_77");
             ImageWriter renamed;
             EXPECT_EQ(WriteLevelImage(&level, &renamed), 0);
             return BoardRecord(Bytes(renamed.Bytes, renamed.Bytes + renamed.Length));
         }},
        {"block count past its size", 4, false, "its level image does not read",
         [](Bytes, Bytes image) {
             StoreWordLE(&image[124], 0x7FFFFFFFu);
             return BoardRecord(image);
         }},
        {"slot count past its size", 4, true, "its level image does not read",
         [](Bytes, Bytes image) {
             StoreWordLE(&image[140], 1000);
             return BoardRecord(image);
         }},
        {"payload size one less", 2, false, "do not unpack to its payload size",
         [](Bytes r, Bytes) {
             StoreWordLE(&r[4], LoadWordLE(&r[4]) - 1);
             return r;
         }},
        {"a record type of no kind", 4, true, "of another type",
         [](Bytes r, Bytes) {
             r[8] = 0x77;
             return r;
         }},
    };
    Bytes last;
    for (const BoardDamage& d : cases) {
        size_t record = size_t(recordOf(d.Slot, d.Classic));
        Bytes before(good.begin(), good.begin() + long(offsets[record]));
        Bytes old(good.begin() + long(offsets[record]), good.begin() + long(offsets[record + 1]));
        Bytes image = saved.Boards[d.Slot == 2 ? 0 : d.Slot == 3 ? 1 : d.Classic ? 3 : 2];
        Bytes changed = d.Change(old, image);
        ASSERT_FALSE(changed.empty()) << d.What;
        Bytes damaged = before;
        damaged.insert(damaged.end(), changed.begin(), changed.end());
        damaged.insert(damaged.end(), good.begin() + long(offsets[record + 1]), good.end());
        WriteBytes(path, damaged);
        fs::remove(Aside());
        ResetProfileTable();
        Said.clear();
        int result = LoadProfilesFile();
        std::string said = Said.size() == 1 ? Said[0] : "one line, not " + std::to_string(Said.size());
        EXPECT_EQ(result, 0) << d.What;
        EXPECT_EQ(TableNow(), without(d.Slot, d.Classic)) << d.What;
        EXPECT_EQ(CurrentProfileId, saved.Current) << d.What;
        EXPECT_EQ(LevelRegistry.Count, 3u) << d.What;
        EXPECT_EQ(ReadBytes(Aside()), damaged) << d.What;
        EXPECT_EQ(ReadBytes(path), damaged) << d.What;
        const char* name = d.Slot == 2 ? "Story" : d.Slot == 3 ? "Classic" : "Both boards";
        std::string player = "The players' file " + path + " holds a saved " +
                             (d.Classic ? "classic" : "story") + " board of player " +
                             std::to_string(d.Slot + 1) + " (\"" + name + "\")";
        EXPECT_EQ(said.find(player), 0u) << d.What << ": " << said;
        EXPECT_NE(said.find(d.Said), std::string::npos) << d.What << ": " << said;
        EXPECT_NE(said.find("a copy of the file as it was is kept as " + path + ".bad."), std::string::npos)
            << d.What << ": " << said;
        last = damaged;
    }
    // The next save writes the table as loaded, which reads back whole and quietly; the copy stays aside.
    Table loaded = TableNow();
    Save();
    ResetProfileTable();
    Said.clear();
    EXPECT_EQ(LoadProfilesFile(), 0);
    EXPECT_TRUE(Said.empty());
    EXPECT_EQ(TableNow(), loaded);
    EXPECT_EQ(ReadBytes(Aside()), last);
}

// A saved board whose framing is broken costs that board; the file goes on at the next whole record.
TEST_F(ProfilesFile, ABoardWhoseFramingIsBrokenCostsThatBoard) {
    MakeTable();
    Save();
    const Bytes good = ReadBytes(path);
    struct Case {
        const char* What;
        void (*Change)(Bytes* file);
        int32_t StoryKept, ClassicKept; // slot 4's boards after the load
        uint32_t Players;
    };
    const Case cases[] = {
        {"its stored size past the end",
         [](Bytes* f) { StoreWordLE(&(*f)[RecordOffsets(*f)[7]], 0x00FFFFFFu); }, 0, 1, 6},
        {"a profile's record type", [](Bytes* f) { (*f)[RecordOffsets(*f)[7] + 8] = 0x02; }, 0, 0, 6},
        {"the file cut inside it", [](Bytes* f) { f->resize(RecordOffsets(*f)[7] + 40); }, 0, 0, 5},
    };
    for (const Case& d : cases) {
        Bytes damaged = good;
        d.Change(&damaged);
        WriteBytes(path, damaged);
        fs::remove(Aside());
        ResetProfileTable();
        Said.clear();
        EXPECT_EQ(LoadProfilesFile(), 0) << d.What;
        EXPECT_EQ(ProfileRegistry.Count, d.Players) << d.What;
        Profile* both = GetProfile(ProfileSlots[4]);
        ASSERT_NE(both, nullptr) << d.What;
        EXPECT_EQ(both->StorySaved, d.StoryKept) << d.What;
        EXPECT_EQ(both->ClassicSaved, d.ClassicKept) << d.What;
        EXPECT_EQ(GetLevel(SavedBoardId(both->Name, true)) != nullptr, d.ClassicKept == 1) << d.What;
        ASSERT_FALSE(Said.empty()) << d.What;
        EXPECT_NE(Said[0].find("a saved story board of player 5 (\"Both boards\")"), std::string::npos)
            << d.What << ": " << Said[0];
        EXPECT_EQ(ReadBytes(Aside()), damaged) << d.What;
    }
}

TEST_F(ProfilesFile, OnlyTheNewestOfTwoSnapshotsIsWritten) {
    MakeTable();
    ASSERT_EQ(SaveProfilesSnapshot(), 0);
    GetProfile(ProfileSlots[0])->Lives = 42;
    Table second = TableNow();
    ASSERT_EQ(SaveProfilesSnapshot(), 0);
    ASSERT_EQ(WriteProfilesFile(), 0);
    EXPECT_EQ(WriteProfilesFile(), 0); // nothing pending
    ResetProfileTable();
    ASSERT_EQ(LoadProfilesFile(), 0);
    EXPECT_EQ(TableNow(), second);
}

TEST_F(ProfilesFile, NoSnapshotBeforeTheFileIsReadNorOnceTheTableIsGone) {
    ProfilesLoaded = 0;
    EXPECT_EQ(SaveProfilesSnapshot(), -1);
    ProfilesLoaded = 1;
    DestroyAllProfiles();
    EXPECT_EQ(SaveProfilesSnapshot(), -1);
    EXPECT_EQ(ProfilesImage, nullptr);
    // Nor is a good file set aside because the table was not ready to take it.
    WriteBytes(path, {1, 2, 3});
    EXPECT_EQ(LoadProfilesFile(), -1);
    EXPECT_FALSE(fs::exists(Aside()));
}

// A fake clock for the writer's back-off.
std::atomic<int64_t> FakeNanoseconds{1};
int64_t FakeClock() {
    return FakeNanoseconds.load();
}

TEST_F(ProfilesFile, AFailedWriteStaysPendingAndTheTickBacksOff) {
    SetTimeSource(FakeClock);
    MakeTable();
    Save();
    const Bytes old = ReadBytes(path);
    GetProfile(ProfileSlots[0])->Lives = 7;
    ASSERT_EQ(SaveProfilesSnapshot(), 0);
    // A folder where the temporary file goes fails every write before the old file is touched.
    fs::create_directory(path + ".tmp");
    EXPECT_EQ(WriteProfilesFileTick(), -1);
    EXPECT_NE(ProfilesImage, nullptr);
    EXPECT_EQ(ReadBytes(path), old);
    fs::remove(path + ".tmp");
    // Within the second after the failure the tick does not try; after it, it does.
    FakeNanoseconds += 500000000;
    EXPECT_EQ(WriteProfilesFileTick(), 0);
    EXPECT_NE(ProfilesImage, nullptr);
    FakeNanoseconds += 600000000;
    EXPECT_EQ(WriteProfilesFileTick(), 0);
    EXPECT_EQ(ProfilesImage, nullptr);
    EXPECT_NE(ReadBytes(path), old);
    SetTimeSource(nullptr);
}

TEST_F(ProfilesFile, ASnapshotMadeWhileAWriteFailsIsTheOneKept) {
    MakeTable();
    ASSERT_EQ(SaveProfilesSnapshot(), 0);
    fs::create_directory(path + ".tmp");
    // The snapshot that arrives while the write is failing is the one kept.
    std::thread writer([] { WriteProfilesFile(); });
    GetProfile(ProfileSlots[0])->Lives = 9;
    Table newer = TableNow();
    ASSERT_EQ(SaveProfilesSnapshot(), 0);
    writer.join();
    fs::remove(path + ".tmp");
    ASSERT_EQ(WriteProfilesFile(), 0);
    ResetProfileTable();
    ASSERT_EQ(LoadProfilesFile(), 0);
    EXPECT_EQ(TableNow(), newer);
}

TEST_F(ProfilesFile, WritersOnTwoThreadsLeaveTheLastSnapshotOnDisk) {
    MakeTable();
    std::atomic<bool> done{false};
    std::thread audio([&] {
        while (!done) WriteProfilesFileTick();
    });
    for (int32_t i = 0; i < 200; ++i) {
        GetProfile(ProfileSlots[0])->Lives = i;
        ASSERT_EQ(SaveProfilesSnapshot(), 0);
        if (i % 10 == 0) WriteProfilesFile(); // as WM_CLOSE does, on the main thread
    }
    Table last = TableNow();
    done = true;
    audio.join();
    WriteProfilesFile(); // as shut-down does once the audio thread has stopped
    ResetProfileTable();
    ASSERT_EQ(LoadProfilesFile(), 0);
    EXPECT_EQ(TableNow(), last);
}

TEST_F(ProfilesFile, TheCloseWritesTheTableAtOnce) {
    InstallProfileHooks();
    MakeTable();
    Save();
    GetProfile(ProfileSlots[0])->Lives = 4;
    ASSERT_EQ(SaveProfilesSnapshot(), 0); // pending, with no audio thread to write it
    GetProfile(ProfileSlots[0])->Lives = 5;
    Table atClose = TableNow();
    MainWindowProc(NoWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(ProfilesImage, nullptr);
    Hooks = {};
    WriteProfilesHook = nullptr;
    ResetProfileTable();
    ASSERT_EQ(LoadProfilesFile(), 0);
    EXPECT_EQ(TableNow(), atClose);
}

// The fuzz target's seeds: the table's file, and its records in the harness's own form.
TEST_F(ProfilesFile, WritesTheFuzzSeeds) {
    MakeTable();
    Save();
    fs::create_directories("profiles_fuzz_seeds");
    WriteBytes("profiles_fuzz_seeds/table.bin", ReadBytes(path));
    Bytes form = {'P', 6, 0, 0, 0, 0};
    StoreWordLE(&form[2], CurrentProfileId);
    auto add = [&](uint8_t type, const Bytes& payload) {
        form.push_back(type);
        form.push_back(uint8_t(payload.size()));
        form.push_back(uint8_t(payload.size() >> 8));
        form.insert(form.end(), payload.begin(), payload.end());
    };
    for (ResourceId id : ProfileSlots) {
        Profile* p = GetProfile(id);
        ImageWriter image;
        ASSERT_EQ(WriteProfileImage(p, &image), 0);
        add(0, Bytes(image.Bytes, image.Bytes + image.Length));
        if (p->StorySaved) add(1, LevelBytes(SavedBoardId(p->Name, false)));
        if (p->ClassicSaved) add(1, LevelBytes(SavedBoardId(p->Name, true)));
    }
    WriteBytes("profiles_fuzz_seeds/records.bin", form);
}

} // namespace
