// The narrator's voiced lines: flite's cmu_us_rms, a voice built from the recordings of a man with a low,
// unhurried voice, kept across the game; the lines resampled to 22050 Hz and encoded as Ogg Vorbis, and per
// package a fragment (Generated/<package>_voices.inc) with each line's <Sound> and the <Lipsync> its phones
// give.
#include "content/generator/voices.h"

#include "content/generator/generator.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

extern "C" {
#include <flite/flite.h>
cst_voice* register_cmu_us_rms(const char* voxdir);
void unregister_cmu_us_rms(cst_voice* voice);
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The narrator: an old lamplighter, so the voice speaks a little slower than its own pace.
constexpr float NarratorStretch = 1.1f;
// The rate the lines are stored at; the voice speaks at 16000 Hz.
constexpr int NarratorRate = 22050;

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
    // flite's US English phones: pau is silence; the open vowels are aa, ae, ah, ao, aw, ay, eh, ey, ow, oy.
    static const char* const closed[] = {"pau", "m", "b", "p"};
    static const char* const open[] = {"aa", "ae", "ah", "ao", "aw", "ay", "eh", "ey", "ow", "oy"};
    if (phoneme.empty()) return Mouth::Closed;
    for (const char* name : closed)
        if (phoneme == name) return Mouth::Closed;
    for (const char* name : open)
        if (phoneme == name) return Mouth::Open;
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

std::mutex SpokenLock;
// The voice speaks one line at a time in this process.
std::mutex VoiceLock;
std::map<std::string, SpokenLine> Spoken;
cst_voice* Voice = nullptr;

// The voice's 16000 Hz samples at NarratorRate: a windowed sinc between the samples, 16 either side.
std::vector<float> Resample(const short* samples, size_t count, int rate) {
    std::vector<float> out(size_t(double(count) * NarratorRate / rate));
    const int reach = 16;
    for (size_t n = 0; n < out.size(); ++n) {
        double x = double(n) * rate / NarratorRate;
        long centre = long(x);
        double sum = 0;
        for (long k = centre - reach + 1; k <= centre + reach; ++k) {
            if (k < 0 || k >= long(count)) continue;
            double d = x - double(k);
            double sinc = d == 0 ? 1 : sin(M_PI * d) / (M_PI * d);
            double window = 0.5 + 0.5 * cos(M_PI * d / reach);
            sum += samples[k] / 32768.0 * sinc * window;
        }
        out[n] = float(sum);
    }
    return out;
}

// The words the voice would say wrong, respelled for it: it spells "Hmm" out letter by letter. The subtitle
// keeps the word as written.
std::string ForTheVoice(const std::string& text) {
    static const std::pair<const char*, const char*> respelled[] = {
        {"Hmm", "Hum"}, {"hmm", "hum"}, {"hm", "hum"}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        bool start = i == 0 || !isalpha(uint8_t(text[i - 1]));
        for (const auto& [word, spoken] : respelled) {
            size_t n = strlen(word);
            if (start && text.compare(i, n, word) == 0 &&
                (i + n == text.size() || !isalpha(uint8_t(text[i + n])))) {
                out += spoken;
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// Speaks a line with the voice: its samples at NarratorRate and each phone from the end of the one before
// it, as the utterance's segment relation gives them.
SpokenLine Speak(const std::string& text) {
    SpokenLine line;
    {
        std::lock_guard<std::mutex> hold(SpokenLock);
        if (!Voice) {
            flite_init();
            Voice = register_cmu_us_rms(nullptr);
            if (Voice) feat_set_float(Voice->features, "duration_stretch", NarratorStretch);
        }
    }
    if (!Voice) return line;
    cst_utterance* utterance = flite_synth_text(ForTheVoice(text).c_str(), Voice);
    cst_wave* wave = utterance ? utt_wave(utterance) : nullptr;
    if (!wave || wave->num_samples <= 0) {
        if (utterance) delete_utterance(utterance);
        return line;
    }
    line.Samples = Resample(wave->samples, size_t(wave->num_samples), wave->sample_rate);
    line.Rate = NarratorRate;
    double start = 0;
    for (cst_item* segment = relation_head(utt_relation(utterance, "Segment")); segment;
         segment = item_next(segment)) {
        line.Events.push_back({item_feat_string(segment, "name"), start});
        start = item_feat_float(segment, "end");
    }
    delete_utterance(utterance);
    // A line can start on a voiced sound at its first sample; 20 ms of silence on either side keep the
    // encoded line's ends quiet. The mouth moves with the sound: its events move by the same lead.
    size_t lead = size_t(NarratorRate / 50);
    line.Samples.insert(line.Samples.begin(), lead, 0.0f);
    line.Samples.insert(line.Samples.end(), lead, 0.0f);
    for (PhonemeEvent& event : line.Events) event.Time += double(lead) / NarratorRate;
    return line;
}

} // namespace

namespace {

// The voice takes a tenth of a second a line, and the game has some hundred and fifty: the lines are spoken by
// eight processes of their own, each taking every eighth line, before the generator's threads start (flite
// is not known to be safe on two threads). Each writes its lines into a file of its own, read back once it
// has ended; a line whose child failed is spoken here after all.
constexpr int Speakers = 8;

template <typename T> void Put(FILE* file, const T& value) {
    fwrite(&value, sizeof value, 1, file);
}
template <typename T> bool Get(FILE* file, T* value) {
    return fread(value, sizeof *value, 1, file) == 1;
}

void WriteSpoken(FILE* file, uint32_t index, const SpokenLine& line) {
    Put(file, index);
    Put(file, uint32_t(line.Samples.size()));
    fwrite(line.Samples.data(), sizeof(float), line.Samples.size(), file);
    Put(file, int32_t(line.Rate));
    Put(file, uint32_t(line.Events.size()));
    for (const PhonemeEvent& event : line.Events) {
        Put(file, uint32_t(event.Name.size()));
        fwrite(event.Name.data(), 1, event.Name.size(), file);
        Put(file, event.Time);
    }
}

// One line as a child wrote it; false at the end of the file or on a line cut short.
bool ReadSpoken(FILE* file, size_t count, uint32_t* index, SpokenLine* line) {
    uint32_t samples = 0, events = 0;
    if (!Get(file, index) || *index >= count || !Get(file, &samples) || samples > (1u << 26)) return false;
    line->Samples.resize(samples);
    if (fread(line->Samples.data(), sizeof(float), samples, file) != samples) return false;
    if (!Get(file, &line->Rate) || !Get(file, &events) || events > 100000) return false;
    for (uint32_t e = 0; e < events; ++e) {
        uint32_t length = 0;
        if (!Get(file, &length) || length > 64) return false;
        PhonemeEvent event;
        event.Name.resize(length);
        if (fread(event.Name.data(), 1, length, file) != length || !Get(file, &event.Time)) return false;
        line->Events.push_back(event);
    }
    return true;
}

// The children speaking, and the texts they were given; collected at the first line asked for, so the
// generator's other work goes on meanwhile.
struct Speaker {
    FILE* File = nullptr;
    pid_t Child = 0;
};
Speaker Speaking[Speakers];
std::vector<std::string> SpeakingTexts;

void SpeakAll(const std::vector<std::string>& texts) {
    SpeakingTexts = texts;
    for (int c = 0; c < Speakers; ++c) {
        Speaker& speaker = Speaking[c];
        speaker.File = tmpfile();
        if (!speaker.File) continue;
        fflush(nullptr);
        speaker.Child = fork();
        if (speaker.Child == 0) {
            for (size_t i = size_t(c); i < texts.size(); i += Speakers)
                WriteSpoken(speaker.File, uint32_t(i), Speak(texts[i]));
            _exit(fflush(speaker.File) == 0 ? 0 : 1);
        }
    }
}

// Reads what the children spoke into Spoken; SpokenLock is held.
void CollectSpoken() {
    for (Speaker& speaker : Speaking) {
        if (!speaker.File) continue;
        int status = 0;
        bool ended = speaker.Child > 0 && waitpid(speaker.Child, &status, 0) == speaker.Child &&
                     WIFEXITED(status) && WEXITSTATUS(status) == 0;
        rewind(speaker.File);
        uint32_t index = 0;
        SpokenLine line;
        while (ended && ReadSpoken(speaker.File, SpeakingTexts.size(), &index, &line)) {
            Spoken.emplace(SpeakingTexts[index], std::move(line));
            line = SpokenLine{};
        }
        fclose(speaker.File);
        speaker = Speaker{};
    }
}

} // namespace

const SpokenLine& SpeakLine(const std::string& text) {
    {
        std::lock_guard<std::mutex> hold(SpokenLock);
        CollectSpoken();
        auto known = Spoken.find(text);
        if (known != Spoken.end()) return known->second;
    }
    SpokenLine line;
    {
        std::lock_guard<std::mutex> speaking(VoiceLock);
        line = Speak(text);
    }
    std::lock_guard<std::mutex> hold(SpokenLock);
    // Two threads may speak one line at once; the voice says it alike both times, and the first stays.
    return Spoken.emplace(text, std::move(line)).first->second;
}

void FinishVoices() {
    std::lock_guard<std::mutex> hold(SpokenLock);
    CollectSpoken();
    Spoken.clear();
    if (Voice) unregister_cmu_us_rms(Voice);
    Voice = nullptr;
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
    std::vector<std::string> texts;
    for (const Line& line : all)
        if (!Strings[line.Key].empty()) texts.push_back(Strings[line.Key]);
    SpeakAll(texts);
    for (const Line& line : all) {
        byPackage[line.Package].push_back(line);
        files->push_back({std::string("Generated/") + line.Stem + ".ogg", [line] {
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
                          }});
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
                             // Flags 12: a line's buffer is made on its first play and given back 10 s
                             // after it was last heard, so the lines do not all lie decoded at once.
                             text += "<Sound> Name = " + std::string(line.Sound) +
                                     " Flags = 12 Type = 1 FileName = \"Generated\\" + line.Stem +
                                     ".ogg\" </Sound>\n";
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
                 }});
    }
}
