#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace juce
{
class Component;
class OpenGLContext;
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
    juce::MessageManager::Lock treeLock;
    juce::Component* root = nullptr;
    juce::OpenGLContext* glContext = nullptr;
    juce::Image readbackImage;
    std::vector<juce::uint8> readbackPixels;
    // Rectangles in OpenGL window pixels, y counted from the bottom.
    std::vector<juce::Rectangle<int>> scissorStack;
    std::vector<juce::Rectangle<int>> viewportStack;
    float scale = 1.0f;
    float desktopScale = 1.0f;
    // Component pixels to OpenGL pixels.
    float glScale = 1.0f;
    bool usesOpenGL = false;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
