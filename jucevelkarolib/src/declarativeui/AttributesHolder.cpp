/*
 * Forwards attribute copying to AttributesMap, so that the header gets by with a forward
 * declaration of that class.
 */
#include "jucevelkarolib/src/declarativeui/AttributesHolder.h"

#include "jucevelkarolib/src/declarativeui/AttributesMap.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

AttributesHolder::~AttributesHolder() = default;

void AttributesHolder::CopyAttributes(AttributesHolder& target, const AttributesHolder& source)
{
    AttributesMap::CopyAttributes(target, source);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
