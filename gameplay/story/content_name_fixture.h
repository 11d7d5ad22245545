// For the story room's tests: the name content gives an id of the id table, so that a test's own record
// (a sound, an emitter, a sprite) carries the id the code looks up.
#pragma once

#include "content/ids.h"

inline const char* ContentName(ResourceId id) {
    for (const ContentIdRow& row : ContentIdTable)
        if (row.Id == id) return row.Name;
    return "";
}
