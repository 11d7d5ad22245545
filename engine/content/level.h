// Levels: the definition of one playable level (its board cells, hidden-object pictures, slots and items),
// the live copy the game plays on, and the saved level image kept in profiles.bin.
#pragma once

#include "engine/core/record_header.h"
#include "engine/core/record_image.h"
#include "engine/core/registry.h"
#include "engine/scene/font.h"

#include <cstdint>
#include <vector>

// Level.Flags: the kind of level; bit 3 is read by the hidden-object scene.
constexpr uint32_t LevelStoryBoard = 1;
constexpr uint32_t LevelHiddenObject = 2;
constexpr uint32_t LevelClassicBoard = 4;
// The highest of the three bits gives the level's type: a board (story or classic) is read as Height rows
// of Width cells; a hidden-object scene has no board.
constexpr bool LevelHasBoard(uint32_t flags) {
    return (flags & LevelClassicBoard) || ((flags & LevelStoryBoard) && !(flags & LevelHiddenObject));
}

// One board cell. The three ids name run-time objects of the level in play; NoId when none.
struct Block {
    uint32_t Flags;
    int32_t Frame;
    int32_t Layer;
    int32_t Stone; // -1 for none
    int32_t Attribute;
    ResourceId SpriteId;
    ResourceId GlowImageId;
    ResourceId GlowEmiterId;
};

// A hidden-object picture.
struct Object {
    uint32_t Flags;
    float x, y;
    int32_t SlotIDX;
    int32_t ItemIDX;
    uint32_t Sort;
    ResourceId ImageID;
    ResourceId AnimImageID;
    ResourceId SpriteId; // run-time
};

// A state or member of a slot of the hidden-object list.
struct Item {
    int32_t Active;
    ResourceId ImageID;
    ResourceId FontID;
    ResourceId StringID;
    TextFormatting Format;
    uint32_t Sort;
};

// An entry of the hidden-object list.
struct Slot {
    int32_t Type;
    ResourceId ParentID;
    ResourceId SpriteId; // run-time
    uint32_t ItemCount;
    Item* Items; // owned
};

struct Level {
    char* Name;
    ResourceId Id;
    uint32_t Flags;
    ResourceId Background;
    ResourceId Music;
    ResourceId Ambient;
    ResourceId ClickMask;
    uint32_t Mask;
    int32_t Width;
    int32_t Height;
    float Time;
    uint32_t Stones;
    int32_t ClassicGoal;
    int32_t ColorsGoal[8];
    int32_t BonusCount[8];
    float BonusInterval;
    float AttribInterval;
    uint32_t BlockCount;
    Block* Blocks; // owned, Height rows of Width cells
    uint32_t ObjectCount;
    Object* Objects; // owned
    uint32_t SlotCount;
    Slot* Slots; // owned, each with its own Items
};

struct LevelKind {
    using Record = Level;
    static constexpr uint32_t Limit = 100000;
    static constexpr uint32_t FindThreshold = 3;
    static int CopyOwned(Level* record, const Level* source);
    static int FreeOwned(Level* record);
};

extern Registry<LevelKind> LevelRegistry;

// All zero, then Id, Background, Music and Ambient NoId. 0.
int InitLevelTemplate(Level* level);
// The registry's create with every array deep-copied, slot items included. NoId also for a board level
// whose BlockCount is not Width x Height, and for a count whose array is missing.
ResourceId CreateLevel(const Level* level);
RegistryEntry<Level>* FindLevel(ResourceId id);
Level* GetLevel(ResourceId id);
int SortLevels();
int EnableLevels();
// Releases the level's run-time objects first; a level whose objects cannot be released stays. The levels
// left, or -1.
int64_t DestroyLevel(ResourceId id);
int DestroyAllLevels();
// Destroys the sprites, glow images and glow emitters the level's run-time ids name, and sets the ids to
// NoId. An id that names nothing any more counts as released. 0, or -1 at the first destroy that fails.
int ReleaseLevelObjects(Level* level);
// The slot, or the item of a slot; null for a missing level or an index out of range (compared unsigned).
Slot* GetLevelSlot(ResourceId level, uint32_t slot);
Item* GetLevelSlotItem(ResourceId level, uint32_t slot, uint32_t item);
// The id of a level named at run time ("LEVEL_%02d", "%s_STORY"); NoId for a null or empty name.
ResourceId HashLevelName(const char* name);

// The level image, the same in a package item and in a saved level: the 148-byte record (Name offset 0,
// Id 4, Flags 8, Background 12, Music 16, Ambient 20, ClickMask 24, Mask 28, Width 32, Height 36, Time 40,
// Stones 44, ClassicGoal 48, ColorsGoal 52-80, BonusCount 84-112, BonusInterval 116, AttribInterval 120,
// BlockCount 124, Blocks 128, ObjectCount 132, Objects 136, SlotCount 140, Slots 144), the Name, the Blocks,
// the Objects, the Slots (Items offset at 16), then each slot's Items in slot order.
constexpr uint32_t LevelImageSize = 148;
constexpr uint32_t BlockImageSize = 32;
constexpr uint32_t ObjectImageSize = 36;
constexpr uint32_t SlotImageSize = 20;
constexpr uint32_t ItemImageSize = 56;

int WriteLevelImage(const Level* level, ImageWriter* image);
// The arrays a read level points into; they live until CreateLevel has copied them.
struct LevelImageParts {
    std::vector<Block> Blocks;
    std::vector<Object> Objects;
    std::vector<Slot> Slots;
    std::vector<std::vector<Item>> Items;
};
// Reads an image into a template whose Name points into the image and whose arrays live in the parts.
// Every run-time id is reset to NoId: the objects it named belonged to another run. 0 or -1.
int ReadLevelImage(ImageReader* image, Level* level, LevelImageParts* parts);
ResourceId LoadLevels(ResourceId package, ResourceId id);
int SaveLevels(ResourceId package, ResourceId id, uint32_t itemFlags);

// Puts the level's image, wrapped in a RecordHeader of type LevelRecordType with the flags, into the
// slot's reusable buffer. The record's length, or -1.
int64_t WriteLevelState(void** slot, ResourceId id, uint16_t flags);
// Creates a Level from the saved level at the file's position, which moves past the record. The new id,
// or NoId (the registry full, a damaged record, a level of that name already present), with what was wrong
// in a reason given a place.
ResourceId ReadLevelState(RecordFile* file, const char** reason = nullptr);
