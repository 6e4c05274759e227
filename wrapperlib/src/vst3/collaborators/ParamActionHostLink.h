#pragma once

#include "wrapperlib/src/vst3/collaborators/ParamActionHostForwarder.h"

namespace Velkaro::WrapperLib
{

// What the parameter actions reach of the plug-in object: the object owns
// one and hands it to every action it builds. Message thread.
class ParamActionHostLink final : public ParamActionHostForwarder<IParamActionHost>
{
public:
    using ParamActionHostForwarder::ParamActionHostForwarder;
};

} // namespace Velkaro::WrapperLib
