#include "jucevelkarolib/src/actions/layout/ResizableTabbedGroupBase.h"

#include <string>

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

ResizableTabbedGroupBase::~ResizableTabbedGroupBase()
{
    if (mBaseComponent != nullptr)
        mBaseComponent->RemoveListener(&mGroup);
}

void ResizableTabbedGroupBase::Attach(DeclarativeUI::SmartComponent* component)
{
    if (mBaseComponent == component)
        return;
    if (mBaseComponent != nullptr)
        mBaseComponent->RemoveListener(&mGroup);
    mBaseComponent = component;
    if (component != nullptr)
        component->AddListener(&mGroup);
}

void ResizableTabbedGroupBase::SetBaseComponent(DeclarativeUI::SmartComponent* component, int width,
                                                int height)
{
    Attach(component);
    if (component == nullptr)
        return;
    mBaseWidth = width > 0 ? width : component->getWidth();
    mBaseHeight = height > 0 ? height : component->getHeight();
}

void ResizableTabbedGroupBase::Init(const Node& node, DeclarativeUI::SShared& context)
{
    if (const auto* attribute = node.first_attribute("base-component"))
        Attach(UIBuilderUtils::FindComponent(context, xml_tools::ValueOf(*attribute)));
    const auto& constants = context.mNumericConstants;
    mBaseWidth = UIBuilderUtils::GetAttributeInt("base-w", &node, nullptr, 0, constants);
    mBaseHeight = UIBuilderUtils::GetAttributeInt("base-h", &node, nullptr, 0, constants);
    mResizeFlags = UIBuilderUtils::GetAttributeInt("resize-flags", &node, nullptr, kFollowHeight, constants);
}

void ResizableTabbedGroupBase::ResizeBase(const juce::Component* page)
{
    if (mBaseComponent == nullptr)
        return;
    const int width = (mResizeFlags & kFollowWidth) != 0
                          ? (page != nullptr ? page->getWidth() : 0) + mBaseWidth
                          : mBaseComponent->getWidth();
    const int height = (mResizeFlags & kFollowHeight) != 0
                           ? (page != nullptr ? page->getHeight() : 0) + mBaseHeight
                           : mBaseComponent->getHeight();
    mBaseComponent->setBounds(mBaseComponent->getX(), mBaseComponent->getY(), width, height);
}

bool ResizableTabbedGroupBase::ForgetIfBase(const DeclarativeUI::SmartComponent* component) noexcept
{
    if (component == nullptr || component != mBaseComponent)
        return false;
    mBaseComponent = nullptr; // it is going: no unregistering from it
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
