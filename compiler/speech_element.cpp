// <Speech> with its <Voice> list and <TextFormatting>, and <Lipsync> with its <Frame> list.
#include "compiler/rules.h"

#include "engine/content/lipsync.h"
#include "engine/content/speech.h"

#include <iterator>

namespace {

// A Voice's ids default to 0, which the player takes as none, like -1.
const AttributeRule VoiceAttributes[] = {
    {"SoundID", AttributeId, offsetof(Voice, SoundID)},
    {"StringID", AttributeId, offsetof(Voice, StringID)},
    {"LipsyncID", AttributeId, offsetof(Voice, LipsyncID)},
};

// Has no Init, so an id that is not given keeps the zero of the new entry.
const ElementRule VoiceElement = {
    .Tag = "<Voice>",
    .Close = {"</Voice>"},
    .Size = sizeof(Voice),
    .Attributes = VoiceAttributes,
    .AttributeCount = uint32_t(std::size(VoiceAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
};

// FontID can be written as a string or as a number, since an id attribute hashes a string into the
// same id.
const AttributeRule SpeechAttributes[] = {
    {"Name", AttributeString, offsetof(Speech, Name)},
    {"Flags", AttributeInteger, offsetof(Speech, Flags)},
    {"FontID", AttributeId, offsetof(Speech, FontID)},
};

// The formatting is a single block written in place inside the speech, so repeating it writes to
// the same fields. Every <Voice> instead adds an entry to the array at Voices and is counted in
// VoiceCount.
const ChildRule SpeechChildren[] = {
    {"<TextFormatting>", ChildBlock, &TextFormattingElement, offsetof(Speech, Format)},
    {"<Voice>", ChildList, &VoiceElement, offsetof(Speech, Voices), offsetof(Speech, VoiceCount)},
};

// Create receives the finished template as const and returns the new id. Reset enables the
// registry again only if all speeches could be destroyed, and otherwise reports -1.
const KindRule SpeechKindRule = {
    .Limit = SpeechKind::Limit,
    .Count = [] { return SpeechRegistry.Count; },
    .Exists = [](ResourceId id) { return FindSpeech(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreateSpeech(static_cast<const Speech*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllSpeeches() == 0 ? EnableSpeeches() : -1; },
};

// Both times are reals, so they need the real spelling: 1F is accepted where a plain 1 is refused.
const AttributeRule FrameAttributes[] = {
    {"BeginTime", AttributeReal, offsetof(Frame, BeginTime)},
    {"EndTime", AttributeReal, offsetof(Frame, EndTime)},
    {"ImageID", AttributeId, offsetof(Frame, ImageID)},
};

const ElementRule FrameElement = {
    .Tag = "<Frame>",
    .Close = {"</Frame>"},
    .Size = sizeof(Frame),
    .Attributes = FrameAttributes,
    .AttributeCount = uint32_t(std::size(FrameAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
    .Init =
        [](void* entry) {
            // Unlike a Voice's ids, a missing image must read as NoId. The zeroed entry alone
            // would leave id 0 here.
            static_cast<Frame*>(entry)->ImageID = NoId;
            return 0;
        },
};

const AttributeRule LipsyncAttributes[] = {
    {"Name", AttributeString, offsetof(Lipsync, Name)},
    {"Flags", AttributeInteger, offsetof(Lipsync, Flags)},
    {"ParentSpriteID", AttributeId, offsetof(Lipsync, ParentSpriteID)},
    {"Sort", AttributeInteger, offsetof(Lipsync, Sort)},
};

// Frames are kept as an array with its count in FrameCount, as a speech keeps its voices.
const ChildRule LipsyncChildren[] = {
    {"<Frame>", ChildList, &FrameElement, offsetof(Lipsync, Frames), offsetof(Lipsync, FrameCount)},
};

// Works as SpeechKindRule does, on the registry of lipsyncs.
const KindRule LipsyncKindRule = {
    .Limit = LipsyncKind::Limit,
    .Count = [] { return LipsyncRegistry.Count; },
    .Exists = [](ResourceId id) { return FindLipsync(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreateLipsync(static_cast<const Lipsync*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllLipsyncs() == 0 ? EnableLipsyncs() : -1; },
};

} // namespace

// The template comes from InitSpeechTemplate, which also sets the step timer to none.
extern const ElementRule SpeechElement = {
    .Tag = "<Speech>",
    .Close = {"</Speech>"},
    .Size = sizeof(Speech),
    .Attributes = SpeechAttributes,
    .AttributeCount = uint32_t(std::size(SpeechAttributes)),
    .Children = SpeechChildren,
    .ChildCount = uint32_t(std::size(SpeechChildren)),
    .Init = [](void* record) { return InitSpeechTemplate(static_cast<Speech*>(record)); },
    .Top = &SpeechKindRule,
};

// A const object at namespace scope is local to its file by default; extern lets other files refer
// to this table.
extern const ElementRule LipsyncElement = {
    .Tag = "<Lipsync>",
    .Close = {"</Lipsync>"},
    .Size = sizeof(Lipsync),
    .Attributes = LipsyncAttributes,
    .AttributeCount = uint32_t(std::size(LipsyncAttributes)),
    .Children = LipsyncChildren,
    .ChildCount = uint32_t(std::size(LipsyncChildren)),
    .Init = [](void* record) { return InitLipsyncTemplate(static_cast<Lipsync*>(record)); },
    .Top = &LipsyncKindRule,
};

// The opening tag must already have been read. Reads up to the closing tag and returns the new
// speech's id, or NoId if it fails.
ResourceId ParseSpeech() {
    return ParseTopLevelElement(&SpeechElement);
}

// The same contract as ParseSpeech, for an opening <Lipsync> that was just read.
ResourceId ParseLipsync() {
    return ParseTopLevelElement(&LipsyncElement);
}
