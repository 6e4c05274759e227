// A host that passes registered and non-registered parameter numbers on as
// the controllers they are made of (number MSB and LSB, then data MSB and
// LSB), each through the parameter the plug-in's MIDI mapping names for it:
// a complete message sets the parameter the instance's MIDI configuration
// assigns to its number, to the data's value; the number is then used up,
// so data that follows without a new number sets nothing.
#include "BundleHost.h"
#include "InstanceMidiConfig.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

// Main-part parameters whose values are their own normalised values: the
// global vibrato and the filter resonance.
constexpr Vst::ParamID kVibrato = 15;
constexpr Vst::ParamID kResonance = 1;

struct SRpnRow
{
    const char* mLabel;
    // Controllers and their data bytes, in the order the host sends them.
    std::vector<std::pair<int, int>> mControllers;
    Vst::ParamID mTarget;
    double mExpected;
};

void PrintTo(const SRpnRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductHostRpn : public testing::TestWithParam<SRpnRow>
{
};

TEST_P(ProductHostRpn, ACompleteNumberSetsItsAssignedParameter)
{
    const SRpnRow& row = GetParam();
    const CInstanceMidiConfig configuration(
        "<assignment rpn=\"5\" channel=\"0\" paramid=\"" + std::to_string(kVibrato) +
        "\"/><assignment nrpn=\"300\" channel=\"0\" paramid=\"" + std::to_string(kResonance) + "\"/>");
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
    ASSERT_TRUE(mapping);
    const double before = instance.Controller()->getParamNormalized(row.mTarget);
    for (const auto& [controller, data] : row.mControllers)
    {
        Vst::ParamID helper = Vst::kNoParamId;
        ASSERT_EQ(
            mapping->getMidiControllerAssignment(0, 0, static_cast<Vst::CtrlNumber>(controller), helper),
            kResultOk)
            << "no parameter for controller " << controller;
        instance.Controller()->setParamNormalized(helper, data / 127.0);
    }
    EXPECT_NEAR(instance.Controller()->getParamNormalized(row.mTarget),
                row.mExpected < 0 ? before : row.mExpected, 1e-4);
}

// The data is a signed value of 8192 steps a unit: 4096 is 0.5, 2048 0.25.
INSTANTIATE_TEST_SUITE_P(
    Messages, ProductHostRpn,
    testing::Values(SRpnRow{"Registered", {{101, 0}, {100, 5}, {6, 32}, {38, 0}}, kVibrato, 0.5},
                    SRpnRow{"NonRegistered", {{99, 2}, {98, 44}, {6, 16}, {38, 0}}, kResonance, 0.25},
                    SRpnRow{"DataBeforeItsLowByte", {{101, 0}, {100, 5}, {38, 0}, {6, 32}}, kVibrato, 0.5},
                    // A number no assignment names sets nothing.
                    SRpnRow{"UnassignedNumber", {{101, 0}, {100, 6}, {6, 32}, {38, 0}}, kVibrato, -1.0},
                    // After the first message, data alone: the value stays.
                    SRpnRow{"DataWithoutANewNumber",
                            {{101, 0}, {100, 5}, {6, 32}, {38, 0}, {6, 64}, {38, 0}},
                            kVibrato,
                            0.5}),
    [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
