/*
 * Sets up the look and feel and answers its lookups of colours, constants and fonts. Construction
 * copies the named colours into the toolkit's colour ids, seeds the numeric constants and prepares
 * the glyphs of the close button. InitFromXML then changes the VColour table and the constants and
 * copies the colours again, because the toolkit ids hold copies and not references. Fonts come
 * from VFont through a wrapper that turns exceptions into a fallback, so paint code can call it.
 * The VColour and VFont singletons are shared state, and destroying an instance drops both.
 */
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"

#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VFont.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Source positions that the look-and-feel messages carry.
constexpr const char* kVLookAndFeelSource = "jucevelkarolib/src/VLookAndFeel";
constexpr int kColourNameLine = 83;
constexpr int kColourValueLine = 84;
constexpr int kConstantNameLine = 88;
constexpr int kConstantValueLine = 89;
constexpr int kUnknownConstantLine = 92;
constexpr int kSkinNameLine = 97;
constexpr int kInvalidNodeLine = 102;

constexpr float kIconFallbackHeight = 15.0f;
constexpr float kCloseButtonSize = 60.0f;
// This code point lies in Unicode's private use area, so its picture depends on the font; it is
// meant to be drawn with GetIconFont().
constexpr juce::juce_wchar kCloseGlyph = 0xE905;

struct ConstantDefault
{
    const char* mKey;
    float mValue;
};

// These entries are also the full set of keys that InitFromXML accepts: a new constant needs a row
// here before the XML may set it.
constexpr ConstantDefault kConstantDefaults[] = {
    {LookAndFeelConstants::kComboRoundedCorner, 5.0f},
    {LookAndFeelConstants::kComboTwoTriangles, 0.0f},
    {LookAndFeelConstants::kComboTextPadding, 2.0f},
    {LookAndFeelConstants::kScrollbarRoundedCorner, 0.0f},
    {LookAndFeelConstants::kScrollbarThumbIndent, 2.0f},
    {LookAndFeelConstants::kPopupMenuItemHeight, 32.0f},
};

// Toolkit colour id to a named colour (mNamed) or a fixed value.
struct ColourAssignment
{
    // mNamed decides: when it is set, ApplyColours ignores mFixed, so the 0 in those rows is not a
    // colour. Fixed values are 0xAARRGGBB, and 0x00000000 is fully transparent.
    int mId;
    const char* mNamed;
    juce::uint32 mFixed;
};

const ColourAssignment kColourAssignments[] = {
    {juce::PopupMenu::backgroundColourId, ColourKeys::kPopupMenuBg, 0},
    {juce::PopupMenu::headerTextColourId, ColourKeys::kPopupMenuText, 0},
    {juce::PopupMenu::textColourId, ColourKeys::kPopupMenuText, 0},
    {juce::PopupMenu::highlightedBackgroundColourId, ColourKeys::kPopupMenuActiveBg, 0},
    {juce::PopupMenu::highlightedTextColourId, ColourKeys::kPopupMenuActiveText, 0},
    {juce::ScrollBar::backgroundColourId, ColourKeys::kScrollbarBg, 0},
    {juce::ScrollBar::thumbColourId, ColourKeys::kScrollbarThumb, 0},
    {juce::TextButton::buttonColourId, nullptr, 0xFF111111},
    {juce::TextButton::textColourOffId, nullptr, 0xFFFFFFFF},
    {juce::TextButton::textColourOnId, nullptr, 0xFF99B9E7},
    {juce::ComboBox::outlineColourId, nullptr, 0x00000000},
    {juce::ComboBox::backgroundColourId, ColourKeys::kComboboxBg, 0},
    {juce::ComboBox::textColourId, ColourKeys::kComboboxText, 0},
    {juce::ComboBox::buttonColourId, ColourKeys::kComboboxText, 0},
    {juce::ComboBox::arrowColourId, ColourKeys::kComboboxText, 0},
    {juce::Label::textColourId, nullptr, 0xFFD3D3D3},
    {juce::TextEditor::backgroundColourId, nullptr, 0xFF000000},
    {juce::TextEditor::outlineColourId, nullptr, 0xFF808080},
    {juce::TextEditor::focusedOutlineColourId, nullptr, 0xFFD3D3D3},
    {juce::TextEditor::shadowColourId, nullptr, 0xFF555555},
    {juce::TextEditor::highlightColourId, nullptr, 0xFFFFFFFF},
    {juce::TextEditor::highlightedTextColourId, nullptr, 0xFF000000},
    {juce::TextEditor::textColourId, nullptr, 0xFFFFFFFF},
    {juce::CaretComponent::caretColourId, nullptr, 0xFFFFFFFF},
    {juce::TooltipWindow::backgroundColourId, nullptr, 0xFF103D6A},
    {juce::TooltipWindow::textColourId, nullptr, 0xFFD3D3D3},
    {juce::TooltipWindow::outlineColourId, nullptr, 0xFF9AE6FF},
    {juce::Slider::textBoxOutlineColourId, nullptr, 0x00000000},
};

std::string NodeName(const rapidxml::xml_node<char>* node)
{
    return xml_tools::NameOf(*node);
}

std::string AttributeText(const rapidxml::xml_attribute<char>* attribute)
{
    return xml_tools::ValueOf(*attribute);
}

// A decimal number from the leading characters; anything that does not begin
// with a finite number gives 0.
float LeadingNumber(const std::string& text)
{
    const double value = Velkaro::NumberText::LeadingDouble(text);
    // Infinity and NaN end here as 0, so the drawing code can calculate with a constant without
    // checking it.
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

// Components still pointing at a dying look and feel make the toolkit assert;
// every component on the desktop that uses this one lets go of it first.
void DetachFromDesktop(juce::LookAndFeel* lookAndFeel)
{
    // Without a message manager the toolkit is not running (or already shut
    // down) and there is no desktop to walk.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::Desktop* desktop = &juce::Desktop::getInstance();
    // A std::function rather than auto, because the lambda has to call itself for the children.
    std::function<void(juce::Component&)> detach = [&](juce::Component& component)
    {
        // getLookAndFeel() also returns one inherited from a parent or the default. The parent is
        // therefore cleared before its children are tested, and clearing a component that only
        // inherited changes nothing.
        if (&component.getLookAndFeel() == lookAndFeel)
            component.setLookAndFeel(nullptr);
        for (juce::Component* child : component.getChildren())
            detach(*child);
    };
    // Counting down keeps the remaining indices valid if a window leaves the desktop during the
    // walk; the null test covers an index that no longer exists.
    for (int i = desktop->getNumComponents(); --i >= 0;)
        if (juce::Component* component = desktop->getComponent(i))
            detach(*component);
    if (&desktop->getDefaultLookAndFeel() == lookAndFeel)
        desktop->setDefaultLookAndFeel(nullptr);
}

} // namespace

VLookAndFeel::VLookAndFeel()
{
    // When this is the default look and feel, the toolkit's static message box helpers show system
    // dialogs; the alert overrides then serve AlertWindow objects created directly.
    setUsingNativeAlertWindows(true);
    // A virtual call from a constructor stays in this class: overrides of ApplyColours or
    // GetIconFont in a derived look and feel do not run here.
    ApplyColours();
    for (const ConstantDefault& entry : kConstantDefaults)
        mConstants.emplace(entry.mKey, entry.mValue);

    const juce::Colour normal(0xFFFFFFFF);
    // darker() divides each channel by 1 + amount, so white 255 becomes about 196 for hover and
    // 159 for pressed. The order matches the images array below.
    const juce::Colour colours[] = {normal, normal.darker(0.3f), normal.darker(0.6f)};
    juce::DrawableText* images[] = {&mCloseButtonNormal, &mCloseButtonOver, &mCloseButtonDown};
    const juce::Font iconFont = GetIconFont();
    for (int i = 0; i < 3; ++i)
    {
        // false leaves the size of the font out; setFontHeight below decides it, so the glyph
        // fills the 60 by 60 box whatever height VFont or the fallback delivers.
        images[i]->setFont(iconFont, false);
        images[i]->setBoundingBox(
            juce::Parallelogram<float>({0.0f, 0.0f, kCloseButtonSize, kCloseButtonSize}));
        images[i]->setFontHeight(kCloseButtonSize);
        images[i]->setText(juce::String::charToString(kCloseGlyph));
        images[i]->setColour(colours[i]);
    }
}

VLookAndFeel::~VLookAndFeel()
{
    // Comes first, while the object is still whole. Only components reachable from the desktop are
    // found; one outside any window must be detached by its owner.
    DetachFromDesktop(this);
    // Fonts and colours are tied to the look and feel's lifetime: the next
    // use builds fresh tables (one mutex at a time, never both).
    CSingleton<VColour>::DestroyInstance();
    CSingleton<VFont>::DestroyInstance();
}

// Children are applied in document order, so a later entry for the same name wins. When a child
// throws, the entries before it stay in force but the toolkit colour ids are not refreshed.
bool VLookAndFeel::InitFromXML(const Node* node, const VColour::Constants& constants)
{
    if (node == nullptr)
    {
        ApplyColours();
        return true;
    }
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Either pointer may be null. Each branch checks the attributes it needs before
        // AttributeText dereferences them; "user_togglebutton" needs neither.
        const rapidxml::xml_attribute<char>* name = child->first_attribute("name");
        const rapidxml::xml_attribute<char>* value = child->first_attribute("value");
        const std::string element = NodeName(child);

        if (element == "user_togglebutton")
        {
            mUseDefaultToggleButton = false;
        }
        else if (element == "colour")
        {
            UIBuilderUtils::CheckRequiredAttribute(name, kVLookAndFeelSource, kColourNameLine, "name", "");
            UIBuilderUtils::CheckRequiredAttribute(value, kVLookAndFeelSource, kColourValueLine, "value", "");
            const juce::Colour colour = VColour::GetColourFromAttribute(value, constants);
            // Writes to the shared table, so other look and feel instances pick the colour up at
            // their next ApplyColours.
            CSingleton<VColour>::GetInstance()->SetColour(AttributeText(name), colour);
        }
        else if (element == "constants")
        {
            UIBuilderUtils::CheckRequiredAttribute(name, kVLookAndFeelSource, kConstantNameLine, "name", "");
            UIBuilderUtils::CheckRequiredAttribute(value, kVLookAndFeelSource, kConstantValueLine, "value",
                                                   "");
            const std::string key = AttributeText(name);
            const auto found = mConstants.find(key);
            if (found == mConstants.end())
                ThrowCException("Attribute " + key + " not initialized on lookandfeel CTOR",
                                {"InitFromXML", kUnknownConstantLine});
            // A value "8" for "combo-roundedcorner" replaces the default 5, and a value without a
            // leading number sets 0 instead of failing.
            found->second = LeadingNumber(AttributeText(value));
        }
        else if (element == "skin")
        {
            UIBuilderUtils::CheckRequiredAttribute(name, kVLookAndFeelSource, kSkinNameLine, "name", "");
            CSingleton<VColour>::GetInstance()->LoadSkin(child, constants);
        }
        else
        {
            ThrowCException("[XML] Invalid Node in LookAndFeel: " + element,
                            {kVLookAndFeelSource, kInvalidNodeLine});
        }
    }
    ApplyColours();
    return true;
}

// Only stores the ids; components already on screen are neither notified nor repainted by this.
void VLookAndFeel::ApplyColours()
{
    const VColour* colours = CSingleton<VColour>::GetInstance();
    for (const ColourAssignment& entry : kColourAssignments)
        setColour(entry.mId,
                  entry.mNamed != nullptr ? colours->GetColour(entry.mNamed) : juce::Colour(entry.mFixed));
}

// Uses find so that a lookup adds no key, which would otherwise make InitFromXML accept it.
float VLookAndFeel::GetConstant(const std::string& key) const
{
    const auto found = mConstants.find(key);
    return found != mConstants.end() ? found->second : 0.0f;
}

// The fallback serves exceptions only: for a file whose data is unreadable, GetFont itself returns
// the toolkit's default font. VFont caches no failure, so a missing font is searched for and
// logged again at each call.
juce::Font VLookAndFeel::LoadFontOr(const char* fileName, const juce::Font& fallback)
{
    try
    {
        return CSingleton<VFont>::GetInstance()->GetFont(fileName);
    }
    catch (const std::exception& exception)
    {
        // Drawing goes on with the fallback; this runs inside paint calls.
        GetLogger().Log("description", CLog::Error, exception.what());
        return fallback;
    }
}

juce::Font VLookAndFeel::MakeTextFont(float pointHeight)
{
    // withPointHeight returns a changed copy, so the font in VFont's cache keeps its own height.
    return LoadFontOr(LookAndFeelFonts::kTextFont, juce::Font()).withPointHeight(pointHeight);
}

juce::Font VLookAndFeel::GetWebIconFont()
{
    return LoadFontOr(LookAndFeelFonts::kWebIconFont, juce::Font(kIconFallbackHeight));
}

juce::Font VLookAndFeel::GetIconFont()
{
    return LoadFontOr(LookAndFeelFonts::kIconFont, juce::Font(kIconFallbackHeight));
}

// The item height serves directly as the point height, 32 by default. drawPopupMenuItem later
// replaces the height to suit the row.
juce::Font VLookAndFeel::GetDefaultPopupMenuFont()
{
    return MakeTextFont(GetConstant(LookAndFeelConstants::kPopupMenuItemHeight));
}

void VLookAndFeel::SetPopupMenuFont(const juce::Font& font)
{
    if (!(mPopupMenuFont == font))
        mPopupMenuFont = font;
}

// Stays the toolkit's default font until SetPopupMenuFont is called; GetDefaultPopupMenuFont is
// not applied by itself.
juce::Font VLookAndFeel::getPopupMenuFont()
{
    return mPopupMenuFont;
}

} // namespace Velkaro::JuceVelkaroLib
