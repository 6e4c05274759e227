/*
 * Records changes into numbered transactions and walks back and forth through them. Recordings all
 * pass through RecordChange, which drops the change, merges it into the current transaction or
 * starts a new one. Undo and Redo go through SetCurrentTransactionNumber, which sets mTarget and
 * steps towards it. mApplying stays up from there to EndWalk, also while a waiting walk sits in
 * the message queue, and blocks recording and further walks meanwhile. mCurrent and the cursor of
 * each transaction hold how far a walk got, so a resumed one goes on from that change.
 */
#include "wrapperlib/src/params/UndoSystem.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <juce_events/juce_events.h>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "wrapperlib/src/params/LambdaUndoableChange.h"
#include "wrapperlib/src/params/ParameterUndoableChange.h"

namespace Velkaro::WrapperLib
{

namespace
{

// Windows are compared as the float of the nanosecond difference.
constexpr float kUndoMergeWindowNs = 1.2e8f;
constexpr float kUndoClearQuietNs = 3e9f;

// A negative difference counts as within the window, so a time noted ahead of the clock still
// reads as recent.
bool UndoWithin(int64_t now, int64_t then, float window)
{
    return static_cast<float>(now - then) < window;
}

int64_t UndoSteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void UndoPostToMessageThread(std::function<void()> work)
{
    // getInstance creates the message manager on first use, so there is one before the call is
    // posted.
    juce::MessageManager::getInstance();
    juce::MessageManager::callAsync(std::move(work));
}

} // namespace

UndoSystem::UndoSystem() : UndoSystem(UndoSteadyNow, UndoPostToMessageThread) {}

UndoSystem::UndoSystem(Clock clock, Poster poster) : mClock(std::move(clock)), mPoster(std::move(poster)) {}

UndoSystem::~UndoSystem()
{
    // A resumption still queued tests this flag, or finds it gone, before it touches a member.
    mAlive->store(false);
    // Newest first, like a clear.
    while (!mTransactions.empty())
        mTransactions.pop_back();
}

void UndoSystem::RecordFunctionChange(ChangeFunction redo, ChangeFunction undo,
                                      const std::string& description)
{
    RecordChange(std::make_unique<LambdaUndoableChange>(std::move(redo), std::move(undo), description));
}

void UndoSystem::RecordFunctionChange(ChangeFunction redo, ChangeFunction undo,
                                      const std::string& description, const void* owner)
{
    RecordChange(
        std::make_unique<LambdaUndoableChange>(std::move(redo), std::move(undo), description, owner));
}

void UndoSystem::RecordSoundChange(ChangeFunction redo, ChangeFunction undo, const std::string& description)
{
    RecordChange(
        std::make_unique<LambdaUndoableChange>(std::move(redo), std::move(undo), description, nullptr, true));
}

void UndoSystem::PurgeChangesOwnedBy(const void* owner)
{
    // Sound changes are recorded with a null owner, so a null here must not be taken as one to
    // match.
    if (owner == nullptr)
        return;
    // A walk could be waiting on one of the changes about to go.
    if (mApplying)
        EndWalk();
    bool removed = false;
    for (auto& transaction : mTransactions)
    {
        auto& changes = transaction->GetChanges();
        const std::size_t before = changes.size();
        std::erase_if(changes,
                      [owner](const std::unique_ptr<UndoableChange>& c) { return c->GetOwner() == owner; });
        if (changes.size() != before)
        {
            removed = true;
            transaction->mCursor = transaction->GetChangeCount();
        }
    }
    if (!removed)
        return;
    // Counted before the erase, while positions still hold. Only empty transactions in effect move
    // mCurrent: at state 3 of 5, with the first and the last one empty, it becomes 2.
    int32_t emptyBeforeCurrent = 0;
    for (int32_t i = 0; i < mCurrent && i < static_cast<int32_t>(mTransactions.size()); ++i)
        if (mTransactions[static_cast<size_t>(i)]->IsEmpty())
            ++emptyBeforeCurrent;
    std::erase_if(mTransactions, [](const std::unique_ptr<UndoTransaction>& t) { return t->IsEmpty(); });
    mCurrent -= emptyBeforeCurrent;
    NotifyListeners();
}

// The index is a state number: 0 is the start, and n names transaction n-1, the one that led to
// that state. Past the end the text is empty.
std::string UndoSystem::GetTransactionDescription(uint32_t index) const
{
    if (index == 0)
        return "Initial State";
    if (index > mTransactions.size())
        return std::string();
    return DescribeTransaction(*mTransactions[index - 1]);
}

void UndoSystem::Undo()
{
    if (CanUndo())
        SetCurrentTransactionNumber(static_cast<uint32_t>(mCurrent - 1));
}

void UndoSystem::Redo()
{
    if (CanRedo())
        SetCurrentTransactionNumber(static_cast<uint32_t>(mCurrent + 1));
}

void UndoSystem::ClearHistory()
{
    // Destroying a change may run code of whatever its functions captured; with this flag up,
    // anything that code tries to record is dropped.
    mApplying = true;
    // A walk waiting to resume has nothing left to walk through.
    ++mWalkGeneration;
    while (!mTransactions.empty())
    {
        auto& changes = mTransactions.back()->GetChanges();
        while (!changes.empty())
            changes.pop_back();
        mTransactions.pop_back();
    }
    mCurrent = 0;
    // With the set empty, even the start of the cleared history is no clean point until one is
    // marked. mNextSerial goes on counting, so no serial is used again.
    mCleanSerials.clear();
    // Starts the quiet time in which PassesRecordingGate lets through only open gestures and
    // preset loads.
    mClearTime = mClock();
    mApplying = false;
    NotifyListeners();
}

void UndoSystem::MarkCleanPoint(bool alone)
{
    if (alone)
        mCleanSerials.clear();
    // The serial is kept, not the position, since positions shift and are reused. After a step
    // back from state 3 to 2 and a new edit, state 3 exists again, but its transaction has a new
    // serial and does not match the old point.
    mCleanSerials.insert(mCurrent == 0 ? 0 : mTransactions[static_cast<size_t>(mCurrent - 1)]->mSerial);
}

void UndoSystem::MarkSavedPoint()
{
    // A save forgets the earlier points. The handler is called directly below because no walk ends
    // here to do it.
    MarkCleanPoint(true);
    if (mOnCleanPoint)
        mOnCleanPoint();
    NotifyListeners();
}

bool UndoSystem::IsAtCleanPoint() const
{
    if (mCurrent > static_cast<int32_t>(mTransactions.size()))
        return false;
    const uint64_t serial = mCurrent == 0 ? 0 : mTransactions[static_cast<size_t>(mCurrent - 1)]->mSerial;
    return mCleanSerials.count(serial) != 0;
}

void UndoSystem::Close()
{
    // Lowered first, so no queued resumption can act on the emptied history. The clear still tells
    // the listeners, so those registered must be alive at this call.
    mAlive->store(false);
    ClearHistory();
}

void UndoSystem::SetCurrentTransactionNumber(uint32_t number)
{
    // A request made during a walk is dropped, not queued. A number equal to mCurrent is accepted:
    // nothing is stepped, but EndWalk still runs and tells the listeners.
    if (number > mTransactions.size() || mApplying)
        return;
    mTarget = static_cast<int32_t>(number);
    mApplying = true;
    ++mWalkGeneration;
    mWalkRetries = 0;
    // Reset once for each walk, not at each resumption, so that parameters set before a wait still
    // count as touched.
    mWalkTouched.clear();
    mWalkTouchedAll = false;
    UpdateCurrentTransactionNumber();
}

// Creates no transaction yet: mForceNew makes the first recorded change start one under this name,
// and mTransactionOpen then lets later changes join without a time limit. A transaction that gets
// no change leaves no entry. A pending name is dropped.
void UndoSystem::BeginTransaction(const std::string& name, bool reverseUndo)
{
    mTransactionOpen = true;
    mForceNew = true;
    mOpenReverseUndo = reverseUndo;
    mNextName = name;
    mPending = false;
}

void UndoSystem::EndTransaction(bool allowMerge)
{
    // With allowMerge the next change may still join by time; without it, that change starts a
    // transaction of its own. The name is cleared so that one left unused cannot pass to a later
    // transaction.
    mTransactionOpen = false;
    mForceNew = !allowMerge;
    mNextName.clear();
}

void UndoSystem::SetPendingTransactionName(const std::string& name)
{
    // Inside an open transaction the name is ignored. Outside, it waits 120 ms for a change, which
    // RecordChange then puts into a new transaction of that name.
    if (mTransactionOpen)
        return;
    mPendingName = name;
    mPendingTime = mClock();
    mPending = true;
}

bool UndoSystem::HasPendingTransactionName() const
{
    return mPending && UndoWithin(mClock(), mPendingTime, kUndoMergeWindowNs);
}

// A null change means the kind is not known yet; within the quiet time after a clear, only an open
// gesture then passes. An mClearTime of 0 stands for no clear so far.
bool UndoSystem::PassesRecordingGate(int64_t now, const UndoableChange* change) const
{
    if (mApplying || !mEnabled)
        return false;
    // For a while after a clear (a restored state, a new instance) what
    // follows by itself, the engine's answers to the values, is not an
    // edit. What the musician does then is: a gesture is recorded from its
    // press on, whole, and a preset picked is a step.
    if (mClearTime != 0 && UndoWithin(now, mClearTime, kUndoClearQuietNs))
        return !mOpenEdits.empty() || (change != nullptr && change->IsPresetLoad());
    return true;
}

bool UndoSystem::IsEchoOfWalk(const UndoableChange& change, int64_t now) const
{
    if (mLastApplyTime == 0 || !UndoWithin(now, mLastApplyTime, kUndoMergeWindowNs))
        return false;
    // A change without a parameter (a GUI reaction to the walk, say) cannot
    // be told apart from the walk's own echo, so it is dropped: kept, it
    // would cut the redo tail the walk just made.
    const auto id = change.GetParamId();
    if (!id)
        return true;
    // Once a walk has gone through a preset load, any parameter may echo it. Otherwise, if the
    // walk set parameter 7, a change of 7 arriving 50 ms later is dropped and one of 8 is
    // recorded.
    return mWalkTouchedAll || mWalkTouched.count(*id) != 0;
}

// The order of the tests matters. With nothing to join, or a redo tail ahead, a new transaction is
// needed; a forced start comes next, and an open transaction then outranks the preset and time
// rules below.
bool UndoSystem::WouldMerge(int64_t elapsed, const UndoableChange* change) const
{
    if (!CanUndo() || CanRedo() || mForceNew)
        return false;
    if (mTransactionOpen)
        return true;
    // A gesture begun after a preset load is the musician's next step,
    // however soon it comes, and so is a preset load after an edit: joined,
    // one UNDO would take back both, and the edits a load replaced would
    // not come back with it.
    if (mGestureStart && mTransactions[static_cast<size_t>(mCurrent - 1)]->HoldsPresetLoad())
        return false;
    if (change != nullptr && change->IsPresetLoad())
        return false;
    // The first change of a gesture has only the 120 ms window to join by. Later ones join however
    // long the gesture is held, even after a pause of half a second.
    return static_cast<float>(elapsed) < kUndoMergeWindowNs || (!mOpenEdits.empty() && !mGestureStart);
}

bool UndoSystem::WillStartNewTransaction() const
{
    const int64_t now = mClock();
    if (!PassesRecordingGate(now, nullptr))
        return false;
    // Asked without a kind, so a preset load can start a transaction even where this says false. A
    // pending name is not counted either; HasPendingTransactionName tells of that.
    return !WouldMerge(now - mLastChangeTime, nullptr);
}

void UndoSystem::SetLastTransactionReverseUndo(bool reverseUndo)
{
    if (!PassesRecordingGate(mClock(), nullptr))
        return;
    // Between BeginTransaction and its first change there is no transaction to carry the order
    // yet, so it is kept for the one RecordChange creates.
    if (mForceNew)
        mOpenReverseUndo = reverseUndo;
    else if (!mTransactions.empty())
        mTransactions.back()->mReverseUndo = reverseUndo;
}

void UndoSystem::RecordChange(std::unique_ptr<UndoableChange> change)
{
    if (!change)
        return;
    const int64_t now = mClock();
    if (!PassesRecordingGate(now, change.get()) || IsEchoOfWalk(*change, now))
        return;
    // Taken before mLastChangeTime moves on; the other way round each change would seem to follow
    // at once and merge.
    const int64_t elapsed = now - mLastChangeTime;
    mLastChangeTime = now;
    if (mPending && UndoWithin(now, mPendingTime, kUndoMergeWindowNs))
    {
        mForceNew = true;
        mNextName = mPendingName;
    }
    // The first change that gets past the gate and the echo test uses up the name, even one that
    // came too late for it. Dropped changes leave it waiting.
    mPending = false;

    if (WouldMerge(elapsed, change.get()))
    {
        mTransactions[static_cast<size_t>(mCurrent - 1)]->AddChange(std::move(change));
    }
    else
    {
        // Cuts the redo tail: what was undone cannot be redone once a new step is recorded.
        mTransactions.resize(static_cast<size_t>(mCurrent));
        auto transaction = std::make_unique<UndoTransaction>(mNextName);
        // Counted up before use, so the first serial is 1 and 0 stays free for the start of the
        // history.
        transaction->mSerial = ++mNextSerial;
        if (mTransactionOpen)
            transaction->mReverseUndo = mOpenReverseUndo;
        transaction->AddChange(std::move(change));
        mTransactions.push_back(std::move(transaction));
        mCurrent = static_cast<int32_t>(mTransactions.size());
        mForceNew = false;
        mNextName.clear();
        // Checked only when a transaction starts, so merged changes can carry the history past the
        // byte limit until the next one.
        EnforceHistoryCap();
    }
    mGestureStart = false;
    PurgeEmptyTransactions();
    NotifyListeners();
}

void UndoSystem::RecordParameterChange(std::unique_ptr<ParameterUndoableChange> change)
{
    RecordChange(std::move(change));
}

std::string UndoSystem::DescribeParameterChange(const ParameterUndoableChange& change)
{
    const std::string name = change.GetShownName();
    const ParamValue& before = change.GetOldValue();
    if (!before.IsFloat())
        return name + " modified";
    const ParamValue& after = change.GetNewValue();
    const ParamDescriptor& descriptor = change.GetDescriptor();
    return name + " : " + ParameterUndoableChange::DescribeValue(descriptor, before.GetFloat()) + " > " +
           ParameterUndoableChange::DescribeValue(descriptor, after.IsFloat() ? after.GetFloat() : 0.0f);
}

void UndoSystem::RemoveTransactionsBefore(std::size_t count)
{
    count = std::min(count, mTransactions.size());
    // The start of the history is no longer the state it was.
    if (count > 0)
        mCleanSerials.erase(0);
    mTransactions.erase(mTransactions.begin(), mTransactions.begin() + static_cast<std::ptrdiff_t>(count));
    mCurrent = std::max<int32_t>(0, mCurrent - static_cast<int32_t>(count));
}

// Runs right after a transaction is appended, when mCurrent equals the count. As the newest one
// stays, dropping from the front cannot take away the current state.
void UndoSystem::EnforceHistoryCap()
{
    std::size_t bytes = 0;
    for (const auto& transaction : mTransactions)
        for (const auto& change : transaction->GetChanges())
            bytes += change->GetApproximateBytes();
    // Three transactions of 40 MB each exceed the 64 MB limit: dropping one leaves 80, dropping
    // two leaves 40, and the loop stops.
    std::size_t drop = 0;
    // The newest transaction always stays, however large.
    while (drop + 1 < mTransactions.size() &&
           (mTransactions.size() - drop > kMaxTransactions || bytes > kMaxHistoryBytes))
    {
        // The min keeps the unsigned total from wrapping below zero should a change report more
        // bytes now than when it was summed.
        for (const auto& change : mTransactions[drop]->GetChanges())
            bytes -= std::min(bytes, change->GetApproximateBytes());
        ++drop;
    }
    if (drop > 0)
        RemoveTransactionsBefore(drop);
}

void UndoSystem::BeginEdit(uint32_t paramId)
{
    // Only the first of overlapping gestures counts as a start; a second parameter grabbed
    // meanwhile joins the running gesture.
    if (mOpenEdits.empty())
        mGestureStart = true;
    mOpenEdits.insert(paramId);
}

void UndoSystem::EndEdit(uint32_t paramId)
{
    mOpenEdits.erase(paramId);
    // A gesture that recorded something restarts the merge window at its release. One that
    // recorded nothing leaves the time alone, so it cannot prolong the window of an earlier edit.
    if (!mGestureStart)
        mLastChangeTime = mClock();
    PurgeEmptyTransactions();
}

// Called before the change is undone or redone, so a change that then asks to wait already counts
// as touched.
void UndoSystem::NoteWalked(const UndoableChange& change)
{
    if (change.IsPresetLoad())
        mWalkTouchedAll = true;
    else if (const auto id = change.GetParamId())
        mWalkTouched.insert(*id);
}

// Walks back to mTarget and returns false when a change must wait. A transaction's mCursor is the
// number of its changes still in effect. With mReverseUndo, changes A, B, C are undone as C, B, A,
// else as A, B, C.
bool UndoSystem::StepTransactionsBack()
{
    // A preset load restores the whole preset of before: the transactions
    // after the oldest one that holds a load need not be reverted one by one.
    for (int32_t c = mTarget; c < mCurrent; ++c)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<size_t>(c)];
        const auto& changes = transaction.GetChanges();
        int32_t k = -1;
        // Looks for the load that would be undone last: the lowest index when undoing newest
        // first, the highest otherwise. What would be undone before it can be skipped.
        for (int32_t i = 0; i < transaction.GetChangeCount(); ++i)
            if (changes[static_cast<size_t>(i)]->IsPresetLoad() && (k < 0 || !transaction.mReverseUndo))
                k = i;
        if (k < 0)
            continue;
        // Sets the cursor so that the load is undone first. With five changes and the load at
        // index 1, undoing in reverse gives 2 and runs 1, 0; otherwise it gives 4 and runs 1, 2,
        // 3, 4.
        const int32_t cursor = transaction.mReverseUndo ? k + 1 : transaction.GetChangeCount() - k;
        // A walk resumed inside the transaction keeps what it already undid.
        transaction.mCursor = std::min(transaction.mCursor, cursor);
        // The skipped transactions count as fully undone, so that a later redo replays them from
        // their first change. Going from state 6 to 1 with a load in transaction 2, transactions 3
        // to 5 are skipped and mCurrent becomes 3.
        for (int32_t t = c + 1; t < mCurrent; ++t)
            mTransactions[static_cast<size_t>(t)]->mCursor = 0;
        if (c + 1 < mCurrent)
            mCurrent = c + 1;
        break;
    }
    while (mCurrent > mTarget)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<size_t>(mCurrent - 1)];
        auto& changes = transaction.GetChanges();
        while (transaction.mCursor > 0)
        {
            const int32_t index = transaction.mReverseUndo
                                      ? transaction.mCursor - 1
                                      : transaction.GetChangeCount() - transaction.mCursor;
            UndoableChange& change = *changes[static_cast<size_t>(index)];
            NoteWalked(change);
            // The cursor moves only after success, so a resumed walk calls Undo again on the
            // change that had to wait.
            if (!change.Undo())
                return false;
            --transaction.mCursor;
        }
        mLastApplyTime = mClock();
        --mCurrent;
    }
    return true;
}

bool UndoSystem::StepTransactionsForward()
{
    // Searches down from the target for the newest transaction with a load, since redoing that
    // load replaces what came before it. From state 0 to 5 with a load in transaction 3,
    // transactions 0 to 2 are marked as redone and the walk starts at 3.
    for (int32_t c = mTarget - 1; c >= mCurrent; --c)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<size_t>(c)];
        const auto& changes = transaction.GetChanges();
        int32_t k = -1;
        for (int32_t i = 0; i < transaction.GetChangeCount(); ++i)
            if (changes[static_cast<size_t>(i)]->IsPresetLoad())
                k = i;
        if (k < 0)
            continue;
        // The larger of the two, so a resumed walk does not repeat changes it has already redone.
        transaction.mCursor = std::max(transaction.mCursor, k);
        for (int32_t t = mCurrent; t < c; ++t)
            mTransactions[static_cast<size_t>(t)]->mCursor =
                mTransactions[static_cast<size_t>(t)]->GetChangeCount();
        if (c > mCurrent)
            mCurrent = c;
        break;
    }
    while (mCurrent < mTarget)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<size_t>(mCurrent)];
        auto& changes = transaction.GetChanges();
        // Redo runs in recorded order, whatever mReverseUndo says.
        while (transaction.mCursor < transaction.GetChangeCount())
        {
            UndoableChange& change = *changes[static_cast<size_t>(transaction.mCursor)];
            NoteWalked(change);
            if (!change.Redo())
                return false;
            ++transaction.mCursor;
        }
        mLastApplyTime = mClock();
        ++mCurrent;
    }
    return true;
}

// Runs a walk from its start and again at each resumption. The steps leave mCurrent short of
// mTarget until the last transaction is through, so a resumed walk finds its direction again by
// comparing the two.
void UndoSystem::UpdateCurrentTransactionNumber()
{
    // A clear during a suspended walk may have removed the target.
    if (mTarget > static_cast<int32_t>(mTransactions.size()))
        mTarget = static_cast<int32_t>(mTransactions.size());
    if (mCurrent > static_cast<int32_t>(mTransactions.size()))
        mCurrent = static_cast<int32_t>(mTransactions.size());

    bool done = false;
    try
    {
        done = mCurrent > mTarget ? StepTransactionsBack() : StepTransactionsForward();
    }
    catch (...)
    {
        // The history stays usable: the walk ends where it got to.
        EndWalk();
        throw;
    }
    if (!done)
    {
        SuspendWalk();
        return;
    }
    EndWalk();
}

void UndoSystem::EndWalk()
{
    // Cancels a resumption still queued. mApplying comes down before the handler and the listeners
    // are called, so they see a finished walk and may start another.
    ++mWalkGeneration;
    mApplying = false;
    // Back where the preset was as loaded or saved: every edit since is
    // undone, so the preset is no longer modified.
    if (mOnCleanPoint && IsAtCleanPoint())
        mOnCleanPoint();
    NotifyListeners();
}

void UndoSystem::SuspendWalk()
{
    mLastApplyTime = mClock();
    // Counts the waits of the whole walk, not of one change. A walk given up stays where it got
    // to, with mCurrent and the cursors as they are.
    if (++mWalkRetries > kMaxWalkRetries)
    {
        GetLogger().Log("parameters", CLog::Error,
                        "undo: a change kept waiting, the walk is given up at transaction ", mCurrent);
        EndWalk();
        return;
    }
    std::weak_ptr<std::atomic<bool>> alive = mAlive;
    const uint64_t generation = mWalkGeneration;
    mPoster(
        [this, alive, generation]
        {
            // The token has to be tested before any member is read, as the object may be gone by
            // now. The generation then tells this walk from a later one that is also applying.
            const auto token = alive.lock();
            if (!token || !token->load() || !mApplying || generation != mWalkGeneration)
                return;
            // Nothing may escape into the toolkit's event dispatch.
            JuceVelkaroLib::DeclarativeUI::GuardGuiCallback("ResumeWalk", nullptr,
                                                            [this] { UpdateCurrentTransactionNumber(); });
        });
}

void UndoSystem::PurgeEmptyTransactions()
{
    // Empty transactions stay in place while any gesture is open; EndEdit calls this again, so
    // they go when the last one closes.
    if (!mOpenEdits.empty())
        return;
    int32_t emptyBeforeCurrent = 0;
    for (int32_t i = 0; i < mCurrent && i < static_cast<int32_t>(mTransactions.size()); ++i)
        if (mTransactions[static_cast<size_t>(i)]->IsEmpty())
            ++emptyBeforeCurrent;
    const size_t before = mTransactions.size();
    std::erase_if(mTransactions, [](const std::unique_ptr<UndoTransaction>& t) { return t->IsEmpty(); });
    mCurrent -= emptyBeforeCurrent;
    if (mTransactions.size() != before)
        NotifyListeners();
}

void UndoSystem::NotifyListeners()
{
    // A listener may unregister itself while being told.
    const std::set<Listener*> listeners = mListeners;
    // Goes through a copy but checks the live set: a listener removed by an earlier one is not
    // called, and one added meanwhile waits for the next notice.
    for (Listener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnUndoSystemChanged();
}

} // namespace Velkaro::WrapperLib
