#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/BaseView.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class SmartComponentMover;
class SmartComponentParamEditor;

// The developers' strip along the top of the editor: "Save" and "Rebuild"
// buttons and the two editing tools. Alt+click on any built component makes
// it the tools' target and outlines it. The root view owns the toolbar,
// attaches itself (it also hears the buttons) and registers the toolbar as
// a listener of the components it built.
class DebugToolbar : public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IComponentPicker
{
public:
    static constexpr int kWidth = 1400;
    static constexpr int kHeight = 60;

    DebugToolbar();
    ~DebugToolbar() override;

    // Drops the buttons and tools of an earlier owner; with an owner makes
    // them anew. Null only detaches.
    void Attach(DeclarativeUI::ISmartComponentListener* owner);

    // Shown by a root view (a listener of its own): attached to it; taken
    // away: detached.
    void parentHierarchyChanged() override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    DeclarativeUI::SmartComponent* GetSelectedComponent() const noexcept override
    {
        return mSelectedComponent;
    }
    SmartComponentMover* GetComponentMover() const noexcept { return mComponentMover.get(); }
    SmartComponentParamEditor* GetParamEditor() const noexcept { return mParamEditor.get(); }
    const std::vector<std::unique_ptr<Button>>& GetButtons() const noexcept { return mButtons; }

private:
    void AddButton(const std::string& name);
    void StopWatching(DeclarativeUI::SmartComponent& component);
    void SetToolTargets(DeclarativeUI::SmartComponent* target);

    DeclarativeUI::SmartComponent* mSelectedComponent = nullptr;
    DeclarativeUI::ISmartComponentListener* mOwnerListener = nullptr;
    std::unique_ptr<SmartComponentMover> mComponentMover;
    std::unique_ptr<SmartComponentParamEditor> mParamEditor;
    std::vector<std::unique_ptr<Button>> mButtons;
};

} // namespace Velkaro::JuceVelkaroLib
