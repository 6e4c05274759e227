// The preset manager's state: the current preset, the listeners and their
// notifications, loading a preset's values through the parameter bridge.
#include "jucevelkarolib/src/preset/IPresetManager.h"

#include <filesystem>
#include <system_error>

#include <chrono>
#include <cmath>
#include <stdexcept>

#include <juce_events/juce_events.h>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/Timing.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/preset/IPresetManagerMessageListener.h"
#include "jucevelkarolib/src/preset/PresetChildParameters.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

std::string PresetManagerTag(int line, const char* operation)
{
    return std::string("IPresetManager:") + std::to_string(line) + " [ " + operation + " ] ";
}

constexpr char kNoBrowserControllerMessage[] = "The preset Browser Controller hasn't been created yet";

} // namespace

IPresetManager::IPresetManager()
    : mResourcesFolder(CSingleton<Resources>::GetInstance()->GetResourcesFolder())
{
}

// Takes the manager down in a fixed order: the bridge, the message listener, then the registered
// listeners, which are told last.
IPresetManager::~IPresetManager()
{
    // The bridge first: it points back into this manager.
    mPresetParamWrapper.reset();
    // JUCE messages hold only a weak reference to their listener, so notifications still queued
    // are dropped and cannot reach the destroyed manager.
    mMessageListener.reset();
    // Listeners that outlive the manager (GUI widgets released later) stop
    // reaching it.
    const std::set<IListener*> listeners = mListeners;
    // The set is emptied first and the loop walks a copy, so a listener that unregisters itself
    // while being told does not disturb the loop.
    mListeners.clear();
    for (IListener* listener : listeners)
        listener->PresetManagerGone(*this);
}

// For codes that need no preset, slot or index; those fields keep the defaults of Notification.
void IPresetManager::PostMessage(int32_t code)
{
    Notification notification;
    notification.mCode = code;
    PostNotification(notification);
}

// On the message thread the listeners are told before this returns, so callers must have finished
// their changes. From another thread, or when no message manager exists, the notification is
// queued and the caller goes on at once.
void IPresetManager::PostNotification(const Notification& notification)
{
    // Asks without creating, since a message manager created here would take the calling thread
    // for the message thread.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        Deliver(notification);
        return;
    }
    // Created when the first notification has to be queued; direct deliveries do not need it.
    if (!mMessageListener)
        mMessageListener = std::make_unique<IPresetManagerMessageListener>(*this);
    // JUCE takes ownership of the message object, so nothing here deletes it.
    mMessageListener->postMessage(new IPresetManagerMessageListener::Message(notification));
}

// Tells the registered listeners about one notification. PostNotification calls it directly on the
// message thread, and the message listener calls it for queued notifications.
void IPresetManager::Deliver(const Notification& notification)
{
    // Codes outside this range are ignored. A new code has to lie inside it and get its own case
    // below, as the default case announces a preset selection.
    if (notification.mCode < kPresetSelected || notification.mCode > kCurrentPresetRestored)
        return;
    // A listener may remove itself, or another, while it is told.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
    {
        // The copy may still hold a listener that an earlier one removed and perhaps destroyed, so
        // each pointer is checked against the live set before it is used.
        if (mListeners.count(listener) == 0)
            continue;
        DeclarativeUI::GuardGuiCallback(
            "Deliver", nullptr,
            [&]
            {
                switch (notification.mCode)
                {
                case kPresetManagerChanged:
                    listener->PresetManagerChanged();
                    break;
                case kCurrentPresetChanged:
                    listener->CurrentPresetChanged();
                    break;
                case kCurrentPresetRestored:
                    listener->CurrentPresetRestored();
                    break;
                default:
                    listener->PresetSelected(notification.mPresetId, notification.mSlot, notification.mIndex);
                    break;
                }
            });
    }
}

// JUCE calls this on the message thread, which puts queued notifications on the same thread as the
// direct ones. Messages of another type are ignored.
void IPresetManagerMessageListener::handleMessage(const juce::Message& message)
{
    const auto* notification = dynamic_cast<const Message*>(&message);
    if (notification == nullptr)
        return;
    mManager.Deliver(notification->mNotification);
}

void IPresetManager::NotifyPresetSelected(const PresetDataId& id, int slot, int index)
{
    // Without listeners, nothing is built or queued.
    if (mListeners.empty())
        return;
    Notification notification;
    notification.mCode = kPresetSelected;
    notification.mPresetId = id;
    notification.mSlot = slot;
    notification.mIndex = index;
    PostNotification(notification);
}

// Announces a choice and marks the preset modified; it loads nothing. Slot 0 is the main preset, a
// higher slot a part, and index picks an entry of a multi. On a multi, slot 0 with index 1
// announces mSlots[1]; slot 2 with index 0 announces mSlotPresetLists[1][0] if that part is a
// multi. An index that picks nothing announces the whole identity with index -1.
void IPresetManager::SelectPresetInSlot(int slot, int index)
{
    mModified = true;
    PresetDataId announced;
    int announcedSlot = slot;
    int announcedIndex = -1;
    if (slot != 0)
    {
        // A slot without a record announces nothing, but the modified mark set above remains.
        if (slot < 0 || mCurrentPreset.mSlots.size() < static_cast<std::size_t>(slot))
            return;
        const PresetDataId& part = mCurrentPreset.mSlots[static_cast<std::size_t>(slot - 1)];
        const auto* list = mCurrentPreset.mSlotPresetLists.size() >= static_cast<std::size_t>(slot)
                               ? &mCurrentPreset.mSlotPresetLists[static_cast<std::size_t>(slot - 1)]
                               : nullptr;
        // The index counts only if the part is a multi and its list reaches that far. The sign is
        // tested before the cast, as -1 would become a huge size.
        if (part.mMode == 1 && list != nullptr && index >= 0 &&
            static_cast<std::size_t>(index) < list->size())
        {
            announced = (*list)[static_cast<std::size_t>(index)];
            announcedIndex = index;
        }
        else
        {
            announced = part;
        }
    }
    else if (mCurrentPreset.mId.mMode == 1 && index >= 0 &&
             static_cast<std::size_t>(index) < mCurrentPreset.mSlots.size())
    {
        announced = mCurrentPreset.mSlots[static_cast<std::size_t>(index)];
        announcedIndex = index;
    }
    else
    {
        announced = mCurrentPreset.mId;
    }
    NotifyPresetSelected(announced, announcedSlot, announcedIndex);
}

// Only the first change is announced: further calls find the flag set and return, until loading a
// whole preset clears it in LoadPresetOnSlot. This keeps a moving control from sending a
// notification for each step.
void IPresetManager::MarkPresetModified(uint32_t, int slot, int partIndex)
{
    const bool wasModified = mModified;
    mModified = true;
    if (wasModified || mListeners.empty())
        return;
    // The change still counts as a modification when the slot has no record; it is just not
    // announced.
    if (slot < 0 || (slot > 0 && mCurrentPreset.mSlots.size() < static_cast<std::size_t>(slot)))
        return;
    SelectPresetInSlot(slot, partIndex);
}

// Announces the main identity for whatever slot is given, where SelectPresetInSlot would announce
// the part.
void IPresetManager::NotifyCurrentPresetSelected(int slot)
{
    mModified = true;
    NotifyPresetSelected(mCurrentPreset.mId, slot, -1);
}

// On a host that is not a multi host the identity is taken as it is. On a multi host, an identity
// that already is a multi of such a host only takes over the host's instrument id and keeps its
// slots. All others are wrapped: the main identity becomes the host's with mode 0, and the preset
// moves into the first part slot.
void IPresetManager::SetCurrentPresetId(const PresetDataId& id, uint32_t hostInstrumentId)
{
    mCurrentPreset.mId = id;
    if (!InstrumentIds::IsMultiHost(hostInstrumentId))
        return;
    PresetDataId& current = mCurrentPreset.mId;
    if (InstrumentIds::IsMultiHost(current.mInstrumentId))
    {
        current.mInstrumentId = hostInstrumentId;
        if (current.mMode != 0)
            return;
    }
    current.mMode = 0;
    current.mInstrumentId = hostInstrumentId;
    mCurrentPreset.mSlots.resize(2);
    // The first part gets the identity as passed in, with its own instrument, while the main
    // identity has already taken the host's. A single of instrument 14 thus leaves 14 in mSlots[0]
    // and an empty identity in mSlots[1].
    mCurrentPreset.mSlots[0] = id;
    mCurrentPreset.mSlots[1] = PresetDataId();
}

// Follows the same rule as EditedIdentityOf but returns a copy, which stays valid when the slots
// change. Keep the two conditions alike.
PresetDataId IPresetManager::GetEditedPresetId() const
{
    if (InstrumentIds::IsMultiHost(mCurrentPreset.mId.mInstrumentId) && mCurrentSlot > 0 &&
        mCurrentPreset.mSlots.size() >= static_cast<std::size_t>(mCurrentSlot))
        return mCurrentPreset.mSlots[static_cast<std::size_t>(mCurrentSlot - 1)];
    return mCurrentPreset.mId;
}

// The copying counterpart of EditedListOf: a part slot without a list gives an empty list here,
// where the other returns null.
std::vector<PresetDataId> IPresetManager::GetEditedPresetList() const
{
    if (InstrumentIds::IsMultiHost(mCurrentPreset.mId.mInstrumentId) && mCurrentSlot > 0 &&
        mCurrentPreset.mSlots.size() >= static_cast<std::size_t>(mCurrentSlot))
    {
        if (mCurrentPreset.mSlotPresetLists.size() >= static_cast<std::size_t>(mCurrentSlot))
            return mCurrentPreset.mSlotPresetLists[static_cast<std::size_t>(mCurrentSlot - 1)];
        return {};
    }
    return mCurrentPreset.mSlots;
}

// Callers dereference the bridge right after this call, so it must not return when there is none.
void IPresetManager::RequirePresetParamWrapper() const
{
    if (!mPresetParamWrapper)
        ThrowCException("You need to define a mPresetParamWrapper to use this function ");
}

// For callers that cannot go on without a controller. Methods here that can do without one test
// the member themselves.
PresetBrowserController& IPresetManager::GetPresetBrowserController() const
{
    if (!mPresetBrowserController)
        throw std::runtime_error(kNoBrowserControllerMessage);
    return *mPresetBrowserController;
}

// Only builds the controller. The manager does not use it until it is handed to
// SetPresetBrowserController.
std::unique_ptr<PresetBrowserController>
IPresetManager::CreatePresetBrowserController(const std::string& databasePath,
                                              std::vector<std::string> instruments)
{
    return std::make_unique<PresetBrowserController>(databasePath, this, std::move(instruments));
}

// Null takes the present controller away and ends there. Otherwise the controller is stored first,
// so GetPresetBrowserController already finds it while the playlist, initialising and database
// steps run.
void IPresetManager::SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller)
{
    mPresetBrowserController = std::move(controller);
    if (!mPresetBrowserController)
        return;
    mPresetBrowserController->CreatePlaylistController();
    mPresetBrowserController->Initialise();
    auto* resources = CSingleton<Resources>::GetInstance();
    const bool selfCheckHost = resources->IsGuiLibraryTestHost() || resources->IsWrapperTestHost();
    mPresetBrowserController->PopulateDatabase(true, !selfCheckHost, false);
}

// Follows the database in use when there is a controller, so preset paths built on it stay next to
// that database.
std::string IPresetManager::GetDatabaseFolder() const
{
    if (mPresetBrowserController)
        return GetParentFolder(mPresetBrowserController->GetDatabasePath());
    return GetPresetsFolder();
}

// Fractions are cut off, not rounded: 1.9 seconds give 1.
uint64_t IPresetManager::GetCurrentTimeSeconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// Works on a copy, so the manager's own record stays unchanged. Which parameters are captured
// depends on the select call made on the wrapper beforehand, so the caller has to make the right
// one.
PresetData IPresetManager::GetPresetDataFromParamWrapper(IPresetParamWrapper& wrapper,
                                                         const IPresetManager& manager, int slot)
{
    PresetData copy = manager.mCurrentPreset;
    wrapper.PrepareSlotData(copy, slot);
    for (const uint32_t id : wrapper.GetParameterIds(slot))
        wrapper.CapturePresetValue(copy, id);
    return copy;
}

// A preset needs both a name and a pack name; one with a name but an empty pack name is refused.
// Snapshots are exempt while mLoadingSnapshot is set.
bool IPresetManager::IsRefusedForLoad(const PresetData& preset) const
{
    return !mLoadingSnapshot && (preset.mId.mName.empty() || preset.mId.mPackName.empty());
}

// Raises the exemption from the name check just for this load and lowers it on every way out. The
// flag goes back to false, not to its earlier value, so these calls are not meant to be nested.
bool IPresetManager::LoadSnapshot(PresetData& preset)
{
    struct SnapshotMark
    {
        bool& mFlag;
        explicit SnapshotMark(bool& flag) : mFlag(flag) { mFlag = true; }
        ~SnapshotMark() { mFlag = false; }
    } mark(mLoadingSnapshot);
    return Load(preset, 0);
}

bool IPresetManager::LoadPresetFromBrowser(const PresetDataId& id, int slot)
{
    // A missing controller gives an empty path as well, so the one check below covers both cases.
    const std::string path =
        mPresetBrowserController ? mPresetBrowserController->GetPresetFilePath(id, true) : std::string();
    if (path.empty())
    {
        GetLogger().Log("preset", CLog::Error, PresetManagerTag(__LINE__, "LoadPresetFromBrowser"),
                        "no preset file for ", PresetDataId::ToString(id));
        return false;
    }
    // The loader has said why a file could not be read.
    if (mPresetLoader.InitPresetToLoad(slot, path, 0, 0) != PresetLoader::kLoadable)
        return false;
    // Loads what InitPresetToLoad has just prepared, so it may run only after that call has
    // answered kLoadable.
    return mPresetLoader.LoadPendingPreset();
}

// False means no controller, no path or a failed read. After a failed read, out may be partly
// filled, so use it only on true.
bool IPresetManager::ReadPresetFileOfId(const PresetDataId& id, PresetData& out) const
{
    if (!mPresetBrowserController)
        return false;
    const std::string path = mPresetBrowserController->GetPresetFilePath(id, true);
    return !path.empty() && ReadPresetFile(path, out, true, true);
}

// Looks on disk under the path derived from the identity and does not ask the controller, so it
// also works without one. With the error code passed, a failing lookup does not throw and counts
// as not existing.
bool IPresetManager::PresetFileExists(const PresetDataId& id) const
{
    std::error_code error;
    return std::filesystem::exists(
        PresetDataId::GetFilePath(id, GetDatabaseFolder() + "/" + GetInstrumentName(id.mInstrumentId)),
        error);
}

PresetData IPresetManager::GetCurrentPresetData()
{
    RequirePresetParamWrapper();
    // The selection has to come before the capture, as it decides which ids are listed. Slot 0
    // then covers every present slot.
    mPresetParamWrapper->SelectForPresetCapture();
    return GetPresetDataFromParamWrapper(*mPresetParamWrapper, *this, 0);
}

PresetData IPresetManager::GetDefaultPresetData() const
{
    return PresetData();
}

// Gives an empty string without a bridge, unlike the id listings below, which throw.
std::string IPresetManager::GetParameterDisplayName(uint32_t id) const
{
    return mPresetParamWrapper ? mPresetParamWrapper->GetParameterDisplayName(id) : std::string();
}

std::string IPresetManager::GetParameterName(uint32_t id) const
{
    return mPresetParamWrapper ? mPresetParamWrapper->GetParameterName(id) : std::string();
}

// Makes no selection of its own: the result covers whatever set the latest select call on the
// bridge has chosen.
std::vector<uint32_t> IPresetManager::GetSlotParameterIds(unsigned slot) const
{
    RequirePresetParamWrapper();
    return mPresetParamWrapper->GetParameterIds(static_cast<int>(slot));
}

std::vector<uint32_t> IPresetManager::GetSlotParameterIdsForStorage(unsigned slot) const
{
    RequirePresetParamWrapper();
    // Although the method is const, the bridge keeps this selection afterwards, so later listings
    // are affected until another select call.
    mPresetParamWrapper->SelectForStorage();
    return mPresetParamWrapper->GetParameterIds(static_cast<int>(slot));
}

std::vector<uint32_t> IPresetManager::GetMidiAssignableParamIds(int32_t part) const
{
    RequirePresetParamWrapper();
    mPresetParamWrapper->SelectMidiAssignableParameters();
    // A negative part counts as 0, which covers every present slot.
    return mPresetParamWrapper->GetParameterIds(part < 0 ? 0 : part);
}

// Selects the parameter set, refuses a preset without names, applies the values and only then
// updates the record. A refusal returns false before any parameter has changed.
bool IPresetManager::Load(PresetData& preset, int slot)
{
    RequirePresetParamWrapper();
    IPresetParamWrapper& wrapper = *mPresetParamWrapper;
    if (IsRestoringState())
        wrapper.SelectForStateRestore();
    else
        wrapper.SelectForPresetLoad();
    if (IsRefusedForLoad(preset))
    {
        GetLogger().Log(
            "preset", CLog::Error, PresetManagerTag(__LINE__, "Load"),
            "can not load a preset that has no bank nor preset name : ", PresetDataId::ToString(preset.mId));
        return false;
    }
    std::string label = "IPresetManager: Load Preset " + PresetDataId::ToString(preset.mId);
    for (const PresetDataId& part : preset.mSlots)
        label += "\n Single - " + PresetDataId::ToString(part);
    CTiming timing(label, CLog::Notice, true);

    // The loading mark comes down on every way out, a throwing parameter
    // included.
    struct LoadingMark
    {
        bool& mFlag;
        explicit LoadingMark(bool& flag) : mFlag(flag) { mFlag = true; }
        ~LoadingMark() { mFlag = false; }
    };
    {
        LoadingMark mark(mLoading);
        // A preset of a multi host with mode 0 sets the parameters of every slot, whatever slot
        // was asked for. This matches LoadPresetOnSlot, which replaces the whole record for mode
        // 0.
        const bool wholeMulti = InstrumentIds::IsMultiHost(preset.mId.mInstrumentId) && preset.mId.mMode == 0;
        const std::vector<uint32_t> ids = wrapper.GetParameterIds(wholeMulti ? 0 : slot);
        ApplyPresetDataToParameters(wrapper, ids, preset, slot);
        for (const uint32_t id : ids)
            wrapper.ApplyPresetValue(preset, id);
    }
    // Runs once the loading mark is down and the parameters hold their new values, so listeners
    // see both in step. If a parameter throws, this line is not reached and the record still names
    // the previous preset.
    LoadPresetOnSlot(preset, static_cast<unsigned>(slot));
    return true;
}

// Compares the numeric values now playing with those stored in the file. A file that cannot be
// read counts as different.
bool IPresetManager::PlaysOtherThanFile(const std::string& path)
{
    PresetData stored;
    if (!ReadPresetFile(path, stored, false, true))
        return true;
    const PresetData playing = GetCurrentPresetData();
    // Leaves room for rounding between float and file: 0.5 against 0.500005 is the same, 0.5
    // against 0.50002 is not.
    constexpr float kSameValue = 1e-5f;
    for (const auto& [name, value] : playing.mParameterValues)
    {
        const auto found = stored.mParameterValues.find(name);
        // A parameter the file does not hold counts as a difference; that test must come first, as
        // found may not be dereferenced then.
        if (found == stored.mParameterValues.end() || std::abs(found->second - value) > kSameValue)
            return true;
    }
    return false;
}

} // namespace Velkaro::JuceVelkaroLib
