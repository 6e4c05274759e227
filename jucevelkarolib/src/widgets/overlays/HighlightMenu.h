#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

class MessagePopup;

// "highlightmenu": the button of the sound-design tips. A press opens a
// menu that shows or hides the tips, switches the edit mode, or, after a
// confirmation, sends "RemoveAll". While the pointer rests on the component
// named by "button", "highlight-hover" is 1. GUI message thread only.
class HighlightMenu : public Button,
                      public DeclarativeUI::IViewControlledWithParamList,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum Param : std::size_t
    {
        kOn,
        kEdit,
        kHover
    };
    enum Item : int
    {
        kShowTips = 1,
        kEditTips = 2,
        kRemoveAll = 3
    };

    HighlightMenu(const std::string& name, bool toggle,
                  DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& boundNames,
                  std::string watchedName);
    ~HighlightMenu() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void OnParameterChanged(std::uint32_t paramId) override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    virtual void OnListenedClicked(DeclarativeUI::SmartComponent* component);
    virtual void OnListenedMouseEnter(DeclarativeUI::SmartComponent* component);
    virtual void OnListenedMouseExit(DeclarativeUI::SmartComponent* component);
    virtual void OnListenedDeleted(DeclarativeUI::SmartComponent* component);

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseEntered(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseExited(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    void mouseDown(const juce::MouseEvent& event) override;
    // Throws std::runtime_error when the GUI has no "MessagePopup".
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    // Opens the menu; its answer arrives in OnMenuResult.
    void ShowMenu();
    // The menu ShowMenu opens, its items ticked by the present switches.
    juce::PopupMenu BuildMenu();
    bool IsMenuOpen() const noexcept { return mMenuOpen; }
    // The chosen item (0 when the menu was dismissed).
    void OnMenuResult(int item);
    DeclarativeUI::SmartComponent* GetWatched() const noexcept { return mWatched; }

private:
    void SetHover(float value);

    std::string mWatchedName;
    DeclarativeUI::SmartComponent* mWatched = nullptr;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mRemoveAll;
    MessagePopup* mPopup = nullptr;
    bool mMenuOpen = false;
};

} // namespace Velkaro::JuceVelkaroLib
