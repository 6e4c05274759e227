// Playlist navigation: the label of the highlighted entry and the name of
// the playlist holding it, the selection's names, and the filter encoder's
// jumps between playlists. Message thread only.

#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Works on one flat list of rows in which a placeholder row heads the preset rows of its playlist,
// so finding a row's playlist means walking back to the nearest placeholder and following its
// mPlaylistIndex. PlaylistController holds all the state, including two separate positions, the
// highlighted entry and the selected one. The stepping methods read a position, search the rows
// for a target and hand it to SelectPreset, with true as second argument for browsing steps and
// false where a preset is to be loaded. Labels are built from the highlight afterwards, so they
// must be read after that call.
constexpr const char* kNoPresetLabel = "No preset";

// The nearest placeholder at or before entry; -1 when none.
int32_t HeadingPlaceholder(const std::vector<PlaylistRow>& entries, int32_t entry)
{
    // An entry past the end is refused here because the loop indexes straight away; a negative one
    // never enters the loop and also gives -1.
    if (entry >= static_cast<int32_t>(entries.size()))
        return -1;
    for (int32_t i = entry; i >= 0; --i)
        if (entries[static_cast<std::size_t>(i)].mPlaceholder)
            return i;
    return -1;
}

// The playlist a placeholder heads; null for an index outside the lists.
const PlaylistInfo* PlaylistOf(const PlaylistController& playlists, int32_t placeholder)
{
    if (placeholder < 0)
        return nullptr;
    // Only the lower bound is checked above, so the caller must pass an index that
    // HeadingPlaceholder found in these same entries. The pointer returned refers into the
    // controller's own list and is good only while that list is unchanged.
    const int32_t index = playlists.GetEntries()[static_cast<std::size_t>(placeholder)].mPlaylistIndex;
    const std::vector<PlaylistInfo>& lists = playlists.GetPlaylists();
    if (index < 0 || index >= static_cast<int32_t>(lists.size()))
        return nullptr;
    return &lists[static_cast<std::size_t>(index)];
}

// The preset entry after `from` (steps > 0) or before it (steps < 0), the
// playlists' headers passed over; -1 when there is none or steps is 0.
int32_t NeighbourPresetEntry(const std::vector<PlaylistRow>& entries, int32_t from, int32_t steps)
{
    const auto count = static_cast<int32_t>(entries.size());
    const auto isPlaceholder = [&](int32_t i) { return entries[static_cast<std::size_t>(i)].mPlaceholder; };
    if (steps > 0)
    {
        // A from of -1, nothing highlighted, starts at row 0, so the first step lands on the first
        // preset.
        for (int32_t i = from + 1; i < count; ++i)
            if (!isPlaceholder(i))
                return i;
    }
    else if (steps < 0)
    {
        // Clamping keeps a stale position in range: with 4 rows and from at 10 the search starts
        // at row 3. A from of 0 starts at -1 and finds nothing.
        for (int32_t i = std::min(from, count) - 1; i >= 0; --i)
            if (!isPlaceholder(i))
                return i;
    }
    return -1;
}

std::string PlaylistNameAt(const PlaylistController& playlists, int32_t entry)
{
    const PlaylistInfo* playlist = PlaylistOf(playlists, HeadingPlaceholder(playlists.GetEntries(), entry));
    return playlist == nullptr ? std::string() : playlist->mName;
}

} // namespace

std::pair<std::string, std::string> GetPlaylistSelectionNames(const PlaylistController& playlists)
{
    const int32_t selected = playlists.GetSelectedEntry();
    // -1 gives two empty names, while other negative values and positions past the end give the
    // "No preset" label.
    if (selected == -1)
        return {};
    if (selected < 0)
        return {{}, kNoPresetLabel};
    const std::vector<PlaylistRow>& entries = playlists.GetEntries();
    if (selected >= static_cast<int32_t>(entries.size()))
        return {{}, kNoPresetLabel};
    const PlaylistInfo* playlist = PlaylistOf(playlists, HeadingPlaceholder(entries, selected));
    const std::string name = playlist == nullptr ? std::string() : playlist->mName;
    const PlaylistRow& entry = entries[static_cast<std::size_t>(selected)];
    // The entry's number counts from 1 within its playlist.
    const int32_t presetIndex = entry.mNumber - 1;
    if (entry.mPlaceholder || presetIndex < 0 || playlist == nullptr)
        return {name, kNoPresetLabel};
    // A number beyond the playlist's files leaves the label empty instead of "No preset", since
    // the entry does exist.
    if (presetIndex >= static_cast<int32_t>(playlist->mFilePaths.size()))
        return {name, {}};
    const std::string& path = playlist->mFilePaths[static_cast<std::size_t>(presetIndex)];
    // The label is the file name with its extension: "bank/Lead.xyz" gives "Lead.xyz". A path
    // without a slash is used whole.
    const std::size_t slash = path.find_last_of('/');
    return {name, slash == std::string::npos ? path : path.substr(slash + 1)};
}

// Only the sign of steps counts, so a call moves by one playlist at most. With 0 and several
// playlists nothing moves, but the current name is still spoken and returned.
HardwareDisplayName PresetBrowserController::StepPlaylistFilter(int32_t steps)
{
    PlaylistController& playlists = GetPlaylistController();
    const std::vector<PlaylistRow>& entries = playlists.GetEntries();
    const auto count = static_cast<int32_t>(entries.size());
    const int32_t highlighted = playlists.GetHighlightedEntry();
    const auto isPlaceholder = [&](int32_t i) { return entries[static_cast<std::size_t>(i)].mPlaceholder; };
    // A playlist is worth a jump when its placeholder is followed by one of
    // its entries.
    const auto hasEntries = [&](int32_t placeholder)
    { return placeholder + 1 < count && !isPlaceholder(placeholder + 1); };
    // With a single playlist there is nowhere to jump, so the encoder walks its presets instead.
    if (playlists.GetPlaylists().size() == 1)
        StepPlaylistEntry(steps);
    else if (steps > 0)
    {
        const std::string current = PlaylistNameAt(playlists, highlighted);
        int32_t lastPlaceholder = -1;
        for (int32_t i = count - 1; i >= 0 && lastPlaceholder < 0; --i)
            if (isPlaceholder(i))
                lastPlaceholder = i;
        // With rows A, a1, a2, B, C, c1 and the highlight on a1 (row 1), B at row 3 is skipped
        // because another placeholder follows it, and C at row 4 leads to row 5. Playlists are
        // told apart by name, so one named like the current one is passed over.
        if (highlighted < lastPlaceholder)
            for (int32_t i = highlighted + 1; i < count; ++i)
                if (isPlaceholder(i) && PlaylistNameAt(playlists, i) != current && hasEntries(i))
                {
                    playlists.SelectPreset(i + 1, true, false);
                    break;
                }
    }
    else if (steps < 0)
    {
        const std::string current = PlaylistNameAt(playlists, highlighted);
        int32_t to = -1;
        // Walking back meets the current playlist's own placeholder first, which the name test
        // skips. From c1 in the rows above, C and the empty B are passed and A gives row 1, its
        // first preset and not its last.
        if (highlighted > 0 && highlighted < count)
            for (int32_t i = highlighted - 1; i >= 0 && to < 0; --i)
                if (isPlaceholder(i) && PlaylistNameAt(playlists, i) != current && hasEntries(i))
                    to = i + 1;
        // Unlike the forward step, this call is made even when no earlier playlist was found, with
        // to still at -1.
        playlists.SelectPreset(to, true, false);
    }
    // Read again, as the step above may have moved the highlight.
    const int32_t now = playlists.GetHighlightedEntry();
    const std::string playlist = PlaylistNameAt(playlists, now);
    GetTextToSpeechManager().Speak(playlist);
    return {playlist, GetPlaylistEntryLabel(true)};
}

// Moves one preset whatever the size of steps, crossing into the next playlist but not wrapping at
// the ends of the list.
void PresetBrowserController::StepPlaylistEntry(int32_t steps)
{
    PlaylistController& playlists = GetPlaylistController();
    const int32_t to = NeighbourPresetEntry(playlists.GetEntries(), playlists.GetHighlightedEntry(), steps);
    if (to >= 0)
        playlists.SelectPreset(to, true, false);
}

void PresetBrowserController::LoadHighlightedPlaylistEntry()
{
    PlaylistController& playlists = GetPlaylistController();
    const int32_t highlighted = playlists.GetHighlightedEntry();
    const std::vector<PlaylistRow>& entries = playlists.GetEntries();
    // A highlighted placeholder has no preset behind it, so it is ignored like a position out of
    // range.
    if (highlighted >= 0 && highlighted < static_cast<int32_t>(entries.size()) &&
        !entries[static_cast<std::size_t>(highlighted)].mPlaceholder)
        playlists.SelectPreset(highlighted, false, false);
}

// Steps from the selected entry, not the highlighted one, yet the names returned describe the
// highlight. The flag is false both at the end of the list and when SelectPreset returns false.
std::pair<HardwareDisplayName, bool> PresetBrowserController::StepPlaylistSelection(int32_t step)
{
    PlaylistController& playlists = GetPlaylistController();
    const int32_t to = NeighbourPresetEntry(playlists.GetEntries(), playlists.GetSelectedEntry(), step);
    const bool loaded = to >= 0 && playlists.SelectPreset(to, false, false);
    return {{GetPlaylistEntrySection(), GetPlaylistEntryLabel(true)}, loaded};
}

std::string PresetBrowserController::GetPlaylistEntryLabel(bool numbered)
{
    const PlaylistController& playlists = GetPlaylistController();
    const std::vector<PlaylistRow>& entries = playlists.GetEntries();
    const int32_t highlighted = playlists.GetHighlightedEntry();
    if (highlighted < 0 || highlighted >= static_cast<int32_t>(entries.size()))
        return {};
    const PlaylistRow& entry = entries[static_cast<size_t>(highlighted)];
    if (entry.mPlaceholder)
        return {};
    // Number 3 with the name "Lead" gives "3 Lead" when numbered and "Lead" otherwise.
    return numbered ? std::to_string(entry.mNumber) + " " + entry.mName : entry.mName;
}

std::string PresetBrowserController::GetPlaylistEntrySection()
{
    const PlaylistController& playlists = GetPlaylistController();
    const std::vector<PlaylistRow>& entries = playlists.GetEntries();
    const int32_t highlighted = playlists.GetHighlightedEntry();
    if (highlighted < 0 || highlighted >= static_cast<int32_t>(entries.size()))
        return {};
    // The nearest placeholder at or before the entry heads its playlist.
    for (int32_t i = highlighted; i >= 0; --i)
    {
        const PlaylistRow& entry = entries[static_cast<size_t>(i)];
        if (!entry.mPlaceholder)
            continue;
        const std::vector<PlaylistInfo>& lists = playlists.GetPlaylists();
        // A placeholder whose index fits no playlist ends the search with an empty name; earlier
        // placeholders are not tried, as they head other rows.
        if (entry.mPlaylistIndex < 0 || entry.mPlaylistIndex >= static_cast<int32_t>(lists.size()))
            return {};
        return lists[static_cast<size_t>(entry.mPlaylistIndex)].mName;
    }
    return {};
}

} // namespace Velkaro::JuceVelkaroLib
