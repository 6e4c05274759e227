/*
 * Drives an in-window message box from widgets that the GUI description supplies. Once the
 * children are loaded, their pointers are looked up by name, the height around the message is
 * measured and everything is reset to defaults; the setters that follow skip widgets that are
 * absent. Setting a message resizes the whole popup around the text, or moves the text into a
 * viewport when the parent is too low. Button clicks, clicks on the background panel and Escape
 * all end in HandleClick, which runs the button's callback, then the check box's, then hides the
 * popup. The height measured around the message links the layout methods, so it has to be current
 * before any fitting.
 */
#include "jucevelkarolib/src/dialogs/MessagePopup.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{
// Source lines the popup's build messages have always carried.
constexpr int kBadNameLine = 20;
constexpr int kMissingChildLine = 52;
// Share of the rest of the popup added below the text as margin.
constexpr float kMessageMargin = 0.15f;

// Default callback. RunGuarded discards the returned bool, so a callback can keep the popup open
// only by throwing, not by returning false.
bool True()
{
    return true;
}

// What a popup callback throws is logged here, before the toolkit's
// dispatch; false tells the caller to leave the popup as it was. The name is
// taken before the call: the callback may destroy the popup.
bool RunGuarded(const std::string& popupName, const MessagePopup::Callback& callback) noexcept
{
    return DeclarativeUI::GuardGuiCallback("ComponentClicked", popupName,
                                           [&]
                                           {
                                               // Calling an empty std::function would throw, so an
                                               // empty callback is skipped and counts as success:
                                               // the click can still close the popup.
                                               if (callback)
                                                   callback();
                                           });
}

// The laid-out height of the text, whitespace included; 0 for no text.
float LayOut(juce::GlyphArrangement& glyphs, const juce::String& text, const juce::Font& font, int width,
             juce::Justification justification)
{
    glyphs.clear();
    if (text.isEmpty())
        return 0.0f;
    glyphs.addJustifiedText(font, text, 0.0f, 0.0f, static_cast<float>(width), justification);
    return glyphs.getBoundingBox(0, -1, true).getHeight();
}
} // namespace

// The widget pointers stay, so SetCheckbox can use the box again. The tick itself is not cleared
// here; HandleClick tests mUsed first, so a leftover tick has no effect.
void MessagePopup::Checkbox::Reset()
{
    mUsed = false;
    if (mButton != nullptr)
        mButton->setVisible(false);
    if (mText != nullptr)
    {
        mText->setVisible(false);
        mText->SetText("");
    }
    mCallback = &True;
    mButtonIndices.clear();
}

// The last occurrence of kName splits the name, and what stands before it becomes the prefix of
// every child looked up later. "Preset MessagePopup" gives at = 7 and the prefix "Preset ", so the
// title is searched as "Preset MessagePopup Title"; plain "MessagePopup" gives an empty prefix.
MessagePopup::MessagePopup(const std::string& name) : VTopLevelComponent(name, DarkenParent)
{
    const auto at = name.rfind(kName);
    if (at == std::string::npos)
        ThrowCException(std::string("Popup title must have the format \"<some optional string> ") + kName +
                            "\"",
                        {kSource, kBadNameLine});
    mPrefix = name.substr(0, at);
    SetResizeMode(kResizeScale);
    for (auto& button : mButtons)
        button.mCallback = &True;
    mCheckbox.mCallback = &True;

    // False leaves ownership here: mScrolledText is a member, and the viewport must not delete it.
    mScroller.setViewedComponent(&mScrolledText, false);
    mScroller.setScrollBarsShown(true, false);
    // The text takes the pointer so that the wheel over it reaches the
    // viewport (the viewport and its holder take none themselves); a click
    // on it does nothing, as one on the message does.
    mScrolledText.setInterceptsMouseClicks(true, false);
    // Added without being made visible; SetScrolling shows it when a message does not fit.
    addChildComponent(mScroller);
}

// A null root, a root of another type, a missing child and a child that is no MessagePopup all end
// in the same exception, so the result is never null.
MessagePopup* MessagePopup::FindMandatory(juce::Component* rootView)
{
    auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    auto* popup = root != nullptr ? dynamic_cast<MessagePopup*>(root->FindChild(kName, true, 0)) : nullptr;
    if (popup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kName + " not found");
    return popup;
}

MessagePopup::~MessagePopup()
{
    for (auto& button : mButtons)
        if (button.mButton != nullptr)
            button.mButton->RemoveListener(this);
    // mScrolledText is declared after mScroller and is therefore destroyed first; emptying the
    // viewport here keeps it from outliving the component it shows.
    mScroller.setViewedComponent(nullptr, false);
}

// A null node yields a popup without specific attributes. The popup has no usable widgets until
// UpdateAfterChildrenLoading has found them.
std::unique_ptr<SmartComponent> MessagePopup::Create(const Node* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    auto popup = std::make_unique<MessagePopup>(name);
    if (node != nullptr)
        popup->SetSpecificAttributes(node, shared);
    return popup;
}

// Title and message are mandatory; the separator, check box and buttons may stay null, which is
// why later code tests them.
void MessagePopup::UpdateAfterChildrenLoading()
{
    VTopLevelComponent::UpdateAfterChildrenLoading();
    const auto find = [&](const char* childName) { return FindChild(mPrefix + childName, true, 0); };

    mTitle = dynamic_cast<Button*>(find("MessagePopup Title"));
    mMessage = find("MessagePopup Message");
    if (mTitle == nullptr || mMessage == nullptr)
        ThrowCException("Missing mandatory button in MessagePopup", {kSource, kMissingChildLine});
    mSeparator = find("MessagePopup Separator");
    // Everything in the popup's height that is not message: a popup of 200 with a message of 80
    // gives 120. It must be known before Reset below, whose fitting adds it back.
    mExtraHeight = getHeight() - mMessage->getHeight();
    // Remembered before Reset, since SetScrolling switches the widget's text display off and later
    // restores this value.
    mMessageTextDisplay = mMessage->GetTextDisplay();
    mCheckbox.mButton = dynamic_cast<Button*>(find("MessagePopup Checkbox"));
    mCheckbox.mText = find("MessagePopup Checkbox Text");
    static constexpr const char* kButtonNames[kButtonCount] = {
        "MessagePopup Buttons 1", "MessagePopup Buttons 2", "MessagePopup Buttons 3"};
    for (std::size_t i = 0; i < kButtonCount; ++i)
    {
        mButtons[i].mButton = dynamic_cast<Button*>(find(kButtonNames[i]));
        if (mButtons[i].mButton != nullptr)
            mButtons[i].mButton->AddListener(this);
    }
    Reset();
}

void MessagePopup::UpdateChildBounds()
{
    // During a fit the two heights do not match yet. With a popup of 200 whose message has just
    // grown from 80 to 200, measuring now would give an extra height of 0 instead of 120.
    if (mIsFitting)
        return;
    VTopLevelComponent::UpdateChildBounds();
    mExtraHeight = getHeight() - (mMessage != nullptr ? mMessage->getHeight() : 0);
    PlaceScroller();
}

// SetButton makes every existing button visible, so the loop at the end must come after it; it
// leaves only the first button that exists showing.
void MessagePopup::Reset()
{
    if (mTitle != nullptr)
    {
        mTitle->SetText("Info");
        mTitle->SetIconText(kInfoIcon);
        mTitle->UpdateIcon();
    }
    if (mMessage != nullptr)
    {
        mMessage->SetTextMultiline(true);
        mMessage->SetText("");
        FitToMessage("");
    }
    SetButton(0, "Ok", &True, true, true);
    SetButton(1, "", &True, true, true);
    SetButton(2, "", &True, true, true);
    mCheckbox.Reset();
    mIgnoreOutsideClick = false;
    // kButtonCount is one past the last index and means that no button answers Escape.
    mEscapeButton = kButtonCount;
    bool firstSeen = false;
    for (auto& button : mButtons)
    {
        if (button.mButton == nullptr)
            continue;
        if (firstSeen)
            button.mButton->Hide("");
        firstSeen = true;
    }
}

bool MessagePopup::ShowBuildError(const std::string& error)
{
    // A popup whose own children failed to build would show an empty box
    // and hide the error from the base view's error screen.
    if (mMessage == nullptr)
        return false;
    Reset();
    SetTitle(kBuildErrorTitle);
    SetMessage(error);
    if (Button* first = mButtons[0].mButton)
        first->Hide("");
    // Has to follow Reset, which clears this flag.
    mIgnoreOutsideClick = true;
    Show("");
    return true;
}

void MessagePopup::SetTitle(const std::string& text)
{
    if (mTitle != nullptr)
        mTitle->SetText(text);
}

void MessagePopup::SetMessage(const std::string& text)
{
    if (mMessage == nullptr)
        return;
    mMessage->SetTextMultiline(true);
    mMessage->SetText(text);
    FitToMessage(text);
}

// The message gets its text height plus 15% of the extra height. With an extra height of 120 and a
// text of 100, the message becomes 118 and the popup 238. In a parent of 200 only 80 remain for
// the message, so the popup becomes 200 and the text scrolls.
void MessagePopup::FitToMessage(const std::string& text)
{
    if (mMessage == nullptr)
        return;
    mIsFitting = true;
    const juce::String message = juce::String::fromUTF8(text.c_str());
    // The size at which the widget draws its text now; kept across the resize.
    const juce::Font font = mMessage->GetScaledFont();
    juce::GlyphArrangement glyphs;
    const float textHeight =
        LayOut(glyphs, message, font, mMessage->getWidth(), mMessage->GetJustification());
    int messageHeight = static_cast<int>(textHeight + kMessageMargin * static_cast<float>(mExtraHeight));

    // Never taller than the parent: the buttons below the message must stay
    // reachable, so a message that does not fit scrolls instead.
    bool scrolling = false;
    if (const auto* parent = getParentComponent(); parent != nullptr && parent->getHeight() > 0)
    {
        // Zero when the parent is lower than the extra height alone, so the message never gets a
        // negative height.
        const int room = std::max(0, parent->getHeight() - mExtraHeight);
        if (messageHeight > room)
        {
            messageHeight = room;
            scrolling = true;
        }
    }

    mMessage->setBounds(mMessage->getX(), mMessage->getY(), mMessage->getWidth(), messageHeight);
    mMessage->SetFont(font);

    // Distances from the popup's bottom edge, taken before the resize. A button at y 160 in a
    // popup of 200 has distance 40 and moves to 198 when the popup becomes 238.
    std::array<int, kButtonCount> distance{};
    for (std::size_t i = 0; i < kButtonCount; ++i)
        if (mButtons[i].mButton != nullptr)
            distance[i] = getHeight() - mButtons[i].mButton->getY();

    setSize(getWidth(), messageHeight + mExtraHeight);
    StoreBoundsInParent();
    ResizeDrawables();
    for (SmartComponent* child : {static_cast<SmartComponent*>(mTitle), mSeparator, mMessage,
                                  static_cast<SmartComponent*>(mCheckbox.mButton), mCheckbox.mText})
        if (child != nullptr)
            child->StoreBoundsInParent();
    for (std::size_t i = 0; i < kButtonCount; ++i)
    {
        Button* button = mButtons[i].mButton;
        if (button == nullptr)
            continue;
        button->setTopLeftPosition(button->getX(), getHeight() - distance[i]);
        button->StoreBoundsInParent();
    }
    // Needs the message's final bounds, because the viewport is laid over them.
    SetScrolling(scrolling, message, font);
    mIsFitting = false;
    Recentre();
    // Runs after Recentre so that the clamp has the last word on the vertical position.
    KeepInsideParent();
    repaint();
}

void MessagePopup::KeepInsideParent()
{
    const auto* parent = getParentComponent();
    if (parent == nullptr || parent->getHeight() <= 0)
        return;
    // With a parent of 200 and a popup of 150, y 70 becomes 50. The inner maximum keeps the upper
    // limit from falling below 0, which std::clamp does not allow; a popup taller than its parent
    // sits at y 0.
    const int y = std::clamp(getY(), 0, std::max(0, parent->getHeight() - getHeight()));
    if (y == getY())
        return;
    setTopLeftPosition(getX(), y);
    StoreBoundsInParent();
}

void MessagePopup::SetScrolling(bool scrolling, const juce::String& text, const juce::Font& font)
{
    // Set first, since PlaceScroller below does nothing while this is false.
    mScrolling = scrolling;
    // The widget keeps its look (background, border); only its text moves
    // into the viewport.
    mMessage->SetTextDisplay(scrolling ? false : mMessageTextDisplay);
    if (!scrolling)
    {
        mScroller.setVisible(false);
        mScrolledText.mGlyphs.clear();
        mScrolledText.setSize(0, 0);
        return;
    }
    // The text is laid out again in a narrower column that leaves room for the scroll bar, so it
    // may wrap into more lines than FitToMessage measured.
    const int width = std::max(1, mMessage->getWidth() - mScroller.getScrollBarThickness());
    const float height = LayOut(mScrolledText.mGlyphs, text, font, width, mMessage->GetJustification());
    mScrolledText.mColour = mMessage->GetTextColour();
    // Rounded up plus one spare pixel: a height of 240.2 gives 242.
    mScrolledText.setSize(width, static_cast<int>(std::ceil(height)) + 1);
    mScroller.setViewPosition(0, 0);
    PlaceScroller();
    mScroller.setVisible(true);
    mScroller.toFront(false);
    mScrolledText.repaint();
}

void MessagePopup::PlaceScroller()
{
    if (mScrolling && mMessage != nullptr)
        mScroller.setBounds(mMessage->getBounds());
}

void MessagePopup::ScrolledText::paint(juce::Graphics& g)
{
    g.setColour(mColour);
    mGlyphs.draw(g);
}

// A bad index throws before anything changes. For an absent button the callback is dropped along
// with the text.
void MessagePopup::SetButton(std::size_t index, const std::string& text, Callback callback, bool visible,
                             bool closeOnClick)
{
    MessagePopupButton& entry = mButtons.at(index);
    if (entry.mButton == nullptr)
        return;
    entry.mButton->SetText(text);
    entry.mButton->Show("");
    // After Show, so that the caller's choice decides whether the button is seen.
    entry.mButton->setVisible(visible);
    entry.mButton->SetToggle(false);
    entry.mCallback = std::move(callback);
    entry.mCloseOnClick = closeOnClick;
}

Button* MessagePopup::GetButton(std::size_t index) const
{
    return mButtons.at(index).mButton;
}

// Unlike SetButton, an index out of range does not throw; it switches the Escape answer off.
void MessagePopup::SetEscapeButton(std::size_t index)
{
    mEscapeButton = index < kButtonCount ? index : kButtonCount;
}

bool MessagePopup::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !key.getModifiers().isAnyModifierKeyDown() &&
        mEscapeButton < kButtonCount && isVisible())
    {
        Button* button = mButtons[mEscapeButton].mButton;
        if (button != nullptr && button->isVisible())
        {
            // The callback may destroy the popup, so no member is used after this call. The key
            // counts as handled even when the callback throws.
            DeclarativeUI::GuardGuiCallback("keyPressed", this, [&] { HandleClick(button); });
            return true;
        }
    }
    return VTopLevelComponent::keyPressed(key);
}

// Without both widgets the request is logged and dropped, and the popup works on without a check
// box. The indices are compared with the clicked button in HandleClick, where kButtonCount stands
// for a click on the background panel.
void MessagePopup::SetCheckbox(const std::string& text, Callback callback,
                               std::vector<std::int32_t> buttonIndices, bool ticked)
{
    if (mCheckbox.mButton == nullptr || mCheckbox.mText == nullptr)
    {
        GetLogger().Log("gui", CLog::Warning, "Trying to use a checkbox in a popup that does not have it.");
        return;
    }
    mCheckbox.mUsed = true;
    mCheckbox.mText->SetText(text);
    mCheckbox.mCallback = std::move(callback);
    mCheckbox.mButtonIndices = std::move(buttonIndices);
    mCheckbox.mButton->setVisible(true);
    mCheckbox.mText->setVisible(true);
    mCheckbox.mButton->SetToggleState(ticked);
}

void MessagePopup::ComponentClicked(SmartComponent* source, const juce::MouseEvent&)
{
    DeclarativeUI::GuardGuiCallback("ComponentClicked", this, [&] { HandleClick(source); });
}

void MessagePopup::HandleClick(SmartComponent* source)
{
    std::int32_t clicked = static_cast<std::int32_t>(kButtonCount);
    // Absent buttons are null, so without the test of source a null source would match one of
    // them.
    for (std::size_t i = 0; i < kButtonCount; ++i)
        if (source != nullptr && mButtons[i].mButton == source)
        {
            clicked = static_cast<std::int32_t>(i);
            break;
        }
    // The popup also watches its parent (for its size); only the background
    // panel stands for a click beside the popup.
    if (clicked == static_cast<std::int32_t>(kButtonCount) && source != &GetTransparentPanel())
        return;

    // Becomes null when a callback destroys the popup, which is how the code below knows to stop.
    const juce::Component::SafePointer<MessagePopup> self(this);
    const std::string name = getName().toStdString();
    bool close = !mIgnoreOutsideClick;
    if (clicked < static_cast<std::int32_t>(kButtonCount))
    {
        // From a copy: the callback may reconfigure the popup or destroy it.
        const Callback callback = mButtons[static_cast<std::size_t>(clicked)].mCallback;
        // Read before the callback runs, so a callback that calls SetButton to ask a further
        // question does not change whether this click closes the popup.
        close = mButtons[static_cast<std::size_t>(clicked)].mCloseOnClick;
        if (!RunGuarded(name, callback) || self == nullptr)
            return;
    }
    // Read after the button's callback: if that one called Reset, the check box no longer counts.
    // With indices {0} and the box ticked, button 0 runs both callbacks and button 1 only its own.
    if (mCheckbox.mUsed && mCheckbox.mButton != nullptr && mCheckbox.mButton->GetToggleState() &&
        std::find(mCheckbox.mButtonIndices.begin(), mCheckbox.mButtonIndices.end(), clicked) !=
            mCheckbox.mButtonIndices.end())
    {
        const Callback callback = mCheckbox.mCallback;
        if (!RunGuarded(name, callback) || self == nullptr)
            return;
    }
    if (close)
        Hide("");
}

void RegisterMessagePopupFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("message-popup", &MessagePopup::Create);
}

} // namespace Velkaro::JuceVelkaroLib
