// Saved games damaged in profiles.bin: a real game is played a little and left with a saved story board or
// scene and a saved classic board; then one kind of damage at a time is given to one of the two saved levels,
// through the program's own writers where they can write it (the level or profile edited in its registry and
// saved as the game saves), else in the record's bytes. Started again over each file, the program keeps the
// player and the other saved level, says on stderr why the damaged one cannot be played, and starts that
// level afresh, playable.
#include "saved_game_flow.h"

#include "engine/audio/audio.h"
#include "engine/core/memory.h"
#include "engine/core/record_image.h"
#include "gameplay/board/board_map.h"

#include <cstring>
#include <iostream>
#include <unistd.h>

namespace menu_flow {
namespace {

using Kind = SavedKind;

// ---- The damages ----------------------------------------------------------------------------------------

// A saved level's record in the file: the header's words, or the payload undone and wrapped again by the
// record writer.
void PutWord(std::string* file, size_t at, uint32_t word) {
    StoreWordLE(reinterpret_cast<uint8_t*>(file->data() + at), word);
}
uint32_t Word(const std::string& file, size_t at) {
    return LoadWordLE(reinterpret_cast<const uint8_t*>(file.data() + at));
}
std::string Payload(const std::string& file, const RecordPlace& record) {
    fs::path path = fs::temp_directory_path() / ("quendril-damaged-" + std::to_string(getpid()));
    WriteBytes(path, file);
    RecordFile records{OpenFile(path.c_str(), FileRead), int64_t(record.At)};
    void* payload = nullptr;
    uint32_t size = 0;
    int read = ReadRecord(&records, LevelRecordType, &payload, &size);
    CloseFile(records.File);
    fs::remove(path);
    std::string bytes = read == 0 ? std::string(static_cast<char*>(payload), size) : std::string();
    MemFree(&payload);
    return bytes;
}
void Rewrap(std::string* file, const RecordPlace& record, const std::string& payload, uint16_t type) {
    void* block = nullptr;
    int64_t length = WriteRecord(&block, payload.data(), uint32_t(payload.size()), type, ProfilesRecordFlags);
    ASSERT_GT(length, 0);
    file->replace(record.At, record.End - record.At, static_cast<char*>(block), size_t(length));
    MemFree(&block);
}

// Damage to the record's bytes.
using BytesDamage = void (*)(std::string* file, const RecordPlace& record);
// Damage given in the registries, which the game's snapshot then writes.
using LevelDamage = void (*)(Level* level, Profile* profile);

Block* FirstPlayable(Level* level) {
    for (uint32_t i = 0; i < level->BlockCount; ++i)
        if (level->Blocks[i].Flags & BlockPlayable) return &level->Blocks[i];
    return &level->Blocks[0];
}

struct Damage {
    const char* Name;
    Kind Level; // the saved level damaged; the other one stays good
    BytesDamage Bytes;
    LevelDamage Edit;
    const char* Said; // the reason stderr gives
};
// A case is named by its damage in the test's listing.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.Name;
}

const Damage Damages[] = {
    // The record's envelope and image, read with the profile.
    {"crc", Kind::StoryBoard,
     [](std::string* f, const RecordPlace& r) { PutWord(f, r.At + 12, Word(*f, r.At + 12) ^ 1); }, nullptr,
     "its CRC does not match"},
    {"stored_byte", Kind::StoryBoard,
     [](std::string* f, const RecordPlace& r) { (*f)[r.At + RecordHeaderSize + 5] ^= 0x20; }, nullptr,
     "do not unpack"},
    {"unknown_flag", Kind::StoryBoard,
     [](std::string* f, const RecordPlace& r) { PutWord(f, r.At + 8, Word(*f, r.At + 8) | 0x80000); },
     nullptr, "its record has flags no writer sets"},
    {"other_type", Kind::StoryBoard,
     [](std::string* f, const RecordPlace& r) { Rewrap(f, r, Payload(*f, r), 0x0101); }, nullptr,
     "its record is of another type"},
    {"payload_size_huge", Kind::StoryBoard,
     [](std::string* f, const RecordPlace& r) { PutWord(f, r.At + 4, 0x7FFFFFFF); }, nullptr,
     "its stored and payload sizes do not agree"},
    {"payload_size_off", Kind::StoryBoard,
     [](std::string* f, const RecordPlace& r) { PutWord(f, r.At + 4, Word(*f, r.At + 4) + 4); }, nullptr,
     "its bytes do not unpack to its payload size"},
    {"image_short", Kind::StoryBoard,
     [](std::string* f, const RecordPlace& r) {
         Rewrap(f, r, Payload(*f, r).substr(0, 100), LevelRecordType);
     },
     nullptr, "its level image does not read"},
    {"cells_outside_image", Kind::StoryBoard,
     [](std::string* f, const RecordPlace& r) {
         std::string image = Payload(*f, r);
         StoreWordLE(reinterpret_cast<uint8_t*>(image.data() + 124), 100000); // the cell count
         Rewrap(f, r, image, LevelRecordType);
     },
     nullptr, "its level image does not read"},
    {"name_outside_image", Kind::ClassicBoard,
     [](std::string* f, const RecordPlace& r) {
         std::string image = Payload(*f, r);
         StoreWordLE(reinterpret_cast<uint8_t*>(image.data()), uint32_t(image.size() + 16));
         Rewrap(f, r, image, LevelRecordType);
     },
     nullptr, "its level image does not read"},
    {"another_levels_name", Kind::StoryBoard,
     [](std::string* f, const RecordPlace& r) {
         std::string image = Payload(*f, r);
         image[LoadWordLE(reinterpret_cast<const uint8_t*>(image.data()))] ^= 1; // the name's first letter
         Rewrap(f, r, image, LevelRecordType);
     },
     nullptr, "it is saved under another level's name"},
    {"classic_under_the_story_name", Kind::ClassicBoard,
     [](std::string* f, const RecordPlace& r) {
         std::string story = Payload(*f, FileRecords(*f)[1]), image = Payload(*f, r);
         const char* name = story.data() + LoadWordLE(reinterpret_cast<const uint8_t*>(story.data()));
         StoreWordLE(reinterpret_cast<uint8_t*>(image.data()), uint32_t(image.size()));
         image.append(name, strlen(name) + 1);
         image.resize((image.size() + 3) & ~size_t(3), '\0');
         Rewrap(f, r, image, LevelRecordType);
     },
     nullptr, "a level of its name is there already"},
    {"cells_do_not_fill", Kind::StoryBoard, nullptr, [](Level* l, Profile*) { l->Width += 1; },
     "its board does not fit its size"},
    {"classic_crc", Kind::ClassicBoard,
     [](std::string* f, const RecordPlace& r) { PutWord(f, r.At + 12, ~Word(*f, r.At + 12)); }, nullptr,
     "its CRC does not match"},
    // The resume check at the level's start.
    {"sides_too_long", Kind::StoryBoard, nullptr,
     [](Level* l, Profile*) {
         l->Width = int32_t(l->BlockCount);
         l->Height = 1;
     },
     "its board is not the size of its step's"},
    {"stone", Kind::StoryBoard, nullptr, [](Level* l, Profile*) { FirstPlayable(l)->Stone = 22; },
     "a cell holds a stone its level does not give"},
    {"stone_negative", Kind::ClassicBoard, nullptr, [](Level* l, Profile*) { FirstPlayable(l)->Stone = -7; },
     "a cell holds a stone its level does not give"},
    // A saved level that is not a copy of its step's: refused before play, never played as another mode.
    {"story_save_flagged_classic", Kind::StoryBoard, nullptr,
     [](Level* l, Profile*) { l->Flags = LevelClassicBoard; }, "it is another type of level than its step"},
    {"story_save_flagged_scene", Kind::StoryBoard, nullptr,
     [](Level* l, Profile*) { l->Flags = LevelStoryBoard | LevelHiddenObject; },
     "it is another type of level than its step"},
    {"colour_mask_empty", Kind::StoryBoard, nullptr, [](Level* l, Profile*) { l->Stones = 0; },
     "its colours are not its step's"},
    {"board_off_the_screen", Kind::StoryBoard, nullptr,
     [](Level* l, Profile*) {
         l->Width = 4;
         l->Height = int32_t(l->BlockCount / 4);
     },
     "its board is not the size of its step's"},
    {"every_cell_empty_and_marked", Kind::StoryBoard, nullptr,
     [](Level* l, Profile*) {
         for (uint32_t i = 0; i < l->BlockCount; ++i) l->Blocks[i].Flags |= BlockEmpty | BlockMarked;
     },
     "a cell is both empty and marked"},
    {"every_cell_empty", Kind::ClassicBoard, nullptr,
     [](Level* l, Profile*) {
         for (uint32_t i = 0; i < l->BlockCount; ++i) l->Blocks[i].Flags |= BlockEmpty;
     },
     "its board holds no stone to play"},
    {"classic_bonus_stone", Kind::ClassicBoard, nullptr,
     [](Level* l, Profile*) { FirstPlayable(l)->Stone = 9; }, "a cell holds a stone its level does not give"},
    {"another_chapters_item", Kind::StoryBoard, nullptr,
     [](Level* l, Profile*) { FirstPlayable(l)->Stone = StoneLastItem; },
     "a cell holds a stone its level does not give"},
    {"scene_thing_not_a_number", Kind::Scene, nullptr, [](Level* l, Profile*) { l->Objects[0].x = NAN; },
     "a thing to find lies off its picture"},
    {"scene_thing_infinite", Kind::Scene, nullptr, [](Level* l, Profile*) { l->Objects[1].y = INFINITY; },
     "a thing to find lies off its picture"},
    {"scene_thing_off_the_picture", Kind::Scene, nullptr, [](Level* l, Profile*) { l->Objects[0].x = 5000; },
     "a thing to find lies off its picture"},
    {"scene_other_things", Kind::Scene, nullptr, [](Level* l, Profile*) { l->ObjectCount -= 1; },
     "its things are not its step's"},
    {"attribute", Kind::StoryBoard, nullptr, [](Level* l, Profile*) { FirstPlayable(l)->Attribute = 4; },
     "a cell holds an unknown attribute"},
    {"classic_attribute", Kind::ClassicBoard, nullptr,
     [](Level* l, Profile*) { FirstPlayable(l)->Attribute = 7; }, "a cell holds an unknown attribute"},
    {"tile", Kind::StoryBoard, nullptr, [](Level* l, Profile*) { FirstPlayable(l)->Layer = 64; },
     "a cell's tile or frame is out of range"},
    {"frame", Kind::ClassicBoard, nullptr, [](Level* l, Profile*) { FirstPlayable(l)->Frame = -1; },
     "a cell's tile or frame is out of range"},
    {"time_limit_nan", Kind::StoryBoard, nullptr, [](Level* l, Profile*) { l->Time = NAN; },
     "its time limit is not a time"},
    {"time_limit_zero", Kind::StoryBoard, nullptr, [](Level* l, Profile*) { l->Time = 0; },
     "its time limit is not a time"},
    {"time_played_negative", Kind::StoryBoard, nullptr,
     [](Level*, Profile* p) { p->PauseStartTime = p->LevelStartTime - 30; }, "its time played is not a time"},
    // (A time that is not a number never reaches the check: the profile's reader makes it 0.)
    {"scene_time_played_negative", Kind::Scene, nullptr,
     [](Level*, Profile* p) { p->LevelStartTime = p->PauseStartTime + 1; }, "its time played is not a time"},
    // The scene's list and things.
    {"scene_crc", Kind::Scene,
     [](std::string* f, const RecordPlace& r) { PutWord(f, r.At + 12, Word(*f, r.At + 12) + 1); }, nullptr,
     "its CRC does not match"},
    {"scene_items_outside_image", Kind::Scene,
     [](std::string* f, const RecordPlace& r) {
         std::string image = Payload(*f, r);
         uint32_t slots = LoadWordLE(reinterpret_cast<const uint8_t*>(image.data() + 144));
         StoreWordLE(reinterpret_cast<uint8_t*>(image.data() + slots + 12), 1u << 30); // slot 0's items
         Rewrap(f, r, image, LevelRecordType);
     },
     nullptr, "its level image does not read"},
    {"thing_without_entry", Kind::Scene, nullptr, [](Level* l, Profile*) { l->Objects[0].SlotIDX = 99; },
     "a thing to find names no list entry"},
    {"thing_without_item", Kind::Scene, nullptr,
     [](Level* l, Profile*) {
         Object& thing = l->Objects[0];
         l->Slots[thing.SlotIDX].Type = SlotChecklist;
         thing.ItemIDX = int32_t(l->Slots[thing.SlotIDX].ItemCount);
     },
     "a thing to find names no item of its checklist"},
    {"entry_under_nothing", Kind::Scene, nullptr,
     [](Level* l, Profile*) { l->Slots[0].ParentID = 0x5eed5eed; }, "a list entry hangs under no sprite"},
};

// ---- The game the damages are given to --------------------------------------------------------------------

struct DamagedProfiles : SavedGameFlow {
    std::string Base;       // profiles.bin as the game left it
    std::string Next;       // the file the next start finds
    std::string PlayerName; // the profile's internal name
    Profile Kept{};         // the profile as it was left (its numbers only)
    std::string StoryStones, ClassicStones;
    int32_t StoryThings = 0, StoryFound = 0;

    void RestartOver(const std::string& file) {
        Next = file;
        RestartProgram([](StoryBoardFlow& flow) {
            auto& self = static_cast<DamagedProfiles&>(flow);
            WriteBytes(self.ProfilesFile(), self.Next);
            fs::remove(self.ProfilesFile().string() + ".bad");
        });
        WaitForMenuInput();
    }

    // A game of the story at the step (a board or a scene) and of the classic game, each played a little:
    // the classic board left through the pause panel, the story's level by closing the window.
    void PlayAndLeave(Kind story) {
        WaitForMenu();
        CreateFirstProfile(u"Ann");
        ASSERT_NE(CurrentProfile, nullptr);
        CurrentProfile->StoryLevel = story == Kind::Scene ? FirstScenePosition : 1;
        CurrentProfile->ClassicUnlocked = 1;
        CurrentProfile->ClassicLevel = 9; // a goal two moves do not reach
        CurrentProfile->ClassicScore = 4321;
        CurrentProfile->ShowTips = 0;
        CurrentProfile->Tools[0] = 2;
        CurrentProfile->StoryScore = 1234;
        BoardRandomSeed = 20261224;
        RandomSeed = 4242;
        ASSERT_TRUE(Enter(Kind::ClassicBoard));
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(PlayOnce(Kind::ClassicBoard));
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10));
        ClassicStones = BoardStonesText(CurrentLevel);
        ASSERT_TRUE(LeaveToMenu());
        ASSERT_TRUE(Enter(story));
        if (story == Kind::Scene) {
            StoryThings = ThingsLeft();
            ASSERT_GT(StoryThings, 1);
            ASSERT_TRUE(PlayOnce(story));
            StepFor(2.0);
            StoryFound = StoryThings - ThingsLeft();
            ASSERT_GT(StoryFound, 0);
        } else {
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(PlayOnce(story));
            ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10));
            StoryStones = BoardStonesText(CurrentLevel);
        }
        StepFor(2.0);
        Post(WM_CLOSE);
        PlayerName = CurrentProfile->Name;
        memcpy(&Kept, CurrentProfile, sizeof Kept);
        Base = Slurp(ProfilesFile());
        ASSERT_EQ(FileRecords(Base).size(), 3u);
    }

    // The file with the damage given.
    std::string Damaged(const Damage& damage) {
        bool classic = damage.Level == Kind::ClassicBoard;
        if (damage.Bytes) {
            std::string file = Base;
            damage.Bytes(&file, FileRecords(Base)[classic ? 2 : 1]);
            return file;
        }
        RestartOver(Base);
        Level* level = GetLevel(SavedBoardId(PlayerName.c_str(), classic));
        EXPECT_NE(level, nullptr);
        if (!level || !CurrentProfile) return Base;
        damage.Edit(level, CurrentProfile);
        EXPECT_EQ(SaveProfilesSnapshot(), 0);
        EXPECT_EQ(WriteProfilesFile(), 0);
        return Slurp(ProfilesFile());
    }

    // The player as the game left them, but for the damaged level's own numbers.
    void ExpectPlayerKept(Kind damaged) {
        ASSERT_EQ(ProfileRegistry.Count, 1u);
        ASSERT_NE(CurrentProfile, nullptr);
        EXPECT_EQ(std::string(CurrentProfile->Name), PlayerName);
        EXPECT_EQ(Utf8FromUtf16(CurrentProfile->DisplayName), "Ann");
        EXPECT_EQ(CurrentProfile->Lives, Kept.Lives);
        EXPECT_EQ(CurrentProfile->StoryScore, Kept.StoryScore);
        EXPECT_EQ(CurrentProfile->Tools[0], Kept.Tools[0]);
        EXPECT_EQ(CurrentProfile->StoryLevel, Kept.StoryLevel);
        EXPECT_EQ(CurrentProfile->ClassicLevel, Kept.ClassicLevel);
        EXPECT_EQ(CurrentProfile->ClassicScore, Kept.ClassicScore);
        EXPECT_EQ(CurrentProfile->ClassicUnlocked, 1);
        EXPECT_EQ(CurrentProfile->ShownTips, Kept.ShownTips);
        bool classic = damaged == Kind::ClassicBoard;
        // The other saved level is there to resume.
        EXPECT_EQ(classic ? CurrentProfile->StorySaved : CurrentProfile->ClassicSaved, 1);
        EXPECT_NE(GetLevel(SavedBoardId(PlayerName.c_str(), !classic)), nullptr);
    }

    // The damaged level started afresh and played; then the good one resumed as it was left.
    void ExpectFreshThenResumed(Kind damaged) {
        ASSERT_TRUE(Enter(damaged));
        int32_t mode = damaged == Kind::ClassicBoard ? GameModeClassic : GameModeStory;
        EXPECT_EQ(CheckSavedLevel(CurrentLevel, mode, 0.0), nullptr);
        if (damaged == Kind::Scene) {
            EXPECT_EQ(ThingsLeft(), StoryThings);
            int32_t hits = CurrentProfile->Hits;
            EXPECT_TRUE(PlayOnce(damaged));
            EXPECT_GT(CurrentProfile->Hits, hits);
        } else {
            EXPECT_NE(BoardStonesText(CurrentLevel),
                      damaged == Kind::StoryBoard ? StoryStones : ClassicStones);
            if (damaged == Kind::StoryBoard) {
                EXPECT_LT(FrameTime - CurrentProfile->LevelStartTime, 1.0);
            }
            EXPECT_TRUE(PlayOnce(damaged));
        }
        ASSERT_TRUE(LeaveToMenu());
        Kind other = damaged == Kind::ClassicBoard ? (StoryStones.empty() ? Kind::Scene : Kind::StoryBoard)
                                                   : Kind::ClassicBoard;
        ASSERT_TRUE(Enter(other));
        if (other == Kind::Scene)
            EXPECT_EQ(ThingsLeft(), StoryThings - StoryFound);
        else
            EXPECT_EQ(BoardStonesText(CurrentLevel), other == Kind::StoryBoard ? StoryStones : ClassicStones);
        EXPECT_EQ(other == Kind::ClassicBoard ? CurrentProfile->ClassicFresh : CurrentProfile->StoryFresh, 0);
    }
};

struct DamagedSave : DamagedProfiles, testing::WithParamInterface<Damage> {};

TEST_P(DamagedSave, StartsAfreshAndThePlayerAndTheOtherSavedLevelAreKept) {
    const Damage& damage = GetParam();
    PlayAndLeave(damage.Level == Kind::Scene ? Kind::Scene : Kind::StoryBoard);
    ASSERT_FALSE(HasFatalFailure());
    std::string file = Damaged(damage);
    ASSERT_NE(file, Base);
    testing::internal::CaptureStderr();
    RestartOver(file);
    ExpectPlayerKept(damage.Level);
    ExpectFreshThenResumed(damage.Level);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(damage.Said), std::string::npos) << said;
    // The player is named as they typed it, the level by its kind; the file as it was is kept aside.
    EXPECT_NE(said.find("Ann"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(ProfilesFile().string() + ".bad"));
    // Refused at Play, the line names the step too.
    if (said.find("cannot be played") != std::string::npos) {
        EXPECT_NE(said.find(damage.Level == Kind::ClassicBoard ? "at classic level 9 " : "at story step "),
                  std::string::npos)
            << said;
    }
    EXPECT_NE(said.find(damage.Level == Kind::ClassicBoard ? "classic" : "story"), std::string::npos) << said;
}

// Numbers of the player's out of their ranges are put back in range when the file is read, with a line, and
// everything else of the player's stays: both saved levels resume.
TEST_F(DamagedProfiles, NumbersOutOfRangeArePutBackInRangeBeforePlay) {
    PlayAndLeave(Kind::StoryBoard);
    ASSERT_FALSE(HasFatalFailure());
    RestartOver(Base);
    ASSERT_NE(CurrentProfile, nullptr);
    CurrentProfile->Lives = -7;
    CurrentProfile->StoryScore = -5;
    CurrentProfile->ClassicScore = 2147483600;
    CurrentProfile->Tools[0] = -3;
    ASSERT_EQ(SaveProfilesSnapshot(), 0);
    ASSERT_EQ(WriteProfilesFile(), 0);
    std::string file = Slurp(ProfilesFile());
    testing::internal::CaptureStderr();
    RestartOver(file);
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(CurrentProfile, nullptr);
    EXPECT_EQ(CurrentProfile->Lives, 0);
    EXPECT_EQ(CurrentProfile->StoryScore, 0);
    EXPECT_EQ(CurrentProfile->ClassicScore, MaxScore);
    EXPECT_EQ(CurrentProfile->Tools[0], 0);
    EXPECT_NE(said.find("player 1 (\"Ann\") numbers out of range"), std::string::npos) << said;
    EXPECT_NE(said.find("lives -7 (now 0)"), std::string::npos) << said;
    EXPECT_NE(said.find("classic score 2147483600 (now 999999999)"), std::string::npos) << said;
    EXPECT_EQ(CurrentProfile->StorySaved, 1);
    EXPECT_EQ(CurrentProfile->ClassicSaved, 1);
    EXPECT_EQ(CurrentProfile->ClassicLevel, Kept.ClassicLevel);
    EXPECT_EQ(CurrentProfile->StoryLevel, Kept.StoryLevel);
    ASSERT_TRUE(Enter(Kind::ClassicBoard));
    EXPECT_EQ(BoardStonesText(CurrentLevel), ClassicStones);
}

// ---- Saves that cannot be written -------------------------------------------------------------------------

// The vertices of the menu's welcome line, which carries the notice about the players' file under it.
uint32_t WelcomeLineVertices() {
    Image* line = GetImage(ContentId::WelcomeLine);
    return line ? line->VertexCount : 0;
}

// A folder the test mounts a small file system of its own over (as root; the case is skipped where no mount
// can be made), holding the files the folder held.
bool MountSmallFolder(const fs::path& folder, const char* options) {
    fs::path keep = folder.string() + ".kept";
    fs::remove_all(keep);
    fs::copy(folder, keep, fs::copy_options::recursive);
    std::string mount = "mount -t tmpfs -o size=64k,mode=0755 tmpfs '" + folder.string() + "' 2>/dev/null";
    if (geteuid() != 0 || system(mount.c_str()) != 0) return false;
    fs::copy(keep, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (options)
        return system(("mount -o remount," + std::string(options) + " '" + folder.string() + "'").c_str()) ==
               0;
    return true;
}
void UnmountSmallFolder(const fs::path& folder) {
    if (system(("umount '" + folder.string() + "' 2>/dev/null").c_str()) != 0) return;
    fs::remove_all(folder.string() + ".kept");
}

struct WriteFailure {
    const char* Name;
    const char* Reason; // the system's, as stderr gives it
    // Makes the players' folder refuse the write, true when it could; Undo puts it back.
    bool (*Make)(const fs::path& folder);
    void (*Undo)(const fs::path& folder);
};

TEST_F(DamagedProfiles, ASaveThatCannotBeWrittenSaysSoOnceAndAgainWhenItWorks) {
    WaitForMenu();
    CreateFirstProfile(u"Ann");
    ASSERT_NE(CurrentProfile, nullptr);
    Click(ContentId::GameTypeBackButton);
    Settle();
    StepFor(1.0);
    ASSERT_EQ(WriteProfilesFile(), 0);
    const fs::path folder = Home / "QORVEX";
    const std::string path = ProfilesFile().string();
    const uint32_t plain = WelcomeLineVertices();
    ASSERT_GT(plain, 0u);
    const WriteFailure cases[] = {
        {"profiles.bin replaced by a folder", "Is a directory",
         [](const fs::path& f) {
             fs::rename(f / "profiles.bin", f / "profiles.bin.kept");
             return fs::create_directory(f / "profiles.bin");
         },
         [](const fs::path& f) {
             fs::remove(f / "profiles.bin");
             fs::rename(f / "profiles.bin.kept", f / "profiles.bin");
         }},
        {"a full disk", "No space left on device",
         [](const fs::path& f) {
             if (!MountSmallFolder(f, nullptr)) return false;
             // What room is left is taken, so no new file can grow.
             std::ofstream fill(f / "fill", std::ios::binary);
             std::string block(1024, 'x');
             while (fill.write(block.data(), std::streamsize(block.size())) && fill.good()) fill.flush();
             return true;
         },
         [](const fs::path& f) { UnmountSmallFolder(f); }},
        {"a read-only folder", "Read-only file system",
         [](const fs::path& f) { return MountSmallFolder(f, "ro"); },
         [](const fs::path& f) { UnmountSmallFolder(f); }},
    };
    for (const WriteFailure& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string before = Slurp(ProfilesFile());
        if (!c.Make(folder)) {
            c.Undo(folder);
            std::cout << "[ SKIPPED  ] " << c.Name << ": no file system of its own can be mounted here\n";
            continue;
        }
        testing::internal::CaptureStderr();
        // A change the player makes, and the save point after it.
        CurrentProfile->StoryScore += 10;
        ASSERT_EQ(SaveProfilesSnapshot(), 0);
        EXPECT_EQ(WriteProfilesFile(), -1);
        EXPECT_EQ(WriteProfilesFile(), -1);
        StepFor(1.0);
        std::string said = testing::internal::GetCapturedStderr();
        // One line with the file and the system's reason, however often the write is tried again.
        std::string line = "quendril: the players' file " + path + " cannot be written (" + c.Reason + ")";
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_EQ(said.find(line), said.rfind(line)) << said;
        // The notice under the welcome line, while the file cannot be written.
        EXPECT_GT(WelcomeLineVertices(), plain);
        // The files as they were.
        EXPECT_EQ(Slurp(fs::is_directory(ProfilesFile()) ? folder / "profiles.bin.kept" : ProfilesFile()),
                  before);
        // The game's writer on the audio thread retries the pending save a second after a failure: it is held
        // off while the folder is put back, so that the file read next is the one the failure left and not a
        // retry that landed in between. A tick here waits out a retry already under way.
        int (*writer)() = WriteProfilesHook.exchange(nullptr);
        WriteProfilesFileTick();
        // No temporary file is left behind. Only now: a retry under way has its own for a moment.
        EXPECT_FALSE(fs::exists(path + ".tmp"));
        c.Undo(folder);
        EXPECT_EQ(Slurp(ProfilesFile()), before);
        WriteProfilesHook = writer;
        testing::internal::CaptureStderr();
        EXPECT_EQ(WriteProfilesFile(), 0);
        StepFor(1.0);
        said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("quendril: the players' file " + path + " is written again"), std::string::npos)
            << said;
        EXPECT_NE(Slurp(ProfilesFile()), before);
        // The notice that saving works again, for a while.
        EXPECT_GT(WelcomeLineVertices(), plain);
        StepFor(10.0);
        EXPECT_EQ(WelcomeLineVertices(), plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSave, testing::ValuesIn(Damages),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.Name; });

} // namespace
} // namespace menu_flow
