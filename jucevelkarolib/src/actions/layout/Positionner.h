#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// "positionner": named layouts that place and show or hide a fixed set of
// components, positions kept as fractions of each component's parent so a
// layout stays proportionate when the parent is resized. The layout is
// chosen by index through the slot "UseLayout" or, with a "param" attribute
// (PositionnerControlled), by a discrete parameter's value index. GUI
// thread only.
class Positionner : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/Positionner";

    struct SPlacement
    {
        std::string mComponentName;
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> mComponent;
        float mX = 0.0f;
        float mY = 0.0f;
        bool mVisible = true;
    };
    struct SLayout
    {
        std::string mName;
        std::vector<SPlacement> mPlacements;
    };

    // Throws when an entry of the order names no layout; watches the parent.
    Positionner(const std::string& name, std::vector<SLayout> layouts, std::vector<std::string> layoutOrder,
                DeclarativeUI::SmartComponent* parent);
    ~Positionner() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Out-of-range indices do nothing.
    void UseLayout(int index);

    const std::vector<SLayout>& GetLayouts() const noexcept { return mLayouts; }
    const std::vector<std::string>& GetLayoutOrder() const noexcept { return mLayoutOrder; }
    DeclarativeUI::SmartComponent* GetParent() const noexcept { return mParent; }

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

protected:
    bool RegisterSlotImpl(const std::string& name) override;

    std::vector<SLayout> mLayouts;
    std::vector<std::string> mLayoutOrder;
    DeclarativeUI::SmartComponent* mParent = nullptr;
};

// The positionner bound to one discrete parameter with one value per layout
// entry: re-applies the layout of the value index on each value change, on
// each resize of the parent and once the editor is built. Offers no slot.
class PositionnerControlled : public Positionner, public DeclarativeUI::IViewControlled
{
public:
    PositionnerControlled(const std::string& name, std::vector<SLayout> layouts,
                          std::vector<std::string> layoutOrder, DeclarativeUI::SmartComponent* parent,
                          DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId);

    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentResized(DeclarativeUI::SmartComponent* component) override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

protected:
    bool RegisterSlotImpl(const std::string&) override { return false; }

private:
    void ApplyCurrentValue();
};

} // namespace Velkaro::JuceVelkaroLib
