#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// What one plug-in instance lends the factories of its own elements, beyond
// the build context the GUI library knows (the plug-in's builder hands its
// parameter mapping manager, for one). The core only carries it from the
// builder to those factories; the layer that defines a context reads it
// back with dynamic_cast.
class IInstanceContext
{
public:
    virtual ~IInstanceContext() = default;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
