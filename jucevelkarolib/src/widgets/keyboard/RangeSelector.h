#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IDrawableComponent.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "rangeselector": a start and a stop handle over a keyboard child
// ("<name>_Child"), shading the keys outside the range. A press in the top
// 10 pixels near a handle drags it; dragged past the other handle the drag
// goes on with that one, so the ends never cross. Each press-release is one
// edit gesture on the handle it moves; while a handle is held a drawable
// keyboard child is switched off (IDrawableComponent). Optional split parameters are
// followed by the ends.
class RangeSelector : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    struct Settings
    {
        std::uint32_t splitStopParamId = 0;
        std::uint32_t splitStartParamId = 0;
        std::vector<std::string> handleImages;
        juce::Colour selectorColour{0x00FFFFFFu};
    };

    // Throws Velkaro::CException for values outside 0..1 or a stop below the
    // start.
    RangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::uint32_t>& paramIds, const Settings& settings);
    ~RangeSelector() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void UpdateChildBounds() override;
    void PaintDebugFrame(juce::Graphics& g) override;
    void OnParameterChanged(std::uint32_t paramId) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void MousePressed(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    bool IsDragging() const noexcept { return mDragging; }
    std::uint32_t GetDraggedParamId() const noexcept { return mDraggedParamId; }
    float GetGrabTolerance() const noexcept { return mGrabTolerance; }

private:
    float Value(std::size_t index) { return GetParameterController(mParamIds[index])->GetValue(); }
    void Write(std::uint32_t paramId, float value);
    void Listen(juce::Component& component);
    void Grab(std::uint32_t paramId);
    void Release();
    void SetKeyboardDrawable(bool drawable);

    std::vector<std::uint32_t> mParamIds;
    juce::Component::SafePointer<SmartComponent> mKeyboard;
    bool mDragging = false;
    std::uint32_t mDraggedParamId = 0;
    std::uint32_t mSplitStopParamId;
    std::uint32_t mSplitStartParamId;
    int mReferenceWidth = 1;
    float mGrabTolerance = 10.0f;
    std::vector<juce::Image> mHandleImages;
    juce::Colour mSelectorColour;
    std::vector<juce::Component::SafePointer<SmartComponent>> mWatched;
};

} // namespace Velkaro::JuceVelkaroLib
