#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// Transparent white: a colour attribute that was not given.
inline constexpr std::uint32_t kButtonUnsetColour = 0x00FFFFFFu;

// What a button element says about its states (images, click handling,
// active colours and texts).
struct ButtonToggleAttributes
{
    std::string mImgOn;
    std::string mImgHoverOn;
    std::string mImgOff;
    std::string mImgDisable;
    std::string mImgHoverOff;
    bool mIsToggle = true;
    bool mClickOnPress = false;
    bool mRightClickOnly = false;
    bool mLeftClickOnly = false;
    juce::Colour mTextColourActive{kButtonUnsetColour};
    juce::Colour mTextColourHover{kButtonUnsetColour};
    juce::Colour mBgColourActive{kButtonUnsetColour};
    juce::Colour mBorderColourActive{kButtonUnsetColour};
    juce::Colour mBorderColourHover{kButtonUnsetColour};
    juce::Colour mHoverColourActive{kButtonUnsetColour};
    std::string mTextActive;
    std::string mIconTextActive;
    bool mTextGlowActive = false;
    std::int32_t mInnerShadowActive = 0;
};

// What an icon button element says about its glyph and where it goes.
struct ButtonIconAttributes
{
    bool mHasIcon = true;
    std::string mIconText;
    std::string mIconFontName = "fontawesome-webfont.ttf";
    float mIconFontSize = 0.0f;
    float mIconX = 0.0f;
    float mIconY = 0.0f;
    float mIconW = 0.0f;
    float mIconH = 0.0f;
    float mIconMarginBefore = -1.0f;
    float mIconMarginAfter = -1.0f;
    bool mVerticalIcon = false;
    bool mTextBeforeIcon = false;
    bool mIconMarginsNormalised = true;
    bool mIconAutoLayout = true;
    float mIconRotation = 0.0f;
};

ButtonToggleAttributes GetToggleAttribute(const rapidxml::xml_node<char>* node,
                                          DeclarativeUI::SShared& shared);
ButtonIconAttributes GetIconAttribute(const rapidxml::xml_node<char>* node, DeclarativeUI::SShared& shared);

// The clickable widget: an on/off state that drives the state image, the
// texts, the colours, the glow and the icon glyph; a toggle inverts on an
// accepted click, a momentary button is on from press to release. State
// changes go to the named signals and to the listeners (ComponentActivated).
// GUI message thread only; nothing throws out of a mouse handler or slot.
class Button : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/controls/Button";

    Button(const std::string& name, bool toggle);
    ~Button() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SetToggleAttributes(const ButtonToggleAttributes& record);
    void SetIconAttributes(const ButtonIconAttributes& record);

    // The single place where the state changes; also re-applies the state's
    // colours when it does not change.
    virtual void SetToggleState(bool state);
    bool GetToggleState() const noexcept { return mToggleState; }
    bool IsToggle() const noexcept { return mIsToggle; }
    // False makes a momentary push button.
    void SetToggle(bool toggle) noexcept { mIsToggle = toggle; }
    // For buttons that owners make and lay out themselves (never given the
    // built tree's set-up): the icon size in force at the first layout with
    // a width becomes a share of the width, so the icon follows the width.
    void SetIconSizeFollowsWidth(bool on) noexcept { mIconSizeFollowsWidth = on; }
    float GetIconFontHeight() const noexcept { return mIconFont.getHeight(); }

    // ---- Toolkit and component overrides.
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    VelkaroImageManager::ImageHandle GetStateImage(bool state) const;
    bool HasStateImage() const;
    void RefreshTextColour(bool state);
    void LayoutIcon();
    void PaintImage(juce::Graphics& g, const juce::Image* image);

    // ---- Icon.
    const std::string& GetIconText() const noexcept { return mIconText; }
    void SetIconText(const std::string& icon);
    bool HasIcon() const noexcept { return mHasIcon; }
    // Re-lays out the icon after the icon text changed.
    void UpdateIcon();
    float GetIconRotation() const noexcept { return mIconRotation; }
    juce::Rectangle<float> GetIconBox() const noexcept { return {mIconX, mIconY, mIconW, mIconH}; }

    // ---- State colours and texts, for owners that set them directly.
    void SetTextColours(juce::Colour inactive, juce::Colour active, juce::Colour hover);
    const juce::Colour& GetTextColourActive() const noexcept { return mTextColourActive; }
    const juce::Colour& GetTextColourInactive() const noexcept { return mTextColourInactive; }
    const juce::Colour& GetTextColourHover() const noexcept { return mTextColourHover; }
    const juce::Colour& GetBgColourActive() const noexcept { return mBgColourActive; }
    // The frame's colour while on and while the pointer is over the button.
    void SetBorderColours(juce::Colour active, juce::Colour hover);
    const juce::Colour& GetBorderColourActive() const noexcept { return mBorderColourActive; }
    const juce::Colour& GetBorderColourHover() const noexcept { return mBorderColourHover; }
    const std::string& GetTextActive() const noexcept { return mTextActive; }
    bool IsClickAccepted(const juce::MouseEvent& event) const;
    bool IsRightClickOnly() const noexcept { return mRightClickOnly; }
    bool IsLeftClickOnly() const noexcept { return mLeftClickOnly; }

    // A popup-menu click: right button or the ctrl key.
    static bool IsPopupClick(const juce::MouseEvent& event);

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void ApplyStateColours(bool state);
    void SetHexColour(juce::Colour& target, const std::string& text);
    std::string StateImageName(bool state) const;
    bool HoverImageDiffers() const;

    bool mIsToggle;
    bool mToggleState = false;
    bool mRightClickOnly = false;
    bool mLeftClickOnly = false;
    bool mManagesTextColour = false;
    juce::Colour mTextColourInactive{kUnsetColourArgb};
    juce::Colour mTextColourActive{kUnsetColourArgb};
    juce::Colour mTextColourHover{kUnsetColourArgb};
    bool mManagesBgColour = false;
    bool mManagesBorderColour = false;
    juce::Colour mBgColourActive{kUnsetColourArgb};
    juce::Colour mBgColourInactive{0u};
    juce::Colour mSavedFgColour{0u};
    juce::Colour mBorderColourActive{kUnsetColourArgb};
    juce::Colour mBorderColourInactive{0u};
    juce::Colour mBorderColourHover{kUnsetColourArgb};
    juce::Colour mSavedHoverColour{kUnsetColourArgb};
    bool mHoverColourSaved = false;
    juce::Colour mHoverColourActive{kUnsetColourArgb};
    std::string mTextActive;
    std::string mTextInactive;
    std::string mIconTextActive;
    std::string mIconTextInactive;
    bool mTextGlowActive = false;
    std::int32_t mSavedInnerShadow = 1;
    std::int32_t mInnerShadowActive = 0;
    bool mHasIcon = false;
    std::string mIconText;
    std::string mIconFontName;
    juce::Font mIconFont;
    float mIconFontSize = 0.0f;
    float mIconX = 0.0f;
    float mIconY = 0.0f;
    float mIconW = 0.0f;
    float mIconH = 0.0f;
    float mIconMarginBefore = -1.0f;
    float mIconMarginAfter = -1.0f;
    bool mVerticalIcon = false;
    bool mTextBeforeIcon = false;
    bool mIconMarginsNormalised = true;
    bool mIconAutoLayout = true;
    float mIconRotation = 0.0f;
    bool mIconSizeFollowsWidth = false;
    // A margin in pixels (the "icon-margin-*" attributes) and back.
    float IconMarginPixels(float margin) const;
    void SetIconMargin(float& margin, float pixels);
    // mIconFontSize is a share of the width (after the set-up or the first
    // layout of a button whose icon follows its width).
    bool mIconSizeRelative = false;
    // The glowing icon as last drawn, and what it was drawn for.
    juce::Image mGlowImage;
    std::string mGlowKey;

    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mToggleStateChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mToggleStateChangedInverted;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mToggleOn;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mToggleOff;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mToggleStatus;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mToggleStatusInverted;
};

// The attribute names read from the element and listed in its attribute map.
namespace ButtonAttribute
{
inline constexpr const char* kRightClickOnly = "right-click-only";
inline constexpr const char* kLeftClickOnly = "left-click-only";
inline constexpr const char* kTextColorHover = "text-color-hover";
inline constexpr const char* kBorderHoverColor = "border-hover-color";
inline constexpr const char* kHoverActiveColor = "hover-active-color";
inline constexpr const char* kIsIcon = "is-icon";
inline constexpr const char* kIconTextActive = "icon-text-active";
} // namespace ButtonAttribute

} // namespace Velkaro::JuceVelkaroLib
