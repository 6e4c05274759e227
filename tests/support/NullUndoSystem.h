#pragma once

// An edit history that keeps nothing: every operation does nothing, reports
// an empty, enabled history at its initial state and no open transaction.
// Test histories derive from it and override only what they record.

#include <cstdint>
#include <string>

#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro::Testing
{

class NullUndoSystem : public WrapperLib::IUndoSystem
{
public:
    void RecordFunctionChange(ChangeFunction, ChangeFunction, const std::string&) override {}
    void RecordFunctionChange(ChangeFunction, ChangeFunction, const std::string&, const void*) override {}
    void PurgeChangesOwnedBy(const void*) override {}
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    std::int32_t GetCurrentTransactionNumber() const override { return 0; }
    std::uint32_t GetTransactionCount() const override { return 0; }
    std::string GetTransactionDescription(std::uint32_t) const override { return "Initial State"; }
    void Undo() override {}
    bool CanUndo() const override { return false; }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsApplying() const override { return false; }
    void ClearHistory() override {}
    void SetCurrentTransactionNumber(std::uint32_t) override {}
    void BeginTransaction(const std::string&, bool) override {}
    void EndTransaction(bool) override {}
    void SetPendingTransactionName(const std::string&) override {}
    void KeepTransactionOpen() override {}
    void RefreshMergeWindow() override {}
    bool IsTransactionOpen() const override { return false; }
    bool HasPendingTransactionName() const override { return false; }
    bool WillStartNewTransaction() const override { return true; }
    void SetLastTransactionReverseUndo(bool) override {}
};

} // namespace Velkaro::Testing
