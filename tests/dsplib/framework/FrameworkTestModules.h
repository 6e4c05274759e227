/*
 * Gives the framework tests modules that do no audio work but count and log hooks called on them.
 * ProbeModule builds a chosen number of parameters with generated names, and ProbeContainer puts
 * such members under the real ModuleContainer logic. A test sets the public result fields to steer
 * a block, then reads the counters. Modules that share one log vector append to it in call order,
 * so order can be compared across modules.
 */
#pragma once

#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/UnitModule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::dsp::test
{

// Names "p0".."p(n-1)".
inline std::vector<std::string> NumberedNames(uint32_t count)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i)
        names.push_back("p" + std::to_string(i));
    return names;
}

// A unit module that records what the framework calls on it.
template <uint32_t Count> class ProbeModule : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = Count;

    // Every argument has a default, so a container can build this member without being given a
    // tuple for it.
    explicit ProbeModule(std::string name = "Probe", uint32_t maxInputs = 2, uint32_t maxOutputs = 2,
                         std::vector<std::string>* log = nullptr)
        : UnitModule(std::move(name), maxInputs, maxOutputs, NumberedNames(Count)), mLog(log)
    {
    }

    bool mPrepareResult = true;
    bool mProcessResult = true;
    int mPrepareCalls = 0;
    int mProcessCalls = 0;
    int mResetCalls = 0;
    bool mLastResetFull = false;
    float mSampleRate = 0.0f;
    int mTerminateCalls = 0;

    // Replaces the public call itself, whereas ProbeContainer overrides TerminateImpl and so
    // leaves the base's pass over the members in place.
    void Terminate() override
    {
        ++mTerminateCalls;
        Note("terminate");
    }

protected:
    void SetSampleRateImpl(float rate) override
    {
        mSampleRate = rate;
        Note("rate");
    }
    void ResetImpl(bool full) noexcept override
    {
        ++mResetCalls;
        mLastResetFull = full;
    }
    bool Prepare(ProcessBlock&) noexcept override
    {
        ++mPrepareCalls;
        return mPrepareResult;
    }
    bool ProcessImpl(ProcessBlock&) noexcept override
    {
        ++mProcessCalls;
        return mProcessResult;
    }

private:
    void Note(const char* what)
    {
        if (mLog != nullptr)
            mLog->push_back(GetName() + ":" + what);
    }
    // Not owned and may be null. The vector must outlive the module, since Note writes through
    // this pointer.
    std::vector<std::string>* mLog;
};

// A container that processes nothing itself and records its own hooks.
template <class... Members> class ProbeContainer : public ModuleContainer<Members...>
{
public:
    using Base = ModuleContainer<Members...>;
    using Base::Base;

    bool mPrepareResult = true;
    int mProcessCalls = 0;
    int mResetCalls = 0;
    float mSampleRate = 0.0f;
    // Assigned after construction, because the inherited constructors take no log; while it is
    // null, nothing is recorded.
    std::vector<std::string>* mLog = nullptr;

protected:
    void SetSampleRateImpl(float rate) override
    {
        mSampleRate = rate;
        if (mLog != nullptr)
            mLog->push_back(this->GetName() + ":rate");
    }
    void ResetImpl(bool) noexcept override { ++mResetCalls; }
    bool ProcessImpl(ProcessBlock&) noexcept override
    {
        ++mProcessCalls;
        return true;
    }
    void TerminateImpl() override
    {
        if (mLog != nullptr)
            mLog->push_back(this->GetName() + ":terminate");
    }
    bool Prepare(ProcessBlock&) noexcept override { return mPrepareResult; }
};

} // namespace Velkaro::dsp::test
