#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basictools/math/mapping/ParamMapping.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "graduation": a passive scale of tick marks and value labels along one
// axis, for a value range and curve taken from a parameter's mapping (read
// once, at creation), from the element's own mapping attributes, or linear
// 0..1. Ticks fall on round multiples of the step, are thinned so that no
// two lie closer than a pixel distance, and both ends of the axis always
// carry a label.
class GraduationComponent : public DeclarativeUI::SmartComponent
{
public:
    enum GraduationStyle : std::int32_t
    {
        kBottomToTop = 0,
        kTopToBottom = 1,
        kLeftToRight = 2,
        kRightToLeft = 3,
    };

    struct Settings
    {
        std::int32_t padding = 0;
        MappingTools::ParamMapping mapping;
        float graduationStep = 0.1f;
        GraduationStyle style = kBottomToTop;
        float factor = 1.0f;
        std::int32_t minDistance = 15;
        bool drawText = true;
    };

    // (pixel coordinate along the axis, label value).
    using Tick = std::pair<float, float>;

    // A step and a range whose scale would hold more candidates than this
    // stops there.
    static constexpr int kMaximumCandidates = 10000;

    GraduationComponent(const std::string& name, const Settings& settings);

    // Throws Velkaro::CException for own mapping attributes beside "param",
    // an unknown style or a step that is not above 0.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    // Rebuilds the ticks for the current size.
    void ComputeGraduations();

    const std::vector<Tick>& GetTicks() const noexcept { return mTicks; }
    const MappingTools::ParamMapping& GetMapping() const noexcept { return mMapping; }
    GraduationStyle GetStyle() const noexcept { return mStyle; }
    bool IsVertical() const noexcept { return mStyle == kBottomToTop || mStyle == kTopToBottom; }
    // The label of a tick value, with the mapping's decimals.
    std::string LabelOf(float value) const;

private:
    float Zoom() const;

    std::int32_t mPadding = 0;
    MappingTools::ParamMapping mMapping;
    float mGraduationStep = 0.1f;
    GraduationStyle mStyle = kBottomToTop;
    float mFactor = 1.0f;
    std::int32_t mMinDistance = 15;
    std::int32_t mReferenceHeight = 0;
    std::int32_t mReferenceWidth = 0;
    bool mDrawText = true;
    std::vector<Tick> mTicks;
};

} // namespace Velkaro::JuceVelkaroLib
