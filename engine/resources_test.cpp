// The per-type dispatch: a Sound saved on its own keeps its record plain, while a built package gives it the
// build's flags like every other kind.
#include "engine/resources.h"

#include "engine/audio/sound.h"
#include "engine/render/material.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

TEST(ResourceKinds, ASoundAloneIsSavedPlainAndABuildGivesItTheBuildFlags) {
    uint32_t blocksBefore = LiveBlockCount;
    InstallResourceKinds();
    EnablePackages();
    EnableMaterials();
    AudioReady = 1; // a Sound without decoder and buffer needs no audio device
    Sound sound;
    InitSoundTemplate(&sound);
    sound.Name = const_cast<char*>("quiet");
    sound.Type = SoundNoDecoder;
    sound.Flags = SoundNoBuffer;
    ResourceId soundId = CreateSound(&sound);
    ASSERT_NE(soundId, NoId);
    Material material;
    InitMaterialTemplate(&material);
    material.Name = const_cast<char*>("face");
    ResourceId materialId = CreateMaterial(&material);
    ASSERT_NE(materialId, NoId);

    std::string path = "kinds_" + std::to_string(getpid()) + ".opx";
    ResourceId alone = OpenPackage(path.c_str(), FileCreateAlways, 0);
    ASSERT_EQ(SaveResource(alone, soundId, SoundResourceType, 7), 0);
    ASSERT_EQ(SaveResource(alone, materialId, MaterialType, 7), 0);
    EXPECT_EQ(GetPackageItem(alone, soundId, SoundResourceType, 0)->Flags, 0u);
    EXPECT_EQ(GetPackageItem(alone, materialId, MaterialType, 0)->Flags, 7u);
    ClosePackage(alone);

    ResourceId built = OpenPackage(path.c_str(), FileCreateAlways, 0);
    ASSERT_EQ(SaveResources(built, nullptr, ItemPacked), 0);
    EXPECT_EQ(GetPackageItem(built, soundId, SoundResourceType, 0)->Flags, uint32_t(ItemPacked));
    EXPECT_EQ(GetPackageItem(built, materialId, MaterialType, 0)->Flags, uint32_t(ItemPacked));
    EXPECT_EQ(CloseAllPackages(), 0);
    remove(path.c_str());

    EXPECT_EQ(DestroyAllSounds(), 0);
    EXPECT_EQ(DestroyAllMaterials(), 0);
    EXPECT_EQ(LiveBlockCount, blocksBefore);
}

} // namespace
