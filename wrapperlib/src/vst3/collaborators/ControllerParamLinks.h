#pragma once

#include "wrapperlib/src/vst3/tables/ParamLink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

class BaseParameter;
class InstrumentParamDescProxy;

// A slot's parameter by name: none for a slot that does not exist or holds
// no instrument, or a name the slot's instrument does not have.
std::optional<std::uint32_t> FindSlotParamId(const InstrumentParamDescProxy& descriptors, std::uint32_t slot,
                                             const std::string& name);

// The links from slot 0's host controller parameters (and its panic control)
// to the same parameters of the part slots, with the present value of every
// switch ("SlotTransfer" n "_" name) a link depends on. The links are edited
// on the message thread; the switches' values are published for the audio
// thread, which follows the links without a lock.
class ControllerParamLinks
{
public:
    // findParameter answers null, silently, for an id without a parameter
    // object.
    ControllerParamLinks(const InstrumentParamDescProxy& descriptors,
                         std::function<BaseParameter*(std::uint32_t)> findParameter)
        : mDescriptors(descriptors), mFindParameter(std::move(findParameter))
    {
    }

    ControllerParamLinks(const ControllerParamLinks&) = delete;
    ControllerParamLinks& operator=(const ControllerParamLinks&) = delete;

    // The table is built on the first call, then the part slot's links are
    // enabled for the parameters its instrument has and disabled for an
    // empty slot. Slot 0 does nothing.
    void UpdateSlotParamLinks(std::uint32_t slot);
    const std::unordered_multimap<std::uint32_t, ParamLink>& GetParamLinks() const { return mParamLinks; }
    // The targets of id's enabled links whose switch is not 0. Any thread,
    // the audio thread included: no lock, no allocation beyond the capacity
    // of ids.
    void GetLinkedParamIds(std::uint32_t id, std::vector<std::uint32_t>& ids) const;
    // A switch's value; -1 for a missing one or data that is not one float.
    float ReadLinkSwitch(std::uint32_t id) const;
    // After a stored value changed: a link switch publishes its new value.
    void NoteLinkCondition(std::uint32_t id);

private:
    const InstrumentParamDescProxy& mDescriptors;
    std::function<BaseParameter*(std::uint32_t)> mFindParameter;

    // Source parameter of slot 0 -> its links to the part slots.
    std::unordered_multimap<std::uint32_t, ParamLink> mParamLinks;
    // The present value of every link switch, keyed by its id; the keys are
    // fixed when the links are first built.
    std::unordered_map<std::uint32_t, std::atomic<float>> mLinkConditions;
};

} // namespace Velkaro::WrapperLib
