/*
 * Drives a preset combo box, its two popups and a preset manager, all built from small XML
 * snippets, without opening a menu on screen. Typically a test writes preset files, builds the
 * GUI, asks the browser for its menu record and hands OnMenuResult the id a user would have
 * picked. The effects are then read from the parameter table, the popups and the disk. Ids and
 * indices tie the steps together: id n stands for preset n - 1, with factory presets counted
 * before user presets and the save entries numbered after both.
 */
#include "jucevelkarolib/src/widgets/presetpickers/LocalPresetComboboxBrowser.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/presetpickers/LocalPresetComboboxBrowserControlled.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::LocalPresetComboboxBrowser;
using Velkaro::JuceVelkaroLib::LocalPresetComboboxBrowserControlled;
using Velkaro::JuceVelkaroLib::LocalPresetManager;
using Velkaro::JuceVelkaroLib::LocalPresetMenuRecord;
using Velkaro::JuceVelkaroLib::LocalPresetPopupItem;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::TextBox;
using WidgetTest::MouseAt;
using WidgetTest::SmartComponent;
using WidgetTest::WidgetParam;

// The browser refuses to build without this popup. The titles are the link between the parts: the
// save test looks up the popup, the editor and both buttons by these exact strings, so a title
// changed here has to change there too.
constexpr const char* kBrowserSavePopup =
    R"(<smartcomponent title="LocalPresetSavePopup" x="0" y="200" w="300" h="100">)"
    R"(<textbox title="Save LocalPreset Name Editor" x="0" y="0" w="200" h="20"/>)"
    R"(<button title="LocalPreset Save Buttons Ok" x="0" y="50" w="90" h="20"/>)"
    R"(<button title="LocalPreset Save Buttons Cancel" x="100" y="50" w="90" h="20"/>)"
    R"(</smartcomponent>)";

// Makes a preset that stores one parameter. The id is a position inside the controlled block, not
// a number in the parameter table: the same id 0 lands in parameter 1 for the first target and in
// parameter 2 for the second. Callers pass the flag that matches the folder they write to,
// "Factory" or "User".
std::string BrowserPresetFile(const std::string& flag, const std::string& value)
{
    return "<rootnode><protection flag=\"" + flag + "\"/><size nb-params=\"1\"/><param id=\"0\" value=\"" +
           value + "\"/></rootnode>";
}

// Parameter 1 is the target's value, 9 its 16-byte preset name and 5 a
// discrete target selector of three items.
class LocalPresetBrowserTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the parameter table and the resources folder used
        // below belong to it.
        WidgetFixture::SetUp();
        mTable.parameters[1] = WidgetParam{"level"};
        mTable.parameters[2] = WidgetParam{"other"};
        WidgetParam name{"name"};
        name.isData = true;
        // Sixteen zero bytes make an empty name, so a freshly built browser shows its none text
        // and no preset counts as selected.
        name.data = std::vector<std::uint8_t>(16, 0);
        mTable.parameters[9] = name;
        mTable.parameters[5] = WidgetParam{"target", {"a", "b", "c"}};
        mTable.parameters[6] = WidgetParam{"continuous"};
        // Factory presets in the installation's folder, user presets in the
        // per-user one.
        mRootPath = mResources.string() + "/BrowserPresets/";
        mUserRootPath = CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder() +
                        "/Velkaro/Tavorin/BrowserPresets/";
        // A run that stopped early may have left presets behind, and one extra file would shift
        // the menu ids the tests spell out. Removing a folder that does not exist is no error for
        // remove_all.
        fs::remove_all(mRootPath);
        fs::remove_all(mUserRootPath);
    }

    void TearDown() override
    {
        // The user folder lies under the program data folder and not under the fixture's
        // resources, so it has to be removed here by name.
        fs::remove_all(mRootPath);
        fs::remove_all(mUserRootPath);
        WidgetFixture::TearDown();
    }

    void Write(const std::string& relative, const std::string& text)
    {
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        // "User/Mine.xml" goes below the user root, everything else below the factory root. The
        // prefix stays in the path, so the file ends up in a "User" subfolder of that root.
        ToolkitTest::WriteFile(
            fs::path(relative.rfind("User/", 0) == 0 ? mUserRootPath : mRootPath) / relative, text);
    }

    // A fresh builder over an emptied root, for one more build in a test.
    void Rebuild()
    {
        // An error text is read from the builder after a failed build, so each expected failure
        // gets a builder of its own. The new builder knows no element types until the registries
        // are set, and the root is emptied so that widgets of the previous build cannot be found
        // by title.
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
    }

    // Puts together the GUI of most tests here. The popups come as a pair, so leaving out just one
    // of them takes a hand-written build. The element text is pasted straight after "<", which
    // lets a caller append attributes to the element name.
    bool BuildBrowser(const std::string& browserAttributes, bool withPopups = true,
                      const std::string& element = "localpresetcombobrowser", bool linked = true)
    {
        const std::string components = std::string(withPopups ? WidgetTest::kMessagePopupXml : "") +
                                       (withPopups ? kBrowserSavePopup : "") + "<" + element +
                                       R"( title="browser" x="0" y="0" w="120" h="20" )" + browserAttributes +
                                       "/>";
        // The manager gets two targets. Target 0 controls parameter 1 and keeps its preset name in
        // parameter 9; target 1 controls parameter 2 and has no name parameter. The handler
        // attribute names the browser by title, and without it the browser has no manager.
        const std::string actions =
            std::string(R"(<localpresetmanager title="lpm" extension="xml" path="BrowserPresets" )") +
            (linked ? R"(handler="browser")" : "") +
            R"(><controlled-block preset-name-param="9"><controlled param="1"/></controlled-block>)"
            R"(<controlled-block><controlled param="2"/></controlled-block></localpresetmanager>)";
        return Build(components, actions);
    }

    LocalPresetComboboxBrowser* Browser() const { return Widget<LocalPresetComboboxBrowser>("browser"); }
    LocalPresetManager* Manager() const
    {
        return dynamic_cast<LocalPresetManager*>(mBuilder->GetShared().mActions.at("lpm"));
    }
    MessagePopup* Popup() const { return Widget<MessagePopup>("MessagePopup"); }

    // The menu as rows: "header X", "---", "<id> name", "<id> name (off)".
    static std::vector<std::string> Rows(LocalPresetMenuRecord& record)
    {
        // Flattens the menu into text so that a whole menu can be compared in one expectation,
        // including order, ids and disabled entries.
        std::vector<std::string> rows;
        for (juce::PopupMenu::MenuItemIterator it(record.menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSeparator)
                rows.push_back("---");
            else if (item.isSectionHeader)
                rows.push_back("header " + item.text.toStdString());
            else
            {
                std::string text = item.text.toStdString();
                // Preset entries are drawn by a component of their own, wrapped as the first child
                // of the item's custom component. When that child is a preset item its name
                // replaces the menu text; other entries such as "Save" keep theirs.
                if (item.customComponent != nullptr && item.customComponent->getNumChildComponents() > 0)
                    if (auto* custom =
                            dynamic_cast<LocalPresetPopupItem*>(item.customComponent->getChildComponent(0)))
                        text = custom->getName().toStdString();
                rows.push_back(std::to_string(item.itemID) + " " + text + (item.isEnabled ? "" : " (off)"));
            }
        }
        return rows;
    }

    // Presses a button of the message popup by calling its click handler directly. In the delete
    // question button 0 confirms and button 1 cancels. A failed assertion leaves only this helper,
    // not the calling test.
    void Answer(std::size_t button)
    {
        ASSERT_NE(Popup()->GetButton(button), nullptr);
        Popup()->ComponentClicked(Popup()->GetButton(button), MouseAt(*Popup()->GetButton(button), 5, 5));
    }

    std::string mRootPath;
    std::string mUserRootPath;
};

TEST_F(LocalPresetBrowserTest, MenuListsFactoryThenUserPresetsAndChoosingOneLoadsIt)
{
    // The two groups store different values, 0.1 for the factory presets and 0.4 and 0.5 for the
    // user ones, so the loaded value tells which file was read.
    for (const char* name : {"A", "B", "C"})
        Write(std::string("Factory/") + name + ".xml", BrowserPresetFile("Factory", "0.1"));
    Write("User/Mine.xml", BrowserPresetFile("User", "0.4"));
    Write("User/Yours.xml", BrowserPresetFile("User", "0.5"));
    ASSERT_TRUE(BuildBrowser(R"(show-save="1" show-preset-name="1" browser-header="Presets")"))
        << mBuilder->GetLastError();
    LocalPresetComboboxBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->GetText(), "None");

    // The ids run on across both groups: three factory presets take 1 to 3, two user presets 4 and
    // 5, then Save gets 6 and Save As 7. Headers and separators show no id. Save is disabled while
    // no preset is selected.
    EXPECT_EQ(Rows(browser->BuildMenu()),
              (std::vector<std::string>{"header Presets", "1 A", "2 B", "3 C", "---", "4 Mine", "5 Yours",
                                        "---", "6 Save (off)", "7 Save As"}));
    // Id 5 is index 4, the second user preset. Loading it has to move the parameter, the selection
    // and the shown name together.
    browser->OnMenuResult(5);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.5f);
    EXPECT_EQ(browser->GetSelectedIndex(), 4);
    EXPECT_EQ(browser->GetCurrentPresetName(), "Yours");
    EXPECT_EQ(browser->GetText(), "Yours");

    // Two ways of counting meet here. Rows counts headers and separators, so "Save" is row 8,
    // while record.items holds presets only, so items[0] is A, items[3] is Mine and items[4] is
    // Yours.
    LocalPresetMenuRecord& record = browser->BuildMenu();
    EXPECT_EQ(Rows(record)[8], "6 Save") << "a user preset is selected";
    EXPECT_TRUE(record.items[4]->IsTicked());
    EXPECT_FALSE(record.items[3]->IsTicked());
    EXPECT_FALSE(record.items[0]->IsDeletable());
    EXPECT_TRUE(record.items[3]->IsDeletable());

    // Going back to a factory preset has to disable Save again, since Save overwrites the selected
    // file.
    browser->OnMenuResult(2);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.1f);
    EXPECT_EQ(Rows(browser->BuildMenu())[8], "6 Save (off)") << "a factory preset is selected";
}

TEST_F(LocalPresetBrowserTest, SubFolderPresetsShowUnderOneSectionHeader)
{
    Write("Factory/Bass/Deep.xml", BrowserPresetFile("Factory", "0.1"));
    Write("Factory/Bass/Round.xml", BrowserPresetFile("Factory", "0.2"));
    Write("Factory/Lead.xml", BrowserPresetFile("Factory", "0.3"));
    const std::string components = std::string(WidgetTest::kMessagePopupXml) + kBrowserSavePopup +
                                   R"(<localpresetcombobrowser title="browser" x="0" y="0" w="120" h="20"/>)";
    ASSERT_TRUE(Build(components, R"(<localpresetmanager title="lpm" extension="xml" path="BrowserPresets" )"
                                  R"(show-subfolders="1" handler="browser"><controlled-block>)"
                                  R"(<controlled param="1"/></controlled-block></localpresetmanager>)"))
        << mBuilder->GetLastError();
    // Presets directly in the factory folder come before those of subfolders, and the section
    // header takes no id. Lead is 1, so the Bass presets go on with 2 and 3. The separator after
    // the factory group appears even though there are no user presets.
    EXPECT_EQ(Rows(Browser()->BuildMenu()),
              (std::vector<std::string>{"1 Lead", "header Bass", "2 Deep", "3 Round", "---"}));
    Browser()->OnMenuResult(3);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.2f);
}

TEST_F(LocalPresetBrowserTest, PressOnTheCrossDeletesAUserPresetAfterConfirmation)
{
    Write("Factory/Keep.xml", BrowserPresetFile("Factory", "0.1"));
    Write("User/Gone.xml", BrowserPresetFile("User", "0.4"));
    ASSERT_TRUE(BuildBrowser("")) << mBuilder->GetLastError();
    LocalPresetComboboxBrowser* browser = Browser();

    // One press on a menu entry: which preset, how far right, and whether a deletion has to be
    // requested instead of a load.
    struct Case
    {
        std::size_t item;
        float x;
        bool asks;
    };
    const Case cases[] = {
        {0, 95.0f, false}, // a factory entry has no cross: it loads
        {1, 20.0f, false}, // left of the cross: it loads
        {1, 95.0f, true},
    };
    for (const Case& c : cases)
    {
        // Hidden before each case, so a visible popup afterwards can come only from this press.
        Popup()->setVisible(false);
        LocalPresetMenuRecord& record = browser->BuildMenu();
        LocalPresetPopupItem& item = *record.items[c.item];
        // The item is given a size by hand, as no menu is open to lay it out. At a width of 100, x
        // = 95 falls on the cross and x = 20 does not.
        item.setSize(100, 20);
        item.mouseDown(MouseAt(item, c.x, 5.0f));
        EXPECT_EQ(record.deleteRequested, c.asks) << c.item << " " << c.x;
        // A press only sets the flag on the record; the browser acts on it when the menu result
        // arrives. The same id 2 therefore loads the preset in the second case and asks for its
        // deletion in the third.
        browser->OnMenuResult(static_cast<int>(c.item) + 1);
        EXPECT_EQ(Popup()->isVisible(), c.asks) << c.item << " " << c.x;
    }
    // The popup checked here is the one the last case left open, so that case has to stay at the
    // end of the table.
    EXPECT_EQ(Popup()->GetTitleWidget()->GetText(), "Delete Preset");
    EXPECT_EQ(Popup()->GetMessageWidget()->GetText(), "Are you sure you want to remove this preset ?");
    Answer(1);
    EXPECT_TRUE(fs::exists(mUserRootPath + "User/Gone.xml")) << "cancel keeps the file";

    // Cancelling ended the first request, so the whole sequence of menu, press and result is
    // repeated before it can be confirmed.
    LocalPresetMenuRecord& record = browser->BuildMenu();
    record.items[1]->setSize(100, 20);
    record.items[1]->mouseDown(MouseAt(*record.items[1], 95.0f, 5.0f));
    browser->OnMenuResult(2);
    Answer(0);
    EXPECT_FALSE(fs::exists(mUserRootPath + "User/Gone.xml"));
    EXPECT_TRUE(Manager()->GetUserPresets().empty());
}

TEST_F(LocalPresetBrowserTest, SaveAsWritesANewPresetAndRefusesAnExistingName)
{
    Write("User/Taken.xml", BrowserPresetFile("User", "0.9"));
    ASSERT_TRUE(BuildBrowser(R"(show-save="1" show-preset-name="1")")) << mBuilder->GetLastError();
    LocalPresetComboboxBrowser* browser = Browser();
    auto* editor = Widget<TextBox>("Save LocalPreset Name Editor");
    auto* ok = Widget<Button>("LocalPreset Save Buttons Ok");
    auto* cancel = Widget<Button>("LocalPreset Save Buttons Cancel");
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    SmartComponent* savePopup = Component("LocalPresetSavePopup");

    // Runs one complete Save As: open the popup from the menu, type a name and press a button. The
    // save popup closes whichever button is used and even when the name is refused; a refusal
    // shows in the message popup instead.
    const auto saveAs = [&](const std::string& name, Button* button)
    {
        browser->BuildMenu();
        browser->OnMenuResult(browser->GetSaveAsId());
        EXPECT_TRUE(savePopup->isVisible());
        EXPECT_TRUE(browser->IsSavePopupOpen());
        editor->SetText(name);
        browser->ComponentClicked(button, MouseAt(*button, 5, 5));
        EXPECT_FALSE(savePopup->isVisible());
        EXPECT_FALSE(browser->IsSavePopupOpen());
    };

    mTable.parameters[1].value = 0.25f;
    // Cancel comes first with the name "Fresh", so the later save under that name also shows that
    // the cancelled attempt left nothing behind.
    saveAs("Fresh", cancel);
    EXPECT_FALSE(fs::exists(mUserRootPath + "User/Fresh.xml"));

    saveAs("Taken", ok);
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_EQ(Popup()->GetMessageWidget()->GetText(), "Preset already existing. Please choose another name.");
    EXPECT_EQ(Manager()->GetUserPresets(), std::vector<std::string>{"Taken"});

    Popup()->setVisible(false);
    // A name that would lead out of the preset folder is turned down before the name check for
    // duplicates could matter, and it has a message of its own.
    saveAs("../Outside", ok);
    EXPECT_EQ(Popup()->GetMessageWidget()->GetText(), "Invalid file name.");

    // "Fresh" is written after "Taken" but gets index 0, so the list is ordered by name and not by
    // time of creation. The new preset is selected at once and the editor is emptied for the next
    // use.
    saveAs("Fresh", ok);
    EXPECT_TRUE(fs::exists(mUserRootPath + "User/Fresh.xml"));
    EXPECT_EQ(browser->GetSelectedIndex(), 0);
    EXPECT_EQ(browser->GetText(), "Fresh");
    EXPECT_EQ(editor->GetText(), "");

    // "Save" overwrites the selected user preset without asking.
    mTable.parameters[1].value = 0.75f;
    browser->BuildMenu();
    browser->OnMenuResult(browser->GetSaveId());
    // The parameter is moved away from 0.75 first, so the last expectation can hold only if the
    // value comes back from the overwritten file.
    mTable.parameters[1].value = 0.0f;
    browser->BuildMenu();
    browser->OnMenuResult(1);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.75f);
}

TEST_F(LocalPresetBrowserTest, LongNamesEndInDotsAndTheManagerTellsOfNewNames)
{
    Write("User/Mine.xml", BrowserPresetFile("User", "0.4"));
    ASSERT_TRUE(BuildBrowser(R"(show-preset-name="1" none-text="-")")) << mBuilder->GetLastError();
    LocalPresetComboboxBrowser* browser = Browser();
    EXPECT_EQ(browser->GetText(), "-");

    const std::string longName = "An Extremely Long Preset Name!";
    // Takes the first 16 of 30 characters, "An Extremely Lon". They fill the parameter completely
    // and leave no zero byte at the end, so the name has to be read by length.
    mTable.parameters[9].data.assign(longName.begin(), longName.begin() + 16);
    // The bytes were put straight into the table, so this call is what passes the change on to the
    // browser.
    mBuilder->Notify(9);
    EXPECT_EQ(browser->GetCurrentPresetName(), longName.substr(0, 16));
    // No preset carries this name. The browser still shows it, with -1 as its selection.
    EXPECT_EQ(browser->GetSelectedIndex(), -1);
    const std::string shown = browser->GetText();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // Text may take up nine tenths of the 120 pixel width, 108 pixels, and the dots count towards
    // that limit.
    EXPECT_LE(browser->GetScaledFont().getStringWidthFloat(shown), 0.9f * 120.0f);

    const std::string mine = "Mine";
    std::vector<std::uint8_t> bytes(mine.begin(), mine.end());
    // The short name is padded with zeros to the fixed 16 bytes. They must not count as part of
    // the name, or "Mine" would not match the preset at index 0.
    bytes.resize(16, 0);
    mTable.parameters[9].data = bytes;
    mBuilder->Notify(9);
    EXPECT_EQ(browser->GetSelectedIndex(), 0);
    EXPECT_EQ(browser->GetText(), "Mine");
}

TEST_F(LocalPresetBrowserTest, TheGuiMustLinkAManagerAndHoldBothPopups)
{
    struct Case
    {
        bool popups;
        bool linked;
        std::string element;
        std::string message;
    };
    // With both popups absent it is the save popup that gets reported. The third case adds
    // param="6" through the element text; that parameter has no items and is therefore not
    // discrete.
    const Case cases[] = {
        {true, false, "localpresetcombobrowser", "Local Preset Combo Browser : no manager linked."},
        {false, true, "localpresetcombobrowser", "Mandatory component local preset save popup not found"},
        {true, true, R"(localpresetcombobrowser_controlled param="6")",
         "Local Preset Combo Browser Controlled: parameter must be discrete."},
    };
    for (const Case& c : cases)
    {
        Rebuild();
        EXPECT_FALSE(BuildBrowser("", c.popups, c.element, c.linked)) << c.message;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
    Rebuild();
    // Written out by hand because the save popup has to be there while the message popup is not,
    // which BuildBrowser cannot express.
    EXPECT_FALSE(
        Build(std::string(kBrowserSavePopup) +
                  R"(<localpresetcombobrowser title="browser" x="0" y="0" w="120" h="20"/>)",
              R"(<localpresetmanager title="lpm" extension="xml" path="BrowserPresets" handler="browser">)"
              R"(<controlled-block><controlled param="1"/></controlled-block></localpresetmanager>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Mandatory component MessagePopup not found"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(LocalPresetBrowserTest, ControlledBrowserServesTheTargetItsParameterSelects)
{
    Write("User/Mine.xml", BrowserPresetFile("User", "0.4"));
    ASSERT_TRUE(BuildBrowser(R"(param="5" target-id-offset="1")", true, "localpresetcombobrowser_controlled"))
        << mBuilder->GetLastError();
    auto* browser = Widget<LocalPresetComboboxBrowserControlled>("browser");
    ASSERT_NE(browser, nullptr);
    struct Case
    {
        float value;
        std::int64_t target;
    };
    // The target is the selected item minus the offset 1: 0.9 picks item 2 and gives target 1, 0.5
    // picks item 1 and gives 0. At 0.0 item 0 would give -1, which is held at 0.
    for (const Case& c : {Case{0.9f, 1}, Case{0.5f, 0}, Case{0.0f, 0}})
    {
        mBuilder->Change(5, c.value);
        EXPECT_EQ(browser->GetTargetIndex(), c.target) << c.value;
    }
    // The loop ended on target 0, so the second target is selected again. The preset's 0.4 then
    // has to reach parameter 2 and leave parameter 1 alone.
    mBuilder->Change(5, 0.9f);
    browser->BuildMenu();
    browser->OnMenuResult(1);
    EXPECT_FLOAT_EQ(mTable.parameters[2].value, 0.4f) << "the second target's parameter";
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.0f);
}

} // namespace
