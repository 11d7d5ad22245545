// The level in play's content: the game and board roots, the six chapter scenes (each a cave chamber of its
// chapter's colour, prepared three ways: for a story board, a classic board and a hidden-object scene), the
// chapter plaques, the lives sprite, the labels' images, each chapter's music and ambience, and the Level of
// every story step and classic level: the level author's boards, the hidden-object scenes (scene_levels.cpp)
// and placeholders for the boards it has none for yet (Generated/data_level.inc and Generated/data_levels.inc,
// included by data.inc).
#include "content/generator/classic_levels.h"
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/level_author.h"
#include "content/generator/looks.h"
#include "content/generator/paint.h"
#include "content/generator/scene_levels.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"
#include "content/story_steps.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int ScreenW = 1024, ScreenH = 768;
constexpr int AmbienceRate = 22050;

// A chapter's look: the colour of its light (the trail's colours on the map), where its lantern hangs,
// its seed.
struct Chapter {
    uint32_t Light;
    double LanternX, LanternY;
    uint64_t Seed;
    const char* Name;
};
const Chapter Chapters[6] = {
    {0xD08040, 0.30, 0.20, 611, "The Amber Gallery"}, {0xE8D040, 0.70, 0.16, 612, "The Golden Falls"},
    {0xB0B4C8, 0.50, 0.12, 613, "The Grey Halls"},    {0xE05030, 0.25, 0.22, 614, "The Ember Forge"},
    {0x40A0FF, 0.72, 0.20, 615, "The Sapphire Lake"}, {0x50D060, 0.45, 0.18, 616, "The Emerald Deep"},
};

// What tells one chamber from another: amber crystals, a fall of golden light, grey pillars, the forge's
// glowing cracks, the lake's still water, hanging moss.
void PaintChapterFeature(cairo_t* cr, int w, int h, int chapter, Random* random) {
    const Chapter& c = Chapters[chapter];
    switch (chapter) {
    case 0: // crystals rising from both sides of the floor
        for (int i = 0; i < 9; ++i) {
            double x = i < 5 ? random->Uniform(w * 0.04, w * 0.22) : random->Uniform(w * 0.78, w * 0.96);
            double top = h * random->Uniform(0.55, 0.72), half = random->Uniform(10, 22);
            cairo_new_path(cr);
            cairo_move_to(cr, x - half, h * 0.84);
            cairo_line_to(cr, x - half * 0.6, top + half);
            cairo_line_to(cr, x, top);
            cairo_line_to(cr, x + half * 0.6, top + half);
            cairo_line_to(cr, x + half, h * 0.84);
            cairo_close_path(cr);
            SetColour(cr, Hex(0xE09040, 0.75));
            cairo_fill_preserve(cr);
            SetColour(cr, Hex(0xFFE0A0, 0.6));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        break;
    case 1: { // a fall of golden light down the back wall
        cairo_pattern_t* fall = cairo_pattern_create_linear(w * 0.62, 0, w * 0.78, 0);
        cairo_pattern_add_color_stop_rgba(fall, 0, 1, 0.9, 0.4, 0);
        cairo_pattern_add_color_stop_rgba(fall, 0.5, 1, 0.9, 0.45, 0.35);
        cairo_pattern_add_color_stop_rgba(fall, 1, 1, 0.9, 0.4, 0);
        cairo_rectangle(cr, w * 0.62, 0, w * 0.16, h * 0.82);
        cairo_set_source(cr, fall);
        cairo_fill(cr);
        cairo_pattern_destroy(fall);
        PaintGlow(cr, w * 0.7, h * 0.8, w * 0.14, Hex(0xFFF0A0, 0.5));
        break;
    }
    case 2: // two grey pillars holding the roof
        for (double x : {w * 0.2, w * 0.8}) {
            cairo_pattern_t* stone = cairo_pattern_create_linear(x - 40, 0, x + 40, 0);
            cairo_pattern_add_color_stop_rgb(stone, 0, 0.2, 0.21, 0.27);
            cairo_pattern_add_color_stop_rgb(stone, 0.4, 0.48, 0.49, 0.56);
            cairo_pattern_add_color_stop_rgb(stone, 1, 0.1, 0.1, 0.14);
            cairo_rectangle(cr, x - 38, 0, 76, h * 0.84);
            cairo_set_source(cr, stone);
            cairo_fill(cr);
            cairo_pattern_destroy(stone);
            for (int band = 1; band < 6; ++band) {
                cairo_rectangle(cr, x - 42, h * 0.14 * band, 84, 6);
                SetColour(cr, Hex(0x60646F, 0.9));
                cairo_fill(cr);
            }
        }
        break;
    case 3: // glowing cracks in the floor of the forge
        for (int i = 0; i < 7; ++i) {
            double x = random->Uniform(w * 0.05, w * 0.95), y = h * random->Uniform(0.8, 0.95);
            cairo_new_path(cr);
            cairo_move_to(cr, x, y);
            for (int k = 0; k < 5; ++k)
                cairo_rel_line_to(cr, random->Uniform(10, 30), random->Uniform(-8, 8));
            SetColour(cr, Hex(0xFF7030, 0.9));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        PaintGlow(cr, w * 0.5, h, w * 0.5, Hex(0xFF5020, 0.35));
        break;
    case 4: { // the still lake, with the lantern's light lying on it
        cairo_pattern_t* water = cairo_pattern_create_linear(0, h * 0.7, 0, h * 0.86);
        cairo_pattern_add_color_stop_rgba(water, 0, 0.1, 0.3, 0.6, 0);
        cairo_pattern_add_color_stop_rgba(water, 0.3, 0.12, 0.35, 0.7, 0.55);
        cairo_pattern_add_color_stop_rgba(water, 1, 0.05, 0.15, 0.35, 0.8);
        cairo_rectangle(cr, 0, h * 0.7, w, h * 0.16);
        cairo_set_source(cr, water);
        cairo_fill(cr);
        cairo_pattern_destroy(water);
        for (int i = 0; i < 14; ++i) {
            double y = h * random->Uniform(0.73, 0.85), x = w * c.LanternX + random->Uniform(-120, 120);
            cairo_rectangle(cr, x, y, random->Uniform(20, 60), 1.5);
            SetColour(cr, Hex(0xA0D0FF, 0.5));
            cairo_fill(cr);
        }
        break;
    }
    default: // moss hanging from the roof in long strands
        for (int i = 0; i < 26; ++i) {
            double x = random->Uniform(w * 0.08, w * 0.92), length = random->Uniform(60, 220);
            cairo_new_path(cr);
            cairo_move_to(cr, x, 0);
            cairo_curve_to(cr, x + random->Uniform(-15, 15), length * 0.4, x + random->Uniform(-15, 15),
                           length * 0.7, x + random->Uniform(-10, 10), length);
            SetColour(cr, Hex(0x40A050, random->Uniform(0.4, 0.8)));
            cairo_set_line_width(cr, random->Uniform(1.5, 3.5));
            cairo_stroke(cr);
        }
        break;
    }
}

// The chamber itself: the cave, its chapter's light, pillars of rock and a floor of fallen stones.
void PaintChamber(cairo_t* cr, int w, int h, int chapter) {
    const Chapter& c = Chapters[chapter];
    PaintCave(cr, w, h, w * c.LanternX, h * c.LanternY, c.Seed);
    PaintGlow(cr, w * c.LanternX, h * c.LanternY, w * 0.45, Hex(c.Light, 0.35));
    Random random(c.Seed * 7 + 1);
    // Stalactites from the roof, lit on one side by the chapter's light.
    for (int i = 0; i < 11; ++i) {
        double x = random.Uniform(w * 0.15, w * 0.85), width = random.Uniform(14, 34),
               length = random.Uniform(50, 150);
        cairo_new_path(cr);
        cairo_move_to(cr, x - width, 0);
        cairo_line_to(cr, x + width, 0);
        cairo_line_to(cr, x + random.Uniform(-6, 6), length);
        cairo_close_path(cr);
        cairo_pattern_t* side = cairo_pattern_create_linear(x - width, 0, x + width, 0);
        Colour rock = Hex(0x0A0C20), lit = Mix(rock, Hex(c.Light), 0.35);
        cairo_pattern_add_color_stop_rgb(side, 0, lit.R, lit.G, lit.B);
        cairo_pattern_add_color_stop_rgb(side, 1, rock.R, rock.G, rock.B);
        cairo_set_source(cr, side);
        cairo_fill(cr);
        cairo_pattern_destroy(side);
    }
    // The floor, and the chapter's stones lying in the light.
    PaintChapterFeature(cr, w, h, chapter, &random);
    PaintCaveFloor(cr, w, h, 0.8);
    for (int i = 0; i < 12; ++i)
        PaintStone(cr, Stones[(i + chapter) % 7], random.Uniform(40, w - 40),
                   random.Uniform(h * 0.87, h * 0.97), random.Uniform(8, 15), 0.6);
}

// The chamber as a board's background: the board's place sinks into a darker slab with a gold rim, so the
// stones stand out. A classic board sits a little lower, on a wider slab.
void PaintPrepared(cairo_t* cr, int w, int h, int chapter, int variant) {
    // A scene shows the chamber with what stands in it, where its things are hidden.
    if (variant == 2) return PaintPlace(cr, w, h, chapter + 1, 0);
    PaintChamber(cr, w, h, chapter);
    double bw = variant == 0 ? 470 : 500, bh = variant == 0 ? 470 : 490;
    double cx = w / 2.0, cy = h / 2.0 + (variant == 0 ? -14 : 10);
    RoundedRectangle(cr, cx - bw / 2, cy - bh / 2, bw, bh, 18);
    SetColour(cr, Hex(0x06071A, 0.72));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    SetColour(cr, Hex(Palette::Gold, 0.55));
    cairo_stroke(cr);
    RoundedRectangle(cr, cx - bw / 2 + 4, cy - bh / 2 + 4, bw - 8, bh - 8, 15);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Hex(Chapters[chapter].Light, 0.35));
    cairo_stroke(cr);
}

} // namespace

void PaintSceneChamber(cairo_t* cr, int w, int h, int chapter) {
    PaintChamber(cr, w, h, chapter);
}

namespace {

// The chapter's plaque: one line in the strip between the top plate and the scene, where the scenes keep
// their things clear of it, so the plate's level number and score never stand over it.
constexpr int PlaqueW = 380, PlaqueH = 40;
constexpr float PlaqueY = -304;
void PaintPlaque(cairo_t* cr, int w, int h, int chapter) {
    PaintPanel(cr, 4, 2, w - 8, h - 8, 12);
    PaintText(cr, "Chapter " + std::to_string(chapter + 1) + " \u2013 " + Chapters[chapter].Name,
              "DejaVu Serif", true, 18, w / 2.0, h / 2.0 + 3, Hex(Palette::Caption));
}

// The lives' heart: large enough that the count, laid out over its middle, stands inside it.
constexpr int HeartSize = 84;
constexpr float LivesTextDrop = 5;
void PaintHeart(cairo_t* cr, int w, int h) {
    PaintStone(cr, Stones[6], w / 2.0, h / 2.0, w * 0.42);
}

// The fourth chapter's forge glows from below: added over its picture.
void PaintForgeGlow(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w * 0.5, h * 0.95, w * 0.55, Hex(0xFF6020, 0.5));
}

const char* const VariantNames[3] = {"board", "classic", "scene"};
const char* const MaskIds[3] = {"SceneMaskBoard", "SceneMaskClassic", "SceneMaskScene"};

std::string File(const std::string& stem) {
    return "Generated\\" + stem + ".png";
}

std::string Vertices(float x, float y, float w, float h) {
    struct Corner {
        float X, Y, U, V;
    };
    Corner tl{x, y, 0, 0}, tr{x + w, y, 1, 0}, bl{x, y + h, 0, 1}, br{x + w, y + h, 1, 1};
    std::string text;
    for (const Corner& c : {tl, tr, bl, tr, br, bl})
        text += "    <Vertex> x = " + Real(c.X) + " y = " + Real(c.Y) +
                " Diffuse = 0xFFFFFFFF u = " + Real(c.U) + " v = " + Real(c.V) + " </Vertex>\n";
    return text;
}

// A chapter scene: its three textures, its Pass (whose first texture the game chooses by the level's
// Mask), the Material and Image that show it, and the scene sprite under the game root.
std::string SceneDefinitions(int chapter) {
    std::string n = std::to_string(chapter + 1);
    std::string text = "\n; Chapter " + n + "'s scene.\n";
    for (int v = 0; v < 3; ++v)
        text += "<Texture> Name = " + std::string(MaskIds[v]) + n + " FileName = \"" +
                File("chapter_" + n + "_" + VariantNames[v]) +
                "\" Flags = 25 Pool = 1 MipLevels = 1 </Texture>\n";
    text += "<Pass>\n    Name = ScenePass" + n + " Flags = 4 FVF = 0x2C4 Texture0 = SceneMaskBoard" + n +
            "\n    <TextureStageStates>\n"
            "        D3DTSS_COLOROP = 4 D3DTSS_COLORARG1 = 2 D3DTSS_COLORARG2 = 0\n"
            "        D3DTSS_ALPHAOP = 4 D3DTSS_ALPHAARG1 = 2 D3DTSS_ALPHAARG2 = 0\n"
            "    </TextureStageStates>\n"
            "    <RenderStates>\n"
            "        D3DRS_ALPHABLENDENABLE = 1 D3DRS_SRCBLEND = 5 D3DRS_DESTBLEND = 6 D3DRS_CULLMODE = 1\n"
            "    </RenderStates>\n</Pass>\n";
    text += "<Material> Name = \"Scene" + n + "Material\" Pass0 = ScenePass" + n + " </Material>\n";
    text += "<Image>\n    Name = \"Scene" + n + "Image\" MaterialID = \"Scene" + n + "Material\"\n" +
            Vertices(-ScreenW / 2.0f, -ScreenH / 2.0f, ScreenW, ScreenH) + "</Image>\n";
    text += PictureDefinitions("chapter_" + n + "_plaque", File("chapter_" + n + "_plaque"),
                               {{"ChapterPicture" + n, -PlaqueW / 2.0f, -PlaqueH / 2.0f, PlaqueW, PlaqueH}});
    std::vector<SpriteLayer> layers;
    if (chapter == 3) {
        // Layer 0 is the forge's glow, which the story board's mask turns off; the sparks, dust and
        // drops in front of the picture.
        text += PictureDefinitions(
            "chapter_4_glow", File("chapter_4_glow"),
            {{"\"ForgeGlowImage\"", -ScreenW / 2.0f, -ScreenH / 2.0f, ScreenW, ScreenH}}, true);
        layers.push_back({0x00E80000, "\"ForgeGlowImage\""});
        const struct {
            const char* Body;
        } emiters[3] = {
            {"    <PositionX> Main = 0.0F Variation = 420.0F </PositionX>\n"
             "    <PositionY> Main = 330.0F Variation = 20.0F </PositionY>\n"
             "    EmitAngle = -1.5708F EmitRange = 0.6F\n"
             "    <Gravity> x = 0.0F y = 8.0F z = 0.0F </Gravity>\n"
             "    <Number> Main = 10.0F </Number> <Life> Main = 3.0F Variation = 1.0F </Life>\n"
             "    <Size> Main = 0.5F Variation = 0.2F </Size> <Velocity> Main = 40.0F Variation = 15.0F "
             "</Velocity>\n"
             "    <Weight> Main = 1.0F </Weight> <Red> Main = 1.0F </Red> <Green> Main = 0.55F </Green>\n"
             "    <Blue> Main = 0.2F </Blue> <Alpha> Main = 0.9F </Alpha>\n"},
            {"    <PositionX> Main = 0.0F Variation = 500.0F </PositionX>\n"
             "    <PositionY> Main = 0.0F Variation = 360.0F </PositionY>\n"
             "    EmitAngle = -1.5708F EmitRange = 6.2832F\n"
             "    <Gravity> x = 0.0F y = -3.0F z = 0.0F </Gravity>\n"
             "    <Number> Main = 8.0F </Number> <Life> Main = 5.0F Variation = 2.0F </Life>\n"
             "    <Size> Main = 0.4F Variation = 0.2F </Size> <Velocity> Main = 5.0F Variation = 4.0F "
             "</Velocity>\n"
             "    <Weight> Main = 1.0F </Weight> <Red> Main = 1.0F </Red> <Green> Main = 0.8F </Green>\n"
             "    <Blue> Main = 0.6F </Blue> <Alpha> Main = 0.5F </Alpha>\n"},
            {"    <PositionX> Main = 0.0F Variation = 380.0F </PositionX>\n"
             "    <PositionY> Main = -360.0F Variation = 10.0F </PositionY>\n"
             "    EmitAngle = 1.5708F EmitRange = 0.1F\n"
             "    <Gravity> x = 0.0F y = 60.0F z = 0.0F </Gravity>\n"
             "    <Number> Main = 3.0F </Number> <Life> Main = 2.5F Variation = 0.5F </Life>\n"
             "    <Size> Main = 0.3F Variation = 0.1F </Size> <Velocity> Main = 10.0F Variation = 5.0F "
             "</Velocity>\n"
             "    <Weight> Main = 1.0F </Weight> <Red> Main = 1.0F </Red> <Green> Main = 0.7F </Green>\n"
             "    <Blue> Main = 0.4F </Blue> <Alpha> Main = 0.7F </Alpha>\n"},
        };
        for (int e = 0; e < 3; ++e) {
            std::string destination = "Scene4Particles" + std::to_string(e + 1);
            text += EmiterDefinition("Scene4Emiter" + std::to_string(e + 1), destination, emiters[e].Body);
            layers.push_back({uint32_t(0x00E00000 - e), Quote(destination)});
        }
        text += LoopAnimation("Scene4Glow", 3.0,
                              SineValue(26, 0.75, 0.25, 3.0, 0) + SineValue(27, 0.7, 0.2, 3.0, 0) +
                                  SineValue(28, 0.7, 0.2, 3.0, 0));
    }
    layers.push_back({0x00F00000, "\"Scene" + n + "Image\""});
    text += SpriteDefinition("Scene" + n, 0, 0, 0, layers, "GameRoot");
    return text;
}

std::string LevelDefinitions() {
    std::string text =
        "; The game and board roots, the chapter scenes, the chapter plaques, the lives and the labels, "
        "written by the content generator: do not edit.\n";
    // The roots stand at the screen's centre: everything a level shows is placed from there.
    text += SpriteDefinition("GameRoot", 0, ScreenW / 2.0f, ScreenH / 2.0f, {});
    text += SpriteDefinition("BoardRoot", 2, 0, 0, {}, "GameRoot");
    text += OnceAnimation("SpriteFadeOut", 0.5, Ramp(29, 1, 0, 0.5));
    for (int c = 0; c < 6; ++c) text += SceneDefinitions(c);
    // The chapter's plaque at the top of the screen, and the celebration over it.
    text +=
        EmiterDefinition("SceneCelebration", "SceneCelebrationParticles",
                         "    <PositionX> Main = 0.0F Variation = 170.0F </PositionX>\n"
                         "    <PositionY> Main = 0.0F Variation = 14.0F </PositionY>\n"
                         "    EmitAngle = -1.5708F EmitRange = 2.5F\n"
                         "    <Gravity> x = 0.0F y = 40.0F z = 0.0F </Gravity>\n"
                         "    <Number> Main = 40.0F </Number> <Life> Main = 1.5F Variation = 0.5F </Life>\n"
                         "    <Size> Main = 0.6F Variation = 0.3F </Size> <Velocity> Main = 60.0F "
                         "Variation = 20.0F </Velocity>\n"
                         "    <Weight> Main = 1.0F </Weight> <Red> Main = 1.0F </Red> <Green> Main = 0.85F "
                         "</Green>\n"
                         "    <Blue> Main = 0.5F </Blue> <Alpha> Main = 0.9F </Alpha>\n");
    text += SpriteDefinition("ChapterSprite", 0, 0, PlaqueY,
                             {{0x00D00000, "ChapterPicture1"}, {0x00C00000, "\"SceneCelebrationParticles\""}},
                             "GameRoot");
    // The labels every level type lays out, and the lives: the count over a heart.
    for (const char* image : {"LevelNumberText", "ScoreText", "LivesText"})
        text += "<Image> Name = " + std::string(image) + " </Image>\n";
    text += PictureDefinitions(
        "lives_heart", File("lives_heart"),
        {{"\"LivesHeartImage\"", -HeartSize / 2.0f, -HeartSize / 2.0f, HeartSize, HeartSize}});
    text += SpriteDefinition(
        "LivesSprite", 0, -440, -320,
        {{0x00100000, "LivesText", 0, LivesTextDrop}, {0x00100001, "\"LivesHeartImage\""}}, "GameRoot");
    // Each chapter's music, the night's too, and the air of each chamber.
    for (int c = 1; c <= 7; ++c) {
        std::string n = std::to_string(c);
        text += "<Sound> Name = \"ChapterMusic" + n +
                "\" Flags = 2 Type = 1 FileName = \"Generated\\chapter_" + n + "_music.ogg\" </Sound>\n";
        if (c <= 6)
            text += "<Sound> Name = \"ChapterAmbience" + n +
                    "\" Flags = 2 Type = 1 FileName = \"Generated\\chapter_" + n +
                    "_ambience.ogg\" </Sound>\n";
    }
    return text;
}

// The chapter a story step's level belongs to, 1 to 6; the seventh revisits each of the six.
int ChapterOfStep(int step) {
    return step < 84 ? step / 14 + 1 : (step - 84) % 6 + 1;
}

// A story level's header: the scene and air of its chapter's chamber, and the tune of the step's own chapter.
std::string LevelHeader(const std::string& name, int flags, int step, int mask) {
    std::string n = std::to_string(ChapterOfStep(step));
    return "<Level> Name = \"" + name + "\" Flags = " + std::to_string(flags) + " Background = Scene" + n +
           " Mask = " + std::to_string(mask) + " Music = \"ChapterMusic" +
           std::to_string(StoryChapterOfStep(step)) + "\" Ambient = \"ChapterAmbience" + n + "\"";
}

// A board of random stones, every cell dealt afresh.
std::string BoardCells(int width, int height) {
    std::string text;
    for (int y = 0; y < height; ++y) {
        text += "   ";
        for (int x = 0; x < width; ++x) text += " <Block> Flags = 9 Frame = 1 Layer = 24 Stone = -1 </Block>";
        text += "\n";
    }
    return text;
}

// Every story step and classic level: the story boards the level author has plans for, written from them
// (empty, with the level's name and reason on stderr, when one fails its check), each scene's fragment, and
// until the author has the rest, a placeholder board for each: 8 x 8 random stones with modest goals.
std::string StepAndClassicLevels() {
    std::string text =
        "; The levels of every story step and classic level, written by the content generator: the level "
        "author's boards, and placeholders where it has none yet: do not edit.\n";
    for (int step = 0; step <= 90; ++step) {
        char name[16];
        snprintf(name, sizeof name, "LEVEL_%02d", step);
        // A scene's Level comes with its atlas and click mask in a fragment of its own.
        if (IsSceneStep(step)) {
            char include[64];
            snprintf(include, sizeof include, "#include \"Generated\\scene_%02d_level.inc\"\n", step);
            text += include;
            continue;
        }
        if (const BoardPlan* plan = FindBoardPlan(step)) {
            std::string board;
            char reason[256];
            if (WriteBoardPlan(*plan, &board, reason, sizeof reason) != 0) {
                fprintf(stderr, "content_generator: %s\n", reason);
                return "";
            }
            text += LevelHeader(name, 1, step, 0) + board + "</Level>\n";
            continue;
        }
        int width = step == 84 ? 5 : 8;
        text += LevelHeader(name, 1, step, 0) + " Width = " + std::to_string(width) +
                " Height = " + std::to_string(width) +
                " Time = 150.0F Stones = 0x7F ColorsGoal0 = 10 ColorsGoal3 = 10\n" +
                "    BonusInterval = 20.0F AttribInterval = 30.0F\n" + BoardCells(width, width) +
                "</Level>\n";
    }
    std::string classic = ClassicLevels();
    if (classic.empty()) return "";
    text += classic;
    return text;
}

} // namespace

void PaintLivesLook(cairo_t* cr, double x, double y, double scale, int lives) {
    cairo_save(cr);
    cairo_translate(cr, x - HeartSize * scale / 2, y - HeartSize * scale / 2);
    cairo_scale(cr, scale, scale);
    PaintHeart(cr, HeartSize, HeartSize);
    cairo_restore(cr);
    // The count as the HUD lays it out: 36 px, light cyan, over the heart's middle.
    PaintText(cr, std::to_string(lives), "DejaVu Sans", false, 36 * scale, x, y + (LivesTextDrop + 9) * scale,
              Hex(0x90FFFF));
}

void AddLevelSceneFiles(std::vector<GeneratedFile>* files) {
    for (int c = 0; c < 6; ++c) {
        std::string n = std::to_string(c + 1);
        for (int v = 0; v < 3; ++v)
            files->push_back({"Generated/chapter_" + n + "_" + VariantNames[v] + ".png", [c, v] {
                                  return PaintedPng(ScreenW, ScreenH, [c, v](cairo_t* cr, int w, int h) {
                                      PaintPrepared(cr, w, h, c, v);
                                  });
                              }});
        files->push_back({"Generated/chapter_" + n + "_plaque.png", [c] {
                              return PaintedPng(PlaqueW, PlaqueH,
                                                [c](cairo_t* cr, int w, int h) { PaintPlaque(cr, w, h, c); });
                          }});
    }
    files->push_back({"Generated/chapter_4_glow.png", [] { return PaintedPng(512, 384, PaintForgeGlow); }});
    files->push_back(
        {"Generated/lives_heart.png", [] { return PaintedPng(HeartSize, HeartSize, PaintHeart); }});
    for (int c = 0; c < 6; ++c)
        files->push_back({"Generated/chapter_" + std::to_string(c + 1) + "_ambience.ogg", [c] {
                              return EncodeVorbis(CaveAmbience(Chapters[c].Seed, 10 + c, 3 + c, 700 + 120 * c,
                                                               1200 + 150 * c, AmbienceRate),
                                                  1, AmbienceRate, 0.3f);
                          }});
    files->push_back({"Generated/data_level.inc", [] { return LevelDefinitions(); }});
    files->push_back({"Generated/data_levels.inc", [] { return StepAndClassicLevels(); }});
    AddSceneFiles(files);
    AddSceneHudFiles(files);
}
