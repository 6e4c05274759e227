/*
 * A minimal playlist view is filled with named rows and driven through its layout, filter,
 * selection and drag entry points. RecordingPlaylistView stores the hook calls for activated rows
 * and popup menus in two lists, which the tests read back. The fixture registers it as a markup
 * element. BuildView creates one from markup, Fill gives it two groups of rows, and Click hands a
 * click on a row straight to the view. Signals and slots are fetched by name and cast to their
 * exact types before use. Row indexes count headers too, so row 0 is a header in a filled view.
 */
#include "jucevelkarolib/src/widgets/lists/PlaylistViewBase.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
using Velkaro::JuceVelkaroLib::EditableButton;
using Velkaro::JuceVelkaroLib::PlaylistViewBase;
using Velkaro::JuceVelkaroLib::PresetData;
using WidgetTest::MouseAt;
using WidgetTest::SmartComponent;

// The smallest playlist view: it records its hooks and drops nothing.
class RecordingPlaylistView final : public PlaylistViewBase
{
public:
    using PlaylistViewBase::PlaylistViewBase;

    // The attributes are read after construction, so a view can also be made from a name alone, as
    // the drag test does.
    static std::unique_ptr<SmartComponent> Create(const Node* node, const std::string& name,
                                                  UI::SShared& shared)
    {
        auto view = std::make_unique<RecordingPlaylistView>(name);
        view->ReadPlaylistViewAttributes(node, shared);
        return view;
    }

    std::string GetDragDescription() override { return "presets"; }
    // Always empty, so the preset count a test sees cannot come from here.
    std::vector<PresetData> GetSelectedPresets() override { return {}; }
    bool isInterestedInDragSource(const SourceDetails&) override { return false; }
    void itemDropped(const SourceDetails&) override {}
    void OnItemActivated(int rowIndex) override { clicked.push_back(rowIndex); }
    void OnItemPopupMenu(SmartComponent* component) override
    {
        // The name is copied at once, so the entry stays valid after the row is cleared.
        popups.push_back(component->getName().toStdString());
    }

    std::vector<int> clicked;
    std::vector<std::string> popups;
};

// A window-less drag container the view can be put in.
class PlaylistDragHost : public juce::Component, public juce::DragAndDropContainer
{
};

// A single flag is an enum value and two joined by | are an int. Both convert to ModifierKeys
// where they are passed on.
constexpr auto kPlainClick = juce::ModifierKeys::leftButtonModifier;
constexpr auto kShiftClick = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier;
constexpr auto kCtrlClick = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier;
constexpr auto kRightClick = juce::ModifierKeys::rightButtonModifier;

class PlaylistViewBaseTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Registered before any Build, since the markup names this element.
        mComponents.Add("recording-playlist", &RecordingPlaylistView::Create);
    }

    // The siblings are placed after the view in the markup, which lets a view refer to a component
    // that is built later than itself.
    RecordingPlaylistView* BuildView(const std::string& attributes = "", const std::string& siblings = "")
    {
        if (!Build(R"(<recording-playlist title="pl" x="0" y="0" w="300" h="50" check-bounds="0" )" +
                   attributes + "/>" + siblings))
        {
            mError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<RecordingPlaylistView>("pl");
    }

    // Header A with two rows, header B with one: rows 0..4, headers 0 and 3.
    static void Fill(PlaylistViewBase& view)
    {
        // Starts from an empty view, so that the names row0 to row4 match the indexes however
        // often a test refills it.
        view.Clear();
        int n = 0;
        for (const auto& [header, rows] :
             std::vector<std::pair<bool, int>>{{true, 0}, {false, 0}, {false, 0}, {true, 0}, {false, 0}})
        {
            (void)rows;
            view.AddItem(std::make_unique<EditableButton>("row" + std::to_string(n++), false), header);
        }
        // Adding rows does not settle which of them show. This call applies the filter once the
        // whole set is in.
        view.ApplyFilter();
    }

    static void Click(PlaylistViewBase& view, int row, juce::ModifierKeys mods)
    {
        // The row must exist, since the item is dereferenced for the mouse event. The click skips
        // the row's own mouse handling and goes to the view directly.
        EditableButton* item = view.GetItem(static_cast<std::size_t>(row));
        view.ComponentClicked(item, MouseAt(*item, 5.0f, 5.0f, mods));
    }

    std::string mError;
};

TEST_F(PlaylistViewBaseTest, RowsStackInGroupsAtTheGuiScale)
{
    RecordingPlaylistView* view = BuildView();
    ASSERT_NE(view, nullptr) << mError;
    // The markup asks for 50 pixels, but the view sets its own height from its rows.
    EXPECT_EQ(view->getHeight(), 10) << "an empty view";
    Fill(*view);
    // One count for each header, the header itself left out.
    ASSERT_EQ(view->GetGroupSizes(), (std::vector<std::uint64_t>{2, 1}));

    struct Case
    {
        float scale;
        std::vector<int> tops;
        int height;
    };
    const Case cases[] = {
        {1.0f, {0, 87, 174, 353, 440}, 527},
        {0.5f, {0, 43, 86, 175, 218}, 261},
    };
    UI::RenderContext context;
    for (const Case& c : cases)
    {
        context.scale = c.scale;
        // Setting the context is followed by an explicit layout, and the scale in the shared
        // context object changes on every round.
        view->SetRenderContext(&context);
        view->UpdateChildBounds();
        for (std::size_t i = 0; i < c.tops.size(); ++i)
        {
            EXPECT_EQ(view->GetItem(i)->getY(), c.tops[i]) << c.scale << " row " << i;
            EXPECT_EQ(view->GetItem(i)->getWidth(), 300) << c.scale << " row " << i;
        }
        EXPECT_EQ(view->getHeight(), c.height) << c.scale;
    }
    // The view lives on in the fixture after this function returns, while the context is a local.
    // The pointer is taken back before it would dangle.
    view->SetRenderContext(nullptr);

    // Only headers carry the expand button.
    EXPECT_NE(view->GetItem(0)->GetExpandButton(), nullptr);
    EXPECT_EQ(view->GetItem(1)->GetExpandButton(), nullptr);
    // The button takes its name from the row, with a suffix.
    EXPECT_EQ(view->GetItem(0)->GetExpandButton()->getName().toStdString(), "row0 expand");

    // An ordinary row before any header has no group and is not taken.
    view->Clear();
    view->AddItem(std::make_unique<EditableButton>("orphan", false), false);
    EXPECT_EQ(view->GetItemCount(), 0u);
    EXPECT_TRUE(view->GetGroupSizes().empty());
}

TEST_F(PlaylistViewBaseTest, FilterShowsOneGroupAndRespectsTheMinimumHeight)
{
    struct Case
    {
        const char* name;
        std::string attributes;
        std::string siblings;
        int height;
    };
    const Case cases[] = {
        {"own rows", "", "", 87},
        {"minimum", R"(minimum-height-component="tall")",
         R"(<smartcomponent title="tall" x="0" y="0" w="10" h="120"/>)", 120},
    };
    for (const Case& c : cases)
    {
        // A second view called pl would clash with the first, so each case gets a new builder and
        // an emptied root.
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        RecordingPlaylistView* view = BuildView(c.attributes, c.siblings);
        ASSERT_NE(view, nullptr) << mError;
        Fill(*view);
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(view->GetSlot("FilterPlaylist", entry));
        // The cast throws unless the slot holds exactly this function type, so a change of the
        // slot's signature shows up here.
        const auto filter = boost::any_cast<std::function<void(int)>>(entry.value);
        // Groups count from 0 in header order, so group 1 is row 4 alone. Both headers are hidden
        // as well, and the row moves up to y = 0.
        filter(1);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(view->GetItem(i)->isVisible(), i == 4) << c.name << " row " << i;
        EXPECT_EQ(view->GetItem(4)->getY(), 0) << c.name;
        // One row gives 87 pixels. In the second case the component named tall is 120 high and
        // keeps the view from shrinking below that.
        EXPECT_EQ(view->getHeight(), c.height) << c.name;

        filter(0);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(view->GetItem(i)->isVisible(), i == 1 || i == 2)
                << c.name << " row " << i << " of group 0";
        filter(1);

        // Showing every group again is the refill's job, not the filter's.
        filter(-1);
        EXPECT_FALSE(view->GetItem(0)->isVisible()) << c.name;
    }
}

TEST_F(PlaylistViewBaseTest, ClicksFollowTheSelectionRules)
{
    RecordingPlaylistView* view = BuildView();
    ASSERT_NE(view, nullptr) << mError;
    view->Clear();
    view->AddItem(std::make_unique<EditableButton>("h", false), true);
    for (int i = 1; i < 6; ++i)
        view->AddItem(std::make_unique<EditableButton>("r" + std::to_string(i), false), false);
    std::vector<int> announced;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(view->GetSignal("SelectionChanged", entry));
    // The signal is passed as a pointer, so the connection is made on the view's own signal and
    // not on a copy.
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
        ->connect([&](int n) { announced.push_back(n); });

    struct Step
    {
        int row;
        juce::ModifierKeys mods;
        std::set<int> selection;
        int anchor;
    };
    // The steps build on each other and must stay in order. A Shift-click replaces the selection
    // by the range from the anchor to the row and moves the anchor there: from anchor 4 a
    // Shift-click on 2 drops row 1 and leaves 2 to 4. A Ctrl-click that removes a row leaves no
    // anchor, shown as -1. Shift wins when both keys are held.
    const Step steps[] = {
        {1, kPlainClick, {1}, 1},
        {4, kShiftClick, {1, 2, 3, 4}, 4},
        {2, kShiftClick, {2, 3, 4}, 2},
        {5, kCtrlClick, {2, 3, 4, 5}, 5},
        {3, kCtrlClick, {2, 4, 5}, -1},
        // Without an anchor a Shift-click is a plain click.
        {4, kShiftClick, {4}, 4},
        {2, juce::ModifierKeys(kShiftClick | juce::ModifierKeys::ctrlModifier), {2, 3, 4}, 2},
    };
    for (const Step& s : steps)
    {
        Click(*view, s.row, s.mods);
        EXPECT_EQ(view->GetSelection(), s.selection) << "row " << s.row;
        EXPECT_EQ(view->GetAnchor(), s.anchor) << "row " << s.row;
    }
    // One announcement for each click, carrying the number of selected presets: 3 for rows 2 to 4.
    EXPECT_EQ(announced.size(), std::size(steps));
    EXPECT_EQ(announced.back(), 3);
    // Row 4 is there for the Shift-click made without an anchor, which counts as a plain one.
    EXPECT_EQ(view->clicked, (std::vector<int>{1, 4})) << "only plain clicks reach the hook";

    // A right-click inside the selection keeps it and asks for a menu.
    Click(*view, 3, kRightClick);
    EXPECT_EQ(view->GetSelection(), (std::set<int>{2, 3, 4}));
    EXPECT_EQ(view->popups, (std::vector<std::string>{"r3"}));
    EXPECT_EQ(view->clicked.size(), 2u);

    // A header is selected but never clicked through, nor counted as a preset.
    Click(*view, 0, kPlainClick);
    EXPECT_EQ(view->GetSelection(), (std::set<int>{0}));
    // The header is row 0 of the selection, yet the count of presets stays 0.
    EXPECT_EQ(view->GetSelectedPresetCount(), 0);
    EXPECT_EQ(view->clicked.size(), 2u);
    EXPECT_TRUE(view->GetItem(0)->GetBackgroundColour() == view->GetItemHoverColour());

    // A reset run from the announcement keeps the announced selection; a
    // reset of its own clears it.
    ASSERT_TRUE(view->GetSlot("ResetSelection", entry));
    const auto reset = boost::any_cast<std::function<void()>>(entry.value);
    UI::SignalSlotEntry signal;
    ASSERT_TRUE(view->GetSignal("SelectionChanged", signal));
    // From here on a selection change calls reset while the view is still announcing it.
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(signal.value)->connect([&](int) { reset(); });
    Click(*view, 5, kPlainClick);
    // Were the nested reset obeyed, the row just clicked would be deselected before the click had
    // finished.
    EXPECT_EQ(view->GetSelection(), (std::set<int>{5}));
    reset();
    EXPECT_TRUE(view->GetSelection().empty());
    EXPECT_EQ(view->GetAnchor(), -1);
}

TEST_F(PlaylistViewBaseTest, ADragStartsPastSevenPixelsWithThePictureOfTheSelection)
{
    PlaylistDragHost host;
    // The host is declared before the view, so the view is destroyed first, while its parent still
    // exists. Its parent chain then holds a drag container, which JUCE looks for among the
    // parents.
    host.setBounds(0, 0, 400, 600);
    RecordingPlaylistView view("pl");
    view.setBounds(0, 0, 300, 50);
    host.addAndMakeVisible(view);
    Fill(view);
    Click(view, 1, kPlainClick);
    Click(view, 2, kCtrlClick);

    int yBefore = -1;
    // The second argument receives the height of the selected rows above the dragged one. It
    // starts at -1 so that a value never written would show.
    const juce::Image image = view.CreateDragImage(2, yBefore);
    EXPECT_EQ(yBefore, 87) << "row 1 is above the dragged row 2";
    EXPECT_EQ(image.getWidth(), 300);
    // Two selected rows of 87 pixels each. The header is not selected and adds nothing.
    EXPECT_EQ(image.getHeight(), 174);

    struct Case
    {
        float distance;
        bool starts;
    };
    // The distance is rounded half to even before the comparison.
    const Case cases[] = {{6.5f, false}, {6.6f, true}, {7.5f, true}};
    for (const Case& c : cases)
    {
        EditableButton* row = view.GetItem(4);
        const juce::Point<float> down(10.0f, 10.0f);
        view.MouseDragged(row, MouseAt(*row, 10.0f + c.distance, 10.0f, kPlainClick, 1, down));
        // The dragged row joins the selection only when the drag starts
        // (the toolkit itself then refuses to drag without a pressed mouse).
        EXPECT_EQ(view.IsSelected(4), c.starts) << c.distance;
        // A started drag of an unselected row leaves that row alone selected. Otherwise the two
        // rows from before stay.
        EXPECT_EQ(view.GetSelection().size(), c.starts ? 1u : 2u) << c.distance;
        view.Clear();
        Fill(view);
        Pump(1);
    }
}

} // namespace

namespace
{

TEST_F(PlaylistViewBaseTest, RowIconsKeepTheirSizeAndFollowTheRowWidth)
{
    // The size 20 belongs to the built width of 300 pixels, which is the base for the scaling
    // below.
    RecordingPlaylistView* view = BuildView(R"(icon-text="x" icon-fontsize="20")");
    ASSERT_NE(view, nullptr) << mError;
    Fill(*view);
    EditableButton* row = view->GetItem(1);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->HasIcon());
    EXPECT_FLOAT_EQ(row->GetIconFontHeight(), 20.0f) << "the written size at the first layout";
    view->setSize(150, view->getHeight());
    // A new width alone is not enough here: the rows take it over in this layout call, and the
    // icon follows as 20 x 150 / 300 = 10.
    view->UpdateChildBounds();
    EXPECT_EQ(row->getWidth(), 150);
    EXPECT_FLOAT_EQ(row->GetIconFontHeight(), 10.0f) << "half the width, half the icon";
    EXPECT_FALSE(row->IsToggle());
}

} // namespace
