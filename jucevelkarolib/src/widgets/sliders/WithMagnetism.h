#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// One <zone> of a magnetic slider: a stretch of travel mapped onto one value
// (a detent) or linearly onto a value range.
struct MagnetZone
{
    float mFrom = 0.0f;
    float mTo = 0.0f;
    float mValueFrom = 0.0f;
    float mValueTo = 0.0f;
    bool mSkipAtDragStart = false;
    std::string mTooltip;

    bool IsPoint() const noexcept { return mFrom == mTo; }
    bool IsRange() const noexcept { return mValueFrom != mValueTo; }
};

// Maps drag travel onto values through zones, jumps zone to zone with the
// wheel and gives each zone its own tooltip.
class WithMagnetism : public SliderFeature
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params&);
    bool OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId);
    bool OnMouseWheelFeature(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel,
                             int& paramId);
    DragValue ComputeDragValueFeature(int paramId, float startValue, float delta) const;
    void CollectParamSnapshotFeature(std::vector<ParamTooltipEntry>& records);
    const MagnetZone* FindZone(float value) const;
    // The tooltip text of a zone with its {expression[:decimals]} fields.
    static std::string ExpandTooltip(const std::string& text, const std::map<std::string, double>& constants);

    std::vector<MagnetZone> mZones;
    bool mAtDragStart = false;
    bool mLeftDragStart = false;
    float mDragStartValue = -1.0f;

private:
    std::string mName;
};

} // namespace Velkaro::JuceVelkaroLib
