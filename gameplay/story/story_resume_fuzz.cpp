// Fuzzes the resume of a saved story board: the bytes are a saved level as profiles.bin holds it; a level the
// reader takes and the resume check lets through gets its cell sprites and plays a hundred frames of the
// rules with a scripted swap whenever the board rests. Nothing may read off the board, every frame ends, and
// nothing the board made is left behind.
#include "engine/content/level.h"
#include "engine/scene/sprite.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "gameplay/board/moves.h"
#include "gameplay/story/story.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int File = -1;

void PlayFrames(uint32_t seed) {
    for (int frame = 0; frame < 100; ++frame) {
        FrameTime += 1.0 / 64;
        ProcessTimers();
        if (PlayState != PlayPlaying) continue;
        UpdateCells();
        ScanMatches();
        DropAndRefill();
        if (CheckNoMovesAndRedeal() == 1) continue;
        if (IsBoardSettled(CurrentLevel)) {
            BoardMove moves[64];
            int count = ListMoves(CurrentLevel, moves, 64);
            if (count > 0) {
                const BoardMove& move = moves[DrawRandom(&seed, uint32_t(count < 64 ? count : 64))];
                if (TrySwap(move.X, move.Y, move.Dir) < -1) abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    File = memfd_create("board", MFD_CLOEXEC);
    return File < 0 ? -1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(File, 0) != 0 || (size && pwrite(File, data, size, 0) != ssize_t(size))) abort();
    // Emptying a registry closes it: each input opens them afresh.
    EnableLevels();
    EnableSprites();
    EnableTimers();
    RecordFile file{File, 0};
    ResourceId id = ReadLevelState(&file);
    if (Level* level = id == NoId ? nullptr : GetLevel(id)) {
        if (LevelHasBoard(level->Flags) && !CheckSavedLevel(level, 0, 0.0)) {
            CurrentLevel = level;
            ResetLevelRun();
            PlayState = PlayPlaying;
            BoardRandomSeed = uint32_t(size);
            if (CreateBlockSprites() != 0) abort();
            PlayFrames(uint32_t(size) * 2654435761u);
            CurrentLevel = nullptr;
        }
    }
    DestroyAllTimers();
    DestroyAllLevels();
    DestroyAllSprites();
    // The registries keep their grown tables; what they held must be gone (the fuzzer's leak check sees
    // the rest).
    if (SpriteRegistry.Count || TimerRegistry.Count || LevelRegistry.Count) abort();
    return 0;
}
