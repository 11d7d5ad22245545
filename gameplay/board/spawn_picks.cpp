// The spawns' and collection's rules over a Level's cells.
#include "gameplay/board/spawn_picks.h"

#include "gameplay/board/board.h"
#include "gameplay/board/moves.h"

namespace {

// Playable, not Empty, not Busy, not an entry cell and without an attribute: a cell a spawn may change.
bool IsQuietCell(const Block* cell) {
    // One masked compare asks for Playable set and the other three clear: Playable with Busy
    // leaves both bits and fails. Bits outside the mask, such as the spawn bits, don't affect the
    // result.
    return (cell->Flags & (BlockPlayable | BlockEmpty | BlockBusy | BlockEntry)) == BlockPlayable &&
           cell->Attribute == AttributeNone;
}

bool HoldsColour(const Block* cell) {
    return cell->Stone >= StoneBlue && cell->Stone <= StoneYellow;
}

// The candidate with the largest draw of 65536, a later equal draw winning; -1 when there is none.
template <class Eligible> int32_t PickByDraw(int32_t count, uint32_t* seed, Eligible eligible) {
    int32_t picked = -1;
    uint32_t best = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The test comes before the draw, so the seed moves on once per candidate and a skipped
        // index costs nothing. Drawing for every index would change each later result from the
        // same seed.
        if (!eligible(i)) continue;
        uint32_t draw = DrawRandom(seed, 65536);
        // With draws 500, 900, 900 the third candidate wins. The first candidate is taken whatever
        // it draws, so -1 can only mean that none was eligible.
        if (picked < 0 || draw >= best) {
            picked = i;
            best = draw;
        }
    }
    return picked;
}

int32_t CellCount(const Level* level) {
    // A level without cells counts as 0, so the loops over this count never reach Blocks.
    return HasBoardCells(level) ? level->Width * level->Height : 0;
}

} // namespace

bool CanSpawnBonus(const Block* cell) {
    return (cell->Flags & BlockBonusSpawn) && IsQuietCell(cell) && HoldsColour(cell);
}

bool CanSpawnAttribute(const Block* cell) {
    return (cell->Flags & BlockAttributeSpawnBits) && IsQuietCell(cell) && HoldsColour(cell);
}

bool CanSpawnItem(const Block* cell) {
    return (cell->Flags & BlockItemSpawn) && IsQuietCell(cell);
}

int32_t PickBonusSpawnCell(const Level* level, uint32_t* seed) {
    return PickByDraw(CellCount(level), seed, [&](int32_t i) { return CanSpawnBonus(&level->Blocks[i]); });
}

int32_t PickAttributeSpawnCell(const Level* level, uint32_t* seed) {
    return PickByDraw(CellCount(level), seed,
                      [&](int32_t i) { return CanSpawnAttribute(&level->Blocks[i]); });
}

int32_t PickBonusKind(const Level* level, uint32_t* seed) {
    // Each kind left gets one draw however many are left, so a count of 3 is no likelier than a
    // count of 1. The count is only read here; taking one off is up to the caller.
    return PickByDraw(8, seed, [&](int32_t kind) { return level->BonusCount[kind] != 0; });
}

int32_t FirstItemSpawnCell(const Level* level) {
    for (int32_t i = 0; i < CellCount(level); ++i)
        if (CanSpawnItem(&level->Blocks[i])) return i;
    return -1;
}

int32_t ChapterItemStone(int32_t storyLevel) {
    // The lower bound must be tested before the division, which rounds toward zero: -1 / 14 is 0
    // and would give the first chapter's item. Step 40 gives 40 / 14 = 2, so stone 18.
    if (storyLevel < 0 || storyLevel >= 84) return -1;
    return StoneFirstItem + storyLevel / 14;
}

int AttributeSpawnOf(uint32_t flags) {
    // The order is both the priority and the mapping to AttributeSpawnLock + i, so it must follow
    // the order of those constants. DoubleLock with Anchor stops at i = 1 and returns
    // AttributeSpawnDoubleLock.
    constexpr uint32_t Bits[] = {BlockLockSpawn, BlockDoubleLockSpawn, BlockAnchorSpawn, BlockEntrySpawn,
                                 BlockBlackSpawn};
    for (int i = 0; i < 5; ++i)
        if (flags & Bits[i]) return AttributeSpawnLock + i;
    return AttributeSpawnNone;
}

int ApplyAttributeSpawnToCell(Block* cell) {
    // The kind has to be read before the next line clears the bits it is read from. The item's bit
    // 13 is outside that mask and stays.
    int kind = AttributeSpawnOf(cell->Flags);
    cell->Flags &= ~BlockSpawnBits;
    switch (kind) {
    case AttributeSpawnLock:
    case AttributeSpawnDoubleLock:
    case AttributeSpawnAnchor:
        // This needs AttributeLock and the two attributes after it to be numbered in the same
        // order as the spawn kinds: an Anchor is kind 3, so AttributeLock + 2.
        cell->Attribute = AttributeLock + (kind - AttributeSpawnLock);
        break;
    case AttributeSpawnEntry:
        // The stone goes with the cell's place on the board: no points, nothing falls into it.
        cell->Flags = (cell->Flags & ~(BlockPlayable | BlockBusy | BlockEmpty | BlockMarked | BlockHovered)) |
                      BlockEntry;
        cell->Stone = StoneNone;
        cell->Attribute = AttributeNone;
        cell->Layer = 19;
        break;
    case AttributeSpawnBlack:
        cell->Stone = StoneBlack;
        break;
    default:
        break;
    }
    return kind;
}

bool IsCollectable(const Level* level, int x, int y) {
    const Block* cell = BoardCell(level, x, y);
    if (!cell || (cell->Flags & (BlockPlayable | BlockBusy | BlockEmpty)) != BlockPlayable) return false;
    if (cell->Stone < StoneHammer || cell->Stone > StoneLastItem) return false;
    // Only cells strictly below count, so a stone in the last row passes at once. Busy is not
    // tested here: a Playable cell still blocks while its stone moves.
    for (int below = y + 1; below < level->Height; ++below)
        if (BoardCell(level, x, below)->Flags & (BlockPlayable | BlockEntry)) return false;
    return true;
}

double NextWaveDelay(uint32_t* seed) {
    return 7.0 + DrawRandom(seed, 8);
}

double NextSparkleDelay(uint32_t* seed) {
    // The draw is 0 to 29, so the sum is 6 to 35 and the delay comes in steps of a tenth of a
    // second.
    return (6.0 + DrawRandom(seed, 30)) / 10.0;
}
