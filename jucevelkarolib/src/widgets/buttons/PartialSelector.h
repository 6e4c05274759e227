#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/widgets/lists/SCList.h"

namespace Velkaro::JuceVelkaroLib
{

class ComponentFlasher;

// "partialselector": a row of up to 12 partial items (the list's items,
// item i standing for partial i + 1). Each item shows whether its partial is
// the active one, switched on (in the list's selection), dimmed by the two
// optional per-partial groups, or hovered, by swapping item images
// ("<folder>/<n><suffix>.png") or by recolouring. It writes the active
// partial (a discrete index, 0 for none) and the per-partial selection, and
// can make items blink or flash. Bound parameters: the active partial, then
// N selection values, then optionally N dimming values (B) and N solo values
// (C). GUI message thread only.
class PartialSelector : public SCList, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/PartialSelector";
    static constexpr int kMaxPartials = 12;

    enum ItemStatus : int
    {
        kStatusDefault = 0,
        kStatusOn = 1,
        kStatusHovered = 2,
        kStatusActive = 3,
    };

    PartialSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::uint32_t>& paramIds, int partials, bool usesAlphas);
    ~PartialSelector() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void OnParameterChanged(std::uint32_t paramId) override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    void MouseEntered(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseExited(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void timerCallback() override;

    void SetActivePartial(int index);
    void UpdateItemStatus(int index);
    void Blink(int index);
    void BlinkActive();

    int GetPartialCount() const noexcept { return mPartials; }
    bool UsesImages() const noexcept { return mUsesImages; }
    bool IsAnySolo() const noexcept { return mAnySolo; }
    int GetBlinkCounter(int index) const { return mBlink.at(static_cast<std::size_t>(index)); }
    ComponentFlasher* GetFlasher() const noexcept { return mFlasher.get(); }
    // The image path an item shows for a suffix.
    std::string ImagePath(int index, const std::string& suffix) const;

private:
    // The controller of a binding by position (the plain look-up by id
    // answers the current binding's).
    DeclarativeUI::IParameterController* BoundController(std::size_t position) const;
    float ValueAt(std::size_t position);
    int ActiveIndex();
    int ItemIndexOf(const DeclarativeUI::SmartComponent* component) const;

    std::vector<std::uint32_t> mIds;
    std::unique_ptr<ComponentFlasher> mFlasher;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mItemStatusSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mLastActiveSignal;
    std::array<int, kMaxPartials> mBlink{};
    bool mFlashOn = false;
    bool mUsesImages = false;
    bool mUsesAlphas = false;
    bool mAnySolo = false;
    // The item last drawn as the active partial, -1 for none.
    int mShownActiveItem = -1;
    int mPartials = kMaxPartials;
    std::size_t mGroupB = 0;
    std::size_t mGroupC = 0;
    juce::Colour mDefaultColour{0u};
    juce::Colour mHoverColour{0u};
    juce::Colour mSelectedColour{0u};
    juce::Colour mActiveColour{0u};
    std::vector<juce::Colour> mSavedForeground;
    std::vector<juce::Colour> mSavedDrawable;
    std::string mImageFolder;
    std::string mDefaultSuffix;
    std::string mSelectedSuffix;
    std::string mDisabledSuffix;
    std::string mActiveSuffix;
};

} // namespace Velkaro::JuceVelkaroLib
