/*
 * Checks what a SampleViewer draws for a slot of a sample memory, and which signals it sends.
 * SetUp writes two WAV files, BuildViewers builds a memory over parameters 5 and 6 with viewers
 * beside it, and SetPath stores a file name in a parameter and notifies the builder, which leads
 * to the load. The viewer's outline points are then compared with values computed from the same
 * function that filled the files. Viewer records signals as text in mSignals, so their order can
 * be checked along with their arguments.
 */
#include "jucevelkarolib/src/widgets/samples/SampleViewer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jucevelkarolib/widgets/SampleFileTestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

namespace fs = std::filesystem;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
using Velkaro::JuceVelkaroLib::SampleViewer;

// Channel 0 is a sine, so its minimum and maximum differ from column to column; channel 1 is
// constant, which gives a flat curve and makes mixed-up channels show at once.
float SampleViewerTestValue(int channel, int frame)
{
    return channel == 0 ? 0.8f * std::sin(frame * 0.05f) : -0.3f;
}

// A memory (index 2) over parameters 5 and 6 and viewers of it, 200 x 100.
class SampleViewerTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mFolder = fs::canonical(mResources) / "wavs";
        fs::create_directories(mFolder);
        for (std::uint32_t id : {5u, 6u})
        {
            // Both parameters carry bytes instead of a number: the path of the file to load.
            WidgetTest::WidgetParam sample{"Sample"};
            sample.isData = true;
            mTable.parameters[id] = sample;
        }
        SampleFileTest::WriteWav(mFolder / "stereo.wav", 2, 4000, 44100.0, SampleViewerTestValue);
        // The rate differs from the stereo file's, so the SampleLengthAndSR text tells which of
        // the two was loaded although both have 4000 frames.
        SampleFileTest::WriteWav(mFolder / "mono.wav", 1, 4000, 48000.0, SampleViewerTestValue);
    }

    // The order of the parameters sets the slots: parameter 5 is slot 0 and parameter 6 is slot 1.
    // Returns false after reporting the builder's error, so callers can stop with ASSERT_TRUE.
    bool BuildViewers(const std::string& viewers)
    {
        const std::string text =
            R"(<?xml version="1.0" encoding="utf-8"?><rootnode>)"
            R"(<multi_sample_memory title="mem" memory-index="2">)"
            R"(<multiple_params param="5" title="a"/><multiple_params param="6" title="b"/>)"
            R"(</multi_sample_memory><components x="0" y="0" w="600" h="400">)" +
            viewers + "</components></rootnode>";
        ToolkitTest::WriteFile(mResources / "viewer_gui.xml", text);
        const bool built = mBuilder->BuildUI((mResources / "viewer_gui.xml").string(), "", true);
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built;
    }

    // Call this once per widget: each call connects again, and a second one would record every
    // signal twice. Returns null when no such viewer exists.
    SampleViewer* Viewer(const std::string& name)
    {
        auto* viewer = Widget<SampleViewer>(name);
        if (viewer == nullptr)
            return nullptr;
        for (const char* signal : {"ZoomChanged", "SampleLengthAndSR"})
        {
            UI::SignalSlotEntry entry;
            EXPECT_TRUE(viewer->GetSignal(signal, entry));
            // The cast must name the exact signal type held in the entry. The lambda keeps the
            // name as a pointer, which is fine for a string literal.
            boost::any_cast<UI::SignalOf<UI::e_void_double_double>*>(entry.value)
                ->connect([this, signal](double a, double b)
                          { mSignals.push_back(std::string(signal) + " " + Text(a) + " " + Text(b)); });
        }
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(viewer->GetSignal("ClickOnEmptyWaveform", entry));
        boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
            ->connect([this] { mSignals.push_back("click"); });
        return viewer;
    }

    static std::string Text(double value)
    {
        char text[32];
        // %g drops trailing zeros, so 1.0 reads "1" and 44100.0 reads "44100" in the expected
        // texts.
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    void SetPath(std::uint32_t id, const std::string& path)
    {
        // The bytes are stored without a terminating zero, and nothing reacts until Notify runs.
        mTable.parameters[id].data.assign(path.begin(), path.end());
        mBuilder->Notify(id);
    }

    fs::path mFolder;
    std::vector<std::string> mSignals;
};

TEST_F(SampleViewerTest, OutlinesFollowEachChannelsMinimumAndMaximum)
{
    ASSERT_TRUE(BuildViewers(
        R"(<sampleviewer title="v" memory-index="2" listen-slot="0" x="0" y="0" w="200" h="100"/>)"));
    SampleViewer* viewer = Viewer("v");
    ASSERT_NE(viewer, nullptr);
    SetPath(5, (mFolder / "stereo.wav").string());
    EXPECT_EQ(mSignals, (std::vector<std::string>{"ZoomChanged 1 0", "SampleLengthAndSR 4000 44100"}));
    const auto& left = viewer->GetOutline(0);
    const auto& right = viewer->GetOutline(1);
    // Each of the 200 columns gives two points: the first 200 run left to right along the maxima,
    // the rest run back along the minima. Column i therefore pairs point i with point 399 - i.
    ASSERT_EQ(left.size(), 400u);
    ASSERT_EQ(right.size(), 400u);
    // 20 frames a column; the drawing area leaves 5 % above and below.
    for (std::size_t i = 0; i < 200; ++i)
    {
        float low = 1.0f;
        float high = -1.0f;
        for (int k = static_cast<int>(i) * 20; k < static_cast<int>(i + 1) * 20; ++k)
        {
            low = std::min(low, SampleViewerTestValue(0, k));
            high = std::max(high, SampleViewerTestValue(0, k));
        }
        // Half the height less 5 % of the whole is 45, and the middle is 50, so a maximum of 0.8
        // lies at y = 86: larger values are lower on the screen.
        EXPECT_NEAR(left[i].y, high * 45.0f + 50.0f, 1e-3f) << i;
        // The second edge is at least 4 pixels from the first, hence 46 = 50 - 4. Where the sine
        // is flat across a column this limit takes over from the true minimum.
        EXPECT_NEAR(left[399 - i].y, std::min(high * 45.0f + 46.0f, low * 45.0f + 50.0f), 1e-3f) << i;
        EXPECT_NEAR(right[i].y, -0.3f * 45.0f + 50.0f, 1e-3f);
    }
    // Going from stereo to mono has to empty the second outline, not leave the old curve standing.
    SetPath(5, (mFolder / "mono.wav").string());
    EXPECT_TRUE(viewer->GetOutline(1).empty());
    EXPECT_FALSE(viewer->GetOutline(0).empty());
}

TEST_F(SampleViewerTest, ADeepZoomFollowsTheInterpolatedCurveAtLeastFourPixelsThick)
{
    ASSERT_TRUE(BuildViewers(
        R"(<sampleviewer title="v" memory-index="2" listen-slot="0" x="0" y="0" w="200" h="100"/>)"));
    SampleViewer* viewer = Viewer("v");
    ASSERT_NE(viewer, nullptr);
    SetPath(5, (mFolder / "mono.wav").string());
    // Ten of 4000 frames over 200 columns is 20 columns a frame, and the view starts at 0.25 x
    // 4000 = frame 1000. Column 40 thus lies on frame 1002.
    viewer->SetZoom(10.0 / 4000.0, 0.25);
    const auto& outline = viewer->GetOutline(0);
    ASSERT_EQ(outline.size(), 400u);
    for (std::size_t i = 0; i < 200; ++i)
    {
        EXPECT_NEAR(outline[i].y - outline[399 - i].y, 4.0f, 1e-4f) << i;
        // Every twentieth column lies on a frame, where the curve passes
        // through the sample itself.
        if (i % 20 == 0)
            EXPECT_NEAR(outline[i].y,
                        SampleViewerTestValue(0, 1000 + static_cast<int>(i) / 20) * 45.0f + 50.0f, 1e-3f)
                << i;
    }
}

TEST_F(SampleViewerTest, SlotsChooseWhatIsShown)
{
    ASSERT_TRUE(BuildViewers(
        R"(<sampleviewer title="v" memory-index="2" listen-slot="1-1" x="0" y="0" w="200" h="100"/>)"
        R"(<sampleviewer title="all" memory-index="2" listen-slot="all" x="0" y="0" w="200" h="100"/>)"
        R"(<sampleviewer title="none" memory-index="9" listen-slot="0" x="0" y="0" w="200" h="100"/>)"));
    SampleViewer* viewer = Viewer("v");
    // Fetched without Viewer, so the signals of these two stay out of mSignals.
    SampleViewer* all = Widget<SampleViewer>("all");
    // No memory has index 9, and the build still succeeds; the viewer just has nothing to show.
    SampleViewer* none = Widget<SampleViewer>("none");
    ASSERT_NE(viewer, nullptr);
    SetPath(6, (mFolder / "mono.wav").string());
    EXPECT_TRUE(viewer->GetOutline(0).empty());
    mSignals.clear();
    // The file was loaded before the switch, so choosing the slot alone must show it and announce
    // its zoom and length.
    viewer->ListenSlot(1);
    EXPECT_EQ(mSignals, (std::vector<std::string>{"ZoomChanged 1 0", "SampleLengthAndSR 4000 48000"}));
    EXPECT_FALSE(viewer->GetOutline(0).empty());
    // "all" hears every slot but shows none; without its memory nothing.
    EXPECT_TRUE(all->GetOutline(0).empty());
    none->ListenSlot(1);
    EXPECT_TRUE(none->GetOutline(0).empty());

    mSignals.clear();
    // This press hits a visible waveform and must stay silent. Slot 0 never got a path, so the
    // second press falls on an empty viewer and gives the only click.
    viewer->mouseDown(WidgetTest::MouseAt(*viewer, 1, 1));
    viewer->ListenSlot(0);
    viewer->mouseDown(WidgetTest::MouseAt(*viewer, 1, 1));
    EXPECT_EQ(mSignals.back(), "click");
    EXPECT_EQ(std::count(mSignals.begin(), mSignals.end(), "click"), 1);

    struct Colour
    {
        const char* text;
        juce::uint32 argb;
    };
    // Text that does not parse as a colour yields white with zero alpha, which draws nothing.
    for (const Colour& c :
         {Colour{"ff00ff00", 0xFF00FF00u}, Colour{"zz", 0x00FFFFFFu}, Colour{"", 0x00FFFFFFu}})
    {
        viewer->SetCurveColour(c.text);
        EXPECT_EQ(viewer->GetCurveColour().getARGB(), c.argb) << c.text;
    }
    // The memory goes before its viewers; they forget it.
    mBuilder.reset();
    // The viewer still lives in the tree under mRoot, so the pointer is valid. There is nothing to
    // compare: the call only has to return without touching the destroyed memory.
    viewer->ListenSlot(1);
}

TEST_F(SampleViewerTest, TheElementNeedsItsIndexAndSlot)
{
    // Each pass supplies one of the two attributes and leaves out the other, so either omission
    // alone must make the build fail.
    for (const char* attributes : {R"(listen-slot="0")", R"(memory-index="2")"})
    {
        // A new builder per pass keeps the first pass's error text from satisfying the second
        // check.
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        const std::string text =
            std::string(R"(<?xml version="1.0" encoding="utf-8"?><rootnode>)"
                        R"(<components x="0" y="0" w="600" h="400"><sampleviewer title="v" )") +
            attributes + R"( x="0" y="0" w="20" h="20"/></components></rootnode>)";
        ToolkitTest::WriteFile(mResources / "viewer_gui.xml", text);
        EXPECT_FALSE(mBuilder->BuildUI((mResources / "viewer_gui.xml").string(), "", true));
        EXPECT_NE(mBuilder->GetLastError().find("required not defined"), std::string::npos)
            << mBuilder->GetLastError();
    }
}

} // namespace
