// Fuzz target: the record images of Textures, Passes and Images as a package would hand them over. A first
// byte picks the kind; an image that reads is created, written, read and written again to the same bytes,
// and destroyed, with no block left behind.
#include "engine/core/memory.h"
#include "engine/render/pass.h"
#include "engine/render/texture.h"
#include "engine/scene/image.h"

#include <cstdlib>
#include <cstring>

namespace {

template <class Record>
void RoundTrip(const Record* record, int (*write)(const Record*, ImageWriter*),
               int (*read)(ImageReader*, Record*)) {
    if (!ImageRoundTrips(record, write, read)) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        // No device: textures are registered without a GPU texture, nothing is drawn.
        EnableTextures();
        EnablePassRegistry();
        EnableImageRegistry();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    uint32_t before = LiveBlockCount;
    ImageReader reader;
    InitImageReader(&reader, data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        Texture t;
        if (ReadTextureImage(&reader, &t) != 0) break;
        t.Flags |= TextureLazy;
        ResourceId id = CreateTexture(&t);
        if (id == NoId) break;
        RoundTrip<Texture>(GetTexture(id), WriteTextureImage, ReadTextureImage);
        DestroyTexture(id);
        break;
    }
    case 1: {
        Pass p;
        if (ReadPassImage(&reader, &p) != 0) break;
        ResourceId id = CreatePass(&p);
        if (id == NoId) break;
        RoundTrip<Pass>(GetPass(id), WritePassImage, ReadPassImage);
        DestroyPass(id);
        break;
    }
    default: {
        Image i;
        if (ReadImageImage(&reader, &i) != 0) break;
        ResourceId id = CreateImage(&i);
        if (id == NoId) break;
        RoundTrip<Image>(GetImage(id), WriteImageImage, ReadImageImage);
        DestroyImage(id);
        break;
    }
    }
    if (LiveBlockCount != before) abort();
    return 0;
}
