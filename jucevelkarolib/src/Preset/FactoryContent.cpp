#include "jucevelkarolib/src/Preset/FactoryContent.h"

#include <utility>
#include <vector>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "jucevelkarolib/src/ISamplesManager.h"
#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/Preset/InstrumentTable.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// A stepped parameter of 0..steps-1 at the given step, normalised.
float FactoryStep(int step, int steps)
{
    return static_cast<float>(step) / static_cast<float>(steps - 1);
}

constexpr std::size_t kSamplePathSuffixLength = 11; // "_SamplePath"

bool FactoryEndsWithSamplePath(const std::string& name)
{
    static const std::string suffix = "_SamplePath";
    static_assert(kSamplePathSuffixLength == 11);
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}
bool FactoryIsOnePathElement(const std::string& text)
{
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos &&
           text.find('\\') == std::string::npos;
}
PresetData FactoryShowcasePreset(const std::string& pack, const std::string& name, const std::string& type)
{
    PresetData preset;
    PresetDataId& id = preset.mId;
    id.mName = name;
    id.mPackName = pack;
    id.mInstrumentId = InstrumentIds::kThisProduct;
    id.mSoundDesigner = "Tavorin";
    id.mIsFactory = true;
    id.mInstrumentVersion = "1.1.0.1552";
    id.mVariationIndex = 0;
    id.mType = type;
    return preset;
}

// The zone level of a preset with one zone sounding per note: a saw chord of
// four notes at any velocity peaks below full scale.
constexpr float kFactoryZoneLevel = 0.40393f; // -12 dB
// Two zones layered on every note: each 6 dB lower.
constexpr float kFactoryLayeredZoneLevel = 0.34088f; // -18 dB
// Amplifier release times (normalised): about 70 ms, 150 ms and 0.6 s.
constexpr float kFactoryShortRelease = 0.3f;
constexpr float kFactoryMediumRelease = 0.4f;
constexpr float kFactoryLongRelease = 0.6f;

// One zone answering the notes low..high at every velocity, in tune, with
// all 32 voices, looping its sample while held and while it releases (the
// waveforms are short loops: without the loop in the release a note stops
// at the sample's end, whatever the release time), centred, at the level
// given.
void FactoryZone(PresetData& preset, int zone, int low, int high, const std::string& sample, float level)
{
    const std::string prefix = "KeyboardZone" + std::to_string(zone) + "_";
    preset.mParameterValues[prefix + "LowNote"] = FactoryStep(low, 128);
    preset.mParameterValues[prefix + "HighNote"] = FactoryStep(high, 128);
    preset.mParameterValues[prefix + "LowVel"] = FactoryStep(0, 128);
    preset.mParameterValues[prefix + "HighVel"] = FactoryStep(127, 128);
    preset.mParameterValues[prefix + "MasterTune"] = FactoryStep(40, 81);
    preset.mParameterValues[prefix + "Polyphony"] = FactoryStep(10, 11);
    preset.mParameterValues[prefix + "RootNote"] = FactoryStep(69, 128);
    preset.mParameterValues[prefix + "Loop"] = FactoryStep(1, 2);
    preset.mParameterValues[prefix + "LoopInRelease"] = FactoryStep(1, 2);
    preset.mParameterValues[prefix + "VCA_Amp"] = level;
    preset.mParameterValues[prefix + "VCA_Pan"] = 0.5f;
    // The zone's effect is a chorus, its mix the shared effect dry/wet.
    preset.mParameterValues[prefix + "FX_ModuleType"] = FactoryStep(1, 9);
    preset.mParameterValues[prefix + "FX_Chorus_Voices"] = FactoryStep(2, 3);
    preset.mParameterValues[prefix + "FX_Chorus_StereoMode"] = FactoryStep(1, 2);
    preset.mStringValues[prefix + "SamplePath"] =
        std::string(FactoryContent::kFactorySamplesFolder) + FactoryContent::kWaveformsBank + "/" + sample;
}

// Every zone follows the synth's shared voice settings (plus its offsets,
// all zero), which the editor's filter, envelope and LFO knobs edit: an open
// filter, full sustain and the amplifier release given.
void FactoryVoice(PresetData& preset, float release)
{
    for (int zone = 1; zone <= 8; ++zone)
        preset.mParameterValues["KeyboardZone" + std::to_string(zone) + "_Link"] = FactoryStep(1, 2);
    preset.mParameterValues["GlobalParams_FilterFreq"] = 1.0f;
    preset.mParameterValues["GlobalParams_FilterEnvS"] = 1.0f;
    preset.mParameterValues["GlobalParams_FilterEnvR"] = release;
    preset.mParameterValues["GlobalParams_VCAEnvS"] = 1.0f;
    preset.mParameterValues["GlobalParams_VCAEnvR"] = release;
}

// The global chain the editor's effect knobs turn up: a delay, a reverb and
// a chorus one after the other, each dry until its knob moves. A slot's
// "Dry_Wet" sets the mix of whichever effect it holds.
void FactoryEffects(PresetData& preset)
{
    preset.mParameterValues["FX_Enable"] = FactoryStep(1, 2);
    preset.mParameterValues["FX1_ModuleType"] = FactoryStep(2, 12);
    preset.mParameterValues["FX1_Dry_Wet"] = 0.0f;
    preset.mParameterValues["FX1_Delay_DelayTimeMs"] = 0.75f;
    preset.mParameterValues["FX1_Delay_Feedback"] = 0.35f;
    preset.mParameterValues["FX2_ModuleType"] = FactoryStep(1, 12);
    preset.mParameterValues["FX2_Dry_Wet"] = 0.0f;
    preset.mParameterValues["FX2_Dattorro_Decay"] = 0.6f;
    preset.mParameterValues["FX2_Dattorro_E_Size"] = 0.5f;
    preset.mParameterValues["FX3_ModuleType"] = FactoryStep(3, 12);
    preset.mParameterValues["FX3_Dry_Wet"] = 0.0f;
    preset.mParameterValues["FX3_Chorus_StereoMode"] = FactoryStep(1, 2);
    preset.mParameterValues["FX3_Chorus_Depth"] = 0.3f;
    preset.mParameterValues["FX3_Chorus_Freq"] = 0.3f;
}

} // namespace

PresetData FactoryContent::MakeInitPreset()
{
    PresetData preset = FactoryShowcasePreset("Basics", "Init", "Init");
    FactoryZone(preset, 1, 0, 127, "Saw.wav", kFactoryZoneLevel);
    FactoryVoice(preset, kFactoryShortRelease);
    FactoryEffects(preset);
    return preset;
}

std::vector<PresetData> FactoryContent::MakeShowcasePresets()
{
    std::vector<PresetData> presets;

    // Bass below middle C, lead above: two zones split at note 60.
    PresetData split = FactoryShowcasePreset("Basics", "Split Bass Lead", "Split");
    FactoryZone(split, 1, 0, 59, "Saw.wav", kFactoryZoneLevel);
    FactoryZone(split, 2, 60, 127, "Square.wav", kFactoryZoneLevel);
    FactoryVoice(split, kFactoryMediumRelease);
    FactoryEffects(split);
    presets.push_back(split);

    // Two zones over the whole keyboard sounding together.
    PresetData layer = FactoryShowcasePreset("Basics", "Layered Organ", "Keys");
    FactoryZone(layer, 1, 0, 127, "Sine.wav", kFactoryLayeredZoneLevel);
    FactoryZone(layer, 2, 0, 127, "Triangle.wav", kFactoryLayeredZoneLevel);
    FactoryVoice(layer, kFactoryShortRelease);
    FactoryEffects(layer);
    presets.push_back(layer);

    // Zone 1 through its chorus, mostly wet, with a long release.
    PresetData chorus = FactoryShowcasePreset("Effects", "Chorus Strings", "Pad");
    FactoryZone(chorus, 1, 0, 127, "Saw.wav", kFactoryZoneLevel);
    FactoryVoice(chorus, kFactoryLongRelease);
    FactoryEffects(chorus);
    chorus.mParameterValues["KeyboardZone1_FX_Chorus_DryWet"] = 0.7f;
    chorus.mParameterValues["GlobalParams_FXDryWet"] = 0.7f;
    presets.push_back(chorus);

    // The arpeggiator on, up and down over two octaves. The synth's own
    // arpeggiator records (on/off, pattern, octaves) set the arpeggiator's
    // switches whenever they are applied, so the preset names both.
    PresetData arp = FactoryShowcasePreset("Arpeggios", "Arp Pulse", "Arp");
    FactoryZone(arp, 1, 0, 127, "Square.wav", kFactoryZoneLevel);
    FactoryVoice(arp, kFactoryShortRelease);
    FactoryEffects(arp);
    arp.mParameterValues["ArpSeq_ArpSeqMode"] = FactoryStep(1, 2);
    arp.mParameterValues["ArpSeq_OffOn"] = FactoryStep(1, 2);
    arp.mParameterValues["ArpSeq_ArpMode"] = FactoryStep(2, 7);
    arp.mParameterValues["ArpSeq_Pattern"] = FactoryStep(2, 7);
    arp.mParameterValues["ArpSeq_OctaveRepeat"] = FactoryStep(1, 5);
    arp.mParameterValues["ArpSeq_OctaveRange"] = FactoryStep(1, 5);
    // A few steps a second (the rate's low end is one step in 100 s).
    arp.mParameterValues["ArpSeq_RateUnSynced"] = 0.3f;
    presets.push_back(arp);
    return presets;
}

bool FactoryContent::LoadInitPreset(PresetData& out)
{
    std::string path;
    if (!CSingleton<Resources>::GetInstance()->FindFile(kInitPresetResource, path, true))
    {
        GetLogger().Log("preset", CLog::Error, "The factory preset ", kInitPresetResource,
                        " is missing from the resources");
        return false;
    }
    PresetData read;
    // The reader resolves the factory sample paths.
    if (!IPresetManager::ReadPresetFile(path, read, false, true))
        return false;
    out = std::move(read);
    return true;
}

void FactoryContent::ResolveFactorySamplePaths(PresetData& preset)
{
    static const std::string folder = kFactorySamplesFolder;
    std::vector<std::pair<std::string, std::string>> recordsToAdd;
    for (auto& [name, value] : preset.mStringValues)
    {
        if (!FactoryEndsWithSamplePath(name) || value.compare(0, folder.size(), folder) != 0)
            continue;
        // Only a bank and a file, or a file alone, each one path element:
        // nothing stored in a preset may reach outside the resources.
        const std::string rest = value.substr(folder.size());
        const std::size_t slash = rest.find('/');
        const std::string bank = slash == std::string::npos ? std::string() : rest.substr(0, slash);
        const std::string file = slash == std::string::npos ? rest : rest.substr(slash + 1);
        if (!FactoryIsOnePathElement(file) || (slash != std::string::npos && !FactoryIsOnePathElement(bank)))
            continue;
        const std::string resource =
            slash == std::string::npos ? folder + kWaveformsBank + "/" + file : value;
        std::string found;
        if (!CSingleton<Resources>::GetInstance()->FindFile(resource, found, true))
            continue;
        value = found;
        // The samples manager plays what a zone's sample record names and
        // clears a path that no record backs, so a factory preset that
        // names only the path gets the record of the file it now names.
        const std::string record = name.substr(0, name.size() - kSamplePathSuffixLength) + "_UserSample";
        if (preset.mStringValues.count(record) == 0)
            recordsToAdd.emplace_back(record, ISamplesManager::AudioSample(found, 0, -1).Serialize());
    }
    for (auto& [record, stored] : recordsToAdd)
        preset.mStringValues.emplace(std::move(record), std::move(stored));
}

} // namespace Velkaro::JuceVelkaroLib
