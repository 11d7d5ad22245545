// For tests and fuzzers of saved records: bytes as an open file (an anonymous memory file), read through
// the same handle calls as profiles.bin.
#pragma once

#include "platform/system.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// An anonymous file holding the bytes; closed when it goes out of scope.
struct MemoryFile {
    int File = -1;
    explicit MemoryFile(const uint8_t* bytes, size_t count) {
        File = memfd_create("records", MFD_CLOEXEC);
        if (File >= 0 && count && WriteFileAt(File, 0, bytes, count) != 0) {
            close(File);
            File = -1;
        }
    }
    explicit MemoryFile(const std::vector<uint8_t>& bytes) : MemoryFile(bytes.data(), bytes.size()) {}
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() {
        if (File >= 0) close(File);
    }
};
