#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "matrixline": one row of a modulation matrix. The bound parameter's value,
// as an integer, is a bit set (bit i = the cell of column i); the mask says
// which columns the row has, a click toggles the cell under the pointer.
// By default the row hands its mouse events to its parent (the matrix's
// highlight).
class MatrixLine : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kMaximumColumns = 24;

    struct Settings
    {
        std::string onImage;
        std::string offImage;
        int columnCount = kMaximumColumns;
        std::int32_t mask = 0;
        bool mouseToParent = true;
    };

    // Throws Velkaro::CException for fewer than two columns or a missing
    // image.
    MatrixLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               std::uint32_t paramId, const Settings& settings);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // The columns a "mask" text gives a row of that many columns (0, with a
    // warning, for a zero or non-numeric text).
    static std::int32_t MaskOf(const std::string& text, int columnCount);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    bool IsHovered() const override;
    void OnParameterChanged(std::uint32_t paramId) override;

    // The column under a pointer x; -1 beyond what an int holds.
    int ColumnAt(float x) const;
    // A parameter value as the row's bit set: truncated, 0 for a value that
    // is not a number, clamped to the int32 range (a plain cast of such a
    // float is undefined).
    static std::int32_t BitsOf(float value) noexcept;
    std::int32_t GetMask() const noexcept { return mMask; }
    float GetColumnSpacing() const noexcept { return mColumnSpacing; }

private:
    std::uint32_t mParamId;
    std::int32_t mMask;
    int mColumnCount;
    float mColumnSpacing = 0.0f;
    int mCellSize = 0;
    bool mMouseToParent;
};

} // namespace Velkaro::JuceVelkaroLib
