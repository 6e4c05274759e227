/*
 * Shows five draggable points joined by four line segments in a unit square that is drawn as a
 * diamond, each point backed by an x and a y parameter. Create reads the element and builds the
 * mixer; the constructor checks the parameter list, registers the highlight slots and loads the
 * pictures. Parameter changes refill mPoints, which Paint maps to pixels, while mouse positions go
 * through the inverse mapping before they are compared with the points. A press selects a point
 * and opens two edit gestures, drags write its parameters and optionally four weights, and the
 * release closes the gestures.
 */
#include "jucevelkarolib/src/widgets/curves/EnvelopeMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Rotates a point by angle, in radians, around (cx, cy) and scales its distance from there. With
// the display values, (0, 0) lands at about (0, 0.5), the left corner of the diamond, (1, 0) at
// the top, (1, 1) at the right and (0, 1) at the bottom.
struct MixerTransform
{
    float angle;
    float cx;
    float cy;
    float scale;

    juce::Point<float> Apply(juce::Point<float> p) const
    {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        return {cx + scale * (c * (p.x - cx) - s * (p.y - cy)),
                cy + scale * (s * (p.x - cx) + c * (p.y - cy))};
    }
};

// The diamond view and its inverse; the angle is slightly off a quarter pi.
constexpr MixerTransform kMixerDisplay{-0.785379f, 0.5f, 0.5f, 0.70710677f};
// Undoes kMixerDisplay: same centre, opposite angle, reciprocal scale. Change both together, or
// presses no longer match the drawn points.
constexpr MixerTransform kMixerMouse{0.785379f, 0.5f, 0.5f, 1.4142135f};
// The view shows the range -0.08 to 1.08 on each axis. The margin of 0.08 leaves room for the
// pictures of points that sit in the diamond's corners.
constexpr float kMixerSpan = 1.16f;
constexpr float kMixerStart = -0.08f;
// In the order of the first ten parameter ids: point k has its x at 2k and its y at 2k + 1. The
// names serve the error message of the constructor.
constexpr const char* kMixerCoordinateNames[] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"};
// The ten point pictures after the "img-path" stem: each point's Off
// picture (drawn while it is dragged), then its On picture.
constexpr const char* kMixerPictureSuffixes[] = {"0Off.png", "0On.png",  "1Off.png", "1On.png",  "2Off.png",
                                                 "2On.png",  "3Off.png", "3On.png",  "4Off.png", "4On.png"};
// The highlight slots of segments 1 to 4, on then off.
constexpr const char* kMixerHighlightSlots[] = {"segment-1-hl", "segment-2-hl", "segment-3-hl",
                                                "segment-4-hl"};
constexpr const char* kMixerNoHighlightSlots[] = {"segment-1-no-hl", "segment-2-no-hl", "segment-3-no-hl",
                                                  "segment-4-no-hl"};

std::string MixerTextOf(const rapidxml::xml_attribute<char>& attribute)
{
    return xml_tools::ValueOf(attribute);
}

} // namespace

EnvelopeMixer::EnvelopeMixer(const std::string& name, const SEnvelopeMixerAttribute& attributes,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<std::uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mImageFiles(attributes.imageFiles),
      mParamIds(paramIds), mActivePrecision(attributes.mousePrecision), mPrecision(attributes.mousePrecision),
      mPrecisionFine(attributes.mousePrecisionFine), mLineColour(attributes.lineColour),
      mHighlightLineColour(attributes.highlightLineColour),
      mComputeCoefficients(attributes.computeCoefficients)
{
    // Ten coordinates, plus the four weights at ids 10 to 13 when they are computed. The size is
    // checked before any id is read, and WriteWeights relies on it.
    const std::size_t needed = mComputeCoefficients ? 14 : 10;
    if (mParamIds.size() < needed)
        ThrowCException("envelopemixer " + name + " needs " + std::to_string(needed) + " parameters, has " +
                            std::to_string(mParamIds.size()),
                        {"EnvelopeMixer"});
    // mouseDrag divides by the active precision. An attribute text that std::atoi can't read as a
    // number gives 0 and also ends here.
    if (mPrecision == 0 || mPrecisionFine == 0)
        ThrowCException("envelopemixer " + name + ": mouse precisions must not be 0", {"EnvelopeMixer"});
    SetClickedOnPress(true);
    for (std::size_t i = 0; i < 10; ++i)
        if (mParamIds[i] == kNoParamId)
            ThrowCException(std::string("EnvelopeMixer::Create : unable to find parameter attached to ") +
                                kMixerCoordinateNames[i],
                            {"EnvelopeMixer"});
    // The index is captured by value so that each slot keeps its own segment; the handlers also
    // hold this, so they may run only while the mixer exists.
    for (std::size_t flag = 0; flag < mSegmentHighlight.size(); ++flag)
        RegisterSlot<void()>(kMixerHighlightSlots[flag], DeclarativeUI::e_void_void,
                             [this, flag]()
                             {
                                 mSegmentHighlight[flag] = true;
                                 repaint();
                             });
    for (std::size_t flag = 0; flag < mSegmentHighlight.size(); ++flag)
        RegisterSlot<void()>(kMixerNoHighlightSlots[flag], DeclarativeUI::e_void_void,
                             [this, flag]()
                             {
                                 mSegmentHighlight[flag] = false;
                                 repaint();
                             });
    // Loads the starting positions from the controllers. The id passed doesn't matter, since the
    // method ignores it and reads every point.
    OnParameterChanged(kNoParamId);
    // The keys "img-path0" to "img-path9" follow the order of the suffix table, which ImageKeyOf
    // depends on. With no "img-path" attribute the list stays empty and just the lines are drawn.
    for (std::size_t i = 0; i < mImageFiles.size(); ++i)
        if (!AddImage("img-path" + std::to_string(i), mImageFiles[i], true))
            ThrowCException("Can't find image " + mImageFiles[i] + " for envelopemixer " + name,
                            {"EnvelopeMixer"});
}

EnvelopeMixer::~EnvelopeMixer() = default;

// Attributes that are absent leave the defaults of SEnvelopeMixerAttribute in place. MIDI
// assignment and tooltips are set up after construction because both need the finished object; the
// tooltip step is skipped when there is no manager.
std::unique_ptr<DeclarativeUI::SmartComponent>
EnvelopeMixer::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for envelopemixer " + name, {"EnvelopeMixer::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    auto find = [&](const char* attribute) { return element.Find(attribute); };
    SEnvelopeMixerAttribute attributes;
    if (const auto* path = find("img-path"))
    {
        // Constants are resolved before the suffixes are added, so a stem of "mix_" yields
        // "mix_0Off.png", "mix_0On.png" and so on.
        const std::string stem = UIBuilderUtils::ResolveConstants(MixerTextOf(*path), shared.mTextConstants);
        for (const char* suffix : kMixerPictureSuffixes)
            attributes.imageFiles.push_back(stem + suffix);
    }
    if (const auto* precision = find("mouse-precision"))
        attributes.mousePrecision = std::atoi(MixerTextOf(*precision).c_str());
    if (const auto* precision = find("mouse-precision-finetune"))
        attributes.mousePrecisionFine = std::atoi(MixerTextOf(*precision).c_str());
    if (const auto* compute = find("compute-coeff"))
        attributes.computeCoefficients = xml_tools::GetBool(compute, xml_tools::NameOf(*node));
    if (const auto* colour = find("line-color"))
        attributes.lineColour = VColour::GetColourFromAttribute(colour, shared).getARGB();
    if (const auto* colour = find("hl-line-color"))
        attributes.highlightLineColour = VColour::GetColourFromAttribute(colour, shared).getARGB();
    auto mixer = std::make_unique<EnvelopeMixer>(name, attributes, shared.mGenerator, parameters.paramIds);
    mixer->InitMidiAssignables(shared.mMidiAssignmentManager, mixer.get());
    if (shared.mParamTooltipManager != nullptr)
        ParamTooltipManager::Register(shared, *mixer, *mixer, parameters);
    return mixer;
}

void EnvelopeMixer::OnParameterChanged(std::uint32_t)
{
    // Both coordinates of every point are read again, whichever parameter changed, so mPoints
    // can't end up holding a mix of old and new values.
    for (std::size_t k = 0; k < mPoints.size(); ++k)
        mPoints[k] = {GetParameterController(mParamIds[2 * k])->GetValue(),
                      GetParameterController(mParamIds[2 * k + 1])->GetValue()};
    repaint();
}

void EnvelopeMixer::UpdateAfterChildrenLoading()
{
    int width = 0;
    int height = 0;
    if (GetImageInfo("img-path0", width, height) && getWidth() > 0 && getHeight() > 0)
    {
        // Keeps the picture size as a share of the view, so pictures scale with later resizes: 20
        // pixels in a view 200 wide give 0.1, and 30 pixels once it is 300 wide. The first picture
        // stands for all ten. Without it, or in an empty view, the ratios are 0 and the pictures
        // get no size.
        mImageWidthRatio = static_cast<float>(width) / static_cast<float>(getWidth());
        mImageHeightRatio = static_cast<float>(height) / static_cast<float>(getHeight());
    }
    else
    {
        mImageWidthRatio = 0.0f;
        mImageHeightRatio = 0.0f;
    }
}

juce::Point<int> EnvelopeMixer::PointToPixel(juce::Point<float> point) const
{
    // Maps the visible range onto pixels 0 to size - 1, rounding by adding 0.5 before the cut. In
    // a view 101 wide, a shown x of 0 gives 0.08 / 1.16 * 100 + 0.5, about 7.4, so pixel 7.
    const juce::Point<float> shown = kMixerDisplay.Apply(point);
    return {
        static_cast<int>((shown.x - kMixerStart) / kMixerSpan * static_cast<float>(getWidth() - 1) + 0.5f),
        static_cast<int>((shown.y - kMixerStart) / kMixerSpan * static_cast<float>(getHeight() - 1) + 0.5f)};
}

juce::Point<float> EnvelopeMixer::MouseToMixing(juce::Point<float> mouse) const
{
    // At least 1, so that a view without a size causes no division by zero. The result is not
    // clamped: the middle of the left edge gives about (-0.08, -0.08), outside the unit square.
    const float w = static_cast<float>(std::max(getWidth(), 1));
    const float h = static_cast<float>(std::max(getHeight(), 1));
    return kMixerMouse.Apply(
        {mouse.x / w * kMixerSpan + kMixerStart, mouse.y / h * kMixerSpan + kMixerStart});
}

// If several flags are set, the lowest segment wins. Segments count from 1, so 0 matches none in
// Paint and all lines keep the normal colour.
int EnvelopeMixer::HighlightedSegment() const
{
    for (std::size_t k = 0; k < mSegmentHighlight.size(); ++k)
        if (mSegmentHighlight[k])
            return static_cast<int>(k) + 1;
    return 0;
}

// mSelectedPoint counts from 1 while k counts from 0. For k = 2 the key is "img-path4", the Off
// picture, while that point is held and "img-path5" otherwise.
std::string EnvelopeMixer::ImageKeyOf(int k) const
{
    const bool selected = mSelectedPoint == k + 1;
    return "img-path" + std::to_string(2 * k + (selected ? 0 : 1));
}

void EnvelopeMixer::Paint(juce::Graphics& g)
{
    const float thickness = 0.007f * static_cast<float>(getHeight());
    const int highlighted = HighlightedSegment();
    for (int k = 1; k <= 4; ++k)
    {
        const juce::Point<int> a = PointToPixel(mPoints[static_cast<std::size_t>(k - 1)]);
        const juce::Point<int> b = PointToPixel(mPoints[static_cast<std::size_t>(k)]);
        g.setColour(juce::Colour(k == highlighted ? mHighlightLineColour : mLineColour));
        g.drawLine(juce::Line<int>(a, b).toFloat(), thickness);
    }
    // Drawn after all the lines, so that the pictures cover the segment ends.
    for (int k = 0; k < kPoints; ++k)
        DrawPointImage(g, k, ImageKeyOf(k));
}

void EnvelopeMixer::DrawPointImage(juce::Graphics& g, int k, const std::string& key)
{
    const auto image = GetImage(key);
    if (image == nullptr || !image->isValid())
        return;
    const int dw = static_cast<int>(static_cast<float>(getWidth()) * mImageWidthRatio);
    const int dh = static_cast<int>(static_cast<float>(getHeight()) * mImageHeightRatio);
    const juce::Point<int> centre = PointToPixel(mPoints[static_cast<std::size_t>(k)]);
    g.setOpacity(1.0f);
    g.drawImage(*image, centre.x - dw / 2, centre.y - dh / 2, dw, dh, 0, 0, image->getWidth(),
                image->getHeight());
}

void EnvelopeMixer::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    const juce::Point<float> at = MouseToMixing(event.position);
    int nearest = 0;
    float best = 0.0f;
    for (int k = 0; k < kPoints; ++k)
    {
        const juce::Point<float> d = at - mPoints[static_cast<std::size_t>(k)];
        const float squared = d.x * d.x + d.y * d.y;
        if (k == 0 || squared < best)
        {
            best = squared;
            nearest = k;
        }
    }
    // Distance is measured in mixing units, not pixels, so the reach grows with the view. On equal
    // distances the lower point wins, as only a smaller one replaces it. A press out of reach
    // selects nothing and opens no gesture, which mouseDrag and mouseUp recognise by the -1.
    if (best > kReachSquared)
    {
        mSelectedPoint = -1;
        SmartComponent::mouseDown(event);
        return;
    }
    mSelectedPoint = nearest + 1;
    const auto k = static_cast<std::size_t>(nearest);
    // Each BeginEdit here is paired with an EndEdit in mouseUp, in both its enabled and its
    // disabled branch. A new early return after this point must keep that pairing.
    GetParameterController(mParamIds[2 * k])->BeginEdit();
    GetParameterController(mParamIds[2 * k + 1])->BeginEdit();
    // Drags are computed from these start values and mMouseDown, not from the previous event, so
    // clamping at an edge loses no mouse travel.
    mStartX = mPoints[k].x;
    mStartY = mPoints[k].y;
    const bool fine = event.mods.isCtrlDown() || event.mods.isRightButtonDown();
    mActivePrecision = fine ? mPrecisionFine : mPrecision;
    mMouseDown = at;
    repaint();
    SmartComponent::mouseDown(event);
}

// Bilinear weights of the corners (0, 0), (1, 0), (1, 1) and (0, 1), in that order. Inside the
// unit square they lie in 0..1 and add up to 1: (0.25, 0.5) gives 0.375, 0.125, 0.125 and 0.375.
// Call it only with mComputeCoefficients set, since ids 10 to 13 are guaranteed just then.
void EnvelopeMixer::WriteWeights(juce::Point<float> p)
{
    SetParamValue(mParamIds[10], false, (1.0f - p.x) * (1.0f - p.y));
    SetParamValue(mParamIds[11], false, p.x * (1.0f - p.y));
    SetParamValue(mParamIds[12], false, p.x * p.y);
    SetParamValue(mParamIds[13], false, (1.0f - p.x) * p.y);
}

void EnvelopeMixer::mouseDrag(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    if (mSelectedPoint < 1)
    {
        SmartComponent::mouseDrag(event);
        return;
    }
    const auto k = static_cast<std::size_t>(mSelectedPoint - 1);
    const juce::Point<float> at = MouseToMixing(event.position);
    const float precision = static_cast<float>(mActivePrecision);
    // The difference is press minus current position, so a negative precision makes the point
    // follow the mouse and a positive one moves it the other way. A larger magnitude slows it: at
    // -4, a mouse move of 0.2 shifts the point by 0.05. Clamping keeps the weights in range too.
    const juce::Point<float> moved(std::clamp(mStartX + (mMouseDown.x - at.x) / precision, 0.0f, 1.0f),
                                   std::clamp(mStartY + (mMouseDown.y - at.y) / precision, 0.0f, 1.0f));
    SetParamValue(mParamIds[2 * k], false, moved.x);
    SetParamValue(mParamIds[2 * k + 1], false, moved.y);
    // The weights follow the position just written, not the one before.
    if (mComputeCoefficients)
        WriteWeights(moved);
    // Read back from the controllers, so the point is drawn where the parameters really are, even
    // if that differs from the value requested.
    mPoints[k] = {GetParameterController(mParamIds[2 * k])->GetValue(),
                  GetParameterController(mParamIds[2 * k + 1])->GetValue()};
    repaint();
    SmartComponent::mouseDrag(event);
}

void EnvelopeMixer::mouseUp(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
    {
        // Disabled while a point was held: the release changes nothing, but
        // the gestures the press began end, or the host would wait for them.
        if (mSelectedPoint >= 1)
        {
            const auto k = static_cast<std::size_t>(mSelectedPoint - 1);
            GetParameterController(mParamIds[2 * k])->EndEdit();
            GetParameterController(mParamIds[2 * k + 1])->EndEdit();
            mSelectedPoint = -1;
            mMouseDown = {};
        }
        return;
    }
    mMouseDown = {};
    if (mSelectedPoint >= 1)
    {
        const auto k = static_cast<std::size_t>(mSelectedPoint - 1);
        // The released position's weights, once more, so that they end on
        // where the point rests.
        if (mComputeCoefficients)
            WriteWeights(mPoints[k]);
        GetParameterController(mParamIds[2 * k])->EndEdit();
        GetParameterController(mParamIds[2 * k + 1])->EndEdit();
        // Cleared after its last use as an index; the repaint then brings back the point's On
        // picture.
        mSelectedPoint = -1;
        repaint();
    }
    SmartComponent::mouseUp(event);
}

} // namespace Velkaro::JuceVelkaroLib
