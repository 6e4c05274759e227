#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/tutorials/TutoTextStyle.h"
#include "jucevelkarolib/src/tutorials/Tutorial.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
} // namespace DeclarativeUI

// "tuto_text_display": the items of the step shown, one child per item
// stacked from the top, each as wide as the display: a text in its style's
// font, colour and vertical margin, or the picture of that name under
// "bitmap/tutorials/" scaled to the display's width. The display's height
// follows the items, so the text viewport around it scrolls over long steps.
// The element's children are its text styles, not components. GUI message
// thread only.
class TutoTextDisplay : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kElementName = "tuto_text_display";
    static constexpr const char* kImageFolder = "bitmap/tutorials/";
    static constexpr const char* kItemPrefix = "TutoTextDisplay_";
    static constexpr const char* kItemImageName = "bg-image";

    explicit TutoTextDisplay(const std::string& name);

    // Reads the text styles from the element's children (without "text-x").
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Shows the items of a step (ShowStep). A step without items keeps the
    // previous step's: its text stays on the display.
    void SetContent(std::vector<TutorialText> texts)
    {
        if (!texts.empty())
            mTexts = std::move(texts);
        ShowStep();
    }
    const std::vector<TutorialText>& GetTexts() const noexcept { return mTexts; }
    // Replaces the item components by new ones for the items held and sets
    // the display's height to their sum. Without items (before the first
    // step that has some) the display stays empty and keeps its size.
    void ShowStep();
    // The components of the items shown, in order.
    const std::vector<DeclarativeUI::SmartComponent*>& GetItems() const noexcept { return mItems; }
    // The top of each item after ShowStep.
    std::vector<int> GetItemTops() const;
    const TutoTextStyles& GetStyles() const noexcept { return mStyles; }
    TutoTextStyles& GetStyles() noexcept { return mStyles; }

    // The laid-out height of text in font, lines no wider than width,
    // whitespace included.
    static float TextHeight(const std::string& text, const juce::Font& font, float width,
                            juce::Justification justification);

    void UpdateChildBounds() override;

private:
    void RemoveItems();

    std::vector<TutorialText> mTexts;
    TutoTextStyles mStyles;
    std::vector<DeclarativeUI::SmartComponent*> mItems;
    bool mLayingOut = false;
};

} // namespace Velkaro::JuceVelkaroLib
