#pragma once

#include <array>
#include <memory>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "jucevelkarolib/src/declarativeui/OpenGLWidgetAreas.h"

namespace juce
{
class Component;
class OpenGLContext;
class OpenGLShaderProgram;
} // namespace juce

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Shared by every smart component under one root view, which creates and
// owns it; components only point to it.
//
// Threads: the component tree belongs to the message thread. The OpenGL
// render thread reads it only while it holds treeLock (a message-manager
// lock, taken by SmartComponent::RenderOpenGLFrame), or inside a job the
// message thread waits for (the snapshot pass); the stacks and the read-back
// buffers are used only by whichever thread is inside one of those. Abort
// treeLock before detaching glContext, so a render thread waiting for the
// lock lets go.
struct RenderContext
{
    // One program per entry of the shader table; kind 0 is the fixed
    // pipeline and never compiled.
    static constexpr int kShaderKinds = 6;
    static constexpr float kEffectSizeUnit = 3.4f;

    RenderContext();
    ~RenderContext();

    // On the render thread with the context active: selects program kind
    // (1 to 5), compiling it on first use, or none (0); larger kinds are
    // ignored. A program that fails to compile is still selected, its log
    // written to standard output.
    void UseShader(int kind);
    // The selected program, or null for the fixed pipeline or none selected.
    juce::OpenGLShaderProgram* GetCurrentProgram() const noexcept;
    int GetCurrentShaderKind() const noexcept { return currentShaderKind; }
    // When the context closes: every compiled program goes.
    void ReleasePrograms();

    // Render thread, context active: scissor and viewport to the tops of
    // the clip stacks; nothing while either stack is empty.
    void ApplyClip() const;
    // The top scissor rectangle, or an empty one at 0, 0.
    juce::Rectangle<int> GetClipRectangle() const;
    // The reach of the widgets' blur and glow effects, in pixels of the
    // display that shows the root.
    float GetEffectSize() const noexcept { return effectFactor * kEffectSizeUnit * desktopScale; }
    // Message or render thread: without keepOffscreenImage the image is let
    // go; otherwise it is made at least as large as the root's bounds in
    // display pixels (the root's edges rounded outward), kept when it
    // already is.
    void UpdateOffscreenImage();

    juce::MessageManager::Lock treeLock;
    juce::Component* root = nullptr;
    juce::OpenGLContext* glContext = nullptr;
    juce::Image readbackImage;
    std::vector<juce::uint8> readbackPixels;
    // Rectangles in OpenGL window pixels, y counted from the bottom.
    std::vector<juce::Rectangle<int>> scissorStack;
    std::vector<juce::Rectangle<int>> viewportStack;
    float scale = 1.0f;
    // The scale of the display that shows the root (its render scale).
    float desktopScale = 1.0f;
    // The largest scale among all displays, at least 1.
    float largestDisplayScale = 1.0f;
    float effectFactor = 1.0f;
    // An ARGB image of the root's size in display pixels, kept only while
    // keepOffscreenImage is set; offscreenPixels points into it.
    bool keepOffscreenImage = false;
    juce::Image offscreenImage;
    juce::uint8* offscreenPixels = nullptr;
    // Component pixels to OpenGL pixels.
    float glScale = 1.0f;
    bool usesOpenGL = false;
    // Set while a frame walks the tree or a snapshot's OpenGL pass runs
    // (the thread inside one of those is the only one using the context).
    bool openGLPassRunning = false;
    // What the tree's painting leaves open for the OpenGL pass while the
    // painting goes into glContext's component image.
    OpenGLWidgetAreas openGLAreas;
    // Snapshots being painted: their images are whole pictures of their
    // components (a cached image, a picture), never the window's image, so
    // nothing is left open in them.
    int snapshotsPainting = 0;

private:
    // kShaderKinds, itself no kind, until one was selected.
    int currentShaderKind = kShaderKinds;
    std::array<std::unique_ptr<juce::OpenGLShaderProgram>, kShaderKinds> programs;
};

// Holds the context's pass flag for one frame walk or snapshot pass: a
// snapshot brought up to date inside either leaves out its OpenGL part,
// whose pass would clear and redraw the frame being drawn.
class OpenGLPassScope
{
public:
    explicit OpenGLPassScope(RenderContext& context) noexcept : mContext(context)
    {
        mContext.openGLPassRunning = true;
    }
    ~OpenGLPassScope() { mContext.openGLPassRunning = false; }
    OpenGLPassScope(const OpenGLPassScope&) = delete;
    OpenGLPassScope& operator=(const OpenGLPassScope&) = delete;

private:
    RenderContext& mContext;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
