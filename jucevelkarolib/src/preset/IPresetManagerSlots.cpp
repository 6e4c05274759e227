// Loading a preset on a slot and switching the current preset between single
// and multi.
#include "jucevelkarolib/src/preset/IPresetManager.h"

#include <optional>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/preset/PresetChildParameters.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The caller passes its own __LINE__, so the log entry points at the statement that reported and
// not at this helper.
void PresetSlotManagerLog(int level, int line, const char* operation, const std::string& message)
{
    GetLogger().Log("preset", level, "IPresetManager:", line, " [ ", operation, " ] ", message);
}

// The edited identity and list of the manager (its own, or those of the
// part slot being edited).
bool IsPartEdited(const PresetData& current, int32_t slot)
{
    // Slot 0 is the main preset and part slots count from 1, so slot 2 needs at least two entries
    // in mSlots. The slot > 0 test must come before the cast, as a negative slot would turn into a
    // huge size. Once this holds, mSlots[slot - 1] is a valid index.
    return InstrumentIds::IsMultiHost(current.mId.mInstrumentId) && slot > 0 &&
           current.mSlots.size() >= static_cast<std::size_t>(slot);
}

// Meant for work done inside a destructor: an exception leaving one ends the process through
// std::terminate, so it is logged and stops here.
template <typename Step> void GuardSlotStep(Step&& step)
{
    try
    {
        step();
    }
    catch (...)
    {
        GetLogger().Log("preset", CLog::Error, "closing a preset change failed");
    }
}

// Brackets parameter changes of a child copy or load as one preset change,
// closed on every way out.
class ChildLoadingBracket
{
public:
    // The slot is kept by value, so the closing call names the slot that was opened even if the
    // manager's current slot changes in between.
    ChildLoadingBracket(IPresetManager& manager, int32_t slot) : mManager(manager), mSlot(slot)
    {
        mManager.SetPresetLoading(true, mSlot);
    }
    ~ChildLoadingBracket()
    {
        try
        {
            mManager.SetPresetLoading(false, mSlot);
        }
        catch (...)
        {
            GetLogger().Log("preset", CLog::Error, "closing a child load failed");
        }
    }
    // A copy would end the same loading phase a second time.
    ChildLoadingBracket(const ChildLoadingBracket&) = delete;
    ChildLoadingBracket& operator=(const ChildLoadingBracket&) = delete;

private:
    IPresetManager& mManager;
    int32_t mSlot;
};

// An undo transaction that is closed even when the change throws.
class SlotUndoTransaction
{
public:
    // The reverse flag is used at once, while merge is kept until the transaction ends. If
    // BeginTransaction throws, the object was never built and its destructor does not run, so no
    // transaction is ended that was not begun.
    SlotUndoTransaction(WrapperLib::IUndoSystem& undo, const std::string& name, bool reverse, bool merge)
        : mUndo(&undo), mMerge(merge)
    {
        mUndo->BeginTransaction(name, reverse);
    }
    ~SlotUndoTransaction()
    {
        try
        {
            Close();
        }
        catch (...)
        {
            GetLogger().Log("preset", CLog::Error, "closing an undo transaction failed");
        }
    }
    // Calling this before the destructor lets an exception from EndTransaction reach the caller;
    // the destructor would only log it. A second call does nothing.
    void Close()
    {
        if (mUndo == nullptr)
            return;
        // The member is cleared before EndTransaction runs. If that call throws, the destructor
        // finds null and does not end the transaction again.
        WrapperLib::IUndoSystem* undo = mUndo;
        mUndo = nullptr;
        undo->EndTransaction(mMerge);
    }
    SlotUndoTransaction(const SlotUndoTransaction&) = delete;
    SlotUndoTransaction& operator=(const SlotUndoTransaction&) = delete;

private:
    WrapperLib::IUndoSystem* mUndo;
    bool mMerge;
};

} // namespace

// Hands out a reference into mCurrentPreset: the part's entry when a part slot is edited, the main
// identity otherwise. A part reference dies as soon as mSlots is resized or replaced, so look it
// up again after such a step.
PresetDataId& IPresetManager::EditedIdentityOf(IPresetManager& manager)
{
    PresetData& current = manager.mCurrentPreset;
    if (IsPartEdited(current, manager.mCurrentSlot))
        return current.mSlots[static_cast<std::size_t>(manager.mCurrentSlot - 1)];
    return current.mId;
}

// For the main preset the list is mSlots itself, so writing through the pointer changes the part
// slots. For a part slot it is that part's own list, or null when none exists yet, which callers
// have to test.
std::vector<PresetDataId>* IPresetManager::EditedListOf(IPresetManager& manager)
{
    PresetData& current = manager.mCurrentPreset;
    if (!IsPartEdited(current, manager.mCurrentSlot))
        return &current.mSlots;
    if (current.mSlotPresetLists.size() >= static_cast<std::size_t>(manager.mCurrentSlot))
        return &current.mSlotPresetLists[static_cast<std::size_t>(manager.mCurrentSlot - 1)];
    return nullptr;
}

// Updates the record of what is loaded and sets no parameter; Load calls it after applying the
// values. Slot 0, or a source whose mode is 0, replaces the whole current preset, whatever slot
// was asked for. Otherwise only the one part slot is exchanged and the rest of the preset stays.
void IPresetManager::LoadPresetOnSlot(const PresetData& source, unsigned slot)
{
    PresetData& current = mCurrentPreset;
    if (slot == 0 || source.mId.mMode == 0)
    {
        if (&source != &current)
            current = source;
        // One list entry per part slot, so that EditedListOf finds one for each slot it is asked
        // about.
        if (slot == 0)
            current.mSlotPresetLists.resize(current.mSlots.size());
        mModified = false;
    }
    else
    {
        if (current.mSlots.empty())
            current.ConvertPresetToBrimselSlot(slot, source.mId.mMode);
        // The lists get the length of mSlots before either vector is indexed by slot below.
        current.mSlotPresetLists.resize(current.mSlots.size());
        current.RemoveSlot(slot);
        // Either preset may have fewer slots than the number asked for. With slot 2 and a source
        // holding one slot, nothing is copied.
        if (source.mSlots.size() >= slot && current.mSlots.size() >= slot)
            current.mSlots[slot - 1] = source.mSlots[slot - 1];
        if (source.mSlotPresetLists.size() >= slot && current.mSlotPresetLists.size() >= slot)
            current.mSlotPresetLists[slot - 1] = source.mSlotPresetLists[slot - 1];
        if (current.mSlots.size() >= slot)
        {
            // The main identity repeats the instrument and variation of its parts, so it has to
            // follow the slot just written.
            const PresetDataId& part = current.mSlots[slot - 1];
            if (slot == 2)
            {
                current.mId.mInstrumentPart2 = part.mInstrumentId;
                current.mId.mInstrumentPart2VariationIdx = part.mVariationIndex;
            }
            else
            {
                current.mId.mInstrumentPart1 = part.mInstrumentId;
                current.mId.mInstrumentPart1VariationIdx = part.mVariationIndex;
            }
        }
        // Values are merged by name: a name found in both takes the source's value, and a name
        // only the current preset has keeps its own.
        for (const auto& [name, value] : source.mParameterValues)
            current.mParameterValues[name] = value;
        for (const auto& [name, value] : source.mStringValues)
            current.mStringValues[name] = value;
    }
    if (mPresetParamWrapper)
    {
        // The versions are stamped with what the bridge reports now, replacing those that came
        // with the preset. Without a bridge they stay as loaded.
        current.mId.mInstrumentVersion =
            mPresetParamWrapper->GetInstrumentVersion(static_cast<int>(current.mId.mInstrumentId));
        for (PresetDataId& part : current.mSlots)
            part.mInstrumentVersion =
                mPresetParamWrapper->GetInstrumentVersion(static_cast<int>(part.mInstrumentId));
    }
    // Comes last because on the message thread the listeners are told before this call returns,
    // and they must find the finished record.
    PostMessage(kCurrentPresetChanged);
}

// Changes the identity only. Part slots and parameter values stay as they are.
bool IPresetManager::ConvertSingleOnSlot1ToMulti()
{
    PresetSlotManagerLog(CLog::Notice, __LINE__, "ConvertSingleOnSlot1ToMulti",
                         "Convert Single On Slot 1 To Multi " + PresetDataId::ToString(mCurrentPreset.mId));
    mCurrentPreset.mId.mMode = 1;
    mCurrentPreset.mId.mMadeFromSingle = true;
    mModified = true;
    PostMessage(kCurrentPresetChanged);
    return true;
}

// Drops no slot data here; it changes the mode and takes over the name of the part that remains.
// With two parts, removing slot 2 keeps the name in mSlots[0] and removing slot 1 the one in
// mSlots[1]. With another number of parts the name stays.
bool IPresetManager::TurnMultiToSingleByRemovingSlot(int slot)
{
    PresetSlotManagerLog(CLog::Notice, __LINE__, "TurnMultiToSingleByRemovingSlot",
                         "Turn Multi to Single By removing slot " + std::to_string(slot));
    mCurrentPreset.mId.mMode = 0;
    if (mCurrentPreset.mSlots.size() == 2)
        mCurrentPreset.mId.mName = mCurrentPreset.mSlots[slot == 2 ? 0 : 1].mName;
    PostMessage(kCurrentPresetChanged);
    return true;
}

// Fills the edited list with the single's identity, once for each part: a single X on an
// instrument of four parts gives X, X, X, X. With copy set, the parameter values of child 0 are
// also copied to the other children; without it those keep their own values.
void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool copy)
{
    PresetSlotManagerLog(CLog::Error, __LINE__, "ConvertCurrentEditedPresetFromSingleToMulti",
                         "Convert Single To Multi " + PresetDataId::ToString(EditedIdentityOf(*this)));
    if (EditedIdentityOf(*this).mMode == 1)
        return;
    WrapperLib::IUndoSystem* undo = GetUndoSystem();
    // Locals are destroyed in reverse order, so the transaction has to be declared before the
    // snapshot for the reset to run first.
    std::optional<SlotUndoTransaction> transaction;
    // The preset-change record is dropped before the transaction closes, on
    // every way out.
    struct SnapshotReset
    {
        // Stays null when the caller already has a transaction open; the record is then left for
        // the caller.
        IPresetManager* mManager = nullptr;
        ~SnapshotReset()
        {
            if (mManager != nullptr)
                GuardSlotStep([&] { mManager->ResetUndoSnapshot(); });
        }
    } snapshot;
    // An open transaction belongs to the caller, so the conversion joins it and neither begins nor
    // ends one.
    if (undo != nullptr && !undo->IsTransactionOpen())
    {
        BeginUndoablePresetChange(0);
        transaction.emplace(*undo, "Convert to Multi", true, true);
        snapshot.mManager = this;
    }

    // Taken by value before the mode is raised, so the list entries carry the identity as it was.
    const PresetDataId edited = EditedIdentityOf(*this);
    const uint32_t parts = PresetData::GetPartCount(edited.mInstrumentId);
    // Gives each part slot a list entry before EditedListOf looks for one. The same resize follows
    // the assignment because filling mSlots can change the number of slots.
    mCurrentPreset.mSlotPresetLists.resize(mCurrentPreset.mSlots.size());
    if (std::vector<PresetDataId>* list = EditedListOf(*this))
        list->assign(parts, edited);
    mCurrentPreset.mSlotPresetLists.resize(mCurrentPreset.mSlots.size());
    // The list may have been the part slots themselves: find the edited
    // identity again.
    EditedIdentityOf(*this).mMode = 1;

    if (copy)
    {
        RequirePresetParamWrapper();
        mPresetParamWrapper->SelectForChildCopy();
        // Child 0 is the source and is skipped: with four parts, children 1, 2 and 3 receive its
        // values.
        for (int32_t child = 1; child < static_cast<int32_t>(parts); ++child)
            CopyChildParametersWhileLoading(0, child);
    }
    UpdateModeParameter(mCurrentSlot);
    PostMessage(kCurrentPresetChanged);
}

// Resets only the mode. The list filled by the opposite conversion stays in place, and no undo
// transaction is opened here.
void IPresetManager::ConvertCurrentEditedPresetFromMultiToSingle()
{
    PresetDataId& edited = EditedIdentityOf(*this);
    PresetSlotManagerLog(CLog::Error, __LINE__, "ConvertCurrentEditedPresetFromMultiToSingle",
                         "Convert Multi To Single " + PresetDataId::ToString(edited));
    edited.mMode = 0;
    UpdateModeParameter(mCurrentSlot);
    PostMessage(kCurrentPresetChanged);
}

// Loads one child out of a preset file into a child of the edited slot, leaving the other
// children's parameters alone. The undo label counts children from 1, so target child 0 reads
// "Single 1 Load".
bool IPresetManager::LoadPresetFromFile(const PresetDataId& id, int sourceChild, int targetChild)
{
    WrapperLib::IUndoSystem* undo = GetUndoSystem();
    std::optional<SlotUndoTransaction> transaction;
    if (undo != nullptr && !undo->IsTransactionOpen())
        transaction.emplace(*undo, "Single " + std::to_string(targetChild + 1) + " Load : " + id.mName, true,
                            false);
    {
        // The inner block ends the loading phase before the transaction is closed below, so the
        // closing notice still falls inside the transaction.
        ChildLoadingBracket loading(*this, mCurrentSlot);
        RequirePresetParamWrapper();
        IPresetParamWrapper& wrapper = *mPresetParamWrapper;
        wrapper.SelectForChildCopy();

        PresetData read;
        if (mPresetBrowserController)
        {
            const std::string path = mPresetBrowserController->GetPresetFilePath(id, true);
            // A file that cannot be read leaves the record as far as the
            // reader got; the reader has said why.
            if (!path.empty())
                ReadPresetFile(path, read, true, true);
        }
        // The record is brought to the target child and then to the edited slot before any value
        // is applied. A negative source child counts as child 0.
        read.ConvertPresetChildXToChildY(sourceChild < 0 ? 0 : sourceChild, targetChild);
        read.ConvertPresetToBrimselSlot(static_cast<unsigned>(mCurrentSlot), 2);
        // Only the ids of the target child are listed, then handled in the same two passes as in
        // Load.
        const std::vector<uint32_t> ids = GetChildParameterIds(wrapper, targetChild, mCurrentSlot);
        ApplyPresetDataToParameters(wrapper, ids, read, mCurrentSlot);
        for (const uint32_t parameter : ids)
            wrapper.ApplyPresetValue(read, parameter);

        // Notes which preset the child now plays. A target outside the list leaves it unchanged,
        // and the sign is tested before the cast.
        std::vector<PresetDataId>* list = EditedListOf(*this);
        if (list != nullptr && targetChild >= 0 && static_cast<std::size_t>(targetChild) < list->size())
            (*list)[static_cast<std::size_t>(targetChild)] = id;
    }
    // Closed by hand so that a failure is passed to the caller and not just logged.
    if (transaction)
        transaction->Close();
    return true;
}

// Opens its own loading phase and selects the child parameters itself, so it works alone as well
// as from the conversion loop.
bool IPresetManager::CopyChildParametersWhileLoading(int sourceChild, int targetChild)
{
    ChildLoadingBracket loading(*this, mCurrentSlot);
    RequirePresetParamWrapper();
    mPresetParamWrapper->SelectForChildCopy();
    CopyChildParameters(*mPresetParamWrapper, sourceChild, targetChild, mCurrentSlot);
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
