#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// The "about" popup: fills in the labels its GUI description leaves empty
// (<name>_Version, <name>_Name, <name>_BuildArch, <name>_BuildTime) and hides
// itself on any click, beside it or on its content. GUI message thread only.
class AboutPanel : public VTopLevelComponent
{
public:
    // Close on a click beside it, close on Escape, darken the parent, centre.
    static constexpr std::uint32_t kFlags = CloseOnClick | CloseOnEscape | DarkenParent | CenterOnOpening;
    static constexpr const char* kContentName = "AboutPanel_Content";
    static constexpr const char* kScrollableContentName = "AboutPanel_ScrollableContent";

    explicit AboutPanel(const std::string& name);
    ~AboutPanel() override;

    static std::unique_ptr<SmartComponent> Create(const Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void OnTransparentPanelClicked(SmartComponent* component) override;
    void ComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;

    SmartComponent* GetContent() const noexcept { return mContent.getComponent(); }
    SmartComponent* GetScrollableContent() const noexcept { return mScrollableContent.getComponent(); }

private:
    void FillLabel(const std::string& suffix, const std::string& text) const;

    juce::Component::SafePointer<SmartComponent> mContent;
    juce::Component::SafePointer<SmartComponent> mScrollableContent;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
