/*
 * Selects the OpenGL programs, applies the clip stacks and maintains the offscreen image for a
 * component tree. Programs are compiled when first asked for and kept in an array indexed by kind;
 * currentShaderKind tells which one is selected. The programs belong to one OpenGL context, so
 * they must be released while it is still active and are then compiled again on demand.
 */
#include "jucevelkarolib/src/declarativeui/RenderContext.h"

#include <cmath>
#include <iostream>

#include <juce_opengl/juce_opengl.h>

#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{

// With the context current. Contexts before OpenGL 3.2 have no profiles.
bool IsCoreProfile()
{
    using namespace juce::gl;
    // Left at 0 by contexts before 3.0, which do not know the queries.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Version 3.1 stops here and 3.2 goes on; the profile mask can be queried only from 3.2.
    if (major < 3 || (major == 3 && minor < 2))
        return false;
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

} // namespace

RenderContext::RenderContext() = default;

RenderContext::~RenderContext() = default;

void RenderContext::UseShader(int kind)
{
    // Kinds such as -1 or 6 leave the selected program as it was.
    if (kind < 0 || kind >= kShaderKinds)
        return;
    auto* context = juce::OpenGLContext::getCurrentContext();
    if (kind == 0 || context == nullptr)
    {
        if (context != nullptr)
            juce::gl::glUseProgram(0);
        // Kind 0 is recorded even without a context. Kinds 1 to 5 cannot be compiled then, so the
        // previous selection stays.
        currentShaderKind = kind == 0 ? 0 : currentShaderKind;
        return;
    }
    // A reference to the slot, so the program made below stays there and later calls only select
    // it.
    auto& program = programs[static_cast<std::size_t>(kind)];
    if (program == nullptr)
    {
        const auto& source = OpenGLGraphicalUtility::GetShaderSources()[static_cast<std::size_t>(kind)];
        program = std::make_unique<juce::OpenGLShaderProgram>(*context);
        // The table's sources use the compatibility built-ins (gl_TexCoord,
        // gl_FragColor). The toolkit's translation makes core-profile GLSL of
        // them on any OpenGL 3.2 or later, which a compatibility context
        // (the toolkit's default) then refuses: only a core context gets it.
        if (IsCoreProfile())
        {
            program->addVertexShader(juce::OpenGLHelpers::translateVertexShaderToV3(source.vertexShader));
            program->addFragmentShader(
                juce::OpenGLHelpers::translateFragmentShaderToV3(source.fragmentShader));
        }
        else
        {
            program->addVertexShader(source.vertexShader);
            program->addFragmentShader(source.fragmentShader);
        }
        program->link();
        // The slot stays filled after a failure, so the log is printed once and the program is not
        // compiled again until ReleasePrograms.
        if (program->getLastError().isNotEmpty())
            std::cout << program->getLastError() << std::endl;
    }
    program->use();
    currentShaderKind = kind;
}

juce::OpenGLShaderProgram* RenderContext::GetCurrentProgram() const noexcept
{
    // The upper check catches kShaderKinds, the value for nothing selected, which would index past
    // the array. Kind 0 passes, but its slot is never filled and gives null.
    if (currentShaderKind < 0 || currentShaderKind >= kShaderKinds)
        return nullptr;
    return programs[static_cast<std::size_t>(currentShaderKind)].get();
}

void RenderContext::ApplyClip() const
{
    // Only the tops are applied, so a push or pop takes effect in OpenGL at the next call.
    if (scissorStack.empty() || viewportStack.empty() || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    using namespace juce::gl;
    const juce::Rectangle<int>& scissor = scissorStack.back();
    const juce::Rectangle<int>& viewport = viewportStack.back();
    glEnable(GL_SCISSOR_TEST);
    // The rectangles already count y from the bottom, as OpenGL does, so getY is the lower edge
    // and nothing is flipped.
    glScissor(scissor.getX(), scissor.getY(), scissor.getWidth(), scissor.getHeight());
    glViewport(viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());
}

juce::Rectangle<int> RenderContext::GetClipRectangle() const
{
    return scissorStack.empty() ? juce::Rectangle<int>() : scissorStack.back();
}

void RenderContext::UpdateOffscreenImage()
{
    if (!keepOffscreenImage)
    {
        offscreenImage = juce::Image();
        // Cleared together with the image, whose pixels it points into.
        offscreenPixels = nullptr;
        return;
    }
    if (root == nullptr || root->getWidth() <= 0 || root->getHeight() <= 0)
        return;
    const juce::Rectangle<int> bounds = root->getBounds();
    const float s = desktopScale;
    const auto edge = [s](int value, bool up)
    {
        const float scaled = static_cast<float>(value) * s;
        return static_cast<int>(up ? std::ceil(scaled) : std::floor(scaled));
    };
    // Edges are rounded, not the width: x 1 and width 2 at scale 1.5 run from floor(1.5) = 1 to
    // ceil(4.5) = 5, so 4 pixels, where scaling the width alone gives 3.
    const int width = edge(bounds.getRight(), true) - edge(bounds.getX(), false);
    const int height = edge(bounds.getBottom(), true) - edge(bounds.getY(), false);
    if (width <= 0 || height <= 0)
        return;
    // A larger image is kept when the root shrinks; a new one is made as soon as either side is
    // too small.
    if (offscreenImage.isValid() && offscreenImage.getWidth() >= width &&
        offscreenImage.getHeight() >= height)
        return;
    // The new image starts cleared, and the old contents are not carried over.
    offscreenImage = juce::Image(juce::Image::ARGB, width, height, true, juce::NativeImageType());
    const juce::Image::BitmapData pixels(offscreenImage, juce::Image::BitmapData::readWrite);
    offscreenPixels = pixels.data;
}

void RenderContext::ReleasePrograms()
{
    // The programs delete their OpenGL names themselves, on the context that
    // is active while they go.
    for (auto& program : programs)
        program.reset();
    // Back to nothing selected, so GetCurrentProgram returns null until UseShader is called again.
    currentShaderKind = kShaderKinds;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
