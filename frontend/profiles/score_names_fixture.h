// Lists in memory for the tests and the fuzz target: names whose ids are the twenty score strings and the
// score table, and default lists made from them.
#pragma once

#include "content/ids.h"
#include "engine/core/record_image.h"
#include "engine/scene/raw.h"
#include "engine/scene/strings.h"
#include "frontend/profiles/scores.h"

#include <string>

inline const char* const ScoreNames[ScoreEntryCount] = {
    "ScoreName_iiijlljohnh",  "ScoreName_jlnoiimnlmj",  "ScoreName_iiijlljohnj",  "ScoreName_okkklllnmih",
    "ScoreName_lnlniikoijh",  "ScoreName_okkklllnmij",  "ScoreName_lnlniikoijj",  "ScoreName_oinohjnlnihj",
    "ScoreName_lolmhjljknjj", "ScoreName_jlnoiimnllh",  "ScoreName_iklolokohohj", "ScoreName_jmnmloiimhjh",
    "ScoreName_iklolokohohh", "ScoreName_oollmomhlmjj", "ScoreName_linnmoonijhj", "ScoreName_oollmomhlmjh",
    "ScoreName_linnmoonijhh", "ScoreName_iihniohlikh",  "ScoreName_jlokljommhh",  "ScoreName_ihihijnhikjj"};
inline const char* const ScoreTableName = "ScoreName_mnhhjlkiioh";

// Replaces the lists in memory: the names "<prefix> A" to "<prefix> T" and a table whose entry e names
// string e with score 1000 * (10 - e mod 10), the last classic entry -5. false when one could not be made.
inline bool MakeScoreDefaults(const std::u16string& prefix) {
    bool made = true;
    for (uint32_t i = 0; i < ScoreEntryCount; ++i) {
        DestroyLocalizedString(ScoreNameIds[i]);
        std::u16string text = prefix + u" " + char16_t(u'A' + i);
        LocalizedString s{const_cast<char*>(ScoreNames[i]), NoId, 0, text.data()};
        made = CreateLocalizedString(&s) == ScoreNameIds[i] && made;
    }
    uint8_t bytes[ScoreTableSize];
    for (uint32_t e = 0; e < ScoreEntryCount; ++e) {
        StoreWordLE(bytes + 8 * e, ScoreNameIds[e]);
        int32_t score = e == 19 ? -5 : int32_t(1000 * (10 - e % 10));
        StoreWordLE(bytes + 8 * e + 4, uint32_t(score));
    }
    DestroyRaw(ContentId::ScoreTable);
    Raw table;
    InitRawTemplate(&table);
    table.Name = const_cast<char*>(ScoreTableName);
    table.ByteCount = ScoreTableSize;
    table.Bytes = bytes;
    return CreateRaw(&table) == ContentId::ScoreTable && made;
}
