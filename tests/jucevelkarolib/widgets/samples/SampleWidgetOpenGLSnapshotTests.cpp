// ctest-labels: tsan
// The OpenGL passes of the sample widgets, each drawn once into a real
// OpenGL context and checked against its stored picture.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/samples/SampleMarker.h"
#include "jucevelkarolib/src/widgets/samples/SampleViewer.h"
#include "jucevelkarolib/src/widgets/samples/SampleWaveformViewer.h"
#include "tests/jucevelkarolib/support/SnapshotComparison.h"
#include "tests/jucevelkarolib/widgets/SampleFileTestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::SampleWaveformViewer;
using WidgetTest::SmartComponent;

// Left: one slow sine period at 0.8; right: a falling ramp at half scale.
float SnapshotSampleValue(int channel, int frame)
{
    // Over the 2000 frames written below, t runs from 0 to 0.9995: the left channel peaks at 0.8
    // in frame 500, and the right one falls from 0.5 to 0.00025.
    const float t = static_cast<float>(frame) / 2000.0f;
    if (channel == 0)
        return 0.8f * std::sin(2.0f * juce::MathConstants<float>::pi * t);
    return 0.5f - t * 0.5f;
}

// SetUp writes the sample file and fills the parameter table, BuildWidgets builds all three
// widgets from one GUI text, and RenderAlone then takes them out of the root one at a time. A
// widget can therefore be rendered once per BuildWidgets call.
class SampleWidgetOpenGLSnapshotTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // canonical throws for a path that does not exist, so the resource folder has to be there
        // before this line; the base SetUp runs first for that reason.
        mFolder = fs::canonical(mResources) / "wavs";
        fs::create_directories(mFolder);
        SampleFileTest::WriteWav(mFolder / "stereo.wav", 2, 2000, 44100.0, SnapshotSampleValue);
        WidgetTest::WidgetParam sample{"Sample"};
        sample.isData = true;
        mTable.parameters[5] = sample;
        const char* names[] = {"Sample Start", "Sample End", "Loop Start", "Loop End", "Loop Active"};
        const float values[] = {0.1f, 0.9f, 0.3f, 0.7f, 1.0f};
        // Ids 10 to 14 take their names and values in array order. BuildWidgets reads the names
        // back as parameter titles, so its loops have to cover the same ids.
        for (std::uint32_t i = 0; i < 5; ++i)
        {
            mTable.parameters[10 + i] = WidgetTest::WidgetParam{names[i]};
            mTable.parameters[10 + i].value = values[i];
        }
    }

    bool BuildWidgets()
    {
        std::string markerParams;
        for (std::uint32_t id = 10; id < 15; ++id)
            markerParams += R"(<multiple_params param=")" + std::to_string(id) + R"(" title=")" +
                            mTable.parameters[id].name + R"("/>)";
        const std::string size = R"(x="0" y="0" w="64" h="64")";
        const std::string text =
            R"(<?xml version="1.0" encoding="utf-8"?><rootnode>)"
            R"(<multi_sample_memory title="mem" memory-index="1"><multiple_params param="5" title="a"/>)"
            R"(</multi_sample_memory><components x="0" y="0" w="600" h="400">)"
            R"(<samplewaveformviewer title="waveform" param="5" )" +
            size +
            R"( curve-color="FF00FF00" glow-color="FF2060FF"/>)"
            R"(<sampleviewer title="viewer" memory-index="1" listen-slot="0" )" +
            size +
            R"( fg-color="FFFFC000"/>)"
            R"(<samplemarker title="markers" )" +
            size + R"( loop-fill-color="404080FF">)" + markerParams +
            "</samplemarker></components><actions/></rootnode>";
        ToolkitTest::WriteFile(mResources / "snapshot_gui.xml", text);
        if (!mBuilder->BuildUI((mResources / "snapshot_gui.xml").string(), "", true))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return false;
        }
        // The markers take their positions from the parameters' changes.
        for (std::uint32_t id = 10; id < 15; ++id)
            mBuilder->Notify(id);
        // The path is stored as plain bytes without a closing zero. It has to be in the table
        // before Notify, which tells the widgets bound to parameter 5 about the change.
        const std::string path = (mFolder / "stereo.wav").string();
        mTable.parameters[5].data.assign(path.begin(), path.end());
        mBuilder->Notify(5);
        auto* waveform = Widget<SampleWaveformViewer>("waveform");
        // The timer callbacks are called by hand, so the picture depends neither on a running
        // message loop nor on how fast the machine is.
        waveform->timerCallback(SampleWaveformViewer::kLoadTimer);
        // The fade-in ends at full strength.
        waveform->stopTimer(SampleWaveformViewer::kFadeTimer);
        for (int tick = 0; tick < 11; ++tick)
            waveform->timerCallback(SampleWaveformViewer::kFadeTimer);
        return true;
    }

    // The OpenGL pass of one built widget, alone in the host's root.
    juce::Image RenderAlone(opengl_test::OpenGLHost& host, const std::string& name)
    {
        // Ownership moves from the root to this function and then on to the host's root. A null
        // result means the name is unknown or was already taken out.
        std::unique_ptr<SmartComponent> owned = mRoot->DetachComponent(name);
        if (owned == nullptr)
        {
            ADD_FAILURE() << "no widget " << name;
            return {};
        }
        SmartComponent* widget = owned.get();
        // addAndMakeVisible only links the component into the tree; AttachComponent takes the
        // ownership. The raw pointer is read before the move, which empties owned.
        host.root.addAndMakeVisible(widget);
        host.root.AttachComponent(std::move(owned));
        widget->SetRenderContext(&host.context);
        widget->UpdateChildBounds();
        std::vector<juce::uint8> pixels;
        // The result is kept and judged only after the clean-up, so a failed frame still closes
        // the widget's OpenGL side and leaves the root empty for the next widget.
        const bool rendered = host.RenderRoot(pixels);
        // This has to come before the root lets go of the widget: widget may no longer be used
        // after RemoveAllAttachedComponents.
        host.RunOnGL([&] { widget->OpenGLContextClosing(); });
        host.root.RemoveAllAttachedComponents();
        if (!rendered)
        {
            ADD_FAILURE() << "no frame for " << name;
            return {};
        }
        constexpr int kSize = opengl_test::OpenGLHost::kSize;
        // Rows read back from OpenGL start at the bottom while image rows start at the top, so row
        // 0 lands in line kSize - 1. Alpha is forced to 1, which leaves only the colours to
        // compare.
        juce::Image image(juce::Image::ARGB, kSize, kSize, true);
        for (int row = 0; row < kSize; ++row)
            for (int x = 0; x < kSize; ++x)
                image.setPixelAt(x, kSize - 1 - row,
                                 opengl_test::OpenGLHost::At(pixels, x, row).withAlpha(1.0f));
        return image;
    }

    fs::path mFolder;
};

TEST_F(SampleWidgetOpenGLSnapshotTest, EachPassDrawsAsStored)
{
    ASSERT_TRUE(BuildWidgets());
    opengl_test::OpenGLHost host;
    // A machine without a usable context skips the test instead of failing it.
    if (!host.Start())
        GTEST_SKIP() << "no OpenGL context here";
    for (const char* name : {"waveform", "viewer", "markers"})
    {
        const juce::Image image = RenderAlone(host, name);
        // RenderAlone returns a null image after recording its failure; stopping here keeps that
        // image out of the comparison.
        ASSERT_TRUE(image.isValid()) << name;
        const std::string file = std::string("SampleWidgetGL_") + name;
        const juce::File stored =
            juce::File(TAVORIN_TEST_DATA_DIR).getChildFile("widgets/golden/" + file + ".png");
        SnapshotComparison::ExpectMatchesStoredPicture(image, stored, file, 24);
    }
}

} // namespace
