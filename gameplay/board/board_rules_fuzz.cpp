// Fuzzes the board rules with boards of any flags, stones and attributes, such as a damaged saved board could
// hold: nothing reads outside the board, searches leave it as it was, and every step ends.
#include "gameplay/board/board_map.h"
#include "gameplay/board/deal.h"
#include "gameplay/board/moves.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool holds) {
    if (!holds) abort();
}

bool SameCells(const Level* level, const std::vector<Block>& cells) {
    return memcmp(level->Blocks, cells.data(), cells.size() * sizeof(Block)) == 0;
}

} // namespace

// Seven bytes give the sides, the colour mask and the seed, three more each cell, and what is left
// asks for swaps. The same board goes through the searches, swaps, scan, drop, deal and settling
// in turn, so later steps meet what earlier ones left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    int width = 1 + data[0] % 10, height = 1 + data[1] % 10;
    uint32_t mask = data[2];
    uint32_t seed =
        uint32_t(data[3]) | uint32_t(data[4]) << 8 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 24;
    size_t at = 7;
    std::vector<Block> cells(size_t(width * height));
    for (Block& cell : cells) {
        uint8_t b[3] = {};
        for (uint8_t& byte : b) byte = at < size ? data[at++] : 0;
        // The ranges step just past the known codes: stones -1 to 22, attributes 0 to 7. With b[2]
        // at 0xFF the tile is 24 + 31 % 8 = 31 and the attribute 7.
        cell = Block{uint32_t(b[0] & 0x3F),
                     32,
                     24 + (b[2] >> 3) % 8,
                     int32_t(b[1] % 24) - 1,
                     b[2] % 8,
                     NoId,
                     NoId,
                     NoId};
    }
    MapBoard board;
    ReadBoardMap(&board, "R");
    board.Cells = cells;
    Level* level = &board.Board;
    level->Width = width;
    level->Height = height;
    level->BlockCount = uint32_t(cells.size());
    // Assigning Cells may move its storage, so Blocks, set by ReadBoardMap, is aimed at it again.
    level->Blocks = board.Cells.data();
    level->Stones = mask;

    std::vector<Block> before = board.Cells;
    BoardMove moves[256];
    int listed = ListMoves(level, moves, 256);
    int found = FindAnyMove(level);
    Check(SameCells(level, before));
    if (listed > 0) Check(found != MovesNone);
    for (int i = 0; i < listed && i < 256; ++i) {
        Check(moves[i].Count >= 3);
        Check(BoardCell(level, moves[i].X, moves[i].Y) != nullptr);
    }
    int hint = PickHintMove(moves, listed < 256 ? listed : 256, &seed);
    // With no move listed the pick has to be negative to pass.
    Check(hint < listed);

    // Swaps asked for by the rest of the input: a refused or illegal one leaves the board as it was.
    while (at + 3 <= size && at < 64) {
        // x and y run from -1 to 10 and dir from -1 to 4, so cells off the board and directions
        // that do not exist are asked for too.
        int x = data[at] % 12 - 1, y = data[at + 1] % 12 - 1, dir = data[at + 2] % 6 - 1;
        at += 3;
        before = board.Cells;
        SwapTest test{};
        int result = SwapStones(level, x, y, dir, &test);
        if (result != 1 || !test.Legal) Check(SameCells(level, before));
        if (result == 1 && test.Legal) MarkSwapRuns(level);
    }

    ScanRun runs[64];
    int scanned = ScanRuns(level, runs, 64);
    for (int i = 0; i < scanned && i < 64; ++i) Check(runs[i].Length >= 3);
    DropMove drops[128];
    int planned = PlanDropAndRefill(level, &seed, drops, 128);
    Check(planned <= width * height);
    for (int i = 0; i < planned && i < 128; ++i) Check(drops[i].Cell >= 0 && drops[i].Cell < width * height);

    int dealt = DealRandomStones(level, &seed, data[0] & 1);
    // The deal's result must hang on the mask alone: any set bit gives 0 and none gives -1,
    // whatever the cells hold.
    Check(dealt == ((mask & 0xFF) ? 0 : -1));
    ComboState combo = FreshCombo();
    Check(SettleBoard(level, &seed, &combo, 1.0, 50) <= 50);
    EmptyForReshuffle(level);
    // One character a cell and a '/' between rows: 3 x 2 gives 6 + 1 = 7.
    Check(BoardStonesText(level).size() == size_t(width * height + height - 1));
    return 0;
}
