/*
 * Builds a sample browser from XML over a tree of bank folders and checks what its user bank,
 * factory bank and sample lists show. Most tests arrange files under mSamples, call BuildBrowser,
 * then read rows, sizes, colours and selection through mBrowser. Files have to be in place before
 * the list reads their folder, because a folder already shown is read again only when forced. The
 * wildcard test needs no browser, and the last test edits the XML so that the build itself must
 * fail.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/samplebrowser/SampleBankList.h"
#include "jucevelkarolib/src/samplebrowser/SampleList.h"
#include "tests/jucevelkarolib/samplebrowser/SampleBrowserTestSupport.h"

namespace
{

namespace fs = std::filesystem;
using SampleBrowserTest::WriteBytes;
using Velkaro::JuceVelkaroLib::SampleList;

class SampleLists : public SampleBrowserTest::SampleBrowserFixture
{
};

TEST_F(SampleLists, BankRowsAreSortedByteWiseWithTheDefaultUserBankFirst)
{
    // Upper case sorts before lower case byte by byte, so B and Drums come before a and b. The
    // ignore list is case sensitive: "A" hides User/A and leaves User/a.
    for (const char* bank : {"User/b", "User/B", "User/a", "User/A", "User/skip", "Factory/zz"})
        fs::create_directories(mSamples / bank);
    // A plain file among the user banks must not become a row.
    WriteBytes(mSamples / "User/file");
    // Default is deleted here so that the check below proves it is made again.
    fs::remove_all(mSamples / "User/Default");
    ASSERT_NE(BuildBrowser(R"(param="5")", "", R"(ignore-banks="A,,skip")"), nullptr);
    mBrowser->ViewFactoryBankList(0);
    auto* user = mBrowser->GetUserBankList();
    EXPECT_EQ(user->mIgnoredBanks, (std::vector<std::string>{"A", "skip"})) << "no empty piece";
    EXPECT_TRUE(fs::is_directory(mSamples / "User/Default"));
    EXPECT_EQ(RowNames(*user), (std::vector<std::string>{"Default", "B", "Drums", "a", "b"}));
    EXPECT_TRUE(user->GetItems()[0]->IsProtected());
    EXPECT_EQ(user->GetItems()[0]->GetRemoveButton(), nullptr);
    EXPECT_NE(user->GetItems()[1]->GetRemoveButton(), nullptr);

    mBrowser->ViewFactoryBankList(1);
    auto* factory = mBrowser->GetFactoryBankList();
    EXPECT_EQ(RowNames(*factory), (std::vector<std::string>{"Bank1", "Bank2", "Empty", "zz"}));
    EXPECT_NE(factory->GetItems()[0]->GetLogo(), nullptr);
    EXPECT_EQ(factory->GetItems()[0]->GetRemoveButton(), nullptr);
}

TEST_F(SampleLists, RowsAreLaidOutFromTheListWidth)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    mBrowser->Show("test");
    auto* banks = mBrowser->GetFactoryBankList();
    ASSERT_EQ(banks->getWidth(), 100);
    const auto count = static_cast<int>(banks->GetItems().size());
    // The height has room for one row more than the list holds. Rows are 20 apart but 17 high, so
    // row 1 starts at y 20 and leaves a gap of 3.
    EXPECT_EQ(banks->getHeight(), (count + 1) * 20);
    EXPECT_EQ(banks->GetItems()[1]->getBounds(), juce::Rectangle<int>(0, 20, 91, 17));
    auto* samples = mBrowser->GetSampleList();
    ASSERT_EQ(samples->getWidth(), 200);
    EXPECT_EQ(samples->GetItems()[1]->getBounds(), juce::Rectangle<int>(0, 30, 193, 30));
    EXPECT_EQ(samples->getHeight(), 4 * 30);
    // Sample rows show names without extension, the default row first.
    EXPECT_EQ(samples->GetItems()[0]->GetText(), "Init");
    EXPECT_EQ(samples->GetItems()[1]->GetText(), "Kick");
}

TEST_F(SampleLists, TheWildcardGivesLowerCaseExtensions)
{
    struct Case
    {
        const char* wildcard;
        std::vector<std::string> extensions;
    };
    // An empty piece between two semicolons is dropped, while one after a trailing semicolon gives
    // an empty extension.
    const Case cases[] = {
        {"*.wav", {".wav"}},
        {"*.wav;*.AIFF", {".wav", ".aiff"}},
        {"*.wav;;*.joxwav", {".wav", ".joxwav"}},
        {"*.wav;", {".wav", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleList::ExtensionsFromWildcard(c.wildcard), c.extensions) << c.wildcard;
}

TEST_F(SampleLists, OnlyAcceptedRegularFilesAreListed)
{
    // The extension is compared ignoring case and is only the part after the last dot: x.WAV and
    // loop.take.wav pass, z.aif and the bare name wav do not.
    for (const char* file : {"x.WAV", "y.wav", "z.aif", "wav", "loop.take.wav"})
        WriteBytes(mSamples / "User/Default" / file);
    // A folder is refused whatever its extension, but a link to a sample is listed under the
    // link's own name.
    fs::create_directories(mSamples / "User/Default/folder.wav");
    fs::create_symlink(mSamples / "User/Drums/a.wav", mSamples / "User/Default/link.wav");
    ASSERT_NE(BuildBrowser(), nullptr);
    SetSamplePath(kSample, Path("User/Default/loop.take.wav"));
    auto* list = mBrowser->GetSampleList();
    EXPECT_EQ(RowNames(*list), (std::vector<std::string>{"link.wav", "loop.take.wav", "x.WAV", "y.wav"}));
    // A name with dots is found again by the name the window loaded.
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    // Only the first 42 characters are compared, enough to show that the name appears without
    // folder and extension.
    EXPECT_EQ(list->GetRemoveConfirmationMessage(Path("User/Default/x.WAV")).substr(0, 42),
              "Are you sure you want to delete sample x ?");
    EXPECT_EQ(mBrowser->GetUserBankList()->GetRemoveConfirmationMessage("Drums").substr(0, 59),
              "Are you sure you want to delete bank Drums ? All presets us");
}

TEST_F(SampleLists, SelectionByNameColoursRowsAndForgetsOnEmpty)
{
    ASSERT_NE(BuildBrowser(
                  R"(param="5")", "",
                  R"(text-color="FF101010" text-color-selected="FFFF0000" border-color-selected="FF00FF00")"),
              nullptr);
    mBrowser->Show("test");
    auto* list = mBrowser->GetSampleList();
    list->SetSelectedItem("Snare");
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(list->GetSelectedName(), "Snare");
    EXPECT_EQ(list->GetItems()[2]->GetTextColour().getARGB(), 0xFFFF0000u);
    EXPECT_EQ(list->GetItems()[2]->GetBorderColour().getARGB(), 0xFF00FF00u);
    EXPECT_EQ(list->GetItems()[1]->GetTextColour().getARGB(), 0xFF101010u);
    // An empty name clears the selection to -1, and row 2 must get its normal colour back.
    list->SetSelectedItem("");
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(list->GetItems()[2]->GetTextColour().getARGB(), 0xFF101010u);
    // The same folder is not read again unless forced.
    WriteBytes(mSamples / "Factory/Bank1/Tom.wav");
    // The second argument forces the read: without it Tom.wav stays unseen and the count stays 3.
    list->SetFolder(list->GetFolder(), false, true, true);
    EXPECT_EQ(list->GetItems().size(), 3u);
    list->SetFolder(list->GetFolder(), true, true, true);
    EXPECT_EQ(list->GetItems().size(), 4u);
    // A missing folder leaves the old four rows, even when forced.
    list->SetFolder(Path("Factory/Missing"), true, true, true);
    EXPECT_EQ(list->GetItems().size(), 4u);
}

// The rows' border comes from the list's: none without one, a scaling one
// never thinner than a tenth of a pixel, a fixed one as it is.
TEST_F(SampleLists, RowBorderThicknessFollowsTheListsBorder)
{
    struct Case
    {
        const char* attributes;
        float thickness;
    };
    const Case cases[] = {
        {R"(border="0" border-resize="0")", 0.0f},
        {R"(border="1" border-thickness="2" border-resize="0")", 2.0f},
        {R"(border="1" border-thickness="0" border-resize="0")", 0.0f},
        {R"(border="1" border-thickness="0" border-resize="1")", 0.1f},
    };
    for (const Case& c : cases)
    {
        // Each case builds its browser from a new builder.
        NewBuilder();
        ASSERT_NE(BuildBrowser(R"(param="5")", "", c.attributes), nullptr) << c.attributes;
        EXPECT_FLOAT_EQ(mBrowser->GetSampleList()->GetItemStyle().mBorderThickness, c.thickness)
            << c.attributes;
    }
}

TEST_F(SampleLists, AListOutsideAZoomableComponentFailsTheBuild)
{
    // Both the opening and the closing tag are renamed; otherwise the XML would be malformed and
    // the build would fail for that reason instead of the wrong parent. The closing tag is the
    // first one after the opening, so the view must hold no nested zoomablecomponent.
    std::string xml = BrowserXml(R"(param="5")");
    const std::string open = R"(<zoomablecomponent title="sb_SampleView" attached_comp="sb_SampleList")";
    const auto at = xml.find(open);
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, open.size(), R"(<smartcomponent title="sb_SampleView")");
    const auto close = xml.find("</zoomablecomponent>", at);
    xml.replace(close, std::string("</zoomablecomponent>").size(), "</smartcomponent>");
    EXPECT_FALSE(Build(xml));
    EXPECT_NE(mBuilder->GetLastError().find(
                  "Parent of SampleBrowserList \"sb_SampleList\" should be a zoomablecomponent"),
              std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
