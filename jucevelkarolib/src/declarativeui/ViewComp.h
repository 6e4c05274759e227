#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <juce_opengl/juce_opengl.h>

#include "jucevelkarolib/src/declarativeui/FramePacer.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "platform/display/QueuedDisplayEvents.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class BaseView;

// The root of a built widget tree and the OpenGL renderer of the whole
// editor. It owns the render context every descendant shares and the OpenGL
// context it attaches to its base view; frames are drawn on that context's
// thread, everything else runs on the GUI message thread. Without a usable
// OpenGL 2 context the tree paints through the toolkit's software path.
class ViewComp : public SmartComponent, public juce::DragAndDropContainer, public juce::OpenGLRenderer
{
public:
    static constexpr std::uint32_t kBackgroundArgb = 0xEE2A2A2Au;
    static constexpr unsigned kDefaultFramesPerSecond = 50;
    // Lost below the available display height: the host window's title bar.
    static constexpr int kWindowDecorationHeight = 22;
    static constexpr std::size_t kImageCacheBytes = 64u * 1024u * 1024u;
    // From the first software frame to the OpenGL context asked for on
    // attaching: time for the toolkit to hand the frame to the display.
    static constexpr int kOpenGLAfterFirstFrameMs = 30;
    // Quiet after the last frame before the one frame that follows it.
    static constexpr int kTrailingFrameMs = 60;

    explicit ViewComp(const std::string& name);
    // Detaches the OpenGL context before anything it renders goes.
    ~ViewComp() override;

    // Places the root below the base view's toolbar and shows a build error
    // when the builder reports one. Null only forgets the base view.
    void SetBaseView(BaseView* view);
    BaseView* GetBaseView() const noexcept { return mBaseView; }

    // Creates the OpenGL context and attaches it to the base view (nothing
    // without a base view). Called when the editor joins the host window.
    void InheritRenderContext() override;
    // The same, once the tree has painted a frame through the toolkit's
    // software path: a new context's first frame (its native context made,
    // its programs compiled) takes many times a software frame, and the
    // window shows the editor meanwhile. Called when the editor joins the
    // host window; releasing the context first forgets the request.
    void InheritRenderContextAfterFirstPaint();
    // A context was asked for and waits for the first software frame.
    bool IsOpenGLContextAwaited() const noexcept { return mContextAwaited || mContextDue; }
    void ApplyContextSettings();
    void ReleaseOpenGLContext();
    void SetMultisampling(bool on);
    // 0 is read as 1 frame per second: the repaint period is 1000 / fps.
    // While the context is attached, frames come at most once a period.
    void SetFrameRate(unsigned framesPerSecond);
    // The shortest time between two frames, in ms; 0 while no context is
    // attached.
    int GetRepaintPeriodMs() const noexcept { return mRepaintPeriodMs.load(); }
    // The toolkit repaints on demand and has no repaint period of its own:
    // the period is kept by the refreshes of the display each frame's swap
    // waits for (FramePacer), at the display's own rate (60 Hz when it does
    // not say).
    double GetDisplayRefreshRate() const noexcept { return mDisplayRefreshHz.load(); }
    // Whether frames may render: the base view's answer, true without one.
    bool MayRender() const;
    bool HasRenderedOnce() const noexcept { return mRenderedOnce.load(); }
    // The current context's first frame has been checked on the message
    // thread (its version taken, the painted image brought up to date for
    // it) and a frame has been drawn after that: until then the window may
    // show the first frame, drawn before the image was.
    bool HasDrawnAcceptedFrame() const noexcept { return mContextAccepted.load() == kAcceptedAndDrawn; }
    // The frame that follows the last burst of frames is still to come.
    bool IsTrailingFrameDue() const { return mTrailingFrame.IsDue() || mTrailingAsked.load(); }
    // Frames drawn (the trailing ones included) since the view was made.
    int GetDrawnFrameCount() const noexcept { return mFramesDrawn.load(); }
    // Frames the base view did not let render (MayRender false).
    int GetWithheldFrameCount() const noexcept { return mFramesWithheld.load(); }
    bool IsRenderingEnabled() const noexcept { return mRenderingEnabled.load(); }
    bool HasOpenGLContext() const noexcept { return mOpenGLContext != nullptr; }
    unsigned GetFrameRate() const noexcept { return mFramesPerSecond; }

    void PaintDebugFrame(juce::Graphics& g) override;
    void UpdateChildBounds() override;
    // Takes the scale of the display that shows the root as render scale.
    void UpdateDisplayScale() override;
    // Height limited to what the display shows below the root's top.
    void SetSize(int width, int height) override;
    // The height last asked of SetSize, before the display's limit.
    int GetRequestedHeight() const noexcept { return mRequestedHeight; }
    // The display's height minus the title bar minus the root's y; no limit
    // when no display is known (headless).
    virtual int GetAvailableHeight() const;
    void FitBaseView();

    // The tree's "MessagePopup" shows a build error when it is a build-error
    // display; the base view paints the error otherwise. True when the popup
    // took it.
    virtual bool ShowBuildErrorInPopup(SmartComponent& popup, const std::string& error);

    float GetReferenceWidth() const noexcept { return mReferenceWidth; }
    RenderContext& GetOwnRenderContext() noexcept { return *mRenderContext; }

    // juce::OpenGLRenderer, on the OpenGL thread.
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

private:
    // The toolkit at times drops a frame it was asked for (its request
    // flags taken before the frame may still give up, a change painted
    // after it left the screen as it was), and nothing asks again until
    // the editor next changes. Each frame restarts this timer; once the
    // editor has been quiet a while, one more frame is asked for, which
    // itself asks for none, so an idle editor stays asleep.
    class TrailingFrame final : private juce::Timer
    {
    public:
        explicit TrailingFrame(ViewComp& owner) : mOwner(owner) {}
        ~TrailingFrame() override { stopTimer(); }
        // Message thread, or a frame holding the message manager.
        void AfterFrame();
        void Cancel() { stopTimer(); }
        bool IsDue() const { return isTimerRunning(); }

    private:
        void timerCallback() override;
        ViewComp& mOwner;
    };

    void ApplyRepaintPeriod();
    void ShowBuildError();
    // Render thread, first frame of a context: a context without a version,
    // or of version 1, is let go on the message thread.
    void CheckOpenGLVersion();
    void AcceptOpenGLVersion(unsigned generation, const std::string& version);
    // Render thread, message manager locked: the toolkit's image is open
    // where OpenGL-drawn widgets show, so what lies beneath them is painted
    // into the frame first, inside their areas only.
    void PaintBeneathOpenGLWidgets();
    // Window pixels per unit of the context's component: the display's
    // scale times any scaling transform above the component.
    float OpenGLPixelScale() const;

    std::unique_ptr<RenderContext> mRenderContext;
    std::unique_ptr<juce::OpenGLContext> mOpenGLContext;
    std::atomic<bool> mRenderingEnabled{true};
    bool mMultisampling = false;
    unsigned mFramesPerSecond = kDefaultFramesPerSecond;
    std::atomic<bool> mRenderedOnce{false};
    // Message thread: a context waits for the first software frame
    // (awaited), and that frame has asked for it (due).
    bool mContextAwaited = false;
    // Where the current context stands: not checked, checked on the message
    // thread, a frame drawn after the check.
    static constexpr int kNotAccepted = 0;
    static constexpr int kAccepted = 1;
    static constexpr int kAcceptedAndDrawn = 2;
    std::atomic<int> mContextAccepted{kNotAccepted};
    bool mContextDue = false;
    BaseView* mBaseView = nullptr;
    bool mResizing = false;
    float mReferenceWidth = 0.0f;
    int mRequestedHeight = 0;
    SmartComponent* mErrorPopup = nullptr;
    // Counts the contexts made, so a late version check of one let go since
    // changes nothing. Message thread; read by frames (message manager
    // locked).
    unsigned mContextGeneration = 0;
    // Set for a new native context; the next frame checks its version and
    // tells the tree.
    std::atomic<bool> mContextFresh{false};
    // Render thread: the current context is of OpenGL 2 or newer.
    bool mContextUsable = false;
    // Message thread writes, the render thread reads.
    std::atomic<int> mRepaintPeriodMs{0};
    // Render thread: the swap interval given to the current native context.
    int mSwapInterval = 1;
    // The display's refresh rate, found on the message thread; the pacer and
    // what it was set for, on the render thread.
    std::atomic<int> mFramesWithheld{0};
    std::atomic<int> mFramesDrawn{0};
    // The next frame is the trailing one and asks for none after it.
    std::atomic<bool> mTrailingAsked{false};
    TrailingFrame mTrailingFrame{*this};
    std::atomic<double> mDisplayRefreshHz{60.0};
    FramePacer mPacer;
    int mPacedPeriodMs = 0;
    double mPacedRefreshHz = 0.0;
    // The renderer's swaps read the display connection: what came with their
    // replies (an uncovered area's expose) is dispatched from here.
    Platform::QueuedDisplayEvents mQueuedDisplayEvents;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
