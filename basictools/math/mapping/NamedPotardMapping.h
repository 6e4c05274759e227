#pragma once

#include "basictools/math/mapping/IPotardMapping.h"
#include "basictools/math/mapping/ParamMapping.h"

#include <string>

namespace Velkaro::MappingTools
{

namespace PotardMappingUtils
{

// The shared curve of a mapping tag "Type", "Type(Order)" or
// "Type(Order,Center)" (type names as the contents files write them:
// "linear", "reverse", "X", "InvX", "Exp", "BipolarExp", "BipolarX",
// "BipolarVariableCenterInvPow", "PotA", "EnveloppeTime", "MixerTime",
// "VuMeter", "Harmonic", "PiecewiseLinear", "Inverse", "StToFreq"). Cached
// by the tag's exact text for the whole process; thread-safe. An unknown
// type throws CException "Potard Mapping not found " + tag; a malformed
// number the message of ParsePotardMapping.
const IPotardMapping* GetNamedMapping(const std::string& tag);

// Fills a mapping record with the range and decimals (both decimal fields)
// and the shared curve of the tag, not flipped. An unknown or malformed tag
// throws as GetNamedMapping does and leaves the record as it was.
void SetupMappingFromName(ParamMapping& record, const std::string& tag, int32_t decimals, float minimum,
                          float maximum);

// Reads the numbers of a tag: order 1 and center 0.5 without "(".
void ParsePotardMapping(const std::string& tag, float& order, float& center);

} // namespace PotardMappingUtils

} // namespace Velkaro::MappingTools
