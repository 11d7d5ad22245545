// Every tutorial tip as one row of data: its bit, its text, where its box and arrows go and what its close
// undoes; the starter, the show step and the close step read nothing else.
#include "gameplay/hints/hint_table.h"

#include "content/ids.h"
#include "gameplay/catalog/hud_layout.h"

namespace {

constexpr float Pi = 3.1415927f, HalfPi = 1.5707964f;

// A box in the middle of the screen with no arrow.
constexpr HintRow Plain(int32_t word, int32_t bit, ResourceId text, float extra = 0, float boxY = 360) {
    return {word, bit, 0, 0, extra, text, 512, boxY, 0, {}};
}
// A tip about a board cell: arrow 1 and the box go where the cell rule puts them.
constexpr HintRow AtCell(int32_t bit, ResourceId text) {
    return {HintStoryWord, bit, 1, 0, 0, text, 0, 0, 0, {}};
}
// A box in the middle with arrow 1 at (x, y).
constexpr HintRow Pointing(int32_t word, int32_t bit, ResourceId text, float x, float y, float rotation,
                           float boxY = 360) {
    return {word, bit, 0, 0, 0, text, 512, boxY, 1, {{x, y, rotation}}};
}
// The first tool of a kind has reached its button on the tool bar below the board.
constexpr HintRow ToolBar(int32_t bit, ResourceId text, int tool) {
    return Pointing(HintStoryWord, bit, text, ToolButtonX[tool], 230, HalfPi);
}

} // namespace

const HintRow HintTable[HintCount] = {
    // The story board.
    {HintStoryWord, 0, 0, 1, 0, ContentId::TipFirstSwap, 450, 270, 0, {}},
    Plain(HintStoryWord, 1, ContentId::TipNoRun),
    Plain(HintStoryWord, 2, ContentId::TipGlassTile, 1.0f),
    AtCell(3, ContentId::TipAmberTile),
    Plain(HintStoryWord, 4, ContentId::TipCrustTile, 1.0f),
    Pointing(HintStoryWord, 5, ContentId::TipHalfTime, -365, -20, Pi, 354),
    AtCell(6, ContentId::TipHammerStone),
    AtCell(7, ContentId::TipBoltStone),
    AtCell(8, ContentId::TipBombStone),
    AtCell(9, ContentId::TipColourStone),
    AtCell(10, ContentId::TipShuffleStone),
    AtCell(11, ContentId::TipFireStone),
    AtCell(12, ContentId::TipSwapStone),
    AtCell(13, ContentId::TipHeartStone),
    AtCell(14, ContentId::TipBlackStone),
    AtCell(15, ContentId::TipEntryCell),
    AtCell(16, ContentId::TipLock),
    AtCell(17, ContentId::TipDoubleLock),
    AtCell(18, ContentId::TipAnchor),
    {HintStoryWord,
     19,
     0,
     0,
     0,
     ContentId::TipJars,
     512,
     384,
     3,
     {{356, -154, 0}, {343, 22, 0}, {341, 203, 0}}},
    Plain(HintStoryWord, 20, ContentId::TipGaps, 0, 384),
    ToolBar(21, ContentId::TipHammerTool, ToolHammer),
    ToolBar(22, ContentId::TipBoltTool, ToolBolt),
    ToolBar(23, ContentId::TipBombTool, ToolBomb),
    ToolBar(24, ContentId::TipColourTool, ToolColour),
    ToolBar(25, ContentId::TipShuffleTool, ToolShuffle),
    ToolBar(26, ContentId::TipFireTool, ToolFire),
    ToolBar(27, ContentId::TipSwapTool, ToolSwap),
    Plain(HintStoryWord, 28, ContentId::TipLongRun, 1.0f),
    Plain(HintStoryWord, 29, ContentId::TipExtraLife),
    AtCell(30, ContentId::TipChapterItem),
    // The hidden-object scene.
    Pointing(HintSceneWord, 0, ContentId::TipSceneList, 0, 210, HalfPi),
    Pointing(HintSceneWord, 1, ContentId::TipSceneNewList, 0, 210, HalfPi),
    Pointing(HintSceneWord, 2, ContentId::TipHintReady, -432, 200, HalfPi),
    Plain(HintSceneWord, 3, ContentId::TipWrongClick),
    // The classic board; its refused swap says what the story board's does, under a bit of its own.
    Pointing(HintClassicWord, 0, ContentId::TipClassicGauge, -432, 140, HalfPi),
    Plain(HintClassicWord, 1, ContentId::TipLineBlaster),
    Plain(HintClassicWord, 2, ContentId::TipColourBlaster),
    Plain(HintClassicWord, 3, ContentId::TipNoRun),
};
