// The editor of an instance a VST2 host opened, edited with the pointer as a
// musician edits it: what the host is told, what it reads back and what it
// saves. Real pointer events on an X server of the test's own, which must be
// the display the plug-in's toolkit opens: the case is skipped when this
// process opened the plug-in before it could start that server.

#include "BundleHost.h"

#include "tests/support/PrivateXServer.h"
#include "tests/support/WaitUntil.h"
#include "tests/zaminput/RealPointer.h"

#include <fst/aeffectx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Last: Xlib's macros would rename what the headers above declare.
#include <X11/Xlib.h>

namespace
{

using Velkaro::PluginChecks::CVst2Effect;
using Velkaro::Testing::WaitUntil;
using Velkaro::ZamInputTests::CRealPointer;

// The centre of the master VOLUME knob at the editor's largest declared
// resolution; at another resolution it lies in proportion.
constexpr int kDesignWidth = 1300;
constexpr int kDesignHeight = 800;
constexpr int kVolumeKnobX = 934;
constexpr int kVolumeKnobY = 516;

// A host's X error handler: Xlib's own ends the process at the first error,
// and on a server without a window manager the toolkit's window-manager
// property lookups meet unknown atoms.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The effect's parameter values as the host reads them, by index.
std::vector<float> HostValues(const CVst2Effect& effect)
{
    std::vector<float> values;
    for (int index = 0; index < effect.Effect()->numParams; ++index)
        values.push_back(effect.Effect()->getParameter(effect.Effect(), index));
    return values;
}

class ProductVst2Editor : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (Velkaro::PluginChecks::BundleIsOpen())
            gServerError = "the plug-in was opened in this process before the case's X server started";
        else if (!Velkaro::Testing::CPrivateXServer::Start(gServerError) && gServerError.empty())
            gServerError = "no X server could be started";
        if (!gServerError.empty())
            return;
        Velkaro::ZamInputTests::EndTheProgramOnALostServer();
        XSetErrorHandler(IgnoreXError);
    }
    static void TearDownTestSuite()
    {
        Velkaro::ZamInputTests::NoteTheServerEnds();
        Velkaro::Testing::CPrivateXServer::Stop();
    }

    void SetUp() override
    {
        if (!gServerError.empty())
            GTEST_SKIP() << "no X server of the case's own: " << gServerError;
    }

    static inline std::string gServerError;
};

// A drag of the VOLUME knob in the open editor reaches the host as one
// gesture on one parameter (begin, values, end); the value the host then
// reads is the last one it was told, and the state it saves and gives to a
// new instance holds it.
TEST_F(ProductVst2Editor, ADragInTheEditorIsAnEditTheHostReadsAndSaves)
{
    CRealPointer pointer;
    ASSERT_EQ(pointer.GetError(), "");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    effect.Start(48000.0f, 512);

    ERect* rect = nullptr;
    ASSERT_EQ(effect.Call(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const unsigned long window = pointer.OpenHostWindow(width, height);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(effect.Call(effEditOpen, 0, 0, reinterpret_cast<void*>(window)), 1);

    const int knobX = kVolumeKnobX * width / kDesignWidth;
    const int knobY = kVolumeKnobY * height / kDesignHeight;
    // The host window is black until the editor has drawn over it.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const std::vector<unsigned> pixels = pointer.ReadPixels(window, knobX - 10, knobY - 10, 20, 20);
            return std::any_of(pixels.begin(), pixels.end(), [](unsigned pixel) { return pixel != 0; });
        }))
        << "the editor never drew in the host's window";

    const std::vector<float> before = HostValues(effect);
    CVst2Effect::ResetHostCalls();
    int screenX = 0;
    int screenY = 0;
    ASSERT_TRUE(pointer.ToScreen(window, knobX, knobY, screenX, screenY));
    pointer.MoveTo(screenX, screenY);
    pointer.Button(1, true);
    for (int step = 1; step <= 8; ++step)
        pointer.MoveTo(screenX, screenY + step * 10);
    pointer.Button(1, false);
    ASSERT_TRUE(WaitUntil([] { return CVst2Effect::HostCallCount(audioMasterEndEdit) > 0; }))
        << "the drag ended no edit the host was told of";

    EXPECT_EQ(CVst2Effect::HostCallCount(audioMasterBeginEdit), 1);
    EXPECT_EQ(CVst2Effect::HostCallCount(audioMasterEndEdit), 1);
    EXPECT_GT(CVst2Effect::HostCallCount(audioMasterAutomate), 0);
    const int index = CVst2Effect::LastHostCall(audioMasterAutomate).mIndex;
    const float told = CVst2Effect::LastHostCall(audioMasterAutomate).mOpt;
    EXPECT_EQ(CVst2Effect::LastHostCall(audioMasterBeginEdit).mIndex, index);
    EXPECT_EQ(CVst2Effect::LastHostCall(audioMasterEndEdit).mIndex, index);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, effect.Effect()->numParams);
    char name[64] = {}; // as long as hosts hand for a name
    effect.Call(effGetParamName, index, 0, name);
    EXPECT_EQ(std::string(name), "Master Volume") << "the drag moved another parameter than the knob's";
    const std::vector<float> after = HostValues(effect);
    EXPECT_NEAR(after[static_cast<size_t>(index)], told, 1e-6);
    EXPECT_GT(std::fabs(after[static_cast<size_t>(index)] - before[static_cast<size_t>(index)]), 1e-3)
        << "the dragged parameter kept its value";
    for (size_t other = 0; other < after.size(); ++other)
    {
        if (static_cast<int>(other) != index)
        {
            EXPECT_EQ(after[other], before[other]) << "parameter " << other << " moved with the drag";
        }
    }

    // The edit reaches the processor with the next block; the saved state
    // then holds it.
    effect.Render(1024, 512, {});
    const std::vector<char> chunk = effect.GetChunk(false);
    EXPECT_EQ(effect.Call(effEditClose), 0);
    ASSERT_FALSE(chunk.empty());
    CVst2Effect restored;
    ASSERT_TRUE(restored.IsValid());
    restored.Start(48000.0f, 512);
    ASSERT_TRUE(restored.SetChunk(chunk, false));
    EXPECT_NEAR(restored.Effect()->getParameter(restored.Effect(), index), told, 1e-4)
        << "the saved state lost the editor's edit";
}

} // namespace
