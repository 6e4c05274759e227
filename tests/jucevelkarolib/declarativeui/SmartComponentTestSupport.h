/*
 * Gathers what a component does into plain strings that a test can compare as a whole. Slots,
 * listeners and opened URLs append to one shared Journal in call order, so a single vector shows
 * how signals and notifications interleave, while log lines are collected separately. Each
 * recorder holds the journal by reference, so the journal must outlive it. Record and
 * RecordingSlots depend on each other: the first builds a slot name from the signal's kind, the
 * second picks the callback signature from that name's prefix.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "tests/support/LogCapture.h"

namespace smartcomponent_test
{

using namespace Velkaro::JuceVelkaroLib::DeclarativeUI;

// Captures log lines under a log configuration of the test's choosing, in a
// fresh TAVORIN_ROOT; restores everything at the end of the scope.
class LogLines : public CLog::Output
{
public:
    // The configuration member is built before the body runs, so the log settings are in place
    // when this object becomes the sink. The caller's text follows the first line directly and
    // brings its own line ends.
    explicit LogLines(const std::string& configuration)
        : mConfiguration("tavorin-smartcomponent", "LogInRelease 1\n" + configuration)
    {
        GetLogger().SetOutput(this);
    }

    // Clears the output instead of putting an earlier sink back, so two of these scopes must
    // follow one another and not nest. It runs before the members are destroyed, so no line
    // arrives in a dying vector.
    ~LogLines() override { GetLogger().SetOutput(nullptr); }

    void Print(const std::string& line) override { mLines.push_back(line); }

    // Lines whose text contains every piece.
    std::size_t Count(const std::vector<std::string>& pieces) const
    {
        // A line counts once however often a piece occurs in it, and the pieces may stand in any
        // order. An empty list of pieces matches every line.
        std::size_t count = 0;
        for (const auto& line : mLines)
        {
            bool all = true;
            for (const auto& piece : pieces)
                all = all && line.find(piece) != std::string::npos;
            count += all ? 1 : 0;
        }
        return count;
    }

    // Drops the gathered lines only; the sink stays installed and later lines are still collected.
    void Clear() { mLines.clear(); }
    const std::vector<std::string>& Lines() const { return mLines; }

private:
    Velkaro::Testing::ScopedLogConfiguration mConfiguration;
    std::vector<std::string> mLines;
};

// A shared, ordered record of what happened.
using Journal = std::vector<std::string>;

// Slots of every kind the built-in signals use; each call is journaled as
// "slot:" + name (+ "=" + argument).
class RecordingSlots : public Slots
{
public:
    explicit RecordingSlots(Journal& journal) : mJournal(journal) {}

protected:
    // Makes a slot on request, with the signature its prefix tells. The lambdas copy the name
    // because they run long after this call returns. "IntMouseHover" called with 1 journals
    // "slot:IntMouseHover=1".
    bool RegisterSlotImpl(const std::string& name) override
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("Void", 0) == 0)
            return RegisterSlot<void()>(name, e_void_void,
                                        [this, name] { mJournal.push_back("slot:" + name); });
        if (name.rfind("Int", 0) == 0)
            return RegisterSlot<void(int)>(
                name, e_void_int,
                [this, name](int value)
                { mJournal.push_back("slot:" + name + "=" + std::to_string(value)); });
        if (name.rfind("Text", 0) == 0)
            return RegisterSlot<void(const std::string&)>(name, e_void_string,
                                                          [this, name](const std::string& v)
                                                          { mJournal.push_back("slot:" + name + "=" + v); });
        // An exact name, not a prefix: this slot journals nothing and throws, for checking what a
        // caller does with a failing slot.
        if (name == "Throw")
            return RegisterSlot<void()>(name, e_void_void, [] { throw std::runtime_error("slot failed"); });
        return false;
    }

private:
    Journal& mJournal;
};

// Connects a signal of a component to a recording slot named after the
// signal's kind: "Void" + signal, "Int" + signal or "Text" + signal.
inline bool Record(SmartComponent& component, RecordingSlots& slots, const std::string& signal)
{
    // The signal is looked up first because its type decides the slot name; an unknown signal ends
    // here with false.
    SignalSlotEntry entry;
    if (!component.GetSignal(signal, entry))
        return false;
    // Any type other than void and int falls through to "Text". "MouseDown" carries a string, so
    // it is connected to "TextMouseDown".
    const char* prefix = entry.type == e_void_void ? "Void" : entry.type == e_void_int ? "Int" : "Text";
    // The connector is a temporary; the connection it makes goes on working after it is gone.
    return SignalConnector(&component, &slots).Connect(signal, prefix + signal);
}

// A listener that journals every call and answers visibility requests with
// a configurable answer; hooks let a test act from inside a notification.
class JournalListener : public ISmartComponentListener
{
public:
    JournalListener(std::string name, Journal& journal) : ISmartComponentListener(name), mJournal(journal) {}

    void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override { Note("Clicked"); }
    void MouseDoubleClicked(SmartComponent*, const juce::MouseEvent&) override { Note("DoubleClicked"); }
    void MouseEntered(SmartComponent*, const juce::MouseEvent&) override { Note("Entered"); }
    void MouseExited(SmartComponent*, const juce::MouseEvent&) override { Note("Exited"); }
    void MousePressed(SmartComponent*, const juce::MouseEvent&) override { Note("Pressed"); }
    void MouseReleased(SmartComponent*, const juce::MouseEvent&) override { Note("Released"); }
    void MouseDragged(SmartComponent*, const juce::MouseEvent&) override { Note("Dragged"); }
    void MouseMoved(SmartComponent*, const juce::MouseEvent&) override { Note("Moved"); }
    void ComponentResized(SmartComponent* component) override
    {
        // Journaled before the hook runs, because the hook may destroy the component; nothing is
        // touched after it.
        Note("Resized");
        if (mOnResized)
            mOnResized(component);
    }
    void ComponentMoved(SmartComponent*) override { Note("PositionMoved"); }
    bool AllowVisibilityChange(SmartComponent*, bool visible) override
    {
        // The question is journaled before the throw, so a failing listener still leaves its
        // "Allow" entry.
        Note(std::string("Allow") + (visible ? "1" : "0"));
        if (mThrowOnAllow)
            throw std::runtime_error("listener failed");
        return mAllow;
    }
    void VisibilityChanged(SmartComponent*, bool showing) override
    {
        Note(std::string("Visibility") + (showing ? "1" : "0"));
        if (mOnVisibility)
            mOnVisibility();
    }
    void ComponentBeingDeleted(SmartComponent*) override { Note("Deleted"); }

    bool mAllow = true;
    bool mThrowOnAllow = false;
    std::function<void()> mOnVisibility;
    std::function<void(SmartComponent*)> mOnResized;

private:
    // Entries read "l:Pressed", so a test that cannot know which listener comes first can search
    // for the part after the colon.
    void Note(const std::string& what) { mJournal.push_back(GetListenerName() + ":" + what); }

    Journal& mJournal;
};

// A component whose URL opening is recorded instead of launching anything.
class UrlRecordingComponent : public SmartComponent
{
public:
    UrlRecordingComponent(const std::string& name, Journal& journal) : SmartComponent(name), mJournal(journal)
    {
    }

protected:
    void OpenURL(const std::string& url) override { mJournal.push_back("url:" + url); }

private:
    Journal& mJournal;
};

// Builds a single event without buttons or modifiers. The same point serves as current and pressed
// position, so the event shows no drag distance. It needs a running JUCE, since it asks the
// Desktop for the main mouse source, and it keeps pointers to the component, which must outlive
// it.
inline juce::MouseEvent MakeMouseEvent(juce::Component& component, juce::Point<float> position,
                                       int clicks = 1)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                            0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), clicks,
                            false);
}

} // namespace smartcomponent_test
