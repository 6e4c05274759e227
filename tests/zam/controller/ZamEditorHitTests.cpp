// ctest-labels: tsan
// Where the pointer lands in the product's editor: on every page and with
// every panel the header and footer open, the centre of each visible,
// enabled control, hit-tested from the editor's top component, finds that
// control (or a part of it), never a container laid over it. A full-size
// layer that keeps taking clicks while its own contents are hidden would
// leave the whole editor deaf to the mouse, whatever each widget does.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/project/ProjectSavePopup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <typeinfo>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::IViewControlled;

// What a musician reaches for: a widget bound to a parameter or one of the
// toolkit's own controls.
bool IsHitControl(juce::Component& component)
{
    return dynamic_cast<IViewControlled*>(&component) != nullptr ||
           dynamic_cast<JuceVelkaroLib::Button*>(&component) != nullptr ||
           dynamic_cast<juce::Button*>(&component) != nullptr ||
           dynamic_cast<juce::TextEditor*>(&component) != nullptr ||
           dynamic_cast<juce::ComboBox*>(&component) != nullptr ||
           dynamic_cast<juce::Slider*>(&component) != nullptr;
}

// Visible with every parent up to the root (the editor is not on a desktop
// here, so the toolkit's own showing test does not apply).
bool ShownUnder(const juce::Component& component, const juce::Component& root)
{
    for (const juce::Component* c = &component; c != nullptr && c != &root; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

std::string Describe(const juce::Component* component)
{
    if (component == nullptr)
        return "nothing";
    return "\"" + component->getName().toStdString() + "\" (" + typeid(*component).name() + ")";
}

// Controls the pointer is known not to reach yet, each with what covers it.
// A control listed here that the pointer does reach fails the test too:
// take its line out when its cover is mended.
struct KnownCover
{
    const char* mControl; // a regular expression over control names
    const char* mReason;
};

const KnownCover kKnownCovers[] = {
    {"FxZone_[1-8]_Select", "the effect cell's type menu lies over the cell's select area"},
};

const KnownCover* KnownCoverOf(const std::string& name)
{
    for (const KnownCover& cover : kKnownCovers)
        if (std::regex_match(name, std::regex(cover.mControl)))
            return &cover;
    return nullptr;
}

struct HitState
{
    const char* mLabel;
    // Clicked in order to reach the state: a page tab, then what opens the
    // panel, if any.
    std::vector<const char*> mClicks;
    // The panel the last click opens; null on a bare page. Controls of the
    // page that it covers are out of reach by design.
    const char* mPanel;
    // Whether the panel holds controls of its own (the about box closes on
    // any click, the history lists its steps as rows it answers itself).
    bool mPanelHasControls = true;
    // Whether a playlist is made first, so that the panel lists its row
    // and the row's expand button.
    bool mWithPlaylist = false;
};

void PrintTo(const HitState& state, std::ostream* os)
{
    *os << state.mLabel;
}

// The nearest parent below root that answers its children's clicks itself
// (a list that picks its row from the click), or null.
juce::Component* ClickOwnerOf(juce::Component& component, juce::Component& root)
{
    juce::Component* owner = nullptr;
    for (juce::Component* c = component.getParentComponent(); c != nullptr && c != &root;
         c = c->getParentComponent())
    {
        bool itself = false;
        bool children = false;
        c->getInterceptsMouseClicks(itself, children);
        if (!children)
            owner = c;
    }
    return owner;
}

class ZamEditorHits : public ZamEditorFixture,
                      public testing::WithParamInterface<std::tuple<HitState, const char*>>
{
protected:
    void SetUp() override
    {
        if (!std::get<0>(GetParam()).mWithPlaylist)
        {
            ZamEditorFixture::SetUp();
            return;
        }
        // The playlists and projects live in the user's data folder, which
        // the tests of one process share: this test starts without them and
        // leaves none behind.
        RemoveUsersPlaylists();
        ZamControllerFixture::SetUp();
        IndexPresetLibrary();
        OpenEditor();
        auto& projects = mController->GetPresetManager()->GetPresetBrowserController().GetProjectController();
        ASSERT_TRUE(Testing::WaitUntil([&] { return projects.IsInitialized(); }));
        DrainMessages();
    }
    void TearDown() override
    {
        ZamEditorFixture::TearDown();
        if (std::get<0>(GetParam()).mWithPlaylist)
            RemoveUsersPlaylists();
    }
    static void RemoveUsersPlaylists()
    {
        const std::filesystem::path data = JuceVelkaroLib::ProjectController::GetUserDataFolder();
        std::error_code ignored;
        if (!data.empty())
        {
            std::filesystem::remove_all(data / "projects", ignored);
            std::filesystem::remove_all(data / "User" / "Playlist", ignored);
        }
    }
};

TEST_P(ZamEditorHits, EveryShownControlIsWhatThePointerFindsAtItsCentre)
{
    const HitState& state = std::get<0>(GetParam());
    const char* resolution = std::get<1>(GetParam());
    OnMessageThread(
        [&]
        {
            auto* builder = mController->GetUIBuilder(0);
            builder->SetResolution(resolution);
            for (const char* name : state.mClicks)
            {
                juce::Component* target = builder->FindComponent(name);
                ASSERT_NE(target, nullptr) << name;
                ZamClick(*target);
                target->mouseExit(ZamMouseAt(*target));
            }
            if (!state.mWithPlaylist)
                return;
            // NEW, a name, OK: the new playlist opens in the panel's editor.
            ZamClick(*builder->FindComponent("Project_New"));
            auto* popup = dynamic_cast<JuceVelkaroLib::ProjectSavePopup*>(
                builder->FindComponent(JuceVelkaroLib::ProjectSavePopup::kName));
            ASSERT_TRUE(popup != nullptr && popup->isVisible()) << "NEW asks for the name";
            popup->GetNameEditor()->SetText("Reached");
            ZamClick(*popup->GetOkButton());
        });
    DrainMessages();
    OnMessageThread(
        [&]
        {
            auto* builder = mController->GetUIBuilder(0);
            if (state.mWithPlaylist)
                ASSERT_TRUE(ShownUnder(*builder->FindComponent("Playlists Filter"),
                                       *builder->FindComponent("Page_Zones")->getTopLevelComponent()))
                    << "the new playlist is not edited";
            juce::Component* root = builder->FindComponent("Page_Zones")->getTopLevelComponent();
            // Shown, as a host's window shows it.
            root->setVisible(true);
            juce::Component* panel = nullptr;
            if (state.mPanel != nullptr)
            {
                panel = builder->FindComponent(state.mPanel);
                ASSERT_NE(panel, nullptr) << state.mPanel;
                ASSERT_TRUE(ShownUnder(*panel, *root)) << state.mPanel << " did not open";
            }
            const juce::Rectangle<int> panelArea = panel != nullptr
                                                       ? root->getLocalArea(panel, panel->getLocalBounds())
                                                       : juce::Rectangle<int>();

            int checked = 0;
            int checkedInPanel = 0;
            std::ostringstream missed;
            std::set<std::string> known;
            std::vector<juce::Component*> pending{root};
            while (!pending.empty())
            {
                juce::Component* c = pending.back();
                pending.pop_back();
                if (c != root && !c->isVisible())
                    continue;
                for (juce::Component* child : c->getChildren())
                    pending.push_back(child);
                if (c == root || !IsHitControl(*c) || !c->isEnabled() || c->getWidth() <= 0 ||
                    c->getHeight() <= 0)
                    continue;
                bool clicksOnItself = false;
                bool clicksOnChildren = false;
                c->getInterceptsMouseClicks(clicksOnItself, clicksOnChildren);
                if (!clicksOnItself)
                    continue; // a display that lets the pointer through
                const juce::Point<int> centre = root->getLocalPoint(c, c->getLocalBounds().getCentre());
                if (!root->getLocalBounds().contains(centre))
                    continue; // scrolled out of a list's view
                const bool inPanel = panel != nullptr && (panel == c || panel->isParentOf(c));
                if (panel != nullptr && !inPanel && panelArea.contains(centre))
                    continue;
                ++checked;
                checkedInPanel += inPanel ? 1 : 0;
                juce::Component* hit = root->getComponentAt(centre);
                // A popup's cover beside it takes the click that closes it:
                // what lies under the cover waits for the popup to close.
                if (panel != nullptr && !inPanel && hit != nullptr &&
                    hit->getName() == panel->getName() + "_TransparentPanel")
                {
                    --checked;
                    continue;
                }
                // A row of a list that takes its children's clicks is reached
                // through the list.
                juce::Component* owner = ClickOwnerOf(*c, *root);
                const bool reached =
                    hit == c || (hit != nullptr && c->isParentOf(hit)) || (owner != nullptr && hit == owner);
                const std::string name = c->getName().toStdString();
                if (const KnownCover* cover = KnownCoverOf(name))
                {
                    if (reached)
                        missed << "\n  " << Describe(c) << " is reached now: take \"" << cover->mControl
                               << "\" out of the known covers";
                    else
                        known.insert(std::string(cover->mControl) + ": " + cover->mReason);
                    continue;
                }
                if (!reached)
                    missed << "\n  " << Describe(c) << " at " << centre.x << "," << centre.y << " -> "
                           << Describe(hit);
            }
            if (panel == nullptr)
                EXPECT_GT(checked, 10) << "the page shows almost no controls";
            if (panel != nullptr && state.mPanelHasControls)
                EXPECT_GT(checkedInPanel, 0) << "no control of " << state.mPanel << " was checked";
            for (const std::string& line : known)
                std::cout << "[ KNOWN    ] not reached yet: " << line << "\n";
            const std::string list = missed.str();
            EXPECT_TRUE(list.empty()) << "controls the pointer cannot reach:" << list;
        });
}

const HitState kHitStates[] = {
    {"Zones", {"Page_Zones_Tab"}, nullptr},
    {"Voice", {"Page_Voice_Tab"}, nullptr},
    {"Arp", {"Page_Arp_Tab"}, nullptr},
    {"Fx", {"Page_Fx_Tab"}, nullptr},
    {"Mod", {"Page_Mod_Tab"}, nullptr},
    {"Playlists", {"Page_Zones_Tab", "ShowPlaylists"}, "Perform", true, true},
    {"Presets", {"Page_Zones_Tab", "ShowPresetBrowser"}, "PresetBrowser"},
    {"History", {"Page_Voice_Tab", "ShowHistory"}, "History", false},
    {"Matrix", {"Page_Mod_Tab", "ShowModMatrix"}, "ModMatrix"},
    {"Macros", {"Page_Zones_Tab", "ShowMacros"}, "macroPanel"},
    {"Learn", {"Page_Zones_Tab", "ShowMidiLearn"}, "MidiLearn"},
    {"Tutorials", {"Page_Zones_Tab", "ShowTutorials"}, "TutorialList"},
    {"About", {"Page_Zones_Tab", "Header_Logo"}, "About", false},
    {"Samples", {"Page_Zones_Tab", "Zones_Browse"}, "SampleBrowser"},
};

INSTANTIATE_TEST_SUITE_P(PagesAndPanels, ZamEditorHits,
                         testing::Combine(testing::ValuesIn(kHitStates), testing::Values("100%", "75%")),
                         [](const auto& info)
                         {
                             return std::string(std::get<0>(info.param).mLabel) +
                                    (std::get<1>(info.param)[0] == '7' ? "Size75" : "Size100");
                         });

} // namespace
} // namespace Velkaro::ZamTests
