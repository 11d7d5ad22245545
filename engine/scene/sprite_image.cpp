// The saved image of a Sprite: the record, its Name, its own instances, its layers, then each layer's
// instances, field by field.
#include "engine/scene/sprite.h"

#include "engine/package/package.h"

namespace {

// Float i goes to at + 4 * i. Nothing is checked here: a failure is kept in the image's Failed
// flag, which WriteSpriteImage looks at once at its end.
void PutFloats(ImageWriter* image, uint64_t at, const float* values, int count) {
    for (int i = 0; i < count; ++i) PutImageF32(image, at + 4 * uint64_t(i), values[i]);
}

void GetFloats(ImageReader* image, uint64_t at, float* values, int count) {
    for (int i = 0; i < count; ++i) values[i] = ImageF32(image, at + 4 * uint64_t(i));
}

// Transformation, Diffuse and Specular: 17 floats in a row in every copy of them.
void PutLook(ImageWriter* image, uint64_t at, const Transformation& t, const float* diffuse,
             const float* specular) {
    const float words[9] = {t.ScaleX,  t.ScaleY,  t.ScaleZ,  t.RotateX, t.RotateY,
                            t.RotateZ, t.OffsetX, t.OffsetY, t.OffsetZ};
    // 36 bytes of transformation, 16 of diffuse and 16 of specular make 68. That fixes the offsets
    // that follow a look in the callers: 36 + 68 = 104 and 128 + 68 = 196 in the record, 8 + 68 =
    // 76 and 84 + 68 = 152 in a layer.
    PutFloats(image, at, words, 9);
    PutFloats(image, at + 36, diffuse, 4);
    PutFloats(image, at + 52, specular, 4);
}

void GetLook(ImageReader* image, uint64_t at, Transformation* t, float* diffuse, float* specular) {
    // The mirror of PutLook. The nine values are assigned by position, so the order of the fields
    // in Transformation has to stay scale, rotation, offset, as PutLook writes them.
    float words[9];
    GetFloats(image, at, words, 9);
    *t = {words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7], words[8]};
    GetFloats(image, at + 36, diffuse, 4);
    GetFloats(image, at + 52, specular, 4);
}

// pointer is the place of the offset word that will lead to the list, not of the list itself. An
// instance takes 4 + 4 + 8 + 8 + 8 = 32 bytes.
void PutInstances(ImageWriter* image, uint64_t pointer, const AnimationInstance* list, uint32_t count) {
    // Widened before multiplying: a count of 0x08000000 times 32 would wrap to 0 in 32 bits and
    // reserve nothing.
    int64_t at = ReserveImageBlock(image, pointer, uint64_t(count) * AnimationInstanceImageSize);
    for (uint32_t i = 0; i < count && at > 0; ++i) {
        uint64_t p = uint64_t(at) + uint64_t(i) * AnimationInstanceImageSize;
        PutImageU32(image, p, list[i].Id);
        PutImageU32(image, p + 4, list[i].AnimationID);
        PutImageF64(image, p + 8, list[i].PauseTime);
        PutImageF64(image, p + 16, list[i].StartTime);
        PutImageF64(image, p + 24, list[i].EndTime);
    }
}

// Fills the list from an offset and a count that come from the image and may be damaged. No block
// is fine for a count of 0 and gives an empty list; for another count it is an error.
int GetInstances(ImageReader* image, uint64_t offset, uint32_t count, std::vector<AnimationInstance>* list) {
    const uint8_t* block = ImageArray(image, offset, count, AnimationInstanceImageSize);
    if (image->Failed || (count != 0 && !block)) return -1;
    // Sized after the range check, so a damaged count cannot ask for a huge list.
    list->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t p = uint64_t(block - image->Bytes) + uint64_t(i) * AnimationInstanceImageSize;
        (*list)[i] = {ImageU32(image, p), ImageU32(image, p + 4), ImageF64(image, p + 8),
                      ImageF64(image, p + 16), ImageF64(image, p + 24)};
    }
    return 0;
}

} // namespace

// The writer is set up afresh here, so what it held before is lost. On -1 it may contain part of
// an image, which must not be used. A sprite without a name is refused, as is a count without its
// array.
int WriteSpriteImage(const Sprite* sprite, ImageWriter* image) {
    if (!sprite || !sprite->Name || !sprite->Name[0]) return -1;
    if ((sprite->LayerCount != 0 && !sprite->Layers) || (sprite->InstanceCount != 0 && !sprite->Instances))
        return -1;
    if (InitImageWriter(image, SpriteImageSize) != 0) return -1;
    // Word 0 is left for the offset of the name, stored further down. Word 16 is skipped too and
    // stays 0: it is the place of the Parent cache, which means nothing outside the running
    // program.
    PutImageU32(image, 4, sprite->Id);
    PutImageU32(image, 8, sprite->Flags);
    PutImageU32(image, 12, sprite->ParentID);
    for (int i = 0; i < 4; ++i) PutImageU32(image, 20 + 4 * uint64_t(i), sprite->UserData[i]);
    PutLook(image, 36, sprite->Transformation, sprite->Diffuse, sprite->Specular);
    PutImageU32(image, 104, sprite->LayerCount);
    for (int i = 0; i < 4; ++i) PutImageU32(image, 112 + 4 * uint64_t(i), sprite->Current.UserData[i]);
    PutLook(image, 128, sprite->Current.Transformation, sprite->Current.Diffuse, sprite->Current.Specular);
    PutImageU32(image, 196, sprite->InstanceCount);
    // From here on the order of the calls is the layout: each block lands behind the one before.
    // Swapping two of them would still read back, but would change the bytes of the saved image.
    AppendImageCStr(image, 0, sprite->Name);
    PutInstances(image, 200, sprite->Instances, sprite->InstanceCount);
    int64_t layers = ReserveImageBlock(image, 108, uint64_t(sprite->LayerCount) * LayerImageSize);
    for (uint32_t i = 0; i < sprite->LayerCount && layers > 0; ++i) {
        const Layer& layer = sprite->Layers[i];
        uint64_t at = uint64_t(layers) + uint64_t(i) * LayerImageSize;
        PutImageU32(image, at, layer.Sort);
        PutImageU32(image, at + 4, layer.ImageID);
        PutLook(image, at + 8, layer.Transformation, layer.Diffuse, layer.Specular);
        PutImageU32(image, at + 76, layer.Current.Sort);
        PutImageU32(image, at + 80, layer.Current.ImageID);
        PutLook(image, at + 84, layer.Current.Transformation, layer.Current.Diffuse, layer.Current.Specular);
        PutImageU32(image, at + 152, layer.InstanceCount);
    }
    // A second pass, because the layer records must lie next to each other as one array; their
    // instance lists can only follow once that array has been reserved. Offset 156 is the last
    // word of a 160-byte layer.
    for (uint32_t i = 0; i < sprite->LayerCount && layers > 0; ++i) {
        const Layer& layer = sprite->Layers[i];
        if (layer.InstanceCount != 0 && !layer.Instances) return -1;
        PutInstances(image, uint64_t(layers) + uint64_t(i) * LayerImageSize + 156, layer.Instances,
                     layer.InstanceCount);
    }
    return image->Failed ? -1 : 0;
}

// The sprite that comes out owns nothing: its layers and instances lie in parts, and its Name
// comes from the image. Both must live until CreateSprite has made its copies. After -1 the sprite
// is only partly filled.
int ReadSpriteImage(ImageReader* image, Sprite* sprite, SpriteImageParts* parts) {
    InitSpriteTemplate(sprite);
    parts->Instances.clear();
    parts->Layers.clear();
    parts->LayerInstances.clear();
    // Covers the fixed fields up to byte 204 in one go, before the first of them is read.
    if (!ImageHas(image, SpriteImageSize)) return -1;
    sprite->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    sprite->Id = ImageU32(image, 4);
    sprite->Flags = ImageU32(image, 8);
    sprite->ParentID = ImageU32(image, 12);
    for (int i = 0; i < 4; ++i) sprite->UserData[i] = ImageU32(image, 20 + 4 * uint64_t(i));
    GetLook(image, 36, &sprite->Transformation, sprite->Diffuse, sprite->Specular);
    for (int i = 0; i < 4; ++i) sprite->Current.UserData[i] = ImageU32(image, 112 + 4 * uint64_t(i));
    GetLook(image, 128, &sprite->Current.Transformation, sprite->Current.Diffuse, sprite->Current.Specular);
    // Kept in local variables until the arrays behind them have passed their checks; the sprite
    // gets counts and pointers together at the end.
    uint32_t layerCount = ImageU32(image, 104);
    uint32_t instanceCount = ImageU32(image, 196);
    if (image->Failed || !sprite->Name) return -1;
    if (GetInstances(image, ImageU32(image, 200), instanceCount, &parts->Instances) != 0) return -1;
    const uint8_t* layers = ImageArray(image, ImageU32(image, 108), layerCount, LayerImageSize);
    if (image->Failed || (layerCount != 0 && !layers)) return -1;
    parts->Layers.resize(layerCount);
    // Both vectors get their full size before the loop, so the references taken inside it are not
    // moved by later growth.
    parts->LayerInstances.resize(layerCount);
    for (uint32_t i = 0; i < layerCount; ++i) {
        Layer& layer = parts->Layers[i];
        InitLayerTemplate(&layer);
        uint64_t at = uint64_t(layers - image->Bytes) + uint64_t(i) * LayerImageSize;
        layer.Sort = ImageU32(image, at);
        layer.ImageID = ImageU32(image, at + 4);
        GetLook(image, at + 8, &layer.Transformation, layer.Diffuse, layer.Specular);
        layer.Current.Sort = ImageU32(image, at + 76);
        layer.Current.ImageID = ImageU32(image, at + 80);
        GetLook(image, at + 84, &layer.Current.Transformation, layer.Current.Diffuse, layer.Current.Specular);
        layer.InstanceCount = ImageU32(image, at + 152);
        std::vector<AnimationInstance>& list = parts->LayerInstances[i];
        if (GetInstances(image, ImageU32(image, at + 156), layer.InstanceCount, &list) != 0) return -1;
        layer.Instances = list.empty() ? nullptr : list.data();
    }
    sprite->InstanceCount = instanceCount;
    sprite->Instances = parts->Instances.empty() ? nullptr : parts->Instances.data();
    sprite->LayerCount = layerCount;
    sprite->Layers = parts->Layers.empty() ? nullptr : parts->Layers.data();
    return image->Failed ? -1 : 0;
}

// Each record goes through ReadSpriteImage, whose result borrows its arrays, and then
// CreateSprite, which copies them.
ResourceId LoadSprites(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&SpriteRegistry, package, id, SpriteType, ReadSpriteImage, CreateSprite);
}

int SaveSprites(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&SpriteRegistry, package, id, SpriteType, itemFlags, WriteSpriteImage);
}
