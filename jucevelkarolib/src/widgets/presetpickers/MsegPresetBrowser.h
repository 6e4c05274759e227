#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/actions/presets/LocalPresetManager.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class MessagePopup;

// A strip of preset buttons for the multi-segment envelopes: a few visible
// slots through which a longer row of buttons scrolls with a left and a right
// button. Button i loads local preset i of the linked manager into the
// envelope the bound discrete parameter selects (its index minus 1), as one
// undo step that emits "PresetLoaded" when it is undone or redone. The
// buttons, slots and scroll buttons are the browser's children in the GUI
// XML ("<name>_Preset1", "<name>_Slot1", "<name>_ScrollLeft"...). GUI message
// thread only.
class MsegPresetBrowser : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public LocalPresetManager::GuiHandler
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/MsegPresetBrowser";
    static constexpr const char* kUndoName = "MSEG Envelope : Preset Load";

    MsegPresetBrowser(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      std::uint32_t paramId, std::size_t scrollStep);
    ~MsegPresetBrowser() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void UpdateChildBounds() override;

    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    std::size_t GetOffset() const noexcept { return mOffset; }
    std::int32_t GetTarget() const noexcept { return mTarget; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetPresetButtons() const noexcept { return mPresets; }
    DeclarativeUI::SmartComponent* GetLeftButton() const noexcept { return mLeft; }
    DeclarativeUI::SmartComponent* GetRightButton() const noexcept { return mRight; }

private:
    void Layout();
    void LoadPresetOfButton(std::size_t index);
    void Listen(DeclarativeUI::SmartComponent* component);
    void Unlisten();

    std::vector<DeclarativeUI::SmartComponent*> mSlots;
    std::vector<DeclarativeUI::SmartComponent*> mPresets;
    DeclarativeUI::SmartComponent* mLeft = nullptr;
    DeclarativeUI::SmartComponent* mRight = nullptr;
    juce::Component::SafePointer<MessagePopup> mMessagePopup;
    std::size_t mOffset = 0;
    std::size_t mScrollStep = 1;
    std::int32_t mTarget = 0;
    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mListened;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mPresetLoaded;
};

} // namespace Velkaro::JuceVelkaroLib
