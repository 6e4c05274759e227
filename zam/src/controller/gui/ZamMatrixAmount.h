#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/sliders/SoftKnob.h"

namespace Velkaro::Zam
{

// "zam_matrix_amount": one source's amount knob in the routing editor of the
// global modulation matrix. It binds three parameters, in this order: the
// matrix cell the routing editor points it at (the source on the shown
// destination), the source's performance control amount and the source's
// performance control destination. The engine makes the cell from the
// other two, so the knob shows what the cell gets from them: the control
// amount while the control's destination is this cell's destination, else
// no modulation. A drag, a wheel step or a double-click edits the control
// amount, first routing the control to this destination when it goes
// elsewhere: an ordinary edit of the control's parameters, saved, restored,
// undone and heard. The read-out names the control amount with the value
// shown.
//
// "sources" is the matrix's source count (the cells of one destination);
// "first-dest-item" the destination parameter's item that routes the
// control to the matrix's first destination (the next items the next
// destinations). GUI message thread only.
class ZamMatrixAmount final : public JuceVelkaroLib::SoftKnob
{
public:
    static constexpr const char* kSource = "zam/src/controller/gui/ZamMatrixAmount";
    static constexpr const char* kSourcesAttribute = "sources";
    static constexpr const char* kFirstDestItemAttribute = "first-dest-item";

    ZamMatrixAmount(const std::string& name, const JuceVelkaroLib::ISliderAttribute& attributes,
                    JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::uint32_t>& paramIds);
    ~ZamMatrixAmount() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    // The matrix destination of the cell shown (0 the first); -1 for a cell
    // that is not one of this source's.
    int GetShownDestination() const;
    // The control's destination parameter names the shown cell's destination.
    bool IsRouted();
    // The normalised amount the cell gets from the control.
    float GetShownAmount();

    // The cell's binding answers for the control: its value is the amount
    // shown, its edits go to the control's amount (and destination).
    JuceVelkaroLib::DeclarativeUI::IParameterController*
    GetParameterController(std::uint32_t paramId) override;
    void OnParamValueChanged(int paramId) override;
    void SetSpecificAttributes(const Node* node, JuceVelkaroLib::DeclarativeUI::SShared& shared) override;
    void CollectParamSnapshot(std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries) override;
    std::string GetOwnValueText(std::uint32_t paramId) override;

private:
    class CellEdit;
    friend class CellEdit;

    JuceVelkaroLib::DeclarativeUI::IParameterController* Own(std::size_t index);
    std::uint32_t AmountId() const { return GetBinding(1).paramId; }
    std::uint32_t DestId() const { return GetBinding(2).paramId; }
    void EditAmount(bool notify, float value, bool destGestureOpen, bool& destGestureBegun);

    std::unique_ptr<CellEdit> mCellEdit;
    std::uint32_t mFirstCellId = 0;
    int mSources = 1;
    int mFirstDestItem = 0;
};

} // namespace Velkaro::Zam
