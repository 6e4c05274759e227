// The painting of SmartComponent: the regions excluded for OpenGL children,
// the default look, the disabled overlay, the developer frame and the
// drawable images.
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/IRegisterSignalSlotListener.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/graphics/TextCase.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{

// The developer frame: translucent and opaque red, 3 pixels wide.
constexpr std::uint32_t kDebugFrameFill = 0x33FF0000u;
constexpr std::uint32_t kDebugFrameBorder = 0xFFFF0000u;
constexpr float kDebugFrameWidth = 3.0f;

} // namespace

// ---------------------------------------------------------------- painting

void SmartComponent::BeginExcludedRegion(juce::Graphics& g, bool overChildren) const
{
    g.saveState();
    LeaveOpenGLAreasOpen(g, overChildren);
    if (mExcludedRegion.w > 0.0f && mExcludedRegion.h > 0.0f)
    {
        const float W = static_cast<float>(getWidth());
        const float H = static_cast<float>(getHeight());
        g.excludeClipRegion(juce::Rectangle<int>(
            static_cast<int>(mExcludedRegion.x * W), static_cast<int>(mExcludedRegion.y * H),
            static_cast<int>(mExcludedRegion.w * W), static_cast<int>(mExcludedRegion.h * H)));
    }
}

void SmartComponent::paint(juce::Graphics& g)
{
    GuardGuiCallback("paint", this,
                     [&]
                     {
                         BeginExcludedRegion(g, false);
                         try
                         {
                             Paint(g);
                         }
                         catch (...)
                         {
                             g.restoreState();
                             throw;
                         }
                         g.restoreState();
                     });
}

void SmartComponent::paintOverChildren(juce::Graphics& g)
{
    GuardGuiCallback("paintOverChildren", this,
                     [&]
                     {
                         BeginExcludedRegion(g, true);
                         try
                         {
                             PaintDebugFrame(g);
                         }
                         catch (...)
                         {
                             g.restoreState();
                             throw;
                         }
                         g.restoreState();
                     });
}

// The default look: state fill, background image, border, text, extra
// drawables, then the foreground fill.
void SmartComponent::Paint(juce::Graphics& g)
{
    const bool disabled = IsDisabledInTree();
    const bool hovered = IsHovered();
    if (disabled)
        FillShape(g, false, false, mBgDisableColour, mBgGradient);
    else if (hovered)
        FillShape(g, isMouseButtonDown(false), true, mHoverColour, mBgGradient);
    else
        FillShape(g, false, false, UnsetColour(), mBgGradient);

    const std::string backgroundPath = GetBackgroundImagePath();
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    if (!backgroundPath.empty() && VelkaroImageManager::IsSvgFile(backgroundPath))
    {
        if (const juce::Drawable* svg =
                CSingleton<VelkaroImageManager>::GetInstance()->GetDrawable(backgroundPath))
        {
            // The image manager's drawable is shared by every component that
            // shows this file: recolouring it in place (and back) would change
            // the others' colours too, and lose any part that already had the
            // text colour. Each component recolours a copy of its own, made
            // again only when the file or the colour changes.
            const juce::Colour colour = GetTextColour();
            if (mRecolouredSvg == nullptr || mRecolouredSvgPath != backgroundPath ||
                mRecolouredSvgColour != colour)
            {
                mRecolouredSvg = svg->createCopy();
                mRecolouredSvg->replaceColour(juce::Colour(0xFF000000u), colour);
                mRecolouredSvgPath = backgroundPath;
                mRecolouredSvgColour = colour;
            }
            g.setColour(colour);
            mRecolouredSvg->drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, W, H),
                                       juce::RectanglePlacement::centred, 1.0f);
        }
    }
    else
    {
        const auto background = GetImage("bg-image");
        const auto hover = GetImage("bg-image-hover");
        const juce::Image* image = nullptr;
        if (hovered && hover != nullptr && hover->isValid())
            image = hover.get();
        else if (background != nullptr && background->isValid())
            image = background.get();
        if (image != nullptr)
        {
            juce::Graphics::ScopedSaveState state(g);
            if (mBgImageCorners)
            {
                const float offset = GetBorderOffset();
                juce::Path clip;
                clip.addRoundedRectangle(juce::Rectangle<float>(0.0f, 0.0f, W, H).reduced(offset),
                                         GetCornerSize());
                g.reduceClipRegion(clip);
            }
            g.drawImage(*image, 0, 0, getWidth(), getHeight(), 0, 0, image->getWidth(), image->getHeight());
        }
    }

    if (HasBorder())
    {
        juce::Rectangle<float> area;
        DrawOutline(g, GetBorderColour(), area, GetEffectiveBorderThickness());
    }
    DrawText(g, mEllipsize);
    for (const auto& drawable : mDrawableImages)
        drawable->Paint(g);
    if (!IsUnset(mForegroundColour))
        FillShape(g, !disabled && isMouseButtonDown(false), hovered, mForegroundColour, mFgGradient);
}

void SmartComponent::PaintDisabledOverlay(juce::Graphics& g)
{
    if (IsDisabledInTree() && !IsUnset(mDisableColour))
        FillShape(g, false, IsHovered(), mDisableColour, mFgGradient);
}

void SmartComponent::PaintDebugFrame(juce::Graphics& g)
{
    if (!mDebugFrameVisible)
        return;
    FillShape(g, false, false, juce::Colour(kDebugFrameFill), false);
    juce::Rectangle<float> area;
    DrawOutline(g, juce::Colour(kDebugFrameBorder), area, kDebugFrameWidth);
}

void SmartComponent::AddDrawableImage(std::unique_ptr<IDrawable> drawable)
{
    if (drawable == nullptr)
        return;
    drawable->SetSize(getWidth(), getHeight());
    mDrawableImages.push_back(std::move(drawable));
}

IDrawable* SmartComponent::FindDrawableImage(const std::string& name) const
{
    for (const auto& drawable : mDrawableImages)
        if (drawable->GetTitle() == name)
            return drawable.get();
    return nullptr;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
