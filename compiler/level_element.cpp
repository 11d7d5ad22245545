// <Level> with its <Block>, <Object> and <Slot> lists, and the <Item> list of each <Slot>.
#include "compiler/rules.h"

#include "compiler/reader.h"

#include "engine/content/level.h"

#include <iterator>

namespace {

// Describes <Level> to the shared parser as nested constant tables: blocks, objects and slots hang
// directly under the level, and items hang under their slot. Each Init sets the ids that must not
// start as 0, then the attributes and children are stored at the given offsets. When the element
// is complete, CheckBoard compares the number of blocks with the board's size, and only then does
// CreateLevel receive the record. ParseLevel is the entry point for all of this.
const AttributeRule BlockAttributes[] = {
    {"Flags", AttributeInteger, offsetof(Block, Flags)},
    {"Frame", AttributeInteger, offsetof(Block, Frame)},
    {"Layer", AttributeInteger, offsetof(Block, Layer)},
    {"Stone", AttributeInteger, offsetof(Block, Stone)},
    {"Attribute", AttributeInteger, offsetof(Block, Attribute)},
};

const ElementRule BlockElement = {
    .Tag = "<Block>",
    .Close = {"</Block>"},
    .Size = sizeof(Block),
    .Attributes = BlockAttributes,
    .AttributeCount = uint32_t(std::size(BlockAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
    .Init =
        [](void* entry) {
            auto* block = static_cast<Block*>(entry);
            // None of these three has a row in BlockAttributes, so the text cannot set them and
            // each block leaves the parser with NoId in all three.
            block->SpriteId = block->GlowImageId = block->GlowEmiterId = NoId;
            return 0;
        },
};

// Sort is tested before SlotIDX and ItemIDX, though the record holds it after them.
const AttributeRule ObjectAttributes[] = {
    {"Flags", AttributeInteger, offsetof(Object, Flags)},
    {"x", AttributeReal, offsetof(Object, x)},
    {"y", AttributeReal, offsetof(Object, y)},
    {"Sort", AttributeInteger, offsetof(Object, Sort)},
    {"SlotIDX", AttributeInteger, offsetof(Object, SlotIDX)},
    {"ItemIDX", AttributeInteger, offsetof(Object, ItemIDX)},
    {"ImageID", AttributeId, offsetof(Object, ImageID)},
    {"AnimImageID", AttributeId, offsetof(Object, AnimImageID)},
};

const ElementRule ObjectElement = {
    .Tag = "<Object>",
    .Close = {"</Object>"},
    .Size = sizeof(Object),
    .Attributes = ObjectAttributes,
    .AttributeCount = uint32_t(std::size(ObjectAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
    .Init =
        [](void* entry) {
            // Only SpriteId is set. ImageID and AnimImageID are left alone, so an object without
            // an ImageID ends up with 0, unlike an item, which gets NoId.
            static_cast<Object*>(entry)->SpriteId = NoId;
            return 0;
        },
};

const AttributeRule ItemAttributes[] = {
    {"Active", AttributeInteger, offsetof(Item, Active)}, {"Sort", AttributeInteger, offsetof(Item, Sort)},
    {"ImageID", AttributeId, offsetof(Item, ImageID)},    {"FontID", AttributeId, offsetof(Item, FontID)},
    {"StringID", AttributeId, offsetof(Item, StringID)},
};

// Format is embedded in Item, so it needs one offset and no count. The shared rule clears the
// block at each occurrence, so a second <TextFormatting> in one item replaces the first entirely.
const ChildRule ItemChildren[] = {
    {"<TextFormatting>", ChildBlock, &TextFormattingElement, offsetof(Item, Format)},
};

// An <Item> is accepted only where a rule lists it as a child, which here is inside a <Slot>;
// directly under <Level> it is refused.
const ElementRule ItemElement = {
    .Tag = "<Item>",
    .Close = {"</Item>"},
    .Size = sizeof(Item),
    .Attributes = ItemAttributes,
    .AttributeCount = uint32_t(std::size(ItemAttributes)),
    .Children = ItemChildren,
    .ChildCount = uint32_t(std::size(ItemChildren)),
    .Init =
        [](void* entry) {
            auto* item = static_cast<Item*>(entry);
            // The ids differ in their defaults: an empty <Item> has NoId for image and string but
            // 0 for its font.
            item->ImageID = item->StringID = NoId; // FontID stays 0
            return 0;
        },
};

const AttributeRule SlotAttributes[] = {
    {"Type", AttributeInteger, offsetof(Slot, Type)},
    {"ParentID", AttributeId, offsetof(Slot, ParentID)},
};

// This is the second level of lists: each slot has its own array and count, so the items of one
// slot are numbered from 0 independently of the others.
const ChildRule SlotChildren[] = {
    {"<Item>", ChildList, &ItemElement, offsetof(Slot, Items), offsetof(Slot, ItemCount)},
};

const ElementRule SlotElement = {
    .Tag = "<Slot>",
    .Close = {"</Slot>"},
    .Size = sizeof(Slot),
    .Attributes = SlotAttributes,
    .AttributeCount = uint32_t(std::size(SlotAttributes)),
    .Children = SlotChildren,
    .ChildCount = uint32_t(std::size(SlotChildren)),
    .Init =
        [](void* entry) {
            auto* slot = static_cast<Slot*>(entry);
            // ParentID can be overridden by the text, either by name or by number, where -1 is the
            // same as NoId. SpriteId has no attribute and keeps NoId.
            slot->ParentID = slot->SpriteId = NoId;
            return 0;
        },
};

// An array element is reached only through its own row, so ColorsGoal0 to ColorsGoal7 fill indices
// 0 to 7 and ColorsGoal8 is refused as an unknown word. A longer array in Level would need more
// rows here. Time and the two intervals are reals, so Time=90 is refused and Time=90.5F accepted.
const AttributeRule LevelAttributes[] = {
    {"Name", AttributeString, offsetof(Level, Name)},
    {"Flags", AttributeInteger, offsetof(Level, Flags)},
    {"Width", AttributeInteger, offsetof(Level, Width)},
    {"Height", AttributeInteger, offsetof(Level, Height)},
    {"Time", AttributeReal, offsetof(Level, Time)},
    {"Stones", AttributeInteger, offsetof(Level, Stones)},
    {"Music", AttributeId, offsetof(Level, Music)},
    {"Ambient", AttributeId, offsetof(Level, Ambient)},
    {"Background", AttributeId, offsetof(Level, Background)},
    {"Mask", AttributeId, offsetof(Level, Mask)},
    {"ClickMask", AttributeId, offsetof(Level, ClickMask)},
    {"ClassicGoal", AttributeInteger, offsetof(Level, ClassicGoal)},
    {"ColorsGoal0", AttributeInteger, offsetof(Level, ColorsGoal[0])},
    {"ColorsGoal1", AttributeInteger, offsetof(Level, ColorsGoal[1])},
    {"ColorsGoal2", AttributeInteger, offsetof(Level, ColorsGoal[2])},
    {"ColorsGoal3", AttributeInteger, offsetof(Level, ColorsGoal[3])},
    {"ColorsGoal4", AttributeInteger, offsetof(Level, ColorsGoal[4])},
    {"ColorsGoal5", AttributeInteger, offsetof(Level, ColorsGoal[5])},
    {"ColorsGoal6", AttributeInteger, offsetof(Level, ColorsGoal[6])},
    {"ColorsGoal7", AttributeInteger, offsetof(Level, ColorsGoal[7])},
    {"BonusCount0", AttributeInteger, offsetof(Level, BonusCount[0])},
    {"BonusCount1", AttributeInteger, offsetof(Level, BonusCount[1])},
    {"BonusCount2", AttributeInteger, offsetof(Level, BonusCount[2])},
    {"BonusCount3", AttributeInteger, offsetof(Level, BonusCount[3])},
    {"BonusCount4", AttributeInteger, offsetof(Level, BonusCount[4])},
    {"BonusCount5", AttributeInteger, offsetof(Level, BonusCount[5])},
    {"BonusCount6", AttributeInteger, offsetof(Level, BonusCount[6])},
    {"BonusCount7", AttributeInteger, offsetof(Level, BonusCount[7])},
    {"BonusInterval", AttributeReal, offsetof(Level, BonusInterval)},
    {"AttribInterval", AttributeReal, offsetof(Level, AttribInterval)},
};

// Cells are kept in the order written; CreateLevel refuses a board whose cells are not Width x Height.
const ChildRule LevelChildren[] = {
    {"<Block>", ChildList, &BlockElement, offsetof(Level, Blocks), offsetof(Level, BlockCount)},
    {"<Object>", ChildList, &ObjectElement, offsetof(Level, Objects), offsetof(Level, ObjectCount)},
    {"<Slot>", ChildList, &SlotElement, offsetof(Level, Slots), offsetof(Level, SlotCount)},
};

// CreateLevel refuses such a board too; this says why.
int CheckBoard(void* record) {
    const auto* level = static_cast<const Level*>(record);
    // A level whose flags name no board, such as a hidden-object scene with Flags=2, may have any
    // size and any number of blocks.
    if (!LevelHasBoard(level->Flags)) return 0;
    // Widened before multiplying: 65536 x 65536 is 4294967296, which does not fit in 32 bits and
    // could come out as 0, matching a level without blocks.
    int64_t cells = int64_t(level->Width) * level->Height;
    // The signs are tested separately because two negatives give a positive product: -1 x -1 is 1
    // and would match a single <Block>. The message then reports 0 as the number of blocks needed.
    // For a valid board, 2 x 2 gives 4 and needs exactly four.
    if (level->Width < 0 || level->Height < 0 || cells != int64_t(level->BlockCount))
        return DefinitionFail("a board of Width %d and Height %d needs %lld <Block>s, not %u", level->Width,
                              level->Height, (long long)(level->Width < 0 || level->Height < 0 ? 0 : cells),
                              level->BlockCount);
    return 0;
}

// Close runs after the children are read, since CheckBoard depends on the final BlockCount, and
// before Create, so that its message is the one reported. Reset returns -1 without enabling the
// registry if destroying the levels fails.
const KindRule LevelKindRule = {
    .Limit = LevelKind::Limit,
    .Count = [] { return LevelRegistry.Count; },
    .Exists = [](ResourceId id) { return FindLevel(id) != nullptr; },
    .Close = CheckBoard,
    .Create = [](const void* record) { return CreateLevel(static_cast<const Level*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllLevels() == 0 ? EnableLevels() : -1; },
};

} // namespace

// Init applies the level template before any attribute is stored, so what the text leaves out
// keeps the template's value; Background and Music, for example, stay NoId.
extern const ElementRule LevelElement = {
    .Tag = "<Level>",
    .Close = {"</Level>"},
    .Size = sizeof(Level),
    .Attributes = LevelAttributes,
    .AttributeCount = uint32_t(std::size(LevelAttributes)),
    .Children = LevelChildren,
    .ChildCount = uint32_t(std::size(LevelChildren)),
    .Init = [](void* record) { return InitLevelTemplate(static_cast<Level*>(record)); },
    .Top = &LevelKindRule,
};

ResourceId ParseLevel() {
    return ParseTopLevelElement(&LevelElement);
}
