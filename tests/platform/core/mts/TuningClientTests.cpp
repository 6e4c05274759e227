/*
 * Tests TuningClient against a fake tuning master that the tests steer through FakeMts_ functions
 * and that the client opens by library path. The fixture resets the fake, a test sets up master,
 * tables and filters, and the client's answers are compared with known values. The fake's state
 * outlives a single test, so the tests rely on that reset, and on the client and the test code
 * reaching the same loaded copy of the library. After a test the fixture also checks that no query
 * reached the fake with a note or channel out of range.
 */
#include "platform/mts/TuningClient.h"

#include "tests/support/FakeMtsMaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace
{

using Velkaro::Mts::TuningClient;

// Every test starts from a fake master in its neutral state: no master,
// equal temperament, nothing filtered, counters at 0.
class TuningClientTest : public ::testing::Test
{
protected:
    void SetUp() override { FakeMts_Reset(); }
    // This backs up the clamping cases: if the client passed note 300 straight on, the bad query
    // would fail the test even where the answer happened to match.
    void TearDown() override { EXPECT_EQ(FakeMts_BadQueryCount(), 0) << "a query left 0..127 / 0..15"; }
};

struct TuningClientUnusableLibrary
{
    const char* label;
    const char* library;
};

class TuningClientWithoutLibrary : public TuningClientTest,
                                   public ::testing::WithParamInterface<TuningClientUnusableLibrary>
{
};

// The fake master is loaded in the process and has a master with a retuned,
// filtered note: a client that did not open its own library must still
// answer as one without a master.
TEST_P(TuningClientWithoutLibrary, ActsAsAClientWithoutMaster)
{
    FakeMts_SetMaster(true);
    // 250 Hz at note 60 would read as about -0.787 semitones, so the 0.0 expected below cannot
    // come from this table.
    FakeMts_SetTuning(60, 250.0);
    FakeMts_SetFiltered(60, 0, true);

    const TuningClient client(GetParam().library);
    EXPECT_FALSE(client.IsLibraryLoaded());
    EXPECT_FALSE(client.HasMaster());
    EXPECT_FALSE(client.ShouldFilterNote(60, 0));
    EXPECT_EQ(client.RetuningInSemitones(60, 0), 0.0);
    EXPECT_EQ(FakeMts_RegisterCount(), 0);
}

// libm.so.6 is a real library that can be opened but has no register entry, so opening alone must
// not count as loaded. The label becomes part of the test name, so it has to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(TuningClient, TuningClientWithoutLibrary,
                         ::testing::Values(TuningClientUnusableLibrary{"Missing",
                                                                       "libTavorinNoSuchTuningMaster.so"},
                                           TuningClientUnusableLibrary{"Empty", ""},
                                           TuningClientUnusableLibrary{"WithoutRegisterEntry", "libm.so.6"}),
                         [](const ::testing::TestParamInfo<TuningClientUnusableLibrary>& info)
                         { return std::string(info.param.label); });

// A relative path would resolve against whatever the working folder is; it
// is refused even when it names the master library from here.
TEST_F(TuningClientTest, RefusesARelativePathEvenWhenItExists)
{
    const std::string relative =
        "./" + std::filesystem::relative(TAVORIN_FAKE_MTS_LIBRARY, std::filesystem::current_path()).string();
    // Without this check the test would also pass on a file that is merely missing, which proves
    // nothing about relative paths.
    ASSERT_TRUE(std::filesystem::exists(relative));
    const TuningClient client(relative);
    EXPECT_FALSE(client.IsLibraryLoaded());
    EXPECT_EQ(FakeMts_RegisterCount(), 0);
}

TEST_F(TuningClientTest, RegistersForItsLifetimeOnly)
{
    auto client = std::make_unique<TuningClient>(TAVORIN_FAKE_MTS_LIBRARY);
    EXPECT_TRUE(client->IsLibraryLoaded());
    EXPECT_EQ(FakeMts_RegisterCount(), 1);
    EXPECT_EQ(FakeMts_DeregisterCount(), 0);
    // Destroying the client in mid-test lets the deregistration be counted before the fixture
    // ends.
    client.reset();
    EXPECT_EQ(FakeMts_RegisterCount(), 1);
    EXPECT_EQ(FakeMts_DeregisterCount(), 1);
}

TEST_F(TuningClientTest, HasMasterFollowsTheLibrary)
{
    const TuningClient client(TAVORIN_FAKE_MTS_LIBRARY);
    EXPECT_FALSE(client.HasMaster());
    // The same client has to see both changes, so the answer must follow the library on later
    // calls and not be kept from construction.
    FakeMts_SetMaster(true);
    EXPECT_TRUE(client.HasMaster());
    FakeMts_SetMaster(false);
    EXPECT_FALSE(client.HasMaster());
}

// The fake's tables start equal-tempered; each case changes one entry (and
// possibly a channel's own table) and asks for one note. Expected values are
// 12 log2(f / equal-tempered f), worked out beforehand.
struct RetuningCase
{
    const char* label;
    bool master;
    int tableNote; // plain table entry set, -1 none
    double tableHz;
    int channel;      // channel whose own table is set, -1 none
    bool useChannel;  // and whether the library says to use it
    double channelHz; // its entry at tableNote
    int queryNote;
    int queryChannel;
    double semitones;
};

class TuningClientRetuning : public TuningClientTest, public ::testing::WithParamInterface<RetuningCase>
{
};

TEST_P(TuningClientRetuning, SemitonesAgainstEqualTemperament)
{
    const RetuningCase& c = GetParam();
    FakeMts_SetMaster(c.master);
    if (c.tableNote >= 0)
        FakeMts_SetTuning(c.tableNote, c.tableHz);
    if (c.channel >= 0)
    {
        // The channel entry goes in at tableNote as well, so a case that sets a channel also needs
        // a tableNote of 0 or more.
        FakeMts_SetChannelTuning(c.channel, c.tableNote, c.channelHz);
        FakeMts_SetUseMultiChannel(c.channel, c.useChannel);
    }
    const TuningClient client(TAVORIN_FAKE_MTS_LIBRARY);
    const double r = client.RetuningInSemitones(c.queryNote, c.queryChannel);
    // log2 of 0 Hz is minus infinity and log2 of NaN is NaN, so the cases with such entries pass
    // when the client answers 0 instead of computing with them.
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_NEAR(r, c.semitones, 1e-6);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Against note 64's equal-tempered 329.63 Hz, the plain entry of 330 Hz is 0.0196 semitones up and
// channel 3's 300 Hz is 1.63 down, so the result tells which table was read. Note 300 becomes 127,
// where 13000 Hz against 12543.85 Hz gives 0.618. Channels 40 and -1 become 15 and 0, each finding
// 450 Hz against 440 Hz, or 0.389.
INSTANTIATE_TEST_SUITE_P(
    TuningClient, TuningClientRetuning,
    ::testing::Values(
        RetuningCase{"NoMasterIgnoresTheTable", false, 69, 466.1637615780805, -1, false, 0, 69, 0, 0.0},
        RetuningCase{"EqualTemperedIsZero", true, -1, 0, -1, false, 0, 60, 0, 0.0},
        RetuningCase{"OneSemitoneUp", true, 69, 466.1637615780805, -1, false, 0, 69, 0, 1.0},
        RetuningCase{"FractionalDown", true, 60, 250.0, -1, false, 0, 60, 5, -0.7869051463508709},
        RetuningCase{"ChannelTableWhenTheChannelUsesIt", true, 64, 330.0, 3, true, 300.0, 64, 3,
                     -1.630492276345345},
        RetuningCase{"PlainTableWhenTheChannelDoesNot", true, 64, 330.0, 3, false, 300.0, 64, 3,
                     0.019550008653876134},
        RetuningCase{"OtherChannelsKeepThePlainTable", true, 64, 330.0, 3, true, 300.0, 64, 4,
                     0.019550008653876134},
        RetuningCase{"NoteAboveTheRangeReadsNote127", true, 127, 13000.0, -1, false, 0, 300, 0,
                     0.6183714713422398},
        RetuningCase{"NoteBelowTheRangeReadsNote0", true, 0, 8.0, -1, false, 0, -5, 0, -0.37631656229591415},
        RetuningCase{"ChannelAboveTheRangeReadsChannel15", true, 69, 440.0, 15, true, 450.0, 69, 40,
                     0.3890577323085291},
        RetuningCase{"ChannelBelowTheRangeReadsChannel0", true, 69, 440.0, 0, true, 450.0, 69, -1,
                     0.3890577323085291},
        RetuningCase{"ZeroHertzEntryIsNoRetuning", true, 60, 0.0, -1, false, 0, 60, 0, 0.0},
        RetuningCase{"NaNEntryIsNoRetuning", true, 60, kNaN, -1, false, 0, 60, 0, 0.0}),
    [](const ::testing::TestParamInfo<RetuningCase>& info) { return std::string(info.param.label); });

TEST_F(TuningClientTest, MissingTableIsNoRetuning)
{
    FakeMts_SetMaster(true);
    FakeMts_SetTuning(60, 250.0);
    // The master and the 250 Hz entry stay set, so the missing table is the reason left for an
    // answer of 0.0.
    FakeMts_SetNoTable(true);
    const TuningClient client(TAVORIN_FAKE_MTS_LIBRARY);
    EXPECT_EQ(client.RetuningInSemitones(60, 0), 0.0);
}

struct TuningClientFilterCase
{
    const char* label;
    bool master;
    int filteredNote;
    int filteredChannel;
    int queryNote;
    int queryChannel;
    bool filtered;
};

class TuningClientFilter : public TuningClientTest,
                           public ::testing::WithParamInterface<TuningClientFilterCase>
{
};

TEST_P(TuningClientFilter, AsksTheMasterPerNoteAndChannel)
{
    const TuningClientFilterCase& c = GetParam();
    FakeMts_SetMaster(c.master);
    // One pair is marked. Queries that differ in just the note or just the channel must come back
    // unfiltered, which shows that both numbers count.
    FakeMts_SetFiltered(c.filteredNote, c.filteredChannel, true);
    const TuningClient client(TAVORIN_FAKE_MTS_LIBRARY);
    EXPECT_EQ(client.ShouldFilterNote(c.queryNote, c.queryChannel), c.filtered);
}

// In the last two cases 300 and 40 are clamped to 127 and 15, and -5 and -1 to 0 and 0, so they
// land on the marked pair.
INSTANTIATE_TEST_SUITE_P(
    TuningClient, TuningClientFilter,
    ::testing::Values(TuningClientFilterCase{"NothingWithoutMaster", false, 60, 2, 60, 2, false},
                      TuningClientFilterCase{"TheFilteredNote", true, 60, 2, 60, 2, true},
                      TuningClientFilterCase{"SameNoteOtherChannel", true, 60, 2, 60, 3, false},
                      TuningClientFilterCase{"OtherNoteSameChannel", true, 60, 2, 61, 2, false},
                      TuningClientFilterCase{"OutOfRangeHighClampsOntoTheEdge", true, 127, 15, 300, 40, true},
                      TuningClientFilterCase{"OutOfRangeLowClampsOntoTheEdge", true, 0, 0, -5, -1, true}),
    [](const ::testing::TestParamInfo<TuningClientFilterCase>& info)
    { return std::string(info.param.label); });

} // namespace
