/*
 * Reports which of several components is the first visible one, as an index sent on
 * "sendfirstvisible". Create expands the XML node into component names and adds each component in
 * document order, which fixes the indices. A visibility change of a watched component triggers a
 * fresh scan of the list. When one of them is deleted, the whole watch ends and the list stays
 * empty unless AddComponent is called again.
 */
#include "jucevelkarolib/src/actions/dispatch/MultiComponentListener.h"

#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

MultiComponentListener::MultiComponentListener(const std::string& name) : ISmartComponentListener(name)
{
    RegisterSignal("sendfirstvisible", DeclarativeUI::e_void_int, &mSendFirstVisible);
}

MultiComponentListener::~MultiComponentListener()
{
    ReleaseSlotConnections();
    StopWatching();
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
MultiComponentListener::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    // A local set of constants, so that the aliases applied per instance are not written to
    // shared.mTextConstants.
    UIBuilderUtils::TextConstants constants = shared.mTextConstants;
    auto listener = std::make_unique<MultiComponentListener>(name);
    for (const UIBuilderUtils::AliasMap& instance :
         UIBuilderUtils::ReplaceNodeGetListOfAliasMap(*node, shared))
    {
        UIBuilderUtils::ApplyAliasMap(instance.mAliases, constants);
        // An instance without an element of its own uses the children of the original node.
        const Node* element = instance.mElement != nullptr ? instance.mElement : node;
        for (const Node* child = element->first_node(); child != nullptr; child = child->next_sibling())
        {
            const std::string childName = xml_tools::NameOf(*child);
            if (childName != "smartcomponent")
                ThrowCException("[MultiComponentListener] Unknown node " + childName, {"Create"});
            const auto* title = child->first_attribute("title");
            UIBuilderUtils::CheckRequiredAttribute(title, kSource, __LINE__, "title", "");
            const std::string componentName =
                UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*title), constants);
            const auto found = shared.mComponents.find(componentName);
            // A name registered with a null pointer is treated as missing, since AddComponent
            // dereferences its argument. If this throws, the listener's destructor unregisters it
            // from the components already added.
            if (found == shared.mComponents.end() || found->second == nullptr)
                ThrowCException("The component " + componentName + " has not been found.", {kSource});
            listener->AddComponent(found->second);
        }
    }
    return listener;
}

void MultiComponentListener::AddComponent(SmartComponent* component)
{
    mComponents.push_back(component);
    component->AddListener(this);
}

// Both arguments are ignored and the list is scanned from the start: with component 0 hidden and 1
// and 2 visible, 1 is sent, whichever of them changed. Nothing is sent when none is visible.
void MultiComponentListener::VisibilityChanged(SmartComponent*, bool)
{
    for (std::size_t i = 0; i < mComponents.size(); ++i)
        if (mComponents[i]->isVisible())
        {
            mSendFirstVisible(static_cast<int>(i));
            return;
        }
}

void MultiComponentListener::ComponentBeingDeleted(SmartComponent* component)
{
    // The survivors are told to forget this action too, so that none of them
    // ever reports to it again.
    std::erase(mComponents, component);
    // Runs after the erase, so RemoveListener is not called on the component being deleted.
    StopWatching();
}

void MultiComponentListener::StopWatching()
{
    // The list is taken over first, so mComponents is already empty while the listeners are
    // removed, and a second call does nothing.
    const std::vector<SmartComponent*> components = std::move(mComponents);
    mComponents.clear();
    for (SmartComponent* component : components)
        component->RemoveListener(this);
}

} // namespace Velkaro::JuceVelkaroLib
