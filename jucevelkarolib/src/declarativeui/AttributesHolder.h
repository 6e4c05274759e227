#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class AttributesMap;

// Base of every object whose attributes are reflected. Each class with
// attributes answers with the table of its dynamic class, built once in a
// function-local static from its element name and its base class's table.
class AttributesHolder
{
public:
    virtual ~AttributesHolder();

    virtual const AttributesMap& GetAttributesMap() const = 0;

    // Copies the copyable attributes of source onto target, calling a setter
    // only where the values differ (see AttributesMap::CopyAttributes).
    static void CopyAttributes(AttributesHolder& target, const AttributesHolder& source);
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
