// A host that sends a controller the user assigned to a parameter (the
// instance's MIDI configuration names the parameter for the controller; the
// host finds the controller's own parameter through the plug-in's MIDI
// mapping and sends its points in blocks, as it plays back recorded
// controller moves): the assigned parameter follows at each point's frame,
// so the render is the one of the same points sent to the parameter itself.
#include "BundleHost.h"
#include "InstanceMidiConfig.h"
#include "ParameterTitles.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::PluginChecks;
using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr Vst::CtrlNumber kController = 20;

// The id of a parameter of the main part: its place among the contents
// file's parameters.
int ContentsIdOf(const std::string& name)
{
    std::ifstream in(fs::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/Tavorin.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string contents = text.str();
    const std::regex param("<param\\s+name=\"([^\"]*)\"");
    int index = 0;
    for (auto it = std::sregex_iterator(contents.begin(), contents.end(), param);
         it != std::sregex_iterator(); ++it, ++index)
        if ((*it)[1].str() == name)
            return index;
    ADD_FAILURE() << "no parameter " << name << " in the contents file";
    return -1;
}

float MaxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float most = 0.0f;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, std::fabs(a[i] - b[i]));
    return most;
}

TEST(ProductAssignedController, TheAssignedParameterFollowsTheControllersPointsAtTheirFrames)
{
    const CInstanceMidiConfig configuration("<assignment controller=\"" + std::to_string(kController) +
                                            "\" channel=\"0\" paramid=\"" +
                                            std::to_string(ContentsIdOf("GlobalParams_FilterFreq")) + "\"/>");
    // Points inside blocks and on a block's first frame, across several
    // blocks; the cutoff starts open.
    const std::vector<std::pair<int, double>> steps = {{700, 0.2},   {1024, 0.8}, {1300, 0.35},
                                                       {2600, 0.05}, {5000, 0.6}, {5001, 0.3}};
    const int frames = 8192;
    std::vector<Vst::Event> chord;
    for (const int pitch : {48, 55, 60, 64})
        chord.push_back(NoteOn(pitch, 0.8f, 0));

    enum class Sent
    {
        kNothing,
        kController,
        kCutoff
    };
    const auto render = [&](Sent sent) -> SStereo
    {
        CVst3Instance instance;
        EXPECT_TRUE(instance.IsValid());
        EXPECT_TRUE(instance.Start(kRate, kBlock, Vst::kOffline));
        Vst::ParamID id = IdOfTitle(instance, "Global Filter Cutoff");
        if (sent == Sent::kController)
        {
            FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
            EXPECT_TRUE(mapping && mapping->getMidiControllerAssignment(0, 0, kController, id) == kResultOk)
                << "the host finds no parameter for the controller";
        }
        std::vector<CVst3Instance::SParamPoint> points;
        for (const auto& [frame, value] : steps)
            if (sent != Sent::kNothing)
                points.push_back({id, frame, value});
        const SStereo out = instance.Render(frames, kBlock, chord, points);
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
        return out;
    };
    const SStereo still = render(Sent::kNothing);
    const SStereo byController = render(Sent::kController);
    const SStereo direct = render(Sent::kCutoff);

    ASSERT_TRUE(FiniteAndBounded(byController.mLeft, 8.0f));
    EXPECT_GT(Rms(still.mLeft), 3e-3) << "the chord is silent";
    EXPECT_GT(MaxDifference(still.mLeft, direct.mLeft), 1e-2f) << "the cutoff's points changed nothing";
    EXPECT_LT(MaxDifference(byController.mLeft, direct.mLeft), 1e-5f) << "left";
    EXPECT_LT(MaxDifference(byController.mRight, direct.mRight), 1e-5f) << "right";
}

// A parameter learnt on a controller and then automated by the host: the
// controller's next move, even to the position it had before, takes the
// parameter back, on the controller side the host reads and in what the
// instance renders; the controller's own parameter keeps a value the host
// can read.
TEST(ProductAssignedController, AParameterTheHostAutomatesIsTakenBackByItsControllersNextMove)
{
    const CInstanceMidiConfig configuration("<assignment controller=\"" + std::to_string(kController) +
                                            "\" channel=\"0\" paramid=\"" +
                                            std::to_string(ContentsIdOf("GlobalParams_FilterFreq")) + "\"/>");
    constexpr double kKnob = 0.6;
    constexpr double kAutomated = 0.1;
    std::vector<Vst::Event> chord;
    for (const int pitch : {48, 55, 60, 64})
        chord.push_back(NoteOn(pitch, 0.8f, 0));

    {
        // On the controller side, the host's reading, from the host's own
        // thread while it plays.
        CVst3Instance instance;
        ASSERT_TRUE(instance.IsValid());
        ASSERT_TRUE(instance.Start(kRate, kBlock, Vst::kRealtime));
        const Vst::ParamID cutoff = IdOfTitle(instance, "Global Filter Cutoff");
        Vst::ParamID helper = cutoff;
        FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
        ASSERT_TRUE(mapping && mapping->getMidiControllerAssignment(0, 0, kController, helper) == kResultOk)
            << "the host finds no parameter for the controller";
        Vst::IEditController& controller = *instance.Controller();
        EXPECT_EQ(controller.setParamNormalized(helper, kKnob), kResultOk);
        EXPECT_NEAR(controller.getParamNormalized(cutoff), kKnob, 1e-6) << "the controller's move";
        EXPECT_EQ(controller.setParamNormalized(cutoff, kAutomated), kResultOk);
        EXPECT_NEAR(controller.getParamNormalized(cutoff), kAutomated, 1e-6) << "the host's value";
        const double read = controller.getParamNormalized(helper);
        EXPECT_TRUE(read >= 0.0 && read <= 1.0) << "the host reads the controller's parameter as " << read;
        EXPECT_EQ(controller.setParamNormalized(helper, kKnob), kResultOk);
        EXPECT_NEAR(controller.getParamNormalized(cutoff), kKnob, 1e-6)
            << "the controller's move back to where it was left the host's value";
        // Nothing the host sent before that move lands over it later.
        instance.Render(8192, kBlock, chord, {});
        EXPECT_NEAR(controller.getParamNormalized(cutoff), kKnob, 1e-6)
            << "the host's earlier value came back over the controller's move";
    }

    // In what the instance renders.
    const auto render = [&](bool byController) -> SStereo
    {
        CVst3Instance instance;
        EXPECT_TRUE(instance.IsValid());
        EXPECT_TRUE(instance.Start(kRate, kBlock, Vst::kOffline));
        const Vst::ParamID cutoff = IdOfTitle(instance, "Global Filter Cutoff");
        Vst::ParamID helper = cutoff;
        FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
        EXPECT_TRUE(mapping && mapping->getMidiControllerAssignment(0, 0, kController, helper) == kResultOk)
            << "the host finds no parameter for the controller";
        const Vst::ParamID knob = byController ? helper : cutoff;
        // In blocks: the knob, the host's point and the knob again at the
        // same position.
        const std::vector<CVst3Instance::SParamPoint> points = {
            {knob, 600, kKnob}, {cutoff, 2600, kAutomated}, {knob, 5000, kKnob}};
        const SStereo out = instance.Render(8192, kBlock, chord, points);
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
        return out;
    };
    const SStereo byController = render(true);
    const SStereo direct = render(false);
    ASSERT_TRUE(FiniteAndBounded(byController.mLeft, 8.0f));
    EXPECT_GT(Rms(direct.mLeft), 3e-3) << "the chord is silent";
    EXPECT_LT(MaxDifference(byController.mLeft, direct.mLeft), 1e-5f) << "left";
    EXPECT_LT(MaxDifference(byController.mRight, direct.mRight), 1e-5f) << "right";
}

} // namespace
