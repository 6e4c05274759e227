/*
 * Shows and edits one matrix cell whose amount can come from the cell's own parameter or from the
 * control's amount and destination. ZamMatrixCells acts as the knob's controller generator and
 * wraps the first controller it makes in a CellEdit. Reads of the value through that wrapper end
 * in GetShownAmount and writes in EditAmount, and both ask IsRouted which parameter counts. This
 * needs all three bindings and the attributes read by SetSpecificAttributes; until then reads fall
 * back to the cell's own value and edits do nothing.
 */
#include "zam/src/controller/gui/ZamMatrixAmount.h"

#include <cmath>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/sliders/SliderCreation.h"
#include "wrapperlib/src/params/VstParam.h"

namespace Velkaro::Zam
{

using JuceVelkaroLib::DeclarativeUI::IParameterController;
using JuceVelkaroLib::DeclarativeUI::IViewControlled;

// The cell's binding as the knob's slider machinery sees it: the value is
// the amount the cell gets, a gesture is the control amount's (and the
// destination's, once a change routes the control here) or, for a route of
// the cell's own, the cell's. The cell's own controller keeps the binding's
// listener and id.
class ZamMatrixCells::CellEdit final : public IParameterController
{
public:
    CellEdit(ZamMatrixCells& cells, std::unique_ptr<IParameterController> cell)
        : mCells(cells), mCell(std::move(cell))
    {
    }

    // The controller underneath the wrapper. Own(0) must return this one: with the wrapper itself,
    // GetShownAmount would call GetValue, which calls GetShownAmount again without end.
    IParameterController& Cell() { return *mCell; }

    float GetValue() override { return mCells.GetShownAmount(); }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override
    {
        // Static because the function returns a reference, which must outlive the call.
        static const std::vector<std::string> none;
        return none;
    }
    const std::string& GetDisplayName() override { return Amount().GetDisplayName(); }
    const std::string& GetParamName() override { return Amount().GetParamName(); }
    // Off the destination shown the control gives the cell nothing: the
    // read-out gives the cell's own route (none, or one set beside the
    // control's), in the amount's unit, rather than the amount the control
    // gives elsewhere.
    std::string GetValueText() override
    {
        if (!mCells.IsBound() || mCells.IsRouted())
            return Amount().GetValueText();
        // The cell's value goes through the cell's own mapping; only the unit and the scaled
        // wording come from the control's amount.
        const float plain = mCell->GetMapping().NormalizedToPlain(mCell->GetValue());
        const std::string unit = Amount().GetUnit();
        const std::string scaled = WrapperLib::VstParam::ScaledValueText(plain, unit, Amount().GetMapping());
        if (!scaled.empty())
            return scaled;
        // Used when the scaling has no text to offer: the bare number, followed by a space and the
        // unit if there is one.
        const std::string text = FloatToString(plain, -1);
        return unit.empty() ? text : text + " " + unit;
    }
    void SetValue(bool notify, float value) override
    {
        // Inside a gesture the target picked by BeginEdit stays in force; a change outside one
        // picks it afresh. The last argument is a reference, through which EditAmount records that
        // it opened a gesture on the destination.
        mCells.EditAmount(notify, value, mEditing ? mOnCell : mCells.EditsCell(), mEditing, mDestEditing);
    }
    // A reset goes to plain 0, which means no route, whatever default the parameter itself has.
    // With a linear range of -100 to 100 that is the normalised value 0.5.
    float GetDefaultValue() override { return mCell->GetMapping().PlainToNormalized(0.0f); }
    std::string GetUnit() override { return Amount().GetUnit(); }
    std::uint32_t GetParamId() const override { return mCell->GetParamId(); }
    void BeginEdit() override
    {
        // A second begin is ignored, so one EndEdit is enough to close the gesture.
        if (mEditing || !mCells.IsBound())
            return;
        mEditing = true;
        // Fixed for the whole gesture. EditsCell turns false when the control goes nowhere and the
        // cell's amount passes through 0, so asking again mid-drag would move the rest of the drag
        // from the cell to the control.
        mOnCell = mCells.EditsCell();
        Edited().BeginEdit();
    }
    void EndEdit() override
    {
        if (!mEditing)
            return;
        mEditing = false;
        // The destination's gesture was opened inside the amount's, so it is closed first.
        if (mDestEditing)
        {
            mDestEditing = false;
            mCells.Own(2)->EndEdit();
        }
        Edited().EndEdit();
        // Cleared only after Edited() has used it; sooner, a gesture begun on the cell would be
        // ended on the control's amount.
        mOnCell = false;
    }
    MappingTools::ParamMapping GetMapping() override { return mCell->GetMapping(); }
    bool OnControlClicked(bool popupClick, bool second) override
    {
        return mCells.IsBound() && Amount().OnControlClicked(popupClick, second);
    }
    bool AllowsDoubleClickReset() override { return !mCells.IsBound() || Amount().AllowsDoubleClickReset(); }
    bool IsResetable() override { return !mCells.IsBound() || Amount().IsResetable(); }
    bool IsValid() override { return mCell->IsValid(); }

private:
    // The cell's own while the knob has not bound the control yet.
    IParameterController& Amount() { return mCells.IsBound() ? *mCells.Own(1) : *mCell; }
    // What the open gesture edits.
    IParameterController& Edited() { return mOnCell ? *mCell : Amount(); }

    // Outlives this object: the bindings belong to the knob's slider base, which is destroyed
    // before the ZamMatrixCells base.
    ZamMatrixCells& mCells;
    std::unique_ptr<IParameterController> mCell;
    bool mEditing = false;
    bool mOnCell = false;
    // Set by EditAmount when a drag first routes the control here, and tells EndEdit to close that
    // second gesture.
    bool mDestEditing = false;
};

namespace
{

std::unique_ptr<JuceVelkaroLib::ISlider>
ConstructZamMatrixAmount(const std::string& name, const JuceVelkaroLib::ISliderAttribute& attributes,
                         JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<std::uint32_t>& paramIds)
{
    return std::make_unique<ZamMatrixAmount>(name, attributes, generator, paramIds);
}

int ReadMatrixAmountCount(const char* attribute, const UIBuilderUtils::ElementReader& element, int minimum,
                          const std::string& name)
{
    const double value = element.RequiredDouble(attribute, 1.0e6, name);
    // Written as a negated comparison so that NaN is refused too. With a minimum of 1, both 0 and
    // 2.5 throw and 16 passes.
    if (!(value >= minimum) || value != std::floor(value))
        ThrowCException(name + ": " + attribute + " must be a whole number from " + std::to_string(minimum),
                        {ZamMatrixAmount::kSource});
    return static_cast<int>(value);
}

} // namespace

ZamMatrixCells::ZamMatrixCells(JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                               std::uint32_t firstCellId)
    : mGenerator(generator), mFirstCellId(firstCellId)
{
}

ZamMatrixCells::~ZamMatrixCells() = default;

std::unique_ptr<IParameterController>
ZamMatrixCells::CreateParameterController(std::uint32_t parameterId,
                                          JuceVelkaroLib::DeclarativeUI::SmartComponent* owner,
                                          JuceVelkaroLib::DeclarativeUI::IViewControlled* viewControlled)
{
    if (mGenerator == nullptr)
        return nullptr;
    std::unique_ptr<IParameterController> made =
        mGenerator->CreateParameterController(parameterId, owner, viewControlled);
    // The first binding made is the cell's.
    if (mView != nullptr || made == nullptr)
        return made;
    mView = viewControlled;
    auto cell = std::make_unique<CellEdit>(*this, std::move(made));
    // A plain pointer beside the caller's ownership, kept to recognise the wrapper and to reach
    // the cell's own controller.
    mCellEdit = cell.get();
    return cell;
}

void ZamMatrixCells::UpdateParameterController(IParameterController* controller, std::uint32_t parameterId)
{
    if (mGenerator == nullptr)
        return;
    // The generator made the inner controller and doesn't know the wrapper, so it is given the one
    // it made.
    if (controller != nullptr && controller == mCellEdit)
        controller = &mCellEdit->Cell();
    mGenerator->UpdateParameterController(controller, parameterId);
}

JuceVelkaroLib::IPresetManager* ZamMatrixCells::GetPresetManager()
{
    return mGenerator != nullptr ? mGenerator->GetPresetManager() : nullptr;
}

bool ZamMatrixCells::IsBound() const
{
    // The count is tested first, since the indexes after it are valid only with three bindings.
    return mView != nullptr && mCellEdit != nullptr && mView->GetBindingCount() == 3 &&
           mView->GetBinding(0).controller.get() == mCellEdit && mView->GetBinding(1).controller != nullptr &&
           mView->GetBinding(2).controller != nullptr;
}

IParameterController* ZamMatrixCells::Own(std::size_t index) const
{
    // The cell's own controller is available as soon as it is made, the other two only when the
    // whole set is bound.
    if (index == 0)
        return mCellEdit != nullptr ? &mCellEdit->Cell() : nullptr;
    return IsBound() ? mView->GetBinding(index).controller.get() : nullptr;
}

int ZamMatrixCells::GetShownDestination() const
{
    if (mView == nullptr || mView->GetBindingCount() == 0)
        return -1;
    const std::uint32_t cell = mView->GetBinding(0).paramId;
    // The ids are unsigned, so a smaller id would wrap to a huge offset in the subtraction below.
    if (cell < mFirstCellId)
        return -1;
    const std::uint32_t offset = cell - mFirstCellId;
    const auto sources = static_cast<std::uint32_t>(mSources);
    // The cells lie destination by destination, one per source, so this source's cells are
    // mSources ids apart. With 16 sources and a first cell of 103, cell 135 has offset 32 and
    // gives destination 2, while cell 136 has offset 33, belongs to another source and gives -1.
    // mSources is at least 1, so the division is defined.
    return offset % sources == 0 ? static_cast<int>(offset / sources) : -1;
}

bool ZamMatrixCells::IsRouted()
{
    const int destination = GetShownDestination();
    // With mFirstDestItem at 1, destination 2 is matched by item 3. The bindings are checked
    // before Own(2) is dereferenced.
    return mConfigured && IsBound() && destination >= 0 &&
           Own(2)->GetItemIndex() == mFirstDestItem + destination;
}

float ZamMatrixCells::GetShownAmount()
{
    if (!mConfigured || !IsBound())
        return mCellEdit != nullptr ? mCellEdit->Cell().GetValue() : 0.0f;
    if (IsRouted())
        return Own(1)->GetValue();
    return Own(0)->GetValue();
}

bool ZamMatrixCells::EditsCell()
{
    if (!mConfigured || !IsBound() || GetShownDestination() < 0 || IsRouted())
        return false;
    // The normalised form of plain 0, compared with a small tolerance because a float that went
    // through a mapping may not come back exactly.
    const float none = Own(0)->GetMapping().PlainToNormalized(0.0f);
    // Item 0 is the control going nowhere: then the cell is edited only if it already holds an
    // amount. Any other item reaching this line is another destination, and the cell is edited
    // even at 0.
    return Own(2)->GetItemIndex() != 0 || std::fabs(Own(0)->GetValue() - none) > 1e-6f;
}

void ZamMatrixCells::EditAmount(bool notify, float value, bool onCell, bool destGestureOpen,
                                bool& destGestureBegun)
{
    if (!mConfigured || !IsBound())
        return;
    if (!IsRouted())
    {
        const int destination = GetShownDestination();
        // Unchanged, the control stays where it goes.
        if (destination < 0 || value == GetShownAmount())
            return;
        // A control that drives another destination keeps it, and a cell
        // with a route of its own keeps being that route: the edit is the
        // cell's, a route beside the control's.
        if (onCell)
        {
            Own(0)->SetValue(notify, value);
            return;
        }
        // Opened at most once per gesture and only when a change really routes the control, so a
        // drag that leaves the destination alone doesn't touch it. Outside a gesture the
        // destination is set without one.
        if (destGestureOpen && !destGestureBegun)
        {
            destGestureBegun = true;
            Own(2)->BeginEdit();
        }
        // The control is pointed here before its amount is written below. The next step of the
        // drag then finds IsRouted true and skips this block.
        mView->SetParamItemIndex(mView->GetBinding(2).paramId, mFirstDestItem + destination, notify);
    }
    Own(1)->SetValue(notify, value);
}

// ZamMatrixCells is the first base and so fully built when the slider base receives it as
// generator. The first id given is taken as this source's cell on the first destination, against
// which GetShownDestination measures later cells.
ZamMatrixAmount::ZamMatrixAmount(const std::string& name, const JuceVelkaroLib::ISliderAttribute& attributes,
                                 JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& paramIds)
    : ZamMatrixCells(generator, paramIds.empty() ? IViewControlled::kNoParamId : paramIds.front()),
      SoftKnob(name, attributes, this, paramIds)
{
}

// In this destructor body both bases are still whole, so the bindings and the wrapper are there
// for the gesture to be ended on.
ZamMatrixAmount::~ZamMatrixAmount()
{
    // An edit still open (the knob goes in mid-drag) is ended for the host.
    EndEditGesture();
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamMatrixAmount::Create(const Node* node, const std::string& name,
                        JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for matrix amount " + name, {kSource});
    std::unique_ptr<JuceVelkaroLib::ISlider> slider = JuceVelkaroLib::CreateComposedSlider(
        &ConstructZamMatrixAmount, true, *node, name, shared.mMidiAssignmentManager, shared);
    // The cast relies on ConstructZamMatrixAmount, passed above, having made the slider.
    auto* knob = static_cast<ZamMatrixAmount*>(slider.get());
    if (!knob->IsBound())
        ThrowCException(
            name + ": a matrix amount binds three parameters: its cell, the control's amount and the "
                   "control's destination",
            {kSource});
    // Items count from 0, so a first item of 5 needs at least 6 items.
    if (knob->Own(2)->GetItemCount() <= knob->mFirstDestItem)
        ThrowCException(name + ": the control's destination has no item " +
                            std::to_string(knob->mFirstDestItem),
                        {kSource});
    return slider;
}

void ZamMatrixAmount::OnParamValueChanged(int paramId)
{
    // The control's amount and destination make the value shown.
    if (GetBindingCount() == 3 && (static_cast<std::uint32_t>(paramId) == GetBinding(1).paramId ||
                                   static_cast<std::uint32_t>(paramId) == GetBinding(2).paramId))
        paramId = static_cast<int>(GetBinding(0).paramId);
    SoftKnob::OnParamValueChanged(paramId);
}

void ZamMatrixAmount::SetSpecificAttributes(const Node* node, JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    SoftKnob::SetSpecificAttributes(node, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    const std::string name = getName().toStdString();
    mSources = ReadMatrixAmountCount(kSourcesAttribute, element, 1, name);
    mFirstDestItem = ReadMatrixAmountCount(kFirstDestItemAttribute, element, 0, name);
    // Set last, so a missing or bad attribute that throws leaves the object unconfigured, with
    // edits ignored.
    mConfigured = true;
}

std::string ZamMatrixAmount::GetOwnValueText(std::uint32_t paramId)
{
    // Off this destination the control gives the cell nothing: the
    // read-out says so rather than the amount it gives elsewhere.
    if (!IsBound() || paramId != GetBinding(1).paramId || IsRouted())
        return {};
    return FloatToString(Own(1)->GetMapping().NormalizedToPlain(GetShownAmount()), -1);
}

} // namespace Velkaro::Zam
