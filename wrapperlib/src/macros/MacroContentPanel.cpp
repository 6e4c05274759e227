/*
 * Shows and edits the destinations of one macro, with a row of widgets for each mapping line.
 * Initialisation finds those widgets by name in the finished GUI tree and keeps raw pointers to
 * them; until it has run to its end once, the refresh methods return at once. After that, a
 * refresh reads the edited macro's state from the mapping manager, rebinds the row widgets to its
 * parameter ids and sets texts, selection and visibility. Clicks, the delete key and the row menu
 * change the manager, which holds the assign mode and the current target, and the widgets are then
 * brought into line.
 */
#include "wrapperlib/src/macros/MacroContentPanel.h"

#include <algorithm>
#include <optional>

#include "basictools/Exception.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

namespace Velkaro::WrapperLib
{

namespace
{

namespace PanelUI = JuceVelkaroLib::DeclarativeUI;
using JuceVelkaroLib::BasicMultiPointEnvelopEditor;
using JuceVelkaroLib::Button;
using JuceVelkaroLib::ISlider;
using JuceVelkaroLib::TextBoxControlled;

// Gives null both when no child has the name and when the child found is of another type, so
// callers need a single test for the two cases.
template <typename T>
T* PanelChildAs(const PanelUI::SmartComponent& parent, const std::string& name, bool recursive)
{
    return dynamic_cast<T*>(parent.FindChild(name, recursive, 0));
}

// For widgets the panel cannot work without: a missing or wrongly typed child ends the
// initialisation with an exception. The member text serves the error message alone.
template <typename T>
T* RequiredPanelChild(const PanelUI::SmartComponent& parent, const std::string& name, bool recursive,
                      const char* member)
{
    T* child = PanelChildAs<T>(parent, name, recursive);
    if (child == nullptr)
        ThrowCException(std::string("Error in MacroContentPanel ") + member, {MacroContentPanel::kSource});
    return child;
}

// Rebinding is cheap but not free: only a changed id is rebound, and the
// widget then shows the new parameter's value.
void RebindPanelView(PanelUI::IViewControlled* view, long long index, int32_t id)
{
    // A negative index is refused before the cast to size_t, which would turn it into a huge
    // number. A view that was not found or a parameter that does not exist leaves the present
    // binding as it is.
    if (view == nullptr || id == ParamMappingMgr::kNoParam || index < 0 ||
        static_cast<std::size_t>(index) >= view->GetBindingCount())
        return;
    if (view->GetParamIdFromIdx(index) != static_cast<uint32_t>(id))
        view->SetParamIdForIndex(index, static_cast<uint32_t>(id), true);
}

} // namespace

MacroContentPanel::MacroContentPanel(const std::string& name, ParamMappingMgr& manager,
                                     JuceVelkaroLib::IMidiAssignmentManager* midiAssignmentManager,
                                     PanelUI::SShared& shared,
                                     const EditorParamLabels::ControlNames& controlNames)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mManager(manager),
      mMidiAssignmentManager(midiAssignmentManager), mShared(shared), mLabels({}, controlNames)
{
    // Needed for keyPressed to receive the delete key once a row has been selected.
    setWantsKeyboardFocus(true);
    RegisterSignal("OpenMacroPanel", PanelUI::e_void_void, &mOpenMacroPanel);
    RegisterSignal("CloseMacroPanel", PanelUI::e_void_void, &mCloseMacroPanel);
    RegisterSignal("OpenEditViewPanel", PanelUI::e_void_int, &mOpenEditViewPanel);
    // The slot captures this, so its connections must not outlive the panel; the destructor
    // releases them first.
    RegisterSlot<void()>("QuitAssignMode", PanelUI::e_void_void, [this] { QuitAssignMode(); });
    mManager.SetMacroPanel(this);
}

MacroContentPanel::~MacroContentPanel()
{
    // Done before anything else, so that no signal can call QuitAssignMode on a half-destroyed
    // panel.
    ReleaseSlotConnections();
    // If the children went first, ComponentBeingDeleted has already emptied mRows and this loop
    // touches nothing.
    for (const DestinationRow& row : mRows)
        if (row.container != nullptr)
            row.container->RemoveListener(this);
    if (mAddDestinationButton != nullptr)
        mAddDestinationButton->RemoveListener(this);
    mManager.ForgetMacroPanel(this);
}

// Order matters: the rows come first, then the macro widgets, then the add button and the caption,
// and mLoaded is set last. An exception on the way leaves mLoaded as it was, so a first run that
// fails keeps the refresh methods idle.
void MacroContentPanel::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    mRows.clear();
    mMacros.clear();
    // The rows are those of the main slot's macro, whichever part the
    // mapping editor shows while the GUI is built: every macro has as many
    // lines, and a part without macros must not leave the panel unloaded.
    const std::optional<MappedFamilyState> state = mManager.GetEditedMacroState(0);
    // Without a state there is no line count to build rows from, and mLoaded is not set.
    if (!state)
        return;
    const std::size_t lines = state->mMappingParams.size();
    for (std::size_t k = 0; k < lines; ++k)
    {
        const std::string n = std::to_string(k + 1);
        DestinationRow row;
        row.container = RequiredPanelChild<Button>(*this, "Macro Container " + n, false, "mButton");
        row.container->AddListener(this);
        // The two knobs must be direct children of the row's container. The macro view and the
        // envelope editor are searched for at any depth below the panel instead.
        row.minKnob =
            RequiredPanelChild<ISlider>(*row.container, "Macro Min " + n + " Knob", false, "mMinSlider");
        row.maxKnob =
            RequiredPanelChild<ISlider>(*row.container, "Macro Max " + n + " Knob", false, "mMaxSlider");
        row.macroView = RequiredPanelChild<ISlider>(*this, "Macro Envelope " + n + " Macro View", true,
                                                    "mMacroViewSlider");
        row.envelopeEditor = RequiredPanelChild<BasicMultiPointEnvelopEditor>(
            *this, "Macro Envelope " + n + " Editor", true, "mMacroEnv");
        mRows.push_back(row);
    }
    // A null rootView, a root of another type and a tree without "macroPanel" all end in the
    // exception below.
    auto* root = dynamic_cast<PanelUI::SmartComponent*>(rootView);
    auto* macroPanel = root != nullptr ? root->FindChild("macroPanel", true, 0) : nullptr;
    if (macroPanel == nullptr)
        ThrowCException("Error in MacroContentPanel parent", {kSource});
    const std::size_t macros = mManager.GetSlotState(0).mMacroIds.size();
    for (std::size_t i = 0; i < macros; ++i)
    {
        const std::string n = std::to_string(i + 1);
        MacroControls controls;
        // These four are optional: a widget that is not found stays null, and each later use tests
        // for that. The toolbar and info widgets lie outside the macro panel, hence the search
        // from the root.
        controls.toolbarSlider = PanelChildAs<ISlider>(*root, "Toolbar_Macros " + n + " Slider", true);
        controls.infoKnob = PanelChildAs<ISlider>(*root, "Info Macro " + n + " Knob", true);
        controls.macroKnob = PanelChildAs<ISlider>(*macroPanel, "Macro " + n + " Knob", true);
        controls.nameBox = PanelChildAs<TextBoxControlled>(*macroPanel, "Macro " + n + " Name", true);
        mMacros.push_back(controls);
    }
    mAddDestinationButton =
        RequiredPanelChild<Button>(*macroPanel, "Panel Macro Add Destination", true, "mAddDestination");
    mDestinationsCaption = macroPanel->FindChild("MacroPanel_Destinations_Caption", true, 0);
    // The caption's own text is kept, because CaptionEditedMacro overwrites it and needs it back
    // when no macro is named.
    if (mDestinationsCaption != nullptr)
        mDestinationsCaptionText = mDestinationsCaption->GetText();
    mAddDestinationButton->AddListener(this);
    mLoaded = true;
}

// Gives the index from 0 of the row whose container is the component, or -1 when it is no row
// container.
int MacroContentPanel::RowOf(const PanelUI::SmartComponent* component) const
{
    for (std::size_t k = 0; k < mRows.size(); ++k)
        if (mRows[k].container == component)
            return static_cast<int>(k);
    return -1;
}

// Only changes the manager and does not refresh, so that it can also be used while the panel is
// being hidden. Callers that stay visible refresh afterwards.
void MacroContentPanel::LeaveAssignMode()
{
    mManager.SetMappingEditParam(false);
    mManager.SetCurrentMapAssignTarget(ParamMappingMgr::kNoParam);
    mManager.SetMacroAssignedParamIdChanged(ParamMappingMgr::kNoParam, false);
}

void MacroContentPanel::QuitAssignMode()
{
    LeaveAssignMode();
    RefreshContent();
}

// Showing brings the widgets up to date with changes made while hidden. Hiding ends the assign
// mode, which lives in the manager and would otherwise stay on with the panel gone.
void MacroContentPanel::NotifyVisibilityChanged(bool showing)
{
    SmartComponent::NotifyVisibilityChanged(showing);
    if (showing)
        RefreshContent();
    else
        LeaveAssignMode();
}

void MacroContentPanel::ComponentBeingDeleted(PanelUI::SmartComponent* component)
{
    // The button pointer is dropped only when the button itself is going; otherwise the destructor
    // still has to remove the listener from it.
    if (component == mAddDestinationButton)
        mAddDestinationButton = nullptr;
    mDestinationsCaption = nullptr;
    // The tree is being torn down: none of the found children may be
    // reached any more.
    mRows.clear();
    mMacros.clear();
}

// Unmaps one line, counted from 0, of the macro edited at the time of the call. The state is read
// anew, so an index kept from an earlier moment, as by the popup menu, is checked against the
// present lines.
void MacroContentPanel::DeleteLine(std::size_t line)
{
    const std::optional<MappedFamilyState> state = mManager.GetEditedMacroState();
    if (!state || line >= state->mMappingParams.size() || line >= state->mSources.size())
        return;
    // The line being deleted may be the selected one, so the current target is cleared before the
    // mapping changes.
    mManager.SetCurrentMapAssignTarget(ParamMappingMgr::kNoParam);
    // Mapping the source to kNoParam is what removes the destination. A line without a source has
    // nothing to unmap but still gets the refresh.
    if (state->mSources[line] != ParamMappingMgr::kNoParam)
        mManager.SetMappedParameterModel(static_cast<uint32_t>(state->mSources[line]),
                                         ParamMappingMgr::kNoParam, static_cast<int32_t>(line));
    if (JuceVelkaroLib::IPresetManager* presets = mManager.GetPresetManager())
        presets->SelectPresetInSlot(0, -1);
    RefreshContent();
}

// Handles three cases in turn: the add button switches mapping mode, a popup click on a row opens
// its menu, and a plain click selects or deselects a row. The first two return early, so a popup
// click leaves the selection alone.
void MacroContentPanel::ComponentClicked(PanelUI::SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    if (component == mAddDestinationButton)
    {
        if (!mManager.IsMappingMode())
        {
            // The part being edited becomes the current slot before the edit view is opened for it
            // and mapping mode starts.
            const auto part = static_cast<int32_t>(mManager.GetCurrentTab());
            if (JuceVelkaroLib::IPresetManager* presets = mManager.GetPresetManager())
                presets->SetCurrentSlot(part);
            EmitOpenEditViewPanel(part);
            mManager.SetMappingEditParam(true);
        }
        else
            mManager.SetMappingEditParam(false);
        // Done for both directions of the switch: neither a new add nor the end of one keeps an
        // earlier target.
        mManager.SetCurrentMapAssignTarget(ParamMappingMgr::kNoParam);
        mManager.SetMacroAssignedParamIdChanged(ParamMappingMgr::kNoParam, false);
        RefreshContent();
        return;
    }
    const std::optional<MappedFamilyState> state = mManager.GetEditedMacroState();
    if (!state)
        return;
    const std::size_t lines = state->mMappingParams.size();
    if (event.mods.isPopupMenu())
    {
        // Popup clicks on something that is no row, or on a row beyond the macro's lines, open
        // nothing.
        const int row = RowOf(component);
        if (row < 0 || static_cast<std::size_t>(row) >= lines)
            return;
        juce::PopupMenu menu;
        menu.addItem(kDeleteItem, "Delete");
        // The result arrives in a callback, by which time the panel may have been deleted. The
        // SafePointer then gives null, where a captured this would dangle.
        juce::Component::SafePointer<MacroContentPanel> self(this);
        JuceVelkaroLib::LaunchPopupMenu(
            menu,
            juce::PopupMenu::Options().withTargetComponent(component).withMinimumWidth(component->getWidth()),
            [self, row](int result)
            {
                // JUCE reports a menu dismissed without a choice as 0, which is not a valid item
                // id, so that case ends here too.
                MacroContentPanel* panel = self.getComponent();
                if (panel == nullptr || result != kDeleteItem)
                    return;
                PanelUI::GuardGuiCallback("menu", panel,
                                          [&]
                                          {
                                              GetLogger().Log("gui", CLog::Info,
                                                              "Right-Click - Delete Mapping ", row + 1);
                                              panel->DeleteLine(static_cast<std::size_t>(row));
                                          });
            });
        return;
    }
    // Keeps the selection to one row: the clicked container decides the target, and the other
    // selected containers are switched off.
    for (std::size_t k = 0; k < mRows.size(); ++k)
    {
        Button* container = mRows[k].container;
        if (container == nullptr)
            continue;
        if (container == component)
        {
            // Stays kNoParam when the click switched the row off or its line resolves to nothing,
            // so the published target is then cleared.
            uint32_t target = static_cast<uint32_t>(ParamMappingMgr::kNoParam);
            if (container->GetToggleState())
            {
                // Focus moves to the panel so that the delete key reaches keyPressed for the row
                // just selected.
                grabKeyboardFocus();
                uint32_t resolved = 0;
                // The tests run from left to right: the source is read only if line k exists, and
                // resolved counts only if ResolveMappingLine returns true.
                if (mManager.GetCurrentSlot() < ParamMappingMgr::kSlotCount && k < state->mSources.size() &&
                    state->mSources[k] != ParamMappingMgr::kNoParam &&
                    mManager.ResolveMappingLine(static_cast<uint32_t>(state->mSources[k]), resolved,
                                                static_cast<uint32_t>(k)))
                    target = resolved;
            }
            mManager.SetCurrentMapAssignTarget(static_cast<int32_t>(target));
        }
        else if (container->GetToggleState())
            container->SetToggleState(false);
    }
}

// Returns true only if a selected row was found; otherwise the key is left for other components to
// handle.
bool MacroContentPanel::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::deleteKey)
        return false;
    bool used = false;
    // The toolkit dispatches key presses: a failed deletion is logged there.
    PanelUI::GuardGuiCallback(
        "keyPressed", this,
        [&]
        {
            const std::optional<MappedFamilyState> state = mManager.GetEditedMacroState();
            if (!state)
                return;
            const std::size_t lines = std::min(mRows.size(), state->mMappingParams.size());
            for (std::size_t k = 0; k < lines; ++k)
                if (mRows[k].container != nullptr && mRows[k].container->GetToggleState())
                {
                    // Set before the deletion, so the key counts as used even if DeleteLine throws
                    // into the guard.
                    used = true;
                    DeleteLine(k);
                    return;
                }
        });
    return used;
}

void MacroContentPanel::RepaintAddDestinationButton()
{
    if (mAddDestinationButton == nullptr)
        return;
    // Back to its resting text once the mode ends, an add included, so that
    // the next click starts a new add.
    mAddDestinationButton->SetToggleState(mManager.IsMappingMode());
    mAddDestinationButton->repaint();
}

// The casts give the initializer list a single element type. A null pointer stays null through
// them and is skipped by the test.
void MacroContentPanel::ShowRowControls(const DestinationRow& row, bool shown)
{
    // A line without a target has no range, macro or envelope to edit.
    for (juce::Component* control :
         {static_cast<juce::Component*>(row.minKnob), static_cast<juce::Component*>(row.maxKnob),
          static_cast<juce::Component*>(row.macroView), static_cast<juce::Component*>(row.envelopeEditor)})
        if (control != nullptr)
            control->setVisible(shown);
}

// Brings the whole panel into line with the manager. The steps build on each other: old assignment
// marks are dropped, the caption is set, the selected target is read, the rows are rebound, and
// then each row gets its text, selection and visibility while its target is marked again.
void MacroContentPanel::RefreshContent()
{
    if (!mLoaded)
        return;
    mManager.SetMacroAssignedParamIdChanged(ParamMappingMgr::kNoParam, false);
    const std::optional<MappedFamilyState> state = mManager.GetEditedMacroState();
    if (!state)
    {
        // No macro is edited: the rows name nothing.
        for (const DestinationRow& row : mRows)
            if (row.container != nullptr)
            {
                row.container->SetText("");
                row.container->setEnabled(false);
                row.container->SetToggleState(false);
                row.container->repaint();
            }
        for (const DestinationRow& row : mRows)
            ShowRowControls(row, false);
        // kNoParam puts the caption's own text back.
        CaptionEditedMacro(ParamMappingMgr::kNoParam, 0);
        return;
    }
    const uint32_t part = mManager.GetCurrentTab();
    // The source of the first line stands for the edited macro, here and in RefreshCaption.
    CaptionEditedMacro(state->mSources.empty() ? ParamMappingMgr::kNoParam : state->mSources[0], part);
    JuceVelkaroLib::IPresetManager* presets = mManager.GetPresetManager();
    // Mapping mode ends when a part's macro is edited while the preset manager's current slot is
    // 0.
    if (part != 0 && presets != nullptr && presets->GetCurrentSlot() == 0)
        mManager.SetMappingEditParam(false);

    // The selection is taken from the published parameter, not from the row buttons. If that
    // parameter is absent or holds no float, current stays kNoParam and no row is shown as
    // selected.
    int32_t current = ParamMappingMgr::kNoParam;
    if (IParamManager* params = mManager.GetParamManager())
        if (BaseParameter* published =
                params->GetReservedParamInterface(ReservedParamNames::kCurrentMapAssignTargetParamId, 0);
            published != nullptr && published->GetValue().IsFloat())
            current = static_cast<int32_t>(published->GetValue().GetFloat());
    // The edited macro is what map-assign mode assigns to.
    if (std::min(mRows.size(), state->mMappingParams.size()) > 0 && !state->mSources.empty() &&
        state->mSources[0] != ParamMappingMgr::kNoParam)
        mManager.BeginAssign(static_cast<uint32_t>(state->mSources[0]));
    const bool madeFromSingle = presets != nullptr && presets->GetCurrentPreset().mId.mMadeFromSingle;
    const InstrumentParamDescProxy* descriptors = mManager.GetDescriptors();

    RebindDestinationRows();
    bool anyTarget = false;
    for (std::size_t k = 0; k < mRows.size(); ++k)
    {
        const DestinationRow& row = mRows[k];
        // A row beyond the macro's lines counts as a line without a source, so it ends up with no
        // text and no controls.
        const int32_t source = k < state->mSources.size() ? state->mSources[k] : ParamMappingMgr::kNoParam;

        uint32_t target = 0;
        const bool resolved =
            source != ParamMappingMgr::kNoParam &&
            mManager.ResolveMappingLine(static_cast<uint32_t>(source), target, static_cast<uint32_t>(k));
        std::string text;
        if (resolved)
        {
            const uint32_t targetSlot = ParameterIds::GetSlot(target);
            // The text is chosen in steps, each replacing the one before: the parameter's display
            // text, then the editor's label for its control, then the name a part gave its macro.
            text = mManager.GetParamDisplayText(static_cast<int32_t>(target), false);
            // Named as the editor labels its control, where one does.
            if (descriptors != nullptr && descriptors->IsSlotMapped(targetSlot))
                if (std::optional<std::string> labelled =
                        mLabels.LabelledNameOf(descriptors->GetDescriptor(target)))
                    text = *std::move(labelled);
            if (targetSlot == 1 || targetSlot == 2)
            {
                // A part's macro shows the name its part gave it.
                if (descriptors != nullptr && descriptors->IsSlotMapped(targetSlot))
                {
                    const ParamDescriptor& described = descriptors->GetDescriptor(target);
                    const SlotMappingState& partState = mManager.GetSlotState(targetSlot);
                    const auto at = std::find(partState.mMacroIds.begin(), partState.mMacroIds.end(), target);
                    const auto position = static_cast<std::size_t>(at - partState.mMacroIds.begin());
                    // A target counts as a part's macro only if it is mappable, has at least two
                    // mappings and is listed among its slot's macro ids. The names list may be
                    // shorter than the ids, hence the separate check on position.
                    if (described.mMappable && described.mNbMapping >= 2 && at != partState.mMacroIds.end() &&
                        position < partState.mMacroNames.size() && !partState.mMacroNames[position].empty())
                        text = partState.mMacroNames[position];
                }
                // With a target in slot 2 named "Drive" the row reads "P2 Drive"; for a preset
                // made from a single it reads just "Drive". An empty text gets no prefix, so the
                // row stays disabled below.
                if (!madeFromSingle && !text.empty())
                    text = "P" + std::to_string(targetSlot) + " " + text;
            }
        }
        if (row.container != nullptr)
        {
            row.container->setVisible(true);
            row.container->SetText(text);
            row.container->setEnabled(!text.empty());
            // The resolved test comes first because target is 0 for an unresolved line, which must
            // not be compared with current.
            row.container->SetToggleState(resolved && static_cast<int32_t>(target) == current);
            row.container->repaint();
        }
        ShowRowControls(row, resolved);
        if (resolved)
        {
            // Reports each resolved target again after the reset at the start of the refresh, so
            // targets that are no longer mapped stay unmarked.
            mManager.SetMacroAssignedParamIdChanged(static_cast<int32_t>(target), true);
            anyTarget = true;
        }
    }

    if (part < ParamMappingMgr::kSlotCount)
    {
        const SlotMappingState& macros = mManager.GetSlotState(part);
        for (std::size_t i = 0; i < mMacros.size(); ++i)
        {
            const MacroControls& controls = mMacros[i];
            // The value ids and the name ids are separate lists, each checked against its own
            // length. A widget without an id keeps its present binding.
            if (i < macros.mMacroIds.size())
                RebindPanelView(controls.macroKnob, 0, static_cast<int32_t>(macros.mMacroIds[i]));
            if (i < macros.mMacroNameIds.size())
                RebindPanelView(controls.nameBox, 0, macros.mMacroNameIds[i]);
        }
    }
    for (const MacroControls& controls : mMacros)
    {
        if (controls.toolbarSlider != nullptr)
            controls.toolbarSlider->setEnabled(anyTarget);
        if (controls.infoKnob != nullptr)
            controls.infoKnob->setEnabled(anyTarget);
    }
}

// Updates the caption alone, without rebinding or repainting the rows.
void MacroContentPanel::RefreshCaption()
{
    if (!mLoaded)
        return;
    const std::optional<MappedFamilyState> state = mManager.GetEditedMacroState();
    CaptionEditedMacro(!state || state->mSources.empty() ? ParamMappingMgr::kNoParam : state->mSources[0],
                       mManager.GetCurrentTab());
}

// A macro at index 2 without a name gives "DESTINATIONS OF MACRO 3"; one named "Cutoff" gives
// "DESTINATIONS OF CUTOFF". If the id is kNoParam, the part is out of range or the part does not
// list the macro, the caption's own text is used.
void MacroContentPanel::CaptionEditedMacro(int32_t macroId, uint32_t part)
{
    if (mDestinationsCaption == nullptr)
        return;
    std::string text = mDestinationsCaptionText;
    if (macroId != ParamMappingMgr::kNoParam && part < ParamMappingMgr::kSlotCount)
    {
        const SlotMappingState& macros = mManager.GetSlotState(part);
        const auto at =
            std::find(macros.mMacroIds.begin(), macros.mMacroIds.end(), static_cast<uint32_t>(macroId));
        if (at != macros.mMacroIds.end())
        {
            const auto position = static_cast<std::size_t>(at - macros.mMacroIds.begin());
            // A macro without a name of its own goes by its number.
            std::string name =
                position < macros.mMacroNames.size() ? macros.mMacroNames[position] : std::string();
            if (name.empty())
                name = "MACRO " + std::to_string(position + 1);
            text = "DESTINATIONS OF " + juce::String(name).toUpperCase().toStdString();
        }
    }
    // An unchanged caption is neither set nor repainted, which keeps repeated refreshes cheap.
    if (mDestinationsCaption->GetText() == text)
        return;
    mDestinationsCaption->SetText(text);
    mDestinationsCaption->repaint();
}

void MacroContentPanel::RefreshMacroRowsVisibility()
{
    IParamManager* params = mManager.GetParamManager();
    if (params == nullptr || mManager.GetCurrentTab() >= ParamMappingMgr::kSlotCount)
        return;
    const ParamValue& learnValue =
        params->GetReservedInternalParamInterface(ReservedParamNames::kMidiAssign, 0).GetValue();
    // While the MIDI assign value is above 0, the widgets of unmapped macros are enabled as well
    // as those of mapped ones. A value that is no float counts as off.
    const bool learn = learnValue.IsFloat() && learnValue.GetFloat() > 0.0f;
    for (std::size_t i = 0; i < mMacros.size(); ++i)
    {
        const bool enabled = learn || mManager.IsMacroMapped(static_cast<uint32_t>(i));
        if (mMacros[i].toolbarSlider != nullptr)
            mMacros[i].toolbarSlider->setEnabled(enabled);
        if (mMacros[i].infoKnob != nullptr)
            mMacros[i].infoKnob->setEnabled(enabled);
    }
    // A hidden panel skips this, as NotifyVisibilityChanged refreshes it when it is shown.
    if (isShowing())
        RefreshContent();
}

// Reads the state itself, so it can be called without a full refresh; it changes bindings only,
// not texts or visibility.
void MacroContentPanel::RebindDestinationRows()
{
    if (!mLoaded)
        return;
    const std::optional<MappedFamilyState> state = mManager.GetEditedMacroState();
    if (!state)
        return;
    for (std::size_t k = 0; k < mRows.size(); ++k)
    {
        const DestinationRow& row = mRows[k];
        // The lists of the state may differ in length, so each is checked on its own. A row beyond
        // a list keeps the binding it has.
        if (k < state->mMinValues.size())
            RebindPanelView(row.minKnob, 0, static_cast<int32_t>(state->mMinValues[k]));
        if (k < state->mMaxValues.size())
            RebindPanelView(row.maxKnob, 0, static_cast<int32_t>(state->mMaxValues[k]));
        const int32_t source = k < state->mSources.size() ? state->mSources[k] : ParamMappingMgr::kNoParam;
        RebindPanelView(row.macroView, 0, source);
        if (k < state->mEnvelopes.size() && row.envelopeEditor != nullptr)
        {
            const EnvelopeParams& envelope = state->mEnvelopes[k];
            // Only points with both coordinates are bound: with 5 x ids and 4 y ids, 4 points are.
            const std::size_t points = envelope.CompletePoints();
            for (std::size_t i = 0; i < points; ++i)
            {
                // The editor's bindings alternate x and y: point 0 uses indices 0 and 1, point 3
                // uses 6 and 7.
                RebindPanelView(row.envelopeEditor, static_cast<long long>(2 * i),
                                static_cast<int32_t>(envelope.mX[i]));
                RebindPanelView(row.envelopeEditor, static_cast<long long>(2 * i + 1),
                                static_cast<int32_t>(envelope.mY[i]));
            }
            // The point count has a binding index of its own, given by the editor; RebindPanelView
            // ignores it if it is negative or out of range.
            RebindPanelView(row.envelopeEditor, row.envelopeEditor->GetPointCountRole(),
                            envelope.mPointCount);
        }
    }
}

} // namespace Velkaro::WrapperLib
