/*
 * Shows parameter and notification texts in two places: a line inserted into the parent component
 * and a popup window on the desktop. Create builds the manager from its element, AdoptParent moves
 * the line into the current parent, and UpdateAfterChildrenLoading then styles both displays and
 * records the font height as a fraction of the anchor's width. Later texts are sized from that
 * fraction, so they follow the anchor when it is resized. For the popup, PlacePopupFor sets the
 * target first and ShowPopupMessages then sizes and fills it.
 */
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Paths.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponentAttributes.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManagerControlled.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Developers drop this marker into the maker's data folder to see the
// parameter name and value behind every popup text.
bool TooltipModeMarkerExists()
{
    std::string folder;
    // An unavailable folder counts as no marker. The marker's content doesn't matter, and it is
    // looked up once per manager, at construction.
    if (!GetSpecialFolder(SpecialFolder::ProgramData, folder) || folder.empty())
        return false;
    std::ifstream marker(folder + "Velkaro/tooltipmode.txt");
    return marker.good();
}

bool HasChildNamed(const rapidxml::xml_node<char>& node, const char* name)
{
    for (const auto* child = node.first_node(name); child != nullptr; child = child->next_sibling(name))
        if (child->type() == rapidxml::node_element)
            return true;
    return false;
}

bool ReadManagerBool(const rapidxml::xml_node<char>& node, const char* attribute, bool fallback,
                     const DeclarativeUI::SShared& shared)
{
    // The fallback applies only to a missing attribute; a present one may also be written as a
    // named constant.
    const auto* found = UIBuilderUtils::FindAttribute(attribute, &node, nullptr);
    if (found == nullptr)
        return fallback;
    return xml_tools::GetBoolWithConstants(found, xml_tools::NameOf(node), shared.mNumericConstants);
}

} // namespace

MessageManager::MessageManager(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name), mNotificationLine(name + "_Notif"),
      mPopup(name + "_Popup"), mShowParamDetails(TooltipModeMarkerExists())
{
    // The manager itself lets clicks through to what lies beneath it, while its children can still
    // receive them.
    setInterceptsMouseClicks(false, true);
    mPopup.SetOwnTextColour(juce::Colour(0xFFFFFFFFu));
    mPopup.SetText("");
    mNotificationLine.setVisible(false);
    mPopup.setVisible(false);
    // Registered with an empty body, so a connection to this slot is accepted and has no effect.
    RegisterSlot<void(const std::string&)>("show-msg-window", DeclarativeUI::e_void_string,
                                           [](const std::string&) {});
    RegisterSlot<void(const std::string&)>("show-msg-notif", DeclarativeUI::e_void_string,
                                           [this](const std::string& text) { ShowNotificationText(text); });
    RegisterSlot<void(int)>("ShowDescription", DeclarativeUI::e_void_int,
                            [this](int mode) { mDescriptionMode = mode; });
}

MessageManager::~MessageManager()
{
    // Timers stop first so that no callback reaches a manager whose members are being torn down.
    stopTimer(kTimedNotificationTimer);
    stopTimer(kRequestTimer);
    if (mPopup.isOnDesktop())
        mPopup.removeFromDesktop();
    // The line lives in the anchor, which may outlive the manager.
    if (auto* parent = mNotificationLine.getParentComponent())
        parent->removeChildComponent(&mNotificationLine);
}

std::unique_ptr<MessageManager> MessageManager::Create(const Node* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for messagemanager " + name, {kSource});
    std::unique_ptr<MessageManager> manager;
    if (HasChildNamed(*node, "multiple_params"))
    {
        const auto attributes =
            DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param");
        std::vector<std::uint32_t> ids = attributes.ListedOrCurrentIds();
        manager = std::make_unique<MessageManagerControlled>(name, shared.mGenerator, ids);
    }
    else
    {
        manager = std::make_unique<MessageManager>(name);
    }
    // The shared attributes are applied before the specific ones because the popup's text colour
    // falls back to the manager's own text colour.
    DeclarativeUI::GetSmartComponentAttribute(node, *manager, shared);
    manager->ReadSpecificAttributes(node, shared);
    return manager;
}

void MessageManager::ReadSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    mDescriptionMode =
        UIBuilderUtils::GetAttributeInt("show-description", node, nullptr, 0, shared.mNumericConstants);
    mPopupActive = ReadManagerBool(*node, "popup-active", true, shared);
    mTextPopupActive = ReadManagerBool(*node, "text-popup-active", false, shared);
    const auto* bg = element.Find("popup-bg-color");
    mPopupBgColour = bg != nullptr ? VColour::GetColourFromAttribute(bg, shared) : juce::Colour(0xFF000000u);
    const auto* text = element.Find("popup-text-color");
    mPopupTextColour = text != nullptr ? VColour::GetColourFromAttribute(text, shared) : GetTextColour();
}

void MessageManager::AdoptParent()
{
    // Does nothing unless the parent is a SmartComponent other than the current anchor, so
    // repeated hierarchy notifications are harmless.
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr || parent == mAnchor.getComponent())
        return;
    if (auto* old = mAnchor.getComponent())
    {
        // Rescales the ratio so that the text keeps its pixel height in the new parent: 0.05 of a
        // 400 pixel anchor is 20 pixels, and after a move to an 800 pixel one the ratio becomes
        // 0.025, again 20 pixels. A zero width on either side leaves the ratio alone.
        if (old->getWidth() > 0 && parent->getWidth() > 0)
            mFontRatio =
                mFontRatio * static_cast<float>(old->getWidth()) / static_cast<float>(parent->getWidth());
        old->removeChildComponent(&mNotificationLine);
    }
    mAnchor = parent;
    mNotificationLine.setVisible(false);
    // Index -1 puts the line in front of its siblings; addChildComponent keeps it hidden until a
    // text is shown.
    parent->addChildComponent(&mNotificationLine, -1);
}

void MessageManager::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    AdoptParent();
}

void MessageManager::UpdateAfterChildrenLoading()
{
    // The hierarchy callback may have come before a suitable parent existed, so the adoption is
    // tried again before a missing anchor is treated as an error.
    AdoptParent();
    SmartComponent* anchor = mAnchor.getComponent();
    if (anchor == nullptr)
        ThrowCException("The parent component of toplevel " + getName().toStdString() +
                            " should be a smartcomponent",
                        {kSource, 44});
    mNotificationLine.setAlwaysOnTop(false);
    mNotificationLine.setInterceptsMouseClicks(false, true);
    mNotificationLine.SetBackgroundColour(GetBackgroundColour());
    mNotificationLine.SetTextColour(GetTextColour());
    mNotificationLine.SetJustification(GetJustification());
    mNotificationLine.SetFont(GetScaledFont());

    mPopup.setInterceptsMouseClicks(false, true);
    mPopup.SetBackgroundColour(mPopupBgColour);
    mPopup.SetTextColour(mPopupTextColour);
    mPopup.SetOwnTextColour(mPopupTextColour);
    mPopup.SetJustification(GetJustification());
    mPopup.SetFont(GetScaledFont());
    mPopup.SetRenderContext(GetRenderContext());

    const int anchorWidth = anchor->getWidth();
    // A 16 pixel font in an 800 pixel anchor gives 0.02. An anchor without width gives 0, which
    // makes the later code keep its normal font.
    mFontRatio = anchorWidth > 0 ? GetScaledFont().getHeight() / static_cast<float>(anchorWidth) : 0.0f;
}

void MessageManager::SetNotificationLine(const std::string& text, bool force)
{
    SmartComponent* anchor = mAnchor.getComponent();
    if (anchor == nullptr)
        return;
    if (!force && text == mNotificationLine.GetText())
        return;
    mNotificationLine.SetText(text);
    // The height the text should have at the anchor's present width. Its quotient with the
    // manager's own font height scales the bounds as well: a ratio of 0.02 at width 1200 gives 24,
    // and against an own height of 16 that makes s 1.5, so an x of 100 becomes 150.
    const float h = static_cast<float>(anchor->getWidth()) * mFontRatio;
    const float own = GetScaledFont().getHeight();
    const float s = own > 0.0f ? h / own : 1.0f;
    mNotificationLine.setBounds(static_cast<int>(static_cast<float>(getX()) * s),
                                static_cast<int>(static_cast<float>(getY()) * s),
                                static_cast<int>(static_cast<float>(getWidth()) * s),
                                static_cast<int>(static_cast<float>(getHeight()) * s));
    if (h > 0.0f)
        mNotificationLine.SetFont(GetScaledFont().withHeight(h));
    mNotificationLine.repaint();
}

void MessageManager::ShowNotificationText(const std::string& text)
{
    // While a timed notification is up, ordinary texts are dropped, not queued.
    if (mAnchor.getComponent() == nullptr || isTimerRunning(kTimedNotificationTimer))
        return;
    SetNotificationLine(text, false);
    mNotificationLine.setVisible(true);
}

void MessageManager::ShowNotificationNow(const std::string& text)
{
    if (mAnchor.getComponent() == nullptr)
        return;
    SetNotificationLine(text, true);
    mNotificationLine.setVisible(true);
}

void MessageManager::ShowTimedNotification(const std::string& text, int milliseconds)
{
    // The old timer has to stop first, or ShowNotificationText would see it running and ignore the
    // new text. A second timed notification therefore replaces the first and gets its full time.
    stopTimer(kTimedNotificationTimer);
    ShowNotificationText(text);
    startTimer(kTimedNotificationTimer, milliseconds);
}

void MessageManager::timerCallback(int timerId)
{
    if (timerId != kTimedNotificationTimer)
        return;
    // JUCE timers repeat until stopped; this one is meant to fire once.
    stopTimer(kTimedNotificationTimer);
    mNotificationLine.setVisible(false);
    // Emptying the text matters as well as hiding: SetNotificationLine skips an unchanged text, so
    // the same message shown again would otherwise miss being laid out for the anchor's current
    // width.
    mNotificationLine.SetText("");
}

void MessageManager::HideDisplays()
{
    mNotificationLine.setVisible(false);
    mNotificationLine.SetText("");
    // Cancels a pending opening delay. With the timer stopped and the window off the desktop, the
    // next message goes through the window setup in ShowPopupMessages again.
    mPopup.stopTimer();
    mPopup.setVisible(false);
    if (mPopup.isOnDesktop())
        mPopup.removeFromDesktop();
}

void MessageManager::PlacePopupFor(SmartComponent& k)
{
    mPopup.SetAnchor(k.getScreenBounds());
    const auto [px, py] = k.GetPopupPosition();
    mPopup.SetTargetPopupPosition(px, py);
    const float scale = mPopup.GetScale();
    // The control's offsets are unscaled, so they are multiplied by the popup's scale before
    // UpdatePosition uses them.
    mPopup.SetOffsets(static_cast<float>(k.GetTooltipOffsetXLeft()) * scale,
                      static_cast<float>(k.GetTooltipOffsetX()) * scale,
                      static_cast<float>(k.GetTooltipOffsetY()) * scale);
    mPopup.SetFlipped(false);
    // Marks the next text as the first for this target, so ShowPopupMessages clears any flip left
    // from before.
    mPopup.SetFirstText(true);
    mPopup.UpdatePosition();
    mPopup.startTimer(350);
}

void MessageManager::ShowPopupMessages(const std::vector<ParamMessage>& messages)
{
    SmartComponent* anchor = mAnchor.getComponent();
    if (anchor == nullptr || !(mPopupActive || mTextPopupActive) || !mPopupTargetSet || messages.empty())
        return;

    // The window is set up only after the opening delay has run out and while it isn't on the
    // desktop yet. Its height is one and a half times the text height, so 20 pixel text gives a 30
    // pixel bubble.
    if (!mPopup.isTimerRunning() && !mPopup.isOnDesktop())
    {
        const float h = static_cast<float>(anchor->getWidth()) * mFontRatio;
        mPopup.setSize(mPopup.getWidth(), static_cast<int>(1.5f * h));
        if (h > 0.0f)
            mPopup.SetFont(GetScaledFont().withHeight(h));
        // A display whose window is not on the screen (an editor not shown)
        // puts no bubble there.
        if (anchor->getTopLevelComponent()->isOnDesktop())
        {
            mPopup.addToDesktop(juce::ComponentPeer::windowIsTemporary |
                                juce::ComponentPeer::windowIgnoresKeyPresses);
            mPopup.setVisible(true);
            mPopup.setAlwaysOnTop(true);
        }
    }

    // The first message marked as primary wins; if none is marked, the first in the list is shown.
    const ParamMessage* chosen = &messages.front();
    for (const ParamMessage& message : messages)
        if (message.spare != 0)
        {
            chosen = &message;
            break;
        }
    const auto argb = static_cast<std::uint32_t>(chosen->kind);
    mPopup.SetTextColour(argb == kUnsetMessageColour || argb == 0u ? mPopup.GetOwnTextColour()
                                                                   : juce::Colour(argb));

    std::string text = chosen->text;
    // With details on, a text "Half" for a parameter Mix at 0.5 becomes "Half [Mix:0.5]".
    if (mShowParamDetails && !chosen->value.empty())
        text += " [" + chosen->displayName + ":" + chosen->value + "]";

    // Measuring and moving the bubble is needed only when the text differs from the one it holds.
    if (text != mPopup.GetText())
    {
        const float height = static_cast<float>(mPopup.getHeight());
        mPopup.SetArrow(height, height / 3.0f, height / 3.0f);
        const float textWidth =
            std::ceil(mPopup.GetScaledFont().getStringWidthFloat(juce::String::fromUTF8(text.c_str())));
        // The body is at least twice as wide as it is high, plus a third of the height for the
        // arrow. At height 30, a 100 pixel text gives max(60, 121) + 10 = 131, and a 20 pixel text
        // gives 60 + 10 = 70.
        const int width =
            static_cast<int>(std::max(2.0f * height, 0.7f * height + textWidth) + height / 3.0f);
        mPopup.setSize(width, mPopup.getHeight());
        if (mPopupNeverLaidOut)
        {
            mPopupNeverLaidOut = false;
            mPopup.SetFlipped(false);
        }
        // Only the first text for a target resets the flip; later ones start from the side the
        // bubble is already on.
        if (mPopup.IsFirstText())
        {
            mPopup.SetFirstText(false);
            mPopup.SetFlipped(false);
        }
        // Comes after setSize because the position has to be worked out for the new width.
        mPopup.UpdatePosition();
        // The drawable draws its corners unscaled here, so this is the
        // on-screen size.
        mPopup.SetCornerSize(0.15f * height);
        mPopup.SetText(text);
        mPopup.repaint();
    }
    // Runs for an unchanged text too, since the colour set above may have changed.
    if (mPopup.isOnDesktop())
        mPopup.repaint();
}

} // namespace Velkaro::JuceVelkaroLib
