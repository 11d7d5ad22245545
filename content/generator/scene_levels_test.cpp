// The scenes as the game will read them: every click mask holds exactly the drawn things a player can
// click, the quads' texture coordinates land each screen pixel on its own mask texel, and every thing shows
// enough of itself, large enough and clear of the HUD; a thing hidden too much fails with the level's name.
#include "content/generator/scene_levels.h"

#include "content/generator/paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The bit the game reads for a texel: the pixel-data offset at byte 10, rows bottom-up, MSB leftmost; a
// clear bit is a hit.
bool MaskHit(const std::string& bmp, int tx, int ty) {
    uint32_t offset = 0;
    memcpy(&offset, bmp.data() + 10, 4);
    uint32_t bit = uint32_t(511 - ty) * 512 + uint32_t(tx);
    return ((uint8_t(bmp[offset + bit / 8]) >> (7 - bit % 8)) & 1) == 0;
}

bool Opaque(const SceneLayout& layout, int x, int y) {
    return layout.Alpha[size_t(y) * AtlasSize + x] >= 128;
}

// Whether a foreground piece draws over the screen pixel.
bool Covered(const SceneLayout& layout, int sx, int sy) {
    for (const ScenePiece& f : layout.Pieces) {
        if (f.Find) continue;
        int k = sx - f.X, j = sy - f.Y;
        if (k >= 0 && j >= 0 && k < f.W && j < f.H && Opaque(layout, f.AtlasX + k, f.AtlasY + j)) return true;
    }
    return false;
}

// With QUENDRIL_SCENE_PREVIEW set, each scene as a player sees it (place, things, foreground, the HUD's
// band) is written there as a PNG, to be looked at.
void WritePreview(const SceneLayout& layout) {
    const char* folder = getenv("QUENDRIL_SCENE_PREVIEW");
    if (!folder) return;
    cairo_surface_t* atlas = PaintSceneAtlas(layout);
    cairo_surface_t* screen = NewPicture(SceneScreenW, SceneScreenH);
    cairo_t* cr = cairo_create(screen);
    PaintPlace(cr, SceneScreenW, SceneScreenH, layout.Chapter, layout.Place);
    std::vector<const ScenePiece*> order;
    for (const ScenePiece& p : layout.Pieces) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](auto a, auto b) { return a->Sort > b->Sort; });
    for (const ScenePiece* p : order) {
        cairo_save(cr);
        cairo_rectangle(cr, p->X, p->Y, p->W, p->H);
        cairo_clip(cr);
        cairo_set_source_surface(cr, atlas, p->X - p->AtlasX, p->Y - p->AtlasY);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // By night the place and everything in it take the moon's light, as the game's vertex colours give it.
    if (layout.Night) {
        uint32_t tint = SceneTint(true);
        cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
        cairo_set_source_rgb(cr, ((tint >> 16) & 0xFF) / 255.0, ((tint >> 8) & 0xFF) / 255.0,
                             (tint & 0xFF) / 255.0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    cairo_rectangle(cr, 0, 634, SceneScreenW, SceneScreenH - 634);
    cairo_set_source_rgba(cr, 0.16, 0.13, 0.25, 0.94);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(atlas);
    cairo_surface_write_to_png(screen, (std::string(folder) + "/" + layout.Name + ".png").c_str());
    cairo_surface_destroy(screen);
}

class SceneLevelsTest : public ::testing::TestWithParam<int> {};

TEST_P(SceneLevelsTest, MaskHoldsWhatIsDrawnAndEveryThingIsFair) {
    SceneLayout layout;
    char reason[256] = "";
    ASSERT_EQ(LayOutScene(GetParam(), &layout, reason, sizeof reason), 0) << reason;
    WritePreview(layout);
    std::string bmp = SceneClickMask(layout);
    ASSERT_GE(bmp.size(), 62u + 32768u);

    // Every texel: a hit exactly where a thing to find is drawn and no foreground piece hides it.
    std::vector<uint8_t> expected(size_t(AtlasSize) * AtlasSize, 0);
    for (const ScenePiece& p : layout.Pieces) {
        if (!p.Find) continue;
        for (int j = 0; j < p.H; ++j)
            for (int k = 0; k < p.W; ++k)
                if (Opaque(layout, p.AtlasX + k, p.AtlasY + j) && !Covered(layout, p.X + k, p.Y + j))
                    expected[size_t(p.AtlasY + j) * AtlasSize + p.AtlasX + k] = 1;
    }
    int wrong = 0;
    for (int y = 0; y < AtlasSize; ++y)
        for (int x = 0; x < AtlasSize; ++x)
            wrong += MaskHit(bmp, x, y) != (expected[size_t(y) * AtlasSize + x] != 0);
    EXPECT_EQ(wrong, 0) << layout.Name;

    std::vector<int> listed(layout.Pieces.size(), 0);
    ASSERT_EQ(layout.Slots.size(), 8u);
    for (const SceneSlot& slot : layout.Slots)
        for (int i : slot.Pieces) ++listed[size_t(i)];
    for (size_t i = 0; i < layout.Pieces.size(); ++i) {
        const ScenePiece& p = layout.Pieces[i];
        if (!p.Find) continue;
        EXPECT_EQ(listed[i], 1) << layout.Name << " piece " << i << " is on the list once";
        EXPECT_GE(p.Visible, p.Pixels * SceneMinimumShare) << layout.Name << " piece " << i;
        EXPECT_GE(p.Across, SceneMinimumAcross) << layout.Name << " piece " << i;
        for (int y : {p.Y, p.Y + p.H - 1})
            for (int x : {p.X, p.X + p.W - 1})
                EXPECT_FALSE(UnderSceneHud(x, y)) << layout.Name << " piece " << i;
        // The quad's texture coordinates, as the game's hit test rounds them, land every pixel of the
        // thing on its own texel (a half-texel offset would round half of them onto a neighbour).
        double u0 = (p.AtlasX + 0.25) / AtlasSize, u1 = (p.AtlasX + p.W + 0.25) / AtlasSize;
        double v0 = (p.AtlasY + 0.25) / AtlasSize, v1 = (p.AtlasY + p.H + 0.25) / AtlasSize;
        for (int j = 0; j < p.H; ++j)
            for (int k = 0; k < p.W; ++k) {
                double u = u0 + (u1 - u0) * k / p.W, v = v0 + (v1 - v0) * j / p.H;
                ASSERT_EQ(int(std::nearbyint(u * 512)), p.AtlasX + k);
                ASSERT_EQ(int(std::nearbyint(v * 512)), p.AtlasY + j);
            }
        // A clicker aiming at the middle of the image's first triangle (the thing's heart) finds it.
        ASSERT_GE(p.HeartX, 1) << layout.Name << " piece " << i;
        EXPECT_TRUE(MaskHit(bmp, p.AtlasX + p.HeartX, p.AtlasY + p.HeartY)) << layout.Name << " piece " << i;
        EXPECT_LT(p.AtlasX + p.W, AtlasSize) << "u of 1 lies outside the mask";
        EXPECT_LT(p.AtlasY + p.H, AtlasSize);
    }

    // The same scene laid out again gives the same mask: the build's bytes do not change.
    SceneLayout again;
    ASSERT_EQ(LayOutScene(GetParam(), &again, reason, sizeof reason), 0);
    EXPECT_EQ(SceneClickMask(again), bmp);
}

INSTANTIATE_TEST_SUITE_P(EveryScene, SceneLevelsTest, ::testing::ValuesIn(SceneSteps()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

TEST(SceneLevelsCheck, NamesTheLevelAndTheThingHiddenTooMuchOrTooSmall) {
    SceneLayout layout;
    char reason[256] = "";
    ASSERT_EQ(LayOutScene(4, &layout, reason, sizeof reason), 0) << reason;
    size_t fern = 0;
    while (fern < layout.Pieces.size() && layout.Pieces[fern].Find) ++fern;
    ASSERT_LT(fern, layout.Pieces.size());
    ScenePiece& thing = layout.Pieces[0];
    // The foreground piece takes the thing's own drawing and place: it hides every pixel of it.
    SceneLayout hidden = layout;
    ScenePiece& cover = hidden.Pieces[fern];
    cover.X = thing.X, cover.Y = thing.Y, cover.W = thing.W, cover.H = thing.H;
    cover.AtlasX = thing.AtlasX, cover.AtlasY = thing.AtlasY;
    EXPECT_EQ(CheckSceneLayout(&hidden, reason, sizeof reason), -1);
    EXPECT_NE(strstr(reason, "LEVEL_04"), nullptr) << reason;
    EXPECT_NE(strstr(reason, "shows"), nullptr) << reason;

    // A thing drawn smaller than the bar.
    SceneLayout small = layout;
    for (int j = 0; j < thing.H; ++j)
        for (int k = 0; k < thing.W; ++k)
            small.Alpha[size_t(thing.AtlasY + j) * AtlasSize + thing.AtlasX + k] =
                (j < 10 && k < 10) ? 255 : 0;
    EXPECT_EQ(CheckSceneLayout(&small, reason, sizeof reason), -1);
    EXPECT_NE(strstr(reason, "across"), nullptr) << reason;

    // A thing moved under the list at the bottom.
    SceneLayout under = layout;
    under.Pieces[0].Y = 640;
    EXPECT_EQ(CheckSceneLayout(&under, reason, sizeof reason), -1);
    EXPECT_NE(strstr(reason, "LEVEL_04"), nullptr) << reason;
}

} // namespace

// The story's scenes over all: at least 80 kinds of thing, none in more than six scenes, 15 things in each
// scene of chapter 1 rising to 20-25 in chapter 7, eight list entries each.
TEST(SceneLevelsCheck, ManyKindsEachInFewScenesAndMoreThingsLater) {
    // The scenes are laid out side by side, as the generator's workers lay them out; each takes a second.
    const std::vector<int> steps = SceneSteps();
    std::vector<SceneLayout> layouts(steps.size());
    std::vector<int> laidOut(steps.size(), -1);
    std::vector<std::string> reasons(steps.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(1u, std::thread::hardware_concurrency()); ++w)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < steps.size();) {
                char reason[256] = "";
                laidOut[i] = LayOutScene(steps[i], &layouts[i], reason, sizeof reason);
                reasons[i] = reason;
            }
        });
    for (std::thread& worker : workers) worker.join();
    std::map<int, std::set<int>> scenesOf; // kind: the steps it is listed in
    for (size_t i = 0; i < steps.size(); ++i) {
        int step = steps[i];
        const SceneLayout& layout = layouts[i];
        ASSERT_EQ(laidOut[i], 0) << reasons[i];
        int things = 0;
        for (const ScenePiece& p : layout.Pieces)
            if (p.Find) ++things, scenesOf[int(p.Kind)].insert(step);
        if (step < 14) {
            EXPECT_EQ(things, 15) << layout.Name;
        }
        if (step >= 85) {
            EXPECT_GE(things, 20) << layout.Name;
            EXPECT_LE(things, 25) << layout.Name;
        }
    }
    EXPECT_GE(scenesOf.size(), 80u);
    for (const auto& [kind, steps] : scenesOf) EXPECT_LE(steps.size(), 6u) << ThingLooks[kind].Name;
}
