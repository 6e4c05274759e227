/*
 * Builds the two kinds of tooltip display and connects them to the builder through function
 * pointers in a shared hook table. Each build function creates the display first, because the
 * managers take its raw pointer, then publishes raw pointers in SShared and hands ownership to the
 * TooltipSet. Later component registrations find the text manager through SShared.
 */
#include "jucevelkarolib/src/widgets/tooltips/TooltipFactories.h"

#include <memory>

#include "jucevelkarolib/src/declarativeui/BuilderTooltipHooks.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"
#include "jucevelkarolib/src/widgets/tooltips/TextTooltipManager.h"
#include "jucevelkarolib/src/widgets/tooltips/Tooltip.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

void BuildTextTooltipDisplay(const rapidxml::xml_node<char>&, DeclarativeUI::SShared& shared,
                             DeclarativeUI::TooltipSet& set)
{
    auto bubble = std::make_unique<Tooltip>();
    auto manager = std::make_unique<TextTooltipManager>(bubble.get());
    // Raw pointers are taken while the unique_ptrs still own their objects; after the moves below,
    // get() would return null.
    shared.mTextTooltipManager = manager.get();
    set.bubble = std::move(bubble);
    set.textManager = std::move(manager);
}

void BuildMessageManagerDisplay(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared,
                                DeclarativeUI::TooltipSet& set)
{
    std::unique_ptr<MessageManager> manager = MessageManager::Create(&node, "Message Manager", shared);
    auto param = std::make_unique<ParamTooltipManager>(manager.get());
    auto text = std::make_unique<TextTooltipManager>(manager.get());
    shared.mMessageManager = manager.get();
    shared.mParamTooltipManager = param.get();
    // Both build functions write this field, so the one that ran last decides which text manager
    // receives later registrations.
    shared.mTextTooltipManager = text.get();
    set.messageManager = std::move(manager);
    set.paramManager = std::move(param);
    set.textManager = std::move(text);
}

void RegisterComponentTextTooltip(DeclarativeUI::SShared& shared, DeclarativeUI::SmartComponent& component)
{
    // Without a text manager the component simply gets no tooltip; otherwise it is passed both as
    // the component and as its own data.
    if (shared.mTextTooltipManager != nullptr)
        shared.mTextTooltipManager->AddComponent(&component, &component);
}

} // namespace

void RegisterTooltipComponentFactories(DeclarativeUI::ComponentFactoryRegistry&)
{
    DeclarativeUI::TooltipHooks& hooks = DeclarativeUI::GetTooltipHooks();
    hooks.buildTextTooltip = &BuildTextTooltipDisplay;
    hooks.buildMessageManager = &BuildMessageManagerDisplay;
    hooks.registerTextTooltip = &RegisterComponentTextTooltip;
}

} // namespace Velkaro::JuceVelkaroLib
