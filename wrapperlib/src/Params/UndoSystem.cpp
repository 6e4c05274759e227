/*
 * Keeps a linear undo history of transactions and walks it back and forth. RecordChange either
 * adds a change to the current transaction or starts a new one, judged by elapsed time, open
 * transactions and open edits. mCurrent counts the applied transactions; entries beyond it are the
 * redo tail. Undo and Redo set a target and walk to it; a change that is not ready suspends the
 * walk, which resumes from a posted call. While mApplying is set, nothing is recorded and no other
 * walk starts.
 */
#include "wrapperlib/src/Params/UndoSystem.h"

#include <chrono>
#include <utility>

#include <juce_events/juce_events.h>

#include "wrapperlib/src/Params/LambdaUndoableChange.h"

namespace Velkaro::WrapperLib
{

namespace
{

// Windows are compared as the float of the nanosecond difference.
constexpr float kUndoMergeWindowNs = 1.2e8f;
constexpr float kUndoClearQuietNs = 3e9f;

bool UndoWithin(int64_t now, int64_t then, float window)
{
    // Subtracting as integers first means only the difference is rounded to float. 119 ms is
    // 1.19e8 and inside a 1.2e8 window; exactly 120 ms is outside.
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
    juce::MessageManager::getInstance();
    juce::MessageManager::callAsync(std::move(work));
}

} // namespace

UndoSystem::UndoSystem() : UndoSystem(UndoSteadyNow, UndoPostToMessageThread) {}

UndoSystem::UndoSystem(Clock clock, Poster poster) : mClock(std::move(clock)), mPoster(std::move(poster)) {}

UndoSystem::~UndoSystem()
{
    *mAlive = false;
    // Newest first, like a clear.
    while (!mTransactions.empty())
        mTransactions.pop_back();
}

void UndoSystem::RecordFunctionChange(ChangeFunction redo, ChangeFunction undo, const std::string& description)
{
    RecordChange(std::make_unique<LambdaUndoableChange>(std::move(redo), std::move(undo), description));
}

std::string UndoSystem::GetTransactionDescription(uint32_t index) const
{
    // Number n is the state after n transactions, so its description sits at index n - 1, and 0 is
    // the state before the first.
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
    // Blocks recording while changes are destroyed, in case a destructor triggers an edit.
    mApplying = true;
    while (!mTransactions.empty())
    {
        // Popping one by one destroys the newest first; the order in which a vector destroys its
        // elements is not specified.
        auto& changes = mTransactions.back()->GetChanges();
        while (!changes.empty())
            changes.pop_back();
        mTransactions.pop_back();
    }
    mCurrent = 0;
    mClearTime = mClock();
    mApplying = false;
    NotifyListeners();
}

void UndoSystem::SetCurrentTransactionNumber(uint32_t number)
{
    if (number > mTransactions.size() || mApplying)
        return;
    mTarget = static_cast<int32_t>(number);
    mApplying = true;
    UpdateCurrentTransactionNumber();
}

void UndoSystem::BeginTransaction(const std::string& name, bool reverseUndo)
{
    mTransactionOpen = true;
    // Forces the first change into a transaction of its own; RecordChange then clears the flag,
    // and mTransactionOpen makes the following changes join it.
    mForceNew = true;
    mOpenReverseUndo = reverseUndo;
    mNextName = name;
    mPending = false;
}

void UndoSystem::EndTransaction(bool allowMerge)
{
    mTransactionOpen = false;
    mForceNew = !allowMerge;
    mNextName.clear();
}

void UndoSystem::SetPendingTransactionName(const std::string& name)
{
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

bool UndoSystem::PassesRecordingGate(int64_t now) const
{
    if (mApplying || !mEnabled)
        return false;
    // A time of 0 means it has not happened yet. Edits within 120 ms of a walk step, or 3 s of a
    // clear, are dropped.
    if (mLastApplyTime != 0 && UndoWithin(now, mLastApplyTime, kUndoMergeWindowNs))
        return false;
    if (mClearTime != 0 && UndoWithin(now, mClearTime, kUndoClearQuietNs))
        return false;
    return true;
}

bool UndoSystem::WouldMerge(int64_t elapsed) const
{
    // A change cannot join while newer transactions could still be redone, since RecordChange has
    // to discard those first.
    if (!CanUndo() || CanRedo() || mForceNew)
        return false;
    // After the first recorded change of a gesture mGestureStart is false, so a slow drag stays
    // one transaction however long the pauses.
    return static_cast<float>(elapsed) < kUndoMergeWindowNs || mTransactionOpen ||
           (!mOpenEdits.empty() && !mGestureStart);
}

bool UndoSystem::WillStartNewTransaction() const
{
    const int64_t now = mClock();
    if (!PassesRecordingGate(now))
        return false;
    return !WouldMerge(now - mLastChangeTime);
}

void UndoSystem::SetLastTransactionReverseUndo(bool reverseUndo)
{
    if (!PassesRecordingGate(mClock()))
        return;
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
    if (!PassesRecordingGate(now))
        return;
    const int64_t elapsed = now - mLastChangeTime;
    mLastChangeTime = now;
    // A pending name is used once and only while fresh; an expired one is dropped without effect.
    if (mPending && UndoWithin(now, mPendingTime, kUndoMergeWindowNs))
    {
        mForceNew = true;
        mNextName = mPendingName;
    }
    mPending = false;

    if (WouldMerge(elapsed))
    {
        mTransactions[static_cast<size_t>(mCurrent - 1)]->AddChange(std::move(change));
    }
    else
    {
        // Recording after an undo drops the redo tail: with 5 transactions and mCurrent 3, the
        // last 2 go and the new one becomes number 4.
        mTransactions.resize(static_cast<size_t>(mCurrent));
        auto transaction = std::make_unique<UndoTransaction>(mNextName);
        if (mTransactionOpen)
            transaction->mReverseUndo = mOpenReverseUndo;
        transaction->AddChange(std::move(change));
        mTransactions.push_back(std::move(transaction));
        mCurrent = static_cast<int32_t>(mTransactions.size());
        mForceNew = false;
        mNextName.clear();
    }
    mGestureStart = false;
    PurgeEmptyTransactions();
    NotifyListeners();
}

void UndoSystem::BeginEdit(uint32_t paramId)
{
    if (mOpenEdits.empty())
        mGestureStart = true;
    mOpenEdits.insert(paramId);
}

void UndoSystem::EndEdit(uint32_t paramId)
{
    mOpenEdits.erase(paramId);
    // If a change was recorded since the gesture began, the merge window restarts here.
    if (!mGestureStart)
        mLastChangeTime = mClock();
    PurgeEmptyTransactions();
}

void UndoSystem::UpdateCurrentTransactionNumber()
{
    // A clear during a suspended walk may have removed the target.
    if (mTarget > static_cast<int32_t>(mTransactions.size()))
        mTarget = static_cast<int32_t>(mTransactions.size());
    if (mCurrent > static_cast<int32_t>(mTransactions.size()))
        mCurrent = static_cast<int32_t>(mTransactions.size());

    while (mCurrent > mTarget)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<size_t>(mCurrent - 1)];
        auto& changes = transaction.GetChanges();
        while (transaction.mCursor > 0)
        {
            // mCursor counts the changes still applied. With 3 changes, reverse undo visits
            // indexes 2, 1, 0; otherwise the order is 0, 1, 2.
            const int32_t index =
                transaction.mReverseUndo ? transaction.mCursor - 1 : transaction.GetChangeCount() - transaction.mCursor;
            if (!changes[static_cast<size_t>(index)]->Undo())
            {
                SuspendWalk();
                return;
            }
            // Moved only after success, so a resumed walk asks the same change again.
            --transaction.mCursor;
        }
        mLastApplyTime = mClock();
        --mCurrent;
    }
    while (mCurrent < mTarget)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<size_t>(mCurrent)];
        auto& changes = transaction.GetChanges();
        while (transaction.mCursor < transaction.GetChangeCount())
        {
            if (!changes[static_cast<size_t>(transaction.mCursor)]->Redo())
            {
                SuspendWalk();
                return;
            }
            ++transaction.mCursor;
        }
        mLastApplyTime = mClock();
        ++mCurrent;
    }
    mApplying = false;
    NotifyListeners();
}

void UndoSystem::SuspendWalk()
{
    mLastApplyTime = mClock();
    // The posted call may run after this object is gone, so it checks the token before touching
    // any member. If a clear ended the walk meanwhile, mApplying is false and the call does
    // nothing.
    std::weak_ptr<bool> alive = mAlive;
    mPoster([this, alive] {
        const auto token = alive.lock();
        if (token && *token && mApplying)
            UpdateCurrentTransactionNumber();
    });
}

void UndoSystem::PurgeEmptyTransactions()
{
    if (!mOpenEdits.empty())
        return;
    int32_t emptyBeforeCurrent = 0;
    // Only empties below mCurrent shift it: with mCurrent 3 and one empty among the first 3, it
    // becomes 2.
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
    // Iterating over the copy stays valid when the set changes, and the count check skips a
    // listener that an earlier one has unregistered.
    for (Listener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnUndoSystemChanged();
}

} // namespace Velkaro::WrapperLib
