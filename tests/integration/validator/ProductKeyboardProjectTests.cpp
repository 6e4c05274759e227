// A controller keyboard's browsing while a concert project is open in the
// editor: the musician's MIDI configuration assigns the keyboard's encoders
// and pushes to the instrument's browsing parameters, and the host passes
// the controllers on. The project is the one the playlist of an older
// version became at the first start; a playlist bundle imported through
// the instance's remote console adds a second playlist to it. The filter
// encoder then jumps from playlist to playlist, the preset encoder steps
// from entry to entry, and their pushes load the entry reached; what is
// loaded is read from the host's state. Needs an X server (xvfb-run).
#include "BundleHost.h"
#include "InstanceMidiConfig.h"
#include "KeyboardHost.h"
#include "OlderVersionPlaylist.h"
#include "ParameterTitles.h"

#include "tests/support/KeyboardBrowsingControls.h"
#include "tests/support/WaitUntil.h"

#include "ipc/IPCClient.h"
#include "wrapperlib/src/vst3/IStandaloneHostLink.h"
#include "ziptool/src/DeflatedArchive.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Last: Xlib's macros would rename what the headers above declare.
#include <X11/Xlib.h>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;
using Velkaro::Testing::EControl;
namespace fs = std::filesystem;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// What the standalone-host link takes as "serve the remote console" and as
// "tell whether the editor has settled", and the kind of its answer.
constexpr int32 kConsoleRequest = 1;
constexpr int32 kSettledRequest = 2;
constexpr int32_t kSettledAnswer = 3;
constexpr const char* kConsoleService = "Tavorin.control";
constexpr int kConsoleReplyMs = 30000;

const fs::path kFactory =
    fs::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/Presets/Tavorin/Factory";

fs::path Root()
{
    return fs::path(std::getenv("TAVORIN_ROOT"));
}

// The instrument's data folder under the program's root.
fs::path DataFolder()
{
    return Root() / ".local/share/Velkaro/Tavorin";
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::trunc) << text;
}

// What a case leaves under the program's root for the next instance to
// find: the instrument's data folder (its projects, playlists and preset
// database), its preferences and the user's documents. The cases of one
// process share the root (the plug-in resolves its folders once in a
// process): each case's instance starts as at the first start of a version
// that finds an older version's playlist, and the case leaves nothing
// behind, when it fails as well.
class CFirstStartWithAnOlderPlaylist
{
public:
    CFirstStartWithAnOlderPlaylist()
    {
        RemoveWhatACaseLeaves();
        LeaveAnOlderVersionsPlaylist();
    }
    ~CFirstStartWithAnOlderPlaylist() { RemoveWhatACaseLeaves(); }
    CFirstStartWithAnOlderPlaylist(const CFirstStartWithAnOlderPlaylist&) = delete;
    CFirstStartWithAnOlderPlaylist& operator=(const CFirstStartWithAnOlderPlaylist&) = delete;

private:
    static void RemoveWhatACaseLeaves()
    {
        std::error_code ignored;
        for (const fs::path& folder :
             {DataFolder(), Root() / ".config/Velkaro/Tavorin", Root() / "Documents", Root() / "stage"})
            fs::remove_all(folder, ignored);
    }
};

// A playlist bundle as the plug-in exports one, in the user's documents
// (the console opens files there only): a ZIP archive of one folder named
// like the archive, holding the playlist file and the playlist's folder
// with its presets' files.
fs::path MakePlaylistBundle(const std::string& playlist, const std::vector<std::string>& presets)
{
    const fs::path stage = Root() / "stage";
    const fs::path folder = stage / (playlist + ".bsplaylist");
    fs::create_directories(folder / playlist);
    std::string concert = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n  <playlist name=\"" +
                          playlist + "\" notes=\"\">\n";
    for (const std::string& preset : presets)
    {
        const std::string name = fs::path(preset).filename().string();
        fs::copy_file(kFactory / preset, folder / playlist / name);
        concert += "    <preset name=\"" + name + "\" path=\"" + name + "\"/>\n";
    }
    WriteText(folder / "plugin.concert.xml", concert + "  </playlist>\n</rootnode>\n");
    const fs::path archive = Root() / "Documents" / (playlist + ".bsplaylist");
    fs::create_directories(archive.parent_path());
    EXPECT_TRUE(Velkaro::DeflatedArchive::WriteFolder(stage.string(), archive.string()));
    fs::remove_all(stage);
    return archive;
}

// A host's X error handler: Xlib's own ends the process at the first error,
// and on a server without a window manager the toolkit's window-manager
// property lookups meet unknown atoms.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// One instance whose MIDI configuration puts the keyboard's encoders and
// pushes on the browsing parameters, with its editor open in a host window
// and, in it, the project the older playlist became, to which the console
// has added the playlist "Encore". The open project's playlists, in order:
// "Opening" (Warm Pad, Square Bass) and "Encore" (Saw Bass, Mallets).
class CKeyboardProject final : public Velkaro::JuceVelkaroLib::IStandaloneHost
{
public:
    CKeyboardProject() : mConfiguration(KeyboardAssignmentsOfTheBundle())
    {
        EXPECT_TRUE(mInstance.Start(kRate, kBlock, Vst::kRealtime));
        mHelpers = KeyboardHelpers(mInstance);
        EXPECT_EQ(mInstance.Component()->queryInterface(Velkaro::WrapperLib::kStandaloneHostLinkIid,
                                                        reinterpret_cast<void**>(&mLink)),
                  kResultOk);
        if (mLink != nullptr)
        {
            mLink->SetStandaloneHostListener(this);
            mLink->OnStandaloneHostMessage(kConsoleRequest, nullptr);
        }
    }
    ~CKeyboardProject() override
    {
        if (mView)
        {
            mView->removed();
            mView = nullptr;
        }
        if (mDisplay != nullptr)
        {
            XDestroyWindow(mDisplay, mParent);
            XCloseDisplay(mDisplay);
        }
        if (mLink != nullptr)
        {
            mLink->SetStandaloneHostListener(nullptr);
            mLink->release();
        }
    }
    CKeyboardProject(const CKeyboardProject&) = delete;
    CKeyboardProject& operator=(const CKeyboardProject&) = delete;

    // The older playlist taken in, the editor open and settled, then the
    // bundle imported into the open project. Fails the case otherwise.
    void OpenTheProject()
    {
        ASSERT_NE(mLink, nullptr) << "the instance offers no standalone-host link";
        ASSERT_TRUE(Velkaro::Testing::WaitUntil(
            [] { return !fs::exists(DataFolder() / "User/plugin.playlist.xml"); }))
            << "the older version's playlist was never taken in";
        XSetErrorHandler(IgnoreXError);
        mDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(mDisplay, nullptr) << "no X server: run under xvfb-run";
        mParent = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1600, 1200, 0, 0, 0);
        XMapWindow(mDisplay, mParent);
        XSync(mDisplay, False);
        mView = owned(mInstance.Controller()->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(mView);
        ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mParent), kPlatformTypeX11EmbedWindowID),
                  kResultTrue);
        ASSERT_TRUE(Velkaro::Testing::WaitUntil([&] { return EditorSettled(); }))
            << "the editor never settled: " << mUnsettled;
        const fs::path bundle = MakePlaylistBundle("Encore", {"Basses/Saw Bass", "Keys/Mallets"});
        ASSERT_EQ(Console("import " + bundle.string()), "") << "the console refused the playlist bundle";
    }

    void Turn(EControl encoder, int steps)
    {
        Velkaro::Testing::TurnEncoder([this](EControl control, int dataByte) { Send(control, dataByte); },
                                      encoder, steps);
    }
    void Press(EControl push)
    {
        Velkaro::Testing::PressButton([this](EControl control, int dataByte) { Send(control, dataByte); },
                                      push);
    }
    std::string Playing() { return PresetOf(mInstance.GetState()).mName; }

    void OnPluginNotification(int32_t kind, const char* text) override
    {
        if (kind == kSettledAnswer)
            mUnsettled = text == nullptr ? "" : text;
    }

private:
    void Send(EControl control, int dataByte)
    {
        EXPECT_EQ(mInstance.Controller()->setParamNormalized(mHelpers[control], dataByte / 127.0), kResultOk);
        mInstance.Render(kBlock, kBlock, {});
    }

    // The answer comes back, as notification, before the request returns.
    bool EditorSettled()
    {
        mUnsettled = "no answer";
        mLink->OnStandaloneHostMessage(kSettledRequest, nullptr);
        return mUnsettled.empty();
    }

    // One command line sent to the instance's console, as a console program
    // of the user sends it; the reply.
    std::string Console(const std::string& line)
    {
        Velkaro::IPC::IPCClient client("keyboard-project-cases", kConsoleService, 1, {}, kConsoleReplyMs,
                                       false, false);
        // The console binds its socket on its own worker.
        EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return !client.Connect().first; }))
            << "the console never listened";
        std::string reply = "no reply";
        EXPECT_FALSE(client.SendRequest(line, false)) << line;
        EXPECT_FALSE(client.WaitReply(reply)) << line;
        return reply;
    }

    CFirstStartWithAnOlderPlaylist mFirstStart;
    CInstanceMidiConfig mConfiguration;
    CVst3Instance mInstance;
    std::map<EControl, Vst::ParamID> mHelpers;
    Velkaro::WrapperLib::IStandaloneHostLink* mLink = nullptr;
    std::string mUnsettled;
    Display* mDisplay = nullptr;
    Window mParent = 0;
    IPtr<IPlugView> mView;
};

// One encoder turned, then its push; the preset it must then play.
struct SStep
{
    int mSteps;
    const char* mPlays;
    const char* mWhy;
};

// Each turn alone loads nothing, the push then loads the entry reached.
void TurnAndPush(CKeyboardProject& keyboard, EControl encoder, EControl push, const SStep& step)
{
    SCOPED_TRACE(step.mWhy);
    const std::string before = keyboard.Playing();
    keyboard.Turn(encoder, step.mSteps);
    EXPECT_EQ(keyboard.Playing(), before) << "the turn alone loaded a preset";
    keyboard.Press(push);
    EXPECT_EQ(keyboard.Playing(), step.mPlays);
}

// The filter encoder stands on the first entry of a playlist, one playlist
// a detent: on from none, the first playlist's; no further than the last
// playlist; back from the first, on none, so that the push loads nothing.
TEST(ProductKeyboardProject, TheFilterEncoderJumpsFromPlaylistToPlaylistAndItsPushLoadsTheEntry)
{
    CKeyboardProject keyboard;
    ASSERT_NO_FATAL_FAILURE(keyboard.OpenTheProject());
    const SStep steps[] = {
        {1, "Warm Pad", "on from no entry: the first playlist"},
        {1, "Saw Bass", "on: the second playlist"},
        {1, "Saw Bass", "on from the last playlist: it stays"},
        {-1, "Warm Pad", "back: the first playlist"},
        {-1, "Warm Pad", "back from the first playlist: no entry, nothing loaded"},
        {2, "Saw Bass", "two on from no entry: the second playlist"},
    };
    for (const SStep& step : steps)
        TurnAndPush(keyboard, EControl::kFilterEncoder, EControl::kFilterPush, step);
}

// The preset encoder steps through the open project's entries one at a
// time, from the playlist's first entry on, across from one playlist into
// the next and back, passing over the second playlist's header; it stops
// at the last entry. It steps on from the entry the filter encoder jumped
// to.
TEST(ProductKeyboardProject, ThePresetEncoderStepsThroughTheEntriesOfTheOpenProjectsPlaylists)
{
    CKeyboardProject keyboard;
    ASSERT_NO_FATAL_FAILURE(keyboard.OpenTheProject());
    const SStep steps[] = {
        {1, "Warm Pad", "on from no entry: the first entry"},
        {1, "Square Bass", "on"},
        {1, "Saw Bass", "on into the second playlist"},
        {1, "Mallets", "on"},
        {1, "Mallets", "on from the last entry: it stays"},
        {-2, "Square Bass", "two back into the first playlist"},
    };
    for (const SStep& step : steps)
        TurnAndPush(keyboard, EControl::kPresetEncoder, EControl::kPresetPush, step);
    TurnAndPush(keyboard, EControl::kFilterEncoder, EControl::kFilterPush,
                {1, "Saw Bass", "the filter encoder on: the second playlist"});
    TurnAndPush(keyboard, EControl::kPresetEncoder, EControl::kPresetPush,
                {-1, "Square Bass", "the preset encoder back from there"});
}

// The next and previous buttons load the neighbouring entry of the open
// project at once, from the entry playing: on from none the first, across
// from one playlist into the next and back, and nothing past the last.
TEST(ProductKeyboardProject, TheNextAndPreviousButtonsLoadTheNeighbouringEntryOfThePlaylists)
{
    CKeyboardProject keyboard;
    ASSERT_NO_FATAL_FAILURE(keyboard.OpenTheProject());
    const struct
    {
        EControl mButton;
        const char* mPlays;
        const char* mWhy;
    } presses[] = {
        {EControl::kNext, "Warm Pad", "next from no entry: the first entry"},
        {EControl::kNext, "Square Bass", "next"},
        {EControl::kNext, "Saw Bass", "next into the second playlist"},
        {EControl::kNext, "Mallets", "next"},
        {EControl::kNext, "Mallets", "next from the last entry: it stays"},
        {EControl::kPrevious, "Saw Bass", "previous"},
        {EControl::kPrevious, "Square Bass", "previous into the first playlist"},
    };
    for (const auto& press : presses)
    {
        SCOPED_TRACE(press.mWhy);
        keyboard.Press(press.mButton);
        EXPECT_EQ(keyboard.Playing(), press.mPlays);
    }
}

} // namespace
