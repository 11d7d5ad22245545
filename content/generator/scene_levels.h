// The hidden-object scenes: the places painted behind them, the things hidden in them, and how each scene is
// laid out, drawn into its atlas, written as its 1-bit click mask and as its Level.
#pragma once

#include "content/generator/generator.h"
#include "content/generator/shared.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

enum class ThingKind {
    Gem,
    Coin,
    Key,
    Lantern,
    Feather,
    Candle,
    Bottle,
    Book,
    Scroll,
    Bell,
    Cup,
    Ring,
    Crown,
    Shell,
    Fish,
    Anchor,
    Hammer,
    Horseshoe,
    Star,
    Moon,
    Mirror,
    Hourglass,
    Compass,
    MapPiece,
    Acorn,
    Leaf,
    Mushroom,
    Seed,
    Purse,
    Lens,
    Flute,
    OrganKey,
    Spoon,
    Vase,
    Jug,
    Goblet,
    Urn,
    Vial,
    Flask,
    Bowl,
    Teapot,
    Inkpot,
    Thimble,
    Pawn,
    Top,
    Candlestick,
    OilLamp,
    Dagger,
    Sword,
    Axe,
    Saw,
    Chisel,
    Tongs,
    Pick,
    Shovel,
    Trowel,
    Scissors,
    Fork,
    Knife,
    Ladle,
    Brush,
    Comb,
    Gear,
    Chain,
    Padlock,
    Arrow,
    Bow,
    Whistle,
    Horn,
    Drum,
    Harp,
    TuningFork,
    Spectacles,
    Watch,
    Dice,
    Button,
    Letter,
    Shield,
    Mask,
    Helmet,
    Boot,
    Glove,
    Hat,
    Bone,
    Snail,
    Butterfly,
    Spider,
    Frog,
    Owl,
    Bird,
    Mouse,
    Crab,
    Apple,
    Pear,
    Cherry,
    Carrot,
    Flower,
    Clover,
    Egg,
    Pinecone,
    Bee,
    Locket,
    Sun,
    Spool,
    Pipe,
    Bucket,
    Basket,
    Wheel,
    Torch,
    Sickle,
    // The foreground pieces, drawn in front of things and never found.
    Rocks,
    Crystals,
    Fern,
    Pots,
    Sack,
    Drape,
    Planks,
    BookRow,
    Leaves,
    Bones,
    Count
};

// A thing's name on the list and the box it is painted in, in screen pixels.
struct ThingLook {
    const char* Name;
    int W, H;
    uint32_t Colour = 0; // its own colour, for a thing the scene gives none
};
extern const ThingLook ThingLooks[];

// The thing's name as a string key: "Map piece" gives "MapPiece".
std::string ThingNameKey(ThingKind kind);

// Paints the thing into the box (0, 0)-(w, h); colour tints the kinds that have one (a gem takes its stone
// by colour mod 7).
void PaintThing(cairo_t* cr, ThingKind kind, double w, double h, uint32_t colour, Random* random);

// Where things can rest in a place: a ledge, a shelf or a stretch of floor, by its top edge.
struct Surface {
    int X0, X1, Y;
};

// A place of the story: chapter 1 to 6, place 0 (the chapter's opening chamber), 1 or 2 (positions 4 and 8).
struct PlaceLook {
    const char* Name;
    std::vector<Surface> Surfaces;
    // What stands in front of things in this place: its kinds and their colours.
    std::vector<ThingKind> Covers;
    std::vector<uint32_t> CoverColours;
    uint32_t Light; // the room's light, which its things take
};
// Whether a player could take the one kind for the other at a glance (a kind looks like itself).
bool LooksAlike(ThingKind a, ThingKind b);
// The kinds listed in any scene of the place's picture, which its clutter leaves out.
std::vector<ThingKind> ListedInPlace(int chapter, int place);
const PlaceLook& GetPlace(int chapter, int place);
// The place's picture, 1024 x 768. Place 0 is painted over its chapter's chamber.
void PaintPlace(cairo_t* cr, int w, int h, int chapter, int place);
// Paints the chapter's chamber (the boards' background): level_scenes.cpp.
void PaintSceneChamber(cairo_t* cr, int w, int h, int chapter);

// One piece of a scene: a thing to find or a foreground piece, its box on the screen and in the atlas.
struct ScenePiece {
    ThingKind Kind;
    uint32_t Colour;
    int W, H;                 // the box, even sizes
    int BaseW = 0, BaseH = 0; // the thing's own box before it is turned
    double Angle = 0;         // how far it is turned
    int X, Y;                 // its top left on the 1024 x 768 screen
    int AtlasX, AtlasY;       // its top left in the 512 x 512 atlas
    bool Find;
    uint32_t Sort;
    int Slot, Item;
    // Measured from the drawn atlas: its drawn pixels, those a player sees, its drawn extent.
    int Pixels = 0, Visible = 0, Across = 0;
    // Its drawn pixels under another thing to find; how far its colour lies from what is around it (the root
    // mean square of the channels' differences of the two means, 0-255, as the game draws them); how much
    // brighter it is than that (luma, may be below 0).
    int UnderThing = 0;
    double Contrast = 0, Brighter = 0;
    // A pixel of the thing a click surely finds, inside its box: the centre of its image's first triangle.
    int HeartX = -1, HeartY = -1;
};

// An entry of the list: a countdown of things of one kind or a checklist of up to three.
struct SceneSlot {
    int Type; // 0 countdown, 1 checklist
    std::vector<int> Pieces;
};

struct SceneLayout {
    int Step;
    std::string Name; // LEVEL_nn
    int Chapter;      // 1 to 6: the chapter whose place this is
    int Place;        // 0 to 2
    bool Night;
    std::vector<ScenePiece> Pieces;
    std::vector<SceneSlot> Slots;
    std::vector<uint8_t> Alpha;  // the atlas's alpha, 512 x 512
    std::vector<uint32_t> Atlas; // the atlas as drawn, premultiplied ARGB, 512 x 512
};

constexpr int AtlasSize = 512;
constexpr int SceneScreenW = 1024, SceneScreenH = 768;
// Smallest share of a thing a player sees, and its smallest drawn extent.
constexpr double SceneMinimumShare = 0.45;
constexpr int SceneMinimumAcross = 20;
// The colour the place and its things are drawn in: the moon's by night.
uint32_t SceneTint(bool night);
// The place's picture as painted, premultiplied ARGB, 1024 x 768, painted once.
const std::vector<uint32_t>& PlacePixels(int chapter, int place);

// Whether a story step is a hidden-object scene.
bool IsSceneStep(int step);
// Lays the scene of the step out: its pieces placed, packed and painted, their shares measured. 0, or -1
// with the reason (naming the level) when a thing is under the bar or the scene cannot be laid out.
int LayOutScene(int step, SceneLayout* layout, char* reason, size_t size);
// Measures every thing's share seen and extent from the drawn atlas; 0, or -1 with the reason (the level, the
// thing and what is wrong) when one is under the bar or under the HUD.
int CheckSceneLayout(SceneLayout* layout, char* reason, size_t size);
// The atlas as a surface; the caller destroys it.
cairo_surface_t* PaintSceneAtlas(const SceneLayout& layout);
// Whether a screen pixel lies under the HUD (the list at the bottom, the menu button, the chapter plaque).
bool UnderSceneHud(int x, int y);
// The click mask as BMP bytes: a clear bit wherever a thing to find is drawn and not covered by a
// foreground piece.
std::string SceneClickMask(const SceneLayout& layout);
// The scene's Level and the resources only it uses.
std::string SceneLevelText(const SceneLayout& layout);
// One line per thing: level, thing, its share seen, its extent and its centre.
std::string SceneThingTable(const SceneLayout& layout);
// The steps that are scenes, in order.
std::vector<int> SceneSteps();

// The scenes' files: pictures, atlases, masks, level fragments and the table of things.
void AddSceneFiles(std::vector<GeneratedFile>* files);
// The scene HUD: frames, list entries, meter, hint, popups, flights and celebration (Generated/data_scene_hud.inc).
void AddSceneHudFiles(std::vector<GeneratedFile>* files);
