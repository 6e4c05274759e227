/*
 * Checks how a SampleWaveformViewer loads the file named by parameter 5 and turns it into columns,
 * points or a flat line. SetPath changes the parameter, which sends EmptySample at once but leaves
 * the reading to a load timer; Load runs that timer's callback by hand so tests need not wait.
 * Afterwards the tests read the viewer's geometry, or the signals that BuildViewer records in
 * mSignals. The last test draws into a real OpenGL context and measures pixels.
 */
#include "jucevelkarolib/src/widgets/samples/SampleWaveformViewer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include "tests/jucevelkarolib/declarativeui/OpenGLTestSupport.h"
#include "tests/jucevelkarolib/widgets/SampleFileTestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

namespace fs = std::filesystem;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
using Velkaro::JuceVelkaroLib::SampleWaveformViewer;

// The left channel rises from -2 to 2 (beyond full scale at both ends),
// the right one is a slower sine of amplitude 0.5.
float WaveformTestValue(int channel, int frame)
{
    // Frame 0 gives -2 and frame 4409 gives 2, so roughly the first and last quarter of the file
    // lie outside -1 to 1 and exercise the clamping.
    if (channel == 0)
        return -2.0f + 4.0f * static_cast<float>(frame) / 4409.0f;
    return 0.5f * std::sin(static_cast<float>(frame) * 0.01f);
}

class WaveformViewerTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The folder is made canonical because a test compares the viewer's loaded path with this
        // one as text.
        mFolder = fs::canonical(mResources) / "wavs";
        fs::create_directories(mFolder);
        WidgetTest::WidgetParam sample{"Sample"};
        sample.isData = true;
        mTable.parameters[5] = sample;
        SampleFileTest::WriteWav(mFolder / "stereo.wav", 2, 4410, 44100.0, WaveformTestValue);
        // A ramp that is easy to trace: frame 220 holds 0.220, and the 441 frames peak at 0.44.
        SampleFileTest::WriteWav(mFolder / "mono.wav", 1, 441, 22050.0,
                                 [](int, int i) { return i * 0.001f; });
        // These two exist to be refused: more than two channels must leave the viewer empty.
        SampleFileTest::WriteWav(mFolder / "four.wav", 4, 100, 44100.0, [](int, int) { return 0.1f; });
        SampleFileTest::WriteWav(mFolder / "three.wav", 3, 100, 44100.0, [](int, int) { return 0.1f; });
    }

    SampleWaveformViewer* BuildViewer(int width = 100)
    {
        if (!Build(R"(<samplewaveformviewer title="w" param="5" x="0" y="0" w=")" + std::to_string(width) +
                   R"(" h="50" curve-color="FF00FF00" glow-color="FFFFFFFF"/>)"))
        {
            // ADD_FAILURE is used because an ASSERT cannot leave a function that returns a value;
            // callers then assert on the null pointer.
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        auto* viewer = Widget<SampleWaveformViewer>("w");
        for (const char* name : {"ZoomChanged", "SampleLengthAndSR"})
        {
            UI::SignalSlotEntry entry;
            EXPECT_TRUE(viewer->GetSignal(name, entry));
            // Connected only after the build, so anything sent while building is not recorded.
            boost::any_cast<UI::SignalOf<UI::e_void_double_double>*>(entry.value)
                ->connect([this, name](double a, double b)
                          { mSignals.push_back(std::string(name) + " " + Text(a) + " " + Text(b)); });
        }
        for (const char* name : {"EmptySample", "SampleLength"})
        {
            UI::SignalSlotEntry entry;
            EXPECT_TRUE(viewer->GetSignal(name, entry));
            boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
                ->connect([this, name](int v)
                          { mSignals.push_back(std::string(name) + " " + std::to_string(v)); });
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
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    void SetPath(const std::string& path)
    {
        mTable.parameters[5].data.assign(path.begin(), path.end());
        // The notification only schedules the load; the old frames stay until the load timer
        // fires.
        mBuilder->Notify(5);
    }

    // Lets the deferred load run.
    void Load(SampleWaveformViewer& viewer, const std::string& path)
    {
        SetPath(path);
        viewer.timerCallback(SampleWaveformViewer::kLoadTimer);
    }

    fs::path mFolder;
    std::vector<std::string> mSignals;
};

// A second change inside the delay replaces the first, so a quick series of paths costs one file
// read.
TEST_F(WaveformViewerTest, ChangesBeforeTheTickReadTheLastPathOnce)
{
    SampleWaveformViewer* viewer = BuildViewer();
    ASSERT_NE(viewer, nullptr);
    mSignals.clear();
    SetPath((mFolder / "mono.wav").string());
    SetPath((mFolder / "stereo.wav").string());
    EXPECT_TRUE(viewer->isTimerRunning(SampleWaveformViewer::kLoadTimer));
    // This test waits for the real timer instead of calling Load, since the delay itself is what
    // it checks.
    EXPECT_TRUE(PumpUntil([&] { return !viewer->isTimerRunning(SampleWaveformViewer::kLoadTimer); }))
        << "the load tick";
    EXPECT_EQ(viewer->GetLoadedPath(), (mFolder / "stereo.wav").string());
    EXPECT_EQ(viewer->GetFrameCount(),
              static_cast<double>(SampleFileTest::SndfileInfoFrames(mFolder / "stereo.wav")));
    // Each SetPath sends its own EmptySample, 0 because the path is not empty, but the zoom and
    // length follow once. A length of 441 would betray that mono.wav had been read as well.
    EXPECT_EQ(mSignals, (std::vector<std::string>{"EmptySample 0", "EmptySample 0", "ZoomChanged 1 0",
                                                  "SampleLength 4410", "SampleLengthAndSR 4410 44100"}));
    // The same path again reads nothing.
    mSignals.clear();
    Load(*viewer, (mFolder / "stereo.wav").string());
    EXPECT_EQ(mSignals, (std::vector<std::string>{"EmptySample 0"}));
}

TEST_F(WaveformViewerTest, ColumnsSpanBothChannelsAndStayInFullScale)
{
    SampleWaveformViewer* viewer = BuildViewer();
    ASSERT_NE(viewer, nullptr);
    Load(*viewer, (mFolder / "stereo.wav").string());
    ASSERT_FALSE(viewer->IsPointMode());
    const auto& top = viewer->GetTopColumns();
    const auto& bottom = viewer->GetBottomColumns();
    // A viewer 100 wide gives 99 columns, one fewer than its width.
    ASSERT_EQ(top.size(), 99u);
    ASSERT_EQ(bottom.size(), 99u);
    const double frames = 4410.0;
    const double perColumn = frames / 100.0;
    for (std::size_t i = 0; i < top.size(); ++i)
    {
        // A column starts one frame early so that it overlaps its left neighbour: at 44.1 frames
        // each, column 0 covers frames 0 to 43 and column 1 covers 43 to 87. The limits keep the
        // range inside the file.
        const auto a = static_cast<int>(std::max(i * perColumn - 1.0, 0.0));
        const auto b = static_cast<int>(std::min((i + 1) * perColumn, frames - 1.0));
        float low = 1.0f;
        float high = -1.0f;
        // The upper bound makes sure at least one frame is read, so low and high never keep their
        // inverted starting values.
        for (int k = a; k < std::max(b, a + 1); ++k)
            for (int c = 0; c < 2; ++c)
            {
                // Both channels feed the same low and high, as the viewer draws a stereo file as
                // one curve.
                low = std::min(low, std::clamp(WaveformTestValue(c, k), -1.0f, 1.0f));
                high = std::max(high, std::clamp(WaveformTestValue(c, k), -1.0f, 1.0f));
            }
        // Signs flip because y grows downwards: the loudest positive value becomes the smallest y.
        EXPECT_NEAR(top[i], -high, 1e-5f) << i;
        EXPECT_NEAR(bottom[i], -low, 1e-5f) << i;
    }
}

TEST_F(WaveformViewerTest, ZoomsPickColumnsPointsOrAFlatLine)
{
    SampleWaveformViewer* viewer = BuildViewer();
    ASSERT_NE(viewer, nullptr);
    Load(*viewer, (mFolder / "mono.wav").string());
    // length and start are fractions of the file, so n / 441.0 stands for a view n frames long.
    // count is the number of columns, or the least number of points.
    struct Case
    {
        double length;
        double start;
        bool points;
        std::size_t count;
    };
    // The whole file puts 4.41 frames on a pixel and needs columns; 50 frames on 100 pixels leave
    // room for a point each, 51 with the one closing the right edge. Half a frame gives no curve
    // to follow, so two points at zero draw a flat line.
    const Case cases[] = {
        {1.0, 0.0, false, 99},
        {50.0 / 441.0, 0.5, true, 51},
        {0.5 / 441.0, 0.2, true, 2},
        // Exactly one frame in view is still a flat line.
        {1.0 / 441.0, 0.0, true, 2},
    };
    for (const Case& c : cases)
    {
        viewer->SetZoom(c.length, c.start);
        EXPECT_EQ(viewer->IsPointMode(), c.points) << c.length;
        if (!c.points)
        {
            EXPECT_EQ(viewer->GetTopColumns().size(), c.count);
            continue;
        }
        // One point a frame up to the right edge; the frame count of the
        // zoom may round either side of a whole number.
        const auto& points = viewer->GetPoints();
        ASSERT_GE(points.size(), c.count) << c.length;
        ASSERT_LE(points.size(), c.count + 1) << c.length;
        // The last point must reach the right edge, or the curve would end short of it.
        EXPECT_GE(points.back().x, 100.0f);
        if (c.count == 2)
        {
            EXPECT_EQ(points.front().y, 0.0f) << c.length;
            EXPECT_EQ(points.back().y, 0.0f) << c.length;
        }
        else
            EXPECT_NEAR(points.front().y, -220 * 0.001f, 1e-6f);
    }
    // A width of zero must clear both forms, since the loop left point data behind.
    viewer->setSize(0, 50);
    EXPECT_TRUE(viewer->GetPoints().empty());
    EXPECT_TRUE(viewer->GetTopColumns().empty());
}

TEST_F(WaveformViewerTest, RefusedAndEmptyPathsLeaveTheViewerEmpty)
{
    SampleWaveformViewer* viewer = BuildViewer();
    ASSERT_NE(viewer, nullptr);
    for (const std::string& path : {(mFolder / "four.wav").string(), (mFolder / "three.wav").string(),
                                    (mFolder / "missing.wav").string(), std::string()})
    {
        // Reloading a good file in each pass gives the refused path something to clear; otherwise
        // an empty viewer would prove nothing.
        Load(*viewer, (mFolder / "stereo.wav").string());
        ASSERT_GT(viewer->GetFrameCount(), 0.0);
        mSignals.clear();
        Load(*viewer, path);
        EXPECT_EQ(viewer->GetFrameCount(), 0.0) << path;
        EXPECT_TRUE(viewer->GetTopColumns().empty()) << path;
        // EmptySample tells only whether the path is empty, not whether the file could be read, so
        // a missing file still reports 0.
        EXPECT_EQ(mSignals.front(), path.empty() ? "EmptySample 1" : "EmptySample 0");
    }
    mSignals.clear();
    // The last path was the empty one, so the viewer has no waveform and the press counts as a
    // click on an empty one.
    viewer->mouseDown(WidgetTest::MouseAt(*viewer, 5, 5));
    EXPECT_EQ(mSignals, (std::vector<std::string>{"click"}));
}

TEST_F(WaveformViewerTest, TheFadeRisesFromZeroToFullInElevenTicks)
{
    SampleWaveformViewer* viewer = BuildViewer();
    ASSERT_NE(viewer, nullptr);
    Load(*viewer, (mFolder / "mono.wav").string());
    // The real timer is stopped so that only the calls below advance the fade and the tick count
    // is exact.
    viewer->stopTimer(SampleWaveformViewer::kFadeTimer);
    std::vector<float> factors;
    for (int tick = 0; tick < 11; ++tick)
    {
        viewer->timerCallback(SampleWaveformViewer::kFadeTimer);
        factors.push_back(viewer->GetFadeFactor());
    }
    EXPECT_NEAR(factors.front(), 0.0f, 1e-5f);
    // A straight rise over ten steps would give 0.1 here; the fade climbs faster at the start.
    EXPECT_NEAR(factors[1], 0.32f, 0.01f);
    EXPECT_EQ(factors.back(), 1.0f);
    EXPECT_FALSE(viewer->isTimerRunning(SampleWaveformViewer::kFadeTimer));
}

// The curve swings 0.4 of the height about the middle line, which is drawn in
// the curve colour at half its alpha; in column mode each column's ends glow
// for 0.05 of the height beyond them. A constant 0.5 puts every column's top
// 0.2 of the height above the middle (y down from the top edge).
TEST_F(WaveformViewerTest, TheCurveSwingsFourTenthsOfTheHeightAndGlowsBeyondIt)
{
    SampleFileTest::WriteWav(mFolder / "half.wav", 1, 4410, 44100.0, [](int, int) { return 0.5f; });
    opengl_test::OpenGLHost host;
    if (!host.Start())
        GTEST_SKIP() << "no OpenGL context here";
    // rapidxml parses in place: it writes into this buffer and its nodes point into it, so the
    // string must be mutable and outlive the document. Green for the curve and red for the glow
    // let the pixel checks read them from separate channels.
    std::string xml = R"(<samplewaveformviewer param="5" curve-color="FF00FF00" glow-color="FFFF0000"/>)";
    rapidxml::xml_document<char> document;
    document.parse<0>(xml.data());
    std::unique_ptr<UI::SmartComponent> made =
        SampleWaveformViewer::Create(document.first_node(), "gw", mBuilder->GetShared());
    // The raw pointer is taken before ownership moves to the host's root, and is valid until the
    // attached components are removed at the end.
    auto* viewer = dynamic_cast<SampleWaveformViewer*>(made.get());
    ASSERT_NE(viewer, nullptr);
    viewer->setBounds(0, 0, 64, 64);
    host.root.addAndMakeVisible(viewer);
    host.root.AttachComponent(std::move(made));
    viewer->InheritRenderContext();
    Load(*viewer, (mFolder / "half.wav").string());
    ASSERT_FALSE(viewer->IsPointMode());
    // A load fades the curve in from nothing on a 33 ms timer, which would
    // fire while the frame is awaited on a slow machine: run the fade to its
    // end first.
    for (int tick = 0; tick < 20 && viewer->isTimerRunning(SampleWaveformViewer::kFadeTimer); ++tick)
        viewer->timerCallback(SampleWaveformViewer::kFadeTimer);
    ASSERT_FALSE(viewer->isTimerRunning(SampleWaveformViewer::kFadeTimer));
    ASSERT_EQ(viewer->GetFadeFactor(), 1.0f);
    std::vector<juce::uint8> pixels;
    ASSERT_TRUE(host.RenderRoot(pixels));
    // Rows counted down from the top edge.
    const auto at = [&](int x, int rowFromTop)
    { return opengl_test::OpenGLHost::At(pixels, x, 63 - rowFromTop); };
    const int x = 30;
    // The column runs from 32 - 12.8 - 1 to 32 - 12.8 + 1, stroked 2 wide.
    int top = -1;
    int bottom = -1;
    for (int row = 0; row < 30; ++row)
        if (at(x, row).getGreen() > 128)
        {
            top = top < 0 ? row : top;
            bottom = row;
        }
    EXPECT_GE(top, 16) << "curve rows " << top << ".." << bottom;
    EXPECT_LE(bottom, 21) << "curve rows " << top << ".." << bottom;
    // The middle line: half the curve's alpha over black.
    int middle = 0;
    for (const int row : {31, 32})
        middle = std::max(middle, static_cast<int>(at(x, row).getGreen()));
    EXPECT_NEAR(middle, 128, 12);
    // The glow above the column's top end (y 18.2) fades out 3.2 rows up.
    EXPECT_GT(at(x, 16).getRed(), 0);
    EXPECT_EQ(at(x, 13).getRed(), 0);
    EXPECT_LE(at(x, 16).getRed(), 26) << "25 / 255 at its brightest";
    // The viewer's OpenGL resources must be released on the GL side while the context still
    // exists, so this comes before the removal that ends the viewer's life.
    host.RunOnGL([&] { viewer->OpenGLContextClosing(); });
    host.root.RemoveAllAttachedComponents();
}

} // namespace
