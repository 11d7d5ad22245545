// Fuzz target: a Button's record image as a package would hand it over. An image that reads is created
// (over four sprites named by the fuzzer's ids, or refused), written, read and written again to the same
// bytes, put through every state, and destroyed, with no block left behind.
#include "engine/content/button.h"
#include "engine/core/memory.h"
#include "engine/scene/sprite.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        EnableSprites();
        EnableButtons();
        // Four sprites whose ids the seeds name, so that images can make Buttons.
        for (const char* name : {"fuzz normal", "fuzz over", "fuzz pushed", "fuzz inactive"}) {
            Sprite s;
            InitSpriteTemplate(&s);
            s.Name = const_cast<char*>(name);
            CreateSprite(&s);
        }
        return true;
    }();
    (void)ready;
    uint32_t before = LiveBlockCount;
    ImageReader reader;
    InitImageReader(&reader, data, size);
    Button button;
    if (ReadButtonImage(&reader, &button) == 0) {
        ResourceId id = CreateButton(&button);
        if (id != NoId) {
            if (GetButton(id)->State > ButtonInactive) abort();
            if (!ImageRoundTrips<Button>(GetButton(id), WriteButtonImage, ReadButtonImage)) abort();
            // The pulses and sounds are missing here: each state change may fail, but never stores a bad
            // state.
            for (uint32_t state : {1u, 2u, 0u, 3u, 0u, 4u}) SetButtonState(id, state);
            if (GetButton(id)->State > ButtonInactive) abort();
            SetButtonVisible(id, 0);
            SetButtonVisible(id, 1);
            DestroyButton(id);
        }
    }
    if (LiveBlockCount != before) abort();
    return 0;
}
