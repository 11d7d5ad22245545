// The progress load: main-loop steps at the start and every 15 Textures, the loading picture cycling across
// loads, a group that fails ending the load, and a quit reported by a step.
#include "content/ids.h"
#include "frontend/shell/shell.h"

#include "engine/package/package.h"
#include "engine/scene/sprite.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<ResourceId> Loads;
std::vector<ResourceId> SeenAtSteps; // the loading picture each step found
int QuitAtStep = -1;
ResourceId FailingGroup = NoId;

ResourceId CountLoad(ResourceId, ResourceId id) {
    Loads.push_back(id);
    return id == FailingGroup ? NoId : id;
}

int FakeStep() {
    SeenAtSteps.push_back(GetLayerImage(ContentId::LoadingPicture, 1));
    return int(SeenAtSteps.size()) == QuitAtStep ? 1 : 0;
}

TEST(ProgressLoad, StepsTheMainLoopEveryFifteenTexturesAndCyclesThePicture) {
    uint32_t blocksBefore = LiveBlockCount;
    static const ResourceKindRow rows[] = {{TextureType, CountLoad, nullptr, nullptr},
                                           {MaterialType, CountLoad, nullptr, nullptr}};
    SetResourceKinds(rows, 2);
    EnablePackages();
    EnableSprites();
    Sprite sprite;
    InitSpriteTemplate(&sprite);
    sprite.Name = const_cast<char*>("LoadingPicture_iijnkkokjmj");
    Layer layers[2];
    for (Layer& layer : layers) InitLayerTemplate(&layer);
    sprite.LayerCount = 2;
    sprite.Layers = layers;
    ASSERT_EQ(CreateSprite(&sprite), ContentId::LoadingPicture);

    std::string path = "progress_" + std::to_string(getpid()) + ".opx";
    ResourceId p = OpenPackage(path.c_str(), FileCreateAlways, 0);
    ASSERT_NE(p, NoId);
    uint8_t byte = 0;
    for (ResourceId id = 1; id <= 32; ++id) {
        uint32_t type = id == 16 ? MaterialType : TextureType; // one Material among 31 Textures
        AppendGroup(p, id, type);
        AppendItem(p, id, type, &byte, 1, 0);
    }
    ProgressTextureCount = 0;
    ProgressImageIndex = 1;
    ResourceId initial = GetLayerImage(ContentId::LoadingPicture, 1);

    EXPECT_EQ(LoadPackageWithProgress(p, FakeStep), 0);
    // At the start, after the 15th and after the 30th texture; each pumped step moves the picture on.
    EXPECT_EQ(SeenAtSteps, (std::vector<ResourceId>{initial, initial, ContentId::LoadingProgress2}));
    EXPECT_EQ(GetLayerImage(ContentId::LoadingPicture, 1), ContentId::LoadingProgress3);
    EXPECT_EQ(Loads.size(), 32u);
    EXPECT_EQ(ProgressTextureCount, 1u);

    // The count and the picture run on into the next load; after the fourth picture comes the first.
    SeenAtSteps.clear();
    EXPECT_EQ(LoadPackageWithProgress(p, FakeStep), 0);
    EXPECT_EQ(SeenAtSteps, (std::vector<ResourceId>{ContentId::LoadingProgress3, ContentId::LoadingProgress3,
                                                    ContentId::LoadingProgress4}));
    EXPECT_EQ(GetLayerImage(ContentId::LoadingPicture, 1), ContentId::LoadingProgress1);

    // A quit reported by a pumped step ends the load at once, and so does one reported by the first step.
    for (int quitAt : {2, 1}) {
        Loads.clear();
        SeenAtSteps.clear();
        QuitAtStep = quitAt;
        ProgressTextureCount = 0;
        QuitRequested = 0;
        EXPECT_EQ(LoadPackageWithProgress(p, FakeStep), 1);
        EXPECT_EQ(QuitRequested, 1);
        EXPECT_EQ(Loads.size(), quitAt == 2 ? 14u : 0u);
    }
    QuitAtStep = -1;
    QuitRequested = 0;

    // A group that does not load ends the load there.
    Loads.clear();
    FailingGroup = 20;
    EXPECT_EQ(LoadPackageWithProgress(p, FakeStep), -2);
    EXPECT_EQ(Loads.size(), 20u);
    FailingGroup = NoId;

    EXPECT_EQ(ClosePackage(p), 0);
    EXPECT_EQ(LoadPackageWithProgress(p, FakeStep), -1);
    remove(path.c_str());
    SetResourceKinds(nullptr, 0);
    EXPECT_EQ(DestroyAllSprites(), 0);
    EXPECT_EQ(LiveBlockCount, blocksBefore);
}

} // namespace
