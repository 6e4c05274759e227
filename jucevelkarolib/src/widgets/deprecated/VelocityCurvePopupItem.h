#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class VelocityCurvePopupItem;

// One opening of the velocity-curve menu: the menu, its rows, their look
// and whether the press that closed it asked for a row's deletion.
struct VelocityCurveMenuContext
{
    juce::PopupMenu menu;
    std::vector<std::unique_ptr<VelocityCurvePopupItem>> items;
    juce::Font font{15.0f};
    juce::Colour hoverColour;
    juce::Colour textColour;
    juce::Colour currentTextColour;
    int rowHeight = 0;
    bool deleteRequested = false;
};

// A row of the velocity-curve menu, named after its curve. A user curve's
// row has a cross on its right: a press beyond 93 % of the width asks for
// the curve's deletion.
class VelocityCurvePopupItem : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kCrossGlyph = "\xEE\xA4\x85";

    VelocityCurvePopupItem(const std::string& name, VelocityCurveMenuContext& context, bool deletable,
                           bool current);

    void mouseDown(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;

    bool IsDeletable() const noexcept { return mDeletable; }
    bool IsCurrent() const noexcept { return mCurrent; }

private:
    juce::Font mIconFont;
    bool mDeletable;
    bool mCurrent;
    juce::Colour mCurrentTextColour;
    VelocityCurveMenuContext& mContext;
};

} // namespace Velkaro::JuceVelkaroLib
