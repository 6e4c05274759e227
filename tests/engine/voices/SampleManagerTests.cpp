// ctest-labels: tsan
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SampleFileFixtures.h"
#include "dsplib/framework/SampleData.h"
#include "engine/voices/SampleManager.h"
#include "engine/voices/SharedSampleRecords.h"
#include "engine/voices/ZamSampleData.h"
#include "sndfile/SndFileLibrary.h"
#include "tests/support/WaitUntil.h"

namespace
{

using Velkaro::SndFileLibrary;
using Velkaro::dsp::SampleData;
using Velkaro::dsp::SampleDescription;
using Velkaro::engine::SampleManager;
using Velkaro::engine::ZamRawSampleData;
using Velkaro::engine::ZamSampleData;
using Velkaro::simd::AlignedFloatVector;
using voices_test::ScopedTestRoot;
using voices_test::WavSpec;

// A plain record that counts its live instances and remembers which thread
// destroyed the last one; it can be told to come out empty, as a failed
// conversion does.
struct CountedRecord : SampleData
{
    static inline std::atomic<int> sLive{0};
    static inline std::atomic<bool> sBuildEmpty{false};
    static inline std::atomic<std::thread::id> sDestroyer{};

    CountedRecord(AlignedFloatVector data, const SampleDescription& description, float rate)
        : SampleData(std::move(data), description, rate)
    {
        Built();
    }
    CountedRecord(AlignedFloatVector left, AlignedFloatVector right, const SampleDescription& description,
                  float rate)
        : SampleData(std::move(left), std::move(right), description, rate)
    {
        Built();
    }
    ~CountedRecord() override
    {
        --sLive;
        sDestroyer = std::this_thread::get_id();
    }
    void Built()
    {
        ++sLive;
        if (sBuildEmpty)
            mNumFrames = 0;
    }
};

// A manager whose loads can be held at the start, to make a load "run" for
// as long as a test needs.
template <typename Data> class GatedManager : public SampleManager<Data>
{
public:
    ~GatedManager() override
    {
        mOpen = true;
        this->StopWorker(); // before the gate goes
    }
    void Load(std::uint32_t slot, const std::vector<char>& path) override
    {
        ++mEntered;
        while (!mOpen)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SampleManager<Data>::Load(slot, path);
        ++mLoads;
    }
    std::atomic<bool> mOpen{true};
    std::atomic<int> mEntered{0};
    std::atomic<int> mLoads{0};
};

std::vector<char> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

bool WaitFor(const std::function<bool()>& condition)
{
    return Velkaro::Testing::WaitUntil(condition);
}

// One block of the owner: hand-overs, take the record, service the request.
template <typename Manager, typename Data> bool Serve(Manager& manager, const Data*& taken)
{
    manager.ProcessAudioCommands();
    const bool took = manager.TakeNewData(taken);
    manager.ServiceRequest();
    return took;
}

// Serves until the manager is idle: no request, no load, no hand-over.
template <typename Manager, typename Data> int ServeUntilIdle(Manager& manager, const Data*& taken)
{
    int takes = 0;
    WaitFor(
        [&]
        {
            if (Serve(manager, taken))
                ++takes;
            return manager.GetRequestState() == 0 && !manager.IsLoading() &&
                   manager.GetResources().GetAudioQueueSize() == 0;
        });
    if (Serve(manager, taken))
        ++takes;
    return takes;
}

class SampleManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CountedRecord::sBuildEmpty = false;
        CountedRecord::sLive = 0;
    }
    std::string Wav(const std::string& name, int channels, int rate, int frames)
    {
        const std::string path = mRoot.File(name);
        voices_test::WriteWav(path, WavSpec{channels, rate, true, voices_test::Ramp(frames, channels)});
        return path;
    }
    ScopedTestRoot mRoot;
};

struct FileCase
{
    const char* name;
    int channels;
    int rate;
    int frames;
    bool published;
};

class SampleManagerFiles : public SampleManagerTest, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P(SampleManagerFiles, PublishesOnlyPlayableFiles)
{
    const FileCase c = GetParam();
    const std::string path =
        c.frames >= 0 ? Wav("f.wav", c.channels, c.rate, c.frames) : mRoot.File("missing.wav");
    SampleManager<SampleData> manager;
    const SampleData* taken = nullptr;
    ASSERT_TRUE(manager.RequestLoad(Bytes(path)));
    const int takes = ServeUntilIdle(manager, taken);
    if (!c.published)
    {
        EXPECT_EQ(takes, 0);
        EXPECT_EQ(manager.GetData(), nullptr);
        return;
    }
    ASSERT_EQ(takes, 1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->mNumChannels, c.channels);
    EXPECT_EQ(taken->mSampleRate, static_cast<float>(c.rate));
    EXPECT_EQ(taken->mNumFrames, static_cast<std::uint64_t>(c.frames));
    EXPECT_EQ(taken->mChannels[0].size(), static_cast<std::size_t>(c.frames));
    EXPECT_EQ(taken->mChannels[1].size(), c.channels == 2 ? static_cast<std::size_t>(c.frames) : 0u);
    const std::vector<float> written = voices_test::Ramp(c.frames, c.channels);
    EXPECT_EQ(taken->mChannels[0][10], written[10 * static_cast<std::size_t>(c.channels)]);
}

INSTANTIATE_TEST_SUITE_P(
    SampleManager, SampleManagerFiles,
    ::testing::Values(FileCase{"Mono", 1, 44100, 1000, true}, FileCase{"Stereo", 2, 44100, 1000, true},
                      FileCase{"FortyFourFramesAt44100AreTooShort", 1, 44100, 44, false},
                      FileCase{"FortyFiveFramesAt44100Pass", 1, 44100, 45, true},
                      FileCase{"FortyEightFramesAt48000AreTooShort", 1, 48000, 48, false},
                      FileCase{"FortyNineFramesAt48000Pass", 1, 48000, 49, true},
                      FileCase{"FourChannels", 4, 44100, 1000, false},
                      FileCase{"NoFrames", 1, 44100, 0, false}, FileCase{"MissingFile", 1, 44100, -1, false}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST_F(SampleManagerTest, FailedLoadKeepsThePreviousSample)
{
    SampleManager<SampleData> manager;
    const SampleData* taken = nullptr;
    manager.RequestLoad(Bytes(Wav("good.wav", 1, 44100, 500)));
    ASSERT_EQ(ServeUntilIdle(manager, taken), 1);
    const SampleData* good = taken;
    manager.RequestLoad(Bytes(Wav("short.wav", 1, 44100, 10)));
    EXPECT_EQ(ServeUntilIdle(manager, taken), 0);
    EXPECT_EQ(manager.GetData().get(), good);
}

struct DamagedCase
{
    const char* name;
    std::vector<unsigned char> contents;
    const char* reason; // in the load error, empty: refused at opening
};

class SampleManagerDamagedFiles : public SampleManagerTest, public ::testing::WithParamInterface<DamagedCase>
{
protected:
    // Loads a good sample, then the damaged one: the good one must stay.
    template <typename Data> void ExpectPreviousSampleStays()
    {
        const DamagedCase& c = GetParam();
        SampleManager<Data> manager;
        const Data* taken = nullptr;
        manager.RequestLoad(Bytes(Wav("good.wav", 1, 44100, 500)));
        ASSERT_EQ(ServeUntilIdle(manager, taken), 1);
        const Data* good = taken;
        const std::string path = mRoot.File("damaged.bin");
        voices_test::WriteBytes(path, c.contents);
        manager.RequestLoad(Bytes(path));
        EXPECT_EQ(ServeUntilIdle(manager, taken), 0);
        EXPECT_EQ(manager.GetData().get(), good);
        if (*c.reason != '\0')
        {
            EXPECT_EQ(manager.GetFailedLoadCount(), 1u);
            EXPECT_NE(manager.GetLastLoadError().find(c.reason), std::string::npos)
                << manager.GetLastLoadError();
        }
    }
};

TEST_P(SampleManagerDamagedFiles, PlainLoaderKeepsThePreviousSample)
{
    ExpectPreviousSampleStays<SampleData>();
}

// Through the machine's converter a 50M-frame claim once cost seconds of
// work on a record of zeros.
TEST_P(SampleManagerDamagedFiles, EmulatedLoaderKeepsThePreviousSample)
{
    ExpectPreviousSampleStays<ZamSampleData>();
}

INSTANTIATE_TEST_SUITE_P(
    SampleManager, SampleManagerDamagedFiles,
    ::testing::Values(DamagedCase{"ClaimsFramesItDoesNotHold",
                                  voices_test::MakeHeaderOnlyFlac(44100, 1, 100000), "delivers 0"},
                      DamagedCase{"ClaimsFiftyMillionFrames",
                                  voices_test::MakeHeaderOnlyFlac(48000, 2, 50000000), "the limit"},
                      DamagedCase{"ClaimsThreeGigabytes",
                                  voices_test::MakeHeaderOnlyFlac(44100, 1, 775000000), "the limit"},
                      DamagedCase{"RateBelowOneKilohertz",
                                  voices_test::MakeWav(WavSpec{1, 999, true, voices_test::Ramp(5000, 1)}),
                                  ""}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST_F(SampleManagerTest, EmptyPathRemovesTheSample)
{
    SampleManager<SampleData> manager;
    const SampleData* taken = nullptr;
    manager.RequestLoad(Bytes(Wav("a.wav", 1, 44100, 500)));
    ASSERT_EQ(ServeUntilIdle(manager, taken), 1);
    manager.RequestLoad(std::vector<char>{});
    manager.ServiceRequest();
    EXPECT_EQ(manager.GetData(), nullptr);
    EXPECT_TRUE(manager.HasNewData());
    EXPECT_TRUE(manager.TakeNewData(taken));
    EXPECT_EQ(taken, nullptr);
}

TEST_F(SampleManagerTest, RequestsDuringALoadLoadOnlyTheNewestAfterIt)
{
    const std::string a = Wav("a.wav", 1, 44100, 100);
    const std::string b = Wav("b.wav", 1, 44100, 200);
    const std::string c = Wav("c.wav", 1, 44100, 300);
    GatedManager<SampleData> manager;
    manager.mOpen = false;
    const SampleData* taken = nullptr;
    manager.RequestLoad(Bytes(a));
    Serve(manager, taken);
    ASSERT_TRUE(WaitFor([&] { return manager.mEntered == 1; }));
    manager.RequestLoad(Bytes(b));
    Serve(manager, taken);
    manager.RequestLoad(Bytes(c));
    Serve(manager, taken);
    manager.mOpen = true;

    std::vector<std::uint64_t> lengths;
    WaitFor(
        [&]
        {
            if (Serve(manager, taken))
                lengths.push_back(taken->mNumFrames);
            return lengths.size() == 2;
        });
    ServeUntilIdle(manager, taken);
    EXPECT_EQ(lengths, (std::vector<std::uint64_t>{100, 300}));
    EXPECT_EQ(manager.mLoads, 2);
}

// A manager that notes, as each load starts, whether the loading flag is
// already up. A flag raised only after the command was queued could be
// cleared by a worker that finished first and then stay up with no load
// running: the zone would never load a sample again.
class FlagCheckingManager : public SampleManager<SampleData>
{
public:
    ~FlagCheckingManager() override { StopWorker(); }
    void Load(std::uint32_t slot, const std::vector<char>& path) override
    {
        if (!IsLoading())
            ++mStartedWithoutFlag;
        SampleManager<SampleData>::Load(slot, path);
    }
    std::atomic<int> mStartedWithoutFlag{0};
};

TEST_F(SampleManagerTest, EveryLoadStartsWithTheLoadingFlagUpAndLaterRequestsStillLoad)
{
    const std::string a = Wav("a.wav", 1, 44100, 100);
    const std::string b = Wav("b.wav", 1, 44100, 200);
    FlagCheckingManager manager;
    const SampleData* taken = nullptr;
    for (int i = 0; i < 40; ++i)
    {
        manager.RequestLoad(Bytes(i % 2 == 0 ? a : b));
        ASSERT_EQ(ServeUntilIdle(manager, taken), 1) << "load " << i;
        ASSERT_EQ(taken->mNumFrames, i % 2 == 0 ? 100u : 200u);
    }
    EXPECT_EQ(manager.mStartedWithoutFlag, 0);
    EXPECT_EQ(manager.GetFailedLoadCount(), 0u);
}

TEST_F(SampleManagerTest, RecordWithoutFramesIsNeverPublished)
{
    SampleManager<CountedRecord> manager;
    const CountedRecord* taken = nullptr;
    manager.RequestLoad(Bytes(Wav("a.wav", 1, 44100, 500)));
    ASSERT_EQ(ServeUntilIdle(manager, taken), 1);
    const CountedRecord* good = taken;
    CountedRecord::sBuildEmpty = true;
    manager.RequestLoad(Bytes(Wav("b.wav", 1, 44100, 500)));
    EXPECT_EQ(ServeUntilIdle(manager, taken), 0);
    EXPECT_EQ(manager.GetData().get(), good);
    EXPECT_EQ(manager.GetFailedLoadCount(), 1u);
}

TEST_F(SampleManagerTest, MissingLibraryOnTheLoaderIsReportedAndTheManagerStaysUsable)
{
    const std::string path = Wav("a.wav", 1, 44100, 500);
    SampleManager<SampleData> manager;
    const SampleData* taken = nullptr;
    {
        SndFileLibrary::SetSearchList({mRoot.File("nowhere/libsndfile.so.1")});
        manager.RequestLoad(Bytes(path));
        EXPECT_EQ(ServeUntilIdle(manager, taken), 0);
        SndFileLibrary::SetSearchList({});
    }
    EXPECT_EQ(manager.GetFailedLoadCount(), 1u);
    EXPECT_EQ(manager.GetLastLoadError(), "ERROR : unable to find libsndfile folder");
    EXPECT_FALSE(manager.IsLoading());
    manager.RequestLoad(Bytes(path));
    EXPECT_EQ(ServeUntilIdle(manager, taken), 1);
}

TEST_F(SampleManagerTest, FullHandOverQueueDelaysTheSampleInsteadOfLosingIt)
{
    using Manager = SampleManager<CountedRecord>;
    Manager manager;
    const CountedRecord* taken = nullptr;
    // Fill the audio-bound queue before any load runs, so the loader finds
    // it full.
    auto placeholder =
        std::make_shared<CountedRecord>(AlignedFloatVector(100), SampleDescription{}, 44100.0f);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(manager.GetResources().PushToAudio(
            Manager::HandOverCommand(&manager, &Manager::SetData, 7u, placeholder)));
    manager.RequestLoad(Bytes(Wav("a.wav", 1, 44100, 500)));
    manager.ServiceRequest();
    ASSERT_TRUE(WaitFor([&] { return CountedRecord::sLive == 2; })); // the record is built
    std::this_thread::sleep_for(std::chrono::milliseconds(20));      // the loader keeps waiting
    EXPECT_TRUE(manager.IsLoading());
    EXPECT_EQ(ServeUntilIdle(manager, taken), 1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->mNumFrames, 500u);
}

TEST_F(SampleManagerTest, ReplacedRecordIsFreedOnTheWorkerAfterThePlayersLetGo)
{
    {
        SampleManager<CountedRecord> manager;
        const CountedRecord* taken = nullptr;
        manager.RequestLoad(Bytes(Wav("a.wav", 1, 44100, 500)));
        ASSERT_EQ(ServeUntilIdle(manager, taken), 1);
        ASSERT_EQ(CountedRecord::sLive, 1);

        // The owner's players still read the record when its removal is
        // serviced; it must outlive that block.
        manager.RequestLoad(std::vector<char>{});
        manager.ServiceRequest();
        std::this_thread::sleep_for(std::chrono::milliseconds(40)); // several worker passes
        EXPECT_EQ(CountedRecord::sLive, 1);
        EXPECT_EQ(taken->mNumFrames, 500u);

        // Next block: the owner takes the empty record, the old one goes.
        Serve(manager, taken);
        EXPECT_EQ(taken, nullptr);
        ASSERT_TRUE(WaitFor([] { return CountedRecord::sLive == 0; }));
        EXPECT_NE(CountedRecord::sDestroyer.load(), std::this_thread::get_id());

        // A replacement by a new load frees the old record the same way.
        manager.RequestLoad(Bytes(Wav("b.wav", 1, 44100, 600)));
        ServeUntilIdle(manager, taken);
        manager.RequestLoad(Bytes(Wav("c.wav", 1, 44100, 700)));
        ServeUntilIdle(manager, taken);
        ASSERT_EQ(taken->mNumFrames, 700u);
        ASSERT_TRUE(WaitFor([] { return CountedRecord::sLive == 1; }));
        EXPECT_NE(CountedRecord::sDestroyer.load(), std::this_thread::get_id());
    }
    EXPECT_EQ(CountedRecord::sLive, 0);
}

// The loaders of a process (the zones of every instance) share one record
// per file as it is on disk; a changed file is built again, and the shared
// record goes when the last loader lets go, on a worker.
TEST_F(SampleManagerTest, LoadersOfOneFileShareItsRecordUntilTheFileChanges)
{
    {
        SampleManager<CountedRecord> first;
        SampleManager<CountedRecord> second;
        const CountedRecord* takenFirst = nullptr;
        const CountedRecord* takenSecond = nullptr;
        const std::string path = Wav("a.wav", 1, 44100, 500);
        first.RequestLoad(Bytes(path));
        second.RequestLoad(Bytes(path));
        ASSERT_EQ(ServeUntilIdle(first, takenFirst), 1);
        ASSERT_EQ(ServeUntilIdle(second, takenSecond), 1);
        EXPECT_EQ(takenFirst, takenSecond);
        EXPECT_EQ(CountedRecord::sLive, 1);

        // Rewritten with other frames: the next load builds its own record.
        voices_test::WriteWav(path, WavSpec{1, 44100, true, voices_test::Ramp(600, 1)});
        second.RequestLoad(Bytes(path));
        ASSERT_EQ(ServeUntilIdle(second, takenSecond), 1);
        ASSERT_NE(takenSecond, takenFirst);
        EXPECT_EQ(takenSecond->mNumFrames, 600u);
        EXPECT_EQ(takenFirst->mNumFrames, 500u);

        // The first loader lets go of the old file's record: it goes on a worker.
        first.RequestLoad(std::vector<char>{});
        ServeUntilIdle(first, takenFirst);
        ASSERT_TRUE(WaitFor([] { return CountedRecord::sLive == 1; }));
        EXPECT_NE(CountedRecord::sDestroyer.load(), std::this_thread::get_id());
    }
    EXPECT_EQ(CountedRecord::sLive, 0);
}

// A factory sample's record stays after its last loader lets go, so the
// next loader (a later instance's zone) takes it without building it again;
// any other file's record goes with its last loader.
TEST_F(SampleManagerTest, FactorySampleRecordsOutliveTheirLoaders)
{
    using Velkaro::engine::SharedSampleRecords;
    std::filesystem::create_directories(mRoot.File("factory"));
    SharedSampleRecords<CountedRecord>::Instance().SetKeptFolder(mRoot.File("factory") + "/");
    const std::string factory = Wav("factory/saw.wav", 1, 44100, 500);
    const std::string own = Wav("own.wav", 1, 44100, 300);
    const CountedRecord* factoryRecord = nullptr;
    {
        SampleManager<CountedRecord> first;
        const CountedRecord* taken = nullptr;
        first.RequestLoad(Bytes(factory));
        ASSERT_EQ(ServeUntilIdle(first, taken), 1);
        factoryRecord = taken;
        first.RequestLoad(Bytes(own));
        ASSERT_EQ(ServeUntilIdle(first, taken), 1);
        EXPECT_EQ(taken->mNumFrames, 300u);
    }
    EXPECT_EQ(CountedRecord::sLive, 1) << "the factory record went, or the other file's stayed";
    {
        SampleManager<CountedRecord> later;
        const CountedRecord* taken = nullptr;
        later.RequestLoad(Bytes(factory));
        ASSERT_EQ(ServeUntilIdle(later, taken), 1);
        EXPECT_EQ(taken, factoryRecord);
        EXPECT_EQ(CountedRecord::sLive, 1);
    }
    SharedSampleRecords<CountedRecord>::Instance().SetKeptFolder(std::string());
}

// The factory set made ready ahead: a zone asked for one of its samples
// takes the record in the block that asks, with no load; a hand-over of an
// earlier load still on its way is never overtaken by it (it would land
// over the sample asked for last).
class SampleManagerFactorySet : public SampleManagerTest
{
protected:
    void SetUp() override
    {
        SampleManagerTest::SetUp();
        std::filesystem::create_directories(mRoot.File("set/pads"));
        Records().SetKeptFolder(mRoot.File("set") + "/");
        mSaw = Wav("set/saw.wav", 1, 44100, 500);
        mPad = Wav("set/pads/pad.wav", 2, 44100, 700);
        // A read-length option of this case's own: each case makes its set.
        mManager.SetMaxLengthMs(++sOption);
        mManager.PreloadFactorySet();
    }
    void TearDown() override { Records().SetKeptFolder(std::string()); }
    static Velkaro::engine::SharedSampleRecords<SampleData>& Records()
    {
        return Velkaro::engine::SharedSampleRecords<SampleData>::Instance();
    }
    static inline std::int32_t sOption = 900000;
    std::string mSaw;
    std::string mPad;
    SampleManager<SampleData> mManager;
};

TEST_F(SampleManagerFactorySet, EachSampleIsTakenInTheBlockThatAsks)
{
    for (const auto& [path, frames] : {std::pair{mSaw, 500u}, std::pair{mPad, 700u}})
    {
        const SampleData* taken = nullptr;
        mManager.RequestLoad(Bytes(path));
        Serve(mManager, taken);
        EXPECT_FALSE(mManager.IsLoading()) << path;
        ASSERT_TRUE(mManager.TakeNewData(taken)) << path << " is not there in the block that asks";
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->mNumFrames, frames);
    }
}

TEST_F(SampleManagerFactorySet, AnEarlierLoadsHandOverOnItsWayIsNotOvertaken)
{
    const std::string own = Wav("own.wav", 1, 44100, 300);
    const SampleData* taken = nullptr;
    mManager.RequestLoad(Bytes(own));
    Serve(mManager, taken);
    ASSERT_TRUE(WaitFor([&] { return !mManager.IsLoading(); }));
    ASSERT_EQ(mManager.GetResources().GetAudioQueueSize(), 1u);
    // The factory sample is asked for before the block runs the hand-over.
    mManager.RequestLoad(Bytes(mSaw));
    mManager.ServiceRequest();
    ServeUntilIdle(mManager, taken);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->mNumFrames, 500u) << "the earlier load's sample plays in place of the one asked for";
}

// A further instance asks whether the set still needs a build before it
// starts one: once an option's set is claimed, it needs none.
TEST_F(SampleManagerFactorySet, OnlyAnOptionNotYetBuiltNeedsTheSet)
{
    EXPECT_FALSE(mManager.FactorySetNeedsBuilding()) << "a set built in the set-up still asks for a build";
    SampleManager<SampleData> other;
    other.SetMaxLengthMs(++sOption);
    EXPECT_TRUE(other.FactorySetNeedsBuilding()) << "an option never built asks for no build";
    other.PreloadFactorySet();
    EXPECT_FALSE(other.FactorySetNeedsBuilding());
    Records().SetKeptFolder(std::string());
    SampleManager<SampleData> unkept;
    unkept.SetMaxLengthMs(++sOption);
    EXPECT_FALSE(unkept.FactorySetNeedsBuilding()) << "with no kept folder there is nothing to build";
}

// A set still being built is told to every caller, the one that returns at
// once because the set is claimed included: an offline block of any
// instance waits on it, so the first real-time block finds every sample.
TEST_F(SampleManagerFactorySet, AFurtherCallerLearnsTheSetIsStillBeingBuilt)
{
    const std::int64_t option = ++sOption;
    std::atomic<bool> release{false};
    std::atomic<int> builds{0};
    const auto held = [&](const std::string&)
    {
        builds.fetch_add(1);
        WaitFor([&] { return release.load(); });
        return std::shared_ptr<SampleData>();
    };
    ASSERT_FALSE(Records().IsPreloading());
    std::thread first([&] { Records().PreloadKeptFolder(option, held); });
    ASSERT_TRUE(WaitFor([&] { return builds.load() > 0; })) << "the first caller never began";
    EXPECT_TRUE(Records().IsPreloading()) << "a set being built is told as built";
    Records().PreloadKeptFolder(option, held);
    EXPECT_TRUE(Records().IsPreloading()) << "the further caller's return ended the first one's build";
    release.store(true);
    first.join();
    EXPECT_FALSE(Records().IsPreloading()) << "a built set is still told as being built";
    EXPECT_EQ(builds.load(), 2) << "each file of the set is built once";
}

// Loaders on several workers find, hold and let go of the records of a few
// files at once, as the zones of several instances do: every look-up also
// clears the entries nobody holds, which it must do without reading a
// record another worker is storing.
TEST_F(SampleManagerTest, LoadersOnSeveralWorkersShareAndClearRecordsSafely)
{
    using Velkaro::engine::SharedSampleRecords;
    struct Record
    {
        uint32_t mNumFrames = 1;
    };
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i)
        paths.push_back(Wav("shared" + std::to_string(i) + ".wav", 1, 44100, 10));

    std::atomic<int> builds{0};
    std::atomic<int> empty{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 300; ++i)
                {
                    const std::string& path = paths[static_cast<std::size_t>((i + t) % 6)];
                    std::shared_ptr<Record> record =
                        SharedSampleRecords<Record>::Instance().Find(path, 0,
                                                                     [&]
                                                                     {
                                                                         ++builds;
                                                                         return std::make_shared<Record>();
                                                                     });
                    if (!record || record->mNumFrames != 1)
                        ++empty;
                }
            });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(empty, 0);
    EXPECT_GE(builds, 6);
}

TEST_F(SampleManagerTest, TeardownDuringALoadWaitsForItAndFreesItsRecord)
{
    {
        auto manager = std::make_unique<GatedManager<CountedRecord>>();
        manager->mOpen = false;
        const CountedRecord* taken = nullptr;
        manager->RequestLoad(Bytes(Wav("a.wav", 1, 44100, 500)));
        Serve(*manager, taken);
        ASSERT_TRUE(WaitFor([&] { return manager->mEntered == 1; }));
        manager.reset(); // opens the gate, then waits for the load
    }
    EXPECT_EQ(CountedRecord::sLive, 0);
}

TEST_F(SampleManagerTest, TeardownDestroysAQueuedHandOverUnrun)
{
    {
        SampleManager<CountedRecord> manager;
        manager.RequestLoad(Bytes(Wav("a.wav", 1, 44100, 500)));
        manager.ServiceRequest();
        ASSERT_TRUE(WaitFor([&] { return manager.GetResources().GetAudioQueueSize() == 1; }));
        EXPECT_EQ(CountedRecord::sLive, 1);
    }
    EXPECT_EQ(CountedRecord::sLive, 0);
}

TEST_F(SampleManagerTest, EmulatedKindsBuildTheirRecords)
{
    const std::string path = Wav("s.wav", 2, 44100, 4410);
    {
        SampleManager<ZamSampleData> manager;
        const ZamSampleData* taken = nullptr;
        manager.RequestLoad(Bytes(path));
        ASSERT_EQ(ServeUntilIdle(manager, taken), 1);
        EXPECT_EQ(taken->mNumChannels, 2);
        EXPECT_EQ(taken->mSampleRate, 48000.0f);
        EXPECT_NEAR(static_cast<double>(taken->mNumFrames), 4800.0, 16.0);
        EXPECT_GT(taken->mNumFramesAtMachineRate, 2770u);
    }
    {
        SampleManager<ZamRawSampleData> manager;
        const ZamRawSampleData* taken = nullptr;
        manager.RequestLoad(Bytes(path));
        ASSERT_EQ(ServeUntilIdle(manager, taken), 1);
        EXPECT_EQ(taken->mNumChannels, 2);
        EXPECT_EQ(taken->mSampleRate, 44100.0f); // the file's frames as they are
        EXPECT_EQ(taken->mNumFrames, 4410u);
    }
}

TEST_F(SampleManagerTest, OverlongPathIsRefusedWithoutTouchingTheRequest)
{
    SampleManager<SampleData> manager;
    const std::vector<char> longPath(300, 'x');
    EXPECT_FALSE(manager.RequestLoad(longPath));
    EXPECT_EQ(manager.GetRequestState(), 0);
    // So is a missing path that claims to have characters.
    EXPECT_FALSE(manager.RequestLoad(nullptr, 5));
    EXPECT_EQ(manager.GetRequestState(), 0);
}

} // namespace
