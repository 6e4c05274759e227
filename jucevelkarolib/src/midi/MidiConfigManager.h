#pragma once

// MIDI-learn assignments: which plug-in parameter each hardware controller
// (controller number + 130 x channel, 2080 keys) drives, with its range,
// relative flag and takeover mode, and the per-controller pickup state that
// takeover keeps.
//
// The message thread edits the assignments; the audio thread reads them
// through an immutable table that every edit publishes atomically, so a
// block never sees half an edit and never takes a lock. Retired tables are
// freed only once no audio-side read is in flight.

#include "jucevelkarolib/src/midi/MidiConfigData.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

class MidiConfigManager
{
public:
    // Told about learn-target changes, assignments made and removed, range
    // edits and a replaced current configuration. Calls arrive on the thread
    // of the change (the host may learn a controller off the message thread).
    class IListener
    {
    public:
        // The current configuration was replaced (chosen, reloaded, deleted):
        // everything shown of it must be read again.
        virtual void OnCurrentConfigChanged() = 0;
        // Another parameter was selected for learning (-1: none).
        virtual void OnLearnSelectionChanged(int32_t paramId) = 0;
        // A parameter took a controller (with its range), or, with paramId
        // -1, the controller lost its parameter: unlearned, taken over by
        // another parameter, or left behind when its parameter moved.
        virtual void OnAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, float min,
                                         float max) = 0;
        virtual void OnAssignmentRangeChanged(int32_t controller, int32_t channel, float min, float max) = 0;

    protected:
        ~IListener() = default;
    };

    // Pickup state of one controller: last incoming value, last value
    // applied, whether the parameter follows the controller.
    struct TakeoverState
    {
        std::atomic<float> mLastControllerValue{-1.0f};
        std::atomic<float> mLastParamValue{-1.0f};
        std::atomic<int32_t> mPickedUp{0};
    };

    static constexpr int kTakeoverTableCount = 2;

    MidiConfigManager();
    virtual ~MidiConfigManager();
    MidiConfigManager(const MidiConfigManager&) = delete;
    MidiConfigManager& operator=(const MidiConfigManager&) = delete;

    // Audio thread. The assignment under controller + 130 x channel in the
    // current configuration; false when there is none, with the id -1, the
    // range 0..1, not relative and takeover mode none. With
    // `table` (prefer the controller's) not 0, the current controller
    // configuration's assignment wins where it has one, except that the
    // generic controller configurations give way to any current user
    // configuration.
    // A user configuration's assignment takes the global takeover mode; a
    // controller configuration's its own.
    bool GetAssignment(int32_t controller, int32_t channel, int32_t& paramId, float& minimum, float& maximum,
                       bool& relative, int32_t& takeoverMode, int table = 1) const noexcept;
    // Audio thread. Turns an incoming normalised controller value into the
    // parameter's value by the takeover mode; false: not applied yet (the
    // parameter has not been picked up), `value` unchanged.
    bool ApplyTakeover(int table, int32_t controller, int32_t channel, int32_t mode, float& value,
                       float incoming) noexcept;
    void ResetTakeoverStates() noexcept;
    bool GetTakeoverJumpOption() const noexcept { return mTakeoverJump.load(std::memory_order_relaxed); }
    void SetTakeoverJumpOption(bool jump) noexcept { mTakeoverJump.store(jump, std::memory_order_relaxed); }
    const TakeoverState& GetTakeoverState(int table, uint32_t key) const noexcept;

    // Message thread from here on.
    virtual void SetControllerName(const std::string& name);
    const std::string& GetControllerName() const noexcept { return mControllerName; }
    // MIDI preference files (".prefmidi.xml"): every configuration of the
    // file joins the list (one of the same name is replaced, except the
    // built-in "Default" and "Empty" already held), "Empty" is added when
    // missing, and the file's default configuration becomes current. false
    // (with a log line) for a file that cannot be read; what was added
    // before a fault stays.
    bool LoadMIDIConfigs(const std::string& path, int flags = 0);
    // A parameter's id from its name; 0xFFFFFFFF for an unknown name.
    using ParamNameResolver = std::function<uint32_t(const std::string&)>;
    // As above into the user's list or the hardware controllers' list.
    // Assignments may name their parameter ("param") when a resolver is
    // given. A controller configuration of a name already held replaces it,
    // and the file's default becomes the current controller configuration.
    bool LoadMIDIConfigs(const std::string& path, bool controllerConfigs, const ParamNameResolver& resolver);
    // The hardware controllers' configurations of the controllers file;
    // throws CException when the file cannot be read.
    bool LoadControllerConfigs(const std::string& path, const ParamNameResolver& resolver);
    // Makes the named controller configuration current (none when the list
    // does not hold it); a change of name resets the takeover state.
    void SetCurrentControllerConfig(const std::string& name);
    std::string GetCurrentControllerConfigName() const;
    bool HasControllerConfig(const std::string& name) const;
    std::vector<std::string> GetControllerConfigNames() const;
    // Writes the list and the current configuration's name; an edited
    // current configuration joins the list first (unless it is a built-in
    // one). The file is replaced whole or not at all.
    bool SaveMIDIConfigs(const std::string& path);
    // The names of the configurations held, in list order.
    std::vector<std::string> GetConfigNames() const;
    const std::string& GetCurrentConfigName() const noexcept { return mCurrentConfigName; }
    // Makes the named configuration of the list current; false when absent.
    bool SetCurrentConfig(const std::string& name);
    // The parameter that the current controller configuration (or, where it
    // has none, the current user configuration) assigns to an RPN (or NRPN)
    // number on a channel, with its range as 0..1; false when none.
    bool GetRpnAssignment(bool nonRegistered, uint32_t number, int32_t channel, int32_t& paramId,
                          float& minimum, float& maximum) const;
    // The parameter that the current configuration of one side alone (the
    // hardware's with controllerSide, else the working copy) assigns to an
    // RPN number on a channel (an NRPN one for GetNRPNAssignment); false when
    // none, or when that configuration has no name.
    bool GetRPNAssignment(uint32_t number, int32_t channel, int32_t& paramId, bool controllerSide) const;
    bool GetNRPNAssignment(uint32_t number, int32_t channel, int32_t& paramId, bool controllerSide) const;

    // A copy of the current configuration (or the hardware controller's).
    virtual MidiConfigData GetCurrentConfig(bool controllerSide) const;
    // controller -1 removes the parameter's assignment; otherwise the
    // parameter takes the key, losing any previous key (and a parameter that
    // held the key loses it). True when anything changed. With notify the
    // listeners hear of every controller that lost its parameter, then of
    // the assignment made. The takeover memory of each controller touched
    // starts afresh.
    virtual bool SetMIDICCAssigned(uint32_t paramId, int32_t controller, int32_t channel,
                                   bool controllerConfiguration, bool notify = true);
    // Removes the named configuration from the list; the removed one current,
    // "Empty" becomes current. The index it had; -1 when the list does not
    // hold the name.
    virtual int32_t DeleteConfig(const std::string& name);
    // Both mark the working copy edited (OnCurrentConfigEdited); a range
    // edit of an assigned controller is told to the listeners.
    virtual void SetAssignmentRelative(int32_t controller, int32_t channel, bool relative,
                                       bool controllerConfiguration);
    void SetAssignmentRange(int32_t controller, int32_t channel, float minimum, float maximum);
    void SetAssignmentTakeoverMode(int32_t controller, int32_t channel, int32_t mode);
    void SetGlobalTakeoverMode(int32_t mode);
    // Marks the working copy modified (nothing with skip). An untouched
    // "Default" or "Empty" copy is first renamed to the first free "User<n>",
    // so the reserved configurations of the list stay as they are.
    void OnCurrentConfigEdited(bool skip);
    // Writes a modified working copy back into the list (appending it, with a
    // warning, when the list lost its name) and clears its modified flag.
    void CommitCurrentConfig();
    bool IsCurrentConfigModified() const;
    bool HasConfig(const std::string& name) const;
    uint32_t GetConfigCount() const;
    // The user's configuration of that name; the empty configuration (no
    // name, no assignment) when the list holds none. The reference stays
    // good until the list next changes.
    const MidiConfigData& GetConfig(const std::string& name) const;
    // Look-ups in one of the two lists (the user's or the controllers'), by
    // the name compared byte for byte: the index of the first holder, -1
    // when none.
    static int32_t FindConfigIndex(const std::string& name, const std::vector<MidiConfigData>& list);
    static bool HasConfigIn(const std::string& name, const std::vector<MidiConfigData>& list);
    const MidiConfigData& GetConfigIn(const std::string& name, const std::vector<MidiConfigData>& list) const;
    // Stores config, its modified flag cleared, in place of the list's
    // configuration found by `name` (not by config's own name), or at the end
    // of the list when none bears it.
    static void AddOrReplaceConfigIn(const std::string& name, MidiConfigData config,
                                     std::vector<MidiConfigData>& list);
    // Stores config in the list under name (cut to 127 characters), replacing
    // the one of that name or appending; the current configuration and the
    // working copy do not change. An empty name is refused (false, with an
    // error line).
    bool AddOrReplaceConfig(const std::string& name, MidiConfigData config);
    // controller + 130 x channel; -1 (with an error line) for a controller
    // outside 0..129 or a channel outside 0..15.
    static int32_t ControllerIndex(int32_t controller, int32_t channel);
    // Writes the working copy alone, under `name`, to a file of its own (no
    // default configuration); the lists do not change. The file is replaced
    // whole or not at all; false, with a log line, on failure.
    bool ExportCurrentMIDIConfigOnFile(const std::string& path, const std::string& name);
    // Adds every configuration of the file to the list, each under a name no
    // configuration of the list bears ("_1", "_2"... after its name, cut to
    // fit); the current configuration does not change. "param" attributes
    // are refused. false, with a log line, for a file that cannot be read.
    bool ImportMIDIConfigFromFile(const std::string& path);
    // The controller and channel the parameter is assigned to in the working
    // copy; false, with both -1, when it has none.
    bool GetControllerForParam(uint32_t paramId, int32_t& controller, int32_t& channel) const;
    // Whether the pair's assignment in the working copy (or the current
    // controller configuration) is relative; false for controller -1 and for
    // a pair without an assignment.
    bool IsAssignmentRelative(int32_t controller, int32_t channel, bool controllerSide) const;
    // Parameter learning: the parameter the next moved controller is to be
    // assigned to (-1 none).
    void SetLearnTarget(int32_t paramId);
    int32_t GetLearnTarget() const noexcept { return mLearnTarget; }

    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);
    // Tells every listener that the current configuration was replaced; the
    // one who replaced it calls it.
    void NotifyCurrentConfigChanged();
    // Tells every listener that another parameter was selected for learning.
    void NotifyLearnSelectionChanged(int32_t paramId);

private:
    // Calls tell on every listener, each still registered at its turn, outside
    // the edit lock (a listener may read the manager or leave the set).
    template <typename Tell> void TellListeners(Tell&& tell);
    void ResetTakeoverStateOf(uint32_t key) noexcept;
    // The working copy or the current controller configuration (the empty
    // one when none is current); mEditMutex held.
    const MidiConfigData& CurrentConfigHeld(bool controllerSide) const;
    bool GetNumberAssignment(bool nonRegistered, uint32_t number, int32_t channel, int32_t& paramId,
                             bool controllerSide) const;
    // OnCurrentConfigEdited's work; mEditMutex held.
    void MarkCurrentConfigEditedHeld();

    void Publish(std::unique_ptr<MidiConfigData> next);
    // Publishes the current controller configuration (null: none).
    void PublishController(std::unique_ptr<MidiConfigData> next);
    void FreeRetiredTables();

    mutable std::mutex mEditMutex;
    std::unique_ptr<MidiConfigData> mEditable;
    std::atomic<const MidiConfigData*> mPublished{nullptr};
    std::vector<std::unique_ptr<const MidiConfigData>> mRetired;
    std::unique_ptr<const MidiConfigData> mCurrentPublished;
    std::atomic<const MidiConfigData*> mPublishedController{nullptr};
    std::unique_ptr<const MidiConfigData> mCurrentPublishedController;
    // The hardware controllers' configurations: read alike by every
    // instance and never edited, so one list serves the process; a load
    // makes a new list rather than change the shared one.
    std::shared_ptr<const std::vector<MidiConfigData>> mControllerConfigs;
    std::string mCurrentControllerConfigName;
    mutable std::atomic<int32_t> mReadersInFlight{0};

    TakeoverState mTakeoverStates[kTakeoverTableCount][MidiAssignmentConfig::kNbAssignableControllers];
    std::atomic<bool> mTakeoverJump{false};
    std::string mControllerName;
    // The configurations read from or written to preference files; the
    // current one is edited in mEditable.
    std::vector<MidiConfigData> mConfigs;
    // What look-ups of a name that no configuration bears give.
    const MidiConfigData mEmptyConfig{};
    std::string mCurrentConfigName;
    int32_t mLearnTarget = -1;
    std::vector<IListener*> mListeners;
};

} // namespace Velkaro::JuceVelkaroLib
