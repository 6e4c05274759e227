/*
 * Carries preset work between the preset base class and the controller: loads, slot switches, undo
 * records, preferences, macros, SysEx banks and hardware display texts, and keeps usage statistics
 * of its own. A load is the main path: refusal check, wait for the audio thread, slot locks,
 * instruments for the parts, values through the base class, engine binding, then unlocking and
 * notices, in that order. LoadBracket takes the temporary state down again if the load is left
 * early. The controller pointer may be null, which is why methods test it before use.
 * mCurrentPreset is the shared record that the name, mode and slot queries read.
 */
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

// The writer alone: the reader drags in deprecated global bind placeholders.
#include <boost/property_tree/json_parser/error.hpp>

#include <boost/property_tree/json_parser/detail/write.hpp>
#include <boost/property_tree/ptree.hpp>

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/Timing.h"
#include "jucevelkarolib/src/dialogs/UserSampleImport.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"
#include "wrapperlib/src/params/FrameworkConstants.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/EngineHoldsLoad.h"
#include "wrapperlib/src/vst3/collaborators/ControllerPreferences.h"
#include "wrapperlib/src/vst3/collaborators/ControllerProcessingObjects.h"
#include "wrapperlib/src/vst3/collaborators/ISysexBankReader.h"
#include "wrapperlib/src/vst3/collaborators/PresetBundleSamples.h"
#include "wrapperlib/src/vst3/collaborators/PresetParamWrapper.h"

namespace Velkaro::WrapperLib
{

PresetManager::PresetManager(BaseController* controller)
    : mController(controller), mSessionStart(std::chrono::system_clock::now())
{
    // The wrapper takes the controller by reference, so it is made only when there is one;
    // GetSlotPresetData tests for both.
    if (mController != nullptr)
        mPresetParamWrapper = std::make_unique<PresetParamWrapper>(*this, *mController);
    const SpecialModes modes = DetectSpecialModes();
    mSoundDesignMarker = modes.mSoundDesignMode;
    mSoundDesignMode = modes.mSoundDesignActive;
    mValidatorMode = modes.mPresetValidatorMode;
    mCurrentPreset.mId.mInstrumentId = JuceVelkaroLib::InstrumentIds::kThisProduct;
}

PresetManager::~PresetManager()
{
    // The wrapper was given references to this manager and its controller, so it goes while the
    // manager is still whole.
    mPresetParamWrapper.reset();
    mStatistics.clear();
}

void PresetManager::SetCurrentSlot(int slot)
{
    // The base class takes the new slot even when there is no controller or the number is out of
    // range; only the GUI and mapping steps below are skipped then.
    IPresetManager::SetCurrentSlot(slot);
    if (mController == nullptr || slot < 0 || slot >= static_cast<int>(BaseController::kSlotCount))
        return;
    const auto part = static_cast<std::uint32_t>(slot);
    if (part != 0)
        mController->BuildSlotGui(part);
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    // The mapping manager gets the slot together with the instrument it holds at this moment, so a
    // later change of instrument is not seen through this call.
    mapping.SelectSlot(part, static_cast<std::uint32_t>(mController->GetSlot(part).mInstrumentId));
    // Mapping edit does not survive a switch to slot 0, while a switch to a part slot leaves it as
    // it was.
    if (part == 0 && mapping.IsAnyMappingEdit())
        mapping.SetMappingEditParam(false);
}

void PresetManager::RemovePartSlot(std::uint32_t slot)
{
    // Only a current preset that has both a name and a pack loses the slot; for any other the call
    // has no effect.
    if (!mCurrentPreset.mId.mName.empty() && !mCurrentPreset.mId.mPackName.empty())
        mCurrentPreset.RemoveSlot(slot);
}

std::set<std::string> PresetManager::GetFactoryBankNames() const
{
    return FactoryBankNames();
}

bool PresetManager::IsSettingState() const
{
    return mController != nullptr && mController->IsApplyingState();
}

bool PresetManager::IsPresetLoading() const
{
    return mController != nullptr && mController->IsLoadingPreset();
}

// Raises or lowers the loading state and opens or closes the undo record with it, so a call with
// true needs a later call with false, or the cancelling that ~LoadBracket does.
void PresetManager::SetPresetLoading(bool loading, int slot)
{
    if (mController == nullptr)
        return;
    mController->SetLoadingPreset(loading);
    std::uint32_t marker = 0;
    // The lookup serves as a test that the parameter exists, since the id it finds is not used
    // afterwards. Part slots and state restores leave the parameter alone.
    if (slot == 0 && !IsSettingState() && mController->GetDescriptorProxy().IsSlotMapped(0) &&
        mController->GetDescriptorProxy().FindFullParamIdByName(0, "PresetLoading", marker))
    {
        GetLogger().Log("audio_engine", CLog::Notice, "[Controller] set param PresetLoading to ",
                        loading ? 1 : 0);
        mController->SetReservedInternalValue("PresetLoading", 0, loading ? 1.0f : 0.0f);
    }
    if (loading)
    {
        // Raising ends here: listeners are told of the end of a load, not of its start.
        mController->BeginPresetLoadRecord(slot);
        return;
    }
    mController->EndPresetLoadRecord();
    // A listener may add or remove listeners while it is called, which would upset a loop over
    // mListeners itself. The loop runs over a copy and looks each one up again: if the first
    // listener removes the second, the second is skipped, and one added meanwhile is not called
    // this time.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->PresetLoadingEnded();
}

void PresetManager::UpdatePresetModeParam(int slot)
{
    if (mController == nullptr || slot < 0 || slot > 2)
        return;
    // Starts from the mode of the whole preset, which also stands in when the preset has no record
    // for the part. Slot 2 reads mSlots[1], so it needs at least two records.
    int32_t mode = mCurrentPreset.mId.mMode;
    if (slot != 0 && mCurrentPreset.mSlots.size() >= static_cast<std::size_t>(slot))
        mode = mCurrentPreset.mSlots[static_cast<std::size_t>(slot - 1)].mMode;
    // The parameter is a switch: mode 1 gives 1.0 and every other mode 0.0.
    mController->SetReservedInternalValue("PresetMode", static_cast<uint32_t>(slot), mode == 1 ? 1.0f : 0.0f);
}

void PresetManager::SetHardwareFilterMode(float value)
{
    if (mController != nullptr)
        mController->SetReservedInternalValue("Hardware MyrvanMk2 Filter Mode", 0, value);
}

void PresetManager::LoadPresetOnSlot(const JuceVelkaroLib::PresetData& source, unsigned slot)
{
    // A preset of a multi host with mode 0 that is put on slot 0 has its mode shown on slot 1
    // instead; in all other cases the mode parameter of the given slot is updated.
    const bool singleOfMultiHost =
        JuceVelkaroLib::InstrumentIds::IsMultiHost(source.mId.mInstrumentId) && source.mId.mMode == 0;
    IPresetManager::LoadPresetOnSlot(source, slot);
    UpdatePresetModeParam(singleOfMultiHost && slot == 0 ? 1 : static_cast<int>(slot));
}

// The loading state, the undo record, the slot locks and the wait state
// come down on every way out.
class PresetManager::LoadBracket
{
public:
    // The bracket uses the manager's controller without testing it, so it may be built only after
    // Load has ruled out null.
    PresetManager& mManager;
    int mSlot;
    ControllerSlot& mRecord;
    // The slots locked so far, in order. Unlock releases exactly these, so a Lock that stops half
    // way leaves none of them behind.
    std::vector<std::uint32_t> mLocked;
    // True until Close has begun; it tells the destructor whether the load was left early.
    bool mOpen = true;
    LoadBracket(PresetManager& manager, int slotIndex, ControllerSlot& record)
        : mManager(manager), mSlot(slotIndex), mRecord(record)
    {
        // If this throws, the destructor does not run, because the object was never fully built.
        mManager.SetPresetLoading(true, mSlot);
    }
    // Locks the slots a load touches. Slot 0 stands for the whole instrument and locks them all; a
    // part locks itself alone. With three slots, first 0 covers 0, 1 and 2, while first 2 covers
    // just 2. A first at or past the count locks nothing.
    void Lock(std::uint32_t first)
    {
        PlugInsMixer* mixer = mManager.mController->GetProcessingObjects().GetPlugInsMixer();
        PlugInsManager* slots = mManager.mController->GetProcessingObjects().GetPlugInsManager();
        if (mixer == nullptr || slots == nullptr)
            return;
        const std::uint32_t count = slots->GetSlotCount();
        const std::uint32_t last = first == 0 ? count : std::min(first + 1, count);
        for (std::uint32_t s = first; s < last; ++s)
        {
            mixer->LockSlot(true, s);
            // Noted after the lock is taken, so a lock that throws is not released later.
            mLocked.push_back(s);
        }
    }
    // Releases what Lock took and empties the list, so a second call, as the destructor makes
    // after Close, does nothing. The mixer is fetched anew and tested again.
    void Unlock() noexcept
    {
        PlugInsMixer* mixer = mManager.mController->GetProcessingObjects().GetPlugInsMixer();
        for (const std::uint32_t s : mLocked)
        {
            // Caught for each slot separately, so that one failure does not keep the remaining
            // slots locked, and because an exception leaving a noexcept function ends the process.
            try
            {
                if (mixer != nullptr)
                    mixer->LockSlot(false, s);
            }
            catch (...)
            {
            }
        }
        mLocked.clear();
    }
    // The regular end of a load. The slots are unlocked before the loading state falls, so the
    // listeners told by SetPresetLoading run without these locks held.
    void Close()
    {
        Unlock();
        // Cleared before the call below: if a listener throws, the destructor does not cancel the
        // undo record that has already been ended.
        mOpen = false;
        mManager.SetPresetLoading(false, mSlot);
    }
    ~LoadBracket()
    {
        Unlock();
        // Set on both ways out, so the next load finds the state at 0 and can arm its own wait.
        mRecord.mSwitchWaitState.store(0, std::memory_order_relaxed);
        if (!mOpen)
            return;
        // The early exit cancels the undo record instead of ending it, and lowers the state
        // directly, without telling the listeners. The destructor may be running because of an
        // exception, and a second one leaving it would end the process.
        try
        {
            mManager.mController->CancelPresetLoadRecord();
            mManager.mController->SetLoadingPreset(false);
            if (mSlot == 0 && !mManager.IsSettingState())
                mManager.mController->SetReservedInternalValue("PresetLoading", 0, 0.0f);
        }
        catch (...)
        {
        }
    }
};

// Runs a whole load on the slot and answers true when the base class loaded the preset and the
// engine took its values. Without a controller it answers true and does nothing.
bool PresetManager::Load(JuceVelkaroLib::PresetData& preset, int slot)
{
    if (mController == nullptr)
        return true;
    CTiming timing("PresetManager::Load", CLog::Notice, true);
    // A refused preset changes nothing: not the loading state, not the
    // history, not the engine.
    if (IsRefusedForLoad(preset))
        return IPresetManager::Load(preset, slot);
    // A slot number outside the range works on slot 0's record and locks, -1 for example, while
    // the base class still gets the number as it was given.
    const std::uint32_t part = slot >= 0 && slot < static_cast<int>(BaseController::kSlotCount)
                                   ? static_cast<std::uint32_t>(slot)
                                   : 0u;
    ControllerSlot& slotRecord = mController->GetSlot(part);
    // The exchange comes first in the condition, so the flag is taken down even when the other
    // tests fail, and it covers one load at most. It counts for slot 0 alone, outside a state
    // restore and for presets that are not of a multi host.
    const bool engineHolds = std::exchange(mEngineHoldsNextLoad, false) && part == 0 && !IsSettingState() &&
                             !JuceVelkaroLib::InstrumentIds::IsMultiHost(preset.mId.mInstrumentId);
    // Declared before the bracket: its marks stay away from the engine too.
    const BaseController::EngineHoldsLoad engineScope(*mController, engineHolds);

    // The audio thread counts 50 ms of sound from here, so that the engine
    // has played out "PresetLoading" going up before its slot is taken away.
    const bool armWait = !engineHolds && mWaitForAudio && !IsSettingState() &&
                         slotRecord.mSwitchWaitState.load(std::memory_order_relaxed) == 0;
    if (armWait)
        mController->ArmSwitchSettling(slotRecord);

    LoadBracket bracket(*this, slot, slotRecord);

    if (slot == 0)
        mController->GetParamMappingMgr().ResetForPresetLoad(0);
    if (!engineHolds)
    {
        // The wait has to come before the locks: the audio thread must still be able to render the
        // slot while its sound plays out.
        WaitForAudioToPlayOut(slotRecord);
        bracket.Lock(part);
    }
    // The wait is over, whether it was played out or ran out, and the state goes back to 0 before
    // instruments are changed.
    slotRecord.mSwitchWaitState.store(0, std::memory_order_relaxed);

    // The parts need their instruments before the base class sets values, since each instrument
    // brings its own parameters. The list is kept for the preferences step after the load.
    const std::vector<std::uint32_t> preloaded = PreloadMultiParts(preset, part);

    const bool loaded = IPresetManager::Load(preset, slot);
    // Values that the user locked against preset loads come back, in the
    // engine too.
    {
        // An inner scope that lifts the hold for the locked values: an engine that already has the
        // program does not have these, so they must reach it. The outer scope's setting applies
        // again after the block.
        const BaseController::EngineHoldsLoad locked(*mController, false);
        mController->RestoreLockedPresetValues(part);
    }
    // The engine of the loaded slot takes the new values, its notes
    // silenced, while the slot is still locked; one that holds the program
    // already plays on.
    const bool bound = engineHolds || mController->BindSlotParameters(part);
    // Closed before the notices below, so those who get them find the slots unlocked and the
    // loading state down.
    bracket.Close();
    mController->NotifySlotChanged(4, part);
    if (loaded)
    {
        // A part slot's own settings come back with the instrument it plays.
        for (const std::uint32_t s : preloaded)
            mController->GetPreferenceStores().LoadSlotPreferences(s);
        ShowLoadOnHardware(slot);
    }
    // A load that failed part way may still have changed values: the host
    // re-reads them either way.
    mController->OnPresetLoaded(slot);
    // A failed binding makes the answer false even though the preset's values are in place.
    return loaded && bound;
}

// Holds the calling thread while the audio thread plays out its sound. It ends as soon as the wait
// state is no longer 1, and after kMaxAudioWaitSleeps sleeps of at least one millisecond in any
// case, so a host that has stopped calling for blocks cannot hang the load. If processing has not
// started it returns at once.
void PresetManager::WaitForAudioToPlayOut(ControllerSlot& slotRecord)
{
    if (mController->IsProcessStarted() && mWaitForAudio)
        for (int sleeps = 0;
             sleeps < kMaxAudioWaitSleeps && slotRecord.mSwitchWaitState.load(std::memory_order_relaxed) == 1;
             ++sleeps)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The parts of a multi preset get their instruments before the values
// arrive.
std::vector<std::uint32_t> PresetManager::PreloadMultiParts(const JuceVelkaroLib::PresetData& preset,
                                                            std::uint32_t part)
{
    std::vector<std::uint32_t> preloaded;
    if (JuceVelkaroLib::InstrumentIds::IsMultiHost(preset.mId.mInstrumentId))
    {
        // Part records start with slot 1 at index 0, so slot 2 reads mSlots[1]. Callers must check
        // the size first and must not pass 0.
        const auto instrumentOf = [&preset](std::uint32_t s)
        { return static_cast<std::int32_t>(preset.mSlots[s - 1].mInstrumentId); };
        if (part != 0)
        {
            // A preset with too few records puts instrument 0, meaning none, into the part, so the
            // part does not keep the previous instrument. The slot still counts as preloaded.
            std::int32_t instrument = 0;
            if (preset.mSlots.size() < part)
                GetLogger().Log("preset", CLog::Info, "Cannot get instrument on slot ", part, " - only ",
                                preset.mSlots.size(), " slots availables");
            else
                instrument = instrumentOf(part);
            mController->PreloadEngine(part, instrument);
            preloaded.push_back(part);
        }
        else
        {
            // A load on slot 0 prepares parts 1 and 2 as far as the preset has records; with one
            // record, part 2 is left as it is.
            for (std::uint32_t s = 1; s <= 2 && s <= preset.mSlots.size(); ++s)
            {
                mController->PreloadEngine(s, instrumentOf(s));
                preloaded.push_back(s);
            }
        }
    }
    // Empty for presets that are not of a multi host, and then no slot preferences are reloaded
    // after the load.
    return preloaded;
}

void PresetManager::ShowLoadOnHardware(int slot)
{
    // Without a browser there is nothing to browse from and nothing to show.
    if (!mPresetBrowserController)
        return;
    JuceVelkaroLib::PresetBrowserController& browser = *mPresetBrowserController;
    const std::string name = slot != 0 ? GetLoadedPartName(slot) : GetCurrentPartOrPresetName();
    browser.SetLoadedPresetName(name);
    const JuceVelkaroLib::HardwareDisplayName lines{browser.GetDisplayLabel({}), name};
    // The short text, unless the keyboard browses its filters.
    if (!browser.mFilterBrowsing)
        ShowOnHardwareDisplay(browser.GetBrowseDisplayText(lines, name));
    // A load the controller keyboard asked for, or one made while it browses
    // filters, is spoken and shown in full: the user may not be looking at
    // the screen.
    const bool stepped = browser.mPreviousHeld || browser.mNextHeld;
    if (!browser.mFilterBrowsing && !stepped && !browser.mValidateHeld)
        return;
    // Stepping through presets speaks the bare name, to be quick; any other load that gets here is
    // announced as "Loaded" and the name.
    browser.GetTextToSpeechManager().Speak(stepped ? name : "Loaded " + name);
    if (!lines.title.empty() && !lines.name.empty())
        ShowOnHardwareDisplay(BaseController::FormatHardwareDisplayName(lines, true, false));
}

// Names what the user is editing: with a multi preset and current slot 2 this is the name in
// mSlots[1]. On slot 0, for a single instrument, or when the part has no record, it is the name of
// the whole preset.
std::string PresetManager::GetCurrentPartOrPresetName() const
{
    const bool multi = JuceVelkaroLib::InstrumentIds::IsMultiHost(mCurrentPreset.mId.mInstrumentId);
    if (multi && mCurrentSlot > 0 && static_cast<std::size_t>(mCurrentSlot) <= mCurrentPreset.mSlots.size())
        return mCurrentPreset.mSlots[static_cast<std::size_t>(mCurrentSlot - 1)].mName;
    return mCurrentPreset.mId.mName;
}

std::string PresetManager::GetLoadedPartName(int slot) const
{
    const std::vector<JuceVelkaroLib::PresetDataId>* parts = &mCurrentPreset.mSlots;
    const bool multi = JuceVelkaroLib::InstrumentIds::IsMultiHost(mCurrentPreset.mId.mInstrumentId);
    // While a part of a multi is being edited, the slot number refers to that part's own preset
    // list, not to the parts of the multi. With part 2 edited and slot 1 loaded, the name is
    // mSlotPresetLists[1][0].
    if (multi && mCurrentSlot > 0 && static_cast<std::size_t>(mCurrentSlot) <= mCurrentPreset.mSlots.size())
    {
        const auto edited = static_cast<std::size_t>(mCurrentSlot);
        parts = edited <= mCurrentPreset.mSlotPresetLists.size()
                    ? &mCurrentPreset.mSlotPresetLists[edited - 1]
                    : nullptr;
    }
    // Slots count from 1 here, so 0 and numbers past the list give an empty name.
    if (parts == nullptr || slot < 1 || static_cast<std::size_t>(slot) > parts->size())
        return std::string();
    return (*parts)[static_cast<std::size_t>(slot - 1)].mName;
}

void PresetManager::ShowOnHardwareDisplay(const std::string& text)
{
    if (mController != nullptr)
        mController->GetOutputHWDisplay().SendDisplayText(text);
}

void PresetManager::AddFilesToExport(JuceVelkaroLib::PresetData& preset,
                                     std::vector<JuceVelkaroLib::FileToExport>& files, bool inAppExport)
{
    if (mController != nullptr)
        mController->GetPresetBundleSamples().CollectPresetSamples(preset, files, inAppExport);
}

void PresetManager::PrepareImportedFiles(JuceVelkaroLib::PresetData& preset,
                                         std::vector<JuceVelkaroLib::FileToImport>& files, bool inAppExport)
{
    if (mController != nullptr)
        mController->GetPresetBundleSamples().ImportPresetSamples(preset, files, inAppExport);
}

// An empty preset that carries the product's own instrument id; the other fields keep their
// initial values.
JuceVelkaroLib::PresetData PresetManager::GetDefaultPresetData() const
{
    JuceVelkaroLib::PresetData preset;
    preset.mId.mInstrumentId = JuceVelkaroLib::InstrumentIds::kThisProduct;
    return preset;
}

bool PresetManager::GetGuiPref(const std::string& name, float& value) const
{
    // GUI preferences are kept with slot 0, whichever slot is being edited. The answer is false
    // without a controller.
    return mController != nullptr &&
           mController->GetPreferenceStores().GetPreferences(0).GetGuiFloatPref(name, value);
}

void PresetManager::SetGuiPref(const std::string& name, bool save, float value)
{
    if (mController == nullptr)
        return;
    mController->GetPreferenceStores().GetPreferences(0).SetGuiFloatPref(name, value);
    // Without save the value lives in memory until something else saves slot 0's preferences.
    if (save)
        mController->GetPreferenceStores().SavePreferences(0);
}

bool PresetManager::GetGuiTextPref(const std::string& name, std::string& value) const
{
    return mController != nullptr &&
           mController->GetPreferenceStores().GetPreferences(0).GetStringPref(name, value);
}

void PresetManager::SetGuiTextPref(const std::string& name, const std::string& value, bool save)
{
    if (mController == nullptr)
        return;
    mController->GetPreferenceStores().GetPreferences(0).SetStringPref(name, value);
    if (save)
        mController->GetPreferenceStores().SavePreferences(0);
}

void PresetManager::IncrementStatistic(const std::string& category, const std::string& key)
{
    auto& text = mStatistics[category][key];
    long long count = 0;
    try
    {
        // stoll reads leading digits and throws when there are none or the number is too large.
        // "12" becomes "13", while "abc" starts over and becomes "1".
        count = text.empty() ? 0 : std::stoll(text);
    }
    catch (const std::exception&)
    {
        // A value set as text counts from nothing.
        count = 0;
    }
    text = std::to_string(count + 1);
    GetLogger().Log("stats", CLog::Info, "[Section] ", category, " [Property] ", key, " : ", text);
}

void PresetManager::SetStatistic(const std::string& category, const std::string& key,
                                 const std::string& value)
{
    mStatistics[category][key] = value;
    GetLogger().Log("stats", CLog::Info, "[Section] ", category, " [Property] ", key, " : ", value);
}

std::string PresetManager::GetUsageStatisticsFolder()
{
    // The desktop folder already ends with "/": the record lands in
    // "<desktop>//stats_data", which every file system reads as one folder.
    std::string desktop;
    GetSpecialFolder(SpecialFolder::Desktop, desktop);
    return desktop + "/stats_data";
}

std::string PresetManager::WriteUsageStatistics()
{
    return WriteUsageStatistics(GetUsageStatisticsFolder());
}

std::string PresetManager::WriteUsageStatistics(const std::string& folder)
{
    try
    {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        char date[64] = {};
        if (::ctime_r(&seconds, date) != nullptr)
            SetStatistic("Session", "Date", date);
        // Measured on the system clock from the construction of this manager, so a change of the
        // computer's clock during the session shifts it.
        const auto duration = std::chrono::duration_cast<std::chrono::seconds>(now - mSessionStart).count();
        SetStatistic("Session", "Duration (s)", std::to_string(duration));
        // The session entries above are set even when the record is not wanted; an empty path
        // tells the caller that no file was written.
        if (!GetLogger().IsEnabled("stats", CLog::Notice))
            return std::string();

        boost::property_tree::ptree categories;
        for (const auto& [category, entries] : mStatistics)
        {
            boost::property_tree::ptree keys;
            // The path type splits at dots, so a key "a.b" ends up as "b" inside "a". Entries are
            // read from mStatistics as text and stay text in the JSON.
            for (const auto& [key, value] : entries)
                keys.put(boost::property_tree::ptree::path_type(key, '.'), value);
            categories.put_child(boost::property_tree::ptree::path_type(category, '.'), keys);
        }
        boost::property_tree::ptree root;
        root.put_child("Session", categories);
        std::ostringstream text;
        // Called directly because just the writer's headers are included; the last argument asks
        // for indented output.
        boost::property_tree::json_parser::write_json_internal(text, root, std::string(), true);

        std::tm local{};
        ::localtime_r(&seconds, &local);
        char name[64] = {};
        std::strftime(name, sizeof(name), "%Y_%m_%d_%H_%M_%S", &local);
        JuceVelkaroLib::IPresetManager::CreateFolders(folder);
        // Instances closed in the same second (a host closing a project)
        // each keep their own record.
        std::string path = folder + "/" + name + "_stats.json";
        // Takes the first free name: if "<time>_stats.json" exists, "<time>_2_stats.json" is tried
        // next, then 3 and so on. The limit keeps the search from running on without end.
        for (int copy = 2; std::filesystem::exists(path) && copy < 1000; ++copy)
            path = folder + "/" + name + "_" + std::to_string(copy) + "_stats.json";
        // The file appears whole or not at all.
        if (!ReplaceFileContents(path, text.str()).empty())
            return std::string();
        return path;
    }
    catch (...)
    {
        // Statistics never stand in the way of closing the plug-in.
        return std::string();
    }
}

std::string PresetManager::GetImportedFilesFolder() const
{
    // Carried files are user samples: they go nowhere but the user's own
    // samples folder.
    return JuceVelkaroLib::UserSampleImport::GetUserSamplesFolder();
}

void PresetManager::BeginPresetUndo(int kind)
{
    if (mController != nullptr)
        mController->BeginPresetLoadRecord(kind);
}

void PresetManager::RecordPresetUndo()
{
    if (mController != nullptr)
        mController->EndPresetLoadRecord();
}

void PresetManager::CancelPresetUndo()
{
    if (mController != nullptr)
        mController->CancelPresetLoadRecord();
}

namespace
{

void PresetManagerLog(const char* category, int level, const std::string& message)
{
    GetLogger().Log(category, level, message);
}

} // namespace

void PresetManager::SetSoundDesignMode(bool on)
{
    // The mode applies to this session first, whatever becomes of the file.
    mSoundDesignMode = on;
    const std::string folder = CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/Velkaro";
    // An unwritable folder only loses the setting for the next start.
    std::error_code error;
    // This overload reports trouble through the error code and does not throw; a missing folder is
    // not created.
    if (!std::filesystem::is_directory(folder, error))
        return;
    if (const std::string failure = ReplaceFileContents(folder + "/sounddesignmode.txt", on ? "1" : "0");
        !failure.empty())
        PresetManagerLog("preset", CLog::Warning, "could not keep the sound design mode: " + failure);
}

void PresetManager::SetHardwareFilterDisplay(int itemIndex)
{
    if (mController == nullptr)
        return;
    const InstrumentParamDescProxy& proxy = mController->GetDescriptorProxy();
    std::uint32_t id = 0;
    if (!proxy.FindFullParamIdByName(0, "Hardware MyrvanMk2 Filter Display", id))
        return;
    const ItemList* items = proxy.GetDescriptor(id).mItemList;
    const std::size_t count = items != nullptr ? items->mItemNames.size() : 0;
    // Item numbers are spread evenly over 0 to 1: item 2 of 5 gives 2 / 4 = 0.5. A list with one
    // item or none gives 0, which avoids dividing by zero.
    const float value = count > 1 ? static_cast<float>(itemIndex) / static_cast<float>(count - 1) : 0.0f;
    mController->SetReservedInternalValue("Hardware MyrvanMk2 Filter Display", 0, value);
}

std::string PresetManager::FormatHardwareDisplayName(const std::string& title, const std::string& name,
                                                     bool modified, bool bracketed) const
{
    return BaseController::FormatHardwareDisplayName({title, name}, modified, bracketed);
}

void PresetManager::SetBrowsingParameter(int32_t row)
{
    if (mController == nullptr || row < 0)
        return;
    const InstrumentParamDescProxy& proxy = mController->GetDescriptorProxy();
    std::uint32_t id = 0;
    if (!proxy.FindFullParamIdByName(0, "Hardware MyrvanMk2 Filter Mode", id))
        return;
    const ItemList* items = proxy.GetDescriptor(id).mItemList;
    const std::size_t count = items != nullptr ? items->mItemNames.size() : 0;
    // A row past the end picks the last item: row 9 of 5 items becomes item 4, and the value 4 / 4
    // = 1.0. With an empty list the item is 0.
    const std::size_t item = std::min(static_cast<std::size_t>(row), count > 0 ? count - 1 : 0);
    const float value = count > 1 ? static_cast<float>(item) / static_cast<float>(count - 1) : 0.0f;
    mController->SetReservedInternalValue("Hardware MyrvanMk2 Filter Mode", 0, value);
}

void PresetManager::SetMapControllerTab(float value)
{
    if (mController != nullptr)
        mController->SetReservedInternalValue("MapControllerTab", 0, value);
}

float PresetManager::GetMapControllerTab() const
{
    if (mController == nullptr)
        return 0.0f;
    std::uint32_t id = 0;
    if (!mController->GetDescriptorProxy().FindFullParamIdByName(0, "MapControllerTab", id))
        return 0.0f;
    // Ordinary parameters are read as a value, internal ones as raw bytes below.
    if (!ParameterIds::IsInternal(id))
        return mController->GetParamValue(id);
    std::uint32_t size = 0;
    const void* data = nullptr;
    mController->GetParamData(id, &size, &data);
    // Data that is not exactly one float gives -1, which sets it apart from the 0 answered when
    // the parameter or the controller does not exist.
    if (size != sizeof(float) || data == nullptr)
        return -1.0f;
    float value = 0.0f;
    // Copied byte by byte, since the pointer comes without a promise about alignment or type.
    std::memcpy(&value, data, sizeof(float));
    return value;
}

bool PresetManager::HasGlobalChanges() const
{
    // An instrument in the second part counts as a global change by itself, and this is tested
    // before the controller is needed.
    if (mCurrentPreset.mSlots.size() == 2 && mCurrentPreset.mSlots[1].mInstrumentId != 0)
        return true;
    if (mController == nullptr)
        return false;
    static const std::vector<std::string> kGlobalParameters = {"FX1_SELECTOR",
                                                               "FX2_SELECTOR",
                                                               "Master_ParamEq_LFShelvGain",
                                                               "Master_ParamEq_PeakGain1",
                                                               "Master_ParamEq_HFShelvGain",
                                                               "MASTER"};
    const InstrumentParamDescProxy& proxy = mController->GetDescriptorProxy();
    for (const std::string& name : kGlobalParameters)
    {
        std::uint32_t id = 0;
        if (!proxy.FindFullParamIdByName(0, name, id))
        {
            PresetManagerLog("parameters", CLog::Error, "Unknown parameter " + name);
            continue;
        }
        // An exact comparison, so the smallest step away from the reset value counts. A name the
        // instrument does not know is logged and passed over, and does not count as a change.
        if (mController->GetParamValue(id) != proxy.GetDescriptor(id).mResetValue)
            return true;
    }
    return false;
}

int PresetManager::RebuildMacroNames(int32_t mode, uint32_t macroIndex, bool single)
{
    if (mController == nullptr)
        return 0;
    return mController->GetParamMappingMgr().InitMacroNames(mode, macroIndex, single) ? 1 : 0;
}

bool PresetManager::ReloadSlotMappings(uint32_t slot, bool resetMappings, bool applyMacroDefaults)
{
    if (mController == nullptr)
        return false;
    mController->GetParamMappingMgr().LoadCurrentSlot(2, resetMappings, applyMacroDefaults, slot, false);
    return true;
}

bool PresetManager::ReloadMacrosOfSlot(uint32_t slot, uint32_t macroIndex, bool oneMacro)
{
    if (mController == nullptr || slot >= BaseController::kSlotCount)
        return false;
    mController->RefreshMacroMappings(static_cast<int32_t>(slot), macroIndex, oneMacro);
    return true;
}

int32_t PresetManager::ApplyState(JuceVelkaroLib::PresetData& state)
{
    if (mController == nullptr)
        return 1;
    // The controller's own result code is passed on; without a controller the answer is 1.
    return mController->setStateFromPresetData(state, true);
}

JuceVelkaroLib::PresetData PresetManager::GetSlotPresetData(uint32_t slot)
{
    if (mController == nullptr || !mPresetParamWrapper)
        return JuceVelkaroLib::PresetData();
    // The wrapper has to be switched to capturing before the base class reads the values through
    // it on the next line.
    mPresetParamWrapper->SelectForPresetCapture();
    return GetPresetDataFromParamWrapper(*mPresetParamWrapper, *this, static_cast<int>(slot));
}

bool PresetManager::IsReservedSwitchOn(uint32_t reservedIndex) const
{
    if (mController == nullptr)
        return false;
    std::int32_t id = -1;
    // Both a failed lookup and a negative id count as off; the test also makes the cast to
    // unsigned below sound.
    if (!mController->GetReservedParamId(reservedIndex, &id, 0) || id < 0)
        return false;
    return mController->GetParamValue(static_cast<std::uint32_t>(id)) > 0.0f;
}

std::string PresetManager::GetParamNameFromDisplayName(const std::string& displayName) const
{
    if (mController == nullptr || !mController->GetDescriptorProxy().IsSlotMapped(0))
        return std::string();
    // Searches slot 0's parameters in table order, so if two share a display name the first one
    // wins. The test above makes sure the slot has a table before it is fetched.
    for (const ParamDescriptor& descriptor :
         mController->GetDescriptorProxy().GetInstrumentParamDesc(0).GetVstDescriptors())
        if (descriptor.mDisplayName == displayName)
            return descriptor.mName;
    return std::string();
}

bool PresetManager::SetPresetParamValue(uint32_t id, float value)
{
    return mController != nullptr && mController->SetParamFromPreset(id, ParamValue(value), false);
}

bool PresetManager::SetPresetParamData(uint32_t id, const std::string& bytes)
{
    return mController != nullptr &&
           mController->SetParamFromPreset(
               id, ParamValue(bytes.data(), static_cast<std::uint32_t>(bytes.size())), false);
}

bool PresetManager::CanImportSysexBank(const std::string& path) const
{
    // Makes a reader just to see whether one exists for the file; it is dropped again at once.
    return mController != nullptr && mController->CreateSysexBankReader(path) != nullptr;
}

std::string PresetManager::GetSysexPresetName(std::size_t index, std::size_t count,
                                              const std::string& readerName, const std::string& path)
{
    std::string prefix;
    // Numbers start at 1 and get at least two digits so that names sort in bank order: index 4
    // gives "05 " and index 99 gives "100 ". A bank with a single preset gets no number.
    if (count != 1)
    {
        prefix = std::to_string(index + 1);
        if (prefix.size() < 2)
            prefix = "0" + prefix;
        prefix += " ";
    }
    std::string name = readerName;
    constexpr std::string_view kRemoved = "\\/:*?\"<>|";
    // Characters that file systems refuse in names are taken out, not replaced: "A/B:1" becomes
    // "AB1". If nothing is left, the bank file's name without its extension is used.
    name.erase(std::remove_if(name.begin(), name.end(),
                              [&](char c) { return kRemoved.find(c) != std::string_view::npos; }),
               name.end());
    if (name.empty())
        name = std::filesystem::path(path).stem().string();
    return prefix + name;
}

bool PresetManager::ImportSysexBank(const std::string& path, std::vector<JuceVelkaroLib::PresetData>& presets,
                                    const std::string& bankName)
{
    const std::unique_ptr<ISysexBankReader> reader =
        mController != nullptr ? mController->CreateSysexBankReader(path) : nullptr;
    // No controller and no reader for the file are the same to the caller: false, with the list
    // untouched.
    if (!reader)
        return false;
    const std::size_t count = reader->GetPresetCount();
    for (std::size_t i = 0; i < count; ++i)
    {
        JuceVelkaroLib::PresetData preset;
        preset.mId.mName = GetSysexPresetName(i, count, reader->GetPresetName(i), path);
        preset.mId.mPackName = bankName + "_Sysex";
        preset.mId.mSoundDesigner = "SysEx";
        preset.mId.mType = "Keys";
        preset.mId.mSubtype.clear();
        preset.mId.mMode = 0;
        preset.mId.mIsFactory = false;
        preset.mId.mInstrumentId = JuceVelkaroLib::InstrumentIds::kThisProduct;
        preset.mParameterValues = reader->GetParameterValues(i);
        preset.mStringValues = reader->GetStringValues(i);
        // Presets are appended, and the whole list, including whatever the caller already had in
        // it, goes to the database below. A bank without presets still answers true.
        presets.push_back(std::move(preset));
    }
    AddPresetsToDataBase(presets, false);
    return true;
}

bool PresetManager::IsLoadUnderWay() const
{
    const JuceVelkaroLib::PresetData* pending = mPresetLoader.GetPendingPreset();
    // A checked preset that waits in the loader counts as a load too, provided it has a name and a
    // pack; an empty pending record does not.
    return IsPresetLoading() ||
           (pending != nullptr && !pending->mId.mName.empty() && !pending->mId.mPackName.empty());
}

bool PresetManager::ConvertSingleOnSlot1ToMulti()
{
    // Changing the preset's form while a load runs would pull the slots from under it, so the call
    // is refused and the caller gets false.
    if (IsLoadUnderWay())
    {
        PresetManagerLog("preset", CLog::Warning, "Cannot convert to multi during a preset load");
        return false;
    }
    IPresetManager::ConvertSingleOnSlot1ToMulti();
    // A preset checked for the old form is not loaded into the new one.
    mPresetLoader.Reset();
    return true;
}

bool PresetManager::TurnMultiToSingleByRemovingSlot(int slot)
{
    if (IsLoadUnderWay())
    {
        PresetManagerLog("preset", CLog::Warning, "Cannot come back to single during a preset load");
        return false;
    }
    IPresetManager::TurnMultiToSingleByRemovingSlot(slot);
    // As in the conversion to multi, a preset that is still pending was checked against the old
    // form and is dropped.
    mPresetLoader.Reset();
    return true;
}

void PresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool copy)
{
    IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(copy);
    // The conversion may change the mode of the edited slot, so its mode parameter is brought in
    // line afterwards.
    UpdatePresetModeParam(mCurrentSlot);
}

UndoSystem* PresetManager::GetUndoSystem() const
{
    // The undo system belongs to the controller; the pointer must not be deleted or kept longer
    // than the controller lives.
    return mController != nullptr ? &mController->GetUndoSystem() : nullptr;
}

} // namespace Velkaro::WrapperLib
