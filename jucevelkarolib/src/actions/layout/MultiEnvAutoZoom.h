#pragma once

#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
} // namespace DeclarativeUI

// "multienvautozoom": answers "LastPtPositionAsked" with the largest
// last-point position of its envelope editors on "SendLastPtPosition", so
// that a zoom control can fit them all. The editors are watched, never
// owned; one destroyed is skipped. GUI message thread only.
class MultiEnvAutoZoom : public DeclarativeUI::Signals,
                         public DeclarativeUI::Slots,
                         public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/MultiEnvAutoZoom";

    explicit MultiEnvAutoZoom(const std::string& name);
    ~MultiEnvAutoZoom() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // The owner must also be a component of the tree.
    void AddOwner(DraggablePoint::Owner* owner);
    // The largest last-point position of the live owners, 0 without any.
    double LastPointPosition() const;
    void LastPtPositionAsked();

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    std::size_t GetOwnerCount() const noexcept { return mOwners.size(); }

private:
    struct Entry
    {
        DraggablePoint::Owner* owner = nullptr;
        juce::Component::SafePointer<juce::Component> component;
    };

    std::vector<Entry> mOwners;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mSendLastPtPosition;
};

void RegisterMultiEnvAutoZoomActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
