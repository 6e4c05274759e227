#include "zam/src/controller/gui/ZamMatrixAmount.h"

#include <cmath>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/sliders/SliderCreation.h"

namespace Velkaro::Zam
{

using JuceVelkaroLib::DeclarativeUI::IParameterController;

// The cell's binding as the knob's slider machinery sees it: the value is
// the amount the cell gets from the control, a gesture is the control
// amount's (and the destination's, once a change routes the control here).
class ZamMatrixAmount::CellEdit final : public IParameterController
{
public:
    explicit CellEdit(ZamMatrixAmount& knob) : mKnob(knob) {}

    float GetValue() override { return mKnob.GetShownAmount(); }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override
    {
        static const std::vector<std::string> none;
        return none;
    }
    const std::string& GetDisplayName() override { return Amount().GetDisplayName(); }
    std::string GetValueText() override { return Amount().GetValueText(); }
    void SetValue(bool notify, float value) override
    {
        mKnob.EditAmount(notify, value, mEditing, mDestEditing);
    }
    float GetDefaultValue() override { return Cell().GetMapping().PlainToNormalized(0.0f); }
    std::string GetUnit() override { return Amount().GetUnit(); }
    std::uint32_t GetParamId() const override { return mKnob.GetBinding(0).paramId; }
    void BeginEdit() override
    {
        if (mEditing)
            return;
        mEditing = true;
        Amount().BeginEdit();
    }
    void EndEdit() override
    {
        if (!mEditing)
            return;
        mEditing = false;
        if (mDestEditing)
        {
            mDestEditing = false;
            mKnob.Own(2)->EndEdit();
        }
        Amount().EndEdit();
    }
    MappingTools::ParamMapping GetMapping() override { return Amount().GetMapping(); }
    bool OnControlClicked(bool popupClick, bool second) override
    {
        return Amount().OnControlClicked(popupClick, second);
    }
    bool AllowsDoubleClickReset() override { return Amount().AllowsDoubleClickReset(); }
    bool IsResetable() override { return Amount().IsResetable(); }

private:
    IParameterController& Amount() { return *mKnob.Own(1); }
    IParameterController& Cell() { return *mKnob.Own(0); }

    ZamMatrixAmount& mKnob;
    bool mEditing = false;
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

int ReadMatrixAmountCount(const char* attribute, const UIBuilderUtils::Node* node,
                          const UIBuilderUtils::Node* style, JuceVelkaroLib::DeclarativeUI::SShared& shared,
                          int minimum, const std::string& name)
{
    const double value = UIBuilderUtils::GetRequiredAttributeDouble(attribute, node, style,
                                                                    shared.mNumericConstants, 1.0e6, name);
    if (!(value >= minimum) || value != std::floor(value))
        ThrowCException(name + ": " + attribute + " must be a whole number from " + std::to_string(minimum),
                        {ZamMatrixAmount::kSource});
    return static_cast<int>(value);
}

} // namespace

ZamMatrixAmount::ZamMatrixAmount(const std::string& name, const JuceVelkaroLib::ISliderAttribute& attributes,
                                 JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& paramIds)
    : SoftKnob(name, attributes, generator, paramIds), mCellEdit(std::make_unique<CellEdit>(*this)),
      mFirstCellId(paramIds.empty() ? kNoParamId : paramIds.front())
{
}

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
    auto* knob = static_cast<ZamMatrixAmount*>(slider.get());
    if (knob->GetBindingCount() != 3)
        ThrowCException(
            name + ": a matrix amount binds three parameters: its cell, the control's amount and the "
                   "control's destination",
            {kSource});
    if (knob->Own(2)->GetItemCount() <= knob->mFirstDestItem)
        ThrowCException(name + ": the control's destination has no item " +
                            std::to_string(knob->mFirstDestItem),
                        {kSource});
    return slider;
}

IParameterController* ZamMatrixAmount::Own(std::size_t index)
{
    return SoftKnob::GetParameterController(GetBinding(index).paramId);
}

int ZamMatrixAmount::GetShownDestination() const
{
    const std::uint32_t cell = GetBinding(0).paramId;
    if (mFirstCellId == kNoParamId || cell < mFirstCellId)
        return -1;
    const std::uint32_t offset = cell - mFirstCellId;
    const auto sources = static_cast<std::uint32_t>(mSources);
    return offset % sources == 0 ? static_cast<int>(offset / sources) : -1;
}

bool ZamMatrixAmount::IsRouted()
{
    const int destination = GetShownDestination();
    return GetBindingCount() == 3 && destination >= 0 &&
           Own(2)->GetItemIndex() == mFirstDestItem + destination;
}

float ZamMatrixAmount::GetShownAmount()
{
    if (GetBindingCount() != 3)
        return Own(0)->GetValue();
    if (IsRouted())
        return Own(1)->GetValue();
    return Own(0)->GetMapping().PlainToNormalized(0.0f);
}

void ZamMatrixAmount::EditAmount(bool notify, float value, bool destGestureOpen, bool& destGestureBegun)
{
    if (GetBindingCount() != 3)
        return;
    if (!IsRouted())
    {
        const int destination = GetShownDestination();
        // Unchanged, the control stays where it goes.
        if (destination < 0 || value == GetShownAmount())
            return;
        if (destGestureOpen && !destGestureBegun)
        {
            destGestureBegun = true;
            Own(2)->BeginEdit();
        }
        SetParamItemIndex(DestId(), mFirstDestItem + destination, notify);
    }
    Own(1)->SetValue(notify, value);
}

IParameterController* ZamMatrixAmount::GetParameterController(std::uint32_t paramId)
{
    if (mCellEdit != nullptr && paramId != kNoParamId && GetBindingCount() == 3 &&
        paramId == GetBinding(0).paramId)
        return mCellEdit.get();
    return SoftKnob::GetParameterController(paramId);
}

void ZamMatrixAmount::OnParamValueChanged(int paramId)
{
    // The control's amount and destination make the value shown.
    if (GetBindingCount() == 3 && (static_cast<std::uint32_t>(paramId) == AmountId() ||
                                   static_cast<std::uint32_t>(paramId) == DestId()))
        paramId = static_cast<int>(GetBinding(0).paramId);
    SoftKnob::OnParamValueChanged(paramId);
}

void ZamMatrixAmount::SetSpecificAttributes(const Node* node, JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    SoftKnob::SetSpecificAttributes(node, shared);
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                           shared.mStyles, shared.mTextConstants);
    const std::string name = getName().toStdString();
    mSources = ReadMatrixAmountCount(kSourcesAttribute, node, style, shared, 1, name);
    mFirstDestItem = ReadMatrixAmountCount(kFirstDestItemAttribute, node, style, shared, 0, name);
}

void ZamMatrixAmount::CollectParamSnapshot(std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries)
{
    if (GetBindingCount() != 3)
    {
        SoftKnob::CollectParamSnapshot(entries);
        return;
    }
    entries.clear();
    if (!mSliderTooltip)
        return;
    IParameterController* amount = Own(1);
    JuceVelkaroLib::ParamTooltipEntry entry;
    entry.paramId = AmountId();
    entry.title = amount->GetDisplayName();
    entry.text = amount->GetValueText();
    entry.kind = JuceVelkaroLib::DefaultTooltipKind.load();
    entry.value = std::to_string(GetShownAmount());
    entry.displayName = entry.title;
    entries.push_back(std::move(entry));
}

std::string ZamMatrixAmount::GetOwnValueText(std::uint32_t paramId)
{
    // Off this destination the control gives the cell nothing: the
    // read-out says so rather than the amount it gives elsewhere.
    if (GetBindingCount() != 3 || paramId != AmountId() || IsRouted())
        return {};
    return FloatToString(Own(1)->GetMapping().NormalizedToPlain(GetShownAmount()), -1);
}

} // namespace Velkaro::Zam
