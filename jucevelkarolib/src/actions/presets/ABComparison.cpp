/*
 * Keeps a second set of parameter values and data next to the one the controllers hold, and
 * exchanges the two on request. Create collects the ids to compare, and the constructor splits
 * their controllers into value and data lists sorted by id. Parameter notifications pass through
 * Mirror into the current lists, so a switch can trade current and stored entries without first
 * reading the controllers. InitAfterAllGUILoaded has to run before the first switch, because it
 * fills the mirrors and makes both versions equal. SwitchStates and DuplicateCurrentState record
 * undo steps that call back into this object, which is why the destructor purges them.
 */
#include "jucevelkarolib/src/actions/presets/ABComparison.h"

#include <algorithm>
#include <optional>
#include <utility>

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

// The entry of id in a map sorted by id, or null.
template <typename Map> auto* ABFind(Map& map, std::uint32_t id)
{
    // Binary search, so the map must already be sorted by id; the constructor's sort provides that
    // order for each of the lists.
    const auto found = std::lower_bound(
        map.begin(), map.end(), id, [](const auto& entry, std::uint32_t key) { return entry.first < key; });
    // lower_bound stops at the first id that is not smaller: with ids 3 and 7, a search for 5
    // lands on 7. The equality test turns that near miss into null.
    return found != map.end() && found->first == id ? &found->second : nullptr;
}

// Restores a flag however the scope is left.
class ABScopedFlag
{
public:
    explicit ABScopedFlag(bool& flag) : mFlag(flag) { mFlag = true; }
    ~ABScopedFlag() { mFlag = false; }
    // A copy's destructor would clear the flag while the original scope is still running.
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
    ById<IParameterController*> compared;
    // The bound is i + 1 < count so that the last binding, the view parameter, stays out of the
    // compared set. Bindings without a controller are skipped as well, so the stored pointers are
    // never null.
    for (std::size_t i = 0; i + 1 < count; ++i)
        if (IParameterController* controller = GetBinding(i).controller.get())
            compared.emplace_back(GetBinding(i).paramId, controller);
    // Both the binary search in ABFind and the side by side walk in ApplySwitch depend on this
    // order.
    std::stable_sort(compared.begin(), compared.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, controller] : compared)
    {
        if (controller->IsData())
        {
            // The lists of one kind are filled in the same step, which gives them equal length and
            // equal ids at equal positions. Adding to one list alone would make ApplySwitch pair a
            // value with the wrong controller.
            mDataControllers.emplace_back(id, controller);
            mSwapData.emplace_back(id, Data{});
            mCurrentData.emplace_back(id, Data{});
            mStoredData.emplace_back(id, Data{});
        }
        else
        {
            mValueControllers.emplace_back(id, controller);
            mCurrentValues.emplace_back(id, 0.0f);
            // Placeholder until InitAfterAllGUILoaded copies the mirrored values over it; the 0 in
            // the current list is likewise replaced there by the controller's value.
            mStoredValues.emplace_back(id, controller->GetDefaultValue());
        }
    }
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
        // The counter is 64 bits wide because a 32-bit one would wrap to 0 after 0xFFFFFFFF and
        // the loop would not end if last had that value.
        for (std::uint64_t id = first; id <= last; ++id)
        {
            // This controller serves just to inspect the id and is dropped after the test; the
            // constructor works with the controllers of its own bindings.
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
    // The internal bit is taken off before the division and put back afterwards. Internal number
    // 2000015 gives 2000015 / 1000000 * 1000000 = 2000000, so the walk covers internal numbers
    // 2000000 to 2000015. A lastInternal without the bit adds nothing.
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
    // Must come last: the constructor takes the final binding as the view parameter and compares
    // the ones before it.
    ids.push_back(*view);
    return std::make_unique<ABComparison>(name, shared.mGenerator, ids);
}

WrapperLib::IUndoSystem* ABComparison::History() const
{
    // Null when there is no generator or no preset manager. Callers then still switch or
    // duplicate, but record no undo step.
    IPresetManager* presets = mGenerator == nullptr ? nullptr : mGenerator->GetPresetManager();
    return presets == nullptr ? nullptr : presets->GetUndoSystem();
}

bool ABComparison::GetStoredValue(std::uint32_t paramId, float& value) const
{
    // For an id that is not a compared value parameter, the caller's variable is left untouched.
    const float* found = ABFind(mStoredValues, paramId);
    if (found == nullptr)
        return false;
    value = *found;
    return true;
}

bool ABComparison::GetStoredData(std::uint32_t paramId, std::vector<std::uint8_t>& data) const
{
    const Data* found = ABFind(mStoredData, paramId);
    if (found == nullptr)
        return false;
    data = *found;
    return true;
}

ABComparison::Data ABComparison::BoundedData(IParameterController& controller)
{
    // Data longer than kMaxDataBytes is cut to its first 5120 bytes, so 6000 bytes become 5120;
    // shorter data keeps its own length.
    Data data = controller.GetData();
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
    // The controller lookup needs no null check, since an id found in the mirror was added to the
    // controller list in the same constructor step. Ids in neither mirror, such as a view
    // parameter outside the compared set, fall through without effect.
    if (float* value = ABFind(mCurrentValues, paramId))
        *value = (*ABFind(mValueControllers, paramId))->GetValue();
    else if (Data* swap = ABFind(mSwapData, paramId))
    {
        *swap = BoundedData(**ABFind(mDataControllers, paramId));
        *ABFind(mCurrentData, paramId) = *swap;
    }
}

void ABComparison::InitAfterAllGUILoaded(juce::Component*)
{
    DeclarativeUI::GuardGuiCallback("InitAfterAllGUILoaded", GetListenerName(),
                                    [this]
                                    {
                                        // The mirrors have to be read before the duplication;
                                        // otherwise the kept version would receive the
                                        // constructor's zeros and empty data. Afterwards both
                                        // versions are equal, so a switch made before anything
                                        // changes finds no differing value to write in its first
                                        // pass.
                                        for (const auto& value : mCurrentValues)
                                            Mirror(value.first);
                                        for (const auto& data : mSwapData)
                                            Mirror(data.first);
                                        DuplicateCurrentState();
                                    });
}

void ABComparison::ApplySwitch()
{
    mStartSwitchingStates(1);
    {
        ABScopedFlag switching(mSwitching);
        // The value maps and the controllers' map hold the same ids in the
        // same order, as do the data maps: walking them side by side and
        // trading each pair in place is taking the shown version aside,
        // showing the kept one and keeping the shown one.
        auto valueController = mValueControllers.begin();
        auto shown = mCurrentValues.begin();
        for (auto& [id, stored] : mStoredValues)
        {
            // Compares the two versions rather than asking the controller, so equal values cause
            // no write. With 0.2 shown and 0.7 kept, 0.7 is written, then the swap leaves 0.7 as
            // current and 0.2 as stored.
            if (stored != shown->second)
                valueController->second->SetValue(false, stored);
            std::swap(shown->second, stored);
            ++shown;
            ++valueController;
        }
        auto dataController = mDataControllers.begin();
        auto current = mCurrentData.begin();
        auto swap = mSwapData.begin();
        for (auto& [id, stored] : mStoredData)
        {
            dataController->second->SetData(stored, false);
            // Copied before the swap below, while stored still holds the version being brought in.
            // After the swap both data mirrors hold what is now shown, and stored holds what was
            // shown before.
            swap->second = stored;
            std::swap(stored, current->second);
            ++dataController;
            ++current;
            ++swap;
        }
        // Writing a data parameter may move values already written (a new
        // sample puts its zone's start back): the version changed over to
        // is the one heard, so those values are written again.
        valueController = mValueControllers.begin();
        // The first pass has already swapped the values, so mCurrentValues now describes the
        // version being switched to. Here the controller itself is asked, which catches values
        // that moved as a side effect of a data write.
        for (const auto& [id, value] : mCurrentValues)
        {
            if (valueController->second->GetValue() != value)
                valueController->second->SetValue(false, value);
            ++valueController;
        }
    }
    mStartSwitchingStates(0);
}

void ABComparison::SwitchStates()
{
    WrapperLib::IUndoSystem* history = History();
    bool resume = false;
    if (history != nullptr && history->IsEnabled() && !history->IsApplying())
    {
        // Undo and redo share one function because a switch is its own inverse. The step is
        // recorded while the history is still enabled; recording is then turned off so that the
        // parameter writes do not become steps of their own. During an undo or redo, IsApplying
        // keeps this block from recording another step.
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
                                               // SwitchStates leaves the view parameter alone, so
                                               // undo and redo flip it here: 0 becomes 1 and 1
                                               // becomes 0.
                                               view->SetValue(false, 1.0f - view->GetValue());
                                           });
}

void ABComparison::DuplicateCurrentState()
{
    WrapperLib::IUndoSystem* history = History();
    if (history != nullptr && !history->IsApplying())
    {
        // Snapshots of the kept version, taken before the assignments at the end overwrite it.
        // Copies of the undo closure share them instead of duplicating the data.
        auto values = std::make_shared<ById<float>>(mStoredValues);
        auto data = std::make_shared<ById<Data>>(mStoredData);
        history->RecordFunctionChange(
            [this]
            {
                // Redo copies whatever the mirrors hold at that moment. The IsApplying test above
                // stops this nested call from recording a new step.
                DuplicateCurrentState();
                return true;
            },
            [this, values, data]
            {
                mStoredValues = *values;
                mStoredData = *data;
                return true;
            },
            "Duplicate A / B", this);
        mRecordedIn = history;
    }
    // Copies from the mirrors and writes no parameter, so what is on display does not change.
    mStoredValues = mCurrentValues;
    mStoredData = mCurrentData;
}

void RegisterABComparisonActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("abcomparison", &ABComparison::Create);
}

} // namespace Velkaro::JuceVelkaroLib
