// Saved records (profiles, saved levels): the 16-byte RecordHeader envelope and the one writer and reader
// that check, pack and scramble the payload inside it.
//
// A saved record is {S, P, type, flags, CRC} followed by S stored bytes and zero bytes up to a multiple of
// 4. Writing applies, in order: RecordChecked, the CRC-32 of the P payload bytes; RecordPacked, the payload
// packed by zlib (S := the packed length, else S := P); RecordScrambled, the first floor(S / 4) stored words
// scrambled with the record key. Reading undoes them in reverse and trusts nothing it reads.
#pragma once

#include <cstdint>

constexpr uint32_t RecordHeaderSize = 16;
constexpr uint16_t LevelRecordType = 0x0100;
constexpr uint16_t ProfileRecordType = 0x0102;

// Flag bits; no other bit is written or accepted.
constexpr uint16_t RecordScrambled = 1;
constexpr uint16_t RecordPacked = 2;
constexpr uint16_t RecordChecked = 4;
constexpr uint16_t RecordFlagMask = 7;

// The most bytes a payload may claim; a larger claim is damage, not a record.
constexpr uint32_t MaxRecordPayloadSize = 64u << 20;

struct RecordHeader {
    uint32_t StoredSize;  // S: bytes stored after the header, before padding
    uint32_t PayloadSize; // P: bytes of the record's image
    uint16_t Type;
    uint16_t Flags;
    uint32_t Crc; // of the P payload bytes with RecordChecked, else 0
};

void PutRecordHeader(uint8_t* at, const RecordHeader* header);
void GetRecordHeader(const uint8_t* at, RecordHeader* header);

// Wraps the payload into a saved record in the slot's block, which is resized to the record's length (a
// reusable buffer: bytes it held before are overwritten or cut). The length, or -1 (unknown flag bits, a
// payload too large, zlib or memory failing; the slot then keeps its block).
int64_t WriteRecord(void** slot, const void* payload, uint32_t payloadSize, uint16_t type, uint16_t flags);

// A file of saved records read front to back: the handle and the position of the next record.
struct RecordFile {
    int File = -1;
    int64_t Position = 0;
};

// The position just past the record at the file's position (its header, stored bytes and padding), with
// its header: the record is framed. -1 when its header is not whole or its stored bytes run past the end of
// the file, so that nothing after it can be found.
int64_t FramedRecordEnd(const RecordFile* file, RecordHeader* header);

// Reads the record at the position and moves the position past it (header, stored bytes and padding), even
// when its type is not the one asked for. The payload becomes a new block in *payload (which must be null)
// of *payloadSize bytes, owned by the caller. 0, or -1 with nothing allocated: a short read, a stored size
// past the end of the file, another type, unknown flags, a payload larger than the cap or than the stored
// bytes can unpack to, an unpacked record whose stored size is not its payload size, bytes that do not
// unpack to exactly P, or a CRC that does not match. On -1 a reason given a place receives what was wrong,
// as words for a message.
int ReadRecord(RecordFile* file, uint16_t type, void** payload, uint32_t* payloadSize,
               const char** reason = nullptr);

// As ReadRecord, but a payload whose CRC does not match is given all the same, with *crcMatches false: for
// naming what a damaged record held, never for using it. 0 or -1.
int ReadRecordUnchecked(RecordFile* file, uint16_t type, void** payload, uint32_t* payloadSize,
                        bool* crcMatches);

// The first position from `from` on (on a four-byte step) where a whole record of the type reads, all three
// flags set and its CRC matching: where the records go on past damage. -1 when there is none.
int64_t NextWholeRecord(const RecordFile* file, int64_t from, uint16_t type);
