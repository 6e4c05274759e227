/*
 * Runs a table of callback bodies through GuardGuiCallback and checks both its return value and
 * what it logs. A row pairs a body that returns or throws with a kind of subject: a component, a
 * name kept as a string, or nobody. The log capture is opened afresh for each row, so the lines
 * counted belong to that row alone.
 */
#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include "DeclarativeUITestSupport.h"

using Velkaro::JuceVelkaroLib::DeclarativeUI::GuardGuiCallback;
using Velkaro::JuceVelkaroLib::DeclarativeUI::GuiCallbackSubject;

namespace
{

enum class GuardedSubject
{
    kComponent,
    kName,
    // Becomes a subject built from nullptr; the message then loses its "in ..." part, as in
    // "exception: bad index".
    kNobody,
};

struct GuardCase
{
    const char* name;
    std::function<void()> body;
    GuardedSubject subject;
    bool returns;
    // The message after "<file>:<line> [ Operation ] "; empty when nothing is logged.
    std::string message;
};

const GuardCase kGuardCases[] = {
    {"returns", [] {}, GuardedSubject::kComponent, true, ""},
    {"throws a standard exception", [] { throw std::runtime_error("no sample"); }, GuardedSubject::kComponent,
     false, "exception in knob : no sample"},
    {"throws anything else", [] { throw 42; }, GuardedSubject::kComponent, false,
     "unknown exception in knob"},
    {"throws, named before the call", [] { throw std::runtime_error("gone"); }, GuardedSubject::kName, false,
     "exception in popup : gone"},
    {"throws anything else, named before the call", [] { throw 'x'; }, GuardedSubject::kName, false,
     "unknown exception in popup"},
    {"throws a standard exception, nobody's", [] { throw std::logic_error("bad index"); },
     GuardedSubject::kNobody, false, "exception: bad index"},
    {"throws anything else, nobody's", [] { throw 1.5; }, GuardedSubject::kNobody, false,
     "unknown exception"},
};

} // namespace

// Whatever the body does, nothing escapes; a failure is one "gui" error line
// that names the file and line of the guard's caller, the operation and the
// subject.
TEST(GuiCallbackGuard, LogsWhatTheBodyThrowsAtTheCallersLineAndLetsNothingEscape)
{
    juce::Component knob("knob");
    const std::string popupName = "popup";
    for (const GuardCase& c : kGuardCases)
    {
        SCOPED_TRACE(c.name);
        declarativeui_test::LogCapture log;
        const GuiCallbackSubject subject = c.subject == GuardedSubject::kComponent ? GuiCallbackSubject(&knob)
                                           : c.subject == GuardedSubject::kName
                                               ? GuiCallbackSubject(popupName)
                                               : GuiCallbackSubject(nullptr);
        // Must stay directly above the guarded call. The expected text uses here.line() + 1, so a
        // blank line, a comment or a wrapped statement in between makes the throwing cases fail.
        const std::source_location here = std::source_location::current();
        const bool returned = GuardGuiCallback("Operation", subject, c.body);

        EXPECT_EQ(returned, c.returns);
        // An empty message marks the body that does not throw, and then the log must hold nothing
        // at all, not merely no error.
        if (c.message.empty())
        {
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        const std::string expected =
            "GuiCallbackGuardTests.cpp:" + std::to_string(here.line() + 1) + " [ Operation ] " + c.message;
        EXPECT_EQ(log.Count("gui", "error", expected), 1u) << "lines: " << log.Lines().size();
        EXPECT_EQ(log.MessageOf(expected), expected);
    }
}
