#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A popup with a title bar: a coloured band with the title, an optional
// separator line under it and a square close button at its right end. The
// title bar keeps its share of the window's height through resizes.
class VWindow : public VTopLevelComponent
{
public:
    struct VWindowAttributes
    {
        std::string mTitle;
        int mTitleHeight = 26;
        bool mShowCloseButton = true;
        juce::Colour mTitleBgColour;
        juce::Colour mTitleTextColour;
        juce::Colour mCloseButtonHoverColour{kButtonUnsetColour};
        juce::Colour mTitleSeparatorColour;
        float mTitleTextX = -1.0f;
        int mCloseButtonSize = 0;
    };

    // The default colours are the skin's window colours.
    static VWindowAttributes DefaultAttributes();

    VWindow(const std::string& name, const VWindowAttributes& attributes);
    ~VWindow() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    Button* GetCloseButton() const noexcept { return mCloseButton; }
    float GetTitleRatio() const noexcept { return mTitleRatio; }
    const std::string& GetTitle() const noexcept { return mTitle; }

private:
    std::string mTitle;
    int mTitleHeight;
    float mTitleRatio = 0.0f;
    bool mShowCloseButton;
    // Owned by the window's child list from UpdateAfterChildrenLoading on;
    // until then by mOwnedCloseButton.
    Button* mCloseButton = nullptr;
    std::unique_ptr<Button> mOwnedCloseButton;
    float mTitleTextX;
    juce::Colour mTitleBgColour;
    juce::Colour mTitleTextColour;
    juce::Colour mTitleSeparatorColour;
};

} // namespace Velkaro::JuceVelkaroLib
