/*
 * Reads the attributes shared by every widget of the XML GUI and applies them to an already
 * constructed SmartComponent. GetSmartComponentAttribute runs the readers in a fixed order: the
 * parent's and previous sibling's measurements become numeric constants, the placement is worked
 * out from them, the bounds are applied, and only then come the parts that depend on the size,
 * ending with the extra drawables. The readers share the context's mNumericConstants, which
 * expressions look up by name, so a step that writes a constant changes what later expressions
 * give. Unacceptable input throws, and the component then keeps whatever was set before the throw.
 */
#include "jucevelkarolib/src/declarativeui/SmartComponentAttributes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/DrawableAttributes.h"
#include "jucevelkarolib/src/graphics/DrawableImage.h"
#include "jucevelkarolib/src/graphics/DrawableLine.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;
namespace L = LayoutConstants;

// Value of "w" or "h" that asks for that side to be derived from the other one through the image's
// proportions.
constexpr const char* kScale = "scale";

// The element reader with the conversions a component's own attributes
// have always had: its own first, then its style's.
class ComponentElementReader
{
public:
    ComponentElementReader(const Node* node, SShared& context)
        : mElement(node, context), mContext(context), mElementName(mElement.GetElementName())
    {
    }

    const Attribute* Find(const char* name) const { return mElement.Find(name); }

    // The attribute must not be null. Constants are looked up at the time of the call, so the same
    // expression can give another result once ReadPlacement has changed FILL.
    double Evaluate(const Attribute* attribute) const
    {
        return UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*attribute), mContext.mNumericConstants);
    }
    // For values that are only part of an attribute, such as one coordinate of "excluded-region".
    double Evaluate(const std::string& text) const
    {
        return UIBuilderUtils::EvaluateExpression(text, mContext.mNumericConstants);
    }

    // "0" or "1" exactly; a null attribute throws.
    bool Bool(const Attribute* attribute) const { return xml_tools::GetBool(attribute, mElementName); }
    // "0", "1" or a numeric constant's name; absent gives the default.
    bool BoolWithConstants(const char* name, bool absent) const
    {
        const Attribute* attribute = Find(name);
        return attribute == nullptr
                   ? absent
                   : xml_tools::GetBoolWithConstants(attribute, name, mContext.mNumericConstants);
    }

    juce::Colour Colour(const Attribute* attribute) const
    {
        return VColour::GetColourFromAttribute(attribute, mContext);
    }
    // The attribute must not be null; callers test the result of Find first.
    std::string Text(const Attribute* attribute) const
    {
        return UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*attribute), mContext.mTextConstants);
    }

    // The raw element and style are handed out for the UIBuilderUtils getters, which take both and
    // do their own lookup.
    const Node* GetNode() const noexcept { return mElement.GetNode(); }
    const Node* GetStyle() const noexcept { return mElement.GetStyle(); }
    const std::string& ElementName() const noexcept { return mElementName; }

private:
    // Must stay declared before mElementName, because the constructor fills mElementName from it
    // and members are initialised in declaration order.
    UIBuilderUtils::ElementReader mElement;
    // A reference, not a copy: constants written after the reader was built are seen by its later
    // evaluations.
    SShared& mContext;
    std::string mElementName;
};

// Looks the name up without inserting it. With no previous-sibling constants held, an "offset-x"
// of 5 therefore simply places the component at x = 5.
double ConstantOrZero(const SShared& context, const char* name)
{
    const auto found = context.mNumericConstants.find(name);
    return found != context.mNumericConstants.end() ? found->second : 0.0;
}

// The comma-separated parts of a text; empty parts (leading, trailing or
// doubled commas) are dropped, blanks are kept.
std::vector<std::string> NonEmptyParts(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound includes the size itself, which is where a trailing comma leaves start; that last
    // part is empty and dropped. ",10,,20," gives "10" and "20".
    while (start <= text.size())
    {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > start)
            parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

// The leading decimal number of a text, as atof reads it, independent of the
// process locale; no number gives 0.
double LeadingDecimal(const std::string& text)
{
    // std::from_chars does not skip leading white space, so it is skipped here.
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return 0.0;
    // std::from_chars does not accept a plus sign either. It is stepped over except before a
    // minus, so "+0.5" gives 0.5 while "+-5" stays unreadable and gives 0 instead of -5.
    if (text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-')
        ++at;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // Text after the number is ignored, so "0.25abc" gives 0.25. A number outside the range of
    // double gives 0 as well.
    return result.ec == std::errc() ? value : 0.0;
}

// Truncation toward zero; a value no int can hold (an infinity from a
// division by zero, NaN, a huge number) is refused instead of being
// converted with undefined behaviour.
int ToBoundsInt(double value, const std::string& componentName)
{
    // Truncating before the range test lets 2147483647.9 through as 2147483647, and -0.9 becomes
    // 0. Both int limits are exact as doubles, so the comparison has no rounding of its own.
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || truncated > static_cast<double>(std::numeric_limits<int>::max()) ||
        truncated < static_cast<double>(std::numeric_limits<int>::min()))
        ThrowCException("Bounds out of range for component " + componentName + " (" + std::to_string(value) +
                            ")",
                        {kSmartComponentSource});
    return static_cast<int>(truncated);
}

// One part of a popup position: a sign or a digit first, and nothing left
// over. A value beyond 32 bits raises std::out_of_range from the conversion.
int PopupPart(const std::string& part, const std::string& componentName)
{
    const auto refuse = [&componentName]
    {
        ThrowCException("x and y position for popup must be integers for component " + componentName,
                        {kSmartComponentSource});
    };
    // The first character is tested because std::stoi would skip leading blanks. NonEmptyParts
    // keeps blanks, so in "10, 20" the second part " 20" is refused here.
    if (part.empty() ||
        !(std::isdigit(static_cast<unsigned char>(part[0])) || part[0] == '-' || part[0] == '+'))
        refuse();
    std::size_t used = 0;
    int value = 0;
    try
    {
        value = std::stoi(part, &used, 10);
    }
    catch (const std::invalid_argument&)
    {
        // Reached by a sign without digits, such as "-", which passes the test of the first
        // character.
        refuse();
    }
    // std::stoi stops at the first character it can't use: for "12px" it reads 2 of 4 characters,
    // and the part is refused.
    if (used != part.size())
        refuse();
    return value;
}

// Publishes the parent's size and the bounds of the sibling attached last, for use in the
// component's expressions. The component must already have its toolkit parent, but its name must
// not yet be the parent's last attached one, or it would be measured against itself.
void SetPreviousSiblingConstants(SmartComponent& component, SShared& context, const std::string& name)
{
    juce::Component* parent = component.getParentComponent();
    if (parent == nullptr)
        return;
    auto& constants = context.mNumericConstants;
    constants[L::kParentWidth] = parent->getWidth();
    constants[L::kParentHeight] = parent->getHeight();
    auto* smartParent = dynamic_cast<SmartComponent*>(parent);
    // A first child, or one whose parent is a plain toolkit component, gets only the parent's
    // size; the previous-sibling constants are not written.
    if (smartParent == nullptr || smartParent->GetAttachedComponentCount() == 0)
        return;
    // Not recursive: only a direct child of the parent counts as the previous sibling.
    const SmartComponent* previous = smartParent->FindChild(smartParent->GetLastAttachedName(), false, 0);
    if (previous == nullptr)
        ThrowCException("Error when getting previous component of component " + name,
                        {kSmartComponentSource});
    const juce::Rectangle<int> bounds = previous->getBounds();
    constants[L::kPreviousXBegin] = bounds.getX();
    constants[L::kPreviousXEnd] = bounds.getX() + bounds.getWidth();
    // Integer division: a sibling at x = 10 with a width of 25 has its centre at 22.
    constants[L::kPreviousXCentre] = bounds.getX() + bounds.getWidth() / 2;
    constants[L::kPreviousYBegin] = bounds.getY();
    constants[L::kPreviousYEnd] = bounds.getY() + bounds.getHeight();
    constants[L::kPreviousYCentre] = bounds.getY() + bounds.getHeight() / 2;
}

// Position and size as computed, still with fractions. They are cut to whole pixels only when the
// bounds are applied; the bounds check and the excluded region use the exact values.
struct Placement
{
    // -1 marks a coordinate that nothing has supplied yet; ReadPlacement then requires "x" or "y".
    double x = -1.0;
    double y = -1.0;
    double width = 0.0;
    double height = 0.0;
};

// Position and size from the image, the offsets, the centres, "x", "y",
// "w" and "h", with the FILL constant set before each size is read.
Placement ReadPlacement(const ComponentElementReader& reader, SmartComponent& component, SShared& context,
                        const std::string& name)
{
    auto& constants = context.mNumericConstants;
    // Without a background image the current size of the component serves as the default for a
    // missing "w" or "h".
    double imageWidth = component.getWidth();
    double imageHeight = component.getHeight();
    if (const Attribute* image = reader.Find("bg-image"))
    {
        const std::string resolved = reader.Text(image);
        if (!component.AddImage("bg-image", resolved, true))
            ThrowCException("Can't find background image " + xml_tools::ValueOf(*image) + " for component " +
                                name,
                            {kSmartComponentSource});
        component.SizeFromImage(resolved);
        // The background also serves as hover image, so a widget without a "bg-image-hover" of its
        // own still has one. GetSmartComponentAttribute reads that attribute later.
        component.AddImage("bg-image-hover", resolved, true);
        // -1 means the image's size is unknown. If it can't be found below, "w" and "h" become
        // required, unless an offset supplies the default size.
        imageWidth = -1.0;
        imageHeight = -1.0;
        if (VelkaroImageManager::IsSvgFile(resolved))
        {
            if (const juce::Drawable* svg =
                    CSingleton<VelkaroImageManager>::GetInstance()->GetDrawable(resolved))
            {
                imageWidth = svg->getDrawableBounds().getWidth();
                imageHeight = svg->getDrawableBounds().getHeight();
            }
        }
        else
        {
            int width = 0;
            int height = 0;
            if (component.GetImageInfo("bg-image", width, height))
            {
                imageWidth = width;
                imageHeight = height;
            }
        }
    }

    Placement p;
    double defaultWidth = imageWidth;
    double defaultHeight = imageHeight;
    const Attribute* offsetX = reader.Find("offset-x");
    const Attribute* offsetY = reader.Find("offset-y");
    // One offset is enough to place both axes and to take the sibling's size as default, even over
    // an image's. With a sibling spanning x 10 to 60 and y 20 to 40, "offset-x" 5 alone gives x =
    // 65, y = 20, width 50 and height 20.
    if (offsetX != nullptr || offsetY != nullptr)
    {
        const double pxb = ConstantOrZero(context, L::kPreviousXBegin);
        const double pxe = ConstantOrZero(context, L::kPreviousXEnd);
        const double pyb = ConstantOrZero(context, L::kPreviousYBegin);
        const double pye = ConstantOrZero(context, L::kPreviousYEnd);
        p.x = offsetX != nullptr ? reader.Evaluate(offsetX) + pxe : pxb;
        p.y = offsetY != nullptr ? reader.Evaluate(offsetY) + pye : pyb;
        defaultWidth = pxe - pxb;
        defaultHeight = pye - pyb;
    }

    const Attribute* xAttribute = reader.Find("x");
    const Attribute* yAttribute = reader.Find("y");
    const Attribute* centreXAttribute = reader.Find("center-x");
    const Attribute* centreYAttribute = reader.Find("center-y");
    // A centre counts only when its own axis has neither an offset nor a plain coordinate; the
    // other axis does not matter.
    const bool centreX = offsetX == nullptr && xAttribute == nullptr && centreXAttribute != nullptr;
    const bool centreY = offsetY == nullptr && yAttribute == nullptr && centreYAttribute != nullptr;
    // From here p.x holds the centre, not the left edge, because the width is not known yet. It is
    // converted at the end, and p.y is treated the same way.
    if (centreX)
        p.x = reader.Evaluate(centreXAttribute);
    if (centreY)
        p.y = reader.Evaluate(centreYAttribute);

    if (p.x == -1.0)
        UIBuilderUtils::CheckRequiredAttribute(xAttribute, kSmartComponentSource, __LINE__, "x", name);
    // Read after the offset, so a plain "x" replaces the position the offset gave; the default
    // size taken from the sibling stays.
    if (xAttribute != nullptr)
        p.x = reader.Evaluate(xAttribute);
    if (p.y == -1.0)
        UIBuilderUtils::CheckRequiredAttribute(yAttribute, kSmartComponentSource, __LINE__, "y", name);
    if (yAttribute != nullptr)
        p.y = reader.Evaluate(yAttribute);

    const double pw = ConstantOrZero(context, L::kParentWidth);
    // FILL is the width left to the parent's right edge, or for a centred component the widest one
    // that stays inside on both sides. In a parent 200 wide, a centre at 60 gives 2 * min(140, 60)
    // = 120. It has to be set before "w" is evaluated.
    constants[L::kFill] = centreX ? 2.0 * std::min(pw - p.x, p.x) : pw - p.x;
    const Attribute* wAttribute = reader.Find("w");
    if (defaultWidth == -1.0)
        UIBuilderUtils::CheckRequiredAttribute(wAttribute, kSmartComponentSource, __LINE__, "w", name);
    // A width given as "scale" needs the height, so it is left at 0 here and computed after the
    // height is known.
    const bool widthFromHeight = wAttribute != nullptr && xml_tools::ValueOf(*wAttribute) == kScale;
    if (wAttribute == nullptr)
        p.width = defaultWidth;
    else if (!widthFromHeight)
        p.width = reader.Evaluate(wAttribute);

    const double ph = ConstantOrZero(context, L::kParentHeight);
    // FILL now changes to its vertical meaning, which is why "w" had to be evaluated first.
    // Expressions read after the placement see this vertical value.
    constants[L::kFill] = centreY ? 2.0 * std::min(ph - p.y, p.y) : ph - p.y;
    const Attribute* hAttribute = reader.Find("h");
    if (defaultHeight == -1.0)
        UIBuilderUtils::CheckRequiredAttribute(hAttribute, kSmartComponentSource, __LINE__, "h", name);
    // Also what keeps the two proportional computations below from dividing by zero.
    const bool haveImageSize = imageWidth > 0.0 && imageHeight > 0.0;
    const std::string onlyWithImage =
        name + ": '" + kScale + "' is available only when using an image to deduce the size.";
    if (hAttribute == nullptr)
    {
        p.height = defaultHeight;
    }
    else if (xml_tools::ValueOf(*hAttribute) == kScale)
    {
        if (!haveImageSize)
            ThrowCException(onlyWithImage, {kSmartComponentSource});
        // Each side would wait for the other, so at least one of them needs a value of its own.
        if (widthFromHeight)
            ThrowCException(name + ": can't use '" + kScale + "' for both w and h.", {kSmartComponentSource});
        // An image of 400 by 200 with a width of 100 gives a height of 50.
        p.height = p.width * imageHeight / imageWidth;
    }
    else
    {
        p.height = reader.Evaluate(hAttribute);
    }
    // Written as a negated comparison so that NaN is refused too; "p.height <= 0.0" would let it
    // pass.
    if (!(p.height > 0.0))
        ThrowCException("Height is negative or null for component " + name +
                            " (h=" + std::to_string(p.height) + ")",
                        {kSmartComponentSource});

    if (widthFromHeight)
    {
        if (!haveImageSize)
            ThrowCException(onlyWithImage, {kSmartComponentSource});
        // The height is known and positive by now: an image of 400 by 200 with a height of 50
        // gives a width of 100.
        p.width = imageWidth * p.height / imageHeight;
    }
    if (!(p.width > 0.0))
        ThrowCException("Width is negative or null for component " + name + " (w=" + std::to_string(p.width) +
                            ")",
                        {kSmartComponentSource});

    // The centre becomes the left edge now that the width is final: centre 60 and width 120 give x
    // = 0.
    if (centreX)
        p.x -= p.width / 2.0;
    if (centreY)
        p.y -= p.height / 2.0;
    return p;
}

// With none of the three attributes the component keeps its mode. A scale attribute set to "0"
// does not choose a mode, so "is-resizing" must then be present.
void ReadResizeMode(const ComponentElementReader& reader, SmartComponent& component, const std::string& name)
{
    const Attribute* resizing = reader.Find("is-resizing");
    const Attribute* scale = reader.Find("using-scale");
    const Attribute* desktopScale = reader.Find("using-desktop-scale");
    if (resizing == nullptr && scale == nullptr && desktopScale == nullptr)
        return;
    const bool useScale = scale != nullptr && reader.Bool(scale);
    const bool useDesktopScale = desktopScale != nullptr && reader.Bool(desktopScale);
    if (useScale && useDesktopScale)
        ThrowCException(name + ": Can't use both '" + "using-scale" + "' and '" + "using-desktop-scale" + "'",
                        {kSmartComponentSource});
    if (useScale)
        component.SetResizeMode(SmartComponent::kResizeScale);
    else if (useDesktopScale)
        component.SetResizeMode(SmartComponent::kResizeDesktopScale);
    else // an absent "is-resizing" fails here on purpose: the mode must be said
        component.SetResizeMode(reader.Bool(resizing) ? SmartComponent::kResizeRelative
                                                      : SmartComponent::kResizeFixed);
}

// Refuses a component that reaches outside its parent. The check is skipped when the context or
// the component has it switched off, or when there is no parent.
void CheckBounds(const Placement& p, const SmartComponent& component, const SShared& context,
                 const std::string& name)
{
    const juce::Component* parent = component.getParentComponent();
    if (!context.mCheckBounds || !component.GetCheckBounds() || parent == nullptr)
        return;
    if (p.x < 0.0)
        ThrowCException("Position X is negative for component " + name + " (x=" + std::to_string(p.x) + ")",
                        {kSmartComponentSource});
    if (p.y < 0.0)
        ThrowCException("Position Y is negative for component " + name + " (y=" + std::to_string(p.y) + ")",
                        {kSmartComponentSource});
    const std::string parentName = parent->getName().toStdString();
    // Touching the edge is allowed. The exact values count, not the truncated ones: x = 0.4 with a
    // width of 100 fails in a parent 100 wide, because 100.4 is past the edge.
    if (p.x + p.width > parent->getWidth())
        ThrowCException("Horizontal Bounds Failure: " + name + " (x:" + std::to_string(p.x) +
                            ",w:" + std::to_string(p.width) + ",right:" + std::to_string(p.x + p.width) +
                            ")" + " Parent : " + parentName + " (w:" + std::to_string(parent->getWidth()) +
                            ")" + "\n",
                        {kSmartComponentSource});
    if (p.y + p.height > parent->getHeight())
        ThrowCException("Vertical Bounds Failure: " + name + " (y:" + std::to_string(p.y) +
                            ",h:" + std::to_string(p.height) + ",bot:" + std::to_string(p.y + p.height) +
                            ")" + " Parent : " + parentName + " (h:" + std::to_string(parent->getHeight()) +
                            ")" + "\n",
                        {kSmartComponentSource});
}

void ReadExcludedRegion(const ComponentElementReader& reader, SmartComponent& component, const Placement& p,
                        const std::string& name)
{
    const Attribute* region = reader.Find("excluded-region");
    if (region == nullptr)
        return;
    // Text constants are resolved before the split, so a single constant may supply several or all
    // of the four parts.
    const std::vector<std::string> parts = NonEmptyParts(reader.Text(region));
    if (parts.size() != 4)
        ThrowCException("Excluded region must explicit x, y, w & h coordinates for component " + name,
                        {kSmartComponentSource});
    // The size comes first because a position given as "c" is centred from it.
    const double rw = reader.Evaluate(parts[2]);
    const double rh = reader.Evaluate(parts[3]);
    const double rx = parts[0] == "c" ? (p.width - rw) * 0.5 : reader.Evaluate(parts[0]);
    const double ry = parts[1] == "c" ? (p.height - rh) * 0.5 : reader.Evaluate(parts[1]);
    // Stored as fractions of the component's size, which ReadPlacement guarantees to be positive.
    // For a component of 200 by 100, "c,c,50,20" is x = 75 and y = 40, stored as 0.375, 0.4, 0.25
    // and 0.2.
    component.SetExcludedRegion({static_cast<float>(rx / p.width), static_cast<float>(ry / p.height),
                                 static_cast<float>(rw / p.width), static_cast<float>(rh / p.height)});
}

// An absent attribute leaves the component's value untouched, so defaults set by the widget itself
// survive.
void ReadColoursAndStates(const ComponentElementReader& reader, SmartComponent& component, SShared& context)
{
    if (const Attribute* colour = reader.Find("fg-color"))
        component.SetForegroundColour(reader.Colour(colour));
    if (const Attribute* colour = reader.Find("hover-color"))
        component.SetHoverColour(reader.Colour(colour));

    if (const Attribute* gradient = reader.Find("bg-gradient"))
        component.SetBgGradient(reader.Bool(gradient));
    if (const Attribute* gradient = reader.Find("fg-gradient"))
        component.SetFgGradient(reader.Bool(gradient));
    // Both names are recorded for every component read, whether or not its element has them.
    if (context.mRecordUsedComponents)
    {
        context.mUsedComponents.insert("bg-gradient");
        context.mUsedComponents.insert("fg-gradient");
    }

    if (const Attribute* colour = reader.Find("text-color"))
        component.SetTextColour(reader.Colour(colour));
    if (const Attribute* colour = reader.Find("disable-color"))
        component.SetDisableColour(reader.Colour(colour));
    if (const Attribute* colour = reader.Find("bg-disable-color"))
        component.SetBgDisableColour(reader.Colour(colour));
    if (const Attribute* colour = reader.Find("opengl-overlay-color"))
        component.SetOpenGLOverlayColour(reader.Colour(colour));

    // The sense is inverted: "1" disables the component and "0" explicitly enables it. Unlike the
    // plain flags here, the value may also use the context's variables.
    if (const Attribute* disable = reader.Find("disable"))
        component.setEnabled(!xml_tools::GetBoolWithVariables(
            disable, reader.ElementName(), context.mNumericConstants, context.mTextConstants));
    if (const Attribute* colour = reader.Find("text-disable-color"))
        component.SetDisabledTextColour(reader.Colour(colour));
    if (const Attribute* url = reader.Find("url"))
        component.SetURL(reader.Text(url));
}

void ReadRotationTooltipAndVisibility(const ComponentElementReader& reader, SmartComponent& component,
                                      SShared& context)
{
    const auto& numbers = context.mNumericConstants;
    const float angle = UIBuilderUtils::GetAttributeFloat("rotate", reader.GetNode(), reader.GetStyle(), 0.0f,
                                                          numbers, std::numeric_limits<float>::max());
    component.SetRotation(angle);
    // The angle is in degrees and converted to radians, 90 becoming about 1.5708. The pivot comes
    // from the current width and height, so the bounds must have been applied before. A zero angle
    // only removes a transform that is already there.
    if (angle != 0.0f)
        component.setTransform(juce::AffineTransform::rotation(
            angle / 180.0f * juce::MathConstants<float>::pi, static_cast<float>(component.getWidth()) * 0.5f,
            static_cast<float>(component.getHeight()) * 0.5f));
    else if (component.isTransformed())
        component.setTransform(juce::AffineTransform());

    if (const Attribute* tooltip = reader.Find("tooltip"))
        component.SetTooltip(reader.Text(tooltip));
    const int maximum = std::numeric_limits<int>::max();
    const int x = UIBuilderUtils::GetAttributeInt("tooltip-offset-x", reader.GetNode(), reader.GetStyle(), 1,
                                                  numbers, maximum);
    const int xLeft = UIBuilderUtils::GetAttributeInt("tooltip-offset-x-left", reader.GetNode(),
                                                      reader.GetStyle(), 1, numbers, maximum);
    const int y = UIBuilderUtils::GetAttributeInt("tooltip-offset-y", reader.GetNode(), reader.GetStyle(), 1,
                                                  numbers, maximum);
    // The left offset is the first argument here, although it is read second.
    component.SetTooltipOffsets(xLeft, x, y);

    // An expression, not a flag: a result above zero hides the component. Zero or less does not
    // show it; its visibility is left as it was.
    if (const Attribute* hide = reader.Find("hide"); hide != nullptr && reader.Evaluate(hide) > 0.0)
        component.Hide(std::string());
    // These can only add hiding and disabling. They run after ReadColoursAndStates, so in a hosted
    // context "disable-if-hosted" set to "1" wins over "disable" set to "0".
    if (context.mHosted)
    {
        if (const Attribute* hide = reader.Find("hide-if-hosted"); hide != nullptr && reader.Bool(hide))
            component.Hide(std::string());
        if (const Attribute* disable = reader.Find("disable-if-hosted");
            disable != nullptr && reader.Bool(disable))
            component.setEnabled(false);
    }
    if (const Attribute* shadow = reader.Find("dropshadow"); shadow != nullptr && reader.Bool(shadow))
        component.SetDropShadow(true);
    // Has to be read before ReadTextFitting, which refuses an ellipsized text together with a
    // fitted height.
    if (const Attribute* ellipsize = reader.Find("ellipsize"))
        component.SetEllipsize(reader.Bool(ellipsize));
}

void ReadTextFitting(const ComponentElementReader& reader, SmartComponent& component, const std::string& name)
{
    const bool fitHeight = reader.BoolWithConstants("fit-height-to-text", false);
    const bool fitWidth = reader.BoolWithConstants("fit-width-to-text", false);
    if (fitHeight && fitWidth)
        ThrowCException(name + ": " + "fit-height-to-text" + " and " + "fit-width-to-text" +
                            " are incompatible",
                        {kSmartComponentSource});
    if (fitHeight)
    {
        if (component.GetEllipsize())
            ThrowCException(name + ": " + "fit-height-to-text" +
                                "=\"1\" is not compatible with ellipsize=\"1\"",
                            {kSmartComponentSource});
        // The flag is kept for single-line text too, but the height is adapted now only when the
        // text is multi-line.
        component.SetFitHeightToText(true);
        if (component.IsTextMultiline())
            component.FitHeightToText();
    }
    else if (fitWidth)
    {
        // Width fitting is the reverse case: it accepts single-line text only.
        if (component.IsTextMultiline())
            ThrowCException(name + ": " + "fit-width-to-text" + " and " + "text-multiline" +
                                " are incompatible",
                            {kSmartComponentSource});
        component.SetFitWidthToText(true);
        component.FitWidthToText();
    }
}

void ReadPopupPosition(const ComponentElementReader& reader, SmartComponent& component, SShared& context,
                       const std::string& name)
{
    const std::string text = UIBuilderUtils::GetAttributeString(
        "popup-position", reader.GetNode(), reader.GetStyle(), context.mTextConstants, std::string());
    // No position given: the popup coordinates stay as they are, kPositionUnset by default.
    if (text.empty())
        return;
    const std::vector<std::string> parts = NonEmptyParts(text);
    if (parts.size() != 2)
        ThrowCException("Poupup position must be defined as a string \"x,y\" for component " + name,
                        {kSmartComponentSource});
    // The parts must be plain integers; unlike the other coordinates they are not evaluated as
    // expressions.
    const int x = PopupPart(parts[0], name);
    const int y = PopupPart(parts[1], name);
    component.SetPopupPosition(x, y);
}

// Builds the extra drawables from the children of the "graphics" element and hands them to the
// component.
void ReadGraphics(const Node& graphics, SmartComponent& component, SShared& context)
{
    auto& constants = context.mNumericConstants;
    // For these drawables the component itself is the parent, so the parent constants now hold its
    // size. They are not put back afterwards; SetPreviousSiblingConstants writes them again for
    // the next component that has a parent.
    constants[L::kParentWidth] = component.getWidth();
    constants[L::kParentHeight] = component.getHeight();
    // Removed so that a drawable's expression can't pick up the position of the component's own
    // sibling or the FILL left by ReadPlacement.
    for (const char* name : {L::kPreviousXBegin, L::kPreviousXEnd, L::kPreviousXCentre, L::kPreviousYBegin,
                             L::kPreviousYEnd, L::kPreviousYCentre, L::kFill})
        constants.erase(name);

    for (const Node* child = graphics.first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are passed over.
        if (child->type() != rapidxml::node_element)
            continue;
        const Attribute* titleAttribute = child->first_attribute("title");
        UIBuilderUtils::CheckRequiredAttribute(titleAttribute, kSmartComponentSource, __LINE__, "title",
                                               std::string());
        const std::string title =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*titleAttribute), context.mTextConstants);
        const std::string kind = xml_tools::NameOf(*child);
        std::unique_ptr<IDrawable> drawable;
        if (kind == "drawable")
        {
            auto plain = std::make_unique<VDrawable>(title);
            // Every kind of drawable gets the component's full size before its attributes are
            // read.
            plain->SetSize(component.getWidth(), component.getHeight());
            GetDrawableAttribute(child, *plain, context, false);
            drawable = std::move(plain);
        }
        else if (kind == "line")
        {
            auto line = std::make_unique<DrawableLine>(title);
            line->SetSize(component.getWidth(), component.getHeight());
            GetDrawableLineAttribute(child, *line, context);
            drawable = std::move(line);
        }
        else if (kind == "drawable-image")
        {
            auto image = std::make_unique<DrawableImage>(title);
            image->SetSize(component.getWidth(), component.getHeight());
            GetDrawableImageAttribute(child, *image, context);
            drawable = std::move(image);
        }
        else
        {
            ThrowCException("Unknown drawable type : " + kind + " for drawable " + title,
                            {"GetSmartComponentAttribute"});
        }
        // Ownership passes to the component. The order in the XML is also the painting order, so a
        // later drawable covers an earlier one.
        component.AddDrawableImage(std::move(drawable));
    }
}

} // namespace

// Entry point for the common attributes of one element. The component should already be under its
// toolkit parent; without one, sibling constants and the bounds check are skipped.
void GetSmartComponentAttribute(const Node* node, SmartComponent& component, SShared& context)
{
    const std::string name = component.getName().toStdString();
    if (node == nullptr)
        ThrowCException("Node null when reading component " + name, {kSmartComponentSource});

    const ComponentElementReader reader(node, context);

    // Must come before ReadPlacement, whose offsets, FILL values and expressions use these
    // constants.
    SetPreviousSiblingConstants(component, context, name);
    const Placement p = ReadPlacement(reader, component, context, name);

    // Read before CheckBounds is called, which asks the component for this flag.
    if (const Attribute* check = reader.Find("check-bounds"))
        component.SetCheckBounds(reader.Bool(check));
    if (const Attribute* save = reader.Find("should-save-bounds"))
        component.SetShouldSaveBounds(reader.Bool(save));
    ReadResizeMode(reader, component, name);
    if (const Attribute* buffer = reader.Find("save-buffer-to-image"))
        component.setBufferedToImage(reader.Bool(buffer));
    if (const Attribute* opaque = reader.Find("is-opaque"))
        component.setOpaque(reader.Bool(opaque));

    CheckBounds(p, component, context, name);
    // Each value is truncated on its own: x = 10.6 with a width of 20.6 becomes 10 and 20, so the
    // right edge lands on 30 rather than 31.
    const SmartComponent::XmlBounds bounds{ToBoundsInt(p.x, name), ToBoundsInt(p.y, name),
                                           ToBoundsInt(p.width, name), ToBoundsInt(p.height, name)};
    // Stored before setBounds, because the toolkit calls moved and resized from inside it when the
    // bounds change.
    component.SetXmlBounds(bounds);
    component.setBounds(bounds.x, bounds.y, bounds.w, bounds.h);

    ReadExcludedRegion(reader, component, p, name);

    if (const Attribute* alpha = reader.Find("alpha-hit-test"))
        component.SetAlphaHitTest(reader.Bool(alpha));
    // A plain decimal number, without constants or expressions; text that doesn't start with a
    // number gives a threshold of 0.
    if (const Attribute* threshold = reader.Find("alpha-hit-test-threshold"))
        component.SetAlphaHitTestThreshold(
            static_cast<float>(LeadingDecimal(xml_tools::ValueOf(*threshold))));

    // Acts only when the attribute is present and false. Clicks then pass the component by, and
    // its children too unless "allow-click-on-children" is true.
    if (reader.Find("intercept-mouse") != nullptr && !reader.BoolWithConstants("intercept-mouse", true))
        component.setInterceptsMouseClicks(false, reader.BoolWithConstants("allow-click-on-children", false));

    if (const Attribute* hover = reader.Find("bg-image-hover"))
        if (!component.AddImage("bg-image-hover", reader.Text(hover), true))
            ThrowCException("Can't find background image hover " + xml_tools::ValueOf(*hover) +
                                " for component " + name,
                            {kSmartComponentSource});
    // Set in every case, so an absent attribute turns the corners off instead of keeping the
    // earlier value.
    component.SetBgImageCorners(reader.BoolWithConstants("bg-image-corners", false));

    ReadColoursAndStates(reader, component, context);
    ReadRotationTooltipAndVisibility(reader, component, context);

    // The qualified call reaches the drawable's own SetSize and bypasses the component's override,
    // which would resize the component. The bounds are already applied; only the drawable has to
    // follow before its attributes are read.
    component.VDrawable::SetSize(component.getWidth(), component.getHeight());
    GetDrawableAttribute(node, component, context, true);

    // Follows the drawable attributes because fitting depends on the drawable's text and on
    // whether it is multi-line.
    ReadTextFitting(reader, component, name);
    ReadPopupPosition(reader, component, context, name);

    // Kept last: text fitting may still have changed the size the drawables receive, and
    // ReadGraphics overwrites constants the readers above rely on. Only the first "graphics" child
    // of the element itself is used.
    if (const Node* graphics = node->first_node("graphics"))
        ReadGraphics(*graphics, component, context);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
