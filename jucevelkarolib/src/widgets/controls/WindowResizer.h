#pragma once

#include <cstdint>

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/IWindowResizer.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class SmartComponent;
struct SShared;
} // namespace DeclarativeUI

// The resizing part of the window resizer buttons: while the button is on,
// the root view is its base size plus an extra width and height (pixels at
// GUI scale 1). A change asked for before the root view exists waits and is
// retried every 50 ms. GUI message thread only.
class WindowResizer : public DeclarativeUI::IWindowResizer, public juce::Timer
{
public:
    static constexpr int kRetryMs = 50;

    struct Sizes
    {
        std::int32_t width = 0;
        std::int32_t height = 0;
    };

    // "width-resize" and "height-resize" of the node or its predefined style.
    static Sizes ReadResizerAttributes(const rapidxml::xml_node<char>* node, DeclarativeUI::SShared& shared);

    WindowResizer(DeclarativeUI::SmartComponent& button, Sizes sizes);
    ~WindowResizer() override;

    // Adds the extra size again when the button is on.
    void ApplyExtraSize() override;
    void timerCallback() override;
    // sign +1 adds the extra size, -1 removes it.
    void ChangeSize(int sign);

    bool IsPending() const noexcept { return mPending; }
    const Sizes& GetSizes() const noexcept { return mSizes; }

protected:
    virtual bool IsOn() const = 0;

private:
    DeclarativeUI::SmartComponent& mButton;
    Sizes mSizes;
    bool mPending = false;
};

} // namespace Velkaro::JuceVelkaroLib
