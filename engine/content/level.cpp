// The Level kind on the registry: deep copies of the board, pictures and slots, and the release of a
// level's run-time objects.
#include "engine/content/level.h"

#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"

Registry<LevelKind> LevelRegistry;

int LevelKind::CopyOwned(Level* record, const Level* source) {
    // The record holds the template's pointers: each is cleared before its own copy is made, so a failure
    // leaves only what was copied for FreeOwned.
    record->Blocks = nullptr;
    record->Objects = nullptr;
    record->Slots = nullptr;
    if (CopyBlock(&record->Blocks, source->Blocks, size_t(source->BlockCount) * sizeof(Block)) != 0 ||
        CopyBlock(&record->Objects, source->Objects, size_t(source->ObjectCount) * sizeof(Object)) != 0)
        return -1;
    if (source->SlotCount == 0) return 0;
    if (!MemAlloc(&record->Slots, size_t(source->SlotCount) * sizeof(Slot))) return -1;
    for (uint32_t i = 0; i < source->SlotCount; ++i) {
        record->Slots[i] = source->Slots[i];
        record->Slots[i].Items = nullptr;
    }
    for (uint32_t i = 0; i < source->SlotCount; ++i) {
        const Slot& slot = source->Slots[i];
        if (CopyBlock(&record->Slots[i].Items, slot.Items, size_t(slot.ItemCount) * sizeof(Item)) != 0)
            return -1;
    }
    return 0;
}

int LevelKind::FreeOwned(Level* record) {
    for (uint32_t i = 0; record->Slots && i < record->SlotCount; ++i) MemFree(&record->Slots[i].Items);
    MemFree(&record->Slots);
    MemFree(&record->Objects);
    MemFree(&record->Blocks);
    return 0;
}

namespace {
// A board is read as Height rows of Width cells, so its cell count must be exactly that; a count must come
// with its array. Hidden-object scenes have no board to index.
bool LevelTemplateHolds(const Level* level) {
    if (level->BlockCount != 0 && !level->Blocks) return false;
    if (level->ObjectCount != 0 && !level->Objects) return false;
    if (level->SlotCount != 0 && !level->Slots) return false;
    for (uint32_t i = 0; i < level->SlotCount; ++i)
        if (level->Slots[i].ItemCount != 0 && !level->Slots[i].Items) return false;
    if (LevelHasBoard(level->Flags)) {
        if (level->Width < 0 || level->Height < 0) return false;
        if (int64_t(level->Width) * int64_t(level->Height) != int64_t(level->BlockCount)) return false;
    }
    return true;
}

// Destroys the object an id names and clears the id; an id naming nothing is already released.
template <class Record>
int ReleaseId(ResourceId* id, Record* (*get)(ResourceId), int64_t (*destroy)(ResourceId)) {
    if (*id != NoId && get(*id) && destroy(*id) < 0) return -1;
    *id = NoId;
    return 0;
}
} // namespace

int InitLevelTemplate(Level* level) {
    *level = Level{};
    level->Id = NoId;
    level->Background = NoId;
    level->Music = NoId;
    level->Ambient = NoId;
    return 0;
}

ResourceId CreateLevel(const Level* level) {
    if (!level || !LevelTemplateHolds(level)) return NoId;
    return RegistryCreate(&LevelRegistry, level);
}
RegistryEntry<Level>* FindLevel(ResourceId id) {
    return RegistryFind(&LevelRegistry, id);
}
Level* GetLevel(ResourceId id) {
    return RegistryGet(&LevelRegistry, id);
}
int SortLevels() {
    return RegistrySort(&LevelRegistry);
}
int EnableLevels() {
    return RegistryEnable(&LevelRegistry);
}

int64_t DestroyLevel(ResourceId id) {
    Level* level = GetLevel(id);
    if (!level || ReleaseLevelObjects(level) != 0) return -1;
    return RegistryDestroy(&LevelRegistry, id);
}

int DestroyAllLevels() {
    while (LevelRegistry.Count != 0)
        if (DestroyLevel(LevelRegistry.Entries[0].Key) < 0) return -1;
    LevelRegistry.Ready = 0;
    return 0;
}

int ReleaseLevelObjects(Level* level) {
    if (!level) return -1;
    for (uint32_t i = 0; level->Blocks && i < level->BlockCount; ++i) {
        Block& block = level->Blocks[i];
        if (ReleaseId(&block.SpriteId, GetSprite, DestroySprite) != 0 ||
            ReleaseId(&block.GlowImageId, GetImage, DestroyImage) != 0 ||
            ReleaseId(&block.GlowEmiterId, GetEmiter, DestroyEmiter) != 0)
            return -1;
    }
    for (uint32_t i = 0; level->Objects && i < level->ObjectCount; ++i)
        if (ReleaseId(&level->Objects[i].SpriteId, GetSprite, DestroySprite) != 0) return -1;
    for (uint32_t i = 0; level->Slots && i < level->SlotCount; ++i)
        if (ReleaseId(&level->Slots[i].SpriteId, GetSprite, DestroySprite) != 0) return -1;
    return 0;
}

Slot* GetLevelSlot(ResourceId id, uint32_t slot) {
    Level* level = GetLevel(id);
    if (!level || slot >= level->SlotCount || !level->Slots) return nullptr;
    return &level->Slots[slot];
}

Item* GetLevelSlotItem(ResourceId id, uint32_t slot, uint32_t item) {
    Slot* entry = GetLevelSlot(id, slot);
    if (!entry || item >= entry->ItemCount || !entry->Items) return nullptr;
    return &entry->Items[item];
}

ResourceId HashLevelName(const char* name) {
    return HashName(name);
}
