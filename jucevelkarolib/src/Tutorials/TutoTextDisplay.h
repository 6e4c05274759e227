#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelkarolib/src/Tutorials/Tutorial.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
} // namespace DeclarativeUI

// "tuto_text_display": the texts of the step shown, one below the other,
// each in its style's font; an image item shows the picture of that path
// under "bitmap/tutorials/". Its height follows what it shows, so the text
// viewport around it scrolls over long steps. GUI message thread only.
class TutoTextDisplay : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kElementName = "tuto_text_display";
    static constexpr const char* kImageFolder = "bitmap/tutorials/";

    explicit TutoTextDisplay(const std::string& name);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SetTexts(std::vector<TutorialText> texts) { mTexts = std::move(texts); }
    const std::vector<TutorialText>& GetTexts() const noexcept { return mTexts; }
    // Lays the items out from the top and repaints.
    void ShowStep();
    // The top of each item after ShowStep, in unscaled pixels.
    const std::vector<int>& GetItemTops() const noexcept { return mItemTops; }

    void Paint(juce::Graphics& g) override;

    // The font height of a style, in unscaled pixels.
    static float FontHeightOf(TutorialTextStyle style);

private:
    int HeightOf(const TutorialText& item, int width) const;

    std::vector<TutorialText> mTexts;
    std::vector<int> mItemTops;
    int mContentHeight = 0;
};

} // namespace Velkaro::JuceVelkaroLib
