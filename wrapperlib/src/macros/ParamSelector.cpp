/*
 * Implements a clickable text field that shows which target a modulation or mapping parameter
 * drives and lets the user pick another one. Create reads the attributes from a layout node and
 * builds the selector, which registers itself with the shared ParamMappingMgr under the id its
 * parameter name resolves to. A click either opens the macro that owns the parameter, ends a
 * running assignment, or builds a list of targets and shows it as a popup. The menu answers
 * asynchronously, and its result leads to a new mapping, a reset to "-", or an assign mode that
 * waits for the user to choose a target elsewhere. Mapping state lives in the manager; the
 * selector keeps its name, attributes, signals and drawing data.
 */
#include "wrapperlib/src/macros/ParamSelector.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

namespace Velkaro::WrapperLib
{

namespace
{

namespace DUI = JuceVelkaroLib::DeclarativeUI;

constexpr int32_t kSelectorWriteOrigin = InternalOrigin;
// The position of a name here is its index in mSignals, and Emit indexes that vector with a Signal
// value, so this order has to follow the Signal enum. A list shorter than kSignalCount would still
// compile and leave null names at the end.
constexpr std::array<const char*, ParamSelector::kSignalCount> kSelectorSignalNames = {
    "SetParamDefined", "SetAssociatedMacroDefined", "SetNbDiscretizationSteps", "SetBipolar", "EnableClick"};
// Indexed by Entry::group: 0 is "Main", 1 is "Part 1" and 2 is "Part 2".
constexpr std::array<const char*, 3> kSelectorGroupNames = {"Main", "Part 1", "Part 2"};

} // namespace

// Throws instead of returning null when the node is missing or the root view has the wrong type.
// Both checks come before construction, so a failed call never registers a selector with the
// manager.
std::unique_ptr<DUI::SmartComponent> ParamSelector::Create(const Node* node, const std::string& name,
                                                           ParamMappingMgr& manager, DUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("[ParamSelector] no element for " + name, {kSource});
    const UIBuilderUtils::ElementReader reader(node, shared);
    const Node* style = reader.GetStyle();
    const DUI::ParametersAttributes parameters =
        DUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // The first listed parameter name wins; the plain parameter text is used only when the list is
    // empty.
    const std::string paramName =
        !parameters.paramNames.empty() ? parameters.paramNames.front() : parameters.paramText;

    // A null root view ends in the same exception, since dynamic_cast of a null pointer gives
    // null.
    auto* root = dynamic_cast<JucedViewComp*>(shared.mRootView);
    if (root == nullptr)
        ThrowCException("[ParamSelector] RootComponent should be a JucedViewComp", {kSource});

    SAttributes attributes;
    attributes.rootComponent = root;
    attributes.showPopup = reader.Bool("show-popup", true);
    attributes.showPrefix = reader.Bool("show-prefix", false);
    // Reads a numeric attribute as an integer, with -1 for an absent one. For example, 2.9 becomes
    // 2 and -1.7 becomes -1.
    const auto expression = [&](const char* attribute) -> int32_t
    {
        const auto [found, value] = reader.OptionalDouble(attribute);
        // Truncated toward zero; a number beyond 32 bits keeps the nearest end.
        return found ? static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0)) : -1;
    };
    attributes.mappingIndex = expression("mapping-index");
    // Unlike mapping-index, an absent indirection keeps the default of SAttributes rather than
    // becoming -1.
    if (reader.Has("indirection"))
        attributes.indirection = expression("indirection");
    // The alpha of this colour also acts as a switch: at 0, UpdateChildBounds builds no arrow and
    // leaves the text width alone.
    attributes.arrowColour = JuceVelkaroLib::VColour::GetColourAttribute(
        "arrow-color", node, style, juce::Colour(kTransparentWhite), shared);
    return std::make_unique<ParamSelector>(name, manager, paramName, attributes);
}

ParamSelector::ParamSelector(const std::string& name, ParamMappingMgr& manager, std::string paramName,
                             const SAttributes& attributes)
    : SmartComponent(name), mManager(manager), mParamName(std::move(paramName)), mAttributes(attributes)
{
    // Signals are created in the order of the name table so that Emit can find them by index.
    // RegisterSignal gets a raw pointer; mSignals keeps the ownership.
    for (const char* signal : kSelectorSignalNames)
    {
        mSignals.push_back(std::make_unique<DUI::SignalOf<DUI::e_void_int>>());
        RegisterSignal(signal, DUI::e_void_int, mSignals.back().get());
    }
    RegisterSlot<void()>("Reset", DUI::e_void_void, [this] { Reset(); });
    // A name that does not resolve leaves the selector unregistered, yet still constructed.
    if (uint32_t id = 0; FindOwnId(id))
        mManager.RegisterSelector(id, this);
}

ParamSelector::~ParamSelector()
{
    // The Reset slot captures this, so its connections are released before anything else is torn
    // down.
    ReleaseSlotConnections();
    if (uint32_t id = 0; FindOwnId(id))
        mManager.UnregisterSelector(id, this);
}

// Looks the name up in slot 0, whichever slot is current. It returns false without descriptors,
// with slot 0 unmapped or with an unknown name, and id is meaningful only when it returns true.
// The id is not cached, so each caller gets the answer of the present descriptors.
bool ParamSelector::FindOwnId(uint32_t& id) const
{
    const InstrumentParamDescProxy* descriptors = mManager.GetDescriptors();
    return descriptors != nullptr && descriptors->IsSlotMapped(0) &&
           descriptors->FindFullParamIdByName(0, mParamName, id);
}

void ParamSelector::ShowText(const std::string& text)
{
    SetText(text);
    repaint();
}

void ParamSelector::Emit(Signal which, int32_t value)
{
    if (which < mSignals.size())
        (*mSignals[which])(value);
}

void ParamSelector::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    bool self = true;
    bool children = true;
    getInterceptsMouseClicks(self, children);
    mClickable = self;
}

// Returns true when the click may go on to the popup, and false when ending the assignment has
// used it up. With the assign mode absent or at 0 or below, nothing is changed and the result is
// true.
bool ParamSelector::EndPendingAssign()
{
    IParamManager* params = mManager.GetParamManager();
    BaseParameter* mode = params != nullptr
                              ? params->GetReservedParamInterface(ReservedParamNames::kMapAssignModeOn, 0)
                              : nullptr;
    if (mode == nullptr)
        return true;
    const ParamValue& value = mode->GetValue();
    if (value.GetFloat() <= 0.0f)
        return true;
    const int32_t assigned = mManager.GetMappingSource();
    // The kNoParam test has to come first, because the later conditions cast the source to an
    // unsigned id. A source that is no macro and has fewer than two mappings just leaves edit
    // mode; other cases also close the macro panel and let the popup open.
    if (assigned != ParamMappingMgr::kNoParam && mManager.GetDescriptors() != nullptr &&
        mManager.GetDescriptors()->GetDescriptor(static_cast<uint32_t>(assigned)).mNbMapping < 2 &&
        !mManager.IsResolvedParamMacro(static_cast<uint32_t>(assigned)))
    {
        mManager.SetMappingEditParam(false);
        return false;
    }
    if (MacroContentPanel* panel = mManager.GetMacroPanel())
        panel->EmitCloseMacroPanel();
    mManager.SetMappingEditParam(false);
    return true;
}

void ParamSelector::mouseDown(const juce::MouseEvent& event)
{
    // Copied up front because the menu callback runs later, when the field may show something
    // else. The copy decides which item is ticked and how StartAssign treats an empty field.
    const std::string shownText = GetText();
    bool handled = false;
    DUI::GuardGuiCallback(
        "mouseDown", this,
        [&]
        {
            uint32_t id = 0;
            uint32_t number = 0;
            // Only a selector without a mapping index (negative) can jump to its macro; one with
            // an index of 0 or more goes straight to the popup path.
            if (mAttributes.mappingIndex < 0 && FindOwnId(id) && mManager.GetMacroNumber(id, number))
            {
                mManager.SetMappingEditParam(false);
                if (MacroContentPanel* panel = mManager.GetMacroPanel())
                {
                    panel->EmitOpenEditViewPanel(static_cast<int32_t>(mManager.GetCurrentTab()));
                    panel->EmitOpenMacroPanel();
                }
                // Macro numbers count from 1 while the selection counts from 0, so number 3
                // selects index 2.
                mManager.SelectEditedMacro(static_cast<int32_t>(number) - 1);
                if (const JuceVelkaroLib::IPresetManager* presets = mManager.GetPresetManager();
                    presets != nullptr && presets->GetCurrentPreset().mId.mMadeFromSingle)
                    mManager.SetMacroChosenSinceMulti(true);
                handled = true;
            }
        });
    if (handled)
    {
        SmartComponent::mouseDown(event);
        return;
    }
    DUI::GuardGuiCallback("mouseDown", this,
                          [&]
                          {
                              if (!EndPendingAssign())
                                  return;
                              if (!mAttributes.showPopup)
                              {
                                  GetLogger().Log("gui", CLog::Notice, "[param selector] do not show popup");
                                  return;
                              }
                              // An empty list shows no menu at all, so "-" and "Assign" are not
                              // offered then either.
                              std::vector<Entry> entries = BuildEntries();
                              if (entries.empty())
                                  return;
                              juce::PopupMenu menu = BuildMenu(entries, shownText);
                              // The choice arrives after the menu closed: the selector may be
                              // gone by then (the manager outlives every GUI).
                              juce::Component::SafePointer<ParamSelector> self(this);
                              menu.setLookAndFeel(&getLookAndFeel());
                              // The entries move into the callback, so the result is matched
                              // against the very list the menu was built from, even if the
                              // mappings change while it is open.
                              JuceVelkaroLib::LaunchPopupMenu(
                                  menu, juce::PopupMenu::Options().withTargetComponent(this),
                                  [self, entries = std::move(entries), shownText](int result)
                                  {
                                      if (ParamSelector* selector = self.getComponent())
                                          DUI::GuardGuiCallback(
                                              "menu", selector,
                                              [&] { selector->OnMenuResult(result, entries, shownText); });
                                  });
                          });
}

// Collects the targets this parameter may be mapped to, in three steps: find its mapping family,
// gather candidate names from the family's current page and the user targets, then resolve each
// name in the target slot. A failed lookup of the family, page or slot gives an empty list, while
// a single candidate that fails is merely skipped.
std::vector<ParamSelector::Entry> ParamSelector::BuildEntries() const
{
    std::vector<Entry> entries;
    const uint32_t current = mManager.GetCurrentSlot();
    const InstrumentParamDescProxy* descriptors = mManager.GetDescriptors();
    uint32_t id = 0;
    if (current >= ParamMappingMgr::kSlotCount || descriptors == nullptr || !FindOwnId(id))
        return entries;
    const uint32_t ownSlot = ParameterIds::GetSlot(id);
    if (ownSlot >= ParamMappingMgr::kSlotCount)
        return entries;
    // The family comes from the slot encoded in the parameter's own id, whereas the user targets
    // further down come from the current slot.
    const auto& mappables = mManager.GetSlotState(ownSlot).mMappables;
    const auto info = mappables.find(id);
    if (info == mappables.end() || info->second.mFamily == nullptr)
        return entries;
    const MappingFamily& family = *info->second.mFamily;
    const uint32_t page = mManager.GetCurrentMappingPage(family.mKind);
    if (page >= family.mPages.size())
        return entries;

    // A name not yet resolved to a parameter; it becomes an Entry only after the lookups below
    // succeed.
    struct Candidate
    {
        std::string name;
        bool enabled;
    };
    std::vector<Candidate> candidates;
    for (const MappingEntry& entry : family.mPages[page])
        candidates.push_back({entry.mName, entry.mSelectable});
    const auto& states = mManager.GetSlotState(current).mFamilies;
    if (const auto state = states.find(family.mName); state != states.end())
    {
        std::string previous;
        bool first = true;
        for (const auto& [name, unused] : state->second.mUserTargets)
        {
            // Drops repeats only when they are neighbours: a, a, b adds a and b, but a, b, a would
            // add all three. The first flag lets an empty name through at the start, where it
            // would equal the initial value of previous.
            if (!first && name == previous)
                continue;
            candidates.push_back({name, true});
            previous = name;
            first = false;
        }
    }

    // A family with a fixed destination uses that slot. For the two placeholder values the slot
    // the parameter is mapped to takes over, and if that is negative, the current slot: a mapped
    // slot of -1 with current slot 2 gives 2.
    int32_t targetSlot = family.mDestinationSlot;
    if (targetSlot == MappingFamily::kCurrentSlot || targetSlot == MappingFamily::kAnySlot)
        targetSlot = info->second.mMappedSlot >= 0 ? info->second.mMappedSlot : static_cast<int32_t>(current);
    if (targetSlot < 0 || targetSlot >= static_cast<int32_t>(ParamMappingMgr::kSlotCount) ||
        !descriptors->IsSlotMapped(static_cast<uint32_t>(targetSlot)))
        return entries;
    for (const Candidate& candidate : candidates)
    {
        // "-" is left out because BuildMenu adds its own item for it.
        if (!candidate.enabled || candidate.name == "-")
            continue;
        uint32_t target = 0;
        if (!descriptors->FindFullParamIdByName(static_cast<uint32_t>(targetSlot), candidate.name, target))
            continue;
        const std::string text = mAttributes.showPrefix
                                     ? family.mSlotPrefixes[static_cast<std::size_t>(targetSlot)] +
                                           mManager.GetParamDisplayText(static_cast<int32_t>(target), true)
                                     : mManager.GetParamDisplayText(static_cast<int32_t>(target), false);
        if (text.empty())
            continue;
        const ParamDescriptor& described = descriptors->GetDescriptor(target);
        // The group picks the submenu; targets that are not mappable go to group 0.
        entries.push_back({described.mMappable ? described.mMappedSlot : 0, candidate.name, text});
    }
    return entries;
}

// Tab 0 shows all three submenus, tab 1 shows Main and Part 1, tab 2 shows Main and Part 2, and
// another tab shows Main alone.
juce::PopupMenu ParamSelector::BuildMenu(const std::vector<Entry>& entries,
                                         const std::string& shownText) const
{
    const int32_t part = static_cast<int32_t>(mManager.GetCurrentTab());
    std::array<juce::PopupMenu, 3> groups;
    for (std::size_t k = 0; k < entries.size(); ++k)
    {
        const Entry& entry = entries[k];
        if (entry.group < 0 || entry.group > 2)
        {
            GetLogger().Log("gui", CLog::Error, "Slot id = ", entry.group, ", should never happened");
            continue;
        }
        // Item ids are the entry index plus one, because JUCE reports 0 for a dismissed menu.
        // entries[4] gets id 5, and OnMenuResult turns 5 back into index 4. Ids follow the
        // position in the full list, so a skipped entry or hidden submenu does not shift the
        // others.
        groups[static_cast<std::size_t>(entry.group)].addItem(static_cast<int>(k) + 1, entry.text, true,
                                                              entry.text == shownText);
    }
    juce::PopupMenu menu;
    menu.addSubMenu(kSelectorGroupNames[0], groups[0]);
    if (part == 0 || part == 1)
        menu.addSubMenu(kSelectorGroupNames[1], groups[1]);
    if (part == 0 || part == 2)
        menu.addSubMenu(kSelectorGroupNames[2], groups[2]);
    menu.addItem(kResetItem, "-", true, shownText == "-");
    menu.addItem(kAssignItem, "Assign");
    return menu;
}

// The two special items are tested before the range check, so what remains is an entry id from 1
// to entries.size().
void ParamSelector::OnMenuResult(int result, const std::vector<Entry>& entries, const std::string& shownText)
{
    if (result == 0)
        return;
    if (result == kResetItem)
    {
        Reset();
        return;
    }
    if (result == kAssignItem)
    {
        StartAssign(shownText);
        return;
    }
    if (result < 1 || static_cast<std::size_t>(result) > entries.size())
        return;
    const Entry& entry = entries[static_cast<std::size_t>(result) - 1];
    ShowText(entry.text);
    // The new text is already on display here; if the manager refuses the mapping, Reset replaces
    // it with "-".
    if (!mManager.AssignMappingByName(mParamName, entry.paramName, mAttributes.mappingIndex,
                                      mAttributes.indirection))
        Reset();
    GetLogger().Log("gui", CLog::Notice, "[param selector] update text to  ", GetText());
}

// Reached from the menu, from a failed assignment and through the "Reset" slot. Assigning the name
// "-" is what clears the mapping in the manager.
void ParamSelector::Reset()
{
    GetLogger().Log("gui", CLog::Notice, "[param selector] reset");
    ShowText("-");
    mManager.AssignMappingByName(mParamName, "-", mAttributes.mappingIndex, mAttributes.indirection);
    // The manager's refresh of the freed line shows it empty; a reset line
    // reads "-" until it gets a target again.
    ShowText("-");
}

// Starts assign mode for this parameter. The current slot is set first because later steps read it
// back from the manager, and edit mode is switched on only once the parameter's id is known.
void ParamSelector::StartAssign(const std::string& shownText)
{
    const int32_t part = static_cast<int32_t>(mManager.GetCurrentTab());
    if (shownText.empty() && part == 0)
    {
        mManager.AssignMappingByName(mParamName, "Empty", mAttributes.mappingIndex, mAttributes.indirection);
        ShowText("");
    }
    if (JuceVelkaroLib::IPresetManager* presets = mManager.GetPresetManager())
        presets->SetCurrentSlot(part);
    if (MacroContentPanel* panel = mManager.GetMacroPanel())
        panel->EmitOpenEditViewPanel(part);
    mManager.SetMacroAssignedParamIdChanged(ParamMappingMgr::kNoParam, false);

    uint32_t id = 0;
    if (!FindOwnId(id))
        return;
    mManager.SetMappingEditParam(true);
    int32_t target = mManager.BeginAssign(id);
    // For a macro the source is cleared and no parameter is written below. EndPendingAssign then
    // finds kNoParam and takes the branch that closes the macro panel.
    if (mManager.IsResolvedParamMacro(id))
    {
        mManager.SetMappingSource(ParamMappingMgr::kNoParam);
        return;
    }
    // When the mapping line resolves, this parameter becomes the source that EndPendingAssign
    // checks on the next click, and the resolved id replaces the target from BeginAssign.
    // Otherwise the earlier target stands.
    if (mManager.IsResolvedParamPlain(id) && mManager.GetCurrentSlot() < ParamMappingMgr::kSlotCount)
    {
        uint32_t resolved = 0;
        if (mManager.ResolveMappingLine(id, resolved, 0))
        {
            mManager.SetMappingSource(static_cast<int32_t>(id));
            target = static_cast<int32_t>(resolved);
            mManager.SetCurrentMapAssignTarget(target);
        }
    }
    IParamManager* params = mManager.GetParamManager();
    // Without a target there is nothing to publish, but edit mode stays on.
    if (target == ParamMappingMgr::kNoParam || params == nullptr)
        return;
    // Publishes the target id as the value of a reserved parameter, tagged with the internal
    // origin.
    BaseParameter& learn = params->GetReservedInternalParamInterface(
        ReservedParamNames::kCurrentParamIdSelectedForMidiCCAssignment, 0);
    ParamValue value(static_cast<float>(target));
    params->SetParamValue(kSelectorWriteOrigin, learn.GetId(), value);
}

// Narrows the text to 90% of the width and places a downward triangle at the right edge. With W =
// 100 and H = 24, the text width is 90, a is 8, b is 2 and y is 10, giving the corners (91, 10),
// (99, 10) and (95, 14).
void ParamSelector::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (mAttributes.arrowColour.getAlpha() == 0)
        return;
    const int W = getWidth();
    const int H = getHeight();
    SetTextWidth(static_cast<int>(static_cast<float>(W) * 0.9f));
    // Without clearing, each new layout would add another triangle to the old ones.
    mArrowPath.clear();
    const int a = static_cast<int>(static_cast<double>(W) * 0.08000001907348633);
    const int b = static_cast<int>(static_cast<double>(W) * 0.020000004768371583);
    const int y = H / 2 - H / 12;
    mArrowPath.addTriangle(static_cast<float>(W - b / 2 - 2 * (a / 2)), static_cast<float>(y),
                           static_cast<float>(W - b / 2), static_cast<float>(y),
                           static_cast<float>(W - b / 2 - a / 2), static_cast<float>(y + H / 6));
}

void ParamSelector::PaintDebugFrame(juce::Graphics& g)
{
    SmartComponent::PaintDebugFrame(g);
    bool self = true;
    bool children = true;
    getInterceptsMouseClicks(self, children);
    // The arrow marks a usable selector: it is drawn over the base painting only while the
    // component takes clicks, its parameter is defined and UpdateChildBounds has built a path. The
    // click state is queried at each paint, so later changes show up.
    if (self && mParamDefined && !mArrowPath.isEmpty())
    {
        g.setColour(mAttributes.arrowColour);
        g.fillPath(mArrowPath);
    }
}

} // namespace Velkaro::WrapperLib
