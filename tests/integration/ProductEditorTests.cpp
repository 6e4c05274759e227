// The product's editor in the test host: the GUI built from the product's GUI
// XML, opened in a real host window and read back from the X server.
//
// Not race-checked, although one case starts a thread: that thread only
// raises a window of the test's own on the X server and shares two atomic
// flags with the test; the product runs in the test host, another process,
// which a race checker in this program never sees.

#include "HostRunner.h"
#include "tests/support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

namespace Velkaro::IntegrationTests
{
namespace
{
// The editor at its largest declared resolution.
constexpr int kEditorWidth = 1300;
constexpr int kEditorHeight = 800;
// Root-mean-square difference (0..1) allowed against the stored picture:
// text anti-aliasing may differ between font rasteriser versions.
constexpr double kPictureTolerance = 0.02;

// The centre of the master VOLUME knob on the screen, with the editor at the
// screen's top-left corner as the host shows it.
constexpr int kVolumeKnobX = 934;
constexpr int kVolumeKnobY = 516;

const std::filesystem::path kGoldenFolder = std::filesystem::path(TAVORIN_INTEGRATION_SOURCE_DIR) / "golden";

// The normalised RMSE ImageMagick measures between two pictures of one size;
// negative when they cannot be compared.
double PictureDifference(const std::filesystem::path& actual, const std::filesystem::path& expected)
{
    int code = 0;
    const std::string output = RunCommand(
        "compare -metric RMSE '" + actual.string() + "' '" + expected.string() + "' null: 2>&1", code);
    const auto open = output.find('(');
    if (open == std::string::npos)
        return -1.0;
    return std::atof(output.c_str() + open + 1);
}

// Checks a snapshot against its stored picture; with TAVORIN_UPDATE_GOLDEN set
// the snapshot becomes the stored picture (review it before committing).
void ExpectMatchesStoredPicture(const std::filesystem::path& actual, const std::string& goldenName)
{
    const auto golden = kGoldenFolder / goldenName;
    if (std::getenv("TAVORIN_UPDATE_GOLDEN") != nullptr)
    {
        std::filesystem::copy_file(actual, golden, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << "no stored picture " << golden;
    const double difference = PictureDifference(actual, golden);
    EXPECT_GE(difference, 0.0) << "the pictures could not be compared";
    EXPECT_LT(difference, kPictureTolerance) << "the editor no longer looks like " << golden;
}

// Whether the pixel ImageMagick reads is within a few steps of r, g, b per
// channel (blending may round differently between OpenGL drivers).
bool PixelNear(const std::filesystem::path& picture, int x, int y, int r, int g, int b)
{
    int code = 0;
    const std::string point = std::to_string(x) + "," + std::to_string(y);
    const std::string output = RunCommand("convert '" + picture.string() + "' -format '%[fx:int(255*p{" +
                                              point + "}.r)] %[fx:int(255*p{" + point +
                                              "}.g)] %[fx:int(255*p{" + point + "}.b)]' info: 2>&1",
                                          code);
    std::istringstream values(output);
    int red = -1000;
    int green = -1000;
    int blue = -1000;
    values >> red >> green >> blue;
    constexpr int kSteps = 8;
    return std::abs(red - r) <= kSteps && std::abs(green - g) <= kSteps && std::abs(blue - b) <= kSteps;
}

// The editor's VALUE well names the control under the pointer ("Master
// Volume: 0.00 dB") and is empty while nothing is hovered; a hovered knob
// alone changes too few pixels for the comparison with the stored picture.
// The well's text area at the design size, scaled with the editor.
void ExpectNothingHovered(const std::filesystem::path& picture, double scale = 1.0)
{
    const auto scaled = [scale](int v) { return std::to_string(static_cast<int>(v * scale)); };
    int code = 0;
    const std::string brightest =
        RunCommand("convert '" + picture.string() + "' -crop " + scaled(350) + "x" + scaled(26) + "+" +
                       scaled(900) + "+" + scaled(636) + " +repage -format '%[fx:maxima]' info: 2>&1",
                   code);
    ASSERT_EQ(code, 0) << brightest;
    EXPECT_LT(std::atof(brightest.c_str()), 0.3)
        << picture.filename() << ": the VALUE well shows a hovered control's value";
}

// A window of this test program over the top-left corner of the screen,
// where the host shows the editor: once a window of the editor's size is
// mapped, it is raised above it again and again for `cover`, then taken
// away, as another program's window passing over the editor would be.
class CCoveringWindow
{
public:
    explicit CCoveringWindow(std::chrono::milliseconds cover)
    {
        mDisplay = XOpenDisplay(nullptr);
        if (mDisplay == nullptr)
            return;
        // The host's windows come and go while they are looked at: one gone
        // between the listing and the question is no failure.
        gPreviousHandler = XSetErrorHandler(IgnoreGoneWindows);
        const int screen = DefaultScreen(mDisplay);
        mWindow = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, 600, 500, 0,
                                      WhitePixel(mDisplay, screen), WhitePixel(mDisplay, screen));
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        XChangeWindowAttributes(mDisplay, mWindow, CWOverrideRedirect, &attributes);
        mThread = std::thread([this, cover] { Run(cover); });
    }
    ~CCoveringWindow()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mDisplay != nullptr)
        {
            XCloseDisplay(mDisplay);
            XSetErrorHandler(gPreviousHandler);
        }
    }
    CCoveringWindow(const CCoveringWindow&) = delete;
    CCoveringWindow& operator=(const CCoveringWindow&) = delete;

    bool IsOpen() const { return mDisplay != nullptr; }
    // Whether the editor was covered at all (the run proves nothing if not).
    bool HasCovered() const { return mCovered; }

private:
    static int IgnoreGoneWindows(Display* display, XErrorEvent* error)
    {
        if (error->error_code == BadWindow || error->error_code == BadDrawable)
            return 0;
        return gPreviousHandler != nullptr ? gPreviousHandler(display, error) : 0;
    }

    static inline XErrorHandler gPreviousHandler = nullptr;

    bool EditorShown()
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count) == 0)
            return false;
        bool shown = false;
        for (unsigned i = 0; i < count && !shown; ++i)
        {
            XWindowAttributes attributes{};
            shown = children[i] != mWindow && XGetWindowAttributes(mDisplay, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable && attributes.width == kEditorWidth &&
                    attributes.height == kEditorHeight;
        }
        if (children != nullptr)
            XFree(children);
        return shown;
    }

    void Run(std::chrono::milliseconds cover)
    {
        const auto step = std::chrono::milliseconds(10);
        while (!mStop && !EditorShown())
            std::this_thread::sleep_for(step);
        XMapRaised(mDisplay, mWindow);
        XSync(mDisplay, False);
        mCovered = true;
        const auto end = std::chrono::steady_clock::now() + cover;
        while (!mStop && std::chrono::steady_clock::now() < end)
        {
            XRaiseWindow(mDisplay, mWindow);
            XSync(mDisplay, False);
            std::this_thread::sleep_for(step);
        }
        XUnmapWindow(mDisplay, mWindow);
        XSync(mDisplay, False);
    }

    Display* mDisplay = nullptr;
    Window mWindow = 0;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mCovered{false};
    std::thread mThread;
};

// The editor's pixels are read back from the screen, so every case runs on
// an X server of the suite's own: no other test's window can lie over the
// editor, and the cases run beside the rest of the tests.
class ProductEditorSnapshot : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gServerError.clear();
        if (!Testing::CPrivateXServer::Start(gServerError) && gServerError.empty())
            gServerError = "unknown reason";
    }
    static void TearDownTestSuite() { Testing::CPrivateXServer::Stop(); }

    void SetUp() override
    {
        if (!gServerError.empty())
            GTEST_SKIP() << "no X server of the test's own: " << gServerError;
    }

    // Where a user's pointer may rest when a host opens the editor: over a
    // control, which paints hovered when the pointer enters it. (A fresh X
    // server's pointer rests at the screen's centre, over the editor too.)
    static void RestPointerOverTheVolumeKnob()
    {
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "cannot open the test's X server";
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, kVolumeKnobX, kVolumeKnobY);
        XSync(display, False);
        XCloseDisplay(display);
    }

    SHostRun Snapshot(std::vector<std::string> extra) const
    {
        RestPointerOverTheVolumeKnob();
        // The host grabs from the first 100 ms on and takes the picture once
        // the editor says it has settled (loads done, history quiet, its
        // OpenGL layer drawn, nothing left to paint).
        std::vector<std::string> args = {"snapshot", TAVORIN_PRODUCT_BUNDLE_PATH, "--wait-ms", "100"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunHost(mScratch, args);
    }

    CScratchFolder mScratch;

private:
    static inline std::string gServerError;
};

TEST_F(ProductEditorSnapshot, ShowsTheProductGuiAtItsDesignSize)
{
    const SHostRun run = Snapshot({"--out", "editor.png"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_EQ(ValueAfter(run.mStdout, "snapshot ", "width"), std::to_string(kEditorWidth)) << run.mStdout;
    EXPECT_EQ(ValueAfter(run.mStdout, "snapshot ", "height"), std::to_string(kEditorHeight)) << run.mStdout;
    ExpectNothingHovered(mScratch / "editor.png");
    ExpectMatchesStoredPicture(mScratch / "editor.png", "ProductEditor.png");
}
TEST_F(ProductEditorSnapshot, TheSelectedZoneTileShowsItsWaveformDrawnThroughOpenGL)
{
    // Zone 1 plays the factory saw; its waveform viewer draws through the
    // editor's OpenGL context, under the tile's painted background.
    const SHostRun run = Snapshot({"--out", "editor.png"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    struct Case
    {
        int x;
        int y;
        int r;
        int g;
        int b;
    };
    const Case cases[] = {
        // The waveform strip, in the accent colour, above the tile's copy
        // mark (which starts at y 197).
        {70, 189, 235, 132, 52},
        {100, 190, 235, 132, 52},
        {70, 185, 29, 22, 19}, // the selected tile around it
        {70, 194, 29, 22, 19},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(PixelNear(mScratch / "editor.png", c.x, c.y, c.r, c.g, c.b)) << c.x << "," << c.y;
}

TEST_F(ProductEditorSnapshot, OnADisplayWithoutOpenGLTheEditorPaintsInSoftware)
{
    // An X server of its own without the GLX extension: the editor must not
    // attach an OpenGL context there (the toolkit's render thread would not
    // survive it) and shows the same GUI, the waveform left blank.
    int code = 0;
    const std::string output = RunCommand(
        "TAVORIN_ROOT='" + mScratch.GetPath().string() +
            "' TAVORIN_TEST=1 xvfb-run -a -s '-extension GLX -screen 0 1920x1080x24 -noreset' "
            "'" TAVORIN_TESTHOST_PATH "' snapshot '" TAVORIN_PRODUCT_BUNDLE_PATH "' --wait-ms 1500 --out '" +
            (mScratch / "editor.png").string() + "' 2>&1",
        code);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("snapshot width 1300 height 800"), std::string::npos) << output;
    EXPECT_TRUE(PixelNear(mScratch / "editor.png", 70, 189, 29, 21, 18)) << "the tile, without its waveform";
    EXPECT_TRUE(PixelNear(mScratch / "editor.png", 200, 203, 12, 13, 16));
}

TEST_F(ProductEditorSnapshot, ReopenedAndSideBySideEditorsAllShowTheSameGui)
{
    // The first instance's editor is opened and closed five times; then three
    // instances keep their editors open together while each is photographed.
    const SHostRun run = Snapshot({"--reopen", "5", "--instances", "3", "--out", "editor.png"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    const auto lines = LinesStartingWith(run.mStdout, "snapshot ");
    ASSERT_EQ(lines.size(), 3u) << run.mStdout;
    for (int k = 1; k <= 3; ++k)
    {
        const std::string name = "editor-" + std::to_string(k) + ".png";
        EXPECT_NE(lines[static_cast<size_t>(k - 1)].find("width 1300 height 800"), std::string::npos)
            << lines[static_cast<size_t>(k - 1)];
        ExpectNothingHovered(mScratch / name);
        if (std::getenv("TAVORIN_UPDATE_GOLDEN") == nullptr)
            ExpectMatchesStoredPicture(mScratch / name, "ProductEditor.png");
    }
}
TEST_F(ProductEditorSnapshot, AWindowPassingOverTheEditorIsNotPhotographed)
{
    // The first grabs come while the other window lies over the editor;
    // the picture is the editor's alone, once that window has gone.
    CCoveringWindow cover(std::chrono::seconds(2));
    ASSERT_TRUE(cover.IsOpen());
    RestPointerOverTheVolumeKnob();
    const SHostRun run = RunHost(
        mScratch, {"snapshot", TAVORIN_PRODUCT_BUNDLE_PATH, "--wait-ms", "100", "--out", "editor.png"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    ASSERT_TRUE(cover.HasCovered());
    ExpectNothingHovered(mScratch / "editor.png");
    ExpectMatchesStoredPicture(mScratch / "editor.png", "ProductEditor.png");
}

TEST_F(ProductEditorSnapshot, AContentScaleOutsideWhatHostsAskIsRefusedClearly)
{
    for (const char* scale : {"0", "0.1", "5", "nan", "big"})
    {
        const SHostRun run = Snapshot({"--scale", scale, "--out", "editor.png"});
        EXPECT_EQ(run.mExitCode, 2) << scale;
        EXPECT_NE(run.mStderr.find("--scale"), std::string::npos) << scale << ": " << run.mStderr;
        EXPECT_FALSE(std::filesystem::exists(mScratch / "editor.png")) << scale;
    }
}

struct HostScaleCase
{
    const char* mScale;
    int mWidth;
    int mHeight;
    const char* mPicture;
    // A point of the selected zone tile's waveform strip, drawn through
    // OpenGL: it must follow the scale with the painted parts.
    int mStripX;
    int mStripY;
};

class ProductEditorHostScale : public ProductEditorSnapshot, public testing::WithParamInterface<HostScaleCase>
{
};

TEST_P(ProductEditorHostScale, TheWholeEditorFollowsTheHostsContentScale)
{
    const HostScaleCase& c = GetParam();
    const SHostRun run = Snapshot({"--scale", c.mScale, "--out", "editor.png"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_EQ(ValueAfter(run.mStdout, "snapshot ", "width"), std::to_string(c.mWidth)) << run.mStdout;
    EXPECT_EQ(ValueAfter(run.mStdout, "snapshot ", "height"), std::to_string(c.mHeight)) << run.mStdout;
    EXPECT_TRUE(PixelNear(mScratch / "editor.png", c.mStripX, c.mStripY, 235, 132, 52))
        << "the waveform strip did not scale with the editor";
    ExpectNothingHovered(mScratch / "editor.png", std::atof(c.mScale));
    ExpectMatchesStoredPicture(mScratch / "editor.png", c.mPicture);
}

INSTANTIATE_TEST_SUITE_P(Scales, ProductEditorHostScale,
                         testing::Values(HostScaleCase{"0.75", 975, 600, "ProductEditor-075.png", 75, 142},
                                         HostScaleCase{"1.25", 1625, 1000, "ProductEditor-125.png", 125,
                                                       237}),
                         [](const auto& info)
                         { return std::string(info.param.mScale[0] == '0' ? "Scale75" : "Scale125"); });
} // namespace
} // namespace Velkaro::IntegrationTests
