/*
 * Draws a glyph on a circle and recolours both by status, pointer hover and a timed flash.
 * ApplyStatus is the central step: it stores the status and writes the resting colours into the
 * two "current" slots of mColours. Hover and flash change only what is shown, the text colour and
 * mCircle, and return to the resting colours afterwards. Status, mode and the end of a flash also
 * decide visibility when mShowOnCopy is set.
 */
#include "jucevelkarolib/src/widgets/buttons/CopyIcon.h"

#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kCopyIconSource = "jucevelkarolib/src/widgets/buttons/CopyIcon";

// Scales red, green and blue and keeps alpha. The casts truncate: 255 becomes 196 and 200 becomes
// 153.
juce::Colour CopyIconDarker(juce::Colour colour)
{
    constexpr float k = 0.7692308f;
    return juce::Colour::fromRGBA(static_cast<juce::uint8>(colour.getRed() * k),
                                  static_cast<juce::uint8>(colour.getGreen() * k),
                                  static_cast<juce::uint8>(colour.getBlue() * k), colour.getAlpha());
}

} // namespace

CopyIcon::CopyIcon(const std::string& name, int index, const std::array<juce::Colour, kColourCount>& colours,
                   bool hover, bool showOnCopy)
    : SmartComponent(name), mIndex(index), mHover(hover), mShowOnCopy(showOnCopy), mColours(colours)
{
    // Fills the two "current" slots, so whatever the caller passed in them is overwritten.
    ApplyStatus(0);
}

CopyIcon::~CopyIcon()
{
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent> CopyIcon::Create(const Node* node, const std::string& name,
                                                                DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for copyicon " + name, {kCopyIconSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    // A missing attribute gives fully transparent black, so that part is simply not seen.
    auto colour = [&](const char* attribute)
    {
        const auto* found = element.Find(attribute);
        return found != nullptr ? VColour::GetColourFromAttribute(found, shared) : juce::Colour(0u);
    };
    // Text that doesn't start with a number reads as 0, which turns the flag off.
    auto integer = [&](const char* attribute)
    {
        const auto* found = element.Find(attribute);
        return found != nullptr ? std::atoi(xml_tools::ValueOf(*found).c_str()) : 0;
    };
    std::array<juce::Colour, kColourCount> colours{};
    colours[kDefaultGlyph] = colour("default-color");
    colours[kSelectedGlyph] = colour("selected-color");
    colours[kActiveGlyph] = colour("active-color");
    colours[kDefaultCircle] = colour("default-circle-color");
    // One attribute feeds both circles, so selected and active icons differ only in their glyph
    // colour.
    colours[kSelectedCircle] = CopyIconDarker(colour("active-circle-color"));
    colours[kActiveCircle] = colours[kSelectedCircle];
    int index = 1;
    if (const auto* found = element.Find("index"))
        index = static_cast<int>(
            UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*found), shared.mNumericConstants));
    auto icon =
        std::make_unique<CopyIcon>(name, index, colours, integer("hover") != 0, integer("show-on-copy") != 0);
    if (const auto* sc = element.Find("sc-style"))
        icon->mLibraryStyle =
            xml_tools::GetBoolWithConstants(sc, xml_tools::NameOf(*node), shared.mNumericConstants);
    const std::string copy = element.String("tooltip-copy", "");
    const std::string paste = element.String("tooltip-paste", "");
    // The tooltips count only as a pair. Without them SetCopyPasteMode does no more than store the
    // mode, leaving status and visibility alone.
    if (!copy.empty() && !paste.empty())
    {
        icon->mCopyTooltip = copy;
        icon->mPasteTooltip = paste;
        icon->SetTooltip(copy);
    }
    return icon;
}

// Status 2 has no glyph colour of its own and takes the default one; hovering shows in the circle.
juce::Colour CopyIcon::GlyphOf(int status) const
{
    switch (status)
    {
    case 1:
        return mColours[kSelectedGlyph];
    case 3:
        return mColours[kActiveGlyph];
    default:
        return mColours[kDefaultGlyph];
    }
}

juce::Colour CopyIcon::CircleOf(int status) const
{
    switch (status)
    {
    case 1:
        return mColours[kSelectedCircle];
    case 2:
        return mHover ? GetHoverColour() : mColours[kDefaultCircle];
    case 3:
        return mColours[kActiveCircle];
    default:
        return mColours[kDefaultCircle];
    }
}

void CopyIcon::ApplyStatus(int status)
{
    mStatus = status;
    mColours[kCurrentGlyph] = GlyphOf(status);
    mColours[kCurrentCircle] = CircleOf(status);
    SetTextColour(mColours[kCurrentGlyph]);
    mCircle = mColours[kCurrentCircle];
    repaint();
}

// The caller counts from 0 and the icon from 1: index 2 addresses the icon whose mIndex is 3, and
// the others return at once.
void CopyIcon::UpdateStatus(int index, int status)
{
    if (index + 1 != mIndex)
        return;
    // This has to run before ApplyStatus, because it compares the new status with the old one
    // still in mStatus. Leaving status 3 hides the icon unless paste mode (1) keeps it on show.
    if (mShowOnCopy)
    {
        if (status == 3 && mStatus != 3)
            setVisible(true);
        else if (status != 3 && mStatus == 3 && mMode != 1)
            setVisible(false);
    }
    ApplyStatus(status);
}

// mMode is assigned last because the hiding test for mode 0 needs the mode being left. That test
// must also precede ApplyStatus(0), which erases the old status.
void CopyIcon::SetCopyPasteMode(int mode)
{
    if (mode == 1 && !mPasteTooltip.empty())
        SetTooltip(mStatus == 3 ? kCancelTooltip : mPasteTooltip);
    else if (mode == 0 && !mCopyTooltip.empty())
    {
        if (mShowOnCopy && mStatus == 3 && mMode != 1)
            setVisible(false);
        ApplyStatus(0);
        SetTooltip(mCopyTooltip);
    }
    mMode = mode;
}

// Calling this during a flash starts it again from the first sweep.
void CopyIcon::StartFlash()
{
    mFlashing = true;
    mFlashStep = 0;
    mFlashPhase = 0;
    startTimer(kFlashTickMs);
}

void CopyIcon::mouseEnter(const juce::MouseEvent& event)
{
    if (mHover)
    {
        mColours[kCurrentGlyph] = GlyphOf(mStatus);
        SetTextColour(mColours[kCurrentGlyph]);
        // Only mCircle takes the hover colour; the kCurrentCircle slot keeps the resting one.
        mCircle = GetHoverColour();
        repaint();
    }
    SmartComponent::mouseEnter(event);
}

void CopyIcon::mouseExit(const juce::MouseEvent& event)
{
    if (mHover)
    {
        mColours[kCurrentGlyph] = GlyphOf(mStatus);
        SetTextColour(mColours[kCurrentGlyph]);
        mCircle = CircleOf(mStatus);
        repaint();
    }
    SmartComponent::mouseExit(event);
}

// One sweep blends from resting to active colours in steps of 0.04, at steps 0 to 25, thus 26
// ticks. Three sweeps make 78 ticks, nominally 1560 ms at 20 ms each.
void CopyIcon::timerCallback()
{
    if (!mFlashing)
    {
        stopTimer();
        return;
    }
    float x = static_cast<float>(mFlashStep) * 0.04f;
    ++mFlashStep;
    if (x >= 1.0f)
    {
        mFlashStep = 0;
        ++mFlashPhase;
        x = 1.0f;
    }
    // At status 3 the resting colours already are the active ones, so a blend from them would show
    // nothing; the selected colours serve as the start instead.
    const juce::Colour fromGlyph = mStatus == 3 ? mColours[kSelectedGlyph] : mColours[kCurrentGlyph];
    const juce::Colour fromCircle = mStatus == 3 ? mColours[kSelectedCircle] : mColours[kCurrentCircle];
    SetTextColour(fromGlyph.interpolatedWith(mColours[kActiveGlyph], x));
    mCircle = fromCircle.interpolatedWith(mColours[kActiveCircle], x);
    // After the third sweep the resting colours return, and an icon that was shown just for the
    // flash is hidden again.
    if (mFlashPhase > 2)
    {
        stopTimer();
        mFlashing = false;
        mFlashPhase = 0;
        SetTextColour(mColours[kCurrentGlyph]);
        mCircle = mColours[kCurrentCircle];
        if (mShowOnCopy && mStatus != 3 && mMode != 1)
            setVisible(false);
    }
    repaint();
}

void CopyIcon::Paint(juce::Graphics& g)
{
    if (mLibraryStyle)
    {
        SmartComponent::Paint(g);
        return;
    }
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(mCircle);
    // The circle covers the middle three quarters: at a width of 40 it starts at 5 and is 30 wide.
    g.fillEllipse(0.125f * w, 0.125f * h, 0.75f * w, 0.75f * h);
    // The background is made transparent for the base painting, which would otherwise cover the
    // circle, and is put back afterwards.
    const juce::Colour background = GetBackgroundColour();
    // The glyph (image or text) is the drawable's own painting over the circle.
    SetBackgroundColour(juce::Colours::transparentBlack);
    SmartComponent::Paint(g);
    SetBackgroundColour(background);
}

bool CopyIcon::RegisterSlotImpl(const std::string& name)
{
    if (name == "UpdateStatus")
        return RegisterSlot<void(int, int)>(
            name, DeclarativeUI::e_void_int_int,
            [this](int index, int status)
            { DeclarativeUI::GuardGuiCallback("UpdateStatus", this, [&] { UpdateStatus(index, status); }); });
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
