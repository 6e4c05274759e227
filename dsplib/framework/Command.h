#pragma once

#include <cstddef>
#include <tuple>
#include <utility>

namespace Velkaro::engine
{

// A deferred call, built in place inside a command-queue slot, executed at
// most once there and destroyed exactly once.
class CommandBase
{
public:
    virtual ~CommandBase() = default;
    virtual void Execute() = 0;
};

// Calls Target::*Function with the bound arguments. Each argument is kept
// as its declared type: a value (a std::shared_ptr is handed to the call as
// a fresh copy, released when the call returns) or a reference, whose
// object the command's owner keeps alive and unchanged until it has run.
template <typename Target, typename... Args> class Command final : public CommandBase
{
public:
    using Function = void (Target::*)(Args...);

    template <typename... Bound>
    Command(Target* target, Function function, Bound&&... arguments)
        : mTarget(target), mFunction(function), mArguments(std::forward<Bound>(arguments)...)
    {
    }

    void Execute() override
    {
        std::apply([this](auto&... arguments) { (mTarget->*mFunction)(arguments...); }, mArguments);
    }

private:
    Target* mTarget;
    Function mFunction; // may name a virtual function: dispatch happens at the call
    std::tuple<Args...> mArguments;
};

} // namespace Velkaro::engine
