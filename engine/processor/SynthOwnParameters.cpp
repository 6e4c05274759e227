#include "engine/processor/SynthOwnParameters.h"

#include <string>
#include <utility>

namespace Velkaro::Processor::SynthOwnParameters
{

namespace
{

using dsp::ModuleParameter;

ModuleParameter Identity(std::string name)
{
    return ModuleParameter(std::move(name));
}

ModuleParameter Discrete(std::string name, uint32_t count)
{
    return ModuleParameter(std::move(name), count, 0.0f, 1.0f);
}

ModuleParameter Linear(std::string name, float min, float max)
{
    return ModuleParameter(std::move(name), ModuleParameter::kLinear, false, min, max, 1.0f, 0.5f);
}

// A bipolar control (pitch bend, control amounts) at its centre: starting at
// the low end would bend every note a whole range down and invert every
// control routing until the host first sends a value.
ModuleParameter CentredBipolar(std::string name)
{
    ModuleParameter record = Linear(std::move(name), -1.0f, 1.0f);
    record.SetPlainValue(0.0f);
    return record;
}

ModuleParameter Centred(ModuleParameter record)
{
    record.SetNormalizedValue(0.5f);
    return record;
}

constexpr uint32_t kExponentialKind = 4;

const char* const kSourceNames[kControlSourceCount] = {"Velocity", "Keyboard", "AfterTouch", "PitchWheel",
                                                       "ModWheel"};

} // namespace

std::vector<ModuleParameter> MakeBaseRecords()
{
    std::vector<ModuleParameter> records;
    records.reserve(kFirstChannelRecord);
    records.push_back(CentredBipolar("VST3_PitchBend"));
    records.push_back(Identity("VST3_CtrlModWheel"));
    records.push_back(Identity("VST3_CtrlSustainOnOff"));
    records.push_back(Identity("VST3_CtrlAllNotesOff"));
    records.push_back(Identity("VST3_AfterTouch"));
    records.push_back(Discrete("Panic", 2));
    records.push_back(Discrete("PresetLoading", 2));
    records.push_back(Identity("GUI Visible"));
    records.push_back(Discrete("MPE_Enabled", 2));
    records.push_back(Linear("MPE_PitchRange", 2.0f, 96.0f));
    records.push_back(Discrete("MPE_SlideMode", 3));
    records.push_back(Identity("MPE_GlobalBrightness"));
    records.push_back(Discrete("MTS_HasMaster", 2));
    records.push_back(Discrete("MTS_Retuning_Mode", 2));
    return records;
}

std::vector<ModuleParameter> MakeChannelRecords()
{
    std::vector<ModuleParameter> records;
    records.reserve(3 * kChannelCount);
    for (uint32_t c = 0; c < kChannelCount; ++c)
    {
        // Plain 0: the normalised 0.5 follows when the record is first read.
        ModuleParameter record = Linear("MPE_PitchBend_" + std::to_string(c), -1.0f, 1.0f);
        record.SetPlainValue(0.0f);
        records.push_back(std::move(record));
    }
    for (uint32_t c = 0; c < kChannelCount; ++c)
        records.push_back(Identity("MPE_Aftertouch_" + std::to_string(c)));
    for (uint32_t c = 0; c < kChannelCount; ++c)
        records.push_back(Identity("MPE_Brightness_" + std::to_string(c)));
    return records;
}

std::vector<ModuleParameter> MakeProductRecords()
{
    std::vector<ModuleParameter> records;
    records.reserve(kOwnCount - kFirstProductRecord);
    records.push_back(Discrete("ArpSeq_ArpSeqMode", 2));
    records.push_back(Discrete("ArpSeq_OctaveRepeat", 5));
    records.push_back(Discrete("ArpSeq_ArpMode", 7));
    records.push_back(Discrete("PitchWheelAmount", 25));
    records.push_back(ModuleParameter("MasterVolume", kExponentialKind, false, -60.0f, 0.0f, -3.0f, 0.5f));
    // The zones read these two through their own stepped ranges; halfway is
    // 440 Hz and no transposition. At 0 a fresh engine would play two octaves
    // and a quarter tone flat until the host first sent a value.
    records.push_back(Centred(Identity("MasterTune")));
    records.push_back(Centred(Identity("MasterTranspose")));
    for (const char* source : kSourceNames)
        records.push_back(CentredBipolar(std::string(source) + "ControlAmount"));
    for (const char* source : kSourceNames)
        for (uint32_t zone = 1; zone <= kZoneCount; ++zone)
            records.push_back(Identity(std::string(source) + "ControlEnableZone" + std::to_string(zone)));
    for (const char* source : kSourceNames)
        records.push_back(Discrete(std::string(source) + "ControlDest", 17));
    records.push_back(Discrete("SelectedZone", 9));
    records.push_back(Discrete("Open Mode", 2));
    return records;
}

} // namespace Velkaro::Processor::SynthOwnParameters
