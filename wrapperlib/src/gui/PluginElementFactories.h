#pragma once

#include "jucevelkarolib/src/declarativeui/InstanceContext.h"
#include "wrapperlib/src/params/EditorParamLabels.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::WrapperLib
{

class ParamMappingMgr;

// What the plug-in framework's builder hands the factories of its elements:
// the instance's parameter mapping manager (the macro selectors and panel
// list and change its mappings).
class PluginInstanceContext final : public JuceVelkaroLib::DeclarativeUI::IInstanceContext
{
public:
    // controlNames: the names the product's controls give in code (not
    // owned, must outlive the context).
    PluginInstanceContext(ParamMappingMgr& mapping, const EditorParamLabels::ControlNames& controlNames)
        : mMappingManager(mapping), mControlNames(controlNames)
    {
    }

    ParamMappingMgr& GetMappingManager() const noexcept { return mMappingManager; }
    const EditorParamLabels::ControlNames& GetControlNames() const noexcept { return mControlNames; }

private:
    ParamMappingMgr& mMappingManager;
    const EditorParamLabels::ControlNames& mControlNames;
};

// The plug-in framework's own GUI elements ("param-selector",
// "macro-content-panel", made for the instance the builder was handed) and
// the product's GUI files that outside the main editor are read in part or
// not at all. The plug-in object adds them to the registry its editor's
// builders dispatch on (BaseController::RegisterGuiElements).
void RegisterPluginComponentFactories(JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::WrapperLib
