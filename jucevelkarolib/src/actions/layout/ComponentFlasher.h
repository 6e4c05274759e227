#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
class SmartComponent;
} // namespace DeclarativeUI

// The settings of a flasher: the default flash colour (opaque) and strength,
// the fade-in and fade-out lengths in timer steps, the timer rate, and the
// running step and direction.
struct ComponentFlasherAttributes
{
    // Fade lengths in milliseconds become steps at the rate; a fade-out
    // always has at least one step.
    ComponentFlasherAttributes(std::uint32_t refreshRate, std::uint32_t fadeInMs, std::uint32_t fadeOutMs);

    juce::Colour mFlashColour{0xFFFFFFFFu};
    float mFlashAlpha = 1.0f;
    std::uint32_t mFadeInSteps = 0;
    std::uint32_t mFadeOutSteps = 1;
    std::uint32_t mRefreshRate = 20;
    std::uint32_t mStep = 0;
    bool mFadingIn = true;
};

// "component-flasher": draws attention to components by blending one of
// their colours (background, foreground or text) towards a flash colour and
// back, one step per timer tick: a fade-in, then a fade-out that ends on the
// component's own colour. A component whose colour something else changes
// during a flash stops being driven and keeps the new colour. Components are
// watched, never owned; a destroyed one is forgotten. GUI message thread
// only.
class ComponentFlasher : public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::Slots,
                         public juce::Timer,
                         public ComponentFlasherAttributes
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/ComponentFlasher";

    enum FlashType : int
    {
        kBackground = 0,
        kForeground = 1,
        kText = 2,
    };

    struct FlashEntry
    {
        FlashType mType = kBackground;
        juce::Colour mColour;
        float mAlpha = 1.0f;
        juce::Colour mOriginalColour;
        juce::Colour mCurrentColour;
        bool mActive = false;
    };

    ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes);
    ~ComponentFlasher() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Transparent white stands for no colour of the component's own: the
    // flasher's default colour and strength are used.
    void AddComponent(DeclarativeUI::SmartComponent* component, FlashType type, juce::Colour colour);
    void FlashComponents();
    void FlashComponent(DeclarativeUI::SmartComponent* component);
    // Stops the flash and gives every driven component its own colour back.
    void FinishFlash();

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    const std::map<DeclarativeUI::SmartComponent*, FlashEntry>& GetEntries() const noexcept
    {
        return mEntries;
    }
    static juce::Colour ColourOf(const DeclarativeUI::SmartComponent& component, FlashType type);

private:
    static void SetColourOf(DeclarativeUI::SmartComponent& component, FlashType type, juce::Colour colour);
    void StartFlash();
    void StartEntry(DeclarativeUI::SmartComponent* component, FlashEntry& entry);
    void StartTimer();

    std::map<DeclarativeUI::SmartComponent*, FlashEntry> mEntries;
};

void RegisterComponentFlasherActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
