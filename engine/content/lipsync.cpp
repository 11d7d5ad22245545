// The Lipsync kind on the registry, its record image and the timer chain that moves the mouth.
#include "engine/content/lipsync.h"

#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/package/package.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <algorithm>

// Plays lists of timed mouth pictures on one mouth sprite and keeps them in a registry and in
// package images. StartLipsync arms a timer for the first frame; ShowLipsyncFrame shows a frame
// and arms the next, and after the last one it arms EndLipsync, which rests the mouth through
// StopLipsync. The timers carry the record's id, not a pointer, so a step looks the record up
// again and ends quietly if it is gone. StartTime, FrameIndex and Timer hold the state between
// steps.
Registry<LipsyncKind> LipsyncRegistry;

// Gives the record its own block of FrameCount times sizeof(Frame) bytes, so the caller's array
// may go away after creation. FreeOwned releases that block.
int LipsyncKind::CopyOwned(Lipsync* record, const Lipsync* source) {
    return CopyBlock(&record->Frames, source->Frames, size_t(source->FrameCount) * sizeof(Frame));
}
int LipsyncKind::FreeOwned(Lipsync* record) {
    return MemFree(&record->Frames);
}

int InitLipsyncTemplate(Lipsync* lipsync) {
    *lipsync = Lipsync{};
    lipsync->Id = NoId;
    // Zero would pass for a pending timer, since StartLipsync and StopLipsync compare Timer with
    // NoId before they remove it.
    lipsync->Timer = NoId;
    return 0;
}

ResourceId CreateLipsync(const Lipsync* lipsync) {
    // A count without an array is refused here, because the player indexes Frames after checking
    // the count alone.
    if (!lipsync || (lipsync->FrameCount != 0 && !lipsync->Frames)) return NoId;
    return RegistryCreate(&LipsyncRegistry, lipsync);
}
RegistryEntry<Lipsync>* FindLipsync(ResourceId id) {
    return RegistryFind(&LipsyncRegistry, id);
}
Lipsync* GetLipsync(ResourceId id) {
    return RegistryGet(&LipsyncRegistry, id);
}
int SortLipsyncs() {
    return RegistrySort(&LipsyncRegistry);
}
int EnableLipsyncs() {
    return RegistryEnable(&LipsyncRegistry);
}
int64_t DestroyLipsync(ResourceId id) {
    return RegistryDestroy(&LipsyncRegistry, id);
}
int DestroyAllLipsyncs() {
    return RegistryDestroyAll(&LipsyncRegistry);
}

Frame* GetLipsyncFrame(ResourceId id, uint32_t index) {
    Lipsync* lipsync = GetLipsync(id);
    if (!lipsync || index >= lipsync->FrameCount) return nullptr;
    return &lipsync->Frames[index];
}

namespace {

int32_t EndLipsync(uint32_t timer) {
    StopLipsync(TimerResource(timer));
    return 0;
}

// One frame: the previous picture goes under, the new one fades in over the frame's length, and the next
// step is timed from the start, so late timer passes do not add up. A missing piece ends the chain quietly.
int32_t ShowLipsyncFrame(uint32_t timer) {
    Lipsync* lipsync = GetLipsync(TimerResource(timer));
    if (!lipsync) return 0;
    // This timer has fired, so its id is dropped first; each early return below then leaves the
    // record idle.
    lipsync->Timer = NoId;
    if (lipsync->FrameIndex < 0 || uint32_t(lipsync->FrameIndex) >= lipsync->FrameCount) return 0;
    const Frame& frame = lipsync->Frames[lipsync->FrameIndex];
    if (!GetSprite(ContentId::SpeakerMouth)) return 0;
    // Layer 1 must be copied down before it is overwritten: when 0xA2 follows 0xA1, layer 0 gets
    // 0xA1 and layer 1 then gets 0xA2.
    if (SetLayerImage(ContentId::SpeakerMouth, 0, GetLayerImage(ContentId::SpeakerMouth, 1)) != 0) return 0;
    // A frame that ends before it begins fades in at once.
    float d = std::max(0.0f, frame.EndTime - frame.BeginTime);
    if (SetLayerImage(ContentId::SpeakerMouth, 1, frame.ImageID) != 0) return 0;
    StopAllLayerAnimations(ContentId::SpeakerMouth, 1);
    // The instance takes the Animation's length as it stands, which the previous frame set; this frame's
    // length then goes into the shared Animation for the next one.
    if (PlayLayerAnimation(ContentId::SpeakerMouth, 1, ContentId::MouthCrossFade, 0.0f, 0.0f) == NoId)
        return 0;
    Animation* fade = GetAnimation(ContentId::MouthCrossFade);
    Curve* alpha = FindCurve(ContentId::MouthCrossFade, ChannelDiffuseAlpha);
    // The new picture is already up here, so a fade that lacks a second key stops the chain on
    // this picture with no timer pending.
    if (!fade || !alpha || alpha->KeyCount < 2 || !alpha->Keys) return 0;
    // Length and the second key's time change together, so the curve ends where the Animation
    // does. A frame from 0.125 to 0.375 sets both to 0.25.
    fade->Length = d;
    alpha->Keys[1].Point.Time = d;

    double elapsed = FrameTime - lipsync->StartTime;
    lipsync->FrameIndex += 1;
    if (uint32_t(lipsync->FrameIndex) < lipsync->FrameCount) {
        // With a start at 0 and this step run late at 0.1875, a next frame due at 0.375 gets a
        // delay of 0.1875. A frame already overdue gets a negative delay.
        float delay = float(lipsync->Frames[lipsync->FrameIndex].BeginTime - elapsed);
        lipsync->Timer = AddTimerWithWord(ShowLipsyncFrame, delay, lipsync->Id);
    } else {
        // The index steps back onto the last frame, from 3 to 2 for three frames, so it stays
        // valid while EndLipsync waits for that frame's EndTime.
        lipsync->FrameIndex = int32_t(lipsync->FrameCount) - 1;
        float delay = float(lipsync->Frames[lipsync->FrameIndex].EndTime - elapsed);
        lipsync->Timer = AddTimerWithWord(EndLipsync, delay, lipsync->Id);
    }
    return 0;
}

} // namespace

int StartLipsync(ResourceId id) {
    Lipsync* lipsync = GetLipsync(id);
    if (!lipsync) return -1;
    if (lipsync->FrameCount == 0) return 0;
    // A restart replaces the chain under way; two chains would step the same frames twice.
    if (lipsync->Timer != NoId) RemoveTimer(lipsync->Timer);
    lipsync->StartTime = FrameTime;
    lipsync->FrameIndex = 0;
    // Reading Frames[0] relies on the return for an empty list above. The first picture appears
    // when this timer fires, not during this call.
    lipsync->Timer = AddTimerWithWord(ShowLipsyncFrame, lipsync->Frames[0].BeginTime, id);
    return lipsync->Timer == NoId ? -1 : 0;
}

int StopLipsync(ResourceId id) {
    Lipsync* lipsync = GetLipsync(id);
    if (!lipsync) return -1;
    // From EndLipsync this is the running timer itself, which the timer pass then finds gone.
    if (lipsync->Timer != NoId) RemoveTimer(lipsync->Timer);
    lipsync->Timer = NoId;
    // The mouth is rested even if this Lipsync never ran, and the results are ignored, so a
    // missing mouth sprite does not make the stop fail.
    SetLayerImage(ContentId::SpeakerMouth, 0, NoId);
    SetLayerImage(ContentId::SpeakerMouth, 1, ContentId::MouthRest);
    return 0;
}

int WriteLipsyncImage(const Lipsync* lipsync, ImageWriter* image) {
    if (!lipsync || !lipsync->Name || !lipsync->Name[0]) return -1;
    if (lipsync->FrameCount != 0 && !lipsync->Frames) return -1;
    if (InitImageWriter(image, LipsyncImageSize) != 0) return -1;
    PutImageU32(image, 4, lipsync->Id);
    PutImageU32(image, 8, lipsync->Flags);
    PutImageU32(image, 12, lipsync->ParentSpriteID);
    PutImageU32(image, 16, uint32_t(lipsync->Sort));
    PutImageU32(image, 20, lipsync->Reserved);
    PutImageF64(image, 24, lipsync->StartTime);
    PutImageU32(image, 32, uint32_t(lipsync->FrameIndex));
    PutImageU32(image, 36, lipsync->Timer);
    PutImageU32(image, 40, lipsync->FrameCount);
    AppendImageCStr(image, 0, lipsync->Name);
    // The frames follow the name. Their offset goes into the word at 44, and a result that is not
    // positive skips the loop below.
    int64_t frames = ReserveImageBlock(image, 44, uint64_t(lipsync->FrameCount) * FrameImageSize);
    for (uint32_t i = 0; i < lipsync->FrameCount && frames > 0; ++i) {
        uint64_t at = uint64_t(frames) + uint64_t(i) * FrameImageSize;
        PutImageF32(image, at, lipsync->Frames[i].BeginTime);
        PutImageF32(image, at + 4, lipsync->Frames[i].EndTime);
        PutImageU32(image, at + 8, lipsync->Frames[i].ImageID);
    }
    return image->Failed ? -1 : 0;
}

int ReadLipsyncImage(ImageReader* image, Lipsync* lipsync, std::vector<Frame>* frames) {
    InitLipsyncTemplate(lipsync);
    frames->clear();
    if (!ImageHas(image, LipsyncImageSize)) return -1;
    // The name still lies in the image's bytes, so the image must outlive this record.
    lipsync->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    lipsync->Id = ImageU32(image, 4);
    lipsync->Flags = ImageU32(image, 8);
    lipsync->ParentSpriteID = ImageU32(image, 12);
    lipsync->Sort = int32_t(ImageU32(image, 16));
    lipsync->Reserved = ImageU32(image, 20);
    uint32_t count = ImageU32(image, 40);
    const uint8_t* block = ImageArray(image, ImageU32(image, 44), count, FrameImageSize);
    if (image->Failed || !lipsync->Name || (count != 0 && !block)) return -1;
    uint64_t at = count ? uint64_t(block - image->Bytes) : 0;
    frames->resize(count);
    for (uint32_t i = 0; i < count; ++i, at += FrameImageSize)
        (*frames)[i] = Frame{ImageF32(image, at), ImageF32(image, at + 4), ImageU32(image, at + 8)};
    // The count is set only once the frames are read; the earlier failure returns leave it at 0
    // with null Frames.
    lipsync->FrameCount = count;
    lipsync->Frames = count ? frames->data() : nullptr;
    return image->Failed ? -1 : 0;
}

ResourceId LoadLipsyncs(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&LipsyncRegistry, package, id, LipsyncType, ReadLipsyncImage, CreateLipsync);
}

int SaveLipsyncs(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&LipsyncRegistry, package, id, LipsyncType, itemFlags, WriteLipsyncImage);
}
