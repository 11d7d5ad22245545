// <Speech>, <Lipsync> and <Label> with their children: defaults that differ (a Voice's 0, a Frame's and a
// Text's -1), <TextFormatting> replaced whole, refusals, and a package that loads them back equal.
#include "compiler/compile_test_fixture.h"
#include "engine/content/label.h"
#include "engine/content/lipsync.h"
#include "engine/content/speech.h"
#include "engine/package/package.h"
#include "engine/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compiles small definition texts through the CompileTest fixture and inspects what lands in the
// engine's speech, lipsync and label registries. One shared text serves two tests: the first reads
// the created records field by field, and the last saves them to a package, clears the registries
// and loads them again. A table of bad texts checks that a refused compile leaves a diagnostic and
// no record. Records are looked up by the hash of their name, so a name changed in the text must
// change in the lookups too.
class SpeechElementTest : public CompileTest {};

// What is left out matters as much as what is given: the second Voice has no SoundID or LipsyncID,
// the second Frame no ImageID and the second Text nothing at all, so their defaults can be read. A
// changed value here needs a changed expectation in the first test, while the package test
// compares whatever the text produced.
const char* const Definitions = R"(<OPUX>
<Speech>Name="intro line" Flags=1 FontID="font"
  <TextFormatting>Color=0xFF00FF00 Size=12F</TextFormatting>
  <TextFormatting>Width=640F Flags=0x41</TextFormatting>
  <Voice>SoundID="line 1" StringID="text 1" LipsyncID="lips 1"</Voice>
  <Voice>StringID="text 2"</Voice>
</Speech>
<Lipsync>Name="lips 1" ParentSpriteID="head" Sort=-2
  <Frame>BeginTime=0.1F EndTime=0.3F ImageID="mouth o"</Frame>
  <Frame>BeginTime=0.3F</Frame>
</Lipsync>
<Label>Name="menu texts" Flags=4
  <Text>StringID="play" FontID="font" ImageID="play image"<TextFormatting>Y=4F</TextFormatting></Text>
  <Text></Text>
</Label>
</OPUX>)";

TEST_F(SpeechElementTest, FillsTheRecordsWithTheirDefaults) {
    ASSERT_EQ(Compile(Definitions), 0) << diagnostic;
    const Speech* speech = GetSpeech(HashName("intro line"));
    ASSERT_NE(speech, nullptr);
    EXPECT_EQ(speech->FontID, HashName("font"));
    EXPECT_EQ(speech->CurrentVoice, -1);
    EXPECT_EQ(speech->BalloonSprite, NoId);
    EXPECT_EQ(speech->Timer, NoId); // from the engine's template: 0 would name a live timer
    // The second <TextFormatting> replaces the first whole.
    EXPECT_EQ(speech->Format.Color, 0u);
    // The first block gave 12F, so merging the two blocks would leave 12 here instead of 0.
    EXPECT_EQ(speech->Format.Size, 0.0f);
    EXPECT_EQ(speech->Format.Width, 640.0f);
    EXPECT_EQ(speech->Format.Flags, 0x41u);
    // A fatal assertion, because the lines below index Voices[1] and must not run on a shorter
    // array.
    ASSERT_EQ(speech->VoiceCount, 2u);
    EXPECT_EQ(speech->Voices[0].LipsyncID, HashName("lips 1"));
    EXPECT_EQ(speech->Voices[1].SoundID, 0u); // a Voice's ids default to 0
    EXPECT_EQ(speech->Voices[1].LipsyncID, 0u);

    const Lipsync* lips = GetLipsync(HashName("lips 1"));
    ASSERT_NE(lips, nullptr);
    EXPECT_EQ(lips->ParentSpriteID, HashName("head"));
    EXPECT_EQ(lips->Sort, -2);
    EXPECT_EQ(lips->Timer, NoId);
    ASSERT_EQ(lips->FrameCount, 2u);
    // Exact equality holds only if the parser rounds 0.1F to the same float as the compiler does.
    EXPECT_EQ(lips->Frames[0].BeginTime, 0.1f);
    EXPECT_EQ(lips->Frames[0].ImageID, HashName("mouth o"));
    EXPECT_EQ(lips->Frames[1].ImageID, NoId);

    const Label* label = GetLabel(HashName("menu texts"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Flags, 4u);
    ASSERT_EQ(label->TextCount, 2u);
    EXPECT_EQ(label->Texts[0].ImageID, HashName("play image"));
    EXPECT_EQ(label->Texts[0].Format.Y, 4.0f);
    EXPECT_EQ(label->Texts[0].Format.Color, 0u); // no Color: transparent black
    EXPECT_EQ(label->Texts[1].StringID, NoId);
    EXPECT_EQ(label->Texts[1].FontID, NoId);
    EXPECT_EQ(label->Texts[1].ImageID, NoId);
}

TEST_F(SpeechElementTest, Refusals) {
    // Among the rows are a child its parent does not take (Frame in Speech, Voice in Label), a
    // value of the wrong kind (SoundID=1.5F, BeginTime=1 without its F) and a child element
    // standing at the top level.
    const char* const bad[] = {
        R"(<Speech>Name="s" <Frame></Frame></Speech>)",
        R"(<Speech>Name="s" <Voice>SoundID=1.5F</Voice></Speech>)",
        R"(<Lipsync>Name="l" <Frame>BeginTime=1</Frame></Lipsync>)",
        R"(<Lipsync>Name="l" Sort="x"</Lipsync>)",
        R"(<Label>Name="b" <Text>ImageID=""</Text></Label>)",
        R"(<Label>Name="b" <Voice></Voice></Label>)",
        R"(<Text></Text>)",
        R"(<Voice></Voice>)",
    };
    for (const char* text : bad) {
        EXPECT_EQ(Compile(std::string("<OPUX>") + text + "</OPUX>"), -1) << text;
        EXPECT_FALSE(diagnostic.empty()) << text;
        // The counts are added up so that a record left behind shows whichever of the three kinds
        // it is.
        EXPECT_EQ(SpeechRegistry.Count + LipsyncRegistry.Count + LabelRegistry.Count, 0u) << text;
    }
}

// Serialises a record with the writer of its kind, so that records can be compared by content
// after their addresses have changed. A null record or a nonzero result from the writer gives an
// empty vector.
template <class Record>
std::vector<uint8_t> ImageOf(const Record* record, int (*write)(const Record*, ImageWriter*)) {
    ImageWriter w;
    if (!record || write(record, &w) != 0) return {};
    return std::vector<uint8_t>(w.Bytes, w.Bytes + w.Length);
}

TEST_F(SpeechElementTest, ABuiltPackageLoadsThemBackEqual) {
    ASSERT_EQ(EnablePackagesAndKinds(), 0);
    ASSERT_EQ(Compile(Definitions), 0) << diagnostic;
    ResourceId speech = HashName("intro line"), lips = HashName("lips 1"), label = HashName("menu texts");
    // Taken while the compiled records still exist, as the reset below removes them.
    std::vector<uint8_t> images[3] = {ImageOf(GetSpeech(speech), WriteSpeechImage),
                                      ImageOf(GetLipsync(lips), WriteLipsyncImage),
                                      ImageOf(GetLabel(label), WriteLabelImage)};
    ResourceId package = OpenPackage("speech_element.opx", FileCreateAlways, 0);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(SaveResources(package, nullptr, 7), 0);
    std::vector<uint32_t> types;
    for (uint32_t g = 0; g < GetPackage(package)->GroupCount; ++g)
        types.push_back(GetPackage(package)->Groups[g].Type);
    EXPECT_EQ(types, (std::vector<uint32_t>{SpeechType, LipsyncType, LabelType}));
    ClosePackage(package);
    // Without this reset the compiled records would still be registered, and the comparisons below
    // could pass with nothing loaded.
    ASSERT_EQ(ResetDefinitionRegistries(), 0);

    package = OpenPackage("speech_element.opx", FileRead, 1);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(LoadGroups(package, nullptr), 0);
    EXPECT_EQ(ImageOf(GetSpeech(speech), WriteSpeechImage), images[0]);
    EXPECT_EQ(ImageOf(GetLipsync(lips), WriteLipsyncImage), images[1]);
    EXPECT_EQ(ImageOf(GetLabel(label), WriteLabelImage), images[2]);
    EXPECT_EQ(UnloadGroups(package, nullptr), 0);
    EXPECT_EQ(SpeechRegistry.Count + LipsyncRegistry.Count + LabelRegistry.Count, 0u);
    CloseAllPackages();
}

} // namespace
