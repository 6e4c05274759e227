#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "shadower": draws a drop shadow under its one child, scaled with its own
// height; with "toggle-mode" 1 only while a child button is off, 2 while it
// is on, 0 whenever the child is visible. GUI message thread only.
class Shadower : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    Shadower(const std::string& name, float radius, float offsetX, float offsetY, float alpha,
             bool clipShadow, int toggleMode);
    ~Shadower() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    virtual void OnToggleStateChanged(DeclarativeUI::SmartComponent* component);
    virtual void OnClicked(DeclarativeUI::SmartComponent* component);
    virtual void OnMoved(DeclarativeUI::SmartComponent* component);
    virtual void OnShowingChanged(DeclarativeUI::SmartComponent* component, bool showing);
    virtual void OnResized(DeclarativeUI::SmartComponent* component);

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentActivated(DeclarativeUI::SmartComponent* component) override;
    void ComponentMoved(DeclarativeUI::SmartComponent* component) override;
    void ComponentResized(DeclarativeUI::SmartComponent* component) override;
    void VisibilityChanged(DeclarativeUI::SmartComponent* component, bool showing) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;

    bool IsShown() const noexcept { return mShown; }
    // The radius and offsets as fractions of the height once the children are
    // loaded (pixels before), for copies of this shadower.
    float GetRelativeRadius() const noexcept { return mRadius; }
    float GetRelativeOffsetX() const noexcept { return mOffsetX; }
    float GetRelativeOffsetY() const noexcept { return mOffsetY; }
    float GetAlpha() const noexcept { return mAlpha; }
    int GetToggleMode() const noexcept { return mToggleMode; }
    // The shadow as it is drawn at the current height.
    juce::DropShadow GetShadow() const;

private:
    void UpdateShown();

    DeclarativeUI::SmartComponent* mChild = nullptr;
    bool mShown = true;
    float mOffsetX;
    float mOffsetY;
    float mRadius;
    float mAlpha;
    bool mClipShadow;
    int mToggleMode;
};

} // namespace Velkaro::JuceVelkaroLib
