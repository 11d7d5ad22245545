// Speeches: spoken passages of lines (Voices), each with its sound, its subtitle and its mouth animation,
// played on a balloon sprite chosen by the caller as a chain of one-shot timers whose user word is the
// Speech's id.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"
#include "engine/scene/font.h"

#include <cstdint>
#include <vector>

// Played on the balloon: ContentId::BalloonAppear on the sprite when the passage starts and on layer 0 when a
// subtitle is shown; BalloonDisappear when a subtitle goes and when the passage ends.

// One line. An id of NoId or of 0 (the definition's default) means none.
struct Voice {
    ResourceId SoundID;
    ResourceId StringID; // the subtitle
    ResourceId LipsyncID;
};

struct Speech {
    char* Name;
    ResourceId Id;
    uint32_t Flags;           // not read
    int32_t CurrentVoice;     // the line being played; -1 when idle
    ResourceId BalloonSprite; // given to the last PlaySpeech; NoId before
    uint32_t Timer;           // the pending step; NoId when none
    ResourceId FontID;        // of the subtitles
    TextFormatting Format;    // of the subtitles
    uint32_t VoiceCount;
    Voice* Voices; // owned
    // Run-time, not saved: the pending steps that show a line's subtitle and that hide the balloon after the
    // passage or a stop, so that a stop or a new run can cancel them before they touch a balloon that
    // another speech may be using by then.
    uint32_t TextTimer;
    uint32_t FinishTimer;
};

struct SpeechKind {
    using Record = Speech;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
    static int CopyOwned(Speech* record, const Speech* source);
    static int FreeOwned(Speech* record);
};

extern Registry<SpeechKind> SpeechRegistry;

// All zero, then Id, CurrentVoice, BalloonSprite, Timer (and the text and finish steps) NoId. 0.
int InitSpeechTemplate(Speech* speech);
ResourceId CreateSpeech(const Speech* speech);
RegistryEntry<Speech>* FindSpeech(ResourceId id);
Speech* GetSpeech(ResourceId id);
int SortSpeeches();
int EnableSpeeches();
int64_t DestroySpeech(ResourceId id);
int DestroyAllSpeeches();
// The line, or null for a missing Speech or an index not below VoiceCount.
Voice* GetSpeechVoice(ResourceId id, uint32_t index);

// Starts the passage on the balloon after the delay. A Speech without lines, or one already playing or
// waiting for its first line, is left alone (0). 0 or -1 (no such Speech, no timer).
int PlaySpeech(ResourceId id, ResourceId balloon, float delay);
// Cancels the pending step, fades the line's sound, stops its lip-sync and lets the balloon fade out.
// 0 or -1 (no such Speech, a failed removal, a line playing on a balloon that is gone).
int StopSpeech(ResourceId id);
// StopSpeech for every Speech, results ignored. 0.
int StopAllSpeeches();
// The sum of the durations of the lines' sounds (a line without a sound counts 0), or -1.0 when the Speech,
// or a sound a line names, is missing.
float GetSpeechLength(ResourceId id);
// How long a line lasts: its sound's duration; without a sound 0.08 s for each UTF-16 unit of its subtitle;
// without either, 1.0 s.
float GetVoiceTime(const Voice* voice);

// The saved image: Name offset 0, Id 4, Flags 8, CurrentVoice 12, BalloonSprite 16, Timer 20, FontID 24,
// the TextFormatting 28, VoiceCount 64, Voices offset 68; the Name, then the 12-byte Voices.
constexpr uint32_t SpeechImageSize = 72;
constexpr uint32_t VoiceImageSize = 12;
int WriteSpeechImage(const Speech* speech, ImageWriter* image);
// Reads an image into a template pointing into the image and the voices. The run-time words start idle
// (CurrentVoice, BalloonSprite and Timer -1): a stored timer id would name an unrelated timer of this run.
int ReadSpeechImage(ImageReader* image, Speech* speech, std::vector<Voice>* voices);
ResourceId LoadSpeeches(ResourceId package, ResourceId id);
int SaveSpeeches(ResourceId package, ResourceId id, uint32_t itemFlags);
