// The GUI library's composition root: the one file that knows every widget
// family. The declarative UI core only dispatches on its two tables and never
// includes a widget folder; the families sit above it and register here.
//
// A new widget family adds its header below and one line to its group in
// kComponentFamilies (or kActionFamilies): its Register<Family>...Factories
// function, which lives in the family's own folder and adds its element
// names with their options. A static object that registers itself would be
// dropped by the linker when nothing else references its file, hence a list.
//
// The core never calls up into this file: the code that opens an editor
// runs both lists on the registry it hands its builders (the plug-in
// framework's BaseController), as do the tests and tools that build GUIs.

#include <array>

#include "jucevelkarolib/src/actions/dispatch/ClickAndDragSelector.h"
#include "jucevelkarolib/src/actions/dispatch/DispatchActionFactories.h"
#include "jucevelkarolib/src/actions/dispatch/GroupDispatcher.h"
#include "jucevelkarolib/src/actions/dispatch/UnisonPolyConstrainer.h"
#include "jucevelkarolib/src/actions/dispatch/ViewLinkedGroup.h"
#include "jucevelkarolib/src/actions/layout/Animation.h"
#include "jucevelkarolib/src/actions/layout/ClickOutsideCloser.h"
#include "jucevelkarolib/src/actions/layout/ComponentAnimator.h"
#include "jucevelkarolib/src/actions/layout/ComponentFlasher.h"
#include "jucevelkarolib/src/actions/layout/EnvelopePanelManager.h"
#include "jucevelkarolib/src/actions/layout/KnobMover.h"
#include "jucevelkarolib/src/actions/layout/Layout.h"
#include "jucevelkarolib/src/actions/layout/MouseBoundsScroll.h"
#include "jucevelkarolib/src/actions/layout/MultiEnvAutoZoom.h"
#include "jucevelkarolib/src/actions/layout/MultipleStepComponentAnimator.h"
#include "jucevelkarolib/src/actions/layout/TabbedGroupFactories.h"
#include "jucevelkarolib/src/actions/modulation/FunctionGenerator.h"
#include "jucevelkarolib/src/actions/modulation/ModulationManager.h"
#include "jucevelkarolib/src/actions/presets/ABComparison.h"
#include "jucevelkarolib/src/actions/presets/CopySelector.h"
#include "jucevelkarolib/src/actions/presets/LocalPresetManager.h"
#include "jucevelkarolib/src/actions/presets/ParamBlockModifier.h"
#include "jucevelkarolib/src/actions/presets/ParamBlockSelector.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/BuilderUtilityComponentFactories.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "jucevelkarolib/src/dialogs/SampleMissingPopup.h"
#include "jucevelkarolib/src/dialogs/VelkaroDialog.h"
#include "jucevelkarolib/src/midilearn/MidiLearnFactories.h"
#include "jucevelkarolib/src/preset/PresetLoaderComponent.h"
#include "jucevelkarolib/src/preset/PresetMultiLoaderComponent.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewFactories.h"
#include "jucevelkarolib/src/project/ProjectComponent.h"
#include "jucevelkarolib/src/project/ProjectSavePopup.h"
#include "jucevelkarolib/src/samplebrowser/SampleBrowserFactories.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerWindow.h"
#include "jucevelkarolib/src/tutorials/TutoEditorWindow.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"
#include "jucevelkarolib/src/tutorials/TutorialFactories.h"
#include "jucevelkarolib/src/widgets/bareditors/BarEditorFactories.h"
#include "jucevelkarolib/src/widgets/buttons/ButtonFactories.h"
#include "jucevelkarolib/src/widgets/cables/CableFactories.h"
#include "jucevelkarolib/src/widgets/controls/CoreControlFactories.h"
#include "jucevelkarolib/src/widgets/curves/CurveEditorFactories.h"
#include "jucevelkarolib/src/widgets/debug/DebugFactories.h"
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedFactories.h"
#include "jucevelkarolib/src/widgets/effects/EffectFactories.h"
#include "jucevelkarolib/src/widgets/envelopes/EnvelopeEditorFactories.h"
#include "jucevelkarolib/src/widgets/filterscreens/FilterScreenFactories.h"
#include "jucevelkarolib/src/widgets/info/InformationViewFactories.h"
#include "jucevelkarolib/src/widgets/keyboard/KeyboardFactories.h"
#include "jucevelkarolib/src/widgets/lists/ListFactories.h"
#include "jucevelkarolib/src/widgets/matrix/MatrixFactories.h"
#include "jucevelkarolib/src/widgets/opengl/OpenGLFactories.h"
#include "jucevelkarolib/src/widgets/overlays/OverlayFactories.h"
#include "jucevelkarolib/src/widgets/presetpickers/PresetPickerFactories.h"
#include "jucevelkarolib/src/widgets/samples/SampleWidgetFactories.h"
#include "jucevelkarolib/src/widgets/scopes/ScopeFactories.h"
#include "jucevelkarolib/src/widgets/signals/SignalViewFactories.h"
#include "jucevelkarolib/src/widgets/sliders/SliderFactories.h"
#include "jucevelkarolib/src/widgets/tooltips/TooltipFactories.h"
#include "jucevelkarolib/src/widgets/viewports/ViewportFactories.h"
#include "jucevelkarolib/src/widgets/web/WebFactories.h"
#include "jucevelkarolib/src/widgets/xypads/XYPadFactories.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{

using ComponentFamilyRegistrar = void (*)(ComponentFactoryRegistry&);
using ActionFamilyRegistrar = void (*)(ActionFactoryRegistry&);

// The sound-design tool is no GUI element: the preset browser's toolbar
// opens its window through the maker installed here.
void RegisterSoundDesignTool(ComponentFactoryRegistry&)
{
    Velkaro::JuceVelkaroLib::RegisterSoundDesignWindowMaker();
}

// The GUI's name-entry dialogs check typed names by the rules of project
// names, the one name check the library has for what users type.
std::string ProjectNameProblem(const std::string& text, int maxLength)
{
    std::string error;
    return Velkaro::JuceVelkaroLib::ProjectSavePopup::ValidateName(text, maxLength, error) ? std::string()
                                                                                           : error;
}

void RegisterNameCheckedOkCancelDialog(ComponentFactoryRegistry& registry)
{
    registry.Add("okcanceldialog",
                 [](const rapidxml::xml_node<char>* node, const std::string& name,
                    SShared& shared) -> std::unique_ptr<SmartComponent>
                 {
                     auto component = Velkaro::JuceVelkaroLib::OkCancelDialog::Create(node, name, shared);
                     if (auto* dialog =
                             dynamic_cast<Velkaro::JuceVelkaroLib::OkCancelDialog*>(component.get()))
                         dialog->SetNameValidator(&ProjectNameProblem);
                     return component;
                 });
}

// Nor is the tutorial editor: the same toolbar opens it.
void RegisterTutoEditorTool(ComponentFactoryRegistry&)
{
    Velkaro::JuceVelkaroLib::TutoEditor::RegisterTutoEditorWindowMaker();
}

// Run in this order; a name a later family registers again is refused with
// an error line, so the first family to claim a name keeps it.
constexpr std::array kComponentFamilies = std::to_array<ComponentFamilyRegistrar>({
    // The declarative UI core: plain components, the builder's small widgets.
    &RegisterCoreComponentFactories,
    &RegisterBuilderUtilityComponentFactories,

    // Widgets (jucevelkarolib/src/widgets/), one registrar per family.
    &Velkaro::JuceVelkaroLib::RegisterTooltipComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterCoreControlComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterDebugComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterOpenGLComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterViewportComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterListComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterInformationViewComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterWebComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterSignalViewComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterSampleWidgetComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterSliderComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterCableComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterCurveEditorComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterEffectComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterMatrixComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterEnvelopeEditorComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterPresetPickerComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterXYPadComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterBarEditorComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterFilterScreenComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterDeprecatedComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterScopeComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterButtonComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterOverlayComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterKeyboardComponentFactories,

    // The sample browser (jucevelkarolib/src/samplebrowser/).
    &Velkaro::JuceVelkaroLib::RegisterSampleBrowserComponentFactories,

    // MIDI learn (jucevelkarolib/src/midilearn/).
    &Velkaro::JuceVelkaroLib::RegisterMidiComponentFactories,

    // Dialogs (jucevelkarolib/src/dialogs/).
    &RegisterVelkaroDialogFactory,
    &RegisterMessagePopupFactory,
    &RegisterNameCheckedOkCancelDialog,
    &RegisterSampleMissingPopupFactory,

    // Presets (jucevelkarolib/src/preset/).
    &Velkaro::JuceVelkaroLib::RegisterPresetLoaderFactory,
    &Velkaro::JuceVelkaroLib::RegisterPresetMultiLoaderFactory,

    // Preset browser views (jucevelkarolib/src/presetbrowser/).
    &Velkaro::JuceVelkaroLib::RegisterPresetSavePopupFactory,
    &Velkaro::JuceVelkaroLib::RegisterPresetBrowserComponentFactories,
    &Velkaro::JuceVelkaroLib::RegisterBrowserToolbarPresetFactory,

    // Projects (jucevelkarolib/src/project/).
    &Velkaro::JuceVelkaroLib::RegisterProjectComponentFactories,

    // Tutorials (jucevelkarolib/src/tutorials/).
    &Velkaro::JuceVelkaroLib::RegisterTutorialComponentFactories,

    // The sound-design tool (jucevelkarolib/src/sounddesign/).
    &RegisterSoundDesignTool,
    &RegisterTutoEditorTool,
});

constexpr std::array kActionFamilies = std::to_array<ActionFamilyRegistrar>({
    // Grouping actions (jucevelkarolib/src/actions/).
    &RegisterTabbedGroupActionFactories,
    // Local presets.
    &Velkaro::JuceVelkaroLib::RegisterLocalPresetActionFactories,
    // View behaviour (jucevelkarolib/src/actions/).
    &Velkaro::JuceVelkaroLib::RegisterComponentFlasherActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterClickOutsideCloserActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterClickAndDragSelectorActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterEnvelopePanelActionFactories,
    &Velkaro::JuceVelkaroLib::RegisterUnisonPolyConstrainerActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterABComparisonActionFactory,
    // Layouts and animated layouts (jucevelkarolib/src/actions/).
    &Velkaro::JuceVelkaroLib::RegisterLayoutActionFactories,
    &Velkaro::JuceVelkaroLib::RegisterComponentAnimatorActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterMultipleStepComponentAnimatorActionFactory,
    // Animations and generators (jucevelkarolib/src/actions/).
    &Velkaro::JuceVelkaroLib::RegisterAnimationActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterFunctionGeneratorActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterKnobMoverActionFactory,
    // Dispatch and wiring (jucevelkarolib/src/actions/).
    &Velkaro::JuceVelkaroLib::RegisterDispatchActionFactories,
    // Parameter blocks, copy, groups, bounded scrolling, envelope zoom
    // (jucevelkarolib/src/actions/).
    &Velkaro::JuceVelkaroLib::RegisterParamBlockSelectorActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterParamBlockModifierActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterCopySelectorActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterGroupDispatcherActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterViewLinkedGroupActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterMouseBoundsScrollActionFactory,
    &Velkaro::JuceVelkaroLib::RegisterMultiEnvAutoZoomActionFactory,
    // Modulation routing (jucevelkarolib/src/actions/).
    &Velkaro::JuceVelkaroLib::RegisterModulationManagerActionFactory,
    // Guided tutorials (jucevelkarolib/src/tutorials/).
    &Velkaro::JuceVelkaroLib::RegisterTutorialActionFactory,
});

} // namespace

void RegisterLibraryComponentFactories(ComponentFactoryRegistry& registry)
{
    for (ComponentFamilyRegistrar registerFamily : kComponentFamilies)
        registerFamily(registry);
}

void RegisterLibraryActionFactories(ActionFactoryRegistry& registry)
{
    for (ActionFamilyRegistrar registerFamily : kActionFamilies)
        registerFamily(registry);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
