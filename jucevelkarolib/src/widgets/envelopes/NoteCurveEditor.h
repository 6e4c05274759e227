#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/widgets/envelopes/IMultiPointEnvelopeEditor.h"

namespace Velkaro::JuceVelkaroLib
{

// "notecurveeditor": a curve across the 128 MIDI notes with bendable
// segments, stored as one 384-byte block (count, 32 x, 32 y with 0 at the
// top, 31 tensions); with "send-to-processor" the curve sampled at every
// note also goes to a 512-byte note table. 128 note parameters light a
// fading glow at their note. Bound ids: the 128 notes, the curve block,
// then (when sending) the note table.
class NoteCurveEditor : public IMultiPointEnvelopeEditor,
                        public DeclarativeUI::IViewControlled,
                        private juce::Timer
{
public:
    static constexpr std::size_t kNotes = 128;
    static constexpr int kMaxBlockPoints = 32;
    static constexpr std::size_t kBlockSize = 384;
    static constexpr std::size_t kTableSize = 512;

    struct CurveData
    {
        std::int32_t count = 0;
        std::array<float, 32> x{};
        std::array<float, 32> y{};
        std::array<float, 31> tension{};
    };
    static_assert(sizeof(CurveData) == kBlockSize);

    NoteCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::uint32_t>& paramIds);
    ~NoteCurveEditor() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // Also reads "send-to-processor" and splits the ids; throws
    // Velkaro::CException when there are too few.
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;

    int GetNumberOfPoints() override;
    float GetPointX(int index) override;
    float GetPointY(int index) override;
    float GetSegmentCurve(int index) override;
    float PixelToX(int x) override;
    float PixelToY(int y) override;
    int XToPixel(int index) override;
    int YToPixel(int index) override;
    void SendPointValues(int) override { SendValuesFrom(0); }
    void SendNumberOfPoints() override {}
    void SendSegmentCurve(int) override { SendValuesFrom(0); }
    void SendValuesFrom(int index) override;
    void NotifyPointMoved(int index) override;
    void PointDragged(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;

    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback() override;
    void Paint(juce::Graphics& g) override;

    // The curve at each note, 1 at the top edge.
    std::array<float, kNotes> ComputeNoteTable() const;
    const CurveData& GetCurveData() const noexcept { return mCurveData; }
    int GetNoteCounter(std::size_t note) const { return mNoteCounters.at(note); }
    bool IsGlowRunning() const { return isTimerRunning(); }
    int GetGlowPeriod() const { return getTimerInterval(); }

private:
    // A stored block as the model: count limited to 2..min(32, max points);
    // false (and a log line) for a block of another size.
    bool ReadBlock(const std::vector<std::uint8_t>& bytes);
    int ModelCount() const;

    CurveData mCurveData;
    std::vector<std::uint32_t> mParamIds;
    std::vector<std::uint32_t> mNoteParamIds;
    std::uint32_t mCurveDataParamId = kNoParamId;
    std::uint32_t mNoteTableParamId = kNoParamId;
    std::array<int, kNotes> mNoteCounters{};
    std::array<int, kNotes> mNoteLevels{};
    bool mSendToProcessor = true;
    bool mCommitting = false;
};

} // namespace Velkaro::JuceVelkaroLib
