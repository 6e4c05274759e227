// An error on the toolkit's connection (an atom the X server does not know,
// a window that is gone, any other kind) ends where Xlib reads it: the
// process's error handler, whose call takes the display's user lock that the
// OpenGL renderer holds while it swaps, never sees it.
// Xlib's macros (None...) would name parts of the test framework.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/display/MissingAtomErrors.h"

#include <memory>

namespace
{

int gBadAtoms = 0;
int gBadWindows = 0;
int gOthers = 0;

int CountErrors(::Display*, XErrorEvent* error)
{
    ++(error->error_code == BadAtom ? gBadAtoms : error->error_code == BadWindow ? gBadWindows : gOthers);
    return 0;
}

// Asks the root window for a property named by an atom no server gives out,
// and the same of a window that does not exist, then frees a colour map that
// does not exist; waits for the answers.
void AskForUnknownProperties(::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    const ::Window root = x->xDefaultRootWindow(display);
    constexpr ::Atom kUnknownAtom = 0x1FFFFFFF;
    const ::Atom known = x->xInternAtom(display, "WM_NAME", False);
    for (const auto& [window, property] : {std::pair<::Window, ::Atom>{root, kUnknownAtom},
                                           std::pair<::Window, ::Atom>{static_cast<::Window>(1), known}})
    {
        ::Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        x->xGetWindowProperty(display, window, property, 0, 16, False, AnyPropertyType, &type, &format, &items,
                              &after, &data);
        if (data != nullptr)
            x->xFree(data);
    }
    // A colour map that does not exist: an error of another kind.
    x->xFreeColormap(display, static_cast<::Colormap>(1));
    x->xSync(display, False);
}

TEST(MissingAtomErrors, EndWhereTheyAreReadOnTheToolkitsConnection)
{
    juce::ScopedJuceInitialiser_GUI toolkit;
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no X display";
    auto* previous = juce::X11Symbols::getInstance()->xSetErrorHandler(CountErrors);

    gBadAtoms = gBadWindows = gOthers = 0;
    AskForUnknownProperties(display);
    EXPECT_EQ(gBadAtoms, 1) << "without the hook the handler sees the unknown atom";
    EXPECT_EQ(gBadWindows, 1) << "without the hook the handler sees the window that does not exist";
    EXPECT_EQ(gOthers, 1) << "without the hook the handler sees the colour map's error";

    ASSERT_TRUE(Velkaro::Platform::EndMissingAtomErrorsWhereTheyAreRead());
    gBadAtoms = gBadWindows = gOthers = 0;
    AskForUnknownProperties(display);
    EXPECT_EQ(gBadAtoms, 0) << "an unknown atom's error reached the process's handler";
    EXPECT_EQ(gBadWindows, 0) << "a gone window's error reached the process's handler";
    EXPECT_EQ(gOthers, 0) << "another kind of error on the toolkit's connection reached the process's handler";

    juce::X11Symbols::getInstance()->xSetErrorHandler(previous);
}

} // namespace
