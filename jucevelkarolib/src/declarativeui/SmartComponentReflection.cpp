// The component's reflection: the built-in signals and slots a GUI file can
// connect by name, and the attribute table the builder and the saver read
// and write.
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

#include <exception>
#include <string>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/IRegisterSignalSlotListener.h"
#include "jucevelkarolib/src/graphics/TextCase.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
// An ARGB colour from hexadecimal text as the built-in colour slots read it:
// leading blanks, "0x" and trailing text are accepted, wider values keep
// their low 32 bits; a text without a leading hexadecimal digit gives the
// unset colour.
juce::Colour ColourFromHexText(const std::string& text)
{
    try
    {
        const unsigned long value = std::stoul(text, nullptr, 16);
        return juce::Colour(static_cast<juce::uint32>(value & 0xFFFFFFFFul));
    }
    catch (const std::exception&)
    {
        return VDrawable::UnsetColour();
    }
}

template <FunctionType Type>
bool CreateSignal(Signals& registry, std::unique_ptr<SignalOf<Type>>& owner, const std::string& name)
{
    // Not yet in the registry (the hook only runs for unknown names), so no
    // entry can point to a signal this replaces.
    owner = std::make_unique<SignalOf<Type>>();
    return registry.RegisterSignal(name, Type, owner.get());
}

} // namespace

// ---------------------------------------------------------------- built-in signals and slots

bool SmartComponent::RegisterSignalImpl(const std::string& name)
{
    BuiltInSignals& s = mBuiltInSignals;
    if (name == "ComponentChanged")
        return CreateSignal<e_void_string>(*this, s.componentChanged, name);
    if (name == "MouseDown")
        return CreateSignal<e_void_string>(*this, s.mouseDown, name);
    if (name == "MouseDownVoid")
        return CreateSignal<e_void_void>(*this, s.mouseDownVoid, name);
    if (name == "MouseUpVoid")
        return CreateSignal<e_void_void>(*this, s.mouseUpVoid, name);
    if (name == "MouseDoubleClickVoid")
        return CreateSignal<e_void_void>(*this, s.mouseDoubleClickVoid, name);
    if (name == "MouseHover")
        return CreateSignal<e_void_int>(*this, s.mouseHover, name);
    if (name == "IsVisible")
        return CreateSignal<e_void_void>(*this, s.isVisible, name);
    if (name == "IsNotVisible")
        return CreateSignal<e_void_void>(*this, s.isNotVisible, name);
    if (name == "SwitchToVisible")
        return CreateSignal<e_void_void>(*this, s.switchToVisible, name);
    if (name == "SwitchToNotVisible")
        return CreateSignal<e_void_void>(*this, s.switchToNotVisible, name);
    if (name == "HeightChanged")
        return CreateSignal<e_void_int>(*this, s.heightChanged, name);
    if (name == "WidthChanged")
        return CreateSignal<e_void_int>(*this, s.widthChanged, name);
    if (name == "ComponentDraggedY")
        return CreateSignal<e_void_int>(*this, s.componentDraggedY, name);
    if (name == "TextChanged")
        return CreateSignal<e_void_string>(*this, s.textChanged, name);
    if (name == "TextChangedVoid")
        return CreateSignal<e_void_void>(*this, s.textChangedVoid, name);
    if (name == "VisibilityChanged")
        return CreateSignal<e_void_int>(*this, s.visibilityChanged, name);
    if (name == "NewTooltipMessage")
        return CreateSignal<e_void_string>(*this, s.newTooltipMessage, name);
    return mExtension != nullptr && mExtension->onSmartComponentSignalRegistered(this, name);
}

bool SmartComponent::RegisterSlotImpl(const std::string& name)
{
    using TextSlot = void(const std::string&);
    using IntSlot = void(int);
    using VoidSlot = void();
    // The functions refer to the component by a plain pointer: they belong to
    // its own slot registry, and every connection to them ends with it.
    SmartComponent* self = this;
    auto text = [&](std::function<TextSlot> f)
    { return RegisterSlot<TextSlot>(name, e_void_string, std::move(f)); };
    auto number = [&](std::function<IntSlot> f)
    { return RegisterSlot<IntSlot>(name, e_void_int, std::move(f)); };
    auto plain = [&](std::function<VoidSlot> f)
    { return RegisterSlot<VoidSlot>(name, e_void_void, std::move(f)); };

    if (name == "SetSkin")
        return text([self](const std::string& skin) { self->SetSkin(skin); });
    if (name == "SetImage")
        return text([self](const std::string& path) { self->SetImageStrip("image", path); });
    if (name == "SetBackgroundImage")
        return text(
            [self](const std::string& path)
            {
                if (path.empty())
                    self->RemoveImage("bg-image");
                else
                    self->AddImage("bg-image", path, true);
                self->repaint();
            });
    if (name == "UpdateOnColorChanged")
        return plain([self] { self->UpdateOnColorChanged(); });
    if (name == "SetText")
        return text(
            [self](const std::string& value)
            {
                self->SetText(value);
                self->repaint();
            });
    if (name == "SetTextUpperCase")
        return text(
            [self](const std::string& value)
            {
                // By characters: byte-wise upper-casing would corrupt UTF-8 text.
                self->SetText(ToUpperCaseUtf8(value));
                self->repaint();
            });
    if (name == "SetTextColor")
        return text(
            [self](const std::string& value)
            {
                self->SetTextColour(ColourFromHexText(value));
                self->repaint();
            });
    if (name == "SetTextDisableColor")
        return text(
            [self](const std::string& value)
            {
                self->SetDisabledTextColour(ColourFromHexText(value));
                self->repaint();
            });
    if (name == "SetBackgroundColor")
        return text(
            [self](const std::string& value)
            {
                self->SetBackgroundColour(ColourFromHexText(value));
                self->repaint();
            });
    if (name == "SetBorderColor")
        return text(
            [self](const std::string& value)
            {
                self->SetBorderColour(ColourFromHexText(value));
                self->repaint();
            });
    if (name == "DisplayBorder")
        return number(
            [self](int value)
            {
                self->SetBorder(value > 0);
                self->repaint();
            });
    if (name == "SetForegroundColor")
        return text(
            [self](const std::string& value)
            {
                self->SetForegroundColour(ColourFromHexText(value));
                self->repaint();
            });
    if (name == "OpenComponent")
        return text([self](const std::string& value) { self->Show(value); });
    if (name == "CloseComponent")
        return text([self](const std::string& value) { self->Hide(value); });
    if (name == "OpenComponentVoid")
        return plain([self] { self->Show(std::string()); });
    if (name == "CloseComponentVoid")
        return plain([self] { self->Hide(std::string()); });
    if (name == "OpenOrCloseVoid")
        return plain([self] { self->CloseOrOpen(self->isVisible() ? 1 : 0); });
    // Over its siblings: the panel opened last lies on top of the others.
    if (name == "ToFrontVoid")
        return plain([self] { self->toFront(false); });
    if (name == "OpenOrClose")
        return number([self](int value) { self->OpenOrClose(value); });
    if (name == "CloseOrOpen")
        return number([self](int value) { self->CloseOrOpen(value); });
    if (name == "SetHeight")
        return number([self](int value) { self->SetHeight(value); });
    if (name == "SetWidth")
        return number([self](int value) { self->SetWidth(value); });
    if (name == "SimulateMouseDown")
        return plain(
            [self]
            {
                const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(),
                                             juce::Point<float>(), juce::ModifierKeys(), 0.0f, 0.0f, 0.0f,
                                             0.0f, 0.0f, nullptr, nullptr, juce::Time(), juce::Point<float>(),
                                             juce::Time(), 0, false);
                self->mouseDown(event);
            });
    if (name == "SetEnabled")
        return number([self](int value) { self->setEnabled(value > 0); });
    if (name == "SetDisabled")
        return number([self](int value) { self->setEnabled(value <= 0); });
    if (name == "SetEnabledVoid")
        return plain([self] { self->setEnabled(true); });
    if (name == "SetDisabledVoid")
        return plain([self] { self->setEnabled(false); });
    if (name == "SetInterceptMouseClick")
        return number([self](int value) { self->setInterceptsMouseClicks(value > 0, value > 0); });
    if (name == "SetInterceptMouseClickAllowClickOnChildren")
        return number([self](int value) { self->setInterceptsMouseClicks(value > 0, true); });
    if (name == "SetNotInterceptMouseClickAllowClickOnChildren")
        return number([self](int value) { self->setInterceptsMouseClicks(value == 0, true); });
    if (name == "SetUnderlined")
        return number(
            [self](int value)
            {
                juce::Font font = self->GetScaledFont();
                font.setUnderline(value > 0);
                self->SetFont(font);
                self->repaint();
            });
    return mExtension != nullptr && mExtension->onSmartComponentSlotRegistered(this, name);
}

// ---------------------------------------------------------------- attribute table

const AttributesMap& SmartComponent::GetAttributesMap() const
{
    return GetSmartComponentAttributesMap();
}

const AttributesMap& SmartComponent::GetSmartComponentAttributesMap()
{
    static const AttributesMap table = []
    {
        AttributesMap map("smartcomponent", VDrawable::GetDrawableAttributesMap());
        using C = SmartComponent;
        map.DefAccessors(
               "title", [](const C& c) -> const std::string& { return c.GetTitle(); },
               [](C& c, const std::string& title)
               {
                   c.SetTitle(title);
                   c.setName(juce::String::fromUTF8(title.data(), static_cast<int>(title.size())));
               },
               std::string())
            .DefAccessors(
                "x", [](const C& c) { return c.getX(); },
                [](C& c, int x) { c.setBounds(x, c.getY(), c.getWidth(), c.getHeight()); }, 0)
            .DefAccessors(
                "y", [](const C& c) { return c.getY(); },
                [](C& c, int y) { c.setBounds(c.getX(), y, c.getWidth(), c.getHeight()); }, 0)
            .DefAccessors(
                "w", [](const C& c) { return c.getWidth(); }, [](C& c, int w) { c.SetWidth(w); }, 0)
            .DefAccessors(
                "h", [](const C& c) { return c.getHeight(); }, [](C& c, int h) { c.SetHeight(h); }, 0)
            .DefImage<C>("bg-image")
            .DefImage<C>("bg-image-hover")
            .DefReadWrite("bg-image-corners", &C::mBgImageCorners, false)
            .DefReadWrite("fg-color", &C::mForegroundColour, UnsetColour())
            .DefAccessors("hover-color", &C::GetHoverColour, &C::SetHoverColour, UnsetColour())
            .DefAccessors(
                "disable", [](const C& c) { return c.IsDisabledInTree(); },
                [](C& c, bool disable) { c.setEnabled(!disable); }, false)
            .DefReadWrite("disable-color", &C::mDisableColour, juce::Colour(kDefaultDisableColour))
            .DefReadWrite("bg-disable-color", &C::mBgDisableColour, UnsetColour())
            .DefReadWrite("text-disable-color", &C::mDisabledTextColour, UnsetColour())
            .DefReadWrite("bg-gradient", &C::mBgGradient, false)
            .DefReadWrite("fg-gradient", &C::mFgGradient, false)
            .DefAccessors(
                "url", [](const C& c) -> const std::string& { return c.GetURL(); },
                [](C& c, const std::string& url) { c.SetURL(url); }, std::string())
            .DefReadWrite("tooltip", &C::mTooltip, std::string())
            .DefReadWrite("check-bounds", &C::mCheckBounds, true)
            .DefAccessors(
                "should-save-bounds", [](const C& c) { return c.GetShouldSaveBounds(); },
                [](C& c, bool on) { c.SetShouldSaveBounds(on); }, true)
            .DefAccessors(
                "alpha-hit-test", [](const C& c) { return !c.mAlphaHitTestOff; },
                [](C& c, bool on) { c.mAlphaHitTestOff = !on; }, true)
            .DefReadWrite("alpha-hit-test-threshold", &C::mAlphaHitTestThreshold, 64.0f / 255.0f)
            .DefAccessors(
                "intercept-mouse",
                [](const C& c)
                {
                    bool self = false;
                    bool children = false;
                    c.getInterceptsMouseClicks(self, children);
                    return self;
                },
                [](C& c, bool on)
                {
                    bool self = false;
                    bool children = false;
                    c.getInterceptsMouseClicks(self, children);
                    c.setInterceptsMouseClicks(on, children);
                },
                true)
            .DefAccessors(
                "allow-click-on-children",
                [](const C& c)
                {
                    bool self = false;
                    bool children = false;
                    c.getInterceptsMouseClicks(self, children);
                    return children;
                },
                [](C& c, bool on)
                {
                    bool self = false;
                    bool children = false;
                    c.getInterceptsMouseClicks(self, children);
                    c.setInterceptsMouseClicks(self, on);
                },
                false)
            .DefAccessors(
                "hide", [](const C& c) { return !c.isVisible(); },
                [](C& c, bool hide) { c.CloseOrOpen(hide ? 1 : 0); }, false)
            .DefAccessors(
                "dropshadow", [](const C& c) { return c.HasDropShadow(); },
                [](C& c, bool on) { c.SetDropShadow(on); }, false)
            .DefAccessors(
                "ellipsize", [](const C& c) { return c.GetEllipsize(); },
                [](C& c, bool on) { c.SetEllipsize(on); }, false)
            .DefAccessors(
                "is-resizing", [](const C& c) { return c.GetResizeMode() != kResizeFixed; },
                [](C& c, bool on) { c.SetResizeMode(on ? kResizeRelative : kResizeFixed); }, true)
            .DefAccessors(
                "using-scale", [](const C& c) { return c.GetResizeMode() == kResizeScale; },
                [](C& c, bool on)
                {
                    if (on)
                        c.SetResizeMode(kResizeScale);
                },
                false)
            .DefAccessors(
                "using-desktop-scale", [](const C& c) { return c.GetResizeMode() == kResizeDesktopScale; },
                [](C& c, bool on)
                {
                    if (on)
                        c.SetResizeMode(kResizeDesktopScale);
                },
                false)
            .DefAccessors(
                "save-buffer-to-image", [](const C& c) { return c.getCachedComponentImage() != nullptr; },
                [](C& c, bool on) { c.setBufferedToImage(on); }, false)
            .DefAccessors(
                "is-opaque", [](const C& c) { return c.isOpaque(); }, [](C& c, bool on) { c.setOpaque(on); },
                false)
            .DefAccessors(
                "fit-height-to-text", [](const C& c) { return c.GetFitHeightToText(); },
                [](C& c, bool on) { c.SetFitHeightToText(on); }, false)
            .DefAccessors(
                "fit-width-to-text", [](const C& c) { return c.GetFitWidthToText(); },
                [](C& c, bool on) { c.SetFitWidthToText(on); }, false);
        map.GetOrAddEntry("title").flags = AttributesMap::NonCopyable;
        return map;
    }();
    return table;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
