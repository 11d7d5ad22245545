// The fixture of the compiler's tests: files in memory, empty registries before and after, no block left
// behind, and the diagnostic of the last compile.
#pragma once

#include "compiler/definition.h"
#include "engine/core/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class CompileTest : public ::testing::Test {
  protected:
    DefinitionFileSet files;
    DefinitionFileSource source = MemoryDefinitionFiles(&files);
    uint32_t blocksBefore = 0;
    std::string diagnostic; // what the last Compile printed on stderr
    void SetUp() override {
        ASSERT_EQ(ResetDefinitionRegistries(), 0);
        blocksBefore = LiveBlockCount;
        SetDefinitionFileSource(&source);
    }
    void TearDown() override {
        SetDefinitionFileSource(nullptr);
        ASSERT_EQ(ResetDefinitionRegistries(), 0);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
    }
    // Compiles the text as the root file "root.inc".
    int Compile(const std::string& text) {
        files["root.inc"] = text;
        testing::internal::CaptureStderr();
        int result = ParseDefinitionFile("root.inc");
        diagnostic = testing::internal::GetCapturedStderr();
        return result;
    }
};

// The IEEE single bits of a real.
inline uint32_t Bits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}
