#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "matrixhighlight": the frame of a modulation matrix whose children are
// its rows. It draws a thin line through every column and row centre and,
// while the pointer is over the matrix, a thicker one through the column and
// the row under it, learning of the pointer from its rows' mouse events.
class MatrixHighlight : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct MatrixHighlightAttributes
    {
        std::int32_t columns = 0;
        juce::Colour colour;
        juce::Colour highlightColour;
    };

    // Throws Velkaro::CException for one column (a present "columns" below
    // 2 other than 0).
    MatrixHighlight(const std::string& name, const MatrixHighlightAttributes& attributes);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;

    void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void MouseMoved(SmartComponent* component, const juce::MouseEvent& event) override;
    void MousePressed(SmartComponent*, const juce::MouseEvent&) override {}
    void MouseReleased(SmartComponent*, const juce::MouseEvent&) override {}
    void MouseEntered(SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseExited(SmartComponent* component, const juce::MouseEvent& event) override;

    int GetHoveredColumn() const noexcept { return mHoveredColumn; }
    int GetHoveredRowY() const noexcept { return mHoveredRowY; }
    bool IsMouseInside() const noexcept { return mMouseInside; }
    const std::vector<int>& GetColumnX() const noexcept { return mColumnX; }
    int GetRowCount() const noexcept { return mRowCount; }
    // Repaints asked for by pointer moves.
    int GetHoverRepaints() const noexcept { return mHoverRepaints; }

private:
    std::int32_t mColumns;
    int mRowCount = 0;
    int mHoveredColumn = 0;
    int mHoveredRowY = 0;
    bool mMouseInside = false;
    float mColumnSpacing = 0.0f;
    int mCellSize = 0;
    int mFirstColumnX = 0;
    int mHalfCell = 0;
    std::vector<int> mColumnX;
    std::vector<int> mRowY;
    juce::Colour mColour;
    juce::Colour mHighlightColour;
    int mHoverRepaints = 0;
};

} // namespace Velkaro::JuceVelkaroLib
