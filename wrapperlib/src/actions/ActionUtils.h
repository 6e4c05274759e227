#pragma once

#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/params/ItemList.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <string>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}

namespace Velkaro::WrapperLib
{

class IParamActionHost;

// What every action does the same way: naming parameters, reading numbers,
// reading values and leaving listener sets.
namespace ActionUtils
{

// The attribute's text with the build context's text constants substituted,
// through the slot's name-to-id function.
std::uint32_t ResolveParam(const rapidxml::xml_attribute<char>* attribute, const ParamNameToId& nameToId,
                           const JuceVelkaroLib::DeclarativeUI::SShared& shared);
// Standard decimal conversions (leading blanks and a sign, text after the
// number ignored); a text without a number throws CException naming what.
long long ParseInteger(const std::string& text, const std::string& what);
double ParseDouble(const std::string& text, const std::string& what);
// The leading-digits reading of counts: a text without digits gives 0.
long long ParseLeadingInteger(const std::string& text) noexcept;
// A float value's float; a data value logs "GetFloat called on a ParamValue
// containing data." and counts as 0.
float ReadFloat(const ParamValue& value);
// A parameter's value read as a float: a host-visible one's value, an
// internal one's data when it is exactly four bytes; -1 for an internal one
// holding anything else.
float ReadParamFloat(IParamActionHost& controller, std::uint32_t id);
using WrapperLib::ItemIndexOf;
// Destructors must not throw: a parameter that is gone already is skipped.
void RemoveListenerQuietly(IParamActionHost* controller, std::uint32_t paramId,
                           IParamListener* listener) noexcept;

} // namespace ActionUtils
} // namespace Velkaro::WrapperLib
