// The definition reader: tokens, items, defines, includes, the root, and the one-line diagnostic.
#include "compiler/compile_test_fixture.h"
#include "compiler/definition.h"
#include "compiler/reader.h"
#include "engine/core/memory.h"
#include "engine/render/material.h"
#include "engine/scene/raw.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class ReaderTest : public CompileTest {
  protected:
    // The material "m" of a text whose root holds one <Material> with Name "m" and the given items.
    const Material* MaterialOf(const std::string& items, const std::string& before = "") {
        if (Compile(before + "<OPUX><Material>Name=\"m\" " + items + "\n</Material></OPUX>") != 0)
            return nullptr;
        return GetMaterial(HashName("m"));
    }
};

TEST_F(ReaderTest, RootAndTokenTable) {
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"", -1},
        {"   \r\n\t ; only a comment", -1},
        {"<Material>Name=\"m\"</Material>", -1},
        {"<OPUX></OPUX>", 0},
        {"#define A = 1 <OPUX></OPUX>", 0},
        {"<OPUX></OPUX> \x01 <<< #include \"missing.inc\" \"unterminated", 0},
        {"\xEF\xBB\xBF<OPUX></OPUX>", -1},
        {"<OPUX><material>Name=\"m\"</material></OPUX>", -1},
        {"<OPUX>< Material>Name=\"m\"</Material></OPUX>", -1},
        {"<OPUX><Material Name=\"m\"></Material></OPUX>", -1},
        {"<OPUX><Material;>Name=\"m\"</Material></OPUX>", -1},
        {"<OPUX></OPUX", -1},           // a tag the end of the text cut off is not </OPUX>
        {"<OPUX>", -1},                 // the text ends before </OPUX>
        {"<OPUX>Flags = 1</OPUX>", -1}, // an attribute at the root
        {"<OPUX><UserData></UserData></OPUX>", -1},
        {"<OPUX></Material></OPUX>", -1},
        {"<OPUX>#Define A = 1</OPUX>", -1},
        {"<OPUX>#define = 1</OPUX>", -1},
        {"<OPUX>#define A 1</OPUX>", -1},
        {"<OPUX>#define A = <Material></OPUX>", -1},
        {"<OPUX>#include missing</OPUX>", -1},
        {"<OPUX>#include \"missing.inc\"</OPUX>", -1},
        {"<OPUX><Material>Name=\"m\" Flags</Material></OPUX>", -1},
        {"<OPUX><Material>Name=\"m\" Flags = </Material></OPUX>", -1},
        {"<OPUX><Material>Name=\"m\" Flags = #define A = 1 </Material></OPUX>", -1},
        {"<OPUX><Material>Name=\"m\" = 1</Material></OPUX>", -1},
        {"<OPUX><Material>Name=\"m</Material></OPUX>", -1},
        {"<OPUX><Material>Name=\"m\" Flags = 12A</Material></OPUX>", -1},
        {"<OPUX><Material>Name=\"m\" Flags = @</Material></OPUX>", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compile(c.text), c.result) << c.text;
        EXPECT_EQ(c.result != 0, !diagnostic.empty()) << c.text << " -> " << diagnostic;
        EXPECT_EQ(MaterialRegistry.Count, 0u) << c.text;
    }
}

TEST_F(ReaderTest, ValuesAndSpacing) {
    struct Case {
        const char* items;
        uint32_t flags;
        uint32_t x;
    } cases[] = {
        {"Flags=3", 3, 0},
        {"Flags\n=\n3", 3, 0},
        {"Flags = 3;a comment straight after the value\n", 3, 0},
        {"Flags = 0x10 <UserData>x=1.5F</UserData>", 16, Bits(1.5f)},
        {"<UserData>x=0,5F</UserData>", 2, Bits(0.5f)},
        {"<UserData>x=-2F</UserData>", 2, Bits(-2.0f)},
        {"<UserData>x=-1</UserData>", 2, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        const Material* m = MaterialOf(c.items);
        ASSERT_NE(m, nullptr) << c.items << " -> " << diagnostic;
        EXPECT_EQ(m->Flags, c.flags) << c.items;
        EXPECT_EQ(m->UserData[0], c.x) << c.items;
        ResetDefinitionRegistries();
    }
    for (const char* bad : {"<UserData>x=1.5</UserData>", "<UserData>x=.5F</UserData>",
                            "<UserData>x=1,y=2</UserData>", "Flags = 4294967296"}) {
        EXPECT_EQ(MaterialOf(bad), nullptr) << bad;
        ResetDefinitionRegistries();
    }
}

TEST_F(ReaderTest, Strings) {
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"\"a;b\"", "a;b"},
        {"\"a\"\"b\"", "a\"\"b"},
        {"\"a\"\"\"", "a\"\""},
        {"\"line\r\nnext\"", "line\r\nnext"},
        {"\"\xC3\xA9t\xE9\"", "\xC3\xA9t\xE9"},
    };
    for (const Case& c : cases) {
        std::string text = std::string("<OPUX><Material>Name=") + c.text + "</Material></OPUX>";
        ASSERT_EQ(Compile(text), 0) << text << " -> " << diagnostic;
        const Material* m = GetMaterial(HashName(c.name));
        ASSERT_NE(m, nullptr) << text;
        EXPECT_STREQ(m->Name, c.name);
        ResetDefinitionRegistries();
    }
}

TEST_F(ReaderTest, Defines) {
    const Material* m = MaterialOf("Flags = A", "#define A = 1 #define A = 2\n");
    ASSERT_NE(m, nullptr) << diagnostic;
    EXPECT_EQ(m->Flags, 2u); // the newest wins
    ResetDefinitionRegistries();

    m = MaterialOf("Flags = B", "#define A = 1 #define B = A #define A = 2\n");
    ASSERT_NE(m, nullptr) << diagnostic;
    EXPECT_EQ(m->Flags, 1u); // a value is copied when it is used
    ResetDefinitionRegistries();

    m = MaterialOf("Flags = 3", "#define Flags = 5\n");
    ASSERT_NE(m, nullptr) << diagnostic;
    EXPECT_EQ(m->Flags, 3u); // attribute names are never substituted
    ResetDefinitionRegistries();

    m = MaterialOf("Pass0 = P <UserData>x = .5F</UserData>", "#define P = \"pass\" #define .5F = 0.5F\n");
    ASSERT_NE(m, nullptr) << diagnostic;
    EXPECT_EQ(m->Pass[0], HashName("pass"));
    EXPECT_EQ(m->UserData[0], Bits(0.5f));
    ResetDefinitionRegistries();

    // A define inside the root, used after it; a define's name is looked up case by case.
    ASSERT_EQ(Compile("<OPUX>#define N = \"m\" <Material>Name = N</Material></OPUX>"), 0) << diagnostic;
    EXPECT_NE(GetMaterial(HashName("m")), nullptr);
    ResetDefinitionRegistries();
    EXPECT_EQ(MaterialOf("Flags = a", "#define A = 1\n"), nullptr);
    EXPECT_EQ(MaterialOf("Flags = A"), nullptr); // no defines at all
    EXPECT_EQ(MaterialOf("Flags = B", "#define B = B\n"), nullptr);

    // Defines end with their root file.
    ASSERT_EQ(Compile("#define A = 1 <OPUX></OPUX>"), 0);
    EXPECT_EQ(MaterialOf("Flags = A"), nullptr);
}

TEST_F(ReaderTest, Includes) {
    // Attributes from an include inside an element, through a nested include, with a backslash path.
    files["flags.inc"] = "Flags = 7 #include \"sub\\pass.inc\"";
    files["sub/pass.inc"] = "Pass1 = \"p\"\n";
    const Material* m = MaterialOf("#include \"flags.inc\"");
    ASSERT_NE(m, nullptr) << diagnostic;
    EXPECT_EQ(m->Flags, 7u);
    EXPECT_EQ(m->Pass[1], HashName("p"));
    ResetDefinitionRegistries();

    // An included file that ends without whitespace runs on into the text after the directive.
    files["one.inc"] = "Flags = 1";
    m = MaterialOf("#include \"one.inc\"0");
    ASSERT_NE(m, nullptr) << diagnostic;
    EXPECT_EQ(m->Flags, 10u);
    ResetDefinitionRegistries();

    // So does a comment at its end: it swallows the rest of the including line.
    files["comment.inc"] = "Flags = 1 ; the last line has no line break";
    m = MaterialOf("#include \"comment.inc\" Pass0 = 5\nPass2 = 6");
    ASSERT_NE(m, nullptr) << diagnostic;
    EXPECT_EQ(m->Pass[0], NoId);
    EXPECT_EQ(m->Pass[2], 6u);
    ResetDefinitionRegistries();

    // The same file of defines twice in a row; an empty include.
    files["defs.inc"] = "#define A = 4";
    files["empty.inc"] = "";
    m = MaterialOf("Flags = A", "#include \"defs.inc\" #include \"empty.inc\" #include \"defs.inc\"\n");
    ASSERT_NE(m, nullptr) << diagnostic;
    EXPECT_EQ(m->Flags, 4u);
    ResetDefinitionRegistries();

    // A whole element from an include, and the root's closing tag too.
    files["element.inc"] = "<Material>Name=\"e\"</Material></OPUX>";
    ASSERT_EQ(Compile("<OPUX>#include \"element.inc\""), 0) << diagnostic;
    EXPECT_NE(GetMaterial(HashName("e")), nullptr);
}

TEST_F(ReaderTest, IncludeCyclesAndDepth) {
    files["self.inc"] = "Flags = 1 #include \"self.inc\" Pass0 = 1";
    files["tail.inc"] = "#include \"tail.inc\"";
    files["a.inc"] = "#include \"b.inc\"";
    files["b.inc"] = "Flags = 2\n#include \"a.inc\"";
    for (const char* name : {"self.inc", "tail.inc", "a.inc"}) {
        EXPECT_EQ(MaterialOf(std::string("#include \"") + name + "\""), nullptr) << name;
        EXPECT_NE(diagnostic.find("include cycle"), std::string::npos) << diagnostic;
    }
    // A chain of includes: as deep as the limit works, one more fails.
    auto chain = [&](uint32_t depth) {
        for (uint32_t i = 0; i < depth; ++i)
            files["d" + std::to_string(i)] =
                i + 1 < depth ? "#include \"d" + std::to_string(i + 1) + "\"" : std::string("Flags = 9");
        return MaterialOf("#include \"d0\"");
    };
    const Material* m = chain(DefinitionIncludeDepthLimit);
    ASSERT_NE(m, nullptr) << diagnostic;
    EXPECT_EQ(m->Flags, 9u);
    ResetDefinitionRegistries();
    EXPECT_EQ(chain(DefinitionIncludeDepthLimit + 1), nullptr);
    EXPECT_NE(diagnostic.find("deeper"), std::string::npos) << diagnostic;
}

// What is capped is the files open at once, not all that was read: more than the cap's worth of includes
// read one after the other compiles, and each file is offered the room its open parents leave.
std::vector<std::pair<std::string, uint64_t>> Offered; // file, limit it was read with

TEST_F(ReaderTest, TheCapCountsTheOpenFilesOnly) {
    files["big.inc"] = std::string(1 << 20, ' ');
    std::string text = "<OPUX>\n";
    for (uint64_t i = 0; i <= (DefinitionTextLimit >> 20); ++i) text += "#include \"big.inc\"\n";
    EXPECT_EQ(Compile(text + "</OPUX>"), 0) << diagnostic;

    static DefinitionFileSource memory;
    memory = source;
    DefinitionFileSource recording{
        [](void* user, const char* path, void** slot, uint64_t* size, uint64_t limit) {
            Offered.push_back({path, limit});
            return memory.Read(user, path, slot, size, limit);
        },
        source.User};
    SetDefinitionFileSource(&recording);
    files["outer.inc"] = std::string(1000, ' ') + "#include \"inner.inc\"";
    files["inner.inc"] = std::string(300, ' ');
    const std::string root = "<OPUX>#include \"outer.inc\" #include \"inner.inc\"</OPUX>";
    Offered.clear();
    EXPECT_EQ(Compile(root), 0) << diagnostic;
    const uint64_t rootBytes = root.size();
    EXPECT_EQ(Offered, (std::vector<std::pair<std::string, uint64_t>>{
                           {"root.inc", DefinitionTextLimit},
                           {"outer.inc", DefinitionTextLimit - rootBytes},
                           {"inner.inc", DefinitionTextLimit - rootBytes - files["outer.inc"].size()},
                           {"inner.inc", DefinitionTextLimit - rootBytes}, // outer.inc was let go
                       }));
    // A file that would not fit into the room left fails the root file, naming it.
    files["huge.inc"] = "x";
    recording.Read = [](void* user, const char* path, void** slot, uint64_t* size, uint64_t limit) {
        return std::string(path) == "huge.inc" ? -2 : memory.Read(user, path, slot, size, limit);
    };
    EXPECT_EQ(Compile("<OPUX>\n#include \"huge.inc\"</OPUX>"), -1);
    EXPECT_NE(diagnostic.find("root.inc:2:1: 'huge.inc' would make the open files"), std::string::npos)
        << diagnostic;
    SetDefinitionFileSource(&source);
}

// Reading an include is reading its bytes spliced in at the cursor. A text cut anywhere, even inside a
// token, a string or a comment, and read back through a chain of includes whose last one holds the first
// piece, gives the same result and the same records as the text itself.
TEST_F(ReaderTest, IncludesReadAsIfSpliced) {
    const char* texts[] = {
        "#define P = \"pass\" ; the pass\r\n<OPUX>\n<Material>\n  Name = \"a \"\"b\"\"\" Flags=0x11 ; flags\n"
        "  Pass0 = P Pass1=12345 <UserData> x = 1.25F y=-7 </UserData>\n</Material>\n"
        "<Raw>Name=\"r\" <UserData>x=3</UserData></Raw>\n<Material>Name=\"c\"</Material></OPUX>",
        "<OPUX><Material>Name=\"m\" Flags = 1.5</Material></OPUX>",
        "<OPUX><Material>Name=\"m\" ; no end",
    };
    auto dump = [] {
        std::string out;
        for (uint32_t i = 0; i < MaterialRegistry.Count; ++i) {
            const Material* m = MaterialRegistry.Entries[i].Rec;
            out += std::string(m->Name) + " " + std::to_string(m->Flags);
            for (uint32_t word : m->UserData) out += " " + std::to_string(word);
            for (ResourceId pass : m->Pass) out += " " + std::to_string(pass);
            out += "\n";
        }
        for (uint32_t i = 0; i < RawRegistry.Count; ++i)
            out += std::string(RawRegistry.Entries[i].Rec->Name) +
                   std::to_string(RawRegistry.Entries[i].Rec->UserData);
        return out;
    };
    uint32_t seed = 7;
    for (const char* text : texts) {
        int expected = Compile(text);
        std::string records = dump();
        ASSERT_EQ(ResetDefinitionRegistries(), 0);
        std::string whole = text;
        for (size_t cut = 0; cut <= whole.size() * 3; ++cut) {
            // Every single cut, then random sets of up to five cuts.
            std::vector<size_t> cuts;
            if (cut <= whole.size()) {
                cuts.push_back(cut);
            } else {
                for (int n = 0; n < 5; ++n) {
                    seed = seed * 1103515245u + 12345u;
                    cuts.push_back((seed >> 8) % (whole.size() + 1));
                }
                std::sort(cuts.begin(), cuts.end());
            }
            cuts.push_back(whole.size());
            // The pieces in order s0 s1 ... sn: file k holds "#include" of file k+1, then piece n-k.
            size_t pieces = cuts.size();
            std::vector<std::string> piece;
            size_t from = 0;
            for (size_t c : cuts) {
                piece.push_back(whole.substr(from, c - from));
                from = c;
            }
            // A piece after a directive must not begin with a quote, which would run on into its file name.
            bool quoted = false;
            for (size_t k = 0; k + 1 < pieces; ++k)
                quoted = quoted || piece[pieces - 1 - k].rfind('"', 0) == 0;
            if (quoted) continue;
            files.clear();
            std::string root;
            for (size_t k = 0; k < pieces; ++k) {
                std::string body = k + 1 < pieces ? "#include \"p" + std::to_string(k + 1) + "\"" : "";
                body += piece[pieces - 1 - k];
                if (k == 0)
                    root = body;
                else
                    files["p" + std::to_string(k)] = body;
            }
            ASSERT_EQ(Compile(root), expected) << text << " cut at " << cut << ": " << diagnostic;
            ASSERT_EQ(dump(), records) << text << " cut at " << cut;
            ASSERT_EQ(ResetDefinitionRegistries(), 0);
        }
    }
}

TEST_F(ReaderTest, NothingIsReadAfterTheRoot) {
    ASSERT_EQ(Compile("<OPUX><Material>Name=\"a\"</Material></OPUX><Material>Name=\"b\"</Material>"), 0);
    EXPECT_NE(GetMaterial(HashName("a")), nullptr);
    EXPECT_EQ(GetMaterial(HashName("b")), nullptr);
    EXPECT_EQ(MaterialRegistry.Count, 1u);
}

TEST_F(ReaderTest, TokensOneByOne) {
    files["tokens.inc"] = "#define ident .5F = <Tag/.x_1> \"s\"\"\" 0x10 -2F ;c\n$ff";
    ASSERT_EQ(OpenDefinitionSource("tokens.inc"), 0);
    struct Expect {
        int kind;
        const char* text;
        uint32_t cell;
    } expected[] = {
        {TokenDirective, "#define", 0}, {TokenIdentifier, "ident", 0},     {TokenIdentifier, ".5F", 0},
        {TokenEquals, nullptr, 0},      {TokenTag, "<Tag/.x_1>", 0},       {TokenString, "s\"\"", 0},
        {TokenInteger, nullptr, 16},    {TokenReal, nullptr, Bits(-2.0f)}, {TokenInteger, nullptr, 255},
        {TokenEnd, nullptr, 0},
    };
    void* slot = nullptr;
    for (const Expect& e : expected) {
        ASSERT_EQ(ReadToken(&slot), e.kind);
        if (e.text) {
            EXPECT_STREQ(static_cast<char*>(slot), e.text);
        }
        if (e.kind == TokenInteger || e.kind == TokenReal) {
            uint32_t cell;
            memcpy(&cell, slot, 4);
            EXPECT_EQ(cell, e.cell);
        }
    }
    EXPECT_FALSE(DefinitionFailed());
    MemFree(&slot);
    CloseDefinitionSource();
}

TEST_F(ReaderTest, IdValues) {
    EXPECT_EQ(HashIdValue(nullptr), NoId);
    EXPECT_EQ(HashIdValue(""), NoId);
    EXPECT_EQ(HashIdValue("abc"), HashName("abc"));
}

TEST_F(ReaderTest, Diagnostics) {
    files["inner.inc"] = "Flags = 1\n  Bogus = 2";
    struct Case {
        const char* text;
        const char* where; // the start of the line
        const char* words; // somewhere in it
    } cases[] = {
        {"\xEF\xBB\xBF<OPUX>", "root.inc:1:1: ", "UTF-8 signature"},
        {"<OPUX>\n  <Material>Name=\"m\"\n    Flags = 1.5\n</Material></OPUX>", "root.inc:3:13: ", "1.5F"},
        {"<OPUX>\n<Material>Name=\"wall\"\n#include \"inner.inc\"\n</Material></OPUX>", "inner.inc:2:3: ",
         "has no attribute 'Bogus'; in <Material> \"wall\" opened at root.inc:2:1; included from "
         "root.inc:3:1"},
        {"<OPUX><Material>\nName=\"m\" Name=\"n\"</Material></OPUX>", "root.inc:2:10: ", "given twice"},
        {"<OPUX><Material></Material></OPUX>", "root.inc:1:17: ", "has no Name"},
        {"<OPUX><texture></OPUX>", "root.inc:1:7: ", "<texture>"},
        {"<OPUX><Material>Name=\"m\"</Materail></OPUX>", "root.inc:1:25: ", "</Materail>"},
        {"<OPUX>", "root.inc:1:1: ", "ends before </OPUX>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compile(c.text), -1);
        EXPECT_EQ(diagnostic.rfind(c.where, 0), 0u) << diagnostic;
        EXPECT_NE(diagnostic.find(c.words), std::string::npos) << diagnostic;
        EXPECT_EQ(std::count(diagnostic.begin(), diagnostic.end(), '\n'), 1) << diagnostic;
        ResetDefinitionRegistries();
    }
    files.clear();
    EXPECT_EQ(Compile("<OPUX></OPUX>"), 0);
    EXPECT_EQ(diagnostic, "");
    SetDefinitionFileSource(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ParseDefinitionFile("no/such/file.inc"), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no/such/file.inc"), std::string::npos);
}

// The real file system: paths are taken relative to the current folder, never the including file's, and
// only regular files are read.
TEST_F(ReaderTest, FileSystem) {
    SetDefinitionFileSource(nullptr);
    char pattern[] = "/tmp/quendril-reader-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(ChangeFolder(folder.c_str()), 0);
    ASSERT_EQ(CreateFolder("sub"), 0);
    auto write = [](const char* path, const std::string& text) {
        ASSERT_EQ(WriteFileAtomic(path, text.data(), text.size()), 0);
    };
    write("sub/root.inc", "<OPUX><Material>Name=\"m\" #include \"sub\\flags.inc\"</Material></OPUX>");
    write("sub/flags.inc", "#include \"pass.inc\"");
    write("pass.inc", "Flags = 5");
    write("flags.inc", "Flags = 6");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ParseDefinitionFile("sub\\root.inc"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const Material* m = GetMaterial(HashName("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Flags, 5u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ParseDefinitionFile("sub"), -1); // a folder
    EXPECT_EQ(ParseDefinitionFile("/dev/null"), -1);
    // A named pipe with nobody writing to it is refused, not waited on, as a root and as an include.
    ASSERT_EQ(mkfifo("pipe.inc", 0600), 0);
    write("pipe_root.inc", "<OPUX>#include \"pipe.inc\"</OPUX>");
    alarm(10);
    EXPECT_EQ(ParseDefinitionFile("pipe.inc"), -1);
    EXPECT_EQ(ParseDefinitionFile("pipe_root.inc"), -1);
    alarm(0);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(ChangeFolder(previous), 0);
    std::string command = "rm -rf " + folder;
    EXPECT_EQ(system(command.c_str()), 0);
}

} // namespace
