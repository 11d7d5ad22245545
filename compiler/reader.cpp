// The definition reader: one root file at a time, its includes read in place, tokens, items and defines.
//
// An #include does not move the rest of the text: the included file becomes a frame on a stack of sources,
// and reading passes from a finished frame into the one below it as if the bytes had been spliced in at the
// cursor (a token or comment that runs off the end of an included file goes on in the including text).
#include "compiler/reader.h"

#include "compiler/definition.h"
#include "compiler/rules.h"
#include "engine/core/memory.h"
#include "engine/core/number.h"
#include "platform/system.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

DefineTableState DefineTable;

namespace {

// One file read, once per #include executed: for positions and the include chain. Its name is kept once
// per distinct name, so a file included many times costs a few words each time.
struct SourceFile {
    uint32_t Name;  // index into Names
    int32_t Parent; // the file whose #include read it; -1 for the root
    SourcePosition IncludedAt;
};

struct SourceFrame {
    uint8_t* Bytes; // MemAlloc block, null when empty
    uint64_t Size, Pos;
    uint32_t Line, Column;
    uint32_t File;
};

struct SourceState {
    std::vector<SourceFrame> Frames; // [0] the root file, the top the file read now
    std::vector<SourceFile> Files;   // every file read
    std::vector<std::string> Names;  // the names of the files, as written
    std::unordered_map<std::string, uint32_t> NameIndex;
    uint64_t LiveBytes = 0; // the files of the frames still open: the root and the includes being read
    SourcePosition Token{0, 0, 0};
    std::string Text; // the token being read
};
SourceState DefinitionSource;

const std::string& FileName(uint32_t file) {
    return DefinitionSource.Names[DefinitionSource.Files[file].Name];
}

struct FailureState {
    bool Failed = false;
    std::string Where, Reason, Context, Chain;
    std::string Text; // the whole line, made when asked for
};
FailureState Failure;

const DefinitionFileSource* FileSource = nullptr;

void PrintToStderr(const char* line) {
    fputs(line, stderr);
}
DefinitionDiagnosticFn DiagnosticSink = PrintToStderr;

// ---- The source --------------------------------------------------------------------------------------

// The next byte, or -1 at the end of the text. Finished frames are passed over but kept: a frame whose end is
// the cursor still counts as open for the include cycle check.
inline int Peek() {
    auto& frames = DefinitionSource.Frames;
    for (size_t i = frames.size(); i-- > 0;) {
        const SourceFrame& f = frames[i];
        if (f.Pos < f.Size) return f.Bytes[f.Pos];
    }
    return -1;
}

void PopFinishedFrames() {
    auto& frames = DefinitionSource.Frames;
    while (frames.size() > 1 && frames.back().Pos >= frames.back().Size) {
        DefinitionSource.LiveBytes -= frames.back().Size;
        MemFree(&frames.back().Bytes);
        frames.pop_back();
    }
}

// Consumes the byte Peek returned.
inline void Next() {
    auto* f = &DefinitionSource.Frames.back();
    if (f->Pos >= f->Size) {
        PopFinishedFrames();
        f = &DefinitionSource.Frames.back();
    }
    if (f->Bytes[f->Pos++] == '\n') {
        f->Line += 1;
        f->Column = 1;
    } else {
        f->Column += 1;
    }
}

// Byte classes of the token table.
enum : uint8_t {
    ClassSpace = 1,      // TAB, LF, CR, space
    ClassIdentifier = 2, // full stop, underscore, 0-9, A-Z, a-z
    ClassNumber = 4,     // dollar, minus, full stop, comma, 0-9, A-X, a-x
    ClassTag = 8,        // less-than, slash and the identifier bytes
    ClassDirective = 16, // number sign, A-Z, a-z
    ClassComment = 32,   // all but CR and LF
    ClassString = 64,    // all but the double quote
};

struct ByteClassTable {
    uint8_t Of[256];
    constexpr ByteClassTable() : Of{} {
        for (int c = 0; c < 256; ++c) {
            bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            bool digit = c >= '0' && c <= '9';
            uint8_t k = 0;
            if (c == 9 || c == 10 || c == 13 || c == 32) k |= ClassSpace;
            if (letter || digit || c == '_' || c == '.') k |= ClassIdentifier | ClassTag;
            if (c == '<' || c == '/') k |= ClassTag;
            if (digit || c == '$' || c == '-' || c == '.' || c == ',' || (c >= 'A' && c <= 'X') ||
                (c >= 'a' && c <= 'x'))
                k |= ClassNumber;
            if (letter || c == '#') k |= ClassDirective;
            if (c != 10 && c != 13) k |= ClassComment;
            if (c != '"') k |= ClassString;
            Of[c] = k;
        }
    }
};
constexpr ByteClassTable ByteClasses;

// Consumes the bytes of one class, appending them to the token's text when keep is set; a run goes on into
// the frame below when the top one ends. A frame is left only for a byte that belongs to the run.
void TakeWhile(uint8_t mask, bool keep) {
    auto& frames = DefinitionSource.Frames;
    for (;;) {
        SourceFrame& f = frames.back();
        const uint8_t* bytes = f.Bytes;
        uint64_t at = f.Pos, start = at, size = f.Size;
        uint32_t line = f.Line, column = f.Column;
        while (at < size && (ByteClasses.Of[bytes[at]] & mask)) {
            if (bytes[at] == '\n') {
                line += 1;
                column = 1;
            } else {
                column += 1;
            }
            ++at;
        }
        if (keep) DefinitionSource.Text.append(reinterpret_cast<const char*>(bytes) + start, at - start);
        f.Pos = at;
        f.Line = line;
        f.Column = column;
        if (at < size) return;
        int c = Peek();
        if (c < 0 || !(ByteClasses.Of[c] & mask)) return;
        PopFinishedFrames();
    }
}

void MarkTokenStart() {
    PopFinishedFrames();
    const auto& f = DefinitionSource.Frames.back();
    DefinitionSource.Token = SourcePosition{f.File, f.Line, f.Column};
}

void FreeSource() {
    for (auto& frame : DefinitionSource.Frames) MemFree(&frame.Bytes);
    DefinitionSource.Frames.clear();
    DefinitionSource.Files.clear();
    DefinitionSource.Names.clear();
    DefinitionSource.NameIndex.clear();
    DefinitionSource.LiveBytes = 0;
    DefinitionSource.Token = SourcePosition{0, 0, 0};
}

void FreeDefines() {
    for (uint32_t i = DefineTable.Count; i-- > 0;) {
        MemFree(&DefineTable.Entries[i].Name);
        MemFree(&DefineTable.Entries[i].Value);
    }
    MemFree(&DefineTable.Entries);
    DefineTable = DefineTableState{};
}

// Reads a file whole and pushes it as the frame read next. 0 or -1 (with the reason recorded).
int PushFile(const char* name, int32_t parent, SourcePosition includedAt) {
    uint64_t room = DefinitionTextLimit - DefinitionSource.LiveBytes;
    void* bytes = nullptr;
    uint64_t size = 0;
    int read = ReadDefinitionFileBytes(name, &bytes, &size, room);
    if (read == -2)
        return DefinitionFail("'%s' would make the open files (the root and its includes being read) longer "
                              "than %llu MB",
                              name, (unsigned long long)(DefinitionTextLimit >> 20));
    if (read != 0)
        return DefinitionFail(parent < 0
                                  ? "%s: cannot read the file (missing, unreadable or not a regular file)"
                                  : "cannot read '%s' (missing, unreadable or not a regular file)",
                              name);
    DefinitionSource.LiveBytes += size;
    auto named = DefinitionSource.NameIndex.try_emplace(name, uint32_t(DefinitionSource.Names.size()));
    if (named.second) DefinitionSource.Names.push_back(name);
    DefinitionSource.Files.push_back(SourceFile{named.first->second, parent, includedAt});
    DefinitionSource.Frames.push_back(SourceFrame{static_cast<uint8_t*>(bytes), size, 0, 1, 1,
                                                  uint32_t(DefinitionSource.Files.size() - 1)});
    return 0;
}

// ---- Tokens ------------------------------------------------------------------------------------------

int StoreText(void** slot) {
    const std::string& text = DefinitionSource.Text;
    if (!MemAlloc(slot, text.size() + 1)) return DefinitionFail("out of memory");
    memcpy(*slot, text.c_str(), text.size() + 1);
    return 0;
}

const char* ShowByte(int c, char* buffer) {
    if (c > 32 && c < 127)
        snprintf(buffer, 16, "'%c'", c);
    else
        snprintf(buffer, 16, "byte 0x%02X", unsigned(c));
    return buffer;
}

} // namespace

int ReadToken(void** slot) {
    std::string& text = DefinitionSource.Text;
    int c;
    for (;;) {
        TakeWhile(ClassSpace, false);
        c = Peek();
        if (c < 0) return TokenEnd;
        MarkTokenStart();
        if (c != ';') break;
        // A comment runs to the next line break; the end of the text inside it ends the text.
        TakeWhile(ClassComment, false);
    }
    text.clear();
    char shown[16];
    uint8_t kind = ByteClasses.Of[c];
    if (c == '"') {
        Next();
        for (;;) {
            TakeWhile(ClassString, true);
            if (Peek() < 0) return DefinitionFail("the string has no closing double quote");
            Next();
            if (Peek() != '"') break;
            // A pair of quotes does not end the string and stays in it.
            Next();
            text += "\"\"";
        }
        // The string ends at its first NUL, as every reader of the value will take it.
        text.resize(strlen(text.c_str()));
        return StoreText(slot) == 0 ? TokenString : TokenEnd;
    }
    if (c == '=') {
        Next();
        return TokenEquals;
    }
    if (c == '#') {
        TakeWhile(ClassDirective, true);
        return StoreText(slot) == 0 ? TokenDirective : TokenEnd;
    }
    if (c == '<') {
        TakeWhile(ClassTag, true);
        c = Peek();
        if (c == '>') {
            Next();
            text += '>';
        } else if (c >= 0) { // the end of the text ends the tag without its bracket
            return DefinitionFail(
                "%s inside the tag '%s' (a tag holds only its name: no spaces, no attributes)",
                ShowByte(c, shown), text.c_str());
        }
        return StoreText(slot) == 0 ? TokenTag : TokenEnd;
    }
    if (c == '-' || c == '$' || (c >= '0' && c <= '9')) {
        TakeWhile(ClassNumber, true);
        uint32_t cell = 0;
        int number = ParseNumberLiteral(text.c_str(), &cell);
        if (number < 0) {
            if (strchr(text.c_str(), '.') && !strpbrk(text.c_str(), "Ff"))
                return DefinitionFail("'%s' is not a number (a real needs its F: %sF)", text.c_str(),
                                      text.c_str());
            if (strchr(text.c_str(), ','))
                return DefinitionFail(
                    "'%s' is not a number (a comma belongs to the number; separate attributes "
                    "with spaces)",
                    text.c_str());
            return DefinitionFail("'%s' is not a number", text.c_str());
        }
        if (!MemAlloc(slot, 4)) return DefinitionFail("out of memory");
        memcpy(*slot, &cell, 4);
        return number == NumberFloat ? TokenReal : TokenInteger;
    }
    if (kind & ClassIdentifier) { // digits were taken by the numbers above
        TakeWhile(ClassIdentifier, true);
        return StoreText(slot) == 0 ? TokenIdentifier : TokenEnd;
    }
    const auto& token = DefinitionSource.Token;
    if (c == 0xEF && token.Line == 1 && token.Column == 1)
        return DefinitionFail("the file starts with a UTF-8 signature (EF BB BF); save it without one");
    return DefinitionFail("%s starts no token", ShowByte(c, shown));
}

int FindDefine(void** slot) {
    const char* name = static_cast<const char*>(*slot);
    for (uint32_t i = DefineTable.Count; i-- > 0;) {
        const Define& define = DefineTable.Entries[i];
        if (strcmp(define.Name, name) != 0)
            continue; // byte for byte, as CompareStrings, without its two strlen
        size_t bytes = define.Kind == TokenString ? strlen(static_cast<const char*>(define.Value)) + 1 : 4;
        if (!MemAlloc(slot, bytes)) return -1;
        memcpy(*slot, define.Value, bytes);
        return define.Kind;
    }
    return -1;
}

int ReadDefine() {
    void* token = nullptr;
    if (ReadToken(&token) != TokenIdentifier) {
        MemFree(&token);
        return DefinitionFail("#define wants a name");
    }
    if (DefineTable.Count == DefineTable.Capacity) {
        uint32_t capacity = DefineTable.Capacity ? DefineTable.Capacity * 2 : 16;
        if (!MemAlloc(&DefineTable.Entries, size_t(capacity) * sizeof(Define))) {
            MemFree(&token);
            return DefinitionFail("out of memory");
        }
        DefineTable.Capacity = capacity;
    }
    Define* entry = &DefineTable.Entries[DefineTable.Count];
    *entry = Define{0, static_cast<char*>(token), nullptr};
    token = nullptr;
    int result = -1;
    int kind = ReadToken(&token);
    if (kind != TokenEquals) {
        DefinitionFail("#define %s wants '=' and a value", entry->Name);
    } else {
        kind = ReadToken(&token);
        if (kind == TokenString || kind == TokenInteger || kind == TokenReal) {
            entry->Kind = kind;
            result = 0;
        } else if (kind == TokenIdentifier) {
            // Only earlier entries are searched: the one being defined is not counted yet.
            std::string name = static_cast<const char*>(token);
            entry->Kind = FindDefine(&token);
            if (entry->Kind < 0)
                DefinitionFail("no define is named '%s'", name.c_str());
            else
                result = 0;
        } else if (!DefinitionFailed()) {
            DefinitionFail("#define %s wants a string, a number or the name of a define", entry->Name);
        }
    }
    if (result != 0) {
        MemFree(&token);
        MemFree(&entry->Name);
        return -1;
    }
    entry->Value = token;
    DefineTable.Count += 1;
    return 0;
}

int ReadInclude() {
    SourcePosition at = DefinitionSource.Token; // the directive's own position
    void* token = nullptr;
    int kind = ReadToken(&token);
    if (kind != TokenString) {
        MemFree(&token);
        return DefinitionFail("#include wants a file name in double quotes");
    }
    const char* name = static_cast<const char*>(token);
    DefinitionSource.Token = at; // a refused include is reported at its directive
    std::string native = NativePath(name);
    int result = 0;
    // Every frame still on the stack holds the directive just read: including one of them again can only
    // repeat this directive for ever.
    for (const auto& frame : DefinitionSource.Frames)
        if (NativePath(FileName(frame.File).c_str()) == native) {
            result = DefinitionFail("#include \"%s\" includes itself (an include cycle)", name);
            break;
        }
    if (result == 0 && DefinitionSource.Frames.size() > DefinitionIncludeDepthLimit)
        result = DefinitionFail("#include \"%s\" nests includes deeper than %u", name,
                                DefinitionIncludeDepthLimit);
    if (result == 0) result = PushFile(name, int32_t(DefinitionSource.Frames.back().File), at);
    MemFree(&token);
    return result;
}

int ReadDefinitionItem(DefinitionItem* item) {
    MemFree(&item->Name);
    MemFree(&item->Value);
    item->Kind = 0;
    void* token = nullptr;
    for (;;) {
        int kind = ReadToken(&token);
        if (kind == TokenDirective) {
            bool include = strcmp(static_cast<char*>(token), "#include") == 0;
            bool define = strcmp(static_cast<char*>(token), "#define") == 0;
            if (!include && !define) {
                DefinitionFail("unknown directive '%s' (there are #define and #include)",
                               static_cast<char*>(token));
                MemFree(&token);
                return -1;
            }
            if ((include ? ReadInclude() : ReadDefine()) != 0) {
                MemFree(&token);
                return -1;
            }
            continue;
        }
        if (kind == TokenTag) {
            *item = DefinitionItem{TokenTag, static_cast<char*>(token), nullptr};
            return 0;
        }
        if (kind == TokenIdentifier) break;
        MemFree(&token);
        if (kind == TokenEnd) {
            if (!DefinitionFailed()) DefinitionFail("the text ends before </OPUX>");
            return -1;
        }
        return DefinitionFail("a tag or an attribute name was expected here");
    }
    char* name = static_cast<char*>(token);
    SourcePosition start = DefinitionSource.Token;
    token = nullptr;
    int kind = ReadToken(&token);
    if (kind != TokenEquals) {
        MemFree(&token);
        if (!DefinitionFailed()) DefinitionFail("the attribute '%s' wants '=' and a value", name);
        MemFree(&name);
        return -1;
    }
    kind = ReadToken(&token);
    if (kind == TokenIdentifier) {
        std::string value = static_cast<const char*>(token);
        kind = FindDefine(&token);
        if (kind < 0) {
            DefinitionFail("no define is named '%s'%s", value.c_str(),
                           value[0] == '.' ? " (a number starts with a digit: write 0.5F, not .5F)"
                                           : " (a string value needs double quotes)");
        }
    } else if (kind != TokenString && kind != TokenInteger && kind != TokenReal) {
        if (!DefinitionFailed()) DefinitionFail("the attribute '%s' wants a value after '='", name);
        kind = -1;
    }
    if (kind < 0) {
        MemFree(&token);
        MemFree(&name);
        return -1;
    }
    *item = DefinitionItem{kind, name, token};
    DefinitionSource.Token = start; // what the element says about an attribute, it says at its name
    return 0;
}

ResourceId HashIdValue(const char* text) {
    if (!text || !text[0]) return NoId;
    return HashName(text);
}

// ---- Files -------------------------------------------------------------------------------------------

namespace {

int ReadFromFileSystem(void*, const char* path, void** slot, uint64_t* size, uint64_t limit) {
    *slot = nullptr;
    *size = 0;
    int file = OpenFile(path, FileRead);
    if (file < 0) return -1;
    int64_t length = GetFileSize(file);
    int result = -1;
    if (length >= 0 && uint64_t(length) > limit) {
        result = -2;
    } else if (length == 0) {
        result = 0;
    } else if (length > 0 && MemAlloc(slot, size_t(length))) {
        result = ReadFileAt(file, 0, *slot, size_t(length));
        *size = uint64_t(length);
    }
    if (CloseFile(file) != 0) result = -1;
    if (result != 0) {
        MemFree(slot);
        *size = 0;
    }
    return result;
}

int ReadFromMemory(void* user, const char* path, void** slot, uint64_t* size, uint64_t limit) {
    *slot = nullptr;
    *size = 0;
    const auto* files = static_cast<const DefinitionFileSet*>(user);
    auto found = files->find(NativePath(path));
    if (found == files->end()) return -1;
    const std::string& bytes = found->second;
    if (bytes.size() > limit) return -2;
    if (bytes.empty()) return 0;
    if (!MemAlloc(slot, bytes.size())) return -1;
    memcpy(*slot, bytes.data(), bytes.size());
    *size = bytes.size();
    return 0;
}

} // namespace

const DefinitionFileSource FileSystemDefinitionFiles = {ReadFromFileSystem, nullptr};

DefinitionFileSource MemoryDefinitionFiles(const DefinitionFileSet* files) {
    return DefinitionFileSource{ReadFromMemory, const_cast<DefinitionFileSet*>(files)};
}

void SetDefinitionFileSource(const DefinitionFileSource* source) {
    FileSource = source;
}

int ReadDefinitionFileBytes(const char* path, void** slot, uint64_t* size, uint64_t limit) {
    const DefinitionFileSource* source = FileSource ? FileSource : &FileSystemDefinitionFiles;
    return source->Read(source->User, path, slot, size, limit);
}

// ---- The root file -----------------------------------------------------------------------------------

int OpenDefinitionSource(const char* path) {
    CloseDefinitionSource();
    if (!path) return DefinitionFail("no file name");
    DefinitionSource.Files.reserve(16);
    return PushFile(path, -1, SourcePosition{0, 0, 0});
}

void CloseDefinitionSource() {
    FreeSource();
    FreeDefines();
    Failure = FailureState{};
}

int ParseDefinitionFile(const char* path) {
    int result = -1;
    DefinitionItem item{};
    if (OpenDefinitionSource(path) == 0) {
        if (ReadDefinitionItem(&item) != 0 || item.Kind != TokenTag || strcmp(item.Name, "<OPUX>") != 0) {
            if (!DefinitionFailed()) DefinitionFail("the file must begin with <OPUX>");
        } else {
            for (;;) {
                if (ReadDefinitionItem(&item) != 0) break;
                if (item.Kind == TokenTag && strcmp(item.Name, "</OPUX>") == 0) {
                    result = 0;
                    break;
                }
                const ElementRule* element = item.Kind == TokenTag ? FindTopLevelElement(item.Name) : nullptr;
                if (!element) {
                    RefuseAtRoot(&item);
                    break;
                }
                MemFree(&item.Name);
                if (ParseTopLevelElement(element) == NoId) break;
            }
        }
    }
    MemFree(&item.Name);
    MemFree(&item.Value);
    if (result != 0) DiagnosticSink((std::string(DefinitionFailureText()) + "\n").c_str());
    CloseDefinitionSource();
    return result;
}

// ---- Diagnostics -------------------------------------------------------------------------------------

namespace {

std::string FormatPosition(SourcePosition at) {
    const auto& files = DefinitionSource.Files;
    const char* name = at.File < files.size() ? FileName(at.File).c_str() : "?";
    return std::string(name) + ":" + std::to_string(at.Line) + ":" + std::to_string(at.Column);
}

} // namespace

SourcePosition LastTokenPosition() {
    return DefinitionSource.Token;
}

bool DefinitionFailed() {
    return Failure.Failed;
}

int DefinitionFail(const char* format, ...) {
    if (Failure.Failed) return -1;
    Failure.Failed = true;
    char reason[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reason, sizeof reason, format, arguments);
    va_end(arguments);
    Failure.Reason = reason;
    const auto& files = DefinitionSource.Files;
    if (files.empty()) return -1; // the root file itself could not be read: the reason names it
    SourcePosition at = DefinitionSource.Token;
    if (at.Line == 0) at = SourcePosition{at.File, 1, 1};
    Failure.Where = FormatPosition(at);
    for (int32_t file = int32_t(at.File); file >= 0 && size_t(file) < files.size();) {
        const SourceFile& f = files[size_t(file)];
        if (f.Parent < 0) break;
        Failure.Chain += "; included from " + FormatPosition(f.IncludedAt);
        file = f.Parent;
    }
    return -1;
}

void AddFailureContext(const char* tag, const char* name, SourcePosition opened) {
    if (!Failure.Failed || DefinitionSource.Files.empty()) return;
    Failure.Context += std::string("; in ") + tag;
    if (name) Failure.Context += std::string(" \"") + name + "\"";
    Failure.Context += " opened at " + FormatPosition(opened);
}

void SetDefinitionDiagnosticSink(DefinitionDiagnosticFn sink) {
    DiagnosticSink = sink ? sink : PrintToStderr;
}

const char* DefinitionFailureText() {
    if (!Failure.Failed) return "";
    Failure.Text = Failure.Where.empty() ? Failure.Reason : Failure.Where + ": " + Failure.Reason;
    Failure.Text += Failure.Context + Failure.Chain;
    return Failure.Text.c_str();
}
