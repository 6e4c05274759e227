/*
 * Runs the velocity curve browser against real curve files in two places, the installation's
 * folder and the user's own, both emptied by the fixture before and after a test. A test writes
 * curve files, builds the widget from an XML view and then calls its menu and dialog handlers
 * directly. Files written before the build are listed at once, later ones after ScanCurves.
 * Results are read back from the menu turned into text rows, from the positions of the editor's
 * points, and from the files and log lines left behind.
 */
#include "jucevelkarolib/src/widgets/deprecated/BrowsableVelocityEditor.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedVelocityCurveEditor.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/support/CommaLocale.h"

namespace
{

namespace fs = std::filesystem;
using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::BrowsableVelocityEditor;
using Velkaro::JuceVelkaroLib::DeprecatedVelocityCurveEditor;
using Velkaro::JuceVelkaroLib::VelocityCurveMenuContext;
using Velkaro::JuceVelkaroLib::VelocityCurvePopupItem;

// Coordinates are passed as text, so a test can store values no number formatting would give, such
// as "zero" or "-2", and the decimal point stays a point under any locale. The strings go in
// unescaped and must not contain quotes or angle brackets.
std::string VelocityCurveFile(const std::vector<std::pair<std::string, std::string>>& points)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>";
    for (const auto& [x, y] : points)
        text += "<velocity-curve-point x=\"" + x + "\" y=\"" + y + "\"/>";
    return text + "</rootnode>\n";
}

// The legacy view's velocity editor: indicators 1000..1127, point count
// 1128, up to four points on 1129..1136; 240 x 140 with 40-pixel points, so
// points move over 200 x 100.
class BrowsableVelocityEditorTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 1000; id < 1128; ++id)
            mTable.parameters[id] = WidgetParam{"i"};
        // The count is a list of five items, so a count of n is stored as n / 4: three points give
        // 0.75.
        mTable.parameters[1128] = WidgetParam{"count", {"0", "1", "2", "3", "4"}};
        for (std::uint32_t id = 1129; id < 1137; ++id)
            mTable.parameters[id] = WidgetParam{"c"};
        mFolder = fs::path(BrowsableVelocityEditor::GetCurveFolder());
        // parent_path() of a path that ends in a separator yields the folder itself without the
        // separator, and the tests rely on that: Mine.vel is expected directly inside mUserFolder.
        mUserFolder = fs::path(BrowsableVelocityEditor::GetUserCurveFolder()).parent_path();
        // Row numbers follow from which files exist, so a curve left over from an earlier run
        // would shift them. remove_all accepts a folder that does not exist.
        fs::remove_all(mFolder);
        fs::remove_all(mUserFolder);
    }

    void TearDown() override
    {
        // Open menus go first, while the widgets and folders they were made from still exist; the
        // base class takes down its part last, the reverse of SetUp.
        juce::PopupMenu::dismissAllActiveMenus();
        fs::remove_all(mFolder);
        fs::remove_all(mUserFolder);
        WidgetFixture::TearDown();
    }

    // Builds the browser "vel" with its nested editor "vel Editor" and button "vel List Button",
    // and returns null if the build fails. Tests that need curves in the first listing have to
    // write them before calling this.
    BrowsableVelocityEditor* BuildEditor()
    {
        std::string editor = R"(<velocitycurveeditor title="vel Editor" x="0" y="0" w="240" h="140">)";
        // 137 parameters in the order the editor reads them: 128 indicators, the point count, then
        // four x, y pairs.
        for (std::uint32_t id = 1000; id <= 1136; ++id)
            editor += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        editor += "</velocitycurveeditor>";
        const std::string element =
            R"(<browsablevelocityeditor title="vel" x="0" y="0" w="300" h="200" browser-hover-color="FF336699">)" +
            editor +
            R"(<button title="vel List Button" x="250" y="0" w="40" h="20"/></browsablevelocityeditor>)";
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, 1);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                                 "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">\n" +
                                 element + "\n</components>\n<actions></actions>\n</rootnode>\n";
        ToolkitTest::WriteFile(mResources / "velocity_gui.xml", text);
        // The main resources folder stays the one the test cleans.
        if (!mBuilder->BuildUI((mResources / "velocity_gui.xml").string(), kOlderInstrument, false))
            return nullptr;
        return Widget<BrowsableVelocityEditor>("vel");
    }

    void Write(const std::string& relative, const std::string& text)
    {
        // "User/" names the user's own curves, which live outside the
        // installation.
        if (relative.rfind("User/", 0) == 0)
            ToolkitTest::WriteFile(mUserFolder / relative.substr(5), text);
        else
            ToolkitTest::WriteFile(mFolder / relative, text);
    }

    // Turns the menu into one string per item so a whole menu can be compared at once. A curve row
    // reads as its id and name, then " x" if it can be deleted and " *" if it is the current one,
    // for example "3 Soft x" or "2 Soft *"; separators become "---". Submenus are not entered.
    static std::vector<std::string> Rows(VelocityCurveMenuContext& context)
    {
        std::vector<std::string> rows;
        for (juce::PopupMenu::MenuItemIterator it(context.menu); it.next();)
        {
            // Separators and headers are sorted out before curve rows are looked for. A curve row
            // is the first child of the item's custom component, so the child count is checked
            // before the child is asked for, and an item of another kind falls through to its
            // plain text.
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSeparator)
                rows.push_back("---");
            else if (item.isSectionHeader)
                rows.push_back("header " + item.text.toStdString());
            else if (auto* row =
                         item.customComponent != nullptr && item.customComponent->getNumChildComponents() > 0
                             ? dynamic_cast<VelocityCurvePopupItem*>(
                                   item.customComponent->getChildComponent(0))
                             : nullptr)
                rows.push_back(std::to_string(item.itemID) + " " + row->getName().toStdString() +
                               (row->IsDeletable() ? " x" : "") + (row->IsCurrent() ? " *" : ""));
            else
                rows.push_back(std::to_string(item.itemID) + " " + item.text.toStdString());
        }
        return rows;
    }

    // Gives top left corners, not centres, in the 200 x 100 range the points move over; y grows
    // downwards, so a value y sits at (1 - y) * 100.
    static std::vector<juce::Point<int>> Points(DeprecatedVelocityCurveEditor& editor)
    {
        std::vector<juce::Point<int>> points;
        for (int i = 0; i < editor.GetPointCount(); ++i)
            points.push_back(editor.GetPoint(i).getPosition());
        return points;
    }

    // A curve file's points reach the editor and its count parameter, and
    // the editor saves them back as they were read.
    void LoadAndSaveBack()
    {
        // The second point lands at x 0.25 * 200 = 50 and y (1 - 0.75) * 100 = 25. The third is
        // clamped from (1.5, -2) to (1, 0) and lands at (200, 100).
        Write("Factory/Bent.vel", VelocityCurveFile({{"0", "0"}, {"0.25", "0.750000"}, {"1.5", "-2"}}));
        BrowsableVelocityEditor* browser = BuildEditor();
        ASSERT_NE(browser, nullptr) << mBuilder->GetLastError();
        DeprecatedVelocityCurveEditor& editor = *browser->GetEditor();
        // Menu ids start at 1, so 1 picks the curve at index 0.
        browser->OnMenuResult(1);
        EXPECT_EQ(browser->GetCurrentName(), "Bent");
        // y = 1 is the top; values outside 0..1 are clamped.
        EXPECT_EQ(Points(editor), (std::vector<juce::Point<int>>{{0, 100}, {50, 25}, {200, 100}}));
        EXPECT_FLOAT_EQ(mTable.parameters[1128].value, 0.75f) << "three points reach the count parameter";
        EXPECT_FALSE(editor.IsModified());

        ASSERT_TRUE(SaveAs(*browser, "Mine"));
        // The list is read again before the new curve is looked up. User curves come after the
        // factory ones, which puts "Mine" at the back.
        browser->ScanCurves();
        ASSERT_EQ(browser->GetCurves().back().name, "Mine");
        // The points are reset first; otherwise the comparison below would pass on the points
        // already shown, even if the saved file held something else.
        editor.ResetPoints();
        // LoadProfile takes the index into GetCurves(), counted from 0, unlike the menu ids.
        browser->LoadProfile(browser->GetCurves().size() - 1);
        EXPECT_EQ(Points(editor), (std::vector<juce::Point<int>>{{0, 100}, {50, 25}, {200, 100}}));
        EXPECT_FALSE(fs::exists(mFolder / "User")) << "a user's curve was written into the installation";
        std::ifstream in(mUserFolder / "Mine.vel");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Saving writes six decimals, so the 0.25 that was read comes back as 0.250000. Searching
        // for the exact text also catches a decimal comma.
        EXPECT_NE(text.find(R"(x="0.250000" y="0.750000")"), std::string::npos) << text;

        // Drawing marks the curve modified: no row is current any more.
        editor.mouseDown(MouseAt(editor, 150, 60));
        // The editor held three points of at most four, so the click had room to change the curve.
        EXPECT_TRUE(editor.IsModified());
        for (const std::string& row : Rows(browser->BuildMenu()))
            EXPECT_EQ(row.find('*'), std::string::npos) << row;
    }

    // Types the name into the naming dialog and presses its Ok.
    bool SaveAs(BrowsableVelocityEditor& browser, const std::string& name)
    {
        // A dialog that is still open after a refused save is used again. The replace tests depend
        // on this, as their second call has to count as a second Ok on the same dialog.
        if (browser.GetNamingDialog() == nullptr)
            browser.OpenNamingDialog();
        auto* dialog = browser.GetNamingDialog();
        // The false suppresses the change notification; the save reads the text from the dialog it
        // is handed.
        dialog->GetTextEditor(0)->setText(juce::String::fromUTF8(name.c_str()), false);
        return browser.SaveVelocityCurveFile(*dialog);
    }

    // The installation's curve folder, with the factory curves in its Factory subfolder.
    fs::path mFolder;
    // The user's curves lie directly in this folder, outside mFolder.
    fs::path mUserFolder;
};

TEST_F(BrowsableVelocityEditorTest, MenuListsFactoryThenUserCurvesAndSaveAs)
{
    Write("User/Soft.vel", VelocityCurveFile({{"0", "0"}, {"1", "1"}}));
    BrowsableVelocityEditor* browser = BuildEditor();
    ASSERT_NE(browser, nullptr) << mBuilder->GetLastError();
    // Without a Factory folder the user's curves are still there.
    EXPECT_EQ(Rows(browser->BuildMenu()),
              (std::vector<std::string>{"header Velocity Curve Presets", "1 Soft x", "---", "2 Save As"}));

    Write("Factory/Soft.vel", VelocityCurveFile({{"0", "0"}, {"1", "1"}}));
    Write("Factory/Linear.vel", VelocityCurveFile({{"0", "0"}, {"1", "1"}}));
    Write("Factory/readme.txt", "x");
    browser->ScanCurves();
    // Ids run on from the factory curves through the user's to Save As, so Save As moves from 2 to
    // 4 here. Linear was written after Soft but is listed before it, and readme.txt gets no row.
    EXPECT_EQ(Rows(browser->BuildMenu()),
              (std::vector<std::string>{"header Velocity Curve Presets", "1 Linear", "2 Soft", "3 Soft x",
                                        "---", "4 Save As"}));
    browser->OnMenuResult(2);
    EXPECT_EQ(browser->GetCurrentName(), "Soft");
    // Index 2 in the rows is menu id 2, since the header takes index 0. Choosing by id tells the
    // two curves named Soft apart.
    EXPECT_EQ(Rows(browser->BuildMenu())[2], "2 Soft *");
}

TEST_F(BrowsableVelocityEditorTest, LoadedCurveReachesThePointsAndParametersAndSavesBackTheSame)
{
    LoadAndSaveBack();
}

// A host may run with a locale whose decimal point is a comma: the file's
// fractions read and are written with their point.
TEST_F(BrowsableVelocityEditorTest, ACurveFileReadsAndSavesTheSameUnderACommaLocale)
{
    // Lives until the end of the test, so both the reading and the saving run under the comma
    // locale.
    Velkaro::Testing::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    LoadAndSaveBack();
}

TEST_F(BrowsableVelocityEditorTest, BadFilesLeaveTheEditorAsItWas)
{
    // Five points, one more than the editor's parameters can hold. The letters A to E fix the
    // order of the files and with it the menu ids 1 to 5 used below.
    Write("Factory/A Many.vel",
          VelocityCurveFile({{"0", "0"}, {"0.2", "0"}, {"0.4", "0"}, {"0.6", "0"}, {"1", "1"}}));
    Write("Factory/B Word.vel", VelocityCurveFile({{"0", "zero"}}));
    Write("Factory/C Half.vel",
          "<rootnode><velocity-curve-point x=\"0\" y=\"0\"/><velocity-curve-point x=\"1\"/>"
          "</rootnode>");
    Write("Factory/D Broken.vel", "<rootnode><velocity-curve-point x=");
    Write("Factory/E Good.vel", VelocityCurveFile({{"0", "1"}, {"1", "0"}}));
    BrowsableVelocityEditor* browser = BuildEditor();
    ASSERT_NE(browser, nullptr) << mBuilder->GetLastError();
    DeprecatedVelocityCurveEditor& editor = *browser->GetEditor();
    browser->OnMenuResult(5);
    // Id 5 is index 4. The test stops here if the good curve did not load, since the cases compare
    // against it.
    ASSERT_EQ(browser->GetCurrentIndex(), 4);
    const auto before = Points(editor);
    struct Case
    {
        int row;
        bool clearsCurrent;
    };
    // The half point and the broken XML leave the current curve selected, while too many points
    // and a word instead of a number clear it to -1. In all four cases the points stay put.
    for (const Case c : {Case{3, false}, Case{4, false}, Case{1, true}, Case{2, true}})
    {
        // The good curve is loaded again before each case, because a case may have cleared the
        // current index.
        browser->OnMenuResult(5);
        browser->OnMenuResult(c.row);
        EXPECT_EQ(Points(editor), before) << c.row;
        EXPECT_EQ(browser->GetCurrentIndex(), c.clearsCurrent ? -1 : 4) << c.row;
    }
}

TEST_F(BrowsableVelocityEditorTest, FailedLoadsAndSavesLogWhereAndWhy)
{
    // Made before the widget so that the failures below are recorded. It also changes where the
    // user's curves live, so mUserFolder from SetUp no longer names the place and the folder is
    // asked for again further down.
    declarativeui_test::LogCapture log("midi debug\n");
    Write("Factory/A Many.vel",
          VelocityCurveFile({{"0", "0"}, {"0.2", "0"}, {"0.4", "0"}, {"0.6", "0"}, {"1", "1"}}));
    Write("Factory/B Broken.vel", "<rootnode><velocity-curve-point x=");
    BrowsableVelocityEditor* browser = BuildEditor();
    ASSERT_NE(browser, nullptr) << mBuilder->GetLastError();
    browser->OnMenuResult(1);
    browser->OnMenuResult(2);
    // The capture's own root holds the user's curves: first a file where
    // their folder should be, then a folder where the curve should be.
    const fs::path user = fs::path(BrowsableVelocityEditor::GetUserCurveFolder()).parent_path();
    ToolkitTest::WriteFile(user, "not a folder");
    EXPECT_FALSE(SaveAs(*browser, "Mine"));
    // The file has to go before a folder can be made under the same name.
    fs::remove(user);
    fs::create_directories(user / "Dir.vel");
    // Dir.vel exists, so the first Ok stops at the replace warning; the second gets as far as
    // writing, which fails because the target is a folder.
    EXPECT_FALSE(SaveAs(*browser, "Dir")) << "the first Ok warns";
    EXPECT_FALSE(SaveAs(*browser, "Dir"));

    const std::string factory = (mFolder / "Factory").string() + "/";
    struct Case
    {
        const char* category;
        std::string message;
    };
    const Case cases[] = {
        {"description", "[ LoadProfile ] [XML] Error on parse midi config file " + factory +
                            "A Many.vel : Velocity curve editor - Trying to load too many points"},
        {"midi",
         "[ LoadProfile ]  Error on opening XML file : filename_plug_prefmidi = " + factory + "B Broken.vel"},
        {"description", "[ SaveVelocityCurveFile ] [XML] Error on write midi config file " +
                            (user / "Mine.vel").string() + " : "},
        {"midi",
         "[ SaveVelocityCurveFile ]  Failed to save midi config pref on file " + (user / "Dir.vel").string()},
    };
    for (const Case& c : cases)
    {
        // Exactly one entry per failure: a message logged twice fails as surely as a missing one,
        // and the Ok that merely warned must not add its own.
        EXPECT_EQ(log.Count(c.category, "error", c.message), 1u)
            << c.message << "\nlogged: " << log.MessageOf("BrowsableVelocityEditor:");
        EXPECT_EQ(log.MessageOf(c.message).rfind("BrowsableVelocityEditor:", 0), 0u) << c.message;
    }
}

TEST_F(BrowsableVelocityEditorTest, SaveAsRefusesPathsAndAsksBeforeReplacing)
{
    Write("User/Taken.vel", VelocityCurveFile({{"0", "0"}, {"1", "1"}}));
    BrowsableVelocityEditor* browser = BuildEditor();
    ASSERT_NE(browser, nullptr) << mBuilder->GetLastError();
    // An empty name, the parent folder, a way out of the folder, a subfolder and a backslash are
    // refused even without a file of that name.
    for (const std::string name : {"", "..", "../Escaped", "Sub/Name", "Back\\Slash"})
    {
        EXPECT_FALSE(SaveAs(*browser, name)) << name;
        // This is where "../Escaped" would end up if it were joined to the user's folder.
        EXPECT_FALSE(fs::exists(mUserFolder.parent_path() / "Escaped.vel"));
    }
    const auto size = fs::file_size(mUserFolder / "Taken.vel");
    EXPECT_FALSE(SaveAs(*browser, "Taken")) << "the first Ok warns";
    EXPECT_EQ(fs::file_size(mUserFolder / "Taken.vel"), size);
    EXPECT_TRUE(SaveAs(*browser, "Taken")) << "the second replaces";
    // The size can serve as proof of a rewrite because the file made by the test holds "0" and
    // "1", while a saved one spells its numbers with six decimals.
    EXPECT_NE(fs::file_size(mUserFolder / "Taken.vel"), size);
}

TEST_F(BrowsableVelocityEditorTest, CrossOnAUserRowDeletesThatFileOnly)
{
    Write("Factory/Soft.vel", VelocityCurveFile({{"0", "0"}, {"1", "1"}}));
    Write("User/Soft.vel", VelocityCurveFile({{"0", "0"}, {"1", "1"}}));
    BrowsableVelocityEditor* browser = BuildEditor();
    ASSERT_NE(browser, nullptr) << mBuilder->GetLastError();
    // Row 0 is the factory curve and row 1 the user's, both named Soft, so a deletion that went by
    // name could hit the wrong file.
    for (std::size_t row : {0u, 1u})
    {
        VelocityCurveMenuContext& context = browser->BuildMenu();
        VelocityCurvePopupItem& item = *context.items[row];
        item.setSize(100, 20);
        // The click falls 4 pixels from the right edge of a 100 pixel row, where the cross is on a
        // row that can be deleted.
        item.mouseDown(MouseAt(item, 96.0f, 5.0f));
        EXPECT_EQ(context.deleteRequested, row == 1) << row;
        // The menu result is what acts on the request: the factory row carries none and is handled
        // as a choice, the user row has its file removed.
        browser->OnMenuResult(static_cast<int>(row) + 1);
        // A deletion shows the menu again; it is answered before the next.
        juce::PopupMenu::dismissAllActiveMenus();
        Pump(50);
    }
    EXPECT_TRUE(fs::exists(mFolder / "Factory/Soft.vel"));
    EXPECT_FALSE(fs::exists(mUserFolder / "Soft.vel"));
    EXPECT_EQ(browser->GetCurves().size(), 1u);
}

} // namespace
