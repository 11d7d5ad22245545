// The game's pictures, drawn with cairo, and for each package a definition fragment that shows them:
// Generated/<package>_pictures.inc, which the package's definition file includes.
#include "content/generator/generator.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr int ScreenW = 1024, ScreenH = 768;

struct Picture {
    const char* Package;
    const char* Stem; // the file Generated/<stem>.png and the names of its Texture, Pass and Material
    int Width, Height;
    std::function<void(cairo_t* cr, int w, int h)> Paint;
    std::vector<PicturePart> Parts;
    bool Glow = false; // added to what lies behind instead of covering it
};

// The first splash: the maker's mark, a sapphire in a ring of the other stones under the lantern.
void PaintSplashOne(cairo_t* cr, int w, int h) {
    PaintCave(cr, w, h, w * 0.5, h * 0.40, 11);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    PaintGlow(cr, w * 0.5, h * 0.40, 230, Hex(Palette::LanternGlow, 0.28));
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (int i = 0; i < 6; ++i) {
        double a = -M_PI / 2 + 2 * M_PI * i / 6 + M_PI / 6;
        int stone = i < 1 ? 0 : i + 1; // every stone but the sapphire, which stands in the middle
        PaintStone(cr, Stones[stone], w * 0.5 + cos(a) * 150, h * 0.40 + sin(a) * 150, 34);
    }
    PaintStone(cr, Stones[1], w * 0.5, h * 0.40, 84);
    PaintText(cr, "QORVEX", "DejaVu Serif", true, 64, w * 0.5, h * 0.78, Hex(Palette::Gold));
    PaintText(cr, "presents", "DejaVu Sans", false, 24, w * 0.5, h * 0.84, Hex(Palette::Text, 0.85));
}

// The second splash: the game's title over an arc of the seven stones.
void PaintSplashTwo(cairo_t* cr, int w, int h) {
    PaintCave(cr, w, h, w * 0.5, h * 0.30, 23);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, h * 0.30, 0, h * 0.45);
    Colour hi = Hex(Palette::GoldHighlight), lo = Hex(0xC08830);
    cairo_pattern_add_color_stop_rgb(gold, 0, hi.R, hi.G, hi.B);
    cairo_pattern_add_color_stop_rgb(gold, 1, lo.R, lo.G, lo.B);
    PaintText(cr, "Quendril", "DejaVu Serif", true, 120, w * 0.5, h * 0.44, Hex(Palette::Gold));
    // The title again in a gold gradient over its flat fill, for the metal's shine.
    {
        std::lock_guard<std::mutex> hold(TextLock);
        cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 120);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, "Quendril", &extents);
        cairo_move_to(cr, w * 0.5 - extents.x_advance / 2, h * 0.44);
        cairo_text_path(cr, "Quendril");
        cairo_set_source(cr, gold);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        SetColour(cr, Hex(0x6A4A18, 0.8));
        cairo_stroke(cr);
    }
    cairo_pattern_destroy(gold);
    PaintText(cr, "The Cave of Cut Stones", "DejaVu Serif", false, 30, w * 0.5, h * 0.52,
              Hex(Palette::Text, 0.9));
    for (int i = 0; i < 7; ++i) {
        double a = M_PI * (0.25 + 0.5 * i / 6.0);
        PaintStone(cr, Stones[i], w * 0.5 - cos(a) * 330, h * 0.60 + sin(a) * 110, 30);
    }
}

// The loading picture: the cave with a lantern hanging in it, a caption, and a niche for the progress stones.
void PaintLoading(cairo_t* cr, int w, int h) {
    PaintCave(cr, w, h, w * 0.5, h * 0.32, 37);
    // The lantern: a chain, a gold frame and its flame.
    double lx = w * 0.5, ly = h * 0.32;
    cairo_set_line_width(cr, 3);
    SetColour(cr, Hex(0x5A4020));
    cairo_move_to(cr, lx, 0);
    cairo_line_to(cr, lx, ly - 70);
    cairo_stroke(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    PaintGlow(cr, lx, ly, 260, Hex(Palette::Lantern, 0.35));
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_new_path(cr);
    cairo_move_to(cr, lx - 40, ly - 50);
    cairo_line_to(cr, lx + 40, ly - 50);
    cairo_line_to(cr, lx + 50, ly + 55);
    cairo_line_to(cr, lx - 50, ly + 55);
    cairo_close_path(cr);
    SetColour(cr, Hex(Palette::LanternGlow, 0.55));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 6);
    SetColour(cr, Hex(Palette::Gold));
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, lx - 52, ly - 50);
    cairo_line_to(cr, lx, ly - 80);
    cairo_line_to(cr, lx + 52, ly - 50);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xB08030));
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    PaintGlow(cr, lx, ly + 12, 34, Hex(0xFFE080, 0.95));
    PaintGlow(cr, lx, ly + 6, 16, Hex(0xFFFFFF, 0.9));
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    PaintText(cr, "Lighting the lanterns...", "DejaVu Serif", true, 34, w * 0.5, h * 0.68,
              Hex(Palette::Caption));
    // The niche the progress stones sit in.
    PaintPanel(cr, w * 0.5 - 190, h * 0.76, 380, 96, 20);
}

// One of the four progress pictures: four stones in a row, the one for this picture alight.
template <int Lit> void PaintProgress(cairo_t* cr, int w, int h) {
    for (int i = 0; i < 4; ++i) {
        double x = w * (i + 0.5) / 4, y = h * 0.5;
        if (i == Lit) {
            cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
            PaintGlow(cr, x, y, 44, Hex(Palette::Lantern, 0.55));
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        PaintStone(cr,
                   Stones[i == 0   ? 0
                          : i == 1 ? 3
                          : i == 2 ? 2
                                   : 1],
                   x, y, i == Lit ? 27 : 22, i == Lit ? 1.0 : 0.45);
    }
}

// The narrator's balloon: a panel the subtitle is laid out on.
void PaintBalloon(cairo_t* cr, int w, int h) {
    PaintPanel(cr, 10, 6, w - 20, h - 22, 18);
}

// One spark of the cursor trail: a warm point of light with a soft halo.
void PaintSpark(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(Palette::Lantern, 0.55));
    PaintGlow(cr, w / 2.0, h / 2.0, w / 5.0, Hex(0xFFFFFF, 0.95));
}

// The three check-box looks side by side: unchecked, checked, greyed.
void PaintCheckBoxes(cairo_t* cr, int w, int h) {
    double cell = w / 3.0;
    for (int look = 0; look < 3; ++look) {
        double x = look * cell + 6, y = 6, size = cell - 12;
        cairo_save(cr);
        if (look == 2) cairo_push_group(cr);
        cairo_new_path(cr);
        RoundedRectangle(cr, x, y + 2, size, size, 8);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
        cairo_fill(cr);
        cairo_new_path(cr);
        RoundedRectangle(cr, x, y, size, size, 8);
        cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + size);
        cairo_pattern_add_color_stop_rgb(face, 0, 0.08, 0.07, 0.16);
        cairo_pattern_add_color_stop_rgb(face, 1, 0.20, 0.16, 0.32);
        cairo_set_source(cr, face);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(face);
        cairo_set_line_width(cr, 2.5);
        SetColour(cr, look == 2 ? Hex(0x8A8A8A) : Hex(Palette::Gold));
        cairo_stroke(cr);
        if (look == 1) {
            // The tick, gold-white, with a dark edge.
            PaintTick(cr, x, y, size, Hex(0x3A2A10), Hex(Palette::GoldHighlight));
        }
        if (look == 2) {
            // Not to be chosen: the window would fill the desktop, so the game runs full screen. A grey face
            // hatched across with a cross on it, so it never reads as an unticked box.
            cairo_new_path(cr);
            RoundedRectangle(cr, x, y, size, size, 8);
            cairo_clip(cr);
            SetColour(cr, Hex(0x9A9AA8, 0.35));
            cairo_set_line_width(cr, 2);
            for (double d = -size; d < size; d += 7) {
                cairo_move_to(cr, x + d, y + size);
                cairo_line_to(cr, x + d + size, y);
            }
            cairo_stroke(cr);
            cairo_reset_clip(cr);
            cairo_new_path(cr);
            cairo_move_to(cr, x + size * 0.28, y + size * 0.28);
            cairo_line_to(cr, x + size * 0.72, y + size * 0.72);
            cairo_move_to(cr, x + size * 0.72, y + size * 0.28);
            cairo_line_to(cr, x + size * 0.28, y + size * 0.72);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, size * 0.12);
            SetColour(cr, Hex(0xC8C8D0));
            cairo_stroke(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 0.75);
        }
        cairo_restore(cr);
    }
    (void)h;
}

} // namespace

// The four looks of a button, one above the other: Normal, Over (brighter, a warm glow at the rim), Pushed
// (darker, the caption lower), Inactive (grey, half transparent). Each look is a cell of w x h / 4.
void PaintButtonLooks(cairo_t* cr, int w, int h, const char* caption, double radius) {
    double cell = h / 4.0;
    for (int look = 0; look < 4; ++look) {
        double x = 5, y = look * cell + 4, bw = w - 10, bh = cell - 10;
        cairo_save(cr);
        cairo_push_group(cr);
        if (look == 1) {
            cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
            for (int i = 4; i >= 1; --i) {
                cairo_new_path(cr);
                RoundedRectangle(cr, x - i, y - i, bw + 2 * i, bh + 2 * i, radius + i);
                SetColour(cr, Hex(Palette::Lantern, 0.08));
                cairo_fill(cr);
            }
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        cairo_new_path(cr);
        RoundedRectangle(cr, x, y + 2, bw, bh, radius);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        double light = look == 1 ? 1.25 : look == 2 ? 0.7 : 1.0;
        Colour top = look == 3 ? Hex(0x5A5A62) : Mix(Hex(0x4A3A80), Hex(0xFFFFFF), (light - 1) * 0.4);
        Colour bottom = look == 3 ? Hex(0x3A3A40) : Hex(0x2A2150);
        if (look == 2) top = Mix(top, Hex(0), 0.35), bottom = Mix(bottom, Hex(0), 0.35);
        cairo_new_path(cr);
        RoundedRectangle(cr, x, y, bw, bh, radius);
        cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + bh);
        cairo_pattern_add_color_stop_rgb(face, 0, top.R, top.G, top.B);
        cairo_pattern_add_color_stop_rgb(face, 1, bottom.R, bottom.G, bottom.B);
        cairo_set_source(cr, face);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(face);
        cairo_set_line_width(cr, 2);
        SetColour(cr, look == 3   ? Hex(0x9A9A9A)
                      : look == 1 ? Hex(Palette::GoldHighlight)
                                  : Hex(Palette::Gold));
        cairo_stroke(cr);
        if (caption[0]) {
            double drop = look == 2 ? 2 : 0, size = bh * 0.5;
            PaintText(cr, caption, "DejaVu Sans", true, size, w / 2.0, y + bh / 2 + size * 0.36 + drop,
                      look == 3 ? Hex(0xC8C8C8) : Hex(look == 1 ? 0xFFFFFF : Palette::Text));
        } else {
            // A knob: a cut stone in the middle of the face.
            PaintStone(cr, look == 3 ? Stones[5] : Stones[3], w / 2.0, y + bh / 2 + (look == 2 ? 1 : 0),
                       bh * 0.3, look == 3 ? 0.5 : light);
        }
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, look == 3 ? 0.5 : 1.0);
        cairo_restore(cr);
    }
}

// Four looks, one above the other, centred on the origin: the Images Normal, Over, Pushed, Inactive.
std::vector<PicturePart> ButtonLooks(const std::string& name, float w, float h) {
    std::vector<PicturePart> parts;
    const char* looks[] = {"Normal", "Over", "Pushed", "Inactive"};
    for (int i = 0; i < 4; ++i)
        parts.push_back(
            {"\"" + name + looks[i] + "Image\"", -w / 2, -h / 2, w, h, 0, i / 4.0f, 1, (i + 1) / 4.0f});
    return parts;
}

namespace {

// The narrator's mouth, side by side: closed, half open, open, and at rest (closed in a slight smile). It is a
// mouth of his face's size, 14 px wide, under the moustache that hides the upper lip: the opening drops from
// under it, over the lower lip, into the beard.
void PaintMouths(cairo_t* cr, int w, int h) {
    double cell = w / 4.0;
    for (int look = 0; look < 4; ++look) {
        double cx = look * cell + cell / 2, cy = h / 2.0, width = 7;
        double open = look == 1 ? 2.6 : look == 2 ? 5.5 : 0;
        double smile = look == 3 ? 1.6 : 0.5;
        // The lower lip, under the opening.
        cairo_new_path(cr);
        cairo_move_to(cr, cx - width * 0.8, cy + open);
        cairo_curve_to(cr, cx - width * 0.4, cy + open + 3.6, cx + width * 0.4, cy + open + 3.6,
                       cx + width * 0.8, cy + open);
        cairo_close_path(cr);
        SetColour(cr, Hex(0xC06A5A));
        cairo_fill(cr);
        if (open > 0) {
            // The dark inside, the upper teeth at its top and the tongue at its bottom.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - width, cy);
            cairo_curve_to(cr, cx - width * 0.5, cy - 1, cx + width * 0.5, cy - 1, cx + width, cy);
            cairo_curve_to(cr, cx + width * 0.6, cy + open * 1.4, cx - width * 0.6, cy + open * 1.4,
                           cx - width, cy);
            cairo_close_path(cr);
            SetColour(cr, Hex(0x3A1014));
            cairo_fill_preserve(cr);
            cairo_save(cr);
            cairo_clip(cr);
            cairo_rectangle(cr, cx - width * 0.6, cy - 1, width * 1.2, 1.2 + open * 0.2);
            SetColour(cr, Hex(0xF4EEE0, 0.9));
            cairo_fill(cr);
            cairo_arc(cr, cx, cy + open * 1.3, width * 0.55, 0, 2 * M_PI);
            SetColour(cr, Hex(0xB04A50));
            cairo_fill(cr);
            cairo_restore(cr);
        } else {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - width, cy);
            cairo_curve_to(cr, cx - width * 0.3, cy + smile, cx + width * 0.3, cy + smile, cx + width, cy);
            cairo_set_line_width(cr, 1.6);
            SetColour(cr, Hex(0x6A2A22));
            cairo_stroke(cr);
        }
    }
}

// A Button with its four sprites and the picture of its looks: Generated/<stem>.png, the Images
// <Stem><Look>Image, the sprites <Stem><Look> centred at (X, Y) under the parent, and the Button.
struct ButtonSpec {
    const char* Package;
    const char* Stem;
    const char* Name;    // the Button's name as the definition file writes it: a define, or "quoted"
    const char* Caption; // "" for a knob, which shows a cut stone
    float X, Y, W, H;
    const char* Parent = nullptr; // the sprites' parent, "quoted", or none
    const char* Click = nullptr;  // the click sound as written, or none
};

std::vector<ButtonSpec> Buttons() {
    return {
        // The volume sliders' knobs: their parent stands at the track's centre, x 642, and the knob's own
        // offset is its place on the track.
        {"menu", "music_knob", "MusicSlider", "", 0, 320, 56, 56, "\"VolumeSliders\"", "TypingClick"},
        {"menu", "speech_knob", "SpeechSlider", "", 0, 380, 56, 56, "\"VolumeSliders\"", "TypingClick"},
        {"menu", "effects_knob", "EffectsSlider", "", 0, 440, 56, 56, "\"VolumeSliders\"", "TypingClick"},
        // The HUD's menu button, at the top right of the game screen.
        {"menu", "in_game_menu", "InGameMenuButton", "Menu", 952, 34, 120, 48, nullptr, "TypingClick"},
        // The scene's hint button, beside the hint meter at the bottom left.
        {"menu", "hint_button", "HintButton", "Hint", 190, 700, 104, 44, nullptr, "TypingClick"},
        // Skip, at the bottom right of the intro and the story map's cut-scenes.
        {"common", "skip", "SkipButton", "Skip", 944, 730, 120, 48},
        // The story map's: Play in the corner Skip takes during a level-start speech, Menu at the top.
        {"cave", "map_play", "MapPlayButton", "Play", 944, 730, 120, 48},
        {"cave", "map_menu", "MapMenuButton", "Menu", 80, 34, 120, 48},
    };
}

std::string ButtonDefinitions(const ButtonSpec& b) {
    std::string base = CamelName(b.Stem), text;
    for (const char* look : {"Normal", "Over", "Pushed", "Inactive"}) {
        text += "<Sprite>\n    Name = \"" + base + look + "\" Flags = 0\n";
        if (b.Parent) text += "    ParentID = " + std::string(b.Parent) + "\n";
        text += "    <Transformation> OffsetX = " + Real(b.X) + " OffsetY = " + Real(b.Y) +
                " </Transformation>\n" + "    <Layer> Sort = 0x00002000 ImageID = \"" + base + look +
                "Image\" </Layer>\n</Sprite>\n";
    }
    text += "<Button>\n    Name = " + std::string(b.Name) + " Flags = 0\n    NormalID = \"" + base +
            "Normal\" OverID = \"" + base + "Over\" PushedID = \"" + base + "Pushed\" InactiveID = \"" +
            base + "Inactive\"\n";
    if (b.Click) text += "    ClickSoundID = " + std::string(b.Click) + "\n";
    return text + "</Button>\n";
}

std::vector<Picture> Pictures() {
    auto screen = [](const char* name) { return std::vector<PicturePart>{{name, 0, 0, ScreenW, ScreenH}}; };
    // The progress niche of the loading picture, and the four pictures that fill it.
    const float px = ScreenW * 0.5f - 180, py = ScreenH * 0.76f + 8, pw = 360, ph = 80;
    return {
        {"splash", "splash_one", ScreenW, ScreenH, PaintSplashOne, screen("\"SplashOneImage\"")},
        {"splash", "splash_two", ScreenW, ScreenH, PaintSplashTwo, screen("\"SplashTwoImage\"")},
        {"splash", "loading", ScreenW, ScreenH, PaintLoading, screen("\"LoadingImage\"")},
        {"splash", "progress_1", int(pw), int(ph), PaintProgress<0>, {{"LoadingProgress1", px, py, pw, ph}}},
        {"splash", "progress_2", int(pw), int(ph), PaintProgress<1>, {{"LoadingProgress2", px, py, pw, ph}}},
        {"splash", "progress_3", int(pw), int(ph), PaintProgress<2>, {{"LoadingProgress3", px, py, pw, ph}}},
        {"splash", "progress_4", int(pw), int(ph), PaintProgress<3>, {{"LoadingProgress4", px, py, pw, ph}}},
        {"common", "balloon", 720, 150, PaintBalloon, {{"\"NarratorBalloonImage\"", 0, 0, 720, 150}}},
        {"common", "spark", 32, 32, PaintSpark, {{"\"CursorTrailSparkImage\"", -8, -8, 16, 16}}, true},
        {"menu",
         "check_boxes",
         144,
         48,
         PaintCheckBoxes,
         {{"CheckBoxUnchecked", -20, -20, 40, 40, 0, 0, 1 / 3.0f, 1},
          {"CheckBoxChecked", -20, -20, 40, 40, 1 / 3.0f, 0, 2 / 3.0f, 1},
          {"CheckBoxGreyed", -20, -20, 40, 40, 2 / 3.0f, 0, 1, 1}}},
        {"cave",
         "mouths",
         256,
         48,
         PaintMouths,
         {{"\"MouthClosedImage\"", -32, -24, 64, 48, 0, 0, 0.25f, 1},
          {"\"MouthHalfImage\"", -32, -24, 64, 48, 0.25f, 0, 0.5f, 1},
          {"\"MouthOpenImage\"", -32, -24, 64, 48, 0.5f, 0, 0.75f, 1},
          {"MouthRest", -32, -24, 64, 48, 0.75f, 0, 1, 1}}},
    };
}

} // namespace

std::string Real(double value) {
    char text[64];
    snprintf(text, sizeof text, "%.6f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.push_back('0');
    return s + "F";
}

std::string CamelName(const std::string& stem) {
    std::string name;
    bool up = true;
    for (char c : stem) {
        if (c == '_') {
            up = true;
            continue;
        }
        name += up ? char(toupper(c)) : c;
        up = false;
    }
    return name;
}

std::string PictureBaseName(const std::string& stem) {
    return CamelName(stem) + "Picture";
}

std::string PictureDefinitions(const std::string& stem, const std::string& file,
                               const std::vector<PicturePart>& parts, bool glow, bool smooth) {
    std::string base = PictureBaseName(stem);
    std::string text = "<Texture> Name = \"" + base + "Texture\" FileName = \"" + file +
                       "\" Flags = 25 Pool = 1 MipLevels = 1 </Texture>\n";
    text +=
        "<Pass>\n    Name = \"" + base + "Pass\" Flags = 4 FVF = 0x2C4 Texture0 = \"" + base + "Texture\"\n" +
        "    <TextureStageStates>\n"
        "        D3DTSS_COLOROP = 4 D3DTSS_COLORARG1 = 2 D3DTSS_COLORARG2 = 0\n"
        "        D3DTSS_ALPHAOP = 4 D3DTSS_ALPHAARG1 = 2 D3DTSS_ALPHAARG2 = 0\n"
        "    </TextureStageStates>\n"
        "    <RenderStates>\n"
        "        D3DRS_ALPHABLENDENABLE = 1 D3DRS_SRCBLEND = 5 D3DRS_DESTBLEND = " +
        std::string(glow ? "2" : "6") +
        " D3DRS_CULLMODE = 1\n"
        "    </RenderStates>\n" +
        std::string(smooth
                        ? "    <SamplerStates> D3DSAMP_MAGFILTER = 2 D3DSAMP_MINFILTER = 2 </SamplerStates>\n"
                        : "") +
        "</Pass>\n";
    text += "<Material> Name = \"" + base + "Material\" Pass0 = \"" + base + "Pass\" </Material>\n";
    for (const PicturePart& part : parts) {
        text += "<Image>\n    Name = " + part.Name + " MaterialID = \"" + base + "Material\"\n";
        struct Corner {
            float X, Y, U, V;
        };
        Corner tl{part.X, part.Y, part.U0, part.V0}, tr{part.X + part.W, part.Y, part.U1, part.V0},
            bl{part.X, part.Y + part.H, part.U0, part.V1},
            br{part.X + part.W, part.Y + part.H, part.U1, part.V1};
        // The device samples a pixel at its integer corner, half a texel before the texel's centre: at
        // scale 1 every sample of a picture placed on whole pixels would fall on the border between two
        // texels and take either one, in bands across the picture (letters doubled in some places, thinned in
        // others). The texture coordinates move on by half a texel, so that pixels sample texel centres; the
        // quad itself keeps its place, which hit tests use.
        double halfU = part.W > 0 ? 0.5 * (part.U1 - part.U0) / part.W : 0;
        double halfV = part.H > 0 ? 0.5 * (part.V1 - part.V0) / part.H : 0;
        for (const Corner& c : {tl, tr, bl, tr, br, bl})
            text += "    <Vertex> x = " + Real(c.X) + " y = " + Real(c.Y) +
                    " Diffuse = 0xFFFFFFFF u = " + Real(c.U + halfU) + " v = " + Real(c.V + halfV) +
                    " </Vertex>\n";
        text += "</Image>\n";
    }
    return text;
}

void AddPictureFiles(std::vector<GeneratedFile>* files) {
    std::map<std::string, std::string> fragments, buttons;
    std::vector<Picture> pictures = Pictures();
    for (const ButtonSpec& b : Buttons()) {
        std::string caption = b.Caption;
        double radius = caption.empty() ? 14 : 12;
        pictures.push_back({b.Package, b.Stem, int(b.W), int(4 * b.H),
                            [caption, radius](cairo_t* cr, int w, int h) {
                                PaintButtonLooks(cr, w, h, caption.c_str(), radius);
                            },
                            ButtonLooks(CamelName(b.Stem), b.W, b.H)});
        buttons[b.Package] += "\n" + ButtonDefinitions(b);
    }
    for (const Picture& picture : pictures) {
        std::string file = std::string("Generated/") + picture.Stem + ".png";
        std::string path = std::string("Generated\\") + picture.Stem + ".png";
        fragments[picture.Package] += "\n; " + std::string(picture.Stem) + ".png, " +
                                      std::to_string(picture.Width) + " x " + std::to_string(picture.Height) +
                                      "\n" + PictureDefinitions(picture.Stem, path, picture.Parts);
        files->push_back(
            {file, [picture] { return PaintedPng(picture.Width, picture.Height, picture.Paint); }});
    }
    for (const char* package : {"splash", "common", "cave", "intro", "menu", "data"}) {
        std::string text = "; The pictures of the " + std::string(package) +
                           " package, written by the content generator: do not edit.\n" + fragments[package];
        files->push_back({std::string("Generated/") + package + "_pictures.inc", [text] { return text; }});
        std::string sprites = "; The buttons of the " + std::string(package) +
                              " package, written by the content generator: do not edit.\n" + buttons[package];
        files->push_back(
            {std::string("Generated/") + package + "_buttons.inc", [sprites] { return sprites; }});
    }
}
