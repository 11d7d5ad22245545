// The definition reader: the text with its includes, tokens, items, defines, id values and the one
// diagnostic of a failed file. Element parsers read their items here.
#pragma once

#include "engine/core/base.h"

#include <cstdint>

enum TokenKind {
    TokenEnd = -1, // end of the text, or an error
    TokenDirective = 0,
    TokenIdentifier = 1,
    TokenEquals = 2,
    TokenTag = 3,
    TokenString = 4,
    TokenInteger = 5,
    TokenReal = 6,
};

// One tag or attribute. Kind 3 tag (Name is its whole text with the brackets, Value null), 4 string attribute
// (Value a NUL-terminated string), 5 integer and 6 real attribute (Value a 4-byte cell). The item owns both
// blocks; a parser that keeps a string takes the pointer and sets Value to null.
struct DefinitionItem {
    int32_t Kind;
    char* Name;
    void* Value;
};

// A define: kind 4 string, 5 integer, 6 real; value as in DefinitionItem.
struct Define {
    int32_t Kind;
    char* Name;
    void* Value;
};

struct DefineTableState {
    Define* Entries;
    uint32_t Count;
    uint32_t Capacity; // entries allocated; the table grows geometrically
};
extern DefineTableState DefineTable;

// The next token into the slot (a MemAlloc slot, null or holding a block). Kinds 0, 1, 3, 4 leave the text
// with a NUL; 5 and 6 leave a 4-byte cell; 2 leaves the slot as it was. -1 at the end of the text or on an
// error (DefinitionFailed() tells which).
int ReadToken(void** slot);
// The next tag or attribute, executing the directives met on the way. Frees the item's blocks first. 0 or -1.
int ReadDefinitionItem(DefinitionItem* item);
// After "#define": one entry appended to the table. 0 or -1.
int ReadDefine();
// After "#include": the named file's text is read next, then the text after the directive. 0 or -1.
int ReadInclude();
// The newest define named by the slot's identifier: its kind, with the slot holding a copy of its value;
// -1 when none has that name.
int FindDefine(void** slot);
// The ResourceId of an id string; -1 for a null or empty string (and for a name whose id would be -1).
ResourceId HashIdValue(const char* text);

// Starts reading one root file: empties the text and the defines, then reads the file whole. 0 or -1.
int OpenDefinitionSource(const char* path);
// Frees the text, the defines and the failure note.
void CloseDefinitionSource();

// ---- Diagnostics ----------------------------------------------------------------------------------------

// Where a token began: the file (an index into the files read), line and column, both from 1.
struct SourcePosition {
    uint32_t File, Line, Column;
};
// The start of the token read last.
SourcePosition LastTokenPosition();
// Records the reason of the failure at the last token, unless a failure is already recorded (the innermost
// one is the one reported). Always -1, so a caller can `return DefinitionFail(...)`.
int DefinitionFail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Adds one step of context to a recorded failure, such as `in <Material> "Wall" at data.inc:12:1`.
void AddFailureContext(const char* tag, const char* name, SourcePosition opened);
bool DefinitionFailed();
// The whole diagnostic line without its newline ("" when nothing failed).
const char* DefinitionFailureText();
// Where ParseDefinitionFile sends the line of a failed file (with its newline): stderr unless replaced (the
// fuzzer discards it). Null restores stderr.
using DefinitionDiagnosticFn = void (*)(const char* line);
void SetDefinitionDiagnosticSink(DefinitionDiagnosticFn sink);
