#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace Velkaro::WrapperLib
{

// The edit history as the preset manager and the editor see it. The only
// implementation is a member of the plug-in object, which is never deleted
// through this interface.
class IUndoSystem
{
public:
    class Listener
    {
    public:
        // The history or the position in it changed.
        virtual void OnUndoSystemChanged() = 0;

    protected:
        ~Listener() = default;
    };

    using ChangeFunction = std::function<bool()>;

    virtual void RecordFunctionChange(ChangeFunction redo, ChangeFunction undo,
                                      const std::string& description) = 0;
    // The same for functions that capture a GUI object: the editor purges
    // them with PurgeChangesOwnedBy when that object goes away.
    virtual void RecordFunctionChange(ChangeFunction redo, ChangeFunction undo,
                                      const std::string& description, const void* owner) = 0;
    virtual void PurgeChangesOwnedBy(const void* owner) = 0;
    // A change whose functions each set the whole sound, as a preset load
    // does: the history takes it as it takes a load.
    virtual void RecordSoundChange(ChangeFunction redo, ChangeFunction undo, const std::string& description)
    {
        RecordFunctionChange(std::move(redo), std::move(undo), description);
    }
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual int32_t GetCurrentTransactionNumber() const = 0;
    virtual uint32_t GetTransactionCount() const = 0;
    // "Initial State" for 0, else the description of transaction index - 1.
    virtual std::string GetTransactionDescription(uint32_t index) const = 0;
    virtual void Undo() = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual bool CanRedo() const = 0;
    virtual bool IsApplying() const = 0;
    virtual void ClearHistory() = 0;
    // The history is now where the preset is as loaded (alone: as saved,
    // every other such point forgotten).
    virtual void MarkCleanPoint(bool /*alone*/) {}
    // The preset was saved where it is: the history's only clean point is
    // here, and the preset is no longer modified.
    virtual void MarkSavedPoint() { MarkCleanPoint(true); }
    virtual void SetCurrentTransactionNumber(uint32_t number) = 0;
    virtual void BeginTransaction(const std::string& name, bool reverseUndo) = 0;
    virtual void EndTransaction(bool allowMerge) = 0;
    virtual void SetPendingTransactionName(const std::string& name) = 0;
    virtual void KeepTransactionOpen() = 0;
    virtual void RefreshMergeWindow() = 0;
    virtual bool IsTransactionOpen() const = 0;
    virtual bool HasPendingTransactionName() const = 0;
    virtual bool WillStartNewTransaction() const = 0;
    virtual void SetLastTransactionReverseUndo(bool reverseUndo) = 0;

    // Listeners are not owned; one registers once however often it asks.
    void AddListener(Listener* listener) { mListeners.insert(listener); }
    void RemoveListener(Listener* listener) { mListeners.erase(listener); }

protected:
    ~IUndoSystem() = default;

    std::set<Listener*> mListeners;
};

} // namespace Velkaro::WrapperLib
