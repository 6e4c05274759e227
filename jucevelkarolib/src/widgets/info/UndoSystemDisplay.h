#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;

// Undo and redo buttons over the plug-in's edit history: each is enabled
// exactly when its step is possible, its tooltip names the step, and a click
// undoes or redoes one step. The "ShowHistory" child is left to the GUI
// description's own connections. Without an edit history it stays inert.
class UndoSystemDisplay : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public WrapperLib::IUndoSystem::Listener
{
public:
    // Tooltips longer than this end in "...".
    static constexpr std::size_t kMaxTooltipLength = 149;

    UndoSystemDisplay(const std::string& name, WrapperLib::IUndoSystem* undoSystem);
    ~UndoSystemDisplay() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // "Undo" or "Redo", with the step's description in quotation marks,
    // shortened to kMaxTooltipLength characters.
    static std::string StepText(const std::string& verb, bool possible, const std::string& description);

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void OnUndoSystemChanged() override;
    void UpdateAfterChildrenLoading() override;

private:
    WrapperLib::IUndoSystem* mUndoSystem;
    Button* mUndoButton = nullptr;
    Button* mRedoButton = nullptr;
    Button* mShowHistoryButton = nullptr;
};

} // namespace Velkaro::JuceVelkaroLib
