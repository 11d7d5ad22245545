// The sound effects and music loops: synthesised from oscillators, noise and envelopes, levelled to a peak
// below -3 dBFS, faded at their ends, and encoded as Ogg Vorbis with libvorbisenc.
#include "content/generator/sounds.h"
#include "content/generator/generator.h"
#include "content/generator/shared.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {

// The typing click: a short bright tick of filtered noise and a fast-decaying ping.
std::vector<float> TypingClick() {
    Random random(101);
    LowPass tone(5000, EffectRate);
    return Synthesise(0.06, [&](double t) {
        double noise = tone.Step(random.Uniform(-1, 1)) * Envelope(t, 0.0008, 0.006);
        double ping = sin(2 * M_PI * 2350 * t) * Envelope(t, 0.0008, 0.012);
        return noise * 0.9 + ping * 0.5;
    });
}

// A panel arriving: a soft breath of air under a two-note chime.
std::vector<float> PanelSound() {
    Random random(202);
    LowPass air(1800, EffectRate);
    return Synthesise(0.45, [&](double t) {
        double swell = sin(M_PI * std::min(1.0, t / 0.30));
        double breath = air.Step(random.Uniform(-1, 1)) * swell * 0.8;
        double chime = Bell(t, 1318.5, 0.16) * 0.35 + (t > 0.06 ? Bell(t - 0.06, 1975.5, 0.14) * 0.28 : 0);
        return breath + chime;
    });
}

// A press refused: two short low muffled knocks, falling in pitch.
std::vector<float> RefusedPress() {
    LowPass soft(900, EffectRate);
    return Synthesise(0.26, [&](double t) {
        double sum = 0;
        for (int k = 0; k < 2; ++k) {
            double local = t - k * 0.11;
            if (local < 0) continue;
            double f = (k == 0 ? 196 : 164.8) * (1 - 0.08 * std::min(1.0, local / 0.08));
            double square = sin(2 * M_PI * f * local) + sin(2 * M_PI * 3 * f * local) / 3;
            sum += square * Envelope(local, 0.003, 0.035);
        }
        return soft.Step(sum);
    });
}

// A stone set down: two bright glassy clinks, the second softer.
std::vector<float> StoneClink() {
    return Synthesise(0.35, [&](double t) {
        return Bell(t, 2637, 0.07) * 0.6 + (t > 0.07 ? Bell(t - 0.07, 3136, 0.06) * 0.35 : 0);
    });
}

struct Effect {
    const char* File;
    std::vector<float> (*Make)();
};
const Effect Effects[] = {
    {"typing_click.ogg", TypingClick},
    {"panel.ogg", PanelSound},
    {"refused.ogg", RefusedPress},
    {"stone_clink.ogg", StoneClink},
};

} // namespace

double Envelope(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return exp(-(t - attack) / decay);
}

double Bell(double t, double frequency, double decay) {
    const double ratios[] = {1.0, 2.76, 5.40, 8.93};
    const double gains[] = {1.0, 0.45, 0.22, 0.10};
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += gains[i] * sin(2 * M_PI * frequency * ratios[i] * t) * exp(-t * (1 + i) / decay);
    return sum * std::min(1.0, t / 0.002);
}

void FinishEffect(std::vector<float>* samples, int rate, float peak) {
    float loudest = 0;
    for (float s : *samples) loudest = std::max(loudest, std::fabs(s));
    // A peak of 0 keeps the level and only fades the ends.
    float gain = peak == 0 ? 1.0f : loudest > 0 ? peak / loudest : 0;
    size_t n = samples->size(), fadeIn = size_t(rate / 1000), fadeOut = size_t(rate * 5 / 1000);
    for (size_t i = 0; i < n; ++i) {
        float ramp = 1;
        if (i < fadeIn) ramp = float(i) / float(fadeIn);
        if (n - i <= fadeOut) ramp = std::min(ramp, float(n - 1 - i) / float(fadeOut));
        (*samples)[i] *= gain * ramp;
    }
}

double LoudestRms(const std::vector<float>& samples, int channels, int rate) {
    // Windows of 50 ms, each starting 10 ms after the last; a sound shorter than one is one window.
    size_t window = size_t(rate / 20) * size_t(channels), hop = size_t(rate / 100) * size_t(channels);
    window = std::min(window, samples.size());
    std::vector<double> squares(samples.size() + 1, 0.0);
    for (size_t i = 0; i < samples.size(); ++i) squares[i + 1] = squares[i] + double(samples[i]) * samples[i];
    double loudest = 0;
    for (size_t at = 0; window > 0 && at + window <= samples.size(); at += std::max<size_t>(hop, 1))
        loudest = std::max(loudest, (squares[at + window] - squares[at]) / double(window));
    return loudest > 0 ? 10 * log10(loudest) : -200;
}

namespace {

// Effects of a family sound together or one after another; between families a player hears which kind of
// thing happened. Clicks and held loops sit under the board's sounds, the board's sounds under the tools and
// the chimes that reward, and a level's end or a door above them all; the ambience lies below everything,
// and the map's loops, three of which play at once, lower still.
const EffectFamily Interface{"interface", -22}, Board{"board", -19}, Tools{"tools", -18},
    Rewards{"rewards", -19}, Flights{"flights", -21}, Held{"held loops", -23}, Events{"events", -17},
    Ambient{"ambience", -24}, MapAmbient{"map ambience", -28};

struct FamilyMember {
    const char* Stem;
    const EffectFamily* Family;
};
const FamilyMember Members[] = {
    {"typing_click", &Interface},
    {"panel", &Interface},
    {"refused", &Interface},
    {"ring_click", &Interface},
    {"results_tick", &Interface},
    {"stone_clink", &Interface},
    {"board_select", &Interface},
    {"move_hint", &Interface},
    {"score_popup", &Interface},
    {"board_refused", &Interface},
    {"board_swap", &Board},
    {"board_destroy", &Board},
    {"board_landing", &Board},
    {"board_locks", &Board},
    {"board_anchors", &Board},
    {"tile_break_glass", &Board},
    {"tile_break_amber", &Board},
    {"tile_break_crust", &Board},
    {"tile_crack_crust", &Board},
    {"anchor_burst", &Board},
    {"hammer_burst", &Board},
    {"lock_burst", &Board},
    {"jar_flight", &Board},
    {"classic_color_burst", &Board},
    {"tool_bolt", &Tools},
    {"tool_bomb", &Tools},
    {"tool_colour", &Tools},
    {"tool_fire", &Tools},
    {"tool_shuffle", &Tools},
    {"tool_swap", &Tools},
    {"classic_line_blast", &Tools},
    {"classic_color_blast", &Tools},
    {"classic_line_glow", &Tools},
    {"classic_color_glow", &Tools},
    {"combo_1", &Rewards},
    {"combo_2", &Rewards},
    {"combo_3", &Rewards},
    {"time_popup", &Rewards},
    {"goal_flourish", &Rewards},
    {"goal_complete", &Rewards},
    {"extra_life", &Rewards},
    {"bonus_arrival", &Rewards},
    {"attribute_arrival", &Rewards},
    {"trail_reached", &Rewards},
    {"trail_chapter", &Rewards},
    {"reward", &Rewards},
    {"scene_find", &Rewards},
    {"scene_hint", &Rewards},
    {"hud_ready", &Rewards},
    {"classic_ready", &Rewards},
    {"bonus_spawn", &Flights},
    {"attribute_spawn", &Flights},
    {"bonus_flight", &Flights},
    {"heart_flight", &Flights},
    {"item_flight", &Flights},
    {"wave", &Flights},
    {"tool_aim_loop", &Held},
    {"ring_grind_0", &Held},
    {"ring_grind_1", &Held},
    {"ring_grind_2", &Held},
    {"ring_grind_3", &Held},
    {"hud_low_time", &Held},
    {"level_complete", &Events},
    {"level_time_up", &Events},
    {"level_game_over", &Events},
    {"board_no_moves", &Events},
    {"door_open", &Events},
    {"door_rumble", &Events},
    {"map_transition", &Events},
    {"map_air", &MapAmbient},
    {"map_drips", &MapAmbient},
    {"map_river", &MapAmbient},
    {"map_heart", &MapAmbient},
    {"menu_ambience", &Ambient},
    {"chapter_1_ambience", &Ambient},
    {"chapter_2_ambience", &Ambient},
    {"chapter_3_ambience", &Ambient},
    {"chapter_4_ambience", &Ambient},
    {"chapter_5_ambience", &Ambient},
    {"chapter_6_ambience", &Ambient},
};

} // namespace

const EffectFamily* EffectFamilyOf(const std::string& stem) {
    for (const FamilyMember& member : Members)
        if (stem == member.Stem) return member.Family;
    return nullptr;
}

void LevelEffect(std::vector<float>* samples, int rate, double loudness, float peak) {
    std::vector<float>& s = *samples;
    size_t n = s.size(), reach = size_t(rate / 400);
    if (n == 0) return;
    // Twice: turning the peaks down takes a little of the loudness, which the second pass gives back.
    for (int pass = 0; pass < 2; ++pass) {
        double now = LoudestRms(s, 1, rate);
        if (now <= -200) return;
        float gain = float(pow(10.0, (loudness - now) / 20));
        for (float& x : s) x *= gain;
        // The gain each sample needs, the least of it within reach, then that averaged over the same reach:
        // every average takes in the sample's own need, so no peak is left above the limit.
        std::vector<float> need(n), least(n);
        for (size_t i = 0; i < n; ++i) need[i] = std::min(1.0f, peak / std::max(std::fabs(s[i]), 1e-9f));
        // The least within reach by a running window: indices of rising needs, the least at the front.
        std::deque<size_t> rising;
        for (size_t i = 0, added = 0; i < n; ++i) {
            for (; added < n && added <= i + reach; ++added) {
                while (!rising.empty() && need[rising.back()] >= need[added]) rising.pop_back();
                rising.push_back(added);
            }
            while (rising.front() + reach < i) rising.pop_front();
            least[i] = need[rising.front()];
        }
        std::vector<double> sums(n + 1, 0.0);
        for (size_t i = 0; i < n; ++i) sums[i + 1] = sums[i] + least[i];
        for (size_t i = 0; i < n; ++i) {
            // Near the ends the window is cut short; its average still holds only values at or below need[i].
            size_t from = i > reach ? i - reach : 0, to = std::min(n - 1, i + reach);
            s[i] *= float((sums[to + 1] - sums[from]) / double(to - from + 1));
        }
    }
    FinishEffect(samples, rate, 0); // the fades only
}

void LevelLoop(std::vector<float>* samples, int channels, int rate, double loudness) {
    double now = LoudestRms(*samples, channels, rate);
    if (now <= -200) return;
    float gain = float(pow(10.0, (loudness - now) / 20));
    for (float& x : *samples) x *= gain;
}

std::string AddEffectFile(std::vector<GeneratedFile>* files, const std::string& stem, const std::string& name,
                          std::function<std::vector<float>()> make, int rate) {
    const EffectFamily* family = EffectFamilyOf(stem);
    if (!family) {
        fprintf(stderr, "content_generator: the effect %s belongs to no family of loudness\n", stem.c_str());
        exit(1);
    }
    double loudness = family->Loudness;
    files->push_back({"Generated/" + stem + ".ogg", [make, rate, loudness] {
                          std::vector<float> samples = make();
                          LevelEffect(&samples, rate, loudness);
                          return EncodeVorbis(samples, 1, rate, 0.4f);
                      }});
    return "<Sound> Name = " + name + " Type = 1 FileName = \"Generated\\" + stem + ".ogg\" </Sound>\n";
}

void AddSoundFiles(std::vector<GeneratedFile>* files) {
    for (const Effect& effect : Effects) {
        std::string stem = effect.File;
        double loudness = EffectFamilyOf(stem.substr(0, stem.size() - 4))->Loudness;
        files->push_back({std::string("Generated/") + effect.File, [effect, loudness] {
                              std::vector<float> samples = effect.Make();
                              LevelEffect(&samples, EffectRate, loudness);
                              return EncodeVorbis(samples, 1, EffectRate, 0.4f);
                          }});
    }
    AddMusicFiles(files);
}

std::vector<float> CaveAmbience(uint64_t seed, double seconds, int drops, double dropLow, double dropHigh,
                                int rate) {
    size_t n = size_t(rate * seconds);
    std::vector<float> ring(n, 0.0f);
    Random random(seed);
    double low = 0;
    for (size_t pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            low += (random.Uniform(-1, 1) - low) * 0.02;
            if (pass == 1) ring[i] = float(low * (0.6 + 0.4 * sin(2 * M_PI * double(i) / n * 2)));
        }
    for (int drop = 0; drop < drops; ++drop) {
        size_t at = size_t(random.Uniform(0, seconds - 0.5) * rate);
        double f = random.Uniform(dropLow, dropHigh);
        for (size_t i = 0; i < size_t(0.25 * rate); ++i) {
            double t = double(i) / rate;
            ring[(at + i) % n] += float(sin(2 * M_PI * f * (1 + t * 2) * t) * exp(-t / 0.04) * 0.5);
        }
    }
    LevelLoop(&ring, 1, rate, Ambient.Loudness);
    return ring;
}
