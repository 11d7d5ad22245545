// <Level> with its <Block>, <Object>, <Slot> and <Item> children: defaults, refusals, and a level built into
// a package that loads back equal.
#include "compiler/compile_test_fixture.h"
#include "engine/content/level.h"
#include "engine/package/package.h"
#include "engine/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compiles levels from text and checks them in the registry, then sends the same levels through a
// package file. BoardLevel is the shared input and holds one board and one hidden-object scene,
// which between them use every child element. ImageOf turns a level into bytes, so that the last
// test can compare whole levels, children included, before saving and after loading. The refusal
// test also checks that a rejected level leaves the registry empty.
class LevelElementTest : public CompileTest {};

// The first level is 2 x 2 and therefore has exactly four blocks; changing Width, Height or a
// <Block> alone makes the whole text fail to compile. Empty elements are there on purpose, to show
// the defaults. The text has its own <OPUX> root, as the Compile used here adds none.
const char* const BoardLevel = R"(<OPUX>
<Level>Name="LEVEL_07" Flags=1 Width=2 Height=2 Time=90.5F Stones=0x3F Music="music" Ambient=12
  Background="scene" Mask=2 ClickMask="mask" ClassicGoal=5000 ColorsGoal0=3 ColorsGoal7=9 BonusCount2=4
  BonusInterval=12.5F AttribInterval=30F
  <Block>Flags=1 Stone=2</Block><Block>Flags=3 Frame=1 Layer=2 Stone=-1 Attribute=5</Block>
  <Block></Block><Block>Stone=6</Block>
</Level>
<Level>Name="HIDDEN_01" Flags=2
  <Object>Flags=1 x=100.5F y=-20F Sort=3 SlotIDX=1 ItemIDX=2 ImageID="cup" AnimImageID="cup anim"</Object>
  <Object>Flags=3</Object>
  <Slot>Type=1 ParentID="hud"
    <Item>Active=1 Sort=7 ImageID="cup" StringID="cup text" FontID="font"
      <TextFormatting>Color=0xFF102030 Size=20F Width=200F</TextFormatting></Item>
    <Item></Item>
  </Slot>
  <Slot></Slot>
  <Slot>ParentID=-1<Item>Sort=1</Item></Slot>
</Level>
</OPUX>)";

// Gives an empty vector for a null level or a failed write. The bytes are copied out, so the
// result does not depend on the writer or on the level staying alive.
std::vector<uint8_t> ImageOf(const Level* level) {
    ImageWriter w;
    if (!level || WriteLevelImage(level, &w) != 0) return {};
    return std::vector<uint8_t>(w.Bytes, w.Bytes + w.Length);
}

TEST_F(LevelElementTest, FillsTheLevelAndItsChildrenWithTheirDefaults) {
    ASSERT_EQ(Compile(BoardLevel), 0) << diagnostic;
    const Level* board = GetLevel(HashLevelName("LEVEL_07"));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->Flags, LevelStoryBoard);
    EXPECT_EQ(board->Time, 90.5f);
    EXPECT_EQ(board->Stones, 0x3Fu);
    EXPECT_EQ(board->Music, HashName("music"));
    // Ambient is given as the number 12 and kept as it is, while Music is given as text and stored
    // as its hash.
    EXPECT_EQ(board->Ambient, 12u);
    EXPECT_EQ(board->Mask, 2u);
    EXPECT_EQ(board->ClickMask, HashName("mask"));
    EXPECT_EQ(board->ColorsGoal[0], 3);
    EXPECT_EQ(board->ColorsGoal[7], 9);
    EXPECT_EQ(board->BonusCount[2], 4);
    EXPECT_EQ(board->AttribInterval, 30.0f);
    ASSERT_EQ(board->BlockCount, 4u);
    // Stone is signed: -1 has to come back as -1.
    EXPECT_EQ(board->Blocks[1].Stone, -1);
    EXPECT_EQ(board->Blocks[1].Attribute, 5);
    EXPECT_EQ(board->Blocks[3].Stone, 6);
    // All four blocks are checked, including the empty third one, because the text has no way to
    // set these ids.
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(board->Blocks[i].SpriteId, NoId);
        EXPECT_EQ(board->Blocks[i].GlowImageId, NoId);
        EXPECT_EQ(board->Blocks[i].GlowEmiterId, NoId);
    }
    EXPECT_EQ(board->ObjectCount, 0u);
    // With no <Object> in the text, the list is a null pointer and not an empty allocation.
    EXPECT_EQ(board->Objects, nullptr);
    EXPECT_EQ(board->SlotCount, 0u);

    ResourceId hiddenId = HashLevelName("HIDDEN_01");
    const Level* hidden = GetLevel(hiddenId);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->Background, NoId);
    EXPECT_EQ(hidden->Music, NoId);
    EXPECT_EQ(hidden->BlockCount, 0u);
    ASSERT_EQ(hidden->ObjectCount, 2u);
    EXPECT_EQ(hidden->Objects[0].x, 100.5f);
    EXPECT_EQ(hidden->Objects[0].Sort, 3u);
    EXPECT_EQ(hidden->Objects[0].ItemIDX, 2);
    EXPECT_EQ(hidden->Objects[0].AnimImageID, HashName("cup anim"));
    EXPECT_EQ(hidden->Objects[1].ImageID, 0u); // an Object's image defaults to 0
    EXPECT_EQ(hidden->Objects[1].SpriteId, NoId);
    ASSERT_EQ(hidden->SlotCount, 3u);
    EXPECT_EQ(hidden->Slots[0].ParentID, HashName("hud"));
    // The empty <Slot> gets NoId from its defaults, while the third slot reaches the same value
    // through ParentID=-1 in the text.
    EXPECT_EQ(hidden->Slots[1].ParentID, NoId);
    EXPECT_EQ(hidden->Slots[1].ItemCount, 0u);
    EXPECT_EQ(hidden->Slots[2].ParentID, NoId);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(hidden->Slots[i].SpriteId, NoId);
    // The arguments after the level id are the slot's index and then the item's index within that
    // slot.
    const Item* cup = GetLevelSlotItem(hiddenId, 0, 0);
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->Sort, 7u);
    EXPECT_EQ(cup->StringID, HashName("cup text"));
    EXPECT_EQ(cup->Format.Color, 0xFF102030u);
    EXPECT_EQ(cup->Format.Width, 200.0f);
    const Item* empty = GetLevelSlotItem(hiddenId, 0, 1);
    EXPECT_EQ(empty->ImageID, NoId); // an Item's image defaults to -1
    EXPECT_EQ(empty->StringID, NoId);
    EXPECT_EQ(empty->FontID, 0u);
    EXPECT_EQ(GetLevelSlotItem(hiddenId, 2, 0)->Sort, 1u);

    // A level without children has no cells, objects or slots.
    ASSERT_EQ(Compile(R"(<OPUX><Level>Name="bare"</Level></OPUX>)"), 0) << diagnostic;
    const Level* bare = GetLevel(HashName("bare"));
    ASSERT_NE(bare, nullptr);
    // One sum checks all three counts, as each is expected to be 0.
    EXPECT_EQ(bare->BlockCount + bare->ObjectCount + bare->SlotCount, 0u);
}

TEST_F(LevelElementTest, Refusals) {
    // The rows cover a word past the last array element, integers given for reals and a real for
    // an integer, and children in the wrong place: an <Item> outside a slot, a <Slot> within a
    // slot and an <Item> at the top. Among the boards, -1 x -1 would equal its one block if signs
    // were ignored, and 65536 x 65536 needs more than 32 bits.
    const char* const bad[] = {
        R"(<Level>Name="a" ColorsGoal8=1</Level>)",
        R"(<Level>Name="a" Time=90</Level>)",
        R"(<Level>Name="a" <Slot>ParentID=""</Slot></Level>)",
        R"(<Level>Name="a" <Item></Item></Level>)",
        R"(<Level>Name="a" <Slot><Slot></Slot></Slot></Level>)",
        R"(<Level>Name="a" <Block>Stone=1.0F</Block></Level>)",
        R"(<Level>Name="a" <Object>x=1</Object></Level>)",
        // A board whose cells are not Width x Height would be read past its end in play.
        R"(<Level>Name="a" Flags=1 Width=2 Height=2 <Block></Block></Level>)",
        R"(<Level>Name="a" Flags=4 Width=-1 Height=-1 <Block></Block></Level>)",
        R"(<Level>Name="a" Flags=5 Width=65536 Height=65536</Level>)",
        R"(<Item></Item>)",
    };
    for (const char* text : bad) {
        EXPECT_EQ(Compile(std::string("<OPUX>") + text + "</OPUX>"), -1) << text;
        EXPECT_FALSE(diagnostic.empty()) << text;
        // Checked after every row, so a level that was registered in spite of its error is
        // reported with the text that caused it.
        EXPECT_EQ(LevelRegistry.Count, 0u) << text;
    }
    // A hidden-object scene has no board to check.
    EXPECT_EQ(Compile(R"(<OPUX><Level>Name="a" Flags=2 Width=5 <Block></Block></Level></OPUX>)"), 0);
}

TEST_F(LevelElementTest, ABuiltPackageLoadsBackEqualLevels) {
    ASSERT_EQ(EnablePackagesAndKinds(), 0);
    ASSERT_EQ(Compile(BoardLevel), 0) << diagnostic;
    // The bytes are taken now because the reset below destroys the compiled levels, and pointers
    // from GetLevel would no longer be usable.
    std::vector<uint8_t> board = ImageOf(GetLevel(HashLevelName("LEVEL_07")));
    std::vector<uint8_t> hidden = ImageOf(GetLevel(HashLevelName("HIDDEN_01")));
    ResourceId package = OpenPackage("level_element.opx", FileCreateAlways, 0);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(SaveResources(package, nullptr, 7), 0);
    ClosePackage(package);
    // The levels must be gone before loading, or the comparison could be made with the compiled
    // ones.
    ASSERT_EQ(ResetDefinitionRegistries(), 0);

    package = OpenPackage("level_element.opx", FileRead, 1);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(LoadGroups(package, nullptr), 0);
    // Equal bytes mean that everything WriteLevelImage writes survived the round trip, so no field
    // needs to be compared by name.
    EXPECT_EQ(ImageOf(GetLevel(HashLevelName("LEVEL_07"))), board);
    EXPECT_EQ(ImageOf(GetLevel(HashLevelName("HIDDEN_01"))), hidden);
    EXPECT_EQ(UnloadGroups(package, nullptr), 0);
    // Both loaded levels must leave the registry when their groups are unloaded.
    EXPECT_EQ(LevelRegistry.Count, 0u);
    CloseAllPackages();
}

} // namespace
