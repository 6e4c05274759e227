#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// "linkedcompparamdispatcher": keeps numbered parameters (prefix + k +
// suffix, k = 1 … N) moving with a master: absolutely, keeping each linked
// one's difference to the master, or by the master's change. Statuses
// ("LinkedComponentParamDispatcherStatus": 3 master, 1 link, 0 unlink) say
// who is who; the master's changes arrive on "lcpdParamChanged". It sets the
// linked parameters itself or hands the values out on "lcpd_updateparam".
// GUI thread only.
class LinkedComponentParamDispatcher : public DeclarativeUI::ISmartComponentListener,
                                       public DeclarativeUI::IViewControlled,
                                       public DeclarativeUI::Signals,
                                       public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource =
        "jucevelkarolib/src/actions/dispatch/LinkedComponentParamDispatcher";

    enum class UpdateMode
    {
        kDirect,
        kSignal,
    };

    LinkedComponentParamDispatcher(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<std::uint32_t>& paramIds, UpdateMode mode,
                                   bool absoluteLink, bool keepDiff);
    ~LinkedComponentParamDispatcher() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void Status(int position, int status);
    void MasterChanged(std::uint32_t paramId, float value);

    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    bool HasMaster() const noexcept { return mHasMaster; }
    std::uint32_t GetMaster() const noexcept { return mMaster; }
    const std::unordered_map<std::uint32_t, float>& GetLinked() const noexcept { return mLinked; }

private:
    bool mHasMaster = false;
    std::uint32_t mMaster = 0;
    float mLastMasterValue = -1.0f;
    std::unordered_map<std::uint32_t, float> mLinked;
    bool mKeepDiff = false;
    bool mAbsoluteLink = false;
    UpdateMode mMode = UpdateMode::kDirect;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_float> mUpdateParam;
};

} // namespace Velkaro::JuceVelkaroLib
