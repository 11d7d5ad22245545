// <Sound>: the attributes reach the record, and the file is opened at the closing tag.
#include "compiler/compile_test_fixture.h"
#include "engine/audio/audio.h"
#include "engine/audio/ogg_fixture.h"
#include "engine/audio/sound.h"
#include "engine/timer/clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compiles one <Sound> at a time against a running audio system and a tone file written for the
// test. It checks that the attributes reach the record, that the format comes from the opened
// file, and that bad values and files that cannot be opened are refused. The audio system has to
// be up before the base fixture and go down after it.
class SoundElementTest : public CompileTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteOggTone("element_tone.ogg", 2, 22050, 2205));
        AudioOutputOptions = SoundCardOptions{SoundOutputPull, 0};
        AudioThreadEnabled = 0;
        ASSERT_EQ(StartClock(), 0); // InitEngine's, which the audio start-up follows
        ASSERT_EQ(InitAudio(nullptr), 0);
        // Comes after InitAudio because resetting the sound kind marks its registry ready only
        // while SoundDevice exists.
        CompileTest::SetUp();
    }
    void TearDown() override {
        // Runs while audio is still up, before ShutdownAudio.
        CompileTest::TearDown();
        EXPECT_EQ(ShutdownAudio(), 0);
    }
    // Returns null when the compile fails, with the reason in diagnostic. The name is fixed, so a
    // second sound needs a reset in between.
    const Sound* SoundOf(const std::string& items) {
        int result = Compile("<OPUX><Sound>Name=\"effect\" " + items + "</Sound></OPUX>");
        return result == 0 ? GetSound(HashName("effect")) : nullptr;
    }
};

TEST_F(SoundElementTest, FillsTheRecordAndOpensTheFile) {
    const Sound* sound = SoundOf("Flags = 8 Type = 1 FileName = \"element_tone.ogg\" Volume = 0.5F Pan = -1F "
                                 "Frequency = 2F");
    ASSERT_NE(sound, nullptr) << diagnostic;
    EXPECT_EQ(sound->Flags, 8u);
    EXPECT_EQ(sound->Type, 1u);
    EXPECT_STREQ(sound->FileName, "element_tone.ogg");
    EXPECT_EQ(sound->Volume, 0.5f);
    EXPECT_EQ(sound->Pan, -1.0f);
    EXPECT_EQ(sound->Frequency, 2.0f);
    EXPECT_EQ(sound->Category, 0u);
    // Opened: the format comes from the stream, and the buffer holds it.
    EXPECT_EQ(sound->Channels, 2u);
    EXPECT_EQ(sound->SampleRate, 22050u);
    // 2205 frames of 2 channels with 2 bytes a sample: 8820 bytes.
    EXPECT_EQ(sound->PcmBytes, 2205u * 4);
    EXPECT_NE(sound->Buffer, nullptr);
    ASSERT_EQ(ResetDefinitionRegistries(), 0);

    // Defaults: Volume 1, no decoder (which needs SoundNoBuffer to be created at all).
    sound = SoundOf("Flags = 4");
    ASSERT_NE(sound, nullptr) << diagnostic;
    EXPECT_EQ(sound->Volume, 1.0f);
    EXPECT_EQ(sound->Type, 0u);
    EXPECT_EQ(sound->FileName, nullptr);
    EXPECT_EQ(sound->Channels, 1u);
    EXPECT_EQ(sound->BitsPerSample, 16u);
    EXPECT_EQ(sound->SampleRate, 44100u);
    EXPECT_EQ(sound->Buffer, nullptr);
}

TEST_F(SoundElementTest, Refusals) {
    struct Case {
        const char* items;
        const char* words;
    } cases[] = {
        {"Type = 1 FileName = \"missing.ogg\"", "cannot be created"},
        {"Type = 3 FileName = \"element_tone.ogg\"", "cannot be created"},
        {"Type = 0", "cannot be created"},
        {"Volume = 1", "real"},
        {"Type = 1F", "integer"},
        {"<UserData>x = 1</UserData>", "may not stand inside <Sound>"},
    };
    // The first three cases have well-formed attributes and fail when the sound is created at the
    // closing tag. The others are refused earlier, while their items are read.
    for (const Case& c : cases) {
        EXPECT_EQ(SoundOf(c.items), nullptr) << c.items;
        EXPECT_NE(diagnostic.find(c.words), std::string::npos) << c.items << ": " << diagnostic;
        ASSERT_EQ(ResetDefinitionRegistries(), 0);
    }
}

} // namespace
