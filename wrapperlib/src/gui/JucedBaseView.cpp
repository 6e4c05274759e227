/*
 * Shows the plug-in's built GUI inside the host's VST3 editor window and keeps the window's size
 * and visibility in step with it. The GUI component is fetched from the controller each time,
 * since a reload replaces it; createComponent links it to a JucedEditorContent and
 * ReleaseViewComponent undoes that link. Sizes given to the host come from ContentSize, and
 * ResizeHostView asks the host to follow when they change. Work on components and timers that
 * starts in a host call runs under the message lock.
 */
#include "wrapperlib/src/gui/JucedBaseView.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/widgets/tooltips/GuiTooltips.h"
#include "wrapperlib/src/gui/IEditorHost.h"
#include "wrapperlib/src/gui/JucedEditorContent.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/params/ControllerIds.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace Velkaro::WrapperLib
{
namespace
{

using namespace Steinberg;

} // namespace

JucedBaseView::JucedBaseView(IEditorHost& controller, int width, int height, bool built)
    : JuceEditorView(width, height), mController(&controller), mBuilt(built)
{
    Vst3::MessageThreadScope::runWithMessageLock([this] { mWindowStateTimer.startTimer(100); });
}

// The timer stops first so that no check runs during the teardown. The controller is told last,
// because ReleaseViewComponent still asks it for the GUI component. After an earlier removed() the
// release finds nothing linked and does nothing.
JucedBaseView::~JucedBaseView()
{
    Vst3::MessageThreadScope::runWithMessageLock([this] { mWindowStateTimer.stopTimer(); });
    Vst3::MessageThreadScope::runWithMessageLock([this] { ReleaseViewComponent(); });
    mController->EditorViewDestroyed(this);
}

// Null while no component exists, since dynamic_cast passes a null pointer through; callers have
// to check.
JucedEditorContent* JucedBaseView::GetContent() const
{
    return dynamic_cast<JucedEditorContent*>(getComponent());
}

// Adds the toolbar in the editor's own units and converts the sum afterwards. With a content scale
// of 1.5, a GUI of 800 by 600 under a 30 high toolbar gives 1200 by 945. Returns false without a
// GUI or when a side is not positive, and callers then must not use the values.
bool JucedBaseView::ContentSize(int& width, int& height) const
{
    auto* viewComp = mController->GetViewComp();
    if (viewComp == nullptr)
        return false;
    width = viewComp->getWidth();
    height = viewComp->getHeight();
    if (auto* content = GetContent(); content != nullptr && content->IsToolbarShown())
        height += content->GetToolbarHeight();
    // The host counts its own pixels: the content scale it set enlarges the
    // whole editor.
    width = toHostPixels(width);
    height = toHostPixels(height);
    return width > 0 && height > 0;
}

std::unique_ptr<juce::Component> JucedBaseView::createComponent()
{
    auto* viewComp = mController->GetViewComp();
    auto content = std::make_unique<JucedEditorContent>(*this, *mController, mController->GetUIBuilder(0),
                                                        viewComp, mBuilt);
    if (viewComp != nullptr)
    {
        // A plain pointer back to the content, which ReleaseViewComponent must clear before the
        // content goes away.
        viewComp->SetBaseView(content.get());
        content->setSize(viewComp->getWidth(), viewComp->getHeight() + content->GetToolbarHeight());
    }
    return content;
}

void JucedBaseView::OpenAbout()
{
    if (auto* content = GetContent())
        content->OpenAbout();
}

tresult PLUGIN_API JucedBaseView::attached(void* parent, FIDString type)
{
    if (parent == nullptr)
    {
        GetLogger().Log("gui", CLog::Error, "JucedBaseView::attached called with a null parent.");
        return kResultFalse;
    }
    if (isPlatformTypeSupported(type) != kResultTrue)
    {
        GetLogger().Log("gui", CLog::Error, "JucedBaseView::attached called with unsupported type ",
                        type != nullptr ? type : "(null)");
        return kResultFalse;
    }
    GetLogger().Log("gui", CLog::Notice, "In : JucedBaseView::attached");
    int width = 0;
    int height = 0;
    // Done before the base class attaches, so that rect already holds the built GUI's size by
    // then. Without a GUI the size from the constructor stays.
    if (ContentSize(width, height))
    {
        ViewRect size(0, 0, width, height);
        setRect(size);
    }
    // On failure the visibility flag and the controller are left as they were, so the editor never
    // counts as shown.
    const tresult result = JuceEditorView::attached(parent, type);
    if (result != kResultTrue)
        return result;
    Vst3::MessageThreadScope::runWithMessageLock(
        [this]
        {
            if (auto* viewComp = mController->GetViewComp())
            {
                // The GUI draws through an OpenGL context on its new window,
                // after its first frame painted in software.
                viewComp->InheritRenderContextAfterFirstPaint();
                viewComp->setVisible(true);
                viewComp->RequestFitHeight();
            }
        });
    // Set here as well as in CheckWindowState, which compares against this flag and so reports
    // only later changes.
    mWindowVisible = true;
    mController->SetGuiVisible(true);
    GetLogger().Log("gui", CLog::Notice, "Out : JucedBaseView::attached");
    // The standalone application's window takes the content's size at once.
    if (mController->GetHostApplicationName() == kStandaloneHostName)
        Vst3::MessageThreadScope::runWithMessageLock([this] { ResizeHostView(true); });
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::removed()
{
    // Has to run before the base class handles the removal, while GetContent can still find the
    // content the GUI is linked to.
    Vst3::MessageThreadScope::runWithMessageLock([this] { ReleaseViewComponent(); });
    mWindowVisible = false;
    mController->SetGuiVisible(false);
    return JuceEditorView::removed();
}

// Polls the window and acts only when a state differs from the remembered one, so a steady window
// causes no calls. Without content the window counts as hidden and unfocused.
void JucedBaseView::CheckWindowState()
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "CheckWindowState", nullptr,
        [&]
        {
            // An embedded X11 window answers no occlusion query: showing is
            // what counts.
            const auto* content = GetContent();
            const bool visible = content != nullptr && content->isShowing();
            if (visible != mWindowVisible.load())
            {
                mWindowVisible = visible;
                mController->SetGuiVisible(visible);
            }
            // The argument true also counts focus in a child component, so typing into a field of
            // the GUI keeps the window's focus state.
            const bool key = content != nullptr && content->hasKeyboardFocus(true);
            if (key != mWindowKey.load())
            {
                mWindowKey = key;
                // Only losing the focus matters here: a tooltip would otherwise stay up over the
                // window the user moved to.
                if (!key)
                    if (auto* builder = mController->GetUIBuilder(0))
                        JuceVelkaroLib::GuiTooltips::Hide(*builder,
                                                          JuceVelkaroLib::GuiTooltips::kHideDelayMs);
            }
        });
}

void JucedBaseView::ReleaseViewComponent()
{
    auto* content = GetContent();
    auto* viewComp = mController->GetViewComp();
    if (content == nullptr || viewComp == nullptr)
        return;
    // The link is cut only if it still points to this view's content. When another view has taken
    // the component over, its context and link stay untouched. The context is released while the
    // link is still in place.
    if (viewComp->GetBaseView() == content)
    {
        viewComp->ReleaseOpenGLContext();
        viewComp->SetBaseView(nullptr);
    }
    // Takes the component out of the content without deleting it, so the same GUI can be shown
    // again.
    if (viewComp->getParentComponent() == content)
        content->removeChildComponent(viewComp);
}

void JucedBaseView::ReattachViewComponent()
{
    auto* content = GetContent();
    auto* viewComp = mController->GetViewComp();
    if (content == nullptr || viewComp == nullptr)
        return;
    content->SetBuilder(mController->GetUIBuilder(0));
    viewComp->SetBaseView(content);
    // A rebuilt GUI draws through a context of its own.
    viewComp->InheritRenderContext();
    // The widgets of a rebuilt GUI have not heard the current values yet; this makes each
    // parameter of slot 0 announce its value to them.
    mController->RefreshSlotParameters(0, InternalOrigin);
    content->setBounds(0, 0, content->getWidth(), content->getHeight());
    // Forced, because a rebuilt GUI need not be resizing from its content, and an unforced call
    // would then return at once.
    ResizeHostView(true);
}

// Both checks on the preset side come before anything is detached, so a false return or the
// exception there leaves the old GUI in place. After them the browser's views, the main GUI and
// the part slots are taken down in turn, and LoadGui builds the new one.
bool JucedBaseView::ReloadGui()
{
    JuceVelkaroLib::IPresetManager* presets =
        mController != nullptr ? mController->GetPresetManagerInterface() : nullptr;
    if (presets == nullptr)
        return false;
    if (!presets->HasPresetBrowserController())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // The browser's views go with the GUI they belong to.
    presets->GetPresetBrowserController().SetViewsAttached(false);
    ReleaseViewComponent();
    // Slot 0 is left out because LoadGui rebuilds the main GUI itself.
    for (std::uint32_t slot = 1; slot <= 2; ++slot)
        if (mController->GetUIBuilder(slot) != nullptr)
            mController->CloseSlotGui(slot);
    return mController->LoadGui(false);
}

// Measures the GUI as it is now instead of returning rect, which can lag behind. Before a GUI is
// built the call fails and leaves the host's rectangle unchanged.
tresult PLUGIN_API JucedBaseView::getSize(ViewRect* size)
{
    if (size == nullptr)
        return kResultFalse;
    int width = 0;
    int height = 0;
    if (!ContentSize(width, height))
        return kResultFalse;
    *size = ViewRect(0, 0, width, height);
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::onSize(ViewRect* newSize)
{
    if (newSize == nullptr)
        return kResultOk;
    return JuceEditorView::onSize(newSize) == kResultTrue ? kResultOk : kResultFalse;
}

tresult PLUGIN_API JucedBaseView::checkSizeConstraint(ViewRect* wanted)
{
    if (wanted == nullptr)
        return kResultFalse;
    int width = 0;
    int height = 0;
    if (!ContentSize(width, height))
        return kResultFalse;
    // The requested size is ignored and only the top left corner is kept: a request starting at
    // 10, 20 for a GUI of 800 by 600 host pixels becomes 10, 20, 810, 620. The content alone
    // decides the editor's size.
    wanted->right = wanted->left + width;
    wanted->bottom = wanted->top + height;
    return kResultOk;
}

void JucedBaseView::contentScaleChanged()
{
    Vst3::MessageThreadScope::runWithMessageLock([this] { ResizeHostView(true); });
}

void JucedBaseView::ResizeHostView(bool force)
{
    auto* content = GetContent();
    // A host may call onSize from within resizeView, which can lead back here through the content;
    // mInResize ends that loop. Unforced calls count only while the content itself is changing its
    // size.
    if (content == nullptr || mInResize || (!force && !content->IsResizingFromContent()))
        return;
    int width = 0;
    int height = 0;
    if (!ContentSize(width, height))
        return;
    if (!force && width == rect.getWidth() && height == rect.getHeight())
        return;
    mInResize = true;
    ViewRect wanted(0, 0, width, height);
    bool resized = false;
    if (plugFrame != nullptr)
    {
        // An exception from the host counts as a refusal, so the code below still runs and
        // mInResize is cleared.
        try
        {
            resized = plugFrame->resizeView(this, &wanted) == kResultTrue;
        }
        catch (...)
        {
            resized = false;
        }
    }
    // A host that refuses keeps its size; a host without a frame never
    // calls onSize, so the view follows its content itself. The VST2 wrapper
    // refuses under these hosts although it resized: the view takes the
    // size as the host would have told it.
    const HostKind host = mController->GetHostKind();
    // The range test relies on the order of HostKind: the values from Cubase4 to CubaseOther must
    // stay together, with no other host between them.
    if (!resized && plugFrame != nullptr && host >= HostKind::Cubase4 && host <= HostKind::CubaseOther &&
        mController->GetHostApplicationName() == kVst2WrapperHostName)
        onSize(&wanted);
    if (!resized && plugFrame == nullptr)
        onSize(&wanted);
    // Cleared only after the onSize calls above, so resizes they set off are held back too.
    mInResize = false;
}

} // namespace Velkaro::WrapperLib
