/*
 * Stands in for the plug-in object during MIDI-learn tests and turns what the widgets write back
 * into structs. The fake answers from public fields that a test can set before or after building
 * widgets, while the learn target and the configurations stay in its base class. Assignments
 * written to the data parameter end up as lines in the gesture log, and AssignmentRecords picks
 * them out in write order.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "jucevelkarolib/src/midi/IMidiAssignmentManager.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "wrapperlib/interfaces/MidiAssignmentData.h"

namespace MidiLearnTest
{

using Velkaro::JuceVelkaroLib::IMidiAssignmentManager;
using Velkaro::WrapperLib::MidiAssignmentData;

// The plug-in object's side of MIDI learn over a real configuration manager:
// the learn switch and target, the assignment-data parameter 900 and the
// parameter names "P<id>".
class FakeAssignmentManager : public IMidiAssignmentManager
{
public:
    static constexpr std::int32_t kDataParam = 900;
    static constexpr std::int32_t kLearnOnParam = 901;

    bool IsAfterTouchController(std::int32_t controller) const override { return controller == 128; }
    bool IsPitchBendController(std::int32_t controller) const override { return controller == 129; }
    // 130 slots per channel cover controllers 0 to 129, so aftertouch (128) and pitch bend (129)
    // fit beside the ordinary ones.
    bool IsAssignmentLayoutSupported(std::int32_t channels, std::int32_t perChannel) const override
    {
        return channels == 16 && perChannel == 130;
    }
    bool IsMidiLearnOn() override { return mLearnOn; }
    void SetMidiLearnOn(bool on) override { mLearnOn = on; }
    std::int32_t GetMidiLearnParam() override { return GetLearnTarget(); }
    void SetMidiLearnParam(std::int32_t paramId) override { SetLearnTarget(paramId); }
    std::int32_t GetMidiLearnOnParamId() override { return kLearnOnParam; }
    std::int32_t GetAssignmentDataParamId() override { return mDataParam; }
    std::string GetParamNameForId(std::uint32_t paramId) override { return "P" + std::to_string(paramId); }
    std::vector<std::uint32_t> GetMidiAssignableParamIds(std::int32_t) override { return mAssignable; }

    bool mLearnOn = false;
    // A test may redirect this, but AssignmentRecords matches kDataParam only and would then find
    // nothing.
    std::int32_t mDataParam = kDataParam;
    std::vector<std::uint32_t> mAssignable;
};

// The assignment records written into the data parameter, in order.
inline std::vector<MidiAssignmentData> AssignmentRecords(const WidgetTest::GestureLog& log)
{
    const std::string prefix = "data " + std::to_string(FakeAssignmentManager::kDataParam) + " ";
    std::vector<MidiAssignmentData> records;
    for (const std::string& line : log)
    {
        // For id 900 the prefix "data 900 " takes 9 characters, so a matching line is exactly 9
        // bytes longer than the struct.
        if (line.rfind(prefix, 0) != 0 || line.size() != prefix.size() + sizeof(MidiAssignmentData))
            continue;
        MidiAssignmentData record;
        // Text in a string has no alignment guarantee for the struct, hence a byte copy instead of
        // a cast.
        std::memcpy(&record, line.data() + prefix.size(), sizeof record);
        records.push_back(record);
    }
    return records;
}

// Clicks a button (press and release inside it).
inline void Click(juce::Component& component)
{
    component.mouseDown(WidgetTest::MouseAt(component, 2, 2));
    component.mouseUp(WidgetTest::MouseAt(component, 2, 2));
}

} // namespace MidiLearnTest
