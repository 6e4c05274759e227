#pragma once

#include <cstdint>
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
    // Combined with OR; the value 4 is not used.
    enum Flags : std::uint8_t
    {
        CloseOnClick = 1,     // a click on the background panel hides the popup
        CloseOnEscape = 2,    // Escape without modifiers hides it
        DarkenParent = 8,     // the panel is filled with the darkening colour
        CenterOnOpening = 16, // centred on the parent when shown and when the parent is resized
    };
    static constexpr std::uint32_t kDefaultDarkening = 0x7F000000u;

    // Only the low 8 bits of the flags are kept.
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
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    virtual void OnTransparentPanelClicked(DeclarativeUI::SmartComponent* component);

    std::uint8_t GetFlags() const noexcept { return mFlags; }
    DeclarativeUI::SmartComponent& GetTransparentPanel() noexcept { return mTransparentPanel; }

protected:
    // Centres the popup in its parent again when it centres itself; popups
    // that change their own size call it so they never drift off the parent.
    void Recentre();

    // The popup and every ancestor are visible.
    bool IsVisibleInTree() const;

private:
    void CoverParent();
    void ApplyDarkening();

    OpenGLRenderedSmartComponent mTransparentPanel;
    // The anchor, not owned; forgotten when it is destroyed first.
    DeclarativeUI::SmartComponent* mParent = nullptr;
    std::uint8_t mFlags;
    juce::Colour mDarkeningColour{kDefaultDarkening};
    bool mReshowing = false;
};

} // namespace Velkaro::JuceVelkaroLib
