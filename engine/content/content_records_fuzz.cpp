// Fuzz target: the record images of Speeches, Lipsyncs, Labels and Levels as a package would hand them
// over. A first byte picks the kind; an image that reads is created, written, read and written again to the
// same bytes, used a little and destroyed, with no block left behind.
#include "engine/content/label.h"
#include "engine/content/level.h"
#include "engine/content/lipsync.h"
#include "engine/content/speech.h"
#include "engine/core/memory.h"

#include <cstdlib>

namespace {

template <class Record, class Parts>
void Check(ImageReader* reader, int (*read)(ImageReader*, Record*, Parts*),
           ResourceId (*create)(const Record*), Record* (*get)(ResourceId),
           int (*write)(const Record*, ImageWriter*), void (*use)(ResourceId)) {
    Record record;
    Parts parts;
    if (read(reader, &record, &parts) != 0) return;
    ResourceId id = create(&record);
    if (id == NoId) return;
    if (!ImageRoundTrips(get(id), write, read)) abort();
    use(id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        EnableSpeeches();
        EnableLipsyncs();
        EnableLabels();
        EnableLevels();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    uint32_t before = LiveBlockCount;
    ImageReader reader;
    InitImageReader(&reader, data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        Check(&reader, ReadSpeechImage, CreateSpeech, GetSpeech, WriteSpeechImage, [](ResourceId id) {
            GetSpeechLength(id);
            GetSpeechVoice(id, 0);
            StopSpeech(id);
        });
        break;
    case 1:
        Check(&reader, ReadLipsyncImage, CreateLipsync, GetLipsync, WriteLipsyncImage, [](ResourceId id) {
            GetLipsyncFrame(id, 0);
            StopLipsync(id);
        });
        break;
    case 2:
        Check(&reader, ReadLabelImage, CreateLabel, GetLabel, WriteLabelImage,
              [](ResourceId id) { RefreshLabel(id); });
        break;
    default:
        Check(&reader, ReadLevelImage, CreateLevel, GetLevel, WriteLevelImage, [](ResourceId id) {
            GetLevelSlotItem(id, 0, 0);
            ReleaseLevelObjects(GetLevel(id));
        });
        break;
    }
    DestroyAllSpeeches();
    DestroyAllLipsyncs();
    DestroyAllLabels();
    DestroyAllLevels();
    EnableSpeeches();
    EnableLipsyncs();
    EnableLabels();
    EnableLevels();
    if (LiveBlockCount != before) abort();
    return 0;
}
