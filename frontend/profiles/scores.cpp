// The scores file (staged, checked loading and whole-file saving of the high-score lists) and the text of the
// high-score panel.
#include "frontend/profiles/scores.h"

#include "content/ids.h"
#include "engine/core/diagnostic.h"
#include "engine/package/package.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/raw.h"
#include "engine/scene/strings.h"
#include "frontend/profiles/fit_text.h"
#include "frontend/profiles/format_text.h"
#include "frontend/profiles/profiles.h"
#include "frontend/shell/shell.h"
#include "platform/system.h"

#include <cstdio>
#include <string>
#include <vector>

const ResourceId ScoreNameIds[ScoreEntryCount] = {
    ContentId::ScoreName1,  ContentId::ScoreName2,  ContentId::ScoreName3,  ContentId::ScoreName4,
    ContentId::ScoreName5,  ContentId::ScoreName6,  ContentId::ScoreName7,  ContentId::ScoreName8,
    ContentId::ScoreName9,  ContentId::ScoreName10, ContentId::ScoreName11, ContentId::ScoreName12,
    ContentId::ScoreName13, ContentId::ScoreName14, ContentId::ScoreName15, ContentId::ScoreName16,
    ContentId::ScoreName17, ContentId::ScoreName18, ContentId::ScoreName19, ContentId::ScoreName20};
int32_t ScoresDirty = 0;

namespace {

constexpr uint32_t ScoresItemFlags = 7; // scrambled, packed, checked

bool IsScoreName(ResourceId id) {
    for (ResourceId name : ScoreNameIds)
        if (name == id) return true;
    return false;
}

// The file's groups read and checked before anything in memory is touched. The records point into the
// items, which live as long as this.
struct StagedScores {
    RecordItem NameItems[ScoreEntryCount];
    LocalizedString Names[ScoreEntryCount] = {};
    bool HasName[ScoreEntryCount] = {};
    RecordItem TableItem;
    Raw Table = {};
};

// A name group that is absent is allowed (it draws as "INVALID NAME"); one that is present must read whole,
// with its text inside its item and its own id. The table must be there, exactly 160 bytes, and every entry
// must name one of the twenty strings, so an insertion can never rewrite another text. 0 or -1.
int StageScores(ResourceId package, StagedScores* staged) {
    for (uint32_t i = 0; i < ScoreEntryCount; ++i) {
        ResourceId id = ScoreNameIds[i];
        if (!FindPackageGroup(package, id, LocalizedStringType)) continue;
        if (ReadRecordItem(package, id, LocalizedStringType, &staged->NameItems[i]) != 0 ||
            ReadLocalizedStringImage(&staged->NameItems[i].Image, &staged->Names[i]) != 0 ||
            HashName(staged->Names[i].Name) != id)
            return -1;
        staged->HasName[i] = true;
    }
    if (ReadRecordItem(package, ContentId::ScoreTable, RawType, &staged->TableItem) != 0 ||
        ReadRawImage(&staged->TableItem.Image, &staged->Table) != 0 ||
        HashName(staged->Table.Name) != ContentId::ScoreTable || staged->Table.ByteCount != ScoreTableSize ||
        !staged->Table.Bytes)
        return -1;
    for (uint32_t e = 0; e < ScoreEntryCount; ++e)
        if (!IsScoreName(LoadWordLE(staged->Table.Bytes + e * ScoreEntrySize))) return -1;
    return 0;
}

// The staged lists replace those in memory, in the file's order.
void ApplyScores(const StagedScores& staged) {
    for (ResourceId id : ScoreNameIds) DestroyLocalizedString(id);
    DestroyRaw(ContentId::ScoreTable);
    for (uint32_t i = 0; i < ScoreEntryCount; ++i)
        if (staged.HasName[i]) CreateLocalizedString(&staged.Names[i]);
    CreateRaw(&staged.Table);
}

// The first line the package reader had to say about the file, held back so that the player reads one line
// about it in plain words.
std::string HeldBackLine;
void HoldBackLine(const char* line) {
    if (HeldBackLine.empty()) HeldBackLine = line;
}

// What the reader said after the file's name, for the player's line.
std::string ReaderReason() {
    std::string reason = HeldBackLine;
    std::string prefix = std::string(ScoresPath) + ": ";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    return reason.empty() ? "its lists are not whole" : reason;
}

bool ScoresReadOnce = false; // a file's lists, or the game's own, have been in memory for a menu entry

} // namespace

int LoadScoresFile() {
    if (!ScoresPath) return 0;
    // Scores that could not be written stay in memory and are saved again; the file holds older ones.
    if (ScoresDirty) {
        SaveScoresFile();
        return 0;
    }
    bool first = !ScoresReadOnce;
    ScoresReadOnce = true;
    HeldBackLine.clear();
    LoadDiagnosticFn sink = SetLoadDiagnosticSink(HoldBackLine);
    ResourceId package = OpenPackage(ScoresPath, FileRead, 0);
    bool damaged = true;
    if (package == NoId) {
        if (!FileExists(ScoresPath)) {
            SetLoadDiagnosticSink(sink);
            SaveScoresFile();
            return 0;
        }
        // A file we may not read is left alone, and the reader's line says why; one that reads but is no
        // package is damaged.
        int file = OpenFile(ScoresPath, FileRead);
        damaged = file >= 0;
        if (file >= 0) CloseFile(file);
    } else {
        StagedScores staged;
        damaged = StageScores(package, &staged) != 0;
        if (!damaged) ApplyScores(staged);
        ClosePackage(package);
    }
    SetLoadDiagnosticSink(sink);
    if (!damaged) {
        if (!HeldBackLine.empty()) ReportLoadFailure("%s", HeldBackLine.c_str());
        return 0;
    }
    const char* instead =
        first ? "the high scores start from the game's own lists" : "the high scores shown so far are kept";
    // Kept for whoever wants to look at it, and never overwritten by the rewrite from memory.
    if (SetFileAside(ScoresPath) == 0) {
        ReportLoadFailure(
            "The high scores file %s could not be read: it is kept aside as %s.bad, and %s. (What "
            "was wrong: %s.)",
            ScoresPath, ScoresPath, instead, ReaderReason().c_str());
        SaveScoresFile();
    } else {
        ReportLoadFailure(
            "The high scores file %s could not be read, nor could it be kept aside: %s. (What was "
            "wrong: %s.)",
            ScoresPath, instead, ReaderReason().c_str());
    }
    return 0;
}

int SaveScoresFile() {
    if (!ScoresPath) return -1;
    // Built whole in a file of its own and renamed over the old one: a save cut short anywhere leaves the
    // old file as it was.
    std::string temporary = std::string(ScoresPath) + ".tmp";
    ResourceId package = OpenPackage(temporary.c_str(), FileCreateAlways, 0);
    if (package == NoId) {
        ScoresDirty = 1;
        return -1;
    }
    bool good = true;
    // A resource that is missing is not written; one that exists and does not write fails the save.
    for (ResourceId id : ScoreNameIds)
        if (GetLocalizedString(id) && SaveResource(package, id, LocalizedStringType, ScoresItemFlags) != 0)
            good = false;
    if (GetRaw(ContentId::ScoreTable) &&
        SaveResource(package, ContentId::ScoreTable, RawType, ScoresItemFlags) != 0)
        good = false;
    Package* written = GetPackage(package);
    good = good && written && FlushFile(written->File) == 0;
    if (ClosePackage(package) < 0) good = false;
    good = good && ReplaceFile(temporary.c_str(), ScoresPath) == 0;
    if (!good) {
        remove(NativePath(temporary.c_str()).c_str());
        ScoresDirty = 1;
        return -1;
    }
    ScoresDirty = 0;
    return 0;
}

// The least room between a name and its score.
constexpr float ScoreGap = 16;

int DrawHighScores() {
    Image* image = GetImage(ContentId::HighScoreText);
    if (!image) return -1;
    image->VertexCount = 0;
    MemFree(&image->Vertices);
    Raw* table = GetRaw(ContentId::ScoreTable);
    if (!table || table->ByteCount != ScoreTableSize || !table->Bytes) return -1;
    constexpr uint32_t EntriesPerList = ScoreEntryCount / 2;
    for (uint32_t list = 0; list < 2; ++list) {
        TextFormatting format{.Size = 13,
                              .Color = 0xFFFFFFFFu,
                              .X = list == 0 ? -310.0f : 30.0f,
                              .Y = -115,
                              .Width = 280,
                              .Height = 20,
                              .Flags = 0};
        for (uint32_t n = 1; n <= EntriesPerList; ++n, format.Y += 25) {
            const uint8_t* entry = table->Bytes + (list * EntriesPerList + n - 1) * ScoreEntrySize;
            const char16_t* name = GetText(LoadWordLE(entry));
            FormatArgument score = FormatNumber(int32_t(LoadWordLE(entry + 4)));
            char16_t scoreText[16];
            FormatText(scoreText, 16, u"%d", &score, 1);
            FormatArgument line[2] = {FormatNumber(int32_t(n)), FormatString(name ? name : u"INVALID NAME")};
            // A name from the file may be of any length: the line ends in an ellipsis short of its score.
            char16_t text[256], fitted[256];
            FormatText(text, 256, u"%d. %s", line, 2);
            format.Flags = TextItalic | TextLeft << TextEndAlignShift | TextLeft;
            float room = format.Width - MeasureText(ContentId::MenuFont, scoreText, &format) - ScoreGap;
            FitTextToWidth(ContentId::MenuFont, text, &format, room, fitted, 256);
            LayoutText(ContentId::MenuFont, ContentId::HighScoreText, fitted, &format);
            format.Flags = TextItalic | TextRight << TextEndAlignShift | TextRight;
            LayoutText(ContentId::MenuFont, ContentId::HighScoreText, scoreText, &format);
        }
    }
    return 0;
}

int32_t InsertHighScore(uint32_t first, uint32_t score, const char16_t* name) {
    constexpr uint32_t ListSize = ScoreEntryCount / 2;
    Raw* table = GetRaw(ContentId::ScoreTable);
    if (first + ListSize > ScoreEntryCount || !table || table->ByteCount != ScoreTableSize || !table->Bytes)
        return 0;
    uint8_t* entries = table->Bytes + first * ScoreEntrySize;
    uint32_t place = 0;
    while (place < ListSize && LoadWordLE(entries + place * ScoreEntrySize + 4) > score) ++place;
    if (place == ListSize) return 0;
    // The texts the entries from the place down will hold, read before anything is written: a string that is
    // missing or may not change stops the insertion here.
    std::vector<std::u16string> texts;
    for (uint32_t e = place; e < ListSize; ++e) {
        const LocalizedString* string = GetLocalizedString(LoadWordLE(entries + e * ScoreEntrySize));
        if (!string || (string->Flags & TextFixed)) return 0;
        texts.push_back(string->Text ? string->Text : u"");
    }
    std::vector<std::u16string> moved(texts.size());
    moved[0] = name ? name : u"";
    for (size_t i = 1; i < texts.size(); ++i) moved[i] = texts[i - 1];
    for (uint32_t e = place; e < ListSize; ++e) {
        if (SetText(LoadWordLE(entries + e * ScoreEntrySize), moved[e - place].c_str()) == 0) continue;
        // A text that would not take its copy: the ones already written get their own texts back.
        for (uint32_t back = place; back < e; ++back)
            SetText(LoadWordLE(entries + back * ScoreEntrySize), texts[back - place].c_str());
        return 0;
    }
    for (uint32_t e = ListSize - 1; e > place; --e)
        StoreWordLE(entries + e * ScoreEntrySize + 4, LoadWordLE(entries + (e - 1) * ScoreEntrySize + 4));
    StoreWordLE(entries + place * ScoreEntrySize + 4, score);
    return 1;
}

int32_t InsertStoryHighScore() {
    if (!CurrentProfile) return 0;
    return InsertHighScore(0, uint32_t(CurrentProfile->StoryScore), GetProfileName(CurrentProfileId));
}

int32_t InsertClassicHighScore() {
    if (!CurrentProfile) return 0;
    return InsertHighScore(ScoreEntryCount / 2, uint32_t(CurrentProfile->ClassicScore),
                           GetProfileName(CurrentProfileId));
}
