#include "jucevelkarolib/src/Preset/FactoryContent.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"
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

bool FactoryEndsWithSamplePath(const std::string& name)
{
    static const std::string suffix = "_SamplePath";
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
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
        {"KeyboardZone1_LowNote", FactoryStep(0, 128)},
        {"KeyboardZone1_HighNote", FactoryStep(127, 128)},
        {"KeyboardZone1_LowVel", FactoryStep(0, 128)},
        {"KeyboardZone1_HighVel", FactoryStep(127, 128)},
        {"KeyboardZone1_MasterTune", FactoryStep(40, 81)}, // 400 + 40 = 440 Hz
        {"KeyboardZone1_Polyphony", FactoryStep(10, 11)},  // the step of 32 voices
        {"KeyboardZone1_RootNote", FactoryStep(69, 128)},
        {"KeyboardZone1_Loop", FactoryStep(1, 2)},
    };
    preset.mStringValues = {{kZone1SamplePathParameter, kInitSampleResource}};
    return preset;
}

bool FactoryContent::LoadInitPreset(PresetData& out)
{
    std::string path;
    if (!CSingleton<Resources>::GetInstance()->FindFile(kInitPresetResource, path, true))
    {
        CSingleton<CLog>::GetInstance()->Log("preset", CLog::Error, "The factory preset ", kInitPresetResource,
                                             " is missing from the resources");
        return false;
    }
    PresetData read;
    if (!IPresetManager::ReadPresetFile(path, read, false))
        return false;
    ResolveFactorySamplePaths(read);
    out = std::move(read);
    return true;
}

void FactoryContent::ResolveFactorySamplePaths(PresetData& preset)
{
    static const std::string folder = kFactorySamplesFolder;
    for (auto& [name, value] : preset.mStringValues)
    {
        if (!FactoryEndsWithSamplePath(name) || value.compare(0, folder.size(), folder) != 0)
            continue;
        // Only plain file names inside the factory folder: nothing stored in a
        // preset may reach outside the resources.
        const std::string file = value.substr(folder.size());
        if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
            continue;
        std::string found;
        if (CSingleton<Resources>::GetInstance()->FindFile(value, found, true))
            value = found;
    }
}

} // namespace Velkaro::JuceVelkaroLib
