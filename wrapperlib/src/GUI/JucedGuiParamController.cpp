/*
 * Connects one GUI component to one parameter: the view's reads and edits go to the controller,
 * and the controller's changes come back through ParamChanged. mListenerId marks this object's own
 * edits, so their echo is dropped there and SetValue or SetData tells the view itself. Beside its
 * own parameter the object listens to reserved ones that steer the MIDI and mapping modes; these
 * update the marks in mOverlay and repaint the owner. Rebind moves the registrations to another
 * parameter while the listener id stays. The owner and the view may be null.
 */
#include "wrapperlib/src/GUI/JucedGuiParamController.h"

#include "wrapperlib/src/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/Params/ParameterIds.h"
#include "wrapperlib/src/VST3/BaseController.h"

#include "jucevelkarolib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace Velkaro::WrapperLib
{
namespace
{

// The classic locale keeps the decimal point a point whatever the global locale is; 1.5 with
// precision 3 gives "1.500".
std::string FixedText(double value, int precision)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(precision) << value;
    return out.str();
}

bool ReadNumber(const std::string& text, double& value)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    return !in.fail();
}

// The precisions a time unit may carry: "s-ms prec-S-M" (seconds S,
// milliseconds M digits). A position without a digit keeps the default.
void TimeUnitPrecisions(const std::string& unit, int& seconds, int& milliseconds)
{
    seconds = 3;
    milliseconds = 0;
    // In "s-ms prec-2-1" the digits stand at 10 and 12 and give 2 and 1; a plain "s-ms" is too
    // short and keeps 3 and 0. The length test must come first, as compare throws for a start
    // beyond the end.
    if (unit.size() < 11 || unit.compare(5, 5, "prec-") != 0)
        return;
    if (std::isdigit(static_cast<unsigned char>(unit[10])))
        seconds = unit[10] - '0';
    if (unit.size() > 12 && unit[11] == '-' && std::isdigit(static_cast<unsigned char>(unit[12])))
        milliseconds = unit[12] - '0';
}

} // namespace

JucedGuiParamController::JucedGuiParamController(BaseController& controller, std::uint32_t paramId,
                                                 JuceVelkaroLib::DeclarativeUI::SmartComponent* owner,
                                                 JuceVelkaroLib::DeclarativeUI::IViewControlled* view,
                                                 ParamMappingMgr& mapping)
    : mController(controller), mParamId(paramId), mOwner(owner), mView(view), mMapping(mapping)
{
    // The id returned here is handed back as the origin of later edits, by which ParamChanged
    // knows them.
    mListenerId = mController.AddParamListener(mParamId, this);
    RegisterReservedListeners(true);
}

JucedGuiParamController::~JucedGuiParamController()
{
    RegisterReservedListeners(false);
    // The parameter may already be gone from the controller; then no removal is asked for.
    if (mController.GetParameterById(mParamId) != nullptr)
        mController.RemoveParamListener(mParamId, this);
}

// Looked up on each call, so after Rebind the getters follow the new parameter without a copy to
// refresh.
const ParamDescriptor& JucedGuiParamController::Descriptor() const
{
    return mController.GetDescriptorProxy().GetDescriptor(mParamId);
}

// Finds the reserved parameter for the slot of the own one; -1 means there is none, and callers
// test for it before casting to an unsigned id.
std::int32_t JucedGuiParamController::ReservedInternal(std::size_t index) const
{
    std::int32_t id = -1;
    const std::uint32_t slot = ParameterIds::GetSlot(mParamId);
    if (!mController.GetReservedInternalParamId(static_cast<std::uint32_t>(index), &id, slot))
        return -1;
    return id;
}

std::int32_t JucedGuiParamController::Reserved(std::size_t index) const
{
    std::int32_t id = -1;
    const std::uint32_t slot = ParameterIds::GetSlot(mParamId);
    if (!mController.GetReservedParamId(static_cast<std::uint32_t>(index), &id, slot))
        return -1;
    return id;
}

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
        // Goes by the list of what was registered rather than working it out again from the
        // descriptor.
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
        // The own id is kept out of the list, so clearing the list never asks to remove the
        // registration on mParamId; the search keeps an id from being registered twice.
        if (reservedId == mParamId || std::find(mReservedRegistrations.begin(), mReservedRegistrations.end(),
                                                reservedId) != mReservedRegistrations.end())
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

void JucedGuiParamController::Rebind(std::uint32_t paramId)
{
    if (paramId == mParamId)
        return;
    // Must come before the change of mParamId: the new parameter may be one of the reserved ones
    // listened to so far, and removing that entry later would name the own registration.
    RegisterReservedListeners(false);
    mController.ChangeRegisteredController(this, mParamId, paramId);
    mParamId = paramId;
    mName.clear();
    RegisterReservedListeners(true);
}

float JucedGuiParamController::GetValue()
{
    BaseParameter* param = mController.GetParameterById(mParamId);
    if (param == nullptr)
        return 0.0f;
    const ParamValue& value = param->GetValue();
    if (!value.IsFloat())
    {
        GetLogger().Log("internal", CLog::Error, "GetFloat called on a ParamValue containing data.");
        return 0.0f;
    }
    return value.GetFloat();
}

std::vector<std::uint8_t> JucedGuiParamController::GetData()
{
    BaseParameter* param = mController.GetParameterById(mParamId);
    if (param == nullptr || !param->GetValue().IsData() || param->GetValue().GetSize() == 0)
        return {};
    const std::uint8_t* bytes = param->GetValue().GetData();
    return std::vector<std::uint8_t>(bytes, bytes + param->GetValue().GetSize());
}

// The text ends at the first zero byte or at the end of the data: the bytes a, b, 0, c give "ab",
// and four letters without a zero give all four.
std::string JucedGuiParamController::GetDataAsString()
{
    BaseParameter* param = mController.GetParameterById(mParamId);
    if (param == nullptr || !param->GetValue().IsData() || param->GetValue().GetSize() == 0)
        return {};
    const ParamValue& value = param->GetValue();
    const auto* bytes = reinterpret_cast<const char*>(value.GetData());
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
    // With 4 items 0.25 gives 1 and 0.5 gives 2; 1.0 gives 4 and is clamped to 3, the last item.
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

// While the parameter exists the reference points into mName, so the next call overwrites the text
// and Rebind empties it; a caller that keeps the name must copy it.
const std::string& JucedGuiParamController::GetParamName()
{
    if (BaseParameter* param = mController.GetParameterById(mParamId))
    {
        mName = param->GetName();
        return mName;
    }
    return Descriptor().mName;
}

std::string JucedGuiParamController::GetUnit()
{
    const std::string& unit = Descriptor().mUnit;
    return unit == "noUnit" ? std::string() : unit;
}

std::string JucedGuiParamController::FormatWithUnit(const std::string& viewText, const std::string& unit)
{
    const bool secondsFirst = unit.rfind("s-ms", 0) == 0;
    const bool millisecondsFirst = unit.rfind("ms-s", 0) == 0;
    if (secondsFirst || millisecondsFirst)
    {
        double value = 0.0;
        // Text that does not start with a number, such as a word, is shown as it is, without a
        // unit.
        if (!ReadNumber(viewText, value))
            return viewText;
        int secondsPrecision = 3;
        int millisecondsPrecision = 0;
        TimeUnitPrecisions(unit, secondsPrecision, millisecondsPrecision);
        // The unit's first part tells what the view's number is in: "0.25" under "s-ms" gives "250
        // ms", and "1500" under "ms-s" gives "1.500 s".
        const double seconds = secondsFirst ? value : value * 0.001;
        // The choice is made before rounding, so 0.9996 s shows as "1000 ms"; negative values stay
        // in milliseconds.
        if (seconds >= 1.0)
            return FixedText(seconds, secondsPrecision) + " s";
        return FixedText(seconds * 1000.0, millisecondsPrecision) + " ms";
    }
    if (unit.empty())
        return viewText;
    return viewText + " " + unit;
}

// A list parameter shows its item's name and does not ask the view; other parameters need the view
// for their text and give an empty one without it.
std::string JucedGuiParamController::GetValueText()
{
    const std::string unit = GetUnit();
    const int count = GetItemCount();
    if (count > 0)
    {
        const int index = GetItemIndex();
        if (index < count)
        {
            const std::string& item = GetItemNames()[static_cast<std::size_t>(index)];
            return unit.empty() ? item : item + " " + unit;
        }
    }
    if (mView == nullptr)
        return {};
    return FormatWithUnit(mView->GetParamValueText(mParamId), unit);
}

void JucedGuiParamController::SetValue(bool notify, float value)
{
    GetLogger().Log("gui", CLog::Info, "Gui change to ", value, " - update value for parameter ",
                    Descriptor().mName, " id:", mParamId);
    ParamValue parameterValue(value);
    // The own listener id as origin makes ParamChanged drop the echo, so with notify false the
    // view hears nothing from here, and with notify true it is told below.
    mController.SetParamValue(mListenerId, mParamId, parameterValue);
    if (!notify)
        return;
    mController.NotifyViewHook3(mParamId, mOwner);
    if (mView != nullptr)
        mView->OnParameterChanged(mParamId);
}

// An empty vector stores a data value of size 0, not a float; GetData and GetDataAsString then
// give empty results.
void JucedGuiParamController::SetData(const std::vector<std::uint8_t>& data, bool notify)
{
    ParamValue value(data.data(), data.size());
    mController.SetParamValue(mListenerId, mParamId, value);
    if (!notify)
        return;
    mController.NotifyViewHook3(mParamId, mOwner);
    if (mView != nullptr)
        mView->OnParameterChanged(mParamId);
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
    if (BaseParameter* param = mController.GetParameterById(mParamId))
        return param->GetDefaultValue();
    return 0.0f;
}

bool JucedGuiParamController::IsMidiAssignable()
{
    return Descriptor().HasAllFlags(ParamDescriptor::kMidiAssignable);
}

bool JucedGuiParamController::IsMappable() const
{
    return Descriptor().mMappable;
}

bool JucedGuiParamController::IsMapTarget() const
{
    return Descriptor().CanAutomate();
}

// Goes by the kind of the descriptor's default, not by the value the parameter holds now.
bool JucedGuiParamController::IsDataParameter() const
{
    return !Descriptor().mDefaultValue.IsFloat();
}

void JucedGuiParamController::BeginEdit()
{
    mController.BeginEdit(mListenerId, mParamId);
    mController.NotifyViewHook2(mParamId, mOwner);
}

void JucedGuiParamController::EndEdit()
{
    mController.EndEdit(mListenerId, mParamId);
    mController.NotifyViewHook1(mParamId, mOwner);
}

// Offers this parameter to the assignment mode that is on. The selection is written in either
// mode, even where the answer is false, as in mapping mode for a parameter whose CanAutomate is
// false. Both arguments are ignored.
bool JucedGuiParamController::SelectForAssignment(bool, bool)
{
    const std::int32_t mapMode = Reserved(ReservedParamNames::kMapAssignModeOn);
    const bool mapAssignOn =
        mapMode != -1 && mController.GetParamValue(static_cast<std::uint32_t>(mapMode)) > 0.0f;
    const std::int32_t midiAssign = ReservedInternal(ReservedParamNames::kMidiAssign);
    const bool midiAssignOn =
        midiAssign != -1 && mController.GetParamValue(static_cast<std::uint32_t>(midiAssign)) > 0.0f;
    const std::int32_t selection =
        ReservedInternal(ReservedParamNames::kCurrentParamIdSelectedForMidiCCAssignment);
    if (selection != -1 && (midiAssignOn || mapAssignOn))
    {
        // The id travels as a float, which holds whole numbers exactly up to 16777216;
        // ParamChanged turns it back into an integer.
        ParamValue value(static_cast<float>(mParamId));
        mController.SetParamValue(InternalOrigin, static_cast<std::uint32_t>(selection), value);
    }
    if (midiAssignOn)
        return true;
    return Descriptor().CanAutomate() && mapAssignOn;
}

void JucedGuiParamController::Repaint()
{
    if (mOwner != nullptr)
        mOwner->repaint();
}

void JucedGuiParamController::ParamChanged(std::uint32_t paramId, const ParamValue& value,
                                           std::int32_t source)
{
    // Data values count as 0 here; the branches that need their bytes read them from value.
    const float number = value.IsFloat() ? value.GetFloat() : 0.0f;
    // Changes of other parameters are handled in this block and never reach the view update at the
    // end. A takeover change of another parameter skips the block and is dropped by the test below
    // it.
    if (source != MidiTakeoverOrigin && paramId != mParamId)
    {
        std::uint32_t mappedId = 0;
        const bool familyFound = Descriptor().mMappable && mMapping.FindMappingFamily(mParamId, mappedId);
        // Without the -1 test a missing reserved parameter would match the id 4294967295.
        const auto is = [&](std::int32_t reserved)
        { return reserved != -1 && paramId == static_cast<std::uint32_t>(reserved); };
        if (is(ReservedInternal(ReservedParamNames::kMidiAssign)))
        {
            mOverlay.mLearnMode = number > 0.0f;
            Repaint();
        }
        else if (is(ReservedInternal(ReservedParamNames::kCurrentParamIdSelectedForMidiCCAssignment)))
        {
            const auto selected = static_cast<std::int64_t>(number);
            const std::int32_t mapMode = Reserved(ReservedParamNames::kMapAssignModeOn);
            // In mapping mode the selection is compared with the family's mapped id. With own id
            // 12 and mapped id 10, a selection of 10 frames this control if 12 is not resolved as
            // plain or is the current target. Outside that mode the own id, 12, must be selected.
            if (mapMode != -1 && mController.GetParamValue(static_cast<std::uint32_t>(mapMode)) > 0.0f)
                mOverlay.mLearnFrameVisible =
                    familyFound && selected == static_cast<std::int64_t>(mappedId) &&
                    (!mMapping.IsResolvedParamPlain(mParamId) ||
                     mMapping.GetCurrentTargetId() == static_cast<std::int32_t>(mParamId));
            else
                mOverlay.mLearnFrameVisible = selected == static_cast<std::int64_t>(mParamId);
            Repaint();
        }
        else if (is(ReservedInternal(ReservedParamNames::kParamIdMidiAssignmentChanged)))
        {
            // A record of the wrong size is ignored: reading a short one would
            // run past its bytes.
            if (!value.IsData() || value.GetSize() != sizeof(MidiAssignmentChange))
            {
                GetLogger().Log("gui", CLog::Error,
                                "ParamIdMidiAssignmentChanged data value size is wrong for param :", paramId,
                                ", is ", value.GetSize(), " should be :", sizeof(MidiAssignmentChange));
                return;
            }
            MidiAssignmentChange record{};
            std::memcpy(&record, value.GetData(), sizeof record);
            // The id -1 addresses every control; a control of a mapping family also takes the
            // record of its mapped id.
            if (record.mParamId == -1 || record.mParamId == static_cast<std::int32_t>(mParamId) ||
                (familyFound && record.mParamId == static_cast<std::int32_t>(mappedId)))
            {
                mOverlay.mAssignedController = record.mController;
                mOverlay.mAssignedChannel = record.mChannel;
                Repaint();
                if (mView != nullptr)
                    mView->OnParameterValueChanged(mParamId, -1.0f);
            }
        }
        else if (is(Reserved(ReservedParamNames::kMacroAssignedParamIdChanged)))
        {
            if (!value.IsData() || value.GetSize() != sizeof(MacroAssignedRecord))
            {
                GetLogger().Log("gui", CLog::Error,
                                "MacroAssignedParamIdChanged data value size is wrong for param :", paramId,
                                ", is ", value.GetSize(), " should be :", sizeof(MacroAssignedRecord));
                return;
            }
            MacroAssignedRecord record{};
            std::memcpy(&record, value.GetData(), sizeof record);
            // A record for another parameter leaves the mark alone; -1 clears it whatever
            // mAssigned holds.
            if (record.mParamId == static_cast<std::int32_t>(mParamId))
                mOverlay.mMacroAssigned = record.mAssigned != 0;
            else if (record.mParamId == -1)
                mOverlay.mMacroAssigned = false;
            Repaint();
        }
        else if (is(Reserved(ReservedParamNames::kCurrentMapAssignTargetParamId)))
        {
            mOverlay.mMapTarget = static_cast<std::int64_t>(number) == static_cast<std::int64_t>(mParamId);
            Repaint();
        }
        else if (is(Reserved(ReservedParamNames::kMapAssignModeOn)))
        {
            const bool on = number > 0.0f;
            mOverlay.mMapSelectable = on;
            mOverlay.mMapAssignMode = on;
            Repaint();
        }
        return;
    }

    // Own edits were already reported by SetValue or SetData where notify asked for it, so telling
    // the view here would repeat the call.
    if (paramId != mParamId || source == static_cast<std::int32_t>(mListenerId) || mView == nullptr)
        return;
    // A takeover hands its number to the view directly; after other changes the view gets only the
    // id and has to fetch the value.
    if (source == MidiTakeoverOrigin)
        mView->OnParameterValueChanged(mParamId, number);
    else
        mView->OnParameterChanged(mParamId);
}

} // namespace Velkaro::WrapperLib
