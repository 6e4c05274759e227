// The zones panel of the product's editor, through the real plug-in object and
// the shipped GUI XML: a zone picked on its tile, the sample browser opened
// from BROWSE, a factory sample chosen in it; the zone's sample path, the
// name shown and the product's sample memory follow.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/SampleBrowser/SampleBrowser.h"
#include "jucevelkarolib/src/SampleBrowser/SampleBrowserItem.h"
#include "jucevelkarolib/src/SampleBrowser/SampleList.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"
#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"
#include "jucevelkarolib/src/widgets/samples/SampleViewer.h"

#include "pluginterfaces/gui/iplugview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <string>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::SmartComponent;

class ZamZoneSample : public ZamControllerFixture
{
protected:
    template <typename T> T* Find(const std::string& name)
    {
        auto* found = dynamic_cast<T*>(mController->GetUIBuilder(0)->FindComponent(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(ZamZoneSample, APickedZoneTakesTheFactorySampleChosenInTheBrowser)
{
    Steinberg::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    const std::string sine =
        std::filesystem::weakly_canonical(std::string(TAVORIN_SOURCE_DIR) +
                                          "/resources/Samples/Factory/Waveforms/Sine.wav")
            .string();

    OnMessageThread(
        [&]
        {
            auto* zone1 = Find<JuceVelkaroLib::ButtonControlled>("Zone_1_Select");
            auto* zone1ByDefault = Find<JuceVelkaroLib::ButtonControlled>("Zone_1_Default");
            auto* zone3 = Find<JuceVelkaroLib::ButtonControlled>("Zone_3_Select");
            auto* browser = Find<JuceVelkaroLib::SampleBrowser>("SampleBrowser");
            auto* name = Find<SmartComponent>("Zones_Sample_Name");
            auto* waveform = Find<JuceVelkaroLib::SampleViewer>("Zone_3_Waveform");
            ASSERT_TRUE(zone1 && zone1ByDefault && zone3 && browser && name && waveform);
            EXPECT_TRUE(zone1ByDefault->GetToggleState()) << "no zone picked yet means zone 1";
            EXPECT_FALSE(zone3->GetToggleState());

            ZamClick(*zone3);
            EXPECT_FLOAT_EQ(mController->getParamNormalized(IdOf("SelectedZone")), 3.0f / 8.0f);
            EXPECT_TRUE(zone3->GetToggleState());
            EXPECT_FALSE(zone1ByDefault->GetToggleState());
            ZamClick(*zone3);
            EXPECT_TRUE(zone3->GetToggleState()) << "a second click keeps the zone picked";
            EXPECT_EQ(name->GetText(), "No sample") << "zone 3 has no sample in the Init preset";

            EXPECT_FALSE(browser->isVisible());
            ZamClick(*Find<SmartComponent>("Zones_Browse"));
            ASSERT_TRUE(browser->isVisible());
            EXPECT_TRUE(browser->IsBrowsingFactory());
            EXPECT_EQ(browser->GetBrowsedBank(), "Waveforms") << "an empty zone shows the default bank";

            JuceVelkaroLib::SampleList* samples = browser->GetSampleList();
            ASSERT_NE(samples, nullptr);
            JuceVelkaroLib::SampleBrowserItem* item = nullptr;
            for (const auto& candidate : samples->GetItems())
                if (candidate->getName().toStdString() == sine)
                    item = candidate.get();
            std::size_t waveforms = 0;
            for (const auto& file :
                 std::filesystem::directory_iterator(std::filesystem::path(sine).parent_path()))
                if (file.path().extension() == ".wav")
                    ++waveforms;
            ASSERT_EQ(samples->GetItems().size(), waveforms) << "the bank lists each of its files once";
            ASSERT_NE(item, nullptr) << "the factory bank lists its waveforms";
            ZamClick(*item);
        });

    EXPECT_EQ(SamplePathOf(3), sine);
    EXPECT_EQ(SamplePathOf(1).find("Saw.wav") != std::string::npos, true) << "zone 1 keeps its sample";
    OnMessageThread(
        [&]
        {
            EXPECT_EQ(Find<SmartComponent>("Zones_Sample_Name")->GetText(), "Sine");
            auto* waveform = Find<JuceVelkaroLib::SampleViewer>("Zone_3_Waveform");
            ASSERT_NE(waveform->mMemory, nullptr);
            const auto& loaded = waveform->mMemory->GetSample(2);
            EXPECT_EQ(loaded.mChannels, 1) << "the memory holds the zone's new sample";
            EXPECT_GT(loaded.mFrames, 0u);
            EXPECT_EQ(waveform->mMemory->GetPath(2), sine);
            EXPECT_EQ(waveform->mMemory->GetSample(0).mChannels, 1) << "zone 1's saw stays loaded";
        });
    view->release();
}

} // namespace
} // namespace Velkaro::ZamTests
