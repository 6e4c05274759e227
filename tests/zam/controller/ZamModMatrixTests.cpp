// The routing editor of the global modulation matrix in the product's editor,
// through the real plug-in object and the shipped GUI XML: opened from the
// footer, a source and then a destination picked with the mouse; every
// source's knob then shows and sets its amount on that destination.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "wrapperlib/src/VST3/ControllerIds.h"

#include "pluginterfaces/gui/iplugview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::SmartComponent;

constexpr int kSources = 5;
constexpr int kDestinations = 6;

std::string Cell(int dest, int src)
{
    return "Modulations_Dst" + std::to_string(dest) + "_Src" + std::to_string(src) + "_Amount";
}

class ZamModMatrix : public ZamControllerFixture
{
protected:
    JuceVelkaroLib::ISlider* Knob(int src)
    {
        return Find<JuceVelkaroLib::ISlider>("ModMatrix_Src" + std::to_string(src) + "_Knob");
    }
};

TEST_F(ZamModMatrix, ASourceThenADestinationShowsThatCellsAmountOnTheSourcesKnob)
{
    // A knob pointed at the wrong cell shows the wrong value.
    const auto amountOf = [](int dest, int src)
    { return 0.2f + 0.02f * static_cast<float>((dest - 1) * kSources + (src - 1)); };
    Steinberg::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    OnMessageThread(
        [&]
        {
            auto* panel = Find<SmartComponent>("ModMatrix");
            auto* open = Find<SmartComponent>("ShowModMatrix");
            ASSERT_TRUE(panel && open);
            EXPECT_FALSE(panel->isVisible()) << "the editor opens without the routing editor";
            // A distinct amount in every cell, written as the plug-in's own
            // side writes on the GUI's thread.
            for (int d = 1; d <= kDestinations; ++d)
                for (int s = 1; s <= kSources; ++s)
                {
                    WrapperLib::ParamValue amount(amountOf(d, s));
                    ASSERT_TRUE(
                        mController->SetParamValue(WrapperLib::InternalOrigin, IdOf(Cell(d, s)), amount));
                }
            ZamClick(*open);
            ASSERT_TRUE(panel->isVisible());

            const struct
            {
                int src;
                int dest;
            } cases[] = {{2, 3}, {1, 1}, {5, 6}, {4, 2}};
            for (const auto& c : cases)
            {
                auto* source =
                    Find<JuceVelkaroLib::ButtonControlled>("ModMatrix_Src" + std::to_string(c.src));
                auto* dest =
                    Find<JuceVelkaroLib::ButtonControlled>("ModMatrix_Dest" + std::to_string(c.dest));
                ASSERT_TRUE(source && dest);
                ZamClick(*source);
                EXPECT_TRUE(source->GetToggleState()) << "source " << c.src;
                ZamClick(*dest);
                EXPECT_TRUE(dest->GetToggleState()) << "destination " << c.dest;
                for (int s = 1; s <= kSources; ++s)
                {
                    JuceVelkaroLib::ISlider* knob = Knob(s);
                    ASSERT_NE(knob, nullptr);
                    const std::uint32_t shown = knob->GetParamIdFromIdx(0);
                    EXPECT_EQ(shown, IdOf(Cell(c.dest, s)))
                        << "source " << s << " after source " << c.src << ", destination " << c.dest;
                    EXPECT_NEAR(knob->GetViewValue(static_cast<int>(shown)), amountOf(c.dest, s), 1e-4)
                        << "source " << s << " after source " << c.src << ", destination " << c.dest;
                }
            }

            ZamClick(*Find<SmartComponent>("ModMatrix_Close"));
            EXPECT_FALSE(panel->isVisible());
        });
    view->release();
}

} // namespace
} // namespace Velkaro::ZamTests
