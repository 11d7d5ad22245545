// The story board's rules as the player meets them: the pointer, hover and selection, the swap, the
// cascades, destruction with its combo, tiles, attributes and colour goals, settling, falls and refill, and
// the reshuffle when no move is left. The cells change through gameplay/board; then the cell sprites show it.
#include "gameplay/story/story.h"

#include "content/board_images.h"
#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/core/input.h"
#include "engine/render/screen.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "gameplay/board/deal.h"
#include "gameplay/board/moves.h"
#include "gameplay/effects/effects.h"
#include "gameplay/hints/hints.h"

#include <algorithm>
#include <cmath>

StoryEffectEntries StoryEffects = {ShowScorePopup, ShowTimePopup, ShowHammerBurst};

namespace {

int SetLayerScale(ResourceId sprite, uint32_t layer, float scale) {
    float t[9];
    if (GetLayerTransform(sprite, layer, t) != 0) return -1;
    t[0] = t[1] = scale;
    return SetLayerTransform(sprite, layer, t);
}

// Hover in or out: the opposite animation still running on the stone layer is stopped and the new one
// started as far into itself as the old one had left to run.
int32_t ShowHover(Block* b, bool in) {
    ResourceId sprite = b->SpriteId;
    if (!GetLayer(sprite, StoneLayer) || !GetLayer(sprite, OverlayLayer)) return -1;
    float scale = in ? 1.2f : 1.0f;
    SetLayerScale(sprite, StoneLayer, scale);
    SetLayerScale(sprite, OverlayLayer, scale);
    ResourceId play = in ? ContentId::StoneHoverIn : ContentId::StoneHoverOut;
    ResourceId running = in ? ContentId::StoneHoverOut : ContentId::StoneHoverIn;
    float delay = 0;
    if (AnimationInstance* old = FindLayerInstance(sprite, StoneLayer, running)) {
        delay = float(std::min(0.0, FrameTime - old->EndTime));
        StopLayerAnimation(sprite, StoneLayer, old->Id);
    }
    PlayLayerAnimation(sprite, StoneLayer, play, delay, 0);
    PlayLayerAnimation(sprite, OverlayLayer, play, delay, 0);
    return 0;
}

void ShowStone(const Block* b) {
    if (b->SpriteId == NoId) return;
    bool none = (b->Flags & (BlockMarked | BlockEmpty)) || b->Stone < 0;
    SetLayerImage(b->SpriteId, StoneLayer, none ? NoId : StoneImage(b->Stone));
}

int32_t AwardStonePoints(uint32_t timer) {
    if (CurrentProfile)
        CurrentProfile->LevelScore = AddScore(CurrentProfile->LevelScore, int32_t(TimerWord(timer)));
    return 0;
}

int32_t CountColorStone(uint32_t timer) {
    int32_t colour = int32_t(TimerWord(timer));
    if (!CurrentProfile || !CurrentLevel || !IsColourStone(colour)) return 0;
    int32_t goal = CurrentLevel->ColorsGoal[colour];
    int32_t& count = CurrentProfile->ColorStones[colour];
    count += 1;
    if (count >= goal) {
        count = goal;
        CompleteGoalIcon(colour, 0.25f);
    }
    return 0;
}

int32_t RefreshTileImage(uint32_t timer) {
    Block* b = CellRecord(TimerCell(timer));
    if (b && b->SpriteId != NoId) SetLayerImage(b->SpriteId, TileLayer, StoneImage(b->Layer));
    return 0;
}

int32_t RefreshAttributeImage(uint32_t timer) {
    Block* b = CellRecord(TimerCell(timer));
    if (b && b->SpriteId != NoId) SetLayerImage(b->SpriteId, AttributeLayer, AttributeImage(b->Attribute));
    return 0;
}

int32_t HideSelectionMarker(uint32_t) {
    if (!LevelRun.SelectionShown) ShowSprite(ContentId::SelectionMarker, 0);
    return 0;
}

int32_t ShowSelectionMarker(uint32_t timer) {
    int32_t cell = TimerCell(timer);
    LevelRun.SelectionShown = 1;
    LevelRun.SelectedCell = cell;
    Story.SelectionTimer = NoId;
    Block* b = CellRecord(cell);
    float t[9];
    if (b && b->SpriteId != NoId && GetSpriteTransform(b->SpriteId, t) == 0)
        SetSpriteTransform(ContentId::SelectionMarker, t);
    ShowSprite(ContentId::SelectionMarker, 1);
    PlaySpriteAnimation(ContentId::SelectionMarker, ContentId::SelectionMarkerIn, 0, 0);
    return 0;
}

// The four counts' popups of a swap: at A for the first two counts, at B for the last two.
void ShowSwapPopups(const SwapTest& test) {
    for (int i = 0; i < 4; ++i) {
        RunReward reward = RunRewardOf(test.Counts[i]);
        int32_t cell = i < 2 ? CellIndex(test.Ax, test.Ay) : CellIndex(test.Bx, test.By);
        float x, y;
        CellPlace(cell, &x, &y);
        if (test.Counts[i] >= 6) {
            StoryEffects.ShowScorePopup(x, y, reward.Points, PopupDelay, 0);
            StoryEffects.ShowTimePopup(x, y - CellSize, reward.Seconds, PopupDelay);
        } else if (reward.Points) {
            StoryEffects.ShowScorePopup(x, y, reward.Points, PopupDelay, 0);
        } else if (reward.Seconds) {
            StoryEffects.ShowTimePopup(x, y, reward.Seconds, PopupDelay);
        }
    }
}

void DestroyMarkedCells(float delay) {
    int32_t n = CurrentLevel->Width * CurrentLevel->Height;
    for (int32_t i = 0; i < n; ++i)
        if (IsMarkedForDestruction(&CurrentLevel->Blocks[i])) DestroyStone(i, delay, 0);
}

int32_t ResumeAfterNoMoves(uint32_t) {
    ShowSprite(ContentId::NoMovesBanner, 0);
    SetButtonFlags(ContentId::InGameMenuButton, ButtonShown | ButtonTakesInput);
    PlayState = PlayPlaying;
    return 0;
}

} // namespace

// ---- Hover and selection ------------------------------------------------------------------------------

int32_t HoverCell(int32_t cell) {
    if (PlayState != PlayPlaying) return 0;
    Block* b = CellRecord(cell);
    if (!b) return -1;
    if (SetCellHovered(b, 1) == 1) return 1;
    Story.HoveredCell = cell;
    return ShowHover(b, true);
}

int32_t UnhoverCell(int32_t cell) {
    if (PlayState != PlayPlaying) return 0;
    Block* b = CellRecord(cell);
    if (!b) return -1;
    if (Story.HoveredCell == cell) Story.HoveredCell = -1;
    // An unhovered cell starts nothing: a Busy cell is unhovered every frame and must settle.
    if (SetCellHovered(b, 0) == 1) return 1;
    return ShowHover(b, false);
}

int32_t SelectCell(int32_t cell) {
    if (cell >= 0 && cell == LevelRun.SelectedCell) return 0;
    if (LevelRun.SelectionShown) {
        if (Story.SelectionTimer != NoId) RemoveTimer(Story.SelectionTimer);
        Story.SelectionTimer = NoId;
        LevelRun.SelectedCell = -1;
        LevelRun.SelectionShown = 0;
        Sprite* marker = GetSprite(ContentId::SelectionMarker);
        float t = 0;
        if (marker && marker->InstanceCount > 0) {
            t = float(std::min(0.0, FrameTime - marker->Instances[0].EndTime));
            StopAllSpriteAnimations(ContentId::SelectionMarker, 0);
        }
        PlaySpriteAnimation(ContentId::SelectionMarker, ContentId::SelectionMarkerOut, t, 0);
        AddTimer(HideSelectionMarker, t + 0.15f);
        if (!marker) return -1;
    }
    if (cell >= 0 && !LevelRun.SelectionShown) {
        LevelRun.SelectedCell = cell;
        LevelRun.SelectionShown = 1;
        PlaySoundDelayed(ContentId::SelectSound, SoundEffects, 0, 0);
        // Not a game timer: the marker's own pace is not the game's.
        Story.SelectionTimer = AddRunWordTimer(ShowSelectionMarker, 0.25f, uint32_t(cell));
        if (!GetSprite(ContentId::SelectionMarker)) return -1;
    }
    return 0;
}

// ---- The pointer --------------------------------------------------------------------------------------

int32_t PointBoardCell(int32_t* pointedX, int32_t* pointedY) {
    *pointedX = *pointedY = -1;
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return -1;
    // Hit tests take back-buffer pixels, as the mouse gives them.
    float mx = float(MouseX), my = float(MouseY);
    bool hit = false;
    for (int32_t y = 0; y < CurrentLevel->Height; ++y)
        for (int32_t x = 0; x < CurrentLevel->Width; ++x) {
            int32_t i = y * CurrentLevel->Width + x;
            Block* b = &CurrentLevel->Blocks[i];
            if (!(b->Flags & BlockPlayable)) continue;
            if (b->Flags & BlockBusy) {
                UnhoverCell(i);
                continue;
            }
            if (b->Flags & (BlockMarked | BlockEmpty)) continue;
            if (hit) {
                UnhoverCell(i);
                continue;
            }
            int h = HitTestCell(i, mx, my);
            if (h < 0) return -1;
            if (h == 0) {
                UnhoverCell(i);
                continue;
            }
            hit = true;
            *pointedX = x;
            *pointedY = y;
            if (b->Attribute == 0 && (IsColourStone(b->Stone) || IsBonusStone(b->Stone))) HoverCell(i);
        }
    return 0;
}

namespace {

// A press that picks a cell: it becomes the pressed cell and is selected when swappable; otherwise the
// selection is put away.
int32_t PickPressedCell(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY) {
    Block* b = BoardCell(CurrentLevel, x, y);
    if (LevelRun.InputMode == InputSwapTool && b && IsSwappableCell(b) && b->Stone >= StoneBlack)
        return PressPlayed;
    Story.PressedX = x;
    Story.PressedY = y;
    Story.PressX = mouseX;
    Story.PressY = mouseY;
    Story.PressTime = FrameTime;
    if (b && IsSwappableCell(b)) {
        SelectCell(CellIndex(x, y));
        return PressPlayed;
    }
    return PressPutsAway;
}

} // namespace

int32_t PressCell(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY) {
    if (x < 0 || y < 0) return PressPutsAway;
    if (!LevelRun.SelectionShown) return PickPressedCell(x, y, mouseX, mouseY);
    int32_t px = Story.PressedX, py = Story.PressedY;
    // The swap tool pressed on its own first stone is put away unused.
    if (x == px && y == py) return PressPutsAway;
    if (LevelRun.InputMode == InputSwapTool) return PressUsesSwapTool;
    int dir = -1;
    if (y == py && x == px - 1) dir = DirLeft;
    if (y == py && x == px + 1) dir = DirRight;
    if (x == px && y == py - 1) dir = DirUp;
    if (x == px && y == py + 1) dir = DirDown;
    if (dir >= 0) {
        TrySwap(px, py, dir);
        SelectCell(-1);
        return PressPlayed;
    }
    return PickPressedCell(x, y, mouseX, mouseY);
}

int32_t ReleaseCell(int32_t, int32_t, int32_t mouseX, int32_t mouseY) {
    if (LevelRun.InputMode == InputSwapTool) return 0;
    if (FrameTime > Story.PressTime + FlickTime) return 0;
    int32_t dx = mouseX - Story.PressX, dy = mouseY - Story.PressY;
    int dir = -1;
    if (std::abs(dx) >= std::abs(dy)) {
        if (dx > FlickDistance) dir = DirRight;
        if (-dx > FlickDistance) dir = DirLeft;
    } else {
        if (dy > FlickDistance) dir = DirDown;
        if (-dy > FlickDistance) dir = DirUp;
    }
    if (dir < 0) return 0;
    TrySwap(Story.PressedX, Story.PressedY, dir);
    SelectCell(-1);
    return 0;
}

// ---- The swap -----------------------------------------------------------------------------------------

int32_t TrySwap(int32_t x, int32_t y, int32_t dir) {
    if (!CurrentLevel) return -1;
    SwapTest test{};
    int measured = SwapStones(CurrentLevel, x, y, dir, &test);
    if (measured < 0) return -1;
    if (measured == 0) return 0;
    Block* a = BoardCell(CurrentLevel, test.Ax, test.Ay);
    Block* b = BoardCell(CurrentLevel, test.Bx, test.By);
    int32_t ai = CellIndex(test.Ax, test.Ay), bi = CellIndex(test.Bx, test.By);
    int opposite = OppositeDir(dir);
    if (!test.Legal) {
        TryStartHint(HintNoRun, PopupDelay, ai);
        PlaySoundDelayed(ContentId::SwapRefusedSound, SoundEffects, 0, 1);
        PlayLayerAnimation(a->SpriteId, StoneLayer, MoveReturnUpAnimation(dir), 0, 0);
        PlayLayerAnimation(b->SpriteId, StoneLayer, MoveReturnDownAnimation(opposite), 0, 0);
    } else {
        ShowSwapPopups(test);
        MarkSwapRuns(CurrentLevel);
        DestroyMarkedCells(SwapDestroyDelay);
        PlaySoundDelayed(ContentId::SwapSound, SoundEffects, 0, 1);
        PlayLayerAnimation(a->SpriteId, StoneLayer, MoveAnimation(opposite), 0, 0);
        if (IsColourStone(b->Stone) || IsBonusStone(b->Stone))
            PlayLayerAnimation(b->SpriteId, StoneLayer, StoneTurnAnimation(b->Stone, dir), 0, 0);
    }
    UnhoverCell(ai);
    UnhoverCell(bi);
    a->Flags |= BlockBusy;
    b->Flags |= BlockBusy;
    if (a->SpriteId == NoId || b->SpriteId == NoId) return -1;
    SetLayerImage(a->SpriteId, StoneLayer, StoneImage(a->Stone));
    SetLayerImage(b->SpriteId, StoneLayer, StoneImage(b->Stone));
    return 0;
}

// ---- Cascades and destruction -------------------------------------------------------------------------

int32_t ScanMatches() {
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return 0;
    ScanRun runs[64];
    int found = ScanRuns(CurrentLevel, runs, 64);
    for (int i = 0; i < std::min(found, 64); ++i) {
        const ScanRun& run = runs[i];
        if (run.Length < 4) continue;
        float x, y;
        CellPlace(CellIndex(run.X, run.Y), &x, &y);
        if (run.Dir == DirRight)
            x += RunMiddleShift(&run);
        else
            y += RunMiddleShift(&run);
        RunReward reward = RunRewardOf(run.Length);
        if (reward.Points) StoryEffects.ShowScorePopup(x, y, reward.Points, ScanPopupDelay, 0);
        if (reward.Seconds)
            StoryEffects.ShowTimePopup(x, run.Length >= 6 ? y - CellSize : y, reward.Seconds, ScanPopupDelay);
    }
    DestroyMarkedCells(0);
    return 0;
}

int32_t DestroyStone(int32_t cell, float delay, int32_t byHammer) {
    Block* b = CellRecord(cell);
    if (!b || b->Stone >= StoneHammer) return 0;
    float x, y;
    CellPlace(cell, &x, &y);
    CellHit hit{};
    if (HitCell(b, byHammer, &hit) == HitNothing) return 0;
    int shown = ComboStep(&Story.Combo, FrameTime);
    if (shown > 0) {
        ShowComboPopup(x, y, delay, shown);
        if (CurrentProfile) CurrentProfile->BestCombo = std::max(CurrentProfile->BestCombo, shown);
    }
    ResetIdleTimer();
    if (CurrentProfile) CurrentProfile->LevelStones += 1;
    AddGameTimer(AwardStonePoints, delay, uintptr_t(StonePoints(Story.Combo.ComboLevel)));
    ResourceId sprite = b->SpriteId;
    if (hit.Kind == HitStone) {
        struct Break {
            int32_t Layer;
            ResourceId Template, HammerTemplate;
            bool Burst;
            int32_t Tip;
        };
        static const Break Breaks[] = {
            {26, ContentId::TileBreakGlass, ContentId::TileBreakGlass, false, HintGlassTile},
            {27, ContentId::TileBreakAmber, ContentId::TileBreakAmber, false, -1},
            {28, ContentId::TileCrackAmber, ContentId::TileBreakAmber, false, -1},
            {29, ContentId::TileBreakCrust, ContentId::TileBreakCrust, true, -1},
            {30, ContentId::TileCrackCrust, ContentId::TileBreakCrust, true, -1},
            {31, ContentId::TileCrackCrustThick, ContentId::TileBreakCrust, true, HintCrustTile}};
        for (const Break& br : Breaks) {
            if (br.Layer != hit.OldLayer) continue;
            ShowTileBreak(x, y, delay, byHammer ? br.HammerTemplate : br.Template, StoneImage(hit.OldLayer));
            if (br.Burst) SpawnCellBurst(ContentId::CrackBurst, x, y, delay);
            if (br.Tip >= 0) TryStartHint(br.Tip, delay, cell);
        }
        int32_t colour = hit.Stone;
        if (IsColourStone(colour) && CurrentLevel) {
            AddGameTimer(CountColorStone, delay + 1.3f, uintptr_t(colour));
            if (Story.JarCounts[colour] < CurrentLevel->ColorsGoal[colour]) {
                Story.JarCounts[colour] += 1;
                FlyStoneToJar(x, y, colour, delay);
            }
        }
        if (!byHammer) {
            PlayLayerAnimation(sprite, StoneLayer, ContentId::StoneDestroy, delay, 0);
            PlaySoundDelayed(ContentId::StoneDestroySound, SoundEffects, delay, 1);
        } else {
            PlayLayerAnimation(sprite, StoneLayer, ContentId::StoneHammerDestroy, delay, 0);
            StoryEffects.ShowHammerBurst(x, y, hit.Stone, delay);
        }
        AddCellTimer(RefreshTileImage, delay, cell);
    } else {
        ResourceId removal = hit.OldAttribute == AttributeLock         ? ContentId::LockRemoved
                             : hit.OldAttribute == AttributeDoubleLock ? ContentId::DoubleLockCracked
                                                                       : ContentId::AnchorRemoved;
        PlayLayerAnimation(sprite, AttributeLayer, removal, delay, 0);
        if (removal == ContentId::AnchorRemoved) {
            SpawnCellBurst(ContentId::AnchorBurst, x, y, delay);
            SpawnCellBurst(ContentId::AnchorBurstRing, x, y, delay);
        } else {
            SpawnCellBurst(removal == ContentId::LockRemoved ? ContentId::LockBurst
                                                             : ContentId::DoubleLockBurst,
                           x, y, delay);
        }
        if (byHammer) DestroyStone(cell, delay + 0.5f, 1);
        AddCellTimer(RefreshAttributeImage, delay, cell);
    }
    return 0;
}

// ---- Settling, falls and refill -----------------------------------------------------------------------

int32_t UpdateCells() {
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return 0;
    int32_t n = CurrentLevel->Width * CurrentLevel->Height;
    for (int32_t i = 0; i < n; ++i) {
        Block* b = &CurrentLevel->Blocks[i];
        if (!(b->Flags & BlockPlayable) || b->SpriteId == NoId) continue;
        if ((b->Flags & BlockBusy) && !IsLayerAnimating(b->SpriteId, StoneLayer) &&
            !IsLayerAnimating(b->SpriteId, AttributeLayer)) {
            SettleCell(b);
            ShowStone(b);
            SetLayerImage(b->SpriteId, TileLayer, StoneImage(b->Layer));
            SetLayerImage(b->SpriteId, AttributeLayer, AttributeImage(b->Attribute));
        }
        if (b->Flags & (BlockBusy | BlockMarked | BlockEmpty))
            StopAllLayerAnimations(b->SpriteId, OverlayLayer);
    }
    for (int32_t pending : {LevelRun.PendingSpawnCell, LevelRun.PendingAttributeCell})
        if (Block* b = CellRecord(pending)) b->Flags |= BlockBusy;
    return 0;
}

int32_t DropAndRefill() {
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return 0;
    DropMove moves[32 * 32];
    int count = std::min(PlanDropAndRefill(CurrentLevel, &BoardRandomSeed, moves, 32 * 32), 32 * 32);
    for (int i = 0; i < count; ++i) {
        const DropMove& move = moves[i];
        Block* c = &CurrentLevel->Blocks[move.Cell];
        if (move.Source == DropFromCell) {
            Block* s = CellRecord(move.From);
            if (s && s->SpriteId != NoId) {
                SetLayerImage(s->SpriteId, StoneLayer, NoId);
                SetLayerImage(s->SpriteId, AttributeLayer, NoId);
            }
        }
        if (c->SpriteId == NoId) continue;
        SetLayerImage(c->SpriteId, StoneLayer, StoneImage(c->Stone));
        PlayLayerAnimation(c->SpriteId, StoneLayer, ContentId::StoneFall, move.FallOffset, 0);
        if (move.Source != DropFromCell) {
            PlayLayerAnimation(c->SpriteId, StoneLayer, ContentId::StoneAppear, move.AppearOffset, 0);
            SetLayerImage(c->SpriteId, AttributeLayer, NoId);
        } else if (c->Attribute) {
            PlayLayerAnimation(c->SpriteId, AttributeLayer, ContentId::AttributeFall, move.FallOffset, 0);
            SetLayerImage(c->SpriteId, AttributeLayer, AttributeImage(c->Attribute));
        } else {
            SetLayerImage(c->SpriteId, AttributeLayer, NoId);
        }
        if (move.Landing)
            PlaySoundDelayed(ContentId::StoneLandingSound, SoundEffects, std::max(0.0f, move.FallOffset + 1),
                             1);
    }
    return 0;
}

// ---- No moves -----------------------------------------------------------------------------------------

int32_t CheckNoMoves() {
    if (PlayState != PlayPlaying || !CurrentLevel || !HasBoardCells(CurrentLevel)) return 0;
    if (FindAnyMove(CurrentLevel) != MovesNone) return 0;
    PlayState = PlayTransition;
    int32_t result = 0;
    if (ShowSprite(ContentId::NoMovesBanner, 1) != 0) result = -1;
    PlaySpriteAnimation(ContentId::NoMovesBanner, ContentId::NoMovesBannerShow, 0, 0);
    PlaySound(ContentId::NoMovesSound, 0, 0, SoundEffects);
    SetButtonFlags(ContentId::InGameMenuButton, ButtonShown);
    EmptyForReshuffle(CurrentLevel);
    int32_t n = CurrentLevel->Width * CurrentLevel->Height;
    for (int32_t i = 0; i < n; ++i) {
        const Block* b = &CurrentLevel->Blocks[i];
        if ((b->Flags & BlockPlayable) && b->SpriteId != NoId)
            PlayLayerAnimation(b->SpriteId, StoneLayer, ContentId::BoardOut, 0, 0);
    }
    AddTimer(ResumeAfterNoMoves, 1.2f);
    return result < 0 ? -1 : 1;
}

int32_t AnimateDealtStones() {
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return -1;
    int32_t result = 0;
    for (int32_t y = 0; y < CurrentLevel->Height; ++y)
        for (int32_t x = 0; x < CurrentLevel->Width; ++x) {
            Block* b = BoardCell(CurrentLevel, x, y);
            if (!(b->Flags & BlockPlayable) || (b->Flags & BlockEmpty)) continue;
            b->Flags |= BlockBusy;
            if (b->SpriteId == NoId) {
                result = -1;
                continue;
            }
            SetLayerImage(b->SpriteId, StoneLayer, StoneImage(b->Stone));
            PlayLayerAnimation(b->SpriteId, StoneLayer, ContentId::StoneDealIn,
                               -float(CurrentLevel->Width - x) * 0.05f, 0);
        }
    return result;
}
