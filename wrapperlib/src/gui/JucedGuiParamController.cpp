/*
 * Connects one widget to one plug-in parameter in both directions. Queries are answered from the
 * parameter's descriptor or from the live parameter; edits go through the base controller and,
 * when asked, on to the editor's view hook and the widget. Alongside its own parameter it listens
 * to reserved parameters that carry MIDI learn and macro mapping state; ParamChanged folds their
 * changes into mOverlay, and ShowOverlay hands that state to the widget. Which reserved parameters
 * matter depends on the bound parameter, so Rebind has to rebuild those registrations.
 */
#include "wrapperlib/src/gui/JucedGuiParamController.h"

#include "wrapperlib/src/gui/IEditorHost.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"
#include "wrapperlib/src/params/ShownValueText.h"
#include "wrapperlib/src/params/VstParam.h"

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velkaro::WrapperLib
{
static_assert(MidiTakeoverOrigin == GuiParamController::kSpecialChangeSource,
              "a takeover display reaches the widget as the special change");

JucedGuiParamController::JucedGuiParamController(IEditorHost& controller, std::uint32_t paramId,
                                                 JuceVelkaroLib::DeclarativeUI::SmartComponent* owner,
                                                 JuceVelkaroLib::DeclarativeUI::IViewControlled* view,
                                                 ParamMappingMgr& mapping)
    : GuiParamController(controller, paramId, owner), mController(controller), mView(view), mMapping(mapping)
{
    // Runs after the base has been given the parameter id, because the descriptor and the slot
    // that decide what to listen to are looked up by it.
    RegisterReservedListeners(true);
}

JucedGuiParamController::~JucedGuiParamController()
{
    RegisterReservedListeners(false);
    // The bound parameter may be gone before its widget. Its registration is then dropped here,
    // before the base destructor runs.
    if (mController.GetParameterById(GetBoundParamId()) == nullptr)
        DropRegistration();
}

const ParamDescriptor& JucedGuiParamController::Descriptor() const
{
    return mController.GetDescriptorProxy().GetDescriptor(GetBoundParamId());
}

// The lookup is made in the bound parameter's own slot, so the same index can lead to different
// parameters for widgets of different slots. The answer -1 means there is none; listen, IsOn and
// the id test in UpdateOverlay all treat it as no parameter.
std::int32_t JucedGuiParamController::ReservedInternal(std::size_t index) const
{
    std::int32_t id = -1;
    const std::uint32_t slot = ParameterIds::GetSlot(GetBoundParamId());
    if (!mController.GetReservedInternalParamId(static_cast<std::uint32_t>(index), &id, slot))
        return -1;
    return id;
}

std::int32_t JucedGuiParamController::Reserved(std::size_t index) const
{
    std::int32_t id = -1;
    const std::uint32_t slot = ParameterIds::GetSlot(GetBoundParamId());
    if (!mController.GetReservedParamId(static_cast<std::uint32_t>(index), &id, slot))
        return -1;
    return id;
}

// Wider than MIDI assignable alone: in map assign mode UpdateOverlay also derives the learn frame
// of a mappable parameter from the current selection, so such a parameter must hear of it as well.
bool JucedGuiParamController::WantsMidiSelection() const
{
    const auto& descriptor = Descriptor();
    return descriptor.HasAllFlags(ParamDescriptor::kMidiAssignable) || descriptor.mMappable ||
           descriptor.CanAutomate();
}

bool JucedGuiParamController::WantsMappingState() const
{
    const auto& descriptor = Descriptor();
    return descriptor.mMappable || descriptor.CanAutomate();
}

void JucedGuiParamController::RegisterReservedListeners(bool add)
{
    if (!add)
    {
        // Removal goes by the recorded ids instead of working them out again, so it matches
        // exactly what was added. A parameter that no longer exists is skipped.
        for (const std::uint32_t id : mReservedRegistrations)
            if (mController.GetParameterById(id) != nullptr)
                mController.RemoveParamListener(id, this);
        mReservedRegistrations.clear();
        return;
    }
    // A reserved parameter the contents file does not declare leaves its
    // mark unchanged: the GUI still builds.
    const auto listen = [this](std::int32_t id)
    {
        if (id == -1)
            return;
        const auto reservedId = static_cast<std::uint32_t>(id);
        // The bound parameter and ids already recorded are passed over, so an id stands in the
        // list at most once and is removed once.
        if (reservedId == GetBoundParamId() ||
            std::find(mReservedRegistrations.begin(), mReservedRegistrations.end(), reservedId) !=
                mReservedRegistrations.end())
            return;
        mController.AddParamListener(reservedId, this);
        mReservedRegistrations.push_back(reservedId);
    };
    if (WantsMidiSelection())
    {
        listen(ReservedInternal(ReservedParamNames::kCurrentParamIdSelectedForMidiCCAssignment));
        if (Descriptor().HasAllFlags(ParamDescriptor::kMidiAssignable))
        {
            listen(ReservedInternal(ReservedParamNames::kParamIdMidiAssignmentChanged));
            listen(ReservedInternal(ReservedParamNames::kMidiAssign));
        }
    }
    if (WantsMappingState())
    {
        listen(Reserved(ReservedParamNames::kMapAssignModeOn));
        listen(Reserved(ReservedParamNames::kCurrentMapAssignTargetParamId));
        listen(Reserved(ReservedParamNames::kMacroAssignedParamIdChanged));
    }
}

// The order matters: the old listeners go first, then the id changes, and the new listeners are
// chosen from the new parameter's descriptor. The cached name belongs to the old parameter and is
// cleared.
void JucedGuiParamController::Rebind(std::uint32_t paramId)
{
    if (paramId == GetBoundParamId())
        return;
    RegisterReservedListeners(false);
    SetParamId(paramId);
    mName.clear();
    RegisterReservedListeners(true);
}

float JucedGuiParamController::GetValue()
{
    BaseParameter* param = mController.GetParameterById(GetBoundParamId());
    if (param == nullptr)
        return 0.0f;
    return param->GetValue().GetFloat();
}

// The bytes are copied, so the result stays valid when the parameter changes later. A missing
// parameter, a float value and empty data all give an empty vector.
std::vector<std::uint8_t> JucedGuiParamController::GetData()
{
    BaseParameter* param = mController.GetParameterById(GetBoundParamId());
    if (param == nullptr || !param->GetValue().IsData() || param->GetValue().GetSize() == 0)
        return {};
    const std::uint8_t* bytes = param->GetValue().GetData();
    return std::vector<std::uint8_t>(bytes, bytes + param->GetValue().GetSize());
}

std::string JucedGuiParamController::GetDataAsString()
{
    BaseParameter* param = mController.GetParameterById(GetBoundParamId());
    if (param == nullptr || !param->GetValue().IsData() || param->GetValue().GetSize() == 0)
        return {};
    const ParamValue& value = param->GetValue();
    const auto* bytes = reinterpret_cast<const char*>(value.GetData());
    // The data need not end in a zero byte, so the search stops at the value's size. Four bytes
    // holding "ab" and two zeros give "ab"; four letters without a zero give all four.
    return std::string(bytes, strnlen(bytes, value.GetSize()));
}

int JucedGuiParamController::GetItemCount()
{
    return static_cast<int>(Descriptor().GetItemCount());
}

int JucedGuiParamController::GetItemIndex()
{
    const int count = GetItemCount();
    if (count < 1)
        return 0;
    const float value = GetValue();
    // The range 0 to 1 is split into equal parts, one per item. With 4 items, 0.5 gives 2 and 0.8
    // gives 3; 1.0 would give 4, one past the last item, and is clamped to 3.
    return std::clamp(static_cast<int>(value * static_cast<float>(count)), 0, count - 1);
}

const std::vector<std::string>& JucedGuiParamController::GetItemNames()
{
    return Descriptor().GetItemNames();
}

const std::string& JucedGuiParamController::GetDisplayName()
{
    const auto& descriptor = Descriptor();
    return descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName;
}

// The live name is copied into mName so that a reference can be returned. The next call or a
// Rebind changes the text behind that reference, so a caller that keeps the name must copy it.
const std::string& JucedGuiParamController::GetParamName()
{
    if (BaseParameter* param = mController.GetParameterById(GetBoundParamId()))
    {
        mName = param->GetName();
        return mName;
    }
    return Descriptor().mName;
}

MappingTools::ParamMapping JucedGuiParamController::GetMapping()
{
    return Descriptor().mMapping;
}

std::string JucedGuiParamController::GetUnit()
{
    return DescriptorUnit(Descriptor());
}

std::string JucedGuiParamController::FormatWithUnit(const std::string& viewText, const std::string& unit)
{
    return TextWithUnit(viewText, unit);
}

// Empty for a parameter with items, whose values are shown by name and not as a number.
std::string JucedGuiParamController::GetValueTextAt(float value)
{
    if (GetItemCount() > 0)
        return {};
    return ShownValueText(Descriptor(), value);
}

std::string JucedGuiParamController::GetValueText()
{
    // A view may write the number itself; one that writes none shows the
    // value as the editor shows every value.
    if (GetItemCount() == 0 && mView != nullptr)
    {
        const std::string unit = GetUnit();
        const float plain = Descriptor().mMapping.NormalizedToPlain(GetValue());
        // The scaled text has priority: the widget is asked for its own text only when
        // ScaledValueText gives none. If the widget has none either, the shared text below is
        // used.
        if (VstParam::ScaledValueText(plain, unit, Descriptor().mMapping).empty())
            if (const std::string own = mView->GetOwnValueText(GetBoundParamId()); !own.empty())
                return TextWithUnit(own, unit);
    }
    return ShownValueText(Descriptor(), GetValue());
}

// With notify false the value is written and nothing more happens here. With notify true the view
// hook and then the widget are told, both after the write.
void JucedGuiParamController::SetValue(bool notify, float value)
{
    GetLogger().Log("gui", CLog::Info, "Gui change to ", value, " - update value for parameter ",
                    Descriptor().mName, " id:", GetBoundParamId());
    ParamValue parameterValue(value);
    GuiParamController::SetValue(parameterValue);
    if (!notify)
        return;
    mController.NotifyViewHook3(GetBoundParamId(), GetControl());
    if (mView != nullptr)
        mView->OnParameterChanged(GetBoundParamId());
}

void JucedGuiParamController::SetValueUnrecorded(bool notify, float value)
{
    // Restored however the write ends: a history left off would lose every
    // later edit's undo step.
    struct Restore
    {
        // The destructor puts back the state found on entry rather than switching the history on,
        // so a call made while it was already off leaves it off. The state is read before the
        // history is switched off below.
        IEditorHost& controller;
        bool enabled;
        ~Restore() { controller.SetUndoEnabled(enabled); }
    } restore{mController, mController.IsUndoEnabled()};
    mController.SetUndoEnabled(false);
    SetValue(notify, value);
}

void JucedGuiParamController::SetData(const std::vector<std::uint8_t>& data, bool notify)
{
    // Goes the same way as SetValue, with the bytes wrapped as a data value in place of a float.
    ParamValue value(data.data(), data.size());
    GuiParamController::SetValue(value);
    if (!notify)
        return;
    mController.NotifyViewHook3(GetBoundParamId(), GetControl());
    if (mView != nullptr)
        mView->OnParameterChanged(GetBoundParamId());
}

bool JucedGuiParamController::GetDescriptorFlag()
{
    return Descriptor().mResetable;
}

int JucedGuiParamController::GetDescriptorInt()
{
    return Descriptor().mSingleId;
}

const std::string& JucedGuiParamController::GetDescriptorText()
{
    return Descriptor().mTextDesc;
}

float JucedGuiParamController::GetDefaultValue()
{
    if (BaseParameter* param = mController.GetParameterById(GetBoundParamId()))
        return param->GetDefaultValue();
    return 0.0f;
}

bool JucedGuiParamController::IsMidiAssignable()
{
    return Descriptor().HasAllFlags(ParamDescriptor::kMidiAssignable);
}

bool JucedGuiParamController::IsMappable()
{
    return Descriptor().mMappable;
}

bool JucedGuiParamController::IsMapTarget()
{
    return Descriptor().CanAutomate();
}

bool JucedGuiParamController::IsDataParameter() const
{
    // Judged by the type of the descriptor's default value, so the answer needs no live parameter
    // and does not depend on the current value.
    return !Descriptor().mDefaultValue.IsFloat();
}

bool JucedGuiParamController::IsResetable()
{
    return Descriptor().mResetable;
}

bool JucedGuiParamController::HasName()
{
    return !Descriptor().mName.empty();
}

std::int32_t JucedGuiParamController::GetPlugInsBinding()
{
    return Descriptor().mProcessorIndex;
}

const std::string& JucedGuiParamController::GetMidiPrefixName()
{
    return Descriptor().mMidiPrefixName;
}

bool JucedGuiParamController::IsNotMeterValue()
{
    // A meter is kept nowhere and never marks the preset modified: of the
    // state, preset and not-modified bits only the last is set.
    constexpr std::uint64_t kMeterMask =
        ParamDescriptor::kSavedInState | ParamDescriptor::kSavedInPreset | ParamDescriptor::kNotSetModified;
    // Further bits outside the mask do not matter. A parameter with both kNotSetModified and
    // kSavedInPreset set keeps two bits after masking and is no meter; one with none of the three
    // keeps zero and is no meter either.
    return (Descriptor().GetFlagsWord() & kMeterMask) != ParamDescriptor::kNotSetModified;
}

bool JucedGuiParamController::IsBypass()
{
    return (Descriptor().mVstFlags & ParamDescriptor::kVstIsBypass) != 0;
}

// The hook numbers do not follow the order of a gesture: hook 2 reports its beginning, hook 3 a
// notified write and hook 1 its end. The base acts first at both ends.
void JucedGuiParamController::BeginEdit()
{
    GuiParamController::BeginEdit();
    mController.NotifyViewHook2(GetBoundParamId(), GetControl());
}

void JucedGuiParamController::EndEdit()
{
    GuiParamController::EndEdit();
    mController.NotifyViewHook1(GetBoundParamId(), GetControl());
}

bool JucedGuiParamController::IsOn(std::int32_t reservedId) const
{
    // The test for -1 must come before the cast, which would turn it into the largest unsigned id.
    return reservedId != -1 && mController.GetParamValue(static_cast<std::uint32_t>(reservedId)) > 0.0f;
}

// A widget with a macro parameter selects that macro in place of its bound parameter, and selects
// nothing while map assign mode is on. Otherwise the answer is true when MIDI learn is on, or when
// map assign mode is on and the bound parameter can be automated.
bool JucedGuiParamController::Select(bool remove, bool toggleLearn)
{
    const std::int64_t macroId = mView != nullptr ? mView->GetMacroParamId() : -1;
    if (macroId != -1 && IsOn(Reserved(ReservedParamNames::kMapAssignModeOn)))
        return false;
    const std::uint32_t selected = macroId != -1 ? static_cast<std::uint32_t>(macroId) : GetBoundParamId();
    mController.SetLastSelectedParameterId(selected, remove, toggleLearn);
    // Read after the selection call, so that the answer reflects the state which that call leaves
    // behind.
    if (mController.IsMidiLearnOn())
        return true;
    return Descriptor().CanAutomate() && IsOn(Reserved(ReservedParamNames::kMapAssignModeOn));
}

bool JucedGuiParamController::IsSelectedForMidiLearn()
{
    return mController.IsMidiLearnOn() &&
           mController.MIDICCAssignmentParamChanged() == static_cast<std::int32_t>(GetBoundParamId());
}

void JucedGuiParamController::ClearSelection()
{
    mController.ClearMidiLearnSelection();
}

bool JucedGuiParamController::IsBusyLoading()
{
    return mController.IsBusyLoading();
}

void JucedGuiParamController::Repaint()
{
    if (GetControl() != nullptr)
        GetControl()->repaint();
}

// Hands over the whole overlay rather than the part that changed, so callers need only update
// mOverlay first. The one exception is the assigned controller. Without a learn record on the
// widget nothing is shown or repainted.
void JucedGuiParamController::ShowOverlay(bool assignmentChanged)
{
    JuceVelkaroLib::MidiAssignable* midi = GetMidiAssignable();
    if (midi == nullptr)
        return;
    midi->SetLearnModeOn(mOverlay.mLearnMode);
    midi->SetLearnFrameVisible(mOverlay.mLearnFrameVisible);
    // The learned controller is passed on only when a record named it: the
    // record the widget read when it was bound stays until then.
    if (assignmentChanged)
        midi->SetAssignedController(mOverlay.mAssignedController, mOverlay.mAssignedChannel);
    midi->SetMapAssignModeOn(mOverlay.mMapAssignMode);
    midi->SetMapAssignHighlight(mOverlay.mMapAssignMode && mOverlay.mMapSelectable);
    midi->SetAssignedToMacro(mOverlay.mMacroAssigned);
    midi->SetMapAssignTarget(mOverlay.mMapTarget);
    Repaint();
}

// True means that the id is one of the reserved parameters handled here, even if the record was
// malformed or meant for another parameter. ParamChanged then shows the overlay again. Any other
// id, such as the bound parameter's own, gives false.
bool JucedGuiParamController::UpdateOverlay(std::uint32_t paramId, const ParamValue& value)
{
    const auto is = [paramId](std::int32_t reserved)
    { return reserved != -1 && paramId == static_cast<std::uint32_t>(reserved); };
    // A data value leaves the number at 0; the branches that expect a record read its bytes
    // instead.
    const float number = value.IsFloat() ? value.GetFloat() : 0.0f;
    std::uint32_t mappedId = 0;
    // mappedId has meaning only when familyFound is true, which is why the tests below check that
    // first.
    const bool familyFound =
        Descriptor().mMappable && mMapping.FindMappingFamily(GetBoundParamId(), mappedId);

    if (is(ReservedInternal(ReservedParamNames::kMidiAssign)))
    {
        mOverlay.mLearnMode = number > 0.0f;
        return true;
    }
    if (is(ReservedInternal(ReservedParamNames::kCurrentParamIdSelectedForMidiCCAssignment)))
    {
        const auto selected = static_cast<std::int64_t>(number);
        // In map assign mode the selection names a family. If bound parameter 40 belongs to family
        // 900, selecting 900 frames it, unless IsResolvedParamPlain(40) holds and the current
        // target is some other parameter. Outside that mode only a selection of 40 itself frames
        // it.
        if (IsOn(Reserved(ReservedParamNames::kMapAssignModeOn)))
            mOverlay.mLearnFrameVisible =
                familyFound && selected == static_cast<std::int64_t>(mappedId) &&
                (!mMapping.IsResolvedParamPlain(GetBoundParamId()) ||
                 mMapping.GetCurrentTargetId() == static_cast<std::int32_t>(GetBoundParamId()));
        else
            mOverlay.mLearnFrameVisible = selected == static_cast<std::int64_t>(GetBoundParamId());
        return true;
    }
    if (is(ReservedInternal(ReservedParamNames::kParamIdMidiAssignmentChanged)))
    {
        // A record of the wrong size is logged and ignored: reading a short
        // one would run past its bytes.
        if (!value.IsData() || value.GetSize() != sizeof(MidiAssignmentData))
        {
            GetLogger().Log("gui", CLog::Error,
                            "ParamIdMidiAssignmentChanged data value size is wrong for param :", paramId,
                            ", is ", value.GetSize(), " should be :", sizeof(MidiAssignmentData));
            return true;
        }
        MidiAssignmentData record{};
        // Copied out because the value's bytes need not be aligned for the record type.
        std::memcpy(&record, value.GetData(), sizeof record);
        const std::int64_t macroId = mView != nullptr ? mView->GetMacroParamId() : -1;
        // The record applies when it names no particular parameter (-1), the bound one, the
        // widget's macro or the parameter's family. A record for any other id leaves the overlay
        // as it was.
        if (record.mParamId == -1 || record.mParamId == static_cast<std::int32_t>(GetBoundParamId()) ||
            (macroId != -1 && record.mParamId == static_cast<std::int32_t>(macroId)) ||
            (familyFound && record.mParamId == static_cast<std::int32_t>(mappedId)))
        {
            mOverlay.mAssignedController = record.mController;
            mOverlay.mAssignedChannel = record.mChannel;
            // Shown here because ParamChanged shows the overlay without passing on the controller
            // and channel.
            ShowOverlay(true);
            if (mView != nullptr)
                mView->OnParameterValueChanged(GetBoundParamId(), -1.0f);
        }
        return true;
    }
    if (is(Reserved(ReservedParamNames::kMacroAssignedParamIdChanged)))
    {
        if (!value.IsData() || value.GetSize() != sizeof(MacroAssignedRecord))
        {
            GetLogger().Log("gui", CLog::Error,
                            "MacroAssignedParamIdChanged data value size is wrong for param :", paramId,
                            ", is ", value.GetSize(), " should be :", sizeof(MacroAssignedRecord));
            return true;
        }
        MacroAssignedRecord record{};
        std::memcpy(&record, value.GetData(), sizeof record);
        // An id of -1 clears the mark whatever mAssigned holds. A record naming another parameter
        // leaves this widget's mark unchanged.
        if (record.mParamId == static_cast<std::int32_t>(GetBoundParamId()))
            mOverlay.mMacroAssigned = record.mAssigned != 0;
        else if (record.mParamId == -1)
            mOverlay.mMacroAssigned = false;
        return true;
    }
    if (is(Reserved(ReservedParamNames::kCurrentMapAssignTargetParamId)))
    {
        // Choosing another target also clears the mark here, because the comparison is made afresh
        // on each change.
        mOverlay.mMapTarget =
            static_cast<std::int64_t>(number) == static_cast<std::int64_t>(GetBoundParamId());
        return true;
    }
    if (is(Reserved(ReservedParamNames::kMapAssignModeOn)))
    {
        const bool on = number > 0.0f;
        // A parameter without a family stays selectable in this mode; one with a family does not
        // if IsResolvedParamStepped holds for it.
        mOverlay.mMapSelectable = on && (!familyFound || !mMapping.IsResolvedParamStepped(GetBoundParamId()));
        mOverlay.mMapAssignMode = on;
        return true;
    }
    return false;
}

void JucedGuiParamController::ParamChanged(std::uint32_t paramId, const ParamValue& value,
                                           std::int32_t source)
{
    // The overlay follows the reserved parameters once the widget's learn
    // record is bound; a takeover display changes nothing there.
    if (source != MidiTakeoverOrigin && GetMidiAssignable() != nullptr && UpdateOverlay(paramId, value))
        ShowOverlay(false);

    // A MIDI controller moving the widget's macro parameter drives the
    // widget's notified parameters.
    if (source == MidiControllerOrigin && mView != nullptr && value.IsFloat() &&
        mView->GetMacroParamId() == static_cast<std::int64_t>(paramId))
        for (std::size_t i = 0; i < mView->GetBindingCount(); ++i)
        {
            // If the macro moves to 0.5, the other bindings marked notify are set to 0.5 as well.
            // The macro's own binding is skipped, since it already has the value. The writes carry
            // InternalOrigin, so one that comes back to this method does not start another round.
            const auto& binding = mView->GetBinding(i);
            if (!binding.notify || binding.paramId == paramId)
                continue;
            ParamValue driven(value.GetFloat());
            mController.SetParamValue(InternalOrigin, binding.paramId, driven);
        }

    // The base receives the change in all cases, including those already handled for the overlay
    // or the bindings.
    GuiParamController::ParamChanged(paramId, value, source);
}

void JucedGuiParamController::OnValueChanged(const ParamValue& /*value*/)
{
    // The widget is told the id alone and has to ask for the current value itself.
    if (mView != nullptr)
        mView->OnParameterChanged(GetBoundParamId());
}

// A takeover target: the widget shows where the controller stands, the
// parameter keeps its value.
void JucedGuiParamController::OnSpecialChange(const ParamValue& value)
{
    // The value is passed along because GetValue() still answers with the parameter's own. A data
    // value is shown as 0.
    if (mView != nullptr)
        mView->OnParameterValueChanged(GetBoundParamId(), value.IsFloat() ? value.GetFloat() : 0.0f);
}

} // namespace Velkaro::WrapperLib
