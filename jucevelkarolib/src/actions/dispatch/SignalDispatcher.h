#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
} // namespace DeclarativeUI

// "signal_dispatcher": relays one kind of call to an ordered list of target
// slots (components' or other actions'). The kind ("slot_transfered") names
// the dispatcher's own slots and the signature every target must have:
// transfer to one child by index, add an index, signal every child (and
// re-emit the last value), combine inputs through an and/or gate, re-index
// through a table of "arguments", or drop the arguments.
//
// Built from GUI XML by Create, or from code: construct, AddChild for each
// target in order, CheckAndRecordSlots once, then connect signals to the
// dispatcher's slots. A target registry is never owned nor watched: whoever
// builds a dispatcher keeps it no longer than its targets. Calls are
// synchronous and in list order; GUI message thread only.
class SignalDispatcher : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/SignalDispatcher";
    // The output entry of a gate before its first result.
    static constexpr std::int32_t kNoGateResult = static_cast<std::int32_t>(0x80000000u);

    // One target: a null registry marks a placeholder, which keeps its
    // position and swallows every call.
    struct STarget
    {
        DeclarativeUI::Slots* mSlots = nullptr;
        std::string mName;
        DeclarativeUI::SignalSlotEntry mSlot;
    };

    // Registers nothing; the slots come with CheckAndRecordSlots.
    SignalDispatcher(const std::string& name, const std::string& kind, std::int32_t nbGeneratedSlots,
                     const std::vector<std::string>& arguments);
    ~SignalDispatcher() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Appends a target (null: a placeholder); validates nothing.
    void AddChild(DeclarativeUI::Slots* target, const std::string& targetName, const std::string& slotName);

    // Checks the declaration against the kind, looks every target slot up
    // and registers the dispatcher's slots. Call once, after the last
    // AddChild. Throws Velkaro::CException on a bad declaration.
    void CheckAndRecordSlots();

    // Calls every child, in order, with these arguments; a child of another
    // signature is skipped. Stores nothing.
    void CallChildren();
    void CallChildren(int value);
    void CallChildren(const std::string& text);

    // The gate updates behind the And/Or input slots.
    void CombineAnd(int input, int value);
    void CombineOr(int input, int value);

    // "," splits, a leading comma is skipped, empty pieces stay.
    static std::vector<std::string> SplitArguments(const std::string& text);

    const std::string& GetKind() const noexcept { return mSlotTransfered; }
    std::int32_t GetNbGeneratedSlots() const noexcept { return mNbGeneratedSlots; }
    const std::vector<std::string>& GetArguments() const noexcept { return mArguments; }
    const std::vector<STarget>& GetChildren() const noexcept { return mChildren; }
    const std::vector<std::int32_t>& GetGateStates() const noexcept { return mGateStates; }

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    template <DeclarativeUI::FunctionType Type> void CheckTargets(const char* signatureText);
    void CheckNoArguments() const;
    void CheckAtMostOneChild() const;
    void CheckNoGeneratedSlots() const;
    template <DeclarativeUI::FunctionType Type, typename... Args>
    static void CallChild(const STarget& child, const Args&... args);
    template <DeclarativeUI::FunctionType Type, typename... Args> void CallAll(const Args&... args);
    void Combine(int input, int value, bool conjunction);
    void RecordTransfer();
    void RecordAddIndex();
    void RecordSignalAll();
    void RecordCombination();
    void RecordReindex();
    void RecordDrop();
    void TransferByIndex(int index, const std::function<void(const STarget&)>& call);
    void Reindex(int index, const std::function<void(const STarget&, int)>& call, const char* mode);

    std::string mSlotTransfered;
    std::int32_t mNbGeneratedSlots = 0;
    std::vector<std::string> mArguments;
    std::vector<STarget> mChildren;
    std::vector<std::int32_t> mGateStates;
    std::int32_t mLastInt = 0;
    std::string mLastString;
    double mLastDouble1 = 0.0;
    double mLastDouble2 = 0.0;
    double mLastDouble = 0.0;
    bool mHasLastValue = false;
};

} // namespace Velkaro::JuceVelkaroLib
