// What lies under the mouse: a point of a control that a musician clicks is
// hit-tested from the editor's top component, as the toolkit routes a real
// press, and must land on that control (or a part of it), never on the
// cell, well or label it sits in.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>
#include <string>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::SmartComponent;

struct ClickTargetCase
{
    const char* mTab;
    const char* mControl;
    float mX; // the point, as fractions of the control's width and height
    float mY;
};

const ClickTargetCase kClickTargets[] = {
    // A zone tile selects its zone wherever it is clicked but on its copy
    // mark: over its number, its waveform, its meter and its empty space.
    {"Page_Zones_Tab", "Zone_1_Select", 0.5f, 0.5f},
    {"Page_Zones_Tab", "Zone_2_Select", 0.5f, 0.4f},
    {"Page_Zones_Tab", "Zone_5_Select", 0.75f, 0.82f},
    {"Page_Zones_Tab", "Zone_8_Select", 0.88f, 0.5f},
    {"Page_Zones_Tab", "Zone_4_Select", 0.2f, 0.1f},
    {"Page_Zones_Tab", "Zone_3_Copy", 0.5f, 0.5f},
    {"Page_Zones_Tab", "Ranges_Zone3", 0.5f, 0.5f},
    {"Page_Zones_Tab", "Ranges_Velocity3", 0.5f, 0.5f},
    {"Page_Zones_Tab", "ZoneSample_Markers", 0.5f, 0.5f},
    // The effects page's zone cells: a click on the cell edits its zone.
    {"Page_Fx_Tab", "FxZone_1_Select", 0.7f, 0.1f},
    {"Page_Fx_Tab", "FxZone_2_Select", 0.7f, 0.1f},
    {"Page_Fx_Tab", "FxZone_6_Select", 0.8f, 0.92f},
    {"Page_Fx_Tab", "FxZone_2_Type", 0.5f, 0.5f},
    {"Page_Fx_Tab", "FxZone_2_Bypass", 0.5f, 0.5f},
};

void PrintTo(const ClickTargetCase& c, std::ostream* out)
{
    *out << c.mControl << " at (" << c.mX << ", " << c.mY << ")";
}

class ZamControlTargets : public ZamEditorFixture, public testing::WithParamInterface<ClickTargetCase>
{
};

TEST_P(ZamControlTargets, APressLandsOnTheControl)
{
    const ClickTargetCase& c = GetParam();
    OnMessageThread(
        [&]
        {
            SmartComponent* tab = mController->GetUIBuilder(0)->FindComponent(c.mTab);
            ASSERT_NE(tab, nullptr) << c.mTab;
            ZamClick(*tab);
            SmartComponent* control = mController->GetUIBuilder(0)->FindComponent(c.mControl);
            ASSERT_NE(control, nullptr) << c.mControl;
            ASSERT_TRUE(control->isVisible()) << c.mControl;
            juce::Component* top = control->getTopLevelComponent();
            // The view is not on a desktop here; the host's window shows it.
            top->setVisible(true);
            const juce::Point<int> local(static_cast<int>(static_cast<float>(control->getWidth()) * c.mX),
                                         static_cast<int>(static_cast<float>(control->getHeight()) * c.mY));
            const juce::Point<int> at = top->getLocalPoint(control, local);
            juce::Component* hit = top->getComponentAt(at);
            ASSERT_NE(hit, nullptr) << "nothing at " << at.toString();
            EXPECT_TRUE(hit == control || control->isParentOf(hit))
                << c.mControl << " at " << at.toString() << ": the press lands on "
                << hit->getName().toStdString();
        });
}

INSTANTIATE_TEST_SUITE_P(Controls, ZamControlTargets, testing::ValuesIn(kClickTargets),
                         [](const auto& info)
                         { return std::string(info.param.mControl) + "_" + std::to_string(info.index); });

} // namespace
} // namespace Velkaro::ZamTests
