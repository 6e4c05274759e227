/*
 * Copies attributes from one holder to another by handing both to AttributesMap, target first, and
 * defines the holder's destructor out of line.
 */
#include "jucevelkarolib/src/DeclarativeUI/AttributesHolder.h"

#include "jucevelkarolib/src/DeclarativeUI/AttributesMap.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

AttributesHolder::~AttributesHolder() = default;

void AttributesHolder::CopyAttributes(AttributesHolder& target, const AttributesHolder& source)
{
    AttributesMap::CopyAttributes(target, source);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
