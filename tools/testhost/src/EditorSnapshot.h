#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace Velkaro::TestHost
{
class CEditorSettledProbe;

// Opens a plug-in's editor in a top-level window, lets the message loop run
// so the plug-in can attach and paint, then reads the window's pixels back
// from the X server and writes them as PNG. The pixels come from the server
// because a VST3 editor draws into its own embedded X window, which a toolkit
// snapshot of the host-side component would show as an empty frame.
class CEditorSnapshot : private juce::Timer
{
public:
    struct SResult
    {
        int mWidth = 0;
        int mHeight = 0;
    };

    // Must run before anything else touches Xlib. The toolkit only makes Xlib
    // thread-safe and installs non-fatal X error handlers in standalone
    // applications; without this, one failed X request of the plug-in (or of
    // the toolkit, on a server without a window manager) ends the process.
    static void PrepareXlib();

    CEditorSnapshot(juce::AudioPluginInstance& instance, std::string pngPath, int waitMs, float scale = 1.0f);
    ~CEditorSnapshot() override;

    // Runs the message loop on the calling (message) thread until the image is
    // written. Throws CHostError on any failure, after closing the editor.
    SResult Take();
    // Opens the editor, lets the message loop run until it has painted,
    // and closes it again, without reading any pixels.
    void OpenAndClose();

private:
    void timerCallback() override;
    // The editor window's pixels as the X server has them; cover is set to
    // another program's window lying over the editor (0 when none), and
    // pointerWasOver when the X pointer lay over the editor (it is moved off).
    juce::Image GrabWindow(unsigned long& cover, bool& pointerWasOver);

    juce::AudioPluginInstance& mInstance;
    std::string mPngPath;
    int mWaitMs;
    float mScale;
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
    SResult mResult;
    std::string mError;
    bool mGrab = true;
    bool mDone = false;
    // Asks the plug-in whether its editor has settled; null outside Take.
    std::unique_ptr<CEditorSettledProbe> mProbe;
    // The last picture grabbed of a settled editor: the picture is taken
    // once the next grab agrees with it (what the GPU draws may land a
    // moment after the editor has drawn it).
    juce::Image mLastGrab;
    int mGrabs = 0;
    static constexpr int kMostGrabs = 300;
    // When a grab last found another window over the editor (0: never).
    juce::uint32 mLastCoveredAt = 0;
    // The first grab after a cover left: the editor has painted again what
    // the cover hid once a grab differs from it.
    juce::Image mFirstUncovered;
};
} // namespace Velkaro::TestHost
