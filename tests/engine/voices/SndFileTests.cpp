// ctest-labels: tsan
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "SampleFileFixtures.h"
#include "sndfile/SndFile.h"
#include "sndfile/SndFileLibrary.h"

namespace
{

using Velkaro::SndFile;
using Velkaro::SndFileLibrary;
using Velkaro::simd::AlignedFloatVector;
using voices_test::ScopedTestRoot;
using voices_test::WavSpec;

// Points the process-wide binding at a list for the scope; the default list
// comes back afterwards.
class ScopedSearchList
{
public:
    explicit ScopedSearchList(std::vector<std::string> candidates)
    {
        SndFileLibrary::SetSearchList(std::move(candidates));
    }
    // Running from the destructor means the default list also returns when an assertion or an
    // exception leaves the scope early, so later tests in the process do not inherit the
    // replacement.
    ~ScopedSearchList() { SndFileLibrary::SetSearchList({}); }
};

// Loads a library only to see how that fails. An empty result means the constructor succeeded; an
// exception of another type is not caught and fails the calling test.
std::string ErrorOf(const std::vector<std::string>& candidates)
{
    try
    {
        SndFileLibrary library(candidates);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "";
}

TEST(SndFileLibrary, MissingLibraryGivesTheFindErrorText)
{
    ScopedTestRoot root;
    // The folder is created but stays empty, so the first check below fails on the absent file and
    // not on an absent folder. The other two cover a list without entries and a bare name without
    // a path.
    std::filesystem::create_directories(root.File("empty"));
    EXPECT_EQ(ErrorOf({root.File("empty/libsndfile.so.1")}), "ERROR : unable to find libsndfile folder");
    EXPECT_EQ(ErrorOf({}), "ERROR : unable to find libsndfile folder");
    EXPECT_EQ(ErrorOf({"libsndfile-not-installed.so.9"}), "ERROR : unable to find libsndfile folder");
}

TEST(SndFileLibrary, UnloadableLibraryNamesThePathAndTheReason)
{
    ScopedTestRoot root;
    const std::string path = root.File("libsndfile.so.1");
    // The path exists, so the search accepts it, but seven bytes of text are not a shared object
    // and the load step is what fails.
    voices_test::WriteBytes(path, {'n', 'o', 't', ' ', 'e', 'l', 'f'});
    const std::string text = ErrorOf({path});
    const std::string prefix = "ERROR : unable to load libsndfile at " + path + ": ";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    EXPECT_GT(text.size(), prefix.size()); // the loader's reason follows
}

TEST(SndFileLibrary, DefaultSearchTriesTheMakerFolderThenTheSystemName)
{
    // The root has to be set up before the default list is requested, because the first entry is
    // expected to lie beneath it.
    ScopedTestRoot root;
    const std::vector<std::string> list = SndFileLibrary::DefaultSearchList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].compare(0, root.Path().size(), root.Path()), 0) << list[0];
    const std::string tail = "Velkaro/libsndfile.so.1";
    // Guards the subtraction on the next line: with a shorter string the unsigned difference would
    // wrap and substr would throw.
    ASSERT_GE(list[0].size(), tail.size());
    EXPECT_EQ(list[0].substr(list[0].size() - tail.size()), tail);
    EXPECT_EQ(list[1], "libsndfile.so.1");
}

TEST(SndFileLibrary, CopyInTheMakerFolderIsPreferred)
{
    const std::string system = "/usr/lib/x86_64-linux-gnu/libsndfile.so.1";
    if (!std::filesystem::exists(system))
        GTEST_SKIP() << "no system copy to place in the maker folder";
    ScopedTestRoot root;
    const std::vector<std::string> list = SndFileLibrary::DefaultSearchList();
    std::filesystem::create_directories(std::filesystem::path(list[0]).parent_path());
    // canonical resolves links first, so the bytes of the real library end up under the file name
    // that the list expects.
    std::filesystem::copy_file(std::filesystem::canonical(system), list[0]);
    const SndFileLibrary library(list);
    // The second list entry names the system library, so the path is what tells which of the two
    // was loaded.
    EXPECT_EQ(library.GetPath(), list[0]);
    EXPECT_NE(library.Open, nullptr);
    EXPECT_NE(library.Command, nullptr);
}

TEST(SndFileLibrary, FilesFailWithTheErrorWhileTheLibraryIsMissing)
{
    ScopedTestRoot root;
    // The last open in this test accepts the same file, which leaves the missing library as the
    // only cause of the failure inside the block.
    voices_test::WriteWav(root.File("a.wav"), WavSpec{1, 44100, true, voices_test::Ramp(100, 1)});
    {
        ScopedSearchList missing({root.File("nowhere/libsndfile.so.1")});
        SndFile file;
        try
        {
            file.Open(root.File("a.wav"));
            // ADD_FAILURE records the failure without throwing, so the handler below does not
            // catch it.
            ADD_FAILURE() << "opened without a library";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "ERROR : unable to find libsndfile folder");
        }
        EXPECT_FALSE(file.IsOpen());
    }
    // Found again once it is back.
    SndFile file;
    // The earlier failure must not be remembered: once the block has ended and the default list is
    // back, a new open has to search again and succeed.
    EXPECT_TRUE(file.Open(root.File("a.wav")));
}

class SndFileTest : public ::testing::Test
{
protected:
    ScopedTestRoot mRoot;
};

TEST_F(SndFileTest, EmptyPathOpensNothingAndSucceeds)
{
    SndFile file;
    // Success does not imply an open file here, so callers that pass a possibly empty path need
    // IsOpen as well.
    EXPECT_TRUE(file.Open(""));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(SndFileTest, UnreadableFilesDoNotOpen)
{
    // Starts with a valid RIFF tag but ends inside the four-byte size field that follows it.
    voices_test::WriteBytes(mRoot.File("junk.wav"), {'R', 'I', 'F', 'F', 1, 2, 3});
    SndFile file;
    EXPECT_FALSE(file.Open(mRoot.File("missing.wav")));
    EXPECT_FALSE(file.Open(mRoot.File("junk.wav")));
    EXPECT_FALSE(file.IsOpen());
    AlignedFloatVector left;
    AlignedFloatVector right;
    // Reading without an open file has to report failure and not use a missing handle.
    EXPECT_FALSE(file.ReadAll(left, right, 0));
}

TEST_F(SndFileTest, OpenReportsTheFilesFormat)
{
    voices_test::WriteWav(mRoot.File("s.wav"), WavSpec{2, 22050, true, voices_test::Ramp(700, 2)});
    SndFile file;
    SF_INFO info{};
    ASSERT_TRUE(file.Open(mRoot.File("s.wav"), SFM_READ, &info));
    // A frame holds one sample for each channel, so 700 stereo frames stand for 1400 samples.
    EXPECT_EQ(info.frames, 700);
    EXPECT_EQ(info.samplerate, 22050);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(file.GetFrames(), 700);
    EXPECT_EQ(file.GetSampleRate(), 22050);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

// One row of the read table. A maxMs of 0 reads the whole file; otherwise the expected count is
// rate * maxMs / 1000, cut to the file's length. For example, 44100 Hz and 10 ms give 441 frames.
struct ReadCase
{
    const char* name;
    int channels;
    int rate;
    int frames;
    bool floatFormat;
    std::uint64_t maxMs;
    bool result;
    std::size_t expectedFrames; // per channel read
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from SndFileTest.
class SndFileReadAll : public SndFileTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(SndFileReadAll, DeliversTheFramesAskedFor)
{
    const ReadCase c = GetParam();
    const std::vector<float> written = voices_test::Ramp(c.frames, c.channels);
    voices_test::WriteWav(mRoot.File("r.wav"), WavSpec{c.channels, c.rate, c.floatFormat, written});
    SndFile file;
    ASSERT_TRUE(file.Open(mRoot.File("r.wav")));
    // The vectors start with different sizes, 1 and 2, so a channel that was not written can be
    // told from one that was resized.
    AlignedFloatVector left{9.0f};
    AlignedFloatVector right{9.0f, 9.0f};
    EXPECT_EQ(file.ReadAll(left, right, c.maxMs), c.result);
    if (c.channels > 2)
    {
        EXPECT_EQ(left.size(), 1u); // nothing read
        return;
    }
    ASSERT_EQ(left.size(), c.expectedFrames);
    if (c.channels == 1)
    {
        EXPECT_EQ(right.size(), 2u); // untouched
    }
    else
    {
        ASSERT_EQ(right.size(), c.expectedFrames);
    }
    // Float files must come back exactly. Sixteen-bit files may differ by one quantisation step,
    // 1/32768.
    const float tolerance = c.floatFormat ? 0.0f : 1.0f / 32768.0f;
    for (std::size_t i = 0; i < c.expectedFrames; ++i)
    {
        // The written samples are interleaved: in stereo, frame 3 has its left value at index 6
        // and its right value at index 7.
        ASSERT_NEAR(left[i], written[i * static_cast<std::size_t>(c.channels)], tolerance) << i;
        if (c.channels == 2)
        {
            ASSERT_NEAR(right[i], written[i * 2 + 1], tolerance) << i;
        }
    }
}

// The 500 ms and 1500 ms rows catch a limit rounded to whole seconds, which could not give 500 or
// 1500 frames at 1000 Hz. The 60000 ms row asks for 60000 frames and gets the 300 that exist.
const ReadCase kReadCases[] = {
    {"MonoWholeFile", 1, 44100, 1000, true, 0, true, 1000},
    {"StereoAcrossSeveralChunks", 2, 44100, 1500, true, 0, true, 1500},
    {"StereoChunkMultiple", 2, 48000, 1024, true, 0, true, 1024},
    {"SixteenBitMono", 1, 8000, 333, false, 0, true, 333},
    {"LimitInMillisecondsStereo", 2, 44100, 2000, true, 10, true, 441},
    {"LimitBelowOneSecondStillReads", 1, 1000, 3000, true, 500, true, 500},
    {"LimitKeepsItsFractionOfASecond", 1, 1000, 3000, true, 1500, true, 1500},
    {"LimitLongerThanTheFile", 1, 1000, 300, true, 60000, true, 300},
    {"FourChannelsReadNothing", 4, 44100, 100, true, 0, false, 0},
};

INSTANTIATE_TEST_SUITE_P(SndFile, SndFileReadAll, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// Both ends of the range are accepted: 1000 and 768000 open, while 999 and 768001 do not.
TEST_F(SndFileTest, OpensOnlyRatesFromOneKilohertzTo768Kilohertz)
{
    struct Case
    {
        int rate;
        bool opens;
    };
    const Case cases[] = {{1, false},    {999, false},   {1000, true},
                          {44100, true}, {768000, true}, {768001, false}};
    for (const Case& c : cases)
    {
        voices_test::WriteWav(mRoot.File("rate.wav"), WavSpec{1, c.rate, true, voices_test::Ramp(100, 1)});
        SndFile file;
        EXPECT_EQ(file.Open(mRoot.File("rate.wav")), c.opens) << c.rate << " Hz";
        EXPECT_EQ(file.IsOpen(), c.opens) << c.rate << " Hz";
    }
}

// One row of the claim table. The error is a fragment searched for in the message, so a row can
// check the numbers or just the kind of failure.
struct ClaimCase
{
    const char* name;
    int rate;
    std::uint64_t claimedFrames;
    std::uint64_t maxMs;
    const char* error;
};

class SndFileClaims : public SndFileTest, public ::testing::WithParamInterface<ClaimCase>
{
};

// A 42-byte file claiming 775M frames once made the reader ask for 3.1 GB; a
// smaller claim gave a record of zeros reported as read.
TEST_P(SndFileClaims, ReadsNothingBeyondTheCapsAndFailsOnAShortRead)
{
    const ClaimCase c = GetParam();
    voices_test::WriteBytes(mRoot.File("claim.flac"),
                            voices_test::MakeHeaderOnlyFlac(c.rate, 1, c.claimedFrames));
    SndFile file;
    // Opening succeeds whatever length the header claims; the claim is judged when ReadAll runs.
    ASSERT_TRUE(file.Open(mRoot.File("claim.flac")));
    ASSERT_EQ(file.GetFrames(), static_cast<std::int64_t>(c.claimedFrames));
    AlignedFloatVector left{9.0f};
    AlignedFloatVector right;
    EXPECT_FALSE(file.ReadAll(left, right, c.maxMs));
    EXPECT_NE(file.GetReadError().find(c.error), std::string::npos) << file.GetReadError();
    // Capacity is checked because a vector that was enlarged and then cleared would have size 0
    // and still hold the memory. The bound is 2097152 floats.
    EXPECT_LT(left.capacity(), std::size_t{1} << 21) << "room sized from the claim";
}

// The caps work separately. 16777217 frames at 768000 Hz last only about 22 s but exceed the frame
// cap, while 360001 frames at 1000 Hz are few but last 360.001 s. In the last row 1000 ms reduces
// the claim to 44100 frames, which passes both caps and then fails because no audio follows.
const ClaimCase kClaimCases[] = {
    {"FarAboveTheFrameCap", 44100, 775000000, 0, "more than the limit of 16777216 frames and 360 s"},
    {"JustAboveTheFrameCap", 768000, (1u << 24) + 1, 0, "more than the limit"},
    {"AboveTheDurationCapAtALowRate", 1000, 360001, 0, "claims 360001 frames at 1000 Hz"},
    {"FiftyMillionFrames", 48000, 50000000, 0, "more than the limit"},
    {"WithinTheCapsButNoAudio", 44100, 1000000, 0, "claims 1000000 frames but delivers 0"},
    {"LimitedToItsFirstSecondButNoAudio", 44100, 50000000, 1000, "claims 44100 frames but delivers 0"},
};

INSTANTIATE_TEST_SUITE_P(SndFile, SndFileClaims, ::testing::ValuesIn(kClaimCases),
                         [](const ::testing::TestParamInfo<ClaimCase>& info) { return info.param.name; });

TEST_F(SndFileTest, ReadsNaNAsSilenceAndInfinitiesAsFullScale)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Interleaved stereo: the left channel gets 0.25, +infinity and 3e38, the right one NaN,
    // -infinity and -0.5.
    const std::vector<float> written = {0.25f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3e38f,
                                        -0.5f};
    voices_test::WriteWav(mRoot.File("odd.wav"), WavSpec{2, 44100, true, written});
    SndFile file;
    ASSERT_TRUE(file.Open(mRoot.File("odd.wav")));
    AlignedFloatVector left;
    AlignedFloatVector right;
    ASSERT_TRUE(file.ReadAll(left, right, 0));
    // 3e38 comes back unchanged although it is far above full scale, because only values that are
    // not finite are replaced.
    EXPECT_EQ(left, (AlignedFloatVector{0.25f, 1.0f, 3e38f}));
    EXPECT_EQ(right, (AlignedFloatVector{0.0f, -1.0f, -0.5f}));
}

TEST_F(SndFileTest, InstrumentRecordComesFromTheSamplerChunk)
{
    WavSpec spec{1, 44100, true, voices_test::Ramp(1000, 1)};
    spec.rootNote = 64;
    // The loop lies inside the 1000 frames written above.
    spec.loops = {{100, 900}};
    voices_test::WriteWav(mRoot.File("inst.wav"), spec);
    SndFile file;
    ASSERT_TRUE(file.Open(mRoot.File("inst.wav")));
    SF_INSTRUMENT instrument;
    ASSERT_TRUE(file.GetInstrument(instrument));
    EXPECT_EQ(instrument.basenote, 64);
    EXPECT_EQ(instrument.loop_count, 1);
    EXPECT_EQ(instrument.loops[0].start, 100u);
}

TEST_F(SndFileTest, FileWithoutInstrumentGivesAZeroRecord)
{
    voices_test::WriteWav(mRoot.File("plain.wav"), WavSpec{1, 44100, true, voices_test::Ramp(100, 1)});
    SndFile file;
    SF_INSTRUMENT instrument;
    // The pattern makes a record that was never written differ from one filled with zeros.
    std::memset(&instrument, 0x5A, sizeof(instrument));
    EXPECT_FALSE(file.GetInstrument(instrument)); // nothing open
    ASSERT_TRUE(file.Open(mRoot.File("plain.wav")));
    // Filled again so that the call on the open file has to clear the record itself.
    std::memset(&instrument, 0x5A, sizeof(instrument));
    EXPECT_FALSE(file.GetInstrument(instrument));
    const std::vector<unsigned char> zero(sizeof(instrument), 0);
    // Compares raw bytes, padding and unused loop slots included, so clearing only the named
    // fields might not be enough.
    EXPECT_EQ(std::memcmp(&instrument, zero.data(), sizeof(instrument)), 0);
}

} // namespace
