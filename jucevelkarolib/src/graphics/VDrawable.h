#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <juce_graphics/juce_graphics.h>

#include "jucevelkarolib/src/declarativeui/AttributesHolder.h"
#include "jucevelkarolib/src/graphics/IDrawable.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class AttributesMap;
}

// The look of a widget: a rectangle placed relative to its host area, a
// background colour or gradient with rounded corners, a two-colour bevel, a
// border with selectable sides, dashes, gradient and inner shadow, and one
// text with font, colour, justification, rotation, fitting and glow.
//
// Lengths (corner size, dash length, border thickness, text box, font size)
// are kept as fractions of the drawable's pixel size once the host size is
// known, so a resized GUI scales them; set before the first SetSize they are
// pixels and are converted when the size becomes known.
//
// A colour equal to transparent white (0x00FFFFFF) means "not given".
// GUI message thread only.
class VDrawable : public IDrawable, public DeclarativeUI::AttributesHolder
{
public:
    // Sides of the border, and corners (a corner is selected by either of its
    // two sides). Only the low four bits have a meaning; setters drop the rest.
    enum Sides : std::uint32_t
    {
        kNoSide = 0,
        kTop = 1,
        kBottom = 2,
        kLeft = 4,
        kRight = 8,
        kAllSides = 15,
    };
    static constexpr std::uint32_t kTopLeftMask = kTop | kLeft;
    static constexpr std::uint32_t kTopRightMask = kTop | kRight;
    static constexpr std::uint32_t kBottomLeftMask = kBottom | kLeft;
    static constexpr std::uint32_t kBottomRightMask = kBottom | kRight;

    // Other values draw no inner shadow.
    enum EInnerShadowType : std::uint32_t
    {
        kShadowDark = 0,       // rings in translucent black
        kShadowBackground = 1, // rings in the background colour at 80 % brightness
        kShadowLinear = 2,     // straight bands in the background colour at two thirds
    };

    enum ERotationStyle : std::uint32_t
    {
        kRotateAroundCentre = 0,
        kRotateAroundTopLeft = 1,
    };

    // Start and end are fractions of the drawable's pixel size; size is the
    // fraction of the start-to-end distance over which the colours change.
    struct Gradient
    {
        float startX = 0.0f;
        float startY = 0.0f;
        float endX = 0.0f;
        float endY = 1.0f;
        juce::Colour colour{0x00FFFFFFu};
        float size = 1.0f;
        bool invertOnHover = false;
        bool mirror = false;
        bool radial = false;
    };

    static constexpr std::uint32_t kUnsetColourArgb = 0x00FFFFFFu;
    static juce::Colour UnsetColour() noexcept { return juce::Colour(kUnsetColourArgb); }
    static bool IsUnset(const juce::Colour& colour) noexcept { return colour.getARGB() == kUnsetColourArgb; }

    explicit VDrawable(const std::string& title);
    VDrawable(const VDrawable&) = default;
    VDrawable& operator=(const VDrawable&) = default;
    ~VDrawable() override;

    void SetSize(int width, int height) override;
    void Paint(juce::Graphics& g) override;
    // Applies the text colour style of that skin, when a style is set; the
    // colour table's exception for an unknown skin or style passes through.
    void SetSkin(const std::string& skin) override;
    virtual void SetText(std::string_view text);
    virtual void SetTextColour(const juce::Colour& colour);
    virtual const std::string& GetText() const;
    virtual void SetFont(const juce::Font& font);
    virtual void DrawGradientOutline(juce::Graphics& g, const juce::Colour& light, const juce::Colour& dark,
                                     bool down, float x, float y, float width, float height,
                                     float cornerSize);
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    // The table of the class itself, for derived tables to start from.
    static const DeclarativeUI::AttributesMap& GetDrawableAttributesMap();

    // Pixel rectangle of the drawable inside the host area. Throws CException
    // "Parent Bounds should be defined before parsing the line" while the
    // host size is unknown.
    void SetRelBounds(int x, int y, int width, int height);
    const juce::Rectangle<float>& GetRelBounds() const noexcept { return mRelBounds; }

    // ---- Painting steps (a smart component calls them with its own state).
    void FillShape(juce::Graphics& g, bool down, bool hover, const juce::Colour& colour, bool useGradient);
    void BuildGradient(const juce::Colour& base, const Gradient& gradient, bool hover,
                       juce::ColourGradient& out) const;
    // An empty area is replaced, in the caller's variable too, by the
    // drawable's own rectangle.
    void DrawOutline(juce::Graphics& g, const juce::Colour& colour, juce::Rectangle<float>& area,
                     float thickness);
    void DrawDefaultOutline(juce::Graphics& g);
    void DrawInnerShadowRings(juce::Graphics& g, const juce::Path& path, const juce::Colour& colour,
                              float size, float thickness);
    void DrawText(juce::Graphics& g, bool ellipsis);
    void LayoutMultilineText(juce::GlyphArrangement& out, const juce::String& text, int x, int y, int width,
                             int height, bool ellipsis, float& verticalOffset) const;
    juce::Rectangle<float> GetMultilineTextBounds(bool ellipsis) const;

    // ---- Derived geometry.
    juce::Rectangle<int> GetBounds() const;
    juce::Rectangle<int> GetTextBounds() const;
    float GetBorderThickness() const; // 0 while the border is off
    float GetInnerShadowSize() const; // 0 while the border is off
    float GetEffectiveBorderThickness() const;
    juce::Font GetScaledFont() const;
    // The text as drawn: upper-cased (by characters, not bytes) when asked.
    juce::String GetDisplayText() const;

    // ---- Fields.
    const juce::Colour& GetBackgroundColour() const noexcept { return mBackgroundColour; }
    void SetBackgroundColour(const juce::Colour& colour) { mBackgroundColour = colour; }
    const juce::Colour& GetBorderColour() const noexcept { return mBorderColour; }
    void SetBorderColour(const juce::Colour& colour) { mBorderColour = colour; }
    const juce::Colour& GetGradientOutlineColour() const noexcept { return mGradientOutlineColour; }
    void SetGradientOutlineColour(const juce::Colour& colour) { mGradientOutlineColour = colour; }
    const juce::Colour& GetTextColour() const noexcept { return mTextColour; }

    Gradient& GetBackgroundGradient() noexcept { return mBackgroundGradient; }
    const Gradient& GetBackgroundGradient() const noexcept { return mBackgroundGradient; }
    void SetBackgroundGradient(const Gradient& gradient) { mBackgroundGradient = gradient; }
    Gradient& GetBorderGradient() noexcept { return mBorderGradient; }
    void SetBorderGradient(const Gradient& gradient) { mBorderGradient = gradient; }
    bool GetBorderUsesGradient() const noexcept { return mBorderUsesGradient; }
    void SetBorderUsesGradient(bool on) { mBorderUsesGradient = on; }

    bool HasBorder() const noexcept { return mBorder; }
    void SetBorder(bool on) { mBorder = on; }
    std::uint32_t GetBorderSides() const noexcept { return mBorderSides; }
    void SetBorderSides(std::uint32_t sides) { mBorderSides = sides & kAllSides; }
    std::uint32_t GetRoundedCorners() const noexcept { return mRoundedCorners; }
    void SetRoundedCorners(std::uint32_t sides) { mRoundedCorners = sides & kAllSides; }
    std::uint32_t GetInnerShadowType() const noexcept { return mInnerShadowType; }
    void SetInnerShadowType(std::uint32_t type) { mInnerShadowType = type; }
    float GetInnerShadowRadius() const noexcept { return mInnerShadowRadius; }
    void SetInnerShadowRadius(float radius) { mInnerShadowRadius = radius; }
    bool GetBorderResize() const noexcept { return mBorderResize; }
    void SetBorderResize(bool on) { mBorderResize = on; }
    bool GetBorderBottom() const noexcept { return mBorderBottom; }
    void SetBorderBottom(bool on) { mBorderBottom = on; }
    // Physical pixels, stored as is.
    float GetBorderOffset() const noexcept { return mBorderOffset; }
    void SetBorderOffset(float offset) { mBorderOffset = offset; }
    bool GetGradientDown() const noexcept { return mGradientDown; }
    void SetGradientDown(bool on) { mGradientDown = on; }
    bool GetGradientVerticalOutline() const noexcept { return mGradientVerticalOutline; }
    void SetGradientVerticalOutline(bool on) { mGradientVerticalOutline = on; }

    // Relative lengths: pixels in and out, fractions inside.
    float GetCornerSize() const;
    void SetCornerSize(float pixels);
    float GetBorderDashLength() const; // -1: solid
    void SetBorderDashLength(float pixels);
    void SetBorderThickness(float pixels);
    int GetTextX() const;
    void SetTextX(int pixels);
    int GetTextY() const;
    void SetTextY(int pixels);
    int GetTextWidth() const;
    void SetTextWidth(int pixels);
    int GetTextHeight() const;
    void SetTextHeight(int pixels);

    bool GetTextDisplay() const noexcept { return mTextDisplay; }
    void SetTextDisplay(bool on) { mTextDisplay = on; }
    bool GetResizeFont() const noexcept { return mResizeFont; }
    void SetResizeFont(bool on) { mResizeFont = on; }
    bool GetTextGlow() const noexcept { return mTextGlow; }
    void SetTextGlow(bool on) { mTextGlow = on; }
    juce::Justification GetJustification() const noexcept { return mJustification; }
    void SetJustification(juce::Justification justification) { mJustification = justification; }
    float GetTextRotation() const noexcept { return mTextRotation; }
    std::uint32_t GetTextRotationStyle() const noexcept { return mTextRotationStyle; }
    void SetTextRotation(float radians, ERotationStyle style);
    bool IsTextMultiline() const noexcept { return mTextMultiline; }
    void SetTextMultiline(bool on);
    bool IsTextFitted() const noexcept { return mTextFitted; }
    // A negative maximum keeps the current one.
    void SetTextFitted(bool fitted, int maxLines);
    int GetFittedMaxLines() const noexcept { return mFittedMaxLines; }
    float GetFittedHorizontalSqueeze() const noexcept { return mFittedHorizontalSqueeze; }
    void SetFittedHorizontalSqueeze(float squeeze) { mFittedHorizontalSqueeze = squeeze; }
    const std::string& GetTextColourStyle() const noexcept { return mTextColourStyle; }
    void SetTextColourStyle(std::string style) { mTextColourStyle = std::move(style); }
    bool IsUpperCase() const noexcept { return mTextCase == 1; }
    void SetUpperCase(bool on) { mTextCase = on ? 1 : 0; }

    const juce::Font& GetFont() const noexcept { return mFont; }
    float GetRelFontSize() const noexcept { return mRelFontSize; }
    // Point height of the drawn font.
    float GetFontSize() const;
    void SetFontSize(float points);

    // Style flags of the drawn font. SetBold throws CException when the
    // typeface family has no bold style and bold is asked for.
    void SetBold(bool on);
    // The style names of a font's typeface family (the family behind the
    // default-font placeholders for those), and the refusal of bold when
    // none of them is bold, thrown with the given location.
    static juce::StringArray TypefaceStylesOf(const juce::Font& font);
    [[noreturn]] static void ThrowBoldUnavailable(const std::string& title, const juce::Font& font,
                                                  const juce::StringArray& styles, const char* location);
    void SetItalic(bool on);
    void SetUnderline(bool on);

protected:
    // The pixel size of the drawable: host size times the relative size.
    float PixelWidth() const noexcept;
    float PixelHeight() const noexcept;

private:
    static float PointsOf(const juce::Font& font);
    float CornerRadiusPixels() const noexcept;
    int CountFittedLines(juce::GlyphArrangement& glyphs) const;

    juce::Font mFont{15.0f};
    float mBorderThickness = 0.0f;
    float mInnerShadowRadius = 0.0f;
    std::uint32_t mInnerShadowType = kShadowDark;
    float mCornerSize = 0.0f;
    bool mBorderResize = true;
    bool mBorderBottom = true;
    float mBorderOffset = 0.0f;
    juce::Rectangle<float> mRelBounds{0.0f, 0.0f, 1.0f, 1.0f};
    std::uint32_t mRoundedCorners = kNoSide;
    juce::Colour mBackgroundColour{kUnsetColourArgb};
    Gradient mBackgroundGradient;
    Gradient mBorderGradient;
    bool mGradientDown = false;
    juce::Colour mGradientOutlineColour{kUnsetColourArgb};
    bool mGradientVerticalOutline = false;
    juce::Colour mBorderColour{kUnsetColourArgb};
    bool mBorder = false;
    bool mBorderUsesGradient = false;
    float mBorderDashLength = -1.0f;
    std::uint32_t mBorderSides = kAllSides;
    bool mTextDisplay = true;
    float mRelFontSize = -1.0f;
    bool mResizeFont = true;
    juce::Justification mJustification{juce::Justification::centred};
    std::string mText;
    float mTextRotation = 0.0f;
    std::uint32_t mTextRotationStyle = kRotateAroundCentre;
    float mTextX = 0.0f;
    float mTextY = 0.0f;
    float mTextW = 0.0f;
    float mTextH = 0.0f;
    bool mTextMultiline = false;
    bool mTextFitted = false;
    int mFittedMaxLines = 1000;
    float mFittedHorizontalSqueeze = 0.0f;
    juce::Colour mTextColour;
    std::string mTextColourStyle;
    int mTextCase = 0;
    bool mTextGlow = false;
};

} // namespace Velkaro::JuceVelkaroLib
