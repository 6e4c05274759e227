/*
 * Shows the start, end and loop markers of a sample as positions from 0 to 1 and lets the mouse
 * move them, with extra lines for a tune and a feedback position. mPositions is the working copy
 * that drawing, hit testing and limits read, and Write carries it to the bound parameters. The
 * mouse path runs from mouseMove, which picks mHoveredMarker, through mouseDown, which opens a
 * host gesture, to mouseDrag and mouseUp. Parameter changes come in through OnParameterChanged,
 * which rereads the markers and passes the changed one to ApplyMarkerConstraints. The triangles in
 * mHandles depend on position, zoom and size, so a change of one of these must be followed by a
 * rebuild.
 */
#include "jucevelkarolib/src/widgets/samples/SampleMarker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <juce_opengl/juce_opengl.h>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// A name's place here is its role number, the index into mRoleIndex. The first four are the
// draggable markers and also index mPositions, mHandles and mMarkerColours, so the order is fixed.
constexpr std::array<const char*, SampleMarker::kRoleCount> kMarkerRoleNames = {
    "Sample Start", "Sample End", "Loop Start", "Loop End", "Loop Active", "Tune Position", "Feedback"};

bool MarkerTriangleContains(const SampleMarker::Triangle& t, juce::Point<float> p)
{
    // Solves p = t[0] + u * a + v * b; p is inside when u and v are not negative and add up to at
    // most 1. For the triangle (0,0), (10,0), (0,10) and p = (2,3), det is 100, u is 0.2 and v is
    // 0.3, so p is inside. Points on an edge count too.
    const juce::Point<float> a = t[1] - t[0];
    const juce::Point<float> b = t[2] - t[0];
    const juce::Point<float> c = p - t[0];
    const float det = a.x * b.y - a.y * b.x;
    // A flat triangle, as with a height of 0, contains nothing and must not be divided by.
    if (det == 0.0f)
        return false;
    const float u = (c.x * b.y - c.y * b.x) / det;
    const float v = (a.x * c.y - a.y * c.x) / det;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

} // namespace

SampleMarker::SampleMarker(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& names)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    using namespace DeclarativeUI;
    // Names run parallel to paramIds, so a name's place is its binding index. An unknown name is
    // passed over, and of a repeated one the last counts.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t role = 0; role < kMarkerRoleNames.size(); ++role)
            if (names[i] == kMarkerRoleNames[role])
                mRoleIndex[role] = static_cast<int>(i);
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double length, double start) { SetZoom(length, start); });
    // The value is limited like a parameter change, but without force: it is written back only
    // when the limits altered it.
    RegisterSlot<void(int, float)>("MarkerChanged", e_void_int_float,
                                   [this](int id, float value)
                                   {
                                       ApplyMarkerConstraints(static_cast<std::uint32_t>(id), value, false);
                                       repaint();
                                   });
    // The order gives the marker number: "LoopStartHover" sets 2. These slots set the same field
    // as the mouse, so they also decide what a press or a drag acts on.
    const std::array<const char*, 5> hovers = {"TrimStartHover", "TrimEndHover", "LoopStartHover",
                                               "LoopEndHover", "NoHover"};
    for (int marker = 0; marker < 5; ++marker)
        RegisterSlot<void()>(hovers[static_cast<std::size_t>(marker)], e_void_void,
                             [this, marker]
                             {
                                 mHoveredMarker = marker;
                                 repaint();
                             });
    // While locked, a parameter change still updates the positions, but the constraint pass is
    // left out.
    RegisterSlot<void(int)>("LockUpdate", e_void_int, [this](int on) { mLockUpdate = on != 0; });
    RegisterSlot<void(int)>("SampleLength", e_void_int, [this](int frames) { SetSampleLength(frames); });
    RegisterSlot<void(double, double)>("SampleLengthAndSR", e_void_double_double,
                                       [this](double frames, double rate)
                                       { SetSampleLengthAndRate(frames, rate); });
    // Length first, then start, the order NewZoom takes: a sample from 0.25 to 0.75 sends 0.5 and
    // 0.25.
    RegisterSlot<void()>(
        "SendOptimalZoom", e_void_void,
        [this]
        { mOptimalZoom(mPositions[kSampleEnd] - mPositions[kSampleStart], mPositions[kSampleStart]); });
    // This stops ApplyMarkerConstraints altogether, so MarkerChanged and the double-click reset
    // then move nothing. The limits inside mouseDrag stay in force.
    RegisterSlot<void()>("DeactivateConstraints", e_void_void, [this] { mConstraintsDeactivated = true; });
    RegisterSlot<void()>("ActivateConstraints", e_void_void, [this] { mConstraintsDeactivated = false; });
    RegisterSignal("OptimalZoom", e_void_double_double, &mOptimalZoom);
    SetOpenGLRendered(true);
}

SampleMarker::~SampleMarker()
{
    // The slot handlers capture this, so their connections go before the members do.
    ReleaseSlotConnections();
    // A marker taken down during a drag still ends the host's gesture.
    CloseGesture();
}

std::unique_ptr<SmartComponent> SampleMarker::Create(const Node* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for samplemarker " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // Each role is optional, but a marker element without any parameter is refused.
    if (parameters.paramIds.empty())
        ThrowCException("Missing parameters for component '" + name + "' ", {kSource});
    auto marker =
        std::make_unique<SampleMarker>(name, shared.mGenerator, parameters.paramIds, parameters.paramNames);
    marker->SetSpecificAttributes(node, shared);
    return marker;
}

void SampleMarker::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader reader(node, shared);
    const auto find = [&](const char* attribute) { return reader.Find(attribute); };
    const std::string element = xml_tools::NameOf(*node);
    const auto number = [&](const char* attribute, double fallback)
    { return reader.Double(attribute, fallback, std::numeric_limits<double>::max()); };
    const auto flag = [&](const char* attribute, bool fallback)
    {
        const auto* found = find(attribute);
        return found != nullptr ? xml_tools::GetBoolWithConstants(found, element, shared.mNumericConstants)
                                : fallback;
    };
    const auto colour = [&](const char* attribute, juce::Colour fallback)
    {
        const auto* found = find(attribute);
        return found != nullptr ? VColour::GetColourFromAttribute(found, shared) : fallback;
    };
    // Each attribute serves its own slot, samples through SetSampleLength and milliseconds through
    // SetSampleLengthAndRate, and both slots set the one mMinLoopLength.
    if (find("min-loop-w") != nullptr && find("min-loop-w-in-ms") != nullptr)
        ThrowCException(
            "[SampleMarker] Attributesmin-loop-w and min-loop-w-in-ms are exclusive for component " +
                getName().toStdString(),
            {kSource});
    mMinLoopSamples = static_cast<int>(number("min-loop-w", 0.0));
    mMinLoopMs = static_cast<float>(number("min-loop-w-in-ms", 1.0));
    mMarkerHeightRatio = static_cast<float>(number("marker-height-ratio", 0.15));
    mSampleMarkerColour = colour("sample-marker-color", juce::Colour(0xffffffffu));
    mLoopMarkerColour = colour("loop-marker-color", juce::Colour(0xffffffffu));
    // Indexed by marker and copied from the two colours, so this must come after they are read.
    mMarkerColours = {mSampleMarkerColour, mSampleMarkerColour, mLoopMarkerColour, mLoopMarkerColour};
    mFillOutsideMarkers = flag("fill-outside-markers", true);
    mHideLoopMarkersWhenInactive = flag("hide-loop-markers-when-unactive", false);
    // Transparent white stands for a colour that was not given: DrawOpenGL then lightens the
    // marker's own colour for hovering, and leaves out the loop fill.
    mHoverColour = colour("marker-hover-color", juce::Colour(0x00ffffffu));
    mPreserveLoopSize = flag("preserve-loop-size", false);
    mWithBottomLine = flag("with-bottom-line", false);
    mLoopFillColour = colour("loop-fill-color", juce::Colour(0x00ffffffu));
    // Any text other than "full" gives the half shape.
    mLoopMarkersShape = reader.String("loop-markers-shape", "half") == "full" ? 1 : 0;
}

std::uint32_t SampleMarker::RoleId(int role) const
{
    return Index(role) < 0 ? kNoParamId : GetParamIdFromIdx(Index(role));
}

// Without a bound parameter the two ends read as 1 and other roles as 0, so the range defaults to
// the whole sample.
float SampleMarker::RoleValue(int role) const
{
    const int index = Index(role);
    if (index < 0 || static_cast<std::size_t>(index) >= GetBindingCount() || !GetBinding(index).controller)
        return role == kSampleEnd || role == kLoopEnd ? 1.0f : 0.0f;
    return GetBinding(static_cast<std::size_t>(index)).controller->GetValue();
}

void SampleMarker::Write(int role, float value, bool notify)
{
    // A role without a bound parameter keeps its position unwritten.
    const int index = Index(role);
    if (index < 0 || static_cast<std::size_t>(index) >= GetBindingCount() || !GetBinding(index).controller)
        return;
    GetBinding(static_cast<std::size_t>(index)).controller->SetValue(notify, value);
}

// Moves a marker because another one demands it, and tells whether it moved. Callers pass the max
// or min of a limit and the present position, so an untouched marker comes back exactly equal and
// is not written.
bool SampleMarker::Push(int marker, float value)
{
    if (value == mPositions[static_cast<std::size_t>(marker)])
        return false;
    Write(marker, value, false);
    mPositions[static_cast<std::size_t>(marker)] = value;
    RebuildHandle(marker);
    return true;
}

int SampleMarker::MarkerOfId(std::uint32_t paramId) const
{
    // The index test keeps a lookup of kNoParamId from matching an unbound role. The result may be
    // a role above 3, which is no draggable marker, so callers check for that.
    for (int role = 0; role < kRoleCount; ++role)
        if (Index(role) >= 0 && RoleId(role) == paramId)
            return role;
    return -1;
}

float SampleMarker::PositionToX(float position) const
{
    // With zoom start 0.25, zoom length 0.5, a draw width of 400 and no margin, position 0.5 lands
    // at x 200 and position 0.125 at -100, outside the view.
    return (position - mZoomStart) / mZoomLength * mDrawWidth + mLeftMargin;
}

float SampleMarker::ClampPosition(float position) const
{
    return std::clamp(position, 0.0f, 1.0f);
}

// A subclass may set another margin here; UpdateChildBounds takes it off both sides.
void SampleMarker::GetLeftMargin(float& margin, int, int)
{
    margin = 0.0f;
}

// Called once the new zoom is stored but before the handles are rebuilt.
void SampleMarker::OnZoomChanged() {}

// This hook and RenderOverMarkers run inside DrawOpenGL, after the pixel projection is set, so
// both draw in component pixels.
void SampleMarker::RenderUnderMarkers(int, int) {}

void SampleMarker::RenderOverMarkers(int, int) {}

void SampleMarker::RebuildHandle(int marker)
{
    // Roles above 3 are drawn as plain lines and have no handle.
    if (marker < 0 || marker > 3)
        return;
    const auto h = static_cast<float>(getHeight());
    const float s = h * mMarkerHeightRatio;
    const float x = PositionToX(mPositions[static_cast<std::size_t>(marker)]);
    // The third corner of a loop handle: at height 100 and ratio 0.15 the side is 15, so "full"
    // puts the tip at y 92.5, midway up the side, and "half" at 100, the bottom edge.
    const float y3 = mLoopMarkersShape == 1 ? h - s / 2.0f : h;
    Triangle& t = mHandles[static_cast<std::size_t>(marker)];
    // Sample handles hang from the top and loop handles stand on the bottom, which matches the
    // halves HitTestMarker uses. Start handles point right and end handles left, into their range.
    switch (marker)
    {
    case kSampleStart:
        t = {juce::Point<float>(x, s), {x + s, s / 2.0f}, {x, 0.0f}};
        break;
    case kSampleEnd:
        t = {juce::Point<float>(x, s), {x - s, s / 2.0f}, {x, 0.0f}};
        break;
    case kLoopStart:
        t = {juce::Point<float>(x, h - s), {x, h}, {x + s, y3}};
        break;
    default:
        t = {juce::Point<float>(x, h - s), {x, h}, {x - s, y3}};
        break;
    }
}

void SampleMarker::RebuildHandles()
{
    for (int marker = 0; marker < 4; ++marker)
        RebuildHandle(marker);
    repaint();
}

void SampleMarker::UpdateChildBounds()
{
    // The margin comes first: the draw width is derived from it, and the handles from both.
    GetLeftMargin(mLeftMargin, getWidth(), getHeight());
    mDrawWidth = static_cast<float>(getWidth()) - 2.0f * mLeftMargin;
    RebuildHandles();
}

void SampleMarker::SetZoom(double length, double start)
{
    mZoomLength = static_cast<float>(length);
    mZoomStart = static_cast<float>(start);
    OnZoomChanged();
    RebuildHandles();
    repaint();
}

void SampleMarker::SetSampleLength(int frames)
{
    // The minimum as a fraction of the sample, at most 1: 64 samples of 6400 frames give 0.01. An
    // empty sample gives 0 instead of a division by zero.
    mMinLoopLength =
        frames <= 0 ? 0.0f : std::min(static_cast<float>(mMinLoopSamples) / static_cast<float>(frames), 1.0f);
}

void SampleMarker::SetSampleLengthAndRate(double frames, double rate)
{
    // Rate times 0.001 times milliseconds is the minimum in frames: 1 ms at 44100 is 44.1, which
    // in 4410 frames gives 0.01. This replaces what SetSampleLength stored, and the other way
    // round; the latest call counts.
    mMinLoopLength =
        frames < 1.0
            ? 0.0f
            : std::min(static_cast<float>(rate) * 0.001f * mMinLoopMs / static_cast<float>(frames), 1.0f);
}

int SampleMarker::HitTestMarker(juce::Point<int> point) const
{
    const juce::Point<float> p = point.toFloat();
    int hit = kNone;
    // The handles are tried first, in marker order, so a start wins over an end where they
    // overlap.
    for (int marker = 0; marker < 4 && hit == kNone; ++marker)
        if (MarkerTriangleContains(mHandles[static_cast<std::size_t>(marker)], p))
            hit = marker;
    if (hit == kNone)
    {
        // Failing that, a marker's line can be caught from nearby, sample markers in the upper
        // half and loop markers in the lower. At height 100 and ratio 0.15 a point at y 30 catches
        // the sample start or end when less than 15 pixels away.
        const float reach = static_cast<float>(getHeight()) * mMarkerHeightRatio;
        const int first = p.y <= static_cast<float>(getHeight()) / 2.0f ? kSampleStart : kLoopStart;
        for (int marker = first; marker < first + 2 && hit == kNone; ++marker)
            if (std::abs(PositionToX(mPositions[static_cast<std::size_t>(marker)]) - p.x) < reach)
                hit = marker;
    }
    const float xs = PositionToX(mPositions[kSampleStart]);
    const float xe = PositionToX(mPositions[kSampleEnd]);
    const float xls = PositionToX(mPositions[kLoopStart]);
    const float xle = PositionToX(mPositions[kLoopEnd]);
    // Markers on top of each other: the one that can move away is taken.
    if (hit == kLoopStart && xls <= xs + 1.5f && xle <= xls + 1.5f)
        hit = kLoopEnd;
    // A start at x 0 with the end within 1.5 pixels has no room on either side, so the end is
    // taken.
    if (hit == kSampleStart && xs == 0.0f && xe <= 1.5f)
        hit = kSampleEnd;
    return hit;
}

void SampleMarker::mouseMove(const juce::MouseEvent& event)
{
    // The marker found here is the one a press, a drag or a double click then works on; those do
    // no hit test of their own.
    mHoveredMarker = HitTestMarker(event.getPosition());
    setMouseCursor(mHoveredMarker != kNone ? juce::MouseCursor::LeftRightResizeCursor
                                           : juce::MouseCursor::NormalCursor);
    repaint();
}

void SampleMarker::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mHoveredMarker = kNone;
    repaint();
}

void SampleMarker::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    // A drag may write every marker: one gesture for the host.
    if (mHoveredMarker != kNone)
        OpenGesture();
}

void SampleMarker::mouseUp(const juce::MouseEvent& event)
{
    // Does nothing when the press opened no gesture.
    CloseGesture();
    SmartComponent::mouseUp(event);
}

// Returns whether this call opened the gesture, so that a caller inside a running one knows not to
// close it.
bool SampleMarker::OpenGesture()
{
    if (mInGesture)
        return false;
    mInGesture = true;
    // All bound markers begin an edit, not just the hovered one, because a drag can push the
    // others.
    for (int role = 0; role < 4; ++role)
        if (Index(role) >= 0 && GetBinding(static_cast<std::size_t>(Index(role))).controller)
            GetBinding(static_cast<std::size_t>(Index(role))).controller->BeginEdit();
    return true;
}

void SampleMarker::CloseGesture()
{
    // This test lets mouseUp and the destructor both call here without ending an edit twice.
    if (!mInGesture)
        return;
    mInGesture = false;
    for (int role = 0; role < 4; ++role)
        if (Index(role) >= 0 && GetBinding(static_cast<std::size_t>(Index(role))).controller)
            GetBinding(static_cast<std::size_t>(Index(role))).controller->EndEdit();
}

void SampleMarker::mouseDrag(const juce::MouseEvent& event)
{
    // Without a draw width the division below has no meaning.
    if (mHoveredMarker == kNone || mDrawWidth <= 0.0f)
        return;
    // The inverse of PositionToX, kept within the sample: x 100 of 400 with zoom length 0.5, zoom
    // start 0.25 and no margin gives 0.375.
    const float t =
        ClampPosition((static_cast<float>(event.x) - mLeftMargin) / mDrawWidth * mZoomLength + mZoomStart);
    const float m = mMinLoopLength;
    auto& pos = mPositions;
    float value = t;
    // Notes whether the loop was off when a sample marker pushed it; a push that moved nothing
    // leaves the note as it was. OnParameterChanged uses it when the loop is switched on.
    const auto pushedWhileOff = [&](bool pushed)
    {
        if (pushed)
            mLoopMovedWhileInactive = !mLoopActive;
    };
    switch (mHoveredMarker)
    {
    case kSampleStart:
        // The start stops the minimum loop length short of the end and pushes the loop ahead of
        // it. With end 0.9, minimum 0.1 and a loop from 0.3 to 0.5, a drag to 0.45 moves the loop
        // to 0.45 and 0.55.
        value = std::min(std::max(t, 0.0f), std::min(1.0f, pos[kSampleEnd] - m));
        pushedWhileOff(Push(kLoopStart, std::max(value, pos[kLoopStart])));
        pushedWhileOff(Push(kLoopEnd, std::max(value + m, pos[kLoopEnd])));
        if (mPreserveLoopSize)
        {
            // The loop end follows the possibly pushed loop start at the remembered size, but not
            // past the sample end.
            pos[kLoopEnd] = std::min(pos[kLoopStart] + mLoopSize, pos[kSampleEnd]);
            Write(kLoopEnd, pos[kLoopEnd], false);
            RebuildHandle(kLoopEnd);
        }
        break;
    case kSampleEnd:
        // The mirror case: with start 0, minimum 0.1 and a loop from 0.35 to 0.6, dragging the end
        // to 0.4 moves the loop to 0.3 and 0.4.
        value = std::max(std::min(t, 1.0f), std::max(0.0f, pos[kSampleStart] + m));
        pushedWhileOff(Push(kLoopStart, std::min(value - m, pos[kLoopStart])));
        pushedWhileOff(Push(kLoopEnd, std::min(value, pos[kLoopEnd])));
        break;
    case kLoopStart:
    {
        const float l = std::max(t, pos[kSampleStart]);
        if (mPreserveLoopSize)
        {
            // The loop end must move before the start is limited against it. For a loop from 0.2
            // to 0.4 with minimum 0.1, a drag to 0.5 first takes the end to 0.7; against the old
            // end the start would be held at 0.3.
            pos[kLoopEnd] = std::min(l + mLoopSize, pos[kSampleEnd]);
            Write(kLoopEnd, pos[kLoopEnd], false);
            RebuildHandle(kLoopEnd);
        }
        value = std::min(l, std::max(0.0f, pos[kLoopEnd] - m));
        break;
    }
    default:
        // The outer max lets the minimum loop length win when it conflicts with the sample end.
        value = std::max(std::min(t, pos[kSampleEnd]), std::min(1.0f, pos[kLoopStart] + m));
        break;
    }
    pos[static_cast<std::size_t>(mHoveredMarker)] = value;
    RebuildHandle(mHoveredMarker);
    Write(mHoveredMarker, value, false);
    // The size the next drag step restores under preserve-loop-size, not less than the minimum.
    mLoopSize = std::max(pos[kLoopEnd] - pos[kLoopStart], m);
    repaint();
}

void SampleMarker::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    if (mHoveredMarker == kNone || Index(mHoveredMarker) < 0)
        return;
    const auto& binding = GetBinding(static_cast<std::size_t>(Index(mHoveredMarker)));
    if (!binding.controller)
        return;
    // The double click arrives after its release: the reset, and the
    // markers it pushes, are a gesture of their own.
    const bool own = OpenGesture();
    try
    {
        // Forced, because the parameter does not hold its default yet: without force, a default
        // that passes the limits unchanged would not be written.
        ApplyMarkerConstraints(binding.paramId, binding.controller->GetDefaultValue(), true);
    }
    catch (...)
    {
        // An exception must not leave the host with an open edit.
        if (own)
            CloseGesture();
        throw;
    }
    if (own)
        CloseGesture();
}

// Fits one marker's new value to the other markers, pushing the loop along when a sample end
// moves. Used for values that come from parameters, slots and the reset; mouseDrag has its own
// limits.
void SampleMarker::ApplyMarkerConstraints(std::uint32_t paramId, float value, bool force)
{
    if (mConstraintsDeactivated)
        return;
    const int marker = MarkerOfId(paramId);
    if (marker < 0 || marker > 3)
        return;
    const float m = mMinLoopLength;
    auto& pos = mPositions;
    float result = value;
    switch (marker)
    {
    case kSampleStart:
        result = std::min(std::max(value, 0.0f), std::max(0.0f, pos[kSampleEnd] - m));
        // Only loop markers left outside are moved: a start going to 0.4 takes a loop from 0.3 to
        // 0.5 to 0.4 and 0.5.
        Push(kLoopStart, std::max(result, pos[kLoopStart]));
        Push(kLoopEnd, std::max(result, pos[kLoopEnd]));
        break;
    case kSampleEnd:
        result = std::max(std::min(value, 1.0f), std::min(1.0f, pos[kSampleStart] + m));
        Push(kLoopEnd, std::min(result, pos[kLoopEnd]));
        Push(kLoopStart, std::min(result, pos[kLoopStart]));
        break;
    case kLoopStart:
        // The outer max lets the sample start win over the minimum loop length.
        result = std::max(pos[kSampleStart], std::min(value, pos[kLoopEnd] - m));
        break;
    default:
        // Here the sample end wins over the minimum loop length.
        result = std::min(pos[kSampleEnd], std::max(value, pos[kLoopStart] + m));
        break;
    }
    pos[static_cast<std::size_t>(marker)] = result;
    RebuildHandle(marker);
    // An unchanged value is taken to be in the parameter already, so it is written only when the
    // limits altered it or the caller forces it.
    if (result != value || force)
        Write(marker, result, false);
    repaint();
}

void SampleMarker::ReadPositions()
{
    // An unbound marker keeps the position it has, including one it was pushed to, instead of
    // falling back to RoleValue's default.
    for (int marker = 0; marker < 4; ++marker)
        if (Index(marker) >= 0)
        {
            mPositions[static_cast<std::size_t>(marker)] = RoleValue(marker);
            RebuildHandle(marker);
        }
}

void SampleMarker::OnParameterChanged(std::uint32_t paramId)
{
    const int role = MarkerOfId(paramId);
    if (role < 0)
        return;
    if (role == kRoleLoopActive)
    {
        const bool wasActive = mLoopActive;
        mLoopActive = RoleValue(kRoleLoopActive) > 0.0f;
        // Applies only when the loop goes from off to on, its markers are hidden while off, and a
        // drag of a sample marker pushed it meanwhile.
        if (mHideLoopMarkersWhenInactive && !wasActive && mLoopMovedWhileInactive && mLoopActive)
        {
            // Re-armed over the whole played range.
            Write(kLoopStart, mPositions[kSampleStart], true);
            // Unlike the drag's writes, these two pass notify as true and leave mPositions alone.
            Write(kLoopEnd, mPositions[kSampleEnd], true);
            mLoopMovedWhileInactive = false;
        }
        repaint();
        return;
    }
    if (role == kRoleFeedback)
    {
        mFeedbackPosition = RoleValue(kRoleFeedback);
        repaint();
        return;
    }
    if (role == kRoleTunePosition)
    {
        mTunePosition = RoleValue(kRoleTunePosition);
        repaint();
        return;
    }
    // All markers are reread, not just the changed one, because the limits compare them with each
    // other.
    ReadPositions();
    if (mLockUpdate)
        return;
    // The writes of the constraint pass come back as changes too.
    mLockUpdate = true;
    ApplyMarkerConstraints(paramId, RoleValue(role), false);
    mLockUpdate = false;
    // Keeps the size used by preserve-loop-size in step with changes that did not come from a
    // drag.
    mLoopSize = std::max(mPositions[kLoopEnd] - mPositions[kLoopStart], mMinLoopLength);
    repaint();
}

void SampleMarker::DrawOpenGL()
{
    using namespace juce::gl;
    namespace GL = OpenGLGraphicalUtility;
    const int width = getWidth();
    const int height = getHeight();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // The shapes below are given in component pixels, so the projection must be set before the
    // first of them.
    OpenGLGraphicalUtility::LoadPixelProjection(w, h, true);
    RenderUnderMarkers(width, height);
    const float xs = PositionToX(mPositions[kSampleStart]);
    const float xe = PositionToX(mPositions[kSampleEnd]);
    if (mFillOutsideMarkers)
    {
        const juce::Colour fg = GetForegroundColour();
        // Transparent white again means no colour was given; a faint light grey is used instead.
        GL::SetColour(fg.getARGB() != 0x00ffffffu ? fg : juce::Colour(0xffd3d3d3u).withAlpha(0.2f));
        glRectf(0.0f, 0.0f, xs, h);
        glRectf(xe, 0.0f, w, h);
    }
    // Lines scale with the interface but stay at least one pixel wide.
    const float lw = std::max(1.0f, 2.0f * GetScale());
    const float half = lw / 2.0f;
    const bool loopShown = mLoopActive || !mHideLoopMarkersWhenInactive;
    const float xls = PositionToX(mPositions[kLoopStart]);
    const float xle = PositionToX(mPositions[kLoopEnd]);
    // Skipped when no fill colour was given or when the loop lies wholly outside the zoomed view.
    if (loopShown && mLoopFillColour.getARGB() != 0x00ffffffu && xls <= w && xle >= 0.0f)
    {
        GL::SetColour(mLoopFillColour);
        glRectf(xls, 0.0f, xle, h);
    }
    for (int marker = 0; marker < 4; ++marker)
    {
        if (marker >= kLoopStart && !loopShown)
            continue;
        juce::Colour colour = mMarkerColours[static_cast<std::size_t>(marker)];
        if (marker == mHoveredMarker)
            colour = mHoverColour.getARGB() != 0x00ffffffu
                         ? mHoverColour
                         : colour.interpolatedWith(juce::Colours::white, 0.5f);
        // Applied after the hover colour, so a hovered marker of an inactive loop is dimmed as
        // well, to an alpha of 102 out of 255.
        if (marker >= kLoopStart && !mLoopActive)
            colour = colour.withAlpha(static_cast<juce::uint8>(0x66));
        GL::SetColour(colour);
        const float x = PositionToX(mPositions[static_cast<std::size_t>(marker)]);
        glRectf(x - half, 0.0f, x + half, h);
        // The same triangles HitTestMarker tests, so what is drawn is what can be caught.
        const Triangle& t = mHandles[static_cast<std::size_t>(marker)];
        glBegin(GL_TRIANGLES);
        for (const auto& point : t)
            glVertex2f(point.x, point.y);
        glEnd();
    }
    // Runs along the bottom edge from sample start to sample end, when part of that range is in
    // view.
    if (mWithBottomLine && xs <= w && xe >= 0.0f)
    {
        GL::SetColour(mMarkerColours[kSampleStart]);
        glRectf(xs, h - lw, xe, h);
    }
    // Drawn only when a tune parameter is bound; otherwise the line would sit at a position that
    // means nothing.
    if (Index(kRoleTunePosition) >= 0)
    {
        GL::SetColour(juce::Colours::white.withAlpha(0.4f));
        const float x = PositionToX(mTunePosition);
        glRectf(x - half, 0.0f, x + half, h);
    }
    // A feedback value of exactly 0 or 1 shows no line.
    if (mFeedbackPosition != 0.0f && mFeedbackPosition != 1.0f)
    {
        GL::SetColour(mMarkerColours[kSampleStart].withAlpha(0.8f));
        const float x = PositionToX(mFeedbackPosition);
        glRectf(x - half, 0.0f, x + half, h);
    }
    RenderOverMarkers(width, height);
}

} // namespace Velkaro::JuceVelkaroLib
