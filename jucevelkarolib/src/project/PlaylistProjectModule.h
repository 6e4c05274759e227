#pragma once

#include <string>

#include "jucevelkarolib/src/project/IProjectModule.h"

namespace Velkaro::JuceVelkaroLib
{

class PlaylistController;

// The playlists as a piece of a project: the playlist controller's folder
// (its concert file and one folder per playlist), stored as "Playlist".
class PlaylistProjectModule : public IProjectModule
{
public:
    // name is the owner's name, kept for the logs.
    PlaylistProjectModule(std::string name, PlaylistController* playlists)
        : mName(std::move(name)), mPlaylists(playlists)
    {
    }

    void OnProjectLoaded() override;
    bool Reset(bool keepEmpty) override;
    // Saves the current playlist preset first when the preset browser's
    // "Update Preset" behaviour would, then the concert file.
    bool Save() override;
    std::string GetPath() const override;
    std::string GetFileName() const override { return {}; }
    bool PrepareForImport(const std::string& projectFolder) override;
    void PrepareForExport(const std::string& projectFolder) override;

    const std::string& GetName() const { return mName; }
    PlaylistController* GetPlaylistController() const { return mPlaylists; }

private:
    std::string mName;
    PlaylistController* mPlaylists;
};

} // namespace Velkaro::JuceVelkaroLib
