#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class ComponentAttributeEditor;

// Base of the debug toolbar's tools: a row of named fields about the
// component the developer picked (the target, set by the toolbar).
class DebugToolbarComponent : public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::SmartComponent,
                              public juce::TextEditor::Listener
{
public:
    explicit DebugToolbarComponent(const std::string& name);
    ~DebugToolbarComponent() override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // The toolbar changed or cleared the target.
    virtual void Refresh() = 0;

    void SetTarget(DeclarativeUI::SmartComponent* target) noexcept { mSelectedComponent = target; }
    DeclarativeUI::SmartComponent* GetTarget() const noexcept { return mSelectedComponent; }

    // The first field of that name, or null.
    ComponentAttributeEditor* FindItem(const std::string& name) const;
    // Sets a field's text with its change notification; no field, nothing.
    void SetItemText(const std::string& name, const std::string& text);
    // The field's text as an arithmetic expression, truncated; 0 for a
    // missing field or an empty text. A text that is no expression throws.
    std::int32_t GetItemValue(const std::string& name) const;

protected:
    // Adds a field at the right end of the row, listened to by the tool.
    ComponentAttributeEditor& AddItem(const std::string& name);
    const std::vector<std::unique_ptr<ComponentAttributeEditor>>& GetItems() const noexcept
    {
        return mFields;
    }

private:
    DeclarativeUI::SmartComponent* mSelectedComponent = nullptr;
    std::vector<std::unique_ptr<ComponentAttributeEditor>> mFields;
};

} // namespace Velkaro::JuceVelkaroLib
