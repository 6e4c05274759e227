#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/cables/Cable.h"

namespace UIBuilderUtils
{
class ElementReader;
}

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

class CableInput;
class CableOutput;

// "cablemanager": a patch bay. Each input jack ("<name> In i") stands for a
// discrete parameter whose item is the output plugged into it; each output
// jack ("<name> Out j") for one item. The manager draws a simulated cable
// per connected input, lets cables be dragged between jacks (a drag that
// starts on an input is one undo transaction) and disconnects jacks that
// are hidden, except while a preset loads. Item indexes read from
// parameters that name no output jack leave the input unconnected.
class CableManager : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     private juce::Timer
{
public:
    static constexpr int kTickMs = 25;

    // The mouse as the timer reads it: position in the manager and whether
    // a button is held. Tests give their own reader.
    struct MouseSample
    {
        juce::Point<int> position;
        bool buttonDown = false;
    };
    using MouseReader = std::function<MouseSample(const CableManager&)>;

    // One choice of a connection menu: an input number (in the menus of
    // output jacks) or an output item (in the menus of input jacks).
    struct CableMenuEntry
    {
        int mIndex = 0;
        bool mEnabled = true;
    };

    struct CableSubMenu
    {
        std::string mTitle;
        std::vector<CableMenuEntry> mEntries;
        bool mEnabled = true;
    };

    // Menu item ids.
    static constexpr int kBypassItem = 1;
    static constexpr int kRemoveItem = 2;
    static constexpr int kFirstChoiceItem = 10;

    struct Layout
    {
        int inputs = 0;
        int outputs = 0;
        int noneIndex = 0;
    };

    CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& paramNames,
                 const Layout& layout, const SCablePhysics& physics);
    ~CableManager() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void OnParameterChanged(std::uint32_t paramId) override;

    // A popup-menu click on a jack opens its connection menu.
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void VisibilityChanged(DeclarativeUI::SmartComponent* component, bool showing) override;

    void timerCallback() override;
    void SetMouseReader(MouseReader reader) { mMouseReader = std::move(reader); }

    const SCablePhysics& GetPhysics() const noexcept { return *mPhysics; }
    Cable& GetCurrentCable() noexcept { return *mCurrentCable; }
    Cable* GetInputCable(std::size_t input) const
    {
        return input < mCables.size() ? mCables[input].get() : nullptr;
    }
    int GetDragState() const noexcept { return mDragState; }
    bool IsButtonDown() const noexcept { return mButtonDown; }
    // The output item an input is plugged into, or -1.
    int ConnectedOutput(std::size_t input);

    // Connection menus, read from the "input-submenu" and "output-submenu"
    // children; throw Velkaro::CException for a malformed display order.
    void AddInputSubMenu(const UIBuilderUtils::ElementReader& item);
    void AddOutputSubMenu(const UIBuilderUtils::ElementReader& item);
    const std::vector<CableSubMenu>& GetInputSubMenus() const noexcept { return mInputSubMenus; }
    const std::vector<CableSubMenu>& GetOutputSubMenus() const noexcept { return mOutputSubMenus; }
    // The menu of output item m and of input k, and what a choice does.
    juce::PopupMenu BuildOutputMenu(int m);
    juce::PopupMenu BuildInputMenu(int k);
    void OnOutputMenuResult(int m, int result);
    void OnInputMenuResult(int k, int result);

private:
    int ItemIndex(std::uint32_t paramId);
    void SetItem(std::uint32_t paramId, int item);
    void UpdateCable(std::size_t input);
    juce::Point<int> PositionInManager(const juce::Component& component) const;
    juce::Point<int> CentreInManager(const juce::Component& component) const;
    int InputIndexOf(const juce::Component* component) const;
    int OutputIndexOf(const juce::Component* component) const;
    CableOutput* OutputAt(int item) const;
    void SetBorders(bool inputs, bool outputs);
    int NoneIndexOf(const CableInput& jack) const;
    void RedrawIfMoved(Cable& cable);
    DeclarativeUI::SmartComponent* ComponentUnderMouse();

    std::vector<std::uint32_t> mInputParamIds;
    int mNbInputs;
    int mNbOutputs;
    int mNoneIndex;
    int mPickedIndex;
    // Declared before the cables: they point to it and go first.
    std::unique_ptr<SCablePhysics> mPhysics;
    std::vector<std::unique_ptr<Cable>> mCables;
    std::unique_ptr<Cable> mCurrentCable;
    std::vector<CableInput*> mInputs;
    std::vector<CableOutput*> mOutputs;
    int mDragState = 0;
    bool mUndoTransactionOpen = false;
    std::optional<std::uint32_t> mPresetLoadingParamId;
    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    MouseReader mMouseReader;
    bool mButtonDown = false;
    std::vector<CableSubMenu> mInputSubMenus;
    std::vector<CableSubMenu> mOutputSubMenus;
};

} // namespace Velkaro::JuceVelkaroLib
