#pragma once

#include "zam/src/controller/EngineValues.h"

#include "wrapperlib/src/actions/IParamAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}
namespace Velkaro::WrapperLib
{
class IParamActionHost;
}

namespace Velkaro::Zam
{

// What the actions that show values the engine derives have in common: the
// plug-in object and its engine numbers, the parameters they listen to (left
// again when the action goes) and their own writes, which they do not take
// for an input's change.
class DerivedValuesAction : public WrapperLib::IParamAction
{
public:
    ~DerivedValuesAction() override;

protected:
    explicit DerivedValuesAction(WrapperLib::IParamActionHost* controller)
        : mController(controller), mEngineValues(*controller)
    {
    }

    // The zone (1..8) an element's "zone" names; its errors name the
    // element, the class and the caller's source and line.
    static long long ZoneNumberOf(const rapidxml::xml_node<char>& node,
                                  JuceVelkaroLib::DeclarativeUI::SShared& shared, const char* source,
                                  int line, const std::string& element, const std::string& className);

    void Listen(std::uint32_t id);
    // Whether the change heard is one of the action's own writes.
    bool IsWriting() const noexcept { return mWriting; }
    // Shows an engine value, or a number of a parameter that is no list, as
    // a read-back would.
    void Show(std::uint32_t id, float engineValue);
    void ShowNumber(std::uint32_t id, float value);

    WrapperLib::IParamActionHost* mController;
    EngineValues mEngineValues;

private:
    std::vector<std::uint32_t> mListened;
    bool mWriting = false;
};

} // namespace Velkaro::Zam
