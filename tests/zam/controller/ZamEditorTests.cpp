// The product's editor built in-process from the shipped GUI XML, through the
// real plug-in object: the views a host gets, the GUI they share, and the
// picture of every page at every declared resolution.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "wrapperlib/src/gui/JucedBaseView.h"
#include "wrapperlib/src/gui/JucedEditorContent.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"

#include "platform/vst2/src/NKSHostNotifier.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "tests/jucevelkarolib/support/SnapshotComparison.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RestartRecorder.h"
#include "tests/support/UndoClockAhead.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <regex>
#include <string>
#include <thread>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace Velkaro::ZamTests
{
namespace
{

using Steinberg::IPlugView;
using WrapperLib::JucedBaseView;

// Anti-aliased text may differ by this much per channel between runs.
constexpr int kPictureTolerance = 12;

class ZamEditor : public ZamControllerFixture
{
protected:
    // The view embedded in a host window on the display, as a host shows it;
    // the window, to be closed on the message thread after the view.
    std::unique_ptr<juce::Component> AttachToHostWindow(IPlugView& view)
    {
        // A bare X server lacks the window manager's atoms the toolkit sets.
        Testing::IgnoreXErrors();
        std::unique_ptr<juce::Component> host;
        void* handle = nullptr;
        OnMessageThread(
            [&]
            {
                host = std::make_unique<juce::Component>("Host Window");
                host->setBounds(0, 0, 1300, 900);
                host->addToDesktop(0);
                host->setVisible(true);
                handle = host->getWindowHandle();
            });
        EXPECT_NE(handle, nullptr);
        EXPECT_EQ(view.attached(handle, Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
        return host;
    }

    juce::Image PaintGui()
    {
        juce::Image image;
        OnMessageThread(
            [&]
            {
                auto* view = mController->GetEditorGui().GetViewComp();
                ASSERT_NE(view, nullptr);
                image = SnapshotComparison::PaintWithNothingHovered(*view, true);
            });
        return image;
    }
};

TEST_F(ZamEditor, BuildsTheGuiOnTheFirstViewAndSharesItWithTheNextOnes)
{
    IPlugView* first = mController->createView("editor");
    ASSERT_NE(first, nullptr);
    auto* builder = mController->GetUIBuilder(0);
    auto* gui = mController->GetEditorGui().GetViewComp();
    ASSERT_NE(builder, nullptr);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(builder->GetLastError(), "");
    EXPECT_NE(builder->FindComponent("PresetArea"), nullptr);
    EXPECT_NE(mController->GetGuiElementRegistry().mComponents.FindTopLevel("zam_multi_sample_memory"),
              nullptr)
        << "the product's builder knows the product's sample memory";
    EXPECT_NE(dynamic_cast<JuceVelkaroLib::PresetSavePopup*>(
                  builder->FindComponent(JuceVelkaroLib::PresetSavePopup::kName)),
              nullptr)
        << "the preset save dialog savers look for";
    first->release();
    EXPECT_EQ(mController->GetEditorGui().GetPlugView(), nullptr) << "a destroyed view is still known";

    for (int open = 0; open < 3; ++open)
    {
        IPlugView* next = mController->createView(nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(mController->GetUIBuilder(0), builder) << "the GUI was built again";
        EXPECT_EQ(mController->GetEditorGui().GetViewComp(), gui);
        Steinberg::ViewRect size;
        EXPECT_EQ(next->getSize(&size), Steinberg::kResultOk);
        EXPECT_EQ(size.getWidth(), gui->getWidth());
        EXPECT_EQ(size.getHeight(), gui->getHeight());
        next->release();
    }
}

// Building the editor says how long it took, in whole milliseconds, at the
// level the timing of the plug-in's big steps is read at.
TEST_F(ZamEditor, BuildingTheEditorLogsItsDurationInWholeMilliseconds)
{
    Testing::TempRoot logRoot{"tavorin-create-view"};
    Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\ntiming debug\n");
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    view->release();
    const std::regex line(R"(\| notice +\| .*Create View : [0-9]+ ms\s*$)");
    int found = 0;
    for (const std::string& text : log.GetLines())
        if (text.find("Create View") != std::string::npos)
        {
            ++found;
            EXPECT_TRUE(std::regex_search(text, line)) << text;
            EXPECT_NE(text.find("| timing "), std::string::npos) << text;
        }
    EXPECT_EQ(found, 1);
}

// The instruments' pictures of the preset browser's information panel live in
// the maker's shared folder ("__SHARED__" in their names): building the editor
// works that folder out, so the names resolve to a real path.
TEST_F(ZamEditor, BuildingTheEditorResolvesTheMakersSharedFolder)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    std::string resolved;
    OnMessageThread(
        [&]
        {
            resolved = CSingleton<JuceVelkaroLib::VelkaroImageManager>::GetInstance()->ResolveName(
                "__SHARED__/images/picture.png");
        });
    EXPECT_EQ(resolved.find("__SHARED__"), std::string::npos) << resolved;
    EXPECT_TRUE(std::filesystem::path(resolved).is_absolute()) << resolved;
    const std::string tail = "/Shared/images/picture.png";
    EXPECT_TRUE(resolved.size() > tail.size() &&
                resolved.compare(resolved.size() - tail.size(), tail.size(), tail) == 0)
        << resolved;
    view->release();
}

// Rebuilding the GUI of the open editor gives a whole editor again, whose
// preset browser is bound to the new views; without an editor nothing is
// rebuilt.
TEST_F(ZamEditor, ReloadingTheGuiRebuildsTheOpenEditorAndRebindsTheBrowser)
{
    bool rebuilt = true;
    OnMessageThread([&] { rebuilt = mController->ReloadGui(); });
    EXPECT_FALSE(rebuilt) << "no editor is open";

    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] { rebuilt = mController->ReloadGui(); });
    EXPECT_TRUE(rebuilt);
    auto* builder = mController->GetUIBuilder(0);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetLastError(), "");
    EXPECT_NE(builder->FindComponent("PresetArea"), nullptr);
    EXPECT_TRUE(mController->GetPresetManager()->GetPresetBrowserController().AreViewsAttached());
    Steinberg::ViewRect size;
    EXPECT_EQ(view->getSize(&size), Steinberg::kResultOk);
    EXPECT_EQ(size.getWidth(), mController->GetEditorGui().GetViewComp()->getWidth());
    view->release();
}

// A host lists the instrument with the version its factory's class info
// gives; the editor's footer shows the same one, and the plug-in object's
// own version (checked against the resources) begins with it.
TEST_F(ZamEditor, TheVersionTheHostReadsIsTheOneTheFooterShows)
{
    // The host's reference, given back when the test ends.
    const Steinberg::IPtr<Steinberg::IPluginFactory> factory = Steinberg::owned(GetPluginFactory());
    ASSERT_NE(factory, nullptr);
    Steinberg::FUnknownPtr<Steinberg::IPluginFactory2> factory2(factory);
    ASSERT_TRUE(factory2);
    Steinberg::PClassInfo2 info{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info), Steinberg::kResultOk);
    const std::string hostVersion = info.version;
    EXPECT_FALSE(hostVersion.empty());

    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    auto* builder = mController->GetUIBuilder(0);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetLastError(), "");
    auto* footer = builder->FindComponent("Footer_Version");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->GetText(), "Tavorin " + hostVersion);
    EXPECT_EQ(std::string(WrapperLib::BaseController::PluginVersion).rfind(hostVersion + ".", 0), 0u)
        << WrapperLib::BaseController::PluginVersion;
    view->release();
}

// While the save dialog or the message box shows, the keyboard's browsing
// must not load presets behind it: the editor's GUI hands both to the
// browser controller.
TEST_F(ZamEditor, TheSaveDialogAndTheMessageBoxHoldTheKeyboardsBrowsingWhileTheyShow)
{
    auto* presets = mController->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(presets->HasPresetBrowserController());
    auto& browser = presets->GetPresetBrowserController();
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    for (const char* name : {JuceVelkaroLib::PresetSavePopup::kName, JuceVelkaroLib::MessagePopup::kName})
    {
        SCOPED_TRACE(name);
        auto* dialog = mController->GetUIBuilder(0)->FindComponent(name);
        ASSERT_NE(dialog, nullptr);
        struct Case
        {
            bool visible;
            bool blocks;
        };
        for (const Case& c : {Case{false, false}, Case{true, true}, Case{false, false}})
        {
            OnMessageThread([&] { dialog->setVisible(c.visible); });
            EXPECT_EQ(browser.IsPopupShowing(), c.blocks) << c.visible;
        }
    }
    // A dialog left showing stops blocking once its GUI is gone.
    OnMessageThread(
        [&] {
            mController->GetUIBuilder(0)
                ->FindComponent(JuceVelkaroLib::MessagePopup::kName)
                ->setVisible(true);
        });
    ASSERT_TRUE(browser.IsPopupShowing());
    view->release();
    OnMessageThread([&] { mController->ReleaseGui(); });
    EXPECT_FALSE(browser.IsPopupShowing());
}

TEST_F(ZamEditor, ViewsAcceptOnlyTheX11EmbeddingAndRefuseANullParent)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported(Steinberg::kPlatformTypeX11EmbedWindowID),
              Steinberg::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("NSView"), Steinberg::kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), Steinberg::kResultFalse);
    EXPECT_EQ(view->attached(nullptr, Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultFalse);
    EXPECT_EQ(view->canResize(), Steinberg::kResultFalse);
    EXPECT_EQ(view->getSize(nullptr), Steinberg::kResultFalse);
    view->release();
}

TEST_F(ZamEditor, AViewOutlivingTerminateLeavesNothingDangling)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(mController->terminate(), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetEditorGui().GetViewComp(), nullptr);
    Steinberg::ViewRect size;
    EXPECT_EQ(view->getSize(&size), Steinberg::kResultFalse);
    view->release();
}

// A host may release the plug-in before the view: the view keeps the object
// alive until it goes itself.
TEST_F(ZamEditor, AViewHoldsAReferenceOnThePluginObject)
{
    const auto before = mController->addRef();
    mController->release();
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mController->addRef(), before + 1);
    mController->release();
    EXPECT_EQ(mController->openAboutBox(true), Steinberg::kResultOk);
    EXPECT_EQ(mController->openAboutBox(false), Steinberg::kResultOk) << "a view not attached shows nothing";
    view->release();
    EXPECT_EQ(mController->addRef(), before);
    mController->release();
    EXPECT_EQ(mController->openAboutBox(false), Steinberg::kResultOk) << "without a view";
}

TEST_F(ZamEditor, GuiVisibleFlagFollowsTheCallsAndReturnsThePreviousOne)
{
    EXPECT_FALSE(mController->SetGuiVisible(true));
    EXPECT_TRUE(mController->IsGuiVisible(0));
    EXPECT_TRUE(mController->SetGuiVisible(false));
    EXPECT_FALSE(mController->IsGuiVisible(0));
}

// The view checks its window on a timer: one the host never shows tells the
// plug-in object at its first check, so "GUI Visible" does not stay on.
TEST_F(ZamEditor, AViewTheHostNeverShowsReportsItselfInvisibleAtItsFirstCheck)
{
    mController->SetGuiVisible(true);
    IPlugView* view = mController->createView("editor");
    auto* base = dynamic_cast<Velkaro::WrapperLib::JucedBaseView*>(view);
    ASSERT_NE(base, nullptr);
    // Its own timer may check before this call does: either way the first
    // check tells, and later ones find nothing changed.
    OnMessageThread([&] { base->CheckWindowState(); });
    EXPECT_FALSE(base->IsGuiVisible());
    EXPECT_FALSE(mController->IsGuiVisible(0));
    // Nothing changed since: the next check tells nothing again.
    mController->SetGuiVisible(true);
    OnMessageThread([&] { base->CheckWindowState(); });
    EXPECT_TRUE(mController->IsGuiVisible(0));
    view->release();
}

TEST_F(ZamEditor, TheChosenGuiSizeStaysForReopenedEditorsAndTheNextSession)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    // The user zooms to the size the screen would not have chosen.
    const std::string fitted = mController->GetUIBuilder(0)->GetCurrentResolution();
    const std::string chosen = fitted == "100%" ? "75%" : "100%";
    OnMessageThread([&] { mController->GetUIBuilder(0)->SetResolution(chosen); });
    view->release();

    view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mController->GetUIBuilder(0)->GetCurrentResolution(), chosen)
        << "a reopened editor lost the zoom";
    view->release();

    mController->terminate();
    mController->release();
    mController = new Zam::ZamController();
    mController->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
    ASSERT_EQ(mController->initialize(nullptr), Steinberg::kResultOk);
    view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mController->GetUIBuilder(0)->GetCurrentResolution(), chosen)
        << "the next session forgot the size";
    view->release();
}

TEST_F(ZamEditor, TheStoredGuiSizeOpensTheEditorAtThatSize)
{
    struct Case
    {
        const char* mLabel;
        // Kept as a parameter entry; else as a GUI entry, as earlier
        // versions wrote it.
        bool mParameterEntry;
        float mStored;
        int mWidth;
        int mHeight;
    };
    const Case cases[] = {
        {"75% as a parameter entry", true, 0.0f, 975, 600},
        {"100% as a parameter entry", true, 1.0f, 1300, 800},
        {"75% as an earlier GUI entry", false, 0.0f, 975, 600},
        // Not a size: refused, the screen's choice keeps the size in use.
        {"a value beyond the sizes", true, 7.0f, 975, 600},
    };
    auto& preferences = mController->GetPreferenceStores().GetPreferences(0);
    for (const Case& c : cases)
    {
        preferences.RemoveParamPref("GUI Size");
        preferences.mGuiValues.erase("GUI Size");
        if (c.mParameterEntry)
            preferences.SetFloatPref("GUI Size", c.mStored);
        else
            preferences.SetGuiFloatPref("GUI Size", c.mStored);
        IPlugView* view = mController->createView("editor");
        ASSERT_NE(view, nullptr) << c.mLabel;
        Steinberg::ViewRect size;
        ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk) << c.mLabel;
        EXPECT_EQ(size.getWidth(), c.mWidth) << c.mLabel;
        EXPECT_EQ(size.getHeight(), c.mHeight) << c.mLabel;
        view->release();
    }
}

TEST_F(ZamEditor, TheHostsContentScaleEnlargesTheWholeEditor)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] { mController->GetUIBuilder(0)->SetResolution("100%"); });
    Steinberg::IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(Steinberg::IPlugViewContentScaleSupport::iid,
                                   reinterpret_cast<void**>(&scaling)),
              Steinberg::kResultOk)
        << "hosts cannot tell the editor their scale";
    ASSERT_NE(scaling, nullptr);
    struct Case
    {
        float mScale;
        Steinberg::tresult mResult;
        int mWidth;
        int mHeight;
    };
    const Case cases[] = {
        {1.5f, Steinberg::kResultTrue, 1950, 1200},
        {0.75f, Steinberg::kResultTrue, 975, 600},
        {2.0f, Steinberg::kResultTrue, 2600, 1600},
        // Refused: the size stays that of the last accepted scale.
        {0.0f, Steinberg::kInvalidArgument, 2600, 1600},
        {std::numeric_limits<float>::quiet_NaN(), Steinberg::kInvalidArgument, 2600, 1600},
        {100.0f, Steinberg::kInvalidArgument, 2600, 1600},
        {1.0f, Steinberg::kResultTrue, 1300, 800},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(scaling->setContentScaleFactor(c.mScale), c.mResult) << c.mScale;
        Steinberg::ViewRect size;
        ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
        EXPECT_EQ(size.getWidth(), c.mWidth) << c.mScale;
        EXPECT_EQ(size.getHeight(), c.mHeight) << c.mScale;
        // The host's size constraint follows the scaled size too.
        Steinberg::ViewRect wanted(0, 0, 10, 10);
        ASSERT_EQ(view->checkSizeConstraint(&wanted), Steinberg::kResultOk);
        EXPECT_EQ(wanted.getWidth(), c.mWidth) << c.mScale;
    }
    // The GUI keeps its own size: the scale is the host's, not a resolution.
    EXPECT_EQ(mController->GetEditorGui().GetViewComp()->getWidth(), 1300);
    scaling->release();
    view->release();
}

// A VST2 host that takes the NKS vendor calls.
VstIntPtr ZamNksHost(AEffect*, int opcode, int, VstIntPtr, void* ptr, float)
{
    if (opcode == audioMasterCanDo)
        return ptr != nullptr &&
               std::string(static_cast<const char*>(ptr)) == "NIMKPIVendorSpecificCallbacks";
    return opcode == 35 ? 1 : 0;
}

TEST_F(ZamEditor, UnderAnNksHostEveryEditorStartsItsOwnStateRefresh)
{
    AEffect effect{};
    effect.flags = effFlagsHasEditor;
    NKSHostNotifier nks;
    nks.setEffect(&effect, &ZamNksHost);
    mController->SetNKSHostNotifier(&nks);

    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(mController->GetUIBuilder(0)->HasHostNksCallbacks())
        << "the GUI was not told of the NKS host";
    EXPECT_TRUE(mController->GetEditorGui().HasStateResend());
    view->release();
    view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(mController->GetEditorGui().HasStateResend());
    view->release();

    OnMessageThread([&] { mController->ReleaseGui(); });
    EXPECT_FALSE(mController->GetEditorGui().HasStateResend()) << "a refresh outlived the GUI";
    mController->SetNKSHostNotifier(nullptr);
}

TEST_F(ZamEditor, OrdinaryHostsGetNoStateRefresh)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(mController->GetEditorGui().HasStateResend());
    EXPECT_FALSE(mController->GetUIBuilder(0)->HasHostNksCallbacks());
    view->release();
}

// The content embedded in a host window on the display: the height it may
// take is what is left of the display below its top, never less than the
// fitted minimum in an ordinary host; an NKS host keeps a margin below it
// and has no minimum. A fitted content asks for no further optimising.
TEST_F(ZamEditor, TheContentIsFittedToTheDisplayBelowIt)
{
    AEffect effect{};
    effect.flags = effFlagsHasEditor;
    NKSHostNotifier nks;
    nks.setEffect(&effect, &ZamNksHost);
    for (const bool nksHost : {false, true})
    {
        SCOPED_TRACE(nksHost ? "NKS host" : "ordinary host");
        mController->SetNKSHostNotifier(nksHost ? &nks : nullptr);
        IPlugView* view = mController->createView("editor");
        ASSERT_NE(view, nullptr);
        std::unique_ptr<juce::Component> host = AttachToHostWindow(*view);
        auto* comp = mController->GetEditorGui().GetViewComp();
        ASSERT_NE(comp, nullptr);
        EXPECT_TRUE(Testing::WaitUntil(
            [&]
            {
                bool showing = false;
                OnMessageThread(
                    [&]
                    {
                        const auto* content = comp->GetEditorContent();
                        showing = content != nullptr && content->isShowing();
                    });
                return showing;
            }));
        OnMessageThread(
            [&]
            {
                const auto* content = comp->GetEditorContent();
                ASSERT_NE(content, nullptr);
                const juce::Point<int> top = content->getScreenPosition();
                const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(top);
                ASSERT_NE(display, nullptr);
                const int below = display->userArea.getBottom() - top.y;
                const float scale =
                    comp->GetRenderContext() != nullptr ? comp->GetRenderContext()->scale : 1.0f;
                const int minimum = static_cast<int>(1150 * scale);
                if (nksHost)
                    EXPECT_EQ(comp->GetAvailableHeight(), below - 13);
                else
                {
                    ASSERT_LT(below, minimum) << "the test's display is 1080 pixels high";
                    EXPECT_EQ(comp->GetAvailableHeight(), minimum);
                }
                comp->RequestFitHeight();
                comp->UpdateSize();
                const int target = std::min(comp->GetAvailableHeight(), comp->GetDesignHeight());
                EXPECT_EQ(comp->getHeight(), target);
                EXPECT_FALSE(comp->GetCanOptimizeSize()) << "the content already has its fitted height";
                if (!nksHost)
                {
                    // Made smaller by hand, it stays so until asked again.
                    comp->setSize(comp->getWidth(), target - 100);
                    comp->UpdateSize();
                    EXPECT_EQ(comp->getHeight(), target - 100);
                    EXPECT_TRUE(comp->GetCanOptimizeSize());
                    // The fit comes after the check that tells whether
                    // one could help: the next check says it is done.
                    comp->RequestFitHeight();
                    comp->UpdateSize();
                    EXPECT_EQ(comp->getHeight(), target);
                    comp->UpdateSize();
                    EXPECT_FALSE(comp->GetCanOptimizeSize());
                }
            });
        view->removed();
        view->release();
        // The next GUI is built for the next host.
        OnMessageThread(
            [&]
            {
                host.reset();
                mController->ReleaseGui();
            });
    }
    mController->SetNKSHostNotifier(nullptr);
}

// The editor's own keys: ctrl+F is the search field's, Escape the GUI's and
// ctrl with plus or minus the zoom's, each only with exactly its modifiers
// (plus also with shift, which types it on many keyboards); any other key
// passes to the host.
TEST_F(ZamEditor, TheSearchAndEscapeKeysAreTakenOnlyWithTheirOwnModifiers)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    std::unique_ptr<juce::Component> host = AttachToHostWindow(*view);
    const struct
    {
        const char* label;
        juce::KeyPress key;
        bool taken;
    } cases[] = {
        {"ctrl+f", juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'), true},
        {"ctrl+F", juce::KeyPress('F', juce::ModifierKeys::ctrlModifier, 'F'), true},
        {"ctrl+shift+f",
         juce::KeyPress('f', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'F'),
         false},
        {"ctrl+alt+f",
         juce::KeyPress('f', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 'f'), false},
        {"f", juce::KeyPress('f', juce::ModifierKeys(), 'f'), false},
        {"Escape", juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys(), 27), true},
        {"Escape without a character", juce::KeyPress(juce::KeyPress::escapeKey), true},
        {"shift+Escape", juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 27),
         false},
        {"ctrl+Escape", juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 27),
         false},
        {"ctrl+minus", juce::KeyPress('-', juce::ModifierKeys::ctrlModifier, '-'), true},
        {"ctrl+shift+minus",
         juce::KeyPress('-', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, '_'),
         false},
        {"ctrl+alt+minus",
         juce::KeyPress('-', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, '-'), false},
        {"ctrl+plus", juce::KeyPress('+', juce::ModifierKeys::ctrlModifier, '+'), true},
        {"ctrl+shift+plus",
         juce::KeyPress('+', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, '+'),
         true},
        {"ctrl+alt+plus",
         juce::KeyPress('+', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, '+'), false},
        {"ctrl+shift+alt+plus",
         juce::KeyPress('+',
                        juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier |
                            juce::ModifierKeys::altModifier,
                        '+'),
         false},
        {"plus", juce::KeyPress('+', juce::ModifierKeys(), '+'), false},
    };
    OnMessageThread(
        [&]
        {
            auto* comp = mController->GetEditorGui().GetViewComp();
            ASSERT_NE(comp, nullptr);
            auto* content = comp->GetEditorContent();
            ASSERT_NE(content, nullptr);
            for (const auto& c : cases)
                EXPECT_EQ(content->keyPressed(c.key), c.taken) << c.label;
        });
    view->removed();
    view->release();
    OnMessageThread([&] { host.reset(); });
}

TEST_F(ZamEditor, EveryEditorOpenedAtAnUnsupportedSampleRateWarns)
{
    Velkaro::Testing::RestartRecorder host;
    mController->setComponentHandler(&host);
    const auto popupShown = [&]
    {
        auto* popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(
            mController->GetUIBuilder(0)->FindComponent(JuceVelkaroLib::MessagePopup::kName));
        return popup != nullptr && popup->isVisible();
    };
    for (const double rate : {48000.0, 192000.0})
    {
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, rate};
        ASSERT_EQ(mController->setupProcessing(setup), Steinberg::kResultOk);
        const int noticesBefore = host.CountHaving(Steinberg::Vst::kLatencyChanged);
        for (int open = 0; open < 2; ++open)
        {
            IPlugView* view = mController->createView("editor");
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(popupShown(), rate > 96000.0) << rate;
            OnMessageThread(
                [&]
                {
                    if (auto* popup =
                            mController->GetUIBuilder(0)->FindComponent(JuceVelkaroLib::MessagePopup::kName))
                        popup->setVisible(false);
                });
            view->release();
        }
        EXPECT_EQ(host.CountHaving(Steinberg::Vst::kLatencyChanged) - noticesBefore, rate > 96000.0 ? 2 : 0)
            << rate;
    }
    mController->setComponentHandler(nullptr);
}

// At either size the footer's nine buttons sit in one row, none on another
// or on the labels at the row's ends, with equal gaps between them.
class ZamEditorFooter : public ZamEditor, public testing::WithParamInterface<const char*>
{
};

TEST_P(ZamEditorFooter, TheButtonsSpreadEvenlyBetweenTheVersionAndTheMaker)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread(
        [&]
        {
            auto* builder = mController->GetUIBuilder(0);
            builder->SetResolution(GetParam());
            auto* footer = builder->FindComponent("Footer");
            ASSERT_NE(footer, nullptr);
            const auto boundsOf = [&](const char* name)
            {
                auto* component = builder->FindComponent(name);
                EXPECT_NE(component, nullptr) << name;
                return component != nullptr ? footer->getLocalArea(component, component->getLocalBounds())
                                            : juce::Rectangle<int>();
            };
            const char* const buttons[] = {"ShowPlaylists", "ShowPresetBrowser", "Undo",
                                           "Redo",          "ShowHistory",       "ShowModMatrix",
                                           "ShowMacros",    "ShowMidiLearn",     "ShowTutorials"};
            const float scale = footer->getWidth() / 1300.0f;
            const juce::Rectangle<int> version = boundsOf("Footer_Version");
            const juce::Rectangle<int> maker = boundsOf("Footer_Maker");
            std::vector<juce::Rectangle<int>> row;
            for (const char* name : buttons)
            {
                row.push_back(boundsOf(name));
                EXPECT_NEAR(row.back().getWidth(), 96 * scale, 1.0) << name;
                EXPECT_TRUE(footer->getLocalBounds().contains(row.back())) << name;
                EXPECT_EQ(row.back().getCentreY(), row.front().getCentreY()) << name << " leaves the row";
            }
            EXPECT_GT(row.front().getX(), version.getRight()) << "the version label is covered";
            EXPECT_LT(row.back().getRight(), maker.getX()) << "the maker's name is covered";
            const int firstGap = row[1].getX() - row[0].getRight();
            EXPECT_GE(firstGap, 8) << "the buttons touch";
            for (std::size_t i = 1; i < row.size(); ++i)
                EXPECT_NEAR(row[i].getX() - row[i - 1].getRight(), firstGap, 1)
                    << buttons[i - 1] << " to " << buttons[i];
            EXPECT_EQ(builder->FindComponent("ShowPresetBrowser")->GetText(), "PRESETS");
        });
    view->release();
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ZamEditorFooter, testing::Values("75%", "100%"),
                         [](const auto& info)
                         { return std::string(info.param[0] == '7' ? "Size75" : "Size100"); });

// Opening and closing a footer panel shows another part of the editor and
// changes no sound: the history stays as it was, however long after the
// start's load the click comes.
TEST_F(ZamEditor, OpeningAFooterPanelIsNoStepOfTheHistory)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    auto& history = mController->GetUndoSystem();
    for (const char* button : {"ShowPresetBrowser", "ShowPlaylists", "ShowHistory", "ShowModMatrix",
                               "ShowMacros", "ShowMidiLearn", "ShowTutorials"})
        for (const char* gesture : {"open", "close"})
        {
            OnMessageThread([&] { ZamClick(*mController->GetUIBuilder(0)->FindComponent(button)); });
            DrainMessages();
            std::uint32_t steps = 0;
            OnMessageThread([&] { steps = history.GetTransactionCount(); });
            EXPECT_EQ(steps, 0u) << button << " (" << gesture << ") entered the history";
        }
    view->release();
}

// An editor opened long after the instance started announces the slot's
// values to its widgets; what the samples manager writes in reply is no
// edit of the musician's. The one step is the A/B comparison's copy of the
// sound it starts from.
TEST_F(ZamEditor, OpeningTheEditorRecordsOnlyTheComparisonsCopy)
{
    // Past the quiet spell that follows the start's load, when the history
    // takes steps again.
    OnMessageThread(
        [&] { Testing::RunUndoClockAhead(mController->GetUndoSystem(), std::chrono::milliseconds(3100)); });
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread(
        [&]
        {
            auto& undo = mController->GetUndoSystem();
            ASSERT_EQ(undo.GetTransactionCount(), 1u);
            EXPECT_EQ(undo.GetTransactionDescription(1), "Duplicate A / B");
        });
    view->release();
}

struct ResolutionCase
{
    const char* mLabel;
    const char* mName;
    int mWidth;
    int mHeight;
    const char* mPicture;
    // The tab clicked before the picture; null for the page the editor
    // opens on.
    const char* mTab;
    // Then a button of that page (an effect type), or null.
    const char* mButton = nullptr;
};

class ZamEditorResolution : public ZamEditor, public testing::WithParamInterface<ResolutionCase>
{
};

TEST_P(ZamEditorResolution, PaintsAsTheStoredPicture)
{
    const ResolutionCase& c = GetParam();
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] { mController->GetUIBuilder(0)->SetResolution(c.mName); });
    auto* gui = mController->GetEditorGui().GetViewComp();
    EXPECT_EQ(gui->getWidth(), c.mWidth);
    EXPECT_EQ(gui->getHeight(), c.mHeight);
    Steinberg::ViewRect size;
    ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
    EXPECT_EQ(size.getWidth(), c.mWidth) << "the host would get a stale size";

    for (const char* name : {c.mTab, c.mButton})
        if (name != nullptr)
            OnMessageThread(
                [&]
                {
                    auto* tab = mController->GetUIBuilder(0)->FindComponent(name);
                    ASSERT_NE(tab, nullptr) << name;
                    const juce::Point<float> at(4.0f, 4.0f);
                    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), at,
                                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                                                 0.0f, 0.0f, tab, tab, juce::Time::getCurrentTime(), at,
                                                 juce::Time::getCurrentTime(), 1, false);
                    tab->mouseDown(press);
                    tab->mouseUp(press);
                });
    // The pictures show an empty history, whenever the clicks above came.
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    const juce::Image image = PaintGui();
    SnapshotComparison::ExpectMatchesStoredPicture(
        image, juce::File(juce::String(TAVORIN_TEST_DATA_DIR) + "/controller/golden/" + c.mPicture),
        std::string("zam_") + c.mPicture, kPictureTolerance);
    view->release();
}

const ResolutionCase kResolutions[] = {
    {"Size75", "75%", 975, 600, "ProductGui_75.png", nullptr},
    {"Size100", "100%", 1300, 800, "ProductGui_100.png", nullptr},
    {"VoiceSize75", "75%", 975, 600, "ProductGui_Voice_75.png", "Page_Voice_Tab"},
    {"VoiceSize100", "100%", 1300, 800, "ProductGui_Voice_100.png", "Page_Voice_Tab"},
    {"ArpSize75", "75%", 975, 600, "ProductGui_Arp_75.png", "Page_Arp_Tab"},
    {"ArpSize100", "100%", 1300, 800, "ProductGui_Arp_100.png", "Page_Arp_Tab"},
    {"FxSize75", "75%", 975, 600, "ProductGui_Fx_75.png", "Page_Fx_Tab"},
    {"FxSize100", "100%", 1300, 800, "ProductGui_Fx_100.png", "Page_Fx_Tab"},
    // The equaliser's table is the effects page's densest.
    {"FxEqSize75", "75%", 975, 600, "ProductGui_FxEq_75.png", "Page_Fx_Tab", "FxSlot_Type_ParamEq"},
    {"FxEqSize100", "100%", 1300, 800, "ProductGui_FxEq_100.png", "Page_Fx_Tab", "FxSlot_Type_ParamEq"},
    {"ModSize75", "75%", 975, 600, "ProductGui_Mod_75.png", "Page_Mod_Tab"},
    {"ModSize100", "100%", 1300, 800, "ProductGui_Mod_100.png", "Page_Mod_Tab"},
};

INSTANTIATE_TEST_SUITE_P(Declared, ZamEditorResolution, testing::ValuesIn(kResolutions),
                         [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
} // namespace Velkaro::ZamTests
