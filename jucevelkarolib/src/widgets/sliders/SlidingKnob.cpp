/*
 * Draws a knob value as an arc of constant length that moves along the ring. SetSpecificAttributes
 * lets SoftKnob read the element first, then adds the thumb's angle and its placement rule. Paint
 * converts the current parameter value to a view value and asks ThumbStart where the arc begins,
 * so the placement rule lives in that one method.
 */
#include "jucevelkarolib/src/widgets/sliders/SlidingKnob.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// The attributes the element is read from and its attribute map lists.
namespace SlidingKnobAttribute
{
constexpr const char* kThumbAngle = "thumb-angle";
constexpr const char* kThumbPosition = "thumb-position";
} // namespace SlidingKnobAttribute
} // namespace

SlidingKnob::~SlidingKnob() = default;

// Matches the four words exactly, case included; other text, an empty string too, ends in an
// exception that names the component.
SlidingKnob::ThumbPosition SlidingKnob::ParseThumbPosition(const std::string& text,
                                                           const std::string& componentName)
{
    if (text == "standard")
        return Standard;
    if (text == "centered")
        return Centered;
    if (text == "left")
        return Left;
    if (text == "right")
        return Right;
    ThrowCException(componentName + ": thumb-position unknown: '" + text + "'.", {kViewsSource});
}

void SlidingKnob::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    // The base call comes first so that the bipolar test below judges the value left after
    // SoftKnob has read the element.
    SoftKnob::SetSpecificAttributes(node, shared);
    const std::string name = getName().toStdString();
    if (mBipolar)
        ThrowCException(name + ": SlidingKnob can't be bipolar.", {kViewsSource});
    const SliderXmlReader read(node, shared);
    mThumbAngle = read.Float(SlidingKnobAttribute::kThumbAngle, mThumbAngle);
    mThumbPosition = ParseThumbPosition(read.String(SlidingKnobAttribute::kThumbPosition, "standard"), name);
}

float SlidingKnob::ThumbStart(float v) const noexcept
{
    // The thumb's share of the whole sweep, which is twice mAngle. With d = 0.1 and v = 0.5,
    // Standard starts at 0.45, Centered at 0.45, Left at 0.4 and Right at 0.5.
    const float d = mThumbAngle / (2.0f * mAngle);
    switch (mThumbPosition)
    {
    case Standard:
        // The start runs from 0 to 1 - d, so for v in 0..1 the thumb stays within the ring; the
        // other placements can pass an end of it.
        return v - d * v;
    case Centered:
        return v - 0.5f * d;
    case Left:
        return v - d;
    case Right:
        return v;
    }
    return 0.0f;
}

void SlidingKnob::Paint(juce::Graphics& g)
{
    const int painted = GetPaintedParamId();
    const float v = ToView(GetParameterController(static_cast<std::uint32_t>(painted))->GetValue());
    const float d = mThumbAngle / (2.0f * mAngle);
    DrawArc(g, GetBackgroundColour(), true, true, 0.0f, 1.0f, 1.0f, mRingThickness, 1.0f, 0.0f);
    DrawArc(g, GetForegroundColour(), true, true, ThumbStart(v), d, 1.0f, mRingThickness, 1.0f, 0.0f);
    // The learn colour goes over the full ring at half opacity, last, so track and thumb still
    // show through.
    const juce::Colour learn = GetLearnColour(painted);
    if (learn.getARGB() != 0x00FFFFFFu && learn.getAlpha() != 0)
        DrawArc(g, learn.withAlpha(static_cast<juce::uint8>(0x7F)), true, true, 0.0f, 1.0f, 1.0f,
                mRingThickness, 1.0f, 0.0f);
}

const DeclarativeUI::AttributesMap& SlidingKnob::GetSlidingKnobAttributesMap()
{
    static const DeclarativeUI::AttributesMap table = []
    {
        using C = SlidingKnob;
        DeclarativeUI::AttributesMap map("slidingknob", SoftKnob::GetSoftKnobAttributesMap());
        map.DefReadWrite(SlidingKnobAttribute::kThumbAngle, &C::mThumbAngle, 0.15707964f)
            .DefReadWrite(SlidingKnobAttribute::kThumbPosition, &C::mThumbPosition, 0u,
                          [](const std::string& text, const std::string& owner)
                          { return ParseThumbPosition(text, owner); });
        return map;
    }();
    return table;
}

const DeclarativeUI::AttributesMap& SlidingKnob::GetAttributesMap() const
{
    return GetSlidingKnobAttributesMap();
}

} // namespace Velkaro::JuceVelkaroLib
