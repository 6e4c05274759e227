// A user preset or a host session saved before the zone effects' and the
// arpeggiator's starting values changed plays as it was saved: the values
// it left out at the starting values of its build are those, not today's,
// and its free arpeggiator rate is the same rate in Hz under today's knob
// curve. What today's build saves loads as it is.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "public.sdk/source/common/memorystream.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

// The version the build before the changes stamped on its saves.
constexpr char kOlderVersion[] = "1.1.0.1552";

// The free arpeggiator rate's knob position for a rate in Hz under a knob
// curve x^curve over 0.01 to 50 Hz.
float ArpRatePosition(float hz, float curve)
{
    return std::pow((hz - 0.01f) / 49.99f, 1.0f / curve);
}

class ZamOlderSounds : public ZamControllerFixture
{
protected:
    // Today's fresh sound as a record, with the given version and origin.
    JuceVelkaroLib::PresetData Record(const std::string& version, bool factory)
    {
        JuceVelkaroLib::PresetData record;
        JuceVelkaroLib::ReadPresetDataFromString(record, State());
        record.mId.mName = "Saved Earlier";
        record.mId.mPackName = factory ? "Factory" : "User";
        record.mId.mInstrumentId = JuceVelkaroLib::InstrumentIds::kThisProduct;
        record.mId.mIsFactory = factory;
        record.mId.mInstrumentVersion = version;
        return record;
    }

    float Value(const std::string& name) const { return mController->GetParamValue(FullIdOf(name)); }
};

struct Stored
{
    const char* name;
    // Null: left out, as a save leaves out a value at its starting value.
    const float* value;
    // The value the sound was saved with, normalised as today reads it.
    float expected;
};

const float kStoredArpRate = ArpRatePosition(2.0f, 5.0f);
const float kZone2Feedback = 0.6f;

// What an older save holds (or leaves out) and what it was heard with.
const std::vector<Stored>& OlderValues()
{
    static const std::vector<Stored> values = {
        {"KeyboardZone1_FX_Delay_Feedback", nullptr, 0.0f},
        {"KeyboardZone1_FX_Delay_DelayTimeSynced", nullptr, 0.0f},
        {"KeyboardZone2_FX_Delay_Feedback", &kZone2Feedback, kZone2Feedback},
        {"KeyboardZone3_FX_ParamEq_LFShelvGain", nullptr, 0.0f},
        {"KeyboardZone3_FX_ParamEq_HFShelvGain", nullptr, 0.0f},
        {"KeyboardZone3_FX_ParamEq_PeakGain4", nullptr, 0.0f},
        {"KeyboardZone8_FX_MultiModeBiquad_Freq", nullptr, 0.0f},
        {"KeyboardZone5_FX_Chorus_Depth", nullptr, 0.0f},
        {"KeyboardZone6_FX_Phaser_LFOAmount", nullptr, 0.0f},
        {"KeyboardZone7_FX_BitCrusher_Downsample", nullptr, 0.0f},
        {"ArpSeq_RateUnSynced", &kStoredArpRate, ArpRatePosition(2.0f, 3.0f)},
    };
    return values;
}

JuceVelkaroLib::PresetData& Hold(JuceVelkaroLib::PresetData& record, const std::vector<Stored>& values)
{
    for (const Stored& stored : values)
    {
        record.mParameterValues.erase(stored.name);
        if (stored.value != nullptr)
            record.mParameterValues[stored.name] = *stored.value;
    }
    return record;
}

std::vector<std::string> Differences(const std::vector<Stored>& values,
                                     const std::function<float(const std::string&)>& read)
{
    std::vector<std::string> faults;
    for (const Stored& stored : values)
        if (std::fabs(read(stored.name) - stored.expected) > 1e-5f)
            faults.push_back(std::string(stored.name) + ": " + std::to_string(read(stored.name)) +
                             ", saved " + std::to_string(stored.expected));
    return faults;
}

std::string Lines(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += "\n  " + fault;
    return text;
}

TEST_F(ZamOlderSounds, AnOlderPresetOrSessionPlaysAsItWasSaved)
{
    const auto read = [this](const std::string& name) { return Value(name); };
    struct Road
    {
        const char* what;
        bool factory;
        bool session;
    };
    const Road roads[] = {
        {"a user preset loaded", false, false},
        {"a host session of a user preset", false, true},
        {"a host session of an edited factory preset", true, true},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.what);
        JuceVelkaroLib::PresetData older = Record(kOlderVersion, road.factory);
        Hold(older, OlderValues());
        if (road.session)
            OnMessageThread([&] { SetState(JuceVelkaroLib::WritePresetDataToString(older)); });
        else
            OnMessageThread([&] { EXPECT_TRUE(mController->GetPresetManager()->Load(older, 0)); });
        const std::vector<std::string> faults = Differences(OlderValues(), read);
        EXPECT_TRUE(faults.empty()) << "values other than the saved ones:" << Lines(faults);

        // Saved again by today's build, it loads the same, converted once.
        const std::string again = State();
        OnMessageThread([&] { SetState(again); });
        const std::vector<std::string> later = Differences(OlderValues(), read);
        EXPECT_TRUE(later.empty()) << "saved again, values other than the saved ones:" << Lines(later);
    }
}

TEST_F(ZamOlderSounds, WhatTodaysBuildSavesLoadsAsItIs)
{
    const auto read = [this](const std::string& name) { return Value(name); };
    const float rate = ArpRatePosition(2.0f, 3.0f);
    const std::vector<Stored> today = {
        {"KeyboardZone1_FX_Delay_Feedback", nullptr, 0.35f},
        {"KeyboardZone1_FX_Delay_DelayTimeSynced", nullptr, 0.4f},
        {"KeyboardZone3_FX_ParamEq_LFShelvGain", nullptr, 0.5f},
        {"KeyboardZone3_FX_ParamEq_PeakGain4", nullptr, 0.5f},
        {"ArpSeq_RateUnSynced", &rate, rate},
    };
    // Today's build, and the first build that saved today's starting values
    // and curve: the builds after it are not older.
    const std::string versions[] = {
        mController->GetDescriptorProxy().GetInstrumentParamDesc(0).GetInstrumentVersionGenerated(),
        "1.1.0.1553"};
    for (const std::string& version : versions)
    {
        SCOPED_TRACE(version);
        JuceVelkaroLib::PresetData saved = Record(version, false);
        Hold(saved, today);
        OnMessageThread([&] { SetState(JuceVelkaroLib::WritePresetDataToString(saved)); });
        const std::vector<std::string> faults = Differences(today, read);
        EXPECT_TRUE(faults.empty()) << "values other than the saved ones:" << Lines(faults);
    }

    // A factory preset, written by this build, takes today's starting values
    // whatever version it names.
    JuceVelkaroLib::PresetData factory = Record(kOlderVersion, true);
    Hold(factory, today);
    OnMessageThread([&] { EXPECT_TRUE(mController->GetPresetManager()->Load(factory, 0)); });
    const std::vector<std::string> factoryFaults = Differences(today, read);
    EXPECT_TRUE(factoryFaults.empty()) << "factory values other than its own:" << Lines(factoryFaults);
}

} // namespace
} // namespace Velkaro::ZamTests
