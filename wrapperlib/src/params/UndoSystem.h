#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "wrapperlib/interfaces/IUndoSystem.h"
#include "wrapperlib/src/params/UndoTransaction.h"
#include "wrapperlib/src/params/UndoableChange.h"

namespace Velkaro::WrapperLib
{

class ParameterUndoableChange;

// The edit history of one plug-in instance: numbered transactions of
// changes. State n has transactions 0..n-1 in effect. Changes close in time
// (120 ms), inside an edit gesture or inside a named transaction merge into
// one transaction; a preset load, and a gesture begun after one, start one
// of their own (outside a named transaction). Used from one thread at a
// time (the message thread and the host's calls); it has no lock.
//
// A walk whose change must wait resumes from the message thread; a clear, a
// new walk or the end of the undo system cancels a resumption still queued,
// and a walk that keeps waiting is given up after kMaxWalkRetries. Right
// after a walk step only the echoes of what the step set are dropped, never
// an edit of another parameter. The history keeps at most kMaxTransactions
// transactions and about kMaxHistoryBytes, dropping the oldest first.
class UndoSystem : public IUndoSystem
{
public:
    // Nanoseconds of a monotonic clock.
    using Clock = std::function<int64_t()>;
    // Runs a function later on the message thread; resumes a walk whose
    // change asked to wait.
    using Poster = std::function<void(std::function<void()>)>;

    static constexpr int kMaxWalkRetries = 2000;
    static constexpr std::size_t kMaxTransactions = 500;
    static constexpr std::size_t kMaxHistoryBytes = 64u * 1024u * 1024u;

    UndoSystem();
    UndoSystem(Clock clock, Poster poster);
    ~UndoSystem();
    // Replaces the clock the windows are measured on. The new clock goes on
    // from the old one's present (it never runs back), since the times
    // already noted stay.
    void SetClock(Clock clock) { mClock = std::move(clock); }
    UndoSystem(const UndoSystem&) = delete;
    UndoSystem& operator=(const UndoSystem&) = delete;

    void RecordFunctionChange(ChangeFunction redo, ChangeFunction undo,
                              const std::string& description) override;
    void RecordFunctionChange(ChangeFunction redo, ChangeFunction undo, const std::string& description,
                              const void* owner) override;
    void PurgeChangesOwnedBy(const void* owner) override;
    void RecordSoundChange(ChangeFunction redo, ChangeFunction undo, const std::string& description) override;
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    int32_t GetCurrentTransactionNumber() const override { return mCurrent; }
    uint32_t GetTransactionCount() const override { return static_cast<uint32_t>(mTransactions.size()); }
    std::string GetTransactionDescription(uint32_t index) const override;
    void Undo() override;
    bool CanUndo() const override { return mCurrent > 0; }
    void Redo() override;
    bool CanRedo() const override { return mCurrent < static_cast<int32_t>(mTransactions.size()); }
    bool IsApplying() const override { return mApplying; }
    void ClearHistory() override;
    // Clears the history for good: a walk still queued never touches this
    // object again. Called on the message thread (or holding its lock)
    // before the owner goes, so a walk running there cannot overlap it.
    void Close();
    void SetCurrentTransactionNumber(uint32_t number) override;
    void BeginTransaction(const std::string& name, bool reverseUndo) override;
    void EndTransaction(bool allowMerge) override;
    void SetPendingTransactionName(const std::string& name) override;
    void KeepTransactionOpen() override { mTransactionOpen = true; }
    void RefreshMergeWindow() override { mLastChangeTime = mClock(); }
    bool IsTransactionOpen() const override { return mTransactionOpen; }
    bool HasPendingTransactionName() const override;
    bool WillStartNewTransaction() const override;
    void SetLastTransactionReverseUndo(bool reverseUndo) override;

    // Takes the change; records it, merges it into the last transaction or
    // drops it (while applying, right after a walk step, while disabled, or
    // within 3 s of a clear, unless an edit gesture is open or the change is
    // a preset load).
    void RecordChange(std::unique_ptr<UndoableChange> change);
    // A parameter's change, taken as RecordChange takes any: within the
    // transaction it joins, it merges with the record of the same parameter.
    void RecordParameterChange(std::unique_ptr<ParameterUndoableChange> change);
    // The line a parameter's change shows in the history: its name and
    // " modified" for a data value, else its name, " : ", the old value's
    // text, " > " and the new value's.
    static std::string DescribeParameterChange(const ParameterUndoableChange& change);

    // Edit gestures of a parameter: the first change of a gesture opens a
    // transaction, later ones join it while any gesture stays open.
    void BeginEdit(uint32_t paramId);
    void EndEdit(uint32_t paramId);

    std::string DescribeTransaction(const UndoTransaction& transaction) const
    {
        return transaction.Describe();
    }

    // The history is now where the preset was loaded (alone: saved, or a
    // state restored unmodified). A walk that ends at such a point calls the
    // clean-point handler, which clears the preset's modified mark. A step
    // recorded over a point's redo tail, or a clear, forgets the point.
    void MarkCleanPoint(bool alone) override;
    void MarkSavedPoint() override;
    bool IsAtCleanPoint() const;
    void SetCleanPointHandler(std::function<void()> handler) { mOnCleanPoint = std::move(handler); }

    // Whether a change offered now would be dropped as an echo of the last
    // walk step.
    bool IsEchoOfWalk(const UndoableChange& change, int64_t now) const;

private:
    bool PassesRecordingGate(int64_t now, const UndoableChange* change) const;
    void EndWalk();
    void RemoveTransactionsBefore(std::size_t count);
    void EnforceHistoryCap();
    void NoteWalked(const UndoableChange& change);
    bool StepTransactionsBack();
    bool StepTransactionsForward();
    // Whether a change recorded elapsed after the last one joins its
    // transaction; change is null when its kind is not known yet.
    bool WouldMerge(int64_t elapsed, const UndoableChange* change) const;
    void UpdateCurrentTransactionNumber();
    void SuspendWalk();
    void PurgeEmptyTransactions();
    void NotifyListeners();

    Clock mClock;
    Poster mPoster;
    // Lets a walk posted to the message thread notice that its undo system
    // is closed or gone.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);

    std::vector<std::unique_ptr<UndoTransaction>> mTransactions;
    int32_t mCurrent = 0;
    int32_t mTarget = 0;
    bool mApplying = false;
    bool mTransactionOpen = false;
    bool mOpenReverseUndo = true;
    bool mForceNew = false;
    bool mEnabled = true;
    std::string mNextName;
    std::set<uint32_t> mOpenEdits;
    bool mGestureStart = false;
    int64_t mLastChangeTime = 0;
    int64_t mLastApplyTime = 0;
    std::string mPendingName;
    bool mPending = false;
    int64_t mPendingTime = 0;
    int64_t mClearTime = 0;
    // Bumped by every clear and every new walk: a queued resumption of an
    // older walk then does nothing.
    uint64_t mWalkGeneration = 0;
    int mWalkRetries = 0;
    // The serials of the transactions in effect where the preset was as
    // loaded or saved; 0 is the start of the history.
    std::set<uint64_t> mCleanSerials;
    uint64_t mNextSerial = 0;
    std::function<void()> mOnCleanPoint;
    // What the last walk step set, so that only its echoes are dropped.
    std::set<uint32_t> mWalkTouched;
    bool mWalkTouchedAll = false;
};

} // namespace Velkaro::WrapperLib
