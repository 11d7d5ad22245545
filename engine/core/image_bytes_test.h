// For tests of saved images: read a little-endian value at an offset, and copy an image with one word
// changed.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

template <class T> T ImageValueAt(const std::vector<uint8_t>& bytes, size_t at) {
    T value;
    memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

inline std::vector<uint8_t> WithImageWord(std::vector<uint8_t> bytes, size_t at, uint32_t word) {
    memcpy(bytes.data() + at, &word, sizeof word);
    return bytes;
}
