#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <juce_opengl/juce_opengl.h>

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/WaitUntil.h"

namespace juce
{
// The toolkit's own message pump step; the tests run the message loop by hand
// because modal loops are compiled out.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace opengl_test
{

using namespace Velkaro::JuceVelkaroLib::DeclarativeUI;

// Dispatches the toolkit's messages on this thread until done() holds;
// false on time-out.
template <typename Done> bool PumpMessagesUntil(Done done)
{
    const auto end = std::chrono::steady_clock::now() + Velkaro::Testing::kWaitBound;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

using Velkaro::Testing::IgnoreXErrors;

// The pure colours the rendering tests draw and look for.
inline const juce::Colour kRed(0xFFFF0000u);
inline const juce::Colour kGreen(0xFF00FF00u);
inline const juce::Colour kBlue(0xFF0000FFu);

// A root view on the desktop with an OpenGL context attached, rendering
// through a renderer whose frame body the test chooses. Start() is false when
// no display or no context can be had, so tests skip instead of hanging.
class OpenGLHost : private juce::OpenGLRenderer
{
public:
    static constexpr int kSize = 64;

    OpenGLHost() : root("root")
    {
        root.setBounds(0, 0, kSize, kSize);
        context.root = &root;
        context.glContext = &gl;
        root.SetRenderContext(&context);
    }

    ~OpenGLHost() override
    {
        if (attached)
        {
            context.treeLock.abort();
            gl.detach();
        }
        if (root.isOnDesktop())
            root.removeFromDesktop();
    }

    bool Start()
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return false;
        IgnoreXErrors();
        root.addToDesktop(0);
        root.setVisible(true);
        juce::OpenGLPixelFormat format;
        format.stencilBufferBits = 8;
        gl.setPixelFormat(format);
        gl.setRenderer(this);
        gl.setComponentPaintingEnabled(false);
        gl.setContinuousRepainting(false);
        gl.attachTo(root);
        attached = true;
        return PumpMessagesUntil([this] { return frames.load() > 0; });
    }

    // Runs body in exactly one rendered frame and waits for it. The body
    // usually captures the caller's locals, so it must never run again after
    // this returns: a frame already in flight, or one the toolkit repaints on
    // its own, would otherwise write into a finished test's stack.
    bool RenderFrame(std::function<void()> body)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            frameBody = std::move(body);
            bodyDone = false;
        }
        gl.triggerRepaint();
        const bool done = PumpMessagesUntil(
            [this]
            {
                std::lock_guard<std::mutex> lock(mutex);
                return bodyDone;
            });
        std::unique_lock<std::mutex> lock(mutex);
        frameBody = nullptr;
        // A body the GL thread took just before the deadline finishes first.
        bodyRunning.wait(lock, [this] { return !runningBody; });
        return done;
    }

    // One frame of the root's OpenGL pass over a grey of level `clear`
    // (0 black), read back into pixels; false when no frame came.
    bool RenderRoot(std::vector<juce::uint8>& pixels, float clear = 0.0f)
    {
        return RenderFrame(
            [&]
            {
                using namespace juce::gl;
                glDisable(GL_SCISSOR_TEST);
                glClearColor(clear, clear, clear, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                SmartComponent::RenderOpenGLFrame(root);
                pixels = ReadPixels();
            });
    }

    // Runs a job with the context current while this (message) thread waits.
    void RunOnGL(const std::function<void()>& job)
    {
        gl.executeOnGLThread([&job](juce::OpenGLContext&) { job(); }, true);
    }

    // RGBA rows of the window, bottom row first.
    static std::vector<juce::uint8> ReadPixels()
    {
        using namespace juce::gl;
        std::vector<juce::uint8> pixels(kSize * kSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static juce::Colour At(const std::vector<juce::uint8>& pixels, int x, int rowFromBottom)
    {
        const juce::uint8* p = pixels.data() + (rowFromBottom * kSize + x) * 4;
        return juce::Colour(p[0], p[1], p[2], p[3]);
    }

    SmartComponent root;
    RenderContext context;
    juce::OpenGLContext gl;

private:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        std::function<void()> body;
        {
            std::lock_guard<std::mutex> lock(mutex);
            body = std::move(frameBody);
            frameBody = nullptr;
            runningBody = static_cast<bool>(body);
        }
        if (body)
            body();
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (runningBody)
                bodyDone = true;
            runningBody = false;
        }
        bodyRunning.notify_all();
        ++frames;
    }

    bool attached = false;
    std::mutex mutex;
    std::condition_variable bodyRunning;
    std::function<void()> frameBody;
    bool bodyDone = false;
    bool runningBody = false;
    std::atomic<int> frames{0};
};

// A child that fills its whole viewport with one colour through OpenGL.
class SolidGLChild : public SmartComponent
{
public:
    SolidGLChild(const std::string& name, juce::Colour colour) : SmartComponent(name), mColour(colour)
    {
        SetOpenGLRendered(true);
    }

    void DrawOpenGL() override
    {
        ++draws;
        if (juce::OpenGLContext::getCurrentContext() == nullptr)
            return;
        using namespace juce::gl;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(mColour.getFloatRed(), mColour.getFloatGreen(), mColour.getFloatBlue(), 1.0f);
        glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
    }

    std::atomic<int> draws{0};

private:
    juce::Colour mColour;
};

} // namespace opengl_test
