/*
 * Shows how many seconds of sample memory are in use, as text and as a bar behind it. Create finds
 * the memory and settles the capacity; the gauge then listens to all slots, and OnSampleChanged
 * recounts the total and rewrites the text. Paint takes the bar's length from GetFraction and
 * draws in three layers: the base's picture, the bar, and the text once more where the bar covers
 * it.
 */
#include "zam/src/controller/gui/ZamSampleMemoryGauge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::Zam
{

ZamSampleMemoryGauge::ZamSampleMemoryGauge(const std::string& name, JuceVelkaroLib::MultiSampleMemory* memory,
                                           double capacitySeconds)
    : SmartComponent(name), mCapacitySeconds(capacitySeconds)
{
    mMemory = memory;
    if (mMemory != nullptr)
        mMemory->AddListener(this, JuceVelkaroLib::MultiSampleMemory::kAllSlots);
    // Called by hand for the first count. Without a memory the text reads 0.0 s used.
    OnSampleChanged(JuceVelkaroLib::MultiSampleMemory::kAllSlots);
}

ZamSampleMemoryGauge::~ZamSampleMemoryGauge()
{
    if (mMemory != nullptr)
        mMemory->RemoveListener(this, JuceVelkaroLib::MultiSampleMemory::kAllSlots);
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamSampleMemoryGauge::Create(const Node* node, const std::string& name,
                             JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for sample memory gauge " + name, {kSource});
    const UIBuilderUtils::ElementReader reader(node, shared);
    const std::uint64_t index = reader.RequiredUInt("memory-index", 0x7fffffff, name);
    JuceVelkaroLib::MultiSampleMemory* memory = nullptr;
    for (const auto& object : shared.mBuilderObjects)
        if (auto* candidate = dynamic_cast<JuceVelkaroLib::MultiSampleMemory*>(object.get()))
            if (static_cast<std::uint64_t>(candidate->GetMemoryIndex()) == index)
            {
                memory = candidate;
                break;
            }
    // By default the capacity is the longest sample times the number of slots: 10000 ms in 16
    // slots make 160000 ms, or 160 s. Without a memory the default is 0, so the element must then
    // give capacity-ms or creation fails.
    const double fallbackMs = memory != nullptr ? static_cast<double>(memory->GetMaxDurationMs()) *
                                                      static_cast<double>(memory->GetSlotCount())
                                                : 0.0;
    const double capacityMs = reader.Double("capacity-ms", fallbackMs, 1.0e12);
    if (capacityMs <= 0.0)
        ThrowCException(name + ": the sample memory has no capacity (give capacity-ms)", {kSource});
    return std::make_unique<ZamSampleMemoryGauge>(name, memory, capacityMs / 1000.0);
}

double ZamSampleMemoryGauge::GetFraction() const noexcept
{
    // The bar stops at full: 90 s used of 60 s gives 1, while the text still shows 90.0 s.
    return mCapacitySeconds > 0.0 ? std::clamp(mUsedSeconds / mCapacitySeconds, 0.0, 1.0) : 0.0;
}

void ZamSampleMemoryGauge::OnSampleChanged(std::uint64_t)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "OnSampleChanged", this,
        [&]
        {
            // Counts all slots afresh whichever one changed, so the total cannot drift when a
            // sample is replaced or removed.
            mUsedSeconds = 0.0;
            if (mMemory != nullptr)
                for (std::uint64_t slot = 0; slot < mMemory->GetSlotCount(); ++slot)
                {
                    const auto& sample = mMemory->GetSample(slot);
                    // Frames over rate give the duration, so 441000 frames at 44100 Hz add 10 s,
                    // in stereo as in mono. The rate test also prevents a division by zero.
                    if (sample.mChannels != 0 && sample.mSampleRate > 0.0f)
                        mUsedSeconds += static_cast<double>(sample.mFrames) / sample.mSampleRate;
                }
            char text[64];
            std::snprintf(text, sizeof text, "%.1f s / %.1f s", mUsedSeconds, mCapacitySeconds);
            SetText(text);
            repaint();
        });
}

void ZamSampleMemoryGauge::OnMemoryDeleted()
{
    // Tells the destructor and later counts that there is no memory left to call.
    mMemory = nullptr;
}

void ZamSampleMemoryGauge::Paint(juce::Graphics& g)
{
    // The foreground colour is the bar's, drawn only as far as the memory is
    // used: the base would fill the whole gauge with it, over the text.
    const juce::Colour foreground = GetForegroundColour();
    SetForegroundColour(UnsetColour());
    try
    {
        SmartComponent::Paint(g);
    }
    catch (...)
    {
        // The colour is put back on this path too, or a failed paint would leave the gauge without
        // its bar colour.
        SetForegroundColour(foreground);
        throw;
    }
    SetForegroundColour(foreground);

    const juce::Colour bar =
        (IsUnset(foreground) ? juce::Colour(0xff00ffe6u) : foreground).withMultipliedAlpha(0.4f);
    // Rounded to the nearest pixel: a width of 200 at a fraction of 0.333 fills 67.
    const juce::Rectangle<int> filled =
        getLocalBounds().withWidth(static_cast<int>(std::lround(getWidth() * GetFraction())));
    // With no bar to cover it, the text the base has drawn is enough.
    if (filled.isEmpty())
        return;
    g.setColour(bar);
    g.fillRect(filled);

    // Where the bar lies the text is drawn again over it, in an ink that
    // stands out from the bar whatever colour a style gives it.
    const juce::Colour background = GetBackgroundColour();
    // The colour the text will really stand on: the background seen through the translucent bar,
    // or the bar made opaque when no background is set.
    const juce::Colour under = IsUnset(background) ? bar.withAlpha(1.0f) : background.overlaidWith(bar);
    const juce::Colour text = GetTextColour();
    // The style's text colour is kept only if it is fully opaque and differs enough in brightness
    // from what lies under it.
    const juce::Colour ink =
        std::abs(under.getPerceivedBrightness() - text.getPerceivedBrightness()) >= kMinimumInkContrast &&
                text.getAlpha() == 0xff
            ? text
            : under.contrasting(1.0f);
    // Clipping to the bar recolours only the covered part of the text, even in the middle of a
    // letter. The saved state lifts the clip again when the function ends.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(filled);
    // The ink is set only for this one drawing and is put back below, also when drawing throws, so
    // the next paint starts from the style's own colour.
    VDrawable::SetTextColour(ink);
    try
    {
        DrawText(g, GetEllipsize());
    }
    catch (...)
    {
        VDrawable::SetTextColour(text);
        throw;
    }
    VDrawable::SetTextColour(text);
}

} // namespace Velkaro::Zam
