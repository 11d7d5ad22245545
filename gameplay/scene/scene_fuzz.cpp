// Fuzzes what a hidden-object scene takes from outside. The first byte chooses: even, a press point, an
// object image's vertices and click-mask bytes go through the click test, which answers hit or miss without
// reading outside the mask; odd, the rest is a saved level as profiles.bin holds it, which goes through the
// reader and the resume check. A scene is given the content it needs, the sprite its list hangs under (its
// entries' parents are made that sprite's id), so that the check goes its whole way; a scene it lets through
// has its list and things built and every thing found as a click finds it.
#include "engine/content/level.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/timer/timer.h"
#include "gameplay/board/scene_clicks.h"
#include "gameplay/board/scene_results.h"
#include "gameplay/level/game.h"
#include "gameplay/scene/scene.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int File = -1;

float TakeFloat(const uint8_t*& data, size_t& size) {
    float value = 0;
    if (size >= 4) {
        memcpy(&value, data, 4);
        data += 4;
        size -= 4;
    }
    return value;
}

void PressThroughMask(const uint8_t* data, size_t size) {
    float px = TakeFloat(data, size), py = TakeFloat(data, size);
    // Up to six vertices of the image, then a scale and an offset for the hit matrix; the rest is the mask.
    Vertex vertices[6] = {};
    int32_t count = size ? int32_t(*data % 7) : 0;
    if (size) {
        ++data;
        --size;
    }
    for (int32_t i = 0; i < count; ++i) {
        vertices[i].x = TakeFloat(data, size);
        vertices[i].y = TakeFloat(data, size);
        vertices[i].u = TakeFloat(data, size);
        vertices[i].v = TakeFloat(data, size);
    }
    Matrix4 matrix;
    MatrixIdentity(&matrix);
    matrix.m[0][0] = matrix.m[1][1] = TakeFloat(data, size);
    matrix.m[3][0] = TakeFloat(data, size);
    matrix.m[3][1] = TakeFloat(data, size);
    // The mask in a block of its own size, so that a read past it is caught.
    uint8_t* mask = size ? static_cast<uint8_t*>(malloc(size)) : nullptr;
    if (mask) memcpy(mask, data, size);
    int32_t hit = HitTestMaskedTriangles(vertices, count, &matrix, px, py, mask, uint32_t(size));
    if (hit != 0 && hit != 1) abort();
    for (int32_t t : {-1, 0, 255, 511, 512}) {
        int32_t texel = ClickMaskTexel(mask, uint32_t(size), t, 511 - t);
        if (texel != 0 && texel != 1) abort();
    }
    free(mask);
}

// The sprite the scene's list hangs under, made anew for each input.
ResourceId MakeListParent() {
    Sprite parent;
    InitSpriteTemplate(&parent);
    parent.Name = const_cast<char*>("Scene list parent");
    return CreateSprite(&parent);
}

void ResumeSavedScene(const uint8_t* data, size_t size) {
    if (ftruncate(File, 0) != 0 || (size && pwrite(File, data, size, 0) != ssize_t(size))) abort();
    EnableLevels();
    RecordFile file{File, 0};
    ResourceId id = ReadLevelState(&file);
    if (Level* level = id == NoId ? nullptr : GetLevel(id)) {
        bool scene = !LevelHasBoard(level->Flags) && (level->Flags & LevelHiddenObject);
        ResourceId parent = MakeListParent();
        if (scene && parent != NoId)
            for (uint32_t s = 0; level->Slots && s < level->SlotCount; ++s) level->Slots[s].ParentID = parent;
        // Against a step's level, here the saved one itself.
        CheckSavedLevelStep(level, level, 0, int32_t(size ? data[0] % 92 : 0));
        if (scene && !CheckSavedLevel(level, 0, 0.0)) {
            if (CheckSceneContent(level, nullptr)) abort();
            CurrentLevel = level;
            CurrentBackgroundScene = parent;
            BuildItemList();
            for (uint32_t i = 0; i < level->ObjectCount; ++i) {
                Object& object = level->Objects[i];
                FindHiddenObject(&object);
                if (!(object.Flags & ObjectFound)) abort();
            }
            for (uint32_t s = 0; s < level->SlotCount; ++s)
                if (SlotDone(&level->Slots[s]) < -1) abort();
            RefreshItemList(-1);
            CurrentLevel = nullptr;
            CurrentBackgroundScene = NoId;
        }
    }
    DestroyAllTimers();
    DestroyAllLevels();
    // A sprite with children is destroyed after them: each pass takes what it can.
    for (uint32_t left = SpriteRegistry.Count, before = left + 1; left && left < before;
         left = SpriteRegistry.Count) {
        before = left;
        for (uint32_t i = SpriteRegistry.Count; i-- > 0;)
            if (i < SpriteRegistry.Count) DestroySprite(SpriteRegistry.Entries[i].Key);
    }
    DestroyAllImages();
    EnableImages();
    if (LevelRegistry.Count || SpriteRegistry.Count) abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    File = memfd_create("scene", MFD_CLOEXEC);
    EnableTimers();
    EnableSprites();
    EnableImages();
    EnableEmiters();
    return File < 0 ? -1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0)
        PressThroughMask(data + 1, size - 1);
    else
        ResumeSavedScene(data + 1, size - 1);
    return 0;
}
