// The tooltip displays of UIBuilder: a "text_tooltip" bubble or the
// "messagemanager" with its parameter and text tooltip managers, and the
// registration of every component that has a "tooltip" text. The widgets
// themselves are made through the hooks the widget layer installs.

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/BuilderTooltipHooks.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

using Velkaro::CException;
using Velkaro::ThrowCException;

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
// Serves both as the component's name and as its key in mComponents, so registration and removal
// must use the same text.
constexpr const char* kMessageManagerName = "Message Manager";
}

TooltipHooks& GetTooltipHooks()
{
    // One table is created on the first call and shared by all callers. It is returned by mutable
    // reference so that hooks can be installed, and a hook left null makes its feature do nothing.
    static TooltipHooks hooks;
    return hooks;
}

void TooltipSet::Reset(SShared& shared)
{
    // The shared raw pointers are cleared before the objects behind them are destroyed, so that
    // nothing can reach a dead manager through SShared.
    shared.mTextTooltipManager = nullptr;
    shared.mParamTooltipManager = nullptr;
    shared.mMessageManager = nullptr;
    textManager.reset();
    paramManager.reset();
    if (messageManager != nullptr)
    {
        // The entry is removed only if it still points to this manager; another component
        // registered later under the same name stays.
        const auto found = shared.mComponents.find(kMessageManagerName);
        if (found != shared.mComponents.end() && found->second == messageManager.get())
            shared.mComponents.erase(found);
    }
    messageManager.reset();
    bubble.reset();
}

void UIBuilder::DestroyTooltips()
{
    if (mTooltips != nullptr)
        mTooltips->Reset(mShared);
}

void UIBuilder::BuildTextTooltipNode(const Node& node)
{
    // A second "text_tooltip" replaces the first.
    DestroyTooltips();
    if (GetTooltipHooks().buildTextTooltip == nullptr)
        return;
    // Reset empties the set but keeps the object, so an existing set is reused. The conditional
    // yields a temporary, which makes this a move out and back rather than a self-move.
    mTooltips = mTooltips != nullptr ? std::move(mTooltips) : std::make_unique<TooltipSet>();
    GetTooltipHooks().buildTextTooltip(node, mShared, *mTooltips);
}

void UIBuilder::BuildMessageManagerNode(const Node& node, SmartComponent&)
{
    // Tested before DestroyTooltips, so a throw leaves the current display untouched.
    if (mShared.mTextTooltipManager != nullptr)
        ThrowCException("Can't have both \"text_tooltip\" and \"messagemanager\".", {kSource});
    DestroyTooltips();
    if (GetTooltipHooks().buildMessageManager == nullptr)
        return;
    if (mTooltips == nullptr)
        mTooltips = std::make_unique<TooltipSet>();
    GetTooltipHooks().buildMessageManager(node, mShared, *mTooltips);
    SmartComponent* manager = mTooltips->messageManager.get();
    if (manager == nullptr)
        return;
    manager->setName(kMessageManagerName);
    mShared.mComponents[kMessageManagerName] = manager;
    // The root view may be absent here; it is required further down only when no parent is named.
    manager->SetRenderContext(mShared.mRootView != nullptr ? mShared.mRootView->GetRenderContext() : nullptr);

    // Drops a name left by an earlier node, which would otherwise redirect this manager.
    mMessageManagerParent.clear();
    if (const auto* parentName = node.first_attribute("parent"))
        mMessageManagerParent =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*parentName), mShared.mTextConstants);
    // Without a parent the manager goes into the root view at once. With one, the name is kept and
    // AttachMessageManagerToItsParent does the lookup later.
    if (mMessageManagerParent.empty())
    {
        if (mShared.mRootView == nullptr)
            ThrowCException("No root view for the message manager", {kSource});
        mShared.mRootView->addAndMakeVisible(manager);
        manager->UpdateAfterChildrenLoading();
    }
}

void UIBuilder::AttachMessageManagerToItsParent()
{
    if (mTooltips == nullptr || mTooltips->messageManager == nullptr || mMessageManagerParent.empty())
        return;
    const std::string name = mMessageManagerParent;
    // Cleared before the lookup, so a repeated call does nothing, even after a failed search.
    mMessageManagerParent.clear();
    SmartComponent* parent = FindComponent(name);
    if (parent == nullptr)
        ThrowCException("Couldn't find component " + name + " (parent of messagemanager)", {kSource});
    parent->addAndMakeVisible(mTooltips->messageManager.get());
    mTooltips->messageManager->UpdateAfterChildrenLoading();
}

void UIBuilder::RegisterTextTooltip(SmartComponent& component)
{
    // Components without tooltip text are skipped, and so are all components while no text tooltip
    // manager is set.
    if (mShared.mTextTooltipManager != nullptr && !component.GetTooltip().empty() &&
        GetTooltipHooks().registerTextTooltip != nullptr)
        GetTooltipHooks().registerTextTooltip(mShared, component);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
