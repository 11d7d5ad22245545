// The results caption of each story step, as the story board's and the scenes' results panels show it: a
// line of the story the map tells, from the language package (step 84, the ring-dial puzzle, has no panel).
#pragma once

#include "content/ids.h"

#include <cstdint>

// Maps a story step straight to the id of its caption, with the step number itself as the index,
// so no offset is applied. The count sizes the table and gives callers the bound to test a step
// against: steps 0 to 90 are valid and 91 is already past the end. The lookup makes no check of
// its own. Count and list have to change together, since a larger count with no new entries leaves
// zero ids at the end.
constexpr int32_t StoryCaptionCount = 91;
// Here the number in the name equals the index, unlike the classic table, where it is one higher:
// StoryCaptionIds[12] is StoryCaption12. Step 84 keeps its entry although no panel shows it,
// because taking it out would move steps 85 to 90 down by one and give each of them its follower's
// caption.
inline constexpr ResourceId StoryCaptionIds[StoryCaptionCount] = {
    ContentId::StoryCaption0,  ContentId::StoryCaption1,  ContentId::StoryCaption2,
    ContentId::StoryCaption3,  ContentId::StoryCaption4,  ContentId::StoryCaption5,
    ContentId::StoryCaption6,  ContentId::StoryCaption7,  ContentId::StoryCaption8,
    ContentId::StoryCaption9,  ContentId::StoryCaption10, ContentId::StoryCaption11,
    ContentId::StoryCaption12, ContentId::StoryCaption13, ContentId::StoryCaption14,
    ContentId::StoryCaption15, ContentId::StoryCaption16, ContentId::StoryCaption17,
    ContentId::StoryCaption18, ContentId::StoryCaption19, ContentId::StoryCaption20,
    ContentId::StoryCaption21, ContentId::StoryCaption22, ContentId::StoryCaption23,
    ContentId::StoryCaption24, ContentId::StoryCaption25, ContentId::StoryCaption26,
    ContentId::StoryCaption27, ContentId::StoryCaption28, ContentId::StoryCaption29,
    ContentId::StoryCaption30, ContentId::StoryCaption31, ContentId::StoryCaption32,
    ContentId::StoryCaption33, ContentId::StoryCaption34, ContentId::StoryCaption35,
    ContentId::StoryCaption36, ContentId::StoryCaption37, ContentId::StoryCaption38,
    ContentId::StoryCaption39, ContentId::StoryCaption40, ContentId::StoryCaption41,
    ContentId::StoryCaption42, ContentId::StoryCaption43, ContentId::StoryCaption44,
    ContentId::StoryCaption45, ContentId::StoryCaption46, ContentId::StoryCaption47,
    ContentId::StoryCaption48, ContentId::StoryCaption49, ContentId::StoryCaption50,
    ContentId::StoryCaption51, ContentId::StoryCaption52, ContentId::StoryCaption53,
    ContentId::StoryCaption54, ContentId::StoryCaption55, ContentId::StoryCaption56,
    ContentId::StoryCaption57, ContentId::StoryCaption58, ContentId::StoryCaption59,
    ContentId::StoryCaption60, ContentId::StoryCaption61, ContentId::StoryCaption62,
    ContentId::StoryCaption63, ContentId::StoryCaption64, ContentId::StoryCaption65,
    ContentId::StoryCaption66, ContentId::StoryCaption67, ContentId::StoryCaption68,
    ContentId::StoryCaption69, ContentId::StoryCaption70, ContentId::StoryCaption71,
    ContentId::StoryCaption72, ContentId::StoryCaption73, ContentId::StoryCaption74,
    ContentId::StoryCaption75, ContentId::StoryCaption76, ContentId::StoryCaption77,
    ContentId::StoryCaption78, ContentId::StoryCaption79, ContentId::StoryCaption80,
    ContentId::StoryCaption81, ContentId::StoryCaption82, ContentId::StoryCaption83,
    ContentId::StoryCaption84, ContentId::StoryCaption85, ContentId::StoryCaption86,
    ContentId::StoryCaption87, ContentId::StoryCaption88, ContentId::StoryCaption89,
    ContentId::StoryCaption90,
};
