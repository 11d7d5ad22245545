// The 24 hidden-object scenes: which things each hides, where they rest in its place, the atlas they are
// drawn into, the click mask written from that same drawing, and the Level with its list of eight entries.
#include "content/generator/scene_levels.h"

#include "content/generator/definitions.h"
#include "content/generator/paint.h"
#include "content/story_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

using K = ThingKind;
constexpr double Pi = 3.14159265358979323846;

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
    int Things;
    std::vector<Want> Wants;
};

// The kinds of thing each place keeps, by (chapter - 1) x 3 + place: what belongs to that part of the cave.
const std::vector<ThingKind>& Pool(int chapter, int place) {
    static const std::vector<std::vector<ThingKind>> pools = {
        {K::Gem, K::Coin, K::Key, K::Pick, K::Shovel, K::Helmet, K::Bucket, K::Padlock, K::Boot, K::Purse,
         K::Chain, K::Mouse, K::Lantern},
        {K::Candle, K::OilLamp, K::Candlestick, K::Lantern, K::Bottle, K::Lens, K::Vial, K::Scissors,
         K::Spool, K::Thimble, K::Butterfly, K::Spoon, K::Flask},
        {K::Compass, K::Feather, K::Inkpot, K::Spectacles, K::Hourglass, K::Watch, K::Dice, K::Pawn, K::Pipe,
         K::Top, K::Padlock, K::Key},
        {K::Bell, K::Flute, K::Horn, K::Whistle, K::Harp, K::Drum, K::TuningFork, K::Gem, K::Ring, K::Bird,
         K::Top, K::Button},
        {K::Star, K::Goblet, K::Mask, K::Hat, K::Book, K::Candle, K::Locket, K::Feather, K::Harp, K::Bell,
         K::Ring, K::Button, K::Comb},
        {K::OrganKey, K::TuningFork, K::Gear, K::Goblet, K::Vial, K::Candlestick, K::Whistle, K::Spectacles,
         K::Star, K::Lens, K::Scroll, K::Flask},
        {K::Shell, K::Anchor, K::Fish, K::Crab, K::Snail, K::Frog, K::Egg, K::Bottle, K::Coin, K::Chain,
         K::Boot, K::Bucket},
        {K::Fish, K::Anchor, K::Lantern, K::Wheel, K::Compass, K::Crab, K::Hat, K::Pipe, K::Knife, K::Key,
         K::Shell, K::Basket, K::Bowl},
        {K::Lens, K::Shell, K::Compass, K::OilLamp, K::Spectacles, K::Watch, K::Bell, K::Letter, K::Teapot,
         K::Bird, K::Hourglass, K::Cup, K::MapPiece, K::Scroll},
        {K::Hammer, K::Horseshoe, K::Tongs, K::Chisel, K::Saw, K::Axe, K::Gear, K::Glove, K::Padlock,
         K::Shield, K::Bucket, K::Chain},
        {K::Horseshoe, K::Hammer, K::Tongs, K::Dagger, K::Shield, K::Helmet, K::Axe, K::Ladle, K::Fork,
         K::Arrow, K::Bow, K::Knife},
        {K::Coin, K::Ring, K::Crown, K::Goblet, K::Gem, K::Key, K::Mirror, K::Purse, K::Locket, K::Urn,
         K::Sword, K::Mask, K::Dice},
        {K::Ring, K::Mirror, K::Feather, K::Shell, K::Bottle, K::Vase, K::Butterfly, K::Bee, K::Flower,
         K::Bird, K::Frog, K::Bucket, K::Egg},
        {K::Mirror, K::Star, K::Comb, K::Mask, K::Spectacles, K::Vase, K::Locket, K::Brush, K::Crown, K::Lens,
         K::Candle, K::Button, K::Ring},
        {K::Moon, K::Sun, K::Star, K::Lens, K::Hourglass, K::Compass, K::Scroll, K::Book, K::Watch, K::Gear,
         K::Owl, K::Letter, K::Spectacles},
        {K::Acorn, K::Leaf, K::Mushroom, K::Snail, K::Pinecone, K::Frog, K::Spider, K::Clover, K::Flower,
         K::Bee, K::Mouse, K::Arrow, K::Egg},
        {K::Seed, K::Acorn, K::Pear, K::Apple, K::Cherry, K::Carrot, K::Basket, K::Trowel, K::Sickle, K::Jug,
         K::Bowl, K::Mushroom, K::Spoon},
        {K::Leaf, K::Crown, K::Owl, K::Butterfly, K::Urn, K::Harp, K::Sun, K::Locket, K::Cup, K::Acorn,
         K::Gem, K::Feather, K::Pinecone},
    };
    return pools[size_t((chapter - 1) * 3 + place)];
}

// What the night brings into a place beside its own things.
const std::vector<ThingKind> NightKinds = {K::Moon,   K::Owl,   K::Spider, K::Bone, K::Torch,
                                           K::Candle, K::Mouse, K::Key,    K::Star};

// How many things a scene hides: 15 in the first chapter, rising to 25 in the last scene of the story.
int ThingsIn(int step, int chapter, int place) {
    if (step >= 85) return 22 + (step - 85) / 2 + (step == 90);
    return chapter == 1 ? 15 : 14 + chapter + (place > 0);
}

// The scenes in story order: each takes eight kinds from its place's own, the least used first, no kind in
// more than six scenes; the smallest kinds are the counted ones.
std::vector<ScenePlan> MakePlans() {
    struct Stage {
        int Step, Chapter, Place;
        bool Night;
    };
    std::vector<Stage> stages;
    for (int step = 0; step < 84; ++step)
        if (IsStorySceneStep(step)) stages.push_back({step, step / 14 + 1, (step % 14) / 4, false});
    const int nights[6][2] = {{2, 1}, {3, 2}, {4, 1}, {5, 2}, {6, 1}, {1, 2}};
    for (int i = 0; i < 6; ++i) stages.push_back({85 + i, nights[i][0], nights[i][1], true});
    int uses[int(ThingKind::Count)] = {};
    std::vector<ScenePlan> plans;
    for (const Stage& stage : stages) {
        ScenePlan plan{stage.Step,
                       stage.Chapter,
                       stage.Place,
                       stage.Night,
                       ThingsIn(stage.Step, stage.Chapter, stage.Place),
                       {}};
        std::vector<ThingKind> pool = Pool(stage.Chapter, stage.Place);
        if (stage.Night) pool.insert(pool.begin(), NightKinds.begin(), NightKinds.end());
        std::vector<ThingKind> chosen;
        for (int round = 0; chosen.size() < 8 && round < 6; ++round)
            for (size_t i = 0; i < pool.size() && chosen.size() < 8; ++i) {
                ThingKind kind = pool[(i + size_t(stage.Step)) % pool.size()];
                // Nothing like what stands in front of things there, nor like another kind on the list.
                const std::vector<ThingKind>& covers = GetPlace(stage.Chapter, stage.Place).Covers;
                if (std::any_of(covers.begin(), covers.end(),
                                [kind](ThingKind c) { return LooksAlike(c, kind); }) ||
                    std::any_of(chosen.begin(), chosen.end(),
                                [kind](ThingKind c) { return LooksAlike(c, kind); }))
                    continue;
                if (uses[int(kind)] == round) chosen.push_back(kind);
            }
        // A place whose own kinds run short borrows the least used kinds of the cave.
        std::vector<ThingKind> all;
        for (int k = 0; k < int(K::Rocks); ++k) all.push_back(ThingKind(k));
        std::stable_sort(all.begin(), all.end(),
                         [&](ThingKind a, ThingKind b) { return uses[int(a)] < uses[int(b)]; });
        const std::vector<ThingKind>& covers = GetPlace(stage.Chapter, stage.Place).Covers;
        for (ThingKind kind : all) {
            if (chosen.size() >= 8 || uses[int(kind)] >= 6) break;
            if (std::none_of(covers.begin(), covers.end(),
                             [kind](ThingKind c) { return LooksAlike(c, kind); }) &&
                std::none_of(chosen.begin(), chosen.end(),
                             [kind](ThingKind c) { return LooksAlike(c, kind); }))
                chosen.push_back(kind);
        }
        for (ThingKind kind : chosen) ++uses[int(kind)];
        std::stable_sort(chosen.begin(), chosen.end(), [](ThingKind a, ThingKind b) {
            const ThingLook &x = ThingLooks[int(a)], &y = ThingLooks[int(b)];
            return x.W * x.H < y.W * y.H;
        });
        // The things beyond eight are counted among the four smallest kinds.
        std::vector<int> counts(chosen.size(), 1);
        for (int extra = plan.Things - int(chosen.size()), i = 0; extra > 0; --extra, i = (i + 1) % 4)
            ++counts[size_t(i)];
        for (size_t i = 0; i < chosen.size(); ++i)
            plan.Wants.push_back({chosen[i], chosen[i] == K::Gem ? uint32_t(stage.Step + i) % 7 : 0u,
                                  counts[i] > 1 ? counts[i] : 0});
        plans.push_back(plan);
    }
    return plans;
}

const std::vector<ScenePlan>& Plans() {
    static const std::vector<ScenePlan> plans = MakePlans();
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
        p.Pixels = p.Visible = p.UnderThing = 0;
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
                if (p.Find && taken[at] == 2) ++p.UnderThing;
                if (taken[at] || UnderSceneHud(sx, sy)) continue;
                taken[at] = p.Find ? 2 : 1;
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
    for (int attempt = 0; attempt < 3000; ++attempt) {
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
        p.Y = s.Y - p.H + int(random->Uniform(0, p.H * 0.3));
        if (!BoxClear(p)) continue;
        bool crowded = false;
        // Later attempts accept more overlap, so a crowded place still takes every thing.
        double allowed = attempt < 2000 ? 0.0 : 0.05;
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

struct Rgb {
    double R = 0, G = 0, B = 0;
};
double Luma(Rgb c) {
    return 0.299 * c.R + 0.587 * c.G + 0.114 * c.B;
}
double Distance(Rgb a, Rgb b) {
    return std::sqrt(((a.R - b.R) * (a.R - b.R) + (a.G - b.G) * (a.G - b.G) + (a.B - b.B) * (a.B - b.B)) / 3);
}
Rgb TintOf(bool night) {
    uint32_t t = SceneTint(night);
    return {((t >> 16) & 0xFF) / 255.0, ((t >> 8) & 0xFF) / 255.0, (t & 0xFF) / 255.0};
}
// A premultiplied pixel's colour, 0-255 a channel, and its alpha 0-1.
Rgb Colour0(uint32_t argb, double* alpha) {
    double a = (argb >> 24) / 255.0;
    *alpha = a;
    if (a <= 0) return {};
    return {((argb >> 16) & 0xFF) / a, ((argb >> 8) & 0xFF) / a, (argb & 0xFF) / a};
}
uint32_t Pack(Rgb c, double a) {
    auto channel = [a](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0) * a)); };
    return (uint32_t(std::lround(a * 255)) << 24) | channel(c.R) << 16 | channel(c.G) << 8 | channel(c.B);
}

// The scene as the game draws it without its things (the place, then its foreground pieces over it, in the
// scene's light), and for every screen pixel the Sort of the piece drawn in front there.
void DrawWithoutThings(const SceneLayout& layout, std::vector<Rgb>* back, std::vector<uint32_t>* front) {
    Rgb tint = TintOf(layout.Night);
    const std::vector<uint32_t>& picture = PlacePixels(layout.Chapter, layout.Place);
    back->assign(picture.size(), Rgb{});
    front->assign(picture.size(), 0xFFFFFFFFu);
    for (size_t i = 0; i < picture.size(); ++i) {
        double a;
        Rgb c = Colour0(picture[i] | 0xFF000000u, &a);
        (*back)[i] = {c.R * tint.R, c.G * tint.G, c.B * tint.B};
    }
    std::vector<const ScenePiece*> order;
    for (const ScenePiece& p : layout.Pieces) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](auto a, auto b) { return a->Sort > b->Sort; });
    for (const ScenePiece* p : order)
        for (int j = 0; j < p->H; ++j)
            for (int k = 0; k < p->W; ++k) {
                int sx = p->X + k, sy = p->Y + j;
                if (sx < 0 || sy < 0 || sx >= SceneScreenW || sy >= SceneScreenH) continue;
                size_t at = size_t(sy) * SceneScreenW + sx;
                uint32_t texel = layout.Atlas[size_t(p->AtlasY + j) * AtlasSize + p->AtlasX + k];
                if ((texel >> 24) >= 128) (*front)[at] = p->Sort;
                if (p->Find) continue;
                double a;
                Rgb c = Colour0(texel, &a);
                Rgb& b = (*back)[at];
                b = {b.R * (1 - a) + c.R * tint.R * a, b.G * (1 - a) + c.G * tint.G * a,
                     b.B * (1 - a) + c.B * tint.B * a};
            }
}

// A thing's mean colour where it shows, and the mean of what lies around it (a band 8 pixels wide round its
// outline, the scene without its things), both as drawn.
void ThingAndSurroundings(const SceneLayout& layout, const ScenePiece& p, const std::vector<Rgb>& back,
                          const std::vector<uint32_t>& front, Rgb* thing, Rgb* around) {
    Rgb tint = TintOf(layout.Night), t, s;
    int tn = 0, sn = 0;
    for (int j = -8; j < p.H + 8; ++j)
        for (int k = -8; k < p.W + 8; ++k) {
            int sx = p.X + k, sy = p.Y + j;
            if (sx < 0 || sy < 0 || sx >= SceneScreenW || sy >= SceneScreenH || UnderSceneHud(sx, sy))
                continue;
            size_t at = size_t(sy) * SceneScreenW + sx;
            bool inside = k >= 0 && j >= 0 && k < p.W && j < p.H;
            uint32_t texel = inside ? layout.Atlas[size_t(p.AtlasY + j) * AtlasSize + p.AtlasX + k] : 0;
            if ((texel >> 24) >= 128) {
                if (front[at] != p.Sort) continue;
                double a;
                Rgb c = Colour0(texel, &a);
                t.R += c.R * tint.R, t.G += c.G * tint.G, t.B += c.B * tint.B, ++tn;
            } else if ((texel >> 24) == 0) {
                s.R += back[at].R, s.G += back[at].G, s.B += back[at].B, ++sn;
            }
        }
    *thing = tn ? Rgb{t.R / tn, t.G / tn, t.B / tn} : Rgb{};
    *around = sn ? Rgb{s.R / sn, s.G / sn, s.B / sn} : Rgb{};
}

// Each thing takes the place's light and moves towards the colour around it, keeping most of its own
// shading so that its outline still reads: at first some stand out more than others, by the last chapter
// all lie close to their surroundings. By night a thing is never brighter than what is around it.
void Blend(SceneLayout* layout, double hard) {
    std::vector<Rgb> back;
    std::vector<uint32_t> front;
    DrawWithoutThings(*layout, &back, &front);
    const PlaceLook& place = GetPlace(layout->Chapter, layout->Place);
    Rgb light{double((place.Light >> 16) & 0xFF), double((place.Light >> 8) & 0xFF),
              double(place.Light & 0xFF)};
    double top = std::max({light.R, light.G, light.B, 1.0});
    Rgb lit{0.65 + 0.35 * light.R / top, 0.65 + 0.35 * light.G / top, 0.65 + 0.35 * light.B / top};
    Rgb tint = TintOf(layout->Night);
    std::vector<size_t> things;
    for (size_t i = 0; i < layout->Pieces.size(); ++i)
        if (layout->Pieces[i].Find) things.push_back(i);
    Random random(uint64_t(layout->Step) * 31 + 7);
    for (size_t i = things.size(); i > 1; --i) std::swap(things[i - 1], things[random.Next() % i]);
    double lo = 28 - 10 * hard, hi = 80 - 36 * hard, keep = 0.9 - 0.25 * hard;
    if (layout->Night) lo = 20, hi = 38;
    for (size_t r = 0; r < things.size(); ++r) {
        ScenePiece& p = layout->Pieces[things[r]];
        auto each = [&](auto change) {
            for (int j = 0; j < p.H; ++j)
                for (int k = 0; k < p.W; ++k) {
                    uint32_t& texel = layout->Atlas[size_t(p.AtlasY + j) * AtlasSize + p.AtlasX + k];
                    double a;
                    Rgb c = Colour0(texel, &a);
                    if (a > 0) texel = Pack(change(c), a);
                }
        };
        each([&](Rgb c) { return Rgb{c.R * lit.R, c.G * lit.G, c.B * lit.B}; });
        Rgb t, s;
        ThingAndSurroundings(*layout, p, back, front, &t, &s);
        double target = lo + (hi - lo) * r / std::max<size_t>(1, things.size() - 1);
        double d = Distance(t, s);
        Rgb want = t;
        if (d > target) {
            double f = target / d;
            want = {s.R + (t.R - s.R) * f, s.G + (t.G - s.G) * f, s.B + (t.B - s.B) * f};
        }
        // By night it stands out, if at all, by being darker than what is around it.
        if (layout->Night && Luma(want) > Luma(s) - 0.8 * target) {
            double down = Luma(want) - Luma(s) + 0.8 * target;
            want = {want.R - down, want.G - down, want.B - down};
        }
        // Into the atlas's own colours, before the scene's light is laid over them.
        Rgb from{t.R / tint.R, t.G / tint.G, t.B / tint.B},
            to{want.R / tint.R, want.G / tint.G, want.B / tint.B};
        each([&](Rgb c) {
            return Rgb{to.R + (c.R - from.R) * keep, to.G + (c.G - from.G) * keep,
                       to.B + (c.B - from.B) * keep};
        });
    }
    for (size_t i : things) {
        ScenePiece& p = layout->Pieces[i];
        Rgb t, s;
        ThingAndSurroundings(*layout, p, back, front, &t, &s);
        p.Contrast = Distance(t, s);
        p.Brighter = Luma(t) - Luma(s);
    }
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
    // How hard the scene is, 0 in the first chapter to 1 in the last: smaller things, turned further, more
    // of them behind something, closer to the colours around them.
    double hard = std::min(1.0, (step < 84 ? step / 14 + plan->Place * 0.3 : 6.0 + (step - 85) * 0.1) / 6.5);
    // The things, slot by slot; a single thing is Item 0 of its checklist entry.
    for (const Want& want : plan->Wants) {
        SceneSlot slot{want.Count > 0 ? 0 : 1, {}};
        // The two largest kinds come large, hidden in plain sight among the big things of the place.
        bool large = &want >= &plan->Wants[plan->Wants.size() - 2];
        for (int n = 0; n < std::max(1, want.Count); ++n) {
            const ThingLook& look = ThingLooks[int(want.Kind)];
            double scale = random.Uniform(1.0 - 0.3 * hard, 1.25 - 0.3 * hard);
            if (large) scale *= random.Uniform(1.4, 1.75);
            scale = std::max(scale, 26.0 / std::min(look.W, look.H));
            double angle = random.Uniform(-1, 1) * (0.2 + 0.5 * hard);
            // A long thin thing leans or lies, so that it is never a sliver across.
            if (std::max(look.W, look.H) > 1.6 * std::min(look.W, look.H)) {
                angle = random.Uniform(0.5, 1.0) * (random.Next() % 2 ? 1 : -1);
                if (random.Uniform(0, 1) < 0.3) angle += look.H > look.W ? Pi / 2 : -Pi / 2;
            }
            ScenePiece p{};
            p.Kind = want.Kind, p.Colour = want.Colour;
            p.BaseW = Even(look.W * scale), p.BaseH = Even(look.H * scale), p.Angle = angle;
            p.W = Even(std::fabs(p.BaseW * std::cos(angle)) + std::fabs(p.BaseH * std::sin(angle)) + 2);
            p.H = Even(std::fabs(p.BaseW * std::sin(angle)) + std::fabs(p.BaseH * std::cos(angle)) + 2);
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
        ScenePiece& p = layout->Pieces[i];
        if (PlaceThing(place, &layout->Pieces, i, &random)) continue;
        // No room for it leaning: it lies down, and a large one comes smaller until it finds room.
        p.Angle = p.BaseH > p.BaseW ? Pi / 2 - 0.25 : 0.25;
        bool placed = false;
        for (int shrink = 0; shrink < 4 && !placed; ++shrink) {
            if (shrink > 0) {
                const ThingLook& look = ThingLooks[int(p.Kind)];
                double least = 26.0 / std::min(look.W, look.H);
                p.BaseW = Even(std::max(p.BaseW * 0.8, look.W * least));
                p.BaseH = Even(std::max(p.BaseH * 0.8, look.H * least));
            }
            p.W = Even(std::fabs(p.BaseW * std::cos(p.Angle)) + std::fabs(p.BaseH * std::sin(p.Angle)) + 2);
            p.H = Even(std::fabs(p.BaseW * std::sin(p.Angle)) + std::fabs(p.BaseH * std::cos(p.Angle)) + 2);
            placed = PlaceThing(place, &layout->Pieces, i, &random);
        }
        if (!placed)
            return Fail(reason, size, "%s: no room in %s for %s", name, place.Name,
                        ThingLooks[int(layout->Pieces[i].Kind)].Name);
    }
    // The near layer: the place's own clutter in front of most things, over a side of each, so that a
    // thing shows only in part.
    double twice = 0.3 + 0.5 * hard;
    for (size_t n = 0; n < 2 * things; ++n) {
        size_t t = n % things;
        if (n >= things && random.Uniform(0, 1) > twice) continue;
        const ScenePiece& target = layout->Pieces[t];
        size_t which = random.Next() % place.Covers.size();
        ScenePiece p{};
        p.Kind = place.Covers[which], p.Colour = place.CoverColours[which];
        const ThingLook& look = ThingLooks[int(p.Kind)];
        // It stands where the thing rests, in front of its lower part and to one side of it.
        double reach = random.Uniform(0.35, 0.6 + 0.15 * hard);
        p.W = Even(std::max(target.W * random.Uniform(0.9, 1.5), 34.0));
        p.H = Even(std::max(p.W * look.H / double(look.W), 20.0));
        p.H = std::min(p.H, Even(std::max(20.0, target.H * reach * 1.3)));
        p.W = std::min(p.W, 100), p.H = std::min(p.H, 64);
        p.Find = false, p.Slot = 0, p.Item = 0;
        p.Sort = 0x00DE0000u + uint32_t(layout->Pieces.size());
        int side = random.Next() % 2 ? 1 : -1;
        p.X = target.X + target.W / 2 - p.W / 2 + side * int(target.W * random.Uniform(0.2, 0.6));
        p.Y = target.Y + target.H + int(random.Uniform(0, 5)) - p.H;
        layout->Pieces.push_back(p);
    }
    // A crowded scene gives up covers until its pieces fit the atlas.
    while (!PackAtlas(&layout->Pieces)) {
        if (layout->Pieces.size() == things)
            return Fail(reason, size, "%s: its pieces do not fit the atlas", name);
        layout->Pieces.pop_back();
    }
    cairo_surface_t* atlas = PaintSceneAtlas(*layout);
    layout->Alpha.assign(size_t(AtlasSize) * AtlasSize, 0);
    layout->Atlas.assign(size_t(AtlasSize) * AtlasSize, 0);
    cairo_surface_flush(atlas);
    const unsigned char* data = cairo_image_surface_get_data(atlas);
    int stride = cairo_image_surface_get_stride(atlas);
    for (int y = 0; y < AtlasSize; ++y)
        for (int x = 0; x < AtlasSize; ++x) {
            uint32_t argb;
            memcpy(&argb, data + size_t(y) * stride + x * 4, 4);
            layout->Atlas[size_t(y) * AtlasSize + x] = argb;
            layout->Alpha[size_t(y) * AtlasSize + x] = uint8_t(argb >> 24);
        }
    cairo_surface_destroy(atlas);
    // A foreground piece that hides too much of a thing, or any of another, moves off it until the thing
    // shows enough.
    std::vector<uint8_t> foreground;
    for (int round = 0; round < 60; ++round) {
        Measure(layout, &foreground);
        bool moved = false;
        for (size_t i = 0; i < things; ++i) {
            ScenePiece& p = layout->Pieces[i];
            if (p.Visible >= p.Pixels * (SceneMinimumShare + 0.1)) continue;
            for (size_t f = things; f < layout->Pieces.size(); ++f) {
                ScenePiece& q = layout->Pieces[f];
                if (Overlap(p, q) == 0) continue;
                // Along the surface, away from the thing's middle.
                q.X += (q.X + q.W / 2) >= (p.X + p.W / 2) ? 3 : -3;
                moved = true;
            }
        }
        if (!moved) break;
    }
    // What is still hidden too much, or has no pixel a click surely finds, loses the cover over it that
    // hides the most, one at a time.
    for (bool removed = true; removed;) {
        removed = false;
        Measure(layout, &foreground);
        for (size_t i = 0; i < things && !removed; ++i) {
            ScenePiece& p = layout->Pieces[i];
            p.HeartX = -1;
            if (p.Visible >= p.Pixels * (SceneMinimumShare + 0.05) && FindHeart(layout, i)) continue;
            size_t worst = 0;
            int most = 0;
            for (size_t f = things; f < layout->Pieces.size(); ++f)
                if (Overlap(p, layout->Pieces[f]) > most) most = Overlap(p, layout->Pieces[f]), worst = f;
            if (most > 0) {
                layout->Pieces.erase(layout->Pieces.begin() + long(worst));
                removed = true;
            }
        }
    }
    Blend(layout, hard);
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
        if (p.UnderThing > 0)
            return Fail(reason, size, "%s: %s (piece %zu) lies under another thing to find", name, thing, i);
        if (!BoxClear(p)) return Fail(reason, size, "%s: %s (piece %zu) lies under the HUD", name, thing, i);
    }
    return 0;
}

cairo_surface_t* PaintSceneAtlas(const SceneLayout& layout) {
    cairo_surface_t* surface = NewPicture(AtlasSize, AtlasSize);
    if (layout.Atlas.size() == size_t(AtlasSize) * AtlasSize) {
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < AtlasSize; ++y)
            memcpy(data + size_t(y) * stride, &layout.Atlas[size_t(y) * AtlasSize], AtlasSize * 4);
        cairo_surface_mark_dirty(surface);
        return surface;
    }
    cairo_t* cr = cairo_create(surface);
    for (size_t i = 0; i < layout.Pieces.size(); ++i) {
        const ScenePiece& p = layout.Pieces[i];
        Random random(uint64_t(layout.Step) * 1000 + i);
        cairo_save(cr);
        cairo_translate(cr, p.AtlasX, p.AtlasY);
        cairo_rectangle(cr, 0, 0, p.W, p.H);
        cairo_clip(cr);
        if (p.Find) {
            cairo_translate(cr, p.W / 2.0, p.H / 2.0);
            cairo_rotate(cr, p.Angle);
            cairo_translate(cr, -p.BaseW / 2.0, -p.BaseH / 2.0);
            PaintThing(cr, p.Kind, p.BaseW, p.BaseH, p.Colour, &random);
        } else {
            PaintThing(cr, p.Kind, p.W, p.H, p.Colour, &random);
        }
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

    // By night the things take the moon's light, as the place around them does.
    uint32_t lit = 0xFF000000u | SceneTint(layout.Night);
    for (size_t i = 0; i < layout.Pieces.size(); ++i) {
        const ScenePiece& p = layout.Pieces[i];
        std::string piece = stem + "Piece" + std::to_string(i + 1);
        text += Quad(piece + "Image", material, -p.W / 2, -p.H / 2, p.W, p.H, p.AtlasX, p.AtlasY, p.W, p.H,
                     lit, p.HeartX, p.HeartY);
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
            " Mask = 2 Music = \"ChapterMusic" + std::to_string(StoryChapterOfStep(layout.Step)) +
            "\" Ambient = \"ChapterAmbience" + n + "\" ClickMask = " + Quote(stem + "ClickMask") + "\n";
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
        char line[200];
        snprintf(line, sizeof line, "%s\t%s\t%.0f %%\t%d px\t(%d, %d)\t%.0f\t%.3f %%\t%.0f\t%d\n",
                 layout.Name.c_str(), ThingLooks[int(p.Kind)].Name, 100.0 * p.Visible / std::max(1, p.Pixels),
                 p.Across, p.X + p.W / 2, p.Y + p.H / 2, p.Contrast,
                 100.0 * p.Pixels / (SceneScreenW * SceneScreenH), p.Brighter, p.UnderThing);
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

uint32_t SceneTint(bool night) {
    return night ? 0x7480C4u : 0xFFFFFFu;
}

const std::vector<uint32_t>& PlacePixels(int chapter, int place) {
    static std::once_flag once[18];
    static std::vector<uint32_t> pictures[18];
    size_t index = size_t((chapter - 1) * 3 + place);
    std::call_once(once[index], [&] {
        cairo_surface_t* surface = NewPicture(SceneScreenW, SceneScreenH);
        cairo_t* cr = cairo_create(surface);
        PaintPlace(cr, SceneScreenW, SceneScreenH, chapter, place);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        pictures[index].resize(size_t(SceneScreenW) * SceneScreenH);
        for (int y = 0; y < SceneScreenH; ++y)
            memcpy(&pictures[index][size_t(y) * SceneScreenW], data + size_t(y) * stride, SceneScreenW * 4);
        cairo_surface_destroy(surface);
    });
    return pictures[index];
}

std::vector<ThingKind> ListedInPlace(int chapter, int place) {
    std::vector<ThingKind> kinds;
    for (const ScenePlan& plan : Plans())
        if (plan.Chapter == chapter && plan.Place == place)
            for (const Want& want : plan.Wants) kinds.push_back(want.Kind);
    return kinds;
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
            if (night[c][p]) text += PlaceImage(name + "NightImage", material, 0xFF000000u | SceneTint(true));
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
                     const std::vector<uint32_t>& pixels = PlacePixels(c, p);
                     cairo_surface_t* surface = NewPicture(SceneScreenW, SceneScreenH);
                     cairo_surface_flush(surface);
                     unsigned char* data = cairo_image_surface_get_data(surface);
                     int stride = cairo_image_surface_get_stride(surface);
                     for (int y = 0; y < SceneScreenH; ++y)
                         memcpy(data + size_t(y) * stride, &pixels[size_t(y) * SceneScreenW],
                                SceneScreenW * 4);
                     cairo_surface_mark_dirty(surface);
                     return PngBytes(surface);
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
    // The table `make levels` prints: every thing's share seen, extent, contrast with what is around it,
    // size on the screen, brightness over its surroundings and pixels under another thing.
    files->push_back({"Generated/scene_things.tsv", [] {
                          std::string text = "level\tthing\tshare seen\tacross\tcentre\tcontrast\tsize\t"
                                             "brighter\tunder a thing\n";
                          for (const ScenePlan& plan : Plans()) {
                              const SceneLayout* layout = LayoutOf(plan.Step);
                              if (!layout) return std::string();
                              text += SceneThingTable(*layout);
                          }
                          return text;
                      }});
}
