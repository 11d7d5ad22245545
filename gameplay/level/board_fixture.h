// For the tests of the rooms that play a board: the name content gives an id of the id table, so that a
// test's own record (a sound, an emitter, a sprite) carries the id the code looks up; and a fixture with the
// engine's registries, the game and board roots and a player whose tips are off, on the stepped clock.
#pragma once

#include "content/ids.h"
#include "engine/audio/audio_fixture.h"
#include "engine/content/button.h"
#include "engine/content/level.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "frontend/profiles/profile_fixture.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/level/game.h"

inline const char* ContentName(ResourceId id) {
    for (const ContentIdRow& row : ContentIdTable)
        if (row.Id == id) return row.Name;
    return "";
}

class BoardRoomTest : public AudioTest {
  protected:
    static constexpr double Frame = 1.0 / 64;

    void SetUp() override {
        AudioTest::SetUp();
        for (int (*enable)() :
             {EnableSprites, EnableEmiters, EnableImageRegistry, EnableButtons, EnableProfiles, EnableLevels})
            ASSERT_EQ(enable(), 0);
        ASSERT_EQ(InitAnimationNames(), 0);
        for (ResourceId id : {ContentId::GameRoot, ContentId::BoardRoot}) {
            Sprite root;
            InitSpriteTemplate(&root);
            root.Name = const_cast<char*>(ContentName(id));
            ASSERT_EQ(CreateSprite(&root), id);
        }
        Profile t;
        FillProfile(&t, 2);
        t.Name = const_cast<char*>("Player1");
        t.ShowTips = 0;
        CurrentProfileId = CreateProfile(&t);
        UpdateCurrentProfile();
        ASSERT_NE(CurrentProfile, nullptr);
    }
    void TearDown() override {
        if (CurrentLevel) ReleaseLevelObjects(CurrentLevel);
        CurrentLevel = nullptr;
        PlayState = PlayTransition;
        DestroyAllProfiles();
        CurrentProfileId = NoId;
        UpdateCurrentProfile();
        EXPECT_EQ(DestroyAllButtons(), 0);
        EXPECT_EQ(DestroyAllEmiters(), 0);
        EXPECT_EQ(DestroyAllSprites(), 0);
        EXPECT_EQ(DestroyAllImages(), 0);
        EXPECT_EQ(DestroyAllSounds(), 0);
        AudioTest::TearDown();
    }
    // Steps the clock and the timers frame by frame.
    void Frames(double seconds) {
        for (int n = int(seconds / Frame + 0.5); n > 0; --n) {
            FakeCounterValue += int64_t(Frame * 1e9);
            Step();
        }
    }
};
