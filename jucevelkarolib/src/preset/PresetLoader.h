#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;

// The preset manager's pending-preset loader: a preset file is first read
// and checked (InitPresetToLoad), then loaded into its slot
// (LoadPendingPreset). Between the two the preset waits here, so whoever
// asked can report the check's code (a toolbar shows it) before anything
// changes. Message thread only.
class PresetLoader
{
public:
    // The codes of InitPresetToLoad.
    enum Result : int
    {
        kLoadable = 0,
        kFileNotFound = 1,
        kNewerVersion = 2,
        kUnreadable = 3,
        kWrongInstrument = 4,
        kBadSlot = 5,
    };

    explicit PresetLoader(IPresetManager& manager) : mManager(manager) {}
    PresetLoader(const PresetLoader&) = delete;
    PresetLoader& operator=(const PresetLoader&) = delete;

    // Reads the preset at path for slot (0 the whole instrument, 1 and 2
    // the parts) and keeps it pending; kLoadable when it can be loaded.
    // instrumentId 0 takes the preset of any instrument, another id only
    // that instrument's; a part (1 or 2) takes only a preset of an
    // instrument whose presets hold parts (kBadSlot). option is handed to
    // the load as it is. On any other code nothing is pending.
    int InitPresetToLoad(int slot, const std::string& path, uint32_t instrumentId, int option);
    // Loads the pending preset into its slot through the preset manager and
    // forgets it; false when nothing was pending or the manager refused the
    // preset. A preset loaded into a part slot of the current preset marks it
    // modified and announces the slot.
    bool LoadPendingPreset();
    // Forgets the pending preset.
    void Reset();

    bool HasPendingPreset() const { return mPending.has_value(); }
    // The preset waiting to be loaded, or null.
    const PresetData* GetPendingPreset() const { return mPending ? &*mPending : nullptr; }
    int GetPendingSlot() const { return mSlot; }
    int GetPendingOption() const { return mOption; }
    const std::string& GetPendingPath() const { return mPath; }

private:
    IPresetManager& mManager;
    std::optional<PresetData> mPending;
    std::string mPath;
    int mSlot = 0;
    int mOption = 0;
};

} // namespace Velkaro::JuceVelkaroLib
