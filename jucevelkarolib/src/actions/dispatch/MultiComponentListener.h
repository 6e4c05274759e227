#pragma once

#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// "multicomponentlistener": watches an ordered list of components and, on
// every show or hide among them, emits "sendfirstvisible" with the position
// of the first one whose own visible flag is set. Once any watched component
// is destroyed it stops watching all of them for good. GUI thread only.
class MultiComponentListener : public DeclarativeUI::ISmartComponentListener,
                               public DeclarativeUI::Signals,
                               public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/MultiComponentListener";

    explicit MultiComponentListener(const std::string& name);
    ~MultiComponentListener() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void AddComponent(DeclarativeUI::SmartComponent* component);
    const std::vector<DeclarativeUI::SmartComponent*>& GetComponents() const noexcept { return mComponents; }

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void VisibilityChanged(DeclarativeUI::SmartComponent* component, bool showing) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    void StopWatching();

    std::vector<DeclarativeUI::SmartComponent*> mComponents;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSendFirstVisible;
};

} // namespace Velkaro::JuceVelkaroLib
