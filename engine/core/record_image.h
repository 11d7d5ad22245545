// Record images: the one writer and the one bounds-checked reader behind every kind's Save and Load.
//
// A record image is a fixed-size record of little-endian words at offsets the kind defines, followed by its
// owned blocks (names, texts, arrays, child records' arrays), each padded with zeros to a multiple of 4.
// A pointer word holds its block's offset from the start of the image, 0 for none. Records never reach an
// image by memcpy of a struct (our pointers are 8 bytes): every field is put and got at its own offset.
//
// Writing (Save):
//
//   ImageWriter w;
//   InitImageWriter(&w, 60);                       // the record: 60 zero bytes at offset 0
//   PutImageU32(&w, 4, record->Id);                // fields at their offsets
//   AppendImageCStr(&w, 0, record->Name);          // the Name block; its offset goes into word 0
//   int64_t at = ReserveImageBlock(&w, 20, count * 12);   // an array of child records, filled field by
//   PutImageF32(&w, uint64_t(at) + 12 * i + 4, value);    // field at absolute offsets
//   if (w.Failed) ...                              // sticky: any refused step sets it
//   ... w.Bytes, w.Length are the image (ImageWriter frees them when it goes out of scope)
//
// Reading (Load), over bytes that came from a file and are not trusted:
//
//   ImageReader r;
//   InitImageReader(&r, data, size);
//   if (!ImageHas(&r, 60)) return -1;              // the record itself must fit
//   const char* name = ImageCStr(&r, ImageU32(&r, 0));     // null for offset 0
//   const uint8_t* keys = ImageArray(&r, ImageU32(&r, 20), count, 12);
//   if (r.Failed || !name) return -1;
//
// Every getter that is refused (an offset or block outside the image, a string whose NUL is not inside it,
// a size that overflows, a block offset (of a block, a string or a text) that is not a multiple of 4, which
// the writer never produces) returns 0 or null and sets the sticky
// Failed flag, so a loader reads all its fields and tests once. Offset 0 is "none": the block getters return
// null for it without failing; whether a block is required is the kind's decision. All sizes are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Images are addressed by 32-bit offsets, so none may exceed this.
constexpr uint64_t MaxImageLength = 0xFFFFFFFCull;

// One little-endian word at a byte address, for the formats that are not record images (package
// directories, scrambled words).
inline uint32_t LoadWordLE(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
inline void StoreWordLE(uint8_t* at, uint32_t word) {
    at[0] = uint8_t(word);
    at[1] = uint8_t(word >> 8);
    at[2] = uint8_t(word >> 16);
    at[3] = uint8_t(word >> 24);
}

// ---- Writer --------------------------------------------------------------------------------------------

struct ImageWriter {
    uint8_t* Bytes = nullptr; // MemAlloc block; zero beyond Length
    uint64_t Length = 0;      // bytes of the image so far: the record, then the blocks appended
    uint64_t Capacity = 0;
    bool Failed = false;
    ImageWriter() = default;
    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;
    ~ImageWriter();
};

// Starts an image with a zero-filled record of recordSize bytes (rounded up to 4). 0 or -1.
int InitImageWriter(ImageWriter* writer, uint32_t recordSize);
// Puts a little-endian value at an offset inside the image written so far (else Failed).
void PutImageU16(ImageWriter* writer, uint64_t offset, uint16_t value);
void PutImageU32(ImageWriter* writer, uint64_t offset, uint32_t value);
void PutImageF32(ImageWriter* writer, uint64_t offset, float value);
void PutImageF64(ImageWriter* writer, uint64_t offset, double value);
// Appends a zero-filled block of bytes (padded to 4) and puts its offset into the pointer word at
// pointerOffset. A block of 0 bytes takes no room and its pointer word gets 0. The block's offset (0 for an
// empty block), or -1 (Failed).
int64_t ReserveImageBlock(ImageWriter* writer, uint64_t pointerOffset, uint64_t bytes);
// The same, filled with a copy of data (null data or 0 bytes: pointer word 0, no room).
int64_t AppendImageBlock(ImageWriter* writer, uint64_t pointerOffset, const void* data, uint64_t bytes);
// An 8-bit string with its NUL, or a UTF-16 text with its NUL unit; a null pointer gives offset 0.
int64_t AppendImageCStr(ImageWriter* writer, uint64_t pointerOffset, const char* text);
int64_t AppendImageU16Str(ImageWriter* writer, uint64_t pointerOffset, const char16_t* text);

// ---- Reader --------------------------------------------------------------------------------------------

struct ImageReader {
    const uint8_t* Bytes = nullptr;
    uint64_t Length = 0;
    bool Failed = false;
};

void InitImageReader(ImageReader* reader, const void* bytes, uint64_t length);
// true when bytes [0, size) lie inside the image; else Failed.
bool ImageHas(ImageReader* reader, uint64_t size);
// A value at an offset; 0 and Failed when it does not lie wholly inside the image.
uint16_t ImageU16(ImageReader* reader, uint64_t offset);
uint32_t ImageU32(ImageReader* reader, uint64_t offset);
float ImageF32(ImageReader* reader, uint64_t offset);
double ImageF64(ImageReader* reader, uint64_t offset);
// The block of size bytes at offset: null for offset 0 (no failure); null and Failed when the offset is not
// a multiple of 4 or the block does not end inside the image.
const uint8_t* ImageBlock(ImageReader* reader, uint64_t offset, uint64_t size);
// A block of count entries of entrySize bytes each, with the product checked.
const uint8_t* ImageArray(ImageReader* reader, uint64_t offset, uint64_t count, uint64_t entrySize);
// The 8-bit string block at offset: null for offset 0; null and Failed when the offset is not a multiple of
// 4 or the string's NUL is not inside the image.
const char* ImageCStr(ImageReader* reader, uint64_t offset);
// A string held in a fixed-size field of a record (not a block): its NUL must lie within the field's size
// bytes and inside the image, else null and Failed.
const char* ImageFieldCStr(ImageReader* reader, uint64_t offset, uint64_t size);
// The UTF-16 text block at offset: null for offset 0; null and Failed when the offset is not a multiple of
// 4 or the text's NUL unit is not inside the image.
const char16_t* ImageU16Str(ImageReader* reader, uint64_t offset);

// ---- Both together ---------------------------------------------------------------------------------------

// True when the record, written, read back by readBack(reader, record) and written again, gives the same
// image: the check that a kind's writer and reader agree, which the fuzzers make of every record they read.
template <class Record, class ReadBack>
bool ImageRoundTripsWith(const Record* record, int (*write)(const Record*, ImageWriter*), ReadBack readBack) {
    ImageWriter first, second;
    if (!record || write(record, &first) != 0) return false;
    ImageReader reader;
    InitImageReader(&reader, first.Bytes, first.Length);
    Record back;
    if (readBack(&reader, &back) != 0 || write(&back, &second) != 0) return false;
    return first.Length == second.Length && memcmp(first.Bytes, second.Bytes, size_t(first.Length)) == 0;
}

template <class Record>
bool ImageRoundTrips(const Record* record, int (*write)(const Record*, ImageWriter*),
                     int (*read)(ImageReader*, Record*)) {
    return ImageRoundTripsWith(record, write, read);
}

// The same for a reader whose record points into parts it fills; the parts live through the check.
template <class Record, class Parts>
bool ImageRoundTrips(const Record* record, int (*write)(const Record*, ImageWriter*),
                     int (*read)(ImageReader*, Record*, Parts*)) {
    Parts parts;
    return ImageRoundTripsWith(record, write,
                               [&](ImageReader* reader, Record* back) { return read(reader, back, &parts); });
}
