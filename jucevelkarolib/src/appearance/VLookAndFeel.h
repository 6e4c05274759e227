#pragma once

#include <map>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "basictools/Singleton.h"
#include "jucevelkarolib/src/appearance/VColour.h"

namespace Velkaro::JuceVelkaroLib
{

// The keys of the numeric style constants; the GUI XML may change their
// values but add no key.
namespace LookAndFeelConstants
{
inline constexpr const char* kComboRoundedCorner = "combo-roundedcorner";
inline constexpr const char* kComboTwoTriangles = "combo-two-triangles";
inline constexpr const char* kComboTextPadding = "combo-txt-padding";
inline constexpr const char* kScrollbarRoundedCorner = "scrollbar-roundedcorner";
inline constexpr const char* kScrollbarThumbIndent = "scrollbar-thumbindent";
inline constexpr const char* kPopupMenuItemHeight = "popupmenu-item-height";
} // namespace LookAndFeelConstants

// The font files the look and feel draws with.
namespace LookAndFeelFonts
{
inline constexpr const char* kWebIconFont = "fontawesome-webfont.ttf";
inline constexpr const char* kIconFont = "Velkaro.ttf";
inline constexpr const char* kTextFont = "Inter-Regular.ttf";
} // namespace LookAndFeelFonts

// The editor's look and feel: every toolkit component of the GUI is drawn
// through it. A process-wide singleton, but also usable as a plain object (a
// derived look and feel of a window). Message thread only.
//
// Destroying any instance deletes the VColour and VFont singletons (the next
// use creates fresh ones). Whoever owns an instance detaches it from every
// component before destroying it: the toolkit asserts on a look and feel that
// dies while a component still uses it.
class VLookAndFeel : public juce::LookAndFeel_V3, public CSingleton<VLookAndFeel>
{
public:
    using Node = rapidxml::xml_node<char>;

    VLookAndFeel();
    ~VLookAndFeel() override;

    VLookAndFeel(const VLookAndFeel&) = delete;
    VLookAndFeel& operator=(const VLookAndFeel&) = delete;

    // Reads the "lookandfeel" node (null: nothing to read), then applies the
    // colours. Throws CException on the first bad child.
    virtual bool InitFromXML(const Node* node, const VColour::Constants& constants);
    virtual juce::Font GetWebIconFont();
    virtual juce::Font GetDefaultPopupMenuFont();
    virtual juce::Font GetIconFont();
    virtual void SetPopupMenuFont(const juce::Font& font);
    virtual void StrokePathWithGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                    float lineThickness, float glowThickness);
    virtual void FillPathWithGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                  float glowThickness);
    virtual void DrawPathGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                              float thickness);
    // Copies the named colours into the toolkit colour ids of this look and feel.
    virtual void ApplyColours();

    // Any build context with colour and text constant tables.
    template <class TContext> bool InitFromXML(const Node* node, const TContext& context)
    {
        return InitFromXML(node, VColour::Constants::From(context));
    }

    // The names other widgets use for the glow drawing.
    void DrawGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness)
    {
        DrawPathGlow(g, path, colour, thickness);
    }
    void DrawGlowingPath(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float lineThickness,
                         float glowThickness)
    {
        StrokePathWithGlow(g, path, colour, lineThickness, glowThickness);
    }
    void DrawPathWithGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float lineThickness,
                          float glowThickness)
    {
        StrokePathWithGlow(g, path, colour, lineThickness, glowThickness);
    }
    void DrawPathGlowOutline(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                             float lineThickness, float glowThickness)
    {
        StrokePathWithGlow(g, path, colour, lineThickness, glowThickness);
    }

    // A style constant (0 for an unknown key).
    float GetConstant(const std::string& key) const;
    bool UsesDefaultToggleButton() const noexcept { return mUseDefaultToggleButton; }

    // Toolkit drawing replaced by the product's.
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar&) override;

    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowFont() override;

    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>& area,
                                  juce::Colour backgroundColour, bool isOpen, bool isMouseOver) override;
    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawCornerResizer(juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableWindowBorder(juce::Graphics&, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow&) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isMouseOverButton,
                        bool isButtonDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton,
                          bool isButtonDown) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                          juce::Slider&) override;

private:
    // The font file through VFont; on CException the text is logged and the
    // fallback returned.
    juce::Font LoadFontOr(const char* fileName, const juce::Font& fallback);
    // "Inter-Regular.ttf" at the point height of "popupmenu-item-height".
    juce::Font MakeTextFont(float pointHeight);

    bool mUseDefaultToggleButton = true;
    std::map<std::string, float> mConstants;
    juce::Font mPopupMenuFont;
    juce::DrawableText mCloseButtonNormal;
    juce::DrawableText mCloseButtonOver;
    juce::DrawableText mCloseButtonDown;
};

} // namespace Velkaro::JuceVelkaroLib
