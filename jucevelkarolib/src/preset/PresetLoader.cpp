#include "jucevelkarolib/src/preset/PresetLoader.h"

#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"

namespace Velkaro::JuceVelkaroLib
{

int PresetLoader::InitPresetToLoad(int slot, const std::string& path, uint32_t instrumentId, int option)
{
    Reset();
    if (slot < 0 || slot > 2)
    {
        LogError("preset", "PresetLoader: no slot " + std::to_string(slot) + " to load " + path + " into");
        return kBadSlot;
    }
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
    {
        LogError("preset", "PresetLoader: preset file not found: " + path);
        return kFileNotFound;
    }
    PresetData read;
    // The reader has said why a file could not be read.
    if (!IPresetManager::ReadPresetFile(path, read, true, true))
        return kUnreadable;
    if (instrumentId != 0 && read.mId.mInstrumentId != instrumentId)
    {
        LogError("preset", "PresetLoader: " + path + " is a preset of instrument " +
                               std::to_string(read.mId.mInstrumentId) + ", not of " +
                               std::to_string(instrumentId));
        return kWrongInstrument;
    }
    // A part plays the instrument that a multi preset gives it; a single
    // preset of an instrument, this one included, brings a part neither an
    // instrument nor an engine, and would only rename the current preset.
    if (slot != 0 && !InstrumentIds::IsMultiHost(read.mId.mInstrumentId))
    {
        LogError("preset", "PresetLoader: " + path + " is a preset of instrument " +
                               std::to_string(read.mId.mInstrumentId) + ", which no part can play");
        return kBadSlot;
    }
    mPending = std::move(read);
    mPath = path;
    mSlot = slot;
    mOption = option;
    return kLoadable;
}

bool PresetLoader::LoadPendingPreset()
{
    if (!mPending)
        return false;
    PresetData preset = std::move(*mPending);
    const int slot = mSlot;
    Reset();
    if (!mManager.Load(preset, slot))
        return false;
    // A single preset or any preset on slot 0 replaces the whole current
    // preset, which is then unmodified; a part changes the current one.
    if (slot != 0 && preset.mId.mMode != 0)
        mManager.NotifyCurrentPresetSelected(slot);
    return true;
}

void PresetLoader::Reset()
{
    mPending.reset();
    mPath.clear();
    mSlot = 0;
    mOption = 0;
}

} // namespace Velkaro::JuceVelkaroLib
