// The level image, field by field, in a package item and in a saved level behind its RecordHeader.
#include "engine/content/level.h"

#include "engine/content/text_format_image.h"
#include "engine/package/package.h"

namespace {

// A block takes 32 bytes, eight 32-bit words. Signed fields go through uint32_t, which keeps their
// bits: a Stone of -1 is stored as 0xFFFFFFFF and the cast in GetBlock turns it back into -1. The
// offsets here and in GetBlock must change together.
void PutBlock(ImageWriter* image, uint64_t at, const Block& block) {
    PutImageU32(image, at + 0, block.Flags);
    PutImageU32(image, at + 4, uint32_t(block.Frame));
    PutImageU32(image, at + 8, uint32_t(block.Layer));
    PutImageU32(image, at + 12, uint32_t(block.Stone));
    PutImageU32(image, at + 16, uint32_t(block.Attribute));
    // The last three words are written as they stand, so the images of two otherwise equal levels
    // differ if these ids differ, even though GetBlock does not read them.
    PutImageU32(image, at + 20, block.SpriteId);
    PutImageU32(image, at + 24, block.GlowImageId);
    PutImageU32(image, at + 28, block.GlowEmiterId);
}

Block GetBlock(ImageReader* image, uint64_t at) {
    Block block;
    block.Flags = ImageU32(image, at + 0);
    block.Frame = int32_t(ImageU32(image, at + 4));
    block.Layer = int32_t(ImageU32(image, at + 8));
    block.Stone = int32_t(ImageU32(image, at + 12));
    block.Attribute = int32_t(ImageU32(image, at + 16));
    // The ids name objects of the run that saved the level. Clearing them keeps a level that was
    // read back from claiming objects that are not its own.
    block.SpriteId = block.GlowImageId = block.GlowEmiterId = NoId;
    return block;
}

void PutObject(ImageWriter* image, uint64_t at, const Object& object) {
    PutImageU32(image, at + 0, object.Flags);
    PutImageF32(image, at + 4, object.x);
    PutImageF32(image, at + 8, object.y);
    PutImageU32(image, at + 12, uint32_t(object.SlotIDX));
    PutImageU32(image, at + 16, uint32_t(object.ItemIDX));
    PutImageU32(image, at + 20, object.Sort);
    PutImageU32(image, at + 24, object.ImageID);
    PutImageU32(image, at + 28, object.AnimImageID);
    PutImageU32(image, at + 32, object.SpriteId);
}

Object GetObject(ImageReader* image, uint64_t at) {
    Object object;
    object.Flags = ImageU32(image, at + 0);
    object.x = ImageF32(image, at + 4);
    object.y = ImageF32(image, at + 8);
    object.SlotIDX = int32_t(ImageU32(image, at + 12));
    object.ItemIDX = int32_t(ImageU32(image, at + 16));
    object.Sort = ImageU32(image, at + 20);
    object.ImageID = ImageU32(image, at + 24);
    object.AnimImageID = ImageU32(image, at + 28);
    // The word at +32 is skipped, for the same reason as the ids of a block.
    object.SpriteId = NoId;
    return object;
}

// An item takes 56 bytes: four words, the text formatting from +16 up to +52, then Sort. A longer
// formatting image would run into Sort, so both functions and ItemImageSize depend on its 36
// bytes.
void PutItem(ImageWriter* image, uint64_t at, const Item& item) {
    PutImageU32(image, at + 0, uint32_t(item.Active));
    PutImageU32(image, at + 4, item.ImageID);
    PutImageU32(image, at + 8, item.FontID);
    PutImageU32(image, at + 12, item.StringID);
    PutTextFormatting(image, at + 16, &item.Format);
    PutImageU32(image, at + 52, item.Sort);
}

Item GetItem(ImageReader* image, uint64_t at) {
    Item item;
    item.Active = int32_t(ImageU32(image, at + 0));
    item.ImageID = ImageU32(image, at + 4);
    item.FontID = ImageU32(image, at + 8);
    item.StringID = ImageU32(image, at + 12);
    item.Format = GetTextFormatting(image, at + 16);
    item.Sort = ImageU32(image, at + 52);
    return item;
}

// Turns a pointer into the image into its offset. Null becomes 0, which no array can have, because
// the record itself starts there; the callers take 0 with a nonzero count as a failure.
uint64_t OffsetOf(ImageReader* image, const uint8_t* block) {
    return block ? uint64_t(block - image->Bytes) : 0;
}

} // namespace

// Returns 0, or -1 for a level that cannot be written. What is appended lands in call order: name,
// blocks, objects, slots, items. Errors while appending gather in image->Failed, which is tested
// once at the end.
int WriteLevelImage(const Level* level, ImageWriter* image) {
    // ReadLevelImage refuses an image without a name, and the empty name hashes to NoId, so such a
    // level could not be read back.
    if (!level || !level->Name || !level->Name[0]) return -1;
    // A null array is fine as long as its count is 0.
    if ((level->BlockCount && !level->Blocks) || (level->ObjectCount && !level->Objects) ||
        (level->SlotCount && !level->Slots))
        return -1;
    if (InitImageWriter(image, LevelImageSize) != 0) return -1;
    // Words 0, 128, 136 and 144 are left out of these writes: they hold offsets, which the append
    // and reserve calls below fill in once the place is known.
    PutImageU32(image, 4, level->Id);
    PutImageU32(image, 8, level->Flags);
    PutImageU32(image, 12, level->Background);
    PutImageU32(image, 16, level->Music);
    PutImageU32(image, 20, level->Ambient);
    PutImageU32(image, 24, level->ClickMask);
    PutImageU32(image, 28, level->Mask);
    PutImageU32(image, 32, uint32_t(level->Width));
    PutImageU32(image, 36, uint32_t(level->Height));
    PutImageF32(image, 40, level->Time);
    PutImageU32(image, 44, level->Stones);
    PutImageU32(image, 48, uint32_t(level->ClassicGoal));
    // ColorsGoal fills bytes 52 to 83 and BonusCount 84 to 115, so entry 7 lies at 80 and at 112,
    // and BonusInterval follows at 116.
    for (int i = 0; i < 8; ++i) {
        PutImageU32(image, 52 + 4 * i, uint32_t(level->ColorsGoal[i]));
        PutImageU32(image, 84 + 4 * i, uint32_t(level->BonusCount[i]));
    }
    PutImageF32(image, 116, level->BonusInterval);
    PutImageF32(image, 120, level->AttribInterval);
    PutImageU32(image, 124, level->BlockCount);
    PutImageU32(image, 132, level->ObjectCount);
    PutImageU32(image, 140, level->SlotCount);
    AppendImageCStr(image, 0, level->Name);

    // The count is widened before the multiplication. In 32 bits, 0x08000000 blocks of 32 bytes
    // would come to 0.
    int64_t blocks = ReserveImageBlock(image, 128, uint64_t(level->BlockCount) * BlockImageSize);
    // A result of 0 or less gives no place to write to, so the loop is skipped and the final test
    // of Failed decides the outcome.
    for (uint32_t i = 0; i < level->BlockCount && blocks > 0; ++i)
        PutBlock(image, uint64_t(blocks) + uint64_t(i) * BlockImageSize, level->Blocks[i]);
    int64_t objects = ReserveImageBlock(image, 136, uint64_t(level->ObjectCount) * ObjectImageSize);
    for (uint32_t i = 0; i < level->ObjectCount && objects > 0; ++i)
        PutObject(image, uint64_t(objects) + uint64_t(i) * ObjectImageSize, level->Objects[i]);
    // All slots first, then each slot's items in slot order.
    int64_t slots = ReserveImageBlock(image, 144, uint64_t(level->SlotCount) * SlotImageSize);
    // This pass leaves the word at +16 of each slot alone; the next pass puts the offset of the
    // items there.
    for (uint32_t i = 0; i < level->SlotCount && slots > 0; ++i) {
        const Slot& slot = level->Slots[i];
        uint64_t at = uint64_t(slots) + uint64_t(i) * SlotImageSize;
        PutImageU32(image, at + 0, uint32_t(slot.Type));
        PutImageU32(image, at + 4, slot.ParentID);
        PutImageU32(image, at + 8, slot.SpriteId);
        PutImageU32(image, at + 12, slot.ItemCount);
    }
    // Items need a pass of their own because the reader finds slot i at i * SlotImageSize, so
    // nothing may be appended between two slots.
    for (uint32_t i = 0; i < level->SlotCount && slots > 0; ++i) {
        const Slot& slot = level->Slots[i];
        // By now the image is partly built, so a caller must go by the return value and not by the
        // bytes in the writer.
        if (slot.ItemCount && !slot.Items) return -1;
        uint64_t at = uint64_t(slots) + uint64_t(i) * SlotImageSize;
        int64_t items = ReserveImageBlock(image, at + 16, uint64_t(slot.ItemCount) * ItemImageSize);
        for (uint32_t k = 0; k < slot.ItemCount && items > 0; ++k)
            PutItem(image, uint64_t(items) + uint64_t(k) * ItemImageSize, slot.Items[k]);
    }
    return image->Failed ? -1 : 0;
}

// The level filled here borrows its data: Name points into the image, the arrays into parts. Both
// must outlive it, or be copied by CreateLevel first. After -1 the level may be only partly
// filled.
int ReadLevelImage(ImageReader* image, Level* level, LevelImageParts* parts) {
    InitLevelTemplate(level);
    *parts = LevelImageParts{};
    // With the whole fixed record known to be present, the reads at fixed offsets below stay
    // inside the image.
    if (!ImageHas(image, LevelImageSize)) return -1;
    level->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    level->Id = ImageU32(image, 4);
    level->Flags = ImageU32(image, 8);
    level->Background = ImageU32(image, 12);
    level->Music = ImageU32(image, 16);
    level->Ambient = ImageU32(image, 20);
    level->ClickMask = ImageU32(image, 24);
    level->Mask = ImageU32(image, 28);
    level->Width = int32_t(ImageU32(image, 32));
    level->Height = int32_t(ImageU32(image, 36));
    level->Time = ImageF32(image, 40);
    level->Stones = ImageU32(image, 44);
    level->ClassicGoal = int32_t(ImageU32(image, 48));
    for (int i = 0; i < 8; ++i) {
        level->ColorsGoal[i] = int32_t(ImageU32(image, 52 + 4 * i));
        level->BonusCount[i] = int32_t(ImageU32(image, 84 + 4 * i));
    }
    level->BonusInterval = ImageF32(image, 116);
    level->AttribInterval = ImageF32(image, 120);
    // The counts wait in locals until the arrays are filled, so an early -1 does not leave them in
    // the level without their data.
    uint32_t blockCount = ImageU32(image, 124);
    uint32_t objectCount = ImageU32(image, 132);
    uint32_t slotCount = ImageU32(image, 140);
    // Each array is checked to lie inside the image before anything is sized by its count.
    uint64_t blocks = OffsetOf(image, ImageArray(image, ImageU32(image, 128), blockCount, BlockImageSize));
    uint64_t objects = OffsetOf(image, ImageArray(image, ImageU32(image, 136), objectCount, ObjectImageSize));
    uint64_t slots = OffsetOf(image, ImageArray(image, ImageU32(image, 144), slotCount, SlotImageSize));
    if (image->Failed || !level->Name) return -1;
    // Catches an offset word of 0 beside a nonzero count, such as 6 blocks at offset 0. An empty
    // array passes with offset 0.
    if ((blockCount && !blocks) || (objectCount && !objects) || (slotCount && !slots)) return -1;

    parts->Blocks.resize(blockCount);
    for (uint32_t i = 0; i < blockCount; ++i)
        parts->Blocks[i] = GetBlock(image, blocks + uint64_t(i) * BlockImageSize);
    parts->Objects.resize(objectCount);
    for (uint32_t i = 0; i < objectCount; ++i)
        parts->Objects[i] = GetObject(image, objects + uint64_t(i) * ObjectImageSize);
    parts->Slots.resize(slotCount);
    // Items runs parallel to Slots. Both get their full size before the loop, so the references
    // taken in it stay valid.
    parts->Items.resize(slotCount);
    for (uint32_t i = 0; i < slotCount; ++i) {
        uint64_t at = slots + uint64_t(i) * SlotImageSize;
        Slot& slot = parts->Slots[i];
        slot.Type = int32_t(ImageU32(image, at + 0));
        slot.ParentID = ImageU32(image, at + 4);
        slot.SpriteId = NoId;
        slot.ItemCount = ImageU32(image, at + 12);
        uint64_t items =
            OffsetOf(image, ImageArray(image, ImageU32(image, at + 16), slot.ItemCount, ItemImageSize));
        // The items of a slot can be checked only now, after its own words are read, and again
        // before the list is sized by the count.
        if (image->Failed || (slot.ItemCount && !items)) return -1;
        std::vector<Item>& list = parts->Items[i];
        list.resize(slot.ItemCount);
        for (uint32_t k = 0; k < slot.ItemCount; ++k)
            list[k] = GetItem(image, items + uint64_t(k) * ItemImageSize);
        slot.Items = list.empty() ? nullptr : list.data();
    }
    level->BlockCount = blockCount;
    // The pointers are taken after the last resize; resizing a vector in parts later could leave
    // them dangling.
    level->Blocks = blockCount ? parts->Blocks.data() : nullptr;
    level->ObjectCount = objectCount;
    level->Objects = objectCount ? parts->Objects.data() : nullptr;
    level->SlotCount = slotCount;
    level->Slots = slotCount ? parts->Slots.data() : nullptr;
    return image->Failed ? -1 : 0;
}

ResourceId LoadLevels(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&LevelRegistry, package, id, LevelResourceType, ReadLevelImage, CreateLevel);
}

int SaveLevels(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&LevelRegistry, package, id, LevelResourceType, itemFlags, WriteLevelImage);
}

// Returns the length of the record and hands its block to the caller, who frees it with MemFree.
// When the level is unknown or cannot be written, slot is left untouched.
int64_t WriteLevelState(void** slot, ResourceId id, uint16_t flags) {
    const Level* level = GetLevel(id);
    if (!slot || !level) return -1;
    ImageWriter image;
    if (WriteLevelImage(level, &image) != 0) return -1;
    return WriteRecord(slot, image.Bytes, uint32_t(image.Length), LevelRecordType, flags);
}

// Returns the id of the level created, or NoId. The reason is optional and is written only on
// failure.
ResourceId ReadLevelState(RecordFile* file, const char** reason) {
    const char* why = nullptr;
    ResourceId id = NoId;
    void* payload = nullptr;
    uint32_t size = 0;
    // Tested before ReadRecord, so a full table leaves the file position where it was.
    if (LevelRegistry.Count >= LevelKind::Limit) {
        why = "the level table is full";
    } else if (ReadRecord(file, LevelRecordType, &payload, &size, &why) == 0) {
        ImageReader image;
        InitImageReader(&image, payload, size);
        Level level;
        LevelImageParts parts;
        bool read = ReadLevelImage(&image, &level, &parts) == 0;
        // Must come before the payload is freed, because level.Name still points into it.
        if (read) id = CreateLevel(&level);
        if (!read)
            why = "its level image does not read";
        else if (id == NoId)
            why = "a level of its name is there already, or its board does not fit its size";
        MemFree(&payload);
    }
    if (id == NoId && reason) *reason = why;
    return id;
}
