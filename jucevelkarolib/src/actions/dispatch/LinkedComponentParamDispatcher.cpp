/*
 * Moves a set of linked parameters whenever their master parameter changes. Create turns the XML
 * attributes into a list of parameter ids, and Status then fills mMaster and mLinked while the GUI
 * runs. MasterChanged works out a new value for each linked id, and OnParameterChanged refreshes
 * the stored difference when a linked parameter moves. They share mLastMasterValue, and master
 * changes have no effect until Status has been called with 3.
 */
#include "jucevelkarolib/src/actions/dispatch/LinkedComponentParamDispatcher.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

using namespace DeclarativeUI;

LinkedComponentParamDispatcher::LinkedComponentParamDispatcher(const std::string& name,
                                                               IParameterControllerGenerator* generator,
                                                               const std::vector<std::uint32_t>& paramIds,
                                                               UpdateMode mode, bool absoluteLink,
                                                               bool keepDiff)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mKeepDiff(keepDiff),
      mAbsoluteLink(absoluteLink), mMode(mode)
{
    RegisterSignal("lcpd_updateparam", e_void_int_float, &mUpdateParam);
    RegisterSlot<void(int, int)>("LinkedComponentParamDispatcherStatus", e_void_int_int,
                                 [this](int position, int status) { Status(position, status); });
    RegisterSlot<void(int, float)>("lcpdParamChanged", e_void_int_float,
                                   [this](int id, float value)
                                   { MasterChanged(static_cast<std::uint32_t>(id), value); });
}

LinkedComponentParamDispatcher::~LinkedComponentParamDispatcher()
{
    // The registered slots capture this, so the connections are released while the members they
    // use still exist.
    ReleaseSlotConnections();
}

std::unique_ptr<ISmartComponentListener>
LinkedComponentParamDispatcher::Create(const Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    // Gives an empty string for a missing attribute and rewrites found on each call, so found must
    // be tested before the next call. An absent param_suffix therefore just means no suffix.
    const auto text = [node](const char* attribute, bool& found)
    {
        const auto* a = node->first_attribute(attribute);
        found = a != nullptr;
        return found ? xml_tools::ValueOf(*a) : std::string();
    };
    bool found = false;
    // A missing attribute, or any text other than "signal", selects direct writing.
    const UpdateMode mode =
        text("update-mode", found) == "signal" ? UpdateMode::kSignal : UpdateMode::kDirect;
    const std::string prefix = text("param_prefix", found);
    if (!found)
        ThrowCException("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute param_prefix", {kSource});
    const std::string suffix = text("param_suffix", found);
    const std::string countText = text("params_count", found);
    if (!found)
        ThrowCException("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute params_count", {kSource});
    // Text that is not a number yields 0, and the loop below then collects no ids.
    const int count = std::atoi(countText.c_str());
    const bool absolute = std::atoi(text("absolute_link", found).c_str()) == 1;
    const bool keepDiff = std::atoi(text("keep_diff", found).c_str()) == 1;

    std::vector<std::uint32_t> ids;
    // Names count from 1: prefix "Vol", suffix "_A" and a count of 2 look up Vol1_A and Vol2_A.
    // One unknown name aborts the whole creation.
    for (int k = 1; k <= count; ++k)
    {
        const std::string parameter = prefix + std::to_string(k) + suffix;
        bool internal = false;
        // Without a look-up function the id stays -1 and is reported like an unknown parameter.
        const std::int32_t id = shared.mGetParamId ? shared.mGetParamId(name, parameter, internal) : -1;
        if (id < 0)
            ThrowCException("Param id not found " + parameter, {kSource});
        ids.push_back(static_cast<std::uint32_t>(id));
    }
    return std::make_unique<LinkedComponentParamDispatcher>(name, shared.mGenerator, ids, mode, absolute,
                                                            keepDiff);
}

void LinkedComponentParamDispatcher::Status(int position, int status)
{
    const std::uint32_t id = GetParamIdFromIdx(position);
    // A position outside the list was logged by the look-up; nothing to do.
    if (position < 0 || static_cast<std::size_t>(position) >= GetBindingCount())
        return;
    switch (status)
    {
    case 3:
        mHasMaster = true;
        mMaster = id;
        mLastMasterValue = GetParamValue(id);
        // The new master leaves the linked set, otherwise MasterChanged would also write to the
        // parameter that triggered it.
        mLinked.erase(id);
        break;
    case 1:
        // The difference is master minus linked: a master at 0.6 and a parameter at 0.4 store 0.2.
        // A repeated link request keeps the difference already stored.
        if (mLinked.find(id) == mLinked.end())
            mLinked.emplace(id, mLastMasterValue - GetParamValue(id));
        break;
    case 0:
        mLinked.erase(id);
        break;
    default:
        break;
    }
}

void LinkedComponentParamDispatcher::MasterChanged(std::uint32_t paramId, float value)
{
    if (!mHasMaster || paramId != mMaster)
        return;
    const float delta = mLastMasterValue == -1.0f ? 0.0f : value - mLastMasterValue;
    // Stored before the writes below, because OnParameterChanged measures the differences against
    // this value.
    mLastMasterValue = value;
    // A copy: the notifications of the writes below update the differences.
    const std::vector<std::pair<std::uint32_t, float>> linked(mLinked.begin(), mLinked.end());
    for (const auto& [id, difference] : linked)
    {
        const float current = GetParamValue(id);
        // The absolute link wins if both flags are set. With the master going from 0.5 to 0.7 and
        // a linked value of 0.4 (difference 0.1), absolute gives 0.7, keeping the difference gives
        // 0.7 - 0.1 = 0.6, and the relative mode gives 0.4 + 0.2 = 0.6.
        float target = mAbsoluteLink ? value : mKeepDiff ? value - difference : current + delta;
        target = std::clamp(target, 0.0f, 1.0f);
        // Compared after clamping, so a parameter already resting at 0 or 1 is not written again
        // when the master pushes it further.
        if (target == current)
            continue;
        if (mMode == UpdateMode::kSignal)
            mUpdateParam(static_cast<int>(id), target);
        else
            SetParamValue(id, false, target);
    }
}

void LinkedComponentParamDispatcher::OnParameterChanged(std::uint32_t paramId)
{
    // Ids that are not linked are ignored. For a linked one the new distance to the master
    // replaces the old, so a value moved on its own keeps its new offset at the next master
    // change.
    const auto found = mLinked.find(paramId);
    if (found != mLinked.end())
        found->second = mLastMasterValue - GetParamValue(paramId);
}

} // namespace Velkaro::JuceVelkaroLib
