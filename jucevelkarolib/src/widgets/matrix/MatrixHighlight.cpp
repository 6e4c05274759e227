/*
 * Draws the grid of a modulation matrix and highlights the column and row under the pointer. The
 * constructor fixes the column count, UpdateAfterChildrenLoading counts the rows, and
 * UpdateChildBounds turns the rows' bounds into the line positions that Paint uses. Mouse
 * callbacks from the frame and its rows only change the hover state and ask for a repaint; Paint
 * does all the drawing from that state.
 */
#include "jucevelkarolib/src/widgets/matrix/MatrixHighlight.h"

#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

// The column vector is sized before the body checks the count, so a negative count is raised to 0
// here; converted to size_t it would ask for an enormous vector.
MatrixHighlight::MatrixHighlight(const std::string& name, const MatrixHighlightAttributes& attributes)
    : SmartComponent(name), ISmartComponentListener(name), mColumns(attributes.columns),
      mColumnX(static_cast<std::size_t>(std::max(attributes.columns, 0)), 0), mColour(attributes.colour),
      mHighlightColour(attributes.highlightColour)
{
    // The spacing divides by the column count less one; 0 columns draws
    // nothing.
    if (mColumns == 1 || mColumns < 0)
        ThrowCException("matrixhighlight " + name + ": columns must be 0 or at least 2", {"MatrixHighlight"});
}

std::unique_ptr<DeclarativeUI::SmartComponent>
MatrixHighlight::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for matrixhighlight " + name, {"MatrixHighlight::Create"});
    MatrixHighlightAttributes attributes;
    // An absent or non-numeric "columns" gives 0, which the constructor accepts as a frame without
    // lines.
    if (const auto* columns = node->first_attribute("columns"))
        attributes.columns = std::atoi(xml_tools::ValueOf(*columns).c_str());
    if (const auto* colour = node->first_attribute("color"))
        attributes.colour = VColour::GetColourFromAttribute(colour, shared);
    if (const auto* colour = node->first_attribute("hl-color"))
        attributes.highlightColour = VColour::GetColourFromAttribute(colour, shared);
    return std::make_unique<MatrixHighlight>(name, attributes);
}

void MatrixHighlight::UpdateAfterChildrenLoading()
{
    mRowCount = static_cast<int>(GetAttachedComponentCount());
    // The row vector must have its size before UpdateChildBounds writes into it by index.
    mRowY.assign(static_cast<std::size_t>(mRowCount), 0);
    UpdateChildBounds();
}

void MatrixHighlight::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (mRowCount == 0 || GetAttachedComponentCount() == 0)
        return;
    const SmartComponent* first = GetAttachedComponent(0);
    if (first == nullptr)
        return;
    // The first row stands for all: its x, width and height set the column positions for the whole
    // matrix.
    mFirstColumnX = first->getX();
    mCellSize = first->getHeight();
    mHalfCell = first->getHeight() / 2;
    // Cells are as wide as the row is high, and the outer ones touch the row's ends. A row 480
    // wide and 20 high with 24 columns gives (480 - 20) / 23 = 20, so with the row at x 0 the
    // centres lie at 10, 30, 50 and so on to 470.
    mColumnSpacing = mColumns > 1 ? static_cast<float>(first->getWidth() - first->getHeight()) /
                                        static_cast<float>(mColumns - 1)
                                  : 0.0f;
    // Both limits are needed: the row count was taken at loading, and the number of attached
    // components may differ by now.
    for (int i = 0; i < mRowCount && static_cast<std::size_t>(i) < GetAttachedComponentCount(); ++i)
        if (const SmartComponent* row = GetAttachedComponent(static_cast<unsigned>(i)))
            mRowY[static_cast<std::size_t>(i)] = row->getY();
    // Each offset is computed from its index, not added to the last one, so rounding errors do not
    // build up across the columns.
    for (std::size_t j = 0; j < mColumnX.size(); ++j)
        mColumnX[j] = mHalfCell + mFirstColumnX + static_cast<int>(static_cast<float>(j) * mColumnSpacing);
}

void MatrixHighlight::Paint(juce::Graphics& g)
{
    if (mColumns <= 0 || mRowCount == 0)
        return;
    const float h = static_cast<float>(getHeight());
    const float width = static_cast<float>(getWidth());
    // The vertical lines stop at the centre of the last attached row. The row vector is not empty
    // here, since it has as many entries as the row count tested above.
    const float bottom = static_cast<float>(mRowY.back() + mHalfCell);
    g.setColour(mColour);
    for (const int x : mColumnX)
        g.drawLine(static_cast<float>(x), 0.0f, static_cast<float>(x), bottom, 0.005f * h);
    for (const int y : mRowY)
        g.drawLine(0.0f, static_cast<float>(y + mHalfCell), width, static_cast<float>(y + mHalfCell),
                   0.005f * h);
    // With the pointer outside, the colour has zero alpha: the thick lines are still drawn but
    // leave nothing visible.
    g.setColour(mMouseInside ? mHighlightColour : juce::Colour(0x00FFFFFFu));
    // A hovered column of -1 means that the pointer is near no column; the row line below is drawn
    // all the same.
    if (mHoveredColumn >= 0 && static_cast<std::size_t>(mHoveredColumn) < mColumnX.size())
    {
        const auto x = static_cast<float>(mColumnX[static_cast<std::size_t>(mHoveredColumn)]);
        g.drawLine(x, 0.0f, x, bottom, 0.01f * h);
    }
    const auto y = static_cast<float>(mHoveredRowY + mHalfCell);
    g.drawLine(0.0f, y, width, y, 0.01f * h);
}

void MatrixHighlight::mouseEnter(const juce::MouseEvent& event)
{
    // This covers the pointer on the frame itself; entering a row arrives through MouseEntered,
    // which sets the same flag.
    mMouseInside = true;
    repaint();
    SmartComponent::mouseEnter(event);
}

void MatrixHighlight::mouseExit(const juce::MouseEvent& event)
{
    mMouseInside = false;
    repaint();
    SmartComponent::mouseExit(event);
}

// The highlight is drawn from the flag, so a change of the flag repaints.
void MatrixHighlight::MouseEntered(SmartComponent*, const juce::MouseEvent&)
{
    mMouseInside = true;
    repaint();
}

void MatrixHighlight::MouseExited(SmartComponent*, const juce::MouseEvent&)
{
    mMouseInside = false;
    repaint();
}

void MatrixHighlight::MouseMoved(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    if (mColumns > 0)
    {
        // A column reaches half the rounded spacing to each side of its centre. With centres 10,
        // 30, 50 and spacing 20, x 37 picks column 1; x 40 is equally far from columns 1 and 2,
        // and the break gives it to the lower one.
        const float reach = 0.5f * std::round(mColumnSpacing);
        int column = -1;
        for (std::size_t j = 0; j < mColumnX.size(); ++j)
            if (std::abs(event.position.x - static_cast<float>(mColumnX[j])) <= reach)
            {
                column = static_cast<int>(j);
                break;
            }
        const int rowY = component->getY();
        // Moves within the same cell change neither value and cost no repaint.
        if (column != mHoveredColumn || rowY != mHoveredRowY)
        {
            mHoveredColumn = column;
            mHoveredRowY = rowY;
            ++mHoverRepaints;
            repaint();
        }
    }
    SmartComponent::mouseMove(event);
}

} // namespace Velkaro::JuceVelkaroLib
