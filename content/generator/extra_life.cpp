// The extra life's content: small garnet hearts, cut as the lives' own heart, that rise over the lives and
// fade, and the chime that goes with them (Generated/data_extra_life.inc).
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

namespace {

constexpr int HeartSize = 32;

void PaintLittleHeart(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w / 2.0, h / 2.0, w * 0.5, Hex(0xFFB0C8, 0.35));
    PaintStone(cr, Stones[6], w / 2.0, h / 2.0, w * 0.34);
}

// Four bell notes rising a major chord, the last held a little longer, under a soft shimmer.
// A life won: C, E, G and the C above on the celesta, the last held.
std::vector<float> Chime() {
    std::vector<EffectNote> notes;
    const int keys[4] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) notes.push_back({i * 0.09, i == 3 ? 0.7 : 0.35, keys[i], i == 3 ? 104 : 92});
    return PlayInstrument(CelestaProgram, notes, 1.1);
}

std::string Definitions(std::vector<GeneratedFile>* files) {
    std::string text =
        "; The extra life's hearts and chime, written by the content generator: do not edit.\n";
    text += PictureDefinitions("extra_life_heart", "Generated\\extra_life_heart.png",
                               {{"\"ExtraLifeHeartImage\"", -HeartSize / 2.0f, -HeartSize / 2.0f,
                                 float(HeartSize), float(HeartSize)}},
                               false, true);
    // The hearts swell a little as they leave the lives and fade out near the top of their rise.
    text += "<Animation>\n    Name = \"ExtraLifeHeartOverLife\"\n    Length = 1.0F\n" +
            Ramp(14, 0.6, 1.2, 1.0) + Ramp(25, 1.0, 0.0, 1.0) + "</Animation>\n";
    text += "<Image>\n    Name = \"ExtraLifeHeartParticles\"\n    MaterialID = \"ExtraLifeHeartMaterial\"\n"
            "</Image>\n";
    text += "<Emiter>\n    Name = ExtraLifeHearts\n    Flags = 0\n"
            "    SourceImageID = \"ExtraLifeHeartImage\"\n"
            "    DestinationImageID = \"ExtraLifeHeartParticles\"\n"
            "    OverLifeAnimID = \"ExtraLifeHeartOverLife\"\n"
            "    <PositionX> Main = 0.0F Variation = 26.0F </PositionX>\n"
            "    <PositionY> Main = 0.0F Variation = 8.0F </PositionY>\n"
            "    EmitAngle = -1.5708F EmitRange = 0.9F\n"
            "    <Gravity> x = 0.0F y = -25.0F z = 0.0F </Gravity>\n"
            "    <Number> Main = 9.0F </Number> <Life> Main = 1.3F Variation = 0.4F </Life>\n"
            "    <Size> Main = 0.9F Variation = 0.3F </Size>\n"
            "    <Velocity> Main = 45.0F Variation = 15.0F </Velocity>\n"
            "    <Weight> Main = 1.0F </Weight> <Red> Main = 1.0F </Red> <Green> Main = 1.0F </Green>\n"
            "    <Blue> Main = 1.0F </Blue> <Alpha> Main = 1.0F </Alpha>\n"
            "</Emiter>\n";
    // Over the lives' heart on the HUD, in front of it; shown whenever the game root is, drawing nothing
    // until the hearts run.
    text += SpriteDefinition("\"ExtraLifeSprite\"", 2, -440, -330,
                             {{0x000F0000, "\"ExtraLifeHeartParticles\""}}, "GameRoot");
    text += AddEffectFile(files, "extra_life", "ExtraLifeSound", Chime);
    return text;
}

} // namespace

void AddExtraLifeFiles(std::vector<GeneratedFile>* files) {
    files->push_back({"Generated/extra_life_heart.png",
                      [] { return PaintedPng(HeartSize, HeartSize, PaintLittleHeart); }});
    std::string text = Definitions(files);
    files->push_back({"Generated/data_extra_life.inc", [text] { return text; }});
}
