// A scripted player of the story board for the headless flows: it waits for a settled board, chooses one of
// the legal swaps with the board's own move search (any of them, not the best; once the chapter's item is on
// the board, one that clears a stone under it, or near it below, when there is one), and plays it through
// window messages at the cells' pixels, by click-click or by flick, in turn. The tools it holds it uses as
// they come, pressing their buttons on the tool bar, but for the last aimed one on a board whose item is
// still to come, which waits for the stones under the item.
#pragma once

#include "menu_flow_fixture.h"

#include "gameplay/board/board.h"
#include "gameplay/board/classic_rules.h"
#include "gameplay/board/moves.h"
#include "gameplay/board/tools_area.h"
#include "gameplay/level/game.h"
#include "gameplay/story/story.h"

namespace menu_flow {

struct ScriptedPlayer {
    uint32_t Seed = 12345;
    int Moves = 0, Clicks = 0, Flicks = 0;
    bool NextByFlick = false;
    bool Classic = false; // the classic board's moves, blasters among them

    // The centre of a cell's sprite on the virtual screen (its own offset and its parents').
    static bool CellCentre(int x, int y, float* cx, float* cy) {
        Block* cell = CurrentLevel ? BoardCell(CurrentLevel, x, y) : nullptr;
        if (!cell || cell->SpriteId == NoId) return false;
        *cx = *cy = 0;
        for (Sprite* s = GetSprite(cell->SpriteId); s;
             s = s->ParentID == NoId ? nullptr : GetSprite(s->ParentID)) {
            *cx += s->Transformation.OffsetX;
            *cy += s->Transformation.OffsetY;
        }
        return true;
    }
    // The press and release at a place of the virtual screen, the message carrying the point as a window's does.
    static intptr_t Point(float x, float y) {
        return MakePointParam(int32_t(x * ScreenTransform.ScaleX + ScreenTransform.OffsetX),
                              int32_t(y * ScreenTransform.ScaleY + ScreenTransform.OffsetY));
    }
    static void Press(MenuFlow& flow, float x, float y) {
        flow.MoveTo(x, y);
        flow.Post(WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    }
    static void Release(MenuFlow& flow, float x, float y) {
        flow.MoveTo(x, y);
        flow.Post(WM_LBUTTONUP, 0, Point(x, y));
    }
    // Below an anchor the cells stay empty until it goes, so such a board never settles whole: a player who
    // only waits for nothing to move (as the level's end waits) plays on there.
    static inline bool WaitOnlyForStill = false;
    static bool Ready() {
        if (PlayState != PlayPlaying || !CurrentLevel) return false;
        return WaitOnlyForStill ? !BoardHasBusyOrMarked(CurrentLevel) : IsBoardSettled(CurrentLevel);
    }

    // Steps until the board is settled and in play, at most seconds long. True when it is.
    static bool WaitForSettled(MenuFlow& flow, double seconds) {
        for (int i = 0; i < int(seconds * 64) && !Ready(); ++i) flow.Step();
        return Ready();
    }

    // The column of the chapter's item on the board and its row; false when there is none.
    static bool FindItem(int* ix, int* iy) {
        for (int y = 0; y < CurrentLevel->Height; ++y)
            for (int x = 0; x < CurrentLevel->Width; ++x) {
                const Block* b = BoardCell(CurrentLevel, x, y);
                if ((b->Flags & BlockPlayable) && b->Stone >= StoneFirstItem && b->Stone <= StoneLastItem) {
                    *ix = x, *iy = y;
                    return true;
                }
            }
        return false;
    }

    // Whether the stone of (x, y) is in a run of three or more of its colour, along its row or its column.
    static bool InRun(int x, int y) {
        auto colour = [](int cx, int cy) {
            const Block* b = BoardCell(CurrentLevel, cx, cy);
            if (!b || (b->Flags & (BlockPlayable | BlockEmpty)) != BlockPlayable) return -1;
            return b->Stone >= 0 && b->Stone < 7 ? int(b->Stone) : -1;
        };
        int c = colour(x, y);
        if (c < 0) return false;
        const int steps[2][2] = {{1, 0}, {0, 1}};
        for (const auto& d : steps) {
            int run = 1;
            for (int k = 1; colour(x + k * d[0], y + k * d[1]) == c; ++k) ++run;
            for (int k = 1; colour(x - k * d[0], y - k * d[1]) == c; ++k) ++run;
            if (run >= 3) return true;
        }
        return false;
    }
    // Whether the swap makes a run through a stone below row iy, at most reach columns from ix; the board is
    // left as it was.
    static bool ClearsBelow(const BoardMove& m, int ix, int iy, int reach) {
        int bx = m.X + (m.Dir == DirRight ? 1 : 0), by = m.Y + (m.Dir == DirDown ? 1 : 0);
        Block *a = BoardCell(CurrentLevel, m.X, m.Y), *b = BoardCell(CurrentLevel, bx, by);
        if (!a || !b) return false;
        std::swap(a->Stone, b->Stone);
        bool clears = false;
        for (int y = iy + 1; y < CurrentLevel->Height && !clears; ++y)
            for (int x = std::max(0, ix - reach); x <= ix + reach && x < CurrentLevel->Width && !clears; ++x)
                clears = InRun(x, y);
        std::swap(a->Stone, b->Stone);
        return clears;
    }

    // Whether the board has a cell for the chapter's item that has not yet been dealt it.
    static bool WaitsForItem() {
        for (uint32_t i = 0; i < CurrentLevel->BlockCount; ++i)
            if ((CurrentLevel->Blocks[i].Flags & (BlockPlayable | BlockItemSpawn)) ==
                (BlockPlayable | BlockItemSpawn))
                return true;
        return false;
    }

    // One move on a settled board; false when the board did not settle or offered no move.
    bool PlayMove(MenuFlow& flow, double wait = 10.0) {
        if (!WaitForSettled(flow, wait)) return false;
        if (UseTools && !Classic && UseTool(flow)) return true;
        BoardMove moves[2048];
        int count =
            Classic ? ListClassicMoves(CurrentLevel, moves, 2048) : ListMoves(CurrentLevel, moves, 2048);
        if (count <= 0) return false;
        count = std::min(count, 2048);
        // With the chapter's item in sight, a move that clears a stone under it, which brings it down, or
        // failing one a move that clears stones in the rows below it near its column, which deals them anew.
        int ix, iy;
        if (!Classic && FindItem(&ix, &iy)) {
            for (int reach : {0, 2}) {
                int near = 0;
                for (int i = 0; i < count; ++i)
                    if (ClearsBelow(moves[i], ix, iy, reach)) moves[near++] = moves[i];
                if (near == 0) continue;
                count = near;
                break;
            }
        }
        const BoardMove& move = moves[DrawRandom(&Seed, uint32_t(count))];
        int bx = move.X + (move.Dir == DirRight ? 1 : 0), by = move.Y + (move.Dir == DirDown ? 1 : 0);
        float ax, ay, cx, cy;
        if (!CellCentre(move.X, move.Y, &ax, &ay) || !CellCentre(bx, by, &cx, &cy)) return false;
        if (NextByFlick) {
            Press(flow, ax, ay);
            // A quick stroke of a little under half a cell towards the neighbour.
            Release(flow, ax + (cx - ax) * 0.4f, ay + (cy - ay) * 0.4f);
            ++Flicks;
        } else {
            Press(flow, ax, ay);
            Release(flow, ax, ay);
            Press(flow, cx, cy);
            Release(flow, cx, cy);
            ++Clicks;
        }
        NextByFlick = !NextByFlick;
        ++Moves;
        return true;
    }

    // Whether the player uses the tools it holds.
    bool UseTools = true;
    int ToolsUsed = 0;

    // What a tool's area does towards the win: tiles still to break, attributes to open, stones of a colour
    // whose jar is not yet full, and the stones under the chapter's item.
    static int AreaWorth(const ToolHit* hits, int count) {
        int ix = -1, iy = -1;
        FindItem(&ix, &iy);
        int worth = 0;
        for (int k = 0; k < count; ++k) {
            const Block* b = &CurrentLevel->Blocks[hits[k].Cell];
            int x = hits[k].Cell % CurrentLevel->Width, y = hits[k].Cell / CurrentLevel->Width;
            worth += 1;
            if (b->Layer > 25) worth += 3;
            if (b->Attribute != AttributeNone) worth += 2;
            if (b->Stone >= 0 && b->Stone < 7 &&
                CurrentProfile->ColorStones[b->Stone] < CurrentLevel->ColorsGoal[b->Stone])
                worth += 2;
            if (x == ix && y > iy) worth += 20;
        }
        return worth;
    }
    static ResourceId ToolButton(int tool) {
        static const ResourceId buttons[ToolCount] = {
            ContentId::ToolHammerButton, ContentId::ToolBoltButton,    ContentId::ToolBombButton,
            ContentId::ToolColourButton, ContentId::ToolShuffleButton, ContentId::ToolFireButton,
            ContentId::ToolSwapButton};
        return buttons[tool];
    }
    void PressAt(MenuFlow& flow, float x, float y) {
        Press(flow, x, y);
        Release(flow, x, y);
    }
    // The first tool held, used where it does the most, through its button and a press on its target.
    bool UseTool(MenuFlow& flow) {
        if (!CurrentProfile || LevelRun.InputMode != InputNormal) return false;
        int tool = 0;
        while (tool < ToolCount && CurrentProfile->Tools[tool] <= 0) ++tool;
        if (tool == ToolCount) return false;
        // A board whose item is still to come keeps its last aimed tool for the stones under the item.
        if (tool != ToolColour && tool != ToolShuffle && tool != ToolSwap && WaitsForItem()) {
            int aimed = 0;
            for (int t : {ToolHammer, ToolBolt, ToolBomb, ToolFire}) aimed += CurrentProfile->Tools[t];
            if (aimed <= 1) return false;
        }
        int width = CurrentLevel->Width, cells = width * CurrentLevel->Height;
        int target = -1, other = -1, best = 0;
        if (tool == ToolSwap) {
            // Two stones anywhere whose exchange makes the longest run.
            for (int a = 0; a < cells; ++a)
                for (int b = a + 1; b < cells; ++b) {
                    const Block *ca = &CurrentLevel->Blocks[a], *cb = &CurrentLevel->Blocks[b];
                    if (SwapToolPress(ca, cb) != SwapToolExchange || !IsColourCandidate(ca) ||
                        !IsColourCandidate(cb) || ca->Attribute || ca->Stone == cb->Stone)
                        continue;
                    int run = FirstRunCount(CurrentLevel, a % width, a / width, b % width, b / width);
                    if (run > best) best = run, target = a, other = b;
                }
        } else if (tool != ToolShuffle) {
            ToolHit hits[32 * 32];
            for (int i = 0; i < cells; ++i) {
                if (!CanAimTool(tool, &CurrentLevel->Blocks[i])) continue;
                int n = std::min(ToolArea(CurrentLevel, tool, i % width, i / width, hits, 32 * 32), 32 * 32);
                int worth = AreaWorth(hits, n) * 4 + int(DrawRandom(&Seed, 4));
                if (worth > best) best = worth, target = i;
            }
        }
        if (tool != ToolShuffle && target < 0) return false;
        float ax = 0, ay = 0, bx = 0, by = 0;
        if (target >= 0 && !CellCentre(target % width, target / width, &ax, &ay)) return false;
        if (other >= 0 && !CellCentre(other % width, other / width, &bx, &by)) return false;
        int before = CurrentProfile->Tools[tool];
        flow.Click(ToolButton(tool));
        if (target >= 0) PressAt(flow, ax, ay);
        if (other >= 0) PressAt(flow, bx, by);
        if (LevelRun.InputMode != InputNormal) {
            // Put away when the board changed under the aim.
            flow.Post(WM_RBUTTONDOWN, MK_RBUTTON, 0);
            flow.Post(WM_RBUTTONUP, 0, 0);
        }
        if (CurrentProfile->Tools[tool] >= before) return false;
        ++ToolsUsed;
        return true;
    }

    // Plays for seconds of game time, a move whenever the board has settled, at most one every pause
    // seconds, as a casual player does.
    void PlayFor(MenuFlow& flow, double seconds, double pause = 1.5) {
        double end = FrameTime + seconds;
        while (FrameTime < end) {
            double next = FrameTime + pause;
            if (!PlayMove(flow, end - FrameTime)) break;
            while (FrameTime < next && FrameTime < end) flow.Step();
        }
    }
};

} // namespace menu_flow
