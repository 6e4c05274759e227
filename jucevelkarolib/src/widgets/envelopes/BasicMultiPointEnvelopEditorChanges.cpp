// How BasicMultiPointEnvelopEditor follows its parameters: a change of a
// point's time or level, a curve, a random amount, the selection, the link of
// the ends or the zoom redraws and moves what it drives.
#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Singleton.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro::JuceVelkaroLib
{

// ---------------------------------------------------------------- parameter changes

void BasicMultiPointEnvelopEditor::OnParameterChanged(std::uint32_t paramId)
{
    // A change announced while mWriting is set is dropped here, so no handler runs and no further
    // Write can follow from it.
    if (mWriting)
        return;
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", this, [&] { OnParamValueChanged(paramId); });
}

// The caller must take before ahead of changing the phase fields, because GetPhaseMarkerBounds
// already gives the new place when this runs. Both areas are rounded outwards to whole pixels and
// widened by 2.
void BasicMultiPointEnvelopEditor::RepaintPhaseMarker(const juce::Rectangle<float>& before)
{
    repaint(before.getSmallestIntegerContainer().expanded(2));
    repaint(GetPhaseMarkerBounds().getSmallestIntegerContainer().expanded(2));
}

// Routes id through one chain in which the first matching role wins, so an id bound to two kinds
// of role takes the earlier branch. An id bound to no role falls through without effect.
void BasicMultiPointEnvelopEditor::OnParamValueChanged(std::uint32_t id)
{
    // kNoParamId names no single parameter, so the handles are rebuilt and their values read anew;
    // false keeps the last point from being sent back.
    if (id == kNoParamId)
    {
        BuildPoints(false);
        return;
    }
    // With a batch open, UpdatePath marks the path dirty and returns, so a handler that places
    // several handles does not compute the outline for each of them.
    const PathBatch batch(*this);
    const auto is = [&](int role) { return role != kNoRole && IdOf(role) == id; };
    if (is(mPointCountRole))
    {
        SetNumberOfPoints(GetNumberOfPoints());
        repaint();
    }
    else if (is(mSelectionRole))
        OnSelectionChanged();
    else if (is(mSelectedTimeRole))
        OnSelectedTimeChanged(id);
    else if (is(mSelectedLevelRole))
        OnSelectedLevelChanged(id);
    else if (is(mPhasePointRole) || is(mPhasePositionRole))
    {
        // The old marker area has to be read before the field changes, or its picture would stay
        // on screen.
        const juce::Rectangle<float> before = GetPhaseMarkerBounds();
        if (is(mPhasePointRole))
            mPhasePoint = StepOf(mPhasePointRole);
        else
            mPhasePosition = ValueOf(mPhasePositionRole);
        RepaintPhaseMarker(before);
    }
    else if (is(mBipolarRole))
        SetBipolar(ValueOf(mBipolarRole) > 0.0f);
    else if (is(mLinkRole))
        OnLinkChanged();
    else if (is(mGridRole))
    {
        mSnapping = ValueOf(mGridRole) > 0.0f;
        repaint();
    }
    else if (is(mZoomRole))
        OnZoomChanged();
    else if (const int curve = FindRole(mCurveRoles, id); curve >= 0)
        OnCurveChanged(static_cast<std::size_t>(curve));
    else if (const int point = FindPointRole(id); point >= 0)
        OnPointChanged(point, is(mPointRoles[static_cast<std::size_t>(2 * point)]),
                       is(mPointRoles[static_cast<std::size_t>(2 * point + 1)]));
    else if (const int random = FindRole(mRandomRoles, id); random >= 0)
        OnRandomChanged(static_cast<std::size_t>(random));
}

// The first of the roles bound to id, or -1.
template <class Roles> int BasicMultiPointEnvelopEditor::FindRole(const Roles& roles, std::uint32_t id)
{
    for (std::size_t k = 0; k < roles.size(); ++k)
        if (roles[k] != kNoRole && IdOf(roles[k]) == id)
            return static_cast<int>(k);
    return -1;
}

// The first point whose time or level is bound to id, or -1.
int BasicMultiPointEnvelopEditor::FindPointRole(std::uint32_t id)
{
    // The scan covers the full capacity, not just the points in use; OnPointChanged then drops a
    // point beyond the last one.
    for (int p = 0; p < mMaxPoints; ++p)
        for (const int role :
             {mPointRoles[static_cast<std::size_t>(2 * p)], mPointRoles[static_cast<std::size_t>(2 * p + 1)]})
            if (role != kNoRole && IdOf(role) == id)
                return p;
    return -1;
}

// An index outside the points is corrected and sent back. With 4 points, 4 or 9 becomes 3 and -1
// becomes 0; with no points, the inner max keeps the clamp's bounds in order and the result is 0.
void BasicMultiPointEnvelopEditor::OnSelectionChanged()
{
    const int k = StepOf(mSelectionRole);
    if (k >= 0 && k < mNumPoints)
    {
        SelectPoint(k, false);
        mRememberedPoint = k;
    }
    else
    {
        const int corrected = std::clamp(k - 1, 0, std::max(mNumPoints - 1, 0));
        SelectPoint(corrected, false);
        mRememberedPoint = corrected;
        SendSelectedIndex();
    }
}

// The selected point's time, held between its neighbours.
void BasicMultiPointEnvelopEditor::OnSelectedTimeChanged(std::uint32_t id)
{
    const int last = mNumPoints - 1;
    const int s = mSelectedPoint;
    if (!isShowing() || s < 0 || s > last)
        return;
    float time = GetXParamValue(id);
    // The first point stays at 0 and a constrained last one at 1. Between neighbours at 0.2 and
    // 0.6, a time of 0.7 becomes 0.6; an unconstrained last point may go up to 1.
    if (s == 0)
        time = 0.0f;
    else if (s == last && mConstrainedLastPoint)
        time = 1.0f;
    else
        time = std::clamp(time, mPointX[static_cast<std::size_t>(s - 1)],
                          s == last ? 1.0f : mPointX[static_cast<std::size_t>(s + 1)]);
    mPointX[static_cast<std::size_t>(s)] = time;
    UpdatePointPosition(s);
    NotifyPointMoved(s);
    // The held time goes to the point's own parameter even when the clamp changed nothing.
    Write(mPointRoles[static_cast<std::size_t>(2 * s)], time);
}

// Level counterpart of OnSelectedTimeChanged: ignored unless the editor is showing and a point is
// selected, then stored, placed and written to the point's own parameter.
void BasicMultiPointEnvelopEditor::OnSelectedLevelChanged(std::uint32_t id)
{
    const int last = mNumPoints - 1;
    const int s = mSelectedPoint;
    if (!isShowing() || s < 0 || s > last)
        return;
    float level = GetYParamValue(id);
    // Zero depends on the polarity: with levels from 0 to 1, the bipolar centre is 0.5.
    if (mZeroFirstAndLast && (s == 0 || s == last))
        level = mBipolar ? 0.5f : 0.0f;
    mPointY[static_cast<std::size_t>(s)] = level;
    UpdatePointPosition(s);
    NotifyPointMoved(s);
    Write(mPointRoles[static_cast<std::size_t>(2 * s + 1)], level);
}

// Linking the ends gives the last point the first one's level.
void BasicMultiPointEnvelopEditor::OnLinkChanged()
{
    const int last = mNumPoints - 1;
    // mInvertLink reverses the parameter: a value of 0 then means linked.
    const bool on = (ValueOf(mLinkRole) > 0.0f) != mInvertLink;
    // Copying happens on the step from off to on. A repeated on changes nothing here, and
    // switching off leaves the levels as they are. A single point has no second end to copy to.
    if (on && !mLinkActive && last > 0)
    {
        if (mPointRandomB[static_cast<std::size_t>(last)] != mPointRandomB[0])
        {
            mPointRandomB[static_cast<std::size_t>(last)] = mPointRandomB[0];
            SendPointRandom(last);
        }
        if (mPointY[static_cast<std::size_t>(last)] != mPointY[0])
            SetLevelAndSend(last, mPointY[0]);
    }
    mLinkActive = on;
}

void BasicMultiPointEnvelopEditor::OnZoomChanged()
{
    // The range 0 to 1 becomes -1 to 1: 0.75 gives 0.5, 0.5 flattens the drawing onto the middle
    // and 0 mirrors it. Point handles keep their places, since DrawnY applies the zoom to the
    // segment handles and the outline.
    const float zoom = ValueOf(mZoomRole) * 2.0f - 1.0f;
    if (zoom != mYZoom)
    {
        mYZoom = zoom;
        for (int k = 0; k + 1 < mNumPoints; ++k)
            PlaceSegmentHandle(k);
        UpdatePath();
    }
}

void BasicMultiPointEnvelopEditor::OnCurveChanged(std::size_t k)
{
    // The curve may belong to a segment not in use; SetNumberOfPoints reads it again when the
    // count changes.
    if (static_cast<int>(k) >= static_cast<int>(mSegments.size()))
        return;
    const float value = ValueOf(mCurveRoles[k]);
    mSegmentCurves[k] = value;
    // A value of 0.5 is a straight segment: with a mMaxTension of 4, 0.75 bends by 2 and 0 by -4.
    // std::abs keeps the clamp's bounds in order for a negative tension.
    mSegments[k]->SetBend(
        std::clamp(mMaxTension * (2.0f * value - 1.0f), -std::abs(mMaxTension), std::abs(mMaxTension)));
    PlaceSegmentHandle(static_cast<int>(k));
    UpdatePath();
    repaint();
}

// A point's own time or level parameter.
void BasicMultiPointEnvelopEditor::OnPointChanged(int p, bool timeRole, bool levelRole)
{
    const int last = mNumPoints - 1;
    if (p > last)
        return;
    const auto slot = static_cast<std::size_t>(p);
    mPointX[slot] = GetPointX(p);
    mPointY[slot] = GetPointY(p);
    // Here inner points of a constrained envelope are held against their left neighbour: with that
    // one at 0.4, a time of 0.3 becomes 0.4 and is written back.
    if (mConstrainedLastPoint && p > 0 && p < last && mPointX[slot] < mPointX[slot - 1])
    {
        mPointX[slot] = mPointX[slot - 1];
        Write(mPointRoles[2 * slot], mPointX[slot]);
    }
    if (mZeroLastLevel && p == last && mPointY[slot] != 0.0f)
    {
        mPointY[slot] = 0.0f;
        Write(mPointRoles[2 * slot + 1], 0.0f);
    }
    // A linked end passes its level to the other end: of 5 points, 0 hands it to 4 and 4 to 0. The
    // comparison stops the exchange once both are equal.
    if (mLinkActive && levelRole && (p == 0 || p == last) && last > 0)
    {
        const int other = p == 0 ? last : 0;
        if (mPointY[static_cast<std::size_t>(other)] != mPointY[slot])
            SetLevelAndSend(other, mPointY[slot]);
    }
    UpdatePointPosition(p);
    NotifyPointMoved(p);
    // The selected-point parameters mirror the point, and comparing first avoids writing a value
    // that is already there. A change bound to both time and level is mirrored as time.
    if (!mUpdatingBlock && p == mSelectedPoint)
    {
        const int role = timeRole ? mSelectedTimeRole : mSelectedLevelRole;
        const float value = timeRole ? mPointX[slot] : mPointY[slot];
        if (role != kNoRole && ValueOf(role) != value)
            Write(role, value);
    }
    repaint();
}

// Random roles alternate per point: even ones feed mPointRandomA, odd ones mPointRandomB. Role 7
// is therefore the B amount of point 3.
void BasicMultiPointEnvelopEditor::OnRandomChanged(std::size_t r)
{
    const int last = mNumPoints - 1;
    const int p = static_cast<int>(r / 2);
    if (p > last)
        return;
    const auto slot = static_cast<std::size_t>(p);
    mPointRandomA[slot] = GetPointRandomX(p);
    mPointRandomB[slot] = GetPointRandomY(p);
    // Linked ends share the B amount as they share the level, so a change at one end is copied,
    // sent and shown at the other.
    if (r % 2 == 1 && mLinkActive && (p == 0 || p == last) && last > 0)
    {
        const int other = p == 0 ? last : 0;
        if (mPointRandomB[static_cast<std::size_t>(other)] != mPointRandomB[slot])
        {
            mPointRandomB[static_cast<std::size_t>(other)] = mPointRandomB[slot];
            SendPointRandom(other);
            UpdatePointPosition(other);
        }
    }
    // An end whose time is fixed keeps an A amount of 0: another value is put back to 0 in the
    // table and in the parameter.
    if (r % 2 == 0 && (p == 0 || (p == last && mConstrainedLastPoint)) && mPointRandomA[slot] != 0.0f)
    {
        mPointRandomA[slot] = 0.0f;
        Write(mRandomRoles[r], 0.0f);
    }
    UpdatePointPosition(p);
    repaint();
}

} // namespace Velkaro::JuceVelkaroLib
