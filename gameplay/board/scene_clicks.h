// The hidden-object scene's clicks as pure functions: the click-mask test through an image's triangles,
// the pick among overlapping objects, the rapid-click run and the find chain. No engine state is read;
// the scene looks up the image, the mask and the clock and passes them in.
#pragma once

#include "engine/content/level.h"
#include "engine/core/matrix.h"
#include "engine/scene/image.h"

#include <cstdint>

// Object.Flags.
constexpr uint32_t ObjectActive = 1u << 0;
constexpr uint32_t ObjectFound = 1u << 1;
// Slot.Type: other values get no done image and count as countdown for finds.
constexpr int32_t SlotCountdown = 0, SlotChecklist = 1;

// The click mask: a 1-bit BMP of 512 x 512 pixels over the object images' texture space, its rows
// bottom-up, 64 bytes each, the leftmost pixel in a byte's high bit; a clear bit is a hit. A blob of fewer
// than ClickMaskMinBytes bytes counts as no mask.
constexpr int32_t ClickMaskSize = 512;
constexpr uint32_t ClickMaskMinBytes = 0x8000;

// 1 when the texel (tx, ty) of the mask is clear, 0 when it is set, lies outside 0 to 511 or outside the
// bytes, or when there is no mask (null, or too short to be one).
int32_t ClickMaskTexel(const uint8_t* mask, uint32_t byteCount, int32_t tx, int32_t ty);

// The test of a point (px, py) against an image's vertices, taken three at a time as triangles placed by
// the matrix: the first triangle that holds the point decides, through the mask texel at its interpolated
// texture coordinates. 1 hit, 0 miss (no triangle holds it, or the mask says no).
int32_t HitTestMaskedTriangles(const Vertex* vertices, int32_t vertexCount, const Matrix4* matrix, float px,
                               float py, const uint8_t* mask, uint32_t maskBytes);

// The object picked among those the point hits: only active objects not yet found are asked (hit answers
// 1 for a hit); of the hits the lowest Sort wins, compared unsigned, and of an equal Sort the later one in
// the array. Its index, or -1 for none.
using ObjectHitTest = int32_t (*)(const Object* object, void* user);
int32_t PickHiddenObject(const Object* objects, uint32_t count, ObjectHitTest hit, void* user);

// The run of rapid presses since the last find: a press more than RapidClickGap after the one before
// starts a new run; the third press of a run starts the click penalty.
constexpr double RapidClickGap = 1.0;
constexpr int32_t RapidClickLimit = 3;
struct RapidClickRun {
    double LastClickTime;
    int32_t RapidClicks;
};
// One counted press (not one made during the penalty) at now; picked is 1 when it found an object. 1 when
// the penalty starts.
int32_t StepRapidClicks(RapidClickRun* run, double now, int32_t picked);

// The find chain: a find strictly within FindComboWindow of the one before raises the combo, any other
// resets it to 1; the best combo keeps the longest chain less one (compared unsigned).
constexpr float FindComboWindow = 1.5f;
struct FindChain {
    double LastFindTime;
    int32_t FindCombo;
};
// One find at now: the combo it scores with (the points are 100 times it).
int32_t StepFindChain(FindChain* chain, double now, int32_t* bestCombo);
