// The hidden-object scene's clicks: the click-mask test, the pick, the rapid-click run and the find chain.
#include "gameplay/board/scene_clicks.h"

#include <cmath>

int32_t ClickMaskTexel(const uint8_t* mask, uint32_t byteCount, int32_t tx, int32_t ty) {
    if (!mask || byteCount < ClickMaskMinBytes) return 0;
    // u or v of 1 and beyond address no pixel of the mask.
    if (tx < 0 || tx >= ClickMaskSize || ty < 0 || ty >= ClickMaskSize) return 0;
    uint32_t pixels =
        uint32_t(mask[10]) | uint32_t(mask[11]) << 8 | uint32_t(mask[12]) << 16 | uint32_t(mask[13]) << 24;
    uint32_t bit = uint32_t(ClickMaskSize - 1 - ty) * ClickMaskSize + uint32_t(tx);
    // The offset is the file's word: wherever it points, a byte outside the blob is a miss.
    uint64_t at = uint64_t(pixels) + bit / 8;
    if (at >= byteCount) return 0;
    return (mask[at] >> (7 - bit % 8)) & 1 ? 0 : 1;
}

namespace {

struct Corner {
    double x, y, u, v;
};

Corner Place(const Vertex& vertex, const Matrix4* matrix) {
    const float(*m)[4] = matrix->m;
    return {double(vertex.x * m[0][0] + vertex.y * m[1][0] + vertex.z * m[2][0] + m[3][0]),
            double(vertex.x * m[0][1] + vertex.y * m[1][1] + vertex.z * m[2][1] + m[3][1]), double(vertex.u),
            double(vertex.v)};
}

bool Holds(const Corner& a, const Corner& b, const Corner& c, double px, double py) {
    double o = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    double s1 = ((px - a.x) * (c.y - a.y) - (py - a.y) * (c.x - a.x)) * o;
    double s2 = ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) * o;
    double s3 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * o;
    return s1 >= 0 && s2 >= 0 && s3 > 0;
}

// The texel coordinate of a texture coordinate, rounded half to even; -1 for one that names no texel.
int32_t Texel(double t) {
    double scaled = std::nearbyint(t * ClickMaskSize);
    if (!(scaled >= 0 && scaled < ClickMaskSize)) return -1;
    return int32_t(scaled);
}

// The texture coordinates at the point: the scan line through it cuts the edges AB, BC and CA; between the
// first two cuts they run linearly in x.
bool TextureAt(const Corner* corners, double px, double py, double* u, double* v) {
    Corner cuts[2];
    int n = 0;
    for (int edge = 0; edge < 3 && n < 2; ++edge) {
        const Corner& e = corners[edge];
        const Corner& f = corners[(edge + 1) % 3];
        if ((py - e.y) * (f.y - py) < 0) continue;
        double dy = f.y - e.y;
        if (dy == 0) dy = 0.000001;
        double t = (py - e.y) / dy;
        cuts[n++] = {e.x + (f.x - e.x) * t, py, e.u + (f.u - e.u) * t, e.v + (f.v - e.v) * t};
    }
    if (n == 0) return false;
    if (n == 1) cuts[1] = cuts[0];
    double dx = cuts[1].x - cuts[0].x;
    if (dx == 0) dx = 0.000001;
    double t = (px - cuts[0].x) / dx;
    *u = cuts[0].u + (cuts[1].u - cuts[0].u) * t;
    *v = cuts[0].v + (cuts[1].v - cuts[0].v) * t;
    return true;
}

} // namespace

int32_t HitTestMaskedTriangles(const Vertex* vertices, int32_t vertexCount, const Matrix4* matrix, float px,
                               float py, const uint8_t* mask, uint32_t maskBytes) {
    if (!vertices || !matrix) return 0;
    for (int32_t i = 0; i + 2 < vertexCount; i += 3) {
        Corner corners[3] = {Place(vertices[i], matrix), Place(vertices[i + 1], matrix),
                             Place(vertices[i + 2], matrix)};
        if (!Holds(corners[0], corners[1], corners[2], px, py)) continue;
        double u = 0, v = 0;
        if (!TextureAt(corners, px, py, &u, &v)) return 0;
        return ClickMaskTexel(mask, maskBytes, Texel(u), Texel(v));
    }
    return 0;
}

int32_t PickHiddenObject(const Object* objects, uint32_t count, ObjectHitTest hit, void* user) {
    if (!objects || !hit) return -1;
    int32_t picked = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const Object& object = objects[i];
        if (!(object.Flags & ObjectActive) || (object.Flags & ObjectFound)) continue;
        if (hit(&object, user) != 1) continue;
        if (picked < 0 || object.Sort <= objects[picked].Sort) picked = int32_t(i);
    }
    return picked;
}

int32_t StepRapidClicks(RapidClickRun* run, double now, int32_t picked) {
    if (picked) run->RapidClicks = 0;
    if (now - run->LastClickTime > RapidClickGap) run->RapidClicks = 0;
    run->LastClickTime = now;
    run->RapidClicks += 1;
    return run->RapidClicks >= RapidClickLimit ? 1 : 0;
}

int32_t StepFindChain(FindChain* chain, double now, int32_t* bestCombo) {
    if (now < chain->LastFindTime + double(FindComboWindow)) {
        chain->FindCombo += 1;
        if (bestCombo && uint32_t(chain->FindCombo - 1) > uint32_t(*bestCombo))
            *bestCombo = chain->FindCombo - 1;
    } else {
        chain->FindCombo = 1;
    }
    chain->LastFindTime = now;
    return chain->FindCombo;
}
