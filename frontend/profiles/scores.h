// The two high-score lists: the score table and its twenty name strings, the scores file that keeps them
// between runs (a package of 21 groups), and the text of the high-score panel.
#pragma once

#include "engine/core/base.h"

#include <cstdint>

// The Raw of 20 entries {name string id u32, score i32}: 0 to 9 the story list, 10 to 19 the classic list,
// each best first.
constexpr uint32_t ScoreEntryCount = 20;
constexpr uint32_t ScoreEntrySize = 8;
constexpr uint32_t ScoreTableSize = ScoreEntryCount * ScoreEntrySize;
// The LocalizedStrings holding the players' names, in the order the file keeps them.
extern const ResourceId ScoreNameIds[ScoreEntryCount];

// The high-score panel's text image and its font.

// Set while the lists in memory hold scores that the last save could not write; the menu then keeps them
// and saves again instead of reading the older file back.
extern int32_t ScoresDirty;

// The lists from ScoresPath. A file that cannot be found is written from memory; a file that is damaged is
// set aside as "scores.bin.bad" with memory kept and written anew; only a file whose table and names all
// check replaces the lists in memory. 0.
int LoadScoresFile();
// Writes the twenty strings and the table (those that exist) as a new package that replaces the old file
// whole. 0, or -1 when it cannot be written (the old file then stays, and ScoresDirty is set).
int SaveScoresFile();
// Lays out both lists into the panel's text image: per entry "rank. name" and the score in one box, a
// name whose string is missing as "INVALID NAME". 0, or -1 when the image or a table of 160 bytes is
// missing (the image is then left empty).
int DrawHighScores();
