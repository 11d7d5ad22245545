// The definition text the generator's makers share: quoted names, sprites with their layers, animation
// curves, and emitters of sparks.
#include "content/generator/definitions.h"

#include "content/generator/shared.h"

#include <cmath>
#include <cstdio>

// Builds definition text by joining strings: small helpers write single names, numbers and curves,
// and larger ones wrap them in Animation, Sprite or Image and Emiter blocks. A caller first makes
// the Value blocks of its channels, joins them, and passes the result to LoopAnimation or
// OnceAnimation, which puts it in unchanged. Nothing is stored between calls, so the order of the
// blocks is the order in which the caller appends them.
std::string Quote(const std::string& name) {
    return "\"" + name + "\"";
}

std::string Hex32(uint32_t value) {
    // Ten characters and the terminator fit in the buffer; 905 becomes 0x00000389.
    char text[16];
    snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// A curve of linear keys sampling base + amplitude x sin over one period, on the channel.
std::string SineValue(int channel, double base, double amplitude, double period, double phase) {
    std::string text = "    <Value> Type = " + std::to_string(channel) + "\n";
    // Eight steps make nine keys, since both ends are written: the last falls a full turn after
    // the first and has its value, so a loop closes without a jump. With base 1, amplitude 0.1,
    // phase 0 and period 2, the peak of 1.1 is at time 0.5.
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        double t = period * i / steps;
        double v = base + amplitude * sin(2 * M_PI * i / steps + phase);
        text += "        <Key> Interpolation = 1 <Point> Time = " + Real(t) + " Value = " + Real(v) +
                " </Point> </Key>\n";
    }
    return text + "    </Value>\n";
}

// A loop of one period that runs on for as long as anyone will watch.
std::string LoopAnimation(const std::string& name, double period, const std::string& values) {
    return "<Animation>\n    Name = " + name + "\n    Length = " + Real(period) +
           "\n    LoopStart = 0.0F LoopStop = " + Real(period) + " LoopCount = 1000000\n" + values +
           "</Animation>\n";
}

// The tangents are offsets from their own keys, so the second one's time is negative; their zero
// values make the curve level at both ends. A length of 1.5 gives 0.5 and -0.5.
std::string Ramp(int channel, double from, double to, double length) {
    return "    <Value> Type = " + std::to_string(channel) +
           "\n        <Key> Interpolation = 2 <Point> Time = 0.0F Value = " + Real(from) +
           " </Point> <Tangent2> Time = " + Real(length / 3) +
           " Value = 0.0F </Tangent2> </Key>\n        <Key> Interpolation = 2 <Point> Time = " +
           Real(length) + " Value = " + Real(to) + " </Point> <Tangent1> Time = " + Real(-length / 3) +
           " Value = 0.0F </Tangent1> </Key>\n    </Value>\n";
}

std::string OnceAnimation(const std::string& name, double length, const std::string& values) {
    return "<Animation>\n    Name = " + name + "\n    Length = " + Real(length) + "\n" + values +
           "</Animation>\n";
}

// Properties at their defaults are left out. The name and parent are written as given, so any
// quotes must already be in them.
std::string SpriteDefinition(const std::string& name, uint32_t flags, float x, float y,
                             const std::vector<SpriteLayer>& layers, const std::string& parent) {
    std::string text = "<Sprite>\n    Name = " + name + "\n    Flags = " + std::to_string(flags) + "\n";
    if (!parent.empty()) text += "    ParentID = " + parent + "\n";
    if (x != 0 || y != 0)
        text +=
            "    <Transformation> OffsetX = " + Real(x) + " OffsetY = " + Real(y) + " </Transformation>\n";
    for (const SpriteLayer& layer : layers) {
        text += "    <Layer> Sort = " + Hex32(layer.Sort);
        if (!layer.Image.empty()) text += " ImageID = " + layer.Image;
        // A turn or scale alone also opens the block, and the offsets are then written even when
        // zero.
        if (layer.X != 0 || layer.Y != 0 || layer.RotateZ != 0 || layer.Scale != 1) {
            text += " <Transformation> OffsetX = " + Real(layer.X) + " OffsetY = " + Real(layer.Y);
            if (layer.RotateZ != 0) text += " RotateZ = " + Real(layer.RotateZ);
            if (layer.Scale != 1) text += " ScaleX = " + Real(layer.Scale) + " ScaleY = " + Real(layer.Scale);
            text += " </Transformation>";
        }
        if (layer.Alpha != 1)
            text += " <Diffuse> r = 1.0F g = 1.0F b = 1.0F a = " + Real(layer.Alpha) + " </Diffuse>";
        text += " </Layer>\n";
    }
    return text + "</Sprite>\n";
}

std::string EmiterDefinition(const std::string& name, const std::string& destination,
                             const std::string& body) {
    // The destination is passed without quotes, as Quote adds them here, while name goes in as
    // given.
    return "<Image>\n    Name = " + Quote(destination) +
           "\n    MaterialID = \"SparkPictureMaterial\"\n</Image>\n" + "<Emiter>\n    Name = " + name +
           "\n    Flags = 0\n    SourceImageID = \"CursorTrailSparkImage\"\n" +
           "    DestinationImageID = " + Quote(destination) +
           "\n    OverLifeAnimID = \"CursorTrailOverLife\"\n" + body + "</Emiter>\n";
}

// Points must be in rising time order, as the tangent lengths come from the gaps between
// neighbours.
std::string Through(int channel, const std::vector<CurvePoint>& points, bool straight) {
    std::string text = "    <Value> Type = " + std::to_string(channel) + "\n";
    for (size_t i = 0; i < points.size(); ++i) {
        text += "        <Key> Interpolation = " + std::string(straight ? "1" : "2") +
                " <Point> Time = " + Real(points[i].Time) + " Value = " + Real(points[i].Value) + " </Point>";
        // Only inner keys get both tangents. For times 0, 0.15 and 1.0 the middle key reaches back
        // 0.05 and forward about 0.283, a third of each gap.
        if (!straight && i > 0)
            text += " <Tangent1> Time = " + Real(-(points[i].Time - points[i - 1].Time) / 3) +
                    " Value = 0.0F </Tangent1>";
        if (!straight && i + 1 < points.size())
            text += " <Tangent2> Time = " + Real((points[i + 1].Time - points[i].Time) / 3) +
                    " Value = 0.0F </Tangent2>";
        text += " </Key>\n";
    }
    return text + "    </Value>\n";
}

std::string BothScales(const std::vector<CurvePoint>& points) {
    return Through(0, points) + Through(1, points);
}
