#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basictools/math/mapping/ParamMapping.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "joystick": a pad over two parameters (X first, then Y) showing one frame
// of an n x n image strip ("pad_25.png" holds 25 frames). A drag moves both
// values (250 px per unit, 4000 with ctrl or the right button) inside one
// gesture, a double click centres them; "rotate" turns the axes onto the
// pad's diagonals.
class Joystick : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct Settings
    {
        int imageNb = 0;
        std::string imagePath;
        bool hasMapping = false;
        MappingTools::ParamMapping mapping;
        int precision = -1;
        bool hasPrecision = false;
        bool rotate = false;
    };

    // Throws Velkaro::CException for fewer than two ids or an image that
    // cannot be found.
    Joystick(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<std::uint32_t>& paramIds, const Settings& settings);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // The frame count a strip file name carries after its last "_".
    static int FrameCountOfPath(const std::string& path);

    int ComputeFrameIndex(float x, float y) const;
    // A pointer movement in pad orientation turned into parameter movement.
    virtual void TransformOffset(float& x, float& y) const;
    void OnParameterChanged(std::uint32_t paramId) override;
    std::string GetParamValueText(std::uint32_t axis) override;
    // An axis parameter's own text is that axis's (GetParamValueText).
    std::string GetOwnValueText(std::uint32_t paramId) override;
    void CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;
    // Takes the size of one frame of the strip where the element gave none.
    void SizeFromImage(const std::string& imageName) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    int GetCurrentFrame() const noexcept { return mCurrentFrame; }
    int GetImageNb() const noexcept { return mImageNb; }
    bool IsRotated() const noexcept { return mRotate; }

private:
    float Displayed(std::size_t axis);
    bool LearnActive();

    int mImageNb;
    float mGuiOldValueNormalizedX = 0.5f;
    float mGuiOldValueNormalizedY = 0.5f;
    int mCurrentFrame = 1;
    std::vector<std::uint32_t> mParamIds;
    MappingTools::ParamMapping mMappingX;
    MappingTools::ParamMapping mMappingY;
    bool mRotate;
};

} // namespace Velkaro::JuceVelkaroLib
