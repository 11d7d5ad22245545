// The Speech kind on the registry, its record image, and the player: a chain of timers that shows each
// line's subtitle in the balloon, plays its sound and lip-sync, and moves on when the line's time is up.
#include "engine/content/speech.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/lipsync.h"
#include "engine/content/text_format_image.h"
#include "engine/package/package.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <algorithm>

// Plays spoken passages as a chain of timers and keeps them in a registry and in package images.
// PlaySpeech arms AdvanceSpeech, which moves to the next line, starts its lip-sync and sound, arms
// ShowSpeechText for the subtitle and arms itself again for when the line's time is up. Past the
// last line it fades the balloon and arms FinishSpeech to hide it; StopSpeech cuts a playing line
// short and ends in FinishSpeech as well. CurrentVoice and Timer together tell whether a speech is
// in use. Each step finds its Speech again by id and does nothing if it is gone.
Registry<SpeechKind> SpeechRegistry;

namespace {
// How long a subtitle fades before the next one, and the balloon before it is hidden.
constexpr float SpeechFadeSeconds = 0.25f;
constexpr float SecondsPerTextUnit = 0.08f;
constexpr float LineWithoutTextSeconds = 1.0f;
constexpr uint32_t SubtitleShadowColor = 0x60000000;

bool Names(ResourceId id) {
    return id != NoId && id != 0;
}

// The subtitle of a line, or null when it has none: no string, or a string without text.
const char16_t* SubtitleOf(const Voice* voice) {
    if (!voice || !Names(voice->StringID)) return nullptr;
    const char16_t* text = GetText(voice->StringID);
    return text && text[0] ? text : nullptr;
}

// Null both when the line names no sound and when the named sound is not found, so a caller needs
// one test for either.
Sound* SoundOf(const Voice* voice) {
    return voice && Names(voice->SoundID) ? GetSound(voice->SoundID) : nullptr;
}

// Idle (-1) and an index past the end both give null, so a non-null result means a line is being
// played.
const Voice* CurrentVoiceOf(const Speech* speech) {
    if (speech->CurrentVoice < 0 || uint32_t(speech->CurrentVoice) >= speech->VoiceCount) return nullptr;
    return &speech->Voices[speech->CurrentVoice];
}

// Hides the balloon unless another speech is on it: playing a line, or waiting for its next step.
void HideBalloonIfFree(const Speech* finished) {
    // A speech that is merely fading out has CurrentVoice -1 and no Timer, so it does not hold the
    // balloon; one waiting out its PlaySpeech delay does, through its Timer.
    for (uint32_t i = 0; i < SpeechRegistry.Count; ++i) {
        const Speech* other = SpeechRegistry.Entries[i].Rec;
        if (other != finished && other->BalloonSprite == finished->BalloonSprite &&
            (other->CurrentVoice != -1 || other->Timer != NoId))
            return;
    }
    ShowSprite(finished->BalloonSprite, 0);
}

// After the passage's last line, and after a stop.
int32_t FinishSpeech(uint32_t timer) {
    Speech* speech = GetSpeech(TimerResource(timer));
    if (!speech) return 0;
    speech->FinishTimer = NoId;
    speech->CurrentVoice = -1;
    // This cannot wipe the step of a newer run, because PlaySpeech removes a pending finish step
    // before it arms its own.
    speech->Timer = NoId;
    HideBalloonIfFree(speech);
    return 0;
}

int32_t ShowSpeechText(uint32_t timer) {
    Speech* speech = GetSpeech(TimerResource(timer));
    if (!speech) return 0;
    speech->TextTimer = NoId;
    ResourceId image = GetLayerImage(speech->BalloonSprite, 0);
    // Emptied before the text is looked up, so a line without a subtitle still clears the one
    // before it.
    EmptyTextImage(image);
    const char16_t* text = SubtitleOf(CurrentVoiceOf(speech));
    if (!text) return 0;
    // The shadow first, so the text lies on it.
    TextFormatting shadow = speech->Format;
    // The shadow is a copy of Format, so colour and offset change for this one layout only. Text
    // at X 10, Y 20 gets its shadow at 12, 22.
    shadow.Color = SubtitleShadowColor;
    shadow.X += 2;
    shadow.Y += 2;
    LayoutText(speech->FontID, image, text, &shadow);
    LayoutText(speech->FontID, image, text, &speech->Format);
    PlayLayerAnimation(speech->BalloonSprite, 0, ContentId::BalloonAppear, 0.0f, 0.0f);
    return 0;
}

int32_t AdvanceSpeech(uint32_t timer) {
    Speech* speech = GetSpeech(TimerResource(timer));
    if (!speech) return 0;
    speech->Timer = NoId; // this step is firing
    speech->CurrentVoice += 1;
    ResourceId balloon = speech->BalloonSprite;
    if (speech->CurrentVoice < 0 || uint32_t(speech->CurrentVoice) >= speech->VoiceCount) {
        speech->CurrentVoice = -1;
        PlaySpriteAnimation(balloon, ContentId::BalloonDisappear, 0.0f, 0.0f);
        // No further AdvanceSpeech is armed here. CurrentVoice is already -1, so the speech counts
        // as idle during the fade and may be started again.
        speech->FinishTimer = AddTimerWithWord(FinishSpeech, SpeechFadeSeconds, speech->Id);
        return 0;
    }
    // The first line brings in the whole balloon and asks for its text with no delay. Later lines
    // keep the balloon up, fade the old subtitle on layer 0 and replace it a quarter second later.
    if (speech->CurrentVoice == 0) {
        ShowSprite(balloon, 1);
        PlaySpriteAnimation(balloon, ContentId::BalloonAppear, 0.0f, 0.0f);
        speech->TextTimer = AddTimerWithWord(ShowSpeechText, 0.0f, speech->Id);
    } else {
        PlayLayerAnimation(balloon, 0, ContentId::BalloonDisappear, 0.0f, 0.0f);
        speech->TextTimer = AddTimerWithWord(ShowSpeechText, SpeechFadeSeconds, speech->Id);
    }
    const Voice* voice = CurrentVoiceOf(speech);
    if (Names(voice->LipsyncID)) StartLipsync(voice->LipsyncID);
    if (SoundOf(voice)) PlaySound(voice->SoundID, 0, 0, SoundSpeech);
    // The time counts from this step, not from the passage's start, so a late step moves the lines
    // after it instead of shortening them.
    speech->Timer = AddTimerWithWord(AdvanceSpeech, GetVoiceTime(voice), speech->Id);
    return 0;
}

} // namespace

int SpeechKind::CopyOwned(Speech* record, const Speech* source) {
    // Voices is copied as one block and the ids in it as plain values; the sounds, strings and
    // lip-syncs they name are not duplicated.
    return CopyBlock(&record->Voices, source->Voices, size_t(source->VoiceCount) * sizeof(Voice));
}
int SpeechKind::FreeOwned(Speech* record) {
    return MemFree(&record->Voices);
}

int InitSpeechTemplate(Speech* speech) {
    *speech = Speech{};
    speech->Id = NoId;
    speech->CurrentVoice = -1;
    speech->BalloonSprite = NoId;
    speech->Timer = NoId;
    // Zero is no substitute for NoId in the timer fields: StopSpeech would try to remove timer 0.
    speech->TextTimer = NoId;
    speech->FinishTimer = NoId;
    return 0;
}

ResourceId CreateSpeech(const Speech* speech) {
    // Voices may be null only when the count is 0, since the player indexes it after checking the
    // count alone.
    if (!speech || (speech->VoiceCount != 0 && !speech->Voices)) return NoId;
    return RegistryCreate(&SpeechRegistry, speech);
}
RegistryEntry<Speech>* FindSpeech(ResourceId id) {
    return RegistryFind(&SpeechRegistry, id);
}
Speech* GetSpeech(ResourceId id) {
    return RegistryGet(&SpeechRegistry, id);
}
int SortSpeeches() {
    return RegistrySort(&SpeechRegistry);
}
int EnableSpeeches() {
    return RegistryEnable(&SpeechRegistry);
}
int64_t DestroySpeech(ResourceId id) {
    return RegistryDestroy(&SpeechRegistry, id);
}
int DestroyAllSpeeches() {
    return RegistryDestroyAll(&SpeechRegistry);
}

Voice* GetSpeechVoice(ResourceId id, uint32_t index) {
    Speech* speech = GetSpeech(id);
    if (!speech || index >= speech->VoiceCount) return nullptr;
    return &speech->Voices[index];
}

float GetVoiceTime(const Voice* voice) {
    // The sound decides whenever it is found, even if the line has a subtitle too. Without it a
    // subtitle of 25 units lasts 2.0 seconds.
    if (const Sound* sound = SoundOf(voice)) return sound->Duration;
    if (const char16_t* text = SubtitleOf(voice))
        return SecondsPerTextUnit * float(std::char_traits<char16_t>::length(text));
    return LineWithoutTextSeconds;
}

int PlaySpeech(ResourceId id, ResourceId balloon, float delay) {
    Speech* speech = GetSpeech(id);
    if (!speech) return -1;
    // Waiting for the first line counts as playing: a second chain would step the same lines twice.
    if (speech->VoiceCount == 0 || speech->CurrentVoice != -1 || speech->Timer != NoId) return 0;
    // The last run's fade-out must not hide the balloon under this one.
    if (speech->FinishTimer != NoId) {
        RemoveTimer(speech->FinishTimer);
        speech->FinishTimer = NoId;
    }
    // Set only after the checks above, so a call during a running passage cannot move it to
    // another balloon.
    speech->BalloonSprite = balloon;
    // CurrentVoice stays -1 until this fires; during the delay only Timer shows that the speech is
    // taken.
    speech->Timer = AddTimerWithWord(AdvanceSpeech, delay, id);
    return speech->Timer == NoId ? -1 : 0;
}

int StopSpeech(ResourceId id) {
    Speech* speech = GetSpeech(id);
    if (!speech) return -1;
    int result = 0;
    // The step goes first, whatever fails below, so a stopped speech never advances again.
    if (speech->Timer != NoId) {
        // A failed removal is remembered in the result but does not stop the rest of the cleanup.
        if (RemoveTimer(speech->Timer) < 0) result = -1;
        speech->Timer = NoId;
    }
    if (speech->TextTimer != NoId) {
        RemoveTimer(speech->TextTimer);
        speech->TextTimer = NoId;
    }
    const Voice* voice = CurrentVoiceOf(speech);
    // No line is playing: the speech was idle, waiting for its first line or already fading out.
    // In the last case the pending finish step is left to hide the balloon.
    if (!voice) return result;
    // The voice pointer was taken before this reset, because CurrentVoiceOf would now return null
    // and the sound and lip-sync could not be found.
    speech->CurrentVoice = -1;
    if (SoundOf(voice)) StopSound(voice->SoundID, 1);
    if (Names(voice->LipsyncID)) StopLipsync(voice->LipsyncID);
    Sprite* balloon = GetSprite(speech->BalloonSprite);
    if (!balloon) return -1;
    // The fade takes what is left of the balloon's youngest quarter second: an old or looping instance (an
    // idle bob) would otherwise keep it up for as long as it has run.
    float t = SpeechFadeSeconds;
    if (balloon->InstanceCount != 0 && balloon->Instances) {
        double oldest = balloon->Instances[0].StartTime;
        for (uint32_t i = 1; i < balloon->InstanceCount; ++i)
            oldest = std::min(oldest, balloon->Instances[i].StartTime);
        // If the oldest instance started 0.1 seconds ago, t is 0.1: the fade is given -0.15 and
        // FinishSpeech runs after 0.1. From 0.25 seconds on, t stays at 0.25 and the fade is given
        // 0.
        t = std::clamp(float(FrameTime - oldest), 0.0f, SpeechFadeSeconds);
    }
    // This has to follow the loop above, which still reads the start times of the instances.
    StopAllSpriteAnimations(speech->BalloonSprite, 0);
    PlaySpriteAnimation(speech->BalloonSprite, ContentId::BalloonDisappear, t - SpeechFadeSeconds, 0.0f);
    if (speech->FinishTimer != NoId) RemoveTimer(speech->FinishTimer);
    speech->FinishTimer = AddTimerWithWord(FinishSpeech, t, id);
    return speech->FinishTimer == NoId ? -1 : result;
}

int StopAllSpeeches() {
    // StopSpeech changes a record's fields but adds and removes no Speech, so walking the entries
    // by index stays valid.
    for (uint32_t i = 0; i < SpeechRegistry.Count; ++i) StopSpeech(SpeechRegistry.Entries[i].Key);
    return 0;
}

float GetSpeechLength(ResourceId id) {
    const Speech* speech = GetSpeech(id);
    if (!speech) return -1.0f;
    float length = 0.0f;
    for (uint32_t i = 0; i < speech->VoiceCount; ++i) {
        const Voice& voice = speech->Voices[i];
        // Subtitle time is not counted, so playing can take longer than this sum: a 2-second sound
        // and a soundless line of 10 units give 2.0 here but play for 2.8.
        if (!Names(voice.SoundID)) continue;
        const Sound* sound = GetSound(voice.SoundID);
        // Stricter than GetVoiceTime, which falls back to the subtitle when a named sound is
        // missing.
        if (!sound) return -1.0f;
        length += sound->Duration;
    }
    return length;
}

int WriteSpeechImage(const Speech* speech, ImageWriter* image) {
    if (!speech || !speech->Name || !speech->Name[0]) return -1;
    if (speech->VoiceCount != 0 && !speech->Voices) return -1;
    if (InitImageWriter(image, SpeechImageSize) != 0) return -1;
    PutImageU32(image, 4, speech->Id);
    PutImageU32(image, 8, speech->Flags);
    // CurrentVoice, BalloonSprite and Timer are written as they stand, but ReadSpeechImage skips
    // them, so a loaded speech starts idle.
    PutImageU32(image, 12, uint32_t(speech->CurrentVoice));
    PutImageU32(image, 16, speech->BalloonSprite);
    PutImageU32(image, 20, speech->Timer);
    PutImageU32(image, 24, speech->FontID);
    PutTextFormatting(image, 28, &speech->Format);
    PutImageU32(image, 64, speech->VoiceCount);
    AppendImageCStr(image, 0, speech->Name);
    // Reserved after the name, with the offset stored at 68. The loop below is skipped if the
    // reservation gives no positive offset.
    int64_t voices = ReserveImageBlock(image, 68, uint64_t(speech->VoiceCount) * VoiceImageSize);
    for (uint32_t i = 0; i < speech->VoiceCount && voices > 0; ++i) {
        uint64_t at = uint64_t(voices) + uint64_t(i) * VoiceImageSize;
        PutImageU32(image, at, speech->Voices[i].SoundID);
        PutImageU32(image, at + 4, speech->Voices[i].StringID);
        PutImageU32(image, at + 8, speech->Voices[i].LipsyncID);
    }
    return image->Failed ? -1 : 0;
}

int ReadSpeechImage(ImageReader* image, Speech* speech, std::vector<Voice>* voices) {
    InitSpeechTemplate(speech);
    voices->clear();
    if (!ImageHas(image, SpeechImageSize)) return -1;
    speech->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    speech->Id = ImageU32(image, 4);
    speech->Flags = ImageU32(image, 8);
    speech->FontID = ImageU32(image, 24);
    speech->Format = GetTextFormatting(image, 28);
    uint32_t count = ImageU32(image, 64);
    const uint8_t* block = ImageArray(image, ImageU32(image, 68), count, VoiceImageSize);
    if (image->Failed || !speech->Name || (count != 0 && !block)) return -1;
    // The reads below take offsets from the image's start, so the block pointer is turned back
    // into one; without voices there is no block to measure from.
    uint64_t at = count ? uint64_t(block - image->Bytes) : 0;
    voices->resize(count);
    for (uint32_t i = 0; i < count; ++i, at += VoiceImageSize)
        (*voices)[i] = Voice{ImageU32(image, at), ImageU32(image, at + 4), ImageU32(image, at + 8)};
    speech->VoiceCount = count;
    // The record borrows the caller's vector, which must not be resized or destroyed while the
    // record is in use.
    speech->Voices = count ? voices->data() : nullptr;
    return image->Failed ? -1 : 0;
}

ResourceId LoadSpeeches(ResourceId package, ResourceId id) {
    // CreateSpeech is passed as the creating step, so a loaded record meets the same check as one
    // built in code.
    return LoadRecordGroup(&SpeechRegistry, package, id, SpeechType, ReadSpeechImage, CreateSpeech);
}

int SaveSpeeches(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&SpeechRegistry, package, id, SpeechType, itemFlags, WriteSpeechImage);
}
