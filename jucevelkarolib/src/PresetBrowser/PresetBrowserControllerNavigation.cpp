// The texts of playlist navigation: the label of the highlighted entry and
// the name of the playlist holding it. Message thread only.

#include "jucevelkarolib/src/PresetBrowser/PlaylistController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

std::string PresetBrowserController::GetPlaylistEntryLabel(bool numbered)
{
    const PlaylistController& playlists = GetPlaylistController();
    const std::vector<PlaylistPresetEntry>& entries = playlists.GetEntries();
    const int32_t highlighted = playlists.GetHighlightedEntry();
    if (highlighted < 0 || highlighted >= static_cast<int32_t>(entries.size()))
        return {};
    const PlaylistPresetEntry& entry = entries[static_cast<size_t>(highlighted)];
    if (entry.mPlaceholder)
        return {};
    return numbered ? std::to_string(entry.mNumber) + " " + entry.mName : entry.mName;
}

std::string PresetBrowserController::GetPlaylistEntrySection()
{
    const PlaylistController& playlists = GetPlaylistController();
    const std::vector<PlaylistPresetEntry>& entries = playlists.GetEntries();
    const int32_t highlighted = playlists.GetHighlightedEntry();
    if (highlighted < 0 || highlighted >= static_cast<int32_t>(entries.size()))
        return {};
    // The nearest placeholder at or before the entry heads its playlist.
    for (int32_t i = highlighted; i >= 0; --i)
    {
        const PlaylistPresetEntry& entry = entries[static_cast<size_t>(i)];
        if (!entry.mPlaceholder)
            continue;
        const std::vector<PlaylistInfo>& lists = playlists.GetPlaylists();
        if (entry.mPlaylistIndex < 0 || entry.mPlaylistIndex >= static_cast<int32_t>(lists.size()))
            return {};
        return lists[static_cast<size_t>(entry.mPlaylistIndex)].mName;
    }
    return {};
}

} // namespace Velkaro::JuceVelkaroLib
