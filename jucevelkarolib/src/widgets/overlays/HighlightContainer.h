/*
 * Joins two inputs in one component: parameter values reach it through OnParameterChanged, and
 * pointer events come either from JUCE or from the components it listens to. The control and the
 * label are given by name at construction and later held through pointers that do not own them.
 * The region has no member of its own here; it is kept in a parameter, with Region and WriteRegion
 * as the private pair around it. What the members do hold is the hover state, the chosen display
 * method and the colours saved beside them.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace UIBuilderUtils
{
class ElementReader;
}

namespace Velkaro::JuceVelkaroLib
{

class Button;
class Highlightable;
class HighlightOverlay;

// "highlightcontainer": wraps a control and its label and shows the
// control's sound-design tip, a region (start, end) of its value range held
// in an 8-byte data parameter ((-1, -1) = none), while the global switches
// say so: the knob draws its region, or the control gets a border, and the
// label changes colour, toggles or opens. In edit mode an edit button adds
// or removes the region. Registers with the "Highlight Overlay" declared
// before it. GUI message thread only.
class HighlightContainer : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::IViewControlledWithParamList,
                           public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/HighlightContainer";
    static constexpr const char* kEditGlyph = "\xEE\xA5\xBD";

    // Positions in the parameter list, counted from 0. The first three have the same order as
    // HighlightMenu::Param, with the region added at index 3, so a new entry belongs at the end.
    enum Param : std::size_t
    {
        kOn,
        kEdit,
        kHover,
        kRegion
    };
    enum Method
    {
        kKnob,
        kBorder,
        kNone
    };
    enum LabelMethod
    {
        kTextColour,
        kToggle,
        kOpenClose
    };

    // controlName and labelName are neighbours of the same type, so swapping them still compiles.
    HighlightContainer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& boundNames,
                       std::string controlName, std::string labelName);
    // Defined out of line because mOwnedEditButton holds a Button that is only forward-declared
    // here; an inline destructor would make unique_ptr delete an incomplete type, which does not
    // compile.
    ~HighlightContainer() override;

    // The caller owns the result, which comes back as the base type.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // (start, end) as the data parameter's 8 bytes.
    static std::vector<std::uint8_t> RegionBytes(float start, float end);

    void OnParameterChanged(std::uint32_t paramId) override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    virtual void UpdateBackground();
    virtual void OnMouseEnterListened(DeclarativeUI::SmartComponent* component);
    virtual void OnMouseExitListened(const juce::MouseEvent& event);
    virtual void OnEditButtonClicked(DeclarativeUI::SmartComponent* component);
    virtual void SetHovered(bool hovered);
    virtual void UpdateEditButton();
    virtual void SetSpecificAttributes(const UIBuilderUtils::ElementReader& element, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseEntered(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseExited(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // The lower-case names are JUCE's own callbacks, while MouseEntered and MouseExited above
    // belong to ISmartComponentListener. The two sets are easily confused, and override catches a
    // slip in the spelling.
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // The region is anything but (-1, -1).
    bool HasRegion();
    bool IsShown();
    bool GetHovered() const noexcept { return mHovered; }
    Button* GetEditButton() const noexcept { return mEditButton; }
    DeclarativeUI::SmartComponent* GetControl() const noexcept { return mControl; }
    // Turns null once the label has been deleted, because mLabel is a SafePointer, so test it at
    // each use.
    DeclarativeUI::SmartComponent* GetLabel() const noexcept { return mLabel; }
    const std::string& GetControlName() const noexcept { return mControlName; }
    const std::string& GetLabelName() const noexcept { return mLabelName; }
    Method GetMethod() const noexcept { return mMethod; }
    juce::Colour GetHighlightColour() const noexcept { return mHighlightColour; }
    void LayoutEditButton(int x, int y, int w, int h);

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    float Value(Param param);
    // Start first, then end: two 4-byte floats fill the 8 bytes. Only the pair (-1, -1) means
    // none, so (-1, 0.5) still counts as a region.
    std::array<float, 2> Region();
    void WriteRegion(float start, float end);
    void UpdateHighlightDisplay();
    void SetEditButtonColours();
    void ListenToDescendants(juce::Component& component, bool add);
    juce::Colour Blend() const;

    // JUCE reads the number as ARGB, so this is opaque yellow, while the saved colours below start
    // with alpha 0, fully transparent.
    juce::Colour mHighlightColour{0xFFFFFF00u};
    std::string mControlName;
    std::string mLabelName;
    std::unique_ptr<Button> mOwnedEditButton;
    Button* mEditButton = nullptr;
    std::array<int, 4> mEditBounds{-1, -1, -1, -1};
    // Unlike mLabel, this plain pointer does not become null by itself when the component dies;
    // ComponentBeingDeleted is the notice of that.
    DeclarativeUI::SmartComponent* mControl = nullptr;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mLabel;
    Highlightable* mHighlightable = nullptr;
    juce::Colour mSavedBorderColour{0x00FFFFFFu};
    juce::Colour mSavedLabelColour{0x00FFFFFFu};
    bool mHovered = false;
    bool mHasHighlight = false;
    bool mGlobalListener = false;
    Method mMethod = kKnob;
    LabelMethod mLabelMethod = kTextColour;
    bool mHoverOnly = false;
    // Starts null, so code that fires the signal has to test the pointer first.
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mHasHighlightSignal;
};

} // namespace Velkaro::JuceVelkaroLib
