// Animations played on sprites and layers: instances with start, end and pause times, and the per-frame
// steps that rebuild current values from base values and drop finished instances.
#pragma once

#include "engine/scene/sprite.h"

#include <cstdint>

// The next instance id of sprites and layers: ids run 0 to 0xFFFFFFFE and wrap, so -1 is never issued.
extern uint32_t NextInstanceId;

// Every operation gives -1 (0xFFFFFFFF for an instance id) when the sprite, the layer index, the Animation or
// the instance does not exist. None consults SpriteFixed.

// Starts at FrameTime + delay (a negative delay starts part way through) and ends duration later; a duration
// whose bits are 0 runs the Animation's play length (a -0.0 duration counts as given). The instance id.
uint32_t PlaySpriteAnimation(ResourceId sprite, ResourceId animation, float delay, float duration);
uint32_t PlayLayerAnimation(ResourceId sprite, uint32_t layer, ResourceId animation, float delay,
                            float duration);
// Remove one instance by id (later ones move down). 0.
int StopSpriteAnimation(ResourceId sprite, uint32_t instance);
int StopLayerAnimation(ResourceId sprite, uint32_t layer, uint32_t instance);
// The same removal by address. 0.
int RemoveSpriteInstance(Sprite* sprite, AnimationInstance* instance);
int RemoveLayerInstance(Layer* layer, AnimationInstance* instance);
// Every instance of the sprite and of its layers; with recursive, then every descendant's (their results
// ignored). 0.
int StopAllSpriteAnimations(ResourceId sprite, int recursive);
int StopAllLayerAnimations(ResourceId sprite, uint32_t layer);
// The pause time := FrameTime unless already paused. 0.
int PauseSpriteAnimation(ResourceId sprite, uint32_t instance);
int PauseLayerAnimation(ResourceId sprite, uint32_t layer, uint32_t instance);
// The sprite's instances, then each layer's, then with recursive each child's, depth first in registry order.
int PauseSpriteAnimations(ResourceId sprite, int recursive);
int PauseLayerAnimations(ResourceId sprite, uint32_t layer);
// A paused instance has start and end moved on by the time it stood; one not paused is left alone. 0.
int ResumeSpriteAnimation(ResourceId sprite, uint32_t instance);
int ResumeLayerAnimation(ResourceId sprite, uint32_t layer, uint32_t instance);
int ResumeSpriteAnimations(ResourceId sprite, int recursive);
int ResumeLayerAnimations(ResourceId sprite, uint32_t layer);
// 1 when the sprite or one of its layers lists an instance (ended ones too), else 0.
int IsSpriteAnimating(ResourceId sprite);
int IsLayerAnimating(ResourceId sprite, uint32_t layer);

// Rebuilds the current values from the base values, then applies the instances in order: scales multiply,
// rotations and offsets add, colours are replaced; on layers channels 41 and 37 replace the Sort and the
// ImageID with the value's 32-bit word (meaningful with hold keys only). 0.
int AnimateSprite(Sprite* sprite);
// AnimateSprite on every visible sprite in registry order; hidden ones keep their last values. A sprite with
// a missing ancestor is skipped and the pass goes on; the result is then -1, else 0.
int AnimateSprites();
// Removes every running instance whose end is before FrameTime; paused ones stay. 0, or -1. The sprites are
// walked only once FrameTime has passed the earliest end of a running instance, which is why an instance's
// end is only ever moved later, and an instance list filled other than by these operations (a sprite's
// creation) reports its ends to NoteSpriteInstanceEnd.
int DropFinishedSpriteAnimations();
void NoteSpriteInstanceEnd(double end);
