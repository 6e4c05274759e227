#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::Zam
{

// "zam_velocity_viewer": a zone's velocity range on a strip from velocity 0
// (left) to 127 (right): the range as a bar, its fades as ramps inside it.
// A press takes the nearer end of the range and a drag moves that end,
// never past the other one; each press-release is one edit gesture. With a
// "zone" it shows that zone's low and high velocities and fades. GUI message
// thread only.
class ZamVelocityViewer final : public JuceVelkaroLib::DeclarativeUI::SmartComponent,
                                public JuceVelkaroLib::DeclarativeUI::IViewControlledWithParamList
{
public:
    static constexpr const char* kSource = "zam/src/controller/gui/ZamVelocityViewer";
    static constexpr int kMaxVelocity = 127;

    enum Role : std::size_t
    {
        kLow,
        kHigh,
        kLowFade,
        kHighFade,
        kRoleCount
    };

    // Throws CException when the low or the high velocity is not bound.
    ZamVelocityViewer(const std::string& name,
                      JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& boundNames);
    ~ZamVelocityViewer() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    int GetVelocity(Role role);
    // The velocity under x, 0..127.
    int VelocityAt(int x) const;
    float XOfVelocity(int velocity) const;
    // kLow or kHigh while a drag holds an end, kRoleCount otherwise.
    std::size_t GetDraggedEnd() const noexcept { return mDragged; }

    void OnParameterChanged(std::uint32_t paramId) override;
    void Paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    // The read-out names the end being dragged, else the end nearer the
    // pointer.
    void CollectParamSnapshot(std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries) override;

private:
    void Write(Role role, int velocity);
    // The end a press at x would take.
    std::size_t NearerEnd(int x);

    std::size_t mDragged = kRoleCount;
    // The zone whose range the strip shows (0 when it has none), named in
    // the read-out.
    int mZone = 0;
    std::size_t mHovered = kLow;
};

} // namespace Velkaro::Zam
