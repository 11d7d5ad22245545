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

// Enters the score with the name into the list of ten whose first entry is first (0 the story list, 10 the
// classic list): at the first entry whose score is at or below it, compared unsigned (a tie goes to the
// newcomer), the entries below moving down one and the last one lost; the names move as texts, each entry
// keeping its string. Everything is checked first and the moved list is built whole before any of it is
// written, so a table that is not 160 bytes or a name string that is missing or fixed leaves the lists as
// they were. 1 when placed; 0 when it did not place or the table could not be updated.
int32_t InsertHighScore(uint32_t first, uint32_t score, const char16_t* name);
// The current profile's story or classic total into its list (as InsertHighScore); 0 without a profile.
// The caller saves the scores file when 1 comes back.
int32_t InsertStoryHighScore();
int32_t InsertClassicHighScore();
