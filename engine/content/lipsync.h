// Lip-syncs: the mouth animation of one spoken line, a list of timed mouth pictures that a chain of timers
// shows on the speaker's mouth sprite, each new picture fading in over the previous one.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"

#include <cstdint>
#include <vector>

// The mouth (ContentId::SpeakerMouth): layer 0 shows the previous picture, layer 1 the current one, faded in
// by the curve of MouthCrossFade on the layer's diffuse alpha; at rest layer 1 shows MouthRest.

struct Frame {
    float BeginTime; // seconds after StartTime
    float EndTime;
    ResourceId ImageID;
};

struct Lipsync {
    char* Name;
    ResourceId Id;
    uint32_t Flags;            // not read
    ResourceId ParentSpriteID; // stored and saved; not read by the player
    int32_t Sort;              // likewise
    uint32_t Reserved;
    double StartTime;   // FrameTime when started
    int32_t FrameIndex; // the frame shown
    uint32_t Timer;     // the pending frame timer; NoId when none
    uint32_t FrameCount;
    Frame* Frames; // owned
};

struct LipsyncKind {
    using Record = Lipsync;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
    static int CopyOwned(Lipsync* record, const Lipsync* source);
    static int FreeOwned(Lipsync* record);
};

extern Registry<LipsyncKind> LipsyncRegistry;

// All zero, then Id and Timer NoId. 0.
int InitLipsyncTemplate(Lipsync* lipsync);
ResourceId CreateLipsync(const Lipsync* lipsync);
RegistryEntry<Lipsync>* FindLipsync(ResourceId id);
Lipsync* GetLipsync(ResourceId id);
int SortLipsyncs();
int EnableLipsyncs();
int64_t DestroyLipsync(ResourceId id);
int DestroyAllLipsyncs();
// The frame, or null for a missing Lipsync or an index not below FrameCount.
Frame* GetLipsyncFrame(ResourceId id, uint32_t index);

// Shows the frames from now, each at its BeginTime, and rests the mouth at the last EndTime. A Lipsync
// without frames does nothing. 0 or -1.
int StartLipsync(ResourceId id);
// Cancels the pending frame and puts the mouth to rest. 0 or -1 (no such Lipsync).
int StopLipsync(ResourceId id);

// The saved image: Name offset 0, Id 4, Flags 8, ParentSpriteID 12, Sort 16, reserved 20, StartTime 24
// (a double), FrameIndex 32, Timer 36, FrameCount 40, Frames offset 44; the Name, then 12-byte Frames.
constexpr uint32_t LipsyncImageSize = 48;
constexpr uint32_t FrameImageSize = 12;
int WriteLipsyncImage(const Lipsync* lipsync, ImageWriter* image);
// Reads an image into a template pointing into the image and the frames. The run-time words start afresh
// (Timer NoId, StartTime and FrameIndex 0): a stored timer id would name an unrelated timer of this run.
int ReadLipsyncImage(ImageReader* image, Lipsync* lipsync, std::vector<Frame>* frames);
ResourceId LoadLipsyncs(ResourceId package, ResourceId id);
int SaveLipsyncs(ResourceId package, ResourceId id, uint32_t itemFlags);
