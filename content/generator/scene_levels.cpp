// The 24 hidden-object scenes: which things each hides, where they rest in its place, the atlas they are
// drawn into, the click mask written from that same drawing, and the Level with its list of eight entries.
#include "content/generator/scene_levels.h"

#include "content/generator/definitions.h"
#include "content/generator/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

using K = ThingKind;

// What a scene hides: countdowns of one kind (a count of them) and single things, eight entries in all.
struct Want {
    ThingKind Kind;
    uint32_t Colour;
    int Count; // 0: a single thing with its own entry
};
struct ScenePlan {
    int Step;
    int Chapter, Place;
    bool Night;
    std::vector<Want> Wants;
};

Want C(ThingKind kind, int count, uint32_t colour = 0) {
    return {kind, colour, count};
}
Want S(ThingKind kind, uint32_t colour = 0) {
    return {kind, colour, 0};
}

// Gems take their stone by colour mod 7 (ruby, sapphire, emerald, topaz, amethyst, diamond, garnet).
const std::vector<ScenePlan>& Plans() {
    static const std::vector<ScenePlan> plans = {
        // Chapter 1: the gate, the lamp room, the map room.
        {0,
         1,
         0,
         false,
         {C(K::Gem, 5, 0), C(K::Coin, 4), S(K::Purse), S(K::Lantern), S(K::Key), S(K::Candle),
          S(K::Cup, 0xB08040), S(K::Feather, 0xE0D0B0)}},
        {4,
         1,
         1,
         false,
         {C(K::Candle, 5), C(K::Bottle, 3, 0xC08030), S(K::Lantern), S(K::Lens), S(K::Key), S(K::Spoon),
          S(K::Book, 0x7A3020), S(K::Bell)}},
        {8,
         1,
         2,
         false,
         {C(K::MapPiece, 5), S(K::Compass), S(K::Feather, 0xF0F0E8), S(K::Bottle, 0x303868), S(K::Scroll),
          S(K::Key), S(K::Candle), S(K::Hourglass)}},
        // Chapter 2: the singing galleries, the choir hall, the crystal organ.
        {14,
         2,
         0,
         false,
         {C(K::Bell, 4), C(K::Gem, 4, 3), S(K::Flute), S(K::Book, 0x284890), S(K::Cup, 0xD0A040),
          S(K::Lantern), S(K::Ring, 0x2F6BE0), S(K::Scroll)}},
        {18,
         2,
         1,
         false,
         {C(K::Star, 5, 0xF0D050), S(K::Bell), S(K::Book, 0x802840), S(K::Candle), S(K::Flute),
          S(K::Ring, 0xD8283C), S(K::Feather, 0xA0C0F0), S(K::Key)}},
        {22,
         2,
         2,
         false,
         {C(K::OrganKey, 5), C(K::Star, 3, 0xE8E0FF), S(K::Bell), S(K::Lantern), S(K::Scroll), S(K::Candle),
          S(K::Cup, 0x9A4FD0), S(K::Lens)}},
        // Chapter 3: the shore, the boathouse, the lighthouse of the lake.
        {28,
         3,
         0,
         false,
         {C(K::Shell, 5, 0xF0B8A0), C(K::Coin, 3), S(K::Anchor), S(K::Bottle, 0x40A080), S(K::Fish),
          S(K::Ring, 0x1FA85A), S(K::Key), S(K::Lantern)}},
        {32,
         3,
         1,
         false,
         {C(K::Fish, 4), S(K::Anchor), S(K::Lantern), S(K::Key), S(K::Bottle, 0x6090C0),
          S(K::Shell, 0xE8D0B0), S(K::Compass), S(K::Spoon)}},
        {36,
         3,
         2,
         false,
         {C(K::Lens, 3), C(K::Shell, 4, 0xF0C8D8), S(K::Compass), S(K::Lantern), S(K::Book, 0x305070),
          S(K::Hourglass), S(K::Bell), S(K::Coin)}},
        // Chapter 4: the smiths' hall, the great forge, the treasury of the fire kings.
        {42,
         4,
         0,
         false,
         {C(K::Hammer, 3), C(K::Horseshoe, 4), S(K::Key), S(K::Lantern), S(K::Cup, 0x8A8A90), S(K::Bell),
          S(K::Spoon), S(K::Candle)}},
        {46,
         4,
         1,
         false,
         {C(K::Horseshoe, 5), S(K::Hammer), S(K::Bell), S(K::Spoon), S(K::Key), S(K::Crown), S(K::Candle),
          S(K::Bottle, 0xA04020)}},
        {50,
         4,
         2,
         false,
         {C(K::Coin, 6), C(K::Ring, 4, 0xD8283C), S(K::Crown), S(K::Cup, 0xE0B040), S(K::Gem, 1), S(K::Key),
          S(K::Mirror), S(K::Purse)}},
        // Chapter 5: the wells in the light, the hall of mirrors, the observatory.
        {56,
         5,
         0,
         false,
         {C(K::Ring, 4, 0x2F6BE0), C(K::Gem, 4, 1), S(K::Mirror), S(K::Key), S(K::Feather, 0x80B0F0),
          S(K::Shell, 0xC0D8F0), S(K::Bottle, 0x4070C0), S(K::Lantern)}},
        {60,
         5,
         1,
         false,
         {C(K::Mirror, 4), S(K::Star, 0xE0E8FF), S(K::Ring, 0x9A4FD0), S(K::Lens), S(K::Candle), S(K::Crown),
          S(K::Bottle, 0x80A0E0), S(K::Key)}},
        {64,
         5,
         2,
         false,
         {C(K::Star, 5, 0xF0E080), S(K::Moon), S(K::Lens), S(K::Hourglass), S(K::Compass), S(K::Scroll),
          S(K::Book, 0x203870), S(K::Candle)}},
        // Chapter 6: between the roots, the seed store, the heartwood chamber.
        {70,
         6,
         0,
         false,
         {C(K::Acorn, 5), C(K::Leaf, 4, 0x50A040), S(K::Mushroom), S(K::Ring, 0x1FA85A), S(K::Key),
          S(K::Lantern), S(K::Feather, 0x90C070), S(K::Bottle, 0x408050)}},
        {74,
         6,
         1,
         false,
         {C(K::Seed, 5), C(K::Acorn, 3), S(K::Bottle, 0x70905A), S(K::Spoon), S(K::Mushroom),
          S(K::Leaf, 0xC09030), S(K::Book, 0x506030), S(K::Lantern)}},
        {78,
         6,
         2,
         false,
         {C(K::Leaf, 4, 0x40B060), S(K::Crown), S(K::Gem, 2), S(K::Ring, 0xE86A9A), S(K::Key),
          S(K::Feather, 0xE0E0C0), S(K::Acorn), S(K::Cup, 0x60A060)}},
        // Chapter 7: one place of each chapter again, by night, with new things in it.
        {85,
         2,
         1,
         true,
         {C(K::Moon, 4), S(K::Lantern), S(K::Bell), S(K::Flute), S(K::Feather, 0xF0E0A0), S(K::Key),
          S(K::Star, 0xF0D050), S(K::Candle)}},
        {86,
         3,
         2,
         true,
         {C(K::Star, 5, 0xF0E0A0), S(K::Lantern), S(K::Fish), S(K::Anchor), S(K::Moon),
          S(K::Bottle, 0x50B0A0), S(K::Key), S(K::Shell, 0xF0D0C0)}},
        {87,
         4,
         1,
         true,
         {C(K::Candle, 4), S(K::Moon), S(K::Hammer), S(K::Cup, 0xC0A040), S(K::Star, 0xF8C060), S(K::Crown),
          S(K::Key), S(K::Horseshoe)}},
        {88,
         5,
         2,
         true,
         {C(K::Moon, 5), S(K::Hourglass), S(K::Lantern), S(K::Feather, 0xA0C8F0), S(K::Star, 0xE8E8FF),
          S(K::Mirror), S(K::Ring, 0x2F6BE0), S(K::Lens)}},
        {89,
         6,
         1,
         true,
         {C(K::Mushroom, 4), S(K::Lantern), S(K::Moon), S(K::Seed), S(K::Star, 0xE0F0A0), S(K::Key),
          S(K::Feather, 0xC0E0A0), S(K::Acorn)}},
        {90,
         1,
         2,
         true,
         {C(K::Star, 5, 0xF0E0A0), C(K::Candle, 3), S(K::Moon), S(K::Key), S(K::Lantern),
          S(K::Feather, 0xF0F0E8), S(K::Compass), S(K::Crown)}},
    };
    return plans;
}

const ScenePlan* FindPlan(int step) {
    for (const ScenePlan& plan : Plans())
        if (plan.Step == step) return &plan;
    return nullptr;
}

int Fail(char* reason, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(reason, size, format, args);
    va_end(args);
    return -1;
}

// The part of the screen a thing may take: clear of the list at the bottom, the menu button at the top
// right, the chapter's plaque at the top and the HUD pieces at the sides.
constexpr int PlayLeft = 96, PlayRight = 928, PlayTop = 90, PlayBottom = 620;

int Even(double value) {
    return std::max(2, int(std::lround(value / 2)) * 2);
}

// Shelf packing of the pieces into the atlas, tallest first, two texels apart and clear of its edges.
bool PackAtlas(std::vector<ScenePiece>* pieces) {
    std::vector<int> order(pieces->size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return (*pieces)[a].H > (*pieces)[b].H; });
    int x = 2, y = 2, row = 0;
    for (int i : order) {
        ScenePiece& p = (*pieces)[i];
        if (x + p.W + 2 > AtlasSize) x = 2, y += row + 3, row = 0;
        if (y + p.H + 2 > AtlasSize) return false;
        p.AtlasX = x, p.AtlasY = y;
        x += p.W + 3;
        row = std::max(row, p.H);
    }
    return true;
}

bool Opaque(const SceneLayout& layout, int x, int y) {
    return layout.Alpha[size_t(y) * AtlasSize + x] >= 128;
}

// Shares seen and extents, from the drawn atlas: pieces front to back (the lowest Sort first), each pixel
// seen by the first piece that draws it, none under the HUD or off the screen.
void Measure(SceneLayout* layout, std::vector<uint8_t>* foreground) {
    std::vector<uint8_t> taken(size_t(SceneScreenW) * SceneScreenH, 0);
    foreground->assign(taken.size(), 0);
    std::vector<int> order(layout->Pieces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return layout->Pieces[a].Sort < layout->Pieces[b].Sort; });
    for (int i : order) {
        ScenePiece& p = layout->Pieces[i];
        p.Pixels = p.Visible = 0;
        int x0 = p.W, y0 = p.H, x1 = -1, y1 = -1;
        for (int j = 0; j < p.H; ++j)
            for (int k = 0; k < p.W; ++k) {
                if (!Opaque(*layout, p.AtlasX + k, p.AtlasY + j)) continue;
                ++p.Pixels;
                x0 = std::min(x0, k), x1 = std::max(x1, k), y0 = std::min(y0, j), y1 = std::max(y1, j);
                int sx = p.X + k, sy = p.Y + j;
                if (sx < 0 || sy < 0 || sx >= SceneScreenW || sy >= SceneScreenH) continue;
                size_t at = size_t(sy) * SceneScreenW + sx;
                if (!p.Find) (*foreground)[at] = 1;
                if (taken[at] || UnderSceneHud(sx, sy)) continue;
                taken[at] = 1;
                ++p.Visible;
            }
        p.Across = x1 < 0 ? 0 : std::min(x1 - x0 + 1, y1 - y0 + 1);
    }
}

bool BoxClear(const ScenePiece& p) {
    return p.X >= PlayLeft && p.Y >= PlayTop && p.X + p.W <= PlayRight && p.Y + p.H <= PlayBottom;
}

int Overlap(const ScenePiece& a, const ScenePiece& b) {
    int w = std::min(a.X + a.W, b.X + b.W) - std::max(a.X, b.X);
    int h = std::min(a.Y + a.H, b.Y + b.H) - std::max(a.Y, b.Y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Rests a thing on one of the place's surfaces, not much over the things already placed.
bool PlaceThing(const PlaceLook& place, std::vector<ScenePiece>* pieces, size_t index, Random* random) {
    ScenePiece& p = (*pieces)[index];
    int total = 0;
    // A long floor takes no more of the things than a shelf: they spread over the whole place.
    auto weight = [](const Surface& s) { return std::clamp(s.X1 - s.X0, 1, 280); };
    for (const Surface& s : place.Surfaces) total += weight(s);
    for (int attempt = 0; attempt < 600; ++attempt) {
        int pick = int(random->Uniform(0, total)), chosen = 0;
        for (size_t s = 0; s < place.Surfaces.size(); ++s) {
            pick -= weight(place.Surfaces[s]);
            if (pick < 0) {
                chosen = int(s);
                break;
            }
        }
        const Surface& s = place.Surfaces[chosen];
        if (s.X1 - s.X0 < p.W) continue;
        p.X = int(random->Uniform(s.X0, s.X1 - p.W));
        p.Y = s.Y - p.H + int(random->Uniform(0, p.H * 0.2));
        if (!BoxClear(p)) continue;
        bool crowded = false;
        // Later attempts accept more overlap, so a crowded place still takes every thing.
        double allowed = attempt < 300 ? 0.0 : 0.2;
        for (size_t o = 0; o < index && !crowded; ++o) {
            const ScenePiece& q = (*pieces)[o];
            if (!q.Find) continue;
            crowded = Overlap(p, q) > allowed * std::min(p.W * p.H, q.W * q.H);
        }
        if (!crowded) return true;
    }
    return false;
}

// The thing's heart: the pixel nearest its box's middle whose 4 x 4 block is opaque, seen, hidden by no
// piece in front of it (a foreground piece or a thing), so a click there finds this thing.
bool FindHeart(SceneLayout* layout, size_t index) {
    ScenePiece& p = layout->Pieces[index];
    long best = -1;
    for (int j = 1; j + 2 < p.H; ++j)
        for (int k = 1; k + 2 < p.W; ++k) {
            bool solid = true;
            for (int dj = -1; dj <= 2 && solid; ++dj)
                for (int dk = -1; dk <= 2 && solid; ++dk)
                    solid = layout->Alpha[size_t(p.AtlasY + j + dj) * AtlasSize + p.AtlasX + k + dk] == 255;
            if (!solid) continue;
            int sx = p.X + k, sy = p.Y + j;
            bool clear = true;
            for (size_t o = 0; o < layout->Pieces.size() && clear; ++o) {
                const ScenePiece& q = layout->Pieces[o];
                if (o == index || q.Sort > p.Sort) continue; // behind it: this thing wins the click
                for (int dj = -1; dj <= 2 && clear; ++dj)
                    for (int dk = -1; dk <= 2 && clear; ++dk) {
                        int qk = sx + dk - q.X, qj = sy + dj - q.Y;
                        clear = qk < 0 || qj < 0 || qk >= q.W || qj >= q.H ||
                                layout->Alpha[size_t(q.AtlasY + qj) * AtlasSize + q.AtlasX + qk] == 0;
                    }
            }
            if (!clear) continue;
            long dx = 2 * k - p.W, dy = 2 * j - p.H, d = dx * dx + dy * dy;
            if (best < 0 || d < best) best = d, p.HeartX = k, p.HeartY = j;
        }
    return best >= 0;
}

} // namespace

bool IsSceneStep(int step) {
    return FindPlan(step) != nullptr;
}

bool UnderSceneHud(int x, int y) {
    if (y >= 626) return true;                        // the list and the meter
    if (x >= 880 && y <= 70) return true;             // the menu button
    if (x >= 320 && x < 704 && y <= 100) return true; // the chapter plaque
    return false;
}

int LayOutScene(int step, SceneLayout* layout, char* reason, size_t size) {
    const ScenePlan* plan = FindPlan(step);
    char name[16];
    snprintf(name, sizeof name, "LEVEL_%02d", step);
    if (!plan) return Fail(reason, size, "%s: not a hidden-object scene", name);
    *layout = SceneLayout{};
    layout->Step = step, layout->Name = name, layout->Chapter = plan->Chapter, layout->Place = plan->Place;
    layout->Night = plan->Night;
    const PlaceLook& place = GetPlace(plan->Chapter, plan->Place);
    Random random(uint64_t(step) * 7919 + 17);
    // The things, slot by slot; a single thing is Item 0 of its checklist entry.
    for (const Want& want : plan->Wants) {
        SceneSlot slot{want.Count > 0 ? 0 : 1, {}};
        for (int n = 0; n < std::max(1, want.Count); ++n) {
            const ThingLook& look = ThingLooks[int(want.Kind)];
            double scale = random.Uniform(0.9, 1.1);
            ScenePiece p{};
            p.Kind = want.Kind, p.Colour = want.Colour, p.W = Even(look.W * scale),
            p.H = Even(look.H * scale);
            p.Find = true, p.Slot = int(layout->Slots.size()), p.Item = 0;
            slot.Pieces.push_back(int(layout->Pieces.size()));
            layout->Pieces.push_back(p);
        }
        layout->Slots.push_back(slot);
    }
    if (layout->Slots.size() != 8)
        return Fail(reason, size, "%s: %zu list entries, not 8", name, layout->Slots.size());
    size_t things = layout->Pieces.size();
    // Draw order and click priority: a random order among the things, every foreground piece in front.
    std::vector<uint32_t> ranks(things);
    for (size_t i = 0; i < things; ++i) ranks[i] = uint32_t(i);
    for (size_t i = things; i > 1; --i) std::swap(ranks[i - 1], ranks[random.Next() % i]);
    for (size_t i = 0; i < things; ++i) {
        layout->Pieces[i].Sort = 0x00DF0000u + 16 * ranks[i];
        if (!PlaceThing(place, &layout->Pieces, i, &random))
            return Fail(reason, size, "%s: no room in %s for %s", name, place.Name,
                        ThingLooks[int(layout->Pieces[i].Kind)].Name);
    }
    // Foreground pieces, low in front of some things, resting where they rest: one for every three.
    int covers = int(things / 3);
    for (int f = 0; f < covers; ++f) {
        const ScenePiece& target = layout->Pieces[(f * 3 + 1) % things];
        ScenePiece p{};
        p.Kind = place.Foreground, p.Colour = place.ForegroundColour;
        p.W = Even(target.W * random.Uniform(1.5, 2.0)), p.H = Even(target.H * random.Uniform(0.5, 0.6));
        p.Find = false, p.Slot = 0, p.Item = 0;
        p.Sort = 0x00DE0000u + uint32_t(f);
        p.X = target.X + target.W / 2 - p.W / 2 + int(random.Uniform(-target.W * 0.3, target.W * 0.3));
        p.Y = target.Y + target.H - p.H + 4;
        layout->Pieces.push_back(p);
    }
    if (!PackAtlas(&layout->Pieces)) return Fail(reason, size, "%s: its pieces do not fit the atlas", name);
    cairo_surface_t* atlas = PaintSceneAtlas(*layout);
    layout->Alpha.assign(size_t(AtlasSize) * AtlasSize, 0);
    cairo_surface_flush(atlas);
    const unsigned char* data = cairo_image_surface_get_data(atlas);
    int stride = cairo_image_surface_get_stride(atlas);
    for (int y = 0; y < AtlasSize; ++y)
        for (int x = 0; x < AtlasSize; ++x)
            layout->Alpha[size_t(y) * AtlasSize + x] = data[size_t(y) * stride + x * 4 + 3];
    cairo_surface_destroy(atlas);
    // A foreground piece that hides too much of a thing sinks until the thing shows enough.
    std::vector<uint8_t> foreground;
    for (int round = 0; round < 40; ++round) {
        Measure(layout, &foreground);
        bool moved = false;
        for (size_t i = 0; i < things; ++i) {
            ScenePiece& p = layout->Pieces[i];
            if (p.Visible >= p.Pixels * (SceneMinimumShare + 0.08)) continue;
            for (size_t f = things; f < layout->Pieces.size(); ++f)
                if (Overlap(p, layout->Pieces[f]) > 0) layout->Pieces[f].Y += 4, moved = true;
        }
        if (!moved) break;
    }
    if (CheckSceneLayout(layout, reason, size) != 0) return -1;
    for (size_t i = 0; i < things; ++i)
        if (!FindHeart(layout, i))
            return Fail(reason, size, "%s: %s (piece %zu) has no pixel a click surely finds", name,
                        ThingLooks[int(layout->Pieces[i].Kind)].Name, i);
    return 0;
}

int CheckSceneLayout(SceneLayout* layout, char* reason, size_t size) {
    std::vector<uint8_t> foreground;
    Measure(layout, &foreground);
    const char* name = layout->Name.c_str();
    for (size_t i = 0; i < layout->Pieces.size(); ++i) {
        const ScenePiece& p = layout->Pieces[i];
        if (!p.Find) continue;
        const char* thing = ThingLooks[int(p.Kind)].Name;
        if (p.Pixels == 0) return Fail(reason, size, "%s: %s (piece %zu) draws nothing", name, thing, i);
        if (p.Visible < p.Pixels * SceneMinimumShare)
            return Fail(reason, size, "%s: %s (piece %zu) shows %.0f %% of itself, under %.0f %%", name,
                        thing, i, 100.0 * p.Visible / p.Pixels, 100 * SceneMinimumShare);
        if (p.Across < SceneMinimumAcross)
            return Fail(reason, size, "%s: %s (piece %zu) is %d pixels across, under %d", name, thing, i,
                        p.Across, SceneMinimumAcross);
        if (!BoxClear(p)) return Fail(reason, size, "%s: %s (piece %zu) lies under the HUD", name, thing, i);
    }
    return 0;
}

cairo_surface_t* PaintSceneAtlas(const SceneLayout& layout) {
    cairo_surface_t* surface = NewPicture(AtlasSize, AtlasSize);
    cairo_t* cr = cairo_create(surface);
    for (size_t i = 0; i < layout.Pieces.size(); ++i) {
        const ScenePiece& p = layout.Pieces[i];
        Random random(uint64_t(layout.Step) * 1000 + i);
        cairo_save(cr);
        cairo_translate(cr, p.AtlasX, p.AtlasY);
        cairo_rectangle(cr, 0, 0, p.W, p.H);
        cairo_clip(cr);
        PaintThing(cr, p.Kind, p.W, p.H, p.Colour, &random);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

std::string SceneClickMask(const SceneLayout& layout) {
    constexpr uint32_t Offset = 62, RowBytes = AtlasSize / 8, PixelBytes = RowBytes * AtlasSize;
    std::string bmp(Offset + PixelBytes, '\0');
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put(2, Offset + PixelBytes, 4);
    put(10, Offset, 4);
    put(14, 40, 4);
    put(18, AtlasSize, 4);
    put(22, AtlasSize, 4); // positive: rows bottom-up
    put(26, 1, 2);
    put(28, 1, 2);
    put(34, PixelBytes, 4);
    put(38, 2835, 4), put(42, 2835, 4), put(46, 2, 4), put(50, 2, 4);
    put(54, 0x00FFFFFF, 4); // index 0, a hit: white
    put(58, 0x00000000, 4); // index 1, a miss: black
    std::fill(bmp.begin() + Offset, bmp.end(), char(0xFF));
    std::vector<uint8_t> foreground(size_t(SceneScreenW) * SceneScreenH, 0);
    for (const ScenePiece& p : layout.Pieces) {
        if (p.Find) continue;
        for (int j = 0; j < p.H; ++j)
            for (int k = 0; k < p.W; ++k) {
                int sx = p.X + k, sy = p.Y + j;
                if (sx >= 0 && sy >= 0 && sx < SceneScreenW && sy < SceneScreenH &&
                    Opaque(layout, p.AtlasX + k, p.AtlasY + j))
                    foreground[size_t(sy) * SceneScreenW + sx] = 1;
            }
    }
    for (const ScenePiece& p : layout.Pieces) {
        if (!p.Find) continue;
        for (int j = 0; j < p.H; ++j)
            for (int k = 0; k < p.W; ++k) {
                int tx = p.AtlasX + k, ty = p.AtlasY + j, sx = p.X + k, sy = p.Y + j;
                if (!Opaque(layout, tx, ty)) continue;
                if (sx >= 0 && sy >= 0 && sx < SceneScreenW && sy < SceneScreenH &&
                    foreground[size_t(sy) * SceneScreenW + sx])
                    continue;
                uint32_t bit = uint32_t(AtlasSize - 1 - ty) * AtlasSize + uint32_t(tx);
                bmp[Offset + bit / 8] = char(uint8_t(bmp[Offset + bit / 8]) & ~(0x80u >> (bit % 8)));
            }
    }
    return bmp;
}

namespace {

std::string Stem(const SceneLayout& layout) {
    char stem[32];
    snprintf(stem, sizeof stem, "Scene%02d", layout.Step);
    return stem;
}

// A quad of the atlas rectangle (ax, ay, w, h) drawn over (x, y, dw, dh) of its sprite. The texture
// coordinates sit a quarter texel into each texel, so a pixel samples the texel the mask holds for it.
// With a heart, a small first triangle around that pixel of the box comes before the quad: a click at the
// centre of an image's first triangle finds the thing, and the triangle lies where the thing is opaque, so
// drawing it twice shows nothing.
std::string Quad(const std::string& name, const std::string& material, double x, double y, double dw,
                 double dh, int ax, int ay, int w, int h, uint32_t diffuse, int heartX = -1,
                 int heartY = -1) {
    struct Corner {
        double X, Y, U, V;
    };
    double u0 = (ax + 0.25) / AtlasSize, v0 = (ay + 0.25) / AtlasSize;
    double u1 = (ax + w + 0.25) / AtlasSize, v1 = (ay + h + 0.25) / AtlasSize;
    auto at = [&](double bx, double by) {
        return Corner{x + dw * bx / w, y + dh * by / h, u0 + (u1 - u0) * bx / w, v0 + (v1 - v0) * by / h};
    };
    Corner tl = at(0, 0), tr = at(w, 0), bl = at(0, h), br = at(w, h);
    std::vector<Corner> corners;
    if (heartX >= 0)
        corners = {at(heartX - 1, heartY - 1), at(heartX + 2, heartY - 1), at(heartX - 1, heartY + 2)};
    for (const Corner& c : {tl, tr, bl, tr, br, bl}) corners.push_back(c);
    std::string text = "<Image>\n    Name = " + Quote(name) + " MaterialID = " + Quote(material) + "\n";
    for (const Corner& c : corners)
        text += "    <Vertex> x = " + Real(c.X) + " y = " + Real(c.Y) + " Diffuse = " + Hex32(diffuse) +
                " u = " + Real(c.U) + " v = " + Real(c.V) + " </Vertex>\n";
    return text + "</Image>\n";
}

std::string Format(double size, uint32_t colour, double x, double y, double w, double h, uint32_t flags) {
    return "<TextFormatting> Size = " + Real(size) + " Color = " + Hex32(colour) + " X = " + Real(x) +
           " Y = " + Real(y) + " Width = " + Real(w) + " Height = " + Real(h) +
           " Flags = " + std::to_string(flags) + " </TextFormatting>";
}

// The entry's picture box: a 40 x 40 square at the left of the entry, the thing fitted into it.
void ListBox(const ScenePiece& p, double* x, double* y, double* w, double* h) {
    double scale = std::min(1.0, 40.0 / std::max(p.W, p.H));
    *w = p.W * scale, *h = p.H * scale;
    *x = -66 - *w / 2, *y = -*h / 2;
}

} // namespace

std::string SceneLevelText(const SceneLayout& layout) {
    std::string stem = Stem(layout), n = std::to_string(layout.Chapter);
    char step[8];
    snprintf(step, sizeof step, "%02d", layout.Step);
    std::string material = PictureBaseName("scene_" + std::string(step) + "_atlas") + "Material";
    std::string text = "\n; " + layout.Name + ": " + GetPlace(layout.Chapter, layout.Place).Name +
                       (layout.Night ? ", by night" : "") + ".\n";
    text += PictureDefinitions("scene_" + std::string(step) + "_atlas",
                               "Generated\\scene_" + std::string(step) + "_atlas.png", {});

    // By night the things take the moon's light, a little less than the place around them.
    uint32_t lit = layout.Night ? 0xFFC8D0F0 : 0xFFFFFFFF;
    for (size_t i = 0; i < layout.Pieces.size(); ++i) {
        const ScenePiece& p = layout.Pieces[i];
        std::string piece = stem + "Piece" + std::to_string(i + 1);
        text += Quad(piece + "Image", material, -p.W / 2, -p.H / 2, p.W, p.H, p.AtlasX, p.AtlasY, p.W, p.H,
                     p.Find ? lit : (layout.Night ? 0xFF8088B0 : 0xFFFFFFFF), p.HeartX, p.HeartY);
        if (!p.Find) continue;
        double x, y, w, h;
        ListBox(p, &x, &y, &w, &h);
        text += Quad(piece + "ListImage", material, x, y, w, h, p.AtlasX, p.AtlasY, p.W, p.H, 0xFFFFFFFF);
        text += Quad(piece + "ShadowImage", material, x, y, w, h, p.AtlasX, p.AtlasY, p.W, p.H, 0x90000000);
    }
    text += "<Raw> Name = " + Quote(stem + "ClickMask") + " FileName = \"Generated\\scene_" + step +
            "_mask.bmp\" </Raw>\n";
    text += "<Level> Name = \"" + layout.Name + "\" Flags = " + (layout.Night ? "10" : "2") +
            " Background = Scene" + std::to_string(layout.Step < 84 ? layout.Step / 14 + 1 : layout.Chapter) +
            " Mask = 2 Music = \"ChapterMusic" + n + "\" Ambient = \"ChapterAmbience" + n +
            "\" ClickMask = " + Quote(stem + "ClickMask") + "\n";
    // The place itself, behind its things, when it is not the chapter's own chamber.
    if (layout.Place != 0 || layout.Night)
        text += "    <Object> Flags = 0 x = 0.0F y = 0.0F Sort = 0x00E90000 ImageID = " +
                Quote(std::string("ScenePlace") + n + std::to_string(layout.Place) +
                      (layout.Night ? "Night" : "") + "Image") +
                " </Object>\n";
    for (size_t i = 0; i < layout.Pieces.size(); ++i) {
        const ScenePiece& p = layout.Pieces[i];
        std::string image = Quote(stem + "Piece" + std::to_string(i + 1) + "Image");
        text += "    <Object> Flags = " + std::string(p.Find ? "1" : "0") +
                " x = " + Real(p.X + p.W / 2 - SceneScreenW / 2) +
                " y = " + Real(p.Y + p.H / 2 - SceneScreenH / 2) + " Sort = " + Hex32(p.Sort) +
                " SlotIDX = " + std::to_string(p.Slot) + " ItemIDX = " + std::to_string(p.Item) +
                " ImageID = " + image + " AnimImageID = " + image + " </Object>\n";
    }
    const uint32_t ItemSort = 0x00094000;
    const std::string textBox = Format(17, 0xFFFFF4DC, -40, -14, 124, 28, 1);
    for (size_t s = 0; s < layout.Slots.size(); ++s) {
        const SceneSlot& slot = layout.Slots[s];
        const ScenePiece& first = layout.Pieces[slot.Pieces[0]];
        std::string piece = stem + "Piece" + std::to_string(slot.Pieces[0] + 1);
        text += "    <Slot> Type = " + std::to_string(slot.Type) + " ParentID = \"SceneListEntry" +
                std::to_string(s + 1) + "\"\n";
        auto textItem = [&](int active, const std::string& string, int index, const std::string& format) {
            return "        <Item> Active = " + std::to_string(active) + " Sort = " + Hex32(ItemSort) +
                   " ImageID = \"SceneListText" + std::to_string(s + 1) + "_" + std::to_string(index) +
                   "\" FontID = MenuFont StringID = " + Quote(string) + " " + format + " </Item>\n";
        };
        if (slot.Type == 0) {
            // "done" first, then "1 left" up to the count, which starts Active; the kind's picture last.
            int count = int(slot.Pieces.size());
            text += textItem(0, "SceneListDone", 0, Format(17, 0xFF6FD08C, -40, -14, 124, 28, 1));
            for (int c = 1; c <= count; ++c)
                text += textItem(c == count ? 1 : 0, "SceneListLeft" + std::to_string(c), c, textBox);
            text += "        <Item> Active = 1 Sort = " + Hex32(ItemSort + 1) +
                    " ImageID = " + Quote(piece + "ListImage") + " </Item>\n";
        } else {
            // Item 0 is the thing in colour, shown once found, over its shadow; its name beside them.
            text += "        <Item> Active = 0 Sort = " + Hex32(ItemSort) +
                    " ImageID = " + Quote(piece + "ListImage") + " </Item>\n";
            text += "        <Item> Active = 1 Sort = " + Hex32(ItemSort + 1) +
                    " ImageID = " + Quote(piece + "ShadowImage") + " </Item>\n";
            text += textItem(1, std::string("SceneThing") + ThingNameKey(first.Kind), 2, textBox);
        }
        text += "    </Slot>\n";
    }
    return text + "</Level>\n";
}

std::string SceneThingTable(const SceneLayout& layout) {
    std::string text;
    for (const ScenePiece& p : layout.Pieces) {
        if (!p.Find) continue;
        char line[160];
        snprintf(line, sizeof line, "%s\t%s\t%.0f %%\t%d px\t(%d, %d)\n", layout.Name.c_str(),
                 ThingLooks[int(p.Kind)].Name, 100.0 * p.Visible / std::max(1, p.Pixels), p.Across,
                 p.X + p.W / 2, p.Y + p.H / 2);
        text += line;
    }
    return text;
}

std::string ThingNameKey(ThingKind kind) {
    std::string key;
    for (const char* c = ThingLooks[int(kind)].Name; *c; ++c)
        if (*c != ' ') key += key.empty() || c[-1] == ' ' ? char(toupper(*c)) : *c;
    return key;
}

std::vector<int> SceneSteps() {
    std::vector<int> steps;
    for (const ScenePlan& plan : Plans()) steps.push_back(plan.Step);
    return steps;
}

namespace {

// The full-screen picture of a place, tinted by the vertices' colour; half a texel in, as for every picture
// drawn at its own size.
std::string PlaceImage(const std::string& name, const std::string& material, uint32_t diffuse) {
    struct Corner {
        double X, Y, U, V;
    };
    double x = -SceneScreenW / 2.0, y = -SceneScreenH / 2.0, hu = 0.5 / SceneScreenW, hv = 0.5 / SceneScreenH;
    Corner tl{x, y, hu, hv}, tr{-x, y, 1 + hu, hv}, bl{x, -y, hu, 1 + hv}, br{-x, -y, 1 + hu, 1 + hv};
    std::string text = "<Image>\n    Name = " + Quote(name) + " MaterialID = " + Quote(material) + "\n";
    for (const Corner& c : {tl, tr, bl, tr, br, bl})
        text += "    <Vertex> x = " + Real(c.X) + " y = " + Real(c.Y) + " Diffuse = " + Hex32(diffuse) +
                " u = " + Real(c.U) + " v = " + Real(c.V) + " </Vertex>\n";
    return text + "</Image>\n";
}

// Each place's picture by day and, for the nights of chapter 7, the same picture under the moon.
std::string PlaceDefinitions() {
    std::string text = "; The hidden-object scenes' places, written by the content generator: do not edit.\n";
    bool night[7][3] = {};
    for (const ScenePlan& plan : Plans())
        if (plan.Night) night[plan.Chapter][plan.Place] = true;
    for (int c = 1; c <= 6; ++c)
        for (int p = 1; p <= 2; ++p) {
            std::string stem = "scene_place_" + std::to_string(c) + "_" + std::to_string(p);
            std::string name = "ScenePlace" + std::to_string(c) + std::to_string(p);
            text += PictureDefinitions(stem, "Generated\\" + stem + ".png", {});
            std::string material = PictureBaseName(stem) + "Material";
            text += PlaceImage(name + "Image", material, 0xFFFFFFFF);
            if (night[c][p]) text += PlaceImage(name + "NightImage", material, 0xFF5A66A8);
        }
    return text;
}

// Every file of a scene takes the one layout, made once by whichever job asks first.
struct CachedLayout {
    std::once_flag Once;
    SceneLayout Layout;
    bool Ok = false;
};
CachedLayout Cache[24];

const SceneLayout* LayoutOf(int step) {
    const std::vector<ScenePlan>& plans = Plans();
    for (size_t i = 0; i < plans.size() && i < 24; ++i) {
        if (plans[i].Step != step) continue;
        std::call_once(Cache[i].Once, [&] {
            char reason[256];
            Cache[i].Ok = LayOutScene(step, &Cache[i].Layout, reason, sizeof reason) == 0;
            if (!Cache[i].Ok) fprintf(stderr, "content_generator: %s\n", reason);
        });
        return Cache[i].Ok ? &Cache[i].Layout : nullptr;
    }
    return nullptr;
}

} // namespace

void AddSceneFiles(std::vector<GeneratedFile>* files) {
    for (int c = 1; c <= 6; ++c)
        for (int p = 1; p <= 2; ++p)
            files->push_back(
                {"Generated/scene_place_" + std::to_string(c) + "_" + std::to_string(p) + ".png", [c, p] {
                     return PaintedPng(SceneScreenW, SceneScreenH,
                                       [c, p](cairo_t* cr, int w, int h) { PaintPlace(cr, w, h, c, p); });
                 }});
    files->push_back({"Generated/data_scene_places.inc", [] { return PlaceDefinitions(); }});
    for (const ScenePlan& plan : Plans()) {
        char stem[32];
        snprintf(stem, sizeof stem, "Generated/scene_%02d", plan.Step);
        int step = plan.Step;
        files->push_back({std::string(stem) + "_atlas.png", [step] {
                              const SceneLayout* layout = LayoutOf(step);
                              return layout ? PngBytes(PaintSceneAtlas(*layout)) : std::string();
                          }});
        files->push_back({std::string(stem) + "_mask.bmp", [step] {
                              const SceneLayout* layout = LayoutOf(step);
                              return layout ? SceneClickMask(*layout) : std::string();
                          }});
        files->push_back({std::string(stem) + "_level.inc", [step] {
                              const SceneLayout* layout = LayoutOf(step);
                              return layout ? SceneLevelText(*layout) : std::string();
                          }});
    }
    // The table `make levels` prints: every thing's share seen and extent.
    files->push_back({"Generated/scene_things.tsv", [] {
                          std::string text = "level\tthing\tshare seen\tacross\tcentre\n";
                          for (const ScenePlan& plan : Plans()) {
                              const SceneLayout* layout = LayoutOf(plan.Step);
                              if (!layout) return std::string();
                              text += SceneThingTable(*layout);
                          }
                          return text;
                      }});
}
