#pragma once

#include "wrapperlib/src/gui/ComputerKeyboard.h"

#include "jucevelkarolib/src/declarativeui/BaseView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Velkaro::WrapperLib
{

class IEditorHost;
class JucedBaseView;

// The editor's top component inside the host window: the base view that
// holds the developer toolbar and, below it, the plug-in's view component
// (borrowed from the plug-in object, which keeps it between editors). It
// turns key presses into zoom, search focus and Escape (and, in the
// standalone application, undo, redo and notes of the computer keyboard), keeps the host window the size of
// the content, and shows or hides the builder's about panel. GUI message
// thread only; nothing here lets an exception reach the toolkit.
class JucedEditorContent : public JuceVelkaroLib::DeclarativeUI::BaseView
{
public:
    static constexpr const char* kStandaloneHostName = "Standalone Velkaro";
    static constexpr int kUndoMessageMs = 2000;
    // A transaction description this long or longer is cut for the message.
    static constexpr std::size_t kUndoMessageLimit = 151;
    static constexpr std::size_t kUndoMessageKeep = 147;

    // A standalone host's notification hook: kind 0 opens its audio settings.
    using StandaloneHost = std::function<void(int kind, void* data)>;

    JucedEditorContent(JucedBaseView& view, IEditorHost& controller,
                       JuceVelkaroLib::DeclarativeUI::UIBuilder* builder,
                       JuceVelkaroLib::DeclarativeUI::ViewComp* viewComp, bool built);
    ~JucedEditorContent() override;

    bool keyPressed(const juce::KeyPress& key) override;
    // Keys going up, and a lost focus, end the computer keyboard's notes.
    bool keyStateChanged(bool isKeyDown) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    ComputerKeyboard& GetComputerKeyboard() { return mComputerKeyboard; }
    void UpdateChildBounds() override;

    void SetResizingFromContent(bool on) { mResizingFromContent = on; }
    bool IsResizingFromContent() const { return mResizingFromContent; }

    void OpenAbout();
    void SetStandaloneHost(StandaloneHost host);
    void NotifyStandaloneHost(int kind, void* data);
    // Re-applies the builder's current scale to the content and repaints.
    void ApplyBuilderScale();

    // The undo or redo message for a transaction description, cut so that
    // it stays readable.
    static std::string MakeHistoryMessage(const std::string& description, const char* verb);

protected:
    // The component last picked with the debug toolbar's tools.
    JuceVelkaroLib::DeclarativeUI::SmartComponent* GetToolbarCurrentComponent() const override;

private:
    bool HandleHistoryKey(const juce::KeyPress& key);
    bool HandleZoomKey(const juce::KeyPress& key);
    void ShowHistoryMessage(const std::string& text);

    JucedBaseView& mView;
    IEditorHost& mController;
    StandaloneHost mStandaloneHost;
    bool mResizingFromContent{false};
    ComputerKeyboard mComputerKeyboard;
};

} // namespace Velkaro::WrapperLib
