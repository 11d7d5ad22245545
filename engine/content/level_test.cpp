// Levels: the record image as it is laid out, deep copies, the saved level state and its refusals, and the
// release of a level's run-time objects; and the seeds of the content fuzzers.
#include "engine/content/level.h"

#include "engine/content/label.h"
#include "engine/content/lipsync.h"
#include "engine/content/speech.h"
#include "engine/core/image_bytes_test.h"
#include "engine/core/memory.h"
#include "engine/core/record_file_fixture.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A story board of 3 x 2 cells, two objects and three slots, the middle one without items.
struct LevelFixture {
    // The level points into the arrays beside it, so a fixture must stay where it was built: a
    // copy would still refer to the arrays of the first one.
    Block blocks[6];
    Object objects[2];
    Item items0[2];
    Item items2[1];
    Slot slots[3];
    Level level;
    // The name is borrowed, not copied, so it has to outlive the fixture; the callers pass string
    // literals or names held in a table.
    LevelFixture(const char* name = "LEVEL_01") {
        InitLevelTemplate(&level);
        level.Name = const_cast<char*>(name);
        // A story board is created only if Width times Height equals the block count, here 3 * 2 =
        // 6.
        level.Flags = LevelStoryBoard;
        level.Music = 0x1234;
        level.ClickMask = 7;
        level.Width = 3;
        level.Height = 2;
        level.Time = 90.5f;
        level.Stones = 0x7F;
        level.ClassicGoal = -5;
        // The two arrays share no value, so swapping them in the image would show. The last
        // entries are 8 and 70.
        for (int i = 0; i < 8; ++i) {
            level.ColorsGoal[i] = i + 1;
            level.BonusCount[i] = 10 * i;
        }
        level.BonusInterval = 2.5f;
        level.AttribInterval = 4.0f;
        // Stone runs from -1 to 4, which takes a negative value through the unsigned words of the
        // image.
        for (int i = 0; i < 6; ++i) blocks[i] = Block{uint32_t(1 + i), i, 2 * i, i - 1, 3, NoId, NoId, NoId};
        objects[0] = Object{1, 10.5f, 20.25f, 0, 1, 5, 0xAA, 0xBB, NoId};
        objects[1] = Object{3, -1.0f, 2.0f, 2, 0, 6, 0xCC, 0, NoId};
        for (int i = 0; i < 2; ++i) {
            // The values differ by item: item 1 has ImageID 0x101, StringID 0x201 and Sort 41, so
            // reading the wrong item or the wrong word gives another number.
            items0[i] = Item{i, 0x100u + i, 0, 0x200u + i, {}, uint32_t(40 + i)};
            items0[i].Format = TextFormatting{.Size = 12.0f,
                                              .Color = 0xFF00FF00u,
                                              .X = 1,
                                              .Y = 2,
                                              .Width = 300,
                                              .Height = 40,
                                              .Flags = TextWrap | TextLeft,
                                              .Tracking = 0.5f,
                                              .Leading = 1.5f};
        }
        items2[0] = Item{1, NoId, 9, NoId, {}, 77};
        // The empty slot stands between two filled ones to show that it takes no item space and
        // does not shift the items of the slot after it.
        slots[0] = Slot{1, 0xE1, NoId, 2, items0};
        slots[1] = Slot{0, NoId, NoId, 0, nullptr};
        slots[2] = Slot{0, 0xE2, NoId, 1, items2};
        level.BlockCount = 6;
        level.Blocks = blocks;
        level.ObjectCount = 2;
        level.Objects = objects;
        level.SlotCount = 3;
        level.Slots = slots;
    }
};

// Gives an empty vector for a level that is refused. That cannot be mistaken for an image, which
// has at least the 148 bytes of the record.
std::vector<uint8_t> ImageOf(const Level* level) {
    ImageWriter w;
    if (WriteLevelImage(level, &w) != 0) return {};
    return std::vector<uint8_t>(w.Bytes, w.Bytes + w.Length);
}

// The bytes are copied out and the block is freed here, so the callers have nothing to release and
// the block count in TearDown still matches.
std::vector<uint8_t> StateOf(ResourceId id, uint16_t flags) {
    void* block = nullptr;
    int64_t length = WriteLevelState(&block, id, flags);
    std::vector<uint8_t> bytes;
    if (length > 0) bytes.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + length);
    MemFree(&block);
    return bytes;
}

// Reads one record from the start of the file. A level it creates stays in the registry until the
// test destroys it.
ResourceId ReadState(const std::vector<uint8_t>& file) {
    MemoryFile memory(file);
    RecordFile records{memory.File, 0};
    return ReadLevelState(&records);
}

// A saved level of an image as it stands, with a good header and CRC around it.
std::vector<uint8_t> Wrapped(const std::vector<uint8_t>& image) {
    // Because the record around the image is valid, a refusal must come from ReadLevelImage or
    // CreateLevel and not from ReadRecord.
    void* block = nullptr;
    int64_t length = WriteRecord(&block, image.data(), uint32_t(image.size()), LevelRecordType, 7);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + length);
    MemFree(&block);
    return bytes;
}

// Each test starts with empty registries and must give back every block it took, including the
// blocks of the registries themselves.
class LevelTest : public ::testing::Test {
  protected:
    uint32_t blocksBefore = 0;
    void SetUp() override {
        // Counted before the registries are enabled, so that whatever they allocate is part of the
        // comparison at the end.
        blocksBefore = LiveBlockCount;
        EnableLevels();
        EnableSprites();
        EnableEmiters();
        ImageRegistry.Ready = 1; // the registry alone: no device is needed to create and destroy images
    }
    void TearDown() override {
        // Levels go first, since destroying a level also destroys the sprites its ids name. The
        // other calls then clear what no level held.
        EXPECT_EQ(DestroyAllLevels(), 0);
        EXPECT_EQ(DestroyAllSprites(), 0);
        EXPECT_EQ(DestroyAllImages(), 0);
        EXPECT_EQ(DestroyAllEmiters(), 0);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
    }
};

// Sizes and offsets are spelled out as numbers here. A layout changed in the writer and the reader
// alike would still pass a round trip, but it would fail this test and no longer fit levels saved
// before.
TEST_F(LevelTest, TheImageHoldsTheRecordThenNameBlocksObjectsSlotsAndEachSlotsItems) {
    LevelFixture f;
    std::vector<uint8_t> image = ImageOf(&f.level);
    // 148 + "LEVEL_01\0" padded to 12 + 6 blocks + 2 objects + 3 slots + 3 items.
    uint32_t name = 148, blocks = name + 12, objects = blocks + 6 * 32, slots = objects + 2 * 36;
    uint32_t items = slots + 3 * 20;
    // The parts start at 148, 160, 352, 424 and 484, and the image ends at 652.
    ASSERT_EQ(image.size(), items + 3 * 56);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 0), name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[name])), "LEVEL_01");
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 16), 0x1234u);
    EXPECT_EQ(ImageValueAt<float>(image, 40), 90.5f);
    EXPECT_EQ(ImageValueAt<int32_t>(image, 48), -5);
    // The last entry of each array, at bytes 80 and 112, shows both the step of 4 and that the
    // arrays do not overlap.
    EXPECT_EQ(ImageValueAt<int32_t>(image, 52 + 4 * 7), 8);
    EXPECT_EQ(ImageValueAt<int32_t>(image, 84 + 4 * 7), 70);
    EXPECT_EQ(ImageValueAt<float>(image, 120), 4.0f);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 124), 6u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 128), blocks);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 136), objects);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 144), slots);
    EXPECT_EQ(ImageValueAt<int32_t>(image, blocks + 5 * 32 + 12), 4); // the last block's Stone
    // ImageID of the second object, at 352 + 36 + 24 = 412.
    EXPECT_EQ(ImageValueAt<uint32_t>(image, objects + 36 + 24), 0xCCu);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, slots + 16), items);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, slots + 20 + 16), 0u);             // the slot without items
    // The word at 480 holds 596: the items of slot 0 take 2 * 56 = 112 bytes from 484, and the
    // empty slot adds none.
    EXPECT_EQ(ImageValueAt<uint32_t>(image, slots + 40 + 16), items + 2 * 56); // follows slot 0's directly
    // Item 1 of slot 0 starts at 484 + 56 = 540. Its ImageID, Color and Sort are read from there
    // at +4, +20 and +52.
    EXPECT_EQ(ImageValueAt<uint32_t>(image, items + 56 + 4), 0x101u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, items + 56 + 16 + 4), 0xFF00FF00u); // the Format's Color
    EXPECT_EQ(ImageValueAt<uint32_t>(image, items + 56 + 52), 41u);             // Sort, the last word

    // A level without objects and slots ends after its blocks, with 0 in their words.
    f.level.ObjectCount = f.level.SlotCount = 0;
    // The null pointers also show that an array may be missing when its count is 0.
    f.level.Objects = nullptr;
    f.level.Slots = nullptr;
    image = ImageOf(&f.level);
    EXPECT_EQ(image.size(), objects);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 136), 0u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 144), 0u);
}

TEST_F(LevelTest, CreateCopiesEveryArrayAndRefusesABoardOfTheWrongSize) {
    ResourceId id;
    {
        // The fixture ends with this scope, before the level is looked at, so a level that still
        // pointed into it could not pass by luck of unchanged arrays.
        LevelFixture f;
        id = CreateLevel(&f.level);
        ASSERT_EQ(id, HashLevelName("LEVEL_01"));
        f.items0[1].Sort = 999; // the template stays the caller's
    }
    char name[16];
    // The name is put together in another buffer to show that the id depends on the characters and
    // not on the address of the string.
    snprintf(name, sizeof name, "LEVEL_%02d", 1);
    EXPECT_EQ(HashLevelName(name), id);
    Level* level = GetLevel(id);
    ASSERT_NE(level, nullptr);
    LevelFixture expected;
    // CreateLevel stores the id in its copy, while the fixture keeps the one from the template.
    // Without this line the images would differ in the word at 4.
    expected.level.Id = id;
    EXPECT_EQ(ImageOf(level), ImageOf(&expected.level));
    EXPECT_EQ(GetLevelSlotItem(id, 0, 1)->Sort, 41u);
    EXPECT_EQ(GetLevelSlotItem(id, 2, 0)->FontID, 9u);
    // Slot 1 has no items and slot 0 has two, so these indexes are the first ones out of range.
    // The largest index and an unknown level must give null as well.
    EXPECT_EQ(GetLevelSlotItem(id, 1, 0), nullptr);
    EXPECT_EQ(GetLevelSlotItem(id, 0, 2), nullptr);
    EXPECT_EQ(GetLevelSlot(id, 3), nullptr);
    EXPECT_EQ(GetLevelSlot(id, uint32_t(-1)), nullptr);
    EXPECT_EQ(GetLevelSlot(0x1234, 0), nullptr);
    EXPECT_EQ(HashLevelName(""), NoId);
    EXPECT_EQ(HashLevelName(nullptr), NoId);

    // Every case has the six blocks of the fixture. The product of -3 and -2 is also 6, so the
    // signs must be checked apart from the product. A hidden-object level has no board, which is
    // why 0 x 0 is accepted beside six blocks.
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t width, height;
        bool created;
    } cases[] = {
        {"story 2x3", LevelStoryBoard, 2, 3, true},      {"story 3x3", LevelStoryBoard, 3, 3, false},
        {"classic 1x6", LevelClassicBoard, 1, 6, true},  {"classic -3x-2", LevelClassicBoard, -3, -2, false},
        {"classic 0x6", LevelClassicBoard, 0, 6, false}, {"hidden 0x0", LevelHiddenObject, 0, 0, true},
    };
    for (const Case& c : cases) {
        // Each case has its own name; a repeated one would be refused as a duplicate whatever its
        // size.
        LevelFixture f(c.name);
        f.level.Flags = c.flags;
        f.level.Width = c.width;
        f.level.Height = c.height;
        EXPECT_EQ(CreateLevel(&f.level) != NoId, c.created) << c.name;
    }
    // Slot 2 still counts one item, so its null pointer makes the whole level invalid.
    LevelFixture missing("missing items");
    missing.slots[2].Items = nullptr;
    EXPECT_EQ(CreateLevel(&missing.level), NoId);
    // The level named LEVEL_01 from the start of the test is still registered, and the same name
    // gives the same id.
    LevelFixture duplicate;
    EXPECT_EQ(CreateLevel(&duplicate.level), NoId);
}

TEST_F(LevelTest, ASavedLevelReadsBackEqualWithItsRunTimeIdsCleared) {
    LevelFixture f("player_STORY");
    ResourceId id = CreateLevel(&f.level);
    ASSERT_NE(id, NoId);
    Level* live = GetLevel(id);
    live->Blocks[2].Stone = 6; // a live copy changes in play
    live->BonusCount[3] = 1;
    // Taken before the run-time ids are set. As the writer stores those ids, equality with this
    // image after reading proves that the reader cleared them.
    std::vector<uint8_t> expected = ImageOf(live);
    // Run-time ids of this run are saved as they stand and cleared on the way back.
    live->Blocks[4].SpriteId = 0x51;
    live->Blocks[4].GlowImageId = 0x52;
    live->Blocks[5].GlowEmiterId = 0x53;
    live->Objects[1].SpriteId = 0x54;
    live->Slots[2].SpriteId = 0x55;
    // Each pass destroys the level and creates it again from its own record, so the second pass
    // saves a level that was itself read back.
    for (uint16_t flags : {7, 0}) {
        SCOPED_TRACE(flags);
        std::vector<uint8_t> file = StateOf(id, flags);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(ImageValueAt<uint16_t>(file, 8), LevelRecordType);
        EXPECT_EQ(ImageValueAt<uint16_t>(file, 10), flags);
        // The level has to go first, or its own name would make ReadState refuse the record.
        // Destroying it succeeds although the ids set above name no existing objects.
        ASSERT_EQ(DestroyLevel(id), 0);
        ASSERT_EQ(ReadState(file), id);
        // The earlier pointer belonged to the destroyed level, so it must be fetched again.
        live = GetLevel(id);
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(ImageOf(live), expected);
        // The ids of the next run's objects go into the copy read back.
        live->Blocks[4].SpriteId = 0x51;
        live->Slots[2].SpriteId = 0x55;
    }
    // A level of the same name already present: the saved level is refused.
    EXPECT_EQ(ReadState(StateOf(id, 7)), NoId);
    EXPECT_EQ(WriteLevelState(nullptr, id, 7), -1);
    void* block = nullptr;
    // No level has the id 0x99; the call gives up before it touches the block pointer.
    EXPECT_EQ(WriteLevelState(&block, 0x99, 7), -1);
    EXPECT_EQ(block, nullptr);
}

TEST_F(LevelTest, DamagedSavedLevelsAreRefusedWithoutACrash) {
    LevelFixture f("player_CLASSIC");
    ResourceId id = CreateLevel(&f.level);
    // Both are taken while the level exists. It is then destroyed, so that the refusals below come
    // from the damage and not from a name already present.
    std::vector<uint8_t> good = StateOf(id, 7);
    std::vector<uint8_t> image = ImageOf(GetLevel(id));
    ASSERT_EQ(DestroyLevel(id), 0);
    // Leads to the words of slot 0: its item count at +12 and the offset of its items at +16.
    uint32_t slots = ImageValueAt<uint32_t>(image, 144);
    uint32_t end = uint32_t(image.size());
    // Cases made from good damage the record itself; those made with Wrapped damage the image in a
    // valid record. Some aim at arithmetic: 0x80000000 blocks of 32 bytes are 2^36, which is 0 in
    // 32 bits, and a board of -3 by -2 has the product 6. Four items in slot 0 reach 56 bytes past
    // the end, since only three follow its offset. The name without a NUL fills the last four
    // bytes of the image.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"bad CRC", WithImageWord(good, 12, ImageValueAt<uint32_t>(good, 12) + 1)},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"truncated stored bytes", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"stored size wrapped", WithImageWord(good, 0, 0xFFFFFFFDu)},
        {"payload size wrapped", WithImageWord(good, 4, 0xFFFFFFFFu)},
        {"profile record type", WithImageWord(good, 8, 0x0007'0102u)},
        {"image shorter than the record", Wrapped(std::vector<uint8_t>(image.begin(), image.begin() + 144))},
        {"Name offset 0", Wrapped(WithImageWord(image, 0, 0))},
        {"Name offset past the end", Wrapped(WithImageWord(image, 0, end))},
        {"Name offset unaligned", Wrapped(WithImageWord(image, 0, 149))},
        {"Name without its NUL",
         Wrapped(WithImageWord(WithImageWord(image, 0, end - 4), end - 4, 0x41414141u))},
        {"block count past the end", Wrapped(WithImageWord(image, 124, 1000))},
        {"block count near 2^32", Wrapped(WithImageWord(image, 124, 0x80000000u))},
        {"blocks offset past the end", Wrapped(WithImageWord(image, 128, end))},
        {"blocks offset 0 with cells", Wrapped(WithImageWord(image, 128, 0))},
        {"object count past the end", Wrapped(WithImageWord(image, 132, 0x08000000u))},
        {"slot count past the end", Wrapped(WithImageWord(image, 140, 0x10000000u))},
        {"slot items past the end", Wrapped(WithImageWord(image, slots + 12, 4))},
        {"slot items offset past the end", Wrapped(WithImageWord(image, slots + 16, end - 8))},
        {"board 4 wide for 6 cells", Wrapped(WithImageWord(image, 32, 4))},
        {"board -3 high", Wrapped(WithImageWord(WithImageWord(image, 36, uint32_t(-2)), 32, uint32_t(-3)))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadState(c.file), NoId) << c.what;
        // A refused record must leave nothing behind in the table, even if it failed late.
        EXPECT_EQ(LevelRegistry.Count, 0u) << c.what;
        // Starts the next case from an empty table that is enabled again, so one failure does not
        // spread to the cases after it.
        DestroyAllLevels();
        EnableLevels();
    }
    // Guards the cases above: if Wrapped built a bad record, all of its refusals would pass for
    // the wrong reason.
    EXPECT_EQ(ReadState(Wrapped(image)), id); // the image itself is good
}

TEST_F(LevelTest, ReleaseDestroysTheObjectsItsIdsNameAndCountsMissingOnesAsReleased) {
    LevelFixture f;
    ResourceId id = CreateLevel(&f.level);
    Level* level = GetLevel(id);
    Sprite sprite;
    InitSpriteTemplate(&sprite);
    // Reuses one template and changes only the name. The names must differ, because ids come from
    // names.
    auto spriteNamed = [&](const char* name) {
        sprite.Name = const_cast<char*>(name);
        return CreateSprite(&sprite);
    };
    Image image;
    InitImageTemplate(&image);
    image.Name = const_cast<char*>("glow");
    // The ids are set by hand, spread over blocks, an object and a slot, and cover sprites, an
    // image and an emiter, so each place that release must visit is used.
    level->Blocks[0].SpriteId = spriteNamed("BlockSprite_0_0");
    level->Blocks[0].GlowImageId = CreateImage(&image);
    Emiter emiter;
    InitEmiterTemplate(&emiter);
    emiter.Name = const_cast<char*>("glow emiter");
    level->Blocks[3].GlowEmiterId = CreateEmiter(&emiter);
    ASSERT_NE(level->Blocks[3].GlowEmiterId, NoId);
    // No sprite of this name exists. Release must still return 0 and clear the id.
    level->Blocks[1].SpriteId = HashName("gone already"); // removed with its parent, say
    level->Objects[1].SpriteId = spriteNamed("object");
    level->Slots[2].SpriteId = spriteNamed("slot");
    // Makes sure the objects exist, so that the counts of 0 below are the work of the release.
    ASSERT_EQ(SpriteRegistry.Count, 3u);
    ASSERT_EQ(ImageRegistry.Count, 1u);

    // Destroys only the objects. The level stays alive, and its ids become NoId, so a second
    // release has nothing left to look up.
    ASSERT_EQ(ReleaseLevelObjects(level), 0);
    EXPECT_EQ(SpriteRegistry.Count, 0u);
    EXPECT_EQ(ImageRegistry.Count, 0u);
    EXPECT_EQ(EmiterRegistry.Count, 0u);
    EXPECT_EQ(level->Blocks[3].GlowEmiterId, NoId);
    EXPECT_EQ(level->Blocks[0].SpriteId, NoId);
    EXPECT_EQ(level->Blocks[0].GlowImageId, NoId);
    EXPECT_EQ(level->Blocks[1].SpriteId, NoId);
    EXPECT_EQ(level->Objects[1].SpriteId, NoId);
    EXPECT_EQ(level->Slots[2].SpriteId, NoId);

    // This time no release is called first: DestroyLevel has to remove the sprite by itself.
    level->Blocks[5].SpriteId = spriteNamed("BlockSprite_2_1");
    EXPECT_EQ(DestroyLevel(id), 0);
    EXPECT_EQ(SpriteRegistry.Count, 0u);
    // The id is gone after the first call, and that is reported as -1.
    EXPECT_EQ(DestroyLevel(id), -1);
}

// Seeds for the saved-level fuzzer, beside its program: good records under each flag, and two in a row.
TEST_F(LevelTest, WritesTheFuzzSeeds) {
    std::filesystem::create_directories("level_state_fuzz_seeds");
    // The two names must differ, or the second record in a seed file would be refused while the
    // first level is present.
    LevelFixture story("u_STORY");
    LevelFixture hidden("u_CLASSIC");
    // Set before CreateLevel, so the seeds hold one level whose board size is checked and one
    // without a board.
    hidden.level.Flags = LevelHiddenObject;
    ResourceId ids[2] = {CreateLevel(&story.level), CreateLevel(&hidden.level)};
    // No flag, each of the three bits alone, and all of them together.
    for (uint16_t flags : {0, 1, 2, 4, 7}) {
        std::vector<uint8_t> bytes = StateOf(ids[0], flags);
        std::vector<uint8_t> second = StateOf(ids[1], flags);
        // The records follow each other without a gap, because ReadLevelState goes on from the
        // position where the last record ended.
        bytes.insert(bytes.end(), second.begin(), second.end());
        std::string path = "level_state_fuzz_seeds/flags" + std::to_string(flags);
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

} // namespace

// Seeds for the record-image fuzzer, beside its program: one image of each kind after its kind byte.
TEST(ContentRecords, WritesTheFuzzSeeds) {
    // The image writers work on plain templates, so this test needs no registry and no fixture
    // class.
    std::filesystem::create_directories("content_records_fuzz_seeds");
    // A failed assertion in here returns from the lambda only; the test goes on with the next
    // seed.
    auto put = [](const char* name, uint8_t kind, const ImageWriter& image) {
        // The braces make a vector of one byte with the value of kind. Parentheses would make kind
        // zero bytes instead.
        std::vector<uint8_t> bytes{kind};
        bytes.insert(bytes.end(), image.Bytes, image.Bytes + image.Length);
        FILE* file = fopen((std::string("content_records_fuzz_seeds/") + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    };
    // The template only points at this array, as it does for frames and texts below, so each array
    // must live until its image is written.
    Voice voices[2] = {{1, 2, 3}, {0, 5, 0}};
    Speech speech;
    InitSpeechTemplate(&speech);
    speech.Name = const_cast<char*>("speech");
    speech.VoiceCount = 2;
    speech.Voices = voices;
    ImageWriter speechImage;
    ASSERT_EQ(WriteSpeechImage(&speech, &speechImage), 0);
    put("speech", 0, speechImage);
    Frame frames[2] = {{0, 0.5f, 7}, {0.5f, 1, 8}};
    Lipsync lipsync;
    InitLipsyncTemplate(&lipsync);
    lipsync.Name = const_cast<char*>("lipsync");
    lipsync.FrameCount = 2;
    lipsync.Frames = frames;
    ImageWriter lipsyncImage;
    ASSERT_EQ(WriteLipsyncImage(&lipsync, &lipsyncImage), 0);
    put("lipsync", 1, lipsyncImage);
    Text texts[2] = {{1, 2, 3, {12, 0xFF000000, 0, 0, 100, 20, 0x15, 0, 0}}, {4, 5, 3, {}}};
    Label label;
    InitLabelTemplate(&label);
    label.Name = const_cast<char*>("label");
    label.TextCount = 2;
    label.Texts = texts;
    ImageWriter labelImage;
    ASSERT_EQ(WriteLabelImage(&label, &labelImage), 0);
    put("label", 2, labelImage);
    // Written straight from the fixture without CreateLevel, so its Id is still the one from
    // InitLevelTemplate.
    LevelFixture level;
    ImageWriter levelImage;
    ASSERT_EQ(WriteLevelImage(&level.level, &levelImage), 0);
    put("level", 3, levelImage);
}
