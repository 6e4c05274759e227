#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{
class IMidiAssignmentManager;
class IPresetManager;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

class IParamManager;
class InstrumentParamDescProxy;

// Macros of a slot and the parameters mapped onto them (macro knobs and
// hardware controls driving several parameters). The plug-in object embeds
// one. Until mapping families are read from the resources' mapping file no
// parameter is mapped: every query answers "not mapped" and a source fans
// out to nothing.
class ParamMappingMgr
{
public:
    static constexpr uint32_t kSlotCount = 3;
    static constexpr uint32_t kThisInstrumentId = 53;
    static constexpr int32_t kNoParam = -1;

    // A base value of a mapped parameter, as the host-to-engine path copies
    // them.
    struct BaseValue
    {
        uint32_t paramId;
        float value;
    };
    static_assert(sizeof(BaseValue) == 8);

    // A (parameter, value) pair produced by a mapping source.
    struct MappedValue
    {
        uint32_t paramId;
        float value;
    };

    // None of the three is owned; all outlive the manager.
    ParamMappingMgr(IParamManager* paramManager,
                    JuceVelkaroLib::IMidiAssignmentManager* midiAssignmentManager,
                    InstrumentParamDescProxy* descriptors);
    ParamMappingMgr(const ParamMappingMgr&) = delete;
    ParamMappingMgr& operator=(const ParamMappingMgr&) = delete;

    // Until the plug-in object has initialised, macro refreshes do nothing.
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }

    // Held while the plug-in object applies a host state.
    void SetUpdateHold(bool hold) { mUpdateHold = hold; }
    bool IsUpdateHeld() const { return mUpdateHold; }

    // Re-reads the slot's macro parameters; nothing while disabled or held.
    void UpdateMacrosFromParameters(uint32_t slot);

    // Clears the macro mapping state of a slot (out-of-range slots ignored).
    void ResetSlot(uint32_t slot);

    // The first call after construction or Shutdown reads "mapping.pref.xml"
    // from resourcesFolder; later calls answer true at once. A missing file
    // is logged and still succeeds.
    bool LoadConfig(JuceVelkaroLib::IPresetManager* presetManager, uint32_t instrumentId,
                    const std::string& resourcesFolder);
    bool IsConfigLoaded() const { return mConfigLoaded; }

    // Makes the slot current for an instrument (ids above 2 ignored).
    void SelectSlot(uint32_t slot, uint32_t instrumentId);
    uint32_t GetCurrentSlot() const { return mCurrentSlot; }
    uint32_t GetCurrentInstrumentId() const { return mCurrentInstrumentId; }

    // Resets every slot and forgets the preset manager; the next LoadConfig
    // reads the file again.
    void Shutdown();

    // Mapping and map-assign state of the editor.
    bool IsMappingMode() const { return mMappingMode; }
    void SetMappingMode(bool on) { mMappingMode = on; }
    int32_t GetMappingSource() const { return mMappingSource; }
    void SetMappingSource(int32_t paramId) { mMappingSource = paramId; }
    int32_t GetCurrentTargetId() const { return mCurrentTargetId; }
    void SetCurrentTargetId(int32_t paramId) { mCurrentTargetId = paramId; }
    bool IsMacroChanged() const { return mMacroChanged; }
    void SetMacroChanged(bool changed) { mMacroChanged = changed; }

    // Per-slot "a mapping is being edited" flags, read on the audio thread.
    void SetMappingEdit(uint32_t slot, bool editing);
    bool IsMappingEdit(uint32_t slot) const;
    bool IsAnyMappingEdit() const;

    // Hardware tab state (Live, Part 1, Part 2).
    void SetTabHeld(uint32_t tab, bool held);
    bool IsTabHeld(uint32_t tab) const;
    bool IsTabGestureConsumed() const { return mTabGestureConsumed; }
    void SetTabGestureConsumed(bool consumed) { mTabGestureConsumed = consumed; }

    // Adds an id to the transferred list; true when it was already there.
    bool AddTransferredId(uint32_t paramId);
    void ClearTransferredIds() { mTransferredIds.clear(); }

    bool IsMacroMapped(uint32_t macroIndex) const;
    // The macros of the main slot that get default names and the parts'
    // mappings (mode 0: from both parts, 1: part 1, 2: part 2 without
    // names); with single only macroIndex (kNoMacro: none). An index beyond
    // the main slot's macros is logged and answered false. Without mapping
    // families the main slot has no macro to generate.
    static constexpr uint32_t kNoMacro = 0xFFFFFFFFu;
    bool InitMacroNames(int32_t mode, uint32_t macroIndex, bool single);
    // Re-applies the stored mapping state of the current slot (of slot, when
    // a macro filter is given: only that macro's families then take their
    // defaults). Without mapping families there is no stored state to
    // re-apply.
    void LoadCurrentSlot(int32_t origin, bool resetMappings, bool applyMacroDefaults, uint32_t slot,
                         bool convertLegacyIds, std::optional<int32_t> macroFilter = std::nullopt,
                         bool remapOldMacroTargets = false, bool remapSlot1 = false, bool remapSlot2 = false);
    // Finds the family whose id range holds the id; false: no family does.
    bool FindMappingFamily(uint32_t paramId, uint32_t& mappedId) const;
    bool FindMappingTarget(uint32_t paramId, uint32_t& targetId, uint32_t mappingIndex) const;
    // An id outside every family resolves to itself, a plain parameter.
    bool IsResolvedParamPlain(uint32_t paramId) const;

    // Resolves the id through the mapping families to its target and tells
    // whether that target moves in steps (a list of more than one item).
    bool IsResolvedParamStepped(uint32_t paramId) const;
    // Adds the parameter to the edited macro's targets or removes it. A
    // parameter of the main instrument is refused while a part's macro is
    // edited. Without mapping families there is no macro to edit.
    void ToggleMacroTarget(uint32_t paramId);
    // Maps the current source control onto the target: the target becomes
    // the one map assignment works on.
    void LinkSourceToTarget(uint32_t sourceId, uint32_t targetId, bool fromUser);
    // Publishes the map-assign target in "CurrentMapAssignTargetParamId"
    // (-1.0 for none) and switches map-assign mode through "MapAssignModeOn";
    // nothing when the parameter does not exist.
    void SetMappingTargetParam(int32_t paramId);
    void SetMappingEditParam(bool on);

    // Appends the current base values (none without mapping families).
    void CopyBaseValues(std::vector<BaseValue>& out) const;
    // Fills out with every parameter mapped to the source (cleared first).
    void ComputeMappedValues(uint32_t sourceId, float sourceValue, std::vector<MappedValue>& out) const;
    // The (mappable, amount) entries mapped onto a parameter; logs when none.
    std::vector<std::pair<uint32_t, float>> GetAllMappablesAndAmountsForMapped(uint32_t paramId) const;

    // When flag is 0 the current pair of macro state values becomes the
    // saved pair.
    void ResetForPresetLoad(int flag);

    void ApplyModeToAllMappings(bool building) { mBuildingMappings = building; }
    bool IsBuildingMappings() const { return mBuildingMappings; }

private:
    IParamManager* mParamManager;
    JuceVelkaroLib::IMidiAssignmentManager* mMidiAssignmentManager;
    InstrumentParamDescProxy* mDescriptors;
    JuceVelkaroLib::IPresetManager* mPresetManager = nullptr;

    bool mEnabled = false;
    bool mUpdateHold = false;
    bool mConfigLoaded = false;
    uint32_t mCurrentSlot = 0;
    uint32_t mCurrentInstrumentId = kThisInstrumentId;
    bool mMappingMode = false;
    int32_t mMappingSource = kNoParam;
    int32_t mCurrentTargetId = kNoParam;
    bool mMacroChanged = false;
    bool mBuildingMappings = false;
    std::array<std::atomic<uint8_t>, kSlotCount> mMappingEdit{};
    std::array<bool, kSlotCount> mTabHeld{};
    bool mTabGestureConsumed = false;
    std::vector<uint32_t> mTransferredIds;
    std::pair<float, float> mMacroState{0.0f, 0.0f};
    std::pair<float, float> mSavedMacroState{0.0f, 0.0f};
};

} // namespace Velkaro::WrapperLib
