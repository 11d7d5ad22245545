// The story board's tools as rules over a Level's cells.
#include "gameplay/board/tools_area.h"

#include "gameplay/board/board.h"

bool IsToolCandidate(const Block* cell) {
    // A null cell is refused here, so callers may pass on what BoardCell returns for a place off
    // the board.
    return cell && (cell->Flags & BlockPlayable) && !(cell->Flags & (BlockBusy | BlockMarked | BlockEmpty));
}

bool IsColourCandidate(const Block* cell) {
    return IsToolCandidate(cell) && StoneMatches(cell->Stone);
}

bool CanAimTool(int tool, const Block* cell) {
    switch (tool) {
    case ToolHammer:
    case ToolColour:
        return IsColourCandidate(cell);
    case ToolBomb:
    case ToolFire:
    case ToolBolt:
        return IsToolCandidate(cell);
    default:
        return false;
    }
}

int ToolArea(const Level* level, int tool, int x, int y, ToolHit* hits, int capacity) {
    // The kind of tool is checked before the board, so a tool that is not aimed gives -1 even on a
    // level without cells, while a bad target gives 0.
    if (tool != ToolHammer && tool != ToolBomb && tool != ToolFire && tool != ToolBolt && tool != ToolColour)
        return -1;
    if (!HasBoardCells(level)) return 0;
    const Block* target = BoardCell(level, x, y);
    if (!CanAimTool(tool, target)) return 0;
    int count = 0;
    auto add = [&](int cx, int cy, float delay) {
        const Block* cell = BoardCell(level, cx, cy);
        if (!IsColourCandidate(cell)) return;
        if (tool == ToolColour && cell->Stone != target->Stone) return;
        // Hits beyond capacity are counted but not written, so the result can exceed capacity and
        // a caller must not read more entries than it gave room for.
        if (count < capacity) hits[count] = {cy * level->Width + cx, delay};
        ++count;
    };
    switch (tool) {
    case ToolHammer:
        add(x, y, 0);
        break;
    case ToolBomb:
        // The loops may run past the edges, as add drops places without a cell: at corner (0, 0)
        // only 4 of the 9 remain. The target is tested like the rest, so a bomb aimed at black
        // leaves it out.
        for (int cy = y - 1; cy <= y + 1; ++cy)
            for (int cx = x - 1; cx <= x + 1; ++cx) add(cx, cy, 0.3f);
        break;
    case ToolFire:
        // The delay grows with the column counted from the board's left edge, not from the target:
        // column 4 is hit at 0.2 + 4 x 0.05 = 0.4 s. A skipped cell leaves the others' delays
        // alone.
        for (int cx = 0; cx < level->Width; ++cx) add(cx, y, 0.2f + float(cx) * 0.05f);
        break;
    case ToolBolt:
        for (int cy = 0; cy < level->Height; ++cy) add(x, cy, 0.25f);
        break;
    case ToolColour:
        for (int cy = 0; cy < level->Height; ++cy)
            for (int cx = 0; cx < level->Width; ++cx) add(cx, cy, 0);
        break;
    }
    return count;
}

float ToolEffectTime(int tool) {
    switch (tool) {
    case ToolBomb:
    case ToolFire:
        return 1.5f;
    case ToolBolt:
        return 1.0f;
    default:
        return 0;
    }
}

int SwapToolPress(const Block* a, const Block* b) {
    // B's stone is tested before Busy and attributes, so pressing a locked bonus stone is ignored
    // and does not end the mode. A's stone is not tested.
    if (!a || !b || b->Stone >= StoneBlack) return SwapToolIgnore;
    if ((a->Flags & BlockBusy) || (b->Flags & BlockBusy) || a->Attribute != 0 || b->Attribute != 0)
        return SwapToolCancel;
    return SwapToolExchange;
}

bool TakesPartInShuffle(const Block* cell) {
    return cell && (cell->Flags & BlockPlayable) && !(cell->Flags & (BlockBusy | BlockEmpty)) &&
           cell->Attribute == 0 && IsColourStone(cell->Stone);
}

int ShuffleStones(Level* level, uint32_t (*draw)(uint32_t n), int32_t* oldStones) {
    if (!HasBoardCells(level) || !draw) return 0;
    int32_t n = level->Width * level->Height;
    if (oldStones)
        for (int32_t i = 0; i < n; ++i) oldStones[i] = -1;
    int count = 0;
    for (int32_t i = 0; i < n; ++i) {
        Block* a = &level->Blocks[i];
        if (!TakesPartInShuffle(a)) continue;
        uint32_t partner = draw(uint32_t(n));
        // A itself takes part, so the draws end; a draw outside the board is drawn again.
        while (partner >= uint32_t(n) || !TakesPartInShuffle(&level->Blocks[partner]))
            partner = draw(uint32_t(n));
        // This is the stone at A's own turn, not at the start: if cell 0 has already exchanged
        // with cell 5, cell 5 records the stone that came from cell 0.
        if (oldStones) oldStones[i] = a->Stone;
        ExchangeStones(a, &level->Blocks[partner]);
        ++count;
    }
    return count;
}
