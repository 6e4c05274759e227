#pragma once

// The product's plug-in object with its editor in a host window of the test
// program's own X server, and the server's pointer for the gestures: the
// editor opened as a host opens it, real clicks on any window, waits for what
// the message thread shows, and the toolkit's own file dialog found open.

#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"
#include "tests/zaminput/HostedEditor.h"
#include "tests/zaminput/RealPointer.h"
#include "tests/zaminput/Watch.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace Velkaro::ZamInputTests
{
// The editor opens in OpenEditor; it closes with the case.
class CZamHostedEditor : public ZamTests::ZamControllerFixture
{
protected:
    void SetUp() override
    {
        StartWithPointer(mPointer, [&] { ZamControllerFixture::SetUp(); });
        if (IsSkipped() || HasFatalFailure())
            return;
        mPointer->MoveTo(1900, 1070);
    }

    void TearDown() override
    {
        CloseHostedEditor(mView, mAttached);
        if (mController != nullptr)
            Watched("the plug-in object's end", [&] { ZamControllerFixture::TearDown(); });
        mPointer.reset();
    }

    void OpenEditor()
    {
        OpenHostedEditor(*mController, *mPointer, mView, mAttached);
        if (HasFatalFailure())
            return;
        unsigned long window = 0;
        ASSERT_TRUE(AwaitEditorWindow(
            *mPointer, [&] { return mRoot = ZonesPageTop(*mController); }, window));
        mWindow = window;
    }

    // A real click on the centre of a component of any window, in the
    // toolkit's screen pixels.
    void ClickOnScreen(juce::Component& target) { ClickOnCentre(*mPointer, target); }

    // Waits for a condition checked on the message thread, waking the
    // editor's window now and then: an event Xlib already read from the
    // connection waits in its queue, which the toolkit's wait cannot see.
    bool WaitOnMessageThread(const std::function<bool()>& condition)
    {
        return WaitNudgingOnMessageThread(*mPointer, static_cast<unsigned long>(mWindow), condition);
    }

    // The open file dialog's browser and its button that confirms the
    // choice, as that button reads.
    static bool FindTheDialog(const juce::String& confirm, juce::FileBrowserComponent*& browser,
                              juce::Button*& button)
    {
        return FindFileDialog(confirm, browser, button);
    }

    // Answers the file dialog that opener opened, whose button that confirms
    // the choice reads confirm: the path typed as its file name, then a real
    // click on that button.
    void AnswerTheFileDialog(const juce::String& confirm, const std::string& path, const char* opener)
    {
        juce::FileBrowserComponent* browser = nullptr;
        juce::Button* button = nullptr;
        ASSERT_TRUE(WaitOnMessageThread([&] { return FindTheDialog(confirm, browser, button); }))
            << opener << " opened no file dialog";
        ZamTests::OnMessageThread([&] { browser->setFileName(path); });
        ClickOnScreen(*button);
    }

    std::unique_ptr<CRealPointer> mPointer;
    Steinberg::IPlugView* mView = nullptr;
    bool mAttached = false;
    juce::Component* mRoot = nullptr;
    juce::pointer_sized_uint mWindow = 0;
};

// The hosted editor's plug-in object with a preset library of the case's
// own, indexed before the case begins.
class CZamHostedPresets : public CZamHostedEditor
{
protected:
    void SetUp() override
    {
        CZamHostedEditor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Watched("the preset library's indexing", [&] { IndexPresetLibrary(); });
    }
};

// The hosted editor's plug-in object with its processing started, so that
// a note renders as a host renders it.
class CZamProcessingEditor : public CZamHostedEditor
{
protected:
    void SetUp() override
    {
        CZamHostedEditor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ZamTests::ZamStartProcessing(*mController);
    }
};

// The editor open from the start of the case, on a plug-in object whose
// processing has started; mEvents, a pointer-event listener of the case's
// own kind, hears the events the editor's components take.
template <typename Events> class CZamOpenEditor : public CZamProcessingEditor
{
protected:
    void SetUp() override
    {
        CZamProcessingEditor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenEditor();
    }

    void TearDown() override
    {
        CloseEditor();
        CZamProcessingEditor::TearDown();
    }

    void OpenEditor()
    {
        CZamHostedEditor::OpenEditor();
        if (HasFatalFailure())
            return;
        ZamTests::OnMessageThread([&] { mRoot->addMouseListener(&mEvents, true); });
    }

    void CloseEditor()
    {
        if (mRoot != nullptr)
            ZamTests::OnMessageThread([&] { mRoot->removeMouseListener(&mEvents); });
        mRoot = nullptr;
        CloseHostedEditor(mView, mAttached);
    }

    Events mEvents;
};
} // namespace Velkaro::ZamInputTests
