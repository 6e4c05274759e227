#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/actions/layout/ResizableTabbedGroupBase.h"
#include "jucevelkarolib/src/actions/layout/TabbedGroup.h"

namespace Velkaro::JuceVelkaroLib
{

// A tabbed group that keeps a base component sized after the visible page:
// selections through the slots and the initial selection resize it, as does
// a resize of the visible page; a click switches pages without resizing.
// One page per connection. GUI message thread only.
class ResizableTabbedGroup : public TabbedGroup, public ResizableTabbedGroupBase
{
public:
    using Node = TabbedGroup::Node;

    explicit ResizableTabbedGroup(const std::string& name);

    // The parameter-bound variant when the first "default" child has
    // "param"; otherwise a plain group with its base attributes read.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context);

    void SelectTab(int index, bool byClick) override;
    void SetToggleOn(bool on) override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void ComponentResized(DeclarativeUI::SmartComponent* component) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // The off component when shown, else the first shown first page; null
    // when no page is shown.
    static DeclarativeUI::SmartComponent* VisiblePage(const TabbedGroup& group);
    // The first page of a connection, null without one (or without the
    // connection).
    static DeclarativeUI::SmartComponent* FirstPage(const TabbedGroup& group, int index);
};

} // namespace Velkaro::JuceVelkaroLib
