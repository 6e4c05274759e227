/*
 * Stores one class's attribute entries and copies values between two objects through them. A table
 * built on a base table starts with its own copy of the entries, so replacing an inherited name
 * leaves the base unchanged.
 */
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

AttributesMap::AttributesMap(std::string elementName) : mElementName(std::move(elementName))
{
    mEntries.max_load_factor(1.0f);
}

AttributesMap::AttributesMap(std::string elementName, const AttributesMap& base)
    : mElementName(std::move(elementName)), mEntries(base.mEntries)
{
    mEntries.max_load_factor(1.0f);
}

AttributesMap::Entry& AttributesMap::GetOrAddEntry(std::string_view name)
{
    // The look-up uses the view itself; a key string is built only for a new name.
    auto found = mEntries.find(name);
    if (found == mEntries.end())
        found = mEntries.emplace(std::string(name), Entry()).first;
    return found->second;
}

const AttributesMap::Entry* AttributesMap::Find(std::string_view name) const noexcept
{
    const auto found = mEntries.find(name);
    return found == mEntries.end() ? nullptr : &found->second;
}

const AttributesMap::Entry& AttributesMap::Get(std::string_view name) const
{
    const Entry* entry = Find(name);
    if (entry == nullptr)
        throw std::out_of_range("attribute " + std::string(name) + " not found.");
    return *entry;
}

AttributesMap& AttributesMap::Store(std::string_view name, Entry entry)
{
    // Overwrites the whole entry, so an inherited parser or flag does not survive a redefinition.
    GetOrAddEntry(name) = std::move(entry);
    return *this;
}

AttributesMap& AttributesMap::DefConstant(std::string_view name, AttributeValue value)
{
    Entry entry;
    entry.kind = value.GetKind();
    entry.defaultValue = value;
    // The lambda keeps its own copy of the value, so reads ignore the object passed in.
    entry.getter = [value](const AttributesHolder&) { return value; };
    entry.setter = [](AttributesHolder&, const AttributeValue&) {};
    entry.flags = Constant | NonCopyable;
    return Store(name, std::move(entry));
}

void AttributesMap::CopyAttributes(AttributesHolder& destination, const AttributesHolder& source)
{
    const AttributesMap& destinationMap = destination.GetAttributesMap();
    const AttributesMap& sourceMap = source.GetAttributesMap();
    // One shared table means the same names, kinds and getters on both sides, so the loop needs no
    // look-up or kind check.
    if (&destinationMap == &sourceMap)
    {
        for (const auto& [name, entry] : destinationMap.mEntries)
        {
            if ((entry.flags & NonCopyable) != 0)
                continue;
            const AttributeValue value = entry.getter(source);
            if (!(value == entry.getter(destination)))
                entry.setter(destination, value);
        }
        return;
    }
    // Runs in the hash table's order, not in the order of definition, so setters must not count on
    // a particular sequence.
    for (const auto& [name, entry] : destinationMap.mEntries)
    {
        if ((entry.flags & NonCopyable) != 0)
            continue;
        const Entry* sourceEntry = sourceMap.Find(name);
        // Names missing from the source, or of another kind there, keep the destination's value.
        if (sourceEntry == nullptr || sourceEntry->kind != entry.kind)
            continue;
        const AttributeValue value = sourceEntry->getter(source);
        if (!(value == entry.getter(destination)))
            entry.setter(destination, value);
    }
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
