#pragma once

#include <optional>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Mixin of a component (its owner) that reports when the pointer enters or
// leaves the owner together with all of its nested children. The toolkit
// tells a component's listeners about every child it enters and leaves;
// this folds those into one "over the group" state and reports a change
// asynchronously, once per pass of the message loop, so going from one child
// to another (an exit immediately followed by an enter) reports nothing.
//
// The owner must outlive the mixin (it normally is the object the mixin is
// a base of, constructed before it). GUI message thread only.
class MouseEnterGroup
{
public:
    explicit MouseEnterGroup(juce::Component& owner);
    virtual ~MouseEnterGroup();

    MouseEnterGroup(const MouseEnterGroup&) = delete;
    MouseEnterGroup& operator=(const MouseEnterGroup&) = delete;

    // The state reported last: true between a group-entered and the next
    // group-left report.
    bool IsMouseOverGroup() const noexcept { return mReportedInside; }

    // The listener the toolkit delivers the owner's and its descendants'
    // mouse events to. A host without a window (and a test) may deliver
    // events through it the same way.
    juce::MouseListener& GetGroupMouseListener() noexcept { return mHelper; }

protected:
    // Called from the message loop when the state changes; the event is the
    // last enter or exit seen, relative to the owner. Its originating
    // component may be gone by then, so hooks read only its position and
    // modifiers. Both do nothing here.
    virtual void OnMouseEnterGroup(const juce::MouseEvent& event);
    virtual void OnMouseExitGroup(const juce::MouseEvent& event);

private:
    // Hears the enters and exits of the owner and its descendants, and
    // reports the settled state from the message loop.
    class Helper : public juce::MouseListener, public juce::AsyncUpdater
    {
    public:
        explicit Helper(MouseEnterGroup& group) : mGroup(group) {}
        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseExit(const juce::MouseEvent& event) override;
        void handleAsyncUpdate() override;

    private:
        MouseEnterGroup& mGroup;
    };

    void Note(bool inside, const juce::MouseEvent& event);
    void Update();

    juce::Component& mComponent;
    Helper mHelper{*this};
    // The state reported last, and what the latest event said.
    bool mReportedInside = false;
    bool mInside = false;
    std::optional<juce::MouseEvent> mLastEvent;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
