// Sounds built into a package, embedded whole or streamed from items, play what their files play.
#include "content/ids.h"
#include "engine/audio/audio_fixture.h"
#include "engine/package/package.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class SoundPackageTest : public AudioTest {
  protected:
    std::string package = "sounds_" + std::to_string(getpid()) + ".opx";
    std::string embeddedFile = "embedded_" + std::to_string(getpid()) + ".ogg";
    std::string streamedFile = "streamed_" + std::to_string(getpid()) + ".ogg";
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_EQ(EnablePackages(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(CloseAllPackages(), 0);
        remove(package.c_str());
        remove(embeddedFile.c_str());
        remove(streamedFile.c_str());
        AudioTest::TearDown();
    }
    static void Copy(const char* from, const std::string& to) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadWholeFile(from, &bytes), 0);
        ASSERT_EQ(WriteFileAtomic(to.c_str(), bytes.data(), bytes.size()), 0);
    }
    // Builds the package from two sounds made from files, then removes the files and loads the package.
    void BuildAndLoad(ResourceId* embedded, ResourceId* streamed, size_t* streamedFileBytes,
                      uint32_t embeddedFlags = SoundInPackage) {
        Copy(OggFiles::ShortMono, embeddedFile);
        Copy(OggFiles::Noisy, streamedFile);
        *embedded = MakeSound("packaged effect", embeddedFile.c_str(), embeddedFlags);
        *streamed = MakeSound("packaged music", streamedFile.c_str(), SoundInPackage | SoundMayStream);
        ASSERT_NE(*embedded, NoId);
        ASSERT_NE(*streamed, NoId);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadWholeFile(streamedFile.c_str(), &bytes), 0);
        *streamedFileBytes = bytes.size();
        ASSERT_GT(bytes.size(), 65536u);

        ResourceId out = OpenPackage(package.c_str(), FileCreateAlways, 0);
        ASSERT_NE(out, NoId);
        ASSERT_EQ(SaveSounds(out, *embedded, 0), 0);
        ASSERT_EQ(SaveSounds(out, *streamed, ItemPacked), 0);
        ASSERT_GE(ClosePackage(out), 0);
        ASSERT_GE(DestroySound(*embedded), 0);
        ASSERT_GE(DestroySound(*streamed), 0);
        remove(embeddedFile.c_str());
        remove(streamedFile.c_str());

        ResourceId in = OpenPackage(package.c_str(), FileRead, 1);
        ASSERT_NE(in, NoId);
        ASSERT_EQ(LoadSounds(in, *embedded), *embedded);
        ASSERT_EQ(LoadSounds(in, *streamed), *streamed);
        EXPECT_EQ(GetSound(*embedded)->PackageId, in);
    }
};

TEST_F(SoundPackageTest, PackagedSoundsPlayTheSamplesOfTheirFiles) {
    ResourceId embedded, streamed;
    size_t fileBytes = 0;
    BuildAndLoad(&embedded, &streamed, &fileBytes);
    ResourceId in = HashName(package.c_str());

    // The embedded sound is one item after its record; the buffer holds it, so its unpacked copy is gone.
    PackageGroup* group = FindPackageGroup(in, embedded, SoundResourceType);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ItemCount, 2u);
    EXPECT_EQ(group->Items[1].Flags, 0u);
    EXPECT_EQ(group->Items[1].Data, nullptr);
    // The streamed one is cut into items of 65536 bytes, the last one shorter.
    group = FindPackageGroup(in, streamed, SoundResourceType);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ItemCount, 1 + (fileBytes + 65535) / 65536);
    EXPECT_EQ(group->Items[0].Flags, uint32_t(ItemPacked));
    for (uint32_t i = 1; i < group->ItemCount; ++i) {
        EXPECT_EQ(group->Items[i].Flags, 0u);
        EXPECT_EQ(group->Items[i].UnpackedSize, i + 1 < group->ItemCount ? 65536u : fileBytes % 65536) << i;
    }
    EXPECT_EQ(GetGroupStreamLength(in, streamed, SoundResourceType), int64_t(fileBytes));
    EXPECT_EQ(GetSound(streamed)->Streaming, 1u);

    std::vector<int16_t> effect = DecodeOggFile(OggFiles::ShortMono);
    ASSERT_EQ(PlaySound(embedded, 0, 0, SoundEffects), 0);
    std::vector<int16_t> out = Play(uint32_t(effect.size()) + 100);
    EXPECT_EQ(FirstDifference(Left(out).data(), effect.data(), effect.size()), -1);

    std::vector<int16_t> music = DecodeOggFile(OggFiles::Noisy);
    ASSERT_EQ(music.size(), 176400u * 2);
    ASSERT_EQ(PlaySound(streamed, 1, 0, SoundMusic), 0);
    out = Play(176400 * 3 / 2);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], music[i % music.size()]) << "sample " << i;

    // Once its idle buffer is gone, the embedded sound decodes its item again.
    ASSERT_EQ(CreateSoundBuffer(embedded), 0);
    ASSERT_EQ(PlaySound(embedded, 0, 0, SoundEffects), 0);
    out = Play(uint32_t(effect.size()));
    std::vector<int16_t> left = Left(out);
    for (size_t i = 0; i < effect.size(); ++i) {
        int want = effect[i] + music[(176400 * 3 / 2 + i) % 176400 * 2];
        ASSERT_EQ(left[i], std::clamp(want, -32768, 32767)) << i;
    }
}

// A voice line is made on its first play: until then it holds neither a buffer, nor a decoder, nor the
// unpacked bytes of its item, yet it knows its length; each play after an idle release decodes it again.
TEST_F(SoundPackageTest, ASoundMadeOnFirstPlayHoldsNothingUntilThen) {
    ResourceId embedded, streamed;
    size_t fileBytes = 0;
    BuildAndLoad(&embedded, &streamed, &fileBytes, SoundInPackage | SoundNoBuffer | SoundReleaseIdle);
    Sound* sound = GetSound(embedded);
    std::vector<int16_t> effect = DecodeOggFile(OggFiles::ShortMono);
    EXPECT_EQ(sound->Buffer, nullptr);
    EXPECT_EQ(sound->Decoder, nullptr);
    EXPECT_EQ(sound->DecoderOpen, 0u);
    EXPECT_EQ(sound->PcmBytes, effect.size() * 2);
    EXPECT_GT(sound->Duration, 0.0f);
    PackageGroup* group = FindPackageGroup(HashName(package.c_str()), embedded, SoundResourceType);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Items[1].Data, nullptr);

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(PlaySound(embedded, 0, 0, SoundEffects), 0) << round;
        EXPECT_NE(sound->Buffer, nullptr);
        EXPECT_EQ(sound->Decoder, nullptr); // the buffer holds it all
        EXPECT_EQ(group->Items[1].Data, nullptr);
        std::vector<int16_t> out = Play(uint32_t(effect.size()) + 100);
        EXPECT_EQ(FirstDifference(Left(out).data(), effect.data(), effect.size()), -1) << round;
        ASSERT_EQ(StopSound(embedded, 0), 0);
        ASSERT_EQ(ReleaseSoundBuffer(sound->Buffer), 0); // as the idle release does
        sound->Buffer = nullptr;
    }
}

TEST_F(SoundPackageTest, StreamCallbacksSeekTellAndRead) {
    ResourceId embedded, streamed;
    size_t fileBytes = 0;
    BuildAndLoad(&embedded, &streamed, &fileBytes);
    auto length = int64_t(fileBytes);
    Sound* sound = GetSound(streamed);
    struct Case {
        int64_t offset;
        int origin;
        int result;
        int64_t position; // after the call
    } cases[] = {
        {100, SEEK_SET, 0, 100},
        {50, SEEK_CUR, 0, 150},
        {-150, SEEK_CUR, 0, 0},
        {-1, SEEK_CUR, -1, 0},
        {0, SEEK_END, 0, length},
        {1, SEEK_END, -1, length},
        {-length, SEEK_END, 0, 0},
        {length, SEEK_SET, 0, length},
        {length + 1, SEEK_SET, -1, length},
        {10, 7, 0, length},
        {-1, SEEK_SET, -1, length},
        {int64_t(1) << 32, SEEK_SET, 0, 0}, // the low 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeekSoundStream(streamed, c.offset, c.origin), c.result) << c.offset << " " << c.origin;
        EXPECT_EQ(TellSoundStream(streamed), long(c.position)) << c.offset << " " << c.origin;
    }
    // Reads come in whole elements and stop at the end.
    std::vector<uint8_t> file(fileBytes), read(fileBytes + 10);
    ASSERT_EQ(SeekSoundStream(streamed, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadSoundStream(read.data(), 1, 1001, streamed), 1001u);
    // Across the item boundary, in 4-byte elements: the last partial element is copied but not counted.
    EXPECT_EQ(ReadSoundStream(read.data() + 1001, 4, fileBytes, streamed), (fileBytes - 1001) / 4);
    EXPECT_EQ(sound->StreamPosition, fileBytes);
    EXPECT_EQ(ReadSoundStream(read.data(), 1, 10, streamed), 0u);
    int64_t whole =
        ReadGroupRange(HashName(package.c_str()), streamed, SoundResourceType, file.data(), 0, fileBytes);
    ASSERT_EQ(whole, length);
    EXPECT_EQ(memcmp(read.data(), file.data(), fileBytes), 0);
    // A sound that is not there.
    EXPECT_EQ(ReadSoundStream(read.data(), 1, 10, 0x1234), 0u);
    EXPECT_EQ(SeekSoundStream(0x1234, 0, SEEK_SET), -1);
    EXPECT_EQ(TellSoundStream(0x1234), -1);
    EXPECT_EQ(CloseSoundStream(streamed), 0);
}

// A packaged stream not heard for ten seconds gives back its ring and its decoder with its tables; asked
// again, it opens both anew and plays from its start, every time.
TEST_F(SoundPackageTest, AnIdleStreamGivesBackItsRingAndDecoderAndPlaysAgain) {
    ResourceId embedded, streamed;
    size_t fileBytes = 0;
    BuildAndLoad(&embedded, &streamed, &fileBytes);
    Sound* sound = GetSound(streamed);
    sound->Flags |= SoundReleaseIdle;
    std::vector<int16_t> music = DecodeOggFile(OggFiles::Noisy);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(PlaySound(streamed, 0, 0, SoundMusic), 0) << round;
        EXPECT_EQ(sound->Streaming, 1u);
        // Past the first ring, so the refills read the package through the decoder opened again.
        std::vector<int16_t> out = Play(176400 / 2);
        ASSERT_EQ(FirstDifference(out.data(), music.data(), out.size()), -1) << round;
        ASSERT_EQ(StopSound(streamed, 0), 0);
        Wait(9.5);
        EXPECT_NE(sound->Buffer, nullptr) << round;
        Wait(1.0);
        EXPECT_EQ(sound->Buffer, nullptr) << round;
        EXPECT_EQ(sound->Decoder, nullptr) << round;
        EXPECT_EQ(sound->DecoderOpen, 0u) << round;
    }
}

// The fuzzers of Sound images and of packaged Ogg bytes start from what the engine and the encoder write: the
// image of sounds as they load, and the fixture's Ogg files behind a byte that sets the stream's item size.
TEST_F(AudioTest, WritesTheFuzzSeeds) {
    std::filesystem::create_directories("sound_image_fuzz_seeds");
    std::filesystem::create_directories("sound_ogg_fuzz_seeds");
    ResourceId fade = MakeVolumeCurve(ContentId::SoundFadeOut, 1.0f, 0.0f, 0.5f);
    struct Seed {
        const char* Name;
        const char* File;
        uint32_t Flags;
        uint8_t ItemSize;
    };
    const Seed seeds[] = {{"short", OggFiles::ShortMono, SoundInPackage, 0},
                          {"over64k", OggFiles::Over64k, SoundInPackage | SoundMayStream, 15},
                          {"loop", OggFiles::LoopStereo, SoundMayStream | SoundReleaseIdle, 255},
                          {"empty", OggFiles::Empty, SoundNoBuffer, 3}};
    for (const Seed& seed : seeds) {
        ResourceId id = MakeSound(seed.Name, seed.File, seed.Flags);
        ASSERT_NE(id, NoId) << seed.Name;
        PlaySound(id, 1, 0, SoundEffects);
        StopSound(id, 1); // an instance and a run-time timer word
        ImageWriter image;
        ASSERT_EQ(WriteSoundImage(GetSound(id), &image), 0);
        std::ofstream(std::string("sound_image_fuzz_seeds/") + seed.Name, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.Bytes), std::streamsize(image.Length));
        std::vector<uint8_t> ogg;
        ASSERT_EQ(ReadWholeFile(seed.File, &ogg), 0);
        std::ofstream out(std::string("sound_ogg_fuzz_seeds/") + seed.Name, std::ios::binary);
        out.put(char(seed.ItemSize));
        out.write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
        StopSound(id, 0);
        EXPECT_GE(DestroySound(id), 0);
    }
    (void)fade;
}

} // namespace
