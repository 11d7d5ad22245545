// The pictures of a board's cells by their codes, as the story and classic boards index them: a cell's stone,
// floor tile and frame layers show StoneImageIds[code], its attribute layer AttributeImageIds[attribute].
#pragma once

#include "content/ids.h"

inline constexpr ResourceId StoneImageIds[64] = {
    // 0-6: the colours BLUE, CYAN, GRAY, GREEN, MAGENTA, RED, YELLOW
    ContentId::StoneBlue,
    ContentId::StoneCyan,
    ContentId::StoneGray,
    ContentId::StoneGreen,
    ContentId::StoneMagenta,
    ContentId::StoneRed,
    ContentId::StoneYellow,
    // 7: BLACK
    ContentId::StoneBlack,
    // 8-15: the bonus stones HAMMER, BOLT, BOMB, COLOR, SHUFFLE, FIRE, SWAP, HEART
    ContentId::BonusHammer,
    ContentId::BonusBolt,
    ContentId::BonusBomb,
    ContentId::BonusColour,
    ContentId::BonusShuffle,
    ContentId::BonusFire,
    ContentId::BonusSwap,
    ContentId::BonusHeart,
    // 16-21: the chapter items of chapters 1 to 6
    ContentId::ItemLantern,
    ContentId::ItemCrystalBell,
    ContentId::ItemShell,
    ContentId::ItemCrown,
    ContentId::ItemSunDisc,
    ContentId::ItemSeed,
    // 22-23: frames: an entry cell's shaft, a gap stones fall through
    ContentId::FrameEntry,
    ContentId::FrameShaft,
    // 24-31: floor tiles: 24 and 25 plain, 26 to 31 breakable
    ContentId::TileFloor,
    ContentId::TileFloorDark,
    ContentId::TileGlass,
    ContentId::TileAmberCracked,
    ContentId::TileAmber,
    ContentId::TileCrustShattered,
    ContentId::TileCrustCracked,
    ContentId::TileCrust,
    // 32-47: frames: the board's bed, BedFrame (open sides)
    ContentId::FrameBed0,
    ContentId::FrameBed1,
    ContentId::FrameBed2,
    ContentId::FrameBed3,
    ContentId::FrameBed4,
    ContentId::FrameBed5,
    ContentId::FrameBed6,
    ContentId::FrameBed7,
    ContentId::FrameBed8,
    ContentId::FrameBed9,
    ContentId::FrameBed10,
    ContentId::FrameBed11,
    ContentId::FrameBed12,
    ContentId::FrameBed13,
    ContentId::FrameBed14,
    ContentId::FrameBed15,
    // 48-63: frames: rock between cells, RockFrame (open sides)
    ContentId::FrameRock0,
    ContentId::FrameRock1,
    ContentId::FrameRock2,
    ContentId::FrameRock3,
    ContentId::FrameRock4,
    ContentId::FrameRock5,
    ContentId::FrameRock6,
    ContentId::FrameRock7,
    ContentId::FrameRock8,
    ContentId::FrameRock9,
    ContentId::FrameRock10,
    ContentId::FrameRock11,
    ContentId::FrameRock12,
    ContentId::FrameRock13,
    ContentId::FrameRock14,
    ContentId::FrameRock15,
};

// 0 none, 1 Lock, 2 DoubleLock, 3 Anchor.
inline constexpr ResourceId AttributeImageIds[4] = {
    NoId, ContentId::AttributeLock, ContentId::AttributeDoubleLock, ContentId::AttributeAnchor};

// The frame codes. A bed or rock frame names the sides on which it has no neighbour of its own kind: the bed
// draws its gold rim outside the cell there (a neighbour's rim fills an inner corner), the rock its bevel.
constexpr int FrameOpenLeft = 1, FrameOpenRight = 2, FrameOpenUp = 4, FrameOpenDown = 8;
constexpr int EntryFrame = 22, ShaftFrame = 23;
constexpr int BedFrame(int openSides) {
    return 32 + (openSides & 15);
}
constexpr int RockFrame(int openSides) {
    return 48 + (openSides & 15);
}
