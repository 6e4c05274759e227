// What the GUI XML wires to a Button: the signals and slots it registers and
// its reflected attributes.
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

// ---------------------------------------------------------------- signals and slots

bool Button::RegisterSignalImpl(const std::string& name)
{
    // The holder member owns the signal object and RegisterSignal is handed only the raw pointer,
    // so the holder has to be filled first. The concrete type comes from the holder's
    // element_type, which lets one lambda serve both the void(int) and the void() signals. The
    // type tag passed along must describe that same signature.
    auto make = [&](auto& holder, DeclarativeUI::FunctionType type)
    {
        using Holder = std::remove_reference_t<decltype(holder)>;
        holder = std::make_unique<typename Holder::element_type>();
        return RegisterSignal(name, type, holder.get());
    };
    if (name == "ToggleStateChanged")
        return make(mToggleStateChanged, DeclarativeUI::e_void_int);
    if (name == "ToggleStateChangedInverted")
        return make(mToggleStateChangedInverted, DeclarativeUI::e_void_int);
    if (name == "ToggleOn")
        return make(mToggleOn, DeclarativeUI::e_void_void);
    if (name == "ToggleOff")
        return make(mToggleOff, DeclarativeUI::e_void_void);
    if (name == "ToggleStatus")
        return make(mToggleStatus, DeclarativeUI::e_void_int);
    if (name == "ToggleStatusInverted")
        return make(mToggleStatusInverted, DeclarativeUI::e_void_int);
    // Names that belong to no button signal go on to the base class, so the signals common to all
    // components still resolve here.
    return SmartComponent::RegisterSignalImpl(name);
}

// The text is read as hexadecimal ARGB, with or without a 0x prefix. "FFFF0000" gives opaque red,
// whereas "FF0000" is read as 00FF0000 and has an alpha of zero, so the alpha digits must be
// written out.
void Button::SetHexColour(juce::Colour& target, const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // Parsing stops at the first character that is not a hexadecimal digit, and end then points at
    // it. With no digit at the start, as in an empty text or one that begins with '#', end stays
    // equal to begin.
    const unsigned long value = std::strtoul(begin, &end, 16);
    // That case yields the unset colour instead of the 0 strtoul returned, because 0 is also a
    // valid transparent black. The mask keeps the low 32 bits where unsigned long is 64 bits wide.
    target = end == begin ? juce::Colour(kButtonUnsetColour)
                          : juce::Colour(static_cast<juce::uint32>(value & 0xFFFFFFFFul));
}

bool Button::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    // The name is copied into the slots' closures, so the label given to the guard does not have
    // to be fetched from the component at call time.
    const std::string self = getName().toStdString();
    // The three helpers differ only in the signature they register. Each one wraps its body in
    // GuardGuiCallback under the label "slot" and the button's name, so a new slot made through
    // them gets the same handling.
    auto plain = [&](std::function<void()> body)
    {
        return RegisterSlot<void()>(name, e_void_void,
                                    [self, body] { DeclarativeUI::GuardGuiCallback("slot", self, body); });
    };
    auto number = [&](std::function<void(int)> body)
    {
        return RegisterSlot<void(int)>(name, e_void_int,
                                       [self, body](int v)
                                       { DeclarativeUI::GuardGuiCallback("slot", self, [&] { body(v); }); });
    };
    auto text = [&](std::function<void(const std::string&)> body)
    {
        return RegisterSlot<void(const std::string&)>(
            name, e_void_string,
            [self, body](const std::string& t)
            { DeclarativeUI::GuardGuiCallback("slot", self, [&] { body(t); }); });
    };
    if (name == "SwitchOn")
        return plain([this] { SetToggleState(true); });
    if (name == "SwitchOff")
        return plain([this] { SetToggleState(false); });
    if (name == "InverseToggleState")
        return plain([this] { SetToggleState(!mToggleState); });
    // Any value other than zero means on, negative ones included. The reversed slot below is the
    // exact opposite: only zero switches on.
    if (name == "ChangeToggleState")
        return number([this](int v) { SetToggleState(v != 0); });
    if (name == "ChangeToggleStateReversed")
        return number([this](int v) { SetToggleState(v == 0); });
    // The middle itself counts as off: 0.5 switches off and 0.51 switches on. It is registered
    // directly because no helper above covers a double argument.
    if (name == "ChangeToggleStateBasedOnMiddle")
        return RegisterSlot<void(double)>(
            name, e_void_double,
            [this, self](double v)
            { DeclarativeUI::GuardGuiCallback("slot", self, [&] { SetToggleState(!(v <= 0.5)); }); });
    if (name == "SetTextInactive")
        return text(
            [this](const std::string& t)
            {
                mTextInactive = t;
                // The text is stored in either state but shown only if it belongs to the current
                // one. Otherwise it waits in mTextInactive for the button to go off.
                if (!mToggleState)
                    SetText(t);
                repaint();
            });
    if (name == "SetTextActive")
        return text(
            [this](const std::string& t)
            {
                mTextActive = t;
                // The mirror case of SetTextInactive: a button that is off keeps showing its
                // present text.
                if (mToggleState)
                    SetText(t);
                repaint();
            });
    if (name == "SetTextColorInactive" || name == "SetTextColorActive")
    {
        // One body serves both names; the flag captured here picks the field when the slot is
        // called.
        const bool active = name == "SetTextColorActive";
        return text(
            [this, active](const std::string& t)
            {
                SetHexColour(active ? mTextColourActive : mTextColourInactive, t);
                // The flag must be set before the refresh, as it marks the text colour as one the
                // button switches with its state. RefreshTextColour gets the current state, so
                // setting the colour of the other state leaves the choice of colour to that state.
                mManagesTextColour = true;
                RefreshTextColour(mToggleState);
                repaint();
            });
    }
    if (name == "SetBackgroundColorInactive" || name == "SetBackgroundColorActive")
    {
        const bool active = name == "SetBackgroundColorActive";
        return text(
            [this, active](const std::string& t)
            {
                SetHexColour(active ? mBgColourActive : mBgColourInactive, t);
                mManagesBgColour = true;
                // Only the colour of the state now shown is applied at once. With the button off,
                // a new active colour is stored and the visible background stays as it is.
                if (mToggleState == active)
                    SetBackgroundColour(active ? mBgColourActive : mBgColourInactive);
                repaint();
            });
    }
    if (name == "SetBorderColorInactive" || name == "SetBorderColorActive")
    {
        const bool active = name == "SetBorderColorActive";
        return text(
            [this, active](const std::string& t)
            {
                SetHexColour(active ? mBorderColourActive : mBorderColourInactive, t);
                mManagesBorderColour = true;
                // Same rule as for the background: a colour for the other state is kept in its
                // field and not applied yet.
                if (mToggleState == active)
                    SetBorderColour(active ? mBorderColourActive : mBorderColourInactive);
                repaint();
            });
    }
    if (name == "SetIconText")
        return text([this](const std::string& t) { SetIconText(t); });
    if (name == "DisplayHoverImage")
        return number(
            [this](int v)
            {
                // Only positive values force the hover look. A negative value releases it, unlike
                // ChangeToggleState, where a negative value means on.
                SetForcedHover(v > 0);
                repaint();
            });
    return SmartComponent::RegisterSlotImpl(name);
}

// ---------------------------------------------------------------- reflected attributes

const DeclarativeUI::AttributesMap& Button::GetAttributesMap() const
{
    // The base table is a process-wide one too; this instance only reaches it.
    static const DeclarativeUI::AttributesMap table = [this]
    {
        // The table is built once, on the first call, and then shared by all buttons. The captured
        // instance serves only to reach the base table, so the accessors must work on the B they
        // are given and never on this.
        DeclarativeUI::AttributesMap map("button", SmartComponent::GetAttributesMap());
        using B = Button;
        // "monostable" is the negation of mIsToggle, so its getter and setter both invert. An
        // attribute whose setter has to update something visible uses DefAccessors; one that is
        // only a stored field uses DefReadWrite and triggers nothing when written.
        map.DefImage<B>("img-on")
            .DefImage<B>("img-off")
            .DefImage<B>("img-disable")
            .DefImage<B>("img-hover-on")
            .DefImage<B>("img-hover-off")
            .DefAccessors(
                "monostable", [](const B& b) { return !b.mIsToggle; },
                [](B& b, bool on) { b.mIsToggle = !on; }, false)
            .DefAccessors(
                "istrigonmousedown", [](const B& b) { return b.GetClickedOnPress(); },
                [](B& b, bool on) { b.SetClickedOnPress(on); }, false)
            .DefReadWrite(ButtonAttribute::kRightClickOnly, &B::mRightClickOnly, false)
            .DefReadWrite(ButtonAttribute::kLeftClickOnly, &B::mLeftClickOnly, false)
            .DefAccessors(
                "text-color-active", [](const B& b) { return b.mTextColourActive; },
                [](B& b, juce::Colour c)
                {
                    // The flag is raised before the refresh for the same reason as in the text
                    // colour slots.
                    b.mManagesTextColour = true;
                    b.mTextColourActive = c;
                    b.RefreshTextColour(b.mToggleState);
                },
                juce::Colour(kButtonUnsetColour))
            .DefAccessors(
                "text-active", [](const B& b) -> const std::string& { return b.mTextActive; },
                [](B& b, const std::string& t)
                {
                    b.mTextActive = t;
                    // A button that is off only stores the active text, so setting this attribute
                    // does not disturb the inactive text on display.
                    if (b.mToggleState)
                        b.SetText(t);
                },
                std::string())
            .DefReadWrite(ButtonAttribute::kTextColorHover, &B::mTextColourHover,
                          juce::Colour(kButtonUnsetColour))
            .DefAccessors(
                "bg-active-color", [](const B& b) { return b.mBgColourActive; },
                [](B& b, juce::Colour c)
                {
                    b.mManagesBgColour = true;
                    b.mBgColourActive = c;
                    // The active colour is applied only while the button is on, as in the matching
                    // slot.
                    if (b.mToggleState)
                        b.SetBackgroundColour(c);
                },
                juce::Colour(kButtonUnsetColour))
            .DefReadWrite(ButtonAttribute::kBorderHoverColor, &B::mBorderColourHover,
                          juce::Colour(kButtonUnsetColour))
            .DefAccessors(
                "border-active-color", [](const B& b) { return b.mBorderColourActive; },
                [](B& b, juce::Colour c)
                {
                    b.mManagesBorderColour = true;
                    b.mBorderColourActive = c;
                    if (b.mToggleState)
                        b.SetBorderColour(c);
                },
                juce::Colour(kButtonUnsetColour))
            .DefReadWrite(ButtonAttribute::kHoverActiveColor, &B::mHoverColourActive,
                          juce::Colour(kButtonUnsetColour))
            .DefReadWrite(ButtonAttribute::kIsIcon, &B::mHasIcon, false)
            .DefAccessors(
                "icon-text", [](const B& b) -> const std::string& { return b.mIconText; },
                [](B& b, const std::string& t) { b.SetIconText(t); }, std::string())
            .DefReadWrite(ButtonAttribute::kIconTextActive, &B::mIconTextActive, std::string())
            .DefAccessors(
                "icon-font", [](const B& b) -> const std::string& { return b.mIconFontName; },
                [](B& b, const std::string& font)
                {
                    b.mIconFontName = font;
                    // An absolute, positive icon size decides the height. A relative size is a
                    // fraction of the width, not a height, so in that case the new font takes over
                    // the height of the old one. The clamp keeps the height between 0.1 and 10000.
                    const float height =
                        std::clamp(b.mIconFontSize > 0.0f && !b.mIconSizeRelative ? b.mIconFontSize
                                                                                  : b.mIconFont.getHeight(),
                                   0.1f, 10000.0f);
                    b.mIconFont = CSingleton<VFont>::GetInstance()->GetFont(font).withHeight(height);
                    // The icon is laid out again because another font can give the glyph another
                    // width.
                    b.LayoutIcon();
                },
                std::string())
            .DefAccessors(
                "icon-fontsize",
                [](const B& b)
                {
                    const float width = static_cast<float>(b.getWidth());
                    // A relative size is turned back into pixels with the current width, so the
                    // value read follows a resize.
                    return width > 0.0f && b.mIconSizeRelative ? b.mIconFontSize * width : b.mIconFontSize;
                },
                [](B& b, float size)
                {
                    const float width = static_cast<float>(b.getWidth());
                    // With a known width the size is stored as a fraction of it: 20 on a button
                    // 100 wide is kept as 0.2, and reads as 40 once the button is 200 wide. Before
                    // the button has a width the number is kept as it is, which also avoids
                    // dividing by zero.
                    b.mIconSizeRelative = width > 0.0f;
                    b.mIconFontSize = width > 0.0f ? size / width : size;
                    b.LayoutIcon();
                },
                14.0f)
            .DefAccessors(
                "icon-margin-before", [](const B& b) { return b.IconMarginPixels(b.mIconMarginBefore); },
                [](B& b, float margin) { b.SetIconMargin(b.mIconMarginBefore, margin); }, -1.0f)
            .DefAccessors(
                "icon-margin-after", [](const B& b) { return b.IconMarginPixels(b.mIconMarginAfter); },
                [](B& b, float margin) { b.SetIconMargin(b.mIconMarginAfter, margin); }, -1.0f)
            .DefAccessors(
                "vertical-icon", [](const B& b) { return b.mVerticalIcon; },
                [](B& b, bool on)
                {
                    b.mVerticalIcon = on;
                    b.LayoutIcon();
                },
                false)
            .DefAccessors(
                "text-before-icon", [](const B& b) { return b.mTextBeforeIcon; },
                [](B& b, bool on)
                {
                    b.mTextBeforeIcon = on;
                    b.LayoutIcon();
                },
                false);
        return map;
    }();
    return table;
}

} // namespace Velkaro::JuceVelkaroLib
