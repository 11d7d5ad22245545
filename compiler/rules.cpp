// The element rules: one loop over an element's items, driven by its table, for every element there is.
#include "compiler/rules.h"

#include "engine/core/memory.h"

#include <cstring>
#include <strings.h>

namespace {

// Reads the items of an element from the definition text and stores them in a record, guided by
// the element's rule table. ParseTopLevelElement allocates a record, ParseItems fills it, and the
// kind's Create turns it into a registered resource. Children run through ParseChildElement, which
// calls ParseItems again on a part of the record or on a new list entry, so nesting is recursion.
// A failure sets its message where it is found, and the levels above add their tag and position as
// it passes up. The record is only a template: it is released after success and failure alike.
const char* KindWords(AttributeKind kind) {
    switch (kind) {
    case AttributeString:
        return "a string";
    case AttributeInteger:
        return "an integer";
    case AttributeReal:
        return "a real (written with its F, such as 2F or 0.5F)";
    case AttributeId:
        return "an id (a name in double quotes, or an integer)";
    case AttributeIntegerOrReal:
        return "an integer or a real";
    case AttributeIdOrNumber:
        return "a name in double quotes, an integer or a real";
    }
    return "?";
}

const char* ItemWords(int32_t kind) {
    switch (kind) {
    case TokenString:
        return "a string";
    case TokenInteger:
        return "an integer";
    case TokenReal:
        return "a real";
    }
    return "?";
}

// An integer is not accepted for a real because values are stored bit for bit: the integer 1 in a
// float field would read as a tiny fraction, not as 1.0. AttributeIdOrNumber takes whatever comes,
// which relies on ParseItems having dealt with tags before.
bool Accepts(AttributeKind kind, int32_t item) {
    switch (kind) {
    case AttributeString:
        return item == TokenString;
    case AttributeInteger:
        return item == TokenInteger;
    case AttributeReal:
        return item == TokenReal;
    case AttributeId:
        return item == TokenString || item == TokenInteger;
    case AttributeIntegerOrReal:
        return item == TokenInteger || item == TokenReal;
    case AttributeIdOrNumber:
        return true;
    }
    return false;
}

// Moves a string into the entry, or reduces any other value to 32 bits and stores those. On
// failure the item keeps its value, and ParseItems frees it.
int StoreAttribute(const ElementRule* rule, const AttributeRule* attribute, uint8_t* entry,
                   DefinitionItem* item) {
    if (!Accepts(attribute->Kind, item->Kind))
        return DefinitionFail("%s: '%s' wants %s, not %s", rule->Tag, attribute->Name,
                              KindWords(attribute->Kind), ItemWords(item->Kind));
    if (attribute->Kind == AttributeString) {
        char** field = reinterpret_cast<char**>(entry + attribute->Offset);
        // A block that occurs twice fills the same entry, so the field may already hold a string.
        // It must therefore be null or own its memory here; an Init must not point it at a
        // literal.
        MemFree(field);
        *field = static_cast<char*>(item->Value);
        // The entry owns the string now. Without this, the clean-up at the end of ParseItems could
        // free it under the record.
        item->Value = nullptr;
        return 0;
    }
    uint32_t value;
    if (item->Kind == TokenString) {
        value = HashIdValue(static_cast<const char*>(item->Value));
        if (value == NoId)
            return DefinitionFail("%s: '%s' wants a name, and the empty string names nothing (-1 means none)",
                                  rule->Tag, attribute->Name);
    } else {
        // The bits are copied without conversion: 0.5F arrives as 0x3F000000, and the integer 3 as
        // 3.
        memcpy(&value, item->Value, 4);
    }
    if (attribute->Store) {
        if (attribute->Store(entry, value) != 0)
            return DefinitionFail("%s: '%s' refuses this value", rule->Tag, attribute->Name);
        return 0;
    }
    // Four bytes are written whatever the field's type, so Offset must name a 32-bit field; a
    // narrower one would have its neighbour overwritten.
    memcpy(entry + attribute->Offset, &value, 4);
    return 0;
}

// The match is exact, including case. The index is written only on a match, and ParseItems uses it
// as the attribute's bit number.
const AttributeRule* FindAttribute(const ElementRule* rule, const char* name, uint32_t* index) {
    for (uint32_t i = 0; i < rule->AttributeCount; ++i)
        if (strcmp(rule->Attributes[i].Name, name) == 0) {
            *index = i;
            return &rule->Attributes[i];
        }
    return nullptr;
}

const ChildRule* FindChild(const ElementRule* rule, const char* tag, uint32_t* index) {
    for (uint32_t i = 0; i < rule->ChildCount; ++i)
        if (strcmp(rule->Children[i].Tag, tag) == 0) {
            *index = i;
            return &rule->Children[i];
        }
    return nullptr;
}

// Unused places in Close are null and must be skipped, as strcmp may not be given null.
bool IsClosingTag(const ElementRule* rule, const char* tag) {
    for (const char* close : rule->Close)
        if (close && strcmp(close, tag) == 0) return true;
    return false;
}

// A case-insensitive match among the names the element lists, for the refusal's hint.
const char* NearName(const ElementRule* rule, const DefinitionItem* item) {
    // Tags are compared with tags and attributes with attributes. The result points into the
    // rule's tables, so it does not depend on the item's memory.
    if (item->Kind == TokenTag) {
        for (uint32_t i = 0; i < rule->ChildCount; ++i)
            if (strcasecmp(rule->Children[i].Tag, item->Name) == 0) return rule->Children[i].Tag;
        for (const char* close : rule->Close)
            if (close && strcasecmp(close, item->Name) == 0) return close;
        return nullptr;
    }
    for (uint32_t i = 0; i < rule->AttributeCount; ++i)
        if (strcasecmp(rule->Attributes[i].Name, item->Name) == 0) return rule->Attributes[i].Name;
    return nullptr;
}

// Words the refusal of a name that is not listed. A name that differs only in case is suggested
// first; the rule's own Hint is used when there is none.
int RefuseName(const ElementRule* rule, const DefinitionItem* item) {
    const char* near = NearName(rule, item);
    char hint[160] = "";
    if (near)
        snprintf(hint, sizeof hint, " (did you mean %s?)", near);
    else if (rule->Hint)
        snprintf(hint, sizeof hint, " (%s)", rule->Hint);
    if (item->Kind == TokenTag) {
        // A tag's name includes its angle bracket, so a closing tag has its slash at index 1. For
        // example, </Pass> inside <Material> gives "</Pass> where </Material> closes <Material>".
        if (item->Name[1] == '/')
            return DefinitionFail("%s where %s closes %s%s", item->Name, rule->Close[0], rule->Tag, hint);
        return DefinitionFail("%s may not stand inside %s%s", item->Name, rule->Tag, hint);
    }
    return DefinitionFail("%s has no attribute '%s'%s", rule->Tag, item->Name, hint);
}

// Finds the record's Name through the table, since records of different kinds keep it at different
// offsets. The text still belongs to the entry, so it must not be used after ReleaseEntry.
const char* EntryName(const ElementRule* rule, const uint8_t* entry) {
    uint32_t index;
    const AttributeRule* name = FindAttribute(rule, "Name", &index);
    if (!name || name->Kind != AttributeString) return nullptr;
    const char* text;
    memcpy(&text, entry + name->Offset, sizeof text);
    return text;
}

// Steps 2 to 5 of every element and the closing tag: the items of one occurrence into its entry.
int ParseItems(const ElementRule* rule, uint8_t* entry) {
    // The two arrays below have fixed sizes, and this test keeps every index into them in range.
    if (rule->AttributeCount > MaxElementAttributes || rule->ChildCount > MaxElementChildren)
        return DefinitionFail("%s lists more names than the rules hold", rule->Tag);
    // Init comes before the first item so that given values replace the defaults. For a block that
    // occurs twice it runs twice, and may clear what the first occurrence set.
    if (rule->Init && rule->Init(entry) != 0)
        return DefinitionFail("%s: its defaults cannot be set", rule->Tag);
    // One bit for each attribute: number 70 is bit 6 of word 1. The bits live for one occurrence
    // only, so a second block may give the same attribute again and its value wins.
    uint64_t given[MaxElementAttributes / 64] = {};
    uint32_t used[MaxElementChildren] = {};
    DefinitionItem item{};
    // Only the closing tag sets this to 0, so every other way out of the loop is a failure.
    int result = -1;
    for (;;) {
        if (ReadDefinitionItem(&item) != 0) break;
        uint32_t index = 0;
        if (item.Kind == TokenTag) {
            if (IsClosingTag(rule, item.Name)) {
                result = 0;
                break;
            }
            const ChildRule* child = FindChild(rule, item.Name, &index);
            if (!child) {
                RefuseName(rule, &item);
                break;
            }
            MemFree(&item.Name);
            if (child->Form == ChildBlock) {
                if (ParseChildElement(child->Rule, entry + child->Offset) != 0) break;
            } else if (child->Form == ChildCounted) {
                // The test comes before the count goes up: with a Limit of 8, the ninth block
                // finds 8 used and fails. Empty blocks count too.
                if (used[index] >= child->Limit) {
                    DefinitionFail("%s holds at most %u %s blocks", rule->Tag, child->Limit, child->Tag);
                    break;
                }
                // Blocks are filled in the order they come; the third lies at Offset + 2 * Stride.
                uint8_t* block = entry + child->Offset + size_t(used[index]) * child->Stride;
                used[index] += 1;
                if (ParseChildElement(child->Rule, block) != 0) break;
            } else {
                uint8_t** list = reinterpret_cast<uint8_t**>(entry + child->Offset);
                uint32_t* count = reinterpret_cast<uint32_t*>(entry + child->CountOffset);
                size_t size = child->Rule->Size;
                // The array grows by one entry, and the first test keeps the 32-bit count from
                // wrapping to 0. Growing may move the array, so the new entry's address is taken
                // only afterwards.
                if (*count == UINT32_MAX || !MemAlloc(list, (size_t(*count) + 1) * size)) {
                    DefinitionFail("%s: no room for another %s", rule->Tag, child->Tag);
                    break;
                }
                uint8_t* added = *list + size_t(*count) * size;
                if (ParseChildElement(child->Rule, added) != 0) {
                    // The entry is not counted: free what its children made before the failure.
                    ReleaseEntry(child->Rule, added);
                    break;
                }
                *count += 1;
            }
            continue;
        }
        const AttributeRule* attribute = FindAttribute(rule, item.Name, &index);
        if (!attribute) {
            RefuseName(rule, &item);
            break;
        }
        uint64_t bit = uint64_t(1) << (index % 64);
        if (given[index / 64] & bit) {
            DefinitionFail("%s: '%s' is given twice", rule->Tag, attribute->Name);
            break;
        }
        if (StoreAttribute(rule, attribute, entry, &item) != 0) break;
        given[index / 64] |= bit;
    }
    // Frees what the last item still holds, such as the closing tag's name or a refused value. A
    // string that was stored is already out of the item.
    MemFree(&item.Name);
    MemFree(&item.Value);
    return result;
}

} // namespace

// The position must be taken before any item is read, while the last token is still the opening
// tag; a failure is then reported with the place where the element opened.
int ParseChildElement(const ElementRule* rule, void* entry) {
    SourcePosition opened = LastTokenPosition();
    if (ParseItems(rule, static_cast<uint8_t*>(entry)) == 0) return 0;
    AddFailureContext(rule->Tag, nullptr, opened);
    return -1;
}

// Walks the same tables that filled the entry, so it also works on one that is half filled, as
// long as untouched strings and lists are null. The entry's own memory stays with the caller.
void ReleaseEntry(const ElementRule* rule, void* entry) {
    auto* bytes = static_cast<uint8_t*>(entry);
    for (uint32_t i = 0; i < rule->AttributeCount; ++i)
        if (rule->Attributes[i].Kind == AttributeString && !rule->Attributes[i].Store)
            MemFree(reinterpret_cast<char**>(bytes + rule->Attributes[i].Offset));
    for (uint32_t i = 0; i < rule->ChildCount; ++i) {
        const ChildRule& child = rule->Children[i];
        // A block lies inside the entry, so only what it points to is freed.
        if (child.Form == ChildBlock) {
            ReleaseEntry(child.Rule, bytes + child.Offset);
        } else if (child.Form == ChildCounted) {
            // The entry does not record how many blocks were used, so all of them are visited;
            // unused ones must hold null pointers.
            for (uint32_t n = 0; n < child.Limit; ++n)
                ReleaseEntry(child.Rule, bytes + child.Offset + n * child.Stride);
        } else {
            uint8_t** list = reinterpret_cast<uint8_t**>(bytes + child.Offset);
            uint32_t* count = reinterpret_cast<uint32_t*>(bytes + child.CountOffset);
            // What the list's entries own is freed before the array, since their pointers are
            // stored in it.
            if (*list)
                for (uint32_t n = 0; n < *count; ++n)
                    ReleaseEntry(child.Rule, *list + size_t(n) * child.Rule->Size);
            MemFree(list);
            *count = 0;
        }
    }
}

// Needs the opening tag as the last token read and a rule whose Top is set, as it is used without
// a test for null.
ResourceId ParseTopLevelElement(const ElementRule* rule) {
    SourcePosition opened = LastTokenPosition();
    const KindRule* kind = rule->Top;
    // A full registry is refused before any item is read. A Limit of 0 turns the test off.
    if (kind->Limit && kind->Count() >= kind->Limit) {
        DefinitionFail("%s: there are %u already, the most there may be", rule->Tag, kind->Limit);
        AddFailureContext(rule->Tag, nullptr, opened);
        return NoId;
    }
    uint8_t* record = nullptr;
    if (!MemAlloc(&record, rule->Size)) {
        DefinitionFail("out of memory");
        return NoId;
    }
    ResourceId id = NoId;
    // Close runs only on a fully read record, and Create only after Close succeeds.
    if (ParseItems(rule, record) == 0 && (!kind->Close || kind->Close(record) == 0)) {
        // Create decides; these tests only choose the words of its refusal.
        const char* name = EntryName(rule, record);
        bool duplicate = name && name[0] && kind->Exists && kind->Exists(HashName(name));
        bool full = kind->Count() >= kind->Limit && kind->Limit;
        id = kind->Create(record);
        if (id == NoId) {
            // The causes are tried in a fixed order, and the first that fits gives the message.
            // The later branches can print the name because a missing or empty one is caught here.
            if (!name || !name[0])
                DefinitionFail("%s has no Name", rule->Tag);
            else if (duplicate)
                DefinitionFail("%s: the name \"%s\" is taken by another %s", rule->Tag, name, rule->Tag);
            else if (full)
                DefinitionFail("%s: no room for another", rule->Tag);
            else
                DefinitionFail("%s \"%s\" cannot be created", rule->Tag, name);
        }
    }
    // The name is read from the record, so this has to come before the record is released.
    if (id == NoId) AddFailureContext(rule->Tag, EntryName(rule, record), opened);
    // This runs after a successful Create too, so whatever Create keeps must be its own copy and
    // not the record's pointers. Release is also called when parsing failed before Close ran, so
    // it must cope with nothing having been allocated.
    if (kind->Release) kind->Release(record);
    ReleaseEntry(rule, record);
    MemFree(&record);
    return id;
}
