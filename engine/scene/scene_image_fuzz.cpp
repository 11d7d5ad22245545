// Fuzzes the readers of saved Sprite and Animation images: the first byte picks the kind, the rest is the
// image. A read that succeeds is created, animated, saved again and destroyed; no input may leave a block.
#include "engine/anim/animation.h"
#include "engine/core/memory.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static bool ready = [] {
        EnableSprites();
        EnableAnimations();
        return true;
    }();
    (void)ready;
    uint32_t blocksBefore = LiveBlockCount;
    ImageReader reader;
    InitImageReader(&reader, data + 1, size - 1);
    if (data[0] & 1) {
        Animation t;
        AnimationImageParts parts;
        if (ReadAnimationImage(&reader, &t, &parts) == 0) {
            ResourceId id = CreateAnimation(&t);
            float out;
            for (uint32_t c = 0; c < ChannelCount; ++c) EvaluateAnimation(id, c, 0.5f, &out);
            ImageWriter writer;
            WriteAnimationImage(GetAnimation(id), &writer);
        }
    } else {
        Sprite t;
        SpriteImageParts parts;
        if (ReadSpriteImage(&reader, &t, &parts) == 0) {
            ResourceId id = CreateSprite(&t);
            AnimateSprites();
            DropFinishedSpriteAnimations();
            PauseSpriteAnimations(id, 1);
            ImageWriter writer;
            if (Sprite* s = GetSprite(id)) WriteSpriteImage(s, &writer);
        }
    }
    DestroyAllSprites();
    DestroyAllAnimations();
    EnableSprites();
    EnableAnimations();
    if (LiveBlockCount != blocksBefore) abort();
    return 0;
}
