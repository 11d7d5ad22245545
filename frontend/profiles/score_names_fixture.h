// Names whose ids are the twenty score strings and the score table, for the tests and the fuzz target.
#pragma once

#include "frontend/profiles/scores.h"

inline const char* const ScoreNames[ScoreEntryCount] = {
    "ScoreName_iiijlljohnh",  "ScoreName_jlnoiimnlmj",  "ScoreName_iiijlljohnj",  "ScoreName_okkklllnmih",
    "ScoreName_lnlniikoijh",  "ScoreName_okkklllnmij",  "ScoreName_lnlniikoijj",  "ScoreName_oinohjnlnihj",
    "ScoreName_lolmhjljknjj", "ScoreName_jlnoiimnllh",  "ScoreName_iklolokohohj", "ScoreName_jmnmloiimhjh",
    "ScoreName_iklolokohohh", "ScoreName_oollmomhlmjj", "ScoreName_linnmoonijhj", "ScoreName_oollmomhlmjh",
    "ScoreName_linnmoonijhh", "ScoreName_iihniohlikh",  "ScoreName_jlokljommhh",  "ScoreName_ihihijnhikjj"};
inline const char* const ScoreTableName = "ScoreName_mnhhjlkiioh";
