/*
 * Carries messages both ways between code under test and a simulated keyboard. What is sent to an
 * opened output goes to Sent, which either records it or, for an identity request, starts a thread
 * that hands the reply to Deliver; Deliver passes it to the receivers of the keyboard's started
 * inputs. One mutex guards the records, the input list and the threads, and each input has its own
 * for its started state. Outputs and threads refer back to the system, so it must outlive their
 * use.
 */
#pragma once

// A machine's MIDI ports for tests: a controller keyboard sits behind one
// output and one input, answers the identity request on its input from a
// thread of its own a little later (as a device does through the system's
// MIDI input thread), and keeps every other message its output receives.

#include "platform/midiports/MidiSystemPorts.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::Testing
{

class FakeMidiSystem final : public Platform::MidiSystemPorts
{
public:
    using Bytes = std::vector<std::uint8_t>;

    // Both numbers are indices into the name lists given to the constructor, so output and input
    // may sit at different positions.
    struct Keyboard
    {
        std::size_t mOutput = 0;
        std::size_t mInput = 0;
        Bytes mIdentityReply;
    };

    FakeMidiSystem(std::vector<std::string> outputs, std::vector<std::string> inputs, Keyboard keyboard)
        : mOutputs(std::move(outputs)), mInputs(std::move(inputs)), mKeyboard(std::move(keyboard))
    {
    }
    // The threads are moved out under the lock but joined after it is released: an answering
    // thread takes the same mutex in Deliver, and joining while holding it would deadlock.
    ~FakeMidiSystem() override
    {
        std::vector<std::thread> answering;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            answering.swap(mAnswering);
        }
        for (std::thread& answer : answering)
            answer.join();
    }
    FakeMidiSystem(const FakeMidiSystem&) = delete;
    FakeMidiSystem& operator=(const FakeMidiSystem&) = delete;

    std::vector<std::string> GetOutputNames() const override { return mOutputs; }
    std::vector<std::string> GetInputNames() const override { return mInputs; }

    std::shared_ptr<Platform::IMidiOutputPort> Open(int index) const override
    {
        // A negative index or one past the end gives null instead of a port.
        if (index < 0 || static_cast<std::size_t>(index) >= mOutputs.size())
            return nullptr;
        // The interface makes Open const, yet an output has to record what it sends, hence the
        // cast.
        return std::make_shared<Output>(const_cast<FakeMidiSystem&>(*this), static_cast<std::size_t>(index));
    }

    std::shared_ptr<Platform::IMidiInputPort> OpenInput(int index,
                                                        Platform::IMidiInputReceiver& receiver) const override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= mInputs.size())
            return nullptr;
        auto input = std::make_shared<Input>(mInputs[static_cast<std::size_t>(index)], receiver);
        std::lock_guard<std::mutex> lock(mMutex);
        // Inputs at other indices open normally but are not remembered, so nothing ever arrives on
        // them. If the keyboard's input is opened twice, both get each message.
        if (static_cast<std::size_t>(index) == mKeyboard.mInput)
            mKeyboardInputs.push_back(input);
        return input;
    }

    // What reached the keyboard's output, identity requests left out.
    std::vector<Bytes> Received() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }
    void ClearReceived()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReceived.clear();
    }
    int IdentityRequests() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mIdentityRequests;
    }

    // The keyboard plays a message on its input.
    void Play(const Bytes& message) const { Deliver(message); }

private:
    class Input final : public Platform::IMidiInputPort
    {
    public:
        // Only a reference to the receiver is kept, so it has to live until the input is stopped
        // or gone.
        Input(std::string name, Platform::IMidiInputReceiver& receiver)
            : mName(std::move(name)), mReceiver(receiver)
        {
        }
        void Start() override
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStarted = true;
        }
        void Stop() override
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStarted = false;
        }
        std::string GetName() const override { return mName; }
        // Delivers while started; once Stop returns nothing more arrives.
        void Deliver(const Bytes& message)
        {
            // The lock is held through the callback, which makes Stop wait for a delivery in
            // progress. For the same reason a receiver must not call Start or Stop on this input
            // from inside MidiReceived.
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStarted)
                mReceiver.MidiReceived(*this, message.data(), message.size());
        }

    private:
        std::string mName;
        Platform::IMidiInputReceiver& mReceiver;
        std::mutex mMutex;
        bool mStarted = false;
    };

    class Output final : public Platform::IMidiOutputPort
    {
    public:
        Output(FakeMidiSystem& system, std::size_t index) : mSystem(system), mIndex(index) {}
        void SendNow(const std::vector<Bytes>& messages) override
        {
            for (const Bytes& message : messages)
                mSystem.Sent(mIndex, message);
        }

    private:
        FakeMidiSystem& mSystem;
        std::size_t mIndex;
    };

    void Sent(std::size_t output, const Bytes& message)
    {
        // Messages to other outputs vanish, identity requests included, so the request count
        // covers the keyboard's output alone.
        if (output != mKeyboard.mOutput)
            return;
        // The MIDI universal identity request, addressed to all devices. Only these exact bytes
        // are answered; anything else is recorded as an ordinary message.
        static const Bytes kRequest{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
        std::lock_guard<std::mutex> lock(mMutex);
        if (message != kRequest)
        {
            mReceived.push_back(message);
            return;
        }
        ++mIdentityRequests;
        // Capturing this is sound because the destructor joins every thread in the list. Finished
        // threads stay there until then.
        mAnswering.emplace_back(
            [this]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                Deliver(mKeyboard.mIdentityReply);
            });
    }

    void Deliver(const Bytes& message) const
    {
        // Strong references are gathered under the lock and used after it is released. They keep
        // each input alive during its delivery, and a receiver may send or open ports in its
        // callback without blocking on mMutex.
        std::vector<std::shared_ptr<Input>> inputs;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const auto& weak : mKeyboardInputs)
                if (auto input = weak.lock())
                    inputs.push_back(std::move(input));
        }
        for (const auto& input : inputs)
            input->Deliver(message);
    }

    std::vector<std::string> mOutputs;
    std::vector<std::string> mInputs;
    Keyboard mKeyboard;
    mutable std::mutex mMutex;
    // Weak references let an input disappear when its user drops it; Deliver then skips the
    // expired entry. Mutable, since OpenInput is const but adds to the list.
    mutable std::vector<std::weak_ptr<Input>> mKeyboardInputs;
    std::vector<Bytes> mReceived;
    int mIdentityRequests = 0;
    std::vector<std::thread> mAnswering;
};

} // namespace Velkaro::Testing
