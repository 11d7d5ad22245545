// The narrator's voiced lines: flite speaks each line to PCM, and the phones of its utterance give the mouth
// pictures of the line's lip-sync.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A voiced line: its package, its file Generated/<Stem>.ogg, its Sound's name as the definition file writes
// it, whether it has a Lipsync (named <Stem> in camel case and "Lipsync"), its text's key in strings.txt
// (what is spoken is what the subtitle shows), and the Speech that plays it, a define of the id table, or
// null when the definition file writes its own.
struct VoicedLine {
    const char* Package;
    const char* Stem;
    const char* Sound;
    bool Lipsync;
    const char* Key;
    const char* Speech = nullptr;
};
// The story map's lines.
extern const VoicedLine StoryLines[];
extern const size_t StoryLineCount;

// One phone as flite's segment relation gives it: its name and when it starts (the end of the phone before
// it), in seconds from the line's start.
struct PhonemeEvent {
    std::string Name;
    double Time;
};

enum class Mouth { Closed, Half, Open };

// The mouth a phoneme makes: closed for silence and the lip sounds m, b, p; open for the open vowels; half
// open for the rest.
Mouth MouthOf(const std::string& phoneme);

// One frame of a lip-sync: a mouth shown from Begin to End seconds after the line starts.
struct LipsyncFrame {
    double Begin, End;
    Mouth Shape;
};

// The frames of a line: each phoneme's mouth from its event to the next (the last to the line's end), a run
// of the same mouth made one frame, and no frame of zero length.
std::vector<LipsyncFrame> LipsyncFrames(const std::vector<PhonemeEvent>& events, double duration);

// A line spoken by the narrator's voice: mono samples in [-1, 1] at Rate, and its phones; each text is spoken
// once and kept. Empty samples when it could not speak.
struct SpokenLine {
    std::vector<float> Samples;
    int Rate = 0;
    std::vector<PhonemeEvent> Events;
};
const SpokenLine& SpeakLine(const std::string& text);
