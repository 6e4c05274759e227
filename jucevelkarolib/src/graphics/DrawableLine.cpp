/*
 * Stores a line as fractions of its host and multiplies them back to pixels at each paint. The
 * attribute reader checks the host size, converts the four required coordinates through
 * SetRelPoints, then applies colour, thickness, arrow and snapping. SetSize must therefore come
 * before the reader or SetRelPoints, while Paint simply uses the latest size.
 */
#include "jucevelkarolib/src/graphics/DrawableLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/DrawableAttributes.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kDrawableLineReaderLocation = "GetDrawableLineAttribute";

// The leading number of a text, as atof and atoi read it, independent of the
// process locale; no number gives 0.
template <typename T> T LeadingNumber(const std::string& text)
{
    // std::from_chars skips no white space and takes no plus sign, so both are handled by hand
    // before it is called.
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return T(0);
    // "+5" gives 5. In "+-5" the plus is kept, so the parse fails and the result is 0 rather than
    // -5.
    if (text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-')
        ++at;
    T value = T(0);
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // Parsing stops at the first character that does not fit: "12px" gives 12, and "3.7" read as
    // an int gives 3. A number out of range for T gives 0.
    return result.ec == std::errc() ? value : T(0);
}

// Truncation toward zero of a pixel coordinate; a value beyond the int range
// is clamped rather than converted with undefined behaviour.
int TruncatedPixel(float value)
{
    // Must come before the clamp, which would let NaN through to the cast. Infinity also ends as
    // 0, not at the limit.
    if (!std::isfinite(value))
        return 0;
    constexpr float kLimit = 2147483520.0f; // largest float below 2^31
    return static_cast<int>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

} // namespace

DrawableLine::DrawableLine(const std::string& title) : IDrawable(title) {}

DrawableLine::~DrawableLine() = default;

void DrawableLine::SetRelPoints(int x1, int x2, int y1, int y2)
{
    const int W = mBounds.getWidth();
    const int H = mBounds.getHeight();
    // Tested before any member is written, so the divisions below never see 0. In a 200x100 host,
    // x values 50 and 150 become 0.25 and 0.75, and a y of 25 becomes 0.25.
    if (W == 0 || H == 0)
        ThrowCException("Parent Bounds should be defined before parsing the line", {"SetRelPoints"});
    const float w = static_cast<float>(W);
    const float h = static_cast<float>(H);
    mX1 = static_cast<float>(x1) / w;
    mX2 = static_cast<float>(x2) / w;
    mY1 = static_cast<float>(y1) / h;
    mY2 = static_cast<float>(y2) / h;
}

void DrawableLine::SetArrow(bool on, float relWidth, float relLength) noexcept
{
    mArrow = on;
    mArrowWidth = relWidth;
    mArrowLength = relLength;
}

void DrawableLine::Paint(juce::Graphics& g)
{
    const float W = static_cast<float>(mBounds.getWidth());
    const float H = static_cast<float>(mBounds.getHeight());
    const float x1 = mX1 * W;
    const float y1 = mY1 * H;
    const float x2 = mX2 * W;
    const float y2 = mY2 * H;
    const float t = mThickness;

    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mColour);
    // Exact comparisons on purpose: only a truly vertical or horizontal line
    // is snapped to whole pixels.
    if (mStraightLine && x1 == x2)
    {
        // Thickness 3 at x 50 starts at 50 - floor(1.5) = 49 and covers columns 49 to 51. This
        // case and the next are tested before the arrow, so a snapped line is a plain bar even
        // when an arrow is set.
        g.fillRect(TruncatedPixel(x1 - std::floor(t / 2.0f)), TruncatedPixel(y1),
                   TruncatedPixel(std::round(t)), TruncatedPixel((mY2 - mY1) * H));
    }
    else if (mStraightLine && y1 == y2)
    {
        g.fillRect(TruncatedPixel(x1), TruncatedPixel(y1 - std::floor(t / 2.0f)),
                   TruncatedPixel((mX2 - mX1) * W), TruncatedPixel(std::round(t)));
    }
    else if (mArrow)
    {
        // The head's width scales with the host width and its length with the host height,
        // whichever way the line points.
        g.drawArrow(juce::Line<float>(x1, y1, x2, y2), t, mArrowWidth * W, mArrowLength * H);
    }
    else
    {
        g.drawLine(x1, y1, x2, y2, t);
    }
}

void GetDrawableLineAttribute(const rapidxml::xml_node<char>* node, DrawableLine& line,
                              DeclarativeUI::SShared& context)
{
    // The arrow fractions further down divide by the host size as well, so this check protects
    // more than SetRelPoints.
    CheckParentBounds(line);
    if (node == nullptr)
        ThrowCException("Node null when reading line " + line.GetTitle(), {kDrawableLineReaderLocation});
    // The style name is taken as written here, without the text constants.
    static const UIBuilderUtils::TextConstants kNoTextConstants;
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                           context.mStyles, kNoTextConstants);
    const UIBuilderUtils::ElementReader element(node, style, context);

    int points[4] = {};
    // The order matches the parameters of SetRelPoints, both x values before the y values.
    const char* const names[4] = {"x1", "x2", "y1", "y2"};
    for (int i = 0; i < 4; ++i)
    {
        // Int falls back to 0, so without this check a forgotten coordinate would pass as a real
        // 0.
        UIBuilderUtils::CheckRequiredAttribute(element.Find(names[i]), kDrawableLineReaderLocation, __LINE__,
                                               names[i], std::string());
        points[i] = element.Int(names[i], 0);
    }
    line.SetRelPoints(points[0], points[1], points[2], points[3]);

    if (const auto* colour = element.Find("line-color"))
        line.SetColour(VColour::GetColourFromAttribute(colour, context));
    // A plain number, not an expression like the coordinates; "2.5px" gives 2.5. If the attribute
    // is absent the line keeps its thickness.
    if (const auto* thickness = element.Find("line-thickness"))
        line.SetThickness(static_cast<float>(LeadingNumber<double>(xml_tools::ValueOf(*thickness))));

    const auto* arrowWidth = element.Find("arrow-width");
    const auto* arrowLength = element.Find("arrow-length");
    // One of the two alone is ignored, and the arrow setting stays as it was.
    if (arrowWidth != nullptr && arrowLength != nullptr)
    {
        const float W = static_cast<float>(line.GetHostBounds().getWidth());
        const float H = static_cast<float>(line.GetHostBounds().getHeight());
        line.SetArrow(true, static_cast<float>(LeadingNumber<int>(xml_tools::ValueOf(*arrowWidth))) / W,
                      static_cast<float>(LeadingNumber<int>(xml_tools::ValueOf(*arrowLength))) / H);
    }

    const auto* straight = element.Find("straight-line");
    // Set in every case: an absent attribute turns snapping off, whereas an absent colour or
    // thickness leaves the old value.
    line.SetStraightLine(
        straight != nullptr &&
        xml_tools::GetBoolWithConstants(straight, xml_tools::NameOf(*node), context.mNumericConstants));
}

} // namespace Velkaro::JuceVelkaroLib
