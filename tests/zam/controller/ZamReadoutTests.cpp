// The value read-out of a freshly opened editor: a control pressed and
// dragged before the mouse was ever reported over it (the editor opened
// under the pointer) still shows its name and value on the line, without a
// further move.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"

#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <string>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::SmartComponent;

class ZamReadout : public ZamEditorFixture
{
protected:
    SmartComponent* Find(const std::string& name)
    {
        auto* found = mController->GetUIBuilder(0)->FindComponent(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

struct FirstDragCase
{
    const char* mControl;
    const char* mStart; // what the line starts and ends with
    const char* mEnd;
};

class ZamReadoutFirstDrag : public ZamReadout, public testing::WithParamInterface<FirstDragCase>
{
};

TEST_P(ZamReadoutFirstDrag, TheFirstDragAfterOpeningShowsTheValue)
{
    const FirstDragCase& c = GetParam();
    JuceVelkaroLib::MessageManager* manager = nullptr;
    OnMessageThread(
        [&]
        {
            manager = dynamic_cast<JuceVelkaroLib::MessageManager*>(Find("Message Manager"));
            ASSERT_NE(manager, nullptr);
            SmartComponent* control = Find(c.mControl);
            ASSERT_NE(control, nullptr);
            // No enter and no move first: the press and one drag step only.
            control->mouseDown(ZamMouseAt(*control, 28.0f, 28.0f));
            control->mouseDrag(ZamMouseAt(*control, 28.0f, 8.0f));
        });
    ASSERT_NE(manager, nullptr);
    std::string text;
    const bool shown = Testing::WaitUntil(
        [&]
        {
            OnMessageThread([&] { text = manager->GetNotificationLine().GetText(); });
            const std::string end = c.mEnd;
            return text.rfind(c.mStart, 0) == 0 && text.size() > std::string(c.mStart).size() + end.size() &&
                   text.compare(text.size() - end.size(), end.size(), end) == 0;
        },
        std::chrono::milliseconds(1500));
    EXPECT_TRUE(shown) << "the read-out shows \"" << text << "\"";
    OnMessageThread(
        [&]
        {
            SmartComponent* control = Find(c.mControl);
            control->mouseUp(ZamMouseAt(*control, 28.0f, 8.0f));
        });
}

const FirstDragCase kFirstDrags[] = {
    {"Master_Volume_Knob", "Master Volume: ", " dB"},
    {"ZoneTone_Volume_Knob", "Zone 1 Sample Volume: ", " dB"},
};

INSTANTIATE_TEST_SUITE_P(Controls, ZamReadoutFirstDrag, testing::ValuesIn(kFirstDrags),
                         [](const auto& info) { return std::string(info.param.mControl); });

} // namespace
} // namespace Velkaro::ZamTests
