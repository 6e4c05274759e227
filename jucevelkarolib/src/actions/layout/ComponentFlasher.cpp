/*
 * Flashes one colour of each registered component by blending it towards a flash colour and back
 * on a timer. Create turns the XML into settings and entries; the slots call FlashComponents,
 * which ends the flash in progress, saves the current colours and starts the timer, and
 * timerCallback then moves the blend one step per tick. The step and direction are shared by all
 * entries, so components flash in lockstep, while each entry keeps its own colour, strength and
 * active mark. Starting must go through FinishFlash first, or a blended colour would be saved as
 * the original.
 */
#include "jucevelkarolib/src/actions/layout/ComponentFlasher.h"

#include <cmath>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// A child whose flash-color is written as transparent white therefore also gets the flasher's
// defaults. Opaque white has another alpha and counts as a colour of its own.
constexpr std::uint32_t kFlasherUnsetArgb = 0x00FFFFFFu;

// A proportion of 0 gives base and 1 gives colour.
juce::Colour FlasherBlend(juce::Colour base, juce::Colour colour, float proportion)
{
    return base.interpolatedWith(colour, proportion);
}

std::uint32_t FlasherNumber(const rapidxml::xml_node<char>* node, const char* name, std::uint32_t fallback,
                            const DeclarativeUI::SShared& shared)
{
    const auto* attribute = node->first_attribute(name);
    if (attribute == nullptr)
        return fallback;
    const double value =
        UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*attribute), shared.mNumericConstants);
    // The fraction is dropped, so 20.9 gives 20. The signed 64-bit step keeps a negative value
    // defined, since converting a negative double directly to an unsigned type is not.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(value)));
}

} // namespace

// At a rate of 20, 500 ms gives 500 * 20 / 1000 = 10 steps. A length of 30 ms gives 600 / 1000 = 0
// steps for the fade-in, which is then left out, but 1 for the fade-out. The products are 32-bit,
// so length times rate must stay below 4294967296.
ComponentFlasherAttributes::ComponentFlasherAttributes(std::uint32_t refreshRate, std::uint32_t fadeInMs,
                                                       std::uint32_t fadeOutMs)
    : mFadeInSteps(fadeInMs * refreshRate / 1000u),
      mFadeOutSteps(fadeOutMs * refreshRate < 1000u ? 1u : fadeOutMs * refreshRate / 1000u),
      mRefreshRate(refreshRate)
{
}

ComponentFlasher::ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes)
    : ISmartComponentListener(name), ComponentFlasherAttributes(attributes)
{
    RegisterSlot<void()>("FinishFlash", DeclarativeUI::e_void_void, [this] { FinishFlash(); });
    RegisterSlot<void()>("FlashComponents", DeclarativeUI::e_void_void, [this] { FlashComponents(); });
    // The integer is ignored: a call with 0 starts a flash as well.
    RegisterSlot<void(int)>("FlashComponentsInt", DeclarativeUI::e_void_int,
                            [this](int) { FlashComponents(); });
}

ComponentFlasher::~ComponentFlasher()
{
    stopTimer();
    // Destroyed components have already been erased by ComponentBeingDeleted, so the pointers left
    // here can still be used.
    for (auto& [component, entry] : mEntries)
        component->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ComponentFlasher::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for component-flasher " + name, {kSource});
    const std::uint32_t rate = FlasherNumber(node, "refresh-rate", 20, shared);
    // The timer period is 1000 / rate: a rate of 0 has none.
    if (rate == 0)
        ThrowCException("Invalid refresh-rate in component-flasher " + name + ": it must be above 0",
                        {kSource});
    ComponentFlasherAttributes attributes(rate, FlasherNumber(node, "fade-in", 0, shared),
                                          FlasherNumber(node, "fade-out", 1000, shared));
    if (const auto* colour = node->first_attribute("flash-color"))
    {
        const juce::Colour c = VColour::GetColourFromAttribute(colour, shared);
        // The alpha becomes the strength of the blend and the colour itself is made opaque. An
        // alpha of 128 gives about 0.5, so the peak of the flash lies halfway between the
        // component's colour and the flash colour.
        attributes.mFlashAlpha = static_cast<float>(c.getAlpha()) / 255.0f;
        attributes.mFlashColour = c.withAlpha(static_cast<juce::uint8>(255));
    }
    auto flasher = std::make_unique<ComponentFlasher>(name, attributes);
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (xml_tools::NameOf(*child) != "smartcomponent")
            continue;
        const std::string title =
            UIBuilderUtils::GetRequiredAttributeString("title", child, nullptr, shared.mTextConstants, name);
        SmartComponent* component = UIBuilderUtils::FindComponent(shared, title);
        if (component == nullptr)
            ThrowCException("[ComponentFlasher] Unknown component " + title, {"Create"});
        // The returned text is dropped: the type compared below is read from the attribute itself,
        // without the text constants.
        UIBuilderUtils::GetRequiredAttributeString("flash-type", child, nullptr, shared.mTextConstants, name);
        const auto* typeAttribute = child->first_attribute("flash-type");
        const std::string type = xml_tools::ValueOf(*typeAttribute);
        FlashType kind = kBackground;
        if (type == "bg-color")
            kind = kBackground;
        else if (type == "fg-color")
            kind = kForeground;
        else if (type == "text-color")
            kind = kText;
        else
            ThrowCException("Unknown flash-type in component-flasher " + name + ": " + type, {kSource});
        juce::Colour own(kFlasherUnsetArgb);
        if (const auto* colour = child->first_attribute("flash-color"))
            own = VColour::GetColourFromAttribute(colour, shared);
        flasher->AddComponent(component, kind, own);
    }
    return flasher;
}

juce::Colour ComponentFlasher::ColourOf(const SmartComponent& component, FlashType type)
{
    switch (type)
    {
    case kForeground:
        return component.GetForegroundColour();
    case kText:
        return component.GetTextColour();
    case kBackground:
    default:
        return component.GetBackgroundColour();
    }
}

void ComponentFlasher::SetColourOf(SmartComponent& component, FlashType type, juce::Colour colour)
{
    switch (type)
    {
    case kForeground:
        component.SetForegroundColour(colour);
        break;
    case kText:
        component.SetTextColour(colour);
        break;
    case kBackground:
    default:
        component.SetBackgroundColour(colour);
        break;
    }
    component.repaint();
}

void ComponentFlasher::AddComponent(SmartComponent* component, FlashType type, juce::Colour colour)
{
    if (component == nullptr)
        return;
    FlashEntry entry;
    entry.mType = type;
    if (colour.getARGB() == kFlasherUnsetArgb)
    {
        entry.mColour = mFlashColour;
        entry.mAlpha = mFlashAlpha;
    }
    else
    {
        entry.mAlpha = static_cast<float>(colour.getAlpha()) / 255.0f;
        entry.mColour = colour.withAlpha(static_cast<juce::uint8>(255));
    }
    // This is a starting value only; StartEntry reads the colour again at each flash, so changes
    // made between flashes are respected.
    entry.mOriginalColour = ColourOf(*component, type);
    entry.mCurrentColour = entry.mOriginalColour;
    // There is one entry per component, so adding it again replaces the first: bg-color followed
    // by text-color for the same title flashes only the text.
    mEntries[component] = entry;
    component->AddListener(this);
}

void ComponentFlasher::StartFlash()
{
    // The original colours go back before StartEntry reads them. Otherwise a flash started during
    // another would take the half-blended colour for the component's own.
    FinishFlash();
    if (mFadeInSteps > 0)
    {
        mFadingIn = true;
        mStep = 0;
    }
    else
    {
        mFadingIn = false;
        // Without a fade-in the flash starts at full strength and counts down from there.
        mStep = mFadeOutSteps;
    }
}

void ComponentFlasher::StartEntry(SmartComponent* component, FlashEntry& entry)
{
    const std::uint32_t n = mFadingIn ? mFadeInSteps : mFadeOutSteps;
    entry.mOriginalColour = ColourOf(*component, entry.mType);
    // A fade-in starts at step 0, so nothing changes visibly yet. Without one, step 20 of 20 at a
    // strength of 0.5 gives a proportion of 0.5 at once.
    const float proportion = n == 0 ? 0.0f : static_cast<float>(mStep) * entry.mAlpha / static_cast<float>(n);
    entry.mCurrentColour = FlasherBlend(entry.mOriginalColour, entry.mColour, proportion);
    entry.mActive = true;
    SetColourOf(*component, entry.mType, entry.mCurrentColour);
}

void ComponentFlasher::StartTimer()
{
    // A rate of 0 would divide by zero: such a flasher stays at its first step.
    if (mRefreshRate == 0)
        return;
    // A rate of 20 gives 50 ms; the fraction is cut, so a rate of 60 gives 16 ms.
    startTimer(static_cast<int>(1000.0f / static_cast<float>(mRefreshRate)));
}

void ComponentFlasher::FlashComponents()
{
    StartFlash();
    for (auto& [component, entry] : mEntries)
        StartEntry(component, entry);
    StartTimer();
}

void ComponentFlasher::FlashComponent(SmartComponent* component)
{
    // The lookup comes before StartFlash, so an unknown component leaves a running flash alone. A
    // known one ends the flash of the others and flashes by itself.
    const auto found = mEntries.find(component);
    if (found == mEntries.end())
        return;
    StartFlash();
    StartEntry(found->first, found->second);
    StartTimer();
}

void ComponentFlasher::FinishFlash()
{
    stopTimer();
    mStep = 0;
    // Restored entries are released: a later finish while idle must not
    // put back a colour the component has changed since.
    for (auto& [component, entry] : mEntries)
        if (entry.mActive)
        {
            SetColourOf(*component, entry.mType, entry.mOriginalColour);
            entry.mActive = false;
        }
}

// With two steps each way and full strength, the proportions per tick are 0.5, 1, 0.5 and 0, and
// the next tick stops the timer. The divisor n is not 0 in the loop, because each branch that
// reaches it had steps left to take.
void ComponentFlasher::timerCallback()
{
    std::uint32_t n = 0;
    if (mFadingIn && mStep < mFadeInSteps)
    {
        ++mStep;
        n = mFadeInSteps;
    }
    else
    {
        if (mFadingIn)
        {
            // The turn happens in the same tick as the first step down, so the peak is shown for
            // one tick, not two.
            mFadingIn = false;
            mStep = mFadeOutSteps;
        }
        if (mStep == 0)
        {
            stopTimer();
            return;
        }
        --mStep;
        n = mFadeOutSteps;
    }
    for (auto& [component, entry] : mEntries)
    {
        if (!entry.mActive)
            continue;
        // A colour other than the one last set means something else changed it. The entry is
        // released, so neither later ticks nor FinishFlash overwrite the new colour.
        if (ColourOf(*component, entry.mType) != entry.mCurrentColour)
        {
            entry.mActive = false;
            continue;
        }
        entry.mCurrentColour =
            FlasherBlend(entry.mOriginalColour, entry.mColour,
                         entry.mAlpha * (1.0f / static_cast<float>(n)) * static_cast<float>(mStep));
        SetColourOf(*component, entry.mType, entry.mCurrentColour);
        if (!mFadingIn && mStep == 0)
            entry.mActive = false;
    }
}

void ComponentFlasher::ComponentBeingDeleted(SmartComponent* component)
{
    // Erasing invalidates an iterator that stands on this entry, so setting a colour inside the
    // loops over mEntries must not lead to the component's destruction.
    mEntries.erase(component);
}

void RegisterComponentFlasherActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("component-flasher", &ComponentFlasher::Create);
}

} // namespace Velkaro::JuceVelkaroLib
