// The Animation kind on the registry, and the evaluation of its curves.
#include "engine/anim/animation.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

Registry<AnimationKind> AnimationRegistry;

int AnimationKind::CopyOwned(Animation* record, const Animation* source) {
    for (uintptr_t& word : record->CurveCache) word = 0;
    record->Curves = nullptr;
    if (source->CurveCount == 0) return 0;
    if (!source->Curves) return -1;
    if (CopyBlock(&record->Curves, source->Curves, size_t(source->CurveCount) * sizeof(Curve)) != 0)
        return -1;
    // Clear every keys pointer first, so a failure part way leaves only copied blocks for FreeOwned.
    for (uint32_t i = 0; i < record->CurveCount; ++i) record->Curves[i].Keys = nullptr;
    for (uint32_t i = 0; i < record->CurveCount; ++i) {
        const Curve& from = source->Curves[i];
        if (from.KeyCount != 0 && !from.Keys) return -1;
        if (CopyBlock(&record->Curves[i].Keys, from.Keys, size_t(from.KeyCount) * sizeof(CurveKey)) != 0)
            return -1;
    }
    return 0;
}

int AnimationKind::FreeOwned(Animation* record) {
    if (record->Curves)
        for (uint32_t i = 0; i < record->CurveCount; ++i) MemFree(&record->Curves[i].Keys);
    MemFree(&record->Curves);
    return 0;
}

int InitAnimationTemplate(Animation* animation) {
    memset(animation, 0, sizeof *animation);
    animation->Id = NoId;
    animation->Flags = 2;
    return 0;
}

ResourceId CreateAnimation(const Animation* animation) {
    return RegistryCreate(&AnimationRegistry, animation);
}
RegistryEntry<Animation>* FindAnimation(ResourceId id) {
    return RegistryFind(&AnimationRegistry, id);
}
Animation* GetAnimation(ResourceId id) {
    return RegistryGet(&AnimationRegistry, id);
}
int64_t DestroyAnimation(ResourceId id) {
    return RegistryDestroy(&AnimationRegistry, id);
}
int DestroyAllAnimations() {
    return RegistryDestroyAll(&AnimationRegistry);
}
int EnableAnimations() {
    return RegistryEnable(&AnimationRegistry);
}
int SortAnimations() {
    return RegistrySort(&AnimationRegistry);
}

namespace {

uintptr_t LoadCacheWord(Animation* animation, uint32_t channel) {
    return std::atomic_ref<uintptr_t>(animation->CurveCache[channel]).load(std::memory_order_relaxed);
}

void StoreCacheWord(Animation* animation, uint32_t channel, uintptr_t word) {
    std::atomic_ref<uintptr_t>(animation->CurveCache[channel]).store(word, std::memory_order_relaxed);
}

Curve* SearchCurves(const Animation* animation, uint32_t channel) {
    for (uint32_t i = 0; i < animation->CurveCount; ++i)
        if (animation->Curves[i].Type == channel) return &animation->Curves[i];
    return nullptr;
}

// Each pass after the first repeats [LoopStart, LoopStop); after LoopCount passes the time runs on into the
// tail. A section of no length (or a reversed one) repeats nothing rather than dividing by zero.
float RemapLoopTime(const Animation* animation, float time) {
    if (animation->LoopCount <= 1 || !(time >= animation->LoopStop)) return time;
    float length = animation->LoopStop - animation->LoopStart;
    if (!(length > 0.0f)) return time;
    double passes = (double(time) - animation->LoopStart) / length;
    if (passes <= double(animation->LoopCount)) return float(time - double(length) * std::trunc(passes));
    return float(time - double(length) * (double(animation->LoopCount) - 1.0));
}

// Bernstein weights with u = 1 at the segment's first key and u = 0 at the next.
double BezierAt(double p0, double c0, double c1, double p1, float u, float w) {
    return p0 * u * u * u + c0 * 3.0 * u * u * w + c1 * 3.0 * u * w * w + p1 * w * w * w;
}

uint32_t BitsOf(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The bisection's u depends on nothing but a segment's four time components and the whole millisecond
// aimed at, so it is kept for those: the particles of an emitter ask for the same few hundred milliseconds
// of the same segments frame after frame, and a sprite's play asks for the next few milliseconds of its
// segment each frame. A block keeps the u of 256 consecutive milliseconds of one segment, each unsolved
// until asked for; a set holds two blocks, the one used last kept when another is needed. Each thread keeps
// its own blocks (the audio thread evaluates sound curves); a block is used only when its segment's times
// are equal to the ones asked for, so the value is the one halving gives.
constexpr uint32_t SolveBlockShift = 8;
constexpr uint32_t SolveBlockLength = 1u << SolveBlockShift;
constexpr uint32_t SolveSetCount = 64;

struct SolveBlock {
    uint32_t Times[4];
    long long Block; // the aimed millisecond shifted down by SolveBlockShift
    bool Set;
    float U[SolveBlockLength]; // NaN while unsolved; w is 1 - u as the halving makes it
};

struct SolveSet {
    SolveBlock Ways[2];
    uint32_t LastUsed;
};

// The slot of the millisecond in the block kept for those times, the block taken over (all unsolved) when
// it was not kept; null when the blocks cannot be had (then nothing is kept).
float* SolveSlotFor(const uint32_t (&times)[4], long long target) {
    // Made on a thread's first Bezier, so the renderer's threads, which evaluate none, hold no blocks.
    thread_local std::unique_ptr<SolveSet[]> sets;
    if (!sets) sets.reset(new (std::nothrow) SolveSet[SolveSetCount]());
    if (!sets) return nullptr;
    const long long block = target >> SolveBlockShift;
    uint64_t h = uint64_t(block) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(times[0]) << 32 | times[2]) * 0xC2B2AE3D27D4EB4Full;
    h ^= (uint64_t(times[1]) << 32 | times[3]) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    SolveSet& set = sets[h & (SolveSetCount - 1)];
    const size_t slot = size_t(target - (block << SolveBlockShift));
    for (uint32_t way = 0; way < 2; ++way) {
        SolveBlock& kept = set.Ways[way];
        if (kept.Set && kept.Block == block && memcmp(kept.Times, times, sizeof times) == 0) {
            set.LastUsed = way;
            return &kept.U[slot];
        }
    }
    const uint32_t way = set.Ways[0].Set ? (set.Ways[1].Set ? 1 - set.LastUsed : 1) : 0;
    SolveBlock& taken = set.Ways[way];
    memcpy(taken.Times, times, sizeof times);
    taken.Block = block;
    taken.Set = true;
    for (float& u : taken.U) u = NAN;
    set.LastUsed = way;
    return &taken.U[slot];
}

// Inverts the time component by bisection on whole milliseconds, then takes the value at the same u. The
// comparison is signed so negative times converge; a curve folded back in time, or float halving that no
// longer moves u, stops after a bounded number of steps at the last u.
float EvaluateBezier(const CurveKey& prev, const CurveKey& next, float time) {
    const double p0t = prev.Point.Time, c0t = double(prev.Point.Time) + prev.Tangent2.Time;
    const double c1t = double(next.Point.Time) + next.Tangent1.Time, p1t = next.Point.Time;
    const long long target = std::llrint(double(time) * 1000.0);
    const uint32_t times[4] = {BitsOf(prev.Point.Time), BitsOf(prev.Tangent2.Time), BitsOf(next.Point.Time),
                               BitsOf(next.Tangent1.Time)};
    float* solved = SolveSlotFor(times, target);
    const double c0v = double(prev.Point.Value) + prev.Tangent2.Value;
    const double c1v = double(next.Point.Value) + next.Tangent1.Value;
    if (solved && !std::isnan(*solved))
        return float(BezierAt(prev.Point.Value, c0v, c1v, next.Point.Value, *solved, 1.0f - *solved));
    float lo = 0.0f, hi = 1.0f, u = 0.5f, w = 0.5f;
    for (int step = 0; step < 64; ++step) {
        float mid = (lo + hi) * 0.5f;
        if (step > 0 && mid == u) break;
        u = mid;
        w = 1.0f - u;
        double x = BezierAt(p0t, c0t, c1t, p1t, u, w) * 1000.0;
        if (!std::isfinite(x)) break;
        long long xi = std::llrint(x);
        if (xi == target) break;
        if (xi < target)
            hi = u;
        else
            lo = u;
    }
    if (solved) *solved = u;
    return float(BezierAt(prev.Point.Value, c0v, c1v, next.Point.Value, u, w));
}

} // namespace

int EvaluateCurve(const Animation* animation, const Curve* curve, float time, float* out) {
    time = RemapLoopTime(animation, time);
    uint32_t count = curve->KeyCount;
    const CurveKey* keys = curve->Keys;
    if (count == 0 || !keys) return 0;
    // A NaN time (a particle of no life, say) reads as the first key rather than reaching the rounding.
    if (count == 1 || std::isnan(time) || time <= keys[0].Point.Time) {
        *out = keys[0].Point.Value;
        return 0;
    }
    uint32_t next = count;
    for (uint32_t i = 0; i < count; ++i) {
        if (keys[i].Point.Time == time) {
            *out = keys[i].Point.Value;
            return 0;
        }
        if (keys[i].Point.Time > time) {
            next = i;
            break;
        }
    }
    if (next == count) {
        *out = keys[count - 1].Point.Value;
        return 0;
    }
    const CurveKey& a = keys[next - 1];
    const CurveKey& b = keys[next];
    switch (a.Interpolation) {
    case 0:
        *out = a.Point.Value;
        return 0;
    case 1:
        *out = float(double(a.Point.Value) + (double(b.Point.Value) - a.Point.Value) /
                                                 (double(b.Point.Time) - a.Point.Time) *
                                                 (double(time) - a.Point.Time));
        return 0;
    case 2:
    case 3:
        *out = EvaluateBezier(a, b, time);
        return 0;
    default:
        return -1;
    }
}

Curve* GetChannelCurve(Animation* animation, uint32_t channel) {
    if (channel >= ChannelCount || !animation->Curves) return nullptr;
    uintptr_t word = LoadCacheWord(animation, channel);
    if (word == 0) {
        Curve* found = SearchCurves(animation, channel);
        word = found ? reinterpret_cast<uintptr_t>(found) : CurveAbsent;
        StoreCacheWord(animation, channel, word);
    }
    return word == CurveAbsent ? nullptr : reinterpret_cast<Curve*>(word);
}

int EvaluateChannel(Animation* animation, uint32_t channel, float time, float* out) {
    if (channel >= ChannelCount || !animation || animation->CurveCount == 0 || !animation->Curves) return -1;
    const Curve* curve = GetChannelCurve(animation, channel);
    if (!curve) return -2;
    return EvaluateCurve(animation, curve, time, out);
}

Curve* FindCurve(ResourceId id, uint32_t channel) {
    if (channel >= ChannelCount) return nullptr;
    Animation* animation = GetAnimation(id);
    if (!animation) return nullptr;
    uintptr_t word = LoadCacheWord(animation, channel);
    if (word == CurveAbsent) return nullptr;
    if (word != 0) return reinterpret_cast<Curve*>(word);
    if (!animation->Curves) return nullptr;
    Curve* found = SearchCurves(animation, channel);
    if (found) StoreCacheWord(animation, channel, reinterpret_cast<uintptr_t>(found));
    return found;
}

int EvaluateAnimation(ResourceId id, uint32_t channel, float time, float* out) {
    if (channel >= ChannelCount) return -1;
    Animation* animation = GetAnimation(id);
    if (!animation || animation->CurveCount == 0 || !animation->Curves) return 0;
    Curve* curve = FindCurve(id, channel);
    if (!curve) return 0;
    return EvaluateCurve(animation, curve, time, out);
}

double GetAnimationPlayLength(const Animation* animation) {
    double length = animation->Length;
    if (animation->LoopCount > 1)
        length += (double(animation->LoopCount) - 1.0) * (double(animation->LoopStop) - animation->LoopStart);
    return length;
}

int AppendAnimationInstance(AnimationInstance** instances, uint32_t* count,
                            const AnimationInstance* instance) {
    if (!MemAlloc(instances, (size_t(*count) + 1) * sizeof(AnimationInstance))) return -1;
    (*instances)[*count] = *instance;
    *count += 1;
    return 0;
}

int RemoveAnimationInstanceAt(AnimationInstance** instances, uint32_t* count, uint32_t index) {
    if (index >= *count || !*instances) return -1;
    *count -= 1;
    if (*count == 0) return MemFree(instances);
    memmove(&(*instances)[index], &(*instances)[index + 1], (*count - index) * sizeof(AnimationInstance));
    return 0;
}
