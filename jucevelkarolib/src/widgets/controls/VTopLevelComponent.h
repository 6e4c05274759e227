#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/opengl/OpenGLRenderedSmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// Base of every popup laid over the GUI. While the popup shows, a
// transparent panel (optionally darkened) covers its parent and takes every
// click beside the popup. Showing never runs a nested message loop: the
// caller shows the popup and returns; answers arrive through callbacks.
// Under the OpenGL renderer the popup is drawn as one texture.
//
// Only the part that the popups of this library use is here.
class VTopLevelComponent : public OpenGLRenderedSmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    enum Flags : std::uint32_t
    {
        CloseOnClick = 1,  // a click on the background panel hides the popup
        CloseOnEscape = 2, // Escape without modifiers hides it
        DarkenParent = 8,  // the panel is filled with the darkening colour
        CenterOnOpening = 0x10,
    };
    static constexpr std::uint32_t kDefaultDarkening = 0x7F000000u;

    VTopLevelComponent(const std::string& name, std::uint32_t flags);
    ~VTopLevelComponent() override;

    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    // Needs a smart-component parent; adds the panel to it.
    void UpdateAfterChildrenLoading() override;
    void Show(const std::string& reason) override;
    void Hide(const std::string& reason) override;
    bool keyPressed(const juce::KeyPress& key) override;
    // A showing popup is shown again (panel refitted, centred, focused);
    // a hidden one that centres itself is centred again.
    void UpdateChildBounds() override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentResized(DeclarativeUI::SmartComponent* component) override;
    virtual void OnTransparentPanelClicked(DeclarativeUI::SmartComponent* component);

    std::uint32_t GetFlags() const noexcept { return mFlags; }
    void SetFlags(std::uint32_t flags);
    DeclarativeUI::SmartComponent& GetTransparentPanel() noexcept { return *mPanel; }

protected:
    // Centres the popup in its parent again when it centres itself; popups
    // that change their own size call it so they never drift off the parent.
    void Recentre();

    // The popup and every ancestor are visible.
    bool IsVisibleInTree() const;

private:
    void CoverParent();
    void ApplyDarkening();

    std::uint32_t mFlags;
    juce::Colour mDarkeningColour{kDefaultDarkening};
    std::unique_ptr<DeclarativeUI::SmartComponent> mPanel;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mPanelParent;
    bool mReshowing = false;
};

} // namespace Velkaro::JuceVelkaroLib
