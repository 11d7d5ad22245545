// The content as the build made it: every id of the table is in its package with its kind, the story and
// classic boards are what the game deals, the menu font has a glyph for every character the strings show,
// and the generator writes the same bytes on every run.
#include "content/generator/level_author.h"
#include "content/generator/sounds.h"
#include "content/ids.h"
#include "content/story_steps.h"
#include "engine/anim/animation.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/level.h"
#include "engine/content/lipsync.h"
#include "engine/content/speech.h"
#include "engine/core/resource_type.h"
#include "engine/package/package.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "frontend/profiles/scores.h"
#include "gameplay/board/board.h"
#include "gameplay/board/board_map.h"
#include "gameplay/catalog/board_images.h"
#include "platform/sound.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path Game = QUENDRIL_GAME;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The package group type of each kind, by its name.
std::map<std::string, uint32_t> GroupTypes() {
    std::map<std::string, uint32_t> types;
    for (uint32_t type = 0; type < 1024; ++type)
        if (strcmp(ResourceTypeName(type), "unknown") != 0) types[ResourceTypeName(type)] = type;
    return types;
}

std::string PackageFile(const std::string& package) {
    return (Game / ((package == "language" ? std::string("english") : package) + ".opx")).string();
}

struct Packages : ::testing::Test {
    void SetUp() override { ASSERT_EQ(EnablePackages(), 0); }
    void TearDown() override { CloseAllPackages(); }
};

TEST_F(Packages, EveryIdOfTheTableIsInItsPackageWithItsKind) {
    std::map<std::string, ResourceId> open;
    const std::map<std::string, uint32_t> types = GroupTypes();
    for (const ContentIdRow& row : ContentIdTable) {
        SCOPED_TRACE(row.Name);
        if (!open.count(row.Package))
            open[row.Package] = OpenPackage(PackageFile(row.Package).c_str(), FileRead, 1);
        ResourceId package = open[row.Package];
        ASSERT_NE(package, NoId) << PackageFile(row.Package) << " does not open";
        auto type = types.find(row.Kind);
        ASSERT_NE(type, types.end()) << "no group type for " << row.Kind;
        if (row.InContent)
            EXPECT_NE(FindPackageGroup(package, row.Id, type->second), nullptr)
                << row.Kind << " " << row.Name << " is not in " << row.Package;
        else
            EXPECT_EQ(FindPackageGroup(package, row.Id, type->second), nullptr)
                << row.Kind << " " << row.Name << " is in " << row.Package << " now: drop its (to come)";
        EXPECT_EQ(HashName(row.Name), row.Id);
    }
}

// The board's 104 animation names in the order of their index scheme: rotations by stone and direction,
// the moves and their returns, the shuffles by colour, the attribute's moves.
std::vector<std::string> BoardAnimationNames() {
    const char* dirs[4] = {"LEFT", "RIGHT", "UP", "DOWN"};
    const char* stones[16] = {"BLUE",   "CYAN", "GRAY", "GREEN", "MAGENTA", "RED",  "YELLOW", "BLACK",
                              "HAMMER", "BOLT", "BOMB", "COLOR", "SHUFFLE", "FIRE", "SWAP",   "HEART"};
    std::vector<std::string> names;
    for (const char* stone : stones)
        for (const char* dir : dirs) names.push_back(std::string("ANM_ROTATE") + dir + "_" + stone);
    for (const char* ending : {"", "_RETURN_UP", "_RETURN_DOWN"})
        for (const char* dir : dirs) names.push_back(std::string("ANM_MOVE") + dir + ending);
    for (const char* shuffle : {"ANM_SHUFFLE1_", "ANM_SHUFFLE2_"})
        for (int colour = 0; colour < 8; ++colour) names.push_back(shuffle + std::string(stones[colour]));
    for (const char* ending : {"", "_RETURN_UP", "_RETURN_DOWN"})
        for (const char* dir : dirs) names.push_back(std::string("ANM_MOVE_ATTRIB_") + dir + ending);
    return names;
}

struct BoardContent : Packages {
    ResourceId Data = NoId;
    void SetUp() override {
        Packages::SetUp();
        ASSERT_EQ(EnableImageRegistry(), 0);
        ASSERT_EQ(EnableAnimations(), 0);
        Data = OpenPackage(PackageFile("data").c_str(), FileRead, 1);
        ASSERT_NE(Data, NoId);
    }
    void TearDown() override {
        DestroyAllImages();
        DestroyAllAnimations();
        Packages::TearDown();
    }
    float Value(ResourceId id, uint32_t channel, float time) {
        Animation* animation = GetAnimation(id);
        float out = NAN;
        EXPECT_NE(animation, nullptr);
        if (animation) {
            EXPECT_EQ(EvaluateChannel(animation, channel, time, &out), 0) << channel;
        }
        return out;
    }
};

// Every cell code and attribute shows an Image of its own, a quad that covers its cell (the pointer's hit test
// uses it), and each named board animation is there and ends at rest.
TEST_F(BoardContent, EveryCellImageAndNamedAnimationIsInTheDataPackage) {
    std::map<ResourceId, int> seen;
    auto check = [&](ResourceId id, int code, bool frame) {
        SCOPED_TRACE(code);
        ASSERT_NE(id, NoId);
        EXPECT_TRUE(seen.emplace(id, code).second) << "shared with code " << seen[id];
        ASSERT_EQ(LoadImages(Data, id), id);
        const Image* image = GetImage(id);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->VertexCount, 6);
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (int i = 0; i < 6; ++i) {
            left = std::min(left, image->Vertices[i].x), right = std::max(right, image->Vertices[i].x);
            top = std::min(top, image->Vertices[i].y), bottom = std::max(bottom, image->Vertices[i].y);
        }
        // A cell is 62 units of its sprite; a frame reaches past it for its rim.
        EXPECT_LE(left, -31.0f);
        EXPECT_GE(right, 31.0f);
        EXPECT_LE(top, -31.0f);
        EXPECT_GE(bottom, 31.0f);
        if (!frame) {
            EXPECT_FLOAT_EQ(right - left, 62.0f);
        }
    };
    for (int code = 0; code < 64; ++code)
        check(StoneImageIds[code], code, code == 22 || code == 23 || code >= 32);
    EXPECT_EQ(AttributeImageIds[0], NoId);
    for (int attribute = 1; attribute < 4; ++attribute)
        check(AttributeImageIds[attribute], 100 + attribute, false);

    const std::vector<std::string> names = BoardAnimationNames();
    ASSERT_EQ(names.size(), 104u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ResourceId id = HashName(name.c_str());
        ASSERT_EQ(LoadAnimations(Data, id), id);
        const Animation* animation = GetAnimation(id);
        ASSERT_NE(animation, nullptr);
        EXPECT_GT(animation->Length, 0.1f);
        // The first half of a shuffle ends with the stone shrunk away; the second brings it back.
        bool vanishes = name.rfind("ANM_SHUFFLE1_", 0) == 0;
        for (uint32_t c = 0; c < animation->CurveCount; ++c) {
            const Curve& curve = animation->Curves[c];
            ASSERT_GT(curve.KeyCount, 0u);
            float last = curve.Keys[curve.KeyCount - 1].Point.Value;
            if (vanishes) {
                if (curve.Type <= 1) {
                    EXPECT_EQ(last, 0) << "channel " << curve.Type;
                }
                continue;
            }
            float rest = curve.Type <= 2 || curve.Type == 29 ? 1 : 0;
            EXPECT_NEAR(last, rest, 1e-4) << "channel " << curve.Type;
        }
    }
}

// The moves come from where the swap says: a stone arriving while moving in a direction starts a cell back
// against it, and a refused swap leans towards the neighbour before it returns.
TEST_F(BoardContent, TheSwapsMovesComeFromTheRightSide) {
    const struct {
        const char* Dir;
        uint32_t Channel;
        float Sign;
    } dirs[4] = {{"LEFT", 6, -1}, {"RIGHT", 6, 1}, {"UP", 7, -1}, {"DOWN", 7, 1}};
    for (const auto& d : dirs) {
        SCOPED_TRACE(d.Dir);
        for (std::string name : {std::string("ANM_MOVE") + d.Dir, std::string("ANM_ROTATE") + d.Dir + "_RED",
                                 std::string("ANM_MOVE_ATTRIB_") + d.Dir}) {
            ResourceId id = HashName(name.c_str());
            ASSERT_EQ(LoadAnimations(Data, id), id) << name;
            EXPECT_NEAR(Value(id, d.Channel, 0), -d.Sign * 62, 0.01) << name;
        }
        for (const char* ending : {"_RETURN_UP", "_RETURN_DOWN"}) {
            std::string name = std::string("ANM_MOVE") + d.Dir + ending;
            ResourceId id = HashName(name.c_str());
            ASSERT_EQ(LoadAnimations(Data, id), id) << name;
            const Animation* animation = GetAnimation(id);
            float furthest = 0;
            for (float t = 0; t <= animation->Length; t += 0.01f)
                furthest = std::max(furthest, d.Sign * Value(id, d.Channel, t));
            EXPECT_GT(furthest, 15.0f) << name;
            EXPECT_LT(furthest, 62.0f) << name;
        }
    }
}

// A fall started d x 62 / 1024 s before its nominal end drops the stone d cells, and lands at that end, when
// the landing sound plays; a new stone started ten seconds into its appearance shows only from then.
TEST_F(BoardContent, AFallDropsItsCellsAndNewStonesAppearTenSecondsIn) {
    for (ResourceId fall : {ContentId::StoneFall, ContentId::AttributeFall}) {
        ASSERT_EQ(LoadAnimations(Data, fall), fall);
        for (int d = 1; d <= 12; ++d) EXPECT_NEAR(Value(fall, 7, 1 - d * 62 / 1024.0f), -d * 62, 0.5) << d;
        EXPECT_NEAR(Value(fall, 7, 1), 0, 0.01);
    }
    ASSERT_EQ(LoadAnimations(Data, ContentId::StoneAppear), ContentId::StoneAppear);
    EXPECT_EQ(Value(ContentId::StoneAppear, 29, 9.5f), 0);
    EXPECT_NEAR(Value(ContentId::StoneAppear, 29, GetAnimation(ContentId::StoneAppear)->Length), 1, 1e-4);
}

// strings.txt: UTF-16 little-endian with its mark, key TAB text CR LF per line; the texts only.
std::u16string Texts(const fs::path& path) {
    std::string bytes = Slurp(path);
    std::u16string all, texts;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        all += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    std::stringstream lines;
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find(u'\n', start), tab = all.find(u'\t', start);
        if (end == std::u16string::npos) end = all.size();
        if (tab < end) texts += all.substr(tab + 1, end - tab - 1);
        start = end + 1;
    }
    return texts;
}

TEST_F(Packages, TheMenuFontHasAGlyphForEveryCharacterOfEveryString) {
    ASSERT_EQ(EnableFonts(), 0);
    ResourceId package = OpenPackage(PackageFile("menu").c_str(), FileRead, 1);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(LoadFonts(package, ContentId::MenuFont), ContentId::MenuFont);
    const Font* font = GetFont(ContentId::MenuFont);
    ASSERT_NE(font, nullptr);
    // The lookups halve: both lists must ascend.
    for (uint32_t i = 1; i < font->CharacterCount; ++i)
        ASSERT_LT(font->Characters[i - 1].Char, font->Characters[i].Char);
    for (uint32_t i = 1; i < font->KerningPairCount; ++i)
        ASSERT_LT(font->KerningPairs[i - 1].Characters, font->KerningPairs[i].Characters);
    EXPECT_GT(font->KerningPairCount, 0u); // taken from the font: "AV" and its like come closer
    for (const auto& language : fs::directory_iterator(Game / "Data" / "Localization"))
        for (char16_t c : Texts(language.path() / "strings.txt")) {
            if (c == u'\r') continue;
            float advance = 0;
            EXPECT_NE(FindGlyph(font, c, 1.0f, &advance), nullptr)
                << "no glyph for U+" << std::hex << uint32_t(c) << " in " << language.path();
        }
    DestroyAllFonts();
}

// The story boards in data.opx are the level author's plans as it lays them out, each in its chapter's scene,
// and every story board step has its plan.
TEST_F(Packages, TheStoryBoardsAreTheirPlansLaidOut) {
    ASSERT_EQ(EnableLevels(), 0);
    ResourceId package = OpenPackage(PackageFile("data").c_str(), FileRead, 1);
    ASSERT_NE(package, NoId);
    for (int step = 1; step < 84; ++step)
        if (!IsStorySceneStep(step)) {
            EXPECT_NE(FindBoardPlan(step), nullptr) << step;
        }
    const ResourceId scenes[6] = {ContentId::Scene1, ContentId::Scene2, ContentId::Scene3,
                                  ContentId::Scene4, ContentId::Scene5, ContentId::Scene6};
    size_t count = 0;
    const BoardPlan* plans = StoryBoardPlans(&count);
    for (size_t i = 0; i < count; ++i) {
        std::string name = StoryLevelName(plans[i].Step);
        SCOPED_TRACE(name);
        MapBoard planned;
        char reason[256] = "";
        ASSERT_EQ(BuildBoardPlan(plans[i], &planned, reason, sizeof reason), 0) << reason;
        ResourceId id = HashLevelName(name.c_str());
        ASSERT_EQ(LoadLevels(package, id), id);
        const Level* level = GetLevel(id);
        ASSERT_NE(level, nullptr);
        const Level& plan = planned.Board;
        EXPECT_EQ(level->Flags, LevelStoryBoard);
        EXPECT_EQ(level->Background, scenes[plans[i].Step < 84 ? plans[i].Step / 14 : 0]);
        EXPECT_EQ(level->Mask, 0u);
        ASSERT_EQ(level->Width, plan.Width);
        ASSERT_EQ(level->Height, plan.Height);
        EXPECT_EQ(level->Time, plan.Time);
        EXPECT_EQ(level->Stones, plan.Stones);
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(level->ColorsGoal[c], plan.ColorsGoal[c]) << "colour " << c;
            EXPECT_EQ(level->BonusCount[c], plan.BonusCount[c]) << "bonus " << c;
        }
        EXPECT_EQ(level->BonusInterval, plan.BonusInterval);
        EXPECT_EQ(level->AttribInterval, plan.AttribInterval);
        EXPECT_EQ(BoardStonesText(level), BoardStonesText(&plan));
        EXPECT_EQ(BoardAttributesText(level), BoardAttributesText(&plan));
        EXPECT_EQ(BoardTilesText(level), BoardTilesText(&plan));
        ASSERT_EQ(level->BlockCount, plan.BlockCount);
        for (uint32_t b = 0; b < level->BlockCount; ++b) {
            const Block &got = level->Blocks[b], &want = plan.Blocks[b];
            EXPECT_TRUE(got.Flags == want.Flags && got.Frame == want.Frame && got.Layer == want.Layer &&
                        got.Stone == want.Stone && got.Attribute == want.Attribute)
                << "cell " << b % uint32_t(level->Width) << "," << b / uint32_t(level->Width);
            EXPECT_EQ(got.SpriteId, NoId);
        }
    }
    DestroyAllLevels();
}

// The sixty classic boards in data.opx are what the classic game deals: classic boards in their chapter's
// scene with its classic mask and no clock, five to seven colours and no bonus stones, empty cells without
// attributes or spawns on the two bed tiles, from 8 x 8 to 10 x 10, and goals from a few dozen stones at the
// first board to several hundred.
TEST_F(Packages, TheClassicBoardsAreWhatTheClassicGameDeals) {
    ASSERT_EQ(EnableLevels(), 0);
    ResourceId package = OpenPackage(PackageFile("data").c_str(), FileRead, 1);
    ASSERT_NE(package, NoId);
    const ResourceId scenes[6] = {ContentId::Scene1, ContentId::Scene2, ContentId::Scene3,
                                  ContentId::Scene4, ContentId::Scene5, ContentId::Scene6};
    constexpr uint32_t Spawns = BlockBonusSpawn | BlockLockSpawn | BlockDoubleLockSpawn | BlockAnchorSpawn |
                                BlockEntrySpawn | BlockBlackSpawn | BlockItemSpawn;
    int32_t highestGoal = 0;
    for (int board = 0; board < 60; ++board) {
        char name[24];
        snprintf(name, sizeof name, "CLASSIC_LEVEL_%02d", board);
        SCOPED_TRACE(name);
        ResourceId id = HashLevelName(name);
        ASSERT_EQ(LoadLevels(package, id), id);
        const Level* level = GetLevel(id);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->Flags, LevelClassicBoard);
        EXPECT_EQ(level->Background, scenes[board / 10]);
        EXPECT_EQ(level->Mask, 1u);
        EXPECT_EQ(level->Time, 0.0f);
        EXPECT_EQ(level->Stones & ~0xFFu, 0u) << "bonus stones";
        int colours = __builtin_popcount(level->Stones & 0x7Fu);
        EXPECT_TRUE(colours >= 5 && colours <= 7) << colours << " colours";
        EXPECT_GT(level->ClassicGoal, 0);
        highestGoal = std::max(highestGoal, level->ClassicGoal);
        if (board == 0) {
            EXPECT_LE(level->ClassicGoal, 60);
        }
        ASSERT_TRUE(level->Width >= 8 && level->Width <= 10 && level->Height >= 8 && level->Height <= 10)
            << level->Width << " x " << level->Height;
        ASSERT_EQ(int64_t(level->BlockCount), int64_t(level->Width) * level->Height);
        int playable = 0;
        for (uint32_t b = 0; b < level->BlockCount; ++b) {
            const Block& cell = level->Blocks[b];
            SCOPED_TRACE(testing::Message()
                         << "cell " << b % uint32_t(level->Width) << "," << b / uint32_t(level->Width));
            EXPECT_EQ(cell.Attribute, AttributeNone);
            EXPECT_EQ(cell.Flags & Spawns, 0u);
            EXPECT_LT(cell.Stone, 8);
            if (cell.Flags & BlockPlayable) {
                ++playable;
                EXPECT_TRUE(cell.Layer == 24 || cell.Layer == 25) << "tile " << cell.Layer;
            }
        }
        EXPECT_GE(playable, 48);
    }
    EXPECT_GE(highestGoal, 300);
    DestroyAllLevels();
}

// The story whole: a level for every step from 0 to 90, a story board at each of the 66 board steps and at
// step 84, a scene at the other 24, and no item cell on a board from step 84 on, whose chapter has no item.
// Every level plays the tune of its step's chapter, a sound of the package: the night's scenes stand in the
// earlier chapters' places, in their scenes and air, yet play the night's own tune.
TEST_F(Packages, EveryStoryStepHasItsLevel) {
    ASSERT_EQ(EnableLevels(), 0);
    ResourceId package = OpenPackage(PackageFile("data").c_str(), FileRead, 1);
    ASSERT_NE(package, NoId);
    const uint32_t sound = GroupTypes().at("Sound");
    int boards = 0, scenes = 0;
    for (int step = 0; step <= 90; ++step) {
        std::string name = StoryLevelName(step);
        SCOPED_TRACE(name);
        ResourceId id = HashLevelName(name.c_str());
        ASSERT_EQ(LoadLevels(package, id), id);
        const Level* level = GetLevel(id);
        ASSERT_NE(level, nullptr);
        bool board = !IsStorySceneStep(step);
        if (board) {
            ++boards;
            EXPECT_EQ(level->Flags, LevelStoryBoard);
        } else {
            ++scenes;
            EXPECT_TRUE(level->Flags == 2 || level->Flags == 10) << level->Flags;
        }
        std::string tune = "ChapterMusic" + std::to_string(step / 14 + 1);
        EXPECT_EQ(level->Music, HashName(tune.c_str())) << "not " << tune;
        EXPECT_NE(FindPackageGroup(package, level->Music, sound), nullptr) << tune << " is not in data";
        for (uint32_t b = 0; step >= 84 && b < level->BlockCount; ++b) {
            EXPECT_FALSE(level->Blocks[b].Flags & BlockItemSpawn) << "cell " << b;
        }
    }
    EXPECT_EQ(boards, 67);
    EXPECT_EQ(scenes, 24);
    DestroyAllLevels();
}

// The samples of an Ogg Vorbis file, channels interleaved, and its channel count; empty when it does not decode.
std::vector<float> Decode(const fs::path& path, int* channels) {
    OggVorbis_File file;
    std::vector<float> samples;
    if (ov_fopen(path.c_str(), &file) != 0) return samples;
    *channels = ov_info(&file, -1)->channels;
    ogg_int64_t frames = ov_pcm_total(&file, -1);
    if (frames > 0 && frames < (ogg_int64_t(1) << 26)) samples.reserve(size_t(frames) * size_t(*channels));
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames <= 0) break;
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < *channels; ++c) samples.push_back(pcm[c][i]);
    }
    ov_clear(&file);
    return samples;
}

// The generated sounds whose stems keep picks, in name order, each decoded and measured by measure(stem,
// samples, channels) on one of the machine's threads: one after another, the decoding took most of these
// tests' time. Only the measures are kept, so the threads hold a sound each at most.
template <typename Measure>
auto MeasureSounds(bool (*keep)(const std::string&), Measure measure)
    -> std::vector<std::pair<std::string, decltype(measure(std::string(), std::vector<float>(), 0))>> {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(Game / "Generated"))
        if (entry.path().extension() == ".ogg" && keep(entry.path().stem().string()))
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::pair<std::string, decltype(measure(std::string(), std::vector<float>(), 0))>> measures(
        paths.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(1u, std::thread::hardware_concurrency()); ++w)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < paths.size();) {
                int channels = 0;
                std::vector<float> samples = Decode(paths[i], &channels);
                std::string stem = paths[i].stem().string();
                measures[i] = {stem, measure(stem, samples, channels)};
            }
        });
    for (std::thread& worker : workers) worker.join();
    return measures;
}

// Effects and voices peak below -3 dBFS and start and end in silence; music and ambience loops join without
// a step larger than the loop takes anywhere else.
TEST(Sounds, NoSoundClipsOrClicks) {
    struct Measures {
        size_t Samples = 0;
        float Peak = 0, First = 0, Last = 0;
        float Largest = 0;       // the largest step from one frame to the next, of any channel
        std::vector<float> Seam; // each channel's step from the last frame to the first
    };
    auto measured = MeasureSounds([](const std::string&) { return true; },
                                  [](const std::string&, const std::vector<float>& s, int channels) {
                                      Measures m;
                                      m.Samples = s.size();
                                      if (s.size() <= size_t(channels) || channels <= 0) return m;
                                      for (float x : s) m.Peak = std::max(m.Peak, std::fabs(x));
                                      m.First = s.front(), m.Last = s.back();
                                      size_t n = s.size(), c = size_t(channels);
                                      for (size_t i = c; i < n; ++i)
                                          m.Largest = std::max(m.Largest, std::fabs(s[i] - s[i - c]));
                                      for (size_t k = 0; k < c; ++k)
                                          m.Seam.push_back(std::fabs(s[k] - s[n - c + k]));
                                      return m;
                                  });
    for (const auto& [stem, m] : measured) {
        SCOPED_TRACE(stem + ".ogg");
        ASSERT_GT(m.Samples, 1000u);
        EXPECT_LE(m.Peak, 0.708f); // -3 dBFS
        EXPECT_GT(m.Peak, 0.05f);  // and not silent
        if (stem.find("music") == std::string::npos && stem.find("ambience") == std::string::npos) {
            EXPECT_LT(std::fabs(m.First), 0.02f);
            EXPECT_LT(std::fabs(m.Last), 0.02f);
            continue;
        }
        for (float seam : m.Seam) EXPECT_LE(seam, m.Largest);
    }
    EXPECT_GT(measured.size(), 3u);
}

bool IsVoice(const std::string& stem) {
    for (const char* start : {"line_", "intro_line_", "narrator_", "combo_voice_", "speech_sample"})
        if (stem.rfind(start, 0) == 0) return true;
    return false;
}
bool IsMusic(const std::string& stem) {
    return stem.find("music") != std::string::npos;
}

// Every effect belongs to a family and is as loud as it (the RMS of its loudest 50 ms): a swap and the match
// after it, one tool and the next, sound alike in strength. The table shows each effect's loudness and peak.
TEST(Sounds, EveryEffectIsAsLoudAsItsFamily) {
    std::map<std::string, std::vector<std::string>> table; // by family, the effects' rows
    std::map<std::string, double> loudness;
    for (const auto& entry : fs::directory_iterator(Game / "Generated")) {
        std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".ogg" || IsVoice(stem) || IsMusic(stem)) continue;
        SCOPED_TRACE(stem);
        const EffectFamily* family = EffectFamilyOf(stem);
        ASSERT_NE(family, nullptr) << stem << " is an effect of no family";
        int channels = 0;
        std::vector<float> s = Decode(entry.path(), &channels);
        ASSERT_FALSE(s.empty());
        double loud = LoudestRms(s, channels, EffectRate);
        float peak = 0;
        for (float x : s) peak = std::max(peak, std::fabs(x));
        loudness[stem] = loud;
        char row[120];
        snprintf(row, sizeof row, "  %-22s %6.1f dB  peak %6.1f dBFS", stem.c_str(), loud, 20 * log10(peak));
        table[std::string(family->Name) + " (" + std::to_string(int(family->Loudness)) + " dB)"].push_back(
            row);
        EXPECT_NEAR(loud, family->Loudness, 1.5);
    }
    std::string shown = "Effects' loudness (RMS of the loudest 50 ms), by family:\n";
    for (const auto& [family, rows] : table) {
        shown += family + "\n";
        for (const std::string& row : rows) shown += row + "\n";
    }
    printf("%s", shown.c_str());
    // What a player met: the match far below the swap, the tool-aiming hum the loudest effect of all.
    EXPECT_NEAR(loudness["board_destroy"], loudness["board_swap"], 2.0);
    for (const char* tool :
         {"tool_bolt", "tool_bomb", "tool_fire", "tool_swap", "tool_colour", "tool_shuffle"})
        EXPECT_LT(loudness["tool_aim_loop"], loudness[tool]) << tool;
}

// The share of a signal's energy above 2 kHz, from the power spectra of blocks of 4096 frames (a Hann window
// each, every fourth block), of every channel.
double EnergyAbove2k(const std::vector<float>& s, int channels, int rate) {
    const size_t n = 4096;
    std::vector<std::complex<double>> block(n);
    double total = 0, high = 0;
    size_t frames = s.size() / size_t(channels);
    for (size_t start = 0; start + n <= frames; start += 4 * n)
        for (int c = 0; c < channels; ++c) {
            for (size_t i = 0; i < n; ++i)
                block[i] = s[(start + i) * size_t(channels) + size_t(c)] *
                           (0.5 - 0.5 * cos(2 * M_PI * double(i) / n));
            // An iterative radix-2 transform.
            for (size_t i = 1, j = 0; i < n; ++i) {
                size_t bit = n >> 1;
                for (; j & bit; bit >>= 1) j ^= bit;
                j ^= bit;
                if (i < j) std::swap(block[i], block[j]);
            }
            for (size_t length = 2; length <= n; length <<= 1) {
                std::complex<double> step = std::polar(1.0, -2 * M_PI / double(length));
                for (size_t i = 0; i < n; i += length) {
                    std::complex<double> w = 1;
                    for (size_t k = 0; k < length / 2; ++k, w *= step) {
                        std::complex<double> a = block[i + k], b = block[i + k + length / 2] * w;
                        block[i + k] = a + b;
                        block[i + k + length / 2] = a - b;
                    }
                }
            }
            for (size_t k = 1; k < n / 2; ++k) {
                double power = std::norm(block[k]);
                total += power;
                if (double(k) * rate / n >= 2000) high += power;
            }
        }
    return total > 0 ? high / total : 0;
}

// The normalised correlation of two stretches of samples of one length.
double Correlation(const float* a, const float* b, size_t n) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i)
        ab += double(a[i]) * b[i], aa += double(a[i]) * a[i], bb += double(b[i]) * b[i];
    return aa > 0 && bb > 0 ? ab / sqrt(aa * bb) : 0;
}

// Every tune plays long before it repeats (the boards', scenes', map's and menu's loops 90 s or more, the
// intro as long as its story), in sections that differ, with its highs (2 % of its energy or more above
// 2 kHz), under -3 dBFS, and joins at its loop point without a step larger than the tune takes within 50 ms
// either side of it: a loop cut off its point clicks at a quiet seam, far under the tune's loudest step.
TEST(Sounds, EveryTuneIsLongBrightAndJoinsOnABar) {
    struct Measures {
        int Channels = 0;
        double Seconds = 0, High = 0;
        float Peak = 0, Largest = 0, Seam = 0, NearSeam = 0;
        double Likeness[4] = {}; // each quarter's correlation with the first
    };
    auto measured = MeasureSounds(IsMusic, [](const std::string&, const std::vector<float>& s, int channels) {
        Measures m;
        m.Channels = channels;
        if (channels != 2 || s.size() < 8) return m;
        m.Seconds = double(s.size() / 2) / 44100, m.High = EnergyAbove2k(s, 2, 44100);
        for (float x : s) m.Peak = std::max(m.Peak, std::fabs(x));
        const size_t near = 2 * 2205; // 50 ms of both channels
        for (size_t i = 2; i < s.size(); ++i) {
            float step = std::fabs(s[i] - s[i - 2]);
            m.Largest = std::max(m.Largest, step);
            if (i < near || i >= s.size() - near) m.NearSeam = std::max(m.NearSeam, step);
        }
        for (int c = 0; c < 2; ++c)
            m.Seam = std::max(m.Seam, std::fabs(s[size_t(c)] - s[s.size() - 2 + size_t(c)]));
        size_t quarter = s.size() / 4 & ~size_t(1);
        for (int q = 1; q < 4; ++q) m.Likeness[q] = Correlation(s.data(), s.data() + q * quarter, quarter);
        return m;
    });
    printf("Tunes: length, energy above 2 kHz, peak, the step at the seam against the largest near it and in "
           "all\n");
    for (const auto& [stem, m] : measured) {
        SCOPED_TRACE(stem);
        ASSERT_EQ(m.Channels, 2);
        printf("  %-20s %6.1f s  %4.1f %%  peak %5.1f dBFS  seam %.4f of %.4f near it, %.4f in all\n",
               stem.c_str(), m.Seconds, 100 * m.High, 20 * log10(m.Peak), m.Seam, m.NearSeam, m.Largest);
        EXPECT_GE(m.Seconds, stem == "intro_music" ? 120.0 : 90.0);
        EXPECT_GE(m.High, 0.02);
        EXPECT_LE(m.Peak, 0.708f);
        EXPECT_LE(m.Seam, m.Largest);
        // The intro is played once: only the loops join.
        if (stem != "intro_music") {
            EXPECT_LE(m.Seam, m.NearSeam) << "the loop clicks at its seam";
        }
        // Sections that differ: no quarter of the tune is a copy of the first.
        for (int q = 1; q < 4; ++q) EXPECT_LT(m.Likeness[q], 0.9) << "quarter " << q;
    }
    EXPECT_EQ(measured.size(), 10u);
}

// A sound's samples as 16-bit PCM in a buffer of the card, at its own rate and channels.
SoundBuffer* CardBuffer(SoundCard* card, const std::vector<float>& samples, int channels, uint32_t rate) {
    SoundFormat format{1, uint16_t(channels), rate, rate * 2 * uint32_t(channels), uint16_t(2 * channels), 16,
                       0};
    SoundBufferDesc desc{SoundCapsVolume, uint32_t(samples.size() * 2), &format};
    SoundBuffer* buffer = nullptr;
    if (CreateCardBuffer(card, &desc, &buffer) != 0) return nullptr;
    void *p1, *p2;
    uint32_t n1, n2;
    LockSoundBuffer(buffer, 0, 0, &p1, &n1, &p2, &n2, SoundLockEntireBuffer);
    auto* pcm = static_cast<int16_t*>(p1);
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = int16_t(std::clamp(std::lround(samples[i] * 32767.0f), -32768L, 32767L));
    UnlockSoundBuffer(buffer, p1, n1, p2, n2);
    return buffer;
}

// The loudest moment the game makes, mixed as the sound card plays it: the narrator's loudest line over the
// loudest tune, a chapter's ambience and the map's three loops, with a burst of effects of every family (and
// the combo voice) every 0.3 s through the line. No sample reaches full scale, and the levels themselves
// leave the limiter little to do.
TEST(Sounds, TheLoudestMixNeverClips) {
    struct Source {
        std::vector<float> Samples;
        int Channels = 0;
    };
    auto load = [](const std::string& stem) {
        Source source;
        source.Samples = Decode(Game / "Generated" / (stem + ".ogg"), &source.Channels);
        EXPECT_FALSE(source.Samples.empty()) << stem;
        return source;
    };
    // The loudest voiced line and the loudest tune.
    std::string voice, music;
    double voiceLoudness = -200, musicLoudness = -200;
    auto loudness = MeasureSounds([](const std::string& stem) { return IsVoice(stem) || IsMusic(stem); },
                                  [](const std::string& stem, const std::vector<float>& s, int channels) {
                                      return LoudestRms(s, channels, IsMusic(stem) ? 44100 : 22050);
                                  });
    for (const auto& [stem, loud] : loudness) {
        if (IsVoice(stem) && loud > voiceLoudness) voiceLoudness = loud, voice = stem;
        if (IsMusic(stem) && loud > musicLoudness) musicLoudness = loud, music = stem;
    }
    ASSERT_FALSE(voice.empty());
    ASSERT_FALSE(music.empty());
    printf("The loudest line %s (%.1f dB), the loudest tune %s (%.1f dB)\n", voice.c_str(), voiceLoudness,
           music.c_str(), musicLoudness);

    SoundCard* card = nullptr;
    SoundCardOptions options{SoundOutputPull, 0};
    ASSERT_EQ(CreateSoundCard(&card, &options), 0);
    std::vector<SoundBuffer*> buffers;
    auto play = [&](const Source& source, uint32_t rate, bool loop) {
        SoundBuffer* buffer = CardBuffer(card, source.Samples, source.Channels, rate);
        ASSERT_NE(buffer, nullptr);
        PlaySoundBuffer(buffer, loop ? uint32_t(SoundPlayLooping) : 0u);
        buffers.push_back(buffer);
    };
    Source line = load(voice);
    play(load(music), 44100, true);
    for (const char* loop : {"chapter_1_ambience", "map_air", "map_drips", "map_river"})
        play(load(loop), 22050, true);
    play(line, 22050, false);
    // The burst comes at the line's loudest moment: a swap, the match and its combo, a second match with the
    // combo voice and the locks breaking, a bomb and a bonus stone, then the level's end.
    struct Hit {
        double At;
        const char* Effect;
    };
    const Hit hits[] = {{0, "board_swap"},       {0.25, "board_destroy"}, {0.25, "combo_3"},
                        {0.5, "board_destroy"},  {0.5, "combo_voice_9"},  {0.5, "board_locks"},
                        {0.75, "tool_bomb"},     {0.75, "bonus_arrival"}, {1.0, "board_destroy"},
                        {1.0, "level_complete"}, {1.25, "combo_2"},       {1.25, "classic_color_blast"}};
    size_t loudestAt = 0;
    for (size_t at = 0, window = 1102; at + window <= line.Samples.size(); at += 220) {
        std::vector<float> part(line.Samples.begin() + long(at), line.Samples.begin() + long(at + window));
        if (LoudestRms(part, 1, 22050) >= voiceLoudness - 0.01) {
            loudestAt = at;
            break;
        }
    }
    const uint32_t burstAt =
        uint32_t(double(loudestAt) / 22050 * 44100) - std::min(uint32_t(loudestAt * 2), 22050u);
    const uint32_t step = 441; // 10 ms
    uint32_t frames = std::max(uint32_t(line.Samples.size() * 2), burstAt + 44100 * 3), clipped = 0, done = 0;
    int16_t loudest = 0;
    std::vector<int16_t> out(size_t(step) * 2);
    size_t next = 0;
    for (; done < frames; done += step) {
        for (; next < std::size(hits) && burstAt + uint32_t(hits[next].At * 44100) <= done; ++next)
            play(load(hits[next].Effect), 22050, false);
        ASSERT_EQ(MixSoundCard(card, out.data(), step), 0);
        for (int16_t v : out) {
            if (v >= 32767 || v <= -32767) ++clipped;
            loudest = std::max<int16_t>(loudest, v == -32768 ? 32767 : int16_t(std::abs(v)));
        }
    }
    uint64_t limited = SoundCardLimitedFrames(card);
    printf("%.1f s mixed: peak %.2f dBFS, %u clipped samples, the limiter on %.2f %% of the frames\n",
           done / 44100.0, 20 * log10(loudest / 32768.0), clipped, 100.0 * double(limited) / done);
    EXPECT_EQ(clipped, 0u);
    EXPECT_LT(double(limited) / done, 0.02);
    for (SoundBuffer* buffer : buffers) ReleaseSoundBuffer(buffer);
    EXPECT_EQ(ReleaseSoundCard(card), 0u);
}

// Every voiced line against its subtitle: the line is spoken in about the time a player takes to read it (the
// time a subtitle without a sound is shown, 0.08 s a character), neither rushed nor dragged; and every
// lip-sync of the built packages moves the mouth through its shapes, in step with its line's sound.
TEST_F(Packages, EveryVoicedLineKeepsPaceWithItsSubtitleAndMovesTheMouth) {
    std::map<std::string, double> seconds; // of each line's sound, by its stem
    int lines = 0;
    for (const char* package : {"common", "cave", "intro", "menu", "data"}) {
        std::istringstream fragment(Slurp(Game / "Generated" / (std::string(package) + "_voices.inc")));
        std::string row, text;
        while (std::getline(fragment, row)) {
            if (row.rfind("; \"", 0) == 0) {
                text = row.substr(3, row.size() - 4);
                continue;
            }
            size_t at = row.find("FileName = \"Generated\\");
            if (at == std::string::npos || text.empty()) continue;
            std::string stem = row.substr(at + 22, row.find(".ogg", at) - at - 22);
            SCOPED_TRACE(stem + ": " + text);
            int channels = 0;
            std::vector<float> s = Decode(Game / "Generated" / (stem + ".ogg"), &channels);
            ASSERT_FALSE(s.empty());
            double length = double(s.size()) / 22050, reading = 0.08 * double(text.size());
            seconds[stem] = length;
            EXPECT_GT(length, 0.7 * reading);
            EXPECT_LT(length, 2.0 * reading + 0.5);
            ++lines;
            text.clear();
        }
    }
    EXPECT_GT(lines, 130);

    ASSERT_EQ(EnableLipsyncs(), 0);
    int lipsyncs = 0;
    for (const char* name : {"intro", "cave"}) {
        ResourceId package = OpenPackage(PackageFile(name).c_str(), FileRead, 1);
        ASSERT_NE(package, NoId);
        const Package* opened = GetPackage(package);
        ASSERT_NE(opened, nullptr);
        std::vector<ResourceId> ids;
        for (uint32_t g = 0; g < opened->GroupCount; ++g)
            if (opened->Groups[g].Type == LipsyncType) ids.push_back(opened->Groups[g].Id);
        for (ResourceId id : ids) {
            ASSERT_EQ(LoadLipsyncs(package, id), id);
            const Lipsync* lipsync = GetLipsync(id);
            ASSERT_NE(lipsync, nullptr);
            SCOPED_TRACE(lipsync->Name);
            ASSERT_GT(lipsync->FrameCount, 2u);
            std::map<ResourceId, int> shapes;
            for (uint32_t f = 0; f < lipsync->FrameCount; ++f) ++shapes[lipsync->Frames[f].ImageID];
            EXPECT_EQ(shapes.size(), 3u); // closed, half and open all show
            // The stem of the line's file from the lip-sync's name: IntroLine1Lipsync is intro_line_1.
            std::string stem, camel = std::string(lipsync->Name).substr(0, strlen(lipsync->Name) - 7);
            for (size_t i = 0; i < camel.size(); ++i) {
                bool digitAfterLetter = isdigit(camel[i]) && i > 0 && !isdigit(camel[i - 1]);
                if (i > 0 && (isupper(camel[i]) || digitAfterLetter)) stem += '_';
                stem += char(tolower(camel[i]));
            }
            auto length = seconds.find(stem);
            ASSERT_NE(length, seconds.end()) << stem;
            double end = lipsync->Frames[lipsync->FrameCount - 1].EndTime;
            EXPECT_NEAR(end, length->second, 0.05);
            // The mouth changes with the phones: a few times a second while the line goes on.
            EXPECT_GT(double(lipsync->FrameCount) / end, 2.0);
            ++lipsyncs;
        }
    }
    EXPECT_GT(lipsyncs, 13);
    DestroyAllLipsyncs();
}

// Every file of one run, by path.
std::map<std::string, std::string> Generate(const fs::path& folder) {
    fs::remove_all(folder);
    std::string command = std::string(QUENDRIL_GENERATOR) + " " + folder.string() + " " + QUENDRIL_STRINGS;
    EXPECT_EQ(system(command.c_str()), 0) << command;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = Slurp(entry.path());
    fs::remove_all(folder);
    return files;
}

// The build's own run is the first: a second, in a folder of its own, writes the same files (its stamp lists
// them, as the build's does) with the same bytes. Each run keeps every core busy; a third would only wait.
TEST(Generator, TwoRunsWriteTheSameBytes) {
    fs::path root = fs::temp_directory_path() / ("quendril-generator-" + std::to_string(getpid()));
    std::map<std::string, std::string> second = Generate(root);
    ASSERT_FALSE(second.empty());
    EXPECT_GT(second.count("Generated/splash_one.png"), 0u);
    const std::string stamp = Slurp(Game / "generated.stamp");
    ASSERT_FALSE(stamp.empty()) << "the build wrote no " << (Game / "generated.stamp");
    EXPECT_TRUE(second["generated.stamp"] == stamp) << "the two runs list different files";
    std::map<std::string, std::string> first;
    std::istringstream listed(stamp);
    for (std::string path; std::getline(listed, path);) first[path] = Slurp(Game / path);
    first["generated.stamp"] = stamp;
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [path, bytes] : first) {
        auto other = second.find(path);
        ASSERT_NE(other, second.end()) << path;
        EXPECT_TRUE(bytes == other->second) << path << " differs between two runs";
    }
}

// The id table's step on a table of its own: what it refuses, with the line, and what it writes.
struct IdTable : ::testing::Test {
    fs::path Root = fs::temp_directory_path() / ("quendril-ids-" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(Root); }
    void TearDown() override { fs::remove_all(Root); }
    // Runs content_ids on the table (and the strings, when given); its exit code and what it printed.
    int Run(const std::string& table, std::string* printed, const std::string& strings = "") {
        std::ofstream(Root / "ids.tsv", std::ios::binary) << table;
        std::string command = std::string(QUENDRIL_IDS) + " " + (Root / "ids.tsv").string() + " " +
                              (Root / "ids.h").string() + " " + (Root / "ids.inc").string();
        if (!strings.empty()) {
            std::ofstream(Root / "in.txt", std::ios::binary) << strings;
            command += " " + (Root / "in.txt").string() + " " + (Root / "out" / "strings.txt").string();
        }
        int status = system((command + " 2> " + (Root / "err.txt").string()).c_str());
        *printed = Slurp(Root / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(IdTable, ABadRowStopsTheBuildWithItsLineAndReason) {
    const std::string good = "# a comment\n0xa89e597f\tLocalizedString\tWindowTitle\tlanguage\tthe title\n";
    struct Case {
        std::string Row, Reason;
    };
    const Case cases[] = {
        {"0x1234\tSprite\tA\tmenu", "five cells"},
        {"12345678\tSprite\tA\tmenu\tx", "is no id"},
        {"0x123456789\tSprite\tA\tmenu\tx", "is no id"},
        {"0x00000001\tSprit\tA\tmenu\tx", "'Sprit' is no kind"},
        {"0x00000001\tSprite\tA_b\tmenu\tx", "is no name"},
        {"0x00000001\tSprite\tA\tmenus\tx", "'menus' is no package"},
        {"0x00000001\tSprite\tA\tmenus (to come)\tx", "'menus' is no package"},
        {"0x00000001\tLocalizedString\tA\tmenu\tx", "lives in the language package"},
        {"0xa89e597f\tSprite\tOther\tmenu\tx", "is given on line 2 too"},
        {"0x00000001\tSprite\tWindowTitle\tmenu\tx", "is given on line 2 too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        std::string printed;
        EXPECT_EQ(Run(good + c.Row + "\n", &printed), 1);
        EXPECT_NE(printed.find("ids.tsv:3: "), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.Reason), std::string::npos) << printed;
    }
}

TEST_F(IdTable, TheHeaderDefinesAndStringsCarryTheSolvedNames) {
    std::u16string text =
        u"\uFEFFWindowTitle\tQuendril \u2013 caf\u00E9\r\nFreeKey\tkept\r\nWindowTitleX\tkept too\r\n";
    std::string strings;
    for (char16_t unit : text) strings += char(unit & 0xFF), strings += char(unit >> 8);
    std::string printed;
    ASSERT_EQ(Run("0xa89e597f\tLocalizedString\tWindowTitle\tlanguage\tthe title\n"
                  "0x2607fbfd\tSprite\tSplashOne\tsplash (to come)\tnot drawn yet\n",
                  &printed, strings),
              0)
        << printed;
    const std::string header = Slurp(Root / "ids.h");
    EXPECT_NE(header.find("constexpr ResourceId WindowTitle = 0xa89e597fu;"), std::string::npos);
    EXPECT_NE(header.find("\"language\", true},"), std::string::npos) << header;
    EXPECT_NE(header.find("\"splash\", false},"), std::string::npos) << header;
    EXPECT_NE(Slurp(Root / "ids.inc").find("#define WindowTitle = \"WindowTitle_mhkjjhhojojj\""),
              std::string::npos);
    std::u16string want = u"\uFEFFWindowTitle_mhkjjhhojojj\tQuendril \u2013 caf\u00E9\r\nFreeKey\tkept\r\n"
                          u"WindowTitleX\tkept too\r\n";
    std::string wantBytes;
    for (char16_t unit : want) wantBytes += char(unit & 0xFF), wantBytes += char(unit >> 8);
    EXPECT_TRUE(Slurp(Root / "out" / "strings.txt") == wantBytes);
}

} // namespace
