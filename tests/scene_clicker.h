// A scripted clicker of the hidden-object scene for the headless flows: it presses each thing still to find
// through window messages, at a pixel where the game's own hit test finds it.
#pragma once

#include "menu_flow_fixture.h"

#include "engine/content/level.h"
#include "engine/scene/image.h"
#include "gameplay/level/game.h"
#include "gameplay/scene/scene.h"

#include <cmath>

namespace menu_flow {

struct SceneClicker {
    // A client pixel where the game's own hit test finds the thing: points spread over each of its image's
    // triangles, placed as the hit test places them, the first that hits (a drawn part, not a clear margin).
    static bool ThingPoint(const Object& thing, int32_t* x, int32_t* y) {
        ResourceId imageId = NoId;
        Matrix4 m;
        if (GetLayerCurrentImage(thing.SpriteId, 0, &imageId) != 0 ||
            GetLayerHitMatrix(thing.SpriteId, 0, &m) != 0)
            return false;
        Image* image = GetImage(imageId);
        if (!image) return false;
        auto place = [&m](const Vertex& v, float* px, float* py) {
            *px = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
            *py = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
        };
        constexpr int N = 12;
        for (int32_t t = 0; t + 2 < image->VertexCount; t += 3) {
            float ax, ay, bx, by, cx, cy;
            place(image->Vertices[t], &ax, &ay);
            place(image->Vertices[t + 1], &bx, &by);
            place(image->Vertices[t + 2], &cx, &cy);
            for (int i = 1; i < N; ++i)
                for (int j = 1; i + j < N; ++j) {
                    float a = float(i) / N, b = float(j) / N;
                    int32_t px = int32_t(std::lround(ax + a * (bx - ax) + b * (cx - ax)));
                    int32_t py = int32_t(std::lround(ay + a * (by - ay) + b * (cy - ay)));
                    if (HitTestObjectSprite(thing.SpriteId, 0, float(px), float(py)) == 1) {
                        *x = px;
                        *y = py;
                        return true;
                    }
                }
        }
        return false;
    }
    static bool StillToFind(const Object& thing) {
        return (thing.Flags & ObjectActive) && !(thing.Flags & ObjectFound);
    }
    // The first thing still to find, or -1.
    static int32_t NextThing() {
        for (uint32_t i = 0; CurrentLevel && CurrentLevel->Objects && i < CurrentLevel->ObjectCount; ++i)
            if (StillToFind(CurrentLevel->Objects[i])) return int32_t(i);
        return -1;
    }
    // Presses the thing as the window gives a press; false when no pixel of it is found by the hit test.
    static bool ClickThing(MenuFlow& flow, uint32_t index) {
        int32_t x = 0, y = 0;
        if (!CurrentLevel || index >= CurrentLevel->ObjectCount ||
            !ThingPoint(CurrentLevel->Objects[index], &x, &y))
            return false;
        flow.Post(WM_MOUSEMOVE, 0, MakePointParam(x, y));
        flow.Post(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(x, y));
        flow.Post(WM_LBUTTONUP, 0, MakePointParam(x, y));
        return true;
    }
    // Presses the first thing still to find; false when none is left or it cannot be hit.
    static bool ClickNextThing(MenuFlow& flow) {
        int32_t next = NextThing();
        return next >= 0 && ClickThing(flow, uint32_t(next));
    }
    static int32_t ThingsLeft() {
        int32_t n = 0;
        for (uint32_t i = 0; CurrentLevel && CurrentLevel->Objects && i < CurrentLevel->ObjectCount; ++i)
            n += StillToFind(CurrentLevel->Objects[i]);
        return n;
    }
};

} // namespace menu_flow
