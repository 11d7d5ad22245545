// <Raw>: a named blob holding the bytes of a file, read while the text is compiled so a package carries them.
#include "compiler/definition.h"
#include "compiler/rules.h"

#include "engine/core/memory.h"
#include "engine/scene/raw.h"

#include <cstdint>
#include <iterator>

namespace {

// The record, and the name of its file, which the record does not keep.
struct RawTemplate {
    Raw Record;
    char* FileName;
};

const AttributeRule RawAttributes[] = {
    {"Name", AttributeString, offsetof(RawTemplate, Record.Name)},
    {"Flags", AttributeInteger, offsetof(RawTemplate, Record.Flags)},
    {"FileName", AttributeString, offsetof(RawTemplate, FileName)},
};

// The record has room for the first user word only: the others would land on its size and its bytes.
const AttributeRule RawUserDataAttributes[] = {
    {"x", AttributeIntegerOrReal, 0},
};

const ElementRule RawUserDataElement = {
    .Tag = "<UserData>",
    .Close = {"</UserData>"},
    .Size = sizeof(uint32_t),
    .Attributes = RawUserDataAttributes,
    .AttributeCount = uint32_t(std::size(RawUserDataAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
    .Hint = "a Raw keeps only the UserData word x",
};

const ChildRule RawChildren[] = {
    {"<UserData>", ChildBlock, &RawUserDataElement, offsetof(RawTemplate, Record.UserData)},
};

// Reads the named file whole into the record's bytes; without a FileName the blob is empty.
int ReadRawFile(void* entry) {
    auto* raw = static_cast<RawTemplate*>(entry);
    if (!raw->FileName) return 0;
    void* bytes = nullptr;
    uint64_t size = 0;
    int read = ReadDefinitionFileBytes(raw->FileName, &bytes, &size, UINT32_MAX);
    if (read == -2) return DefinitionFail("<Raw>: '%s' holds 4 GB or more", raw->FileName);
    if (read != 0)
        return DefinitionFail("<Raw>: cannot read '%s' (missing, unreadable or not a regular file)",
                              raw->FileName);
    raw->Record.Bytes = static_cast<uint8_t*>(bytes);
    raw->Record.ByteCount = uint32_t(size);
    return 0;
}

const KindRule RawKindRule = {
    .Limit = 1000000,
    .Count = [] { return RawRegistry.Count; },
    .Exists = [](ResourceId id) { return FindRaw(id) != nullptr; },
    .Close = ReadRawFile,
    .Create = [](const void* entry) { return CreateRaw(&static_cast<const RawTemplate*>(entry)->Record); },
    .Release = [](void* entry) { MemFree(&static_cast<RawTemplate*>(entry)->Record.Bytes); },
    .Reset = [] { return DestroyAllRaws() == 0 ? EnableRaws() : -1; },
};

} // namespace

extern const ElementRule RawElement = {
    .Tag = "<Raw>",
    .Close = {"</Raw>"},
    .Size = sizeof(RawTemplate),
    .Attributes = RawAttributes,
    .AttributeCount = uint32_t(std::size(RawAttributes)),
    .Children = RawChildren,
    .ChildCount = uint32_t(std::size(RawChildren)),
    .Init = [](void* entry) { return InitRawTemplate(&static_cast<RawTemplate*>(entry)->Record); },
    .Top = &RawKindRule,
};

ResourceId ParseRaw() {
    return ParseTopLevelElement(&RawElement);
}
