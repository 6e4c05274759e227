#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A row of image sliders, one per parameter, pulled like drawbars: a press
// or drag sets the parameter whose column is nearest to the pointer to the
// pointer's height, so a drag across the row draws a shape. Command locks
// the edit to one slider; a double-click resets the slider under the
// pointer, with shift all of them. A press opens one edit gesture over all
// the parameters, closed by the release (or by hiding or destroying the
// widget). With a slider count that differs from the bound parameters the
// widget only shows its sliders at mid height.
class CorvaneWaveDrawer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/CorvaneWaveDrawer";

    CorvaneWaveDrawer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<std::uint32_t>& paramIds, int sliderCount, std::string imageFolder);
    ~CorvaneWaveDrawer() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // The folder part of an image path: up to its last "/", the whole text
    // without one.
    static std::string FolderOf(const std::string& imagePath);

    int HitSlider(int x, int y) const;
    void PlaceSlider(std::uint32_t paramId);
    bool IsUnbound() const noexcept { return mUnbound; }
    int GetColumn(std::size_t index) const;
    DeclarativeUI::SmartComponent* GetSlider(std::size_t index) const;
    int GetLockedSlider() const noexcept { return mLockedSlider; }

    void OnParameterChanged(std::uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;

private:
    int ChooseSlider(const juce::MouseEvent& event);
    void SetFromPointer(const juce::MouseEvent& event);
    void CloseGesture();

    std::vector<std::uint32_t> mParamIds;
    int mSliderCount;
    bool mBuilt = false;
    bool mUnbound;
    int mReferenceWidth = 0;
    std::string mImageFolder;
    std::map<std::uint32_t, DeclarativeUI::SmartComponent*> mSliderById;
    std::map<std::uint32_t, int> mColumnById;
    int mLockedSlider = -1;
    bool mGestureOpen = false;
};

} // namespace Velkaro::JuceVelkaroLib
