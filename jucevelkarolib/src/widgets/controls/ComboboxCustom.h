#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/widgets/controls/Combobox.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;

// A combo box that opens a panel of the GUI instead of a menu: the custom
// component, built earlier under its own name, whose "<panel>_Item<m>"
// buttons stand for the items and whose optional "<panel>_Close" button
// closes it. It is placed by coordinates (absolute or from the combo box)
// or by a placement code, shows the current item, hides excluded items and
// disables disabled ones, and writes the parameter (one gesture per choice)
// when an item button is clicked, closing after a delay.
class ComboboxCustom : public Combobox, public DeclarativeUI::ISmartComponentListener, public juce::Timer
{
public:
    static constexpr const char* kCustomSource = "jucevelkarolib/src/widgets/ComboboxCustom";
    static constexpr std::int32_t kNoPlacement = 128;

    struct Placement
    {
        float x = -1.0f;
        float y = -1.0f;
        bool relative = false;
        std::int32_t code = kNoPlacement;
        std::int32_t margin = 0;
    };

    ComboboxCustom(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::uint32_t paramId, DeclarativeUI::SmartComponent* customComp,
                   const Placement& placement);
    ~ComboboxCustom() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // "BO", "RI", "BORI", "C", "0" ... as a placement code; throws on a bad text.
    static std::int32_t ParsePlacement(const std::string& text);
    // The custom component's top-left for a code, in its parent's coordinates,
    // before clamping.
    static juce::Point<float> PlacementPosition(std::int32_t code, std::int32_t margin,
                                                juce::Point<float> comboTopLeft, juce::Point<float> comboSize,
                                                juce::Point<float> customSize);

    void OpenCustomComp();
    void RefreshItems();
    void FindItemButtons();
    bool IsOpen() const noexcept { return mIsOpen; }
    DeclarativeUI::SmartComponent* GetCustomComp() const noexcept { return mCustomComp; }

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool AllowVisibilityChange(DeclarativeUI::SmartComponent* component, bool visible) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;

private:
    void Init();
    void ChooseItem(int itemIndex);
    int ItemIndexOf(const DeclarativeUI::SmartComponent* component) const;
    void PlaceCustomComp();

    DeclarativeUI::SmartComponent* mCustomComp;
    Button* mCloseButton = nullptr;
    std::vector<Button*> mItemButtons;
    std::string mCustomCompText;
    float mPosX;
    float mPosY;
    bool mRelativePos;
    bool mChangeCompPos = true;
    std::int32_t mPlacement;
    std::int32_t mPlacementMargin;
    bool mIsOpen = false;
    bool mCloseOnClick = true;
    bool mCloseOnDoubleClick = false;
    bool mSetItemText = false;
    std::int32_t mCloseTimerMs = 300;
};

} // namespace Velkaro::JuceVelkaroLib
