/*
 * Keeps the MIDI configurations and works out which parameter a controller drives and what value
 * it should take. Edits change mEditable under mEditMutex and publish a copy through an atomic
 * pointer; GetAssignment and ApplyTakeover read published copies without that mutex and register
 * in mReadersInFlight, so that no table is freed under them. CommitCurrentConfig writes the
 * working copy back into mConfigs. Listeners are called with the mutex released, so they can call
 * back into methods that lock it.
 */
#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "jucevelkarolib/src/midi/SharedMidiConfigList.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Within this distance a controller counts as having reached the
// parameter's value.
constexpr float kMidiPickupDistance = 1.0f / 128.0f;
// Scale: the smallest step when the parameter has more room than the
// controller, and the slow-down when it has less.
constexpr float kScaleMinimumStep = 1.0f / 64.0f;
constexpr float kScaleSlowDown = 0.8f;

} // namespace

MidiConfigManager::MidiConfigManager()
    : mEditable(std::make_unique<MidiConfigData>()), mControllerConfigs(SharedMidiConfigList::Empty())
{
    // Readers find a table from the start. It is a copy, because later edits change mEditable in
    // place.
    Publish(std::make_unique<MidiConfigData>(*mEditable));
}

MidiConfigManager::~MidiConfigManager()
{
    // Readers must have stopped by now, as nothing here waits for them.
    mPublished.store(nullptr);
    mPublishedController.store(nullptr);
}

// Swaps the controller side's table. A null next turns that side off in GetAssignment. The old
// table is retired, not deleted, since a reader may still hold it.
void MidiConfigManager::PublishController(std::unique_ptr<MidiConfigData> next)
{
    mPublishedController.store(next.get(), std::memory_order_seq_cst);
    if (mCurrentPublishedController != nullptr)
        mRetired.push_back(std::move(mCurrentPublishedController));
    mCurrentPublishedController = std::move(next);
    FreeRetiredTables();
}

// Once other threads may edit, the caller must hold mEditMutex: mCurrentPublished and mRetired
// have no guard of their own.
void MidiConfigManager::Publish(std::unique_ptr<MidiConfigData> next)
{
    const MidiConfigData* fresh = next.get();
    mPublished.store(fresh, std::memory_order_seq_cst);
    if (mCurrentPublished != nullptr)
        mRetired.push_back(std::move(mCurrentPublished));
    mCurrentPublished = std::move(next);
    FreeRetiredTables();
}

// While a reader is registered nothing is freed, and the tables wait for a later publication that
// finds the count at zero. Reader and publisher both need sequentially consistent order: with a
// weaker one the publisher could see a count of zero while the reader still loads the old pointer.
void MidiConfigManager::FreeRetiredTables()
{
    // A reader that registers after the new table was stored can only load
    // the new one, so once no reader is registered every retired table is
    // unreachable.
    if (mReadersInFlight.load(std::memory_order_seq_cst) == 0)
        mRetired.clear();
}

// Calls tell for the listeners registered at the start of the round. The caller must not hold
// mEditMutex, which is locked here and is not recursive.
template <typename Tell> void MidiConfigManager::TellListeners(Tell&& tell)
{
    std::vector<IListener*> listeners;
    {
        std::lock_guard<std::mutex> lock(mEditMutex);
        listeners = mListeners;
    }
    for (IListener* listener : listeners)
    {
        {
            // An earlier listener in this round may have removed this one.
            std::lock_guard<std::mutex> lock(mEditMutex);
            if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
                continue;
        }
        tell(*listener);
    }
}

// Looks in the controller's configuration first, if preferController asks for it, then in the
// user's, without locking. The outputs get a free entry's values before the first check, so they
// are defined when it returns false too.
bool MidiConfigManager::GetAssignment(int32_t controller, int32_t channel, int32_t& paramId, float& minimum,
                                      float& maximum, bool& relative, int32_t& takeoverMode,
                                      int preferController) const noexcept
{
    paramId = -1;
    minimum = 0.0f;
    maximum = 1.0f;
    relative = false;
    takeoverMode = 0;
    if (!MidiAssignmentConfig::IsValidKey(controller, channel))
        return false;
    const uint32_t key = MidiAssignmentConfig::Key(controller, channel);
    // Register before loading the pointers, or FreeRetiredTables could see no reader and free a
    // table just loaded. Both ways out below must take the count back.
    mReadersInFlight.fetch_add(1, std::memory_order_seq_cst);
    const MidiConfigData* table = mPublished.load(std::memory_order_seq_cst);
    const MidiConfigData* hardware =
        preferController != 0 ? mPublishedController.load(std::memory_order_seq_cst) : nullptr;
    bool found = false;
    if (hardware != nullptr && !hardware->mName.empty() && hardware->mCCAssignments[key].mParamId >= 0)
    {
        // The generic configurations serve only while no user configuration
        // is current.
        const bool generic = hardware->mName == "Default" || hardware->mName == "Generic 9 Knobs + 9 Faders";
        // Otherwise the search goes on in the user's table, and a pair that is free there stays
        // unassigned even if the generic configuration has it.
        if (!generic || table == nullptr || table->mName.empty())
        {
            const CCAssignment& entry = hardware->mCCAssignments[key];
            paramId = entry.mParamId;
            minimum = entry.mMinimum;
            maximum = entry.mMaximum;
            relative = entry.mRelative;
            // The plug-in's setting lives in the user's table: an entry with mode 5 (global) and a
            // setting of 2 answers 2 (scale).
            takeoverMode = entry.mTakeoverMode == ModeValue(TakeoverMode::global) && table != nullptr
                               ? table->mGlobalTakeoverMode
                               : entry.mTakeoverMode;
            mReadersInFlight.fetch_sub(1, std::memory_order_seq_cst);
            return true;
        }
    }
    if (table != nullptr)
    {
        const CCAssignment& entry = table->mCCAssignments[MidiAssignmentConfig::Key(controller, channel)];
        if (entry.mParamId >= 0)
        {
            paramId = entry.mParamId;
            minimum = entry.mMinimum;
            maximum = entry.mMaximum;
            relative = entry.mRelative;
            // The user's assignments follow the plug-in's takeover setting: a
            // mode a hand-written file gives one would not outlive the next
            // save, which writes none.
            takeoverMode = table->mGlobalTakeoverMode;
            found = true;
        }
    }
    mReadersInFlight.fetch_sub(1, std::memory_order_seq_cst);
    return found;
}

// Turns an incoming controller value into the parameter's next value. On entry value is the
// parameter's present value; on true it holds the one to set, on false it is unchanged. Hook waits
// until the controller meets the parameter, scale brings the two together gradually; both rely on
// what TakeoverState remembers per table and key.
bool MidiConfigManager::ApplyTakeover(int table, int32_t controller, int32_t channel, int32_t mode,
                                      float& value, float incoming) noexcept
{
    if (!MidiAssignmentConfig::IsValidKey(controller, channel) || table < 0 || table >= kTakeoverTableCount)
        return false;
    if (!std::isfinite(incoming))
        return false;
    // Resolved before the relative test, so that a plug-in setting of legacy_relative takes that
    // branch too.
    if (mode == ModeValue(TakeoverMode::global))
    {
        mReadersInFlight.fetch_add(1, std::memory_order_seq_cst);
        const MidiConfigData* published = mPublished.load(std::memory_order_seq_cst);
        mode = published != nullptr ? published->mGlobalTakeoverMode : 0;
        mReadersInFlight.fetch_sub(1, std::memory_order_seq_cst);
    }
    if (mode == ModeValue(TakeoverMode::legacy_relative))
    {
        // A 7-bit relative step, centred on 64/127; no state is kept.
        const int step = std::clamp(static_cast<int>(incoming * 128.0f), 0, 127);
        // An incoming n/127 times 128 truncates to n, with 128 clamped to 127. Steps 1 to 63 go up
        // and 65 to 127 go down: step 1 gives 65/127, step 65 gives 63/127, step 127 gives 1/127.
        // Steps 0 and 64 give the centre.
        if (step < 64)
            value = static_cast<float>(step + 64) / 127.0f;
        else if (step == 64)
            value = 64.0f / 127.0f;
        else
            value = static_cast<float>(128 - step) / 127.0f;
        return true;
    }
    TakeoverState& state = mTakeoverStates[table][MidiAssignmentConfig::Key(controller, channel)];
    const float entry = value;
    // Another source moved the parameter since the last call: the
    // controller has to catch it again.
    if (state.mPickedUp.load(std::memory_order_relaxed) == 1 &&
        value != state.mLastParamValue.load(std::memory_order_relaxed))
    {
        // The comparison is exact: a parameter that hands its value back rounded counts as moved.
        // The old controller position is forgotten too, so a crossing is judged only from
        // positions seen after the move.
        state.mLastControllerValue.store(-1.0f, std::memory_order_relaxed);
        state.mLastParamValue.store(-1.0f, std::memory_order_relaxed);
        state.mPickedUp.store(0, std::memory_order_relaxed);
    }
    const float current = value;
    bool applies = false;
    if (mode != ModeValue(TakeoverMode::hook) && mode != ModeValue(TakeoverMode::scale))
    {
        // The other modes jump at once. The positions are still stored at the end, so a later
        // switch to hook or scale has one to compare with.
        value = incoming;
        applies = true;
    }
    else if (state.mPickedUp.load(std::memory_order_relaxed) == 1 ||
             std::fabs(incoming - current) <= kMidiPickupDistance ||
             (mode == ModeValue(TakeoverMode::hook) && mTakeoverJump.load(std::memory_order_relaxed)))
    {
        // Once caught, the controller drives the parameter directly until the check above sees a
        // foreign change or the state is reset. The pickup distance is slightly less than one MIDI
        // step (1/128 against 1/127), so a controller one step away has not caught it yet.
        // mTakeoverJump lets hook skip the wait.
        state.mPickedUp.store(1, std::memory_order_relaxed);
        value = incoming;
        applies = true;
    }
    else
    {
        const float last = state.mLastControllerValue.load(std::memory_order_relaxed);
        if (incoming == last)
            applies = false;
        else if (mode == ModeValue(TakeoverMode::hook))
        {
            // Hook: taken once the controller crossed the parameter.
            if (last >= 0.0f && (last - current) * (incoming - current) <= 0.0f)
            {
                // The product is zero or negative when the parameter lies between the two
                // positions or on one: parameter 0.5, last 0.45 and incoming 0.55 give -0.05 x
                // 0.05. This catches fast moves that skip the pickup distance.
                state.mPickedUp.store(1, std::memory_order_relaxed);
                value = incoming;
                applies = true;
            }
        }
        else if (last >= 0.0f)
        {
            // Scale: the parameter follows in the same direction, scaled so
            // that both reach the end stop together.
            const float moved = incoming - last;
            // Here room is what the parameter has ahead of it, left what the controller still has
            // after the move. Parameter 0.5, controller from 0.7 to 0.75: room 0.5, left 0.25, so
            // the move of 0.05 doubles and the parameter goes to 0.6. Controller from 0.2 to 0.25
            // instead: left 0.75, so 0.05 x 2/3 x 0.8 moves it to about 0.527.
            const float room = moved > 0.0f ? 1.0f - current : current;
            const float left = moved > 0.0f ? 1.0f - incoming : incoming;
            float step = 0.0f;
            // At the controller's end stop the parameter stays put, which also avoids a division
            // by zero.
            if (left == 0.0f)
                step = 0.0f;
            else if (room > left)
                step = (moved < 0.0f ? -1.0f : 1.0f) *
                       std::max(room / left * std::fabs(moved), kScaleMinimumStep);
            else
                step = room / left * moved * kScaleSlowDown;
            float next = current + step;
            if (next > 1.0f)
                next = 1.0f;
            else if (next <= 0.0f)
                next = 0.0f;
            value = next;
            // The step reached or passed the controller, which now counts as caught. Parameter
            // 0.5, controller from 0.49 to 0.51: the step would lead to about 0.5204, so the value
            // becomes 0.51 instead.
            if ((incoming - next) * (incoming - current) <= 0.0f)
            {
                state.mPickedUp.store(1, std::memory_order_relaxed);
                value = incoming;
            }
            applies = true;
        }
    }
    state.mLastParamValue.store(applies ? value : current, std::memory_order_relaxed);
    // Stored after a refusal too, because the next call compares against it. In hook and scale the
    // first message after a reset often does no more than this.
    state.mLastControllerValue.store(incoming, std::memory_order_relaxed);
    if (!applies)
        value = entry;
    return applies;
}

// Forgets positions and pickups for all keys. -1 lies below the 0..1 range of a controller value,
// so the tests for last >= 0 read it as no position yet.
void MidiConfigManager::ResetTakeoverStates() noexcept
{
    for (auto& table : mTakeoverStates)
        for (TakeoverState& state : table)
        {
            state.mLastControllerValue.store(-1.0f, std::memory_order_relaxed);
            state.mLastParamValue.store(-1.0f, std::memory_order_relaxed);
            state.mPickedUp.store(0, std::memory_order_relaxed);
        }
}

const MidiConfigManager::TakeoverState& MidiConfigManager::GetTakeoverState(int table,
                                                                            uint32_t key) const noexcept
{
    // Out-of-range arguments are clamped, not refused: key 5000 gives the entry of key 2079, the
    // last one.
    return mTakeoverStates[std::clamp(table, 0, kTakeoverTableCount - 1)]
                          [std::min(key, MidiAssignmentConfig::kNbAssignableControllers - 1)];
}

void MidiConfigManager::SetControllerName(const std::string& name)
{
    // Positions of another device say nothing about the new one; the same name again keeps the
    // pickups.
    if (name != mControllerName)
        ResetTakeoverStates();
    mControllerName = name;
}

// An unknown name clears the controller side, and GetAssignment then answers from the user's table
// alone. The current name again publishes a fresh copy but keeps the takeover states.
void MidiConfigManager::SetCurrentControllerConfig(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    if (name != mCurrentControllerConfigName)
        ResetTakeoverStates();
    const std::vector<MidiConfigData>& list = *mControllerConfigs;
    const auto held =
        std::find_if(list.begin(), list.end(), [&name](const auto& c) { return c.mName == name; });
    if (held == list.end())
    {
        mCurrentControllerConfigName.clear();
        PublishController(nullptr);
        return;
    }
    mCurrentControllerConfigName = name;
    PublishController(std::make_unique<MidiConfigData>(*held));
}

std::string MidiConfigManager::GetCurrentControllerConfigName() const
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    return mCurrentControllerConfigName;
}

bool MidiConfigManager::HasControllerConfig(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    return HasConfigIn(name, *mControllerConfigs);
}

std::vector<std::string> MidiConfigManager::GetControllerConfigNames() const
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    std::vector<std::string> names;
    for (const MidiConfigData& config : *mControllerConfigs)
        names.push_back(config.mName);
    return names;
}

// Returns a reference into guarded data, so the caller must hold mEditMutex until it is done with
// it. Without a current controller configuration the answer is mEmptyConfig.
const MidiConfigData& MidiConfigManager::CurrentConfigHeld(bool controllerSide) const
{
    if (!controllerSide)
        return *mEditable;
    if (mCurrentControllerConfigName.empty())
        return mEmptyConfig;
    return GetConfigIn(mCurrentControllerConfigName, *mControllerConfigs);
}

MidiConfigData MidiConfigManager::GetCurrentConfig(bool controllerSide) const
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    return CurrentConfigHeld(controllerSide);
}

// Learns a controller to a parameter, or with controller -1 un-learns the one it has. The edit is
// made on a copy, then moved into mEditable, marked and published under one lock. True means the
// edit was made.
bool MidiConfigManager::SetMIDICCAssigned(uint32_t paramId, int32_t controller, int32_t channel, bool,
                                          bool notify)
{
    GetLogger().Log("midi", CLog::Info, "MidiConfigManager::SetMIDICCAssigned [CC ", controller, ",Ch",
                    channel, "]");
    // -1 stands for no parameter in the table, and internal parameters
    // (bit 31) are never assigned: such an id would match every free entry.
    if (static_cast<int32_t>(paramId) < 0)
        return false;
    // A pair outside the table is reported and changes nothing; the
    // report's logic error (when "internal" throws) ends here, as a refusal,
    // instead of reaching the host that learned the controller.
    if (controller != -1)
    {
        try
        {
            if (ControllerIndex(controller, channel) < 0)
                return false;
        }
        catch (const std::logic_error&)
        {
            return false;
        }
    }
    // The controllers that lost their parameter: (parameter, key).
    std::vector<std::pair<int32_t, uint32_t>> removed;
    {
        std::lock_guard<std::mutex> lock(mEditMutex);
        auto next = std::make_unique<MidiConfigData>(*mEditable);
        std::vector<CCAssignment>& table = next->mCCAssignments;
        const auto previous = std::find_if(table.begin(), table.end(),
                                           [paramId](const CCAssignment& a)
                                           { return a.mParamId == static_cast<int32_t>(paramId); });
        if (controller == -1)
        {
            // Nothing to un-learn, or an assignment that came with the configuration: the copy is
            // dropped and mEditable stays untouched.
            if (previous == table.end() || previous->mFromConfiguration)
                return false;
            const auto key = static_cast<uint32_t>(previous - table.begin());
            removed.emplace_back(static_cast<int32_t>(paramId), key);
            next->UnassignCC(static_cast<int32_t>(key % MidiAssignmentConfig::kNbControllersPerChannel),
                             static_cast<int32_t>(key / MidiAssignmentConfig::kNbControllersPerChannel));
        }
        else
        {
            if (!MidiAssignmentConfig::IsValidKey(controller, channel))
                return false;
            const uint32_t key = MidiAssignmentConfig::Key(controller, channel);
            // Both losses are noted before AssignCC overwrites them. Parameter 7 on CC 10 of
            // channel 0, learned to CC 20 of channel 1 that parameter 9 holds, notes (7, 10) and
            // (9, 150), since 20 + 130 x 1 = 150.
            if (previous != table.end() && static_cast<uint32_t>(previous - table.begin()) != key)
                removed.emplace_back(static_cast<int32_t>(paramId),
                                     static_cast<uint32_t>(previous - table.begin()));
            const CCAssignment& entry = table[key];
            if (entry.mParamId >= 0 && entry.mParamId != static_cast<int32_t>(paramId))
                removed.emplace_back(entry.mParamId, key);
            next->AssignCC(controller, channel, static_cast<int32_t>(paramId));
            ResetTakeoverStateOf(key);
        }
        for (const auto& gone : removed)
            ResetTakeoverStateOf(gone.second);
        *mEditable = std::move(*next);
        // Before the publication, so that the published copy already has the User name a reserved
        // configuration gets on its first edit.
        MarkCurrentConfigEditedHeld();
        Publish(std::make_unique<MidiConfigData>(*mEditable));
    }
    if (!notify)
        return true;
    // Losses are told first: key 150 in the example above is reported free and then as parameter
    // 7. The other way round listeners would end up showing it free.
    for (const auto& gone : removed)
    {
        const auto lostController =
            static_cast<int32_t>(gone.second % MidiAssignmentConfig::kNbControllersPerChannel);
        const auto lostChannel =
            static_cast<int32_t>(gone.second / MidiAssignmentConfig::kNbControllersPerChannel);
        TellListeners([&](IListener& listener)
                      { listener.OnAssignmentChanged(-1, lostController, lostChannel, 0.0f, 0.0f); });
    }
    if (controller != -1)
        TellListeners(
            [&](IListener& listener) {
                listener.OnAssignmentChanged(static_cast<int32_t>(paramId), controller, channel, 0.0f, 1.0f);
            });
    return true;
}

// Returns the index the configuration had, or -1 for an unknown name. The lock ends before the
// second half, because HasConfig and AddOrReplaceConfig take it themselves.
int32_t MidiConfigManager::DeleteConfig(const std::string& name)
{
    int32_t index = -1;
    bool wasCurrent = false;
    {
        std::lock_guard<std::mutex> lock(mEditMutex);
        const auto held = std::find_if(mConfigs.begin(), mConfigs.end(),
                                       [&name](const auto& c) { return c.mName == name; });
        if (held == mConfigs.end())
            return -1;
        index = static_cast<int32_t>(held - mConfigs.begin());
        mConfigs.erase(held);
        wasCurrent = name == mCurrentConfigName;
    }
    // The current one gone, the empty configuration takes its place.
    if (wasCurrent)
    {
        // Deleting Empty while it is current also ends here: it is already gone from the list, so
        // a fresh one is added.
        if (!HasConfig("Empty"))
            AddOrReplaceConfig("Empty", MidiConfigData());
        SetCurrentConfig("Empty");
    }
    return index;
}

void MidiConfigManager::SetAssignmentRelative(int32_t controller, int32_t channel, bool relative, bool)
{
    if (!MidiAssignmentConfig::IsValidKey(controller, channel))
        return;
    {
        std::lock_guard<std::mutex> lock(mEditMutex);
        // A pair without a parameter keeps no flag of its own.
        if (mEditable->mCCAssignments[MidiAssignmentConfig::Key(controller, channel)].mParamId != -1)
        {
            auto next = std::make_unique<MidiConfigData>(*mEditable);
            next->mCCAssignments[MidiAssignmentConfig::Key(controller, channel)].mRelative = relative;
            *mEditable = *next;
            Publish(std::move(next));
        }
    }
    // Without the mark the edit would never reach the list or a file.
    OnCurrentConfigEdited(false);
}

void MidiConfigManager::SetAssignmentRange(int32_t controller, int32_t channel, float minimum, float maximum)
{
    if (!MidiAssignmentConfig::IsValidKey(controller, channel))
        return;
    float storedMin = 0.0f;
    float storedMax = 1.0f;
    {
        std::lock_guard<std::mutex> lock(mEditMutex);
        const CCAssignment& current =
            mEditable->mCCAssignments[MidiAssignmentConfig::Key(controller, channel)];
        if (current.mParamId < 0)
            return;
        // Stored as MIDI steps, the way configurations keep them.
        mEditable->SetCCRange(controller, channel, minimum, maximum);
        // current refers into mEditable, so this reads what SetCCRange stored: a minimum of 0.5 is
        // reported as 64/127.
        storedMin = current.mMinimum;
        storedMax = current.mMaximum;
        Publish(std::make_unique<MidiConfigData>(*mEditable));
    }
    // Marked before the listeners hear of it, so that they show the edited
    // state (and the new "User" name of an edited reserved configuration).
    OnCurrentConfigEdited(false);
    TellListeners([&](IListener& listener)
                  { listener.OnAssignmentRangeChanged(controller, channel, storedMin, storedMax); });
}

void MidiConfigManager::SetAssignmentTakeoverMode(int32_t controller, int32_t channel, int32_t mode)
{
    if (!MidiAssignmentConfig::IsValidKey(controller, channel) || mode < ModeValue(TakeoverMode::none) ||
        mode > ModeValue(TakeoverMode::global))
        return;
    std::lock_guard<std::mutex> lock(mEditMutex);
    mEditable->mCCAssignments[MidiAssignmentConfig::Key(controller, channel)].mTakeoverMode = mode;
    Publish(std::make_unique<MidiConfigData>(*mEditable));
}

void MidiConfigManager::SetGlobalTakeoverMode(int32_t mode)
{
    // global is refused: ApplyTakeover looks the setting up once, and a 5 found there would then
    // act like none.
    if (mode < ModeValue(TakeoverMode::none) || mode > ModeValue(TakeoverMode::knob))
        return;
    std::lock_guard<std::mutex> lock(mEditMutex);
    mEditable->mGlobalTakeoverMode = mode;
    Publish(std::make_unique<MidiConfigData>(*mEditable));
}

void MidiConfigManager::OnCurrentConfigEdited(bool skip)
{
    if (skip)
        return;
    std::lock_guard<std::mutex> lock(mEditMutex);
    MarkCurrentConfigEditedHeld();
}

// Needs mEditMutex held, hence HasConfigIn and not HasConfig, which would lock again. The first
// edit of a reserved configuration goes on under the first free User name, so its entry in
// mConfigs stays as it was: with User1 and User2 in the list the working copy becomes User3.
void MidiConfigManager::MarkCurrentConfigEditedHeld()
{
    if (!mEditable->mModified && (mCurrentConfigName == "Default" || mCurrentConfigName == "Empty"))
    {
        std::string name;
        for (int n = 1;; ++n)
        {
            name = "User" + std::to_string(n);
            if (!HasConfigIn(name, mConfigs))
                break;
        }
        mCurrentConfigName = name;
        mEditable->mName = name;
    }
    mEditable->mModified = true;
}

// Writes an edited working copy into mConfigs under its current name. One that was renamed by its
// first edit is not in the list yet and is appended.
void MidiConfigManager::CommitCurrentConfig()
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    if (!mEditable->mModified)
        return;
    // Cleared before the copy is taken, so the stored entry is unmodified as well.
    mEditable->mModified = false;
    MidiConfigData committed = *mEditable;
    committed.mName = mCurrentConfigName;
    const auto held = std::find_if(mConfigs.begin(), mConfigs.end(),
                                   [this](const auto& c) { return c.mName == mCurrentConfigName; });
    if (held != mConfigs.end())
    {
        *held = std::move(committed);
        return;
    }
    mConfigs.push_back(std::move(committed));
    GetLogger().Log("midi", CLog::Warning,
                    "Cannot find current midi config in list. A new one will be created.");
}

bool MidiConfigManager::HasConfig(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    return HasConfigIn(name, mConfigs);
}

uint32_t MidiConfigManager::GetConfigCount() const
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    return static_cast<uint32_t>(mConfigs.size());
}

// An unknown name gives mEmptyConfig. The reference points into the manager and the lock ends with
// the call, so use it before the list next changes.
const MidiConfigData& MidiConfigManager::GetConfig(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    return GetConfigIn(name, mConfigs);
}

// Takes no lock; for a member list the caller holds mEditMutex. The first exact match wins.
int32_t MidiConfigManager::FindConfigIndex(const std::string& name, const std::vector<MidiConfigData>& list)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].mName == name)
            return static_cast<int32_t>(i);
    return -1;
}

bool MidiConfigManager::HasConfigIn(const std::string& name, const std::vector<MidiConfigData>& list)
{
    return FindConfigIndex(name, list) != -1;
}

const MidiConfigData& MidiConfigManager::GetConfigIn(const std::string& name,
                                                     const std::vector<MidiConfigData>& list) const
{
    const int32_t index = FindConfigIndex(name, list);
    return index == -1 ? mEmptyConfig : list[static_cast<std::size_t>(index)];
}

// Names that agree in their first 127 characters share one entry, and later searches must use the
// cut name. The working copy is not touched, even if it has the same name.
bool MidiConfigManager::AddOrReplaceConfig(const std::string& name, MidiConfigData config)
{
    if (name.empty())
    {
        GetLogger().Log("midi", CLog::Error, "A MIDI configuration without a name is not stored");
        return false;
    }
    config.mName = name.substr(0, MidiConfigData::kMaxNameLength);
    const std::string stored = config.mName;
    std::lock_guard<std::mutex> lock(mEditMutex);
    AddOrReplaceConfigIn(stored, std::move(config), mConfigs);
    return true;
}

void MidiConfigManager::AddOrReplaceConfigIn(const std::string& name, MidiConfigData config,
                                             std::vector<MidiConfigData>& list)
{
    config.mModified = false;
    const int32_t index = FindConfigIndex(name, list);
    if (index == -1)
        list.push_back(std::move(config));
    else
        list[static_cast<std::size_t>(index)] = std::move(config);
}

bool MidiConfigManager::IsCurrentConfigModified() const
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    return mEditable->mModified;
}

// Gives the key of a pair and reports broken bounds. If AssertFailed returns instead of throwing,
// the code runs on and the last check answers -1 for a pair outside the table.
int32_t MidiConfigManager::ControllerIndex(int32_t controller, int32_t channel)
{
    CLog& log = GetLogger();
    if (controller > static_cast<int32_t>(MidiAssignmentConfig::kNbControllersPerChannel) - 1)
        log.AssertFailed("inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel",
                         "IMidiAssignmentManager", __LINE__, "out of range CC");
    if (channel > static_cast<int32_t>(MidiAssignmentConfig::kNbChannels) - 1)
        log.AssertFailed("channel < MidiAssignmentConfig::kNbChannels", "IMidiAssignmentManager", __LINE__,
                         "out of range channel");
    // Computed in 64 bits so that a huge channel cannot overflow. The index range alone proves
    // little: controller 135 on channel 0 gives 135, the key of controller 5 on channel 1.
    const int64_t index = static_cast<int64_t>(controller) +
                          static_cast<int64_t>(MidiAssignmentConfig::kNbControllersPerChannel) * channel;
    if (index < 0 || index >= static_cast<int64_t>(MidiAssignmentConfig::kNbAssignableControllers))
        log.AssertFailed("result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers",
                         "IMidiAssignmentManager", __LINE__, "out of range controller index");
    // A pair outside the table never aliases another pair's entry.
    if (!MidiAssignmentConfig::IsValidKey(controller, channel))
        return -1;
    return static_cast<int32_t>(index);
}

// Searches the working copy, not the published table; key 150 gives controller 20 on channel 1.
// Both outputs are -1 when it returns false.
bool MidiConfigManager::GetControllerForParam(uint32_t paramId, int32_t& controller, int32_t& channel) const
{
    controller = -1;
    channel = -1;
    std::lock_guard<std::mutex> lock(mEditMutex);
    const std::vector<CCAssignment>& table = mEditable->mCCAssignments;
    for (uint32_t key = 0; key < table.size(); ++key)
        if (table[key].mParamId == static_cast<int32_t>(paramId))
        {
            controller = static_cast<int32_t>(key % MidiAssignmentConfig::kNbControllersPerChannel);
            channel = static_cast<int32_t>(key / MidiAssignmentConfig::kNbControllersPerChannel);
            return true;
        }
    return false;
}

void MidiConfigManager::SetLearnTarget(int32_t paramId)
{
    // Stored before the listeners are told, so it is already in place if one of them calls back.
    mLearnTarget = paramId;
    NotifyLearnSelectionChanged(paramId);
}

void MidiConfigManager::NotifyLearnSelectionChanged(int32_t paramId)
{
    TellListeners([paramId](IListener& listener) { listener.OnLearnSelectionChanged(paramId); });
}

bool MidiConfigManager::IsAssignmentRelative(int32_t controller, int32_t channel, bool controllerSide) const
{
    if (controller == -1 || !MidiAssignmentConfig::IsValidKey(controller, channel))
        return false;
    std::lock_guard<std::mutex> lock(mEditMutex);
    return CurrentConfigHeld(controllerSide)
        .mCCAssignments[MidiAssignmentConfig::Key(controller, channel)]
        .mRelative;
}

// The caller must not hold mEditMutex, which TellListeners locks.
void MidiConfigManager::NotifyCurrentConfigChanged()
{
    TellListeners([](IListener& listener) { listener.OnCurrentConfigChanged(); });
}

// Resets one key in each takeover table, so that other controllers keep their pickups. Keys from
// 2080 up are ignored.
void MidiConfigManager::ResetTakeoverStateOf(uint32_t key) noexcept
{
    if (key >= MidiAssignmentConfig::kNbAssignableControllers)
        return;
    for (auto& table : mTakeoverStates)
    {
        table[key].mLastControllerValue.store(-1.0f, std::memory_order_relaxed);
        table[key].mLastParamValue.store(-1.0f, std::memory_order_relaxed);
        table[key].mPickedUp.store(0, std::memory_order_relaxed);
    }
}

void MidiConfigManager::AddListener(IListener* listener)
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    // Null and repeated pointers are ignored, so one RemoveListener is enough.
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

// A listener may remove itself or another inside a callback: the running round walks a copy and
// looks each one up before calling it.
void MidiConfigManager::RemoveListener(IListener* listener)
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

} // namespace Velkaro::JuceVelkaroLib
