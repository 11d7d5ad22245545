// The board's popups (score, time, combo) and one-shot effects (tile breaks, bursts, flights to the jars),
// built from run-time objects that the game's timers start and remove: copies of template Emiters drawing
// into run-time Images, shown by a run-time Sprite under the game root, and for a flight a path Animation.
#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/timer/timer.h"

// ---- The effect record --------------------------------------------------------------------------------

// The clock an effect's steps keep, and with it who else may end the effect.
enum EffectClock : uint32_t {
    // Game timers: the effect pauses with the game, its sprite is held and hidden with the board, and the
    // level's run-time objects take it with them.
    EffectGameClock = 0,
    // Plain timers: the effect plays on through a pause and past its level run's end, and its own last step
    // alone removes its objects (the hidden-object scene's find).
    EffectPlainClock = 1,
};

// The handles of one popup or effect: exactly one pending timer owns it (TimerOwnsUserBlock) and hands it on
// to the next step's timer; the last step, a failed creation or, on the game clock, RemoveRunTimeObjects
// frees it. 0 or NoId in a word means none.
struct EffectObjects {
    ResourceId EmiterA;
    ResourceId Path; // the flight's path Animation
    ResourceId Sprite;
    ResourceId ImageA;
    ResourceId EmiterB;
    uint32_t Clock; // an EffectClock
    uint32_t Extra; // the tool kind of a bonus flight
    ResourceId ImageB;
    uint32_t Generation; // the level run the effect belongs to: a step of a run that is gone makes nothing
    uint32_t Reserved[2];
};
static_assert(sizeof(EffectObjects) == 44);

// A zero-filled record whose handles are all none, of this level run, on the clock; null when the heap
// refuses.
EffectObjects* NewEffectObjects(EffectClock clock = EffectGameClock);
// Destroys every object the record names and frees it; the slot is null afterwards.
void FreeEffectObjects(EffectObjects** record);
// A timer of the record's clock that owns the record: its id, or NoId (the record is then still the
// caller's).
uint32_t HandEffectToTimer(TimerCallback step, float delay, EffectObjects* record);
// A timer of the clock carrying a word (the id a step acts on): its id, or NoId.
uint32_t AddEffectTimer(EffectClock clock, TimerCallback step, float delay, uintptr_t word);
// The record the firing timer owned, now the caller's: the timer no longer frees it when cancelled. Null
// when the timer held none.
EffectObjects* TakeEffectFromTimer(uint32_t timer);
// The removal step every effect ends with: destroys the objects and frees the record.
int32_t RemoveEffectStep(uint32_t timer);

// A run-time Image an emitter or a text is drawn into; NoId when it cannot be made. On the plain clock it is
// no run-time object of the level's: its effect removes it.
ResourceId MakeEffectImage(EffectClock clock = EffectGameClock);
// A whole copy of the template Emiter under a new name, not running and not shown, drawing into the
// destination, tinted (Main of Red, Green, Blue) when rgb is given; on the game clock owned by the game and
// removed with the level. NoId when the template is missing or the copy cannot be made.
ResourceId CopyEffectEmiter(ResourceId templateId, ResourceId destination, const float* rgb = nullptr,
                            EffectClock clock = EffectGameClock);
// The record handed to the step's timer (the slot is null afterwards), or on failure freed with what it holds:
// 0 or -1.
int32_t HandEffectOrFree(TimerCallback step, float delay, EffectObjects** record);
// The record the firing timer owned, or null when it held none or its run is gone (it is freed then).
EffectObjects* TakeCurrentEffect(uint32_t timer);
// An effect's sprite under the parent at (x, y) with its layers (copied), visible unless hidden; on the game
// clock owned by the game and removed with the level.
struct Layer;
ResourceId MakeRunTimeSprite(ResourceId parent, float x, float y, Layer* layers, uint32_t count, bool hidden,
                             EffectClock clock = EffectGameClock);
void StartAndShowEmiter(ResourceId emiter);

// ---- Popups -------------------------------------------------------------------------------------------

// What a popup's show animation fades: layer 0 (the boards' popups) or the whole sprite (the scene's find).
enum PopupFade : uint32_t { PopupFadesLayer, PopupFadesSprite };

// One kind of number popup: the number laid out in its format at a size and colour over a shadow, on a
// sprite under Parent, faded out until Show plays on what fades, and removed by Removal Life seconds after
// the caller's delay.
struct TextPopupKind {
    ResourceId Parent;
    uint32_t Sort;
    ResourceId Format;
    float Size;
    uint32_t Colour;
    ResourceId Show;
    float Life;
    PopupFade Fade = PopupFadesLayer;
    EffectClock Clock = EffectGameClock;
    TimerCallback Removal = RemoveEffectStep;
};
// The popup of the kind at (x, y) showing the number: 0, or -1 when the format is missing or a create fails
// (nothing is left behind).
int32_t ShowTextPopup(const TextPopupKind& kind, float x, float y, int32_t number, float delay);

int32_t ShowScorePopup(float x, float y, int32_t points, float delay, int32_t displayOnly);
int32_t ShowTimePopup(float x, float y, int32_t seconds, float delay);
// The combo popup for the level reached before the caller raises it.
int32_t ShowComboPopup(float x, float y, float delay, int32_t comboLevel);

// The seconds a time popup of seconds adds when elapsed seconds of the level have been played: all of them
// once more than that have passed, otherwise what brings the time left back to 0.1 s short of the level's
// full time, and never less than 0.
double TimePopupAmount(int32_t seconds, double elapsed);
// Called when a time popup shows with at least 30 s left again (the story board stops its low-time
// warning); null does nothing.
extern int32_t (*TimeRestoredHook)();
// The board's score multiplier now, which a score popup's points are multiplied by at the call; null counts
// 1. Each board sets its own.
extern int32_t (*PopupComboLevel)();

// ---- Flights ------------------------------------------------------------------------------------------

// A new run-time Animation named name: curves 6, 7 and 11 of 101 linear keys over the base's Length, each
// the sum of base and shape at that time (a missing shape or curve counts 0). Its id, or -1 (NoId).
ResourceId BuildFlightPath(ResourceId baseAnimation, ResourceId shapeAnimation, const char* name);
// The shape of a jar flight by dx and |dy| in whole pixels; coin() draws a fresh coin each time it is asked
// (odd or even).
ResourceId JarFlightShape(int32_t dx, int32_t absDy, uint32_t (*coin)());
int32_t FlyStoneToJar(float x, float y, int32_t colour, float delay);
// A flight's base made a straight move to the target: key 1 of its curves 6 and 7 := (dx, dy). False when the
// base lacks those keys.
bool AimFlightBase(ResourceId base, float dx, float dy);

// A collected bonus stone (kind 0-7, HAMMER .. HEART) flies to its place on the tool bar or to the lives,
// with the first-collection tip of a tool 4.5 s after it shows; the chapter item (0-5) flies to the board's
// top. 0 with nothing made for a kind or item outside the table; -1 when the base, a template or a create
// fails (nothing is left behind).
int32_t FlyBonusToInventory(float x, float y, int32_t kind, float delay);
int32_t FlyChapterItem(float x, float y, int32_t item, float delay);

// A flight that carries an image from where it starts while a trail of particles follows its path: a sprite
// under the game root whose layer 0 shows the trail and layer 1 the image carried. All its steps are timed
// from the call: CarriedAnimation plays on the carried layer at the caller's delay, the trail starts
// TrailAfter seconds later and the flight is removed Life seconds after the delay.
struct PathFlightKind {
    ResourceId Trail; // the trail's template Emiter
    ResourceId Base;  // the base the paths are built from, which outlives every flight
    uint32_t TrailSort, CarriedSort;
    ResourceId CarriedAnimation;
    float TrailAfter, Life;
    EffectClock Clock = EffectGameClock;
};
// A flight of the kind from (x, y) carrying the image along the path, which becomes the flight's to remove
// unless it is the kind's base. 0, or -1 when the trail's template is missing or a create fails (nothing is
// left behind, the path included).
int32_t FlyAlongPath(const PathFlightKind& kind, float x, float y, ResourceId carried, ResourceId path,
                     float delay);

// ---- Bursts -------------------------------------------------------------------------------------------

// One kind of stationary burst: an Emiter copy drawing into image A on the sprite's layer 0, started by its
// show step ShowAfter seconds after the caller's delay and removed 2 s later. Sounds are NoId for none: the
// show sound starts at the show step, the delayed one at the call with the caller's delay. A second layer
// (Sort SecondSort) shows the caller's image scaled by 0.8 and plays SecondAnimation at the show step.
struct BurstKind {
    ResourceId Template;
    uint32_t Sort;
    float ShowAfter;
    ResourceId ShowSound;
    ResourceId DelayedSound = NoId;
    uint32_t SecondSort = 0;
    ResourceId SecondAnimation = NoId;
};
// Shows a burst of the kind at (x, y): tinted by rgb (Main of Red, Green, Blue) when rgb is not null, its
// second layer showing secondImage when the kind has one. 0, or -1 when a template is missing or a create
// fails (nothing is left behind).
int32_t ShowBurst(const BurstKind& kind, float x, float y, float delay, const float* rgb = nullptr,
                  ResourceId secondImage = NoId);
// The tint of a burst by stone colour 0-6 (the hammer and the classic colour bursts); null for any other.
const float* BurstColour(int32_t colour);

int32_t ShowTileBreak(float x, float y, float delay, ResourceId breakTemplate, ResourceId tileImage);
// One of the five cell bursts, chosen by its template; 0 with nothing made for any other template.
int32_t SpawnCellBurst(ResourceId burst, float x, float y, float delay);
int32_t ShowHammerBurst(float x, float y, int32_t stone, float delay);

// ---- The classic board's blasts -----------------------------------------------------------------------

// The two streaks a row blaster sends along its row from (x, y), right and left, or a column blaster along
// its column, down and up: started at delay with the blast's sound, removed 2 s later. 0, or -1 when the
// template is missing or a create fails (nothing is left behind).
int32_t SpawnRowBlastEffect(float x, float y, float delay);
int32_t SpawnColumnBlastEffect(float x, float y, float delay);
// A stone a blast takes bursts in its colour (0-6; any other makes nothing).
int32_t SpawnColorBurst(float x, float y, int32_t colour, float delay);

// ---- Goal icons -----------------------------------------------------------------------------------------

// Any goal icon sprite of 24 layers (12 in front, 12 behind), the story's and the classic board's: the
// flourish plays and hides a shown icon 1 s after the delay; the completion shows a hidden one.
int32_t AnimateGoalIconSprite(ResourceId icon, float delay);
int32_t CompleteGoalIconSprite(ResourceId icon, float delay);
