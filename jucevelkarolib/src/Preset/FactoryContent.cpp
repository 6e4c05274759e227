#include "jucevelkarolib/src/Preset/FactoryContent.h"

#include <utility>
#include <vector>

#include "basictools/Log.h"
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
} // namespace

PresetData FactoryContent::MakeInitPreset()
{
    PresetData preset;
    PresetDataId& id = preset.mId;
    id.mName = "Init";
    id.mPackName = "Basics";
    id.mInstrumentId = InstrumentIds::kThisProduct;
    id.mSoundDesigner = "Tavorin";
    id.mIsFactory = true;
    id.mInstrumentVersion = "1.1.0.1552";
    id.mVariationIndex = 0;
    id.mType = "Init";

    // Zone 1 answers every key and velocity, in tune, with all 32 voices,
    // and loops its sample (whole cycles, recorded at A4 = note 69).
    preset.mParameterValues = {
        {"KeyboardZone1_LowNote", FactoryStep(0, 128)},    {"KeyboardZone1_HighNote", FactoryStep(127, 128)},
        {"KeyboardZone1_LowVel", FactoryStep(0, 128)},     {"KeyboardZone1_HighVel", FactoryStep(127, 128)},
        {"KeyboardZone1_MasterTune", FactoryStep(40, 81)}, // 400 + 40 = 440 Hz
        {"KeyboardZone1_Polyphony", FactoryStep(10, 11)},  // the step of 32 voices
        {"KeyboardZone1_RootNote", FactoryStep(69, 128)},  {"KeyboardZone1_Loop", FactoryStep(1, 2)},
    };
    preset.mStringValues = {{kZone1SamplePathParameter, kInitSampleResource}};
    return preset;
}

namespace
{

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

// One zone answering the notes low..high at every velocity, in tune, with
// all 32 voices, looping its sample.
void FactoryZone(PresetData& preset, int zone, int low, int high, const std::string& sample)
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
    preset.mStringValues[prefix + "SamplePath"] =
        std::string(FactoryContent::kFactorySamplesFolder) + FactoryContent::kWaveformsBank + "/" + sample;
}

} // namespace

std::vector<PresetData> FactoryContent::MakeShowcasePresets()
{
    std::vector<PresetData> presets;

    // Bass below middle C, lead above: two zones split at note 60.
    PresetData split = FactoryShowcasePreset("Basics", "Split Bass Lead", "Split");
    FactoryZone(split, 1, 0, 59, "Saw.wav");
    FactoryZone(split, 2, 60, 127, "Square.wav");
    presets.push_back(split);

    // Two zones over the whole keyboard sounding together.
    PresetData layer = FactoryShowcasePreset("Basics", "Layered Organ", "Keys");
    FactoryZone(layer, 1, 0, 127, "Sine.wav");
    FactoryZone(layer, 2, 0, 127, "Triangle.wav");
    presets.push_back(layer);

    // Zone 1 through its chorus, mostly wet.
    PresetData chorus = FactoryShowcasePreset("Effects", "Chorus Strings", "Pad");
    FactoryZone(chorus, 1, 0, 127, "Saw.wav");
    chorus.mParameterValues["KeyboardZone1_FX_ModuleType"] = FactoryStep(1, 9);
    chorus.mParameterValues["KeyboardZone1_FX_Chorus_DryWet"] = 0.7f;
    chorus.mParameterValues["KeyboardZone1_FX_Chorus_Voices"] = FactoryStep(2, 3);
    presets.push_back(chorus);

    // The arpeggiator on, up and down over two octaves.
    PresetData arp = FactoryShowcasePreset("Arpeggios", "Arp Pulse", "Arp");
    FactoryZone(arp, 1, 0, 127, "Square.wav");
    arp.mParameterValues["ArpSeq_OffOn"] = FactoryStep(1, 2);
    arp.mParameterValues["ArpSeq_Pattern"] = FactoryStep(2, 7);
    arp.mParameterValues["ArpSeq_OctaveRange"] = FactoryStep(1, 5);
    presets.push_back(arp);
    return presets;
}

bool FactoryContent::LoadInitPreset(PresetData& out)
{
    std::string path;
    if (!CSingleton<Resources>::GetInstance()->FindFile(kInitPresetResource, path, true))
    {
        CSingleton<CLog>::GetInstance()->Log("preset", CLog::Error, "The factory preset ",
                                             kInitPresetResource, " is missing from the resources");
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
