// A controller keyboard's browsing controls as a host passes them on: the
// musician's MIDI configuration assigns the keyboard's encoders and buttons
// to the instrument's preset browsing parameters, and the host sends the
// controllers through the plug-in's MIDI mapping. A turn of the preset
// encoder moves through the browser's results from the preset playing, its
// push loads the preset reached, and the host's state then holds that
// preset; the filter encoder and its push choose a type or a subtype that
// the preset encoder then stays within, until the filters are cleared; the
// next and previous buttons and the timed encoder load without a push.
#include "BundleHost.h"
#include "InstanceMidiConfig.h"
#include "ParameterTitles.h"

#include "tests/support/WaitUntil.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// A relative encoder rests at 64: 65 is one step on, 63 one step back.
constexpr int kEncoderRest = 64;

// The keyboard's controls, each on a controller of its own, and the
// browsing parameter (by its host title) the configuration assigns it to.
enum class EControl
{
    kPresetEncoder,
    kPresetPush,
    kFilterEncoder,
    kFilterPush,
    kPresetMode,
    kClearFilters,
    kNext,
    kPrevious,
    kTimedEncoder,
};
struct SControl
{
    EControl mControl;
    Vst::CtrlNumber mController;
    const char* mTitle;
};
constexpr SControl kControls[] = {
    {EControl::kPresetEncoder, 20, "Navigate through presets"},
    {EControl::kPresetPush, 21, "Select Preset"},
    {EControl::kFilterEncoder, 22, "Navigate through filters"},
    {EControl::kFilterPush, 23, "Add/Remove selected filter"},
    {EControl::kPresetMode, 24, "Active Filter Preset"},
    {EControl::kClearFilters, 25, "Clear Filters"},
    {EControl::kNext, 26, "Next Preset"},
    {EControl::kPrevious, 27, "Previous Preset"},
    {EControl::kTimedEncoder, 28, "Select Preset Timeout"},
};

// A preset as the host's state holds it: its name, the first text of the
// preset's identity after the archive's header, and its type and subtype
// among the identity's attributes.
struct SPreset
{
    std::string mName;
    std::string mType;
    std::string mSubtype;
};

std::string LengthPrefixedText(std::istream& in)
{
    std::size_t length = 0;
    if (!(in >> length))
        return {};
    in.get();
    std::string text(length, '\0');
    in.read(text.data(), static_cast<std::streamsize>(length));
    return in ? text : std::string();
}

std::string AttributeOf(const std::string& state, const std::string& key)
{
    const std::string marker = " " + std::to_string(key.size()) + " " + key + " ";
    const std::size_t at = state.find(marker);
    if (at == std::string::npos)
        return {};
    std::istringstream in(state.substr(at + marker.size() - 1));
    return LengthPrefixedText(in);
}

SPreset PresetOf(const std::vector<char>& bytes)
{
    const std::string state(bytes.begin(), bytes.end());
    const std::size_t header = state.find("serialization::archive");
    if (header == std::string::npos)
        return {};
    std::istringstream in(state.substr(header));
    std::string token;
    // The archive's name, its version and the identity's class and
    // object marks.
    for (int i = 0; i < 6 && in >> token; ++i)
    {
    }
    return {LengthPrefixedText(in), AttributeOf(state, "Type"), AttributeOf(state, "Subtype")};
}

// One instance whose MIDI configuration puts the keyboard's controls on the
// browsing parameters, with the host's parameters for those controllers.
class CKeyboardBrowsing
{
public:
    CKeyboardBrowsing() : mConfiguration(Assignments())
    {
        EXPECT_TRUE(mInstance.Start(kRate, kBlock, Vst::kRealtime));
        FUnknownPtr<Vst::IMidiMapping> mapping(mInstance.Controller());
        for (const SControl& control : kControls)
        {
            Vst::ParamID helper = Vst::kNoParamId;
            EXPECT_TRUE(mapping &&
                        mapping->getMidiControllerAssignment(0, 0, control.mController, helper) == kResultOk)
                << "the host finds no parameter for the controller of " << control.mTitle;
            mHelpers[control.mControl] = helper;
        }
    }

    // An encoder turned by `steps` detents, one controller message each.
    void Turn(EControl encoder, int steps)
    {
        for (int i = 0; i < std::abs(steps); ++i)
            Send(encoder, kEncoderRest + (steps > 0 ? 1 : -1));
    }
    // A button pressed and released.
    void Press(EControl button)
    {
        Send(button, 127);
        Send(button, 0);
    }
    // The preset encoder turned and pushed; the preset then playing.
    SPreset Step(int steps)
    {
        Turn(EControl::kPresetEncoder, steps);
        Press(EControl::kPresetPush);
        return Playing();
    }
    SPreset Playing() { return PresetOf(mInstance.GetState()); }

    // Waits for the browser's results, which fill in the background after
    // start: until they do, a step changes nothing. True once a step
    // loaded another preset than the first.
    bool StepOnceResultsAreIn()
    {
        const std::string first = Playing().mName;
        return Velkaro::Testing::WaitUntil([&]
                                           { return Playing().mName != first || Step(1).mName != first; });
    }

    // The presets one step after another loads, from the one playing, until
    // a step loads one loaded before (the results go round) or nothing new
    // (the results end); in the order loaded.
    std::vector<SPreset> StepThroughAll()
    {
        std::vector<SPreset> loaded;
        std::set<std::string> seen;
        for (;;)
        {
            const SPreset next = Step(1);
            if (!seen.insert(next.mName).second)
                return loaded;
            loaded.push_back(next);
        }
    }

private:
    static std::string Assignments()
    {
        CVst3Instance probe;
        std::string assignments;
        for (const SControl& control : kControls)
            assignments += "<assignment controller=\"" + std::to_string(control.mController) +
                           "\" channel=\"0\" paramid=\"" + std::to_string(IdOfTitle(probe, control.mTitle)) +
                           "\"/>";
        return assignments;
    }
    void Send(EControl control, int dataByte)
    {
        EXPECT_EQ(mInstance.Controller()->setParamNormalized(mHelpers[control], dataByte / 127.0), kResultOk);
        mInstance.Render(kBlock, kBlock, {});
    }

    CInstanceMidiConfig mConfiguration;
    CVst3Instance mInstance;
    std::map<EControl, Vst::ParamID> mHelpers;
};

// Turns and pushes in order, each row naming the preset it must load: a
// name seen before is that preset again, a new name a preset none of the
// earlier rows loaded. Back one from the preset after the first is the
// first again; two on and one back is the one after the first.
TEST(ProductKeyboardBrowsing, TheEncoderMovesFromThePresetPlayingAndThePushLoadsThePresetReached)
{
    CKeyboardBrowsing keyboard;
    const std::string first = keyboard.Playing().mName;
    ASSERT_FALSE(first.empty()) << "the state names no preset";
    ASSERT_TRUE(keyboard.StepOnceResultsAreIn()) << "the encoder and the push never loaded a preset";

    const struct
    {
        int mSteps;
        const char* mLoads;
    } rows[] = {{-1, "first"}, {2, "third"}, {-1, "second"}, {1, "third"}, {-2, "first"}};
    std::map<std::string, std::string> names = {{"first", first}, {"second", keyboard.Playing().mName}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.mSteps) + " steps, then the push");
        const std::string before = keyboard.Playing().mName;
        keyboard.Turn(EControl::kPresetEncoder, row.mSteps);
        EXPECT_EQ(keyboard.Playing().mName, before) << "the turn alone loaded a preset";
        keyboard.Press(EControl::kPresetPush);
        const std::string loaded = keyboard.Playing().mName;
        const auto known = names.find(row.mLoads);
        if (known != names.end())
        {
            EXPECT_EQ(loaded, known->second);
            continue;
        }
        for (const auto& [label, name] : names)
            EXPECT_NE(loaded, name) << "the push loaded the " << label << " preset again";
        names[row.mLoads] = loaded;
    }
}

// The filter encoder's first turn and its push choose the first type; a
// second turn and push inside it, one of that type's subtypes. The preset
// encoder then loads every preset of that type (or subtype) the unfiltered
// results hold, and none other; once the filters are cleared it reaches
// the others again.
TEST(ProductKeyboardBrowsing, AFilterChosenOnTheKeyboardKeepsThePresetEncoderWithinIt)
{
    CKeyboardBrowsing keyboard;
    ASSERT_TRUE(keyboard.StepOnceResultsAreIn()) << "the encoder and the push never loaded a preset";
    const std::vector<SPreset> all = keyboard.StepThroughAll();
    std::set<std::string> types;
    for (const SPreset& preset : all)
        types.insert(preset.mType);
    ASSERT_GT(types.size(), 1u) << "the presets are all of one type";

    const struct
    {
        const char* mName;
        int mLevels;
    } rows[] = {{"a type", 1}, {"a subtype", 2}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mName);
        for (int level = 0; level < row.mLevels; ++level)
        {
            keyboard.Turn(EControl::kFilterEncoder, 1);
            keyboard.Press(EControl::kFilterPush);
        }
        keyboard.Press(EControl::kPresetMode);
        const std::vector<SPreset> filtered = keyboard.StepThroughAll();
        ASSERT_FALSE(filtered.empty());
        const SPreset& chosen = filtered.front();
        std::set<std::string> expected;
        for (const SPreset& preset : all)
            if (preset.mType == chosen.mType && (row.mLevels == 1 || preset.mSubtype == chosen.mSubtype))
                expected.insert(preset.mName);
        std::set<std::string> reached;
        for (const SPreset& preset : filtered)
            reached.insert(preset.mName);
        EXPECT_EQ(reached, expected) << "type " << chosen.mType << ", subtype " << chosen.mSubtype;
        EXPECT_LT(reached.size(), all.size()) << "the filter narrowed nothing";

        keyboard.Press(EControl::kClearFilters);
        std::set<std::string> afterClearing;
        for (size_t i = 0; i <= expected.size(); ++i)
            afterClearing.insert(keyboard.Step(1).mName);
        EXPECT_FALSE(
            std::includes(expected.begin(), expected.end(), afterClearing.begin(), afterClearing.end()))
            << "with the filters cleared the encoder still stays within " << chosen.mType;
    }
}

// The next and previous buttons load the neighbouring preset at once, each
// press one step from the preset playing, and the preset encoder turned on
// or back reaches the presets they load; a turn of the timed encoder loads
// the preset it reached once it has rested for a while.
TEST(ProductKeyboardBrowsing, TheNextAndPreviousButtonsAndTheTimedEncoderLoadTheNeighbouringPresets)
{
    CKeyboardBrowsing keyboard;
    ASSERT_TRUE(keyboard.StepOnceResultsAreIn()) << "the encoder and the push never loaded a preset";
    const std::string first = keyboard.Playing().mName;
    keyboard.Press(EControl::kNext);
    const std::string second = keyboard.Playing().mName;
    EXPECT_NE(second, first) << "the next button loaded nothing";
    keyboard.Press(EControl::kNext);
    const std::string third = keyboard.Playing().mName;
    EXPECT_NE(third, second) << "the second press of the next button loaded nothing";
    EXPECT_NE(third, first);
    keyboard.Press(EControl::kPrevious);
    EXPECT_EQ(keyboard.Playing().mName, second) << "the previous button";
    keyboard.Press(EControl::kPrevious);
    EXPECT_EQ(keyboard.Playing().mName, first) << "the previous button, again";

    // The encoder turns the way the buttons step.
    EXPECT_EQ(keyboard.Step(1).mName, second) << "a turn on loaded another preset than the next button";
    EXPECT_EQ(keyboard.Step(-1).mName, first) << "a turn back loaded another preset than the previous button";

    keyboard.Turn(EControl::kTimedEncoder, 1);
    EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return keyboard.Playing().mName == second; }))
        << "the timed encoder's turn from " << first << " loaded " << keyboard.Playing().mName;
}

// Two instances of a session, each with the keyboard's controls assigned:
// each steps from the preset it plays itself, and a step in one loads
// nothing in the other.
TEST(ProductKeyboardBrowsing, TwoInstancesEachStepFromThePresetTheyPlay)
{
    CKeyboardBrowsing left;
    CKeyboardBrowsing right;
    const std::string first = left.Playing().mName;
    ASSERT_EQ(right.Playing().mName, first) << "two fresh instances play different presets";
    ASSERT_TRUE(left.StepOnceResultsAreIn()) << "the first instance's keyboard never loaded a preset";
    ASSERT_TRUE(right.StepOnceResultsAreIn()) << "the second instance's keyboard never loaded a preset";
    const std::string second = left.Playing().mName;
    ASSERT_EQ(right.Playing().mName, second);

    const std::string fourth = left.Step(2).mName;
    EXPECT_NE(fourth, second);
    EXPECT_NE(fourth, first);
    EXPECT_EQ(right.Playing().mName, second) << "the first instance's step loaded a preset in the second";
    EXPECT_EQ(right.Step(-1).mName, first) << "the second instance stepped from another preset than its own";
    EXPECT_EQ(left.Playing().mName, fourth) << "the second instance's step loaded a preset in the first";
    EXPECT_EQ(left.Step(-1).mName, right.Step(2).mName)
        << "one step back from the fourth preset and two on from the first differ";
}

} // namespace
