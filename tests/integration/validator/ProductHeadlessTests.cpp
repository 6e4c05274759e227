// The product without an X display, as a headless render runs it: it plays,
// its editor refuses to open, and it connects to no X server at all, the
// one at ":0" included, where the toolkit would go on its own when DISPLAY
// is not set.

#include "BundleHost.h"

#include "HostRunner.h"

#include "pluginterfaces/gui/iplugview.h"

#include "tests/support/TempRoot.h"

#include <fst/aeffectx.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;
using Velkaro::PluginChecks::CVst2Effect;
using Velkaro::PluginChecks::CVst3Instance;

constexpr const char* kHeadlessCase = "ProductHeadless.PlaysAndRefusesItsEditorWithoutADisplay";

// DISPLAY unset for the scope, its value back afterwards.
class NoDisplayScope
{
public:
    NoDisplayScope()
    {
        if (const char* display = std::getenv("DISPLAY"))
            mPrevious = display;
        ::unsetenv("DISPLAY");
    }
    ~NoDisplayScope()
    {
        if (mPrevious)
            ::setenv("DISPLAY", mPrevious->c_str(), 1);
    }
    NoDisplayScope(const NoDisplayScope&) = delete;
    NoDisplayScope& operator=(const NoDisplayScope&) = delete;

private:
    std::optional<std::string> mPrevious;
};

// Both entries, as a render with no display uses them: a note sounds, and
// each refuses to open an editor (there is no display to show it on)
// instead of making one on a display nobody named.
TEST(ProductHeadless, PlaysAndRefusesItsEditorWithoutADisplay)
{
    NoDisplayScope noDisplay;
    Velkaro::Testing::TempRoot root("tavorin-headless");
    {
        CVst3Instance vst3;
        ASSERT_TRUE(vst3.IsValid());
        ASSERT_TRUE(vst3.Start(48000.0, 512));
        const Velkaro::PluginChecks::SStereo out =
            vst3.Render(24000, 512, {Velkaro::PluginChecks::NoteOn(60, 0.8f, 0)});
        EXPECT_GT(Velkaro::PluginChecks::Peak(out.mLeft), 1e-3f) << "the note did not sound";
        Steinberg::IPlugView* view = vst3.Controller()->createView(Steinberg::Vst::ViewType::kEditor);
        EXPECT_EQ(view, nullptr) << "an editor was made with no display";
        if (view != nullptr)
            view->release();
        vst3.Stop();
    }
    CVst2Effect vst2;
    ASSERT_TRUE(vst2.IsValid());
    vst2.Start(48000.0f, 512);
    const Velkaro::PluginChecks::SStereo out = vst2.Render(24000, 512, {{0, 60, 100, 12000}});
    EXPECT_GT(Velkaro::PluginChecks::Peak(out.mLeft), 1e-3f) << "the note did not sound";
    ERect* rect = nullptr;
    EXPECT_EQ(vst2.Call(effEditGetRect, 0, 0, &rect), 0);
    // Any window id: the effect must refuse before it looks at it.
    EXPECT_EQ(vst2.Call(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<intptr_t>(1))), 0);
}

// The case above in a world of its own (mount and network namespaces) whose
// only X server is a fresh one at ":0", which logs every client that
// connects: the case passes, and no client ever connected.
TEST(ProductHeadless, ARenderWithoutADisplayConnectsToNoXServer)
{
    int status = -1;
    Velkaro::IntegrationTests::RunCommand("command -v Xvfb unshare mount >/dev/null 2>&1", status);
    if (status != 0)
        GTEST_SKIP() << "Xvfb, unshare or mount is not installed";
    if (::geteuid() != 0)
        GTEST_SKIP() << "an X server of its own at :0 needs namespaces only root may make";
    Velkaro::IntegrationTests::RunCommand("unshare --mount --net true >/dev/null 2>&1", status);
    if (status != 0)
        GTEST_SKIP() << "this machine refuses new mount and network namespaces";
    Velkaro::Testing::TempRoot scratch("tavorin-headless-x");
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path ready = scratch.GetPath() / "ready";
    const fs::path audit = scratch.GetPath() / "audit.log";
    const fs::path caseOutput = scratch.GetPath() / "case.log";
    // The server says it is ready by writing its display number; the wait
    // for that is bounded by the timeout.
    std::ostringstream script;
    script << "set -e\n"
           << "[ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix\n"
           << "mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix\n"
           << "Xvfb :0 -nolock -nolisten tcp -audit 4 -displayfd 3 3>'" << ready.string() << "' 2>'"
           << audit.string() << "' & server=$!\n"
           << "timeout 60 sh -c 'until [ -s \"$0\" ]; do sleep 0.05; done' '" << ready.string() << "'\n"
           << "set +e\n"
           << "env -u DISPLAY TAVORIN_TEST=1 '" << self.string() << "' --gtest_filter=" << kHeadlessCase
           << " >'" << caseOutput.string() << "' 2>&1\n"
           << "result=$?\n"
           << "kill $server; wait $server\n"
           << "exit $result\n";
    const fs::path scriptFile = scratch.GetPath() / "run.sh";
    Velkaro::IntegrationTests::WriteWholeFile(scriptFile, script.str());
    const std::string output = Velkaro::IntegrationTests::RunCommand(
        "timeout 240 unshare --mount --net --propagation private sh '" + scriptFile.string() + "' 2>&1",
        status);
    const std::string caseLog = Velkaro::IntegrationTests::ReadWholeFile(caseOutput);
    const std::string auditLog = Velkaro::IntegrationTests::ReadWholeFile(audit);
    ASSERT_FALSE(Velkaro::IntegrationTests::ReadWholeFile(ready).empty())
        << "the X server never started: " << output;
    EXPECT_EQ(status, 0) << output << caseLog;
    EXPECT_NE(caseLog.find("[  PASSED  ] 1 test"), std::string::npos) << caseLog;
    EXPECT_EQ(auditLog.find("connected"), std::string::npos) << "a client connected to the X server at :0:\n"
                                                             << auditLog;
}

} // namespace
