#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// A component of the built tree that can show the text of a failed GUI
// build in the GUI itself (the message popup). The root view finds it by
// name, so the core shows the error without including the dialogs' folder.
// GUI message thread only.
class IBuildErrorDisplay
{
public:
    virtual ~IBuildErrorDisplay() = default;

    // Shows the error and keeps it up: the popup stays open on a click
    // outside it and offers no button to close it. False, showing nothing,
    // when the display has nowhere to put the text (its own build failed).
    virtual bool ShowBuildError(const std::string& error) = 0;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
