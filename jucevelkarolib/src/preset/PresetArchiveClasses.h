#pragma once

#include <typeinfo>
#include <utility>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// The classes one archive has met, each with the version it stated. An
// archive asks for every map entry and record it meets, so the look-up is a
// scan of the few types met so far by the address of their type information
// (one object per type within a program); types are compared by name only
// when no address matches, which a type met for the first time or seen
// through another library's copy of its type information needs.
class PresetArchiveClasses
{
public:
    // The version stated for T, or nullptr while T has not been met.
    template <class T> const unsigned* Find() const { return Find(typeid(T)); }

    template <class T> void Add(unsigned version) { mClasses.emplace_back(&typeid(T), version); }

private:
    const unsigned* Find(const std::type_info& type) const
    {
        for (const auto& [met, version] : mClasses)
            if (met == &type)
                return &version;
        for (const auto& [met, version] : mClasses)
            if (*met == type)
                return &version;
        return nullptr;
    }

    std::vector<std::pair<const std::type_info*, unsigned>> mClasses;
};

} // namespace Velkaro::JuceVelkaroLib
