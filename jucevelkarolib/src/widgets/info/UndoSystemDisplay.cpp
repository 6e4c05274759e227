/*
 * Keeps two child buttons in step with an edit history that the widget does not own. Create
 * reaches the history through the generator's preset manager, and UpdateAfterChildrenLoading
 * subscribes to it and finds the buttons by name. From then on a click goes through
 * ComponentClicked to the history, while a change notice comes back through OnUndoSystemChanged,
 * which reads the state afresh. No undo state is stored here, so the history stays the one source
 * of truth.
 */
#include "jucevelkarolib/src/widgets/info/UndoSystemDisplay.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// A missing generator or preset manager gives null, which the widget accepts: its callbacks then
// return early.
WrapperLib::IUndoSystem* UndoSystemOfBuild(DeclarativeUI::SShared& shared)
{
    if (shared.mGenerator == nullptr)
        return nullptr;
    IPresetManager* presets = shared.mGenerator->GetPresetManager();
    return presets != nullptr ? presets->GetUndoSystem() : nullptr;
}

} // namespace

UndoSystemDisplay::UndoSystemDisplay(const std::string& name, WrapperLib::IUndoSystem* undoSystem)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mUndoSystem(undoSystem)
{
}

UndoSystemDisplay::~UndoSystemDisplay()
{
    // The history is not owned and may outlive the widget, so a registration left behind would
    // lead to calls on a destroyed object.
    if (mUndoSystem != nullptr)
        mUndoSystem->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::SmartComponent> UndoSystemDisplay::Create(const Node*, const std::string& name,
                                                                         DeclarativeUI::SShared& shared)
{
    return std::make_unique<UndoSystemDisplay>(name, UndoSystemOfBuild(shared));
}

std::string UndoSystemDisplay::StepText(const std::string& verb, bool possible,
                                        const std::string& description)
{
    std::string text = possible ? verb + " \"" + description + "\"" : verb;
    if (text.size() > kMaxTooltipLength)
    {
        // Cut on a character boundary: a UTF-8 continuation byte never starts
        // the cut-off part.
        std::size_t cut = kMaxTooltipLength - 2;
        // If a two-byte character fills bytes 146 and 147, the cut moves back from 147 to 146 and
        // the whole character is dropped.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u)
            --cut;
        text = text.substr(0, cut) + "...";
    }
    return text;
}

void UndoSystemDisplay::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (mUndoSystem != nullptr)
        mUndoSystem->AddListener(this);
    // The children must exist by now. A child that is absent or is not a Button gives null, and
    // the code below tests for that.
    mUndoButton = dynamic_cast<Button*>(FindChild("Undo", false, 0));
    mRedoButton = dynamic_cast<Button*>(FindChild("Redo", false, 0));
    mShowHistoryButton = dynamic_cast<Button*>(FindChild("ShowHistory", false, 0));
    for (Button* button : {mUndoButton, mRedoButton, mShowHistoryButton})
        if (button != nullptr)
            button->AddListener(this);
    // The subscription reports later changes only, so the state the history already has is read
    // once here, after the buttons are known.
    OnUndoSystemChanged();
}

void UndoSystemDisplay::OnUndoSystemChanged()
{
    if (mUndoSystem == nullptr)
        return;
    // The host may change the history from its own thread: the widget
    // follows on the message thread.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync(
            [self = juce::Component::SafePointer<UndoSystemDisplay>(this)]
            {
                // The widget may be deleted before the posted call runs; the SafePointer is null
                // then. Otherwise the same method runs again and passes the thread test.
                if (self != nullptr)
                    self->OnUndoSystemChanged();
            });
        return;
    }
    DeclarativeUI::GuardGuiCallback(
        "OnUndoSystemChanged", this,
        [this]
        {
            const bool canUndo = mUndoSystem->CanUndo();
            const bool canRedo = mUndoSystem->CanRedo();
            // The current number names the step that undo takes back, and the number after it the
            // step that redo brings back. With three steps recorded and the current one at 2, undo
            // describes step 2 and redo step 3.
            const std::int32_t current = mUndoSystem->GetCurrentTransactionNumber();
            if (mUndoButton != nullptr)
            {
                mUndoButton->setEnabled(canUndo);
                mUndoButton->SetTooltip(StepText(
                    "Undo", canUndo,
                    canUndo ? mUndoSystem->GetTransactionDescription(static_cast<std::uint32_t>(current))
                            : ""));
            }
            if (mRedoButton != nullptr)
            {
                mRedoButton->setEnabled(canRedo);
                mRedoButton->SetTooltip(StepText(
                    "Redo", canRedo,
                    canRedo ? mUndoSystem->GetTransactionDescription(static_cast<std::uint32_t>(current + 1))
                            : ""));
            }
        });
}

void UndoSystemDisplay::ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // A button that was not found is a null member, so a null component would compare equal to it
    // and be used below.
    if (mUndoSystem == nullptr || component == nullptr)
        return;
    DeclarativeUI::GuardGuiCallback("ComponentClicked", this,
                                    [this, component]
                                    {
                                        if (component == mUndoButton)
                                        {
                                            mUndoSystem->Undo();
                                            mUndoButton->SetToggleState(false);
                                        }
                                        else if (component == mRedoButton)
                                        {
                                            mUndoSystem->Redo();
                                            mRedoButton->SetToggleState(false);
                                        }
                                    });
}

} // namespace Velkaro::JuceVelkaroLib
