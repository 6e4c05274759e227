#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class SmartComponent;

// The extension a smart component asks for signal and slot names it does not
// know itself (a widget's parameter binding installs itself as one). Each
// operation registers the named signal or slot in the component's registry
// and returns true, or returns false for a name it does not own.
class IRegisterSignalSlotListener
{
public:
    virtual ~IRegisterSignalSlotListener() = default;

    virtual bool onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name) = 0;
    virtual bool onSmartComponentSlotRegistered(SmartComponent* component, const std::string& name) = 0;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
