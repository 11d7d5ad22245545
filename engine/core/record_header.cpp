// The RecordHeader envelope: wrapping a payload into a saved record and reading one back from a file.
#include "engine/core/record_header.h"

#include "engine/core/base.h"
#include "engine/core/memory.h"
#include "engine/core/record_image.h"
#include "platform/system.h"

#include <cstring>

namespace {
// Deflate packs at most about 1032 bytes into one; a claim beyond that (with room for the stream's own
// header) cannot be what the stored bytes unpack to.
constexpr uint64_t MaxDeflateRatio = 1032;
// With the slack, 10 stored bytes may claim up to 10 * 1032 + 64 = 10384 payload bytes.
constexpr uint64_t DeflateSlack = 64;

// Rounds up to a multiple of 4: 5 becomes 8 and 8 stays 8. In 64 bits 0xFFFFFFFE becomes 2^32,
// where 32 bits would wrap to 0.
uint64_t PaddedToFour(uint64_t bytes) {
    return (bytes + 3) & ~uint64_t(3);
}
} // namespace

void PutRecordHeader(uint8_t* at, const RecordHeader* header) {
    StoreWordLE(at, header->StoredSize);
    StoreWordLE(at + 4, header->PayloadSize);
    // Type takes the low half and Flags the high half, so in little-endian order they lie at
    // offsets 8 and 10. Type 0x0100 with flags 7 makes the word 0x00070100.
    StoreWordLE(at + 8, uint32_t(header->Type) | uint32_t(header->Flags) << 16);
    StoreWordLE(at + 12, header->Crc);
}

void GetRecordHeader(const uint8_t* at, RecordHeader* header) {
    header->StoredSize = LoadWordLE(at);
    header->PayloadSize = LoadWordLE(at + 4);
    uint32_t word = LoadWordLE(at + 8);
    header->Type = uint16_t(word);
    header->Flags = uint16_t(word >> 16);
    header->Crc = LoadWordLE(at + 12);
}

// The payload is copied, packed and scrambled in a private block, and the slot is resized only
// when that has succeeded. Because the copy comes first, the payload may even lie in the slot's
// own block.
int64_t WriteRecord(void** slot, const void* payload, uint32_t payloadSize, uint16_t type, uint16_t flags) {
    if (!slot || (flags & ~RecordFlagMask) || payloadSize > MaxRecordPayloadSize) return -1;
    if (payloadSize != 0 && !payload) return -1;
    RecordHeader header{payloadSize, payloadSize, type, flags, 0};
    // The CRC covers the plain payload, so it has to be taken before packing and scrambling; the
    // reader compares it after undoing both.
    if (flags & RecordChecked) header.Crc = Crc32(payload, payloadSize);

    // The stored bytes are built apart, so a failure leaves the caller's buffer as it was.
    void* stored = nullptr;
    if (!MemAlloc(&stored, payloadSize ? payloadSize : 1)) return -1;
    if (payloadSize) memcpy(stored, payload, payloadSize);
    if (flags & RecordPacked) {
        int64_t packed = CompressBuffer(&stored, payloadSize);
        if (packed < 0) {
            MemFree(&stored);
            return -1;
        }
        // From here on the packed length counts: it sets how much is scrambled, copied and padded.
        header.StoredSize = uint32_t(packed);
    }
    if (flags & RecordScrambled) ScrambleWords(&stored, header.StoredSize);

    uint64_t length = RecordHeaderSize + PaddedToFour(header.StoredSize);
    if (!MemAlloc(slot, size_t(length))) {
        MemFree(&stored);
        return -1;
    }
    // The resize may have moved the block, so its address is taken from the slot only now.
    auto* out = static_cast<uint8_t*>(*slot);
    PutRecordHeader(out, &header);
    memcpy(out + RecordHeaderSize, stored, header.StoredSize);
    // A reused buffer may hold older bytes where the padding goes.
    memset(out + RecordHeaderSize + header.StoredSize, 0,
           size_t(length - RecordHeaderSize - header.StoredSize));
    MemFree(&stored);
    return int64_t(length);
}

int64_t FramedRecordEnd(const RecordFile* file, RecordHeader* header) {
    if (!file || !header) return -1;
    int64_t fileSize = GetFileSize(file->File);
    // Keeping the position within the file stops the differences below from being negative when
    // they are made unsigned. A position exactly at the end passes here and fails the header
    // check.
    if (fileSize < 0 || file->Position < 0 || file->Position > fileSize) return -1;
    uint8_t bytes[RecordHeaderSize];
    if (uint64_t(fileSize - file->Position) < RecordHeaderSize ||
        ReadFileAt(file->File, file->Position, bytes, sizeof bytes) != 0)
        return -1;
    GetRecordHeader(bytes, header);
    // 64-bit sums: a stored size near 2^32 cannot wrap round to a short read.
    uint64_t stored = PaddedToFour(header->StoredSize);
    uint64_t left = uint64_t(fileSize - file->Position) - RecordHeaderSize;
    if (stored > left) return -1;
    return file->Position + int64_t(RecordHeaderSize + stored);
}

namespace {
// Does the work of ReadRecord and ReadRecordUnchecked. With crcMatches null, a CRC mismatch is a
// refusal; otherwise the outcome is stored there and the payload is handed over regardless. The
// block stays in a local until the last check, so *payload is still null after a refusal.
int ReadRecordChecking(RecordFile* file, uint16_t type, void** payload, uint32_t* payloadSize,
                       const char** reason, bool* crcMatches) {
    // MemFree leaves a null slot alone, so this also serves the refusals made before the block
    // exists.
    auto refuse = [reason](void** block, const char* why) {
        MemFree(block);
        if (reason) *reason = why;
        return -1;
    };
    void* block = nullptr;
    // A non-null *payload is refused, since overwriting it would lose the block it points to.
    if (!file || !payload || *payload || !payloadSize) return refuse(&block, "nothing to read it into");
    RecordHeader header;
    int64_t end = FramedRecordEnd(file, &header);
    if (end < 0) return refuse(&block, "its record runs past the end of the file");
    uint64_t stored = PaddedToFour(header.StoredSize);
    if (!MemAlloc(&block, size_t(stored ? stored : 4))) return refuse(&block, "no memory for it");
    if (stored && ReadFileAt(file->File, file->Position + RecordHeaderSize, block, size_t(stored)) != 0)
        return refuse(&block, "its bytes cannot be read");
    // The position moves before the type and contents are checked, so a caller can go on to the
    // next record after such a refusal. When framing or reading fails, it stays where it was.
    file->Position = end;

    bool packed = (header.Flags & RecordPacked) != 0;
    if (header.Type != type) return refuse(&block, "its record is of another type");
    if (header.Flags & ~RecordFlagMask) return refuse(&block, "its record has flags no writer sets");
    // The claimed payload size is bounded before UncompressBuffer receives it. The product is
    // taken in 64 bits, as a large stored size times the ratio would overflow 32.
    bool sane = header.PayloadSize <= MaxRecordPayloadSize &&
                (packed ? header.PayloadSize <= uint64_t(header.StoredSize) * MaxDeflateRatio + DeflateSlack
                        : header.PayloadSize == header.StoredSize);
    if (!sane) return refuse(&block, "its stored and payload sizes do not agree");
    if (header.Flags & RecordScrambled) UnscrambleWords(&block, header.StoredSize);
    if (packed && UncompressBuffer(&block, header.StoredSize, header.PayloadSize) != 0)
        return refuse(&block, "its bytes do not unpack to its payload size");
    // A record without RecordChecked has nothing to compare and counts as matching.
    bool matches = !(header.Flags & RecordChecked) || Crc32(block, header.PayloadSize) == header.Crc;
    if (crcMatches) *crcMatches = matches;
    if (!matches && !crcMatches) return refuse(&block, "its CRC does not match");
    *payload = block;
    *payloadSize = header.PayloadSize;
    return 0;
}
} // namespace

int ReadRecord(RecordFile* file, uint16_t type, void** payload, uint32_t* payloadSize, const char** reason) {
    return ReadRecordChecking(file, type, payload, payloadSize, reason, nullptr);
}

int ReadRecordUnchecked(RecordFile* file, uint16_t type, void** payload, uint32_t* payloadSize,
                        bool* crcMatches) {
    // The local is passed on even when the caller gives no crcMatches, since a null there would
    // turn a mismatch into a refusal. It starts false, which is also what a refusal before the CRC
    // step reports.
    bool matches = false;
    int result = ReadRecordChecking(file, type, payload, payloadSize, nullptr, &matches);
    if (crcMatches) *crcMatches = matches;
    return result;
}

int64_t NextWholeRecord(const RecordFile* file, int64_t from, uint16_t type) {
    if (!file || from < 0) return -1;
    // A negative size lets the loop run zero times, and the result is -1.
    int64_t size = GetFileSize(file->File);
    // Records start on four-byte steps; only one whose CRC matches counts, so that damaged bytes that happen
    // to look like a header are not taken for one.
    for (int64_t at = (from + 3) & ~int64_t(3); at + int64_t(RecordHeaderSize) <= size; at += 4) {
        uint8_t bytes[RecordHeaderSize];
        if (ReadFileAt(file->File, at, bytes, sizeof bytes) != 0) return -1;
        RecordHeader header;
        GetRecordHeader(bytes, &header);
        // This test spares most steps a full read with its allocation. Requiring all the flags
        // also ensures that ReadRecord has a CRC to check.
        if (header.Type != type || header.Flags != RecordFlagMask) continue;
        // The trial read moves the position of this separate RecordFile, so the caller's stays
        // put.
        RecordFile probe{file->File, at};
        void* payload = nullptr;
        uint32_t payloadSize = 0;
        if (ReadRecord(&probe, type, &payload, &payloadSize) == 0) {
            // The payload only served as proof that the record reads, so it is released at once.
            MemFree(&payload);
            return at;
        }
    }
    return -1;
}
