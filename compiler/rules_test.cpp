// The element rules: attribute kinds and given flags, lists, blocks, counted blocks, limits and the closing
// tag, on <Material> and on a small element made for the test.
#include "compiler/compile_test_fixture.h"
#include "compiler/definition.h"
#include "compiler/rules.h"
#include "engine/core/matrix.h"
#include "engine/core/memory.h"
#include "engine/core/registry.h"
#include "engine/render/material.h"
#include "engine/scene/raw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

namespace {

// ---- A probe element with every form of child -----------------------------------------------------------

struct Leaf {
    // Takes a string, an integer or a real. A string is stored as its name hash, a real as its raw
    // bits: "x" gives HashName("x"), 0.5F gives Bits(0.5f), and 3 stays 3.
    uint32_t Value;
};
// An entry of a probe's list that holds a list of its own, so copying and freeing a probe has to
// go two levels deep.
struct Twig {
    uint32_t Weight;
    uint32_t Kind; // the default the entry's own parser writes: 7
    uint32_t LeafCount;
    Leaf* Leaves;
};
struct Probe {
    char* Name;
    ResourceId Id;
    uint32_t Flags;
    float Length;
    ResourceId Target;
    // Holds either an integer or the bits of a real, and nothing in the record tells which was
    // given.
    uint32_t Any;
    char* FileName;
    Transformation Place;
    uint32_t Format[2]; // cleared by every occurrence of its block
    // Three slots of two words. The first occurrence of the block fills Stage[0], the second
    // Stage[1], and a slot without an occurrence stays zero.
    uint32_t Stage[3][2];
    uint32_t TwigCount;
    Twig* Twigs;
};

struct ProbeKind {
    using Record = Probe;
    // One more than ProbeKindRule's limit of 3, so the registry still has room when the table's
    // own limit refuses a fourth probe.
    static constexpr uint32_t Limit = 4;
    static constexpr uint32_t FindThreshold = 3;
    // Gives the record its own copies of what the source points to. TwigCount and the other plain
    // fields are not set here, so they must already be in the record.
    static int CopyOwned(Probe* record, const Probe* source) {
        record->FileName = nullptr;
        record->Twigs = nullptr;
        // The + 1 takes the terminator along: "f.bin" copies 6 bytes. A source without a file name
        // leaves the pointer null.
        if (source->FileName &&
            CopyBlock(&record->FileName, source->FileName, strlen(source->FileName) + 1) != 0)
            return -1;
        // This copies the entries byte for byte, including their Leaves pointers, which still
        // point at the source's arrays. The loop below replaces them, or two probes would own the
        // same block.
        if (CopyBlock(&record->Twigs, source->Twigs, source->TwigCount * sizeof(Twig)) != 0) return -1;
        for (uint32_t i = 0; i < source->TwigCount; ++i) {
            record->Twigs[i].Leaves = nullptr;
            if (CopyBlock(&record->Twigs[i].Leaves, source->Twigs[i].Leaves,
                          source->Twigs[i].LeafCount * sizeof(Leaf)) != 0)
                return -1;
        }
        return 0;
    }
    // Frees from the inside out: the Leaves pointers live in the Twigs array, so they have to go
    // before the array does.
    static int FreeOwned(Probe* record) {
        // The test of Twigs covers a record whose TwigCount is set but whose array was not copied.
        for (uint32_t i = 0; record->Twigs && i < record->TwigCount; ++i) MemFree(&record->Twigs[i].Leaves);
        MemFree(&record->Twigs);
        return MemFree(&record->FileName);
    }
};
// Filled through ProbeKindRule.Create and emptied by its Reset, which the fixture runs before and
// after every test.
Registry<ProbeKind> Probes;

const AttributeRule LeafAttributes[] = {{"Value", AttributeIdOrNumber, offsetof(Leaf, Value)}};
// Has two closing tags, so that a test can end a leaf with </Bud> as well as with </Leaf>.
const ElementRule LeafElement = {
    .Tag = "<Leaf>",
    .Close = {"</Leaf>", "</Bud>"},
    .Size = sizeof(Leaf),
    .Attributes = LeafAttributes,
    .AttributeCount = 1,
    .Children = nullptr,
    .ChildCount = 0,
};
const AttributeRule TwigAttributes[] = {{"Weight", AttributeInteger, offsetof(Twig, Weight)}};
// For a list the first offset is that of the array pointer and the second that of the entry count.
const ChildRule TwigChildren[] = {
    {"<Leaf>", ChildList, &LeafElement, offsetof(Twig, Leaves), offsetof(Twig, LeafCount)},
};
const ElementRule TwigElement = {
    .Tag = "<Twig>",
    .Close = {"</Twig>"},
    .Size = sizeof(Twig),
    .Attributes = TwigAttributes,
    .AttributeCount = 1,
    .Children = TwigChildren,
    .ChildCount = 1,
    .Init =
        [](void* entry) {
            // Kind has no attribute, so a 7 in a finished entry shows that Init ran for it. Weight
            // is not set here and reads 0 when it is not given.
            static_cast<Twig*>(entry)->Kind = 7;
            return 0;
        },
};
// The offsets count from the start of the block, not of the probe, so <Format> and every <Stage>
// slot can share this table.
const AttributeRule PairAttributes[] = {{"a", AttributeInteger, 0}, {"b", AttributeInteger, 4}};
const ElementRule FormatElement = {
    .Tag = "<Format>",
    .Close = {"</Format>"},
    .Size = 8,
    .Attributes = PairAttributes,
    .AttributeCount = 2,
    .Children = nullptr,
    .ChildCount = 0,
    .Init =
        [](void* block) {
            // Runs at every occurrence of the block. After "a=1 b=2" a second block with "b=3"
            // therefore leaves 0 and 3, not 1 and 3.
            memset(block, 0, 8);
            return 0;
        },
};
// Without an Init the block does not clear its slot, which is already zero from the new record.
const ElementRule StageElement = {
    .Tag = "<Stage>",
    .Close = {"</Stage>"},
    .Size = 8,
    .Attributes = PairAttributes,
    .AttributeCount = 2,
    .Children = nullptr,
    .ChildCount = 0,
};
// The kind decides which spelling is accepted: Length takes 2.5F but refuses 2, and TargetID takes
// a string but refuses 1.0F. Id has no row, as it cannot be given in the text.
const AttributeRule ProbeAttributes[] = {
    {"Name", AttributeString, offsetof(Probe, Name)},
    {"Flags", AttributeInteger, offsetof(Probe, Flags)},
    {"Length", AttributeReal, offsetof(Probe, Length)},
    {"TargetID", AttributeId, offsetof(Probe, Target)},
    {"Any", AttributeIntegerOrReal, offsetof(Probe, Any)},
    {"FileName", AttributeString, offsetof(Probe, FileName)},
};
// The <Stage> row has no count field, so its count offset is 0. Its limit is 3 and its stride 8
// bytes: the slots start at 0, 8 and 16 within Stage and end at 24, the size of the array.
const ChildRule ProbeChildren[] = {
    {"<Transformation>", ChildBlock, &TransformationElement, offsetof(Probe, Place)},
    {"<Format>", ChildBlock, &FormatElement, offsetof(Probe, Format)},
    {"<Stage>", ChildCounted, &StageElement, offsetof(Probe, Stage), 0, 3, sizeof(uint32_t[2])},
    {"<Twig>", ChildList, &TwigElement, offsetof(Probe, Twigs), offsetof(Probe, TwigCount)},
};
// Connects the element to the registry. Reset enables the registry again only after everything in
// it was destroyed, and returns -1 if that fails.
const KindRule ProbeKindRule = {
    .Limit = 3,
    .Count = [] { return Probes.Count; },
    .Exists = [](ResourceId id) { return RegistryFind(&Probes, id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return RegistryCreate(&Probes, static_cast<const Probe*>(record)); },
    .Release = nullptr,
    .Reset = [] { return RegistryDestroyAll(&Probes) == 0 ? RegistryEnable(&Probes) : -1; },
};
// Top is what lets ParseTopLevelElement count, look up and create probes. The nested elements
// above leave it out, as their data ends up inside a probe.
const ElementRule ProbeElement = {
    .Tag = "<Probe>",
    .Close = {"</Probe>"},
    .Size = sizeof(Probe),
    .Attributes = ProbeAttributes,
    .AttributeCount = uint32_t(std::size(ProbeAttributes)),
    .Children = ProbeChildren,
    .ChildCount = uint32_t(std::size(ProbeChildren)),
    .Init =
        [](void* record) {
            auto* probe = static_cast<Probe*>(record);
            probe->Flags = 2;
            // NoId is 0xFFFFFFFF, not 0, so a zeroed record would hold a real id here and has to
            // be set explicitly.
            probe->Target = NoId;
            // Scales of 1 and zeros elsewhere: a probe that gives just OffsetX keeps its size
            // instead of shrinking to nothing.
            probe->Place = Transformation{1, 1, 1, 0, 0, 0, 0, 0, 0};
            return 0;
        },
    .Top = &ProbeKindRule,
};

class RulesTest : public CompileTest {
  protected:
    void SetUp() override {
        CompileTest::SetUp();
        ASSERT_EQ(ProbeKindRule.Reset(), 0);
        // Taken last, so that the baseline includes whatever the registry holds once it is
        // enabled.
        blocksBefore = LiveBlockCount;
    }
    void TearDown() override {
        // The probes go before the base class tears down, so that their blocks are no longer live
        // by then.
        ASSERT_EQ(ProbeKindRule.Reset(), 0);
        CompileTest::TearDown();
    }
    // Reads "<Probe>" and the items after it; the probe's id or NoId.
    ResourceId ProbeOf(const std::string& items) {
        files["probe.inc"] = "<Probe>Name=\"p\" " + items + "\n</Probe>";
        ResourceId id = NoId;
        DefinitionItem item{};
        // Reading the item consumes "<Probe>", which ParseTopLevelElement expects to be behind it.
        // If opening or reading fails, id stays NoId.
        if (OpenDefinitionSource("probe.inc") == 0 && ReadDefinitionItem(&item) == 0)
            id = ParseTopLevelElement(&ProbeElement);
        MemFree(&item.Name);
        diagnostic = DefinitionFailureText();
        CloseDefinitionSource();
        return id;
    }
    // The registry owns the result, so it is valid until the next Reset. Every probe made here is
    // named "p", so a second one needs a Reset first or its name is taken.
    const Probe* Get(const std::string& items) {
        ResourceId id = ProbeOf(items);
        return id == NoId ? nullptr : RegistryGet(&Probes, id);
    }
};

TEST_F(RulesTest, MaterialDefaultsAndFields) {
    ASSERT_EQ(Compile("<OPUX><Material>Name=\"plain\"</Material>"
                      "<Material>Name=\"full\" Flags=0 Pass0=\"a\" Pass7=5 <UserData>x=1 w=2.5F</UserData>"
                      "<UserData>y=3 x=4</UserData></Material></OPUX>"),
              0)
        << diagnostic;
    const Material* plain = GetMaterial(HashName("plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Flags, 2u);
    for (ResourceId pass : plain->Pass) EXPECT_EQ(pass, NoId);
    const Material* full = GetMaterial(HashName("full"));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->Flags, 0u); // Flags replaces the default as a whole
    EXPECT_EQ(full->Pass[0], HashName("a"));
    EXPECT_EQ(full->Pass[7], 5u);
    // A repeated block writes only what it gives.
    EXPECT_EQ(full->UserData[0], 4u);
    // Over both blocks x goes from 1 to 4, y comes from the second, w=2.5F survives from the
    // first, and z was not given and stays 0.
    EXPECT_EQ(full->UserData[1], 3u);
    EXPECT_EQ(full->UserData[2], 0u);
    EXPECT_EQ(full->UserData[3], Bits(2.5f));
}

// A string and the decimal text of its hash must give the same id. Both -1 and 4294967295 are the
// 32-bit pattern of NoId.
TEST_F(RulesTest, MaterialIds) {
    std::string hash = std::to_string(HashName("pass"));
    ASSERT_EQ(Compile("<OPUX><Material>Name=\"s\" Pass0=\"pass\"</Material><Material>Name=\"i\" Pass0=" +
                      hash + "</Material><Material>Name=\"n\" Pass0=-1 Pass1=4294967295</Material></OPUX>"),
              0)
        << diagnostic;
    EXPECT_EQ(GetMaterial(HashName("s"))->Pass[0], HashName("pass"));
    EXPECT_EQ(GetMaterial(HashName("i"))->Pass[0], HashName("pass"));
    EXPECT_EQ(GetMaterial(HashName("n"))->Pass[0], NoId);
    EXPECT_EQ(GetMaterial(HashName("n"))->Pass[1], NoId);
}

// Each text holds a first good Material "ok", then a bad one: the file fails, "ok" stays, the bad one leaves
// nothing behind.
TEST_F(RulesTest, MaterialRefusals) {
    // The items are placed inside the second <Material>, and the words must occur somewhere in the
    // failure text.
    struct Case {
        const char* items;
        const char* words;
    } cases[] = {
        {"Flags=1", "has no Name"},
        {"Name=\"\"", "has no Name"},
        {"Name=\"ok\"", "taken"},
        {"Name=\"b\" Name=\"c\"", "given twice"},
        {"Name=\"b\" Pass0=1 Pass0=2", "given twice"},
        {"Name=\"b\" Pass0=\"\"", "empty string"},
        {"Name=\"b\" Pass0=1.0F", "wants an id"},
        {"Name=\"b\" Pass8=1", "no attribute 'Pass8'"},
        {"Name=\"b\" pass0=1", "did you mean Pass0?"},
        {"Name=1", "wants a string"},
        {"Name=\"b\" Flags=\"2\"", "wants an integer"},
        {"Name=\"b\" Flags=2F", "wants an integer"},
        {"Name=\"b\" <UserData>x=\"1\"</UserData>", "wants an integer or a real"},
        {"Name=\"b\" <UserData>x=1 x=2</UserData>", "given twice"},
        {"Name=\"b\" <UserData>v=1</UserData>", "no attribute 'v'"},
        {"Name=\"b\" <Material>", "may not stand inside <Material>"},
        {"Name=\"b\" <Transformation></Transformation>", "may not stand inside"},
        {"Name=\"b\" </UserData>", "closes <Material>"},
        {"Name=\"b\" </OPUX>", "closes <Material>"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Compile(std::string("<OPUX><Material>Name=\"ok\"</Material><Material>") + c.items +
                          "</Material></OPUX>"),
                  -1)
            << c.items;
        EXPECT_NE(diagnostic.find(c.words), std::string::npos) << c.items << " -> " << diagnostic;
        // The first material was created at its own closing tag, before the second was read, so a
        // count of 1 means that the bad one was not registered.
        EXPECT_EQ(MaterialRegistry.Count, 1u) << c.items;
        EXPECT_NE(GetMaterial(HashName("ok")), nullptr) << c.items;
        // Without this the next case would already fail at its good material, because "ok" would
        // be taken.
        ASSERT_EQ(ResetDefinitionRegistries(), 0);
    }
}

// The parsers by name read what the root reads through the table.
TEST_F(RulesTest, NamedParsers) {
    files["named.inc"] =
        "<Material>Name=\"m\" Pass1=5</Material><Raw>Name=\"r\"</Raw><UserData>y=2 w=1F</UserData>";
    DefinitionItem item{};
    ASSERT_EQ(OpenDefinitionSource("named.inc"), 0);
    // Each parser starts behind its opening tag and reads up to its closing tag, so one item has
    // to be read before every call.
    ASSERT_EQ(ReadDefinitionItem(&item), 0);
    EXPECT_EQ(ParseMaterial(), HashName("m"));
    ASSERT_EQ(ReadDefinitionItem(&item), 0);
    EXPECT_EQ(ParseRaw(), HashName("r"));
    ASSERT_EQ(ReadDefinitionItem(&item), 0);
    // The 7s mark words that were not written. ParseUserData fills the caller's array and returns
    // 0 rather than an id.
    uint32_t words[4] = {7, 7, 7, 7};
    EXPECT_EQ(ParseUserData(words), 0);
    EXPECT_EQ(words[0], 7u); // only the words given are written
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(words[3], Bits(1.0f));
    MemFree(&item.Name);
    CloseDefinitionSource();
    EXPECT_EQ(GetMaterial(HashName("m"))->Pass[1], 5u);
    EXPECT_NE(GetRaw(HashName("r")), nullptr);
}

TEST_F(RulesTest, KindsOfValues) {
    const Probe* p = Get("Length=2.5F TargetID=\"t\" Any=3.0F FileName=\"f.bin\"");
    ASSERT_NE(p, nullptr) << diagnostic;
    EXPECT_EQ(p->Length, 2.5f);
    EXPECT_EQ(p->Target, HashName("t"));
    EXPECT_EQ(p->Any, Bits(3.0f));
    EXPECT_STREQ(p->FileName, "f.bin");
    EXPECT_EQ(p->Flags, 2u);
    // Frees the name "p", so that the texts below fail for their values and not for a taken name.
    // The pointer p is dead from here on.
    ProbeKindRule.Reset();
    // In order: an integer and a string for a real, a real for an id, a string for a number, and a
    // number for a string.
    for (const char* bad : {"Length=2", "Length=\"2\"", "TargetID=1.0F", "Any=\"x\"", "FileName=3"}) {
        EXPECT_EQ(ProbeOf(bad), NoId) << bad;
        EXPECT_NE(diagnostic.find("wants"), std::string::npos) << diagnostic;
    }
    EXPECT_EQ(Probes.Count, 0u);
}

TEST_F(RulesTest, BlocksListsAndCountedBlocks) {
    const Probe* p =
        Get("<Transformation>ScaleX=2F OffsetX=5F</Transformation>"
            "<Transformation>OffsetX=7F</Transformation>"
            "<Format>a=1 b=2</Format><Format>b=3</Format>"
            "<Stage>a=1</Stage><Stage>b=2</Stage>"
            "<Twig></Twig>"
            "<Twig>Weight=4 <Leaf>Value=\"x\"</Leaf><Leaf>Value=0.5F</Bud><Leaf>Value=3</Leaf></Twig>");
    ASSERT_NE(p, nullptr) << diagnostic;
    EXPECT_EQ(p->Place.ScaleX, 2.0f);
    EXPECT_EQ(p->Place.ScaleY, 1.0f);
    // The second <Transformation> replaces OffsetX but keeps ScaleX=2 from the first, since this
    // block does not clear itself.
    EXPECT_EQ(p->Place.OffsetX, 7.0f);
    EXPECT_EQ(p->Format[0], 0u); // a block that clears itself keeps only its last occurrence
    EXPECT_EQ(p->Format[1], 3u);
    EXPECT_EQ(p->Stage[0][0], 1u);
    EXPECT_EQ(p->Stage[1][1], 2u);
    EXPECT_EQ(p->Stage[2][0], 0u);
    ASSERT_EQ(p->TwigCount, 2u);
    EXPECT_EQ(p->Twigs[0].Weight, 0u);
    EXPECT_EQ(p->Twigs[0].Kind, 7u);
    EXPECT_EQ(p->Twigs[0].LeafCount, 0u);
    EXPECT_EQ(p->Twigs[1].Weight, 4u);
    ASSERT_EQ(p->Twigs[1].LeafCount, 3u);
    EXPECT_EQ(p->Twigs[1].Leaves[0].Value, HashName("x"));
    EXPECT_EQ(p->Twigs[1].Leaves[1].Value, Bits(0.5f));
    EXPECT_EQ(p->Twigs[1].Leaves[2].Value, 3u);
    // Destroys the good probe, so the count of 0 at the end speaks for the failing ones alone.
    ProbeKindRule.Reset();

    // A fourth counted block fails; a failing list entry deep inside frees what it made.
    EXPECT_EQ(ProbeOf("<Stage></Stage><Stage></Stage><Stage></Stage><Stage></Stage>"), NoId);
    EXPECT_NE(diagnostic.find("at most 3 <Stage>"), std::string::npos) << diagnostic;
    EXPECT_EQ(ProbeOf("<Twig><Leaf>Value=1</Leaf><Leaf>Value=1 Value=2</Leaf></Twig>"), NoId);
    // The items start at column 17, where <Twig> stands. Its 6 characters and the 20 of the first
    // leaf put the failing <Leaf> at 17 + 26 = 43.
    EXPECT_NE(
        diagnostic.find("in <Leaf> opened at probe.inc:1:43; in <Twig> opened at probe.inc:1:17; in <Probe> "
                        "\"p\" opened at probe.inc:1:1"),
        std::string::npos)
        << diagnostic;
    // A <Leaf> accepts </Leaf> or </Bud>, so </Twig> cannot close it on the parent's behalf.
    EXPECT_EQ(ProbeOf("<Twig><Leaf></Twig>"), NoId);
    EXPECT_EQ(ProbeOf("<Twig>Weight=1 Weight=1</Twig>"), NoId);
    EXPECT_EQ(ProbeOf("<Leaf></Leaf>"), NoId); // a child outside its parent
    EXPECT_EQ(Probes.Count, 0u);
}

TEST_F(RulesTest, TheCountLimit) {
    // ProbeOf would name every probe "p", so the three that fill the limit are read here under
    // names of their own.
    for (const char* name : {"a", "b", "c"}) {
        files["probe.inc"] = std::string("<Probe>Name=\"") + name + "\"</Probe>";
        DefinitionItem item{};
        ASSERT_EQ(OpenDefinitionSource("probe.inc"), 0);
        ASSERT_EQ(ReadDefinitionItem(&item), 0);
        EXPECT_NE(ParseTopLevelElement(&ProbeElement), NoId);
        MemFree(&item.Name);
        CloseDefinitionSource();
    }
    EXPECT_EQ(ProbeOf(""), NoId);
    EXPECT_NE(diagnostic.find("there are 3 already"), std::string::npos) << diagnostic;
    EXPECT_EQ(Probes.Count, 3u);
}

// Every element's table fits the rules: names unique, no more names than the given flags hold, and a list's
// count beside its array.
TEST_F(RulesTest, EveryTableFits) {
    uint32_t count = 0;
    const ElementRule* const* elements = TopLevelElements(&count);
    ASSERT_GT(count, 0u);
    // Works as a stack: every table taken off pushes its children, so nested elements are checked
    // too. An element used by several parents is checked once for each, and one that contained
    // itself would keep the loop running.
    std::vector<const ElementRule*> pending(elements, elements + count);
    while (!pending.empty()) {
        const ElementRule* rule = pending.back();
        pending.pop_back();
        SCOPED_TRACE(rule->Tag);
        EXPECT_LE(rule->AttributeCount, MaxElementAttributes);
        EXPECT_LE(rule->ChildCount, MaxElementChildren);
        ASSERT_NE(rule->Close[0], nullptr);
        // Skips the "<" of the tag: "<Leaf>" gives "</" + "Leaf>". Unused places in Close are
        // null, which the loop below has to test before comparing.
        std::string own = std::string("</") + (rule->Tag + 1);
        bool closes = false;
        for (const char* close : rule->Close) closes = closes || (close && own == close);
        EXPECT_TRUE(closes) << "its own closing tag is not among its closers";
        for (uint32_t i = 0; i < rule->AttributeCount; ++i) {
            // For the second value of a pair this is 4 + 4 <= 8, so it just fits.
            EXPECT_LE(rule->Attributes[i].Offset + 4, rule->Size) << rule->Attributes[i].Name;
            for (uint32_t j = 0; j < i; ++j) EXPECT_STRNE(rule->Attributes[i].Name, rule->Attributes[j].Name);
        }
        for (uint32_t i = 0; i < rule->ChildCount; ++i) {
            const ChildRule& child = rule->Children[i];
            EXPECT_EQ(std::string(child.Tag), child.Rule->Tag);
            if (child.Form == ChildBlock) {
                EXPECT_LE(child.Offset + child.Rule->Size, rule->Size) << child.Tag;
            } else if (child.Form == ChildCounted) {
                // The last slot must end inside the record. For <Stage> that is its offset + 2 * 8
                // + 8, or 24 bytes from the start of the array.
                EXPECT_LE(child.Offset + (child.Limit - 1) * child.Stride + child.Rule->Size, rule->Size);
            }
            for (uint32_t j = 0; j < i; ++j) EXPECT_STRNE(child.Tag, rule->Children[j].Tag);
            pending.push_back(child.Rule);
        }
    }
}

} // namespace
