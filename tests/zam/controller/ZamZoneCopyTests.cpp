// Copying a zone in the product's editor, through the real plug-in object
// and the shipped GUI XML: a click on one zone's copy mark, a click on
// another's, and the second zone has the first one's parameters and sample,
// the other zones are untouched, and one undo step takes it all back.

#include "tests/support/UndoClockAhead.h"
#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/buttons/CopyIcon.h"
#include "wrapperlib/src/params/BaseParameter.h"

#include "pluginterfaces/gui/iplugview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace Velkaro::ZamTests
{
namespace
{

void ClickCopyMark(juce::Component& component)
{
    const juce::Point<float> at(6.0f, 6.0f);
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, juce::Time::getCurrentTime(), at,
                                 juce::Time::getCurrentTime(), 1, false);
    component.mouseEnter(event);
    component.mouseDown(event);
    component.mouseUp(event);
}

struct ViewRelease
{
    void operator()(Steinberg::IPlugView* view) const { view->release(); }
};
using ViewHolder = std::unique_ptr<Steinberg::IPlugView, ViewRelease>;

class ZamZoneCopy : public ZamControllerFixture
{
protected:
    void Set(const std::string& name, float value)
    {
        WrapperLib::ParamValue number(value);
        mController->SetParamValue(2, IdOf(name), number);
    }
    float Get(const std::string& name) { return mController->GetParamValue(IdOf(name)); }
    static std::string Zone(int zone, const std::string& control)
    {
        return "KeyboardZone" + std::to_string(zone) + "_" + control;
    }
    void ClickMark(int zone)
    {
        OnMessageThread(
            [&]
            {
                auto* mark = dynamic_cast<JuceVelkaroLib::CopyIcon*>(
                    mController->GetUIBuilder(0)->FindComponent("Zone_" + std::to_string(zone) + "_Copy"));
                ASSERT_NE(mark, nullptr) << zone;
                ClickCopyMark(*mark);
            });
    }
};

TEST_F(ZamZoneCopy, AZonePastedOntoAnotherCarriesItsParametersAndSampleAsOneUndoStep)
{
    const ViewHolder view(mController->createView("editor"));
    ASSERT_NE(view.get(), nullptr);
    ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");

    // Controls across a zone's block (its filter first, its sample player
    // further on), among them the sample start, which a new sample resets.
    const char* controls[] = {"Owned_FilterFreq", "Simpler_Start", "Simpler_Slot1_Transpose",
                              "Simpler_MainVolume"};
    const float copied[] = {0.25f, 0.4f, 0.75f, 0.3f};
    for (std::size_t i = 0; i < std::size(controls); ++i)
        Set(Zone(2, controls[i]), copied[i]);
    const std::string path =
        std::filesystem::weakly_canonical(std::string(TAVORIN_SOURCE_DIR) +
                                          "/resources/Samples/Factory/Waveforms/Sine.wav")
            .string();
    WrapperLib::ParamValue data(path.data(), path.size());
    mController->SetParamValue(2, IdOf(Zone(2, "SamplePath")), data);
    Set(Zone(2, "Simpler_Start"), 0.4f); // the new sample reset it
    float before[std::size(controls)];
    for (std::size_t i = 0; i < std::size(controls); ++i)
        before[i] = Get(Zone(6, controls[i]));
    const std::string pathBefore = SamplePathOf(6);
    const float neighbour = Get(Zone(7, "Owned_FilterFreq"));

    // The history takes no steps for a while after the start's preset
    // cleared it (that load's own echoes would become steps).
    OnMessageThread(
        [&] { Testing::RunUndoClockAhead(mController->GetUndoSystem(), std::chrono::milliseconds(3100)); });
    auto& undo = mController->GetUndoSystem();
    const std::uint32_t stepsBefore = undo.GetTransactionCount();
    ClickMark(2);
    ClickMark(6);
    for (std::size_t i = 0; i < std::size(controls); ++i)
        EXPECT_FLOAT_EQ(Get(Zone(6, controls[i])), copied[i]) << controls[i];
    EXPECT_EQ(SamplePathOf(6), path);
    EXPECT_FLOAT_EQ(Get(Zone(2, "Owned_FilterFreq")), 0.25f) << "the copied zone stays as it was";
    EXPECT_FLOAT_EQ(Get(Zone(7, "Owned_FilterFreq")), neighbour) << "only the target zone changes";
    ASSERT_EQ(undo.GetTransactionCount(), stepsBefore + 1) << "the paste is one step";
    EXPECT_EQ(undo.GetTransactionDescription(stepsBefore + 1), "Paste Zone 6");

    OnMessageThread([&] { undo.Undo(); });
    for (std::size_t i = 0; i < std::size(controls); ++i)
        EXPECT_FLOAT_EQ(Get(Zone(6, controls[i])), before[i]) << controls[i];
    EXPECT_EQ(SamplePathOf(6), pathBefore);
}

TEST_F(ZamZoneCopy, AClickOnTheCopiedZoneItselfChangesNothing)
{
    const ViewHolder view(mController->createView("editor"));
    ASSERT_NE(view.get(), nullptr);
    Set(Zone(3, "Owned_FilterRes"), 0.3f);
    ClickMark(3);
    ClickMark(3);
    EXPECT_FLOAT_EQ(Get(Zone(3, "Owned_FilterRes")), 0.3f);
}

} // namespace
} // namespace Velkaro::ZamTests
