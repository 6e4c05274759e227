/*
 * Builds a small interface with a tabbed group through the widget builder and lets a test operate
 * it and watch the result. Components() and Controllers() produce the markup, BuildGroup() joins
 * it and builds it, and Group() finds the result under the name tabs. From there a test acts
 * through mouse events or through the group's named slots, and reads back page visibility, button
 * states or the recorded signals. Record() needs a built group, and it hears only what is sent
 * after it was called.
 */
#pragma once

#include <string>
#include <vector>

#include <boost/any.hpp>

#include "jucevelkarolib/src/actions/layout/TabbedGroup.h"
#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace tabs_test
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::TabbedGroup;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Buttons b0.. and pages p0.. of 200 x 100 (page i at y = 30), an "off"
// component and a "base" component, built by the real builder with the
// library's elements; a tabbed-group element named "tabs" in the actions.
class TabbedGroupFixture : public WidgetFixture
{
public:
    // The pages lie on top of each other, while the buttons stand 30 apart with a width of 20 and
    // so never overlap. The sizes are relied on by expected values in the tests, so changing one
    // means changing those too.
    static std::string Components(int count, const std::string& pageElement = "smartcomponent")
    {
        std::string text;
        for (int i = 0; i < count; ++i)
        {
            const std::string n = std::to_string(i);
            text += "<button title=\"b" + n + "\" x=\"" + std::to_string(i * 30) +
                    "\" y=\"0\" w=\"20\" h=\"20\"/>";
            text += "<" + pageElement + " title=\"p" + n + "\" x=\"0\" y=\"30\" w=\"200\" h=\"100\"/>";
        }
        // The off component is 40 high against 100 for a page, so a test can tell from a height
        // which of the two was followed.
        text += "<smartcomponent title=\"off\" x=\"0\" y=\"30\" w=\"200\" h=\"40\"/>";
        text += "<smartcomponent title=\"base\" x=\"5\" y=\"200\" w=\"50\" h=\"50\"/>";
        return text;
    }

    // Pairs button i with page i. No default element is added; a caller that needs one appends it
    // to this text.
    static std::string Controllers(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<controller control=\"b" + std::to_string(i) + "\" component=\"p" + std::to_string(i) +
                    "\"/>";
        return text;
    }

    // The body goes in between the group's tags unchanged, so a test can also pass faulty
    // controllers. A failed build returns false and leaves its reason in the builder's
    // GetLastError().
    bool BuildGroup(int count, const std::string& element, const std::string& attributes,
                    const std::string& body, const std::string& pageElement = "smartcomponent")
    {
        return Build(Components(count, pageElement),
                     "<" + element + " title=\"tabs\" " + attributes + ">" + body + "</" + element + ">");
    }

    // Null both when there is no such action and when it is of another class, so a call with a
    // derived type also checks which variant was built. The lookup is done anew each time and thus
    // follows a replaced mBuilder.
    template <typename T = TabbedGroup> T* Group() const
    {
        const auto& actions = mBuilder->GetShared().mActions;
        const auto found = actions.find("tabs");
        return found == actions.end() ? nullptr : dynamic_cast<T*>(found->second);
    }

    // Reads the component's own flag; a hidden parent does not change the answer.
    bool Visible(const std::string& name) const { return Component(name)->isVisible(); }
    bool On(int i) const { return Widget<Button>("b" + std::to_string(i))->GetToggleState(); }

    // The only visible page among p0..p(count-1), -1 when none or several.
    int VisiblePage(int count) const
    {
        int shown = -1;
        for (int i = 0; i < count; ++i)
            if (Visible("p" + std::to_string(i)))
            {
                if (shown != -1)
                    return -1;
                shown = i;
            }
        return shown;
    }

    // "1" per button on, "0" per button off.
    std::string Buttons(int count) const
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += On(i) ? '1' : '0';
        return text;
    }

    // Sends the whole sequence of a real click, as a button may react to any part of it. The point
    // 5, 5 lies inside the 20 x 20 buttons.
    void Click(int i)
    {
        Button& button = *Widget<Button>("b" + std::to_string(i));
        button.mouseEnter(MouseAt(button, 5, 5));
        button.mouseDown(MouseAt(button, 5, 5));
        button.mouseUp(MouseAt(button, 5, 5));
        button.mouseExit(MouseAt(button, 5, 5));
    }
    void Enter(const std::string& name)
    {
        SmartComponent& component = *Component(name);
        component.mouseEnter(MouseAt(component, 5, 5));
    }

    // Every signal of the group, as "SwitchVisible(2)" or "ChangeFinished".
    void Record()
    {
        TabbedGroup* group = Group();
        // These three carry a page index and share one listener form. ChangeFinished has no
        // argument, so its signal has another type and is connected separately below.
        for (const char* name : {"SwitchVisible", "SwitchVisibleByClick", "ChangeFinishedForComponent"})
        {
            UI::SignalSlotEntry entry;
            ASSERT_TRUE(group->GetSignal(name, entry)) << name;
            // The stored value is a pointer to the signal, and the cast must name its exact type,
            // or boost throws bad_any_cast.
            mConnections.push_back(
                boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
                    ->connect([this, text = std::string(name)](int index)
                              { mSignals.push_back(text + "(" + std::to_string(index) + ")"); }));
        }
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(group->GetSignal("ChangeFinished", entry));
        mConnections.push_back(boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
                                   ->connect([this] { mSignals.push_back("ChangeFinished"); }));
    }
    // Returns the signals in the order they came, separated by spaces, and empties the record, so
    // the next call covers only what follows.
    std::string Signals()
    {
        std::string text;
        for (const std::string& signal : mSignals)
            text += (text.empty() ? "" : " ") + signal;
        mSignals.clear();
        return text;
    }

    // Returns void because the ASSERT macros need it. A failed lookup ends this helper alone, and
    // the test goes on after the call.
    void CallVoid(const std::string& name)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(Group()->GetSlot(name, entry)) << name;
        boost::any_cast<UI::SlotFunctionOf<UI::e_void_void>>(entry.value)();
    }
    void CallInt(const std::string& name, int value)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(Group()->GetSlot(name, entry)) << name;
        boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(entry.value)(value);
    }

    void TearDown() override
    {
        // The listeners hold a pointer to this fixture, so they are cut off before the base class
        // takes down its part.
        for (auto& connection : mConnections)
            connection.disconnect();
        WidgetFixture::TearDown();
    }

    std::vector<std::string> mSignals;
    // A plain boost connection does not disconnect when destroyed, so the handles are kept for
    // TearDown to do it.
    std::vector<boost::signals2::connection> mConnections;
};

} // namespace tabs_test
