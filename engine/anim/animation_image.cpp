// The saved image of an Animation: the record, its Name, its Curves and their keys, field by field.
#include "engine/anim/animation.h"

#include "engine/package/package.h"

#include <cstring>

namespace {

// The offsets must match GetKey's, and the last field ends at byte 28, which is CurveKeyImageSize;
// a field added here needs both the reader and that constant changed.
void PutKey(ImageWriter* image, uint64_t at, const CurveKey& key) {
    PutImageF32(image, at + 0, key.Point.Time);
    PutImageF32(image, at + 4, key.Point.Value);
    PutImageF32(image, at + 8, key.Tangent1.Time);
    PutImageF32(image, at + 12, key.Tangent1.Value);
    PutImageF32(image, at + 16, key.Tangent2.Time);
    PutImageF32(image, at + 20, key.Tangent2.Value);
    PutImageU32(image, at + 24, key.Interpolation);
}

CurveKey GetKey(ImageReader* image, uint64_t at) {
    CurveKey key;
    key.Point = {ImageF32(image, at + 0), ImageF32(image, at + 4)};
    key.Tangent1 = {ImageF32(image, at + 8), ImageF32(image, at + 12)};
    key.Tangent2 = {ImageF32(image, at + 16), ImageF32(image, at + 20)};
    key.Interpolation = ImageU32(image, at + 24);
    return key;
}

} // namespace

// An Animation without a Name is refused before the image is started, since the reader takes a
// null Name as a bad image. A failure further on returns -1 with the image partly filled.
int WriteAnimationImage(const Animation* animation, ImageWriter* image) {
    if (!animation || !animation->Name || !animation->Name[0]) return -1;
    if (animation->CurveCount != 0 && !animation->Curves) return -1;
    if (InitImageWriter(image, AnimationImageSize) != 0) return -1;
    PutImageU32(image, 4, animation->Id);
    PutImageU32(image, 8, animation->Flags);
    PutImageF32(image, 12, animation->Length);
    PutImageF32(image, 16, animation->LoopStart);
    PutImageF32(image, 20, animation->LoopStop);
    PutImageU32(image, 24, animation->LoopCount);
    PutImageU32(image, 28, animation->CurveCount);
    memcpy(image->Bytes + 204, animation->Reserved, sizeof animation->Reserved); // carried, never read
    AppendImageCStr(image, 0, animation->Name);
    // The block's offset goes into the field at 32 and comes back as the base for the entries:
    // with two Curves it is 24 bytes, the second entry at base + 12. The counts are widened to 64
    // bits first so that a large one cannot wrap.
    int64_t curves = ReserveImageBlock(image, 32, uint64_t(animation->CurveCount) * CurveImageSize);
    for (uint32_t i = 0; i < animation->CurveCount && curves > 0; ++i) {
        const Curve& curve = animation->Curves[i];
        uint64_t at = uint64_t(curves) + uint64_t(i) * CurveImageSize;
        PutImageU32(image, at, curve.Type);
        PutImageU32(image, at + 4, curve.KeyCount);
        if (curve.KeyCount != 0 && !curve.Keys) return -1;
        // Reserved inside the loop, after the whole Curve table, so each Curve's keys follow those
        // of the Curve before it.
        int64_t keys = ReserveImageBlock(image, at + 8, uint64_t(curve.KeyCount) * CurveKeyImageSize);
        for (uint32_t k = 0; k < curve.KeyCount && keys > 0; ++k)
            PutKey(image, uint64_t(keys) + uint64_t(k) * CurveKeyImageSize, curve.Keys[k]);
    }
    return image->Failed ? -1 : 0;
}

// CurveCount and Curves are set last, so a read that fails part way leaves the template with no
// Curves rather than half-read ones. On success they point into parts, which must outlive the
// template's use.
int ReadAnimationImage(ImageReader* image, Animation* animation, AnimationImageParts* parts) {
    InitAnimationTemplate(animation);
    parts->Curves.clear();
    parts->Keys.clear();
    if (!ImageHas(image, AnimationImageSize)) return -1;
    animation->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    animation->Id = ImageU32(image, 4);
    animation->Flags = ImageU32(image, 8);
    animation->Length = ImageF32(image, 12);
    animation->LoopStart = ImageF32(image, 16);
    animation->LoopStop = ImageF32(image, 20);
    animation->LoopCount = ImageU32(image, 24);
    uint32_t count = ImageU32(image, 28);
    // Starts past the cache's 42 words of 4 bytes (36 + 168 = 204) and ends at 292, the size
    // checked above. The cache itself stays 0 from the template, so lookups search afresh.
    memcpy(animation->Reserved, image->Bytes + 204, sizeof animation->Reserved);
    const uint8_t* curves = ImageArray(image, ImageU32(image, 32), count, CurveImageSize);
    if (image->Failed || !animation->Name) return -1;
    if (count != 0 && !curves) return -1;
    uint64_t curvesAt = count ? uint64_t(curves - image->Bytes) : 0;
    // Sized after the table has been accepted, and once, because the Curve pointers handed out
    // below need the vectors to stay put.
    parts->Curves.resize(count);
    parts->Keys.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t at = curvesAt + uint64_t(i) * CurveImageSize;
        Curve& curve = parts->Curves[i];
        curve.Type = ImageU32(image, at);
        curve.KeyCount = ImageU32(image, at + 4);
        const uint8_t* keys = ImageArray(image, ImageU32(image, at + 8), curve.KeyCount, CurveKeyImageSize);
        if (image->Failed || (curve.KeyCount != 0 && !keys)) return -1;
        std::vector<CurveKey>& list = parts->Keys[i];
        list.resize(curve.KeyCount);
        for (uint32_t k = 0; k < curve.KeyCount; ++k)
            list[k] = GetKey(image, uint64_t(keys - image->Bytes) + uint64_t(k) * CurveKeyImageSize);
        // A Curve without keys gets null, which CopyOwned and EvaluateCurve accept when KeyCount
        // is 0.
        curve.Keys = list.empty() ? nullptr : list.data();
    }
    animation->CurveCount = count;
    animation->Curves = count ? parts->Curves.data() : nullptr;
    return image->Failed ? -1 : 0;
}

ResourceId LoadAnimations(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&AnimationRegistry, package, id, AnimationType, ReadAnimationImage,
                           CreateAnimation);
}

int SaveAnimations(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&AnimationRegistry, package, id, AnimationType, itemFlags, WriteAnimationImage);
}
