/*
 * Tracks a feedback parameter and draws it on the slider, either as one mark or as a marker
 * summarising recent values. With a history size of zero the parameter's own value is shown;
 * otherwise a change appends the parameter's data window to a ring, from which minimum, maximum
 * and average are derived. A feedback change repaints only when the result differs, and painting a
 * history reads the stored stats. Hiding, through the slot or the assigned parameter, empties the
 * ring, and an average of -1 marks that nothing has been gathered yet.
 */
#include "jucevelkarolib/src/widgets/sliders/WithFeedback.h"

#include <cmath>
#include <cstring>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

WithFeedback::FeedbackDataType WithFeedback::ParseDataType(const std::string& text,
                                                           const std::string& componentName)
{
    if (text == "float")
        return Float;
    if (text == "byte")
        return Byte;
    ThrowCException(componentName + ": feedback-data-type unknown: " + text, {kFeaturesSource});
}

void WithFeedback::SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                                 const Params& params)
{
    const SliderXmlReader read(node, shared);
    mFeedbackColour = read.Colour("feedback-color", mFeedbackColour);
    mFeedbackOverModulation = read.Bool("feedback-over-modulation", mFeedbackOverModulation);
    mFeedbackReverse = read.Bool("feedback-reverse", mFeedbackReverse);
    mHideMainParam = read.Bool("feedback-hide-main-param", mHideMainParam);
    mFeedbackParamIdx = FindTitle(params, "feedback");
    mAssignedParamIdx = FindTitle(params, "assigned");
    mSmoothWindow = static_cast<std::uint32_t>(read.UInt("feedback-smooth-window", mSmoothWindow));
    mDataType = ParseDataType(read.String("feedback-data-type", "float"), name);
    mBaseDataOffset = mDataOffset = read.UInt("feedback-data-offset", 0);
    mDataSize = read.UInt("feedback-data-size", 0);
    // Size 0 passes as well and stands for the rest of the parameter, filled in below for data
    // parameters.
    if (mDataType == Float && mDataSize % 4 != 0)
        ThrowCException(name + ": feedback-data-size must be a multiple of 4 for float data-type. Got " +
                            std::to_string(mDataSize) + " bytes.",
                        {kFeaturesSource});
    mHistorySize = read.UInt("feedback-history-size", 0);
    if (mFeedbackParamIdx != -1)
    {
        ISlider& slider = GetSlider();
        IParameterController* controller =
            slider.GetParameterController(static_cast<std::uint32_t>(IdAt(mFeedbackParamIdx)));
        if (controller->IsData())
        {
            std::size_t size = 0;
            controller->GetDataView(size);
            // This check has to come before the two subtractions below: they are unsigned and
            // would wrap if the offset lay past the parameter's end.
            if (size < mDataOffset + mDataSize)
                ThrowCException(name + ": bad data size. Param has size " + std::to_string(size) +
                                    ", feedback-data-offset is " + std::to_string(mDataOffset) +
                                    ", feedback-data-size is " + std::to_string(mDataSize) +
                                    "(total: " + std::to_string(mDataSize + mDataOffset) + ").",
                                {kFeaturesSource});
            if (mHistorySize == 0)
                mHistorySize = size - mDataOffset;
            if (mDataSize == 0)
                mDataSize = size - mDataOffset;
        }
    }
    mFeedbackStats.min = mFeedbackStats.max = mFeedbackStats.average = -1.0f;
    ISlider& slider = GetSlider();
    juce::Component::SafePointer<juce::Component> self(&slider);
    slider.RegisterSlot<void(int)>("ShowHideFeedback", DeclarativeUI::e_void_int,
                                   [this, self](int value)
                                   {
                                       if (self == nullptr)
                                           return;
                                       SetFeedbackShown(value > 0);
                                       GetSlider().repaint();
                                   });
}

void WithFeedback::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    using C = WithFeedback;
    map.DefReadWrite("feedback-hide-main-param", &C::mHideMainParam, false)
        .DefReadWrite("feedback-color", &C::mFeedbackColour, juce::Colour(0xFFFF0000u))
        .DefReadWrite("feedback-reverse", &C::mFeedbackReverse, false)
        .DefReadWrite("feedback-history-size", &C::mHistorySize, std::uint64_t{0})
        .DefReadWrite("feedback-smooth-window", &C::mSmoothWindow, 0u)
        .DefReadWrite("feedback-data-type", &C::mDataType, 0u,
                      [](const std::string& text, const std::string& owner)
                      { return ParseDataType(text, owner); })
        .DefReadWrite("feedback-data-offset", &C::mBaseDataOffset, std::uint64_t{0})
        .DefReadWrite("feedback-data-size", &C::mDataSize, std::uint64_t{0})
        .DefReadWrite("feedback-over-modulation", &C::mFeedbackOverModulation, false);
}

// Adds one value in constant time by adjusting sums and extremes rather than walking the ring.
// mHistory must already have its capacity, as OnParamValueChangedFeature ensures; an empty one
// would be indexed out of bounds.
void WithFeedback::AppendHistoryValue(float value)
{
    const std::size_t capacity = mHistory.size();
    // With capacity 4, start 3 and count 2, the next free slot is 5 - 4 = 1. In a full ring this
    // lands on the oldest value, which must leave the sum before it is overwritten.
    std::size_t at = mHistoryStart + mHistoryCount;
    if (at >= capacity)
        at -= capacity;
    if (mHistoryCount == capacity)
    {
        mRingSum -= mHistory[at];
        if (++mHistoryStart == capacity)
            mHistoryStart = 0;
    }
    else
        ++mHistoryCount;
    mHistory[at] = value;
    mRingSum += value;
    if (mSmoothWindow != 0)
    {
        mSmoothSum += value;
        if (mHistoryCount > mSmoothWindow)
        {
            // Finds the value that just slid out of the smoothing window. Capacity 4, start 1,
            // count 4 and window 2 give 1 + 4 - 1 - 2 = 2: slots 3 and 0 hold the two newest, slot
            // 2 the one before.
            std::size_t leaving = mHistoryStart + mHistoryCount - 1 - mSmoothWindow;
            if (leaving >= capacity)
                leaving -= capacity;
            mSmoothSum -= mHistory[leaving];
        }
    }
    // Sequence numbers keep rising across wraps and ClearHistory, so comparing a stored extreme's
    // number with the oldest one still held tells whether it was pushed out. While the extremes
    // are invalid they are not updated here; the next CurrentStats rescans.
    const std::uint64_t seq = mPushed++;
    // A newer equal extreme replaces an older one.
    if (mExtremesValid && value <= mMinValue)
    {
        mMinValue = value;
        mMinSeq = seq;
    }
    if (mExtremesValid && value >= mMaxValue)
    {
        mMaxValue = value;
        mMaxSeq = seq;
    }
}

// Rebuilds sums and extremes from the ring, oldest to newest. Using <= and >= here gives the same
// tie rule as AppendHistoryValue: the newest of equal extremes wins.
void WithFeedback::RescanHistory()
{
    const std::size_t capacity = mHistory.size();
    const std::uint64_t oldest = mPushed - mHistoryCount;
    mRingSum = 0.0;
    mSmoothSum = 0.0;
    const std::size_t firstSmoothed =
        mSmoothWindow != 0 && mHistoryCount > mSmoothWindow ? mHistoryCount - mSmoothWindow : 0;
    for (std::size_t i = 0; i < mHistoryCount; ++i)
    {
        std::size_t at = mHistoryStart + i;
        if (at >= capacity)
            at -= capacity;
        const float value = mHistory[at];
        if (i == 0 || value <= mMinValue)
        {
            mMinValue = value;
            mMinSeq = oldest + i;
        }
        if (i == 0 || value >= mMaxValue)
        {
            mMaxValue = value;
            mMaxSeq = oldest + i;
        }
        mRingSum += value;
        if (i >= firstSmoothed)
            mSmoothSum += value;
    }
    mExtremesValid = mHistoryCount != 0;
    mPushesSinceExact = 0;
}

FeedbackStats WithFeedback::CurrentStats()
{
    FeedbackStats stats;
    const std::size_t c = mHistoryCount;
    if (c == 0 || mHistorySize == 0)
        return stats;
    // Values numbered below this have been overwritten, and when an extreme is among them a walk
    // has to find its successor. The counter advances once per call that needs no other rescan, so
    // the 256th such call forces one.
    const std::uint64_t oldest = mPushed - c;
    // Sums are made exact again now and then, so rounding never builds up.
    if (!mExtremesValid || mMinSeq < oldest || mMaxSeq < oldest || ++mPushesSinceExact >= 256)
        RescanHistory();
    // The bounds start at 1 and 0 at the oldest value: a history never below
    // 1 (above 0) reports those, as a full walk does.
    const bool minFound = mMinValue < 1.0f;
    const bool maxFound = mMaxValue > 0.0f;
    const double H = static_cast<double>(mHistorySize);
    // Positions end at 1 for the newest value however few there are: with H = 4 and c = 2, base is
    // 3, so the two values sit at 0.75 and 1.
    const double base = H - static_cast<double>(c) + 1.0;
    stats.min = minFound ? mMinValue : 1.0f;
    stats.max = maxFound ? mMaxValue : 0.0f;
    stats.minPosition =
        static_cast<float>((base + (minFound ? static_cast<double>(mMinSeq - oldest) : 0.0)) / H);
    stats.maxPosition =
        static_cast<float>((base + (maxFound ? static_cast<double>(mMaxSeq - oldest) : 0.0)) / H);
    const bool smoothed = mSmoothWindow != 0 && c >= mSmoothWindow;
    stats.average = static_cast<float>(smoothed ? mSmoothSum / static_cast<double>(mSmoothWindow)
                                                : mRingSum / static_cast<double>(c));
    // The values are mirrored but not their positions; min 0.2 and max 0.9 become 0.8 and 0.1, so
    // min then holds the larger number.
    if (mFeedbackReverse)
    {
        stats.min = 1.0f - stats.min;
        stats.max = 1.0f - stats.max;
        stats.average = 1.0f - stats.average;
    }
    return stats;
}

// mPushed is left running and the slots keep their old contents, because a count of zero already
// puts them out of reach. Invalid extremes make the next CurrentStats with values rescan.
void WithFeedback::ClearHistory()
{
    mHistoryStart = 0;
    mHistoryCount = 0;
    mExtremesValid = false;
    mRingSum = 0.0;
    mSmoothSum = 0.0;
    mFeedbackStats.min = mFeedbackStats.max = mFeedbackStats.average = -1.0f;
}

void WithFeedback::SetFeedbackShown(bool shown)
{
    // Repeating the current state must not clear a running history or rewrite the display mode.
    if (shown == mFeedbackShown)
        return;
    mFeedbackShown = shown;
    if (!shown && mHistorySize != 0)
        ClearHistory();
    if (mHideMainParam)
        GetSlider().mDisplayMode = shown ? 2 : 0;
}

// Hands out the pointer GetDataView gives, moved by the offset, and the byte count to read, or
// null with zero bytes. Callers must go by that count, as it can differ from mDataSize.
const std::uint8_t* WithFeedback::Window(std::size_t& bytes) const
{
    auto& slider = const_cast<ISlider&>(GetSlider());
    std::size_t size = 0;
    const std::uint8_t* data =
        slider.GetParameterController(static_cast<std::uint32_t>(IdAt(mFeedbackParamIdx)))->GetDataView(size);
    if (data == nullptr)
    {
        bytes = 0;
        return nullptr;
    }
    // A parameter that shrank under the window after the build is read
    // whole, from its first byte.
    if (mDataOffset + mDataSize > size)
    {
        bytes = size;
        return data;
    }
    bytes = static_cast<std::size_t>(mDataSize);
    return data + mDataOffset;
}

// Treats the vector as a ring that starts at slot 0 and is filled to its end, oldest value first.
FeedbackStats WithFeedback::ComputeStats(const std::vector<float>& history, std::size_t historySize,
                                         std::uint32_t smoothWindow, bool reverse)
{
    return ComputeStats(history.data(), history.size(), 0, history.size(), historySize, smoothWindow,
                        reverse);
}

// Works out the stats in one full walk, without the running sums CurrentStats relies on. start
// must not exceed capacity, or the length of the first part wraps. With no smoothing window, or
// fewer values than it spans, the average takes all c values.
FeedbackStats WithFeedback::ComputeStats(const float* ring, std::size_t capacity, std::size_t start,
                                         std::size_t c, std::size_t historySize, std::uint32_t smoothWindow,
                                         bool reverse)
{
    FeedbackStats stats;
    if (c == 0 || historySize == 0 || capacity == 0)
        return stats;
    float minimum = 1.0f;
    float maximum = 0.0f;
    std::size_t minIndex = 0;
    std::size_t maxIndex = 0;
    const std::size_t first = smoothWindow != 0 && c >= smoothWindow ? c - smoothWindow : 0;
    // Newest to oldest, replacing only on a strictly smaller (larger) value,
    // so among equal extremes the newest wins; the ring's two contiguous
    // parts are walked one after the other.
    const std::size_t firstPart = std::min(c, capacity - start);
    // Part 0 is the older stretch, up to the ring's end; part 1 has wrapped round to slot 0. With
    // capacity 4, start 3 and c 3 the lengths are 1 and 2, and adding the offset turns a place in
    // a part into its index by age: slot 0 becomes 1.
    const float* parts[2] = {ring + start, ring};
    const std::size_t lengths[2] = {firstPart, c - firstPart};
    const std::size_t offsets[2] = {0, firstPart};
    double sum = 0.0;
    for (int part = 1; part >= 0; --part)
    {
        const float* values = parts[part];
        const std::size_t offset = offsets[part];
        for (std::size_t k = lengths[part]; k-- > 0;)
        {
            const float value = values[k];
            if (value < minimum)
            {
                minimum = value;
                minIndex = offset + k;
            }
            if (value > maximum)
            {
                maximum = value;
                maxIndex = offset + k;
            }
        }
        // The smoothing window's sum over this part's share of it.
        const std::size_t from = first > offset ? first - offset : 0;
        // In that example a window of 2 makes first 1: part 1 adds both its values and part 0
        // none, as from equals its length.
        for (std::size_t k = from; k < lengths[part]; ++k)
            sum += values[k];
    }
    const double H = static_cast<double>(historySize);
    stats.minPosition =
        static_cast<float>((H - static_cast<double>(c) + static_cast<double>(minIndex) + 1.0) / H);
    stats.maxPosition =
        static_cast<float>((H - static_cast<double>(c) + static_cast<double>(maxIndex) + 1.0) / H);
    stats.average = static_cast<float>(sum / static_cast<double>(c - first));
    stats.min = minimum;
    stats.max = maximum;
    if (reverse)
    {
        stats.min = 1.0f - stats.min;
        stats.max = 1.0f - stats.max;
        stats.average = 1.0f - stats.average;
    }
    return stats;
}

// Both tests run, so one parameter may carry the feedback and switch it too; the feedback is then
// handled before the switch.
void WithFeedback::OnParamValueChangedFeature(int paramId)
{
    ISlider& slider = GetSlider();
    if (mFeedbackParamIdx != -1 && paramId == IdAt(mFeedbackParamIdx))
    {
        if (mHistorySize == 0)
        {
            float v =
                slider.ToView(slider.GetParameterController(static_cast<std::uint32_t>(paramId))->GetValue());
            if (mFeedbackReverse)
                v = 1.0f - v;
            // Here mFeedbackStats.average merely remembers the value last marked, so the repaint
            // can be given the old place and the new.
            if (v != mFeedbackStats.average)
            {
                slider.RepaintValueArea(mFeedbackStats.average, v);
                mFeedbackStats.average = v;
            }
        }
        else if (mFeedbackShown)
        {
            std::size_t bytes = 0;
            const std::uint8_t* window = Window(bytes);
            if (window != nullptr)
            {
                const std::size_t n = mDataType == Byte ? bytes : bytes / 4;
                const std::size_t capacity = static_cast<std::size_t>(mHistorySize);
                // A block larger than the history keeps its newest values.
                const std::size_t kept = std::min(n, capacity);
                // Ten floats arriving for a history of 4 skip the first 6.
                const std::size_t skip = n - kept;
                // The ring is sized on first use and again when the history size has changed. The
                // clear must follow, as start and count refer to the old capacity.
                if (mHistory.size() != capacity)
                {
                    mHistory.assign(capacity, 0.0f);
                    ClearHistory();
                }
                for (std::size_t i = skip; i < n; ++i)
                {
                    float value = 0.0f;
                    // Byte 255 becomes 1. The float is copied out because the window may start at
                    // any byte offset and so be misaligned.
                    if (mDataType == Byte)
                        value = static_cast<float>(window[i]) / 255.0f;
                    else
                        std::memcpy(&value, window + 4 * i, 4);
                    AppendHistoryValue(value);
                }
                const FeedbackStats stats = CurrentStats();
                if (std::memcmp(&stats, &mFeedbackStats, sizeof(stats)) != 0)
                {
                    const FeedbackStats previous = mFeedbackStats;
                    mFeedbackStats = stats;
                    slider.RepaintValueArea2(&previous.min, &mFeedbackStats.min);
                }
            }
        }
    }
    if (mAssignedParamIdx != -1 && paramId == IdAt(mAssignedParamIdx))
    {
        const bool on =
            slider.ToView(slider.GetParameterController(static_cast<std::uint32_t>(paramId))->GetValue()) >
            0.5f;
        if (on != mFeedbackShown)
        {
            SetFeedbackShown(on);
            slider.repaint();
        }
    }
}

void WithFeedback::PaintFeature(juce::Graphics& g) const
{
    if (mFeedbackParamIdx == -1 || !mFeedbackShown)
        return;
    const ISlider& slider = GetSlider();
    const int feedbackId = IdAt(mFeedbackParamIdx);
    const juce::Colour unset(0x00FFFFFFu);
    // On a disabled slider the mark sits at the painted parameter's value, not at the feedback's.
    if (slider.IsDisabledInTree())
    {
        slider.PaintValueMark(g, mFeedbackColour, unset, feedbackId, ShownValue(slider.GetPaintedParamId()));
        return;
    }
    if (mHistorySize == 0)
    {
        float v = ShownValue(feedbackId);
        if (mFeedbackReverse)
            v = 1.0f - v;
        if (!std::isnan(v))
            slider.PaintValueMark(g, mFeedbackColour, unset, feedbackId, v);
        return;
    }
    // No stats are held, for instance right after the feedback is shown again, so the newest value
    // of the window is drawn directly: 40 bytes of float data use the four from byte 36.
    if (mFeedbackStats.average == -1.0f)
    {
        std::size_t bytes = 0;
        const std::uint8_t* window = Window(bytes);
        // An empty or misfit window, or a value that is no number, draws
        // nothing rather than a mark at a made-up place.
        if (window == nullptr || (mDataType == Byte ? bytes < 1 : bytes < 4))
            return;
        float value = 0.0f;
        if (mDataType == Byte)
            value = static_cast<float>(window[bytes - 1]) / 255.0f;
        else
            std::memcpy(&value, window + (bytes / 4 - 1) * 4, 4);
        if (mFeedbackReverse)
            value = 1.0f - value;
        if (!std::isnan(value))
            slider.PaintValueMark(g, mFeedbackColour, unset, feedbackId, value);
        return;
    }
    if (std::isnan(mFeedbackStats.min) || std::isnan(mFeedbackStats.max) ||
        std::isnan(mFeedbackStats.average))
        return;
    slider.PaintMarker(g, mFeedbackStats, mFeedbackColour, unset, feedbackId);
}

} // namespace Velkaro::JuceVelkaroLib
