#pragma once

#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A container drawn through the OpenGL path that makes sure its subtree has
// heard the context-created broadcast before its first OpenGL paint, also
// when it was inserted while the context already ran.
class BaseViewOpenGLAdapter : public DeclarativeUI::SmartComponent
{
public:
    explicit BaseViewOpenGLAdapter(const std::string& name);

    void DrawOpenGL() override;
    void OpenGLContextCreated() override;
    bool HasSeenContext() const noexcept { return mContextCreatedSeen; }

private:
    bool mContextCreatedSeen = false;
};

} // namespace Velkaro::JuceVelkaroLib
