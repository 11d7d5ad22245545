// The narrator's voiced lines: espeak-ng with one voice kept across the game, the lines encoded as Ogg
// Vorbis, and per package a fragment (Generated/<package>_voices.inc) with each line's <Sound> and the
// <Lipsync> its phoneme events give.
#include "content/generator/voices.h"

#include "content/generator/generator.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The narrator: an English voice, unhurried, a little low.
constexpr const char* NarratorVoice = "en-gb-x-rp";
constexpr int NarratorRate = 150; // words a minute
constexpr int NarratorPitch = 38; // 0 to 100, 50 the voice's own

using Line = VoicedLine;

const Line Lines[] = {
    {"cave", "narrator_welcome", "\"NarratorWelcomeSound\"", true, "NarratorWelcomeText"},
    {"menu", "speech_sample", "SpeechSample", false, "SpeechSampleText"},
    {"data", "combo_voice_3", "ComboVoice3", false, "ComboVoice3Text"},
    {"data", "combo_voice_6", "ComboVoice6", false, "ComboVoice6Text"},
    {"data", "combo_voice_9", "ComboVoice9", false, "ComboVoice9Text"},
    {"intro", "intro_line_1", "\"IntroLine1Sound\"", true, "IntroLine1Text"},
    {"intro", "intro_line_2", "\"IntroLine2Sound\"", true, "IntroLine2Text"},
    {"intro", "intro_line_3", "\"IntroLine3Sound\"", true, "IntroLine3Text"},
    {"intro", "intro_line_4", "\"IntroLine4Sound\"", true, "IntroLine4Text"},
    {"intro", "intro_line_5", "\"IntroLine5Sound\"", true, "IntroLine5Text"},
    {"intro", "intro_line_6", "\"IntroLine6Sound\"", true, "IntroLine6Text"},
    {"intro", "intro_line_7", "\"IntroLine7Sound\"", true, "IntroLine7Text"},
    {"intro", "intro_line_8", "\"IntroLine8Sound\"", true, "IntroLine8Text"},
    {"intro", "intro_line_9", "\"IntroLine9Sound\"", true, "IntroLine9Text"},
    {"intro", "intro_line_10", "\"IntroLine10Sound\"", true, "IntroLine10Text"},
    {"intro", "intro_line_11", "\"IntroLine11Sound\"", true, "IntroLine11Text"},
    {"intro", "intro_line_12", "\"IntroLine12Sound\"", true, "IntroLine12Text"},
    {"intro", "intro_line_13", "\"IntroLine13Sound\"", true, "IntroLine13Text"},
};

// The English strings by key, as UTF-8.
std::map<std::string, std::string> Strings;

std::vector<float>* Collecting = nullptr;
std::vector<PhonemeEvent>* CollectingEvents = nullptr;
int Rate = 0;

int Collect(short* samples, int count, espeak_EVENT* events) {
    for (int i = 0; i < count; ++i) Collecting->push_back(samples[i] / 32768.0f);
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e)
        if (e->type == espeakEVENT_PHONEME) {
            char name[9] = {};
            memcpy(name, e->id.string, 8);
            CollectingEvents->push_back({name, e->audio_position / 1000.0});
        }
    return 0;
}

std::string Real3(double seconds) {
    return Real(std::round(seconds * 1000) / 1000);
}

const char* MouthImage(Mouth shape) {
    switch (shape) {
    case Mouth::Closed:
        return "\"MouthClosedImage\"";
    case Mouth::Half:
        return "\"MouthHalfImage\"";
    default:
        return "\"MouthOpenImage\"";
    }
}

} // namespace

Mouth MouthOf(const std::string& phoneme) {
    // espeak-ng's English names: pauses start with '_'; the open vowels with a, A, E, O, V or 0 (a, aa, aI,
    // A:, A@, E, O:, OI, V, 0), and the diphthong eI opens wide too.
    if (phoneme.empty() || phoneme[0] == '_' || phoneme == "m" || phoneme == "b" || phoneme == "p")
        return Mouth::Closed;
    if (std::string("aAEOV0").find(phoneme[0]) != std::string::npos || phoneme == "eI") return Mouth::Open;
    return Mouth::Half;
}

std::vector<LipsyncFrame> LipsyncFrames(const std::vector<PhonemeEvent>& events, double duration) {
    std::vector<PhonemeEvent> sorted = events;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PhonemeEvent& a, const PhonemeEvent& b) { return a.Time < b.Time; });
    std::vector<LipsyncFrame> frames;
    for (size_t i = 0; i < sorted.size(); ++i) {
        double begin = std::max(0.0, sorted[i].Time);
        double end = i + 1 < sorted.size() ? sorted[i + 1].Time : duration;
        end = std::min(end, duration);
        if (!(end > begin)) continue;
        Mouth shape = MouthOf(sorted[i].Name);
        if (!frames.empty() && frames.back().Shape == shape && frames.back().End >= begin)
            frames.back().End = end;
        else
            frames.push_back({begin, end, shape});
    }
    return frames;
}

namespace {

// Every line's text in the order of the tables: espeak-ng carries a little of each utterance into the next,
// so the lines are spoken in this order whatever order their files are asked for.
std::vector<std::string> SpeakingOrder;
std::map<std::string, SpokenLine> Spoken;

const SpokenLine& SpeakOne(const std::string& text) {
    auto known = Spoken.find(text);
    if (known != Spoken.end()) return known->second;
    SpokenLine& line = Spoken[text];
    if (Rate == 0) {
        Rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_PHONEME_EVENTS);
        if (Rate <= 0 || espeak_SetVoiceByName(NarratorVoice) != EE_OK) {
            Rate = -1;
            return line;
        }
        espeak_SetSynthCallback(Collect);
        espeak_SetParameter(espeakRATE, NarratorRate, 0);
        espeak_SetParameter(espeakPITCH, NarratorPitch, 0);
    }
    if (Rate < 0) return line;
    Collecting = &line.Samples;
    CollectingEvents = &line.Events;
    espeak_ERROR result =
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    if (result == EE_OK) espeak_Synchronize();
    Collecting = nullptr;
    CollectingEvents = nullptr;
    if (result != EE_OK) line.Samples.clear();
    line.Rate = Rate;
    // A line can start on a voiced sound at its first sample; 20 ms of silence on either side keep the
    // encoded line's ends quiet. The mouth moves with the sound: its events move by the same lead.
    if (!line.Samples.empty()) {
        size_t lead = size_t(Rate / 50);
        line.Samples.insert(line.Samples.begin(), lead, 0.0f);
        line.Samples.insert(line.Samples.end(), lead, 0.0f);
        for (PhonemeEvent& event : line.Events) event.Time += double(lead) / Rate;
    }
    return line;
}

} // namespace

const SpokenLine& SpeakLine(const std::string& text) {
    if (Spoken.empty())
        for (const std::string& each : SpeakingOrder) SpeakOne(each);
    return SpeakOne(text);
}

void FinishVoices() {
    if (Rate > 0) espeak_Terminate();
    Rate = 0;
}

int LoadStrings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string bytes = read.str();
    if (!in || bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return -1;
    std::string key, text, *into = &key;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = uint8_t(bytes[i]) | uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (unit == '\t' && into == &key) {
            into = &text;
        } else if (unit == '\n') {
            if (!key.empty()) Strings[key] = text;
            key.clear(), text.clear(), into = &key;
        } else if (unit != '\r') {
            // UTF-16 to UTF-8; the strings hold no surrogate pairs.
            if (unit < 0x80) {
                *into += char(unit);
            } else if (unit < 0x800) {
                *into += char(0xC0 | unit >> 6), *into += char(0x80 | (unit & 0x3F));
            } else {
                *into += char(0xE0 | unit >> 12), *into += char(0x80 | (unit >> 6 & 0x3F)),
                    *into += char(0x80 | (unit & 0x3F));
            }
        }
    }
    return 0;
}

// The Speech of a line that has one: its subtitle in the balloon, the line's sound and its lip-sync.
std::string SpeechDefinition(const Line& line) {
    return "<Speech>\n    Name = " + std::string(line.Speech) +
           "\n    FontID = \"SubtitleFont\"\n    <TextFormatting> Size = 22.0F Color = 0xFFFFF4DC X = 40.0F "
           "Y = 22.0F "
           "Width = 640.0F Height = 100.0F Flags = 0x40 </TextFormatting>\n    <Voice> SoundID = " +
           line.Sound + " StringID = \"" + line.Key + "\" LipsyncID = \"" + CamelName(line.Stem) +
           "Lipsync\" </Voice>\n</Speech>\n";
}

void AddVoiceFiles(std::vector<GeneratedFile>* files) {
    std::map<std::string, std::vector<Line>> byPackage;
    std::vector<Line> all(std::begin(Lines), std::end(Lines));
    all.insert(all.end(), StoryLines, StoryLines + StoryLineCount);
    for (const Line& line : all)
        if (!Strings[line.Key].empty()) SpeakingOrder.push_back(Strings[line.Key]);
    for (const Line& line : all) {
        byPackage[line.Package].push_back(line);
        files->push_back({std::string("Generated/") + line.Stem + ".ogg",
                          [line] {
                              if (Strings[line.Key].empty()) return std::string(); // no such string
                              SpokenLine spoken = SpeakLine(Strings[line.Key]);
                              if (spoken.Samples.empty()) return std::string();
                              // A gentle soft limit evens the voice out, so it stands above the music.
                              float loudest = 0;
                              for (float x : spoken.Samples) loudest = std::max(loudest, std::fabs(x));
                              for (float& x : spoken.Samples)
                                  x = float(std::tanh(3.0 * x / std::max(loudest, 1e-6f)) / std::tanh(3.0));
                              LevelEffect(&spoken.Samples, spoken.Rate, VoiceLoudness, 0.5f);
                              return EncodeVorbis(spoken.Samples, 1, spoken.Rate, 0.4f);
                          },
                          true});
    }
    // Per package the Sounds of its lines, and apart from them the Lipsyncs, which need the mouth pictures.
    for (const char* package : {"common", "cave", "intro", "menu", "data"}) {
        std::vector<Line> lines = byPackage[package];
        for (bool lipsyncs : {false, true})
            files->push_back(
                {std::string("Generated/") + package + (lipsyncs ? "_lipsyncs.inc" : "_voices.inc"),
                 [lines, package, lipsyncs] {
                     std::string text = "; The " +
                                        std::string(lipsyncs ? "lip-syncs and speeches of the voiced lines"
                                                             : "voiced lines") +
                                        " of the " + package +
                                        " package, written by the content generator: do not edit.\n";
                     for (const Line& line : lines) {
                         if (Strings[line.Key].empty()) return std::string(); // no such string
                         const SpokenLine& spoken = SpeakLine(Strings[line.Key]);
                         if (spoken.Samples.empty()) return std::string();
                         text += "\n; \"" + Strings[line.Key] + "\"\n";
                         if (!lipsyncs) {
                             text += "<Sound> Name = " + std::string(line.Sound) +
                                     " Type = 1 FileName = \"Generated\\" + line.Stem + ".ogg\" </Sound>\n";
                             continue;
                         }
                         if (!line.Lipsync) continue;
                         double duration = double(spoken.Samples.size()) / spoken.Rate;
                         text += "<Lipsync>\n    Name = \"" + CamelName(line.Stem) + "Lipsync\"\n";
                         for (const LipsyncFrame& frame : LipsyncFrames(spoken.Events, duration))
                             text += "    <Frame> BeginTime = " + Real3(frame.Begin) +
                                     " EndTime = " + Real3(frame.End) +
                                     " ImageID = " + MouthImage(frame.Shape) + " </Frame>\n";
                         text += "</Lipsync>\n";
                         if (line.Speech) text += SpeechDefinition(line);
                     }
                     return text;
                 },
                 true});
    }
}
