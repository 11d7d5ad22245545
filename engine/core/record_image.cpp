// Record images: the writer that lays out a record and its owned blocks, and the reader that checks them.
#include "engine/core/record_image.h"

#include "engine/core/memory.h"

#include <cstring>

namespace {
// Rounds up to the next multiple of 4: 10 gives 12, and 12 stays 12. The sum wraps for n within 3
// of the 64-bit maximum, so callers pass sizes already bounded.
uint64_t RoundUp4(uint64_t n) {
    return (n + 3) & ~uint64_t(3);
}

// Shifting out one byte at a time, lowest first, gives the same image on a host of either byte
// order: 0x11223344 is stored as 44 33 22 11.
void StoreLittle(uint8_t* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}
uint64_t LoadLittle(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(at[i]) << (8 * i);
    return value;
}

// Grows the image by bytes (already a multiple of 4) of zeros; the offset where they start, or -1.
int64_t Grow(ImageWriter* writer, uint64_t bytes) {
    if (writer->Failed) return -1;
    // Length never exceeds MaxImageLength, so this subtraction cannot wrap, whereas adding bytes
    // to Length first could.
    if (bytes > MaxImageLength - writer->Length) {
        writer->Failed = true;
        return -1;
    }
    uint64_t start = writer->Length;
    uint64_t needed = start + bytes;
    if (needed > writer->Capacity) {
        // Capacity starts at 64 and doubles, so many small appends cause few allocations; a need
        // of 200 bytes goes 64, 128, 256.
        uint64_t capacity = writer->Capacity < 64 ? 64 : writer->Capacity;
        while (capacity < needed) capacity *= 2;
        if (!MemAlloc(&writer->Bytes, size_t(capacity))) {
            writer->Failed = true;
            return -1;
        }
        // Capacity and Length change only once the allocation has succeeded, so a refused growth
        // leaves the image's extent as it was.
        writer->Capacity = capacity;
    }
    writer->Length = needed;
    return int64_t(start);
}

// The bound is Length, not Capacity: spare room beyond the image must stay zero, because later
// blocks rely on it for their padding and NULs.
void Put(ImageWriter* writer, uint64_t offset, uint64_t value, int bytes) {
    if (writer->Failed) return;
    if (offset > writer->Length || writer->Length - offset < uint64_t(bytes)) {
        writer->Failed = true;
        return;
    }
    StoreLittle(writer->Bytes + offset, value, bytes);
}

// Testing offset first keeps the subtraction from wrapping. With Length 24, offset 21 leaves 3
// bytes, so a 4-byte read is refused.
bool Inside(ImageReader* reader, uint64_t offset, uint64_t size) {
    if (offset <= reader->Length && size <= reader->Length - offset) return true;
    reader->Failed = true;
    return false;
}

// Unlike Put, this does not stop on an earlier failure: a later read that fits still returns its
// value, while Failed stays set.
uint64_t Get(ImageReader* reader, uint64_t offset, int bytes) {
    if (!Inside(reader, offset, uint64_t(bytes))) return 0;
    return LoadLittle(reader->Bytes + offset, bytes);
}
} // namespace

ImageWriter::~ImageWriter() {
    MemFree(&Bytes);
}

int InitImageWriter(ImageWriter* writer, uint32_t recordSize) {
    // Dropping the old block and zeroing both sizes lets one writer be started again for another
    // image.
    MemFree(&writer->Bytes);
    writer->Length = writer->Capacity = 0;
    writer->Failed = false;
    // Rounding is done in 64 bits, so a recordSize of 0xFFFFFFFF becomes 0x100000000 and is
    // refused by Grow instead of wrapping to 0.
    return Grow(writer, RoundUp4(recordSize)) < 0 ? -1 : 0;
}

void PutImageU16(ImageWriter* writer, uint64_t offset, uint16_t value) {
    Put(writer, offset, value, 2);
}
void PutImageU32(ImageWriter* writer, uint64_t offset, uint32_t value) {
    Put(writer, offset, value, 4);
}
void PutImageF32(ImageWriter* writer, uint64_t offset, float value) {
    uint32_t bits;
    // Copies the bit pattern; a plain conversion to an integer would turn 1.5 into 1.
    memcpy(&bits, &value, 4);
    Put(writer, offset, bits, 4);
}
void PutImageF64(ImageWriter* writer, uint64_t offset, double value) {
    uint64_t bits;
    memcpy(&bits, &value, 8);
    Put(writer, offset, bits, 8);
}

int64_t ReserveImageBlock(ImageWriter* writer, uint64_t pointerOffset, uint64_t bytes) {
    // The pointer word must exist before the block moves the end of the image past it.
    Put(writer, pointerOffset, 0, 4);
    if (writer->Failed) return -1;
    if (bytes == 0) return 0;
    // Checked before rounding, since a size near the 64-bit maximum would round to 0 and pass as a
    // block without room.
    if (bytes > MaxImageLength) {
        writer->Failed = true;
        return -1;
    }
    int64_t at = Grow(writer, RoundUp4(bytes));
    if (at < 0) return -1;
    // The word is patched only after Grow succeeds, so a failed block leaves it 0. The offset fits
    // 4 bytes because images end by MaxImageLength.
    Put(writer, pointerOffset, uint64_t(at), 4);
    return at;
}

int64_t AppendImageBlock(ImageWriter* writer, uint64_t pointerOffset, const void* data, uint64_t bytes) {
    if (!data) bytes = 0;
    int64_t at = ReserveImageBlock(writer, pointerOffset, bytes);
    // A real block never starts at 0, since its pointer word already occupies the image's start; 0
    // therefore means empty and -1 failed, and neither has anything to copy.
    if (at > 0) memcpy(writer->Bytes + at, data, size_t(bytes));
    return at;
}

int64_t AppendImageCStr(ImageWriter* writer, uint64_t pointerOffset, const char* text) {
    // Counting the NUL gives an empty string a 4-byte block of its own, which keeps it distinct
    // from null.
    return AppendImageBlock(writer, pointerOffset, text, text ? strlen(text) + 1 : 0);
}

int64_t AppendImageU16Str(ImageWriter* writer, uint64_t pointerOffset, const char16_t* text) {
    if (!text) return AppendImageBlock(writer, pointerOffset, nullptr, 0);
    uint64_t units = 0;
    while (text[units]) ++units;
    int64_t at = ReserveImageBlock(writer, pointerOffset, 2 * (units + 1));
    if (at <= 0) return at;
    // The closing NUL unit is not written, because the reserved block is already zero.
    for (uint64_t i = 0; i < units; ++i) StoreLittle(writer->Bytes + at + 2 * i, text[i], 2);
    return at;
}

void InitImageReader(ImageReader* reader, const void* bytes, uint64_t length) {
    reader->Bytes = static_cast<const uint8_t*>(bytes);
    // A null buffer counts as empty, so any read of one byte or more is refused before Bytes is
    // used.
    reader->Length = bytes ? length : 0;
    reader->Failed = false;
}

bool ImageHas(ImageReader* reader, uint64_t size) {
    return Inside(reader, 0, size);
}

uint16_t ImageU16(ImageReader* reader, uint64_t offset) {
    return uint16_t(Get(reader, offset, 2));
}
uint32_t ImageU32(ImageReader* reader, uint64_t offset) {
    return uint32_t(Get(reader, offset, 4));
}
float ImageF32(ImageReader* reader, uint64_t offset) {
    uint32_t bits = ImageU32(reader, offset);
    float value;
    memcpy(&value, &bits, 4);
    return value;
}
double ImageF64(ImageReader* reader, uint64_t offset) {
    uint64_t bits = Get(reader, offset, 8);
    double value;
    memcpy(&value, &bits, 8);
    return value;
}

const uint8_t* ImageBlock(ImageReader* reader, uint64_t offset, uint64_t size) {
    if (offset == 0) return nullptr;
    if (offset % 4 != 0 || !Inside(reader, offset, size)) {
        reader->Failed = true;
        return nullptr;
    }
    return reader->Bytes + offset;
}

const uint8_t* ImageArray(ImageReader* reader, uint64_t offset, uint64_t count, uint64_t entrySize) {
    // Dividing tests the product without computing it: 2^62 entries of 8 bytes would wrap to 0 and
    // look like an empty array.
    if (entrySize != 0 && count > UINT64_MAX / entrySize) {
        reader->Failed = true;
        return nullptr;
    }
    return ImageBlock(reader, offset, count * entrySize);
}

const char* ImageCStr(ImageReader* reader, uint64_t offset) {
    if (offset == 0) return nullptr;
    if (offset % 4 != 0) {
        reader->Failed = true;
        return nullptr;
    }
    // The unlimited size leaves the end of the image as the only bound on the search.
    return ImageFieldCStr(reader, offset, UINT64_MAX);
}

const char* ImageFieldCStr(ImageReader* reader, uint64_t offset, uint64_t size) {
    // Offset 0 is accepted here, as a field may open the record. Size 0 tests the offset alone,
    // which makes the next subtraction valid.
    if (!Inside(reader, offset, 0)) return nullptr;
    uint64_t room = reader->Length - offset;
    if (size < room) room = size;
    const void* nul = room ? memchr(reader->Bytes + offset, 0, size_t(room)) : nullptr;
    if (!nul) {
        reader->Failed = true;
        return nullptr;
    }
    return reinterpret_cast<const char*>(reader->Bytes + offset);
}

const char16_t* ImageU16Str(ImageReader* reader, uint64_t offset) {
    if (offset == 0) return nullptr;
    if (offset % 4 != 0 || !Inside(reader, offset, 0)) {
        reader->Failed = true;
        return nullptr;
    }
    // Advancing only while 2 bytes remain keeps at within Length, so the subtraction cannot wrap;
    // a lone last byte is never read as a unit.
    for (uint64_t at = offset; reader->Length - at >= 2; at += 2)
        if (LoadLittle(reader->Bytes + at, 2) == 0)
            return reinterpret_cast<const char16_t*>(reader->Bytes + offset);
    reader->Failed = true;
    return nullptr;
}
