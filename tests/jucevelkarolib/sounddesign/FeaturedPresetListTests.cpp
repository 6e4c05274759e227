// ctest-labels: tsan
// The featured lists of the sound-design tool: the featured-presets file
// read and written, the counts by type and designer, and the moves and
// drops of the draggable lists.

#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"
#include "jucevelkarolib/src/sounddesign/FeaturedPresetList.h"
#include "jucevelkarolib/src/sounddesign/TabOrganize.h"
#include "tests/jucevelkarolib/sounddesign/SoundDesignFixture.h"

namespace sound_design_test
{
namespace
{

using Controller = SoundDesignerModeController;
using Velkaro::JuceVelkaroLib::FeaturedPresetList;
using Velkaro::JuceVelkaroLib::MoveListEntry;
using Velkaro::JuceVelkaroLib::TabOrganize;

std::vector<PresetDataId> Named(const std::string& names)
{
    std::vector<PresetDataId> list;
    for (char c : names)
    {
        PresetDataId id;
        id.mName = std::string(1, c);
        list.push_back(id);
    }
    return list;
}

std::string NamesOf(const std::vector<PresetDataId>& list)
{
    std::string names;
    for (const PresetDataId& id : list)
        names += id.mName;
    return names;
}

TEST(MoveListEntryTest, MovesByTargetIndex)
{
    // Callers pass the insertion index - 1: the entry lands in front of
    // the row at the insertion index.
    const struct
    {
        int from;
        int insertion;
        const char* after;
    } cases[] = {
        {0, 0, "ABCDE"}, {0, 1, "ABCDE"}, {2, 2, "ABCDE"},  {2, 3, "ABCDE"}, // onto itself or the next row
        {0, 5, "BCDEA"},                                                     // first row below the last
        {4, 0, "EABCD"},                                                     // last row above the first
        {1, 4, "ACDBE"},                                                     // down
        {3, 1, "ADBCE"},                                                     // up
        {0, 9, "ABCDE"}, {7, 0, "ABCDE"}, {-1, 2, "ABCDE"},                  // outside the list
    };
    for (const auto& c : cases)
    {
        std::vector<PresetDataId> list = Named("ABCDE");
        MoveListEntry(list, c.from, c.insertion - 1);
        EXPECT_EQ(NamesOf(list), c.after) << c.from << " -> " << c.insertion;
    }
}

class FeaturedTest : public SoundDesignTree
{
protected:
    void SetUp() override
    {
        SoundDesignTree::SetUp();
        MakeTree({{"Keys", "Alpha", "Anna", "Keys"},
                  {"Keys", "Bravo", "Bob", "Pad"},
                  {"Keys", "Charlie", "Bob", "Pad"}});
    }
    fs::path WriteXml(const std::string& name, const std::string& text)
    {
        const fs::path path = mRoot.GetPath() / name;
        std::ofstream(path) << text;
        return path;
    }
    std::string Item(const std::string& preset)
    {
        return "<item path=\"/" + GetInstrumentName(kInstrument) + "/User/Keys/" + preset + "\"/>";
    }
    Controller mController{mManager, nullptr};
};

TEST_F(FeaturedTest, ImportResolvesPathsAndCounts)
{
    FeaturedPresetList list(mController, "Featured");
    const fs::path file =
        WriteXml("Best of.xml", "<rootnode>" + Item("Bravo") + Item("Alpha") + Item("Bravo") +
                                    "<item path=\"/Nowhere/User/Keys/Zulu\"/>" +
                                    "<item path=\"/Nowhere/User/Keys/Yankee\"/></rootnode>");
    ASSERT_TRUE(list.ImportFile(file.string()));
    // A preset listed twice is one entry; unknown paths are one entry.
    EXPECT_EQ(NamesOf(list.GetPresetList()), "BravoAlphaPreset Not Found");
    EXPECT_EQ(list.GetNameEditor().getText(), "Best of");
    const auto& info = list.GetInfo();
    EXPECT_EQ(info.typeCounts.at("Pad"), 1);
    EXPECT_EQ(info.typeCounts.at("Keys"), 1);
    EXPECT_EQ(info.typeCounts.at(""), 1);
    // Every taxonomy type is listed, zeros included.
    for (const auto& [type, subtypes] : Velkaro::JuceVelkaroLib::PresetTaxonomy::GetInstrumentTypes())
        EXPECT_EQ(info.typeCounts.count(type), 1u) << type;
    EXPECT_EQ(info.designerCounts, (std::map<std::string, int32_t>{{"", 1}, {"Anna", 1}, {"Bob", 1}}));
    // Designers read in descending order.
    EXPECT_EQ(info.designerLabel.getText(), "1 Bob\n1 Anna\n1 \n");
}

TEST_F(FeaturedTest, AnyFirstElementImportsAndReplacesTheList)
{
    FeaturedPresetList list(mController, "Featured");
    ASSERT_TRUE(list.ImportFile(WriteXml("one.xml", "<rootnode>" + Item("Alpha") + "</rootnode>").string()));
    ASSERT_TRUE(
        list.ImportFile(WriteXml("two.xml", "<other><entry path=\"/" + GetInstrumentName(kInstrument) +
                                                "/User/Keys/Charlie\"/></other>")
                            .string()));
    EXPECT_EQ(NamesOf(list.GetPresetList()), "Charlie");
    EXPECT_EQ(list.GetInfo().typeCounts.at("Keys"), 0);
    EXPECT_EQ(list.GetInfo().designerCounts, (std::map<std::string, int32_t>{{"Bob", 1}}));
}

TEST_F(FeaturedTest, UnreadableFilesLeaveTheListAsItWas)
{
    FeaturedPresetList list(mController, "Featured");
    ASSERT_TRUE(list.ImportFile(WriteXml("one.xml", "<rootnode>" + Item("Alpha") + "</rootnode>").string()));
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {{"broken.xml", "<rootnode><item path="}, {"empty.xml", ""}, {"missing.xml", nullptr}};
    for (const auto& c : cases)
    {
        const fs::path path = c.text != nullptr ? WriteXml(c.name, c.text) : mRoot.GetPath() / c.name;
        EXPECT_FALSE(list.ImportFile(path.string())) << c.name;
        EXPECT_EQ(mController.GetStatusKind(), Controller::kStatusFailure) << c.name;
        EXPECT_EQ(NamesOf(list.GetPresetList()), "Alpha") << c.name;
        EXPECT_EQ(list.GetInfo().designerCounts.at("Anna"), 1) << c.name;
    }
}

TEST_F(FeaturedTest, ExportWritesTheFileThatImportReads)
{
    FeaturedPresetList list(mController, "Featured");
    const fs::path empty = mRoot.GetPath() / "empty.xml";
    ASSERT_TRUE(list.ExportFile(empty.string()));
    EXPECT_EQ(Run("xmllint --xpath 'count(/rootnode/*)' " + Quote(empty.string())), "0\n");

    ASSERT_TRUE(list.ImportFile(
        WriteXml("in.xml", "<rootnode>" + Item("Charlie") + Item("Alpha") + "</rootnode>").string()));
    const fs::path out = mRoot.GetPath() / "out.xml";
    ASSERT_TRUE(list.ExportFile(out.string()));
    EXPECT_EQ(Run("xmllint --xpath 'string(/rootnode/item[1]/@path)' " + Quote(out.string())),
              "/" + GetInstrumentName(kInstrument) + "/User/Keys/Charlie\n");
    EXPECT_EQ(Run("xmllint --xpath 'count(/rootnode/item)' " + Quote(out.string())), "2\n");
    FeaturedPresetList again(mController, "Candidate");
    ASSERT_TRUE(again.ImportFile(out.string()));
    EXPECT_EQ(NamesOf(again.GetPresetList()), "CharlieAlpha");
}

// Drops between the lists of the organise page: a copy lands in front of
// the row at the insertion index; the same preset twice is refused.
TEST_F(FeaturedTest, DropsCopyBetweenListsAndMoveWithinOne)
{
    mController.SetPack("Keys");
    RunToEnd(mController, [this] { mController.LoadPackPresets(); });
    TabOrganize tab(mController);
    tab.setSize(900, 700);
    EXPECT_EQ(tab.GetSourceList().getX(), 14);
    EXPECT_EQ(tab.GetCandidateList().getX(), 314);
    EXPECT_EQ(tab.GetFeaturedList().getX(), 614);
    EXPECT_EQ(tab.GetFeaturedList().getWidth(), 272);
    // The middle column takes what the outer two leave.
    tab.setSize(902, 700);
    EXPECT_EQ(tab.GetCandidateList().getWidth(), 274);
    EXPECT_EQ(tab.GetFeaturedList().getX(), 616);
    tab.setSize(900, 700);
    auto& source = tab.GetSourceList();
    auto& featured = tab.GetFeaturedList().GetListBox();
    const int h = featured.getRowHeight();

    const struct
    {
        int row;   // of the source list
        int dropY; // in the featured list
        const char* after;
        const char* status;
    } drops[] = {
        {0, 0, "Alpha", "Added Alpha"},
        {2, 0, "CharlieAlpha", "Added Charlie"},        // above the first row
        {1, 5 * h, "CharlieAlphaBravo", "Added Bravo"}, // below the last row
        {0, h, "CharlieAlphaBravo", "Alpha is already in list"},
    };
    for (const auto& d : drops)
    {
        featured.dragY = d.dropY;
        featured.DropRow(source, mController.GetPresets(), d.row);
        EXPECT_EQ(NamesOf(tab.GetFeaturedList().GetPresetList()), d.after);
        EXPECT_EQ(mController.GetStatusMessage(), d.status);
    }
    // The source keeps its entries: a drop between lists copies.
    EXPECT_EQ(NamesOf(mController.GetPresets()), "AlphaBravoCharlie");
    // Within the featured list: Charlie below Bravo.
    featured.dragY = 3 * h;
    featured.DropRow(featured, tab.GetFeaturedList().GetPresetList(), 0);
    EXPECT_EQ(NamesOf(tab.GetFeaturedList().GetPresetList()), "AlphaBravoCharlie");
    EXPECT_EQ(tab.GetFeaturedList().GetInfo().designerCounts,
              (std::map<std::string, int32_t>{{"Anna", 1}, {"Bob", 2}}));
    // Removing the only preset of a designer drops the designer's line; its
    // type stays at 0.
    featured.RecordRemoval(tab.GetFeaturedList().GetPresetList()[0]);
    EXPECT_EQ(tab.GetFeaturedList().GetInfo().designerCounts.count("Anna"), 0u);
    EXPECT_EQ(tab.GetFeaturedList().GetInfo().typeCounts.at("Keys"), 0);
    EXPECT_EQ(mController.GetStatusMessage(), "Removed Alpha");
}

} // namespace
} // namespace sound_design_test
