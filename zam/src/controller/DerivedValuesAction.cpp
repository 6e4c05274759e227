/*
 * Gives an action its zone number, its parameter listeners and a way to show engine values. Listen
 * records each id so that the destructor can undo the registration. Both show methods keep
 * mWriting true while the write runs, so a listener call made from within it can be told from an
 * outside change.
 */
#include "zam/src/controller/DerivedValuesAction.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::Zam
{

DerivedValuesAction::~DerivedValuesAction()
{
    // The parameters were given a raw pointer to this object, which must not stay registered after
    // it is gone.
    for (const std::uint32_t id : mListened)
        WrapperLib::ActionUtils::RemoveListenerQuietly(mController, id, this);
}

long long DerivedValuesAction::ZoneNumberOf(const rapidxml::xml_node<char>& node,
                                            JuceVelkaroLib::DeclarativeUI::SShared& shared,
                                            const char* source, int line, const std::string& element,
                                            const std::string& className)
{
    const auto* zoneAttribute = node.first_attribute("zone");
    UIBuilderUtils::CheckRequiredAttribute(zoneAttribute, source, line, "zone", "");
    // The length is passed along because rapidxml may leave a value without a terminating zero.
    const std::string zone = UIBuilderUtils::ResolveConstants(
        std::string(zoneAttribute->value(), zoneAttribute->value_size()), shared.mTextConstants);
    const long long number = WrapperLib::ActionUtils::ParseInteger(zone, element + " zone");
    // "1" and "8" pass, "0" and "9" throw.
    if (number < 1 || number > 8)
        ThrowCException("[" + className + "] no zone " + zone, {"Create"});
    return number;
}

void DerivedValuesAction::Listen(std::uint32_t id)
{
    mController->GetParamInterface(id).AddListener(this);
    // Noted only after the listener was added, so a throw above leaves nothing to remove.
    mListened.push_back(id);
}

void DerivedValuesAction::Show(std::uint32_t id, float engineValue)
{
    mWriting = true;
    mEngineValues.Show(id, engineValue);
    mWriting = false;
}

void DerivedValuesAction::ShowNumber(std::uint32_t id, float value)
{
    mWriting = true;
    mEngineValues.ShowNumber(id, value);
    mWriting = false;
}

} // namespace Velkaro::Zam
