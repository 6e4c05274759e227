// The manager's side of the macro GUI: the registry of parameter selectors,
// the macro panel reference and the rewriting of the selectors whenever
// mappings, slots or presets change.
#include "wrapperlib/src/macros/ParamMappingMgr.h"

#include <algorithm>

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"
#include "wrapperlib/src/macros/ParamSelector.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

namespace Velkaro::WrapperLib
{

namespace
{

// Guards the GetDescriptor calls in this unit. The tests run left to right, so a null proxy or a
// slot number past kSlotCount ends the check before IsSlotMapped is asked. It vouches for the
// slot, not for the index within it.
bool SelectorSlotIsMapped(const InstrumentParamDescProxy* descriptors, uint32_t id)
{
    const uint32_t slot = ParameterIds::GetSlot(id);
    return descriptors != nullptr && slot < ParamMappingMgr::kSlotCount && descriptors->IsSlotMapped(slot);
}

} // namespace

// Looks the id up without creating an entry, so a selector is accepted only for an id that
// mSelectors already holds. The list keeps raw pointers: a selector must be unregistered before it
// is destroyed. Registering it twice lists it twice.
bool ParamMappingMgr::RegisterSelector(uint32_t mappableId, ParamSelector* selector)
{
    const auto entry = mSelectors.find(mappableId);
    if (entry == mSelectors.end() || selector == nullptr)
        return false;
    entry->second.push_back(selector);
    return true;
}

// Removes every occurrence of the pointer but leaves the entry in place, even when its list
// becomes empty, so the same id can take selectors again.
void ParamMappingMgr::UnregisterSelector(uint32_t mappableId, const ParamSelector* selector)
{
    const auto entry = mSelectors.find(mappableId);
    if (entry == mSelectors.end())
        return;
    auto& list = entry->second;
    list.erase(std::remove(list.begin(), list.end(), selector), list.end());
}

// Null means an unknown id, while an empty list means a known id without selectors. The pointer
// leads into the registry itself, so a later registration changes the list the caller is reading.
const std::vector<ParamSelector*>* ParamMappingMgr::FindSelectors(uint32_t mappableId) const
{
    const auto entry = mSelectors.find(mappableId);
    return entry == mSelectors.end() ? nullptr : &entry->second;
}

void ParamMappingMgr::ForgetMacroPanel(const MacroContentPanel* panel)
{
    // The comparison lets a panel sign off late without clearing the reference to another panel
    // that has taken its place.
    if (mMacroPanel == panel)
        mMacroPanel = nullptr;
}

// Reads the reserved parameter, where a value that is not a float counts as off. This state is
// separate from mMapAssignMode, and UpdateAllSelectors weighs both.
bool ParamMappingMgr::IsMapAssignParamOn() const
{
    if (mParamManager == nullptr)
        return false;
    BaseParameter* mode = FindReservedParam(ReservedParamNames::kMapAssignModeOn);
    return mode != nullptr && mode->GetValue().IsFloat() && mode->GetValue().GetFloat() > 0.0f;
}

bool ParamMappingMgr::MacroHasTargets(uint32_t macroId) const
{
    if (!SelectorSlotIsMapped(mDescProxy, macroId))
        return false;
    const ParamDescriptor& macro = mDescProxy->GetDescriptor(macroId);
    uint32_t first = 0;
    // A descriptor with fewer than two lines is not treated as a macro. The loop below relies on
    // the lines having consecutive ids: with four lines it reads first to first + 3.
    if (macro.mNbMapping < 2 || !mDescProxy->FindFullParamIdByName(0, macro.mMappingParamName, first))
        return false;
    // The macro's lines are its mapping parameter and the ones after it.
    for (int32_t k = 0; k < macro.mNbMapping; ++k)
        if (ReadStoredTarget(first + static_cast<uint32_t>(k)) != kNoParam)
            return true;
    return false;
}

// Returns the text and, through target, the parameter that a line leads to. Target stays kNoParam
// when a macro shows its own name, and an empty text is what the callers take as undefined.
std::string ParamMappingMgr::SelectorText(uint32_t mappableId, const ParamSelector& selector,
                                          int32_t& target) const
{
    target = kNoParam;
    const MappableParamInfo* info = FindMappableInSlots(mappableId);
    if (info == nullptr)
        return {};
    const int32_t line = selector.GetMappingIndex();
    if (line < 0 && info->mNbMapping > 1)
    {
        // A macro without a line shows the macro's own name.
        const uint32_t own = ParameterIds::GetSlot(mappableId);
        if (own < kSlotCount)
        {
            // mMacroIds and mMacroNames are read as parallel lists. The names may be shorter or
            // hold empty strings, in which case the parameter's display text is used instead.
            const SlotMappingState& state = mSlots[own];
            const auto at = std::find(state.mMacroIds.begin(), state.mMacroIds.end(), mappableId);
            const auto position = static_cast<std::size_t>(at - state.mMacroIds.begin());
            if (at != state.mMacroIds.end() && position < state.mMacroNames.size() &&
                !state.mMacroNames[position].empty())
                return state.mMacroNames[position];
        }
        return GetParamDisplayText(static_cast<int32_t>(mappableId), false);
    }
    uint32_t resolved = 0;
    if (!ResolveMappingLine(mappableId, resolved, static_cast<uint32_t>(std::max(line, 0))))
        return {};
    target = static_cast<int32_t>(resolved);
    const std::string name = GetParamDisplayText(target, false);
    const uint32_t targetSlot = ParameterIds::GetSlot(resolved);
    // An empty name goes back without its prefix; a lone prefix would make an undefined selector
    // look defined.
    if (!selector.GetShowPrefix() || name.empty() || info->mFamily == nullptr || targetSlot >= kSlotCount)
        return name;
    return info->mFamily->mSlotPrefixes[targetSlot] + name;
}

// Rewrites the selectors of one mappable after the given line got targetId. Selectors of other
// lines keep their text, while those without a line are rewritten on each call.
void ParamMappingMgr::RefreshSelectors(uint32_t mappableId, int32_t targetId, int32_t line)
{
    const uint32_t own = ParameterIds::GetSlot(mappableId);
    if (own >= kSlotCount)
        return;
    const auto entry = mSlots[own].mMappables.find(mappableId);
    const auto selectors = mSelectors.find(mappableId);
    if (entry == mSlots[own].mMappables.end() || selectors == mSelectors.end())
        return;
    const MappableParamInfo& info = entry->second;
    std::string name;
    std::string prefix;
    if (targetId != kNoParam)
    {
        name = GetParamDisplayText(targetId, false);
        const uint32_t targetSlot = ParameterIds::GetSlot(static_cast<uint32_t>(targetId));
        if (info.mFamily != nullptr && targetSlot < kSlotCount)
            prefix = info.mFamily->mSlotPrefixes[targetSlot];
    }
    const bool assigning = IsMapAssignParamOn();
    // Without a target the mappable itself is described, so a macro whose line was just cleared
    // still reports whether its other lines lead anywhere.
    const uint32_t described = targetId != kNoParam ? static_cast<uint32_t>(targetId) : mappableId;
    const bool describesMacro =
        SelectorSlotIsMapped(mDescProxy, described) && mDescProxy->GetDescriptor(described).mNbMapping >= 2;
    // A copy: a signal's receiver may add or remove selectors.
    const std::vector<ParamSelector*> list = selectors->second;
    for (ParamSelector* selector : list)
    {
        const int32_t shown = selector->GetMappingIndex();
        if (shown < 0 && info.mNbMapping > 1)
        {
            int32_t unused = kNoParam;
            selector->ShowText(SelectorText(mappableId, *selector, unused));
        }
        else if (shown == line || shown < 0)
        {
            // Tested on the bare name, before the prefix is added. An undefined selector therefore
            // shows an empty text.
            const bool defined = !name.empty();
            selector->ShowText(selector->GetShowPrefix() && defined ? prefix + name : name);
            selector->SetParamDefined(defined);
            if (!assigning)
                selector->Emit(ParamSelector::kParamDefined, defined ? 1 : 0);
        }
        if (describesMacro)
            selector->Emit(ParamSelector::kAssociatedMacroDefined, MacroHasTargets(described) ? 1 : 0);
    }
}

void ParamMappingMgr::UpdateAllSelectors()
{
    const bool assigning = IsMapAssignParamOn();
    // RegisterSelector and UnregisterSelector change the lists but not the keys of mSelectors. The
    // outer loop can therefore run on the map itself, while the inner one needs its copy.
    for (const auto& [mappableId, registered] : mSelectors)
    {
        const std::vector<ParamSelector*> list = registered;
        for (ParamSelector* selector : list)
        {
            int32_t target = kNoParam;
            const std::string text = SelectorText(mappableId, *selector, target);
            const bool defined = !text.empty();
            selector->ShowText(text);
            selector->SetParamDefined(defined);
            // In map assign mode each selector is announced as defined, whatever its text. If only
            // the parameter is on, no such signal goes out and the receivers keep their last
            // state.
            if (mMapAssignMode)
                selector->Emit(ParamSelector::kParamDefined, 1);
            else if (!assigning)
                selector->Emit(ParamSelector::kParamDefined, defined ? 1 : 0);
            // Both indications are cleared first, because the selector may have shown them for an
            // earlier target. They are raised again below only if the present target calls for
            // them.
            selector->Emit(ParamSelector::kNbDiscretizationSteps, 0);
            selector->Emit(ParamSelector::kBipolar, 0);
            if (target != kNoParam && SelectorSlotIsMapped(mDescProxy, static_cast<uint32_t>(target)))
            {
                const auto resolved = static_cast<uint32_t>(target);
                const ParamDescriptor& descriptor = mDescProxy->GetDescriptor(resolved);
                // The slot index is within mSlots here, since SelectorSlotIsMapped has compared it
                // with kSlotCount.
                const uint32_t instrument =
                    InstrumentIndex(mSlots[ParameterIds::GetSlot(resolved)].mInstrumentId);
                const std::vector<std::string>& bipolar = mInstrumentData[instrument].mBipolarNames;
                if (std::find(bipolar.begin(), bipolar.end(), descriptor.mName) != bipolar.end())
                    selector->Emit(ParamSelector::kBipolar, 1);
                if (descriptor.mIsList && descriptor.GetItemCount() == 2)
                    selector->Emit(ParamSelector::kNbDiscretizationSteps, 2);
                if (descriptor.mNbMapping >= 2)
                    selector->Emit(ParamSelector::kAssociatedMacroDefined, MacroHasTargets(resolved) ? 1 : 0);
            }
            if (selector->IsClickable())
            {
                selector->setInterceptsMouseClicks(true, true);
                selector->Emit(ParamSelector::kEnableClick, 1);
            }
        }
    }
}

void ParamMappingMgr::RefreshMacroPanel()
{
    if (mMacroPanel != nullptr)
        mMacroPanel->RefreshContent();
}

} // namespace Velkaro::WrapperLib
