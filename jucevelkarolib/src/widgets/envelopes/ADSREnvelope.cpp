/*
 * Shows an envelope as a curve through five handles and lets the user edit it by dragging them.
 * Parameter changes go through UpdateValue, which caches a stage length or level in pixels in
 * mValues, and then UpdatePointPositions, which moves the handles; Paint draws from the handle
 * centres. A drag runs the other way, from pixels back to normalised values. Handle 0 is the fixed
 * start, and handles 1 to 4 end the delay, attack, decay and release. Each x builds on the handle
 * before it, and the cached pixels depend on the component's size, so a new layout has to
 * recompute them in full.
 */
#include "jucevelkarolib/src/widgets/envelopes/ADSREnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// The attributes the element is read from and its attribute map lists.
namespace AdsrEnvelopeAttribute
{
constexpr const char* kIndex = "index";
constexpr const char* kSustainStyle = "sustain-style";
constexpr const char* kSustainSize = "sustain-size";
constexpr const char* kUsingRates = "using-rates";
constexpr const char* kLinearTime = "linear-time";
constexpr const char* kDefaultColor = "default-color";
constexpr const char* kHlColor = "hl-color";
constexpr const char* kDrawGlow = "draw-glow";
constexpr const char* kShiftDragEnable = "shift-drag-enable";
} // namespace AdsrEnvelopeAttribute
} // namespace

namespace
{

// Marks a cache entry that has not been computed. The first UpdateValue therefore counts as a
// change, and code that reads mValues has to test for the mark and substitute 0 or a fallback.
constexpr float kUnsetValue = std::numeric_limits<float>::max();
// Edge of the square handles in pixels at the height the editor had when it was loaded, which is
// also their largest size.
constexpr int kHandleDesignSize = 64;

// y0 + (y1 - y0) * expm1(k u) / expm1(k) for u in 0..1.
float AdsrBend(float k, float u)
{
    // Runs from 0 at u = 0 to 1 at u = 1. A positive k starts slowly and a negative one quickly:
    // at u = 0.5, k = 2 gives about 0.27 and k = -2 about 0.73. k = 0 would be 0 / 0, so it is
    // taken as the straight line.
    return k == 0.0f ? u : std::expm1(k * u) / std::expm1(k);
}

// Appends a bent segment from the path's current position, so a sub-path must already have been
// started. The bend is made of one short line per pixel of width: 100 pixels give 100 lines, the
// last ending at the target. A segment with no width has nothing to divide by and becomes a single
// straight line.
void AdsrSegment(juce::Path& path, juce::Point<float> to, float k)
{
    const juce::Point<float> from = path.getCurrentPosition();
    const float d = to.x - from.x;
    if (k == 0.0f || d <= 0.0f)
    {
        path.lineTo(to);
        return;
    }
    const int n = static_cast<int>(d);
    for (int j = 1; j <= n; ++j)
        path.lineTo(from.x + static_cast<float>(j),
                    from.y + (to.y - from.y) * AdsrBend(k, static_cast<float>(j) / d));
}

} // namespace

// The position of a name is the index under which its parameter is used in the rest of the class,
// so the order has to agree with the index constants.
const std::vector<std::string>& ADSREnvelope::ExpectedNames()
{
    static const std::vector<std::string> names = {"attack",
                                                   "decay",
                                                   "sustain",
                                                   "release",
                                                   "delay",
                                                   "att_curve",
                                                   "dec_curve",
                                                   "rel_curve",
                                                   "peak",
                                                   "initialPeak",
                                                   "releaseLevel",
                                                   "feedback_current_phase",
                                                   "feedback_phase_position",
                                                   "edited_point"};
    return names;
}

ADSREnvelope::ADSREnvelope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds,
                           const std::vector<std::string>& boundNames, const Settings& settings)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, kParamCount, ExpectedNames(), paramIds, boundNames),
      mDefaultColour(settings.defaultColour), mHighlightColour(settings.highlightColour),
      mDrawGlow(settings.drawGlow), mFillBelow(settings.fillBelow), mPrettyAlpha(settings.prettyAlpha),
      mFakeDecayReleaseCurve(settings.fakeDecayReleaseCurve), mIndex(settings.index),
      mUsingRates(settings.usingRates), mLinearTime(settings.linearTime),
      mSustainStyle(settings.sustainStyle), mSustainSize(settings.sustainSize),
      mShiftDragEnable(settings.shiftDragEnable),
      mSendLastPtPosition(std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_double>>())
{
    // Attack, decay, sustain and release are mandatory; the loop relies on their constants being
    // consecutive. Other parameters may be unbound, which is why later code asks IsBound first.
    for (std::size_t required = kAttack; required <= kRelease; ++required)
        CheckRequiredParam(name, required);
    RegisterSlot<void(int, int)>("adsrenvelope_status", DeclarativeUI::e_void_int_int,
                                 [this](int target, int status)
                                 {
                                     // The message counts envelopes from 0 and mIndex from 1:
                                     // target 2 addresses the envelope whose index is 3.
                                     if (mIndex == target + 1)
                                         SetStatus(status);
                                 });
    RegisterSlot<void()>("LastPtPositionAsked", DeclarativeUI::e_void_void,
                         [this]()
                         {
                             // A request is answered only by a visible envelope that is
                             // highlighted or editable, so background and dimmed ones stay silent.
                             if ((mStatus == Highlighted || mStatus == Editable) && isVisible())
                                 (*mSendLastPtPosition)(LastPtPosition());
                         });
    RegisterSignal("SendLastPtPosition", DeclarativeUI::e_void_double, mSendLastPtPosition.get());
    mHasDelay = IsBound(kDelay);
    mValues.fill(kUnsetValue);
    for (int i = 0; i < 5; ++i)
    {
        // The number given to each handle comes back as the index in the drag callbacks. Moving
        // each new one to the front leaves higher numbers on top where handles overlap.
        mPoints[static_cast<std::size_t>(i)] = std::make_unique<DraggablePoint>(
            "Point " + std::to_string(i), this, static_cast<unsigned>(i), juce::Point<int>(), 26);
        addChildComponent(mPoints[static_cast<std::size_t>(i)].get());
        mPoints[static_cast<std::size_t>(i)]->toFront(false);
    }
    for (int i = 2; i < 5; ++i)
        GetHandle(i)->setVisible(true);
    GetHandle(1)->setVisible(mHasDelay || IsBound(kInitialPeak));
    // Handle 0 only anchors the start of the curve and cannot be grabbed.
    GetHandle(0)->setVisible(false);
    GetHandle(0)->setEnabled(false);
}

ADSREnvelope::~ADSREnvelope()
{
    // The handles are members and are destroyed after this body, so they are detached while the
    // editor is still a complete parent.
    for (auto& point : mPoints)
        removeChildComponent(point.get());
}

std::unique_ptr<DeclarativeUI::SmartComponent> ADSREnvelope::Create(const Node* node, const std::string& name,
                                                                    DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for adsrenvelope " + name, {"ADSREnvelope::Create"});
    const UIBuilderUtils::ElementReader reader(node, shared);
    const std::string element = xml_tools::NameOf(*node);
    auto find = [&](const char* attribute) { return reader.Find(attribute); };
    auto flag = [&](const char* attribute, bool fallback)
    {
        const auto* found = find(attribute);
        return found != nullptr ? xml_tools::GetBoolWithConstants(found, element, shared.mNumericConstants)
                                : fallback;
    };
    Settings settings;
    if (find(AdsrEnvelopeAttribute::kIndex) != nullptr)
        settings.index = static_cast<int>(
            reader.Double(AdsrEnvelopeAttribute::kIndex, -1.0, std::numeric_limits<double>::max()));
    const std::string sustain = reader.String(AdsrEnvelopeAttribute::kSustainStyle, "none");
    // Text other than "img" or "line" means no sustain style.
    settings.sustainStyle = sustain == "img" ? Img : sustain == "line" ? Line : None;
    if (settings.sustainStyle == Line)
        settings.sustainSize = static_cast<float>(
            reader.Double(AdsrEnvelopeAttribute::kSustainSize, 1.0, std::numeric_limits<double>::max()));
    settings.usingRates = flag(AdsrEnvelopeAttribute::kUsingRates, false);
    settings.linearTime = flag(AdsrEnvelopeAttribute::kLinearTime, true);
    settings.shiftDragEnable = flag(AdsrEnvelopeAttribute::kShiftDragEnable, false);
    settings.drawGlow = flag(AdsrEnvelopeAttribute::kDrawGlow, true);
    settings.fillBelow = flag("fill-below", true);
    settings.prettyAlpha = flag("pretty-alpha", false);
    if (const auto* colour = find(AdsrEnvelopeAttribute::kDefaultColor))
        settings.defaultColour = VColour::GetColourFromAttribute(colour, shared).getARGB();
    if (const auto* colour = find(AdsrEnvelopeAttribute::kHlColor))
        settings.highlightColour = VColour::GetColourFromAttribute(colour, shared).getARGB();
    // This bend is used for drawing the decay and release when their own curve parameters are not
    // bound.
    if (const auto* curve = find("fake-decay-release-curve"))
        settings.fakeDecayReleaseCurve =
            static_cast<float>(Velkaro::NumberText::LeadingDouble(xml_tools::ValueOf(*curve)));
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    auto editor = std::make_unique<ADSREnvelope>(name, shared.mGenerator, parameters.paramIds,
                                                 parameters.paramNames, settings);
    // Only stored here; the handles receive these attributes in UpdateAfterChildrenLoading.
    GetDraggablePointAttribute(editor->mPointAttributes, node, shared);
    return editor;
}

// ---------------------------------------------------------------------------
// Model

bool ADSREnvelope::UpdateValue(std::size_t index)
{
    // Recomputes one cache entry and reports whether it changed, so the caller can skip moving
    // handles and repainting. An index of kParamCount, the mark for an unknown id, is turned away
    // here along with unbound parameters.
    if (index >= kParamCount || !IsBound(index))
        return false;
    DeclarativeUI::IParameterController* controller = GetParameterController(IdOf(index));
    const float v = controller->GetValue();
    float cached = 0.0f;
    switch (index)
    {
    case kAttack:
    case kDecay:
    case kRelease:
    case kDelay:
    {
        float f = v;
        if (mLinearTime)
        {
            const MappingTools::ParamMapping mapping = controller->GetMapping();
            const float plain = mapping.NormalizedToPlain(v);
            // The largest plain value lies at normalised 0 when the mapping is inverted. The
            // length is the share of that maximum: plain 2.5 with a top of 10 gives 0.25. With
            // rates, the share is reversed to 0.75, since a high rate means a short stage.
            const float top = mapping.NormalizedToPlain(mapping.mInverted ? 0.0f : 1.0f);
            const float fraction = top != 0.0f ? plain / top : 0.0f;
            f = mUsingRates ? (top != 0.0f ? (top - plain) / top : 0.0f) : fraction;
        }
        else if (mUsingRates)
            f = 1.0f - v;
        // Each stage may take an equal part of the usable width: 400 pixels and 4 stages with f =
        // 0.25 give 25 pixels. Cutting to whole pixels also means that a change too small to move
        // a handle counts as no change.
        cached = std::trunc(Usable() * f / static_cast<float>(GetStageCount()));
        break;
    }
    case kSustain:
    case kPeak:
    case kInitialPeak:
    case kReleaseLevel:
        // Half a handle is left free at the top so that a handle at full level is not cut off:
        // with a height of 300 and a handle of 64, value 1 gives 268, which puts the centre at y =
        // 32.
        cached = std::trunc(
            (static_cast<float>(getHeight()) - static_cast<float>(GetHandle(0)->getHeight() / 2)) * v);
        break;
    case kAttackCurve:
    case kDecayCurve:
    case kReleaseCurve:
    {
        const float plain = controller->GetMapping().NormalizedToPlain(v);
        // Tiny bends become exactly 0, which selects the straight line in AdsrBend and
        // AdsrSegment.
        cached = std::abs(plain) < 0.00001f ? 0.0f : plain;
        break;
    }
    case kCurrentPhase:
    {
        int phase = controller->GetItemIndex();
        // Without a delay the reported phases start at the attack. Shifting them by one keeps one
        // numbering for GetMarkerCentre, where 1 is the delay and 2 the attack; 0 stays as it is
        // and shows no marker.
        if (phase != 0 && !mHasDelay)
            ++phase;
        cached = static_cast<float>(phase);
        break;
    }
    case kPhasePosition:
        cached = v;
        break;
    default:
        cached = 0.0f;
        break;
    }
    if (cached == mValues[index])
        return false;
    mValues[index] = cached;
    return true;
}

void ADSREnvelope::PlaceX(int handle, int centreX)
{
    // Moves the handle horizontally and keeps its y. The normalised position is updated along with
    // the pixels, except at zero width, where it cannot be computed.
    DraggablePoint& point = *GetHandle(handle);
    point.setTopLeftPosition(centreX - point.getWidth() / 2, point.getY());
    if (getWidth() > 0)
        point.SetNormalisedPosition(
            {static_cast<float>(centreX) / static_cast<float>(getWidth()), point.GetNormalisedPosition().y});
}

void ADSREnvelope::PlaceY(int handle, float level)
{
    DraggablePoint& point = *GetHandle(handle);
    // Levels count upwards from the bottom edge while y counts downwards. Half the width serves as
    // half the height because UpdateChildBounds makes the handles square.
    const int centreY = getHeight() - static_cast<int>(level);
    point.setTopLeftPosition(point.getX(), centreY - point.getWidth() / 2);
    if (getHeight() > 0)
        point.SetNormalisedPosition(
            {point.GetNormalisedPosition().x, static_cast<float>(centreY) / static_cast<float>(getHeight())});
}

void ADSREnvelope::UpdatePointPositions(std::size_t index, bool onlyThis)
{
    auto cached = [this](std::size_t i)
    { return mValues[i] == kUnsetValue ? 0 : static_cast<int>(mValues[i]); };
    // The time cases fall through on purpose: each handle is placed relative to the one before, so
    // a longer delay moves all that follow. Cached lengths of 0, 40, 30 and 50 with no plateau put
    // handles 1 to 4 at 0, 40, 70 and 120. With onlyThis the chain stops after one handle, as a
    // drag with Shift needs.
    switch (index)
    {
    case kDelay:
        PlaceX(1, cached(kDelay));
        if (onlyThis)
            break;
        [[fallthrough]];
    case kAttack:
        PlaceX(2, Centre(1).x + cached(kAttack));
        if (onlyThis)
            break;
        [[fallthrough]];
    case kDecay:
        PlaceX(3, Centre(2).x + cached(kDecay));
        if (onlyThis)
            break;
        [[fallthrough]];
    case kRelease:
        // The flat sustain part lies between handles 3 and 4, so its width is added to the release
        // length.
        PlaceX(4, Centre(3).x + static_cast<int>(static_cast<float>(cached(kRelease)) + mSustainWidth));
        break;
    case kSustain:
        PlaceY(3, static_cast<float>(cached(kSustain)));
        break;
    case kPeak:
        PlaceY(2, static_cast<float>(cached(kPeak)));
        break;
    case kInitialPeak:
        PlaceY(1, static_cast<float>(cached(kInitialPeak)));
        break;
    case kReleaseLevel:
        // The curve starts at the level where the release ends, so handles 0 and 4 share this
        // value.
        PlaceY(0, static_cast<float>(cached(kReleaseLevel)));
        PlaceY(4, static_cast<float>(cached(kReleaseLevel)));
        break;
    case kParamCount:
        return;
    default:
        break;
    }
    repaint();
}

void ADSREnvelope::OnParameterChanged(std::uint32_t paramId)
{
    std::size_t index = kParamCount;
    for (std::size_t i = 0; i < kParamCount; ++i)
        if (IdOf(i) == paramId)
        {
            index = i;
            break;
        }
    // Positions are updated after the cache, because they are calculated from it.
    if (UpdateValue(index))
        UpdatePointPositions(index, false);
}

float ADSREnvelope::LastPtPosition() const
{
    // The right edge of the last handle as a share of the parent's width: an edge at 300 in a
    // parent of 600 gives 0.5. Until the handle has been placed or the parent has a width, 0.3
    // stands in.
    const DraggablePoint& last = *GetHandle(4);
    if (last.getX() <= 0 || getParentComponent() == nullptr || getParentComponent()->getWidth() <= 0)
        return 0.3f;
    return static_cast<float>(last.getRight()) / static_cast<float>(getParentComponent()->getWidth());
}

float ADSREnvelope::GetLastPointPosition() const
{
    // Unlike LastPtPosition, this gives 0 when the envelope is hidden, not in front, or not yet
    // laid out.
    if ((mStatus != Highlighted && mStatus != Editable) || !isVisible() || GetHandle(4)->getX() <= 0)
        return 0.0f;
    return LastPtPosition();
}

const DeclarativeUI::AttributesMap& ADSREnvelope::GetAttributesMap() const
{
    // Plain field access: a change is seen at the next layout or repaint.
    static const DeclarativeUI::AttributesMap table = []
    {
        using C = ADSREnvelope;
        // The table is built once and shared by all instances; it holds pointers to members, not
        // values, and extends the attributes of SmartComponent.
        DeclarativeUI::AttributesMap map("adsrenvelope", SmartComponent::GetSmartComponentAttributesMap());
        map.DefAccessors(AdsrEnvelopeAttribute::kIndex, &C::GetIndex, &C::SetIndex, 0)
            .DefReadWrite(AdsrEnvelopeAttribute::kSustainStyle, &C::mSustainStyle, None)
            .DefReadWrite(AdsrEnvelopeAttribute::kSustainSize, &C::mSustainSize, 0.0f)
            .DefReadWrite(AdsrEnvelopeAttribute::kUsingRates, &C::mUsingRates, false)
            .DefReadWrite(AdsrEnvelopeAttribute::kLinearTime, &C::mLinearTime, true)
            .DefReadWrite(AdsrEnvelopeAttribute::kDefaultColor, &C::mDefaultColour, juce::Colour(0x4C6551D0u))
            .DefReadWrite(AdsrEnvelopeAttribute::kHlColor, &C::mHighlightColour, juce::Colour(0x0000A8FFu))
            .DefReadWrite(AdsrEnvelopeAttribute::kDrawGlow, &C::mDrawGlow, true)
            .DefReadWrite(AdsrEnvelopeAttribute::kShiftDragEnable, &C::mShiftDragEnable, false);
        return map;
    }();
    return table;
}

// ---------------------------------------------------------------------------
// Status and layout

void ADSREnvelope::SetStatus(int status)
{
    mStatus = status;
    // A status outside these four leaves the stacking order untouched.
    if (status == Background)
        toBack();
    else if (status == Dimmed || status == Highlighted || status == Editable)
        toFront(false);
    if (status == Editable && isVisible())
        (*mSendLastPtPosition)(LastPtPosition());
    for (auto& point : mPoints)
    {
        point->setVisible(status == Editable);
        point->setEnabled(status == Editable);
    }
    // The loop above shows all five handles in the editable state, so the start handle, and the
    // delay handle where there is no delay, must be hidden again afterwards.
    GetHandle(0)->setVisible(false);
    if (!mHasDelay)
        GetHandle(1)->setVisible(false);
    repaint();
}

bool ADSREnvelope::hitTest(int x, int y)
{
    // Only the handles accept the mouse, and only in the editable state. Clicks elsewhere fall
    // through to whatever lies behind, which lets envelopes be stacked on one another.
    if (mStatus != Editable)
        return false;
    for (const auto& point : mPoints)
        if (point->getBounds().contains(x, y))
            return true;
    return false;
}

void ADSREnvelope::UpdateAfterChildrenLoading()
{
    for (auto& point : mPoints)
        point->SetPointAttributes(mPointAttributes);
    if (mSustainStyle == Img)
    {
        // Starts from the attributes just applied, so the image is switched on for the sustain
        // handle without losing its other settings.
        DraggablePointAttributes attributes = GetHandle(3)->GetAppliedAttributes();
        attributes.mDisplayImage = true;
        GetHandle(3)->SetPointAttributes(attributes);
    }
    // Handle size, line width and marker size scale against this height. It has to be set before
    // the layout below, and is at least 1 because it is used as a divisor.
    mReferenceHeight = std::max(getHeight(), 1);
    SetStatus(Editable);
    UpdateChildBounds();
}

void ADSREnvelope::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // Plateau width and handle size come first, since the values and positions computed below
    // depend on both. A width of 400, a sustain size of 0.5 and 4 stages give a plateau of 50
    // pixels.
    mSustainWidth = static_cast<float>(getWidth()) * mSustainSize / static_cast<float>(GetStageCount());
    // Taller than at loading, the handles stop growing but still follow.
    const int size =
        std::min(kHandleDesignSize, kHandleDesignSize * getHeight() / std::max(mReferenceHeight, 1));
    // For a loading height of 200, a height of 100 gives handles of 32 pixels, while 400 still
    // gives 64.
    for (auto& point : mPoints)
        point->setSize(size, size);
    // Positions are set whatever UpdateValue returns, because the component may have been resized
    // even where a cached value is the same. An unbound peak counts as full level and other
    // unbound parameters as 0.
    for (std::size_t i = 0; i < kEditedPoint + 1; ++i)
    {
        if (IsBound(i))
            UpdateValue(i);
        else if (i == kPeak)
            mValues[i] = static_cast<float>(getHeight() - GetHandle(0)->getHeight() / 2);
        else
            mValues[i] = 0.0f;
        UpdatePointPositions(i, false);
    }
    DraggablePoint& first = *GetHandle(0);
    if (getWidth() > 0 && getHeight() > 0)
        first.SetNormalisedPosition(
            {0.0f, static_cast<float>(first.GetCentre().y) / static_cast<float>(getHeight())});
    // The start is pinned with its centre on the left edge, so half of the handle lies outside the
    // component; its y still follows the release level.
    first.setTopLeftPosition(-first.getWidth() / 2, first.getY());
    repaint();
}

juce::Component* ADSREnvelope::GetDraggedComponent(int index)
{
    return index >= 1 && index <= 4 ? GetHandle(index) : nullptr;
}

// ---------------------------------------------------------------------------
// Gestures

std::array<std::size_t, 3> ADSREnvelope::HandleParams(int handle) const
{
    // The three entries are the time that ends at the handle, the time that begins there, and the
    // level. kParamCount means there is none, as for the stage after the release.
    switch (handle)
    {
    case 1:
        return {kDelay, kAttack, kInitialPeak};
    case 2:
        return {kAttack, kDecay, kPeak};
    case 3:
        return {kDecay, kRelease, kSustain};
    case 4:
        return {kRelease, kParamCount, kReleaseLevel};
    default:
        return {kParamCount, kParamCount, kParamCount};
    }
}

void ADSREnvelope::PointPressed(DraggablePoint*, unsigned index, juce::Point<int>, const juce::MouseEvent&)
{
    const int i = static_cast<int>(index);
    if (i == 0 || i > 4)
        return;
    if (IsBound(kEditedPoint))
    {
        // Spreads handles 1 to 4 over 0 to 1 in thirds: handle 1 writes 0, handle 2 about 0.33 and
        // handle 4 writes 1. The signal below carries the same choice as 0 to 3.
        SetParamValue(IdOf(kEditedPoint), false, static_cast<float>(i) * 0.33333334f - 0.33333334f);
        if (auto* signal = GetDiscreteValueChangedSignal())
            (*signal)(i - 1);
    }
    // Times are measured from the previous handle, as it stood when the button went down.
    mDragOrigin = static_cast<float>(Centre(i - 1).x);
    // One gesture per press-release on everything this handle may write.
    const std::array<std::size_t, 3> params = HandleParams(i);
    for (std::size_t slot = 0; slot < params.size(); ++slot)
    {
        const std::size_t p = params[slot];
        // The neighbouring time is opened whenever Shift dragging is enabled, even if the key is
        // up, because Shift may be pressed in the middle of a drag.
        if (p >= kParamCount || !IsBound(p) || (slot == 1 && !mShiftDragEnable))
            continue;
        // Without a delay, handle 1 can change only the initial peak, which matches what
        // PointDragged writes.
        if (i == 1 && slot != 2 && !mHasDelay)
            continue;
        GetParameterController(IdOf(p))->BeginEdit();
        mOpenGestures.push_back(IdOf(p));
    }
}

void ADSREnvelope::PointReleased(DraggablePoint*, unsigned index, juce::Point<int>,
                                 const juce::MouseEvent& event)
{
    if (index == 0)
        return;
    // Ends exactly the gestures that were opened on pressing, so each BeginEdit gets its EndEdit
    // even if the Shift key changed in between.
    for (const std::uint32_t id : mOpenGestures)
        GetParameterController(id)->EndEdit();
    mOpenGestures.clear();
    const auto onEditor = event.getEventRelativeTo(this);
    // The loop runs over a copy of the list, so a listener may remove itself during the call
    // without disturbing the iteration.
    for (auto* listener :
         std::vector<DeclarativeUI::ISmartComponentListener*>(GetListeners().begin(), GetListeners().end()))
        listener->MouseReleased(this, onEditor);
}

float ADSREnvelope::ToNormalisedTime(std::size_t index, float fraction)
{
    // Inverse of the time conversion in UpdateValue: with a top of 10, a fraction of 0.25 becomes
    // plain 2.5 and then its normalised value. In the non-linear mode the fraction already is the
    // normalised value.
    if (!mLinearTime || !IsBound(index))
        return fraction;
    const MappingTools::ParamMapping mapping = GetParameterController(IdOf(index))->GetMapping();
    const float top = mapping.NormalizedToPlain(mapping.mInverted ? 0.0f : 1.0f);
    return std::clamp(mapping.PlainToNormalized(top * fraction), 0.0f, 1.0f);
}

void ADSREnvelope::WriteAndEmit(std::size_t index, float value, bool notify)
{
    SetParamValue(IdOf(index), notify, value);
    if (auto* signal = GetValueChangedWithIdSignal())
        (*signal)(static_cast<int>(IdOf(index)), value);
}

void ADSREnvelope::PointDragged(DraggablePoint* point, unsigned index, juce::Point<int> position,
                                const juce::MouseEvent& event)
{
    // A plain drag changes one time, and the later handles move along with it. With Shift, the
    // next stage gives up or takes what this one gains or loses, so the handles beyond stay where
    // they are. The vertical position sets the level in both cases.
    const int i = static_cast<int>(index);
    if (i < 1 || i > 4)
        return;
    const int w = getWidth();
    const float h = static_cast<float>(getHeight());
    const int n = GetStageCount();
    const bool shift = mShiftDragEnable && event.mods.isShiftDown();
    const int limit = shift && i < 4 ? Centre(i + 1).x : w;
    // The handle cannot pass its predecessor, nor its successor while Shift is held.
    int x = position.x >= limit ? limit : std::max(position.x, Centre(i - 1).x);
    const float usable = Usable();
    if (shift)
    {
        // With Shift, neither of the two stages may exceed the longest length of one stage.
        // Example: stage = 100 and handles 1, 2 and 3 at 0, 80 and 150. Handle 2 may go from 150 -
        // 100 = 50 to 0 + 100 = 100.
        const int stage = static_cast<int>(usable / static_cast<float>(n));
        int lo = 0;
        int hi = w;
        switch (i)
        {
        case 1:
            lo = Centre(2).x - stage;
            hi = stage;
            break;
        case 2:
            lo = Centre(3).x - stage;
            hi = Centre(1).x + stage;
            break;
        case 3:
            // The plateau before handle 4 belongs to neither neighbour.
            lo = Centre(4).x - (mSustainStyle == Line ? static_cast<int>(mSustainWidth) : 0) - stage;
            hi = Centre(2).x + stage;
            break;
        default:
            lo = Centre(3).x;
            hi = Centre(3).x + stage;
            break;
        }
        lo = std::clamp(lo, 0, w);
        hi = std::clamp(hi, 0, w);
        // Written out because the lower bound can exceed the upper one, a case in which std::clamp
        // is undefined.
        x = x >= hi ? hi : std::max(x, lo);
    }
    // The release begins after the plateau, so the plateau must not count towards its time.
    const float offset = (i == 4 && mSustainStyle == Line) ? mSustainWidth : 0.0f;
    const float stages = static_cast<float>(n);
    // Reverses the placing of the handle: 40 pixels from the origin, with 400 usable pixels and 4
    // stages, give 40 * 4 / 400 = 0.4.
    float t = usable > 0.0f
                  ? std::clamp((static_cast<float>(x) - offset - mDragOrigin) * stages / usable, 0.0f, 1.0f)
                  : 0.0f;
    float d = 0.0f;
    if (shift && i < 4)
    {
        // The plateau between handle 3 and the release is not release time.
        const float plateau = (i == 3 && mSustainStyle == Line) ? mSustainWidth : 0.0f;
        d = usable > 0.0f ? std::clamp((static_cast<float>(Centre(i + 1).x - x) - plateau) * stages / usable,
                                       0.0f, 1.0f)
                          : 0.0f;
    }
    mDraggedPointIndex = i;
    // Taken before t is reversed for rates, since a distance is wanted here.
    mDraggedPointX =
        static_cast<int>(static_cast<float>(Centre(i - 1).x) + static_cast<float>(w) * 0.25f * t);
    // The event passed in lives only for this callback, so a copy is kept; a juce::MouseEvent
    // cannot be assigned to, hence a new object for each drag.
    mLastDragEvent = std::make_unique<juce::MouseEvent>(event);
    if (mUsingRates)
    {
        // A longer stage is a lower rate, so both fractions are turned round before they are
        // mapped to parameter values.
        t = 1.0f - t;
        d = 1.0f - d;
    }
    // Reverses the level calculation in UpdateValue: with a height of 300 and a handle of 64, y =
    // 32 gives 1 and y = 166 gives 134 / 268 = 0.5.
    const float level =
        std::clamp((h - static_cast<float>(position.y)) / (h - static_cast<float>(point->getHeight()) / 2.0f),
                   0.0f, 1.0f);
    const std::array<std::size_t, 3> params = HandleParams(i);
    const std::size_t timeParam = params[0];
    const std::size_t nextParam = params[1];
    const std::size_t levelParam = params[2];
    t = ToNormalisedTime(timeParam, t);
    if (shift && i < 4)
        d = ToNormalisedTime(nextParam, d);

    // The release has no following stage to trade with, so Shift changes only the range it may be
    // dragged in.
    if (i == 4)
        WriteAndEmit(timeParam, t, true);
    else if (i > 1 || IsBound(kDelay))
    {
        if (shift)
        {
            SetParamValue(IdOf(nextParam), false, d);
            // The next stage's cached length must be refreshed although its handle does not move;
            // otherwise a later chain of placements would use the old length and shift that
            // handle.
            UpdateValue(nextParam);
        }
        SetParamValue(IdOf(timeParam), !shift, t);
        if (shift)
        {
            UpdateValue(timeParam);
            // Places the dragged handle alone. Moving handle 2 from 80 to 90 with handle 3 at 150
            // makes the attack 90 and the decay 60, which still add up to 150.
            UpdatePointPositions(timeParam, true);
        }
        // The sustain level is written with the decay, before either is
        // announced.
        if (i == 3)
            SetParamValue(IdOf(levelParam), true, level);
        // The signals go out after the writes, so a receiver does not meet a half-finished pair of
        // values.
        if (auto* signal = GetValueChangedWithIdSignal())
        {
            (*signal)(static_cast<int>(IdOf(timeParam)), t);
            if (shift)
                (*signal)(static_cast<int>(IdOf(nextParam)), d);
            if (i == 3)
                (*signal)(static_cast<int>(IdOf(levelParam)), level);
        }
    }
    // Handle 3 has already written its level with the decay. For handle 1 without a delay, this is
    // the only write.
    if (i != 3 && IsBound(levelParam))
        WriteAndEmit(levelParam, level, true);

    const auto onEditor = event.getEventRelativeTo(this);
    for (auto* listener :
         std::vector<DeclarativeUI::ISmartComponentListener*>(GetListeners().begin(), GetListeners().end()))
        listener->MouseDragged(this, onEditor);
}

// ---------------------------------------------------------------------------
// Painting

juce::Colour ADSREnvelope::CurveColour() const
{
    // The status picks both colour and opacity: dimmed curves get about 30 percent alpha and
    // highlighted ones 60 percent. The editable state takes the default branch.
    switch (mStatus)
    {
    case Background:
        return mDefaultColour;
    case Dimmed:
        return GetForegroundColour().withAlpha(static_cast<juce::uint8>(0x4C));
    case Highlighted:
        return mHighlightColour.withAlpha(static_cast<juce::uint8>(0x99));
    default:
        return GetForegroundColour();
    }
}

bool ADSREnvelope::GetMarkerCentre(juce::Point<float>& centre) const
{
    // Phases 1 to 5 are delay, attack, decay, sustain and release; outside that range there is no
    // marker and the argument is left unchanged.
    const int p = static_cast<int>(mValues[kCurrentPhase] == kUnsetValue ? 0.0f : mValues[kCurrentPhase]);
    if (p < 1 || p > 5)
        return false;
    // Handles at the start and end of each phase, indexed by p - 1. The sustain runs from handle 3
    // to itself, so the marker rests there.
    static constexpr int kFrom[] = {0, 1, 2, 3, 3};
    static constexpr int kTo[] = {1, 2, 3, 3, 4};
    auto curve = [this](std::size_t index, float fallback)
    { return IsBound(index) && mValues[index] != kUnsetValue ? mValues[index] : fallback; };
    // The bends have to be the same as those Paint uses, or the marker would leave the drawn
    // curve.
    const float k = p == 1   ? 0.0f
                    : p == 2 ? curve(kAttackCurve, 0.0f)
                    : p == 5 ? curve(kReleaseCurve, mFakeDecayReleaseCurve)
                             : curve(kDecayCurve, mFakeDecayReleaseCurve);
    const juce::Point<float> a = Centre(kFrom[p - 1]).toFloat();
    const juce::Point<float> b = Centre(kTo[p - 1]).toFloat();
    const float f = mValues[kPhasePosition] == kUnsetValue ? 0.0f : mValues[kPhasePosition];
    const float o = (kTo[p - 1] == 4 && mSustainStyle == Line) ? mSustainWidth : 0.0f;
    // Halfway through an attack from (0, 300) to (100, 32), a bend of 0 gives (50, 166); a bend of
    // 2 gives the same x but a y of about 228. For a release after a plateau, x starts at the
    // plateau's end.
    centre = {a.x + o + (b.x - a.x - o) * f, a.y + (b.y - a.y) * AdsrBend(k, f)};
    return true;
}

void ADSREnvelope::Paint(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    // Scale against the loading height: a stroke of 4 pixels becomes 2 when the editor is half as
    // high.
    const float s = h / static_cast<float>(std::max(mReferenceHeight, 1));
    if (GetBackgroundColour().getAlpha() != 0)
        g.fillAll(GetBackgroundColour());
    const juce::Colour colour = CurveColour();
    auto curve = [this](std::size_t index, float fallback)
    { return IsBound(index) && mValues[index] != kUnsetValue ? mValues[index] : fallback; };

    juce::Path outline;
    outline.startNewSubPath(Centre(0).toFloat());
    outline.lineTo(Centre(1).toFloat());
    AdsrSegment(outline, Centre(2).toFloat(), curve(kAttackCurve, 0.0f));
    AdsrSegment(outline, Centre(3).toFloat(), curve(kDecayCurve, mFakeDecayReleaseCurve));
    // This also moves the path's current position, from which the release segment below then
    // starts.
    if (mSustainStyle == Line)
        outline.lineTo(static_cast<float>(Centre(3).x) + mSustainWidth, static_cast<float>(Centre(3).y));
    AdsrSegment(outline, Centre(4).toFloat(), curve(kReleaseCurve, mFakeDecayReleaseCurve));

    if (mFillBelow && mStatus != Background)
    {
        // Works on a copy closed along the bottom edge; the outline itself stays open, so no line
        // is stroked along the bottom.
        juce::Path fill(outline);
        fill.lineTo(static_cast<float>(Centre(4).x), h);
        fill.lineTo(0.0f, h);
        fill.closeSubPath();
        const juce::Colour rgb = mStatus == Highlighted ? mHighlightColour : GetForegroundColour();
        const juce::uint8 alpha = mPrettyAlpha ? 0x4C : (mStatus == Editable ? 0x19 : 0x33);
        // The gradient runs from the top edge and is fully transparent at nine tenths of the
        // height.
        if (mPrettyAlpha)
            g.setGradientFill(juce::ColourGradient(rgb.withAlpha(alpha), 0.0f, 0.0f,
                                                   rgb.withAlpha(static_cast<juce::uint8>(0)), 0.0f, 0.9f * h,
                                                   false));
        else
            g.setColour(rgb.withAlpha(alpha));
        g.fillPath(fill);
    }
    if (mStatus == Editable && mDrawGlow)
        CSingleton<VLookAndFeel>::GetInstance()->DrawGlowingPath(g, outline, colour, 4.0f * s, 32.0f * s);
    else
    {
        g.setColour(colour);
        g.strokePath(outline, juce::PathStrokeType(4.0f * s, juce::PathStrokeType::mitered,
                                                   juce::PathStrokeType::butt));
    }

    juce::Point<float> marker;
    // Drawn last, so that the marker lies on top of the curve.
    if (GetMarkerCentre(marker))
    {
        juce::Colour dot = mStatus == Highlighted
                               ? mHighlightColour.withAlpha(GetForegroundColour().getAlpha())
                               : GetForegroundColour();
        // Reduces the alpha to 40 percent, so 255 becomes 102. std::lround returns a long, which
        // is why the limit is written as 255L: std::min needs both arguments to have the same
        // type.
        if (mStatus != Editable)
            dot = dot.withAlpha(static_cast<juce::uint8>(std::min(255L, std::lround(dot.getAlpha() * 0.4))));
        const float diameter = 25.6f * s;
        g.setColour(dot);
        g.fillEllipse(marker.x - diameter / 2.0f, marker.y - diameter / 2.0f, diameter, diameter);
    }
}

} // namespace Velkaro::JuceVelkaroLib
