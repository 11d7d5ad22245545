// The story board's rules as the player meets them: the press and the flick, the swap, the cascades, destruction with its combo, tiles, attributes and colour goals, settling, falls and refill, and
// the reshuffle when no move is left. The cells change through gameplay/board; then the cell sprites show it.
#include "gameplay/story/story.h"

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
#include "gameplay/catalog/board_images.h"
#include "gameplay/effects/effects.h"
#include "gameplay/hints/hints.h"

#include <algorithm>

// Turns presses into swaps, and runs into broken stones, score, time and goals. PressCell and
// ReleaseCell find a direction for TrySwap, which has the board code make and judge the exchange;
// ScanMatches looks for the runs that form afterwards. Both end in DestroyStone, which changes the
// cell at once and lets pictures, points and goal counts follow by timers on a shared delay.
// UpdateCells and DropAndRefill then settle and fill the board, and CheckNoMoves takes the game
// out of play for a reshuffle when no move is left.
StoryEffectEntries StoryEffects = {ShowScorePopup, ShowTimePopup, ShowHammerBurst};

namespace {

// A cell's attribute stays in its cell while the stones move: a settled cell shows its own, a cell that
// received a stone shows the attribute that fell with it (a new stone brings none).
ResourceId SettledAttribute(Block* b) {
    return AttributeImage(b->Attribute);
}

void ShowFallenAttribute(Block* c, const DropMove& move) {
    if (move.Source == DropFromCell && c->Attribute) {
        PlayLayerAnimation(c->SpriteId, AttributeLayer, ContentId::AttributeFall, move.FallOffset, 0);
        SetLayerImage(c->SpriteId, AttributeLayer, AttributeImage(c->Attribute));
    } else {
        SetLayerImage(c->SpriteId, AttributeLayer, NoId);
    }
}

// The points travel in the timer's word and were worked out when the stone was hit, so a combo
// that grows during the delay does not change them.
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
    // The count is held at the goal: with a goal of 10, an eleventh stone makes it 11 and it goes
    // back to 10.
    if (count >= goal) {
        count = goal;
        CompleteGoalIcon(colour, 0.25f);
    }
    return 0;
}

// Reads the cell when the timer runs and not when it was hit, so after two quick hits the picture
// shows the latest layer. The cell or its sprite may be gone by then.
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

// The four counts' popups of a swap: at A for the first two counts, at B for the last two.
void ShowSwapPopups(const SwapTest& test) {
    for (int i = 0; i < 4; ++i) {
        RunReward reward = RunRewardOf(test.Counts[i]);
        int32_t cell = i < 2 ? CellIndex(test.Ax, test.Ay) : CellIndex(test.Bx, test.By);
        float x, y;
        CellPlace(cell, &x, &y);
        // Six or more earn points and seconds together, so the time popup is moved by one cell to
        // keep the two from covering each other. Shorter counts show one popup at most.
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

// Goes by the marks on the cells and not by the runs, so a cell where two runs cross is hit once
// and not twice.
void DestroyMarkedCells(float delay) {
    int32_t n = CurrentLevel->Width * CurrentLevel->Height;
    for (int32_t i = 0; i < n; ++i)
        if (IsMarkedForDestruction(&CurrentLevel->Blocks[i])) DestroyStone(i, delay, 0);
}

// Gives back what CheckNoMoves took away: the banner goes, the menu button reacts again and play
// goes on.
int32_t ResumeAfterNoMoves(uint32_t) {
    ShowSprite(ContentId::NoMovesBanner, 0);
    SetButtonFlags(ContentId::InGameMenuButton, ButtonShown | ButtonTakesInput);
    PlayState = PlayPlaying;
    return 0;
}

} // namespace

// ---- The press and the flick --------------------------------------------------------------------------

namespace {

// A press that picks a cell: it becomes the pressed cell and is selected when swappable; otherwise the
// selection is put away.
int32_t PickPressedCell(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY) {
    Block* b = BoardCell(CurrentLevel, x, y);
    // The swap tool does not pick StoneBlack or a stone numbered above it. The press is swallowed,
    // and the tool stays chosen for another try.
    if (LevelRun.InputMode == InputSwapTool && b && IsSwappableCell(b) && b->Stone >= StoneBlack)
        return PressPlayed;
    RecordPress(x, y, mouseX, mouseY);
    if (b && IsSwappableCell(b)) {
        SelectCell(CellIndex(x, y));
        return PressPlayed;
    }
    return PressPutsAway;
}

} // namespace

int32_t PressCell(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY) {
    // A negative coordinate means the press met no cell, which puts the selection away.
    if (x < 0 || y < 0) return PressPutsAway;
    if (!LevelRun.SelectionShown) return PickPressedCell(x, y, mouseX, mouseY);
    // The swap tool pressed on its own first stone is put away unused.
    if (x == CellPointer.PressedX && y == CellPointer.PressedY) return PressPutsAway;
    if (LevelRun.InputMode == InputSwapTool) return PressUsesSwapTool;
    // A press beside the selected cell plays the swap: with (3, 4) selected, a press on (4, 4)
    // goes to the right. A press farther away gives a negative direction and picks the new cell
    // instead.
    int32_t dir = PressedNeighbourDir(x, y);
    if (dir >= 0) {
        TrySwap(CellPointer.PressedX, CellPointer.PressedY, dir);
        // The selection goes whether the swap was played or refused.
        SelectCell(-1);
        return PressPlayed;
    }
    return PickPressedCell(x, y, mouseX, mouseY);
}

// Plays a flick, whose direction comes from the pointer's travel since the press. The cell under
// the release is ignored, as the pointer may have left the pressed cell by then. The swap tool
// works by two presses, so a flick does nothing there.
int32_t ReleaseCell(int32_t, int32_t, int32_t mouseX, int32_t mouseY) {
    if (LevelRun.InputMode == InputSwapTool) return 0;
    int32_t dir = FlickDir(mouseX, mouseY);
    if (dir < 0) return 0;
    TrySwap(CellPointer.PressedX, CellPointer.PressedY, dir);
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
    if (!test.Legal) {
        TryStartHint(HintNoRun, PopupDelay, CellIndex(test.Ax, test.Ay));
        ShowRefusedSwap(a, b, dir, false);
    } else {
        ShowSwapPopups(test);
        // The runs are marked and destroyed in this same call, before the swap has been seen.
        // SwapDestroyDelay holds the breaks back until the stones appear to have changed places.
        MarkSwapRuns(CurrentLevel);
        DestroyMarkedCells(SwapDestroyDelay);
        ShowPlayedSwap(a, b, dir, false);
    }
    return ShowSwappedCells(a, b, false);
}

// ---- Cascades and destruction -------------------------------------------------------------------------

int32_t ScanMatches() {
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return 0;
    ScanRun runs[64];
    int found = ScanRuns(CurrentLevel, runs, 64);
    // ScanRuns can report more runs than the array holds, so the loop stops at 64. Only popups
    // depend on the array; the destruction below goes by the marks on the cells.
    for (int i = 0; i < std::min(found, 64); ++i) {
        const ScanRun& run = runs[i];
        // A run of three earns no popup, though its stones still score one by one in DestroyStone.
        if (run.Length < 4) continue;
        float x, y;
        CellPlace(CellIndex(run.X, run.Y), &x, &y);
        // Moves the popup from the run's first cell to its middle: a run of 4 to the right from
        // column 2 covers columns 2 to 5, so it belongs between 3 and 4.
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

// Takes one hit on a cell, which either breaks the stone or works on the attribute that holds it,
// as HitCell decides. What the player sees and the points wait for delay.
int32_t DestroyStone(int32_t cell, float delay, int32_t byHammer) {
    Block* b = CellRecord(cell);
    // Stones numbered StoneHammer and above are not broken here, even when a run or a tool reaches
    // them.
    if (!b || b->Stone >= StoneHammer) return 0;
    float x, y;
    CellPlace(cell, &x, &y);
    CellHit hit{};
    // Asked before the combo and the points, so a hit without effect earns nothing. HitCell
    // changes the cell, which is why the old layer and attribute are read from hit from here on.
    if (HitCell(b, byHammer, &hit) == HitNothing) return 0;
    int shown = ComboStep(&Story.Combo, FrameTime);
    if (shown > 0) {
        ShowComboPopup(x, y, delay, shown);
        if (CurrentProfile) CurrentProfile->BestCombo = std::max(CurrentProfile->BestCombo, shown);
    }
    ResetIdleTimer();
    if (CurrentProfile) CurrentProfile->LevelStones += 1;
    // Taken after ComboStep, so the stone is paid at the combo level its own hit has reached.
    AddGameTimer(AwardStonePoints, delay, uintptr_t(StonePoints(Story.Combo.ComboLevel)));
    ResourceId sprite = b->SpriteId;
    if (hit.Kind == HitStone) {
        struct Break {
            int32_t Layer;
            ResourceId Template, HammerTemplate;
            bool Burst;
            int32_t Tip;
        };
        // Looked up by the tile's layer before the hit; other layers show no break. An ordinary
        // hit only cracks 28, 30 and 31, while the hammer plays the full break on them.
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
            // JarCounts goes up as the stone sets off, ahead of the count 1.3 s after the break.
            // With a goal of 10 and 9 on the way, the first of two stones broken together flies
            // and the second does not.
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
        // The old tile stays visible until the break begins; the record already holds the new
        // layer.
        AddCellTimer(RefreshTileImage, delay, cell);
    } else {
        // Whatever is neither a lock nor a double lock is shown as an anchor.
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
        // The hammer does not stop at the attribute: it hits the cell again half a second later,
        // so a lock goes at 0 s and its stone at 0.5 s. Each round is a hit of its own, with its
        // own combo step and points.
        if (byHammer) DestroyStone(cell, delay + 0.5f, 1);
        AddCellTimer(RefreshAttributeImage, delay, cell);
    }
    return 0;
}

// ---- Settling, falls and refill -----------------------------------------------------------------------

int32_t UpdateCells() {
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return 0;
    SettleCellSprites(SettledAttribute);
    // Set again each frame after the settling, so a cell waiting for its spawn stays busy and its
    // stone is not moved or matched meanwhile.
    for (int32_t pending : {LevelRun.PendingSpawnCell, LevelRun.PendingAttributeCell})
        if (Block* b = CellRecord(pending)) b->Flags |= BlockBusy;
    return 0;
}

int32_t DropAndRefill() {
    return ShowDropAndRefill(ShowFallenAttribute);
}

// ---- No moves -----------------------------------------------------------------------------------------

int32_t CheckNoMoves() {
    if (PlayState != PlayPlaying || !CurrentLevel || !HasBoardCells(CurrentLevel)) return 0;
    // An undecided answer counts as a move, so the board is reshuffled only when the search is
    // sure there is none.
    if (FindAnyMove(CurrentLevel) != MovesNone) return 0;
    PlayState = PlayTransition;
    int32_t result = 0;
    // A failed banner is only remembered for the result. The board is emptied all the same, and
    // the caller must still deal again.
    if (ShowSprite(ContentId::NoMovesBanner, 1) != 0) result = -1;
    PlaySpriteAnimation(ContentId::NoMovesBanner, ContentId::NoMovesBannerShow, 0, 0);
    PlaySound(ContentId::NoMovesSound, 0, 0, SoundEffects);
    SetButtonFlags(ContentId::InGameMenuButton, ButtonShown);
    EmptyForReshuffle(CurrentLevel);
    int32_t n = CurrentLevel->Width * CurrentLevel->Height;
    for (int32_t i = 0; i < n; ++i) {
        const Block* b = &CurrentLevel->Blocks[i];
        // The cells are already empty in the record, but their sprites still show the old stones,
        // and this animation takes those away.
        if ((b->Flags & BlockPlayable) && b->SpriteId != NoId)
            PlayLayerAnimation(b->SpriteId, StoneLayer, ContentId::BoardOut, 0, 0);
    }
    AddTimer(ResumeAfterNoMoves, 1.2f);
    return result < 0 ? -1 : 1;
}

// Shows the stones of a new deal after a reshuffle. A cell without a sprite makes the result -1,
// but the others are still animated.
int32_t AnimateDealtStones() {
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return -1;
    int32_t result = 0;
    for (int32_t y = 0; y < CurrentLevel->Height; ++y)
        for (int32_t x = 0; x < CurrentLevel->Width; ++x) {
            Block* b = BoardCell(CurrentLevel, x, y);
            if (!(b->Flags & BlockPlayable) || (b->Flags & BlockEmpty)) continue;
            // Keeps the stone out of matches and swaps until it has landed and settled.
            b->Flags |= BlockBusy;
            if (b->SpriteId == NoId) {
                result = -1;
                continue;
            }
            SetLayerImage(b->SpriteId, StoneLayer, StoneImage(b->Stone));
            // The offset depends on the column alone, so whole columns move together: on a board 8
            // wide, column 0 gets -0.4 and column 7 gets -0.05.
            PlayLayerAnimation(b->SpriteId, StoneLayer, ContentId::StoneDealIn,
                               -float(CurrentLevel->Width - x) * 0.05f, 0);
        }
    return result;
}
