// The caption under a classic board's results, by the board's index.
#pragma once

#include "content/ids.h"

// Gives a classic board's caption by direct lookup, with the board's index counted from 0 while
// the caption names count from 1: index 0 gives ClassicCaption01 and index 59 gives
// ClassicCaption60. Nothing here checks the range, so the caller must keep the index within 0 to
// 59. The position in the list is the only link between a board and its text, so an entry moved or
// inserted shifts the captions after it. A list longer than 60 does not compile, but a shorter one
// does, its tail filled with zero ids.
inline constexpr ResourceId ClassicCaptionIds[60] = {
    ContentId::ClassicCaption01, ContentId::ClassicCaption02, ContentId::ClassicCaption03,
    ContentId::ClassicCaption04, ContentId::ClassicCaption05, ContentId::ClassicCaption06,
    ContentId::ClassicCaption07, ContentId::ClassicCaption08, ContentId::ClassicCaption09,
    ContentId::ClassicCaption10, ContentId::ClassicCaption11, ContentId::ClassicCaption12,
    ContentId::ClassicCaption13, ContentId::ClassicCaption14, ContentId::ClassicCaption15,
    ContentId::ClassicCaption16, ContentId::ClassicCaption17, ContentId::ClassicCaption18,
    ContentId::ClassicCaption19, ContentId::ClassicCaption20, ContentId::ClassicCaption21,
    ContentId::ClassicCaption22, ContentId::ClassicCaption23, ContentId::ClassicCaption24,
    ContentId::ClassicCaption25, ContentId::ClassicCaption26, ContentId::ClassicCaption27,
    ContentId::ClassicCaption28, ContentId::ClassicCaption29, ContentId::ClassicCaption30,
    ContentId::ClassicCaption31, ContentId::ClassicCaption32, ContentId::ClassicCaption33,
    ContentId::ClassicCaption34, ContentId::ClassicCaption35, ContentId::ClassicCaption36,
    ContentId::ClassicCaption37, ContentId::ClassicCaption38, ContentId::ClassicCaption39,
    ContentId::ClassicCaption40, ContentId::ClassicCaption41, ContentId::ClassicCaption42,
    ContentId::ClassicCaption43, ContentId::ClassicCaption44, ContentId::ClassicCaption45,
    ContentId::ClassicCaption46, ContentId::ClassicCaption47, ContentId::ClassicCaption48,
    ContentId::ClassicCaption49, ContentId::ClassicCaption50, ContentId::ClassicCaption51,
    ContentId::ClassicCaption52, ContentId::ClassicCaption53, ContentId::ClassicCaption54,
    ContentId::ClassicCaption55, ContentId::ClassicCaption56, ContentId::ClassicCaption57,
    ContentId::ClassicCaption58, ContentId::ClassicCaption59, ContentId::ClassicCaption60,
};
