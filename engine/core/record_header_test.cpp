// Saved records: the RecordHeader layout, the write pipeline under each flag and the reader's refusals.
#include "engine/core/record_header.h"

#include "engine/core/base.h"
#include "engine/core/image_bytes_test.h"
#include "engine/core/memory.h"
#include "engine/core/record_file_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks saved records by writing them with WriteRecord and reading them back through an in-memory
// file. Payload makes repeatable bytes, Written turns them into a record image and ReadBack reads
// one record from an image. Between those steps the tests inspect, join or damage the image. Two
// of the tests also compare LiveBlockCount before and after, so that a leaked block shows up.
std::vector<uint8_t> Payload(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i * 7 / 5); // runs that zlib can pack
    return bytes;
}

// Returns a copy of the record's bytes and frees the block itself. A refused write gives an empty
// vector, which the callers' size checks or reads then expose.
std::vector<uint8_t> Written(const std::vector<uint8_t>& payload, uint16_t type, uint16_t flags) {
    void* block = nullptr;
    int64_t length = WriteRecord(&block, payload.data(), uint32_t(payload.size()), type, flags);
    std::vector<uint8_t> bytes;
    if (length > 0) bytes.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + length);
    MemFree(&block);
    return bytes;
}

// Reads one record of the type from the bytes; the payload, or nothing when refused.
bool ReadBack(const std::vector<uint8_t>& file, uint16_t type, std::vector<uint8_t>* payload,
              int64_t* position = nullptr) {
    MemoryFile memory(file);
    RecordFile records{memory.File, 0};
    void* block = nullptr;
    uint32_t size = 0;
    int result = ReadRecord(&records, type, &block, &size);
    if (position) *position = records.Position;
    if (result != 0) {
        // A refusal must leave the pointer null, which is why this path has nothing to free.
        EXPECT_EQ(block, nullptr);
        return false;
    }
    payload->assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    MemFree(&block);
    return true;
}

TEST(RecordHeader, EveryFlagCombinationRoundTripsAndLaysOutTheHeader) {
    uint32_t blocks = LiveBlockCount;
    // The sizes cover an empty payload, less than one word, exactly one word, and two lengths that
    // leave 2 and 3 bytes over a multiple of 4.
    for (size_t size : {0, 3, 4, 150, 4099}) {
        std::vector<uint8_t> payload = Payload(size);
        // Three flag bits make eight combinations, 0 to 7.
        for (uint16_t flags = 0; flags <= 7; ++flags) {
            SCOPED_TRACE(std::to_string(size) + " bytes, flags " + std::to_string(flags));
            std::vector<uint8_t> file = Written(payload, LevelRecordType, flags);
            // Stops here if the write was refused, because the header reads below do not check
            // their bounds.
            ASSERT_GE(file.size(), RecordHeaderSize);
            uint32_t stored = ImageValueAt<uint32_t>(file, 0);
            // Three stored bytes, for example, must give a file of 16 + 4 = 20 bytes.
            EXPECT_EQ(file.size(), RecordHeaderSize + ((stored + 3) & ~3u));
            EXPECT_EQ(ImageValueAt<uint32_t>(file, 4), size);
            EXPECT_EQ(ImageValueAt<uint16_t>(file, 8), LevelRecordType);
            EXPECT_EQ(ImageValueAt<uint16_t>(file, 10), flags);
            EXPECT_EQ(ImageValueAt<uint32_t>(file, 12),
                      (flags & RecordChecked) ? Crc32(payload.data(), size) : 0u);
            // A packed length depends on zlib, so the stored size is compared only when the
            // payload is not packed.
            if (!(flags & RecordPacked)) {
                EXPECT_EQ(stored, size);
            }
            // With no flags the payload must stand unchanged right behind the header.
            if (flags == 0) {
                EXPECT_TRUE(std::equal(payload.begin(), payload.end(), file.begin() + 16));
            }
            for (size_t i = RecordHeaderSize + stored; i < file.size(); ++i) EXPECT_EQ(file[i], 0) << i;
            std::vector<uint8_t> back;
            ASSERT_TRUE(ReadBack(file, LevelRecordType, &back));
            EXPECT_EQ(back, payload);
        }
    }
    // After all the round trips the count must be back where it began.
    EXPECT_EQ(LiveBlockCount, blocks);
}

TEST(RecordHeader, ScrambleLeavesTheLastPartialWordPlain) {
    // Seven bytes are one whole word, which is scrambled, and three bytes left over, which are
    // not.
    std::vector<uint8_t> payload = Payload(7);
    std::vector<uint8_t> file = Written(payload, ProfileRecordType, RecordScrambled);
    // The 7 stored bytes are padded to 8.
    ASSERT_EQ(file.size(), 16u + 8u);
    EXPECT_NE(ImageValueAt<uint32_t>(file, 16), ImageValueAt<uint32_t>(payload, 0));
    // Offsets 20 to 22 hold payload bytes 4 to 6; offset 23 is padding.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 20, file.begin() + 23),
              std::vector<uint8_t>(payload.begin() + 4, payload.end()));
}

TEST(RecordHeader, AReusedBufferIsCutToTheRecordAndItsOldBytesDoNotShowInThePadding) {
    void* block = nullptr;
    ASSERT_NE(MemAlloc(&block, 64), nullptr);
    // The fill makes leftover bytes visible: without the clearing in WriteRecord, the padding
    // would read 0xAB.
    memset(block, 0xAB, 64);
    uint8_t five[5] = {1, 2, 3, 4, 5};
    // 16 header bytes plus 5 stored bytes padded to 8 make 24, so the 64-byte block shrinks.
    EXPECT_EQ(WriteRecord(&block, five, 5, LevelRecordType, 0), 24);
    auto* bytes = static_cast<uint8_t*>(block);
    // Offset 20 is the fifth payload byte; the three after it are padding.
    EXPECT_EQ(bytes[20], 5);
    EXPECT_EQ(bytes[21] | bytes[22] | bytes[23], 0);
    EXPECT_EQ(WriteRecord(&block, five, 5, LevelRecordType, 8), -1); // an unknown flag bit
    MemFree(&block);
}

TEST(RecordHeader, RecordsFollowEachOtherAndAnotherTypeIsConsumedButRefused) {
    std::vector<uint8_t> first = Written(Payload(10), ProfileRecordType, 7);
    std::vector<uint8_t> second = Written(Payload(20), LevelRecordType, 7);
    std::vector<uint8_t> file = first;
    file.insert(file.end(), second.begin(), second.end());
    MemoryFile memory(file);
    RecordFile records{memory.File, 0};
    void* block = nullptr;
    uint32_t size = 0;
    // The first record is a profile, so asking for a level fails, yet the position must now stand
    // at the second record.
    EXPECT_EQ(ReadRecord(&records, LevelRecordType, &block, &size), -1);
    EXPECT_EQ(records.Position, int64_t(first.size()));
    EXPECT_EQ(ReadRecord(&records, LevelRecordType, &block, &size), 0);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(records.Position, int64_t(file.size()));
    // This also clears block; left non-null, it would make the next read fail for that reason and
    // not because the file has ended.
    MemFree(&block);
    EXPECT_EQ(ReadRecord(&records, LevelRecordType, &block, &size), -1); // at the end
}

TEST(RecordHeader, DamagedRecordsAreRefused) {
    // The three bases let damage reach different checks. good has all the flags; plain has none,
    // so its size rules are tested without packing or a CRC; checked has only the CRC, so a
    // changed byte gets as far as the comparison and is not caught by unpacking.
    std::vector<uint8_t> good = Written(Payload(300), LevelRecordType, 7);
    std::vector<uint8_t> plain = Written(Payload(300), LevelRecordType, 0);
    std::vector<uint8_t> checked = Written(Payload(300), LevelRecordType, RecordChecked);
    // Each case changes one thing in a sound record. The claim of 0x00F00000 bytes is below the 64
    // MiB cap, so it is the ratio to the stored size that refuses it. good.size() as a stored size
    // is too large because it counts the 16 header bytes as well.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty file", {}},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
        {"short stored bytes", std::vector<uint8_t>(good.begin(), good.end() - 4)},
        {"stored size near 2^32", WithImageWord(good, 0, 0xFFFFFFFEu)},
        {"stored size past the file", WithImageWord(good, 0, uint32_t(good.size()))},
        {"unknown flag bit", WithImageWord(good, 8, LevelRecordType | 0x0008u << 16)},
        {"payload larger than the stored bytes unpack to", WithImageWord(good, 4, 0x00F00000u)},
        {"payload above the cap", WithImageWord(plain, 4, MaxRecordPayloadSize + 1)},
        {"unpacked with P other than S", WithImageWord(plain, 4, 296)},
        {"packed payload one byte short", WithImageWord(good, 4, 299)},
        {"packed payload one byte long", WithImageWord(good, 4, 301)},
        {"bad CRC", WithImageWord(good, 12, ImageValueAt<uint32_t>(good, 12) ^ 1)},
        {"changed payload byte under a CRC",
         WithImageWord(checked, 100, ImageValueAt<uint32_t>(checked, 100) ^ 1)},
        {"changed packed byte", WithImageWord(good, 40, ImageValueAt<uint32_t>(good, 40) ^ 0x10000)},
    };
    uint32_t blocks = LiveBlockCount;
    for (const Case& c : cases) {
        std::vector<uint8_t> back;
        EXPECT_FALSE(ReadBack(c.file, LevelRecordType, &back)) << c.what;
    }
    // The refusals happen at different stages, some after the block was allocated, and none may
    // leave one behind.
    EXPECT_EQ(LiveBlockCount, blocks);
    // Without RecordChecked nothing is compared: a changed byte reads as it stands.
    std::vector<uint8_t> back;
    // Offset 100 is past the 16-byte header, so the word replaced is payload bytes 84 to 87 and
    // the sizes still agree.
    EXPECT_TRUE(ReadBack(WithImageWord(plain, 100, 0), LevelRecordType, &back));
}

} // namespace
