// Boards as text maps: reading a Level's cells from them and writing them back.
#include "gameplay/board/board_map.h"

#include "gameplay/board/board.h"

#include <cstring>

namespace {

// By stone code: the colours, black, the bonus stones, the chapter items.
const char StoneLetters[] = "BCAGMRYKhtxcsfwv123456";

// The map's rows, leading and trailing line breaks dropped; false when the rows differ in length.
bool SplitRows(const char* map, std::vector<std::string>* rows) {
    rows->clear();
    std::string row;
    std::string text = map;
    // Only line breaks are trimmed, so a '/' at either end leaves an empty row and the map is
    // refused.
    size_t begin = text.find_first_not_of('\n'), end = text.find_last_not_of('\n');
    if (begin == std::string::npos) return false;
    text = text.substr(begin, end - begin + 1);
    for (char c : text) {
        if (c == '/' || c == '\n') {
            rows->push_back(row);
            row.clear();
        } else {
            row += c;
        }
    }
    // The last row has no separator after it: "ab/cd" pushes "ab" at the slash and "cd" here.
    rows->push_back(row);
    for (const std::string& r : *rows)
        if (r.empty() || r.size() != rows->front().size()) return false;
    return true;
}

// Starts from a drawn cell without flags or stone and changes only what the letter asks for; '#'
// is that cell as it stands.
bool ReadStone(char c, Block* cell, int32_t frame) {
    *cell = Block{0, frame, TilePlain, StoneNone, AttributeNone, NoId, NoId, NoId};
    if (c == '.') {
        cell->Flags = BlockPlayable | BlockEmpty;
    } else if (c == 'E') {
        cell->Flags = BlockEntry;
    } else if (c == '#') {
    } else if (c == '-') {
        // '-' differs from '#' only by this zero frame, and BoardStonesText tells them apart by
        // it; with frame 0 passed in, '#' reads back as '-'.
        cell->Frame = 0;
    } else if (const char* at = c ? strchr(StoneLetters, c) : nullptr) {
        cell->Flags = BlockPlayable;
        // The letter's place is the stone code, so K at index 7 is black; reordering StoneLetters
        // would change what the maps mean.
        cell->Stone = int32_t(at - StoneLetters);
    } else {
        return false;
    }
    return true;
}

bool ReadAttribute(char c, Block* cell) {
    static const char letters[] = ".LDA";
    // strchr also finds the closing NUL, which would count as attribute 4, hence the test of c
    // first.
    if (const char* at = c ? strchr(letters, c) : nullptr)
        cell->Attribute = int32_t(at - letters);
    else if (c >= '0' && c <= '6')
        cell->Attribute = c - '0';
    else
        return false;
    return true;
}

bool ReadTile(char c, Block* cell) {
    if (c == '.') return true;
    // '7' gives 20 + 7 = 27 and '1' gives 30 + 1 = 31; '2' and '3' name no tile and are refused.
    if (c >= '4' && c <= '9')
        cell->Layer = 20 + (c - '0');
    else if (c == '0' || c == '1')
        cell->Layer = 30 + (c - '0');
    else
        return false;
    return true;
}

// Reads one optional map over the cells already laid out.
bool ReadOverlay(MapBoard* board, const char* map, bool (*read)(char, Block*)) {
    if (!map) return true;
    std::vector<std::string> rows;
    // The shape is compared before the loop, which then indexes rows and Cells by the board's
    // sides without further tests.
    if (!SplitRows(map, &rows) || int(rows.size()) != board->Board.Height ||
        int(rows[0].size()) != board->Board.Width)
        return false;
    for (int y = 0; y < board->Board.Height; ++y)
        for (int x = 0; x < board->Board.Width; ++x)
            if (!read(rows[y][x], &board->Cells[y * board->Board.Width + x])) return false;
    return true;
}

// write is a plain function pointer, so the lambdas passed to it cannot capture; word carries the
// flag for BoardFlagText.
std::string WriteMap(const Level* level, char (*write)(const Block*, uint32_t), uint32_t word = 0) {
    std::string text;
    if (!HasBoardCells(level)) return text;
    for (int y = 0; y < level->Height; ++y) {
        if (y) text += '/';
        for (int x = 0; x < level->Width; ++x) text += write(BoardCell(level, x, y), word);
    }
    return text;
}

} // namespace

int ReadBoardMap(MapBoard* board, const char* stones, const char* attributes, const char* tiles,
                 int32_t frame) {
    std::vector<std::string> rows;
    if (!stones || !SplitRows(stones, &rows)) return -1;
    int width = int(rows[0].size()), height = int(rows.size());
    board->Cells.assign(size_t(width * height), Block{});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!ReadStone(rows[y][x], &board->Cells[y * width + x], frame)) return -1;
    Level* level = &board->Board;
    InitLevelTemplate(level);
    level->Name = const_cast<char*>("MAP_BOARD");
    level->Flags = LevelStoryBoard;
    level->Width = width;
    level->Height = height;
    level->Stones = 0x7F;
    level->BlockCount = uint32_t(width * height);
    // Taken after Cells has its size; a later resize of Cells could leave Blocks dangling.
    level->Blocks = board->Cells.data();
    // The overlays come last because they compare their shape with Width and Height and write over
    // cells that are already read.
    if (!ReadOverlay(board, attributes, ReadAttribute) || !ReadOverlay(board, tiles, ReadTile)) return -1;
    return 0;
}

std::string BoardStonesText(const Level* level) {
    return WriteMap(level, [](const Block* cell, uint32_t) {
        if (!(cell->Flags & BlockPlayable)) {
            if (cell->Flags & BlockEntry) return 'E';
            return cell->Frame ? '#' : '-';
        }
        // Tested before the stone, so a stone code left in an Empty cell is not shown.
        if (cell->Flags & BlockEmpty) return '.';
        int32_t stone = cell->Stone;
        return stone >= 0 && stone < int32_t(sizeof StoneLetters - 1) ? StoneLetters[stone] : '?';
    });
}

std::string BoardAttributesText(const Level* level) {
    return WriteMap(level, [](const Block* cell, uint32_t) {
        static const char letters[] = ".LDA456";
        return cell->Attribute >= 0 && cell->Attribute <= 6 ? letters[cell->Attribute] : '?';
    });
}

std::string BoardTilesText(const Level* level) {
    return WriteMap(level, [](const Block* cell, uint32_t) {
        if (cell->Layer == TilePlain) return '.';
        if (cell->Layer >= 25 && cell->Layer <= 31) return char('0' + cell->Layer % 10);
        return '?';
    });
}

// A flag of several bits shows 'x' where a cell has at least one of them.
std::string BoardFlagText(const Level* level, uint32_t flag) {
    return WriteMap(
        level, [](const Block* cell, uint32_t shown) { return (cell->Flags & shown) ? 'x' : '.'; }, flag);
}
