#pragma once

#include "basictools/math/mapping/ParamMapping.h"
#include "basictools/math/mapping/TablePotardMapping.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velkaro::MappingTools
{

// The knob-curve type numbers of parameter descriptions, shared by both
// deliverables. p and q are the two shape values of SetupMapping.
namespace PotardMappingType
{
enum : uint32_t
{
    Identity = 0, // linear, with the range forced to 0..1
    Linear = 1,
    Polynomial = 2,                  // exponent p
    InvPolynomial = 3,               // exponent p
    Exponential = 4,                 // curve p
    BipolarExp = 5,                  // curve p
    BipolarPolynomial = 6,           // exponent p
    BipolarVariableCenterInvPow = 7, // exponent p, centre q
    FixedExponential = 8,            // the exponential curve with a fixed curve
    EnveloppeTime = 9,
    MixerTime = 10,
    VuMeter = 11,
    Harmonic = 12, // largest ratio p
    Reverse = 13,
    PiecewiseLinear = 14, // value p at three quarters
    Inverse = 15,         // range p..q
    SemiToneToFreq = 16,  // base frequency p, step count q
    Count = 17,
};
} // namespace PotardMappingType

namespace PotardMappingUtils
{

// Fills a parameter's mapping record: range, both step counts, the shared
// curve of (type, p, q) from the process-wide cache, not inverted; type 0
// then forces the range to 0..1. On a throw (unknown type: CException
// "Potard Mapping not found."; a refused shape: the curve's CException) the
// record keeps the new range and step counts and its old curve and flag.
void SetupMapping(ParamMapping& record, uint32_t type, int32_t steps, float min, float max, float p, float q);

// Table curves are registered once per process by name (case-sensitive) and
// live until the process ends. Registering takes the mapping over; a name
// already registered deletes the new mapping and throws CException
// "TablePotardMapping '" + name + "' already exists.".
void RegisterTableMapping(const std::string& name, std::unique_ptr<TablePotardMapping> mapping);

// The table curve registered under the name, or nullptr.
const TablePotardMapping* FindTableMapping(const std::string& name);

} // namespace PotardMappingUtils

} // namespace Velkaro::MappingTools
