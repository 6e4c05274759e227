#pragma once

namespace Velkaro::JuceVelkaroLib
{

// What the project menu asks of the playlist editor beside it: importing a
// preset into the playlists and saving the selected entry's preset under
// another name. The editor is built in a higher layer than the project
// panel, so the panel finds it through this interface only. GUI message
// thread only.
class IPlaylistPresetEditor
{
public:
    virtual ~IPlaylistPresetEditor() = default;

    // Asks for a preset file and adds it to the playlists; asynchronous.
    virtual void ImportPreset() = 0;
    // True when exactly one entry is selected and it is a real preset, not a
    // placeholder: only then can its preset be saved under another name.
    virtual bool CanSaveSelectedPresetAs() const = 0;
    // Opens the save popup for the selected entry's preset; nothing without
    // a savable selection.
    virtual void SaveSelectedPresetAs() = 0;
};

} // namespace Velkaro::JuceVelkaroLib
