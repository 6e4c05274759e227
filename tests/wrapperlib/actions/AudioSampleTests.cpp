/*
 * Pins down the stored form of an audio sample and the lookup of the samples folder. The first
 * tests compare serialized bytes with a form put together by hand, read them back, and then feed
 * in damaged and random input, which must give a usable object and never an exception. The others
 * check the folder against a scratch data root and compare the UsesSamples table with the actions
 * files in the source tree.
 */
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"

#include "basictools/Resources.h"
#include "basictools/Singleton.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "support/LogCapture.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace
{

using AudioSample = Velkaro::JuceVelkaroLib::ISamplesManager::AudioSample;
using Velkaro::JuceVelkaroLib::ISamplesManager;
namespace fs = std::filesystem;

// Taking ints lets callers write bytes such as 0xFF, which would be a narrowing error in a list of
// char where char is signed.
std::string SampleBytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// A number is stored as a count of bytes followed by the bytes: 0x01 0x16 is 22, the length of the
// text that follows. The whole header is 27 bytes long.
const std::string kSampleHeader =
    SampleBytes({0x01, 0x16}) + "serialization::archive" + SampleBytes({0x01, 0x0A, 0x00});

TEST(AudioSample, StoresTheWorkedExampleByteForByte)
{
    const std::string path = "Factory/Drums/kick.wav";
    // The path has 22 characters and the cut leaves 21, which is the 0x15 in the expected bytes.
    // With 235 zeros the path fills its 256 bytes, and 27 + 2 + 256 + 4 makes 289.
    const std::string relative = path.substr(0, 21);
    const AudioSample sample(relative, 0, 0);
    const std::string expected = kSampleHeader + SampleBytes({0x00, 0x00}) + relative +
                                 std::string(235, '\0') + SampleBytes({0x01, 0x15, 0x00, 0x00});
    EXPECT_EQ(sample.Serialize(), expected);
    EXPECT_EQ(expected.size(), 289u);

    const std::string empty = AudioSample().Serialize();
    // A zero takes the single byte 0x00, while -1 is written as 0xFF 0x01. The default sample
    // therefore ends with length 0 and both ids at -1.
    EXPECT_EQ(empty.substr(empty.size() - 5), SampleBytes({0x00, 0xFF, 0x01, 0xFF, 0x01}));
}

TEST(AudioSample, CutsLongPathsAndReadsBackWhatItWrote)
{
    const AudioSample longOne(std::string(300, 'p'), 1, 2);
    // The buffer has 256 bytes and the last is kept for the terminating zero, so 255 characters of
    // the 300 remain.
    EXPECT_EQ(longOne.mLength, 255u);
    EXPECT_EQ(longOne.GetPath(), std::string(255, 'p'));
    const AudioSample empty("", 3, 2);
    EXPECT_EQ(empty.mLength, 0u);
    EXPECT_EQ(empty.mIndexerId, 3);
    EXPECT_EQ(empty.mEntryIndex, 2);

    const AudioSample read(longOne.Serialize());
    EXPECT_EQ(std::string(read.mPath, 256), std::string(longOne.mPath, 256));
    EXPECT_EQ(read.mLength, 255u);
    EXPECT_EQ(read.mIndexerId, 1);
    EXPECT_EQ(read.mEntryIndex, 2);
}

TEST(AudioSample, ReadsDamagedFormsWithoutThrowing)
{
    std::string newer = AudioSample("a.wav", 0, 0).Serialize();
    // Byte 25 is the 0x0A in the header. Raising it by one gives a version the reader refuses
    // before it reaches any field.
    newer[25] = 0x0B;
    std::string truncated = AudioSample("a.wav", 4, 5).Serialize();
    // The last two bytes are the entry index, 0x01 0x05. Without them the path and the indexer id
    // 4 are still read, and the entry index stays at -1.
    truncated.resize(truncated.size() - 2);
    // (stored form, the end of the one error line it logs, the indexer id kept)
    const struct
    {
        std::string bytes;
        std::string logged;
        int indexerId;
    } cases[] = {
        {std::string{}, "boost exception: ", -1},
        {newer, "boost exception: unsupported version", -1},
        {truncated, "boost exception: ", 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.logged);
        Velkaro::Testing::TempRoot root("audiosamplelog");
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nparameters debug\n");
        const AudioSample read(c.bytes);
        EXPECT_EQ(read.GetPath(), c.bytes == truncated ? "a.wav" : "");
        EXPECT_EQ(read.mIndexerId, c.indexerId);
        EXPECT_EQ(read.mEntryIndex, -1);
        EXPECT_TRUE(log.Contains("parameters", "error",
                                 "[AudioSample]: Unable to deserialize audio sample data, " + c.logged));
        EXPECT_EQ(log.GetLines().size(), 1u);
    }

    // A stored length beyond the buffer never reads past it.
    std::string lying = AudioSample(std::string(255, 'q'), 0, 0).Serialize();
    // The length follows the 27 header bytes, two more bytes and the 256 of the path, so it starts
    // at 285. Its two bytes for 255 are replaced by three that say 32767.
    const std::size_t lengthAt = kSampleHeader.size() + 2 + 256;
    lying.replace(lengthAt, 2, SampleBytes({0x02, 0xFF, 0x7F}));
    const AudioSample read(lying);
    EXPECT_EQ(read.GetPath().size(), 255u);

    // The fixed seed makes every run try the same damage, so a failing round can be repeated.
    std::mt19937 random(3);
    const std::string good = AudioSample("Factory/x/y.wav", 0, 0).Serialize();
    for (int round = 0; round < 2000; ++round)
    {
        std::string bytes = good;
        bytes[random() % bytes.size()] = static_cast<char>(random());
        if (random() % 3 == 0)
            bytes.resize(random() % bytes.size());
        const AudioSample fuzzed(bytes);
        // Damaged bytes may give any content, so only the bound on the path is checked. An
        // exception from the constructor would fail the test as well.
        ASSERT_LE(fuzzed.GetPath().size(), 255u);
    }
}

// The samples folder follows the program-data folder, which the tests
// re-root under TAVORIN_ROOT: the instrument's folder there, nothing while
// it is absent.
TEST(ISamplesManagerFolder, FindsTheInstrumentFolderUnderTheDataFolder)
{
    Velkaro::Testing::TempRoot root("samplesfolder");
    const fs::path folder = fs::path(CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder()) /
                            "Velkaro" / "Samples" / "SomeInstrument";
    std::string name = "SomeInstrument";
    EXPECT_EQ(ISamplesManager::GetSamplesFolder(name), "") << "absent";
    EXPECT_EQ(name, "/SomeInstrument");
    fs::create_directories(folder);
    std::ofstream(folder / "kick.wav") << "RIFF";
    // The call above changed the name in place by adding a slash, so it has to be set again before
    // the second lookup.
    name = "SomeInstrument";
    EXPECT_EQ(fs::path(ISamplesManager::GetSamplesFolder(name)), folder);
}

// Every instrument whose shipped actions file keeps a samples manager must be
// one the samples manager accepts, or building its actions throws.
TEST(ISamplesManagerFolder, UsesSamplesHoldsEveryInstrumentWhoseActionsKeepSamples)
{
    int keepingSamples = 0;
    for (std::uint32_t id = 1; id <= Velkaro::JuceVelkaroLib::InstrumentIds::kCount; ++id)
    {
        const std::string name = Velkaro::JuceVelkaroLib::GetInstrumentName(id);
        const fs::path path = fs::path(TAVORIN_SOURCE_DIR) / "resources" / (name + "_actions.xml");
        // Ids without a name or without an actions file of their own are left out, as they have
        // nothing to compare.
        if (name.empty() || !fs::exists(path))
            continue;
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (text.find("<samplesmanager") == std::string::npos)
            continue;
        ++keepingSamples;
        EXPECT_EQ(Velkaro::JuceVelkaroLib::UsesSamples.count(static_cast<std::int32_t>(id)), 1u)
            << name << " keeps samples";
    }
    // Without this check a wrong resource path would skip every instrument and the test would pass
    // without having compared anything.
    EXPECT_GT(keepingSamples, 0) << "no actions file with a samples manager was found";
}

} // namespace
