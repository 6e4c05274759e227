#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib
{

// The constant join fragments of the browser's result and item queries,
// over the preset rows "pi".
namespace PresetQueryJoins
{

enum class Fragment
{
    kTypes,
    kSubtypes,
    kInstruments,
    kPacks,
    kVariations,
    kDesigners,
    kTags,
    kFeatured
};
std::string Get(Fragment fragment);
// The joins of every result query: all fragments but the tags (the search
// column looks them up itself).
std::string ResultJoins();

} // namespace PresetQueryJoins

} // namespace Velkaro::JuceVelkaroLib
