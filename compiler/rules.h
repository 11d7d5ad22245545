// The rules every element shares, driven by one table per element: attributes with their kinds and fields,
// children (lists, single blocks, counted blocks), and for a top-level element its limit and create step.
//
// How to add an element (say <Sprite>):
//   1. Write compiler/sprite_element.cpp with its tables, in the order the names are tested:
//        const AttributeRule SpriteAttributes[] = {
//            {"Name", AttributeString, offsetof(Sprite, Name)},
//            {"Flags", AttributeInteger, offsetof(Sprite, Flags)},
//            {"ParentID", AttributeId, offsetof(Sprite, ParentID)},
//        };
//        const ChildRule SpriteChildren[] = {
//            {"<UserData>", ChildBlock, &UserDataElement, offsetof(Sprite, UserData)},
//            {"<Layer>", ChildList, &LayerElement, offsetof(Sprite, Layers), offsetof(Sprite, LayerCount)},
//        };
//        extern const ElementRule SpriteElement = {
//            .Tag = "<Sprite>", .Close = {"</Sprite>"}, .Size = sizeof(Sprite),
//            .Attributes = SpriteAttributes, .AttributeCount = std::size(SpriteAttributes),
//            .Children = SpriteChildren, .ChildCount = std::size(SpriteChildren),
//            .Init = ..., .Top = &SpriteKindRule,
//        };
//      A child element is the same without .Top. A list entry arrives zero-filled and gets .Init if given; a
//      single block keeps the words it holds, unless its .Init clears it (<TextFormatting>).
//   2. Add its row to the table of top-level elements in compiler/elements.cpp (the order is the order in
//      which the root compares tags), with its declaration above the table.
// The shared blocks (<UserData>, <Transformation>, the colours <Diffuse>, <Specular>, <Ambient>, <Emissive>)
// are in compiler/blocks.cpp; use them by address. Strings and lists named in the tables are freed by the
// rules; .Release frees only what an element's own steps allocated.
#pragma once

#include "compiler/reader.h"
#include "engine/core/base.h"

#include <cstddef>
#include <cstdint>

enum AttributeKind : uint8_t {
    AttributeString,  // a string, taken over by the record (char* field)
    AttributeInteger, // an integer, 32 bits
    AttributeReal,    // a real (an integer is refused), its IEEE single bits
    AttributeId,      // a string hashed by HashIdValue, or an integer taken as the id; a real is refused
    AttributeIntegerOrReal, // the 32 bits as read
    AttributeIdOrNumber,    // a string's id, else the 32 bits as read
};

struct AttributeRule {
    const char* Name;
    AttributeKind Kind;
    size_t Offset; // of the 32-bit field (or char* for a string) in the entry
    // Optional: stores a 32-bit value itself instead of writing it at Offset. 0 or -1 (the element fails).
    int (*Store)(void* entry, uint32_t value) = nullptr;
};

enum ChildForm : uint8_t {
    ChildList,    // each occurrence appends one zero-filled entry to an array
    ChildBlock,   // each occurrence fills the same block in place
    ChildCounted, // each occurrence fills the next of Limit blocks; one more fails
};

struct ElementRule;

struct ChildRule {
    const char* Tag; // "<UserData>"
    ChildForm Form;
    const ElementRule* Rule;
    size_t Offset;          // block: the block; counted: the first block; list: the entry array pointer
    size_t CountOffset = 0; // list: the uint32_t entry count
    uint32_t Limit = 0;     // counted: how many blocks there are
    size_t Stride = 0;      // counted: bytes from one block to the next
};

// What a top-level element adds: its registry and the steps at its closing tag.
struct KindRule {
    uint32_t Limit;                // the parser refuses when this many exist; 0 for no test
    uint32_t (*Count)();           // records of the kind now registered
    bool (*Exists)(ResourceId id); // for the diagnostic of a duplicate Name only
    int (*Close)(void* record);    // optional own step before create; 0 or -1
    ResourceId (*Create)(const void* record);
    void (*Release)(void* record); // optional: frees what Close allocated
    int (*Reset)();                // destroys every record and makes the registry ready again
};

struct ElementRule {
    const char* Tag;      // "<Material>"
    const char* Close[3]; // its closing tags: "</Material>"; the key point family has three
    size_t Size;          // bytes of the template (top level) or entry (child)
    const AttributeRule* Attributes;
    uint32_t AttributeCount;
    const ChildRule* Children;
    uint32_t ChildCount;
    int (*Init)(void* entry) = nullptr; // defaults written before the first item
    const KindRule* Top = nullptr;      // null for a child element
    const char* Hint = nullptr;         // added to the refusal of a name the element does not list
};

// The most attributes and children one element may list.
constexpr uint32_t MaxElementAttributes = 128;
constexpr uint32_t MaxElementChildren = 32;

// Runs a top-level element from after its opening tag through its closing tag: the new id, or NoId.
ResourceId ParseTopLevelElement(const ElementRule* rule);
// Runs a child element on its entry from after its opening tag through its closing tag. 0 or -1.
int ParseChildElement(const ElementRule* rule, void* entry);
// Frees the strings and lists an entry holds, as its rule names them, with the lists inside list entries.
void ReleaseEntry(const ElementRule* rule, void* entry);

// ---- The table of top-level elements (compiler/elements.cpp) -------------------------------------------

// The element whose opening tag this is, or null.
const ElementRule* FindTopLevelElement(const char* tag);
// Every top-level element in the order the root compares them; *count receives how many.
const ElementRule* const* TopLevelElements(uint32_t* count);
// Records why an item cannot stand at the root. -1.
int RefuseAtRoot(const DefinitionItem* item);

// ---- The element parsers by their own names ---------------------------------------------------------------
// Each runs its element's rule, for a caller that has read the opening tag itself (the root loop reaches
// them through the table): a top-level parser returns the new id or NoId, a child's 0 or -1.

ResourceId ParseMaterial();
ResourceId ParseEmiter();
ResourceId ParseRaw();
ResourceId ParseFont();
ResourceId ParseButton();
ResourceId ParseLevel();
ResourceId ParseSpeech();
ResourceId ParseLipsync();
ResourceId ParseLabel();
// The 36-byte layout block of a Speech, a Text or an Item: cleared, then filled.
struct TextFormatting;
int ParseTextFormatting(TextFormatting* block);
// The four words x y z w of a Texture, Material, Sprite or Pass.
int ParseUserData(uint32_t* block);

// ---- Shared blocks (compiler/blocks.cpp) -----------------------------------------------------------------

extern const ElementRule UserDataElement;       // x y z w, integer or real, into four words
extern const ElementRule TransformationElement; // the nine floats of a Transformation
extern const ElementRule DiffuseElement;        // r g b a floats
extern const ElementRule SpecularElement;
extern const ElementRule AmbientElement;
extern const ElementRule EmissiveElement;
extern const ElementRule
    TextFormattingElement; // a TextFormatting, cleared at each occurrence (font_element.cpp)
