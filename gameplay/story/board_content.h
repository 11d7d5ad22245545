// The board's content by role: the cell pictures, the animations and sounds of the rules. They arrive with
// the board's look; until the content holds them each role is NoId and the rules run without pictures,
// animations or sounds (a missing animation settles its cell at once).
#pragma once

#include "content/ids.h"

#if __has_include("content/board_images.h")
#include "content/board_images.h"
// Defined only when the content header is found, and it picks one of the two branches below. Both
// branches declare the same names with the same types, so code that uses BoardLook compiles either
// way. A role added to one branch has to be added to the other too, or code using it builds in
// only one of the two setups.
#define QUENDRIL_BOARD_LOOK 1
#endif

namespace BoardLook {
#ifdef QUENDRIL_BOARD_LOOK
// Stones and Attributes are bare pointers to the first entry of an id table. They carry no length,
// so whoever indexes them has to stay within the table.
inline constexpr const ResourceId* Stones = StoneImageIds;
inline constexpr const ResourceId* Attributes = AttributeImageIds;
inline constexpr ResourceId EntryImage = ContentId::EntryCellImage;
inline constexpr ResourceId Marker = ContentId::SelectionMarker, MarkerIn = ContentId::SelectionMarkerIn,
                            MarkerOut = ContentId::SelectionMarkerOut,
                            MarkerPauseOut = ContentId::SelectionMarkerPauseOut,
                            MarkerResumeIn = ContentId::SelectionMarkerResumeIn;
inline constexpr ResourceId HoverIn = ContentId::StoneHoverIn, HoverOut = ContentId::StoneHoverOut;
inline constexpr ResourceId Destroy = ContentId::StoneDestroy, HammerDestroy = ContentId::StoneHammerDestroy;
inline constexpr ResourceId LockRemoved = ContentId::LockRemoved,
                            DoubleLockCracked = ContentId::DoubleLockCracked,
                            AnchorRemoved = ContentId::AnchorRemoved;
inline constexpr ResourceId Fall = ContentId::StoneFall, AttributeFall = ContentId::AttributeFall,
                            Appear = ContentId::StoneAppear, DealIn = ContentId::StoneDealIn,
                            BoardOut = ContentId::BoardOut;
inline constexpr ResourceId FrameIn = ContentId::CellFrameIn, TileIn = ContentId::CellTileIn,
                            AttributeIn = ContentId::CellAttributeIn, CellPauseOut = ContentId::CellPauseOut,
                            CellResumeIn = ContentId::CellResumeIn;
inline constexpr ResourceId NoMovesBanner = ContentId::NoMovesBanner,
                            NoMovesBannerShow = ContentId::NoMovesBannerShow;
inline constexpr ResourceId SelectSound = ContentId::SelectSound, SwapSound = ContentId::SwapSound,
                            SwapRefusedSound = ContentId::SwapRefusedSound,
                            DestroySound = ContentId::StoneDestroySound,
                            LandingSound = ContentId::StoneLandingSound,
                            NoMovesSound = ContentId::NoMovesSound, LocksSound = ContentId::LocksOnBoardSound,
                            AnchorsSound = ContentId::AnchorsOnBoardSound;
#else
// Stands in for both id tables when there is no content: an index from 0 to 63 reads NoId, just as
// a single role does. An index of 64 or more would read past the end, so the table has to be at
// least as long as the largest index used on Stones or Attributes.
inline constexpr ResourceId None[64] = {
    NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId,
    NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId,
    NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId,
    NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId};
// Both pointers share the one table, which works because its entries are all alike and const.
// Pointing at real storage rather than null lets callers index without checking first.
inline constexpr const ResourceId* Stones = None;
inline constexpr const ResourceId* Attributes = None;
// From here on the single roles are NoId as compile-time constants, so a caller can compare a role
// with NoId without looking anything up.
inline constexpr ResourceId EntryImage = NoId;
inline constexpr ResourceId Marker = NoId, MarkerIn = NoId, MarkerOut = NoId, MarkerPauseOut = NoId,
                            MarkerResumeIn = NoId;
inline constexpr ResourceId HoverIn = NoId, HoverOut = NoId;
inline constexpr ResourceId Destroy = NoId, HammerDestroy = NoId;
inline constexpr ResourceId LockRemoved = NoId, DoubleLockCracked = NoId, AnchorRemoved = NoId;
inline constexpr ResourceId Fall = NoId, AttributeFall = NoId, Appear = NoId, DealIn = NoId, BoardOut = NoId;
inline constexpr ResourceId FrameIn = NoId, TileIn = NoId, AttributeIn = NoId, CellPauseOut = NoId,
                            CellResumeIn = NoId;
inline constexpr ResourceId NoMovesBanner = NoId, NoMovesBannerShow = NoId;
inline constexpr ResourceId SelectSound = NoId, SwapSound = NoId, SwapRefusedSound = NoId,
                            DestroySound = NoId, LandingSound = NoId, NoMovesSound = NoId, LocksSound = NoId,
                            AnchorsSound = NoId;
#endif
} // namespace BoardLook
