// The hidden-object clicks as tables: the mask test through triangles (mask bits, the mask's edges, short
// and damaged masks, a degenerate triangle), the pick among overlapping objects, the rapid-click run and
// the find chain.
#include "gameplay/board/scene_clicks.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs the click functions over tables of cases, with masks, squares and objects built in memory.
// The mask helpers write the layout that ClickMaskTexel reads: the pixel offset in bytes 10 to 13,
// rows bottom-up, a clear bit for a hit. The rapid-click and chain tests feed their times in order
// through one state per case, because each step's answer depends on the time and count the step
// before left behind.
constexpr uint32_t PixelOffset = 62; // the BMP headers and a two-colour palette

// A mask of clear bits (all hits) with the pixel rows at PixelOffset.
std::vector<uint8_t> ClearMask(uint32_t offset = PixelOffset, uint32_t rows = 512) {
    // With the defaults this is 62 + 512 * 64 = 32830 bytes, 62 more than ClickMaskMinBytes, so a
    // test can cut off the last byte and still have a blob long enough to count as a mask.
    std::vector<uint8_t> bytes(offset + rows * 64, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The offset is stored low byte first: 62 goes into byte 10 and the next three stay 0.
    for (int i = 0; i < 4; ++i) bytes[10 + i] = uint8_t(offset >> (8 * i));
    return bytes;
}
// Sets one pixel, which turns it into a miss. It writes from PixelOffset and not from the offset
// stored in the blob, so it fits only masks made with the default offset.
void SetTexel(std::vector<uint8_t>& mask, int tx, int ty) {
    // Row 511 of the picture is stored first. Texel (256, 256) is bit 255 * 512 + 256 = 130816,
    // the high bit of pixel byte 16352.
    uint32_t bit = uint32_t(511 - ty) * 512 + uint32_t(tx);
    mask[PixelOffset + bit / 8] |= uint8_t(0x80 >> (bit % 8));
}

Matrix4 Identity() {
    Matrix4 m;
    MatrixIdentity(&m);
    return m;
}

// A square from (100, 100) to (200, 200) as two triangles, u across and v down, from 0 to the given ends.
std::vector<Vertex> Square(float uEnd = 1, float vEnd = 1) {
    auto at = [](float x, float y, float u, float v) { return Vertex{x, y, 0, 0, 0, u, v, 0}; };
    // Both triangles share the diagonal from (100, 100) to (200, 200). A point on it, such as the
    // middle, is already held by the first triangle; (110, 190) lies below it and needs the
    // second.
    return {at(100, 100, 0, 0), at(200, 100, uEnd, 0),    at(200, 200, uEnd, vEnd),
            at(100, 100, 0, 0), at(200, 200, uEnd, vEnd), at(100, 200, 0, vEnd)};
}

TEST(SceneClickMask, TrianglesAndMaskBits) {
    std::vector<uint8_t> clear = ClearMask();
    std::vector<uint8_t> centreSet = ClearMask();
    SetTexel(centreSet, 256, 256);
    std::vector<uint8_t> cornerSet = ClearMask();
    SetTexel(cornerSet, 0, 0);
    // The bytes are all clear and the offset reads as 0, so the middle texel would be a hit; the
    // length test alone makes it a miss.
    std::vector<uint8_t> shortMask(ClickMaskMinBytes - 1, 0);
    std::vector<uint8_t> offsetPastEnd = ClearMask();
    // An offset of 0xFFFFFFFF plus pixel byte 16352 would wrap in 32 bits to 16351, inside the
    // blob. The 64-bit sum keeps it past the end.
    for (int i = 0; i < 4; ++i) offsetPastEnd[10 + i] = 0xFF;
    // The rows start so late that only the top rows of the picture (the last rows stored) lie inside.
    std::vector<uint8_t> offsetLate = ClearMask();
    // At y 199.5 the texel row is 509, stored third, so its byte is 32512 + 160 = 32672, inside
    // the 32830. At y 100.5 the row is 3 and the byte 65056, far outside.
    offsetLate[10] = 0;
    offsetLate[11] = 0x7F; // 0x7F00: 318 bytes of pixels, the first five rows stored
    offsetLate[12] = offsetLate[13] = 0;

    Matrix4 identity = Identity();
    // A letterbox of scale 0.5 moved by (10, 20): the square lands at (60, 70) to (110, 120).
    Matrix4 letterbox;
    // The translation goes into row 3 because Place multiplies the point as a row vector. The
    // square's middle (150, 150) lands at 150 * 0.5 + 10 = 85 and 150 * 0.5 + 20 = 95, the point
    // the letterbox cases ask for.
    MatrixScaling(&letterbox, 0.5f, 0.5f, 1);
    letterbox.m[3][0] = 10;
    letterbox.m[3][1] = 20;

    std::vector<Vertex> square = Square();
    // At x 140 u is 0.8, which rounds to texel 410; at x 150 it is 1, which scales to 512 and
    // names no texel.
    std::vector<Vertex> wideU = Square(2, 1); // u reaches 1 in the square's middle
    std::vector<Vertex> negativeV = Square(1, -1);
    // The corners lie on one line, so the area factor in Holds is 0 and so is each product. The
    // strict test of the third side then refuses the point before any texture coordinate is worked
    // out.
    std::vector<Vertex> degenerate = {Vertex{100, 100, 0, 0, 0, 0, 0, 0},
                                      Vertex{150, 150, 0, 0, 0, 0.5f, 0.5f, 0},
                                      Vertex{200, 200, 0, 0, 0, 1, 1, 0}};
    // Five vertices: the loop takes the first three and stops, as a second triangle would need
    // index 5. The same point (110, 190) hits on the whole square.
    std::vector<Vertex> twoAndAHalf = {square[0], square[1], square[2], square[3], square[4]};

    struct MaskCase {
        const char* name;
        const std::vector<Vertex>* vertices;
        const Matrix4* matrix;
        float x, y;
        const std::vector<uint8_t>* mask;
        int32_t hit;
    };
    // For the middle (150, 150) the scan line cuts BC at (200, 150) with u 1 and CA at (150, 150)
    // with u 0.5, so u and v come to 0.5 and the texel is (256, 256), the one centreSet marks. An
    // edge case turns on the signs in Holds: AB counts as inside, BC does not.
    const MaskCase cases[] = {
        {"the middle of the square on a clear mask", &square, &identity, 150, 150, &clear, 1},
        {"the second triangle", &square, &identity, 110, 190, &clear, 1},
        {"outside the square", &square, &identity, 250, 150, &clear, 0},
        {"a set bit under the point", &square, &identity, 150, 150, &centreSet, 0},
        {"a set bit elsewhere", &square, &identity, 120, 120, &centreSet, 1},
        {"the corner texel (0, 0) set", &square, &identity, 100.05f, 100.05f, &cornerSet, 0},
        {"the edge AB belongs to the triangle", &square, &identity, 150, 100, &clear, 1},
        {"the edge BC does not", &square, &identity, 200, 150, &clear, 0},
        {"placed by a letterbox", &square, &letterbox, 85, 95, &clear, 1},
        {"outside once placed by the letterbox", &square, &letterbox, 150, 150, &clear, 0},
        {"the set bit placed by the letterbox", &square, &letterbox, 85, 95, &centreSet, 0},
        {"u of exactly 1 addresses no texel", &wideU, &identity, 150, 125, &clear, 0},
        {"u below 1 on the same image", &wideU, &identity, 140, 125, &clear, 1},
        {"v below 0 addresses no texel", &negativeV, &identity, 150, 150, &clear, 0},
        {"a degenerate triangle on its own line", &degenerate, &identity, 150, 150, &clear, 0},
        {"a remainder of vertices is no triangle", &twoAndAHalf, &identity, 110, 190, &clear, 0},
        {"no mask", &square, &identity, 150, 150, nullptr, 0},
        {"a mask one byte short of 32768", &square, &identity, 150, 150, &shortMask, 0},
        {"a pixel offset past the end", &square, &identity, 150, 150, &offsetPastEnd, 0},
        {"a late offset: a bottom texel inside the bytes", &square, &identity, 150, 199.5f, &offsetLate, 1},
        {"a late offset: a top texel past the end", &square, &identity, 150, 100.5f, &offsetLate, 0},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t* bytes = c.mask ? c.mask->data() : nullptr;
        uint32_t count = c.mask ? uint32_t(c.mask->size()) : 0;
        EXPECT_EQ(HitTestMaskedTriangles(c.vertices->data(), int32_t(c.vertices->size()), c.matrix, c.x, c.y,
                                         bytes, count),
                  c.hit);
    }
}

TEST(SceneClickMask, TexelsOutsideTheMaskOrTheBytes) {
    std::vector<uint8_t> mask = ClearMask();
    SetTexel(mask, 511, 0); // the last bit of the first row stored
    struct TexelCase {
        int32_t tx, ty;
        uint32_t bytes;
        int32_t hit;
    };
    // The range has to be tested before the bit is computed: tx of -1 in row 5 would otherwise
    // address the last pixel of the row stored before it, which is clear and would read as a hit.
    // Texel 504 of row 0 sits in pixel byte 32767, the first one cut off; texel 503 sits in the
    // byte before.
    const TexelCase cases[] = {
        {0, 0, uint32_t(mask.size()), 1},
        {511, 511, uint32_t(mask.size()), 1},
        {511, 0, uint32_t(mask.size()), 0},
        {512, 0, uint32_t(mask.size()), 0},
        {0, 512, uint32_t(mask.size()), 0},
        {-1, 5, uint32_t(mask.size()), 0},
        {5, -1, uint32_t(mask.size()), 0},
        // The last byte cut off: its pixels miss, the byte before still reads.
        {504, 0, PixelOffset + 32767, 0},
        {503, 0, PixelOffset + 32767, 1},
    };
    for (const TexelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tx << ", " << c.ty << " in " << c.bytes << " bytes");
        EXPECT_EQ(ClickMaskTexel(mask.data(), c.bytes, c.tx, c.ty), c.hit);
    }
}

// The user pointer leads to a word of hits: with 3, the objects whose x is 0 and 1 answer 1 and
// the rest 0.
int32_t HitBySortBit(const Object* object, void* user) {
    // The object's x names its bit in the hit set.
    return (*static_cast<uint32_t*>(user) >> int(object->x)) & 1;
}

TEST(ScenePick, LowestSortThenTheLaterObject) {
    auto object = [](int bit, uint32_t sort, uint32_t flags = ObjectActive) {
        return Object{flags, float(bit), 0, 0, 0, sort, NoId, NoId, NoId};
    };
    struct PickCase {
        const char* name;
        std::vector<Object> objects;
        uint32_t hits;
        int32_t picked;
    };
    // On an equal Sort the later object replaces the pick because the comparison is "at most".
    // Read as signed, 0x80000000 would be the lowest Sort and win over 7. The skipped objects
    // carry the lowest Sort under a set hit bit, so they would win if they were asked.
    const PickCase cases[] = {
        {"nothing under the point", {object(0, 5), object(1, 3)}, 0, -1},
        {"one under the point", {object(0, 5), object(1, 3)}, 1, 0},
        {"the lower Sort of two", {object(0, 5), object(1, 3), object(2, 4)}, 7, 1},
        {"an equal Sort goes to the later", {object(0, 3), object(1, 3), object(2, 9)}, 7, 1},
        {"Sort compares unsigned", {object(0, 0x80000000u), object(1, 7)}, 3, 1},
        {"a found object is not asked", {object(0, 1, ObjectActive | ObjectFound), object(1, 7)}, 3, 1},
        {"an inactive object is not asked", {object(0, 1, 0), object(1, 7)}, 3, 1},
        {"only found and inactive ones", {object(0, 1, 0), object(1, 1, ObjectActive | ObjectFound)}, 3, -1},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t hits = c.hits;
        EXPECT_EQ(PickHiddenObject(c.objects.data(), uint32_t(c.objects.size()), HitBySortBit, &hits),
                  c.picked);
    }
    // A null array returns before the callback runs, so the null user pointer is not read.
    EXPECT_EQ(PickHiddenObject(nullptr, 0, HitBySortBit, nullptr), -1);
}

TEST(SceneRapidClicks, RunsOfPresses) {
    struct Press {
        double time;
        int32_t picked;
    };
    struct RunCase {
        const char* name;
        std::vector<Press> presses;
        int penaltyAt; // the press that starts the penalty, -1 for none
    };
    // Gaps of exactly 1.0 s keep the run: counts 1, 2, 3, and the press at index 2 starts the
    // penalty. A find clears the count before its own press is added, so it is the first press of
    // the new run, and two misses after it are enough.
    const RunCase cases[] = {
        {"three misses 1.0 s apart", {{10, 0}, {11, 0}, {12, 0}}, 2},
        {"three misses a little more than 1.0 s apart", {{10, 0}, {11.01, 0}, {12.02, 0}}, -1},
        {"a long gap starts the run again", {{10, 0}, {10.5, 0}, {12, 0}, {12.5, 0}}, -1},
        {"a find and two misses", {{10, 1}, {10.5, 0}, {11, 0}}, 2},
        {"two misses and a find", {{10, 0}, {10.5, 0}, {11, 1}}, -1},
        {"two misses, a find and a miss", {{10, 0}, {10.5, 0}, {11, 1}, {11.5, 0}}, -1},
        {"two misses, a find and two misses", {{10, 0}, {10.5, 0}, {11, 1}, {11.5, 0}, {12, 0}}, 4},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        RapidClickRun run{0, 0};
        int started = -1;
        // Only the first penalty is noted, because the count is not cleared by reaching the limit
        // and a further quick press would answer 1 again.
        for (size_t i = 0; i < c.presses.size(); ++i)
            if (StepRapidClicks(&run, c.presses[i].time, c.presses[i].picked) && started < 0)
                started = int(i);
        EXPECT_EQ(started, c.penaltyAt);
    }
}

TEST(SceneFindChain, CombosAndTheBestChain) {
    struct ChainCase {
        const char* name;
        std::vector<double> finds;
        std::vector<int32_t> combos;
        int32_t best;
    };
    // The first find at 100 is far from the initial time 0, so it starts at combo 1. At 101.4 the
    // limit is 101.5 and the combo rises to 2; at exactly 101.5 it falls back to 1. Best is the
    // combo less one, so four finds in a row give 3.
    const ChainCase cases[] = {
        {"finds 1.4 s apart", {100, 101.4, 102.8}, {1, 2, 3}, 2},
        {"a gap of exactly 1.5 s", {100, 101.5, 103}, {1, 1, 1}, 0},
        {"a chain broken and begun again", {100, 101, 103, 104, 105}, {1, 2, 1, 2, 3}, 2},
        {"the best chain is kept", {100, 101, 102, 102.5, 110, 111}, {1, 2, 3, 4, 1, 2}, 3},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        FindChain chain{0, 1};
        int32_t best = 0;
        std::vector<int32_t> combos;
        for (double t : c.finds) combos.push_back(StepFindChain(&chain, t, &best));
        EXPECT_EQ(combos, c.combos);
        EXPECT_EQ(best, c.best);
    }
    // A chain of 1.4 s finds scores 100, 200 and 300.
    FindChain chain{0, 1};
    int32_t points = 0;
    // A null best combo is allowed; the combo is still counted and returned.
    for (double t : {100.0, 101.4, 102.8}) points += 100 * StepFindChain(&chain, t, nullptr);
    EXPECT_EQ(points, 600);
}

} // namespace
