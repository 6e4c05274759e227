#include "jucevelkarolib/src/actions/presets/ABComparison.h"

#include <algorithm>
#include <optional>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IParameterController;

namespace
{

template <typename Entry> Entry* ABFindEntry(std::vector<Entry>& entries, std::uint32_t paramId)
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), paramId,
                                        [](const Entry& entry, std::uint32_t id) { return entry.id < id; });
    return found != entries.end() && found->id == paramId ? &*found : nullptr;
}

// Restores a flag however the scope is left.
class ABScopedFlag
{
public:
    explicit ABScopedFlag(bool& flag) : mFlag(flag) { mFlag = true; }
    ~ABScopedFlag() { mFlag = false; }
    ABScopedFlag(const ABScopedFlag&) = delete;
    ABScopedFlag& operator=(const ABScopedFlag&) = delete;

private:
    bool& mFlag;
};

} // namespace

ABComparison::ABComparison(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mGenerator(generator)
{
    RegisterSignal("StartSwitchingStates", DeclarativeUI::e_void_int, &mStartSwitchingStates);
    RegisterSlot<void()>(
        "SwitchStates", DeclarativeUI::e_void_void,
        [this]
        { DeclarativeUI::GuardGuiCallback("SwitchStates", GetListenerName(), [this] { SwitchStates(); }); });
    RegisterSlot<void()>("DuplicateState", DeclarativeUI::e_void_void,
                         [this]
                         {
                             DeclarativeUI::GuardGuiCallback("DuplicateState", GetListenerName(),
                                                             [this] { DuplicateCurrentState(); });
                         });
    const std::size_t count = GetBindingCount();
    for (std::size_t i = 0; i + 1 < count; ++i)
    {
        const auto& binding = GetBinding(i);
        IParameterController* controller = binding.controller.get();
        if (controller == nullptr)
            continue;
        if (controller->IsData())
            mData.push_back({binding.paramId, controller, {}, {}});
        else
            mValues.push_back({binding.paramId, controller, 0.0f, controller->GetDefaultValue()});
    }
    const auto byId = [](const auto& a, const auto& b) { return a.id < b.id; };
    std::sort(mValues.begin(), mValues.end(), byId);
    std::sort(mData.begin(), mData.end(), byId);
    mABViewParamId = GetBinding(count - 1).paramId;
}

ABComparison::~ABComparison()
{
    // Its steps call this object: once it is gone they must not run.
    if (mRecordedIn != nullptr)
        mRecordedIn->PurgeChangesOwnedBy(this);
    ReleaseSlotConnections();
}

std::vector<std::uint32_t> ABComparison::ComparedIds(DeclarativeUI::IParameterControllerGenerator& generator,
                                                     std::uint32_t lastVst, std::uint32_t lastInternal)
{
    std::vector<std::uint32_t> ids;
    const auto walk = [&](std::uint32_t first, std::uint32_t last)
    {
        for (std::uint64_t id = first; id <= last; ++id)
        {
            const auto controller =
                generator.CreateParameterController(static_cast<std::uint32_t>(id), nullptr, nullptr);
            if (controller != nullptr && controller->IsNotMeterValue() && !controller->IsBypass())
                ids.push_back(static_cast<std::uint32_t>(id));
        }
    };
    // Each slot's ids start at slot * stride: a later slot's comparison
    // walks its own parameters, not those of the slots before it.
    if ((lastVst & kInternalBit) == 0)
        walk(lastVst / kSlotIdStride * kSlotIdStride, lastVst);
    if ((lastInternal & kInternalBit) != 0)
        walk(kInternalBit | ((lastInternal & ~kInternalBit) / kSlotIdStride * kSlotIdStride), lastInternal);
    return ids;
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ABComparison::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for abcomparison " + name, {kSource});
    const auto attributes = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::optional<std::uint32_t> lastVst;
    std::optional<std::uint32_t> lastInternal;
    std::optional<std::uint32_t> view;
    // A declaration without its title leaves the names shorter than the
    // ids; then no name could be paired with its id.
    if (attributes.paramNames.size() != attributes.paramIds.size())
        ThrowCException("[AB Comparison] " + name + ": every declared parameter needs its title.", {kSource});
    for (std::size_t i = 0; i < attributes.paramIds.size(); ++i)
    {
        const std::string& declared = attributes.paramNames[i];
        if (declared == "LastVSTParam")
            lastVst = attributes.paramIds[i];
        else if (declared == "LastInternalParam")
            lastInternal = attributes.paramIds[i];
        else if (declared == "ABView")
            view = attributes.paramIds[i];
    }
    if (!lastVst || !lastInternal || !view)
        ThrowCException(
            "[AB Comparison] last VST, last Internal, AB View, and preset loading params must be defined.",
            {kSource});
    if (shared.mGenerator == nullptr)
        ThrowCException("Init failed, ParameterController Generator is null for component " + name,
                        {kSource});
    std::vector<std::uint32_t> ids = ComparedIds(*shared.mGenerator, *lastVst, *lastInternal);
    ids.push_back(*view);
    return std::make_unique<ABComparison>(name, shared.mGenerator, ids);
}

WrapperLib::IUndoSystem* ABComparison::History() const
{
    IPresetManager* presets = mGenerator == nullptr ? nullptr : mGenerator->GetPresetManager();
    return presets == nullptr ? nullptr : presets->GetUndoSystem();
}

ABComparison::ValueEntry* ABComparison::FindValue(std::uint32_t paramId)
{
    return ABFindEntry(mValues, paramId);
}

ABComparison::DataEntry* ABComparison::FindData(std::uint32_t paramId)
{
    return ABFindEntry(mData, paramId);
}

bool ABComparison::GetStoredValue(std::uint32_t paramId, float& value) const
{
    const ValueEntry* entry = const_cast<ABComparison*>(this)->FindValue(paramId);
    if (entry == nullptr)
        return false;
    value = entry->stored;
    return true;
}

bool ABComparison::GetStoredData(std::uint32_t paramId, std::vector<std::uint8_t>& data) const
{
    const DataEntry* entry = const_cast<ABComparison*>(this)->FindData(paramId);
    if (entry == nullptr)
        return false;
    data = entry->stored;
    return true;
}

std::vector<std::uint8_t> ABComparison::BoundedData(IParameterController& controller)
{
    std::vector<std::uint8_t> data = controller.GetData();
    if (data.size() > kMaxDataBytes)
        data.resize(kMaxDataBytes);
    return data;
}

void ABComparison::OnParameterChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", GetListenerName(), [&] { Mirror(paramId); });
}

void ABComparison::Mirror(std::uint32_t paramId)
{
    // A switch's own writes: the mirrors are set when it ends.
    if (mSwitching)
        return;
    if (ValueEntry* entry = FindValue(paramId))
        entry->current = entry->controller->GetValue();
    else if (DataEntry* data = FindData(paramId))
        data->current = BoundedData(*data->controller);
}

void ABComparison::InitAfterAllGUILoaded(juce::Component*)
{
    DeclarativeUI::GuardGuiCallback("InitAfterAllGUILoaded", GetListenerName(),
                                    [this]
                                    {
                                        for (ValueEntry& entry : mValues)
                                            Mirror(entry.id);
                                        for (DataEntry& entry : mData)
                                            Mirror(entry.id);
                                        DuplicateCurrentState();
                                    });
}

void ABComparison::ApplySwitch()
{
    mStartSwitchingStates(1);
    {
        ABScopedFlag switching(mSwitching);
        for (ValueEntry& entry : mValues)
        {
            if (entry.stored != entry.current)
                entry.controller->SetValue(false, entry.stored);
            std::swap(entry.current, entry.stored);
        }
        for (DataEntry& entry : mData)
        {
            entry.controller->SetData(entry.stored, false);
            std::swap(entry.current, entry.stored);
        }
        // Writing a data parameter may move values already written (a new
        // sample puts its zone's start back): the version changed over to
        // is the one heard, so those values are written again.
        for (ValueEntry& entry : mValues)
            if (entry.controller->GetValue() != entry.current)
                entry.controller->SetValue(false, entry.current);
    }
    mStartSwitchingStates(0);
}

void ABComparison::SwitchStates()
{
    WrapperLib::IUndoSystem* history = History();
    bool resume = false;
    if (history != nullptr && history->IsEnabled() && !history->IsApplying())
    {
        history->RecordFunctionChange([this] { return SwitchBack(); }, [this] { return SwitchBack(); },
                                      "Switch A / B", this);
        mRecordedIn = history;
        history->SetEnabled(false);
        resume = true;
    }
    // Recording comes back on even when a write fails.
    struct Resume
    {
        WrapperLib::IUndoSystem* history;
        bool on;
        ~Resume()
        {
            if (on)
                history->SetEnabled(true);
        }
    } resumeRecording{history, resume};
    ApplySwitch();
}

bool ABComparison::SwitchBack()
{
    // Runs inside the history's undo or redo: nothing may escape into it.
    return DeclarativeUI::GuardGuiCallback("SwitchBack", GetListenerName(),
                                           [this]
                                           {
                                               SwitchStates();
                                               IParameterController* view =
                                                   GetParameterController(mABViewParamId);
                                               view->SetValue(false, 1.0f - view->GetValue());
                                           });
}

void ABComparison::DuplicateCurrentState()
{
    WrapperLib::IUndoSystem* history = History();
    if (history != nullptr && !history->IsApplying())
    {
        auto values = std::make_shared<std::vector<float>>();
        values->reserve(mValues.size());
        for (const ValueEntry& entry : mValues)
            values->push_back(entry.stored);
        auto data = std::make_shared<std::vector<std::vector<std::uint8_t>>>();
        data->reserve(mData.size());
        for (const DataEntry& entry : mData)
            data->push_back(entry.stored);
        history->RecordFunctionChange(
            [this]
            {
                DuplicateCurrentState();
                return true;
            },
            [this, values, data]
            {
                // The set never changes after construction: the copies line
                // up with the entries.
                for (std::size_t i = 0; i < mValues.size() && i < values->size(); ++i)
                    mValues[i].stored = (*values)[i];
                for (std::size_t i = 0; i < mData.size() && i < data->size(); ++i)
                    mData[i].stored = (*data)[i];
                return true;
            },
            "Duplicate A / B", this);
        mRecordedIn = history;
    }
    for (ValueEntry& entry : mValues)
        entry.stored = entry.current;
    for (DataEntry& entry : mData)
        entry.stored = entry.current;
}

void RegisterABComparisonActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("abcomparison", &ABComparison::Create);
}

} // namespace Velkaro::JuceVelkaroLib
