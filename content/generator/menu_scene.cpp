// The main menu's content: the cave behind it with its looping decorations, every panel of the menu with
// its buttons (four looks each), the help pages' pictures, the dust and sparkle emitters, the ambience and
// the map transition, and the definitions that show them (Generated/menu_scene.inc, included by menu.inc).
#include "content/generator/definitions.h"
#include "content/generator/generator.h"
#include "content/generator/help_pages.h"
#include "content/generator/paint.h"
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Layer = SpriteLayer;

// The menu is laid out for this screen: the panels' x of 512 is half the width and the y of 384,
// where it is used, half the height. The cave picture is painted and shown at exactly this size.
constexpr int ScreenW = 1024, ScreenH = 768;

using Painter = std::function<void(cairo_t*, int, int)>;

// One PNG to paint and the named parts it is shown by. Stem joins the two halves of the output:
// AddMenuSceneFiles writes the file under it and Definitions refers to that file by it, both from
// the same Pictures() list.
struct MenuPicture {
    std::string Stem;
    int Width, Height;
    Painter Paint;
    std::vector<PicturePart> Parts;
    // Passed on to PictureDefinitions. It is set for the pictures of light: the lantern's and the
    // crystal's glow, the sparkle and the shaft.
    bool Glow = false;
};

// Words wrapped into lines no wider than width at the font's size, each painted centred on x.
void PaintWrapped(cairo_t* cr, const std::string& text, double size, double x, double y, double width,
                  double leading, Colour colour, bool bold = false) {
    // Starts with one empty line, so that lines.back() is valid from the first word on and an
    // empty text still gives one line.
    std::vector<std::string> lines(1);
    {
        // Measuring reaches cairo's shared FreeType faces, which the jobs' threads must not touch at once.
        std::lock_guard<std::mutex> hold(TextLock);
        // The face, weight and size must be those handed to PaintText below, or the lines would be
        // measured for one font and painted in another.
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        size_t start = 0;
        // Runs while start is at most the text's size, so an empty text passes once with an empty
        // word. For "a b" start goes 0, 2, 4, and 4 is past the size of 3, which ends the loop.
        while (start <= text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            std::string word = text.substr(start, end - start);
            // The line is measured anew with the next word joined on, so the space between the
            // words counts in its width as well.
            std::string trial = lines.back().empty() ? word : lines.back() + " " + word;
            cairo_text_extents_t extents;
            cairo_text_extents(cr, trial.c_str(), &extents);
            // The word opens a new line only when the current one already holds something. A
            // single word wider than the limit therefore stays whole on its line and sticks out;
            // words are never split.
            if (extents.x_advance > width && !lines.back().empty())
                lines.push_back(word);
            else
                lines.back() = trial;
            start = end + 1;
        }
    }
    // Runs after the block above has let go of TextLock, a std::mutex, which one thread cannot
    // take twice. Line i stands i times the leading below y, so y is the first line's place and
    // longer texts grow downwards.
    for (size_t i = 0; i < lines.size(); ++i)
        PaintText(cr, lines[i], "DejaVu Sans", bold, size, x, y + i * leading, colour);
}

// ---- Panels ---------------------------------------------------------------------------------------------

struct PanelText {
    std::string Text;
    // Only the first line's place: the text wraps downwards from here, so the next text of the
    // panel needs a Y that leaves room for the lines of this one.
    double Y; // from the panel's top
    double Size;
    // Shifts the text but not its wrapping width, which stays the panel's width less 90, so a
    // shifted text has to be short. The help's "Show tips" gets 532 + 66 - 512 = 86, which puts
    // its middle at x 598 of the screen.
    double X = 0; // from the panel's middle
};

// What is painted into a panel's picture and so cannot change while the game runs; texts that do
// change are PanelLayers. Width and Height serve both as the picture's pixels and as its size on
// the screen. An empty Title paints none.
struct PanelLook {
    std::string Stem;
    int Width, Height;
    std::string Title;
    std::vector<PanelText> Texts;
};

// The look is captured by copy because the painter runs long after the list from Panels() is gone.
// The frame leaves 10 pixels free at either side, 8 above and 16 below, so a panel's visible edge
// lies inside its Width and Height.
Painter PanelPainter(const PanelLook& look) {
    return [look](cairo_t* cr, int w, int h) {
        PaintPanel(cr, 10, 8, w - 20, h - 24, 18);
        if (!look.Title.empty())
            PaintText(cr, look.Title, "DejaVu Serif", true, 30, w / 2.0, 52, Hex(Palette::Caption));
        // Lines step by 1.4 times the font's size: at size 17 that is 23.8 pixels. The story text
        // of the info panel starts at 190 and the next one at 320, so it has room for five lines;
        // a sixth, at 309, would run into its neighbour.
        for (const PanelText& text : look.Texts)
            PaintWrapped(cr, text.Text, text.Size, w / 2.0 + text.X, text.Y, w - 90, text.Size * 1.4,
                         Hex(Palette::Text));
    };
}

// A button: its picture of four looks and the caption it shows.
struct ButtonLook {
    // CamelName of the stem begins the names of the four look images, which ButtonDefinition
    // builds again from PlacedButton::Look; a stem changed here must change there too.
    std::string Stem, Caption;
    // The size of one look; the picture holds four of them and is four times as tall.
    int Width, Height;
};

// A Button at a place of the screen, with the picture of its looks.
struct PlacedButton {
    // Also the beginning of the names of the button's four sprites, so it must be unique among the
    // buttons, while several of them may share one Look.
    std::string Name; // the id table's name
    // Must be in ButtonLooksTable, since only those stems get a picture; any other would leave the
    // button's sprites naming images that nothing defines.
    std::string Look; // a ButtonLook's stem
    // Places on the screen, not offsets from the panel: a panel that moves does not take its
    // buttons along, so their places must be changed with its own.
    float X, Y;
};

// A panel sprite at the screen's centre of the panel, its picture, its text layers and its buttons.
struct PanelLayer {
    std::string Image;
    // Offsets from the panel's middle, unlike a button's place, because the layers belong to the
    // panel's own sprite.
    float X, Y;
};
// Look is turned into a picture by Pictures(), while Definitions() writes the sprite at X, Y with
// that picture as its first layer, followed by Layers, and then the buttons as definitions of
// their own.
struct Panel {
    std::string Name;
    PanelLook Look;
    float X, Y;
    std::vector<PanelLayer> Layers;
    std::vector<PlacedButton> Buttons;
};

// One entry serves every button of that look, as "button_back" does for several panels. The slot's
// caption is a lone space, because the players' names come from the ProfileSlotName layers lying
// in front of it.
const std::vector<ButtonLook> ButtonLooksTable = {
    {"button_play", "Play", 220, 48},
    {"button_options", "Options", 220, 48},
    {"button_high_scores", "High scores", 220, 48},
    {"button_info", "How to play", 220, 48},
    {"button_players", "Players", 220, 48},
    {"button_quit", "Quit", 220, 48},
    {"button_story", "Story", 240, 52},
    {"button_classic", "Classic", 240, 52},
    {"button_back", "Back", 150, 44},
    {"button_ok", "OK", 150, 44},
    {"button_yes", "Yes", 150, 44},
    {"button_no", "No", 150, 44},
    {"button_cancel", "Cancel", 150, 44},
    {"button_new", "New", 130, 44},
    {"button_delete", "Delete", 130, 44},
    {"button_rename", "Rename", 130, 44},
    {"button_slot", " ", 400, 44},
    {"button_previous", "Previous", 150, 44},
    {"button_next", "Next", 150, 44},
    {"button_close", "Close", 150, 44},
    {"button_resume", "Resume", 220, 48},
    {"button_restart", "Restart", 220, 48},
    {"button_help", "Help", 220, 48},
    {"button_main_menu", "Main menu", 220, 48},
};

// The three texts share one picture, so a longer one may reach the next; their places stand in
// InfoPanel's entry below.
const char* const InfoText =
    "Quendril is a puzzle of cut stones in an old cave. Swap two neighbouring stones to make runs of "
    "three or more of one colour.";
const char* const InfoStory =
    "The story leads through six chapters of story boards and hidden-object scenes, told on the story "
    "map by the narrator. Story boards have colour goals, tiles to break, tools and a time limit; in the "
    "scenes you find the listed items in a picture.";
const char* const InfoClassic =
    "The classic game opens in the third chapter: reach each level's goal of stones with no clock running, "
    "until no move is left. In a game, the menu button at the top right pauses it and opens the help pages.";

// The options panel's rows: the three sliders, then the Windowed box (the knobs' and the box's places in
// pictures.cpp and menu.inc keep to them).
constexpr float OptionsFirstRow = 320, OptionsRowGap = 60;

// Where the help's show-tips box stands.
constexpr float HelpTipsBoxX = 532;

// Builds the whole list anew at each call. Pictures() and Definitions() both go through it, so a
// panel added here gets its picture and its definitions without further changes, provided its
// looks are in ButtonLooksTable.
std::vector<Panel> Panels() {
    // The order counts for one entry: the players' panel is found by its index further down, so
    // new panels belong after it or the index must follow.
    std::vector<Panel> panels = {
        {"MainPanel",
         {"panel_main", 320, 470, "", {}},
         512,
         445,
         {},
         {{"PlayButton", "button_play", 512, 270},
          {"OptionsButton", "button_options", 512, 340},
          {"HighScoresButton", "button_high_scores", 512, 410},
          {"InfoButton", "button_info", 512, 480},
          {"ProfilesButton", "button_players", 512, 550},
          {"QuitButton", "button_quit", 512, 620}}},
        {"GameTypePanel",
         {"panel_game_type", 400, 360, "Choose a game", {}},
         512,
         420,
         {},
         {{"StoryButton", "button_story", 512, 350},
          {"ClassicButton", "button_classic", 512, 420},
          {"GameTypeBackButton", "button_back", 512, 530}}},
        {"ClassicLockedPanel",
         {"panel_classic_locked",
          480,
          280,
          "Not yet",
          {{"The classic game opens when the story reaches its third chapter.", 120, 20}}},
         512,
         400,
         {},
         {{"ClassicLockedOkButton", "button_ok", 512, 470}}},
        // Centred on the screen as every panel is, wide enough for the labels at the left and the slider
        // knobs, whose track is centred at x 642, at the right.
        // It ends above the story board's tool tray, over which it also opens.
        {"OptionsPanel",
         {"panel_options", 640, 420, "Options", {}},
         512,
         400,
         {},
         {{"OptionsBackButton", "button_back", 422, 555}, {"OptionsOkButton", "button_ok", 602, 555}}},
        {"HighScoresPanel",
         {"panel_high_scores",
          720,
          500,
          "High scores",
          {{"Story", 100, 20, -170}, {"Classic", 100, 20, 170}}},
         512,
         425,
         {{"HighScoreText", 0, 0}},
         {{"HighScoresBackButton", "button_back", 512, 625}}},
        {"InfoPanel",
         {"panel_info",
          720,
          500,
          "How to play",
          {{InfoText, 100, 17}, {InfoStory, 190, 17}, {InfoClassic, 320, 17}}},
         512,
         420,
         {},
         {{"InfoBackButton", "button_back", 512, 620}}},
        {"QuitPanel",
         {"panel_quit", 460, 240, "Quit", {{"Do you really want to leave the cave?", 110, 20}}},
         512,
         384,
         {},
         {{"QuitYesButton", "button_yes", 432, 440}, {"QuitNoButton", "button_no", 592, 440}}},
        {"ProfilesPanel",
         {"panel_players", 560, 560, "Players", {}},
         512,
         450,
         {},
         {{"ProfilesNewButton", "button_new", 372, 615},
          {"ProfilesDeleteButton", "button_delete", 512, 615},
          {"ProfilesRenameButton", "button_rename", 652, 615},
          {"ProfilesBackButton", "button_back", 512, 680}}},
        {"NameEntryPanel",
         {"panel_name_entry", 480, 260, "Your name", {{"Type your name and press OK.", 100, 18}}},
         512,
         384,
         {{"NameEntryLine", 0, -10}},
         {{"NameEntryOkButton", "button_ok", 432, 460},
          {"NameEntryCancelButton", "button_cancel", 592, 460}}},
        {"DeletePanel",
         {"panel_delete",
          480,
          250,
          "Delete player",
          {{"Delete this player and the games they saved?", 110, 18}}},
         512,
         384,
         {},
         {{"DeleteYesButton", "button_yes", 432, 450}, {"DeleteNoButton", "button_no", 592, 450}}},
        {"RenamePanel",
         {"panel_rename", 480, 260, "Rename player", {{"Type the new name and press OK.", 100, 18}}},
         512,
         384,
         {{"NameEntryLine", 0, -10}},
         {{"RenameOkButton", "button_ok", 432, 460}, {"RenameCancelButton", "button_cancel", 592, 460}}},
    };
    // The game's pause panel and its confirmations.
    panels.push_back({"PausePanel",
                      {"panel_pause", 320, 440, "Paused", {}},
                      512,
                      400,
                      {},
                      {{"PauseResumeButton", "button_resume", 512, 290},
                       {"PauseRestartButton", "button_restart", 512, 355},
                       {"PauseOptionsButton", "button_options", 512, 420},
                       {"PauseHelpButton", "button_help", 512, 485},
                       {"PauseMainMenuButton", "button_main_menu", 512, 550}}});
    // A panel of 250 centred on y 384 has its top at 259, and its painted frame ends at 259 + 8 +
    // 226 = 493. Buttons at y 450 therefore still stand inside the frame, below the text that
    // starts at 369.
    panels.push_back(
        {"RestartConfirmPanel",
         {"panel_restart_confirm",
          480,
          250,
          "Restart",
          {{"Start this level again? It costs one life.", 110, 18}}},
         512,
         384,
         {},
         {{"RestartYesButton", "button_yes", 432, 450}, {"RestartNoButton", "button_no", 592, 450}}});
    // Has a single button, as there is nothing to decide: the restart is turned down and the panel
    // only says why.
    panels.push_back({"RestartRefusedPanel",
                      {"panel_restart_refused",
                       480,
                       250,
                       "Not now",
                       {{"A restart costs a life, and this one is your last.", 110, 18}}},
                      512,
                      384,
                      {},
                      {{"RestartRefusedOkButton", "button_ok", 512, 450}}});
    panels.push_back(
        {"LeaveConfirmPanel",
         {"panel_leave_confirm",
          480,
          250,
          "Leave the level",
          {{"Leave for now? The level waits here until you come back.", 110, 18}}},
         512,
         384,
         {},
         {{"LeaveGameYesButton", "button_yes", 432, 450}, {"LeaveGameNoButton", "button_no", 592, 450}}});
    // The classic run's end after its sixtieth board.
    panels.push_back(
        {"ClassicFinishedPanel",
         {"panel_classic_finished",
          480,
          250,
          "Well done",
          {{"All sixty classic boards are done. Your total goes on the high-score list.", 110, 18}}},
         512,
         384,
         {},
         {{"ClassicFinishedOkButton", "button_ok", 512, 450}}});
    // The help's bottom row, left to right: Previous and Next, the show-tips box with its label, Close; the
    // label stands between the box (HelpTipsBoxX) and Close, clear of both.
    panels.push_back({"HelpPanel",
                      {"panel_help", 780, 540, "Help", {{"Show tips", 480, 18, HelpTipsBoxX + 66 - 512}}},
                      512,
                      384,
                      {{"HelpCaption", 0, 0}, {"HelpPageNumber", 370, -225}},
                      {{"HelpPreviousButton", "button_previous", 237, 596},
                       {"HelpNextButton", "button_next", 397, 596},
                       {"HelpCloseButton", "button_close", 787, 596}}});
    // Index 7 is ProfilesPanel, counted from MainPanel at 0. The reference is taken after the last
    // push_back, because one more could move the vector's elements and leave it dangling.
    Panel& players = panels[7];
    for (int i = 0; i < 6; ++i) {
        // The six slots stand at 270, 322 and so on to 530. With looks 44 tall and steps of 52, a
        // gap of 8 stays between neighbours.
        float y = 270 + 52 * i;
        players.Buttons.push_back({"ProfileSlot" + std::to_string(i + 1), "button_slot", 512, y});
        // The button takes the screen's y, but its name layer needs the offset from the panel's
        // middle: the first slot at 270 gives 270 - 450 = -180. The six names must match the
        // images Definitions() declares for them.
        players.Layers.push_back({"ProfileSlotName" + std::to_string(i + 1), 0, y - players.Y});
    }
    return panels;
}

// ---- The cave ------------------------------------------------------------------------------------------

void PaintBackground(cairo_t* cr, int w, int h) {
    // The picture is opaque scenery painted back to front: the rock first, then the floor, then
    // the stones, so each covers what lies behind it.
    PaintCave(cr, w, h, w * 0.5, h * 0.18, 71);
    // The floor of the cave: dark rock with a few stones lying in the light.
    PaintCaveFloor(cr, w, h, 0.78);
    // Fourteen stones take the seven entries of Stones twice each. They lie between 0.86 and 0.97
    // of the height, about 660 to 745 on this screen, which is below the floor's start at 0.78.
    Random random(711);
    for (int i = 0; i < 14; ++i)
        PaintStone(cr, Stones[i % 7], random.Uniform(30, w - 30), random.Uniform(h * 0.86, h * 0.97),
                   random.Uniform(9, 16), 0.65);
}

// Painted on 256 x 256 but laid out as a part of 320 x 320, which a soft glow bears without
// showing it.
void PaintLanternGlow(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(Palette::Lantern, 0.55));
}

void PaintCrystal(cairo_t* cr, int w, int h) {
    // A cluster of tall crystal prisms rising from a rock.
    const double baseY = h - 20;
    // X and Width are fractions of the picture's width, Height one of its height, and Lean a
    // sideways share. The tall middle prism comes first, so the shorter ones are painted in front
    // of it.
    const struct {
        double X, Height, Width, Lean;
    } prisms[] = {{0.5, 0.92, 0.20, 0.0},
                  {0.32, 0.66, 0.16, -0.18},
                  {0.68, 0.72, 0.17, 0.16},
                  {0.18, 0.42, 0.12, -0.3},
                  {0.83, 0.46, 0.12, 0.3}};
    for (const auto& p : prisms) {
        // With h 300 the base is at 280 and the middle prism's top at 280 - 276 = 4. Its half
        // width is 240 * 0.20 / 2 = 24, so the shoulders lie at 28. A Lean of 0.3 moves a tip
        // sideways by 27 pixels.
        double x = w * p.X, top = baseY - h * p.Height, half = w * p.Width / 2, lean = p.Lean * h * 0.3;
        cairo_new_path(cr);
        cairo_move_to(cr, x - half, baseY);
        cairo_line_to(cr, x - half + lean, top + half);
        cairo_line_to(cr, x + lean, top);
        cairo_line_to(cr, x + half + lean, top + half);
        cairo_line_to(cr, x + half, baseY);
        cairo_close_path(cr);
        // The shading runs across the prism's foot only. Where a leaning tip passes beyond it,
        // cairo goes on with the end colours, so the gradient needs no widening.
        cairo_pattern_t* face = cairo_pattern_create_linear(x - half, 0, x + half, 0);
        cairo_pattern_add_color_stop_rgba(face, 0, 0.55, 0.75, 1.0, 0.85);
        cairo_pattern_add_color_stop_rgba(face, 0.5, 0.25, 0.4, 0.85, 0.9);
        cairo_pattern_add_color_stop_rgba(face, 1, 0.12, 0.18, 0.5, 0.95);
        cairo_set_source(cr, face);
        // Keeps the path for the outline stroked below; a plain cairo_fill would clear it and
        // leave nothing to stroke.
        cairo_fill_preserve(cr);
        // The context holds its own reference to the pattern since cairo_set_source, so ours can
        // go before the outline is drawn.
        cairo_pattern_destroy(face);
        cairo_set_line_width(cr, 1.5);
        SetColour(cr, Hex(0xC8E0FF, 0.7));
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    // In cairo y grows downwards, so the arc from pi to two pi is the upper half of the circle.
    // Painted last, the rock hides the prisms' flat feet.
    cairo_arc(cr, w / 2.0, baseY + 6, w * 0.46, M_PI, 2 * M_PI);
    SetColour(cr, Hex(0x141428));
    cairo_fill(cr);
}

void PaintCrystalGlow(cairo_t* cr, int w, int h) {
    PaintGlow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0x7FA8FF, 0.45));
}

void PaintSparkle(cairo_t* cr, int w, int h) {
    double cx = w / 2.0, cy = h / 2.0;
    PaintGlow(cr, cx, cy, w / 3.0, Hex(0xFFFFFF, 0.5));
    // Four thin rays at right angles. Each tip reaches the picture's edge, and its foot is two
    // points 5 pixels from the centre at 0.2 radians to either side, so about 2 pixels wide.
    for (int i = 0; i < 4; ++i) {
        double a = i * M_PI / 2;
        cairo_new_path(cr);
        cairo_move_to(cr, cx + cos(a) * w / 2, cy + sin(a) * h / 2);
        cairo_line_to(cr, cx + cos(a + 0.2) * 5, cy + sin(a + 0.2) * 5);
        cairo_line_to(cr, cx + cos(a - 0.2) * 5, cy + sin(a - 0.2) * 5);
        cairo_close_path(cr);
        SetColour(cr, Hex(0xFFFFFF, 0.85));
        cairo_fill(cr);
    }
}

// A wedge a fifth of the width at the top and the full width at the bottom. Its light fades to
// nothing on the way down, so the lower end shows no edge.
void PaintShaft(cairo_t* cr, int w, int h) {
    cairo_pattern_t* light = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 0.9, 0.7, 0.22);
    cairo_pattern_add_color_stop_rgba(light, 1, 1, 0.9, 0.7, 0);
    cairo_move_to(cr, w * 0.4, 0);
    cairo_line_to(cr, w * 0.6, 0);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
}

void PaintTitle(cairo_t* cr, int w, int h) {
    PaintText(cr, "Quendril", "DejaVu Serif", true, 64, w / 2.0, h * 0.72, Hex(Palette::Gold));
}

// The stone is a template argument so that each colour gives a plain function that fits Painter
// with nothing to capture. Stone indexes Stones, and the picture list uses 0 to 6.
template <int Stone> void PaintFloatingStone(cairo_t* cr, int w, int h) {
    PaintStone(cr, Stones[Stone], w / 2.0, h / 2.0, w * 0.38);
}

// ---- Animations ----------------------------------------------------------------------------------------

// ---- Definitions ---------------------------------------------------------------------------------------

constexpr uint32_t ButtonSort = 0x00002000, PanelSort = 0x00080000, PanelTextSort = 0x00070000;
// A panel's own texts (the slots' names among them) lie in front of its buttons.
constexpr uint32_t PanelLayerSort = 0x00001000;

// Writes four sprites at the button's place and then the Button that names them. The sprites'
// names come from the button, their images from the shared look, so two buttons of one look differ
// in place but not in picture.
std::string ButtonDefinition(const PlacedButton& button) {
    std::string text;
    // These words end both the sprites' names and the images' names, and the Button's text below
    // spells them out again; all of them have to agree.
    const char* looks[] = {"Normal", "Over", "Pushed", "Inactive"};
    std::string base = CamelName(button.Look);
    for (const char* look : looks)
        text += SpriteDefinition(Quote(button.Name + look), 0, button.X, button.Y,
                                 {{ButtonSort, Quote(base + look + "Image")}});
    // The Button's own Name goes out without quotes, as a name of the id table, while the four
    // sprites are referred to by the same quoted strings they were defined with.
    text += "<Button>\n    Name = " + button.Name +
            "\n    Flags = 0\n    NormalID = " + Quote(button.Name + "Normal") +
            " OverID = " + Quote(button.Name + "Over") + "\n    PushedID = " + Quote(button.Name + "Pushed") +
            " InactiveID = " + Quote(button.Name + "Inactive") +
            "\n    ClickSoundID = TypingClick\n</Button>\n";
    return text;
}

// The one list behind both outputs: the PNG files and their definitions. Single pictures are
// written out by hand; those of the panels, the button looks and the help pages follow from their
// tables.
std::vector<MenuPicture> Pictures() {
    std::vector<MenuPicture> pictures = {
        {"menu_cave", ScreenW, ScreenH, PaintBackground, {{"\"MenuCaveImage\"", 0, 0, ScreenW, ScreenH}}},
        {"menu_lantern", 256, 256, PaintLanternGlow, {{"\"MenuLanternImage\"", -160, -160, 320, 320}}, true},
        {"menu_crystal", 240, 300, PaintCrystal, {{"\"MenuCrystalImage\"", -120, -300, 240, 300}}},
        {"menu_crystal_glow",
         256,
         256,
         PaintCrystalGlow,
         {{"\"MenuCrystalGlowImage\"", -220, -220, 440, 440}},
         true},
        {"menu_sparkle", 64, 64, PaintSparkle, {{"\"MenuSparkleImage\"", -32, -32, 64, 64}}, true},
        {"menu_shaft", 128, 512, PaintShaft, {{"\"MenuShaftImage\"", -110, 0, 220, 620}}, true},
        {"menu_title", 420, 100, PaintTitle, {{"\"MenuTitleImage\"", -210, -50, 420, 100}}},
        {"menu_stone_1", 64, 64, PaintFloatingStone<0>, {{"\"MenuStone1Image\"", -32, -32, 64, 64}}},
        {"menu_stone_2", 64, 64, PaintFloatingStone<1>, {{"\"MenuStone2Image\"", -32, -32, 64, 64}}},
        {"menu_stone_3", 64, 64, PaintFloatingStone<2>, {{"\"MenuStone3Image\"", -32, -32, 64, 64}}},
        {"menu_stone_4", 64, 64, PaintFloatingStone<3>, {{"\"MenuStone4Image\"", -32, -32, 64, 64}}},
        {"menu_stone_5", 64, 64, PaintFloatingStone<4>, {{"\"MenuStone5Image\"", -32, -32, 64, 64}}},
        {"menu_stone_6", 64, 64, PaintFloatingStone<5>, {{"\"MenuStone6Image\"", -32, -32, 64, 64}}},
        {"menu_stone_7", 64, 64, PaintFloatingStone<6>, {{"\"MenuStone7Image\"", -32, -32, 64, 64}}},
        // The tracks reach past the knobs' middles at either end (-120 and 120) by half a knob and more, so
        // a knob at 0 or at full stands on its track.
        {"options_tracks",
         340,
         220,
         [](cairo_t* cr, int w, int h) {
             // The tracks' middles lie at 30, 90 and 150 in the picture. The part starts 30 above
             // the sprite's place, so the first track falls on OptionsFirstRow and the others on
             // the rows below. Each runs 158 pixels to either side of the middle.
             for (int i = 0; i < 3; ++i) {
                 RoundedRectangle(cr, 12, 30 + OptionsRowGap * i - 6, w - 24, 12, 6);
                 SetColour(cr, Hex(0x0E1030, 0.9));
                 cairo_fill_preserve(cr);
                 SetColour(cr, Hex(Palette::Gold, 0.8));
                 cairo_set_line_width(cr, 1.5);
                 cairo_stroke(cr);
             }
             (void)h;
         },
         {{"\"OptionsTracksImage\"", -170, -30, 340, 220}}},
        {"options_labels",
         200,
         300,
         [](cairo_t* cr, int, int h) {
             const char* labels[] = {"Music", "Speech", "Effects", "In a window"};
             // The rows start at 37, as much as the part is raised, and the sprite stands 8 below
             // OptionsFirstRow, so each text's y is 8 below its row's middle. The fourth label
             // belongs to the box, a row the tracks do not have.
             for (int i = 0; i < 4; ++i)
                 PaintText(cr, labels[i], "DejaVu Sans", true, 20, 10, 37 + OptionsRowGap * i,
                           Hex(Palette::Text), false);
             (void)h;
         },
         {{"\"OptionsLabelsImage\"", -100, -37, 200, 300}}},
    };
    // The part is laid half its size up and to the left, which makes Panel::X and Y the middle of
    // the panel.
    for (const Panel& panel : Panels()) {
        std::string stem = panel.Look.Stem;
        float w = float(panel.Look.Width), h = float(panel.Look.Height);
        pictures.push_back({stem,
                            panel.Look.Width,
                            panel.Look.Height,
                            PanelPainter(panel.Look),
                            {{Quote(CamelName(stem) + "Image"), -w / 2, -h / 2, w, h}}});
    }
    for (const ButtonLook& look : ButtonLooksTable) {
        // Copied so that the painter owns the string whose c_str it passes on when it runs later.
        std::string caption = look.Caption;
        pictures.push_back(
            {look.Stem, look.Width, 4 * look.Height,
             [caption](cairo_t* cr, int w, int h) { PaintButtonLooks(cr, w, h, caption.c_str(), 12); },
             ButtonLooks(CamelName(look.Stem), float(look.Width), float(look.Height))});
    }
    // Pages count from 0 in the code and from 1 in the names. The loop in Definitions() must cover
    // the same twelve, or a sprite would name an image that has no picture.
    for (int page = 0; page < 12; ++page) {
        HelpPlace place = HelpPlaceOf(page);
        pictures.push_back({"help_page_" + std::to_string(page + 1),
                            place.W,
                            place.H,
                            [page](cairo_t* cr, int w, int h) { PaintHelpPage(cr, w, h, page); },
                            {{Quote("HelpPage" + std::to_string(page + 1) + "Image"), -place.W / 2.0f,
                              -place.H / 2.0f, float(place.W), float(place.H)}}});
    }
    return pictures;
}

// Puts the whole include file together as text. Images and emitters are written ahead of the
// sprites that show them, and each button's sprites ahead of the button.
std::string Definitions() {
    std::string text =
        "; The main menu's scene, panels and help pages, written by the content generator: do not "
        "edit.\n";
    // The path must lead to the file that AddMenuSceneFiles adds under the same stem; here it is
    // written with a backslash, there with a slash.
    for (const MenuPicture& picture : Pictures())
        text += "\n" + PictureDefinitions(picture.Stem, "Generated\\" + picture.Stem + ".png", picture.Parts,
                                          picture.Glow);

    // The texts the code lays out.
    for (const char* image :
         {"WelcomeLine", "NameEntryLine", "HelpCaption", "HelpPageNumber", "ProfileSlotName1",
          "ProfileSlotName2", "ProfileSlotName3", "ProfileSlotName4", "ProfileSlotName5", "ProfileSlotName6"})
        text += "<Image> Name = " + std::string(image) + " </Image>\n";

    // The cave: layer 20 the rock at the back, then the shafts of light, the crystal, the lanterns, the
    // floating stones, the title and the welcome line in front.
    std::vector<Layer> cave(23);
    // The index is the layer's number for the loops, while the first value alone sets the depth:
    // the larger it is, the further back the layer lies. A layer may change its depth freely but
    // not its index.
    cave[0] = {0x00C00000, "\"MenuLanternImage\"", 150, 190};
    cave[1] = {0x00C00001, "\"MenuLanternImage\"", 874, 170};
    // The crystal's part rises from its foot, so y 700 is where the cluster stands and its picture
    // reaches up to 400. The glow below is centred on its own place and so sits higher, at 560.
    cave[2] = {0x00D00000, "\"MenuCrystalImage\"", 170, 700};
    cave[3] = {0x00D80000, "\"MenuCrystalGlowImage\"", 170, 560};
    cave[4] = {0x00A00000, "\"MenuTitleImage\"", 512, 70};
    // All of them keep to the sides, at x 250 or less and 780 or more, clear of the main panel,
    // which spans 352 to 672.
    const float stones[7][2] = {{820, 300}, {900, 430}, {780, 560}, {960, 620},
                                {110, 330}, {60, 470},  {250, 420}};
    // The stones take layers 6 to 12. Each gets a depth of its own, so the order in which two of
    // them overlap is settled.
    for (int i = 0; i < 7; ++i)
        cave[6 + i] = {uint32_t(0x00B00000 + i), Quote("MenuStone" + std::to_string(i + 1) + "Image"),
                       stones[i][0], stones[i][1]};
    cave[13] = {0x00B80000, "\"MenuSparkleImage\"", 190, 440};
    // Layers 5, 14, 15 and 16 stay empty: the loops name the layers they move.
    cave[17] = {0x00E00000, "\"MenuShaftImage\"", 330, -40};
    // The shafts hang from the middle of their top edge, 40 above the screen, so that their flat
    // upper end stays out of sight.
    cave[18] = {0x00E00001, "\"MenuShaftImage\"", 600, -40};
    cave[19] = {0x00E00002, "\"MenuShaftImage\"", 760, -40};
    // This part starts at its corner and not at its middle, so the place is 0, 0.
    cave[20] = {0x00F00000, "\"MenuCaveImage\"", 0, 0};
    cave[21] = {0x00A00001, "WelcomeLine", 512, 150};
    // At 0, 0 because the emitter below gives its positions in the screen's own coordinates.
    cave[22] = {0x00A80000, "\"MenuDustParticles\"", 0, 0};
    text += EmiterDefinition(
        "MenuDust", "MenuDustParticles",
        "    <PositionX> Main = 512.0F Variation = 520.0F </PositionX>\n"
        "    <PositionY> Main = 420.0F Variation = 380.0F </PositionY>\n"
        "    EmitAngle = -1.5708F EmitRange = 6.2832F\n"
        "    <Gravity> x = 0.0F y = -4.0F z = 0.0F </Gravity>\n"
        "    <Number> Main = 14.0F </Number> <Life> Main = 4.0F Variation = 2.0F </Life>\n"
        "    <Size> Main = 0.5F Variation = 0.3F </Size> <Velocity> Main = 6.0F Variation = 5.0F "
        "</Velocity>\n"
        "    <Weight> Main = 1.0F </Weight> <Red> Main = 1.0F </Red> <Green> Main = 0.9F </Green>\n"
        "    <Blue> Main = 0.7F </Blue> <Alpha> Main = 0.6F </Alpha>\n");
    text += SpriteDefinition("MenuBackground", 0, 0, 0, cave);

    // Its fifteen loops.
    text += LoopAnimation("MenuLoopLanterns", 1.7, SineValue(29, 0.85, 0.15, 1.7, 0));
    // Each loop's length is given to its SineValue as well, so that the wave closes just where the
    // loop begins again. A new length has to be changed in both places.
    text += LoopAnimation("MenuLoopCrystal", 4.0, SineValue(29, 0.7, 0.3, 4.0, 0));
    // Seven different lengths, and different phases below, keep the stones from moving in step.
    const double periods[7] = {3.1, 3.7, 4.3, 2.9, 3.5, 4.1, 3.3};
    const char* stoneLoops[7] = {"MenuLoopStone1", "MenuLoopStone2", "MenuLoopStone3", "MenuLoopStone4",
                                 "MenuLoopStone5", "MenuLoopStone6", "MenuLoopStone7"};
    for (int i = 0; i < 7; ++i)
        text += LoopAnimation(stoneLoops[i], periods[i],
                              SineValue(7, 0, 9, periods[i], i) + SineValue(5, 0, 0.12, periods[i], i + 1));
    // A middle of 3.1416 with the same swing runs from 0 to 6.2832 and back.
    text += LoopAnimation("MenuLoopSparkle", 6.0,
                          SineValue(5, 3.1416, 3.1416, 6.0, 0) + SineValue(29, 0.6, 0.4, 6.0, 0));
    // The three shafts take 7, 8 and 9 seconds, so their common pattern repeats only after 504
    // seconds.
    text +=
        LoopAnimation("MenuLoopShaft1", 7.0, SineValue(5, 0, 0.05, 7.0, 0) + SineValue(29, 0.7, 0.3, 7.0, 1));
    text +=
        LoopAnimation("MenuLoopShaft2", 8.0, SineValue(5, 0, 0.04, 8.0, 2) + SineValue(29, 0.6, 0.4, 8.0, 3));
    text +=
        LoopAnimation("MenuLoopShaft3", 9.0, SineValue(5, 0, 0.05, 9.0, 4) + SineValue(29, 0.7, 0.3, 9.0, 5));
    // The three values share one period and phase, so they rise and fall together. All of them
    // peak at 1, but the third falls only to 0.94 where the other two reach 0.90.
    text += LoopAnimation("MenuLoopCave", 10.0,
                          SineValue(26, 0.95, 0.05, 10.0, 0) + SineValue(27, 0.95, 0.05, 10.0, 0) +
                              SineValue(28, 0.97, 0.03, 10.0, 0));
    // To and from the story map: the cave sinks away and comes back.
    text += OnceAnimation("MenuArriveFromMap", 2.0, Ramp(29, 0, 1, 2.0) + Ramp(7, 120, 0, 2.0));
    // Ends on the values MenuArriveFromMap starts from, so the way back takes up where this one
    // stopped. A change to 120 or to the ramps' ends must be made in both.
    text += OnceAnimation("MenuLeaveToMap", 2.5, Ramp(29, 1, 0, 2.5) + Ramp(7, 0, 120, 2.5));
    text += OnceAnimation("HelpPictureAppear", 0.3, Ramp(29, 0, 1, 0.3));
    // The old picture goes in a third of the time the new one takes to appear.
    text += OnceAnimation("HelpPictureFade", 0.1, Ramp(29, 1, 0, 0.1));

    // The panels, each with its picture and text layers, then its buttons.
    for (const Panel& panel : Panels()) {
        // The picture is layer 0 and the panel's own layers follow from 1 in the order of
        // Panel::Layers. On the players' panel layers 1 to 6 are thus the names of slots 1 to 6,
        // and reordering the list would renumber them.
        std::vector<Layer> layers = {{PanelSort, Quote(CamelName(panel.Look.Stem) + "Image")}};
        for (const PanelLayer& layer : panel.Layers)
            layers.push_back({PanelLayerSort, layer.Image, layer.X, layer.Y});
        text += SpriteDefinition(panel.Name, 0, panel.X, panel.Y, layers);
        for (const PlacedButton& button : panel.Buttons) text += ButtonDefinition(button);
    }
    text += "<Button>\n    Name = WindowedBox\n    Flags = 0\n    NormalID = WindowedBoxNormal OverID = "
            "WindowedBoxOver\n    PushedID = WindowedBoxPushed InactiveID = WindowedBoxInactive\n"
            "    ClickSoundID = TypingClick\n</Button>\n";
    // The help's show-tips box: four looks, each showing the box's state on layer 0.
    for (const char* look : {"Normal", "Over", "Pushed", "Inactive"})
        text += SpriteDefinition(std::string("HelpTipsBox") + look, 0, HelpTipsBoxX, 596,
                                 {{ButtonSort, "CheckBoxChecked"}});
    // ButtonDefinition does not suit this box, since it would give each look an image of its own,
    // while here all four sprites show the same one and differ only in name.
    text += "<Button>\n    Name = HelpTipsBox\n    Flags = 0\n    NormalID = HelpTipsBoxNormal OverID = "
            "HelpTipsBoxOver\n    PushedID = HelpTipsBoxPushed InactiveID = HelpTipsBoxInactive\n"
            "    ClickSoundID = TypingClick\n</Button>\n";
    // The tracks are centred on 642 and run from 484 to 800, inside the options panel, whose
    // painted frame ends at 822.
    text += SpriteDefinition("OptionsTracks", 0, 642, OptionsFirstRow,
                             {{PanelTextSort, "\"OptionsTracksImage\""}});
    text += SpriteDefinition("OptionsLabels", 0, 330, OptionsFirstRow + 8,
                             {{PanelTextSort, "\"OptionsLabelsImage\""}});

    // Sparkles over the game type and the name entry.
    text += EmiterDefinition(
        "GameTypeSparkles", "GameTypeSparkleParticles",
        "    <PositionX> Main = 512.0F Variation = 200.0F </PositionX>\n"
        "    <PositionY> Main = 300.0F Variation = 30.0F </PositionY>\n"
        "    EmitAngle = -1.5708F EmitRange = 1.2F\n"
        "    <Gravity> x = 0.0F y = 20.0F z = 0.0F </Gravity>\n"
        "    <Number> Main = 20.0F </Number> <Life> Main = 1.2F Variation = 0.5F </Life>\n"
        "    <Size> Main = 0.6F Variation = 0.3F </Size> <Velocity> Main = 25.0F Variation = "
        "10.0F </Velocity>\n"
        "    <Weight> Main = 1.0F </Weight> <Red> Main = 1.0F </Red> <Green> Main = 0.85F "
        "</Green>\n"
        "    <Blue> Main = 0.5F </Blue> <Alpha> Main = 0.9F </Alpha>\n");
    // The depth lies between the panels' pictures at 0x00080000 and their buttons at 0x00002000,
    // so the sparkles pass over the panel but behind its buttons. The sprite is at 0, 0 as the
    // emitter uses screen coordinates.
    text += SpriteDefinition("\"GameTypeSparkleSprite\"", 2, 0, 0,
                             {{0x00060000, "\"GameTypeSparkleParticles\""}});

    // The help pages' pictures, hidden until a page shows them.
    for (int page = 0; page < 12; ++page) {
        // Place and size come from the same HelpPlaceOf entry, the size through Pictures(), so a
        // page's picture is moved or resized in one spot.
        HelpPlace place = HelpPlaceOf(page);
        // In front of the help panel's picture and behind its caption and page number, which lie
        // at PanelLayerSort.
        text += SpriteDefinition("HelpPicture" + std::to_string(page + 1), 0, place.X, place.Y,
                                 {{0x00050000, Quote("HelpPage" + std::to_string(page + 1) + "Image")}});
    }

    // Both sounds' file names must match the entries added at the end of AddMenuSceneFiles.
    text += "<Sound> Name = MenuAmbience Flags = 2 Type = 1 FileName = \"Generated\\menu_ambience.ogg\" "
            "</Sound>\n";
    text += "<Sound> Name = MapTransition Type = 1 FileName = \"Generated\\map_transition.ogg\" </Sound>\n";
    return text;
}

// Samples per second of both sounds. They are made and encoded with this one constant; two
// different rates would change their pitch and length.
constexpr int AmbienceRate = 22050;

// The cave's air, with a drop of water now and then.
std::vector<float> Ambience() {
    return CaveAmbience(9031, 12, 5, 900, 1500, AmbienceRate);
}

// The way to the map: a breath of air that rises and falls over two seconds.
std::vector<float> Transition() {
    // Two seconds make 44100 samples. The 2.0 returns in both sines below, which must span the
    // same time to come back to zero at the end.
    size_t n = size_t(AmbienceRate * 2.0);
    std::vector<float> out(n);
    Random random(9032);
    // The state of a simple low-pass filter, carried from sample to sample, which turns the
    // hissing noise into a soft breath.
    double low = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / AmbienceRate;
        // The share of new noise let in grows from 0.01 at the start to 0.09 after one second and
        // falls back, so the breath is brightest in its middle.
        double cut = 0.01 + 0.08 * sin(M_PI * t / 2.0);
        // Moves low a part of the way towards a value between -1 and 1, so it can never leave that
        // range itself.
        low += (random.Uniform(-1, 1) - low) * cut;
        // The same half wave sets the volume. It is zero at the start and practically zero at the
        // end, so the sound begins and stops without a click.
        out[i] = float(low * sin(M_PI * t / 2.0));
    }
    // Comes last, since it levels the finished samples. The effects' table must have an entry for
    // "map_transition", as the pointer is followed at once.
    LevelEffect(&out, AmbienceRate, EffectFamilyOf("map_transition")->Loudness);
    return out;
}

} // namespace

// Paints and encodes nothing itself: it only adds names with functions that make the bytes when
// called. Each function holds a copy of its picture, because the list from Pictures() ends with
// the loop.
void AddMenuSceneFiles(std::vector<GeneratedFile>* files) {
    for (const MenuPicture& picture : Pictures())
        files->push_back({"Generated/" + picture.Stem + ".png", [picture] {
                              cairo_surface_t* surface = NewPicture(picture.Width, picture.Height);
                              cairo_t* cr = cairo_create(surface);
                              picture.Paint(cr, picture.Width, picture.Height);
                              // Only the context goes here; the surface lives on through the
                              // reference NewPicture returned, and its pixels are complete by now.
                              cairo_destroy(cr);
                              return PngBytes(surface);
                          }});
    // Builds the lists afresh when it is called and shares no state with the pictures' functions,
    // so the files can be made in any order.
    files->push_back({"Generated/menu_scene.inc", [] { return Definitions(); }});
    files->push_back(
        {"Generated/menu_ambience.ogg", [] { return EncodeVorbis(Ambience(), 1, AmbienceRate, 0.3f); }});
    files->push_back(
        {"Generated/map_transition.ogg", [] { return EncodeVorbis(Transition(), 1, AmbienceRate, 0.4f); }});
}
