#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// "relative-positionner": keeps a component docked above, below, left or
// right of a reference component, optionally taking over the reference's
// extent along the shared edge and its visibility. The first condition whose
// guard ("if_comp") is visible decides. Repositions when a reference or guard
// moves, is resized, shown or hidden, once the editor is built, and on the
// slot "reposition". Once any listened component is destroyed it does
// nothing more. GUI thread only.
class RelativePositionner : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/RelativePositionner";

    enum Direction : std::int32_t
    {
        kTop = 0,
        kBottom = 1,
        kLeft = 2,
        kRight = 3,
    };

    struct SRelativePositionnerInfo
    {
        DeclarativeUI::SmartComponent* mReference = nullptr;
        Direction mDirection = kTop;
        float mOffset = 0.0f;
        bool mAdaptSize = false;
        bool mAdaptVisibility = true;
        DeclarativeUI::SmartComponent* mGuard = nullptr;
    };

    RelativePositionner(const std::string& name, DeclarativeUI::SmartComponent* component,
                        std::vector<SRelativePositionnerInfo> conditions);
    ~RelativePositionner() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void Reposition();
    bool IsDetached() const noexcept { return mDetached; }

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentResized(DeclarativeUI::SmartComponent*) override { Reposition(); }
    void ComponentMoved(DeclarativeUI::SmartComponent*) override { Reposition(); }
    void VisibilityChanged(DeclarativeUI::SmartComponent*, bool) override { Reposition(); }
    void InitAfterAllGUILoaded(juce::Component*) override { Reposition(); }
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    bool ApplyCondition(const SRelativePositionnerInfo& condition);
    std::vector<DeclarativeUI::SmartComponent*> ListenedComponents() const;

    DeclarativeUI::SmartComponent* mComponent = nullptr;
    std::vector<SRelativePositionnerInfo> mConditions;
    bool mDetached = false;
};

} // namespace Velkaro::JuceVelkaroLib
