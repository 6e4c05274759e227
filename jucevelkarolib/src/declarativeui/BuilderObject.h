#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// An object that a top-level element of the GUI description makes besides
// the component tree (a store the widgets share, for instance). The builder
// owns it for the life of the GUI and destroys it before the builder itself
// goes; widgets find it in the build context's list while the GUI is built.
class BuilderObject
{
public:
    virtual ~BuilderObject() = default;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
