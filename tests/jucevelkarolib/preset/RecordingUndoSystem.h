#pragma once

// An edit history that keeps what the preset side records in it: the
// transactions opened and closed, in order, and the function changes with
// their descriptions so that a test can run their undo and redo.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/NullUndoSystem.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace PresetTestSupport
{

class RecordingUndoSystem final : public Velkaro::Testing::NullUndoSystem
{
public:
    struct Change
    {
        ChangeFunction mRedo;
        ChangeFunction mUndo;
        std::string mDescription;
    };

    void RecordFunctionChange(ChangeFunction redo, ChangeFunction undo,
                              const std::string& description) override
    {
        if (!mApplying)
            mChanges.push_back({std::move(redo), std::move(undo), description});
    }
    void RecordFunctionChange(ChangeFunction redo, ChangeFunction undo, const std::string& description,
                              const void*) override
    {
        RecordFunctionChange(std::move(redo), std::move(undo), description);
    }
    // Runs the undo of the last recorded change, as a replay.
    void Undo() override
    {
        if (mChanges.empty())
            return;
        mApplying = true;
        mChanges.back().mUndo();
        mApplying = false;
    }
    bool CanUndo() const override { return !mChanges.empty(); }
    void Redo() override
    {
        if (mChanges.empty())
            return;
        mApplying = true;
        mChanges.back().mRedo();
        mApplying = false;
    }
    bool CanRedo() const override { return !mChanges.empty(); }
    bool IsApplying() const override { return mApplying; }
    void ClearHistory() override { mChanges.clear(); }
    void BeginTransaction(const std::string& name, bool) override
    {
        ++mOpen;
        mLog.push_back("begin " + name);
    }
    void EndTransaction(bool) override
    {
        --mOpen;
        mLog.push_back("end");
    }
    bool IsTransactionOpen() const override { return mOpen > 0; }
    bool WillStartNewTransaction() const override { return mOpen == 0; }

    std::vector<std::string> mLog;
    std::vector<Change> mChanges;
    int mOpen = 0;
    bool mApplying = false;
};

} // namespace PresetTestSupport
