// The learn and map-assign display of one widget binding: which setters the
// parameter's answers let through, the fill colour of each display, the
// selection frame, and a disabled widget showing nothing.
#include "jucevelkarolib/src/midi/MidiAssignable.h"

#include "tests/jucevelkarolib/midilearn/MidiLearnTestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <string>

namespace
{

using Velkaro::JuceVelkaroLib::MidiAssignable;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;

// The values are compared as whole ARGB numbers with the alpha in the top byte, so "no overlay" is
// transparent white and not zero. 0x7F is an alpha of 127 of 255, and blue-violet carries green
// 0x2B and blue 0xE2.
constexpr std::uint32_t kOverlayNone = 0x00FFFFFFu;
constexpr std::uint32_t kOverlayBlueViolet = 0x7F8A2BE2u;
constexpr std::uint32_t kOverlayRed = 0x7FFF0000u;

// A parameter controller with a parameter id, so the binding looks up the
// learned controller.
class AssignableIdController final : public WidgetTest::WidgetController
{
public:
    AssignableIdController(std::uint32_t id, WidgetTest::WidgetParam& parameter, WidgetTest::GestureLog& log,
                           std::map<IParameterController*, IViewControlled*>& views)
        : WidgetController(id, parameter, log, nullptr, views)
    {
    }
    // Answers with the constructor's id, so the 7 of the fixture's controller is the same 7 under
    // which a test records a learned controller in the manager.
    std::uint32_t GetParamId() const override { return GetId(); }
};

// Members are destroyed in reverse order, so the order here matters: mMidi goes first, while the
// manager, owner and controller whose addresses it was given still exist, and mController goes
// before the parameter, log and view map it was built on. The toolkit scope outlives the
// component.
class MidiAssignableTest : public ::testing::Test
{
protected:
    // Paint takes its picture size from here. The probed points rely on it: x 0 and 1 at y 5 lie
    // in the left frame, x 10 at y 5 well inside.
    void SetUp() override { mOwner.setSize(20, 10); }

    // Binds parameter 7 with the given answers.
    MidiAssignable& Bind(bool midiAssignable, bool mappable, bool macroAssignable)
    {
        // The answers are in place before Init, so it makes no difference whether the binding asks
        // for them while it is bound or in a later setter.
        mParameter.midiAssignable = midiAssignable;
        mParameter.mappable = mappable;
        mParameter.macroAssignable = macroAssignable;
        mMidi.Init(&mManager, &mOwner, &mController);
        return mMidi;
    }

    // Paints the overlay as a widget does (fill when asked) into a clear
    // picture: (answer, the picture).
    std::pair<bool, juce::Image> Paint()
    {
        // The last argument clears the picture, so an alpha of 0 read later means that nothing was
        // painted there.
        juce::Image picture(juce::Image::ARGB, mOwner.getWidth(), mOwner.getHeight(), true);
        bool fill = false;
        {
            // The graphics object lives in its own block so that it is gone, and its drawing
            // finished, before the picture is handed out for reading pixels.
            juce::Graphics g(picture);
            fill = mMidi.PaintLearnOverlay(g);
            // Covers pixels 4 and 5 both ways with whatever colour PaintLearnOverlay left set.
            // That is clear of the two pixel frame and of the probe at x 10, so fill and frame can
            // be checked apart.
            if (fill)
                g.fillRect(juce::Rectangle<int>(4, 4, 2, 2));
        }
        return {fill, picture};
    }

    Velkaro::Platform::ToolkitScope mToolkit;
    MidiLearnTest::FakeAssignmentManager mManager;
    juce::Component mOwner;
    WidgetTest::WidgetParam mParameter{"p"};
    WidgetTest::GestureLog mLog;
    std::map<IParameterController*, IViewControlled*> mViews;
    AssignableIdController mController{7, mParameter, mLog, mViews};
    MidiAssignable mMidi;
};

TEST_F(MidiAssignableTest, ANullOwnerIsRefused)
{
    MidiAssignable midi;
    EXPECT_ANY_THROW(midi.Init(&mManager, nullptr, &mController));
}

TEST_F(MidiAssignableTest, BindingReadsTheLearnedControllerAndHandsItselfToTheController)
{
    // Recorded before the binding exists: Init has to fetch controller 5 on channel 2 by itself,
    // as nothing tells the binding afterwards.
    mManager.SetMIDICCAssigned(7, 5, 2, false, false);
    MidiAssignable& midi = Bind(true, false, false);
    EXPECT_EQ(midi.GetControllerNumber(), 5);
    EXPECT_EQ(midi.GetChannel(), 2);
    EXPECT_EQ(mController.GetMidiAssignable(), &midi);
    midi.SetLearnModeOn(true);
    EXPECT_EQ(midi.GetLearnOverlayColour(), kOverlayRed);
}

// Learn mode on, not learned: blue-violet; learned: red. A parameter that
// cannot be learned takes neither the learn mode nor a controller.
TEST_F(MidiAssignableTest, LearnModeFillsLearnableParametersByTheirAssignment)
{
    MidiAssignable& midi = Bind(true, false, false);
    midi.SetLearnModeOn(true);
    EXPECT_EQ(midi.GetLearnOverlayColour(), kOverlayBlueViolet);
    auto [fill, picture] = Paint();
    EXPECT_TRUE(fill);
    // This pixel lies in the square Paint fills. Over a clear picture the fill keeps its own
    // alpha, hence the 0x7F expected below; the colour channels are only compared with each other,
    // since a premultiplied picture may round them.
    const juce::Colour filled = picture.getPixelAt(4, 4);
    EXPECT_EQ(filled.getAlpha(), 0x7F) << "filled with the colour left in the graphics";
    EXPECT_GT(filled.getBlue(), filled.getGreen());
    midi.SetAssignedController(5, 0);
    EXPECT_EQ(midi.GetLearnOverlayColour(), kOverlayRed);
    // A record for every parameter with no controller clears it.
    midi.SetAssignedController(-1, -1);
    EXPECT_EQ(midi.GetLearnOverlayColour(), kOverlayBlueViolet);

    // Bind reuses the same object, so a fresh one is put in first. Otherwise the learn mode and
    // marks of the first half could be mistaken for an answer about the parameter that cannot be
    // learned.
    mMidi = MidiAssignable();
    MidiAssignable& fixed = Bind(false, false, false);
    fixed.SetLearnModeOn(true);
    EXPECT_FALSE(fixed.IsLearnModeOn());
    fixed.SetAssignedController(5, 0);
    // -1 is the "no controller" number, so the refused setter has left the binding as it was when
    // bound.
    EXPECT_EQ(fixed.GetControllerNumber(), -1);
    EXPECT_EQ(fixed.GetLearnOverlayColour(), kOverlayNone);
    EXPECT_FALSE(Paint().first);
    EXPECT_FALSE(fixed.IsLearnDisplayActive());
}

TEST_F(MidiAssignableTest, EachSetterIsGuardedByWhatTheParameterAllows)
{
    struct Case
    {
        const char* what;
        bool midi, mappable, macro;
        bool frame, learn, highlight, mode, target, assigned;
    };
    // Each row turns on one answer at most, so a setter guarded by the wrong answer fails in its
    // row. Read by column: the frame needs learnable or mappable, learn mode needs learnable, the
    // highlight needs mappable or macro-assignable, and the last three need macro-assignable.
    const Case cases[] = {
        {"nothing allowed", false, false, false, false, false, false, false, false, false},
        {"learnable", true, false, false, true, true, false, false, false, false},
        {"mappable", false, true, false, true, false, true, false, false, false},
        {"macro-assignable", false, false, true, false, false, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        mMidi = MidiAssignable();
        MidiAssignable& midi = Bind(c.midi, c.mappable, c.macro);
        // Every setter is called with true, so a false read back below can only be a refusal.
        midi.SetLearnFrameVisible(true);
        midi.SetLearnModeOn(true);
        midi.SetMapAssignHighlight(true);
        midi.SetMapAssignModeOn(true);
        midi.SetMapAssignTarget(true);
        midi.SetAssignedToMacro(true);
        EXPECT_EQ(midi.IsLearnFrameVisible(), c.frame) << c.what;
        EXPECT_EQ(midi.IsLearnModeOn(), c.learn) << c.what;
        EXPECT_EQ(midi.IsMapAssignHighlight(), c.highlight) << c.what;
        EXPECT_EQ(midi.IsMapAssignModeOn(), c.mode) << c.what;
        EXPECT_EQ(midi.IsMapAssignTarget(), c.target) << c.what;
        EXPECT_EQ(midi.IsAssignedToMacro(), c.assigned) << c.what;
    }
}

// Map-assign mode: the target gets the black frame and red; another
// macro-assignable parameter blue-violet; with learn mode on as well, the
// learn colour wins.
TEST_F(MidiAssignableTest, MapAssignModeMarksTheTargetAndLearnModeWins)
{
    MidiAssignable& midi = Bind(true, true, true);
    midi.SetMapAssignModeOn(true);
    EXPECT_EQ(midi.GetLearnOverlayColour(), kOverlayBlueViolet);
    EXPECT_TRUE(midi.IsLearnDisplayActive());
    // The fill is painted here too, but its square starts at x 4, so a clear pixel at x 0 speaks
    // for the frame alone.
    EXPECT_EQ(Paint().second.getPixelAt(0, 5).getARGB(), 0x00000000u) << "no frame off target";
    midi.SetMapAssignTarget(true);
    EXPECT_EQ(midi.GetLearnOverlayColour(), kOverlayRed);
    auto [fill, picture] = Paint();
    EXPECT_TRUE(fill);
    EXPECT_EQ(picture.getPixelAt(0, 5).getARGB(), 0xFF000000u) << "the frame covers the outer two pixels";
    EXPECT_EQ(picture.getPixelAt(1, 5).getARGB(), 0xFF000000u);
    EXPECT_EQ(picture.getPixelAt(10, 5).getAlpha(), 0) << "the frame only";

    midi.SetMapAssignTarget(false);
    // The target mark was taken away just before, so the red expected next comes from the macro
    // assignment. Learn mode then has to change red to blue-violet, which shows which of the two
    // colours takes precedence.
    midi.SetAssignedToMacro(true);
    EXPECT_EQ(midi.GetLearnOverlayColour(), kOverlayRed);
    midi.SetLearnModeOn(true);
    EXPECT_EQ(midi.GetLearnOverlayColour(), kOverlayBlueViolet) << "not learned: the learn colour";
}

TEST_F(MidiAssignableTest, AFrameShowsOnlyWhileADisplayModeIsOn)
{
    MidiAssignable& midi = Bind(true, false, false);
    midi.SetLearnFrameVisible(true);
    EXPECT_TRUE(midi.IsLearnFrameVisible());
    // "Visible" is the stored wish and "shown" is that wish together with an active display mode;
    // the wish is accepted now and takes effect once learn mode comes on.
    EXPECT_FALSE(midi.IsLearnFrameShown());
    EXPECT_FALSE(Paint().first);
    EXPECT_EQ(Paint().second.getPixelAt(0, 5).getAlpha(), 0);
    midi.SetLearnModeOn(true);
    EXPECT_TRUE(midi.IsLearnFrameShown());
    EXPECT_EQ(Paint().second.getPixelAt(0, 5).getARGB(), 0xFF000000u);
}

TEST_F(MidiAssignableTest, ADisabledWidgetOrParentShowsNothing)
{
    juce::Component parent;
    parent.addAndMakeVisible(mOwner);
    MidiAssignable& midi = Bind(true, true, true);
    midi.SetLearnModeOn(true);
    midi.SetLearnFrameVisible(true);
    for (juce::Component* disabled : {static_cast<juce::Component*>(&mOwner), &parent})
    {
        // A juce component counts as disabled when its parent is, so the second turn reaches the
        // owner without touching its own flag. Each turn enables its component again, so the two
        // causes are tested one at a time.
        disabled->setEnabled(false);
        EXPECT_EQ(midi.GetLearnOverlayColour(), kOverlayNone);
        auto [fill, picture] = Paint();
        EXPECT_FALSE(fill);
        EXPECT_EQ(picture.getPixelAt(0, 5).getAlpha(), 0) << "no frame";
        // Holds the binding to an answer for the owner's own flag; in the parent's turn the second
        // operand is false and the picture above is what decides.
        EXPECT_FALSE(midi.IsLearnFrameShown() && disabled == &mOwner);
        disabled->setEnabled(true);
    }
    EXPECT_TRUE(Paint().first);
}

TEST_F(MidiAssignableTest, WithoutAManagerNothingIsPaintedAndRebindingResetsTheMarks)
{
    MidiAssignable midi;
    mParameter.midiAssignable = true;
    // A null manager is accepted, unlike a null owner, and the overlay then asks for no fill even
    // with learn mode requested.
    midi.Init(nullptr, &mOwner, &mController);
    midi.SetLearnModeOn(true);
    juce::Image picture(juce::Image::ARGB, 20, 10, true);
    juce::Graphics g(picture);
    EXPECT_FALSE(midi.PaintLearnOverlay(g));

    MidiAssignable& bound = Bind(true, true, true);
    bound.SetLearnFrameVisible(true);
    bound.SetMapAssignTarget(true);
    // The marks set just above were allowed by the parameter, so finding them gone afterwards is
    // the work of this rebinding to no controller.
    bound.InitForComponent(nullptr);
    EXPECT_FALSE(bound.IsAssignable());
    EXPECT_FALSE(bound.IsMacroAssignable());
    EXPECT_FALSE(bound.IsLearnFrameVisible());
    EXPECT_FALSE(bound.IsMapAssignTarget());
}

} // namespace
