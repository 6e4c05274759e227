#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wrapperlib/interfaces/ExpressionEvaluator.h"
#include "wrapperlib/interfaces/IParamListener.h"
#include "wrapperlib/interfaces/IRuntimeMappingQueries.h"
#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/macros/MacroDefault.h"
#include "wrapperlib/src/macros/MappableAmount.h"
#include "wrapperlib/src/macros/MappingFamily.h"
#include "wrapperlib/src/macros/ParamMappingInstrumentData.h"
#include "wrapperlib/src/macros/PublishedMappings.h"
#include "wrapperlib/src/macros/SlotMappingState.h"
#include "wrapperlib/src/params/ControllerIds.h"

namespace rapidxml
{
template <class Ch> class xml_node;
} // namespace rapidxml

namespace Velkaro::JuceVelkaroLib
{
class IMidiAssignmentManager;
class IPresetManager;
class PresetBrowserController;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

class IParamManager;
class InstrumentParamDescProxy;
class MacroContentPanel;
class ParamSelector;
class BaseParameter;
class ParamDescriptor;

// Macros of a slot and the parameters mapped onto them (macro knobs and
// hardware controls driving several parameters). The plug-in object embeds
// one. The mapping file of the resources folder declares the families of
// destinations; each slot's internal parameters hold the rows (target,
// amount, range, envelope) that tie every mappable parameter to its
// destinations. Runs on the message thread; only FindMappingTarget may be
// called from the audio thread (it reads a published copy).
//
// Split by concern: ParamMappingMgrConfig.cpp reads the mapping file,
// ParamMappingMgrSlots.cpp builds and re-applies the slot tables,
// ParamMappingMgrQueries.cpp resolves mappables to their targets.
class ParamMappingMgr : public IParamListener, public IRuntimeMappingQueries
{
public:
    static constexpr uint32_t kSlotCount = 3;
    static constexpr uint32_t kThisInstrumentId = 53;
    static constexpr uint32_t kInstrumentCount = 67;
    static constexpr int32_t kNoParam = -1;
    // Room a caller of ComputeMappedValues reserves on the message thread.
    static constexpr std::size_t kMappedValueCapacity = 4096;

    // A base value of a mapped parameter, as the host-to-engine path copies
    // them.
    using BaseValue = PublishedMappings::BaseValue;
    static_assert(sizeof(BaseValue) == 8);

    // A (parameter, value) pair produced by a mapping source.
    using MappedValue = PublishedMappings::Output;

    // None of the three is owned; all outlive the manager.
    ParamMappingMgr(IParamManager* paramManager,
                    JuceVelkaroLib::IMidiAssignmentManager* midiAssignmentManager,
                    InstrumentParamDescProxy* descriptors);
    ParamMappingMgr(const ParamMappingMgr&) = delete;
    ParamMappingMgr& operator=(const ParamMappingMgr&) = delete;

    // Until the plug-in object has initialised, macro refreshes do nothing.
    void SetEnabled(bool enabled) { mReady = enabled; }
    bool IsEnabled() const { return mReady; }

    // Held while the plug-in object applies a host state.
    void SetUpdateHold(bool hold) { mSuspended = hold; }
    bool IsUpdateHeld() const { return mSuspended; }

    // Re-reads the slot's macro parameters; nothing while disabled or held.
    void UpdateMacrosFromParameters(uint32_t slot);

    // Clears the macro mapping state of a slot and every stored target of
    // the other slots that points into it (out-of-range slots ignored).
    void ResetSlot(uint32_t slot);
    // Forgets every target's base value unless keep is set; the published
    // copy follows at once.
    void ClearBaseValues(bool keep);

    // The first call after construction or Shutdown reads "mapping.pref.xml"
    // from resourcesFolder; later calls answer true at once. A missing file
    // is logged and still succeeds; a malformed one throws CException
    // ("Error on opening mapping XML file : ", "Load mapped parameter failed
    // on file : ").
    bool LoadConfig(JuceVelkaroLib::IPresetManager* presetManager, uint32_t instrumentId,
                    const std::string& resourcesFolder);
    bool IsConfigLoaded() const { return mConfigLoaded; }

    // Rebuilds a slot's rows from its internal parameter descriptors; false
    // for a slot above 2 or an inconsistent macro description of a part.
    // Throws CException when amounts and envelopes do not pair up.
    bool InitializeSlot(uint32_t slot, uint32_t instrumentId);
    // Refills the slot's macro lists from its descriptors; false (logged)
    // when they disagree with each other or with "Macro Edited".
    bool CheckMacroCount(uint32_t slot);
    // Steps of "Macro Edited", 0 without it.
    uint32_t GetMacroCount() const;
    // Refills the slot's table of mappable parameters.
    void InitMappableParameters(uint32_t slot);
    // A mappable of the given slot (negative entries: the current slot)
    // whose descriptor name is name.
    bool FindMappableByName(const std::string& name, uint32_t& id, int32_t slot) const;

    // Writes a row's target, slot-local for a fixed destination slot;
    // refused (logged) when the target lies in another part.
    void SetDestinationTarget(uint32_t mappingParamId, int32_t slot, uint32_t targetId);
    // The page a family of that kind reads: 0, the current slot's
    // instrument, or the current slot. Throws std::out_of_range otherwise.
    uint32_t GetCurrentMappingPage(int32_t kind) const;

    // "Macro1_Mapped10" names the family "Macro1_Mapped" and row 10 (-1:
    // no digits); a text of digits only stays whole.
    static std::string StripTrailingDigits(const std::string& text, int64_t* number = nullptr);

    // The destination name of the entry's variant whose conditions hold for
    // the slot's current values (the entry's own name when none decides).
    std::string ResolveFamilyVariant(const MappingEntry& entry, uint32_t slot) const;
    // The same with the chosen variant's formula and step texts (the
    // entry's own when none decides).
    void ResolveFamilyVariant(MappingTexts& out, const MappingEntry& entry, uint32_t slot) const;
    // A formula of the mapping file over named values; the fallback when
    // empty, -1 (logged) when it does not evaluate.
    float EvaluateFormula(const std::string& formula, const ExpressionEvaluator::Constants& named,
                          float fallback) const;

    const std::deque<MappingFamily>& GetFamilies() const { return mFamilies; }
    const MappingFamily* FindFamily(const std::string& name) const;
    const SlotMappingState& GetSlotState(uint32_t slot) const { return mSlots.at(slot); }
    const std::vector<MacroDefault>& GetMacroDefaults(uint32_t instrumentId) const
    {
        return mMacroDefaults[InstrumentIndex(instrumentId)];
    }
    const ParamMappingInstrumentData& GetInstrumentData(uint32_t instrumentId) const
    {
        return mInstrumentData[InstrumentIndex(instrumentId)];
    }
    uint32_t GetCurrentTab() const { return mCurrentTab; }
    void SetCurrentTab(uint32_t tab) { mCurrentTab = tab < kSlotCount ? tab : kSlotCount - 1; }

    // Makes the slot current for an instrument (ids above 2 ignored).
    void SelectSlot(uint32_t slot, uint32_t instrumentId);
    uint32_t GetCurrentSlot() const { return mCurrentSlot; }
    uint32_t GetCurrentInstrumentId() const { return mCurrentInstrumentId; }

    // Resets every slot and forgets the preset manager; the next LoadConfig
    // reads the file again.
    void Shutdown();

    // Mapping and map-assign state of the editor.
    bool IsMappingMode() const { return mMapAssignMode; }
    void SetMappingMode(bool on) { mMapAssignMode = on; }
    int32_t GetMappingSource() const { return mMapAssignTarget; }
    void SetMappingSource(int32_t paramId) { mMapAssignTarget = paramId; }
    // The map-assign target last published (-1: none).
    int32_t GetCurrentTargetId() const { return mCurrentTargetId; }
    bool IsMacroChanged() const { return mMacroChanged; }
    void SetMacroChanged(bool changed) { mMacroChanged = changed; }

    // Per-slot "a mapping is being edited" flags, read on the audio thread.
    void SetMappingEdit(uint32_t slot, bool editing);
    bool IsMappingEdit(uint32_t slot) const override;
    bool IsAnyMappingEdit() const override;

    // The reserved parameters it follows (LoadConfig registers it, Shutdown
    // takes it off): the controller's name re-reads the macros; map-assign
    // mode and MIDI learn switch each other off; an edited macro refreshes
    // the panel; "MapControllerTab" switches the edited part; the slot
    // buttons after "ControllerTabSelect1" select a part on release, unless
    // both part buttons were held or a transfer took place meanwhile.
    // Origins 6 and 8 are ignored.
    void ParamChanged(uint32_t paramId, const ParamValue& value, int32_t origin) override;
    // Set while a slot button asks the browser to select a slot, and while a
    // new controller re-reads the macros.
    // The tab (0 Main, 1 Part 1, 2 Part 2) a "MapControllerTab" value
    // shows; data counts as 0 (logged).
    static uint32_t MappingTabOfValue(const ParamValue& value);
    bool IsSlotSelectPending() const { return mSlotSelectPending; }
    bool IsUpdatingFromController() const { return mUpdatingFromController; }

    // The keyboard's slot buttons (Live, Part 1, Part 2): the held flag of
    // each slot's state; holding both part buttons combines them, and a
    // press combined or used by a slot transfer selects nothing up to its
    // last release.
    void SetSlotButtonHeld(uint32_t slot, bool held);
    bool IsSlotButtonHeld(uint32_t slot) const;
    bool AreSlotButtonsCombined() const { return mButtonsCombined; }
    // A slot transfer (or another use of the held button) took place during
    // the current press.
    void SetSlotTransferDone(bool done) { mTransferDuringHold = done; }
    bool IsSlotTransferDone() const { return mTransferDuringHold; }

    // Adds an id to the ids transferred during the current press; true when
    // it was already there.
    bool AddUniqueId(int32_t paramId);
    void ClearTransferIds() { mTransferIds.clear(); }

    // One row of the current slot's families: its source, its stored
    // target, and for a hardware control the target of that target (-1:
    // none); index is the row's destination, or for a hardware control the
    // number of rows just before it with the same source.
    struct MappingRecord
    {
        uint32_t source = 0;
        int32_t target = kNoParam;
        int32_t hardwareTarget = kNoParam;
        int32_t index = 0;
    };
    // Every row of the current slot in family order ("__Mapped__" left out).
    std::vector<MappingRecord> GetAllMappingEntries() const;
    // The macro of that 0-based index of the edited part has a row with a
    // target; false for an index beyond the part's macros.
    bool IsMacroMapped(uint32_t macroIndex) const;
    // Generates the first four macros of the main slot that have a mapping
    // family: each takes over what the parts' hardware controls 1, 3, 5 and
    // 7 drive (mode 0: both parts, 1: part 1, 2: part 2) and, in modes 0 and
    // 1, its default name ("Brightness", "Timbre", "Time", "Movement").
    // With single only macroIndex (kNoMacro: none); an index beyond the main
    // slot's macros is logged and answered false. The current tab and slot
    // are kept.
    static constexpr uint32_t kNoMacro = 0xFFFFFFFFu;
    bool InitMacroNames(int32_t mode, uint32_t macroIndex, bool single);
    // Re-applies the stored mapping state of the current slot (of slot, when
    // a macro filter is given: only that macro's families then take their
    // defaults from the mapping file).
    void LoadCurrentSlot(int32_t origin, bool resetMappings, bool applyMacroDefaults, uint32_t slot,
                         bool convertLegacyIds, std::optional<int32_t> macroFilter = std::nullopt,
                         bool remapOldMacroTargets = false, bool remapSlot1 = false, bool remapSlot2 = false);
    // A stored target of one of a part's four macros in the older layout
    // (host-visible 1180 to 1183 of part 1 or 2, as the flags allow), moved
    // to the part's "__Macro1" and the three after it; the same id
    // otherwise.
    int32_t RemapOldMacroTarget(int32_t current, bool remapSlot1, bool remapSlot2) const;
    // The target of a one-row mappable (a proxy); false, with -1 written,
    // when its row is free; false for macros and unmapped ids.
    bool FindMappingFamily(uint32_t paramId, uint32_t& mappedId) const;
    // The target of row mappingIndex of a mappable, from the copy published
    // for the audio thread: safe on any thread, allocates nothing.
    bool FindMappingTarget(uint32_t paramId, uint32_t& targetId,
                           uint32_t mappingIndex) const noexcept override;
    // The same resolution on the live tables (message thread).
    bool ResolveMappingLine(uint32_t paramId, uint32_t& targetId, uint32_t mappingIndex) const;
    // The same for the mappable of that name whose rows are the main slot's
    // (what a line parameter's "mappable_param" names).
    bool ResolveMappingByName(const std::string& mappableName, uint32_t& targetId,
                              uint32_t mappingIndex) const;
    // True for a mappable of its own slot whose row points at a parameter
    // that is not mappable itself, or whose free row belongs to the main
    // instrument's tab; false for every parameter that is not a mappable.
    bool IsResolvedParamPlain(uint32_t paramId) const;

    // Resolves the id through the mapping families to its target and tells
    // whether that target moves in steps (a list of more than one item).
    bool IsResolvedParamStepped(uint32_t paramId) const;
    // Switches map-assign mode through "MapAssignModeOn"; nothing when the
    // parameter does not exist.
    void SetMappingEditParam(bool on);

    // Audio-thread safe, from the published copy of the mappings; neither
    // grows its list beyond the capacity the caller reserved.
    // Appends the base values of the macro targets.
    void CopyBaseValues(std::vector<BaseValue>& out) const noexcept override;
    // Fills out (cleared first) with every parameter the source's new value
    // moves: its targets (base plus every row's contribution, within 0..1)
    // and the proxies that mirror those targets.
    void ComputeMappedValues(uint32_t sourceId, float sourceValue,
                             std::vector<MappedValue>& out) const noexcept override;
    // Publishes the mapping tables and the values they read again (message
    // thread, after one of them changed).
    void RefreshPublished() { PublishTargets(); }
    // A watched target took a new value from outside the mappings: only its
    // entry of the audio thread's copy changes.
    void RefreshPublishedTarget(uint32_t targetId, float value)
    {
        mPublished.UpdateTargetValue(targetId, value);
    }
    // A parameter the slot rows point at.
    bool IsWatchedTarget(uint32_t paramId) const;
    // Every row, of all three slots in slot order, that points at the
    // parameter (-1: the free rows); families missing from the mapping file
    // are logged and skipped.
    std::vector<MappableAmount> GetAllMappablesAndAmountsForMapped(uint32_t paramId) const;

    // When flag is 0 the current pair of macro state values becomes the
    // saved pair.
    void ResetForPresetLoad(int flag);

    // A macro's name parameter changed: the slot's name list takes its text
    // (cut at the first zero byte). Nothing while the editor is built, nor
    // for a parameter that names no macro. The mappings stay as they are.
    void OnMacroNameParamChanged(uint32_t paramId);

    // Set while the editor is built; clearing it takes the current tab's
    // macro names again.
    void ApplyModeToAllMappings(bool building);
    bool IsBuildingMappings() const { return mGuiRebuild; }

    // The macro GUI: the parameter selectors and the macro panel.
    // GUI message thread only. A selector stands for one mappable; its
    // mappable's entry exists once the mappable was found in its slot, and
    // stays when the selector leaves.
    // Appends the selector to the entry of the mappable; false (left
    // unregistered) when there is no entry.
    bool RegisterSelector(uint32_t mappableId, ParamSelector* selector);
    // Removes every occurrence of the selector from the mappable's list.
    void UnregisterSelector(uint32_t mappableId, const ParamSelector* selector);
    // The selectors of a mappable; null without an entry.
    const std::vector<ParamSelector*>* FindSelectors(uint32_t mappableId) const;
    // The panel registers itself; a later panel replaces the reference.
    void SetMacroPanel(MacroContentPanel* panel) { mMacroPanel = panel; }
    // Forgets the panel when it is still the registered one.
    void ForgetMacroPanel(const MacroContentPanel* panel);
    MacroContentPanel* GetMacroPanel() const { return mMacroPanel; }
    // Rewrites the selectors of one mappable for one of its lines (-1: any)
    // now pointing at targetId (-1: none), and tells them whether the macro
    // they lead to has targets.
    void RefreshSelectors(uint32_t mappableId, int32_t targetId, int32_t line);
    // Rewrites every registered selector from the current tables (text,
    // target flag, discretisation, bipolarity, clickability).
    void UpdateAllSelectors();
    IParamManager* GetParamManager() const { return mParamManager; }
    InstrumentParamDescProxy* GetDescriptors() const { return mDescProxy; }
    JuceVelkaroLib::IPresetManager* GetPresetManager() const { return mPresetManager; }

    // Assignment: pointing mapping lines at parameters.
    // The GUI (parameter selectors, macro panel) and the plug-in object
    // call these on the message thread. The parameter under assignment is
    // GetMappingSource/SetMappingSource, the edited part GetCurrentTab, the
    // mirror of "MapAssignModeOn" IsMappingMode.
    // Publishes the map-assign target in "CurrentMapAssignTargetParamId"
    // (-1.0 for none); nothing when the parameter does not exist.
    void SetCurrentMapAssignTarget(int32_t paramId);
    // Tells the GUI through "MacroAssignedParamIdChanged" that a parameter
    // became (flag set) or stopped being a macro's target.
    void SetMacroAssignedParamIdChanged(int32_t paramId, bool flag);
    // Makes a map-assignable mappable the parameter under assignment; an
    // unassignable one-line proxy hands it what it drives (or, driving
    // nothing, the first free assignable mappable of the edited part, which
    // it then drives; none such keeps the one before); anything else clears
    // it. Publishes and answers the stored target of a one-line mappable
    // under assignment, -1 for none.
    int32_t BeginAssign(uint32_t paramId);
    // The 1-based number of a macro, or of the macro a proxy leads to.
    bool GetMacroNumber(uint32_t paramId, uint32_t& number) const;
    // The name the GUI shows for a parameter; a proxy shows its target's
    // name behind the slot prefixes of the families it passes (prefix
    // grows outermost first). A slot whose instrument id is beyond the
    // instrument table reads the lists of instrument 0.
    void GetParamDisplayName(uint32_t paramId, std::string& name, std::string& prefix) const;
    // The same as one text (prefix in front when asked); empty for -1.
    std::string GetParamDisplayText(int32_t paramId, bool withPrefix) const;
    // The host's title of a parameter becomes its display text (its own
    // display name while that is empty), and so do the titles of the
    // proxies that show it.
    void RefreshParamTitle(int32_t paramId);
    // A mappable whose first line points at a macro.
    bool IsResolvedParamMacro(uint32_t paramId) const;
    // True without a parameter under assignment, or when it is a macro or
    // leads to one.
    bool IsCurrentMappedParamMacro() const;
    // The target of line `line` of a mappable entry keyed by keyId; false
    // for a free line or one the entry does not have.
    bool ResolveMappingTarget(uint32_t keyId, const MappableParamInfo& entry, uint32_t line,
                              uint32_t& target) const;
    // A copy of the lines of the macro "Macro Edited" selects, in the
    // edited part's slot (or in the slot given); nothing without them.
    std::optional<MappedFamilyState> GetEditedMacroState() const;
    std::optional<MappedFamilyState> GetEditedMacroState(uint32_t slot) const;
    // Writes "Macro Edited" so that it selects the macro.
    void SelectEditedMacro(int32_t macroIndex);
    // Set once a macro was chosen after a single preset became a multi.
    bool IsMacroChosenSinceMulti() const { return mMacroChosenSinceMulti; }
    void SetMacroChosenSinceMulti(bool chosen) { mMacroChosenSinceMulti = chosen; }
    const std::map<uint32_t, MappableParamInfo>& GetMappables(uint32_t slot) const
    {
        return mSlots.at(slot).mMappables;
    }

    // Points line `line` of a mappable at a target (-1 frees the line; line
    // -1 stands for a proxy's only line), recorded for undo. The old target
    // keeps its value; a macro's new target keeps its value too: the line
    // is fitted to it, and the target is taken from any other macro line.
    void SetMappedParameterModel(uint32_t mappableId, int32_t targetId, int32_t line);
    // Writes a macro line's defaults: full amount, range 0..1 and the
    // identity envelope (one segment). Nothing for a line without amount.
    void ResetMappingLine(const MappableAmount& line);
    // Fits a line of a macro (-1: the edited macro) to the target just
    // assigned: switches keep their states, a first continuous target moves
    // the knob, a further one bends the line's envelope.
    void FitMacroLineToTarget(int32_t macroIndex, int32_t line);
    // Makes the envelope pass through (position, value); false when a
    // segment in use already does.
    bool FitEnvelopeThroughPoint(float position, float value, const EnvelopeParams& envelope);
    // The parameter under assignment takes the target.
    void AssignToCurrentMapped(int32_t paramId);
    // A parameter clicked in assign mode becomes a target of the edited
    // macro: on the first line of its trailing free lines (none free at the
    // end: refused), only selected when the macro already drives it. A
    // main parameter is refused (logged) on a part's macro.
    void AssignParamToEditedMacro(int32_t paramId);
    // The selector's choice: the target named in the mappable's slot,
    // followed through up to depth proxies; a name no parameter has ("-",
    // "Empty") frees the line and answers false, as does an unknown
    // mappable.
    bool AssignMappingByName(const std::string& mappableName, const std::string& targetName, int32_t line,
                             int32_t depth);
    // Rebuilds the current slot's lines from its parameters and applies them.
    void ReloadMappingForCurrentSlot();
    // The parameters of line `line` of a mappable, and its target row.
    bool GetMappingLineInfo(uint32_t mappableId, uint32_t line, uint32_t& mappingParamId,
                            MappableAmount& info) const;

    // Values: what the plug-in object's parameter path calls when a
    // mappable, a proxy or a line's range changes (message thread).
    // The slot index of an instrument id; ids beyond the instrument table
    // (and negative ones) read as instrument 0.
    static uint32_t InstrumentIndex(int64_t instrumentId);
    // Cleared while a part's macros are shown, it also ends the assign mode.
    void SetPartMappingEnabled(int32_t flag);
    int32_t GetPartMappingEnabled() const { return mPartMappingEnabled; }
    // The parameter under assignment (-1: none).
    int32_t GetCurrentMappedId() const { return mMapAssignTarget; }
    // The mappables of the target's slot, once per line that points at it.
    std::vector<uint32_t> GetMappablesResolvingTo(uint32_t targetId) const;
    // A target's base changed: its value becomes the base plus every line's
    // contribution (within 0..1); proxies show the base, the lines their
    // range. Mode 0 or above 9 also makes the target's final write (origin
    // 9); a part's macro moves its own targets in turn.
    void SetMappedTargetValue(int32_t mode, uint32_t targetId, const ParamValue& base);
    // A target received a new total: its base becomes the total less every
    // line's contribution (kept unlimited; proxies get it within 0..1) and
    // the lines' parameters follow. Origin 0 or above 9 also moves the
    // direct mappings' sources; a listener's edit (10 and above) is handed
    // on by the lines of a part's macros.
    void SetBaseValueFromTotal(int32_t origin, uint32_t destinationId, const ParamValue& total);
    // A macro's new value moves every target of its lines; nothing for a
    // one-line mappable.
    void SetMacroValue(int32_t unused, uint32_t macroId, const ParamValue& value);
    // An edit of a proxy goes on to what it points at, recorded for undo
    // when it comes from a listener (origin 10 and above).
    void SetProxyValue(int32_t origin, uint32_t proxyId, const ParamValue& value);
    // A line's amount, envelope, minimum or maximum changed: the range is
    // turned back into an amount and the target recomputed.
    void OnMappingLineParamChanged(int32_t mode, uint32_t changedId);
    // The instrument's link rules for a changed target (modes 0, 1, 4: none).
    void ApplyLinkRules(int32_t mode, uint32_t changedId);
    // The mapping of a parameter, as text for a developer (standard output).
    void DumpMappingInfo(uint32_t paramId) const;
    void DumpMappingInfo(uint32_t paramId, std::ostream& out) const;
    // Records a forwarded edit for undo: (origin, parameter, value, force).
    using ChangeRecorder = std::function<void(int32_t, uint32_t, const ParamValue&, bool)>;
    void SetChangeRecorder(ChangeRecorder recorder) { mChangeRecorder = std::move(recorder); }

private:
    using Node = rapidxml::xml_node<char>;

    // Values.
    class ValueScope;
    const ParamDescriptor* FindDescriptor(int32_t paramId) const;
    void WriteWithOrigin(int32_t origin, int32_t paramId, float value);
    void MirrorBaseToProxies(const std::vector<MappableAmount>& lines, uint32_t targetId, float base,
                             float total);
    void UpdateLineParams(const std::vector<MappableAmount>& lines, uint32_t targetId, float base,
                          float total);

    // Macro GUI.
    // The text a selector shows for its line, with the line's target (-1:
    // none, also for a macro selector showing its macro's name).
    std::string SelectorText(uint32_t mappableId, const ParamSelector& selector, int32_t& target) const;
    // Whether the macro of that id has at least one line with a target.
    bool MacroHasTargets(uint32_t macroId) const;
    bool IsMapAssignParamOn() const;

    // Assignment.
    // The macro "Macro Edited" selects, 0-based; -1 without the parameter.
    int32_t GetEditedMacroIndex() const;
    // A line's stored target as a full id (-1: free), for a family state
    // of the given slot.
    int32_t GetLineTarget(const std::string& familyName, uint32_t slot, uint32_t mappingParamId) const;
    // The macro panel, when one is registered, shows the assignments again.
    void RefreshMacroPanel();
    float ReadValue(int32_t paramId) const;
    void WriteValue(int32_t paramId, float value);
    // The base-list entry of a target, its current value appended when none.
    float BaseValueOf(uint32_t target);
    bool IsTwoStateTarget(int32_t target) const;
    // A macro line's share of its target's value.
    float GetMappingLineContribution(const MappableAmount& line, uint32_t target) const;
    // The target's value from a base and every line that drives it.
    void RecomputeMappedTarget(uint32_t target, float base);
    // Frees every other macro line of the three slots that drives the target.
    void ReleaseTargetFromOtherMacros(uint32_t target, uint32_t keepMappingParamId);

    // Configuration.
    void LoadConfigFiles(JuceVelkaroLib::IPresetManager* presetManager, uint32_t instrumentId,
                         const std::string& resourcesFolder);
    void FindReservedParameters();
    void RegisterReservedListeners(bool on);
    // The preset manager's browser controller; null (logged when the
    // preset manager has none) otherwise.
    JuceVelkaroLib::PresetBrowserController* FindBrowserController() const;
    // A slot button's new value; tabId is "MapControllerTab".
    void OnSlotButton(uint32_t button, float value, uint32_t tabId);
    // The selectors of every mapped source of the current slot show the
    // map-assign mode: defined while it is on, their own state otherwise.
    void EmitMapAssignModeToSelectors();
    // A reserved parameter of slot 0; once the configuration is loaded, one
    // found missing then is not looked for again.
    BaseParameter* FindReservedParam(std::size_t index) const;

    // Mapping file readers.
    bool LoadMappedParams(const Node* parent, const std::string& prefix, int32_t blockIndex);
    bool LoadFamily(const Node* param, const std::string& fullName, int32_t blockIndex);
    bool LoadDefaultParams(const Node* page, MappingPage& entries, ParamMappingInstrumentData& data);
    bool LoadMacroDefaults(const Node* node, uint32_t instrumentId);
    void AppendGeneratedMacroFamilies();

    // Macro generation: the parameter a part's hardware control for the
    // macro resolves to (-1: none); the macro's name parameter.
    int32_t FindPartHardwareTarget(uint32_t part, std::size_t macroIndex);
    void WriteMacroName(std::size_t macroIndex, const std::string& name);
    void AddMappableParameter(uint32_t slot, uint32_t paramId);

    // Slot tables.
    const MappableParamInfo* FindMappableInSlots(uint32_t paramId) const;
    int32_t ReadStoredTarget(uint32_t mappingParamId) const;
    void WriteStoredTarget(uint32_t mappingParamId, int32_t value);
    void ApplyMacroDefault(const MappingFamily& family, MappedFamilyState& state, std::size_t row,
                           uint32_t slot, int32_t destinationSlot, int32_t& current);
    void WatchTarget(int32_t target);
    void SetBaseValue(uint32_t target, float value);
    // The rows a slot reload settled, in order: what drives them, their
    // target and their destination number within their source.
    struct RowRecord
    {
        int32_t mSource = kNoParam;
        int32_t mTarget = kNoParam;
        int32_t mThird = kNoParam;
        int32_t mIndex = 0;
    };
    // The steps of LoadCurrentSlot: its flags, one family's rows settled and
    // recorded, a target stored in the older id layout, a fixed family's row
    // kept or reset to its default (the controller keyboard's own choice
    // where the entry has one), and a restored state's base values.
    struct SlotLoadOptions
    {
        bool mResetMappings = false;
        bool mApplyMacroDefaults = false;
        bool mConvertLegacyIds = false;
        std::optional<int32_t> mMacroFilter;
        bool mRemapOldMacroTargets = false;
        bool mRemapSlot1 = false;
        bool mRemapSlot2 = false;
    };
    void LoadFamilyRows(const std::string& familyName, MappedFamilyState& family, uint32_t slot,
                        const SlotLoadOptions& options);
    int32_t ConvertLegacyTarget(uint32_t mappingParam, int32_t current);
    // Every selector of the mappable shows text.
    void ShowOnSelectors(uint32_t mappableId, const std::string& text);
    // After a slot's rows are loaded: what each control's hardware target
    // is (two-state, bipolar) and that it takes clicks, on the selectors of
    // the controls a MIDI controller moves.
    void ShowHardwareIndications(uint32_t slot);
    void KeepFixedRowTarget(MappedFamilyState& family, const MappingPage& entries, uint32_t mappingParam,
                            int32_t destination, bool hardware, bool direct, int32_t current);
    void ResetFixedRowTarget(const MappingPage& entries, std::size_t row, uint32_t mappingParam,
                             uint32_t slot, int32_t destination, bool hardware, bool direct,
                             int32_t& current);
    std::string KeyboardLayoutTarget(const MappingEntry& entry, std::string name);
    void RestoreBaseValuesFromRows();
    // After the rows of a reload are settled: base values, amounts, display
    // names and macro names follow them.
    void ApplyReloadedRows(int32_t origin, uint32_t slot);
    void PublishTargets();

    IParamManager* mParamManager;
    JuceVelkaroLib::IMidiAssignmentManager* mMidiAssignment;
    InstrumentParamDescProxy* mDescProxy;
    JuceVelkaroLib::IPresetManager* mPresetManager = nullptr;

    bool mReady = false;
    bool mSuspended = false;
    bool mConfigLoaded = false;
    uint32_t mCurrentSlot = 0;
    uint32_t mCurrentInstrumentId = kThisInstrumentId;
    bool mMapAssignMode = false;
    int32_t mMapAssignTarget = kNoParam;
    int32_t mCurrentTargetId = kNoParam;
    bool mMacroChanged = false;
    bool mGuiRebuild = false;
    std::array<std::atomic<uint8_t>, kSlotCount> mMappingEdit{};
    bool mButtonsCombined = false;
    bool mTransferDuringHold = false;
    std::vector<int32_t> mTransferIds;
    std::pair<float, float> mMacroState{0.0f, 0.0f};
    std::pair<float, float> mSavedMacroState{0.0f, 0.0f};

    // A deque: the mappables point into it and families are appended.
    std::deque<MappingFamily> mFamilies;
    std::array<SlotMappingState, kSlotCount> mSlots{};
    std::array<std::vector<MacroDefault>, kInstrumentCount> mMacroDefaults{};
    std::array<ParamMappingInstrumentData, kInstrumentCount> mInstrumentData{};
    std::vector<BaseValue> mBaseValues;
    std::vector<RowRecord> mRowRecords;
    uint32_t mCurrentTab = 0;
    bool mMappingChanged = false;
    PublishedMappings mPublished;
    std::map<uint32_t, std::vector<ParamSelector*>> mSelectors;
    MacroContentPanel* mMacroPanel = nullptr;
    bool mMacroChosenSinceMulti = false;
    int32_t mPartMappingEnabled = 1;
    // The origin of the targets and names the slot tables write: a restore's
    // own while one is re-applied.
    int32_t mMappingWriteOrigin = InternalOrigin;
    // The reserved parameters of slot 0 the editor reads ("ControllerTabSelect1",
    // "MapAssignModeOn", "MapControllerTab", "Macro Edited",
    // "CurrentMapAssignTargetParamId"), found by LoadConfig.
    static constexpr std::array<std::size_t, 5> kWatchedReserved = {3, 13, 14, 15, 16};
    std::array<int32_t, 47> mReservedIds{};
    bool mReservedFound = false;
    std::vector<uint32_t> mListenedIds;
    bool mSlotSelectPending = false;
    bool mUpdatingFromController = false;
    int mValueDepth = 0;
    ChangeRecorder mChangeRecorder;
};

} // namespace Velkaro::WrapperLib
