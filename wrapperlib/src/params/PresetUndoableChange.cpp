#include "wrapperlib/src/params/PresetUndoableChange.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::WrapperLib
{

namespace
{

std::size_t PresetUndoBytes(const JuceVelkaroLib::PresetData& preset)
{
    std::size_t bytes = sizeof(preset);
    for (const auto& [name, value] : preset.mParameterValues)
        bytes += name.size() + sizeof(value) + 48;
    for (const auto& [name, value] : preset.mStringValues)
        bytes += name.size() + value.size() + 64;
    return bytes;
}

} // namespace

PresetUndoableChange::PresetUndoableChange(JuceVelkaroLib::IPresetManager& manager,
                                           JuceVelkaroLib::PresetData before,
                                           JuceVelkaroLib::PresetData after, bool beforeModified,
                                           int32_t part, std::string beforePath, std::string afterPath)
    : mManager(manager), mBefore(std::move(before)), mAfter(std::move(after)),
      mBeforeModified(beforeModified), mPart(part), mBeforePath(std::move(beforePath)),
      mAfterPath(std::move(afterPath))
{
    mDescription = Describe(mAfter, mPart);
}

std::string PresetUndoableChange::Describe(const JuceVelkaroLib::PresetData& after, int32_t part)
{
    if (part <= 0)
        return "Preset Load : " + after.mId.mName;
    const std::size_t index = static_cast<std::size_t>(part - 1);
    const std::string name = index < after.mSlots.size() ? after.mSlots[index].mName : std::string();
    return "Preset Load (Part " + std::to_string(part) + ") : " + name;
}

bool PresetUndoableChange::Redo()
{
    // The record keeps its own copy: a load may update the preset it is given.
    JuceVelkaroLib::PresetData preset = mAfter;
    mManager.LoadSnapshot(preset);
    HighlightPlaylistEntry(mAfterPath);
    return true;
}

bool PresetUndoableChange::Undo()
{
    JuceVelkaroLib::PresetData preset = mBefore;
    mManager.LoadSnapshot(preset);
    HighlightPlaylistEntry(mBeforePath);
    if (mBeforeModified)
        mManager.MarkPresetModified(0, 0, -1);
    return true;
}

void PresetUndoableChange::HighlightPlaylistEntry(const std::string& path)
{
    // The preset is loaded by now: a plug-in object without a browser (no
    // GUI description to index) has no playlist to follow, and failing here
    // would leave the history's cursor on a step that was in fact taken.
    if (!mManager.HasPresetBrowserController())
        return;
    JuceVelkaroLib::PresetBrowserController& browser = mManager.GetPresetBrowserController();
    if (!browser.HasPlaylistController())
        return;
    JuceVelkaroLib::PlaylistController& playlists = browser.GetPlaylistController();
    playlists.SelectPreset(playlists.FindPresetIndex(path), true, true);
}

std::size_t PresetUndoableChange::GetApproximateBytes() const
{
    return sizeof(*this) + mDescription.size() + mBeforePath.size() + mAfterPath.size() +
           PresetUndoBytes(mBefore) + PresetUndoBytes(mAfter);
}

} // namespace Velkaro::WrapperLib
