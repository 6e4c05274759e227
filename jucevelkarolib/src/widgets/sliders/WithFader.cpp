/*
 * Draws a slider's cap at the shown value and moves the value when a press lands beside the cap.
 * Setup reads the look from XML and settles the cap's length, from which painting and hit testing
 * both derive the cap's rectangle through the same helper. Painting uses the image when there is a
 * valid one and otherwise builds a path from the configured shape. The mouse handler makes at most
 * one write and lets the press continue, so an ordinary drag can follow from the new position.
 */
#include "jucevelkarolib/src/widgets/sliders/WithFader.h"

#include <cctype>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/Singleton.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

// Matching is exact and case-sensitive; name serves the error message alone. SetAttributes and the
// attribute map both parse through here, so a new shape needs its text added here and its drawing
// in PaintFeature.
WithFader::SShape WithFader::ParseShape(const std::string& text, const std::string& name)
{
    if (text == "rectangle")
        return Rectangle;
    if (text == "circle")
        return Circle;
    if (text == "moustache-box")
        return MoustacheBox;
    ThrowCException(name + ": Fader shape " + text + " doesn't exists.", {kFeaturesSource, 39});
}

void WithFader::SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                              const Params&)
{
    ISlider& slider = GetSlider();
    const SliderXmlReader read(node, shared);
    const std::string image = read.String("fader-image", "");
    mFaderSize = read.Float("fader-size", 0.0f);
    mMoustacheBoxExternalSize = read.Float("fader-moustache-box-external-size", 0.0f);
    mShape = ParseShape(read.String("fader-shape", "rectangle"), name);
    if (!image.empty())
    {
        if (!slider.AddImage("fader-image", image, true))
            ThrowCException("Fader image " + image + " doesn't exists.", {kFeaturesSource, 56});
        // A zero size counts as not given, so the image's extent along the drag axis becomes the
        // cap's length: a 30 by 60 image yields 60 on a vertical slider and 30 on a horizontal
        // one.
        if (mFaderSize == 0.0f)
        {
            int width = 0;
            int height = 0;
            if (!slider.GetImageInfo("fader-image", width, height))
                ThrowCException("Can't get size of image: " + image, {kFeaturesSource, 66});
            mFaderSize =
                static_cast<float>(slider.GetDragDirection() == ISlider::Horizontal ? width : height);
        }
    }
    else if (mFaderSize == 0.0f)
        ThrowCException("Fader " + name + " needs a fader-image or a fader-size", {kFeaturesSource, 59});
    mColour = read.Colour("fader-color", mColour);
    mJumpToMouse = read.Bool("jump-to-mouse", mJumpToMouse);
    // -1 stands for an absent attribute. Giving a glow size turns the glow on by itself, but
    // fader-glow is read afterwards with that result as its default, so an explicit false still
    // wins.
    const float glowSize = read.Float("fader-glow-size", -1.0f);
    if (glowSize != -1.0f)
    {
        mGlowSize = glowSize;
        mGlow = true;
    }
    else
        mGlowSize = 17.0f;
    mGlow = read.Bool("fader-glow", mGlow);
    mInnerShadowRadius = read.Float("fader-inner-shadow-radius", mInnerShadowRadius);
    mCornersSize = read.Float("fader-corners-size", mCornersSize);
    mWithText = read.Bool("fader-with-text", mWithText);
    if (mGlow && mInnerShadowRadius > 0.0f)
        ThrowCException(name + ": fader-glow and fader-inner-shadow-radius are exclusive.",
                        {kFeaturesSource, 94});
    // The release position is chosen here when the reader has a style but finds no
    // drag-release-pos; the choice depends on mAutomaticResetMs as it stands at this moment.
    if (read.GetStyle() != nullptr && !read.Has("drag-release-pos"))
        slider.mDragReleasePos =
            slider.mAutomaticResetMs == -1 ? ISliderAttribute::Value : ISliderAttribute::Middle;
    juce::Component::SafePointer<juce::Component> self(&slider);
    // A colour text that does not read keeps the colour: a slot never throws
    // into the signal that called it.
    slider.RegisterSlot<void(const std::string&)>("SetFaderColor", DeclarativeUI::e_void_string,
                                                  [this, self](const std::string& text)
                                                  {
                                                      if (self == nullptr)
                                                          return;
                                                      if (const auto colour = ReadFaderColour(text))
                                                      {
                                                          mColour = juce::Colour(*colour);
                                                          GetSlider().repaint();
                                                      }
                                                  });
}

// "80ff0000 x" gives 0x80FF0000, and "12g4" gives 0x12 because g ends the number. A ninth digit
// pushes the first one out of the low 32 bits, so "180FF0000" also gives 0x80FF0000.
std::optional<std::uint32_t> WithFader::ReadFaderColour(const std::string& text)
{
    // Leading blanks skipped, reading stops at the first character that is
    // no hexadecimal digit; the low 32 bits are the colour.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    std::uint64_t value = 0;
    const std::size_t first = i;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) != 0; ++i)
    {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        value = (value << 4) | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (i == first)
        return std::nullopt;
    return static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
}

void WithFader::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    using C = WithFader;
    map.DefImage<ISlider>("fader-image")
        .DefReadWrite("fader-size", &C::mFaderSize, 0.0f)
        .DefReadWrite("fader-moustache-box-external-size", &C::mMoustacheBoxExternalSize, 0.0f)
        .DefReadWrite("fader-shape", &C::mShape, 0u,
                      [](const std::string& text, const std::string& owner)
                      { return ParseShape(text, owner); })
        .DefReadWrite("fader-color", &C::mColour, juce::Colour(0x00000000u))
        .DefReadWrite("fader-glow", &C::mGlow, false)
        .DefReadWrite("fader-glow-size", &C::mGlowSize, 17.0f)
        .DefReadWrite("fader-inner-shadow-radius", &C::mInnerShadowRadius, 0.0f)
        .DefReadWrite("fader-corners-size", &C::mCornersSize, 0.0f)
        .DefReadWrite("jump-to-mouse", &C::mJumpToMouse, true)
        .DefReadWrite("fader-with-text", &C::mWithText, false);
}

juce::Rectangle<float> WithFader::CapBounds() const
{
    const ISlider& slider = GetSlider();
    const float s = slider.GetZoom();
    // The zoomed length is cut to whole pixels: size 25 at zoom 1.5 gives 37.
    const int length = static_cast<int>(mFaderSize * s);
    const float v = ShownValue(slider.GetPaintedParamId());
    return slider.GetThumbBounds(length, v);
}

void WithFader::PaintFeature(juce::Graphics& g) const
{
    const ISlider& slider = GetSlider();
    const float s = slider.GetZoom();
    const juce::Rectangle<float> R = CapBounds();
    const int painted = slider.GetPaintedParamId();
    const auto image = slider.GetImage("fader-image");
    const bool disabled = slider.IsDisabledInTree();
    const juce::Colour disable = slider.GetDisableColour();
    const bool disableSet = disable.getARGB() != 0x00FFFFFFu;
    if (image != nullptr && image->isValid())
    {
        const juce::Rectangle<float> snapped = R.getSmallestIntegerContainer().toFloat();
        // JUCE draws images with the current colour's opacity; opaque white keeps an earlier
        // translucent colour from fading the cap.
        g.setColour(juce::Colours::white);
        g.drawImage(*image, snapped);
        const MidiAssignable* midi = slider.FindMidiAssignable(painted);
        if (midi != nullptr && midi->GetLearnOverlayColour() != 0x00FFFFFFu)
        {
            g.setColour(juce::Colour(midi->GetLearnOverlayColour()));
            // The final true fills the image's alpha channel with the learn colour, so the tint
            // follows the cap's outline and leaves its transparent pixels alone.
            g.drawImage(*image, snapped, juce::RectanglePlacement::stretchToFit, true);
        }
        if (disabled && disableSet)
        {
            g.setColour(disable);
            g.fillRect(snapped);
        }
        return;
    }
    // All-zero ARGB, the default colour, means no drawn cap; the glow, the disable veil and the
    // value text below are skipped with it.
    if (mColour.getARGB() == 0x00000000u)
        return;
    juce::Path path;
    const float corner = mCornersSize * s;
    auto addBox = [&path, corner](const juce::Rectangle<float>& box)
    {
        if (corner > 0.0f)
            path.addRoundedRectangle(box, corner);
        else
            path.addRectangle(box);
    };
    if (mShape == Circle)
    {
        // The diameter keeps the fraction that CapBounds cuts off, and the circle is centred on
        // the cap whatever the rectangle's sides measure.
        const float d = mFaderSize * s;
        path.addEllipse(R.getX() + R.getWidth() * 0.5f - 0.5f * d, R.getY() + R.getHeight() * 0.5f - 0.5f * d,
                        d, d);
    }
    else if (mShape == MoustacheBox)
    {
        // Two boxes share the cap's centre: one takes its length from the external size, the other
        // spans half the cap's width and its full height. For a cap 40 wide the latter is 20 wide,
        // starting 10 from the left.
        const juce::Rectangle<float> O =
            slider.GetThumbBounds(static_cast<int>(mMoustacheBoxExternalSize * s), ShownValue(painted));
        addBox({R.getX() + (R.getWidth() - O.getWidth()) * 0.5f,
                R.getY() + (R.getHeight() - O.getHeight()) * 0.5f, O.getWidth(), O.getHeight()});
        addBox({R.getX() + 0.25f * R.getWidth(), R.getY(), 0.5f * R.getWidth(), R.getHeight()});
    }
    else
        addBox(R);
    // The glow goes first so the fill covers what falls inside the outline; the inner shadow has
    // to follow the fill or it would be hidden.
    if (mGlow)
        CSingleton<VLookAndFeel>::GetInstance()->StrokePathWithGlow(g, path, mColour, 1.0f, mGlowSize * s);
    g.setColour(mColour.overlaidWith(slider.GetLearnColour(painted)));
    g.fillPath(path);
    if (mInnerShadowRadius > 0.0f)
        const_cast<ISlider&>(slider).DrawInnerShadowRings(g, path, juce::Colour(0x4C000000u),
                                                          mInnerShadowRadius * s, 0.0f);
    if (disabled && disableSet)
    {
        const float grow = mGlow ? mGlowSize * s : 0.0f;
        g.setColour(disable);
        g.fillRect(R.expanded(grow));
    }
    if (mWithText)
    {
        auto& mutableSlider = const_cast<ISlider&>(slider);
        g.setFont(slider.GetScaledFont());
        g.setColour(slider.GetTextColour());
        g.drawText(
            juce::String::fromUTF8(mutableSlider.GetParamValueText(IViewControlled::kNoParamId).c_str()),
            R.getSmallestIntegerContainer(), juce::Justification::centred, true);
    }
}

// Every path returns false, even after a jump, so this handler does not consume the press.
bool WithFader::OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId)
{
    if (kind != kSliderMouseDown || !mJumpToMouse)
        return false;
    ISlider& slider = GetSlider();
    const MidiAssignable* midi = slider.FindMidiAssignable(paramId);
    if (midi != nullptr && midi->IsLearnDisplayActive())
        return false;
    if (paramId != slider.GetPaintedParamId())
        return false;
    const juce::Rectangle<float> R = CapBounds();
    const juce::Point<int> p = event.getPosition();
    // Left and top edges count as the cap, right and bottom do not. A press on the cap keeps the
    // value, so grabbing it does not make it leap to the pointer.
    if (R.getX() <= static_cast<float>(p.x) && static_cast<float>(p.x) < R.getRight() &&
        R.getY() <= static_cast<float>(p.y) && static_cast<float>(p.y) < R.getBottom())
        return false;
    float position = 0.0f;
    if (slider.GetDragDirection() == ISlider::Horizontal)
        position = static_cast<float>(p.x) / static_cast<float>(std::max(1, slider.getWidth()));
    else
        position = std::max(0.0f, std::min(1.0f - static_cast<float>(p.y) /
                                                      static_cast<float>(std::max(1, slider.getHeight())),
                                           1.0f));
    const int id = paramId == -1 ? slider.GetCurrentParamId() : paramId;
    const DragValue jumped = slider.ComputeDragValue(id, position, 0.0f);
    // The jump is the first write of the press's gesture: begin-edit first,
    // so the host sees the whole gesture; the press then keeps it open.
    slider.BeginEditGesture(id);
    slider.SetNormalizedValue(id, slider.GetEffectiveMapping(id), false, jumped.value);
    return false;
}

float WithFader::GetDragSensitivityFeature(const juce::MouseEvent& event, int paramId) const
{
    const ISlider& slider = GetSlider();
    const int mods = event.mods.getRawFlags();
    if ((mods & 0x22) != 0 || slider.GetDragDirection() != ISlider::Vertical)
        return ISlider::kNoOverride;
    auto& mutableSlider = const_cast<ISlider&>(slider);
    if (mutableSlider.GetParameterController(static_cast<std::uint32_t>(paramId))->GetItemCount() < 1)
        return ISlider::kNoOverride;
    // Sensitivity falls as the slider gets taller: 0.0025 at 200 pixels, 0.005 at 100. Sliders
    // that are not vertical, parameters without items and the masked modifier flags leave the
    // choice elsewhere through kNoOverride.
    return 0.5f / static_cast<float>(std::max(1, slider.getHeight()));
}

} // namespace Velkaro::JuceVelkaroLib
