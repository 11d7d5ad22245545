// What the content generator's makers share: pictures placed as Images and the definitions that show them,
// the names of generated resources, reals as the definition language writes them, and fixed-seed random
// numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture placed as one or more Images: the rectangle (x, y, w, h) of the virtual screen that shows the
// texture rectangle (u0, v0)-(u1, v1).
struct PicturePart {
    std::string Name; // the Image's name as the definition file writes it: a define, or "quoted"
    float X, Y, W, H;
    float U0 = 0, V0 = 0, U1 = 1, V1 = 1;
};

// The Images of a button picture painted by PaintButtonLooks: "<name>NormalImage", "...OverImage",
// "...PushedImage", "...InactiveImage", each w x h centred on the origin.
std::vector<PicturePart> ButtonLooks(const std::string& name, float w, float h);

// "splash_one" as "SplashOne": the names of generated resources follow their files' stems.
std::string CamelName(const std::string& stem);
// The names of a picture's Texture, Pass and Material: this, then "Texture", "Pass", "Material".
std::string PictureBaseName(const std::string& stem);
// The <Texture>, <Pass>, <Material> and <Image> elements that show a picture file: textured, modulated by
// the vertex colour (so a layer's alpha fades it), blended by its alpha over what lies behind, or added to it
// when glow; smooth filters it linearly, for a picture drawn scaled (the default samples the nearest texel,
// exact for a picture shown at its own size).
std::string PictureDefinitions(const std::string& stem, const std::string& file,
                               const std::vector<PicturePart>& parts, bool glow = false, bool smooth = false);

// A fixed-seed generator of pseudo-random numbers: the same seed gives the same pictures everywhere.
struct Random {
    uint64_t State;
    explicit Random(uint64_t seed) : State(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        State ^= State << 13, State ^= State >> 7, State ^= State << 17;
        return uint32_t(State >> 32);
    }
    double Uniform(double low, double high) { return low + (high - low) * (Next() / 4294967296.0); }
};

// Text written by the generator for the definition files: a real as the definition language writes it.
std::string Real(double value);
