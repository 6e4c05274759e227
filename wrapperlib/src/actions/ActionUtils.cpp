/*
 * Turns attribute text into parameter ids and numbers, reads parameter values as floats and
 * detaches listeners, in one way for all actions. ParseInteger and ParseDouble throw on text they
 * cannot read, while ParseLeadingInteger and ReadParamFloat answer with a fallback number. The
 * functions share no state.
 */
#include "wrapperlib/src/actions/ActionUtils.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Velkaro::WrapperLib::ActionUtils
{

std::uint32_t ResolveParam(const rapidxml::xml_attribute<char>* attribute, const ParamNameToId& nameToId,
                           const JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    // A missing attribute and an unset name function both give the unknown id, so a caller has one
    // value to test for.
    if (attribute == nullptr || !nameToId)
        return kUnknownParamId;
    const std::string text = xml_tools::ValueOf(*attribute);
    return nameToId(UIBuilderUtils::ResolveConstants(text, shared.mTextConstants));
}

long long ParseInteger(const std::string& text, const std::string& what)
{
    // strtoll sets errno only on failure, so an old value has to be cleared first. "12px" gives
    // 12; "px" leaves end at the start of the text and throws.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE)
        Velkaro::ThrowCException("Invalid number for " + what + ": " + text, {"ActionUtils"});
    return value;
}

double ParseDouble(const std::string& text, const std::string& what)
{
    // The standard reading's refusals are those of strtod: no number, or one
    // out of range.
    try
    {
        return Velkaro::NumberText::StrictDouble(text);
    }
    catch (const std::logic_error&)
    {
        Velkaro::ThrowCException("Invalid number for " + what + ": " + text, {"ActionUtils"});
    }
}

long long ParseLeadingInteger(const std::string& text) noexcept
{
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // An out-of-range number gives 0 instead of the limit strtoll returns for it.
    return errno == ERANGE ? 0 : value;
}

float ReadFloat(const ParamValue& value)
{
    return value.GetFloat();
}

float ReadParamFloat(IParamActionHost& controller, std::uint32_t id)
{
    if (!ParameterIds::IsInternal(id))
    {
        bool changed = false;
        return controller.GetParamValue(id, changed);
    }
    // If GetParamData leaves these start values untouched, the size test below fails and the
    // result is -1.
    std::int32_t size = 0;
    const void* data = nullptr;
    controller.GetParamData(id, size, data);
    if (size != 4 || data == nullptr)
        return -1.0f;
    float value = 0.0f;
    // Copied bytewise, because data need not be aligned for a float.
    std::memcpy(&value, data, 4);
    return value;
}

void RemoveListenerQuietly(IParamActionHost* controller, std::uint32_t paramId,
                           IParamListener* listener) noexcept
{
    if (controller == nullptr)
        return;
    // An exception leaving a noexcept function would end the program, so whatever the lookup or
    // the removal throws stops here.
    try
    {
        if (BaseParameter* param = controller->FindParameter(paramId))
            param->RemoveListener(listener);
    }
    catch (...)
    {
    }
}

} // namespace Velkaro::WrapperLib::ActionUtils
