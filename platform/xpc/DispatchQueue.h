#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Velkaro::Platform::Xpc
{

// A serial queue: one thread runs the submitted tasks in order, one at a
// time. Destroying it runs what is queued, then ends the thread; destroyed on
// its own thread (the last task dropped the last reference), it lets the
// thread finish by itself.
class DispatchQueue
{
public:
    explicit DispatchQueue(std::string label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& GetLabel() const { return mLabel; }
    void Async(std::function<void()> task);
    // Runs the task and waits for it; at once when called on the queue.
    void Sync(const std::function<void()>& task);
    bool IsCurrent() const;

private:
    struct State;
    std::string mLabel;
    std::shared_ptr<State> mState;
};

} // namespace Velkaro::Platform::Xpc
