/*
 * Keeps the row of named text fields that the debug tools share. Fields are found by component
 * name, written as UTF-8 text and read back as whole numbers through an expression evaluator, so a
 * tool works with names instead of positions in the row.
 */
#include "jucevelkarolib/src/widgets/debug/DebugToolbarComponent.h"

#include <algorithm>

#include "jucevelkarolib/src/widgets/debug/ComponentAttributeEditor.h"
#include "wrapperlib/interfaces/ExpressionEvaluator.h"

namespace Velkaro::JuceVelkaroLib
{

DebugToolbarComponent::DebugToolbarComponent(const std::string& name)
    : ISmartComponentListener(name), SmartComponent(name)
{
}

DebugToolbarComponent::~DebugToolbarComponent()
{
    // A derived tool may already have taken itself off a field; JUCE ignores the second removal.
    for (const auto& item : mFields)
        item->GetField().removeListener(this);
}

void DebugToolbarComponent::ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) {}

ComponentAttributeEditor& DebugToolbarComponent::AddItem(const std::string& name)
{
    // Fields may have been resized since they were added, so the new one goes after the furthest
    // right edge: behind a field widened to 215 it starts at 215.
    int x = 0;
    for (const auto& item : mFields)
        x = std::max(x, item->getRight());
    auto item = std::make_unique<ComponentAttributeEditor>(name);
    item->setBounds(x, 0, 115, 30);
    item->GetField().addListener(this);
    addAndMakeVisible(item.get());
    mFields.push_back(std::move(item));
    return *mFields.back();
}

ComponentAttributeEditor* DebugToolbarComponent::FindItem(const std::string& name) const
{
    for (const auto& item : mFields)
        if (item->getName().toStdString() == name)
            return item.get();
    return nullptr;
}

void DebugToolbarComponent::SetItemText(const std::string& name, const std::string& text)
{
    if (ComponentAttributeEditor* item = FindItem(name))
        item->GetField().setText(juce::String::fromUTF8(text.c_str()), juce::sendNotification);
}

std::int32_t DebugToolbarComponent::GetItemValue(const std::string& name) const
{
    const ComponentAttributeEditor* item = FindItem(name);
    if (item == nullptr)
        return 0;
    const std::string text = item->GetField().getText().toStdString();
    if (text.empty())
        return 0;
    WrapperLib::ExpressionEvaluator evaluator(text);
    // The cast cuts toward zero: a result of 12.9 gives 12.
    return static_cast<std::int32_t>(evaluator.evaluate({}));
}

} // namespace Velkaro::JuceVelkaroLib
