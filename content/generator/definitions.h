// The definition text the generator's makers share: quoted names, sprites with their layers, animation
// curves, and emitters of sparks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "name" with its quotes, as a definition writes a name that is not an id table's.
std::string Quote(const std::string& name);
std::string Hex32(uint32_t value);

// A curve of linear keys sampling base + amplitude x sin over one period, on the channel.
std::string SineValue(int channel, double base, double amplitude, double period, double phase);
// A loop of one period that runs on for as long as anyone will watch.
std::string LoopAnimation(const std::string& name, double period, const std::string& values);
// A curve easing from one value to another over the length, on the channel.
std::string Ramp(int channel, double from, double to, double length);
std::string OnceAnimation(const std::string& name, double length, const std::string& values);
// A key of a curve: its time and value.
struct CurvePoint {
    double Time, Value;
};
// A curve through the points on the channel: eased (level at each point) unless straight.
std::string Through(int channel, const std::vector<CurvePoint>& points, bool straight = false);
// The same curve on both scales (channels 0 and 1).
std::string BothScales(const std::vector<CurvePoint>& points);

// A layer of a sprite: its Sort, the Image it shows (a define or "quoted"; empty for none), its offset.
struct SpriteLayer {
    uint32_t Sort;
    std::string Image;
    float X = 0, Y = 0;
    float RotateZ = 0, Scale = 1, Alpha = 1;
};
std::string SpriteDefinition(const std::string& name, uint32_t flags, float x, float y,
                             const std::vector<SpriteLayer>& layers, const std::string& parent = "");
// An emitter of the cursor trail's sparks into a destination Image of its own; body holds its properties.
std::string EmiterDefinition(const std::string& name, const std::string& destination,
                             const std::string& body);
