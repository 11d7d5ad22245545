// The board's cells between moves, on either board: the waves and sparkles over the stones, and the idle
// move hint that points at a move after ten seconds without one.
#include "gameplay/cells/cells.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "gameplay/board/moves.h"
#include "gameplay/board/spawn_picks.h"

#include <vector>

namespace {

// Runs the decoration of a resting board from two per-frame updates that act only while a board is
// in play. The waves and sparkles follow due times that are drawn anew after use, and the hint
// follows the time since the last action. A sparkle is hidden by a game timer, a faded hint by a
// run timer. ResetBoardAmbience clears both at once when the run changes.
constexpr float SparkleTime = 0.5f;
// On the FrameTime clock, in seconds. A hint may stand from 10 to 20 seconds after this time.
double LastActionTime = 0;

int32_t HideSparkle(uint32_t) {
    ShowSprite(ContentId::Sparkle, 0);
    return 0;
}

} // namespace

// The overlay takes the cell sprite's place but not its size: cell sprites are created at scale
// 0.8, which would shrink the overlay too. If the transform cannot be read, the overlay is neither
// moved nor shown.
void LayOverCell(ResourceId sprite, ResourceId cellSprite) {
    float t[9];
    if (GetSpriteTransform(cellSprite, t) != 0) return;
    t[0] = t[1] = 1.0f;
    SetSpriteTransform(sprite, t);
    ShowSprite(sprite, 1);
}

// ---- Waves and sparkles -------------------------------------------------------------------------------

int32_t UpdateAmbientEffects() {
    Level* level = HasBoard() ? CurrentLevel : nullptr;
    if (!level || PlayState != PlayPlaying) return 0;
    if (FrameTime >= NextWaveTime) {
        // Counted from now, not from the missed due time, so a long pause is followed by one wave
        // and not a burst. RandomSeed keeps these draws apart from BoardRandomSeed, which plans
        // the refill.
        NextWaveTime = FrameTime + NextWaveDelay(&RandomSeed);
        PlaySoundDelayed(ContentId::WaveSound, SoundEffects, 0, 1);
        for (int32_t y = 0; y < level->Height; ++y)
            for (int32_t x = 0; x < level->Width; ++x) {
                const Block* b = BoardCell(level, x, y);
                if (!IsFreeCell(b) || b->SpriteId == NoId) continue;
                // The upper bound for bonuses is exclusive, so a heart gets no shimmer.
                ResourceId shimmer =
                    IsColourStone(b->Stone)                                   ? ContentId::AttributeArrives
                    : b->Stone >= StoneHammer && b->Stone < StoneHeart        ? ContentId::BonusArrives
                    : b->Stone >= StoneFirstItem && b->Stone <= StoneLastItem ? ContentId::ItemArrives
                                                                              : NoId;
                // The delay grows along the diagonals, so the wave runs from cell (0, 0) to the
                // far corner: cell (3, 4) starts at 7 * 0.05 = 0.35.
                if (shimmer != NoId)
                    PlayLayerAnimation(b->SpriteId, OverlayLayer, shimmer, float(x + y) * 0.05f, 0);
            }
    }
    if (FrameTime >= NextSparkleTime) {
        int32_t cell = int32_t(Random(uint32_t(level->Width * level->Height)));
        const Block* b = &level->Blocks[cell];
        // When the drawn cell is unsuitable, NextSparkleTime stays in the past and the next frame
        // draws another cell.
        if (IsFreeCell(b) && b->SpriteId != NoId) {
            LayOverCell(ContentId::Sparkle, b->SpriteId);
            PlayLayerAnimation(ContentId::Sparkle, 0, ContentId::SparkleTwinkle, 0, 0);
            AddGameTimer(HideSparkle, SparkleTime);
            NextSparkleTime = FrameTime + NextSparkleDelay(&RandomSeed);
        }
    }
    return 0;
}

// ---- The idle move hint -------------------------------------------------------------------------------

namespace {

constexpr double IdleHintDelay = 10.0;
constexpr float MoveHintFadeTime = 0.4f;
// The fade-out of a shown hint is under way: further actions before it ends start no second one.
bool MoveHintFading = false;

// Clears both hint flags together. ResetIdleTimer starts no new fade while MoveHintFading is set,
// and UpdateIdleHint shows no new hint while IdleHintShown is.
void HideMoveHintNow() {
    ShowSprite(ContentId::MovePointer, 0);
    StopEmiter(ContentId::MovePointerSparks);
    ShowEmiter(ContentId::MovePointerSparks, 0);
    LevelRun.IdleHintShown = 0;
    MoveHintFading = false;
}

// The pointer's fade runs through a pause (the pause itself takes the hint away), and so does its end.
int32_t HideMoveHint(uint32_t timer) {
    if (!RunIsGone(timer)) HideMoveHintNow();
    return 0;
}

} // namespace

int32_t UpdateIdleHint() {
    Level* level = HasBoard() ? CurrentLevel : nullptr;
    if (!level || PlayState != PlayPlaying || FrameTime < LastActionTime + IdleHintDelay) return 0;
    if (FrameTime >= LastActionTime + 2 * IdleHintDelay) {
        // Shown for its ten seconds: taken away, and looked for again a second later.
        ResetIdleTimer();
        // Must follow ResetIdleTimer, which sets the time to now. With a last action at 100, the
        // hint comes at 110 and goes at 120; the time becomes 111, so the next is due at 121,
        // after the 0.4 second fade has cleared the flags.
        LastActionTime = FrameTime + 1 - IdleHintDelay;
        return 0;
    }
    if (LevelRun.IdleHintShown) return 0;
    // Room for two moves a cell, right and down, which covers each pair of neighbours once: an 8
    // by 8 board gets 128 places.
    std::vector<BoardMove> moves(size_t(level->Width * level->Height * 2));
    int count = ListMoves(level, moves.data(), int(moves.size()));
    int picked = PickHintMove(moves.data(), count, &RandomSeed);
    if (picked < 0) return 0;
    const BoardMove& move = moves[size_t(picked)];
    const Block* a = BoardCell(level, move.X, move.Y);
    if (a->SpriteId == NoId || !GetSprite(ContentId::MovePointer)) return -1;
    PlaySoundDelayed(ContentId::MoveHintSound, SoundEffects, 0, 1);
    LayOverCell(ContentId::MovePointer, a->SpriteId);
    SetEmiterMainAnimID(ContentId::MovePointerSparks,
                        move.Dir == DirRight ? ContentId::MovePointerRight : ContentId::MovePointerDown);
    ShowEmiter(ContentId::MovePointerSparks, 1);
    StartEmiter(ContentId::MovePointerSparks);
    LevelRun.IdleHintShown = 1;
    return 0;
}

int32_t ResetIdleTimer() {
    LastActionTime = FrameTime;
    if (!LevelRun.IdleHintShown || MoveHintFading) return 0;
    MoveHintFading = true;
    PlaySpriteAnimation(ContentId::MovePointer, ContentId::MovePointerFadeOut, 0, 0);
    AddRunTimer(HideMoveHint, MoveHintFadeTime);
    return 0;
}

// Drops a fade halfway as well, because the old run's HideMoveHint may find its run gone and then
// leaves the flags alone. LastActionTime is not touched.
void ResetBoardAmbience() {
    ShowSprite(ContentId::Sparkle, 0);
    HideMoveHintNow();
}
