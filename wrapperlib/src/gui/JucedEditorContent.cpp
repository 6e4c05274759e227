/*
 * Turns key presses on the editor into commands for the builder, the undo history and the computer
 * keyboard, and keeps the view component and the host window fitted to each other. A key travels
 * through one ordered chain in keyPressed, and the first handler that claims it ends the chain.
 * The toolkit's key, focus and layout callbacks run their work inside GuardGuiCallback. The
 * builder and the view component are looked up anew at each use and checked for null, so a content
 * without a GUI stays usable.
 */
#include "wrapperlib/src/gui/JucedEditorContent.h"

#include "wrapperlib/src/gui/IEditorHost.h"
#include "wrapperlib/src/gui/JucedBaseView.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/ViewComp.h"
#include "jucevelkarolib/src/widgets/debug/DebugToolbar.h"
#include "jucevelkarolib/src/widgets/info/AboutPanel.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <exception>

namespace Velkaro::WrapperLib
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::AboutPanel;
using JuceVelkaroLib::DeclarativeUI::GuardGuiCallback;
using JuceVelkaroLib::DeclarativeUI::UIBuilder;
using JuceVelkaroLib::DeclarativeUI::ViewComp;

// The control key is not tested: on Windows and Linux JUCE's command modifier is the control key
// itself, so asking for it to be up would reject every press there.
bool ExactlyCommand(const juce::ModifierKeys& modifiers)
{
    return modifiers.isCommandDown() && !modifiers.isShiftDown() && !modifiers.isAltDown();
}

} // namespace

JucedEditorContent::JucedEditorContent(JucedBaseView& view, IEditorHost& controller, UIBuilder* builder,
                                       ViewComp* viewComp, bool built)
    // The developers' toolbar shows only when the GUI description asks for it.
    : BaseView(viewComp, builder, built, std::make_unique<JuceVelkaroLib::DebugToolbar>()), mView(view),
      mController(controller),
      // The letter keys play notes only in the standalone application, whose
      // window has no host keyboard to take them; this product is an
      // instrument.
      mComputerKeyboard(controller, controller.GetHostApplicationName() == kStandaloneHostName, true)
{
    setOpaque(true);
    // Lets the content itself hold the focus, so that keys reach keyPressed even when no child
    // component has it.
    setWantsKeyboardFocus(true);
    mComputerKeyboard.SetOwner(this);
}

JucedEditorContent::~JucedEditorContent() = default;

// The opening quote counts towards the limit. A description of 149 bytes makes 150 and stays
// whole; one of 150 bytes makes 151 and is cut to the quote and at most its first 146 bytes,
// followed by the dots.
std::string JucedEditorContent::MakeHistoryMessage(const std::string& description, const char* verb)
{
    std::string text = "\"" + description;
    if (text.size() >= kUndoMessageLimit)
    {
        // Cut at a character boundary: a message never ends in half a
        // UTF-8 sequence.
        std::size_t keep = kUndoMessageKeep;
        // text[keep] is the first byte to be dropped. If a three-byte character fills bytes 146 to
        // 148, byte 147 is a continuation byte, so keep steps back to 146, the lead byte, and the
        // whole character goes.
        while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0u) == 0x80u)
            --keep;
        text = text.substr(0, keep) + "...";
    }
    return text + "\" " + verb + " !";
}

void JucedEditorContent::ShowHistoryMessage(const std::string& text)
{
    GetLogger().Log("gui", CLog::Notice, text);
    // The user sees what the key undid or redid on the GUI's message line,
    // which hides itself again.
    if (auto* builder = GetBuilder())
        if (auto* messages = builder->GetShared().mMessageManager)
            messages->ShowTimedNotification(text, kUndoMessageMs);
}

// Under any other host the key is declined, which leaves undo and redo to that host. Either the
// command or the control key will do.
bool JucedEditorContent::HandleHistoryKey(const juce::KeyPress& key)
{
    if (mController.GetHostApplicationName() != kStandaloneHostName)
        return false;
    const auto modifiers = key.getModifiers();
    if (!modifiers.isCommandDown() && !modifiers.isCtrlDown())
        return false;
    const int code = juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode()));
    auto& undo = mController.GetUndoSystem();
    // With nothing to undo the key is declined rather than swallowed, and keyPressed offers it to
    // the handlers that follow.
    if (code == 'Z' && !modifiers.isShiftDown() && undo.CanUndo())
    {
        // History state n has transactions 1 .. n in effect: an undo reverts
        // the one the current state is named after, a redo re-applies the
        // next one.
        const auto current = undo.GetCurrentTransactionNumber();
        // The message is built before Undo() moves the current number. In state 3 it names
        // transaction 3; a redo from state 2 then names 2 + 1, the same transaction.
        ShowHistoryMessage(MakeHistoryMessage(
            undo.GetTransactionDescription(static_cast<std::uint32_t>(current)), "Undone"));
        undo.Undo();
        return true;
    }
    if (((code == 'Z' && modifiers.isShiftDown()) || code == 'Y') && undo.CanRedo())
    {
        const auto current = undo.GetCurrentTransactionNumber();
        ShowHistoryMessage(MakeHistoryMessage(
            undo.GetTransactionDescription(static_cast<std::uint32_t>(current + 1)), "Redone"));
        undo.Redo();
        return true;
    }
    return false;
}

bool JucedEditorContent::HandleZoomKey(const juce::KeyPress& key)
{
    auto* builder = GetBuilder();
    if (builder == nullptr)
        return false;
    const auto modifiers = key.getModifiers();
    const int code = key.getKeyCode();
    const bool plus = code == '+' || code == juce::KeyPress::numberPadAdd;
    // On X the toolkit hands the keypad's minus over as the hyphen symbol
    // (0xAD), never as its own keypad code.
    constexpr int kKeypadMinusOnX = 0xAD;
    const bool minus = code == '-' || code == juce::KeyPress::numberPadSubtract || code == kKeypadMinusOnX;
    // Many keyboard layouts need Shift to type a plus, so Shift is accepted with the '+' code, but
    // not with the keypad's plus or with minus.
    if (plus && (ExactlyCommand(modifiers) || (code == '+' && modifiers.isCommandDown() &&
                                               modifiers.isShiftDown() && !modifiers.isAltDown())))
    {
        builder->SetNextResolution();
        return true;
    }
    if (minus && ExactlyCommand(modifiers))
    {
        builder->SetPreviousResolution();
        return true;
    }
    return false;
}

// Search and Escape are claimed even when there is no builder or view component to act on them.
// History is asked before the computer keyboard, so that Z and Y with a modifier reach undo and
// redo before they can be taken as notes.
bool JucedEditorContent::keyPressed(const juce::KeyPress& key)
{
    // Answered false when handling the key failed.
    const auto handle = [&]
    {
        const auto modifiers = key.getModifiers();
        const int code = key.getKeyCode();
        const bool onlyCtrl = modifiers.isCtrlDown() && !modifiers.isShiftDown() && !modifiers.isAltDown();
        if ((code == 'f' || code == 'F') && onlyCtrl)
        {
            if (auto* builder = GetBuilder())
                builder->FocusSearchBar();
            return true;
        }
        if (code == juce::KeyPress::escapeKey && !modifiers.isAnyModifierKeyDown() &&
            (key.getTextCharacter() == 27 || key.getTextCharacter() == 0))
        {
            if (auto* viewComp = dynamic_cast<JucedViewComp*>(GetViewComponent()))
                viewComp->EmitKeyPressedEscape();
            return true;
        }
        if (HandleHistoryKey(key))
            return true;
        if (mComputerKeyboard.KeyPressed(key))
            return true;
        return HandleZoomKey(key);
    };
    bool handled = false;
    GuardGuiCallback("keyPressed", nullptr, [&] { handled = handle(); });
    return handled;
}

// The toolkit does not say which key went up, so the keyboard compares its held keys with those
// still down. Answering false lets other components see the change too.
bool JucedEditorContent::keyStateChanged(bool isKeyDown)
{
    if (!isKeyDown)
        GuardGuiCallback("keyStateChanged", nullptr, [this] { mComputerKeyboard.ReleaseKeysNotDown(); });
    return false;
}

// Once the focus is gone the key-up may never arrive here, and a held note would go on sounding.
void JucedEditorContent::focusLost(FocusChangeType)
{
    GuardGuiCallback("focusLost", nullptr, [this] { mComputerKeyboard.ReleaseAll(); });
}

void JucedEditorContent::focusOfChildComponentChanged(FocusChangeType)
{
    GuardGuiCallback("focusOfChildComponentChanged", nullptr, [this] { mComputerKeyboard.ReleaseAll(); });
}

// Sizing runs in one of two directions. While the content drives the resize, the host window
// follows it; otherwise the view component is fitted below the toolbar: 600 high with a toolbar of
// 30 gives it 570, starting at 30. The parent check leaves alone a view component that is not
// placed in this content.
void JucedEditorContent::UpdateChildBounds()
{
    GuardGuiCallback("layout", nullptr,
                     [this]
                     {
                         BaseView::UpdateChildBounds();
                         const int toolbar = IsToolbarShown() ? GetToolbarHeight() : 0;
                         if (mResizingFromContent)
                             mView.ResizeHostView(false);
                         else if (auto* viewComp = GetViewComponent();
                                  viewComp != nullptr && viewComp->getParentComponent() == this)
                             viewComp->setBounds(0, toolbar, getWidth(), getHeight() - toolbar);
                     });
}

void JucedEditorContent::OpenAbout()
{
    auto* builder = GetBuilder();
    if (builder == nullptr)
        return;
    for (const auto& [name, component] : builder->GetShared().mComponents)
        if (auto* about = dynamic_cast<AboutPanel*>(component))
        {
            about->Show(std::string());
            return;
        }
    GetLogger().Log("gui", CLog::Warning, "OpenAbout: the GUI has no about panel");
}

void JucedEditorContent::SetStandaloneHost(StandaloneHost host)
{
    // Stored before the view component is told, so that a view reacting at once already finds the
    // hook in place.
    mStandaloneHost = std::move(host);
    if (auto* viewComp = dynamic_cast<JucedViewComp*>(GetViewComponent()))
        viewComp->EmitSetAudioSettingsEnabled(1);
}

void JucedEditorContent::NotifyStandaloneHost(int kind, void* data)
{
    // Calling an empty std::function throws, so without a hook the notification is dropped.
    if (mStandaloneHost)
        mStandaloneHost(kind, data);
}

void JucedEditorContent::ApplyBuilderScale()
{
    if (auto* builder = GetBuilder())
        builder->ApplyResolutionScale();
    repaint();
}

} // namespace Velkaro::WrapperLib
