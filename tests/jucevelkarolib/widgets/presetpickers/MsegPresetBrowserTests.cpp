#include "jucevelkarolib/src/widgets/presetpickers/MsegPresetBrowser.h"
#include "tests/support/NullUndoSystem.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "basictools/Paths.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::MsegPresetBrowser;
using WidgetTest::MouseAt;
using WidgetTest::SmartComponent;
using WidgetTest::WidgetParam;

// The history keeps the recorded functions of each step so a test can
// undo and redo them.
class StripUndo final : public Velkaro::Testing::NullUndoSystem
{
public:
    explicit StripUndo(WidgetTest::GestureLog& log) : mLog(log) {}
    void RecordFunctionChange(ChangeFunction redo, ChangeFunction undo, const std::string&) override
    {
        // Both lists grow together, so entries with the same index belong to the same recorded
        // change.
        mRedo.push_back(std::move(redo));
        mUndo.push_back(std::move(undo));
    }
    void RecordFunctionChange(ChangeFunction redo, ChangeFunction undo, const std::string& name,
                              const void*) override
    {
        // The extra pointer is dropped and the call forwarded, so a change ends up in the same
        // lists whichever overload is used.
        RecordFunctionChange(std::move(redo), std::move(undo), name);
    }
    // Runs the newest function without removing it, so CanUndo stays true and a repeated call runs
    // the same function again. The list must not be empty, hence the CanUndo check in the test
    // before the first call.
    void Undo() override { mUndo.back()(); }
    bool CanUndo() const override { return !mUndo.empty(); }
    void Redo() override { mRedo.back()(); }
    bool CanRedo() const override { return !mRedo.empty(); }
    void BeginTransaction(const std::string& name, bool) override
    {
        mOpen = true;
        // The name goes into the log as well, so the tests also pin down the text given to the
        // step.
        mLog.push_back("undo begin " + name);
    }
    void EndTransaction(bool) override
    {
        mOpen = false;
        mLog.push_back("undo end");
    }
    bool IsTransactionOpen() const override { return mOpen; }
    // A new step is announced exactly when none is open, which is what makes the strip join a step
    // that is already running.
    bool WillStartNewTransaction() const override { return !mOpen; }

    // Public so that a test can pretend a step is open without going through BeginTransaction,
    // which would add a log line.
    bool mOpen = false;
    std::vector<ChangeFunction> mRedo;
    std::vector<ChangeFunction> mUndo;

private:
    WidgetTest::GestureLog& mLog;
};

// Supplies the builder with the undo system above. The member is mutable because the const getter
// has to hand out a pointer that allows changes.
class StripPresetManager : public Velkaro::JuceVelkaroLib::IPresetManager
{
public:
    explicit StripPresetManager(WidgetTest::GestureLog& log) : mUndo(log) {}
    Velkaro::WrapperLib::IUndoSystem* GetUndoSystem() const override { return &mUndo; }
    mutable StripUndo mUndo;
};

// Parameter 7 picks the envelope (items "none", "env1", "env2"); 1 and 2
// are the two envelopes' values. Preset k stores 0.1 * k.
class MsegPresetBrowserTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The builder gets a plain pointer to a member of this fixture, and it has to be set
        // before a test builds its strip.
        mBuilder->mPresetManager = &mPresets;
        // The value 0.5 selects "env1", so a test that does not touch parameter 7 works on the
        // first envelope.
        mTable.parameters[7] = WidgetParam{"envelope", {"none", "env1", "env2"}, 0.5f};
        mTable.parameters[1] = WidgetParam{"env1"};
        mTable.parameters[2] = WidgetParam{"env2"};
        // Factory presets live in the installation's folder.
        mRootPath = mResources.string() + "/StripPresets/";
        fs::remove_all(mRootPath);
    }

    void TearDown() override
    {
        fs::remove_all(mRootPath);
        WidgetFixture::TearDown();
    }

    // Writes the preset files, then builds the strip and returns it, or null when the build fails.
    // A negative files value means one file per button; giving another number makes the two counts
    // differ. Any text in children replaces the generated scroll buttons, slots and preset buttons
    // altogether.
    MsegPresetBrowser* BuildStrip(int slots, int presets, const std::string& attributes,
                                  const std::string& children = "", int files = -1)
    {
        // File Pk holds 0.1 * k, so P3 stores 0.300000. Button titles count from 1 and files from
        // 0: the button titled Preset4 is index 3 and loads P3.
        for (int k = 0; k < (files < 0 ? presets : files); ++k)
            ToolkitTest::WriteFile(fs::path(mRootPath) / "Factory" / ("P" + std::to_string(k) + ".xml"),
                                   "<rootnode><size nb-params=\"1\"/><param id=\"0\" value=\"" +
                                       std::to_string(0.1 * k) + "\"/></rootnode>");
        std::string inner = children;
        if (children.empty())
        {
            inner = R"(<button title="strip_ScrollLeft" x="0" y="0" w="10" h="20"/>)"
                    R"(<button title="strip_ScrollRight" x="290" y="0" w="10" h="20"/>)";
            // The parts are tied to the strip by the title prefix "strip_". Slots stand side by
            // side at x = 10, 50, 90 and so on, while the preset buttons start in a different
            // place and size, so a button found at a slot's bounds must have been moved there.
            for (int i = 1; i <= slots; ++i)
                inner += R"(<smartcomponent title="strip_Slot)" + std::to_string(i) + R"(" x=")" +
                         std::to_string(10 + 40 * (i - 1)) + R"(" y="0" w="40" h="20"/>)";
            for (int i = 1; i <= presets; ++i)
                inner += R"(<button title="strip_Preset)" + std::to_string(i) +
                         R"(" x="0" y="30" w="20" h="20"/>)";
        }
        const std::string components =
            std::string(WidgetTest::kMessagePopupXml) +
            R"(<msegpresetbrowser title="strip" param="7" x="0" y="0" w="300" h="60" )" + attributes + ">" +
            inner + "</msegpresetbrowser>";
        const std::string actions =
            R"(<localpresetmanager title="lpm" extension="xml" path="StripPresets" handler="strip">)"
            R"(<controlled-block><controlled param="1"/></controlled-block>)"
            R"(<controlled-block><controlled param="2"/></controlled-block></localpresetmanager>)";
        if (!Build(components, actions))
            return nullptr;
        return Widget<MsegPresetBrowser>("strip");
    }

    // Lists the visible buttons by their title number, counted from 1, while GetOffset counts from
    // 0.
    static std::vector<int> Visible(MsegPresetBrowser& strip)
    {
        std::vector<int> shown;
        for (std::size_t i = 0; i < strip.GetPresetButtons().size(); ++i)
            if (strip.GetPresetButtons()[i]->isVisible())
                shown.push_back(static_cast<int>(i) + 1);
        return shown;
    }

    // Calls the strip's click handler directly, so even a disabled button can be clicked. The
    // scroll test relies on that at the right end.
    static void Click(MsegPresetBrowser& strip, SmartComponent* component)
    {
        ASSERT_NE(component, nullptr);
        strip.ComponentClicked(component, MouseAt(*component, 2, 2));
    }

    // Counts the load signals in mLoads from now on. Returns 0 when connected and -1 when the
    // strip has no such signal, so the caller can assert on it.
    int CountLoads(MsegPresetBrowser& strip)
    {
        Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
        if (!strip.GetSignal("PresetLoaded", entry))
            return -1;
        using Signal = Velkaro::JuceVelkaroLib::DeclarativeUI::SignalOf<
            Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void>;
        // The scoped connections end the link when the vector is cleared or destroyed, which keeps
        // the lambda from outliving the counter it changes.
        mConnections.push_back(boost::any_cast<Signal*>(entry.value)->connect([this] { ++mLoads; }));
        return 0;
    }

    std::string mRootPath;
    // The log belongs to the base fixture, which is constructed before this member, so the
    // reference is valid here.
    StripPresetManager mPresets{mTable.log};
    int mLoads = 0;
    std::vector<boost::signals2::scoped_connection> mConnections;
};

TEST_F(MsegPresetBrowserTest, ScrollButtonsMoveTheVisibleWindowByTheirStep)
{
    MsegPresetBrowser* strip = BuildStrip(3, 8, R"(scroll-step="2")");
    ASSERT_NE(strip, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(Visible(*strip), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(strip->GetLeftButton()->isEnabled());
    EXPECT_EQ(strip->GetPresetButtons()[0]->getBounds(), juce::Rectangle<int>(10, 0, 40, 20));

    struct Step
    {
        bool right;
        std::size_t offset;
        bool leftEnabled;
        bool rightEnabled;
    };
    // Eight buttons in three slots leave 8 - 3 = 5 as the highest offset. Going right by 2 gives
    // 2, 4 and then 5 instead of 6, and another click stays at 5. Going left gives 3, 1 and then 0
    // instead of -1.
    const Step steps[] = {
        {true, 2, true, true},  {true, 4, true, true},  {true, 5, true, false},  {true, 5, true, false},
        {false, 3, true, true}, {false, 1, true, true}, {false, 0, false, true},
    };
    for (const Step& s : steps)
    {
        Click(*strip, s.right ? strip->GetRightButton() : strip->GetLeftButton());
        EXPECT_EQ(strip->GetOffset(), s.offset);
        EXPECT_EQ(strip->GetLeftButton()->isEnabled(), s.leftEnabled) << s.offset;
        EXPECT_EQ(strip->GetRightButton()->isEnabled(), s.rightEnabled) << s.offset;
        const std::vector<int> expected{static_cast<int>(s.offset) + 1, static_cast<int>(s.offset) + 2,
                                        static_cast<int>(s.offset) + 3};
        EXPECT_EQ(Visible(*strip), expected);
        // The first visible button has to sit in the first slot, whatever the offset is.
        EXPECT_EQ(strip->GetPresetButtons()[s.offset]->getBounds(), juce::Rectangle<int>(10, 0, 40, 20));
    }
}

TEST_F(MsegPresetBrowserTest, FewerButtonsThanSlotsOrAZeroStepNeverScroll)
{
    struct Case
    {
        int slots;
        int presets;
        std::string attributes;
    };
    // Too few buttons, exactly as many as slots, and more buttons but a step of 0.
    const Case cases[] = {{3, 2, ""}, {3, 3, ""}, {2, 4, R"(scroll-step="0")"}};
    for (const Case& c : cases)
    {
        fs::remove_all(mRootPath);
        // Runs the fixture's own cycle by hand, so each case starts with a fresh builder and an
        // empty preset folder.
        TearDown();
        SetUp();
        MsegPresetBrowser* strip = BuildStrip(c.slots, c.presets, c.attributes);
        ASSERT_NE(strip, nullptr) << mBuilder->GetLastError();
        Click(*strip, strip->GetRightButton());
        EXPECT_EQ(strip->GetOffset(), 0u) << c.presets << c.attributes;
        EXPECT_EQ(Visible(*strip).size(), static_cast<std::size_t>(std::min(c.slots, c.presets)));
        EXPECT_FALSE(strip->GetLeftButton()->isEnabled());
        // Being enabled depends on whether buttons are left beyond the slots and not on the step:
        // with four buttons, two slots and step 0 the right button is enabled although a click
        // moves nothing.
        EXPECT_EQ(strip->GetRightButton()->isEnabled(), c.presets > c.slots);
    }
}

TEST_F(MsegPresetBrowserTest, PresetClickLoadsIntoTheSelectedEnvelopeAsOneUndoStep)
{
    MsegPresetBrowser* strip = BuildStrip(3, 4, "");
    ASSERT_NE(strip, nullptr) << mBuilder->GetLastError();
    ASSERT_EQ(CountLoads(*strip), 0);
    mBuilder->Change(7, 0.9f); // "env2"
    EXPECT_EQ(strip->GetTarget(), 1);
    // Drops the entries made by choosing the envelope, so the comparison below covers the click
    // alone.
    mTable.log.clear();
    Click(*strip, strip->GetPresetButtons()[3]);
    // The fourth button loads P3 and its 0.3. The target is 1, so the value goes to parameter 2.
    EXPECT_NEAR(mTable.parameters[2].value, 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.0f);
    EXPECT_EQ(mTable.log,
              (WidgetTest::GestureLog{"undo begin MSEG Envelope : Preset Load", "set 2 0.300", "undo end"}));
    EXPECT_EQ(mLoads, 1);

    // Undo and redo announce the load again, until the strip is gone.
    ASSERT_TRUE(mPresets.mUndo.CanUndo());
    mPresets.mUndo.Undo();
    mPresets.mUndo.Redo();
    // One load, one undo and one redo make three announcements.
    EXPECT_EQ(mLoads, 3);

    // A step already open takes the load without a new one.
    mPresets.mUndo.mOpen = true;
    mTable.log.clear();
    Click(*strip, strip->GetPresetButtons()[1]);
    EXPECT_EQ(mTable.log, (WidgetTest::GestureLog{"set 2 0.100"}));
    mPresets.mUndo.mOpen = false;

    // The listener goes first, then builder and widgets. The recorded function has to notice that
    // its strip no longer exists and still report success.
    mConnections.clear();
    mBuilder.reset();
    mRoot.reset();
    EXPECT_TRUE(mPresets.mUndo.mUndo.front()()) << "the recorded step outlives the strip harmlessly";
}

TEST_F(MsegPresetBrowserTest, NoEnvelopeSelectedShowsTheManagersError)
{
    MsegPresetBrowser* strip = BuildStrip(3, 2, "");
    ASSERT_NE(strip, nullptr) << mBuilder->GetLastError();
    ASSERT_EQ(CountLoads(*strip), 0);
    mBuilder->Change(7, 0.0f); // "none"
    EXPECT_EQ(strip->GetTarget(), -1);
    auto* popup = Widget<MessagePopup>("MessagePopup");
    // Hidden beforehand, so the popup seen after the click comes from the failed load.
    popup->setVisible(false);
    Click(*strip, strip->GetPresetButtons()[1]);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetMessageWidget()->GetText(), "Could not load/save parameters.");
    EXPECT_EQ(mLoads, 0);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.0f);
    // The step is opened before the load is tried, so a failure has to close it as well, or later
    // changes would be added to it.
    EXPECT_EQ(mTable.log.back(), "undo end") << "the step opened for the click is closed";
}

TEST_F(MsegPresetBrowserTest, MissingPartsOfTheStripFailTheBuild)
{
    struct Case
    {
        std::string children;
        int files;
        std::string message;
    };
    // In the first two cases the hand-written children hold one scroll button only, and the
    // missing one is reported. The third has both scroll buttons and two preset buttons but three
    // files.
    const Case cases[] = {
        {R"(<button title="strip_ScrollRight" x="0" y="0" w="9" h="9"/>)", 0,
         "Mseg Preset Browser : No left scroll button defined"},
        {R"(<button title="strip_ScrollLeft" x="0" y="0" w="9" h="9"/>)", 0,
         "Mseg Preset Browser : No right scroll button defined"},
        {"", 3, "Mseg Preset Browser : Number of buttons and presets don't match."},
    };
    for (const Case& c : cases)
    {
        // Clears the files of the case before, as the third case depends on the exact number of
        // presets.
        fs::remove_all(mRootPath);
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        EXPECT_EQ(BuildStrip(2, 2, "", c.children, c.files), nullptr);
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

} // namespace
