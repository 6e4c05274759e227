#pragma once

#include <string>

#include "jucevelkarolib/src/Project/IProjectModule.h"

namespace Velkaro::JuceVelkaroLib
{

class PlaylistController;

// The playlists as a piece of a project: the playlist controller's folder.
class PlaylistProjectModule : public IProjectModule
{
public:
    PlaylistProjectModule(std::string folder, PlaylistController* playlists)
        : mFolder(std::move(folder)), mPlaylists(playlists)
    {
    }

    std::string GetPath() const override { return mFolder; }
    PlaylistController* GetPlaylistController() const { return mPlaylists; }

private:
    std::string mFolder;
    PlaylistController* mPlaylists;
};

} // namespace Velkaro::JuceVelkaroLib
