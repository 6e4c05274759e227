#include "HostingFixtures.h"

#include "wrapperlib/src/velkaroprocessor/EngineParameterTable.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velkaro::WrapperLib;
using namespace Velkaro::WrapperLib::Testing;
using Report = EngineParameterTable::Report;

Report Reported(uint32_t key, const char* name, int32_t values = 0)
{
    Report report;
    std::memset(&report.mInfo, 0, sizeof(report.mInfo));
    std::strncpy(report.mInfo.mName, name, sizeof(report.mInfo.mName) - 1);
    report.mInfo.mMax = 1.0f;
    report.mInfo.mValuesNb = values;
    report.mKey = key;
    return report;
}

// A name or key reported twice: the later report answers, and each repeat is
// listed in order for the log.
TEST(EngineParameterTable, TheLaterOfTwoReportsWinsAndEachRepeatIsListed)
{
    const EngineParameterTable table(
        {Reported(0, "Gain"), Reported(1, "Pan", 3), Reported(2, "Gain"), Reported(1, "Width", 5)});
    uint32_t key = 99;
    ASSERT_TRUE(table.FindKey("Gain", key));
    EXPECT_EQ(key, 2u);
    ASSERT_TRUE(table.FindKey("Pan", key));
    EXPECT_EQ(key, 1u);
    EXPECT_FALSE(table.FindKey("Missing", key));
    EXPECT_EQ(table.GetKeyCount(), 3u);
    ASSERT_NE(table.Find(1), nullptr);
    EXPECT_STREQ(table.Find(1)->mName, "Width");
    EXPECT_EQ(table.GetFacts(1).mValuesNb, 5);
    EXPECT_TRUE(table.GetFacts(1).mKnown);
    EXPECT_FALSE(table.GetFacts(7).mKnown);
    EXPECT_EQ(table.Find(7), nullptr);
    ASSERT_EQ(table.GetDuplicates().size(), 2u);
    EXPECT_TRUE(table.GetDuplicates()[0].mSameName);
    EXPECT_EQ(table.GetDuplicates()[0].mIndex, 2u);
    EXPECT_FALSE(table.GetDuplicates()[1].mSameName);
    EXPECT_EQ(table.GetDuplicates()[1].mIndex, 3u);
}

// Sparse keys are found through the map; an unnamed record is known but
// unnamed.
TEST(EngineParameterTable, SparseAndUnnamedKeysAreAnsweredAsReported)
{
    const EngineParameterTable table({Reported(1000, "Far"), Reported(3, "")});
    ASSERT_NE(table.Find(1000), nullptr);
    EXPECT_STREQ(table.Find(1000)->mName, "Far");
    EXPECT_TRUE(table.GetFacts(1000).mNamed);
    EXPECT_TRUE(table.GetFacts(3).mKnown);
    EXPECT_FALSE(table.GetFacts(3).mNamed);
    EXPECT_FALSE(table.GetFacts(4).mKnown);
}

// An engine's worth of names, many sharing a long prefix as the zones'
// parameters do, and a name that fills the record's whole name field: each
// is found under its own key, names never reported are not, and a name
// reported again answers with its later key.
TEST(EngineParameterTable, EveryNameOfALargeTableIsFoundUnderItsKey)
{
    constexpr uint32_t kCount = 5000;
    std::vector<Report> reports;
    for (uint32_t i = 0; i < kCount; ++i)
        reports.push_back(
            Reported(i, ("Zone " + std::to_string(i % 64) + " Param " + std::to_string(i)).c_str()));
    Report full = Reported(kCount, "");
    std::memset(full.mInfo.mName, 'x', sizeof(full.mInfo.mName));
    reports.push_back(full);
    reports.push_back(Reported(kCount + 1, "Zone 7 Param 7"));
    const EngineParameterTable table(std::move(reports));
    uint32_t key = 0;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        const std::string name = "Zone " + std::to_string(i % 64) + " Param " + std::to_string(i);
        ASSERT_TRUE(table.FindKey(name, key)) << name;
        EXPECT_EQ(key, i == 7 ? kCount + 1 : i) << name;
    }
    ASSERT_TRUE(table.FindKey(std::string(sizeof(full.mInfo.mName), 'x'), key));
    EXPECT_EQ(key, kCount);
    EXPECT_FALSE(table.FindKey(std::string(sizeof(full.mInfo.mName) - 1, 'x'), key));
    EXPECT_FALSE(table.FindKey("Zone 1 Param 64", key));
    EXPECT_FALSE(table.FindKey("", key));
    EXPECT_EQ(table.GetKeyCount(), kCount + 2);
    ASSERT_EQ(table.GetDuplicates().size(), 1u);
    EXPECT_EQ(table.GetDuplicates()[0].mIndex, kCount + 1);
}

// Only reports equal byte for byte share a table: any other key, name or
// field gets a table of its own.
TEST(EngineParameterTable, OnlyTheSameReportsShareATable)
{
    const std::vector<Report> base = {Reported(0, "Gain"), Reported(1, "Pan", 3)};
    const auto shared = EngineParameterTable::Share(base);
    EXPECT_EQ(EngineParameterTable::Share(base), shared);

    struct Case
    {
        const char* what;
        std::vector<Report> reports;
    };
    std::vector<Report> otherMax = base;
    otherMax[1].mInfo.mMax = 2.0f;
    const Case cases[] = {
        {"another key", {Reported(0, "Gain"), Reported(2, "Pan", 3)}},
        {"another name", {Reported(0, "Gain"), Reported(1, "Pen", 3)}},
        {"another value count", {Reported(0, "Gain"), Reported(1, "Pan", 4)}},
        {"another maximum", otherMax},
        {"one record more", {Reported(0, "Gain"), Reported(1, "Pan", 3), Reported(2, "Width")}},
        {"one record less", {Reported(0, "Gain")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto other = EngineParameterTable::Share(c.reports);
        EXPECT_NE(other, shared);
        EXPECT_EQ(other->GetReports().size(), c.reports.size());
    }
}

// A reader of the reports a test processor gives, counting its reads; it
// fails at failAt.
EngineParameterTable::ReadReport ReaderOf(const std::vector<Report>& reports, std::size_t& reads,
                                          std::size_t failAt = SIZE_MAX)
{
    return [&reports, &reads, failAt](std::size_t index, Report& report)
    {
        ++reads;
        if (index == failAt)
            return false;
        report = reports[index];
        return true;
    };
}

void ExpectSameReports(const std::vector<Report>& got, const std::vector<Report>& wanted)
{
    ASSERT_EQ(got.size(), wanted.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].mKey, wanted[i].mKey);
        EXPECT_EQ(std::memcmp(&got[i].mInfo, &wanted[i].mInfo, sizeof(got[i].mInfo)), 0);
    }
}

// Reports read one at a time against a held table: the same reports give
// that table; a difference anywhere gives a table of exactly what was read,
// the held part before the difference included; reports that cannot be read
// give none. The reports that come before the read ones stay in front.
TEST(EngineParameterTable, ReadReportsShareTheHeldTableOrGetExactlyTheirOwn)
{
    const std::vector<Report> before = {Reported(0, "Gain")};
    const std::vector<Report> read = {Reported(1, "Pan", 3), Reported(2, "Width"), Reported(3, "Tone", 2)};
    std::vector<Report> whole = before;
    whole.insert(whole.end(), read.begin(), read.end());
    const auto held = EngineParameterTable::Share(whole);

    std::size_t reads = 0;
    EXPECT_EQ(EngineParameterTable::ShareRead(before, read.size(), ReaderOf(read, reads)), held);
    EXPECT_EQ(reads, read.size());

    struct Case
    {
        const char* what;
        std::size_t changed; // the read report that differs
    };
    const Case cases[] = {{"the first", 0}, {"a middle one", 1}, {"the last", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Report> other = read;
        other[c.changed].mInfo.mMax = 2.0f;
        reads = 0;
        const auto table = EngineParameterTable::ShareRead(before, other.size(), ReaderOf(other, reads));
        ASSERT_NE(table, nullptr);
        EXPECT_NE(table, held);
        EXPECT_EQ(reads, other.size());
        std::vector<Report> wanted = before;
        wanted.insert(wanted.end(), other.begin(), other.end());
        ExpectSameReports(table->GetReports(), wanted);
        EXPECT_EQ(EngineParameterTable::Share(wanted), table);
    }

    reads = 0;
    const auto fewer = EngineParameterTable::ShareRead(before, 2, ReaderOf(read, reads));
    ASSERT_NE(fewer, nullptr);
    EXPECT_NE(fewer, held);
    ExpectSameReports(fewer->GetReports(), {whole[0], whole[1], whole[2]});
    const auto alone = EngineParameterTable::ShareRead({}, read.size(), ReaderOf(read, reads));
    ASSERT_NE(alone, nullptr);
    EXPECT_NE(alone, held);
    ExpectSameReports(alone->GetReports(), read);

    for (std::size_t failAt = 0; failAt < read.size(); ++failAt)
    {
        SCOPED_TRACE(failAt);
        EXPECT_EQ(EngineParameterTable::ShareRead(before, read.size(), ReaderOf(read, reads, failAt)),
                  nullptr);
    }
}

// The last holder's end frees the table, and the next one builds it anew;
// a table shared while another holder lets go is whole.
TEST(EngineParameterTable, TheLastHolderFreesTheTableAndASharerMeanwhileGetsItWhole)
{
    std::vector<Report> reports;
    for (uint32_t key = 0; key < 64; ++key)
        reports.push_back(Reported(key, ("Freed" + std::to_string(key)).c_str(), 2));
    std::size_t reads = 0;
    std::weak_ptr<const EngineParameterTable> gone;
    {
        const auto first = EngineParameterTable::ShareRead({}, reports.size(), ReaderOf(reports, reads));
        const auto second = EngineParameterTable::ShareRead({}, reports.size(), ReaderOf(reports, reads));
        EXPECT_EQ(first, second);
        gone = first;
    }
    EXPECT_TRUE(gone.expired());

    std::atomic<bool> stop{false};
    std::thread dropper(
        [&]
        {
            while (!stop.load())
                EngineParameterTable::Share(reports).reset();
        });
    for (int round = 0; round < 500; ++round)
    {
        std::size_t counted = 0;
        const auto table = EngineParameterTable::ShareRead({}, reports.size(), ReaderOf(reports, counted));
        ASSERT_NE(table, nullptr);
        ExpectSameReports(table->GetReports(), reports);
        uint32_t key = 0;
        ASSERT_TRUE(table->FindKey("Freed63", key));
        EXPECT_EQ(key, 63u);
    }
    stop.store(true);
    dropper.join();
}

// Two instances of one engine hold one table; an engine with a second
// processor behind the first holds its own, with that processor's keys
// after the first one's.
TEST(EngineParameterTable, InstancesOfOneEngineShareTheirTable)
{
    struct Slots
    {
        explicit Slots(const std::string& file)
        {
            manager.SetLibraryFolders({TAVORIN_TEST_ENGINE_DIR});
            manager.Init(&store, {ProcessorEntry{file, "engine", 0, true}});
            manager.SetHostingParams(&params);
            loaded = manager.LoadPlugInsFactories();
        }
        ParameterStore store;
        TableHostingParams params;
        PlugInsManager manager;
        bool loaded = false;
    };
    Slots first(TestEngineFile("good"));
    Slots second(TestEngineFile("good"));
    Slots layered(TestEngineFile("preprocessor"));
    ASSERT_TRUE(first.loaded && second.loaded && layered.loaded);
    PlugInHandler* a = first.manager.GetHandler(0);
    PlugInHandler* b = second.manager.GetHandler(0);
    PlugInHandler* c = layered.manager.GetHandler(0);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    ASSERT_NE(a->FindParameterInfo(0), nullptr);
    EXPECT_EQ(a->FindParameterInfo(0), b->FindParameterInfo(0));
    EXPECT_NE(c->FindParameterInfo(0), a->FindParameterInfo(0));
    EXPECT_EQ(a->GetKeyCount(), 3u);
    EXPECT_EQ(c->GetKeyCount(), 6u);
    for (uint32_t key = 0; key < 3; ++key)
    {
        SCOPED_TRACE(key);
        ASSERT_NE(c->FindParameterInfo(key), nullptr);
        EXPECT_STREQ(c->FindParameterInfo(key)->mName, a->FindParameterInfo(key)->mName);
        int32_t found = -1;
        ASSERT_TRUE(b->GetParamIdFromName(a->FindParameterInfo(key)->mName, found));
        EXPECT_EQ(found, static_cast<int32_t>(key));
    }
}

} // namespace
