// <Raw>: the blob takes its file's bytes; its UserData holds the word x alone.
#include "compiler/compile_test_fixture.h"
#include "engine/core/memory.h"
#include "engine/render/material.h"
#include "engine/scene/raw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Compiles short texts and checks the Raw records they leave, or the reason for a refusal. RawOf
// wraps the items in one <Raw> named blob and returns the registered record, or null when the
// compile fails. Records outlast a compile, so a test that makes the same name again resets the
// registries in between.
class RawElementTest : public CompileTest {
  protected:
    const Raw* RawOf(const std::string& items) {
        int result = Compile("<OPUX><Raw>Name=\"blob\" " + items + "</Raw></OPUX>");
        return result == 0 ? GetRaw(HashName("blob")) : nullptr;
    }
};

TEST_F(RawElementTest, TakesTheFileBytes) {
    // The explicit length keeps the NUL inside the data; without it the string would stop after
    // BM.
    files["data/mask.bmp"] = std::string("BM\0\x01\xFF", 5);
    // The text names the file with a backslash, the file set with a slash: the lookup must treat
    // both as one path.
    const Raw* raw = RawOf("Flags = 3 FileName = \"data\\mask.bmp\" <UserData>x = 7</UserData>");
    ASSERT_NE(raw, nullptr) << diagnostic;
    EXPECT_EQ(raw->Flags, 3u);
    EXPECT_EQ(raw->UserData, 7u);
    ASSERT_EQ(raw->ByteCount, 5u);
    EXPECT_EQ(memcmp(raw->Bytes, "BM\0\x01\xFF", 5), 0);
    ASSERT_EQ(ResetDefinitionRegistries(), 0);

    // An empty file and an absent FileName must give the same blob: null bytes and count 0.
    for (const char* items : {"FileName = \"empty.bin\"", ""}) {
        files["empty.bin"] = "";
        raw = RawOf(items);
        ASSERT_NE(raw, nullptr) << items << diagnostic;
        EXPECT_EQ(raw->ByteCount, 0u);
        EXPECT_EQ(raw->Bytes, nullptr);
        EXPECT_EQ(raw->UserData, 0u);
        ASSERT_EQ(ResetDefinitionRegistries(), 0);
    }
}

TEST_F(RawElementTest, Refusals) {
    struct Case {
        const char* items;
        const char* words;
    } cases[] = {
        {"FileName = \"missing.bin\"", "cannot read 'missing.bin'"},
        {"<UserData>x = 1 y = 2</UserData>", "keeps only the UserData word x"},
        {"<UserData>w = 2</UserData>", "keeps only the UserData word x"},
        {"<UserData>x = \"a\"</UserData>", "wants an integer or a real"},
        {"FileName = \"a\" FileName = \"b\"", "given twice"},
        {"<Transformation></Transformation>", "may not stand inside <Raw>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RawOf(c.items), nullptr) << c.items;
        EXPECT_NE(diagnostic.find(c.words), std::string::npos) << diagnostic;
        // No reset is needed between cases, as a refused element registers nothing.
        EXPECT_EQ(RawRegistry.Count, 0u);
    }
}

// Names are unique within a kind only.
TEST_F(RawElementTest, NamesPerKind) {
    ASSERT_EQ(Compile("<OPUX><Material>Name=\"same\"</Material><Raw>Name=\"same\"</Raw></OPUX>"), 0);
    EXPECT_NE(GetRaw(HashName("same")), nullptr);
    EXPECT_NE(GetMaterial(HashName("same")), nullptr);
    EXPECT_EQ(Compile("<OPUX><Raw>Name=\"other\"</Raw><Raw>Name=\"same\"</Raw></OPUX>"), -1);
    EXPECT_NE(diagnostic.find("taken"), std::string::npos);
    // The two are same, from the first compile, and other, registered before the second <Raw> was
    // refused.
    EXPECT_EQ(RawRegistry.Count, 2u);
}

} // namespace
