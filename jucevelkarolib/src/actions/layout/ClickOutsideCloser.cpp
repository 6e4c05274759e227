#include "jucevelkarolib/src/actions/layout/ClickOutsideCloser.h"

#include <utility>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

ClickOutsideCloser::ClickOutsideCloser(const std::string& name, SmartComponent* target,
                                       std::vector<std::string> keep)
    : ISmartComponentListener(name), mTarget(target), mKeep(std::move(keep))
{
    if (mTarget != nullptr)
        mTarget->AddListener(this);
    juce::Desktop::getInstance().addGlobalMouseListener(this);
}

ClickOutsideCloser::~ClickOutsideCloser()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    if (mTarget != nullptr)
        mTarget->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ClickOutsideCloser::Create(const Node* node, const std::string& name, SmartComponent* target)
{
    if (node == nullptr || target == nullptr)
        ThrowCException("No element or target for close-on-click-outside " + name, {kSource});
    std::vector<std::string> keep;
    if (const auto* attribute = node->first_attribute("keep"))
    {
        juce::StringArray names;
        names.addTokens(juce::String(xml_tools::ValueOf(*attribute)), ",", "");
        names.trim();
        names.removeEmptyStrings();
        for (const juce::String& kept : names)
            keep.push_back(kept.toStdString());
    }
    return std::make_unique<ClickOutsideCloser>(name, target, std::move(keep));
}

void ClickOutsideCloser::ComponentBeingDeleted(SmartComponent* component)
{
    if (component == mTarget)
        mTarget = nullptr;
}

bool ClickOutsideCloser::Closes(const juce::Component* pressed) const
{
    if (mTarget == nullptr || pressed == nullptr || !mTarget->isShowing())
        return false;
    if (pressed == mTarget || mTarget->isParentOf(pressed))
        return false;
    // Another window (a menu, a chooser) or another editor: not a press
    // beside the component.
    const juce::Component* window = mTarget->getTopLevelComponent();
    if (pressed->getTopLevelComponent() != window)
        return false;
    // A press on a kept component or inside one.
    for (const juce::Component* c = pressed; c != nullptr && c != window; c = c->getParentComponent())
        for (const std::string& name : mKeep)
            if (c->getName().toStdString() == name)
                return false;
    return true;
}

void ClickOutsideCloser::mouseDown(const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback("mouseDown", mTarget,
                                    [&]
                                    {
                                        if (Closes(event.eventComponent))
                                            mTarget->Hide("click outside");
                                    });
}

void RegisterClickOutsideCloserActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add(
        "close-on-click-outside",
        [](const rapidxml::xml_node<char>* node, const std::string& name, DeclarativeUI::SShared& shared)
        {
            // The builder checked "component" and that it names a built
            // component before calling (kTargetComponent).
            const std::string target = UIBuilderUtils::ResolveConstants(
                xml_tools::ValueOf(*node->first_attribute("component")), shared.mTextConstants);
            return ClickOutsideCloser::Create(node, name, UIBuilderUtils::FindComponent(shared, target));
        },
        DeclarativeUI::ActionFactoryRegistry::kTargetComponent);
}

} // namespace Velkaro::JuceVelkaroLib
