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
// owns it; components only point to it. The OpenGL fields are read where the
// root view's renderer runs.
struct RenderContext
{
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
