#include "jucevelkarolib/src/declarativeui/ViewComp.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/BaseView.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IBuildErrorDisplay.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "platform/display/DisplayRefresh.h"
#include "platform/display/MissingAtomErrors.h"
#include "platform/display/OpenGLDisplayProbe.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{

constexpr const char* kErrorPopupName = "MessagePopup";

// The display whose user area holds the point, else the one whose centre is
// nearest (ties to the later one in the list); null without displays.
const juce::Displays::Display* DisplayFor(juce::Point<int> point)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    const juce::Displays::Display* best = nullptr;
    long long bestDistance = LLONG_MAX;
    for (int i = displays.size() - 1; i >= 0; --i)
    {
        const auto& display = displays.getReference(i);
        if (display.userArea.contains(point))
            return &display;
    }
    for (int i = displays.size() - 1; i >= 0; --i)
    {
        const auto& display = displays.getReference(i);
        const auto& area = display.userArea;
        const double dx = point.x - (area.getX() + area.getWidth() / 2);
        const double dy = point.y - (area.getY() + area.getHeight() / 2);
        const auto distance = static_cast<long long>(std::sqrt(dx * dx + dy * dy));
        // Walking backwards, only a strictly nearer display replaces the
        // best, so a tie goes to the later one in the list.
        if (best == nullptr || distance < bestDistance)
        {
            best = &display;
            bestDistance = distance;
        }
    }
    return best;
}

SmartComponent* FindNamed(juce::Component& root, const juce::String& name)
{
    for (juce::Component* child : root.getChildren())
    {
        if (child->getName() == name)
            if (auto* smart = dynamic_cast<SmartComponent*>(child))
                return smart;
        if (SmartComponent* found = FindNamed(*child, name))
            return found;
    }
    return nullptr;
}

} // namespace

ViewComp::ViewComp(const std::string& name)
    : SmartComponent(name), mRenderContext(std::make_unique<RenderContext>())
{
    mRenderContext->root = this;
    SetRenderContext(mRenderContext.get());
    SetBackgroundColour(juce::Colour(kBackgroundArgb));
    setOpaque(true);
    RegisterSlot<void(int)>("SetOpenGLRendering", e_void_int,
                            [this](int value) { mRenderingEnabled.store(value == 0); });
}

ViewComp::~ViewComp()
{
    ReleaseSlotConnections();
    GuardGuiCallback("~ViewComp", nullptr, [this] { ReleaseOpenGLContext(); });
    mErrorPopup = nullptr;
    setLookAndFeel(nullptr);
    // Descendants keep a pointer to the render context; they go with the
    // base class, after it, so it is cleared on the root first.
    SetRenderContext(nullptr);
}

void ViewComp::SetBaseView(BaseView* view)
{
    mBaseView = view;
    if (view == nullptr)
        return;
    setVisible(true);
    view->addChildComponent(this, -1);
    setBounds(0, view->GetToolbarHeight(), getWidth(), getHeight());
    ShowBuildError();
}

void ViewComp::ShowBuildError()
{
    UIBuilder* builder = mBaseView->GetBuilder();
    mErrorPopup = nullptr;
    bool handled = true;
    if (builder != nullptr && !builder->GetLastError().empty())
    {
        if (SmartComponent* popup = FindNamed(*this, kErrorPopupName);
            popup != nullptr && ShowBuildErrorInPopup(*popup, builder->GetLastError()))
            mErrorPopup = popup;
        handled = mErrorPopup != nullptr;
    }
    mBaseView->SetErrorHandled(handled);
}

bool ViewComp::ShowBuildErrorInPopup(SmartComponent& popup, const std::string& error)
{
    // A component that merely bears the name cannot show it.
    auto* display = dynamic_cast<IBuildErrorDisplay*>(&popup);
    return display != nullptr && display->ShowBuildError(error);
}

void ViewComp::InheritRenderContext()
{
    if (mBaseView == nullptr)
        return;
    ReleaseOpenGLContext();
    // The toolkit's context would bring the render thread down on a display
    // that cannot give one: the GUI then paints in software straight away.
    if (!Platform::OpenGLDisplayProbe::DisplayOffersOpenGL())
    {
        GetLogger().Log("gui", CLog::Warning, "glGetString returned nullptr");
        return;
    }
    // The renderer holds the display's user lock while it swaps: an error
    // Xlib hands to the error handler meanwhile would stop both threads.
    Platform::EndMissingAtomErrorsWhereTheyAreRead();
    mOpenGLContext = std::make_unique<juce::OpenGLContext>();
    mOpenGLContext->setContinuousRepainting(false);
    mOpenGLContext->setImageCacheSize(kImageCacheBytes);
    mOpenGLContext->setRenderer(this);
    ApplyContextSettings();
    mOpenGLContext->attachTo(*mBaseView);
    ApplyRepaintPeriod();
    if (mErrorPopup != nullptr)
        mErrorPopup->UpdateChildBounds();
    mRenderContext->glContext = mOpenGLContext.get();
    // The native context comes to life on the render thread once the view
    // shows; its version is checked there, with the first frame.
    ++mContextGeneration;
    mContextAccepted.store(kNotAccepted);
    mContextFresh.store(true);
}

void ViewComp::InheritRenderContextAfterFirstPaint()
{
    if (mBaseView == nullptr)
        return;
    ReleaseOpenGLContext();
    mContextAwaited = true;
    repaint();
}

void ViewComp::CheckOpenGLVersion()
{
    const auto* text = reinterpret_cast<const char*>(juce::gl::glGetString(juce::gl::GL_VERSION));
    std::string version = text != nullptr ? std::string(text) : std::string();
    mContextUsable = !version.empty() && version[0] > '1';
    // The context can only be let go on the message thread. The message
    // manager is locked here, so the guard may be taken on this thread.
    juce::MessageManager::callAsync(
        [view = juce::Component::SafePointer<ViewComp>(this), generation = mContextGeneration,
         version = std::move(version)]
        {
            if (view != nullptr)
                view->AcceptOpenGLVersion(generation, version);
        });
}

void ViewComp::AcceptOpenGLVersion(unsigned generation, const std::string& version)
{
    // A context created since then checks its own version.
    if (generation != mContextGeneration || mOpenGLContext == nullptr)
        return;
    mContextAccepted.store(kAccepted);
    if (version.empty())
    {
        GetLogger().Log("gui", CLog::Warning, "glGetString returned nullptr");
        ReleaseOpenGLContext();
        if (mBaseView != nullptr)
            mBaseView->repaint();
        return;
    }
    if (mBaseView != nullptr)
        mBaseView->SetOpenGLVersion(version);
    if (version[0] <= '1')
    {
        ReleaseOpenGLContext();
        if (mBaseView != nullptr)
            mBaseView->repaint();
    }
    else
    {
        mRenderContext->UpdateOffscreenImage();
        // The first frame came before the image was brought up to date for
        // the context: a frame is asked for now, or the window keeps showing
        // that one, the OpenGL-drawn views (the sample markers, the
        // waveforms) missing, until something else of the editor repaints.
        mOpenGLContext->triggerRepaint();
    }
    GetLogger().Log("gui", CLog::Notice, "Found OpenGl version : ", version.substr(0, 1));
    GetLogger().Log("timing", CLog::Notice, "[Images] Total Loading time : ",
                    CSingleton<VelkaroImageManager>::GetInstance()->GetLoadingTime(), " ms.");
}

void ViewComp::ApplyContextSettings()
{
    if (mOpenGLContext == nullptr)
        return;
    const bool attached = mOpenGLContext->isAttached();
    if (attached)
        mOpenGLContext->detach();
    juce::OpenGLPixelFormat format(8, 8, 16, 1);
    format.multisamplingLevel = mMultisampling ? 4 : 0;
    mOpenGLContext->setPixelFormat(format);
    mOpenGLContext->setMultisamplingEnabled(mMultisampling);
    if (attached && mBaseView != nullptr)
    {
        mOpenGLContext->attachTo(*mBaseView);
        ApplyRepaintPeriod();
    }
}

void ViewComp::ReleaseOpenGLContext()
{
    mContextAwaited = false;
    mContextDue = false;
    if (mOpenGLContext == nullptr)
        return;
    mOpenGLContext->detach();
    mOpenGLContext.reset();
    mTrailingFrame.Cancel();
    mTrailingAsked.store(false);
    mRenderContext->glContext = nullptr;
    ApplyRepaintPeriod();
}

void ViewComp::SetMultisampling(bool on)
{
    mMultisampling = on;
    ApplyContextSettings();
}

void ViewComp::SetFrameRate(unsigned framesPerSecond)
{
    // The period is 1000 / fps: 0 would divide by zero.
    mFramesPerSecond = std::max(1u, framesPerSecond);
    ApplyRepaintPeriod();
}

void ViewComp::ApplyRepaintPeriod()
{
    // Attached to the view, whether or not its native context exists yet.
    const bool attached = mOpenGLContext != nullptr && mOpenGLContext->getTargetComponent() != nullptr;
    if (attached)
    {
        const double refresh = Platform::DisplayRefreshRate();
        mDisplayRefreshHz.store(refresh > 0.0 ? refresh : 60.0);
    }
    mRepaintPeriodMs.store(attached ? static_cast<int>(1000u / mFramesPerSecond) : 0);
}

bool ViewComp::MayRender() const
{
    return mBaseView == nullptr || mBaseView->MayRender();
}

void ViewComp::PaintDebugFrame(juce::Graphics& g)
{
    // The root paints over its children last: a frame of the whole root is
    // drawn here (a repaint of a part of it, before the window's first full
    // paint, is not a frame of the editor). The context comes a little
    // later: one made at once takes the display from the frame, which then
    // reaches the window only with the context's own first frame.
    if (!mContextAwaited || mOpenGLContext != nullptr ||
        !juce::MessageManager::getInstance()->isThisTheMessageThread() ||
        !g.getClipBounds().contains(getLocalBounds()))
        return;
    mContextAwaited = false;
    mContextDue = true;
    juce::Timer::callAfterDelay(kOpenGLAfterFirstFrameMs,
                                [view = juce::Component::SafePointer<ViewComp>(this)]
                                {
                                    if (view == nullptr || !view->mContextDue)
                                        return;
                                    view->mContextDue = false;
                                    GuardGuiCallback("InheritRenderContext", view.getComponent(),
                                                     [&] { view->InheritRenderContext(); });
                                });
}

void ViewComp::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (mReferenceWidth == 0.0f)
        mReferenceWidth = static_cast<float>(getWidth());
    mRenderContext->UpdateOffscreenImage();
    if (!mResizing)
        FitBaseView();
}

void ViewComp::UpdateDisplayScale()
{
    SmartComponent::UpdateDisplayScale();
    if (mRenderContext == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    if (const auto* display = DisplayFor(getScreenBounds().getCentre());
        display != nullptr && display->scale > 0.0)
        mRenderContext->desktopScale = static_cast<float>(display->scale);
    mRenderContext->UpdateOffscreenImage();
}

void ViewComp::SetSize(int width, int height)
{
    mRequestedHeight = height;
    const int limit = GetAvailableHeight();
    if (mResizing)
    {
        setBounds(getX(), getY(), width, std::min(mRequestedHeight, limit));
        return;
    }
    mResizing = true;
    GuardGuiCallback("SetSize", nullptr,
                     [&] { setBounds(getX(), getY(), width, std::min(mRequestedHeight, limit)); });
    FitBaseView();
    mResizing = false;
}

int ViewComp::GetAvailableHeight() const
{
    const juce::Displays::Display* display = DisplayFor(getScreenPosition());
    if (display == nullptr || display->totalArea.getHeight() <= 0)
        return INT_MAX;
    return display->totalArea.getHeight() - kWindowDecorationHeight - getY();
}

void ViewComp::FitBaseView()
{
    if (mBaseView != nullptr)
        mBaseView->setBounds(0, 0, getWidth(), getHeight() + mBaseView->GetToolbarHeight());
}

void ViewComp::newOpenGLContextCreated()
{
    // The toolkit calls this without locking the message manager: the tree
    // hears of the context with the first frame, which does lock it.
    mContextFresh.store(true);
}

void ViewComp::renderOpenGL()
{
    GuardGuiCallback("renderOpenGL", nullptr,
                     [this]
                     {
                         // The toolkit locks the message manager around every
                         // frame (each comes with a component pass): the tree
                         // holds still.
                         if (mContextFresh.exchange(false))
                         {
                             CheckOpenGLVersion();
                             if (mContextUsable)
                                 OpenGLContextCreated();
                         }
                         if (mRenderContext == nullptr)
                             return;
                         mFramesDrawn.fetch_add(1);
                         if (!mTrailingAsked.exchange(false))
                             mTrailingFrame.AfterFrame();
                         // The period is kept by the swap that ends the frame,
                         // after the toolkit has let go of the message thread.
                         if (const int period = mRepaintPeriodMs.load();
                             period > 0 && mOpenGLContext != nullptr)
                         {
                             if (const double refresh = mDisplayRefreshHz.load();
                                 period != mPacedPeriodMs || refresh != mPacedRefreshHz)
                             {
                                 mPacer.SetPeriod(period, refresh);
                                 mPacedPeriodMs = period;
                                 mPacedRefreshHz = refresh;
                             }
                             if (const int swaps = mPacer.NextSwapInterval(); swaps != mSwapInterval)
                             {
                                 mOpenGLContext->setSwapInterval(swaps);
                                 mSwapInterval = swaps;
                             }
                         }
                         mRenderContext->openGLAreas.MarkStale();
                         // Clips are in the window's pixels, which follow the
                         // display's scale as the toolkit's painting does.
                         if (mOpenGLContext != nullptr)
                             mRenderContext->glScale = OpenGLPixelScale();
                         // The painted image goes over this frame, open where
                         // OpenGL-drawn widgets show: nothing of an earlier
                         // frame may show there.
                         juce::gl::glDisable(juce::gl::GL_SCISSOR_TEST);
                         juce::gl::glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                         juce::gl::glClear(juce::gl::GL_COLOR_BUFFER_BIT | juce::gl::GL_DEPTH_BUFFER_BIT);
                         if (!mContextUsable || !mRenderingEnabled.load() || !isVisible())
                             return;
                         if (!MayRender())
                         {
                             mFramesWithheld.fetch_add(1);
                             return;
                         }
                         // A cached image brought up to date in this frame
                         // must not run its own OpenGL pass, which clears the
                         // frame and leaves the clip stacks empty: its OpenGL
                         // children are drawn over it by this walk.
                         const OpenGLPassScope pass(*mRenderContext);
                         PaintBeneathOpenGLWidgets();
                         if (const auto* display = DisplayFor(getScreenBounds().getCentre());
                             display != nullptr && display->scale > 0.0 &&
                             static_cast<float>(display->scale) != mRenderContext->desktopScale)
                             mRenderContext->desktopScale = static_cast<float>(display->scale);
                         float largest = 1.0f;
                         for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
                             largest = std::max(largest, static_cast<float>(display.scale));
                         if (largest > 0.0f && largest != mRenderContext->largestDisplayScale)
                             mRenderContext->largestDisplayScale = largest;
                         juce::Rectangle<int> bounds = getLocalBounds();
                         BeginOpenGLClip(*mRenderContext, bounds);
                         RenderOpenGL({0, 0});
                         EndOpenGLClip(*mRenderContext);
                         mRenderedOnce.store(true);
                         int accepted = kAccepted;
                         mContextAccepted.compare_exchange_strong(accepted, kAcceptedAndDrawn);
                     });
}

void ViewComp::TrailingFrame::AfterFrame()
{
    startTimer(kTrailingFrameMs);
}

void ViewComp::TrailingFrame::timerCallback()
{
    stopTimer();
    if (mOwner.mOpenGLContext == nullptr)
        return;
    mOwner.mTrailingAsked.store(true);
    mOwner.mOpenGLContext->triggerRepaint();
}

float ViewComp::OpenGLPixelScale() const
{
    const auto display = static_cast<float>(mOpenGLContext->getRenderingScale());
    // A host's content scale draws the editor through a transform of its
    // window's content, which the context's scale leaves out.
    const juce::Component* target = mOpenGLContext->getTargetComponent();
    const juce::Component* top = target != nullptr ? target->getTopLevelComponent() : nullptr;
    if (target == nullptr || top == nullptr || top == target || target->getWidth() <= 0)
        return display;
    const auto onWindow = top->getLocalArea(target, target->getLocalBounds().toFloat());
    const float transform = onWindow.getWidth() / static_cast<float>(target->getWidth());
    return transform > 0.0f ? display * transform : display;
}

void ViewComp::PaintBeneathOpenGLWidgets()
{
    using namespace juce::gl;
    const std::vector<juce::Rectangle<int>>& areas = mRenderContext->openGLAreas.GetAreas(*this);
    juce::Component* target = mOpenGLContext != nullptr ? mOpenGLContext->getTargetComponent() : nullptr;
    if (areas.empty() || target == nullptr)
        return;
    const float scale = OpenGLPixelScale();
    const int width = juce::roundToInt(static_cast<float>(target->getWidth()) * scale);
    const int height = juce::roundToInt(static_cast<float>(target->getHeight()) * scale);
    if (width <= 0 || height <= 0)
        return;
    {
        const std::unique_ptr<juce::LowLevelGraphicsContext> context(
            juce::createOpenGLGraphicsContext(*mOpenGLContext, width, height));
        juce::Graphics g(*context);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.setOrigin(target->getLocalPoint(this, juce::Point<int>()));
        juce::RectangleList<int> clip;
        for (const juce::Rectangle<int>& area : areas)
            clip.addWithoutMerging(area);
        if (g.reduceClipRegion(clip))
        {
            mRenderContext->openGLAreas.SetBeneathPass(true);
            try
            {
                paintEntireComponent(g, false);
            }
            catch (...)
            {
                mRenderContext->openGLAreas.SetBeneathPass(false);
                throw;
            }
            mRenderContext->openGLAreas.SetBeneathPass(false);
        }
    }
    // The toolkit's renderer leaves its program, buffers and texture bound;
    // the widgets draw through the fixed pipeline.
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (GLuint attribute = 0; attribute < 4; ++attribute)
        glDisableVertexAttribArray(attribute);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
}

void ViewComp::openGLContextClosing()
{
    // The tree heard of the context only when it was usable.
    if (mContextUsable)
        GuardGuiCallback("openGLContextClosing", nullptr, [this] { OpenGLContextClosing(); });
    mContextUsable = false;
    // A new native context starts at the toolkit's interval of 1.
    mSwapInterval = 1;
    if (mRenderContext != nullptr)
        mRenderContext->ReleasePrograms();
    mRenderedOnce.store(false);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
