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
// performance control destination. The cell gets the control amount while
// the control's destination is this cell's destination, else its own route
// (none unless one was set on it), and the knob shows what it gets. A drag,
// a wheel step or a double-click edits the control amount while the
// control goes here, first routing the control here when it goes nowhere
// and the cell has no route of its own; a control that drives another
// destination keeps it, and the edit is then the cell's own route, beside
// the control's. Either is an ordinary edit of parameters, saved, restored,
// undone and heard. The read-out names the control amount with the value
// shown.
//
// "sources" is the matrix's source count (the cells of one destination);
// "first-dest-item" the destination parameter's item that routes the
// control to the matrix's first destination (the next items the next
// destinations). GUI message thread only.
// The knob's bindings and the parameter controllers it is given: the cell's
// binding is a controller that answers for the control (its value the
// amount shown, its edits the control's), over the cell's own. Constructed
// before the knob's slider base, which makes its bindings through it.
class ZamMatrixCells : public JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    ZamMatrixCells(JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                   std::uint32_t firstCellId);
    ~ZamMatrixCells() override;

    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::IParameterController>
    CreateParameterController(std::uint32_t parameterId, JuceVelkaroLib::DeclarativeUI::SmartComponent* owner,
                              JuceVelkaroLib::DeclarativeUI::IViewControlled* viewControlled) override;
    void UpdateParameterController(JuceVelkaroLib::DeclarativeUI::IParameterController* controller,
                                   std::uint32_t parameterId) override;
    JuceVelkaroLib::IPresetManager* GetPresetManager() override;

    // The matrix destination of the cell shown (0 the first); -1 for a cell
    // that is not one of this source's.
    int GetShownDestination() const;
    // The control's destination parameter names the shown cell's destination.
    bool IsRouted();
    // The normalised amount the cell gets: the control's while it goes
    // here, else the cell's own.
    float GetShownAmount();
    // An edit now is of the cell's own route: the control goes elsewhere,
    // or nowhere while the cell holds a route.
    bool EditsCell();

protected:
    class CellEdit;
    friend class CellEdit;

    // The cell's own controller (0), the control's amount (1) and
    // destination (2); null while the knob has not bound them.
    JuceVelkaroLib::DeclarativeUI::IParameterController* Own(std::size_t index) const;
    bool IsBound() const;
    void EditAmount(bool notify, float value, bool onCell, bool destGestureOpen, bool& destGestureBegun);

    JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    JuceVelkaroLib::DeclarativeUI::IViewControlled* mView = nullptr;
    CellEdit* mCellEdit = nullptr;
    std::uint32_t mFirstCellId = 0;
    int mSources = 1;
    int mFirstDestItem = 0;
    bool mConfigured = false;
};

class ZamMatrixAmount final : public ZamMatrixCells, public JuceVelkaroLib::SoftKnob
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

    void OnParamValueChanged(int paramId) override;
    void SetSpecificAttributes(const Node* node, JuceVelkaroLib::DeclarativeUI::SShared& shared) override;
    std::string GetOwnValueText(std::uint32_t paramId) override;
};

} // namespace Velkaro::Zam
