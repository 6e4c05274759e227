#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib
{

// One piece of state a project carries (the playlists today). The project
// store owns its modules and stores each in a folder named after the last
// component of its path.
class IProjectModule
{
public:
    virtual ~IProjectModule() = default;
    // The folder the module's state lives in.
    virtual std::string GetPath() const = 0;
};

} // namespace Velkaro::JuceVelkaroLib
