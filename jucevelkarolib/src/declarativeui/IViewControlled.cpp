/*
 * Ties a widget to one or more plug-in parameters through a list of bindings, each holding an id,
 * a controller, a MIDI-learn part and a notify flag. Construction fills the list from the
 * generator and then registers the view as the owner's source of extra signals and slots. Calls
 * that take a parameter id go mostly through GetParameterController, where a selected index
 * overrides the id and an unknown id falls back to the first binding. Calls on "notified"
 * parameters act on the flagged bindings instead. Slots reach the view through a lifetime token,
 * so they stop working once the destructor drops it.
 */
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"

#include <algorithm>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
constexpr const char* kIViewControlledSource = "jucevelkarolib/src/DeclarativeUI/IViewControlled";

// Logging is best effort: the function is noexcept, so an exception escaping from building or
// writing the line would end the process. It is swallowed and the caller carries on with its
// fallback value.
void LogError(int line, const char* operation, const std::string& message) noexcept
{
    try
    {
        GetLogger().Log("gui", CLog::Error, GuiLogLocation("IViewControlled", line, operation), message);
    }
    catch (...)
    {
    }
}

// The index is signed and wide so that a rejected -1 is printed as -1 and not as a huge unsigned
// number.
std::string IndexError(long long index, std::size_t count)
{
    return "Cannot find index " + std::to_string(index) +
           " on the parameter controller list (size:" + std::to_string(count) + ")";
}
} // namespace

IViewControlled::IViewControlled(IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& paramIds, SmartComponent* owner)
    : mGenerator(generator), mOwner(owner), mOwnerSmart(owner),
      mLifetime(std::make_shared<IViewControlled*>(this))
{
    // Init throws on a missing generator or an empty id list, and a constructor that throws never
    // runs its destructor. Registering with the owner afterwards means a failed view leaves no
    // pointer to itself behind.
    Init(paramIds);
    if (owner != nullptr)
        owner->SetSignalSlotExtension(this);
}

IViewControlled::IViewControlled(IParameterControllerGenerator* generator, std::uint32_t paramId,
                                 SmartComponent* owner)
    : IViewControlled(generator, std::vector<std::uint32_t>{paramId}, owner)
{
}

IViewControlled::~IViewControlled()
{
    // Slots already registered in the owner become inert from here on.
    mLifetime.reset();
    // The owner may have been given another extension since construction; clearing it
    // unconditionally would cut off that newer one.
    if (SmartComponent* owner = GetOwner(); owner != nullptr && owner->GetSignalSlotExtension() == this)
        owner->SetSignalSlotExtension(nullptr);
    mDisplayName.clear();
    mAssignmentOverride.reset();
    // Each controller goes through its virtual destructor, which removes its
    // listener on the plug-in side: nothing calls this view back afterwards.
    mBindings.clear();
    mDiscreteValueChanged.reset();
    mValueChangedWithId.reset();
    mValueChanged.reset();
}

SmartComponent* IViewControlled::GetOwner() const
{
    // mOwner is tested and mOwnerSmart is returned, so callers get null once mOwner reads as null,
    // whatever address mOwnerSmart still holds. Each use of the owner therefore asks again and
    // checks the result.
    return mOwner != nullptr ? mOwnerSmart : nullptr;
}

void IViewControlled::SetOwnsMouseGesture(bool owns)
{
    mOwnsMouseGesture = owns;
    // Switching ownership on also ends the gestures handed over so far; switching it off only
    // stores the flag.
    if (owns)
        GuardGuiCallback("EndHandedOverGestures", OwnerName(), [this] { EndHandedOverGestures(); });
}

std::string IViewControlled::OwnerName() const
{
    SmartComponent* owner = GetOwner();
    return owner != nullptr ? owner->getName().toStdString() : std::string();
}

// Builds one binding per id in the order given, and that order is what every index in this class
// refers to. The same id may appear twice; look-ups by id then find the earlier binding.
void IViewControlled::Init(const std::vector<std::uint32_t>& paramIds)
{
    const std::string name = OwnerName();
    if (mGenerator == nullptr)
        ThrowCException("Init failed, ParameterController Generator is null for component " + name,
                        {kIViewControlledSource});
    if (paramIds.empty())
        ThrowCException("Init failed, no param id defined for component" + name, {kIViewControlledSource});
    for (std::size_t i = 0; i < paramIds.size(); ++i)
    {
        ParameterBinding binding;
        // Only the first binding starts out notified. With ids {7, 9, 12} the flags are true,
        // false, false, so SetNotifiedValues writes to 7 alone until a slot or a selection changes
        // them.
        binding.notify = i == 0;
        binding.controller = mGenerator->CreateParameterController(paramIds[i], GetOwner(), this);
        binding.paramId = paramIds[i];
        mBindings.push_back(std::move(binding));
    }
}

// ---------------------------------------------------------------- look-ups

std::uint32_t IViewControlled::GetParamIdFromIdx(long long index) const
{
    if (!IsValidIndex(index))
    {
        LogError(__LINE__, "GetParamIdFromIdx", IndexError(index, mBindings.size()));
        return kNoParamId;
    }
    return mBindings[static_cast<std::size_t>(index)].paramId;
}

// Returns the first match, or -1 after logging. Unlike GetParameterController it does not fall
// back to the first binding, so callers can tell an unknown id apart.
int IViewControlled::GetParamIdxFromId(std::uint32_t paramId) const
{
    for (std::size_t i = 0; i < mBindings.size(); ++i)
        if (mBindings[i].paramId == paramId)
            return static_cast<int>(i);
    // The line this message has always named.
    constexpr int kMissingIdLine = 69;
    LogError(kMissingIdLine, "GetParamIdxFromId",
             "Cannot find param id " + std::to_string(paramId) +
                 " on the parameter controller list (size:" + std::to_string(mBindings.size()) + ")");
    return -1;
}

// Never returns null: it throws when there are no bindings or the chosen one has no controller.
// The pointer stays owned by the binding, so it must not be kept beyond the view's life.
IParameterController* IViewControlled::GetParameterController(std::uint32_t paramId)
{
    // A selected index wins over the id asked for. With ids {7, 9} and index 1 selected, asking
    // for 7 yields the controller of 9, so a widget switches parameter without changing its calls.
    if (mCurrentIndex != -1)
        paramId = GetParamIdFromIdx(mCurrentIndex);
    if (mBindings.empty())
        ThrowCException("An IViewControlled does not have its IParameterController param_id " +
                            std::to_string(paramId),
                        {kIViewControlledSource});
    // An id found in no binding ends up here on the first one. That is why kNoParamId can be
    // passed to mean "the selected parameter, or else the first".
    ParameterBinding* chosen = &mBindings.front();
    for (auto& binding : mBindings)
        if (binding.paramId == paramId)
        {
            chosen = &binding;
            break;
        }
    if (!chosen->controller)
        ThrowCException("An IViewControlled does not have its IParameterController param_id " +
                            std::to_string(paramId),
                        {kIViewControlledSource});
    return chosen->controller.get();
}

// ---------------------------------------------------------------- selection

void IViewControlled::SelectParamIndex(int index)
{
    // A negative index means the first binding: GUI files select it with -1.
    if (index < 0 && !mBindings.empty())
        index = 0;
    // Also catches a negative index on an empty list, which the line above leaves negative.
    if (!IsValidIndex(index))
    {
        // Storing an index past the list would leave every later look-up on a
        // binding that does not exist and tell the widget about id -1.
        LogError(__LINE__, "GetParamIdFromIdx", IndexError(index, mBindings.size()));
        return;
    }
    // A selection is exclusive: with all flags cleared first, the notified setters and getters
    // work on the selected parameter alone.
    for (auto& binding : mBindings)
        binding.notify = false;
    // On the first selection mCurrentIndex is still -1, so this only sets the flag. On later ones
    // it also announces the parameter, so OnParameterChanged can run twice for one switch and has
    // to tolerate repetition.
    SetParamNotify(index, 1);
    // Set before the callback so that look-ups made inside OnParameterChanged already reach the
    // new binding. It also pins the exact index when an id is bound twice, where a search by id
    // would give the earlier one.
    mCurrentIndex = index;
    OnParameterChanged(mBindings[static_cast<std::size_t>(index)].paramId);
}

// Any value above 0 sets the flag; 0 and negative values clear it. An index outside the list
// changes no flag, but the selection step below still runs.
void IViewControlled::SetParamNotify(long long index, int on)
{
    if (IsValidIndex(index))
        mBindings[static_cast<std::size_t>(index)].notify = on > 0;
    // Without a selection the flags just define a group, and no look-up depends on them, so the
    // widget is not told.
    if (mCurrentIndex == -1)
        return;
    // With a selection active, the lowest flagged index becomes the current one. For ids {7, 9,
    // 12} with index 2 selected, flagging index 0 moves the selection to 0 and announces 7. If no
    // flag is left, the old selection stays.
    for (const auto& binding : mBindings)
        if (binding.notify)
        {
            mCurrentIndex = GetParamIdxFromId(binding.paramId);
            OnParameterChanged(binding.paramId);
            return;
        }
}

bool IViewControlled::IsParamNotified(long long index) const
{
    return IsValidIndex(index) && mBindings[static_cast<std::size_t>(index)].notify;
}

// ---------------------------------------------------------------- per parameter

void IViewControlled::OnParameterValueChanged(std::uint32_t, float) {}

// This and the other single-parameter getters inherit the rules of GetParameterController: a
// selection overrides paramId, an unknown id reads the first binding, and an empty list throws.
int IViewControlled::GetParamInt(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetDescriptorInt();
}

std::string IViewControlled::GetParamDisplayName(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetDisplayName();
}

std::string IViewControlled::GetParamName(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetParamName();
}

std::string IViewControlled::GetParamValueText(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetValueText();
}

std::string IViewControlled::GetOwnValueText(std::uint32_t)
{
    return {};
}

// Passes on the controller's own reference, so a caller that needs the text for longer should copy
// it.
const std::string& IViewControlled::GetParamText(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetDescriptorText();
}

// Gives the raw normalised number with six decimals, so 0.5 becomes "0.500000"; GetParamValueText
// gives the controller's own wording of the value.
std::string IViewControlled::GetParamValueString(std::uint32_t paramId)
{
    return std::to_string(GetParameterController(paramId)->GetValue());
}

float IViewControlled::GetParamDefaultValue(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetDefaultValue();
}

bool IViewControlled::GetParamFlag(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetDescriptorFlag();
}

int IViewControlled::GetParamItemCount(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetItemCount();
}

float IViewControlled::GetParamValue(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetValue();
}

// Position i in the result is not binding index i: unflagged bindings and those without a
// controller are left out. With flags on the first and third of three bindings the result has two
// entries. The value texts and values below use the same filter, so the three lists line up.
std::vector<std::string> IViewControlled::GetNotifiedDisplayNames()
{
    std::vector<std::string> names;
    for (auto& binding : mBindings)
        if (binding.notify && binding.controller)
            names.push_back(binding.controller->GetDisplayName());
    return names;
}

std::vector<std::string> IViewControlled::GetNotifiedValueTexts()
{
    std::vector<std::string> texts;
    for (auto& binding : mBindings)
        if (binding.notify && binding.controller)
            texts.push_back(binding.controller->GetValueText());
    return texts;
}

std::vector<float> IViewControlled::GetNotifiedValues()
{
    std::vector<float> values;
    for (auto& binding : mBindings)
        if (binding.notify && binding.controller)
            values.push_back(binding.controller->GetValue());
    return values;
}

std::string IViewControlled::GetDisplayName(std::uint32_t paramId)
{
    // A display name set on the view replaces the parameter's name whichever id is asked for.
    return !mDisplayName.empty() ? mDisplayName : GetParamName(paramId);
}

std::uint32_t IViewControlled::GetTooltipParamId()
{
    return kNoParamId;
}

void IViewControlled::CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries)
{
    ParamTooltipEntry entry;
    IParameterController* controller = GetParameterController(kNoParamId);
    entry.paramId = kNoParamId;
    // GetParameterController may have chosen the binding by selection or fallback, so the entry's
    // real id is found by comparing controller pointers; kNoParamId remains only if none matches.
    for (const auto& binding : mBindings)
        if (binding.controller.get() == controller)
        {
            entry.paramId = binding.paramId;
            break;
        }
    entry.title = GetDisplayName(kNoParamId);
    // The text follows GetTooltipParamId while title, value and display name follow the current
    // parameter. The two differ only when that method names another parameter and no selection
    // overrides it.
    entry.text = GetParamValueText(GetTooltipParamId());
    entry.kind = DefaultTooltipKind.load();
    entry.spare = 0;
    entry.value = std::to_string(controller->GetValue());
    entry.displayName = GetParamDisplayName(kNoParamId);
    entries.push_back(std::move(entry));
}

// The descriptor's text takes the place of the value text here, and value and displayName are not
// filled. The id is stored as GetTooltipParamId returns it, without the search for the real one
// that CollectParamSnapshot makes.
void IViewControlled::CollectParamTextSnapshot(std::vector<ParamTooltipEntry>& entries)
{
    ParamTooltipEntry entry;
    entry.paramId = GetTooltipParamId();
    entry.title = GetDisplayName(kNoParamId);
    entry.text = GetParamText(GetTooltipParamId());
    entry.kind = DefaultTooltipKind.load();
    entry.spare = 0;
    entries.push_back(std::move(entry));
}

void IViewControlled::OnParamIdChanged(std::size_t, std::uint32_t) {}

// ---------------------------------------------------------------- setters

void IViewControlled::SetNotifiedValues(bool notify, float value)
{
    for (auto& binding : mBindings)
        if (binding.notify && binding.controller)
            binding.controller->SetValue(notify, value);
}

void IViewControlled::SetNotifiedData(const std::vector<std::uint8_t>& data, bool notify)
{
    for (auto& binding : mBindings)
        if (binding.notify && binding.controller)
            binding.controller->SetData(data, notify);
}

void IViewControlled::SetParamValue(std::uint32_t paramId, bool notify, float value)
{
    GetParameterController(paramId)->SetValue(notify, value);
}

void IViewControlled::SetParamData(std::uint32_t paramId, const std::vector<std::uint8_t>& data, bool notify)
{
    GetParameterController(paramId)->SetData(data, notify);
}

// Spreads the items evenly over 0..1 with the last one at exactly 1. With 5 items, index 2 becomes
// 2 / 4 = 0.5, which a controller reads back as 0.5 * 5 = 2.5, truncated to 2. The index is not
// clamped here.
void IViewControlled::SetParamItemIndex(std::uint32_t paramId, int itemIndex, bool notify)
{
    const int count = GetParameterController(paramId)->GetItemCount();
    // A parameter without items has no steps: it goes to 0 rather than
    // dividing by -1 (callers check CheckDiscrete first).
    const float value = count <= 1 ? 0.0f : static_cast<float>(itemIndex) / static_cast<float>(count - 1);
    SetParamValue(paramId, notify, value);
}

// Ignores the notify flags and the selection: every parameter with a controller returns to its own
// default.
void IViewControlled::ResetAllParams(bool notify)
{
    for (auto& binding : mBindings)
        if (binding.controller)
            binding.controller->SetValue(notify, binding.controller->GetDefaultValue());
}

// Returns the item count, so a caller can check and size itself in one call. A count of 0 is
// treated as an error in the GUI definition and throws with the parameter and owner named.
int IViewControlled::CheckDiscrete(std::uint32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    const int count = controller->GetItemCount();
    if (count != 0)
        return count;
    const std::string owner = GetOwner() != nullptr ? OwnerName() : std::string("None");
    // There is no return after this call: the function relies on ThrowCException never coming
    // back.
    ThrowCException("IViewControlled - The parameter " + controller->GetDisplayName() + "(attached to " +
                        owner +
                        ") should be discrete but isn't, maybe you forgot to assign an item list for this "
                        "parameter.",
                    {kIViewControlledSource});
}

// For widgets with a fixed number of states: a parameter with 4 items on a widget expecting 3
// throws. One without items already fails in CheckDiscrete with its own message.
void IViewControlled::CheckDiscreteValueCount(std::uint32_t paramId, int expected)
{
    const int count = CheckDiscrete(paramId);
    if (count == expected)
        return;
    const std::string owner = GetOwner() != nullptr ? OwnerName() : std::string("None");
    ThrowCException("IViewControlled - The parameter " + GetParameterController(paramId)->GetDisplayName() +
                        "(attached to " + owner + ") have " + std::to_string(count) +
                        " discrete values but this not match to the component nb values (" +
                        std::to_string(expected) + ")",
                    {kIViewControlledSource});
}

// ---------------------------------------------------------------- rebinding

void IViewControlled::Rebind(ParameterBinding& binding, std::uint32_t paramId)
{
    binding.paramId = paramId;
    // The existing controller is moved to the new id, not replaced, so pointers to it stay valid.
    // The MIDI part is set up afterwards so that it meets the controller already bound to the new
    // parameter.
    if (mGenerator != nullptr)
        mGenerator->UpdateParameterController(binding.controller.get(), paramId);
    binding.midi.InitForComponent(binding.controller.get());
}

void IViewControlled::SetParamIdForIndex(long long index, std::uint32_t paramId, bool notify)
{
    // An index outside the list is ignored without a log entry. With notify false the binding
    // changes but the widget is not told, which leaves the announcement to the caller.
    if (!IsValidIndex(index))
        return;
    Rebind(mBindings[static_cast<std::size_t>(index)], paramId);
    if (notify)
    {
        OnParamIdChanged(static_cast<std::size_t>(index), paramId);
        OnParameterChanged(paramId);
    }
}

void IViewControlled::OffsetParamIds(std::int32_t offset)
{
    OffsetParamIds([offset](std::size_t) { return offset; });
}

void IViewControlled::OffsetParamIds(const std::function<std::int32_t(std::size_t)>& offsetForIndex)
{
    // The sum is unsigned and wraps modulo 2^32, which makes negative offsets work: -2 converts to
    // 4294967294, and 10 plus that gives 8.
    for (std::size_t i = 0; i < mBindings.size(); ++i)
        Rebind(mBindings[i], mBindings[i].paramId + static_cast<std::uint32_t>(offsetForIndex(i)));
    // Runs only after all bindings have moved, so a callback that looks up another parameter does
    // not meet a mix of old and new ids.
    RefreshAllParameters();
}

// First every index learns its id, then the values are announced. The ids are collected in a
// separate list, so the second loop does not walk mBindings while callbacks run.
void IViewControlled::RefreshAllParameters()
{
    std::vector<std::uint32_t> ids;
    ids.reserve(mBindings.size());
    for (std::size_t i = 0; i < mBindings.size(); ++i)
    {
        OnParamIdChanged(i, mBindings[i].paramId);
        ids.push_back(mBindings[i].paramId);
    }
    // Announcements go out in ascending id order, not binding order: bindings {12, 7, 9} are
    // announced as 7, 9, 12. An id bound twice is announced twice.
    std::sort(ids.begin(), ids.end());
    for (const std::uint32_t id : ids)
        OnParameterChanged(id);
}

// ---------------------------------------------------------------- MIDI learn

void IViewControlled::InitMidiAssignables(IMidiAssignmentManager* manager, juce::Component* component)
{
    // A controller can keep a pointer to binding.midi, so this has to follow Init, where bindings
    // are still being moved into the list.
    for (auto& binding : mBindings)
        binding.midi.Init(manager, component, binding.controller.get());
}

MidiAssignable* IViewControlled::GetMidiAssignable(std::uint32_t paramId)
{
    // Unlike GetParameterController, an empty list gives null instead of throwing, and the
    // selected index plays no part; an unknown id still falls back to the first binding.
    if (mBindings.empty())
        return nullptr;
    for (auto& binding : mBindings)
        if (binding.paramId == paramId)
            return &binding.midi;
    return &mBindings.front().midi;
}

std::int64_t IViewControlled::GetAssignmentParamId() const
{
    // The wider signed type keeps -1 free to mean "no override": even the largest 32-bit id,
    // 4294967295, stays distinct from it.
    return mAssignmentOverride ? static_cast<std::int64_t>(mAssignmentOverride->paramId) : -1;
}

void IViewControlled::SetAssignmentOverride(std::uint32_t paramId)
{
    mAssignmentOverride = std::make_unique<AssignmentOverride>(AssignmentOverride{paramId});
}

// ---------------------------------------------------------------- signals and slots

bool IViewControlled::onSmartComponentSignalRegistered(SmartComponent*, const std::string& name)
{
    // The owner's registry is used whichever component is passed in. Each signal is created when
    // its name is first asked for; the view owns it and the registry gets a plain pointer.
    SmartComponent* owner = GetOwner();
    if (owner == nullptr)
        return false;
    // The hook runs only for names the registry does not hold yet, so no
    // registry entry points to a signal replaced here.
    if (name == "ParameterValueChanged")
    {
        mValueChanged = std::make_unique<SignalOf<e_void_double>>();
        return owner->RegisterSignal(name, e_void_double, mValueChanged.get());
    }
    if (name == "ParameterValueChangedWithParamId")
    {
        mValueChangedWithId = std::make_unique<SignalOf<e_void_int_float>>();
        return owner->RegisterSignal(name, e_void_int_float, mValueChangedWithId.get());
    }
    if (name == "DiscreteParameterValueChanged")
    {
        mDiscreteValueChanged = std::make_unique<SignalOf<e_void_int>>();
        return owner->RegisterSignal(name, e_void_int, mDiscreteValueChanged.get());
    }
    return false;
}

template <typename Signature, typename Body>
bool IViewControlled::AddSlot(SmartComponent* component, const std::string& name, FunctionType type,
                              Body body)
{
    // The slot holds a weak reference in place of a plain this, because the owner can outlive the
    // view and still call the slot.
    std::weak_ptr<IViewControlled*> lifetime = mLifetime;
    auto guarded = [lifetime, body, name](auto... args)
    {
        // The shared cell contains the view's address, not the view. Locking it shows whether the
        // destructor has dropped the token, but does not keep the view alive while the body runs.
        const std::shared_ptr<IViewControlled*> alive = lifetime.lock();
        if (!alive)
            return;
        GuardGuiCallback(name, nullptr, [&] { body(**alive, args...); });
    };
    // A lambda with auto parameters has no single signature to deduce, so Signature is spelled
    // out; it must agree with the type value passed beside it.
    return component->RegisterSlot<Signature>(name, type, std::function<Signature>(guarded));
}

bool IViewControlled::onSmartComponentSlotRegistered(SmartComponent*, const std::string& name)
{
    SmartComponent* owner = GetOwner();
    if (owner == nullptr)
        return false;
    if (name == "SwitchParam")
        return AddSlot<void(int)>(owner, name, e_void_int,
                                  [](IViewControlled& self, int index) { self.SelectParamIndex(index); });
    // The string argument is ignored. One default, that of the selected or first parameter, is
    // written to every notified binding: if it is 0.25, a notified parameter whose own default is
    // 0.8 also gets 0.25. ResetAllParams uses each one's own.
    if (name == "ResetParam")
        return AddSlot<void(const std::string&)>(
            owner, name, e_void_string,
            [](IViewControlled& self, const std::string&)
            { self.SetNotifiedValues(true, self.GetParamDefaultValue(kNoParamId)); });
    if (name == "SetParamValue")
        return AddSlot<void(double)>(owner, name, e_void_double,
                                     [](IViewControlled& self, double value)
                                     { self.SetNotifiedValues(true, static_cast<float>(value)); });
    if (name == "Parameter_NotifyAll")
        return AddSlot<void()>(owner, name, e_void_void,
                               [](IViewControlled& self)
                               {
                                   // Sets the flags directly, not through SetParamNotify, so the
                                   // selection stays where it is and the widget gets no callback.
                                   for (auto& binding : self.mBindings)
                                       binding.notify = true;
                               });
    if (name == "Parameter_NotifyFirst")
        return AddSlot<void()>(owner, name, e_void_void,
                               [](IViewControlled& self)
                               {
                                   for (std::size_t i = 0; i < self.mBindings.size(); ++i)
                                       self.mBindings[i].notify = i == 0;
                               });
    if (name == "Parameter_NotifyIdx")
        return AddSlot<void(int, int)>(owner, name, e_void_int_int,
                                       [](IViewControlled& self, int index, int on)
                                       { self.SetParamNotify(index, on); });
    if (name == "SetParamIdForIndex")
        return AddSlot<void(int, int)>(owner, name, e_void_int_int,
                                       [](IViewControlled& self, int index, int id)
                                       {
                                           const auto paramId = static_cast<std::uint32_t>(id);
                                           // Rebinds silently and then makes both announcements
                                           // itself, id change first. The signed id is converted
                                           // bit for bit, so -1 becomes 4294967295.
                                           self.SetParamIdForIndex(index, paramId, false);
                                           self.OnParamIdChanged(static_cast<std::size_t>(index), paramId);
                                           self.OnParameterChanged(paramId);
                                       });
    if (name == "UnselectControllerForAssignment")
        return AddSlot<void()>(owner, name, e_void_void,
                               [](IViewControlled& self)
                               {
                                   // Goes to all bindings whatever their notify flags; the first
                                   // argument, true here and false in the slot below, is what
                                   // separates unselecting from selecting.
                                   for (auto& binding : self.mBindings)
                                       if (binding.controller)
                                           binding.controller->SelectForAssignment(true, true);
                               });
    if (name == "SelectControllerForAssignment")
        return AddSlot<void()>(owner, name, e_void_void,
                               [](IViewControlled& self)
                               {
                                   for (auto& binding : self.mBindings)
                                       if (binding.controller)
                                           binding.controller->SelectForAssignment(false, true);
                               });
    // False tells the owner that the name is not one of this view's, as it does when there is no
    // owner to register with.
    return false;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
