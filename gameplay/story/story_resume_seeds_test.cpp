// Seeds for the saved-board fuzzer, beside its program: boards as profiles.bin keeps them (settled, in the
// middle of a cascade, with entry cells, locks, anchors and tiles), each of which the reader takes back and the
// resume check lets through, so that the fuzzer starts from boards that reach play.
#include "engine/content/level.h"
#include "engine/core/memory.h"
#include "engine/core/record_header.h"
#include "gameplay/board/board.h"
#include "gameplay/board/board_map.h"
#include "gameplay/level/game.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct SeedBoard {
    const char* Name;
    const char* Stones;
    const char* Attributes;
    const char* Tiles;
    uint32_t Busy, Marked; // cells (bit = index) that are mid-move or waiting to be destroyed
};

const SeedBoard Boards[] = {
    {"settled", "BCGY/YBCG/GYBC/CGYB", nullptr, nullptr, 0, 0},
    {"mid_cascade", "BBB./YCGR/GYBC/C.YB", nullptr, nullptr, 0x0100, 0x0007},
    {"entry_cells", "-E--/BCGY/YBCG/GYBC", nullptr, nullptr, 0, 0},
    {"locks_anchors_tiles", "BCGY/YBCG/GYBC/CGYB", "L.../.D../..A./....", "6.../.8../..0./...1", 0, 0},
    {"holes_and_gaps", "BC-Y/Y#CG/G.BC/CGYB", nullptr, nullptr, 0, 0},
};

// The board as it is saved: a story copy of its map's level, its run-time flags set.
std::vector<uint8_t> SavedBoard(const SeedBoard& seed) {
    MapBoard board;
    EXPECT_EQ(ReadBoardMap(&board, seed.Stones, seed.Attributes, seed.Tiles), 0);
    for (size_t i = 0; i < board.Cells.size(); ++i) {
        if (seed.Busy >> i & 1) board.Cells[i].Flags |= BlockBusy;
        if (seed.Marked >> i & 1) board.Cells[i].Flags |= BlockMarked;
    }
    board.Board.Name = const_cast<char*>("Player1_STORY");
    board.Board.Time = 120;
    ResourceId id = CreateLevel(&board.Board);
    EXPECT_NE(id, NoId);
    void* block = nullptr;
    int64_t length = WriteLevelState(&block, id, 0);
    std::vector<uint8_t> bytes;
    if (length > 0) bytes.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + length);
    MemFree(&block);
    DestroyLevel(id);
    return bytes;
}

TEST(StoryResume, WritesTheFuzzSeeds) {
    ASSERT_EQ(EnableLevels(), 0);
    std::filesystem::create_directories("story_resume_fuzz_seeds");
    for (const SeedBoard& seed : Boards) {
        SCOPED_TRACE(seed.Name);
        std::vector<uint8_t> bytes = SavedBoard(seed);
        ASSERT_FALSE(bytes.empty());
        std::string path = std::string("story_resume_fuzz_seeds/") + seed.Name;
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        // Read back as the fuzzer reads it: a level the resume check lets into play.
        file = fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        RecordFile records{fileno(file), 0};
        ResourceId id = ReadLevelState(&records);
        fclose(file);
        Level* level = id == NoId ? nullptr : GetLevel(id);
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(LevelHasBoard(level->Flags));
        const char* refused = CheckSavedLevel(level, 0, 0.0);
        EXPECT_EQ(refused, nullptr) << refused;
        DestroyLevel(id);
    }
    EXPECT_EQ(DestroyAllLevels(), 0);
}

} // namespace
