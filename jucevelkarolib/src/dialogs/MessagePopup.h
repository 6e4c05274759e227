#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/IBuildErrorDisplay.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// One button of the message popup: the widget the XML gave (null when it
// gave none), what a click runs, and whether the click closes the popup.
struct MessagePopupButton
{
    Button* mButton = nullptr;
    std::function<bool()> mCallback;
    bool mCloseOnClick = true;
};

// The editor's in-window message box, laid over the darkened GUI. Its look
// comes from the GUI XML (element "message-popup"); callers reset it, set a
// title, a message, up to three buttons and an optional check box, then show
// it and return at once: the work happens in the button callbacks, never in
// a nested message loop.
//
// The popup grows or shrinks vertically to fit its message, buttons anchored
// to its bottom edge. It never grows taller than its parent: a message that
// does not fit scrolls inside the message area, so the buttons stay on
// screen and the popup stays closable.
//
// Callbacks run synchronously inside the click handling, before the popup
// hides; what they throw is logged and the popup is left as it was. A
// callback may destroy the popup; nothing touches it afterwards.
// GUI message thread only.
class MessagePopup : public VTopLevelComponent, public DeclarativeUI::IBuildErrorDisplay
{
public:
    // The tail of every popup's name, and the name the popup is found under.
    static constexpr const char* kName = "MessagePopup";
    static constexpr const char* kSource = "jucevelkarolib/src/dialogs/MessagePopup";
    static constexpr std::size_t kButtonCount = 3;
    // Marks the title as having an icon (icon font, U+E90E).
    static constexpr const char* kInfoIcon = "\xEE\xA4\x8E";
    static constexpr const char* kBuildErrorTitle = "Error on GUI loading";

    using Callback = std::function<bool()>;

    // The popup a widget that needs one finds under the GUI's root once the
    // whole GUI is built; throws naming the popup when the GUI has none.
    static MessagePopup* FindMandatory(juce::Component* rootView);

    class Checkbox
    {
    public:
        void Reset();

        bool mUsed = false;
        Button* mButton = nullptr;
        DeclarativeUI::SmartComponent* mText = nullptr;
        Callback mCallback;
        // Buttons whose click runs mCallback while the box is ticked.
        std::vector<std::int32_t> mButtonIndices;
    };

    // Throws CException when name has no "MessagePopup" in it.
    explicit MessagePopup(const std::string& name);
    ~MessagePopup() override;

    // The factory of the element "message-popup".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;

    void Reset();
    // "Error on GUI loading" with the error as its message, no button, and
    // a click outside ignored; false without a message widget.
    bool ShowBuildError(const std::string& error) override;
    void SetTitle(const std::string& text);
    void SetMessage(const std::string& text);
    void FitToMessage(const std::string& text);
    // index 0 to 2; std::out_of_range otherwise. Ignored for a button the XML
    // does not have.
    void SetButton(std::size_t index, const std::string& text, Callback callback, bool visible,
                   bool closeOnClick);
    Button* GetButton(std::size_t index) const;
    // Escape (without modifiers) answers as a click on that button does;
    // until set (and after Reset) Escape does nothing.
    void SetEscapeButton(std::size_t index);
    bool keyPressed(const juce::KeyPress& key) override;
    void SetCheckbox(const std::string& text, Callback callback, std::vector<std::int32_t> buttonIndices,
                     bool ticked);

    // The click handling of the buttons and of the background panel.
    void ComponentClicked(DeclarativeUI::SmartComponent* source, const juce::MouseEvent& event) override;

    const std::string& GetPrefix() const noexcept { return mPrefix; }
    std::int32_t GetExtraHeight() const noexcept { return mExtraHeight; }
    Button* GetTitleWidget() const noexcept { return mTitle; }
    DeclarativeUI::SmartComponent* GetMessageWidget() const noexcept { return mMessage; }
    DeclarativeUI::SmartComponent* GetSeparator() const noexcept { return mSeparator; }
    const Checkbox& GetCheckbox() const noexcept { return mCheckbox; }
    // True while the message is taller than the space the parent leaves and
    // scrolls inside the message area.
    bool IsMessageScrolling() const noexcept { return mScrolling; }
    juce::Viewport& GetMessageViewport() noexcept { return mScroller; }

    // A click on the darkened background leaves the popup open.
    bool mIgnoreOutsideClick = false;

private:
    // Paints the laid-out message inside the scrolling viewport.
    class ScrolledText : public juce::Component
    {
    public:
        void paint(juce::Graphics& g) override;
        juce::GlyphArrangement mGlyphs;
        juce::Colour mColour;
    };

    void HandleClick(DeclarativeUI::SmartComponent* source);
    void SetScrolling(bool scrolling, const juce::String& text, const juce::Font& font);
    void PlaceScroller();
    // Moves the popup up (never above the parent's top) until its bottom
    // edge, and with it the buttons, is inside the parent.
    void KeepInsideParent();

    std::size_t mEscapeButton = kButtonCount;
    Button* mTitle = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
    DeclarativeUI::SmartComponent* mSeparator = nullptr;
    std::array<MessagePopupButton, kButtonCount> mButtons;
    Checkbox mCheckbox;
    bool mIsFitting = false;
    std::int32_t mExtraHeight = 0;
    std::string mPrefix;

    bool mScrolling = false;
    bool mMessageTextDisplay = true;
    juce::Viewport mScroller;
    ScrolledText mScrolledText;
};

// Enters the element "message-popup" into a dispatch table.
void RegisterMessagePopupFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
