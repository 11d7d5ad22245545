// Readable resource names that carry a given id: a chosen prefix and a short solved suffix of letters.
#pragma once

#include <cstdint>
#include <string>

// The id of a name as the engine hashes it: the CRC-32 of the bytes with their terminating NUL.
uint32_t NameId(const std::string& name);

// prefix plus a suffix of the letters h to o whose NameId is id; the shortest suffix of 11 to 16 letters that
// reaches it, or "" when none does.
std::string SolveName(uint32_t id, const std::string& prefix);
