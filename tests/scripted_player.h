// A scripted player of the story board for the headless flows: it waits for a settled board, chooses one of
// the legal swaps with the board's own move search (any of them, not the best), and plays it through window
// messages at the cells' pixels, by click-click or by flick, in turn.
#pragma once

#include "menu_flow_fixture.h"

#include "gameplay/board/board.h"
#include "gameplay/board/classic_rules.h"
#include "gameplay/board/moves.h"
#include "gameplay/level/game.h"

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

    // One move on a settled board; false when the board did not settle or offered no move.
    bool PlayMove(MenuFlow& flow, double wait = 10.0) {
        if (!WaitForSettled(flow, wait)) return false;
        BoardMove moves[2048];
        int count =
            Classic ? ListClassicMoves(CurrentLevel, moves, 2048) : ListMoves(CurrentLevel, moves, 2048);
        if (count <= 0) return false;
        const BoardMove& move = moves[DrawRandom(&Seed, uint32_t(std::min(count, 2048)))];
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
