// The sound effects and music loops: synthesised from oscillators, noise and envelopes, levelled to a peak
// below -3 dBFS, faded at their ends, and encoded as Ogg Vorbis with libvorbisenc.
#include "content/generator/sounds.h"
#include "content/generator/generator.h"
#include "content/generator/shared.h"

#include <algorithm>
#include <cmath>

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
    float gain = loudest > 0 ? peak / loudest : 0;
    size_t n = samples->size(), fadeIn = size_t(rate / 1000), fadeOut = size_t(rate * 5 / 1000);
    for (size_t i = 0; i < n; ++i) {
        float ramp = 1;
        if (i < fadeIn) ramp = float(i) / float(fadeIn);
        if (n - i <= fadeOut) ramp = std::min(ramp, float(n - 1 - i) / float(fadeOut));
        (*samples)[i] *= gain * ramp;
    }
}

std::string AddEffectFile(std::vector<GeneratedFile>* files, const std::string& stem, const std::string& name,
                          std::function<std::vector<float>()> make, int rate, float peak) {
    files->push_back({"Generated/" + stem + ".ogg", [make, rate, peak] {
                          std::vector<float> samples = make();
                          FinishEffect(&samples, rate, peak);
                          return EncodeVorbis(samples, 1, rate, 0.4f);
                      }});
    return "<Sound> Name = " + name + " Type = 1 FileName = \"Generated\\" + stem + ".ogg\" </Sound>\n";
}

void AddSoundFiles(std::vector<GeneratedFile>* files) {
    for (const Effect& effect : Effects)
        files->push_back({std::string("Generated/") + effect.File, [effect] {
                              std::vector<float> samples = effect.Make();
                              FinishEffect(&samples, EffectRate, EffectPeak);
                              return EncodeVorbis(samples, 1, EffectRate, 0.4f);
                          }});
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
    float loudest = 0;
    for (float s : ring) loudest = std::max(loudest, std::fabs(s));
    for (float& s : ring) s *= 0.3f / loudest;
    return ring;
}
