#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// A widget that adds an extra size to the editor window while it is on. The
// builder calls ApplyExtraSize after every change of GUI resolution, since
// the new base size no longer holds the extra part.
class IWindowResizer
{
public:
    virtual ~IWindowResizer() = default;
    virtual void ApplyExtraSize() = 0;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
