// The music: each tune composed as notes (a melody, a harmony that breaks its chords, a bass, a pad and a few
// bright bells over them) in sections that differ, and played by the General MIDI sound font's instruments
// through FluidSynth. A loop is rendered a few seconds past its end and the tail laid over its start, so the
// last notes ring on into the first when it repeats, and the loop point falls on a bar line.
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

constexpr int MusicRate = 44100;
// Debian's fluid-soundfont-gm.
constexpr const char* SoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
// Seconds rendered past a loop's end: the longest release and the reverb die away in them.
constexpr double TailSeconds = 6.0;

// General MIDI programs, counted from 0.
enum Program : int {
    Piano = 0,
    Celesta = 8,
    Glockenspiel = 9,
    MusicBox = 10,
    Vibraphone = 11,
    NylonGuitar = 24,
    AcousticBass = 32,
    FretlessBass = 35,
    Violin = 40,
    Cello = 42,
    Contrabass = 43,
    PizzicatoStrings = 45,
    Harp = 46,
    Strings = 48,
    SlowStrings = 49,
    ChoirAahs = 52,
    Oboe = 68,
    EnglishHorn = 69,
    Bassoon = 70,
    Clarinet = 71,
    Piccolo = 72,
    Flute = 73,
    Recorder = 74,
    PanFlute = 75,
    Ocarina = 79,
    WarmPad = 89,
    ChoirPad = 91,
    HaloPad = 94,
};

// One section of a tune: a chord a bar (scale degrees from 0, the tonic) and how it is played.
struct Section {
    std::vector<int> Chords;
    int Melody;     // the melody's instrument
    int Octave;     // the melody's octave above the tonic's
    int Arpeggio;   // 0 broken chords in eighths, 1 rising and falling sixteenths, 2 held chords on the beat
    double Density; // share of the melody's steps that sound
    bool Bells;     // the bright bells play over it
};

struct Tune {
    const char* File;
    double Bpm;
    int Tonic; // MIDI note of the tonic in the bass's octave
    bool Minor;
    int Harmony, Bass, Pad, Bell;
    uint64_t Seed;
    std::vector<Section> Form;
    bool Loop = true;
};

struct Note {
    double Beat;  // when it starts
    double Beats; // how long it is held
    int Channel, Key, Velocity;
    int Program = -1; // the instrument its channel turns to first, or -1 to keep the one it has
};

const int MajorScale[7] = {0, 2, 4, 5, 7, 9, 11};
const int MinorScale[7] = {0, 2, 3, 5, 7, 8, 10};

// The MIDI key of a scale degree (any integer; 7 is the tonic an octave up) above the tune's tonic.
int KeyOf(const Tune& tune, int degree) {
    const int* scale = tune.Minor ? MinorScale : MajorScale;
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    return tune.Tonic + 12 * octave + scale[degree - 7 * octave];
}

enum Channel { MelodyChannel = 0, HarmonyChannel = 1, BassChannel = 2, PadChannel = 3, BellChannel = 4 };

// The notes of a tune, bar after bar: four beats a bar.
std::vector<Note> Compose(const Tune& tune, double* beats) {
    Random random(tune.Seed);
    std::vector<Note> notes;
    double bar = 0;
    // Each section's melody grows from a motif of its own, two bars of steps on the eighths: a step is a move
    // in the scale from the note before, or a rest.
    for (size_t s = 0; s < tune.Form.size(); ++s) {
        const Section& section = tune.Form[s];
        Random motif(tune.Seed * 31 + s * 7 + 1);
        std::vector<int> steps(16);
        std::vector<bool> sounds(16);
        for (int i = 0; i < 16; ++i) {
            steps[i] = int(motif.Next() % 5) - 2;
            sounds[i] = i % 4 == 0 || motif.Uniform(0, 1) < section.Density;
        }
        int degree = 2; // the melody starts on the third
        for (size_t b = 0; b < section.Chords.size(); ++b, bar += 1) {
            int root = section.Chords[b];
            int chord[3] = {root, root + 2, root + 4};
            double at = bar * 4;
            bool last = b + 1 == section.Chords.size();
            // The pad holds the chord over the bar, a little into the next.
            for (int k = 0; k < 3; ++k)
                notes.push_back({at, 4.2, PadChannel, KeyOf(tune, chord[k]) + 12, 44});
            // The bass: the root on the first beat and the fifth on the third, or the root held at a section's end.
            notes.push_back({at, last ? 4 : 1.9, BassChannel, KeyOf(tune, root) - 12, 88});
            if (!last) notes.push_back({at + 2, 1.9, BassChannel, KeyOf(tune, root + 4) - 12, 78});
            // The harmony breaks the chord in the section's own way.
            if (section.Arpeggio == 0) {
                const int order[8] = {0, 1, 2, 1, 3, 1, 2, 1};
                for (int e = 0; e < 8; ++e) {
                    int tone = order[e] == 3 ? root + 7 : chord[order[e]];
                    notes.push_back(
                        {at + e * 0.5, 0.9, HarmonyChannel, KeyOf(tune, tone) + 12, e % 2 ? 58 : 70});
                }
            } else if (section.Arpeggio == 1) {
                const int order[16] = {0, 1, 2, 3, 4, 5, 4, 3, 0, 1, 2, 3, 4, 5, 4, 3};
                for (int e = 0; e < 16; ++e) {
                    int tone = root + 2 * order[e];
                    notes.push_back(
                        {at + e * 0.25, 0.5, HarmonyChannel, KeyOf(tune, tone) + 12, e % 4 ? 50 : 66});
                }
            } else {
                for (int beat = 0; beat < 4; ++beat)
                    for (int k = 0; k < 3; ++k)
                        notes.push_back(
                            {at + beat, 0.8, HarmonyChannel, KeyOf(tune, chord[k]) + 12, beat ? 48 : 62});
            }
            // The melody: the motif's steps, pulled to a chord tone on the strong eighths, resting a little
            // at the end of every second bar and coming home to the tonic at the section's end.
            for (int e = 0; e < 8; ++e) {
                int i = int(b % 2) * 8 + e;
                if (b % 2 == 1 && e >= 6) continue;
                if (!sounds[size_t(i)]) continue;
                degree += steps[size_t(i)];
                degree = std::clamp(degree, -2, 9);
                if (e % 2 == 0) {
                    int best = degree, distance = 99;
                    for (int tone : chord)
                        for (int octave = -7; octave <= 14; octave += 7)
                            if (std::abs(tone + octave - degree) < distance)
                                distance = std::abs(tone + octave - degree), best = tone + octave;
                    degree = best;
                }
                if (last && e >= 4) degree = 7;
                double length = (b % 2 == 1 && e == 5) || (last && e == 4) ? 1.5 : 0.55;
                if (last && e > 4) continue;
                int velocity = 78 + (e % 4 == 0 ? 14 : 0) + int(random.Next() % 8);
                notes.push_back({at + e * 0.5, length, MelodyChannel,
                                 KeyOf(tune, degree) + 12 * section.Octave, velocity, section.Melody});
            }
            // The bells: a chord tone high above, now and then, answering the melody; in every section, more
            // often where the section asks for them, so the tune keeps its highs.
            for (int beat = 0; beat < 4; ++beat)
                if (random.Uniform(0, 1) < (section.Bells ? 0.55 : 0.3))
                    notes.push_back({at + beat + 0.5, 1.5, BellChannel,
                                     KeyOf(tune, chord[random.Next() % 3]) + 48,
                                     64 + int(random.Next() % 24)});
        }
    }
    *beats = bar * 4;
    return notes;
}

// The notes played by the sound font's instruments, each channel starting on its program: interleaved stereo
// at the rate, for the seconds. Empty when FluidSynth or the sound font cannot be had.
std::vector<float> Perform(const int programs[5], const std::vector<Note>& notes, double secondsPerBeat,
                           double seconds, int rate, double reverb) {
    std::vector<float> out;
    // FluidSynth fills its shared tables when the first synth of the process is made, and a synth made on
    // another thread meanwhile would play from tables half filled: one is made and let go first, on one
    // thread. Its warnings (the sound font's modulators) tell a player nothing; errors still print.
    static std::once_flag ready;
    std::call_once(ready, [] {
        for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
        fluid_settings_t* first = new_fluid_settings();
        if (first) delete_fluid_synth(new_fluid_synth(first));
        delete_fluid_settings(first);
    });
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return out;
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // The whole font is loaded, into the one cache every synth of the process shares under its lock.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 0);
    fluid_settings_setint(settings, "synth.polyphony", 256);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = new_fluid_synth(settings);
    // Fonts loaded at once on two threads each read the whole file; one after another, every load but the
    // first takes the cached samples while a synth holds them.
    static std::mutex loading;
    int font = FLUID_FAILED;
    if (synth) {
        std::lock_guard<std::mutex> hold(loading);
        font = fluid_synth_sfload(synth, SoundFont, 1);
    }
    if (synth && font != FLUID_FAILED) {
        for (int c = 0; c < 5; ++c) fluid_synth_program_change(synth, c, programs[c]);
        // A cave's room: a long reverb.
        fluid_synth_set_reverb_group_roomsize(synth, -1, 0.8);
        fluid_synth_set_reverb_group_damp(synth, -1, 0.3);
        fluid_synth_set_reverb_group_level(synth, -1, reverb);
        fluid_synth_set_reverb_group_width(synth, -1, 1.0);
        // The instruments sit apart in the stereo field.
        const int pans[5] = {64, 40, 64, 84, 96};
        for (int c = 0; c < 5; ++c) fluid_synth_cc(synth, c, 10, pans[c]);
        struct Event {
            size_t Frame;
            bool On;
            const Note* Of;
        };
        std::vector<Event> events;
        for (const Note& note : notes) {
            events.push_back({size_t(note.Beat * secondsPerBeat * rate), true, &note});
            events.push_back({size_t((note.Beat + note.Beats) * secondsPerBeat * rate), false, &note});
        }
        // In time order; at one moment the notes ending go before the notes starting.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.Frame != b.Frame ? a.Frame < b.Frame : (!a.On && b.On);
        });
        size_t frames = size_t(seconds * rate);
        // Written interleaved straight into the output: a long tune's samples are held once.
        out.assign(frames * 2, 0.0f);
        int current[5];
        std::copy(programs, programs + 5, current);
        size_t done = 0, next = 0;
        while (done < frames) {
            for (; next < events.size() && events[next].Frame <= done; ++next) {
                const Note& note = *events[next].Of;
                if (!events[next].On) {
                    fluid_synth_noteoff(synth, note.Channel, note.Key);
                    continue;
                }
                if (note.Program >= 0 && note.Program != current[note.Channel]) {
                    current[note.Channel] = note.Program;
                    fluid_synth_program_change(synth, note.Channel, note.Program);
                }
                fluid_synth_noteon(synth, note.Channel, note.Key, note.Velocity);
            }
            size_t until = next < events.size() ? std::min(frames, events[next].Frame) : frames;
            until = std::max(until, done + 1);
            until = std::min(until, frames);
            fluid_synth_write_float(synth, int(until - done), out.data(), int(done * 2), 2, out.data(),
                                    int(done * 2 + 1), 2);
            done = until;
        }
    } else {
        fprintf(stderr, "content_generator: the sound font %s cannot be loaded\n", SoundFont);
    }
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return out;
}

// A tune's notes played by its instruments, as long as the tune plus the tail when it loops.
std::vector<float> Play(const Tune& tune, const std::vector<Note>& notes, double seconds) {
    const int programs[5] = {tune.Form[0].Melody, tune.Harmony, tune.Bass, tune.Pad, tune.Bell};
    return Perform(programs, notes, 60.0 / tune.Bpm, seconds, MusicRate, 0.5);
}

std::vector<float> Render(const Tune& tune) {
    double beats = 0;
    std::vector<Note> notes = Compose(tune, &beats);
    double length = beats * 60.0 / tune.Bpm;
    std::vector<float> played = Play(tune, notes, length + TailSeconds);
    if (played.empty()) return played;
    size_t frames = size_t(length * MusicRate);
    if (!tune.Loop) {
        // Played once: the tail is kept and fades out at the very end.
        size_t fade = size_t(MusicRate);
        size_t total = played.size() / 2;
        for (size_t i = 0; i < fade; ++i)
            for (int c = 0; c < 2; ++c) played[(total - 1 - i) * 2 + size_t(c)] *= float(i) / float(fade);
        return played;
    }
    // The tail past the loop's end sounds again over its start.
    for (size_t i = frames * 2; i < played.size(); ++i) played[i - frames * 2] += played[i];
    played.resize(frames * 2);
    played.shrink_to_fit();
    return played;
}

// Sections shared by shape: eight bars each, chords as scale degrees.
Section A(std::vector<int> chords, int melody, int octave = 1, double density = 0.55) {
    return {std::move(chords), melody, octave, 0, density, false};
}
Section B(std::vector<int> chords, int melody, int octave = 1, double density = 0.7) {
    return {std::move(chords), melody, octave, 1, density, true};
}
Section C(std::vector<int> chords, int melody, int octave = 2, double density = 0.4) {
    return {std::move(chords), melody, octave, 2, density, true};
}

const std::vector<Tune>& Tunes() {
    static const std::vector<Tune> tunes = {
        // The main menu: D minor, unhurried; the harp breaks the chords, a flute sings, the strings answer.
        {"menu_music.ogg",
         84,
         50,
         true,
         Harp,
         Contrabass,
         SlowStrings,
         Celesta,
         301,
         {A({0, 5, 2, 6, 0, 5, 3, 4}, Flute), B({5, 3, 0, 4, 5, 3, 6, 4}, Oboe),
          A({0, 5, 2, 6, 0, 3, 4, 0}, Flute), C({3, 4, 2, 5, 3, 4, 5, 4}, Vibraphone, 2)}},
        // The story map: A minor, a slow walk with a held fifth; the lamplighter's clarinet.
        {"map_music.ogg",
         76,
         45,
         true,
         NylonGuitar,
         AcousticBass,
         WarmPad,
         MusicBox,
         302,
         {A({0, 3, 6, 2, 0, 3, 4, 0}, Clarinet), B({5, 2, 3, 0, 5, 2, 4, 4}, Flute),
          C({3, 0, 4, 5, 3, 6, 4, 0}, Celesta, 2), A({0, 3, 6, 2, 5, 3, 4, 0}, Clarinet)}},
        // The intro: played once under the whole story, D major and its relative minor, from wonder to loss and
        // back to hope.
        {"intro_music.ogg",
         76,
         50,
         false,
         Harp,
         Contrabass,
         SlowStrings,
         Celesta,
         303,
         {A({0, 5, 3, 4, 0, 2, 3, 4}, Flute), B({5, 1, 2, 5, 5, 1, 3, 4}, EnglishHorn),
          C({5, 3, 2, 5, 1, 3, 4, 4}, Cello, 0, 0.35), B({3, 4, 0, 5, 3, 4, 0, 0}, Oboe),
          A({0, 5, 3, 4, 0, 3, 4, 0}, Flute)},
         false},
        // The seven chapters, each in a key and a pace of its own: amber E minor, golden G major, grey B minor
        // at a walk, the forge's C minor with a heavier step, the lake's F major, the deep's A minor, the
        // night's F sharp minor.
        {"chapter_1_music.ogg",
         88,
         40,
         true,
         Harp,
         AcousticBass,
         WarmPad,
         Glockenspiel,
         311,
         {A({0, 5, 2, 6, 0, 5, 3, 4}, Flute), B({3, 0, 5, 4, 3, 0, 6, 4}, Clarinet),
          A({0, 5, 2, 6, 3, 5, 4, 0}, Flute), C({5, 6, 0, 3, 5, 6, 4, 4}, Vibraphone),
          B({3, 4, 5, 0, 3, 4, 6, 0}, Clarinet)}},
        {"chapter_2_music.ogg",
         96,
         43,
         false,
         NylonGuitar,
         AcousticBass,
         Strings,
         Celesta,
         312,
         {A({0, 4, 5, 3, 0, 4, 1, 4}, Recorder), B({5, 3, 0, 4, 5, 3, 1, 4}, Oboe),
          A({0, 4, 5, 3, 0, 1, 4, 0}, Recorder), C({3, 4, 2, 5, 3, 4, 1, 4}, Celesta, 2),
          B({0, 5, 3, 4, 0, 5, 1, 0}, Oboe)}},
        {"chapter_3_music.ogg",
         80,
         47,
         true,
         Harp,
         Contrabass,
         ChoirAahs,
         MusicBox,
         313,
         {A({0, 3, 4, 0, 5, 3, 6, 4}, Clarinet), B({5, 6, 0, 3, 5, 6, 4, 4}, Flute),
          A({0, 3, 4, 0, 5, 6, 4, 0}, Clarinet), C({3, 0, 5, 4, 3, 0, 6, 4}, Vibraphone)}},
        {"chapter_4_music.ogg",
         92,
         48,
         true,
         PizzicatoStrings,
         Contrabass,
         Strings,
         Glockenspiel,
         314,
         {A({0, 5, 6, 4, 0, 5, 3, 4}, Bassoon, 1, 0.65), B({3, 4, 0, 5, 3, 4, 6, 4}, Oboe),
          A({0, 5, 6, 4, 0, 3, 4, 0}, Bassoon, 1, 0.65), C({5, 3, 6, 4, 5, 3, 6, 4}, Vibraphone),
          B({0, 3, 5, 4, 0, 6, 4, 0}, Oboe)}},
        {"chapter_5_music.ogg",
         84,
         41,
         false,
         Harp,
         FretlessBass,
         SlowStrings,
         Glockenspiel,
         315,
         {A({0, 3, 4, 0, 5, 1, 4, 0}, Flute), B({5, 3, 0, 4, 5, 1, 3, 4}, PanFlute),
          A({0, 3, 4, 5, 1, 3, 4, 0}, Flute), C({3, 4, 5, 0, 3, 4, 1, 4}, Vibraphone, 2)}},
        {"chapter_6_music.ogg",
         78,
         45,
         true,
         Harp,
         Contrabass,
         ChoirAahs,
         Glockenspiel,
         316,
         {A({0, 5, 3, 4, 0, 5, 6, 4}, EnglishHorn), B({5, 2, 3, 0, 5, 2, 6, 4}, Flute),
          C({3, 6, 2, 5, 3, 6, 4, 4}, Celesta, 2), A({0, 5, 3, 4, 5, 3, 4, 0}, EnglishHorn)}},
        // The seventh chapter, the night and the story's last: F sharp minor, the slowest tune, sparse over a
        // halo of a pad; a flute, the celesta's held chords wandering far from home, an ocarina rising,
        // and the lamplighter's clarinet bringing it home to the tonic.
        {"chapter_7_music.ogg",
         72,
         42,
         true,
         Piano,
         FretlessBass,
         HaloPad,
         Celesta,
         317,
         {A({0, 5, 3, 4, 0, 5, 1, 4}, Flute, 2, 0.45), C({5, 3, 6, 2, 5, 1, 4, 4}, Celesta, 2, 0.35),
          B({3, 0, 6, 2, 3, 5, 1, 4}, Ocarina, 2, 0.6), A({0, 5, 3, 4, 2, 5, 4, 0}, Clarinet, 1, 0.5)}},
    };
    return tunes;
}

} // namespace

std::vector<float> PlayInstrument(int program, const std::vector<EffectNote>& notes, double seconds,
                                  int rate) {
    std::vector<Note> played;
    for (const EffectNote& note : notes) played.push_back({note.At, note.Length, 0, note.Key, note.Velocity});
    const int programs[5] = {program, program, program, program, program};
    std::vector<float> stereo = Perform(programs, played, 1.0, seconds, rate, 0.25);
    std::vector<float> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo[i * 2] + stereo[i * 2 + 1]);
    return mono;
}

void AddMusicFiles(std::vector<GeneratedFile>* files) {
    for (const Tune& tune : Tunes())
        files->push_back({std::string("Generated/") + tune.File, [&tune] {
                              std::vector<float> ring = Render(tune);
                              if (ring.empty()) return std::string();
                              // Levelled only, a loop has no start or end to fade; below the voice.
                              LevelLoop(&ring, 2, MusicRate, MusicLoudness);
                              return EncodeVorbis(ring, 2, MusicRate, 0.4f);
                          }});
}
