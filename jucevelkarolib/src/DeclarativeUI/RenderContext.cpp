#include "jucevelkarolib/src/DeclarativeUI/RenderContext.h"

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
    if (kind < 0 || kind >= kShaderKinds)
        return;
    auto* context = juce::OpenGLContext::getCurrentContext();
    if (kind == 0 || context == nullptr)
    {
        if (context != nullptr)
            juce::gl::glUseProgram(0);
        currentShaderKind = kind == 0 ? 0 : currentShaderKind;
        return;
    }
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
        if (program->getLastError().isNotEmpty())
            std::cout << program->getLastError() << std::endl;
    }
    program->use();
    currentShaderKind = kind;
}

juce::OpenGLShaderProgram* RenderContext::GetCurrentProgram() const noexcept
{
    if (currentShaderKind < 0 || currentShaderKind >= kShaderKinds)
        return nullptr;
    return programs[static_cast<std::size_t>(currentShaderKind)].get();
}

void RenderContext::ReleasePrograms()
{
    // The programs delete their OpenGL names themselves, on the context that
    // is active while they go.
    for (auto& program : programs)
        program.reset();
    currentShaderKind = kShaderKinds;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
