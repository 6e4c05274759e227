/*
 * Builds a slot of a configured kind that passes its calls on to slots of other components or
 * actions, changing the arguments on the way: picking a child by index, adding or translating an
 * index, broadcasting, combining inputs or dropping arguments. Create reads the XML, adds the
 * children in order and finally calls CheckAndRecordSlots, which hands over to one Record method
 * for the kind. That method checks the configuration, resolves the children's slots through
 * CheckTargets and registers the incoming slots. From then on a call runs from the registered
 * lambda to CallChild, directly or through CallAll, with no further lookup by name. Configuration
 * errors throw during setup, while bad indexes at run time are only logged.
 */
#include "jucevelkarolib/src/actions/dispatch/SignalDispatcher.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::FunctionType;
using DeclarativeUI::SlotFunctionOf;
using DeclarativeUI::Slots;

namespace
{

// A char, so it has to be joined to a std::string; added to a string literal it would move the
// pointer instead.
const char kQuote = '"';

const rapidxml::xml_attribute<char>* OwnAttribute(const rapidxml::xml_node<char>& node, const char* name)
{
    // The name is matched with its case, and the result is null when the attribute is absent.
    return node.first_attribute(name);
}

// Accepts "_" (no call for this index) or plain digits. Signs, blanks and empty text are refused,
// so "-1" and " 2" fail, and Reindex can convert an accepted entry without checking its form
// again.
bool IsReindexArgument(const std::string& argument)
{
    if (argument == "_")
        return true;
    if (argument.empty())
        return false;
    for (const char c : argument)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A function of the kind's signature that does nothing: the placeholder's.
template <FunctionType Type> SlotFunctionOf<Type> NoOperation()
{
    // Takes any arguments, so one body fits every signature.
    return [](auto&&...) {};
}

} // namespace

// Only stores the configuration. No slot exists until the children are added and
// CheckAndRecordSlots has run.
SignalDispatcher::SignalDispatcher(const std::string& name, const std::string& kind,
                                   std::int32_t nbGeneratedSlots, const std::vector<std::string>& arguments)
    : ISmartComponentListener(name), mSlotTransfered(kind), mNbGeneratedSlots(nbGeneratedSlots),
      mArguments(arguments)
{
}

SignalDispatcher::~SignalDispatcher()
{
    // The slot lambdas capture this, so the connections are released before the members go away.
    ReleaseSlotConnections();
}

// Splits at commas and keeps empty pieces, after skipping one leading comma: "0,_,2" and ",0,_,2"
// both give three pieces, and "1," gives "1" and "". Empty text gives one empty piece, not an
// empty list, so an attribute that is present but empty still counts as having arguments.
std::vector<std::string> SignalDispatcher::SplitArguments(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = (!text.empty() && text.front() == ',') ? 1 : 0;
    while (true)
    {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
        {
            // start may equal the text's length after a trailing comma; substr then returns an
            // empty string rather than throwing.
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
SignalDispatcher::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    const auto* kindAttribute = OwnAttribute(*node, "slot_transfered");
    // The dereference below relies on this check not returning when the attribute is missing.
    UIBuilderUtils::CheckRequiredAttribute(kindAttribute, kSource, __LINE__, "slot_transfered", "");
    const std::string kind = xml_tools::ValueOf(*kindAttribute);

    std::int32_t count = 0;
    if (const auto* countAttribute = OwnAttribute(*node, "nb-generated-slots"))
    {
        const double value =
            UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*countAttribute), shared.mNumericConstants);
        // The fraction is dropped toward zero: 2.9 gives 2 and -0.5 gives 0. The test below is
        // written as a negated comparison so that NaN, which fails every comparison, is refused as
        // well.
        const double truncated = std::trunc(value);
        // Refused here when no 32-bit count can hold it; a negative count by
        // CheckAndRecordSlots.
        if (!(std::fabs(truncated) <= 2147483647.0))
            ThrowCException("SignalDispatcher " + name +
                                ": 'nb-generated-slots' must not be negative or larger than " +
                                "2147483647, not " + xml_tools::ValueOf(*countAttribute),
                            {kSource});
        count = static_cast<std::int32_t>(truncated);
    }

    std::vector<std::string> arguments;
    // Without the attribute the list stays empty, which is what CheckNoArguments expects.
    if (const auto* argumentsAttribute = OwnAttribute(*node, "arguments"))
        arguments = SplitArguments(xml_tools::ValueOf(*argumentsAttribute));

    const std::string resolvedName = UIBuilderUtils::ResolveConstants(name, shared.mTextConstants);
    auto dispatcher = std::make_unique<SignalDispatcher>(resolvedName, kind, count, arguments);

    UIBuilderUtils::PreprocessXmlNodeWith(
        *node, shared,
        [&](const Node& child)
        {
            const std::string childName = xml_tools::NameOf(child);
            if (childName != "target")
                ThrowCException("[SIGNAL DISPATCHER] Unknown node " + childName, {"operator()"});
            const auto* title = OwnAttribute(child, "title");
            if (title == nullptr)
            {
                // A target without a title is a placeholder. It takes a place in the list, so
                // later children keep their index, and calls to it do nothing. An attribute on it
                // is refused because it would have no effect.
                if (child.first_attribute() != nullptr)
                    ThrowCException("SignalDispatcher : a child with no title can't have any attributes",
                                    {kSource});
                dispatcher->AddChild(nullptr, "", "");
                return;
            }
            const std::string targetName =
                UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*title), shared.mTextConstants);
            // Components are searched before actions, so a component wins over an action of the
            // same name. The lookup happens right now: a target has to be in one of the two maps
            // before this dispatcher is created.
            Slots* target = nullptr;
            const auto component = shared.mComponents.find(targetName);
            if (component != shared.mComponents.end() && component->second != nullptr)
                target = component->second;
            else
            {
                const auto action = shared.mActions.find(targetName);
                if (action == shared.mActions.end())
                    ThrowCException("The SignalDispatcher target component " + targetName +
                                        " has not been found.",
                                    {kSource});
                // An action need not have slots, so the cast can fail. A null entry in the map
                // gives null here too and ends in the same error.
                target = dynamic_cast<Slots*>(action->second);
                if (target == nullptr)
                    ThrowCException("The SignalDispatcher target component " + targetName + " has no slots.",
                                    {kSource});
            }
            const auto* slot = OwnAttribute(child, "slot");
            UIBuilderUtils::CheckRequiredAttribute(slot, kSource, __LINE__, "slot", "");
            dispatcher->AddChild(
                target, targetName,
                UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*slot), shared.mTextConstants));
        },
        UIBuilderUtils::kPublishNumbers);

    // Has to come after the last AddChild: it resolves the slots of the children present at this
    // point. A child added later would keep an empty function and be skipped by CallChild.
    dispatcher->CheckAndRecordSlots();
    return dispatcher;
}

// For a real target only the slot's name counts at this stage. The type is provisional and the
// function stays empty until CheckTargets fills in both.
void SignalDispatcher::AddChild(Slots* target, const std::string& targetName, const std::string& slotName)
{
    STarget child;
    child.mSlots = target;
    child.mName = targetName;
    child.mSlot.name = slotName;
    child.mSlot.type = DeclarativeUI::e_void_void;
    mChildren.push_back(std::move(child));
}

// Replaces each child's named slot by the entry its target holds, after checking that the
// signature is exactly Type; no conversion is tried, so a void(double) slot is refused where
// void(int) is needed. Afterwards each child holds a function of the type that CallChild<Type>
// asks for. signatureText only serves the error message.
template <FunctionType Type> void SignalDispatcher::CheckTargets(const char* signatureText)
{
    for (STarget& child : mChildren)
    {
        if (child.mSlots == nullptr)
        {
            // Placeholders get a function of the same type, so callers need no special case for
            // them.
            child.mSlot.type = Type;
            child.mSlot.value = NoOperation<Type>();
            continue;
        }
        DeclarativeUI::SignalSlotEntry entry;
        if (!child.mSlots->GetSlot(child.mSlot.name, entry))
            ThrowCException("The SignalDispatcher " + GetListenerName() + " cannot connect to unknown slot " +
                                child.mSlot.name + " for component " + child.mName,
                            {kSource});
        if (entry.type != Type)
            ThrowCException("The SignalDispatcher " + GetListenerName() + " should connect to a slot " +
                                signatureText + " for component " + child.mName,
                            {kSource});
        child.mSlot = std::move(entry);
    }
}

// Also refuses an empty "arguments" attribute, since SplitArguments turns it into one empty piece.
void SignalDispatcher::CheckNoArguments() const
{
    if (!mArguments.empty())
        ThrowCException("SignalDispatcher " + GetListenerName() + ": " + kQuote + "arguments" + kQuote +
                            " are useless for slot " + mSlotTransfered,
                        {kSource});
}

// No child at all is accepted here, so the kinds that use this check must cope with an empty list
// when called.
void SignalDispatcher::CheckAtMostOneChild() const
{
    if (mChildren.size() >= 2)
        ThrowCException("The SignalDispatcher " + GetListenerName() +
                            " cannot have more than one child for slot " + mSlotTransfered,
                        {kSource});
}

void SignalDispatcher::CheckNoGeneratedSlots() const
{
    // An absent attribute and an explicit 0 look the same here, and both pass.
    if (mNbGeneratedSlots != 0)
        ThrowCException("SignalDispatcher " + GetListenerName() + ": slot " + mSlotTransfered +
                            " doesn't use 'nb-generated-slots' attribute.",
                        {kSource});
}

// Has to stay static, because lambdas that do not capture this call it. Type must be the one given
// to CheckTargets.
template <FunctionType Type, typename... Args>
void SignalDispatcher::CallChild(const STarget& child, const Args&... args)
{
    // The pointer form of any_cast gives null on another type instead of throwing, so a call with
    // the wrong signature, or to an unresolved child, does nothing.
    if (const auto* function = boost::any_cast<SlotFunctionOf<Type>>(&child.mSlot.value))
        if (*function)
            (*function)(args...);
}

template <FunctionType Type, typename... Args> void SignalDispatcher::CallAll(const Args&... args)
{
    // By index: a target slot may not change the list, but stay safe if the
    // vector were ever reallocated.
    for (std::size_t i = 0; i < mChildren.size(); ++i)
        CallChild<Type>(mChildren[i], args...);
}

// The three overloads broadcast without going through a registered slot. They reach the children
// only if the kind resolved them with the same signature: CallChildren(5) on a SignalAllVoid
// dispatcher does nothing.
void SignalDispatcher::CallChildren()
{
    CallAll<DeclarativeUI::e_void_void>();
}

void SignalDispatcher::CallChildren(int value)
{
    CallAll<DeclarativeUI::e_void_int>(value);
}

void SignalDispatcher::CallChildren(const std::string& text)
{
    CallAll<DeclarativeUI::e_void_string>(text);
}

// Picks the Record method by the exact text of the kind. For many kinds that text is also the name
// of the slot that gets registered, so changing a spelling here breaks the XML that uses it.
void SignalDispatcher::CheckAndRecordSlots()
{
    const std::string& kind = mSlotTransfered;
    // A negative count would read as an unbounded number of slots.
    if (mNbGeneratedSlots < 0)
        ThrowCException("SignalDispatcher " + GetListenerName() +
                            ": 'nb-generated-slots' must not be negative (" +
                            std::to_string(mNbGeneratedSlots) + ")",
                        {kSource});
    if (kind == "TransfertVoidToChildren" || kind == "TransfertIntToChildren" ||
        kind == "TransfertStringToChildren")
        RecordTransfer();
    else if (kind == "Void_AddIdx" || kind == "String_AddIdx" || kind == "Double_AddIdx")
        RecordAddIndex();
    else if (kind == "SignalAllVoid" || kind == "SignalAllInt" || kind == "SignalAllString" ||
             kind == "SignalAllDoubleDouble" || kind == "SignalAllDouble")
        RecordSignalAll();
    else if (kind == "And" || kind == "AndVoid" || kind == "Or" || kind == "OrVoid")
        RecordCombination();
    else if (kind == "ReindexVoid" || kind == "ReindexInt1" || kind == "ReindexInt2" ||
             kind == "ReindexString")
        RecordReindex();
    else if (kind == "DropInt" || kind == "DropIntInt" || kind == "DropString" || kind == "DropStringInt")
        RecordDrop();
    else
        ThrowCException("The SignalDispatcher " + GetListenerName() + " cannot handle slot " + kind,
                        {kSource});
}

// Calls the child at index, or logs an error and calls nobody. With children A, placeholder, C,
// index 1 does nothing and logs nothing, while -1 and 3 are logged.
void SignalDispatcher::TransferByIndex(int index, const std::function<void(const STarget&)>& call)
{
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
    if (index >= 0 && static_cast<std::size_t>(index) < mChildren.size())
    {
        call(mChildren[static_cast<std::size_t>(index)]);
        return;
    }
    GetLogger().Log("gui", CLog::Error, "The SignalDispatcher ", GetListenerName(),
                    " doesnt have children index ", index);
}

// The registered slot takes the child's index as its last argument and removes it before passing
// the rest on, so the child's slot has one parameter less than the dispatcher's.
void SignalDispatcher::RecordTransfer()
{
    using namespace DeclarativeUI;
    CheckNoArguments();
    const std::string kind = mSlotTransfered;
    if (kind == "TransfertVoidToChildren")
    {
        CheckTargets<e_void_void>("void(void)");
        RegisterSlot<void(int)>(
            kind, e_void_int,
            [this](int index)
            { TransferByIndex(index, [](const STarget& child) { CallChild<e_void_void>(child); }); });
    }
    else if (kind == "TransfertIntToChildren")
    {
        CheckTargets<e_void_int>("void(int)");
        // The value comes first and the index second: a call with (7, 2) sends 7 to the third
        // child.
        RegisterSlot<void(int, int)>(kind, e_void_int_int,
                                     [this](int value, int index) {
                                         TransferByIndex(index, [value](const STarget& child)
                                                         { CallChild<e_void_int>(child, value); });
                                     });
    }
    else
    {
        CheckTargets<e_void_string>("void(string)");
        RegisterSlot<void(const std::string&, int)>(
            kind, e_void_string_int,
            [this](const std::string& text, int index) {
                // Capturing text by reference is enough, because TransferByIndex runs the lambda
                // before it returns.
                TransferByIndex(index,
                                [&text](const STarget& child) { CallChild<e_void_string>(child, text); });
            });
    }
}

// Works the other way round from RecordTransfer: it registers numbered slots, and the number of
// the slot that was called is added as the child's last argument. With a count of 3, Void_AddIdx
// gives Void_AddIdx_0 to Void_AddIdx_2, and calling the last sends 2 to the child. A count of 0
// registers nothing.
void SignalDispatcher::RecordAddIndex()
{
    using namespace DeclarativeUI;
    CheckNoArguments();
    CheckAtMostOneChild();
    const std::string kind = mSlotTransfered;
    if (kind == "Void_AddIdx")
        CheckTargets<e_void_int>("void(int)");
    else if (kind == "String_AddIdx")
        CheckTargets<e_void_string_int>("void(string,int)");
    else
        CheckTargets<e_void_double_int>("void(double,int)");
    for (std::int32_t i = 0; i < mNbGeneratedSlots; ++i)
    {
        // The lambdas below capture i by value, so each slot keeps its own number after the loop
        // has moved on.
        const std::string slotName = kind + "_" + std::to_string(i);
        // Without a child there is no one to tell: the call does nothing.
        if (kind == "Void_AddIdx")
            RegisterSlot<void()>(slotName, e_void_void,
                                 [this, i]
                                 {
                                     if (!mChildren.empty())
                                         CallChild<e_void_int>(mChildren.front(), static_cast<int>(i));
                                 });
        else if (kind == "String_AddIdx")
            RegisterSlot<void(const std::string&)>(slotName, e_void_string,
                                                   [this, i](const std::string& text)
                                                   {
                                                       if (!mChildren.empty())
                                                           CallChild<e_void_string_int>(
                                                               mChildren.front(), text, static_cast<int>(i));
                                                   });
        else
            RegisterSlot<void(double)>(slotName, e_void_double,
                                       [this, i](double value)
                                       {
                                           if (!mChildren.empty())
                                               CallChild<e_void_double_int>(mChildren.front(), value,
                                                                            static_cast<int>(i));
                                       });
    }
}

// Broadcasts a value to all children in order. The kinds that carry a value also remember it and
// register "Reemit", which sends the last one again. Since a dispatcher has one kind, a single
// mHasLastValue serves all the value members.
void SignalDispatcher::RecordSignalAll()
{
    using namespace DeclarativeUI;
    CheckNoArguments();
    const std::string kind = mSlotTransfered;
    if (kind == "SignalAllVoid")
    {
        CheckTargets<e_void_void>("void(void)");
        // There is no value to remember, so this kind has no "Reemit".
        RegisterSlot<void()>(kind, e_void_void, [this] { CallAll<e_void_void>(); });
        return;
    }
    if (kind == "SignalAllInt")
    {
        CheckTargets<e_void_int>("void(int)");
        RegisterSlot<void(int)>(kind, e_void_int,
                                [this](int value)
                                {
                                    // Stored before the children are called, so a child that
                                    // triggers "Reemit" during the broadcast gets the new value
                                    // rather than the previous one.
                                    mLastInt = value;
                                    mHasLastValue = true;
                                    CallAll<e_void_int>(value);
                                });
        RegisterSlot<void()>("Reemit", e_void_void,
                             [this]
                             {
                                 // Before a first value arrives there is nothing to repeat, and
                                 // the default content of mLastInt must not go out as if it had
                                 // been received.
                                 if (mHasLastValue)
                                     CallAll<e_void_int>(static_cast<int>(mLastInt));
                             });
    }
    else if (kind == "SignalAllString")
    {
        CheckTargets<e_void_string>("void(string)");
        RegisterSlot<void(const std::string&)>(kind, e_void_string,
                                               [this](const std::string& text)
                                               {
                                                   mLastString = text;
                                                   mHasLastValue = true;
                                                   CallAll<e_void_string>(text);
                                               });
        RegisterSlot<void()>("Reemit", e_void_void,
                             [this]
                             {
                                 if (!mHasLastValue)
                                     return;
                                 // A copy: a child may send a new value back through this dispatcher.
                                 const std::string last = mLastString;
                                 CallAll<e_void_string>(last);
                             });
    }
    else if (kind == "SignalAllDoubleDouble")
    {
        CheckTargets<e_void_double_double>("void(double, double)");
        RegisterSlot<void(double, double)>(kind, e_void_double_double,
                                           [this](double a, double b)
                                           {
                                               // Both halves are stored before the flag is set and
                                               // the children run, so "Reemit" always sends a pair
                                               // that arrived together.
                                               mLastDouble1 = a;
                                               mLastDouble2 = b;
                                               mHasLastValue = true;
                                               CallAll<e_void_double_double>(a, b);
                                           });
        RegisterSlot<void()>("Reemit", e_void_void,
                             [this]
                             {
                                 if (mHasLastValue)
                                     CallAll<e_void_double_double>(mLastDouble1, mLastDouble2);
                             });
    }
    else
    {
        CheckTargets<e_void_double>("void(double)");
        RegisterSlot<void(double)>(kind, e_void_double,
                                   [this](double value)
                                   {
                                       mLastDouble = value;
                                       mHasLastValue = true;
                                       CallAll<e_void_double>(value);
                                   });
        RegisterSlot<void()>("Reemit", e_void_void,
                             [this]
                             {
                                 if (mHasLastValue)
                                     CallAll<e_void_double>(mLastDouble);
                             });
    }
}

// Registers two slots per input, a plain one and a "Not" one, which write to the same input state.
// The void kinds share the names of the int kinds: And and AndVoid with a count of 2 both give
// And_0, AndNot_0, And_1 and AndNot_1. The kinds differ in what the children receive, which
// Combine decides.
void SignalDispatcher::RecordCombination()
{
    using namespace DeclarativeUI;
    CheckNoArguments();
    const std::string& kind = mSlotTransfered;
    const bool conjunction = kind == "And" || kind == "AndVoid";
    if (kind == "And" || kind == "Or")
        CheckTargets<e_void_int>("void(int)");
    else
        CheckTargets<e_void_void>("void(void)");
    // Unlike the AddIdx kinds, a gate without inputs or without a child is an error in the
    // configuration.
    if (mNbGeneratedSlots == 0)
        ThrowCException("SignalDispatcher " + GetListenerName() + ": slot " + kind +
                            " requires a 'nb-generated-slots' attribute",
                        {kSource});
    if (mChildren.empty())
        ThrowCException("The SignalDispatcher " + GetListenerName() +
                            " must have at least one child for slot " + kind,
                        {kSource});
    const std::string stem = conjunction ? "And" : "Or";
    for (std::int32_t i = 0; i < mNbGeneratedSlots; ++i)
    {
        const int input = static_cast<int>(i);
        RegisterSlot<void(int)>(stem + "_" + std::to_string(i), e_void_int,
                                [this, input, conjunction](int value)
                                { Combine(input, value, conjunction); });
        // The value is inverted before it is stored: 0 becomes 1 and anything else becomes 0.
        RegisterSlot<void(int)>(stem + "Not_" + std::to_string(i), e_void_int,
                                [this, input, conjunction](int value)
                                { Combine(input, value == 0 ? 1 : 0, conjunction); });
    }
    // One entry per input, all off at first, and the gate's last result in the extra entry at the
    // end. kNoGateResult there means that no result has been worked out yet.
    mGateStates.assign(static_cast<std::size_t>(mNbGeneratedSlots) + 1, 0);
    mGateStates.back() = kNoGateResult;
}

// Sets an input directly, without a registered slot. The rule comes from the method called, not
// from the dispatcher's kind.
void SignalDispatcher::CombineAnd(int input, int value)
{
    Combine(input, value, true);
}

void SignalDispatcher::CombineOr(int input, int value)
{
    Combine(input, value, false);
}

// Stores one input, works out the gate again and calls the children only when the result changes.
// For And with 2 inputs: input 0 set to 1 gives a first result, false, and sends 0; input 1 set to
// 1 sends 1; input 1 set to 5 changes nothing and sends nothing; input 0 set to 0 sends 0. AndVoid
// would call its children only at the second step.
void SignalDispatcher::Combine(int input, int value, bool conjunction)
{
    // Only a gate's own inputs are gates' inputs; anything else (a call on a
    // dispatcher of another kind, an input out of range) does nothing.
    if (mGateStates.size() < 2 || input < 0 || static_cast<std::size_t>(input) + 1 >= mGateStates.size())
        return;
    mGateStates[static_cast<std::size_t>(input)] = value;
    const std::size_t inputs = mGateStates.size() - 1;
    // Starts from the result of a gate whose inputs never decide it: And is true until one input
    // is off, Or is false until one is on. Values above 0 are on.
    bool result = conjunction;
    for (std::size_t i = 0; i < inputs; ++i)
    {
        const bool on = mGateStates[i] > 0;
        if (conjunction && !on)
        {
            result = false;
            break;
        }
        if (!conjunction && on)
        {
            result = true;
            break;
        }
    }
    std::int32_t& output = mGateStates.back();
    if (result && output > 0)
        return;
    // The first false result has to get through, although no result and false are both not
    // positive, so kNoGateResult is tested on its own. It must not be a positive number, or the
    // test above would swallow a first true result.
    if (!result && output <= 0 && output != kNoGateResult)
        return;
    // Written before the children are called, so a child that feeds an input of this gate is
    // compared with the new result.
    output = result ? 1 : 0;
    const bool sendsInt = mSlotTransfered == "And" || mSlotTransfered == "Or";
    if (sendsInt)
        CallAll<DeclarativeUI::e_void_int>(static_cast<int>(output));
    else if (result)
        CallAll<DeclarativeUI::e_void_void>();
}

// Translates index through mArguments and hands the entry to the only child. With arguments
// "3,_,0", index 0 passes 3, index 1 does nothing and logs nothing, index 2 passes 0, and index 3
// is logged. An index in range is logged as well if there is no child. mode only names the variant
// in the log.
void SignalDispatcher::Reindex(int index, const std::function<void(const STarget&, int)>& call,
                               const char* mode)
{
    const bool inRange = index >= 0 && static_cast<std::size_t>(index) < mArguments.size();
    if (inRange && mArguments[static_cast<std::size_t>(index)] == "_")
        return;
    if (inRange && !mChildren.empty())
    {
        // RecordReindex let only digits or "_" through, and "_" has returned above, so this text
        // is a number.
        const int entry = std::atoi(mArguments[static_cast<std::size_t>(index)].c_str());
        try
        {
            // Everything the target does runs inside this try, so a std::out_of_range from deeper
            // down ends in the log as well. Other exceptions pass through.
            call(mChildren.front(), entry);
            return;
        }
        catch (const std::out_of_range&)
        {
            // The target refused the entry: reported as an index out of range.
        }
    }
    GetLogger().Log("gui", CLog::Error, "Index ", index, " out of range for SignalDispatcher ",
                    GetListenerName(), " in ", mode, " mode.");
}

void SignalDispatcher::RecordReindex()
{
    using namespace DeclarativeUI;
    CheckAtMostOneChild();
    const std::string kind = mSlotTransfered;
    // Catches a missing attribute. An empty one arrives as a single empty entry and is refused by
    // the loop below.
    if (mArguments.empty())
        ThrowCException("SignalDispatcher " + GetListenerName() + ": must have an " + kQuote + "arguments" +
                            kQuote + " attribute for slot " + kind,
                        {kSource});
    for (const std::string& argument : mArguments)
        if (!IsReindexArgument(argument))
            ThrowCException("SignalDispatcher " + GetListenerName() + ": bad argument " + kQuote + argument +
                                kQuote + "  for " + kind + ". Expected integer or " + kQuote + "_" + kQuote +
                                ".",
                            {kSource});
    if (kind == "ReindexVoid")
    {
        CheckTargets<e_void_int>("void(int)");
        RegisterSlot<void(int)>(
            kind, e_void_int,
            [this](int index)
            {
                Reindex(
                    index, [](const STarget& child, int entry) { CallChild<e_void_int>(child, entry); },
                    "Reindex");
            });
    }
    else if (kind == "ReindexInt1")
    {
        CheckTargets<e_void_int_int>("void(int,int)");
        // The index comes first and is replaced where it stands: with arguments "4,7", a call with
        // (1, 9) reaches the child as (7, 9).
        RegisterSlot<void(int, int)>(kind, e_void_int_int,
                                     [this](int index, int value)
                                     {
                                         Reindex(
                                             index,
                                             [value](const STarget& child, int entry)
                                             { CallChild<e_void_int_int>(child, entry, value); },
                                             "Reindex_IdxFirst");
                                     });
    }
    else if (kind == "ReindexInt2")
    {
        CheckTargets<e_void_int_int>("void(int,int)");
        // Same signature as ReindexInt1 but with the index second: with arguments "4,7", a call
        // with (9, 1) reaches the child as (9, 7). Swapping the parameter names would compile and
        // send wrong values.
        RegisterSlot<void(int, int)>(kind, e_void_int_int,
                                     [this](int value, int index)
                                     {
                                         Reindex(
                                             index,
                                             [value](const STarget& child, int entry)
                                             { CallChild<e_void_int_int>(child, value, entry); },
                                             "Reindex");
                                     });
    }
    else
    {
        CheckTargets<e_void_string_int>("void(string,int)");
        RegisterSlot<void(const std::string&, int)>(
            kind, e_void_string_int,
            [this](const std::string& text, int index)
            {
                Reindex(
                    index,
                    [&text](const STarget& child, int entry)
                    { CallChild<e_void_string_int>(child, text, entry); },
                    "Reindex");
            });
    }
}

// Registers a slot that takes arguments and calls a void() slot without them. DropStringInt goes
// its own way: it does not check "arguments" or the number of children, and with no child it
// registers no slot.
void SignalDispatcher::RecordDrop()
{
    using namespace DeclarativeUI;
    const std::string kind = mSlotTransfered;
    if (kind == "DropStringInt")
    {
        // Has to come before the loop, because each lambda below keeps its own copy of the child
        // and would otherwise copy one whose function is still empty.
        CheckTargets<e_void_void>("void()");
        CheckNoGeneratedSlots();
        // One registration per child: the registry keeps the first.
        for (const STarget& child : mChildren)
            RegisterSlot<void(const std::string&, int)>(
                kind, e_void_string_int, [child](const std::string&, int) { CallChild<e_void_void>(child); });
        return;
    }
    CheckNoArguments();
    // Exactly one child, so the lambdas below can use front() without testing for an empty list. A
    // placeholder counts as that child and makes the slot do nothing.
    if (mChildren.size() != 1)
        ThrowCException("The SignalDispatcher " + GetListenerName() +
                            " must have exactly one child for slot " + kind,
                        {kSource});
    CheckTargets<e_void_void>("void()");
    CheckNoGeneratedSlots();
    if (kind == "DropInt")
        RegisterSlot<void(int)>(kind, e_void_int, [this](int) { CallChild<e_void_void>(mChildren.front()); });
    else if (kind == "DropIntInt")
        RegisterSlot<void(int, int)>(kind, e_void_int_int,
                                     [this](int, int) { CallChild<e_void_void>(mChildren.front()); });
    else
        RegisterSlot<void(const std::string&)>(
            kind, e_void_string, [this](const std::string&) { CallChild<e_void_void>(mChildren.front()); });
}

} // namespace Velkaro::JuceVelkaroLib
