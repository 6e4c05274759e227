/*
 * Implements a two-state button, optionally with an icon drawn from a font, that is built from XML
 * attributes. Two readers turn an element into plain structs, Create hands those to the button,
 * and UpdateAfterChildrenLoading then records the colours of the off state and converts icon sizes
 * into fractions of the button. Mouse handlers lead to SetToggleState, which swaps texts and
 * colours and tells slots and listeners. Painting picks an image by state, hover and enablement,
 * then draws the icon into the box that LayoutIcon worked out. One reserved colour value stands
 * for "not given" throughout, and a margin of -1 does the same for icon margins.
 */
#include "jucevelkarolib/src/widgets/controls/Button.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <set>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;
using Attribute = rapidxml::xml_attribute<char>;
using XmlNode = rapidxml::xml_node<char>;

namespace
{

constexpr float kButtonDegreesToRadians = 0.017453294f;

// Compares the full ARGB value, alpha included, so a colour that happens to equal the marker
// counts as not given.
bool IsUnsetColour(const juce::Colour& colour)
{
    return colour.getARGB() == kButtonUnsetColour;
}

// Maps the attribute text to the number later passed to SetInnerShadowType. Unknown text gives 0
// without an error.
std::int32_t InnerShadowCode(const std::string& text)
{
    if (text == "backlight")
        return 1;
    if (text == "linear-backlight")
        return 2;
    return 0;
}

} // namespace

// ---------------------------------------------------------------- readers

ButtonToggleAttributes GetToggleAttribute(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // The order of the reads below matters: later attributes overwrite what earlier ones derived,
    // so general ones come first and specific ones after them.
    if (node == nullptr)
        ThrowCException("No element for button", {"GetToggleAttribute"});
    ButtonToggleAttributes r;
    const UIBuilderUtils::ElementReader element(node, shared);
    const std::string nodeName = xml_tools::NameOf(*node);
    auto find = [&](const char* name) { return element.Find(name); };
    auto text = [&](const Attribute* a)
    { return UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*a), shared.mTextConstants); };
    auto boolean = [&](const Attribute* a) { return xml_tools::GetBool(a, nodeName); };

    // One base path yields four file names: "a/b" gives a/bOn.png, a/bOff.png, a/bHoverOn.png and
    // a/bHoverOff.png. With no-hover-img set, the hover names equal the plain ones.
    if (const Attribute* path = find("img-path"))
    {
        const std::string base = text(path);
        const Attribute* noHover = find("no-hover-img");
        const std::string hover = noHover != nullptr && boolean(noHover) ? "" : "Hover";
        r.mImgOn = base + "On.png";
        r.mImgOff = base + "Off.png";
        r.mImgHoverOn = base + hover + "On.png";
        r.mImgHoverOff = base + hover + "Off.png";
    }
    // Also replaces the hover image, so a hover picture derived from img-path does not appear over
    // a different one. An img-hover-on read further down still wins.
    if (const Attribute* a = find("img-on"))
        r.mImgOn = r.mImgHoverOn = text(a);
    if (const Attribute* a = find("img-off"))
        r.mImgOff = r.mImgHoverOff = text(a);
    if (const Attribute* a = find("img-disable"))
        r.mImgDisable = text(a);
    if (const Attribute* a = find("img-hover-off"))
        r.mImgHoverOff = text(a);
    if (const Attribute* a = find("img-hover-on"))
        r.mImgHoverOn = text(a);
    if (const Attribute* a = find("monostable"))
    {
        // A monostable button is on only while held, so it switches on at the press by default.
        // The istrigonmousedown attribute is read later and can override this.
        r.mIsToggle = !xml_tools::ParseBool(text(a), nodeName, "monostable");
        if (!r.mIsToggle)
            r.mClickOnPress = true;
    }
    if (const Attribute* a = find(ButtonAttribute::kRightClickOnly))
        r.mRightClickOnly = boolean(a);
    if (const Attribute* a = find(ButtonAttribute::kLeftClickOnly))
        r.mLeftClickOnly = boolean(a);
    // Together the two flags would make IsClickAccepted refuse both kinds of click.
    if (r.mLeftClickOnly && r.mRightClickOnly)
        ThrowCException("Does not support both left-click-only and right-click-only used together.",
                        {"GetToggleAttribute"});
    if (const Attribute* a = find("istrigonmousedown"))
        r.mClickOnPress = boolean(a);
    // Taken literally, unlike the image paths, which go through the text constants.
    if (const Attribute* a = find("text-active"))
        r.mTextActive = xml_tools::ValueOf(*a);
    if (const Attribute* a = find(ButtonAttribute::kIconTextActive))
        r.mIconTextActive = xml_tools::ValueOf(*a);
    if (const Attribute* a = find("text-glow-active"))
        r.mTextGlowActive = boolean(a);
    if (const Attribute* a = find("inner-shadow-active"))
        r.mInnerShadowActive = InnerShadowCode(xml_tools::ValueOf(*a));

    // Pairs each attribute name with the field it fills, so that one loop can apply the same check
    // to all of them.
    const std::pair<const char*, juce::Colour*> colours[] = {
        {"text-color-active", &r.mTextColourActive},
        {ButtonAttribute::kTextColorHover, &r.mTextColourHover},
        {"bg-active-color", &r.mBgColourActive},
        {"border-active-color", &r.mBorderColourActive},
        {ButtonAttribute::kBorderHoverColor, &r.mBorderColourHover},
        {ButtonAttribute::kHoverActiveColor, &r.mHoverColourActive},
    };
    for (const auto& [name, target] : colours)
        if (const Attribute* a = find(name))
        {
            *target = VColour::GetColourFromAttribute(a, shared);
            // The marker value cannot be told apart from a missing attribute later on, when
            // UpdateAfterChildrenLoading puts the inactive colour in its place. It is therefore
            // refused when written explicitly.
            if (IsUnsetColour(*target))
                ThrowCException(std::string("Cannot use transparentwhite colour for attribute ") + name +
                                    " on component " + nodeName + "as it is the default value",
                                {"GetToggleAttribute"});
        }
    return r;
}

ButtonIconAttributes GetIconAttribute(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for icon button", {"GetIconAttribute"});
    ButtonIconAttributes r;
    const UIBuilderUtils::ElementReader element(node, shared);
    const std::string nodeName = xml_tools::NameOf(*node);
    auto find = [&](const char* name) { return element.Find(name); };
    auto number = [&](const char* name, float fallback) { return element.Float(name, fallback); };
    if (const Attribute* a = find("icon-font"))
        r.mIconFontName = UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*a), shared.mTextConstants);
    // 0 means no size of its own: the icon then takes the height of the button's text font.
    r.mIconFontSize = number("icon-fontsize", 0.0f);
    if (const Attribute* a = find("icon-text"))
        r.mIconText = xml_tools::ValueOf(*a);

    // A single one of the four attributes is enough to switch off automatic layout. The ones left
    // out become 0, and a width or height of 0 is later stretched to the button's edge.
    const bool explicitBox = find("icon-x") != nullptr || find("icon-y") != nullptr ||
                             find("icon-w") != nullptr || find("icon-h") != nullptr;
    if (explicitBox)
    {
        if (find("icon-margin") != nullptr || find("icon-margin-before") != nullptr ||
            find("icon-margin-after") != nullptr || find("vertical-icon") != nullptr ||
            find("text-before-icon") != nullptr)
            ThrowCException(nodeName + ": icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and "
                                       "text-before-icon.",
                            {"GetIconAttribute"});
        // These are pixels here. UpdateAfterChildrenLoading divides them by the button's size once
        // that is known.
        r.mIconAutoLayout = false;
        r.mIconX = number("icon-x", 0.0f);
        r.mIconY = number("icon-y", 0.0f);
        r.mIconW = number("icon-w", 0.0f);
        r.mIconH = number("icon-h", 0.0f);
    }
    else
    {
        if (find("icon-margin") != nullptr)
        {
            if (find("icon-margin-before") != nullptr || find("icon-margin-after") != nullptr)
                ThrowCException(
                    nodeName + ": Can't set icon-margin if icon-margin-before or icon-margin-after is set.",
                    {"GetIconAttribute"});
            // Margins arrive in pixels, so the flag is cleared and LayoutIcon divides them by the
            // width at the first layout that has one.
            r.mIconMarginBefore = r.mIconMarginAfter = number("icon-margin", -1.0f);
            r.mIconMarginsNormalised = false;
        }
        else
        {
            if (find("icon-margin-before") != nullptr)
            {
                r.mIconMarginBefore = number("icon-margin-before", -1.0f);
                r.mIconMarginsNormalised = false;
            }
            if (find("icon-margin-after") != nullptr)
            {
                r.mIconMarginAfter = number("icon-margin-after", -1.0f);
                r.mIconMarginsNormalised = false;
            }
        }
        if (const Attribute* a = find("vertical-icon"))
            r.mVerticalIcon = xml_tools::GetBool(a, nodeName);
        if (const Attribute* a = find("text-before-icon"))
            r.mTextBeforeIcon = xml_tools::GetBool(a, nodeName);
    }
    // Kept in radians for juce::AffineTransform: 90 degrees becomes about 1.5708.
    r.mIconRotation = element.Float("icon-rotation", 0.0f, 360.0f) * kButtonDegreesToRadians;
    if (r.mIconRotation < 0.0f)
        ThrowCException(nodeName + ": icon-rotation below 0", {"GetIconAttribute"});
    return r;
}

// ---------------------------------------------------------------- construction

Button::Button(const std::string& name, bool toggle) : SmartComponent(name), mIsToggle(toggle) {}

Button::~Button() = default;

// The toggle reader runs first and throws on a null node, so the later uses of node need no check.
// The icon part is added for an "icon-button" element, or for another element whose is-icon
// attribute is true.
std::unique_ptr<SmartComponent> Button::Create(const Node* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    const ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    auto button = std::make_unique<Button>(name, toggle.mIsToggle);
    button->SetToggleAttributes(toggle);
    if (xml_tools::NameOf(*node) != "icon-button")
    {
        const Attribute* isIcon = node->first_attribute(ButtonAttribute::kIsIcon);
        if (isIcon == nullptr ||
            !xml_tools::GetBoolWithConstants(isIcon, xml_tools::NameOf(*node), shared.mNumericConstants))
            return button;
    }
    button->SetIconAttributes(GetIconAttribute(node, shared));
    return button;
}

// Images are loaded before SizeFromImage, which needs "img-on" to be there. The three "manages"
// flags tell ApplyStateColours and the mouse handlers that colours now follow the toggle state.
// Inactive colours are not known yet; UpdateAfterChildrenLoading reads them from the component.
void Button::SetToggleAttributes(const ButtonToggleAttributes& r)
{
    const std::pair<const char*, const std::string*> images[] = {
        {"img-on", &r.mImgOn},
        {"img-off", &r.mImgOff},
        {"img-hover-on", &r.mImgHoverOn},
        {"img-hover-off", &r.mImgHoverOff},
        {"img-disable", &r.mImgDisable},
    };
    // An empty path means the image was not asked for and is skipped. A path that was given but
    // cannot be added stops the build.
    for (const auto& [imageName, path] : images)
        if (!path->empty() && !AddImage(imageName, *path, true))
            ThrowCException("Can't find image for button " + getName().toStdString(),
                            {"SetToggleAttributes"});
    SizeFromImage("img-on");
    SetClickedOnPress(r.mClickOnPress);
    mManagesTextColour = true;
    mTextColourActive = r.mTextColourActive;
    RefreshTextColour(mToggleState);
    mTextColourHover = r.mTextColourHover;
    mManagesBgColour = true;
    mBgColourActive = r.mBgColourActive;
    if (mToggleState)
        SetBackgroundColour(mBgColourActive);
    mManagesBorderColour = true;
    mBorderColourActive = r.mBorderColourActive;
    if (mToggleState)
        SetBorderColour(mBorderColourActive);
    mBorderColourHover = r.mBorderColourHover;
    mTextActive = r.mTextActive;
    // Runs only for a button that is already on, since the attributes may reach it after its state
    // was set.
    if (mToggleState)
        SetText(mTextActive);
    mIconTextActive = r.mIconTextActive;
    mRightClickOnly = r.mRightClickOnly;
    mLeftClickOnly = r.mLeftClickOnly;
    mHoverColourActive = r.mHoverColourActive;
    mTextGlowActive = r.mTextGlowActive;
    if (mTextGlowActive)
        SetTextGlow(mToggleState);
    mInnerShadowActive = r.mInnerShadowActive;
}

// Copies the icon settings and makes the font. Sizes stay as the reader gave them, in pixels,
// hence the cleared relative flag.
void Button::SetIconAttributes(const ButtonIconAttributes& r)
{
    mHasIcon = r.mHasIcon;
    mIconText = r.mIconText;
    mIconFontName = r.mIconFontName;
    mIconFontSize = r.mIconFontSize;
    mIconSizeRelative = false;
    mIconX = r.mIconX;
    mIconY = r.mIconY;
    mIconW = r.mIconW;
    mIconH = r.mIconH;
    mIconMarginBefore = r.mIconMarginBefore;
    mIconMarginAfter = r.mIconMarginAfter;
    mVerticalIcon = r.mVerticalIcon;
    mTextBeforeIcon = r.mTextBeforeIcon;
    mIconMarginsNormalised = r.mIconMarginsNormalised;
    mIconAutoLayout = r.mIconAutoLayout;
    mIconRotation = r.mIconRotation;
    // Falls back to the text font when no icon size was given, and keeps the height within 0.1 to
    // 10000 so that the font never gets a zero or negative height.
    const float height =
        std::clamp(mIconFontSize > 0.0f ? mIconFontSize : GetScaledFont().getHeight(), 0.1f, 10000.0f);
    mIconFont = CSingleton<VFont>::GetInstance()->GetFont(mIconFontName).withHeight(height);
    LayoutIcon();
    // These four settings replace whatever the button had before the call, so a caller wanting a
    // different look has to set it afterwards.
    SetRoundedCorners(15);
    SetBackgroundColour(juce::Colour(0xFF000000u));
    SetHoverColour(juce::Colour(0x44FFFFFFu));
    SetDisableColour(juce::Colour(0x7FFFFFFFu));
}

// Takes the component's present colours as those of the off state, so they must be in place before
// this runs and the button must not have been switched since. An active colour that was not given
// becomes the inactive one, so toggling leaves it unchanged. A second run would divide the icon
// values by the width again.
void Button::UpdateAfterChildrenLoading()
{
    mTextColourInactive = GetTextColour();
    if (IsUnsetColour(mTextColourActive))
        mTextColourActive = mTextColourInactive;
    mBgColourInactive = GetBackgroundColour();
    if (IsUnsetColour(mBgColourActive))
        mBgColourActive = mBgColourInactive;
    mBorderColourInactive = GetBorderColour();
    if (IsUnsetColour(mBorderColourActive))
        mBorderColourActive = mBorderColourInactive;
    mSavedFgColour = GetForegroundColour();
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    if (mHasIcon && width > 0.0f)
    {
        // From here on the icon size is a fraction of the button's width, which lets LayoutIcon
        // scale the font on resize: 20 pixels on a 160 pixel button become 0.125.
        mIconFontSize = (mIconFontSize > 0.0f ? mIconFontSize : GetScaledFont().getHeight()) / width;
        mIconSizeRelative = true;
        if (!mIconAutoLayout && height > 0.0f)
        {
            // The position is divided first because the default width uses the result. On a 200
            // pixel button, icon-x 50 without icon-w gives x 0.25 and width 0.75, which reaches
            // the right edge.
            mIconX /= width;
            mIconW = mIconW != 0.0f ? mIconW / width : 1.0f - mIconX;
            mIconY /= height;
            mIconH = mIconH != 0.0f ? mIconH / height : 1.0f - mIconY;
        }
    }
    // The same condition guards the restore in ApplyStateColours. The type in use now is kept for
    // the off state before the active one may replace it.
    if (HasBorder() && GetEffectiveBorderThickness() * GetInnerShadowRadius() > 0.0f)
    {
        mSavedInnerShadow = static_cast<std::int32_t>(GetInnerShadowType());
        if (mToggleState)
            SetInnerShadowType(static_cast<std::uint32_t>(mInnerShadowActive));
    }
    // Needed again because font size and box have just changed units.
    LayoutIcon();
}

// The base class goes first, then the status slots receive the current state once, without a
// toggle having taken place.
void Button::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    // Connected slots start from the built state.
    if (mToggleStatus)
        (*mToggleStatus)(mToggleState ? 1 : 0);
    if (mToggleStatusInverted)
        (*mToggleStatusInverted)(mToggleState ? 0 : 1);
}

// ---------------------------------------------------------------- state

void Button::SetToggleState(bool s)
{
    // Texts are swapped before mToggleState changes, and only on a real change. Otherwise a
    // repeated call with true would save the active text as the inactive one, and the original
    // would be lost.
    if (s != mToggleState)
    {
        // With an active icon text, label and icon are swapped independently, each with its own
        // saved text. Without one, text-active applies to the icon if there is an icon, and to the
        // label if not.
        if (!mIconTextActive.empty())
        {
            if (!mTextActive.empty())
            {
                if (s)
                {
                    mTextInactive = GetText();
                    SetText(mTextActive);
                }
                else
                    SetText(mTextInactive);
            }
            if (mHasIcon)
            {
                if (s)
                {
                    mIconTextInactive = mIconText;
                    mIconText = mIconTextActive;
                }
                else
                    mIconText = mIconTextInactive;
                // An icon that ends up with no text is switched off, and the layout follows
                // because the new string may have another width.
                mHasIcon = !mIconText.empty();
                LayoutIcon();
            }
        }
        else if (!mTextActive.empty())
        {
            if (mHasIcon)
            {
                if (s)
                {
                    // On this path mTextInactive holds the icon's text, not the label's.
                    mTextInactive = mIconText;
                    mIconText = mTextActive;
                }
                else
                    mIconText = mTextInactive;
                mHasIcon = !mIconText.empty();
                LayoutIcon();
            }
            else if (s)
            {
                mTextInactive = GetText();
                SetText(mTextActive);
            }
            else
                SetText(mTextInactive);
        }
    }
    // Applied even when the state stays the same, so a repeated call refreshes the colours.
    ApplyStateColours(s);

    if (s != mToggleState)
    {
        // Stored before anyone is told, so slots and listeners that query the button see the new
        // state.
        mToggleState = s;
        if (mToggleStateChanged)
            (*mToggleStateChanged)(s ? 1 : 0);
        if (mToggleStateChangedInverted)
            (*mToggleStateChangedInverted)(s ? 0 : 1);
        if (s && mToggleOn)
            (*mToggleOn)();
        if (!s && mToggleOff)
            (*mToggleOff)();
        // Walks over a copy because a listener may add or remove listeners while it is called. The
        // lookup in the live set skips those removed in the meantime.
        for (auto* listener : std::set<DeclarativeUI::ISmartComponentListener*>(GetListeners()))
            if (GetListeners().count(listener) != 0)
                listener->ComponentActivated(this);
        repaint();
    }
    // Unlike the slots above, the status slots fire on every call, changed or not. They read
    // mToggleState rather than s, so if a listener toggled the button again they report the state
    // it ended in.
    if (mToggleStatus)
        (*mToggleStatus)(mToggleState ? 1 : 0);
    if (mToggleStatusInverted)
        (*mToggleStatusInverted)(mToggleState ? 0 : 1);
}

// Brings colours, glow and inner shadow in line with the given state. It uses s instead of
// mToggleState because SetToggleState calls it before storing the new state.
void Button::ApplyStateColours(bool s)
{
    if (mManagesTextColour)
        RefreshTextColour(s);
    if (mManagesBgColour)
    {
        SetBackgroundColour(s ? mBgColourActive : mBgColourInactive);
        // Saved once only, at the first call. Later the current hover colour may already be the
        // active one, and saving it again would lose the original.
        if (!mHoverColourSaved)
        {
            mSavedHoverColour = GetHoverColour();
            mHoverColourSaved = true;
        }
        // While on, a missing active hover colour is replaced by the active background, so the
        // hover fill matches the background.
        SetHoverColour(s ? (!IsUnsetColour(mHoverColourActive) ? mHoverColourActive : mBgColourActive)
                         : mSavedHoverColour);
    }
    if (mManagesBorderColour)
        SetBorderColour(s ? mBorderColourActive : mBorderColourInactive);
    if (mTextGlowActive)
        SetTextGlow(s);
    if (HasBorder() && GetEffectiveBorderThickness() * GetInnerShadowRadius() > 0.0f)
        SetInnerShadowType(static_cast<std::uint32_t>(s ? mInnerShadowActive : mSavedInnerShadow));
}

// The hover colour wins only while the pointer is over the button, no mouse button is held, and
// the button is not in a managed on state. An active button therefore keeps its active text colour
// under the pointer.
void Button::RefreshTextColour(bool s)
{
    juce::Colour colour = s ? mTextColourActive : mTextColourInactive;
    if (!IsUnsetColour(mTextColourHover) && IsHovered() && !isMouseButtonDown() &&
        (!mManagesTextColour || !s))
        colour = mTextColourHover;
    SetTextColour(colour);
}

// Sets all three text colours at run time and shows the result at once. The three are taken as
// they are: passing the marker as hover colour turns the hover effect off.
void Button::SetTextColours(juce::Colour inactive, juce::Colour active, juce::Colour hover)
{
    mManagesTextColour = true;
    mTextColourInactive = inactive;
    mTextColourActive = active;
    mTextColourHover = hover;
    RefreshTextColour(mToggleState);
    repaint();
}

// The inactive border colour is left alone; it is the one recorded by UpdateAfterChildrenLoading.
// The border changes at once only if the button is on.
void Button::SetBorderColours(juce::Colour active, juce::Colour hover)
{
    mManagesBorderColour = true;
    mBorderColourActive = active;
    mBorderColourHover = hover;
    if (mToggleState)
        SetBorderColour(mBorderColourActive);
    repaint();
}

// ---------------------------------------------------------------- mouse

bool Button::IsPopupClick(const juce::MouseEvent& event)
{
    // Ctrl with a left click counts as a right click, so a left-click-only button ignores it and a
    // right-click-only button accepts it.
    return event.mods.isRightButtonDown() || event.mods.isCtrlDown();
}

// A flag only restricts when set. With neither set, both kinds of click pass; with
// right-click-only, a plain left click fails the first half of the test.
bool Button::IsClickAccepted(const juce::MouseEvent& event) const
{
    const bool popup = IsPopupClick(event);
    return (!mRightClickOnly || popup) && (!mLeftClickOnly || !popup);
}

void Button::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    DeclarativeUI::GuardGuiCallback("mouseDown", getName().toStdString(),
                                    [&]
                                    {
                                        // Only a button that reacts to the press switches here;
                                        // the others wait for mouseUp. The base handler runs after
                                        // this and so meets the new state.
                                        if (GetClickedOnPress() && IsClickAccepted(event))
                                            SetToggleState(!mToggleState);
                                    });
    SmartComponent::mouseDown(event);
}

void Button::mouseUp(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    bool handled = false;
    DeclarativeUI::GuardGuiCallback("mouseUp", getName().toStdString(),
                                    [&]
                                    {
                                        // A monostable button goes off on release wherever the
                                        // pointer is and whichever button was used, so dragging
                                        // off it cannot leave it on.
                                        if (!mIsToggle)
                                            SetToggleState(false);
                                        // A release outside the button is no click.
                                        const bool over =
                                            getLocalBounds().contains(event.getPosition()) || IsHovered();
                                        // Applies to the mouse only: a touch released outside
                                        // still goes on to the toggle below.
                                        if (!over && event.source.isMouse())
                                        {
                                            // The return leaves just the lambda, so the flag
                                            // carries the decision to skip the base handler out of
                                            // it.
                                            handled = true;
                                            return;
                                        }
                                        // A button that reacted to the press must not switch again
                                        // here, or the release would undo it.
                                        if (!GetClickedOnPress() && mIsToggle && IsClickAccepted(event))
                                            SetToggleState(!mToggleState);
                                    });
    if (!handled)
        SmartComponent::mouseUp(event);
}

void Button::mouseEnter(const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback("mouseEnter", getName().toStdString(),
                                    [&]
                                    {
                                        // A disabled button takes no hover colours, though an
                                        // active one still gets its active colours set again.
                                        const bool enabled = !IsDisabledInTree();
                                        if (!IsUnsetColour(mTextColourHover))
                                        {
                                            if (mManagesTextColour && mToggleState)
                                                SetTextColour(mTextColourActive);
                                            else if (enabled)
                                                SetTextColour(mTextColourHover);
                                            repaint();
                                        }
                                        if (!IsUnsetColour(mBorderColourHover))
                                        {
                                            if (mManagesBorderColour && mToggleState)
                                                SetBorderColour(mBorderColourActive);
                                            else if (enabled)
                                                SetBorderColour(mBorderColourHover);
                                            repaint();
                                        }
                                        // Without a hover colour the repaint is needed only if
                                        // another picture is to be shown.
                                        if (HoverImageDiffers())
                                            repaint();
                                    });
    SmartComponent::mouseEnter(event);
}

// Puts back the colours for the current state. It works without looking at enablement, so a button
// disabled while hovered does not keep its hover colours.
void Button::mouseExit(const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback(
        "mouseExit", getName().toStdString(),
        [&]
        {
            if (!IsUnsetColour(mTextColourHover))
                SetTextColour(mManagesTextColour && mToggleState ? mTextColourActive : mTextColourInactive);
            if (!IsUnsetColour(mBorderColourHover))
                SetBorderColour(mManagesBorderColour && mToggleState ? mBorderColourActive
                                                                     : mBorderColourInactive);
            // Any of these four can have changed the picture on entering; with none of them the
            // repaint is saved.
            if (!IsUnsetColour(mTextColourHover) || !IsUnsetColour(mBorderColourHover) ||
                !IsUnsetColour(GetHoverColour()) || HoverImageDiffers())
                repaint();
        });
    SmartComponent::mouseExit(event);
}

// Compares the handles of the off pair only. No hover image, or the same handle under both names,
// means nothing changes.
bool Button::HoverImageDiffers() const
{
    const auto hover = GetImage("img-hover-off");
    return hover != nullptr && hover != GetImage("img-off");
}

bool Button::hitTest(int x, int y)
{
    bool base = juce::Component::hitTest(x, y);
    // Without alpha testing the plain bounds decide. With it, the image under the point is
    // examined below; the base result is still required in every case.
    if (!GetAlphaHitTest() && base)
        return true;
    // Uses the plain image even while hovered, so the clickable area does not change as the
    // pointer enters.
    const auto image = GetImage(mToggleState ? "img-on" : "img-off");
    // Without a usable image the background stands in: a fully transparent one lets the click pass
    // through.
    if (image == nullptr || !image->isValid())
        return base && GetBackgroundColour().getAlpha() != 0;
    if (getWidth() <= 0 || getHeight() <= 0)
        return false;
    // Scales the point from button to image pixels: x 50 on a 100 pixel wide button with a 400
    // pixel wide image reads column 200. The size check above keeps the division away from zero.
    const int px = static_cast<int>(static_cast<double>(x) * image->getWidth() / getWidth());
    const int py = static_cast<int>(static_cast<double>(y) * image->getHeight() / getHeight());
    float alpha = 0.0f;
    if (px >= 0 && py >= 0 && px < image->getWidth() && py < image->getHeight())
        alpha = static_cast<float>(image->getPixelAt(px, py).getAlpha()) / 255.0f;
    return base && alpha >= GetAlphaHitTestThreshold();
}

void Button::enablementChanged()
{
    DeclarativeUI::GuardGuiCallback(
        "enablementChanged", getName().toStdString(),
        [&]
        {
            // Looks at the whole tree, so a button inside a disabled parent counts as disabled
            // too.
            const bool disabled = IsDisabledInTree();
            const juce::Colour disabledText = GetDisabledTextColour();
            // The qualified call goes straight to the VDrawable version, past any override in a
            // derived class.
            VDrawable::SetTextColour(disabled && !IsUnsetColour(disabledText) ? disabledText
                                                                              : GetEnabledTextColour());
            // With a state image the foreground is left alone, since PaintImage lays the disable
            // colour over the image itself.
            if (!HasStateImage())
                SetForegroundColour(disabled ? GetDisableColour() : mSavedFgColour);
            repaint();
        });
}

// ---------------------------------------------------------------- images and painting

std::string Button::StateImageName(bool state) const
{
    // Gives the name only, without checking that such an image exists. GetStateImage, in contrast,
    // falls back to the normal image when the disabled one is missing.
    if (IsDisabledInTree())
        return "img-disable";
    if (state)
        return IsHovered() ? "img-hover-on" : "img-on";
    return IsHovered() ? "img-hover-off" : "img-off";
}

// Looks for the name in the image list rather than for loaded pixels, so an entry that GetImage
// cannot supply, such as a drawing painted from its path, counts as well.
bool Button::HasStateImage() const
{
    auto listed = [this](const std::string& name)
    {
        for (const auto& entry : GetImages())
            if (entry.first == name)
                return true;
        return false;
    };
    if (IsDisabledInTree() && listed("img-disable"))
        return true;
    const std::string name = mToggleState ? (IsHovered() ? "img-hover-on" : "img-on")
                                          : (IsHovered() ? "img-hover-off" : "img-off");
    return listed(name);
}

// May return null. A disabled button without its own image uses the one for its state, and
// PaintImage then dims it.
VelkaroImageManager::ImageHandle Button::GetStateImage(bool state) const
{
    if (IsDisabledInTree())
        if (auto disabled = GetImage("img-disable"))
            return disabled;
    const std::string name =
        state ? (IsHovered() ? "img-hover-on" : "img-on") : (IsHovered() ? "img-hover-off" : "img-off");
    return GetImage(name);
}

// An invalid image is passed on as null, which makes PaintImage try the SVG path.
void Button::Paint(juce::Graphics& g)
{
    const auto image = GetStateImage(mToggleState);
    PaintImage(g, image != nullptr && image->isValid() ? image.get() : nullptr);
}

// Paints in layers: the state image with its hover or disabled tint, then the base component, then
// the icon on top.
void Button::PaintImage(juce::Graphics& g, const juce::Image* image)
{
    const bool disabled = IsDisabledInTree();
    if (image != nullptr)
    {
        g.drawImage(*image, getLocalBounds().toFloat());
        const juce::Colour hover = GetHoverColour();
        if (IsHovered() && !isMouseButtonDown() && !disabled)
        {
            if (hover.getAlpha() > 0 && !IsUnsetColour(hover))
            {
                // The last argument of drawImage makes JUCE fill the image's alpha channel with
                // the current colour, so the tint follows the picture's shape. Images for which
                // IsImageTransparent is true get a tint over the whole bounds instead.
                g.setColour(hover);
                if (VelkaroImageManager::IsImageTransparent(*image))
                    g.fillRect(getLocalBounds());
                else
                    g.drawImage(*image, 0, 0, getWidth(), getHeight(), 0, 0, image->getWidth(),
                                image->getHeight(), true);
            }
        }
        else if (disabled)
        {
            // First the image is drawn again at the disable colour's opacity, then its shape is
            // filled with that colour. The colour is set a second time for the fill.
            g.setColour(GetDisableColour());
            g.setOpacity(GetDisableColour().getFloatAlpha());
            g.drawImage(*image, getLocalBounds().toFloat());
            g.setColour(GetDisableColour());
            g.drawImage(*image, 0, 0, getWidth(), getHeight(), 0, 0, image->getWidth(), image->getHeight(),
                        true);
        }
    }
    else
    {
        const std::string name = StateImageName(mToggleState);
        std::string path;
        for (const auto& entry : GetImages())
            if (entry.first == name)
                path = entry.second;
        if (!path.empty() && VelkaroImageManager::IsSvgFile(path))
            if (juce::Drawable* drawable = CSingleton<VelkaroImageManager>::GetInstance()->GetDrawable(path))
            {
                // Black is the placeholder for the text colour. The drawable comes from the shared
                // image manager, so the change is reversed after drawing and the next paint finds
                // black again, even with another text colour.
                drawable->replaceColour(juce::Colour(0xFF000000u), GetTextColour());
                drawable->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
                drawable->replaceColour(GetTextColour(), juce::Colour(0xFF000000u));
            }
    }
    {
        // A state image took its hover tint above: the component's own hover
        // fill would lay it over the image a second time.
        struct HoverFillOff
        {
            // The hover colour is saved in the initialiser list, before the constructor body
            // overwrites it. The destructor puts it back at the end of the block, also if the base
            // painting throws.
            Button& mButton;
            const juce::Colour mHover;
            const bool mActive;
            HoverFillOff(Button& button, bool active)
                : mButton(button), mHover(button.GetHoverColour()), mActive(active)
            {
                if (mActive)
                    mButton.SetHoverColour(juce::Colour(kButtonUnsetColour));
            }
            ~HoverFillOff()
            {
                if (mActive)
                    mButton.SetHoverColour(mHover);
            }
        } hoverFillOff(*this, image != nullptr && IsHovered());
        SmartComponent::Paint(g);
    }

    // Checked only now because everything above applies to buttons without an icon too.
    if (!mHasIcon || mIconText.empty())
        return;
    // Confines the rotation below to the icon; the transform is undone on leaving the method,
    // including the early return after the glow.
    juce::Graphics::ScopedSaveState saved(g);
    juce::Colour colour = GetTextColour();
    if (disabled)
    {
        const juce::Colour text =
            IsUnsetColour(GetDisabledTextColour()) ? GetTextColour() : GetDisabledTextColour();
        // The icon gets no image tint, so the disable colour is blended over its own colour here.
        colour = text.overlaidWith(GetDisableColour());
    }
    else if (!IsUnsetColour(mTextColourHover) && IsHovered() && !isMouseButtonDown() &&
             (!mManagesTextColour || !mToggleState))
        colour = mTextColourHover;
    const juce::Justification justification(mIconAutoLayout && !mVerticalIcon ? 34 : 36);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The box is stored as fractions and turned into pixels at paint time: x 0.25 and width 0.5 on
    // a 200 pixel button give 50 and 100.
    const juce::Rectangle<float> box(mIconX * w, mIconY * h, mIconW * w, mIconH * h);
    if (mIconRotation > 0.0f)
        g.addTransform(juce::AffineTransform::rotation(mIconRotation, box.getCentreX(), box.getCentreY()));
    const juce::String text = juce::String::fromUTF8(mIconText.c_str());
    if (GetTextGlow() && h > 0.0f)
    {
        // Fifty-odd wide strokes per paint are too slow for a page of
        // buttons: the glow is drawn once into an image at the device scale
        // and reused until its text, box, colour or scale changes.
        const float scale = std::max(1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const int n = static_cast<int>(0.5f * h);
        // The widest stroke is n + 1 and reaches half of that beyond the outline, so this margin
        // keeps the glow from being cut off at the image's edge.
        const float pad = static_cast<float>(n + 2);
        const juce::Rectangle<float> area = box.expanded(pad);
        // Holds no position, since the image is drawn relative to the area's corner and can be
        // reused after a move. The height is included because it sets the number of strokes and
        // how fast the glow fades.
        const std::string key = mIconText + "|" + std::to_string(area.getWidth()) + "x" +
                                std::to_string(area.getHeight()) + "|" + std::to_string(colour.getARGB()) +
                                "|" + std::to_string(scale) + "|" + std::to_string(h);
        if (key != mGlowKey || !mGlowImage.isValid())
        {
            mGlowKey = key;
            // Rounded up and at least 1, so an empty or tiny box still gives an image that can be
            // drawn into.
            const int iw = std::max(1, static_cast<int>(std::ceil(area.getWidth() * scale)));
            const int ih = std::max(1, static_cast<int>(std::ceil(area.getHeight() * scale)));
            mGlowImage = juce::Image(juce::Image::ARGB, iw, ih, true);
            juce::Graphics gi(mGlowImage);
            // Moves the area's corner to the origin first and scales afterwards, so the button's
            // own coordinates can be used for the text below.
            gi.addTransform(juce::AffineTransform::translation(-area.getX(), -area.getY()).scaled(scale));
            juce::GlyphArrangement glyphs;
            glyphs.addFittedText(mIconFont, text, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                 justification, std::max(1, GetFittedMaxLines()), 0.0f);
            juce::Path path;
            glyphs.createPath(path);
            const float k = 4.0f / h;
            float u = 0.0f;
            // Goes from the widest stroke to the narrowest, so layers pile up towards the glyphs
            // and the glow is densest there.
            for (int v = n; v >= 0; --v)
            {
                const float c = std::exp(-(k * static_cast<float>(v)) * (k * static_cast<float>(v)));
                // c is the coverage wanted at this distance and u the coverage reached so far; a
                // is the share still needed, so that u equals c after the update. With h 40, k is
                // 0.1: at v 10, c is 0.368, u is 0.298 and a is about 0.099, which gives an alpha
                // of 2 out of 255.
                const float a = u < 1.0f ? (c - u) / (1.0f - u) : 0.0f;
                gi.setColour(colour.withAlpha(
                    static_cast<juce::uint8>(std::clamp(static_cast<int>(std::lround(a * 17.0f)), 0, 255))));
                gi.strokePath(path,
                              juce::PathStrokeType(static_cast<float>(v + 1), juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
                u = u + a * (1.0f - u);
            }
            gi.setColour(colour);
            gi.fillPath(path);
        }
        // Drawing into the area in logical units scales the device-sized image back, so its pixels
        // match the screen's.
        g.drawImage(mGlowImage, area);
        return;
    }
    g.setColour(colour);
    g.setFont(mIconFont);
    g.drawText(text,
               box.toNearestInt().withPosition(static_cast<int>(box.getX()), static_cast<int>(box.getY())),
               justification, false);
}

// The layout reads the button's size, so it has to follow the base class's update.
void Button::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    LayoutIcon();
}

// Gives a plain button an icon, or removes it when the text is empty. The new string can change
// the icon's width, hence the layout before the repaint.
void Button::SetIconText(const std::string& icon)
{
    mIconText = icon;
    mHasIcon = !icon.empty();
    LayoutIcon();
    repaint();
}

void Button::UpdateIcon()
{
    LayoutIcon();
    repaint();
}

// Converts a stored margin back to pixels: 0.0625 on a 128 pixel button is 8. Margins not yet
// converted are returned as they are.
float Button::IconMarginPixels(float margin) const
{
    const float width = static_cast<float>(getWidth());
    return mIconMarginsNormalised && width > 0.0f ? margin * width : margin;
}

// Takes a reference to the margin to change, so one method serves both sides. The value is stored
// in whichever unit the margins currently use.
void Button::SetIconMargin(float& margin, float pixels)
{
    const float width = static_cast<float>(getWidth());
    if (mIconMarginsNormalised)
    {
        if (width > 0.0f)
            margin = pixels / width;
        else
        {
            // Without a width the value stays in pixels until the layout.
            margin = pixels;
            mIconMarginsNormalised = false;
        }
    }
    else
        margin = pixels;
    LayoutIcon();
}

// Works out icon box and label rectangle for the present size, the box in fractions and the label
// in pixels. Without an icon or a width it does nothing, because the fractions would divide by
// zero. It must run again after a change of size, font, margins or text.
void Button::LayoutIcon()
{
    const float width = static_cast<float>(getWidth());
    if (!mHasIcon || width <= 0.0f)
        return;
    // Turns a pixel size into a fraction once, at the first layout with a width; the flag prevents
    // a second division.
    if (mIconSizeFollowsWidth && !mIconSizeRelative)
    {
        mIconFontSize = (mIconFontSize > 0.0f ? mIconFontSize : mIconFont.getHeight()) / width;
        mIconSizeRelative = true;
    }
    const float wanted = width * mIconFontSize;
    // The font is replaced only if its height differs, so repeated layouts at the same size leave
    // it alone.
    if (mIconFontSize > 0.0f && wanted != mIconFont.getHeight())
    {
        const float limited = std::clamp(wanted, 0.1f, 10000.0f);
        if (limited != mIconFont.getHeight())
            mIconFont = mIconFont.withHeight(limited);
    }
    if (!mIconMarginsNormalised)
    {
        // -1 means no margin was given and must survive exactly, since the comparisons below look
        // for that value.
        if (mIconMarginBefore != -1.0f)
            mIconMarginBefore /= width;
        if (mIconMarginAfter != -1.0f)
            mIconMarginAfter /= width;
        mIconMarginsNormalised = true;
    }
    // An explicit box keeps its fractions, and the label's rectangle is not touched.
    if (!mIconAutoLayout)
        return;
    // Resets what an earlier layout left behind. The last case below relies on mIconX being 0.
    mIconX = 0.0f;
    mIconY = 0.0f;
    mIconH = 1.0f;
    const int pixelW = getWidth();
    const int pixelH = getHeight();
    SetTextHeight(pixelH);
    if (mIconText.empty())
    {
        mIconW = 0.0f;
        SetTextWidth(pixelW - GetTextX());
        return;
    }
    // Rounded up to whole pixels before the division, so the box is not narrower than the string.
    const float iw =
        std::ceil(mIconFont.getStringWidthFloat(juce::String::fromUTF8(mIconText.c_str()))) / width;
    if (GetText().empty())
    {
        mIconW = iw;
        // An icon without a label is centred: with iw 0.25 it starts at 0.375. A leading margin,
        // if given, sets the start instead.
        mIconX = mIconMarginBefore == -1.0f ? 0.5f - iw / 2.0f : mIconMarginBefore;
        return;
    }
    // Stacked layout: label and icon are both half the height and overlap slightly. With the label
    // on top of a 40 pixel button, the label spans 4 to 24 and the icon 18 to 38. The margins play
    // no part here.
    if (mVerticalIcon)
    {
        mIconW = iw;
        mIconH = 0.5f;
        mIconX = 0.5f - iw / 2.0f;
        SetTextX(0);
        SetTextWidth(pixelW);
        SetTextHeight(pixelH / 2);
        if (mTextBeforeIcon)
        {
            SetTextY(static_cast<int>(0.1f * static_cast<float>(pixelH)));
            mIconY = 0.45f;
        }
        else
        {
            SetTextY(static_cast<int>(0.45f * static_cast<float>(pixelH)));
            mIconY = 0.1f;
        }
        return;
    }
    // 8 pixels is the default gap, expressed as a fraction like the stored margins.
    const float before = mIconMarginBefore == -1.0f ? 8.0f / width : mIconMarginBefore;
    const float after = mIconMarginAfter == -1.0f ? 8.0f / width : mIconMarginAfter;
    if (mTextBeforeIcon)
    {
        SetTextX(0);
        // Places the icon from the right edge and leaves the label what remains. On 256 pixels
        // with a 32 pixel icon and default margins, the icon starts at 0.84375 and the label is
        // 208 pixels wide.
        mIconX = 1.0f - iw - after;
        mIconW = iw;
        SetTextWidth(static_cast<int>((mIconX - before) * width));
        return;
    }
    // The box starts at 0 and includes the leading margin, which is limited so that the icon goes
    // no further than the centre. On 256 pixels with a 32 pixel icon, the width is 0.03125 + 0.125
    // = 0.15625; the label then starts at 0.1875, pixel 48, and gets the other 208.
    mIconW = std::min(0.5f - iw / 2.0f, before) + iw;
    const float textX = mIconW + after + mIconX;
    SetTextX(static_cast<int>(textX * width));
    SetTextWidth(static_cast<int>((1.0f - textX) * width));
}

} // namespace Velkaro::JuceVelkaroLib
