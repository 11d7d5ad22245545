// The id table's step of the build: from content/ids.tsv it writes the C++ constants the code uses, the
// #defines the definition files use, and copies of strings.txt whose keys name the table's strings.
//
//   content_ids <ids.tsv> <header.h> <defines.inc> [<strings.txt in> <strings.txt out>]...
//
// A table or strings file it cannot use stops the build with "file:line: reason".
#include "tools/name_solve.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    uint32_t Id;
    std::string Kind, Name, Package, What, Solved;
    bool InContent = true;
};

// A package cell with this ending marks an id the code already names but no package defines yet.
const std::string ToCome = " (to come)";

const std::set<std::string> Kinds = {
    "Texture", "Material", "Pass",  "Image",  "Sprite", "Animation", "Emiter",  "Button",
    "Font",    "Level",    "Sound", "Speech", "Raw",    "Label",     "Lipsync", "LocalizedString"};
const std::set<std::string> Packages = {"splash", "language", "common", "cave", "intro", "menu", "data"};

[[noreturn]] void Fail(const std::string& file, size_t line, const std::string& reason) {
    fprintf(stderr, "%s:%zu: %s\n", file.c_str(), line, reason.c_str());
    exit(1);
}

bool IsIdentifier(const std::string& name) {
    if (name.empty() || !isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::vector<Row> ReadTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail(path, 0, "cannot be read");
    std::vector<Row> rows;
    std::map<uint32_t, size_t> ids;
    std::map<std::string, size_t> names;
    std::string text;
    for (size_t line = 1; std::getline(in, text); ++line) {
        if (text.empty() || text[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream split(text);
        for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
        if (cells.size() != 5)
            Fail(path, line, "a row has five cells separated by tabs: id kind name package what");
        Row row;
        char* end = nullptr;
        unsigned long long id = strtoull(cells[0].c_str(), &end, 16);
        if (cells[0].rfind("0x", 0) != 0 || *end || id > 0xFFFFFFFFull)
            Fail(path, line, "'" + cells[0] + "' is no id (0x and eight hex digits)");
        row.Id = uint32_t(id);
        row.Kind = cells[1], row.Name = cells[2], row.Package = cells[3], row.What = cells[4];
        if (row.Package.size() > ToCome.size() &&
            row.Package.compare(row.Package.size() - ToCome.size(), ToCome.size(), ToCome) == 0) {
            row.Package.resize(row.Package.size() - ToCome.size());
            row.InContent = false;
        }
        if (!Kinds.count(row.Kind)) Fail(path, line, "'" + row.Kind + "' is no kind of resource");
        if (!IsIdentifier(row.Name)) Fail(path, line, "'" + row.Name + "' is no name (letters and digits)");
        if (!Packages.count(row.Package)) Fail(path, line, "'" + row.Package + "' is no package");
        if (row.Kind == "LocalizedString" && row.Package != "language")
            Fail(path, line, "a string lives in the language package");
        if (ids.count(row.Id))
            Fail(path, line, cells[0] + " is given on line " + std::to_string(ids[row.Id]) + " too");
        if (names.count(row.Name))
            Fail(path, line, row.Name + " is given on line " + std::to_string(names[row.Name]) + " too");
        ids[row.Id] = line, names[row.Name] = line;
        row.Solved = SolveName(row.Id, row.Name + "_");
        if (row.Solved.empty())
            Fail(path, line, "no name with the prefix " + row.Name + "_ carries " + cells[0]);
        rows.push_back(row);
    }
    return rows;
}

// Writes only when the bytes differ, so what depends on the file is not rebuilt for nothing.
void WriteIfChanged(const std::string& path, const std::string& bytes) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ifstream in(path, std::ios::binary);
    std::stringstream old;
    old << in.rdbuf();
    if (in && old.str() == bytes) return;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out.flush()) Fail(path, 0, "cannot be written");
}

std::string Header(const std::vector<Row>& rows) {
    std::string text =
        "// The fixed ids of the content, written by the build from content/ids.tsv: do not edit.\n"
        "#pragma once\n\n#include \"engine/core/base.h\"\n\nnamespace ContentId {\n";
    char line[200];
    for (const Row& row : rows) {
        snprintf(line, sizeof line, "constexpr ResourceId %s = 0x%08xu; // %s\n", row.Name.c_str(), row.Id,
                 row.Kind.c_str());
        text += line;
    }
    text +=
        "} // namespace ContentId\n\n"
        "// Every row of the table: its id, kind, solved name, the package that defines it, and whether the\n"
        "// package does yet (false for an id the code names ahead of its content).\n"
        "struct ContentIdRow {\n    ResourceId Id;\n    const char* Kind;\n    const char* Name;\n"
        "    const char* Package;\n    bool InContent;\n};\n\n"
        "inline constexpr ContentIdRow ContentIdTable[] = {\n";
    for (const Row& row : rows)
        text += "    {0x" + (std::stringstream() << std::hex << row.Id).str() + "u, \"" + row.Kind +
                "\", \"" + row.Solved + "\", \"" + row.Package + "\", " + (row.InContent ? "true" : "false") +
                "},\n";
    return text + "};\n";
}

std::string Defines(const std::vector<Row>& rows) {
    std::string text =
        "; The readable name of every fixed id, written by the build from content/ids.tsv: do not edit.\n";
    for (const Row& row : rows) text += "#define " + row.Name + " = \"" + row.Solved + "\"\n";
    return text;
}

// strings.txt is UTF-16 little-endian with its mark, one key TAB text CR LF per line; a key that is the name
// of a string in the table becomes its solved name, every other line is kept as it stands.
void RewriteStrings(const std::string& from, const std::string& to, const std::vector<Row>& rows) {
    std::ifstream in(from, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string bytes = read.str();
    if (!in) Fail(from, 0, "cannot be read");
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE' || bytes.size() % 2)
        Fail(from, 1, "is not UTF-16 little-endian with its byte-order mark");
    std::map<std::u16string, std::string> solved;
    for (const Row& row : rows)
        if (row.Kind == "LocalizedString")
            solved[std::u16string(row.Name.begin(), row.Name.end())] = row.Solved;
    std::u16string text;
    for (size_t i = 2; i < bytes.size(); i += 2)
        text += char16_t(uint8_t(bytes[i]) | uint16_t(uint8_t(bytes[i + 1])) << 8);
    std::u16string out = u"\uFEFF";
    size_t line = 1;
    for (size_t start = 0; start < text.size(); ++line) {
        size_t end = text.find(u'\n', start);
        std::u16string whole = text.substr(start, end == std::u16string::npos ? end : end + 1 - start);
        start = end == std::u16string::npos ? text.size() : end + 1;
        size_t tab = whole.find(u'\t');
        if (tab != std::u16string::npos && solved.count(whole.substr(0, tab))) {
            std::string name = solved[whole.substr(0, tab)];
            whole = std::u16string(name.begin(), name.end()) + whole.substr(tab);
        }
        out += whole;
    }
    std::string result;
    for (char16_t unit : out) result += char(unit & 0xFF), result += char(unit >> 8);
    WriteIfChanged(to, result);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2) {
        fprintf(stderr,
                "usage: content_ids <ids.tsv> <header.h> <defines.inc> [<strings in> <strings out>]...\n");
        return 2;
    }
    std::vector<Row> rows = ReadTable(argv[1]);
    WriteIfChanged(argv[2], Header(rows));
    WriteIfChanged(argv[3], Defines(rows));
    for (int i = 4; i + 1 < argc; i += 2) RewriteStrings(argv[i], argv[i + 1], rows);
    return 0;
}
