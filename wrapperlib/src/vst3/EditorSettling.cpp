/*
 * Builds its answer from a single pass over the host object's state, adding a phrase for each
 * check that finds work outstanding. Loading, posted updates and history are checked first because
 * they don't depend on a view; the sample memories and the OpenGL layer are looked at only with an
 * editor open.
 */
#include "wrapperlib/src/vst3/EditorSettling.h"

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/params/UndoSystem.h"
#include "wrapperlib/src/vst3/IEditorSettlingHost.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

namespace Velkaro::WrapperLib
{

std::string DescribeUnsettledEditor(IEditorSettlingHost& controller)
{
    std::string unsettled;
    const PresetManager* presets = controller.GetPresetManager();
    // The controller's own flag counts even while there is no preset manager to ask.
    if (controller.IsLoadingPreset() || (presets != nullptr && presets->IsLoadingOrRestoring()))
        unsettled += "a preset or state still loading; ";
    if (controller.HasPostedMessagesPending())
        unsettled += "updates posted to the message thread not yet handled; ";
    const UndoSystem& history = controller.GetUndoSystem();
    // Applying takes precedence, so the history adds at most one phrase.
    if (history.IsApplying())
        unsettled += "the history applying a step; ";
    else if (history.IsTransactionOpen())
        unsettled += "an edit of the history still open; ";
    const JucedViewComp* view = controller.GetViewComp();
    // A closed editor never gives an empty string: during a load it gives "a preset or state still
    // loading; no editor open; ".
    if (view == nullptr)
        return unsettled + "no editor open; ";
    if (auto* builder = controller.GetUIBuilder(0); builder != nullptr)
        for (const auto& object : builder->GetShared().mBuilderObjects)
            if (auto* memory = dynamic_cast<JuceVelkaroLib::MultiSampleMemory*>(object.get());
                memory != nullptr && !memory->HoldsWhatItsParametersName())
            {
                unsettled += "a sample view's memory not yet holding the sample its parameter names; ";
                // One lagging memory is enough; going on would repeat the same phrase.
                break;
            }
    // A view that neither has nor awaits a context adds nothing here, so it can settle without
    // OpenGL.
    if (view->IsOpenGLContextAwaited())
        unsettled += "the OpenGL layer (sample and waveform views) not made yet; ";
    else if (view->HasOpenGLContext() && (!view->HasRenderedOnce() || !view->HasDrawnAcceptedFrame()))
        unsettled += "the OpenGL layer (sample and waveform views) without its first frame; ";
    else if (view->HasOpenGLContext() && view->IsTrailingFrameDue())
        unsettled += "the OpenGL layer's frame after its last change not yet drawn; ";
    return unsettled;
}

} // namespace Velkaro::WrapperLib
