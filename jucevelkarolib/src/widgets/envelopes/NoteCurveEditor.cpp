/*
 * Edits a curve over the notes and keeps it in two forms: the live handles, measured in pixels,
 * and mCurveData, the block last read from its parameter. A changed block goes through ReadBlock
 * into mCurveData and then BuildPoints, while an edit goes through SendValuesFrom, which packs the
 * handles into a new block and can also sample the drawn curve into the note table. mCommitting
 * keeps the two directions apart. Note parameters take their own path: OnParameterChanged sets a
 * counter, timerCallback runs it down and Paint turns it into a glow. SetSpecificAttributes has to
 * run before anything can be sent, because it assigns the parameter ids.
 */
#include "jucevelkarolib/src/widgets/envelopes/NoteCurveEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

NoteCurveEditor::NoteCurveEditor(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& paramIds)
    : IMultiPointEnvelopeEditor(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds)
{
    mBipolar = true;
    mConstrainedLastPoint = true;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

NoteCurveEditor::~NoteCurveEditor()
{
    // Ends the callbacks while the counters they touch still exist; the Timer base is destroyed
    // only after the members.
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
NoteCurveEditor::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for notecurveeditor " + name, {"NoteCurveEditor::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    auto editor = std::make_unique<NoteCurveEditor>(name, shared.mGenerator, parameters.paramIds);
    // The constructor only stores the id list. Until this call splits it, mCurveDataParamId is
    // kNoParamId and SendValuesFrom returns without writing.
    editor->SetSpecificAttributes(node, shared);
    return editor;
}

void NoteCurveEditor::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    IMultiPointEnvelopeEditor::SetSpecificAttributes(node, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    // Without the attribute the member keeps its default, true. The cast drops fractions before
    // the comparison, so 0.5 counts as off.
    if (element.Find("send-to-processor") != nullptr)
        mSendToProcessor = static_cast<int>(element.Double("send-to-processor", 1.0, 1.0e9)) > 0;
    // Checked before any indexing below: 130 ids are needed when the note table is sent, 129 when
    // it is not. Extra ids are accepted and ignored.
    if (mParamIds.size() < kNotes + 1 + (mSendToProcessor ? 1 : 0))
        ThrowCException("Note curve editor - Wrong number of parameters", {"NoteCurveEditor"});
    mNoteParamIds.assign(mParamIds.begin(), mParamIds.begin() + static_cast<std::ptrdiff_t>(kNotes));
    mCurveDataParamId = mParamIds[kNotes];
    if (mSendToProcessor)
        mNoteTableParamId = mParamIds[kNotes + 1];
    // If the stored block has the wrong size, mCurveData keeps its default count of 0.
    ReadBlock(GetParameterController(mCurveDataParamId)->GetData());
}

bool NoteCurveEditor::ReadBlock(const std::vector<std::uint8_t>& bytes)
{
    // The exact size is the precondition of the memcpy below: 4 bytes of count, 128 of x, 128 of y
    // and 124 of tension make 384.
    if (bytes.size() != kBlockSize)
    {
        GetLogger().Log("preset", CLog::Error, "NoteCurveEditor:", __LINE__, " [ ConsumeGuiData ] ",
                        "Note curve editor : curve data of ", bytes.size(), " bytes instead of ", kBlockSize);
        return false;
    }
    CurveData data;
    std::memcpy(&data, bytes.data(), kBlockSize);
    if (static_cast<std::uint32_t>(data.count) <= 1)
        GetLogger().Log("preset", CLog::Error, "NoteCurveEditor:", __LINE__, " [ ConsumeGuiData ] ",
                        "Note curve editor : corrupted preset data");
    // Repaired in the copy: the stored block stays as the host gave it.
    data.count = std::clamp(data.count, 2, std::min(kMaxBlockPoints, std::max(mMaxPoints, 2)));
    // The upper limit is itself held at 2 or more, because std::clamp needs ordered bounds. With
    // mMaxPoints at 16, a stored count of 40 becomes 16 and a count of 0 becomes 2.
    mCurveData = data;
    return true;
}

int NoteCurveEditor::ModelCount() const
{
    return mCurveData.count;
}

int NoteCurveEditor::GetNumberOfPoints()
{
    return ModelCount();
}

float NoteCurveEditor::GetPointX(int index)
{
    // The check is against the capacity of the block, not its count, so an index past the last
    // point still returns whatever the block stores there.
    return index >= 0 && index < kMaxBlockPoints ? mCurveData.x[static_cast<std::size_t>(index)] : 0.0f;
}

float NoteCurveEditor::GetPointY(int index)
{
    return index >= 0 && index < kMaxBlockPoints ? mCurveData.y[static_cast<std::size_t>(index)] : 0.0f;
}

float NoteCurveEditor::GetSegmentCurve(int index)
{
    if (mMaxTension == 0.0f || index < 0 || index >= kMaxBlockPoints - 1)
        return 0.0f;
    // Maps a tension from -mMaxTension..mMaxTension to 0..1, with 0.5 for a straight segment. With
    // a maximum of 10, a tension of 5 gives 15 / 20 = 0.75; SendValuesFrom applies the inverse.
    return (mMaxTension + mCurveData.tension[static_cast<std::size_t>(index)]) / (2.0f * mMaxTension);
}

float NoteCurveEditor::PixelToX(int x)
{
    return getWidth() > 0 ? static_cast<float>(x) / static_cast<float>(getWidth()) : 0.0f;
}

// Inverse of YToPixel. Half a handle is left free at the top and bottom: with height 110 and point
// size 10, pixel 55 gives 50 / 100 = 0.5. The result is not clamped, so pixel 0 gives -0.05.
float NoteCurveEditor::PixelToY(int y)
{
    const int ps = PointSize();
    const float span = static_cast<float>(getHeight() - ps);
    return span > 0.0f ? static_cast<float>(y - ps / 2) / span : 0.0f;
}

int NoteCurveEditor::XToPixel(int index)
{
    // Tested against the live handle count, unlike GetPointX and GetPointY, which read the stored
    // block.
    if (index < 0 || index >= mNumPoints)
        return 0;
    return static_cast<int>(static_cast<float>(getWidth()) * GetTime(index));
}

int NoteCurveEditor::YToPixel(int index)
{
    if (index < 0 || index >= mNumPoints)
        return 0;
    const int ps = PointSize();
    return static_cast<int>(static_cast<float>(getHeight() - ps) * GetLevel(index) +
                            static_cast<float>(ps / 2));
}

void NoteCurveEditor::NotifyPointMoved(int index)
{
    if (index < 0 || index >= mNumPoints)
        return;
    // Starts at the segment that ends in the moved point and goes on to the last one. With 6
    // points, moving point 3 places segments 2, 3 and 4 again.
    for (int segment = std::max(index - 1, 0); segment + 1 < mNumPoints; ++segment)
        PlaceSegmentHandle(segment);
    (*mPointMovedSignal)(index);
}

void NoteCurveEditor::PointDragged(DraggablePoint* point, unsigned index, juce::Point<int> position,
                                   const juce::MouseEvent& event)
{
    // The base class handles the drag first, so the block sent next is built from the state it
    // leaves.
    IMultiPointEnvelopeEditor::PointDragged(point, index, position, event);
    SendValuesFrom(0);
}

// The index is ignored: the curve is one parameter, so any change writes the whole block.
void NoteCurveEditor::SendValuesFrom(int)
{
    if (mCurveDataParamId == kNoParamId)
        return;
    CurveData block;
    block.count = mNumPoints;
    // Limited to the capacity of the arrays; entries past the last point keep the zeros of a fresh
    // CurveData.
    for (int i = 0; i < std::min(mNumPoints, kMaxBlockPoints); ++i)
    {
        block.x[static_cast<std::size_t>(i)] = GetTime(i);
        block.y[static_cast<std::size_t>(i)] = GetLevel(i);
    }
    // There is one tension fewer than there are points. A curve value of 0.75 with a maximum of 10
    // is stored as 10 * (1.5 - 1) = 5.
    for (int i = 0; i + 1 < std::min(mNumPoints, kMaxBlockPoints); ++i)
        block.tension[static_cast<std::size_t>(i)] = mMaxTension * (2.0f * GetCurve(i) - 1.0f);
    std::vector<std::uint8_t> bytes(kBlockSize);
    std::memcpy(bytes.data(), &block, kBlockSize);
    // An echo of this write must not rebuild the handles being dragged.
    const bool wasCommitting = mCommitting;
    mCommitting = true;
    SetParamData(mCurveDataParamId, bytes, false);
    // The former value is put back rather than false, so a nested call does not lift the guard of
    // an outer one.
    mCommitting = wasCommitting;
    // This write needs no mCommitting guard, because OnParameterChanged returns at once for the
    // note table's id.
    if (mNumPoints >= 2 && mSendToProcessor && mNoteTableParamId != kNoParamId)
    {
        const std::array<float, kNotes> table = ComputeNoteTable();
        std::vector<std::uint8_t> tableBytes(kTableSize);
        std::memcpy(tableBytes.data(), table.data(), kTableSize);
        SetParamData(mNoteTableParamId, tableBytes, false);
    }
}

// Samples the handles in one pass: the pixel position grows with the note, so next only moves
// forward and is never reset.
std::array<float, NoteCurveEditor::kNotes> NoteCurveEditor::ComputeNoteTable() const
{
    std::array<float, kNotes> table{};
    const float height = static_cast<float>(getHeight());
    // Returns all zeros here, which also keeps the division by height below valid.
    if (mNumPoints < 1 || height <= 0.0f)
        return table;
    // The curve as drawn: the handles' real centres.
    auto centre = [this](int i) { return GetPointHandle(i)->GetCentre().toFloat(); };
    int next = 0;
    int left = -1;
    float tension = 0.0f;
    for (std::size_t n = 0; n < kNotes; ++n)
    {
        // The factor is 1/127, which puts note 0 at the left edge and note 127 at the right edge,
        // give or take the truncation.
        const float px = std::trunc(static_cast<float>(n) * (static_cast<float>(getWidth()) * 0.007874016f));
        bool passed = false;
        // Moves on until next is the first handle right of px. With handles at 0, 50 and 100, px
        // 60 ends with left 1 and next 2. The inner break comes before the loop condition could
        // read a handle past the last.
        while (centre(next).x <= px)
        {
            left = next;
            ++next;
            if (next >= mNumPoints)
            {
                passed = true;
                break;
            }
            const BendableSegment* segment = GetSegmentHandle(left);
            tension = segment != nullptr ? segment->GetBend() : 0.0f;
        }
        if (passed)
        {
            table[n] = 1.0f;
            break;
        }
        if (left < 0)
        {
            table[n] = 1.0f;
            continue;
        }
        const juce::Point<float> l = centre(left);
        const juce::Point<float> r = centre(next);
        const float u = r.x != l.x ? (px - l.x) / (r.x - l.x) : 0.0f;
        // The expm1 ratio runs from 0 to 1 as u does, and tension bends the way between: with
        // tension 2 and u 0.5 it is about 0.27. Zero tension would divide 0 by 0, hence the
        // separate linear form.
        const float y = tension == 0.0f ? l.y + (r.y - l.y) * u
                                        : l.y + (r.y - l.y) * std::expm1(tension * u) / std::expm1(tension);
        // Pixels grow downwards, so y 25 in a height of 100 becomes 0.75.
        table[n] = 1.0f - y / height;
    }
    return table;
}

void NoteCurveEditor::OnParameterChanged(std::uint32_t paramId)
{
    if (paramId == mCurveDataParamId && mCurveDataParamId != kNoParamId)
    {
        if (mCommitting)
            return;
        // A block that arrives before mReferenceHeight is set only updates the model; a rejected
        // block leaves both model and handles alone.
        if (ReadBlock(GetParameterController(mCurveDataParamId)->GetData()) && mReferenceHeight > 0)
            BuildPoints(false);
        return;
    }
    if (paramId == mNoteTableParamId)
        return;
    const auto note = std::find(mNoteParamIds.begin(), mNoteParamIds.end(), paramId);
    if (note == mNoteParamIds.end())
        return;
    const float v = GetParameterController(paramId)->GetValue();
    // A zero does not cut the glow off; the timer goes on fading it.
    if (v == 0.0f)
        return;
    const auto n = static_cast<std::size_t>(note - mNoteParamIds.begin());
    mNoteLevels[n] = static_cast<int>(std::trunc(v)) * getHeight();
    // With one step per 60 ms tick, 20 lasts about 1.2 seconds.
    mNoteCounters[n] = 20;
    // A running timer is left alone, since a restart would put off the next tick for notes that
    // are already fading.
    if (!isTimerRunning())
        startTimer(60);
    repaint();
}

void NoteCurveEditor::timerCallback()
{
    int total = 0;
    for (int& counter : mNoteCounters)
    {
        if (counter < 21)
            counter = std::max(counter - 1, 0);
        total += counter;
    }
    if (total <= 0)
        stopTimer();
    // Also needed on the tick that stops the timer, to clear the last glow from the screen.
    repaint();
}

void NoteCurveEditor::Paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Colour segment(mSegmentColour);
    const juce::Colour grid =
        segment.withAlpha(static_cast<juce::uint8>(std::min(255L, std::lround(segment.getAlpha() * 0.5))));
    // Marks every twelfth note, from C-2 at note 0 to C8 at note 120. Note 0 gets a label but no
    // dotted line.
    for (int i = 0, octave = -2; i <= 120; i += 12, ++octave)
    {
        const int x = static_cast<int>(static_cast<float>(w) * static_cast<float>(i) * 0.007874016f);
        g.setColour(grid);
        if (i > 0)
            for (int y = 0; y < h; y += 2)
                g.fillRect(x, y, 1, 1);
        g.setColour(GetTextColour());
        g.setFont(GetFont().withHeight(0.05f * static_cast<float>(h)));
        const int box = static_cast<int>(0.083f * static_cast<float>(h));
        g.drawText("C" + juce::String(octave),
                   static_cast<int>(0.01f * static_cast<float>(w) + static_cast<float>(x)),
                   static_cast<int>(0.87f * static_cast<float>(h)), box, box, juce::Justification::bottomLeft,
                   false);
    }
    for (std::size_t n = 0; n < kNotes; ++n)
    {
        const int c = mNoteCounters[n];
        if (c <= 0)
            continue;
        const int x0 = static_cast<int>(static_cast<float>(w) * static_cast<float>(n) * 0.007874016f);
        const float top = static_cast<float>(h - mNoteLevels[n]) + 0.5f;
        for (int x = x0 - 4; x <= x0 + 4; ++x)
        {
            // Spreads the glow over nine columns with weights 1 to 5 to 1, then squares it for a
            // steeper fall. At counter 20 the centre reaches full alpha, while the outermost
            // columns have root 0.2, a 0.04 and alpha 10.
            const float root =
                static_cast<float>(c) * 0.010000001f * static_cast<float>(5 - std::abs(x - x0));
            const float a = root * root;
            const juce::uint8 alpha = a <= 0.0f   ? 0
                                      : a >= 1.0f ? 255
                                                  : static_cast<juce::uint8>(static_cast<int>(a * 255.996f));
            const juce::Colour colour = segment.withAlpha(alpha);
            // The column is solid from top down to the lower edge; above top it fades out towards
            // pixel 0. Each part is skipped when it has no height.
            if (top < static_cast<float>(h))
            {
                g.setColour(colour);
                g.fillRect(static_cast<float>(x), top, 1.0f, static_cast<float>(h) - top);
            }
            if (top > 0.0f)
            {
                g.setGradientFill(juce::ColourGradient(colour, static_cast<float>(x), top,
                                                       colour.withAlpha(static_cast<juce::uint8>(0)),
                                                       static_cast<float>(x), 0.0f, false));
                g.fillRect(static_cast<float>(x), 0.0f, 1.0f, top);
            }
        }
    }
    // Drawn last so that the curve lies over the grid and the glow.
    PaintSegments(g);
}

} // namespace Velkaro::JuceVelkaroLib
