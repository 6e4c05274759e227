#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class UIBuilder;
}

namespace Velkaro::JuceVelkaroLib::GuiTooltips
{

// How long a tooltip bubble stays once it is told to go.
inline constexpr int kHideDelayMs = 50;

// Hides whatever tooltip the builder's GUI shows: its text tooltips and its
// parameter tooltips (a bubble after delayMs, a message overlay at once).
void Hide(DeclarativeUI::UIBuilder& builder, int delayMs);

// The builder's parameter message overlay, when it has one, drops the
// parameter it was showing.
void ReleaseOverlayParameter(DeclarativeUI::UIBuilder& builder);

} // namespace Velkaro::JuceVelkaroLib::GuiTooltips
