#pragma once

#include <map>
#include <string>

#include "jucevelkarolib/src/actions/layout/AnimatedLayout.h"

namespace Velkaro::JuceVelkaroLib
{

// "component-animator": moves the children of a component each time its
// slot "animate" is called. A child with an initial and a final position
// (fractions of the component's size) toggles between them; any other child
// travels to its packed place in the row or column. "animate" during a move
// sends the moving children back from where they are. The moves and the
// timer are the animated layout's; nothing is re-packed, the children follow
// the component's resizes through their relative attachments.
class ComponentAnimator : public AnimatedLayout
{
public:
    struct AnimatedPositions
    {
        float mInitialX = 0;
        float mInitialY = 0;
        float mFinalX = 0;
        float mFinalY = 0;
    };

    ComponentAnimator(const std::string& name, const LayoutAttribute& attribute);

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void UpdateLayout(bool) override {}
    void ResizeLayout(SmartComponent*) override {}
    void SetComponentBounds(SmartComponent* component, int x, int y, int width, int height) override;
    int GetPreferredHeight() const override;
    int GetPreferredWidth() const override;

    void AnimateLayout();
    void AnimateComponent(SmartComponent* component, int x, int y, int width, int height);

    const std::map<std::string, AnimatedPositions>& GetPositions() const noexcept { return mPositions; }

private:
    std::map<std::string, AnimatedPositions> mPositions;
};

void RegisterComponentAnimatorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
