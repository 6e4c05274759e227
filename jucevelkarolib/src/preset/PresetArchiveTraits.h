#pragma once

#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/serialization/version.hpp>

namespace Velkaro::JuceVelkaroLib::PresetArchiveTraits
{

// The shapes the preset text archive knows. Texts and numbers are written
// bare; every other type carries class information (tracking level and class
// version) before its first object in an archive, except the list of signed
// integers, which is stored bare.

template <class T> struct IsVector : std::false_type
{
};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type
{
};

template <class T> struct IsMap : std::false_type
{
};
template <class K, class V, class C, class A> struct IsMap<std::map<K, V, C, A>> : std::true_type
{
};

template <class T> inline constexpr bool kIsBareList = std::is_same_v<T, std::vector<int32_t>>;

template <class T>
inline constexpr bool kIsPrimitive = std::is_arithmetic_v<T> || std::is_same_v<T, std::string>;

// The class version an archive states for T: the record's own version, 0 for
// collections and map entries.
template <class T> inline constexpr unsigned kClassVersion = boost::serialization::version<T>::value;

// The item version written after a collection's count: the class version of
// its element type, 0 for texts and numbers.
template <class T> constexpr unsigned ItemVersion()
{
    if constexpr (kIsPrimitive<T>)
        return 0;
    else
        return kClassVersion<T>;
}

} // namespace Velkaro::JuceVelkaroLib::PresetArchiveTraits
