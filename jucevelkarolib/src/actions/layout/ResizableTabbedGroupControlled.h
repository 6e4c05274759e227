#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/actions/layout/ResizableTabbedGroupBase.h"
#include "jucevelkarolib/src/actions/layout/TabbedGroupControlled.h"

namespace Velkaro::JuceVelkaroLib
{

// A parameter-bound tabbed group that keeps a base component (given through
// SetBaseComponent) sized after the parameter's page, also while the group
// is locked. GUI message thread only.
class ResizableTabbedGroupControlled : public TabbedGroupControlled, public ResizableTabbedGroupBase
{
public:
    using Node = TabbedGroup::Node;

    ResizableTabbedGroupControlled(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   std::uint32_t paramId);

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context);

    void SyncWithParameter() override;
    void ComponentResized(DeclarativeUI::SmartComponent* component) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
};

} // namespace Velkaro::JuceVelkaroLib
