#pragma once

#include "jucevelkarolib/src/declarativeui/IParameterController.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Zam
{

// One cell of the global modulation matrix (a source on a destination) as
// the routing editor's manager reads and writes it, to list and remove what
// a destination gets. The engine gives each cell the source's performance
// control amount while the control's destination is the cell's, else the
// cell's own route (none unless one was set on it). So the value is what
// the cell gets, as the source's AMOUNT knob shows it, and a write edits
// the control amount while the control goes to this destination; else it
// routes the control here with that amount when the control goes nowhere
// and the cell holds no route, and otherwise is the cell's own route. The
// cell's own controller keeps the binding's id, listener and mapping, and
// follows the manager from cell to cell. GUI message thread only.
class ZamRoutedCell final : public JuceVelkaroLib::DeclarativeUI::IParameterController
{
public:
    // The matrix's sources (in the engine's order) and destinations, and the
    // control's destination item that reaches the first destination (the
    // next items the next destinations).
    static constexpr std::size_t kSources = 5;
    static constexpr std::size_t kDestinations = 6;
    static constexpr int kFirstDestinationItem = 8;
    // The parameter names: the first cell, and each control's amount and
    // destination (the source's name followed by "ControlAmount" and
    // "ControlDest").
    static constexpr const char* kFirstCell = "Modulations_Dst1_Src1_Amount";
    static const std::array<std::string, kSources>& SourceNames();

    struct SControl
    {
        std::unique_ptr<IParameterController> mAmount;
        std::unique_ptr<IParameterController> mDestination;
    };
    using Controls = std::array<SControl, kSources>;

    ZamRoutedCell(std::unique_ptr<IParameterController> cell, std::uint32_t firstCellId, Controls controls);

    IParameterController& Cell() { return *mCell; }

    float GetValue() override;
    void SetValue(bool notify, float value) override;
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override;
    const std::string& GetDisplayName() override { return mCell->GetDisplayName(); }
    const std::string& GetParamName() override { return mCell->GetParamName(); }
    std::string GetValueText() override { return mCell->GetValueText(); }
    std::string GetUnit() override { return mCell->GetUnit(); }
    float GetDefaultValue() override { return mCell->GetDefaultValue(); }
    std::uint32_t GetParamId() const override { return mCell->GetParamId(); }
    MappingTools::ParamMapping GetMapping() override { return mCell->GetMapping(); }
    bool IsValid() override { return mCell->IsValid(); }

private:
    // The control of the cell bound now and its destination; false for an
    // id outside the matrix.
    bool Locate(std::size_t& source, int& destination) const;
    bool Reaches(std::size_t source, int destination);
    float None() { return mCell->GetMapping().PlainToNormalized(0.0f); }

    std::unique_ptr<IParameterController> mCell;
    std::uint32_t mFirstCellId;
    Controls mControls;
};

} // namespace Velkaro::Zam
