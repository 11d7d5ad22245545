// The speech player on a stepped clock: line times, a narrated line with its sound, subtitle and mouth,
// speeches back to back on one balloon, stops, lengths, and the record image.
#include "content/ids.h"
#include "engine/content/content_test_fixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the speech player against a clock that moves only where a test calls StepAt, so a balloon,
// sound, subtitle or mouth can be checked just before and right at a due time. A test builds its
// resources, makes a speech from voices, starts it with PlaySpeech on the fixture's balloon, then
// steps. PlaySpeech only schedules: the first line begins at a later step, and its subtitle
// follows at the step after that. CurrentVoice and Timer tell how far a speech has got, with -1
// and NoId for idle.
class SpeechTest : public ContentTest {
  protected:
    ResourceId MakeSpeech(const char* name, std::vector<Voice> voices) {
        Speech t;
        InitSpeechTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.FontID = font;
        t.Format = TextFormatting{.Size = 20,
                                  .Color = 0xFFFFFFFF,
                                  .X = 100,
                                  .Y = 50,
                                  .Width = 800,
                                  .Height = 100,
                                  .Flags = TextLeft | TextTop};
        t.VoiceCount = uint32_t(voices.size());
        // The pointer is good only until this helper returns, because voices is a by-value
        // parameter. An empty list is passed as null with a count of 0.
        t.Voices = voices.empty() ? nullptr : voices.data();
        return CreateSpeech(&t);
    }
    // Compares with 1, so another result, such as an error code, reads as not shown.
    bool BalloonShown() { return IsSpriteVisible(balloon) == 1; }
};

// A text's time is 0.08 s for each unit, so 25 units give 2 s. The first case has both a sound and
// that text and must last the sound's 1 s, which shows that the sound takes precedence. Unusable
// ids and empty texts fall through to the plain second.
TEST_F(SpeechTest, ALineLastsItsSoundElseItsTextElseOneSecond) {
    ResourceId sound = MakeSound("line", OggFiles::LoopStereo); // 1 s
    ResourceId text25 = MakeString("25 units", u"TWENTY FIVE UNITS OF TEXT");
    ResourceId empty = MakeString("no text", u"");
    ResourceId none = MakeString("none", nullptr);
    struct Case {
        const char* what;
        Voice voice;
        float seconds;
    } cases[] = {
        {"a sound", {sound, text25, NoId}, 1.0f},
        {"25 units without a sound", {NoId, text25, NoId}, 2.0f},
        {"ids of 0 mean none", {0, text25, 0}, 2.0f},
        {"neither", {NoId, NoId, NoId}, 1.0f},
        {"all 0", {0, 0, 0}, 1.0f},
        {"a missing sound", {0x1234, NoId, NoId}, 1.0f},
        {"an empty text", {NoId, empty, NoId}, 1.0f},
        {"a string without text", {NoId, none, NoId}, 1.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(GetVoiceTime(&c.voice), c.seconds) << c.what;
}

TEST_F(SpeechTest, ANarratedLinePlaysItsSoundAndShowsItsSubtitleForItsLength) {
    ResourceId sound = MakeSound("line", OggFiles::LoopStereo); // 1 s
    ResourceId string = MakeString("hello", u"HELLO");
    ResourceId id = MakeSpeech("narration", {{sound, string, NoId}});
    ASSERT_EQ(PlaySpeech(id, balloon, 0.5f), 0);
    // The start delay is 0.5 s, so nothing may show yet.
    StepAt(0.4);
    EXPECT_FALSE(BalloonShown());
    StepAt(0.5); // the first line: balloon, appear, sound
    EXPECT_TRUE(BalloonShown());
    EXPECT_EQ(GetSpeech(id)->CurrentVoice, 0);
    EXPECT_EQ(GetSound(sound)->Playing, 1u);
    EXPECT_EQ(GetSound(sound)->Category, uint32_t(SoundSpeech));
    // The step that starts the line lays out no text; the subtitle waits for a step of its own.
    EXPECT_EQ(VertexCount(balloonText), 0);
    StepAt(0.55); // the subtitle, at the next pass: shadow then text, five glyphs each
    // Five glyphs of 6 vertices, drawn twice, make 60. The shadow takes vertices 0 to 29 and the
    // text 30 to 59, so the text is drawn over its shadow.
    ASSERT_EQ(VertexCount(balloonText), 60);
    const Image* text = GetImage(balloonText);
    EXPECT_EQ(text->Vertices[0].Diffuse, 0x60000000u);
    EXPECT_EQ(text->Vertices[30].Diffuse, 0xFFFFFFFFu);
    // Vertices 0 and 30 are the same corner of the first glyph, so their difference is the
    // shadow's offset of 2 in x and y.
    EXPECT_FLOAT_EQ(text->Vertices[0].x, text->Vertices[30].x + 2);
    EXPECT_FLOAT_EQ(text->Vertices[0].y, text->Vertices[30].y + 2);
    StepAt(1.45);
    EXPECT_TRUE(BalloonShown());
    EXPECT_EQ(GetSpeech(id)->CurrentVoice, 0);
    StepAt(1.5); // the line's second is up: the balloon fades
    // The speech has no current line from here on, though its balloon stays visible for the 0.25 s
    // fade, up to 1.75.
    EXPECT_EQ(GetSpeech(id)->CurrentVoice, -1);
    EXPECT_TRUE(BalloonShown());
    StepAt(1.74);
    EXPECT_TRUE(BalloonShown());
    StepAt(1.75);
    EXPECT_FALSE(BalloonShown());
    // The timer that ended the fade must not stay recorded, or the speech would look as if it
    // still had work pending.
    EXPECT_EQ(GetSpeech(id)->Timer, NoId);
}

TEST_F(SpeechTest, LinesFollowEachOtherWithTheOldSubtitleFadingFirst) {
    ResourceId one = MakeString("one", u"ONE");
    ResourceId two = MakeString("two", u"TWO WORDS");
    ResourceId id = MakeSpeech("two lines", {{0, one, 0}, {0, two, 0}});
    ASSERT_EQ(PlaySpeech(id, balloon, 0), 0);
    StepAt(0);
    StepAt(0.01);
    // Shadow and text, 6 vertices a glyph, 3 glyphs: 36.
    EXPECT_EQ(VertexCount(balloonText), 2 * 6 * 3);
    StepAt(0.01 + 0.24); // 3 units: 0.24 s
    EXPECT_EQ(GetSpeech(id)->CurrentVoice, 1);
    EXPECT_EQ(VertexCount(balloonText), 2 * 6 * 3); // the old subtitle fades for 0.25 s
    StepAt(0.26 + 0.25);
    // The second subtitle may replace the first only after the 0.25 s fade. Its space takes a quad
    // too, so "TWO WORDS" counts 9 glyphs and 108 vertices.
    EXPECT_EQ(VertexCount(balloonText), 2 * 6 * 9);
    // 9 units last 0.72 s, added to the step at 0.25 where the second line began.
    StepAt(0.01 + 0.24 + 0.72);
    EXPECT_EQ(GetSpeech(id)->CurrentVoice, -1);
}

// The times here are multiples of 1/8 s, which binary floating point holds exactly, so a step can
// land right on a due time without rounding.
TEST_F(SpeechTest, TwoSpeechesBackToBackOnOneBalloonKeepItShown) {
    ResourceId a = MakeSpeech("first", {{NoId, NoId, NoId}});
    ResourceId b = MakeSpeech("second", {{NoId, NoId, NoId}});
    ASSERT_EQ(PlaySpeech(a, balloon, 0), 0);
    StepAt(0);
    StepAt(1.0); // a's last line is done; its finish would come at 1.25
    ASSERT_EQ(GetSpeech(a)->CurrentVoice, -1);
    ASSERT_EQ(PlaySpeech(b, balloon, 0.125f), 0); // waiting for its first line over a's fade
    // b's line begins while a's fade is still under way; the next step reaches 1.25, where a's
    // finish would have hidden the balloon under b.
    StepAt(1.125);
    StepAt(1.25);
    EXPECT_TRUE(BalloonShown());
    StepAt(2.0);
    EXPECT_TRUE(BalloonShown());
    EXPECT_EQ(GetSpeech(b)->CurrentVoice, 0);
    // b began at 1.125, so its second ends here and its own fade hides the balloon at 2.375.
    StepAt(2.125);
    StepAt(2.375);
    EXPECT_FALSE(BalloonShown());

    // The same speech again during its own fade keeps its balloon too.
    ASSERT_EQ(PlaySpeech(a, balloon, 0), 0);
    StepAt(3.0);
    StepAt(4.0); // finished; its fade ends at 4.25
    ASSERT_EQ(PlaySpeech(a, balloon, 0), 0);
    // The second run begins before the first run's fade would end at 4.25, and the next step
    // passes that time.
    StepAt(4.125);
    StepAt(4.375);
    EXPECT_TRUE(BalloonShown());
    EXPECT_EQ(GetSpeech(a)->CurrentVoice, 0);
    // The running line still has its next step scheduled.
    EXPECT_NE(GetSpeech(a)->Timer, NoId);
}

TEST_F(SpeechTest, StopSpeechStopsSoundTextAndMouth) {
    ResourceId sound = MakeSound("line", OggFiles::LoopStereo);
    ResourceId string = MakeString("hello", u"HELLO");
    ResourceId mouth = MakeSpriteAs(ContentId::SpeakerMouth, {NoId, NoId});
    MakeAnimation(ContentId::MouthCrossFade, 0.1f, {0, 0}, {0.1f, 1});
    Frame frames[2] = {{0.0f, 0.3f, 0x501}, {0.3f, 0.9f, 0x502}};
    Lipsync lt;
    InitLipsyncTemplate(&lt);
    lt.Name = const_cast<char*>("lips");
    lt.FrameCount = 2;
    lt.Frames = frames;
    ResourceId lips = CreateLipsync(&lt);
    // The second line is there to catch a leftover step: if the stop failed to cancel it,
    // CurrentVoice would become 1 by the check at 3.0.
    ResourceId id = MakeSpeech("stopped", {{sound, string, lips}, {NoId, string, NoId}});
    ASSERT_EQ(PlaySpeech(id, balloon, 0), 0);
    StepAt(0);
    StepAt(0.05);
    EXPECT_EQ(GetLayerImage(mouth, 1), 0x501u);
    ASSERT_EQ(VertexCount(balloonText), 60);
    StepAt(0.125); // the appear began at 0: t = 0.125, so the disappear starts 0.125 s in
    // Taken before the stop, to show that cancelled timers make up for those the stop adds.
    uint32_t timers = TimerRegistry.Count;
    ASSERT_EQ(StopSpeech(id), 0);
    EXPECT_EQ(GetSpeech(id)->CurrentVoice, -1);
    EXPECT_EQ(GetSpeech(id)->Timer, NoId);
    EXPECT_EQ(GetLipsync(lips)->Timer, NoId);
    // Layer 1 goes back to the resting mouth and layer 0 is cleared, so no half-faded frame
    // remains.
    EXPECT_EQ(GetLayerImage(mouth, 1), ContentId::MouthRest);
    EXPECT_EQ(GetLayerImage(mouth, 0), NoId);
    EXPECT_LE(TimerRegistry.Count, timers); // the step and the mouth's frame went, the finish and fade came
    StepAt(0.24);
    EXPECT_TRUE(BalloonShown());
    // Halfway through a 0.25 s appear, the disappear has only 0.125 s left to run: 0.125 + 0.125 =
    // 0.25.
    StepAt(0.25);
    EXPECT_FALSE(BalloonShown());
    StepAt(0.75); // the sound's fade-out is over
    EXPECT_EQ(GetSound(sound)->Playing, 0u);
    StepAt(3.0); // nothing advances any more
    EXPECT_EQ(GetSpeech(id)->CurrentVoice, -1);
    EXPECT_FALSE(BalloonShown());

    // Idle, with nothing pending: nothing to cancel.
    timers = TimerRegistry.Count;
    // Stopping an idle speech succeeds and must not add a finish or fade timer; only an unknown id
    // gives -1.
    EXPECT_EQ(StopSpeech(id), 0);
    EXPECT_EQ(TimerRegistry.Count, timers);
    EXPECT_EQ(StopSpeech(0x1234), -1);
}

// The two texts differ in length so that vertex counts tell them apart: "HELLO" gives 60 and "ONE"
// 36. A subtitle left over from a would turn 60 into 36.
TEST_F(SpeechTest, AStoppedSpeechLeavesTheNextSpeechOnItsBalloonAlone) {
    ResourceId one = MakeString("one", u"ONE");
    ResourceId hello = MakeString("hello", u"HELLO");
    ResourceId a = MakeSpeech("stopped", {{0, one, 0}, {0, one, 0}});
    ResourceId b = MakeSpeech("next", {{0, hello, 0}});
    ASSERT_EQ(PlaySpeech(a, balloon, 0), 0);
    StepAt(0);
    StepAt(0.25); // a's second line: its subtitle would come at 0.5
    ASSERT_EQ(GetSpeech(a)->CurrentVoice, 1);
    ASSERT_EQ(StopSpeech(a), 0);
    ASSERT_EQ(PlaySpeech(b, balloon, 0), 0);
    StepAt(0.375);
    StepAt(0.4375);
    EXPECT_EQ(VertexCount(balloonText), 60);
    StepAt(0.5);
    // b began at 0.375 and lasts 5 x 0.08 = 0.4 s, so at 0.75 it is still on its line and a's old
    // subtitle time is past.
    StepAt(0.75);
    EXPECT_EQ(VertexCount(balloonText), 60);
    EXPECT_TRUE(BalloonShown());
}

TEST_F(SpeechTest, AStopOnABalloonWithALongAnimationFadesItInAQuarterSecond) {
    MakeAnimation(0x77, 100.0f, {0, 1}, {100, 1});
    ResourceId id = MakeSpeech("bob", {{NoId, NoId, NoId}});
    PlaySpriteAnimation(balloon, 0x77, 0, 0); // an idle bob, running from before the speech
    StepAt(5.0);
    ASSERT_EQ(PlaySpeech(id, balloon, 0), 0);
    StepAt(5.0);
    StepAt(5.5);
    // The appear is over by now, so the fade takes its full 0.25 s. It has to be timed by its own
    // length and not by the place reached in the 100 s animation.
    ASSERT_EQ(StopSpeech(id), 0);
    StepAt(5.74);
    EXPECT_TRUE(BalloonShown());
    StepAt(5.75);
    EXPECT_FALSE(BalloonShown());
}

TEST_F(SpeechTest, PlayingTwiceChangesNothingAndTwoBalloonsRunApart) {
    ResourceId other = MakeSprite("other balloon", {MakeImage("other text")}, false);
    ResourceId a = MakeSpeech("a", {{NoId, NoId, NoId}});
    ResourceId b = MakeSpeech("b", {{NoId, NoId, NoId}, {NoId, NoId, NoId}});
    ASSERT_EQ(PlaySpeech(a, balloon, 0.25f), 0);
    uint32_t timer = GetSpeech(a)->Timer;
    // A repeated play reports success but must not restart the timer or move the speech to the
    // other balloon.
    EXPECT_EQ(PlaySpeech(a, other, 0), 0); // waiting for its first line counts as playing
    EXPECT_EQ(GetSpeech(a)->Timer, timer);
    EXPECT_EQ(GetSpeech(a)->BalloonSprite, balloon);
    ASSERT_EQ(PlaySpeech(b, other, 0), 0);
    StepAt(0);
    StepAt(0.25);
    EXPECT_EQ(PlaySpeech(a, other, 0), 0); // playing
    EXPECT_EQ(GetSpeech(a)->BalloonSprite, balloon);
    EXPECT_TRUE(BalloonShown());
    EXPECT_EQ(IsSpriteVisible(other), 1);
    // b's lines run from 0 to 1 and 1 to 2, a's only line from 0.25 to 1.25. Each balloon
    // therefore hides 0.25 s after its own speech: 1.5 and 2.25.
    StepAt(1.0);
    EXPECT_EQ(GetSpeech(b)->CurrentVoice, 1);
    StepAt(1.25);
    StepAt(1.5);
    EXPECT_FALSE(BalloonShown());
    EXPECT_EQ(IsSpriteVisible(other), 1);
    StepAt(2.0);
    StepAt(2.25);
    EXPECT_EQ(IsSpriteVisible(other), 0);
    // A speech without lines is accepted with 0; only an unknown id is an error.
    EXPECT_EQ(PlaySpeech(MakeSpeech("silent", {}), balloon, 0), 0);
    EXPECT_EQ(PlaySpeech(0x1234, balloon, 0), -1);
}

// A line without a sound adds 0 here, although GetVoiceTime would give it time from its text or
// the plain second. One missing sound makes the whole length negative.
TEST_F(SpeechTest, LengthIsTheSumOfTheSoundsAndMinusOneWhenOneIsMissing) {
    ResourceId sound = MakeSound("line", OggFiles::LoopStereo);
    ResourceId text = MakeString("text", u"SOME TEXT");
    EXPECT_FLOAT_EQ(GetSpeechLength(MakeSpeech("no sounds", {{0, text, 0}, {NoId, NoId, NoId}})), 0.0f);
    EXPECT_FLOAT_EQ(GetSpeechLength(MakeSpeech("two", {{sound, 0, 0}, {0, text, 0}, {sound, 0, 0}})), 2.0f);
    EXPECT_LT(GetSpeechLength(MakeSpeech("missing", {{sound, 0, 0}, {0x4321, 0, 0}})), 0.0f);
    EXPECT_LT(GetSpeechLength(0x1234), 0.0f);
    ResourceId id = MakeSpeech("voices", {{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(GetSpeechVoice(id, 1)->LipsyncID, 6u);
    EXPECT_EQ(GetSpeechVoice(id, 2), nullptr);
    // The largest index would wrap to 0 if a bounds check added 1 to it.
    EXPECT_EQ(GetSpeechVoice(id, uint32_t(-1)), nullptr);
}

TEST_F(SpeechTest, TheImageKeepsItsFieldsAndALoadStartsIdle) {
    ResourceId id = MakeSpeech("saved", {{1, 2, 3}, {4, 5, 6}});
    Speech* speech = GetSpeech(id);
    speech->CurrentVoice = 1; // as if saved mid-line
    speech->Timer = 77;
    speech->BalloonSprite = balloon;
    ImageWriter w;
    ASSERT_EQ(WriteSpeechImage(speech, &w), 0);
    // 72 bytes of header, 8 of name and 24 of voices make 104.
    ASSERT_EQ(w.Length, 72u + 8 + 24); // "saved" padded to 8, two 12-byte voices
    auto word = [&](uint64_t at) {
        uint32_t v;
        memcpy(&v, w.Bytes + at, 4);
        return v;
    };
    EXPECT_EQ(word(0), 72u);
    EXPECT_EQ(word(12), 1u);
    // Playing state is written as it stands; it is the load that resets it.
    EXPECT_EQ(word(20), 77u);
    EXPECT_EQ(word(24), font);
    // The formatting block starts at 28 and takes 36 bytes, which puts the voice count right
    // behind it at 64.
    EXPECT_EQ(word(28 + 4), 0xFFFFFFFFu); // the subtitles' Color
    EXPECT_EQ(word(64), 2u);
    EXPECT_EQ(word(68), 80u);
    // Voices start at 80; skipping one of 12 bytes and two ids of 4 reaches the second voice's
    // LipsyncID.
    EXPECT_EQ(word(80 + 12 + 8), 6u);
    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Speech back;
    std::vector<Voice> voices;
    ASSERT_EQ(ReadSpeechImage(&r, &back, &voices), 0);
    EXPECT_EQ(back.CurrentVoice, -1);
    EXPECT_EQ(back.Timer, NoId);
    EXPECT_EQ(back.BalloonSprite, NoId);
    EXPECT_EQ(back.FontID, font);
    EXPECT_EQ(back.Format.Width, 800.0f);
    ASSERT_EQ(back.VoiceCount, 2u);
    EXPECT_EQ(back.Voices[1].SoundID, 4u);
    // Three voices would need bytes 80 to 116 of a 104-byte image, so the read must refuse the
    // count.
    uint32_t count = 3;
    memcpy(w.Bytes + 64, &count, 4);
    InitImageReader(&r, w.Bytes, w.Length);
    EXPECT_EQ(ReadSpeechImage(&r, &back, &voices), -1);
}

} // namespace
