/*
 * Fills a drawable from its XML element and style: bounds first, then background and gradients,
 * text and font, and finally the border. Values go straight into the drawable as they are read, so
 * an exception part-way leaves the earlier settings in place; only a gradient is gathered in a
 * local copy first. An absent attribute either leaves the drawable's value alone, as with
 * background colour, text and font, or resets it to a default, as with gradients, justification
 * and border-gradient. That difference matters when a drawable is read more than once.
 */
#include "jucevelkarolib/src/graphics/DrawableAttributes.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/DrawableAttributeNames.h"
#include "jucevelkarolib/src/graphics/DrawableAttributeParsers.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DrawableNames = DrawableAttributeNames;

namespace
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

constexpr const char* kDrawableAttributesReaderLocation = "GetDrawableAttribute";

// The XML gives degrees; the drawable keeps radians.
constexpr float kDegreesToRadians = 0.017453294f;

// Horizontal centre 4 plus vertical centre 32, the same value the word "c" yields in
// GetJustificationFromAttribute.
constexpr int kCentredJustification = 36;

// A plain decimal number at the start of the text, as the C library's atof
// reads it but independent of the process locale (a host may have set a
// decimal comma); no number gives 0.
double LeadingDecimal(const std::string& text)
{
    // std::from_chars accepts neither leading white space nor a plus sign, so both are skipped by
    // hand to match atof.
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return 0.0;
    if (text[at] == '+')
        ++at;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // Trailing text is no error, so "90deg" gives 90. A number out of double's range gives 0, like
    // text without a number.
    return result.ec == std::errc() ? value : 0.0;
}

// "up", "down", "left", "right", or four comma-separated expressions without
// named constants.
void ReadGradientDirection(VDrawable::Gradient& gradient, const std::string& text,
                           const std::string& drawableName)
{
    struct Word
    {
        const char* word;
        float x0, y0, x1, y1;
    };
    // Each row holds the start point and then the end point, with y growing downwards: "down" runs
    // from (0, 0) to (0, 1) and "up" the other way.
    static constexpr Word kWords[] = {
        {"up", 0.0f, 1.0f, 0.0f, 0.0f},
        {"down", 0.0f, 0.0f, 0.0f, 1.0f},
        {"left", 1.0f, 0.0f, 0.0f, 0.0f},
        {"right", 0.0f, 0.0f, 1.0f, 0.0f},
    };
    // The match is exact, including case and spaces. Anything else is taken as a coordinate list,
    // so a misspelt word ends in the count error below.
    for (const Word& word : kWords)
        if (text == word.word)
        {
            gradient.startX = word.x0;
            gradient.startY = word.y0;
            gradient.endX = word.x1;
            gradient.endY = word.y1;
            return;
        }

    // Splitting keeps empty pieces: "0,0,1,1," makes five and is rejected, while "0,0,,1" makes
    // four and passes its empty piece on to the evaluator.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (pieces.size() != 4)
        ThrowCException(
            "[VDrawable] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component " +
                drawableName,
            {kVDrawableSource});
    static const UIBuilderUtils::NumericConstants kNoConstants;
    // The order of the targets must follow the written order x0, y0, x1, y1. They are filled one
    // at a time, so an exception from a later expression leaves the earlier ones changed; the
    // caller therefore passes a local gradient.
    float* const targets[] = {&gradient.startX, &gradient.startY, &gradient.endX, &gradient.endY};
    for (std::size_t i = 0; i < pieces.size(); ++i)
        *targets[i] = static_cast<float>(UIBuilderUtils::EvaluateExpression(pieces[i], kNoConstants));
}

// The font group: starts from the named font or the toolkit's default, never
// from the drawable's current font.
void ReadFont(const UIBuilderUtils::ElementReader& element, VDrawable& drawable,
              const DeclarativeUI::SShared& context, const std::string& elementName)
{
    const Attribute* fontAttribute = element.Find(DrawableNames::kFont);
    const Attribute* sizeAttribute = element.Find(DrawableNames::kFontsize);
    const Attribute* boldAttribute = element.Find(DrawableNames::kBold);
    const Attribute* italicAttribute = element.Find(DrawableNames::kItalic);
    const Attribute* underlineAttribute = element.Find(DrawableNames::kUnderline);
    // With none of the five given, the drawable keeps its current font, and resize-font is not
    // looked at either.
    if (fontAttribute == nullptr && sizeAttribute == nullptr && boldAttribute == nullptr &&
        italicAttribute == nullptr && underlineAttribute == nullptr)
        return;

    juce::Font font;
    // The named font has to come first, because the size and style steps below modify whatever
    // font is chosen here.
    if (fontAttribute != nullptr)
        font = CSingleton<VFont>::GetInstance()->GetFont(
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*fontAttribute), context.mTextConstants));
    if (sizeAttribute != nullptr)
    {
        const auto points = element.OptionalDouble(DrawableNames::kFontsize);
        // The toolkit keeps the height within 0.1 .. 10000 itself.
        font = font.withPointHeight(static_cast<float>(points.second));
    }
    // Only a true value acts here: "false" leaves the weight the named font brought along, whereas
    // a false italic or underline is applied explicitly.
    if (boldAttribute != nullptr && xml_tools::GetBool(boldAttribute, elementName))
    {
        // The styles are asked of the font as selected so far, and "bold" is looked up ignoring
        // case. The check comes before setBold so that a typeface without a bold style is reported
        // instead of being asked for bold.
        const juce::StringArray styles = VDrawable::TypefaceStylesOf(font);
        if (!styles.contains("bold", true))
            VDrawable::ThrowBoldUnavailable(drawable.GetTitle(), font, styles,
                                            kDrawableAttributesReaderLocation);
        font.setBold(true);
    }
    if (italicAttribute != nullptr)
        font.setItalic(xml_tools::GetBool(italicAttribute, elementName));
    if (underlineAttribute != nullptr)
        font.setUnderline(xml_tools::GetBool(underlineAttribute, elementName));
    if (const Attribute* resize = element.Find(DrawableNames::kResizeFont))
        drawable.SetResizeFont(xml_tools::GetBool(resize, elementName));
    drawable.SetFont(font);
}

// Applies position, font, colour, rotation and line mode of the text. Attributes that are absent
// leave the drawable's present values untouched.
void ReadTextLayout(const UIBuilderUtils::ElementReader& element, VDrawable& drawable,
                    const DeclarativeUI::SShared& context, const std::string& elementName)
{
    // Only fills the parameter: Has guards each call, so an absent attribute never writes this 0
    // into the drawable.
    const int noDefault = 0;
    if (element.Has(DrawableNames::kTextX))
        drawable.SetTextX(element.Int(DrawableNames::kTextX, noDefault));
    if (element.Has(DrawableNames::kTextY))
        drawable.SetTextY(element.Int(DrawableNames::kTextY, noDefault));
    if (element.Has(DrawableNames::kTextW))
        drawable.SetTextWidth(element.Int(DrawableNames::kTextW, noDefault));
    if (element.Has(DrawableNames::kTextH))
        drawable.SetTextHeight(element.Int(DrawableNames::kTextH, noDefault));

    ReadFont(element, drawable, context, elementName);

    if (const Attribute* colour = element.Find(DrawableNames::kTextColor))
        drawable.SetTextColour(VColour::GetColourFromAttribute(colour, context));
    // The style text is stored before the skin step runs, and that step runs only when a style is
    // given.
    if (const Attribute* colourStyle = element.Find(DrawableNames::kTextColorStyle))
    {
        drawable.SetTextColourStyle(xml_tools::ValueOf(*colourStyle));
        // The drawable's own skin step: a component's override would also
        // switch the image manager's skin.
        drawable.VDrawable::SetSkin(context.mSkin);
    }
    if (const Attribute* display = element.Find(DrawableNames::kTextDisplay))
        drawable.SetTextDisplay(xml_tools::GetBool(display, elementName));

    if (const Attribute* rotate = element.Find(DrawableNames::kTextRotate))
    {
        // Rotation turns around the centre unless the style attribute says otherwise. The style is
        // read only together with text-rotate, and any value but "left" throws.
        VDrawable::ERotationStyle rotationStyle = VDrawable::kRotateAroundCentre;
        if (const Attribute* rotateStyle = element.Find(DrawableNames::kTextRotateStyle))
        {
            if (xml_tools::ValueOf(*rotateStyle) != "left")
                ThrowCException("Component: " + drawable.GetTitle() + ", " + "text-rotate-style" +
                                    " expected string value left.",
                                {kDrawableAttributesReaderLocation});
            rotationStyle = VDrawable::kRotateAroundTopLeft;
        }
        // "90" becomes 90 * 0.017453294, about 1.5708 radians. Text without a leading number gives
        // a rotation of 0 and no error.
        drawable.SetTextRotation(static_cast<float>(LeadingDecimal(xml_tools::ValueOf(*rotate))) *
                                     kDegreesToRadians,
                                 rotationStyle);
    }

    const Attribute* multiline = element.Find(DrawableNames::kTextMultiline);
    const Attribute* fitted = element.Find(DrawableNames::kTextFitted);
    // Presence alone is no conflict; the exception needs both attributes to be true.
    if (multiline != nullptr && fitted != nullptr && xml_tools::GetBool(multiline, elementName) &&
        xml_tools::GetBool(fitted, elementName))
        ThrowCException("Component: " + drawable.GetTitle() + ", " + "text-multiline" + " and " +
                            "text-fitted" + " are exclusive.",
                        {kDrawableAttributesReaderLocation});
    if (multiline != nullptr)
    {
        drawable.SetTextMultiline(xml_tools::GetBool(multiline, elementName));
    }
    else if (fitted != nullptr)
    {
        int maxLines = -1; // keeps the current maximum
        if (element.Has(DrawableNames::kFittedMaxLines))
            maxLines = element.Int(DrawableNames::kFittedMaxLines, -1);
        // Every negative count is folded into the one marker -1, so "-3" acts like an absent
        // attribute, while "2" is passed on as 2.
        drawable.SetTextFitted(xml_tools::GetBool(fitted, elementName), maxLines < 0 ? -1 : maxLines);
        if (element.Has(DrawableNames::kFittedHorizontalSqueeze))
            drawable.SetFittedHorizontalSqueeze(
                static_cast<float>(element.OptionalDouble(DrawableNames::kFittedHorizontalSqueeze).second));
    }

    if (const Attribute* glow = element.Find(DrawableNames::kTextGlow))
        drawable.SetTextGlow(xml_tools::GetBool(glow, elementName));
}

// Applies border, shadow and corner settings. The order matters, since later attributes can switch
// the border on, and the thickness step depends on whether it is on by then.
void ReadBorder(const UIBuilderUtils::ElementReader& element, VDrawable& drawable,
                const DeclarativeUI::SShared& context, const std::string& elementName)
{
    const auto& numbers = context.mNumericConstants;
    if (const Attribute* border = element.Find(DrawableNames::kBorder))
        drawable.SetBorder(xml_tools::GetBool(border, elementName));
    // A colour implies a border, so this overrides border="false" read just above.
    if (const Attribute* colour = element.Find(DrawableNames::kBorderColor))
    {
        drawable.SetBorder(true);
        drawable.SetBorderColour(VColour::GetColourFromAttribute(colour, context));
    }
    if (const Attribute* sides = element.Find("border-style"))
        drawable.SetBorderSides(static_cast<std::uint32_t>(GetSidesFromAttribute(
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*sides), context.mTextConstants),
            elementName)));

    // An absent attribute means true, so each read puts the drawable into resize mode unless the
    // XML says otherwise.
    const Attribute* resizeAttribute = element.Find("border-resize");
    const bool resize =
        resizeAttribute == nullptr || xml_tools::GetBoolWithConstants(resizeAttribute, elementName, numbers);
    if (resize != drawable.GetBorderResize())
    {
        // Re-express the stored thickness in the new mode's unit.
        const float pixels = drawable.GetEffectiveBorderThickness();
        // The effective thickness has to be fetched before the mode changes and stored after it;
        // in another order the number would be taken in the wrong unit.
        drawable.SetBorderResize(resize);
        drawable.SetBorderThickness(pixels);
    }

    // An explicit thickness switches the border on too, as a colour does.
    if (element.Has(DrawableNames::kBorderThickness))
    {
        const double thickness = element.OptionalDouble(DrawableNames::kBorderThickness).second;
        drawable.SetBorder(true);
        drawable.SetBorderThickness(static_cast<float>(thickness));
    }
    else if (drawable.HasBorder())
    {
        // A border without its own thickness gets 1, replacing what the drawable held before,
        // including a value converted just above.
        drawable.SetBorderThickness(1.0f);
    }

    if (element.Has(DrawableNames::kBorderDashLength))
        drawable.SetBorderDashLength(
            static_cast<float>(element.OptionalDouble(DrawableNames::kBorderDashLength).second));
    if (element.Has(DrawableNames::kBorderOffset))
        drawable.SetBorderOffset(
            static_cast<float>(element.OptionalDouble(DrawableNames::kBorderOffset).second));
    // Written on every read, so leaving the attribute out switches the gradient border off.
    const Attribute* borderGradient = element.Find("border-gradient");
    drawable.SetBorderUsesGradient(borderGradient != nullptr &&
                                   xml_tools::GetBoolWithConstants(borderGradient, elementName, numbers));
    if (element.Has(DrawableNames::kInnerShadowRadius))
        drawable.SetInnerShadowRadius(
            static_cast<float>(element.OptionalDouble(DrawableNames::kInnerShadowRadius).second));
    if (const Attribute* shadow = element.Find(DrawableNames::kInnerShadow))
    {
        // "downpos", the shadow cast down from the top edge, is also what
        // any word but the two others gives.
        const std::string word = xml_tools::ValueOf(*shadow);
        drawable.SetInnerShadowType(word == "backlight"          ? VDrawable::kShadowBackground
                                    : word == "linear-backlight" ? VDrawable::kShadowLinear
                                                                 : VDrawable::kShadowDark);
    }

    const Attribute* corners = element.Find(DrawableNames::kRoundedCorners);
    if (corners != nullptr)
        drawable.SetRoundedCorners(static_cast<std::uint32_t>(GetSidesFromAttribute(
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*corners), context.mTextConstants),
            elementName)));
    // The size alone is enough to round a drawable. When the corner flags are given they stand as
    // parsed, so rounded-corners="t" with a size affects only the top flag.
    if (element.Has(DrawableNames::kRoundedCornersSize))
    {
        if (corners == nullptr)
            drawable.SetRoundedCorners(VDrawable::kAllSides);
        drawable.SetCornerSize(
            static_cast<float>(element.OptionalDouble(DrawableNames::kRoundedCornersSize).second));
    }

    // Absent counts as true here, unlike the other optional border flags.
    const Attribute* bottom = element.Find(DrawableNames::kBorderBottom);
    drawable.SetBorderBottom(bottom == nullptr || xml_tools::GetBool(bottom, elementName));
}

} // namespace

// Stops the read when the host has no width or no height, naming the dimension at fault; width is
// tested first, so it is the one reported when both are zero.
void CheckParentBounds(const IDrawable& drawable)
{
    if (drawable.GetHostBounds().getWidth() == 0)
        ThrowCException("Parent Component WIDTH of drawable " + drawable.GetTitle() + " is null",
                        {"CheckParentBounds"});
    if (drawable.GetHostBounds().getHeight() == 0)
        ThrowCException("Parent Component HEIGHT of drawable " + drawable.GetTitle() + " is null",
                        {"CheckParentBounds"});
}

// Reads one gradient, with prefix put before each attribute name: "" finds "gradient-color" and
// "border-" finds "border-gradient-color". node must not be null, since its name is taken at once.
void GetGradientAttribute(VDrawable::Gradient& gradient, const Node* node, const Node* styleNode,
                          const DeclarativeUI::SShared& context, const std::string& drawableName,
                          const std::string& prefix)
{
    const std::string elementName = xml_tools::NameOf(*node);
    const auto& numbers = context.mNumericConstants;
    // Everything is gathered here and assigned in the last statement, so an exception leaves the
    // caller's gradient as it was.
    VDrawable::Gradient read;

    // Without a colour the gradient holds the unset marker, which replaces any colour from an
    // earlier read.
    if (const Attribute* colour = UIBuilderUtils::FindAttribute(prefix + "gradient-color", node, styleNode))
        read.colour = VColour::GetColourFromAttribute(colour, context);
    else
        read.colour = VDrawable::UnsetColour();
    read.size = UIBuilderUtils::GetAttributeFloat(prefix + "gradient-size", node, styleNode, 1.0f, numbers,
                                                  std::numeric_limits<float>::max());

    // Looks up a prefixed flag; absent counts as false, so the three flags below are also cleared
    // by omission.
    auto flag = [&](const std::string& name)
    {
        const Attribute* attribute = UIBuilderUtils::FindAttribute(prefix + name, node, styleNode);
        return attribute != nullptr && xml_tools::GetBoolWithConstants(attribute, elementName, numbers);
    };
    read.invertOnHover = flag("grad-invert-hover");
    read.radial = flag("radial-gradient");
    read.mirror = flag("mirror-gradient");

    // The fallback "down" gives the points (0, 0) and (0, 1), so the direction is always filled
    // in.
    ReadGradientDirection(read,
                          UIBuilderUtils::GetAttributeString(prefix + "gradient-direction", node, styleNode,
                                                             context.mTextConstants, "down"),
                          drawableName);
    gradient = read;
}

void GetDrawableAttribute(const Node* node, VDrawable& drawable, DeclarativeUI::SShared& context,
                          bool componentDrawable)
{
    // Has to precede the bounds step, which takes the host's size as the default for "w" and "h".
    // It also runs before the null test, so a host without size is reported first.
    CheckParentBounds(drawable);
    if (node == nullptr)
        ThrowCException("Node null when reading drawable " + drawable.GetTitle(),
                        {kDrawableAttributesReaderLocation});
    const UIBuilderUtils::ElementReader element(node, context);
    const Node* style = element.GetStyle();
    const std::string elementName = xml_tools::NameOf(*node);
    const int W = drawable.GetHostBounds().getWidth();
    const int H = drawable.GetHostBounds().getHeight();

    // A drawable standing for the whole component fills its host, and its x, y, w and h are not
    // read. Otherwise each missing value falls back on its own: in a host of 200 by 50, w="80"
    // alone gives 0, 0, 80, 50.
    if (componentDrawable)
        drawable.SetRelBounds(0, 0, W, H);
    else
        drawable.SetRelBounds(element.Int("x", 0), element.Int("y", 0), element.Int("w", W),
                              element.Int("h", H));

    if (const Attribute* colour = element.Find(DrawableNames::kBgColor))
        drawable.SetBackgroundColour(VColour::GetColourFromAttribute(colour, context));

    GetGradientAttribute(drawable.GetBackgroundGradient(), node, style, context, drawable.GetTitle(), "");
    // Read whether or not the border uses a gradient; that switch is set later in ReadBorder.
    GetGradientAttribute(drawable.GetBorderGradient(), node, style, context, drawable.GetTitle(), "border-");

    const Attribute* gradientDown = element.Find(DrawableNames::kGradDown);
    const Attribute* outlineColour = element.Find(DrawableNames::kGradOutlineColor);
    const Attribute* verticalOutline = element.Find(DrawableNames::kGradVerticalOutline);
    // While recording is on, the attribute's name is noted in the shared context, so reading a
    // drawable can change the context too.
    if (outlineColour != nullptr && context.mRecordUsedComponents)
        context.mUsedComponents.insert(DrawableNames::kGradOutlineColor);
    // These three are set on every read; leaving an attribute out clears the flag or puts the
    // unset colour back.
    drawable.SetGradientDown(gradientDown != nullptr && xml_tools::GetBool(gradientDown, elementName));
    drawable.SetGradientOutlineColour(outlineColour != nullptr
                                          ? VColour::GetColourFromAttribute(outlineColour, context)
                                          : VDrawable::UnsetColour());
    drawable.SetGradientVerticalOutline(verticalOutline != nullptr &&
                                        xml_tools::GetBool(verticalOutline, elementName));

    if (const Attribute* text = element.Find(DrawableNames::kText))
    {
        drawable.SetText(UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*text), context.mTextConstants));
        drawable.SetJustification(juce::Justification(kCentredJustification));
    }
    // A presence flag: whatever its value, the attribute switches upper case
    // on, as the GUI files have always used it.
    if (element.Has(DrawableNames::kUppercase))
        drawable.SetUpperCase(true);
    // The justification word is used as written, without resolving text constants as the text
    // itself does. Without the attribute the text is centred, even if the drawable was justified
    // differently before.
    if (const Attribute* justify = element.Find(DrawableNames::kTextJustify))
        drawable.SetJustification(juce::Justification(
            GetJustificationFromAttribute(xml_tools::ValueOf(*justify), drawable.GetTitle())));
    else
        drawable.SetJustification(juce::Justification(kCentredJustification));

    ReadTextLayout(element, drawable, context, elementName);

    ReadBorder(element, drawable, context, elementName);
}

} // namespace Velkaro::JuceVelkaroLib
