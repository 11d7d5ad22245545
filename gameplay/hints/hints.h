// The one-time tutorial tips a level offers: one table of every tip, one starter, one show step and one close
// step for all of them, the tip box over the paused game with its arrows, and the box's two buttons.
#pragma once

#include "engine/content/level.h"
#include "engine/core/base.h"
#include "engine/scene/font.h"

#include <cstdint>

// The three families of tips, each with its own bit word in the profile.
constexpr int32_t StoryHintCount = 31, SceneHintCount = 4, ClassicHintCount = 4;
constexpr int32_t HintCount = StoryHintCount + SceneHintCount + ClassicHintCount;

// The story tips by what each is about: the tip's number is its row in the table and its bit in the
// profile's first word.
enum StoryHint : int32_t {
    HintFirstSwap,
    HintNoRun,
    HintGlassTile,
    HintAmberTile,
    HintCrustTile,
    HintHalfTime,
    // One per bonus stone, StoneHammer to StoneHeart in their order.
    HintHammerStone,
    HintBoltStone,
    HintBombStone,
    HintColourStone,
    HintShuffleStone,
    HintFireStone,
    HintSwapStone,
    HintHeartStone,
    HintBlackStone,
    HintEntryCell,
    // One per attribute, AttributeLock to AttributeAnchor in their order.
    HintLock,
    HintDoubleLock,
    HintAnchor,
    HintJars,
    HintGaps,
    // The first tool of each kind collected, kinds 0 to 6 in their order.
    HintHammerTool,
    HintBoltTool,
    HintBombTool,
    HintColourTool,
    HintShuffleTool,
    HintFireTool,
    HintSwapTool,
    HintLongRun,
    HintExtraLife,
    HintChapterItem
};
static_assert(HintChapterItem + 1 == StoryHintCount);
// The scene's tips and the classic board's, each numbered from 0 in its own family.
enum SceneHint : int32_t { SceneHintList, SceneHintNewList, SceneHintReady, SceneHintWrongClick };
enum ClassicHint : int32_t {
    ClassicHintGauge,
    ClassicHintLineBlaster,
    ClassicHintColourBlaster,
    ClassicHintNoRun
};

// Offers story tip `tip` (0 to 30) after delay seconds; the tips about a board cell take the cell's index
// in CurrentLevel. 1 when it will show, 0 when refused (a tip open, tips off, this tip seen, no cell).
int32_t TryStartHint(int32_t tip, float delay, int32_t cell = -1);
// Offers scene tip `tip` (0 to 3) after delay seconds. 1 when it will show, 0 when refused.
int32_t TryStartSceneHint(int32_t tip, float delay);
// Offers classic tip `tip` (0 to 3) after delay seconds. 1 when it will show, 0 when refused.
int32_t TryStartClassicHint(int32_t tip, float delay);

// The tip that was started and not yet confirmed, whose close step the box's OK runs: its row in the table,
// or -1 for none. While it is not -1 no other tip starts.
extern int32_t PendingHintClose;
// 1 while a tip box is shown.
extern int32_t HintBoxShown;

// How a tip's text is laid out in the box's text image.
extern const TextFormatting TipTextFormat;

// Shows the box with a text at (x, y) of the screen and pauses the game, while the game plays and tips are
// on (otherwise nothing). 0; -1 when the text, its image or the box is missing.
int32_t ShowHint(ResourceId textId, float x, float y);
// Shows arrow 1 at a board cell and the box beside it, above the cell in the lower half of the board and
// below it in the upper half. 0; -1 when the cell's sprite is missing.
int32_t ShowHintAtObject(ResourceId textId, const Block* cell);
// Shows tip arrow `arrow` (0 to 2) at (x, y) of the game root, turned by rotation, after delay seconds,
// while the game plays. 0; -1 for a missing arrow.
int32_t ShowHintArrow(int32_t arrow, float x, float y, float rotation, float delay);
// Hides tip arrow `arrow` (0 to 2), also one not shown or still to come. 0.
int32_t HideHintArrow(int32_t arrow);
// Where the cell rule puts arrow 1 and the box for a cell sprite at (x, y).
struct HintPlace {
    float ArrowX, ArrowY, ArrowRotation, BoxX, BoxY;
};
HintPlace HintPlaceAtCell(float x, float y);

// The tip box's OK (also Enter and Escape) and its show-tips check box.
int OnTipOk();
int OnTipShowTips();
