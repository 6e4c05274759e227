/*
 * Runs the context-created step from the first DrawOpenGL if it has not happened yet; the flag
 * they share keeps later draws from repeating it.
 */
#include "jucevelkarolib/src/widgets/opengl/BaseViewOpenGLAdapter.h"

namespace Velkaro::JuceVelkaroLib
{

BaseViewOpenGLAdapter::BaseViewOpenGLAdapter(const std::string& name) : SmartComponent(name)
{
    SetOpenGLRendered(true);
}

void BaseViewOpenGLAdapter::DrawOpenGL()
{
    if (!mContextCreatedSeen)
        OpenGLContextCreated();
}

void BaseViewOpenGLAdapter::OpenGLContextCreated()
{
    mContextCreatedSeen = true;
    SmartComponent::OpenGLContextCreated();
}

} // namespace Velkaro::JuceVelkaroLib
