#pragma once

#include <cstdint>
#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "wrapperlib/src/params/UndoableChange.h"

namespace Velkaro::JuceVelkaroLib
{
class IPresetManager;
}

namespace Velkaro::WrapperLib
{

// One preset load: the whole preset before and after it, and the file of
// the playlist entry that was current before and after it. Undo loads the
// preset of before again (and gives back its modified mark), redo the one
// of after; either then moves the playlist's highlight to its entry without
// loading it again (an entry no longer listed clears the highlight). Preset
// loads never merge and are never dropped as no-ops.
class PresetUndoableChange : public UndoableChange
{
public:
    PresetUndoableChange(JuceVelkaroLib::IPresetManager& manager, JuceVelkaroLib::PresetData before,
                         JuceVelkaroLib::PresetData after, bool beforeModified, int32_t part,
                         std::string beforePath = {}, std::string afterPath = {});

    bool Redo() override;
    bool Undo() override;
    bool IsPresetLoad() const override { return true; }
    std::size_t GetApproximateBytes() const override;

    const JuceVelkaroLib::PresetData& GetBefore() const { return mBefore; }
    const JuceVelkaroLib::PresetData& GetAfter() const { return mAfter; }
    int32_t GetPart() const { return mPart; }
    const std::string& GetBeforePath() const { return mBeforePath; }
    const std::string& GetAfterPath() const { return mAfterPath; }

    // "Preset Load : " name, or "Preset Load (Part n) : " the part's name.
    static std::string Describe(const JuceVelkaroLib::PresetData& after, int32_t part);

private:
    // Highlights the playlist entry of path; nothing without a browser.
    void HighlightPlaylistEntry(const std::string& path);

    JuceVelkaroLib::IPresetManager& mManager;
    JuceVelkaroLib::PresetData mBefore;
    JuceVelkaroLib::PresetData mAfter;
    bool mBeforeModified;
    int32_t mPart;
    std::string mBeforePath;
    std::string mAfterPath;
};

} // namespace Velkaro::WrapperLib
