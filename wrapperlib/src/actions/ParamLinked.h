#pragma once

#include "wrapperlib/src/actions/IParamAction.h"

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

// The "param_linked" action: keeps a group of parameters in step (a
// reversed member takes 1 - v), optionally behind a float link switch that
// copies the first member's value to the group when it turns on. During a
// preset load only master members drive the group, so the values a preset
// brings for the others are not overwritten. Values travel as floats: a
// member holding data moves the others as 0.
class ParamLinked : public IParamAction
{
public:
    static constexpr const char* kSource = "wrapperlib/src/actions/ParamLinked";

    struct LinkedParam
    {
        std::uint32_t mId = kUnknownParamId;
        bool mReverse = false;
        bool mMaster = false;
    };

    // Null for an element with brimsel="1".
    static ParamLinked* Create(const void* node, const std::string& name, ParamNameToId nameToId,
                               IParamActionHost* controller, JuceVelkaroLib::DeclarativeUI::SShared& shared);
    ~ParamLinked() override;

    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin) override;

    const std::vector<LinkedParam>& GetMembers() const noexcept { return mMembers; }
    std::uint32_t GetLinkSwitch() const noexcept { return mLinkSwitch; }
    bool IsLinkActive() const noexcept { return mLinkActive; }

private:
    ParamLinked() = default;
    void Write(std::uint32_t id, float value, std::int32_t origin);

    IParamActionHost* mController{nullptr};
    std::uint32_t mLinkSwitch{kUnknownParamId};
    std::vector<LinkedParam> mMembers;
    std::vector<std::uint32_t> mListening;
    bool mLinkActive{true};
    // The parameter whose notification is being handled; any id, 0 among
    // them, so idle is a flag of its own.
    std::uint32_t mBusyId{0};
    bool mBusy{false};
};

} // namespace Velkaro::WrapperLib
