// The rows of the tutorial tips: what tells one tip from another.
#pragma once

#include "gameplay/hints/hints.h"

#include <cstdint>

// Which of the profile's three bit words holds a tip's bit.
constexpr int32_t HintStoryWord = 0, HintSceneWord = 1, HintClassicWord = 2;

struct HintArrowPlace {
    float X, Y, Rotation;
};

struct HintRow {
    int32_t Word, Bit;
    int32_t AtCell;      // 1: the tip is about a board cell, placed by the cell rule with arrow 1
    int32_t MovePointer; // 1: the board's move pointer shows the first swap while the box is up
    float ExtraDelay;    // added to the caller's delay
    ResourceId Text;
    float BoxX, BoxY;
    // Arrows 1 to ArrowCount, each shown half a second after the box; the close hides them again.
    int32_t ArrowCount;
    HintArrowPlace Arrows[3];
};

// Story tips in rows 0 to 30, scene tips next, classic tips last.
extern const HintRow HintTable[HintCount];
constexpr int32_t FirstSceneHintRow = StoryHintCount, FirstClassicHintRow = StoryHintCount + SceneHintCount;
