/*
 * Draws a wire-frame room whose extent and fill opacity follow two parameter values. The
 * constructor checks the ids and loads both values; later changes run through
 * UpdateFromParameters, which copies them into fields and requests a repaint. Paint works from
 * those copies and the current component size, so no geometry is kept between frames.
 */
#include "jucevelkarolib/src/widgets/effects/ReverbScreen.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

ReverbScreen::ReverbScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds, std::uint32_t colour)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds), mColour(colour)
{
    // UpdateFromParameters indexes ids 0 and 1 without a check of its own, so this test has to
    // come before that call.
    if (mParamIds.size() < 2)
        ThrowCException("reverb-screen " + name + " needs 2 parameters (room size, fill), has " +
                            std::to_string(mParamIds.size()),
                        {"ReverbScreen"});
    SetClickedOnPress(true);
    // The method is virtual, but during construction the call reaches this class's version, not an
    // override in a derived class.
    UpdateFromParameters();
}

std::unique_ptr<DeclarativeUI::SmartComponent> ReverbScreen::Create(const Node* node, const std::string& name,
                                                                    DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for reverb-screen " + name, {"ReverbScreen::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    std::uint32_t colour = kDefaultColour;
    if (const auto* found = element.Find("color"))
        colour = VColour::GetColourFromAttribute(found, shared).getARGB();
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    auto screen = std::make_unique<ReverbScreen>(name, shared.mGenerator, ids, colour);
    if (shared.mParamTooltipManager != nullptr)
        ParamTooltipManager::Register(shared, *screen, *screen, parameters);
    return screen;
}

void ReverbScreen::UpdateFromParameters()
{
    mSize = GetParameterController(mParamIds[0])->GetValue();
    mFillAmount = GetParameterController(mParamIds[1])->GetValue();
    repaint();
}

void ReverbScreen::OnParameterChanged(std::uint32_t)
{
    // Which id changed does not matter: both values are read again.
    UpdateFromParameters();
}

juce::Path ReverbScreen::RoomPath(int width, int height, float size)
{
    // Worked example for 200 x 100 at size 1: k = 1, ow = 200, oh = 100, dw = 20 and dh = 10. The
    // front wall covers x 0 to 180 and y 10 to 100, the back wall x 38 to 200 and y 0 to 81, so
    // together they span the component. At size 0, k is 0.5 and the room is centred at half that
    // width and height.
    const float k = size * 0.5f + 0.5f;
    const int ow = static_cast<int>(static_cast<float>(width) * k);
    const int oh = static_cast<int>(static_cast<float>(height) * k);
    const int dw = static_cast<int>(static_cast<float>(ow) * 0.1f);
    const int dh = static_cast<int>(static_cast<float>(oh) * 0.1f);
    const int x0 = (width - ow) / 2;
    const int y0 = (height - oh) / 2;
    // The back wall is nine tenths of the front one, pushed right by the
    // remaining tenth.
    const float backShare = 0.9f;
    const int x1 =
        static_cast<int>(static_cast<float>(dw + x0) + (1.0f - backShare) * static_cast<float>(ow - dw));
    const int wb = static_cast<int>(static_cast<float>(ow - dw) * backShare);
    const int hb = static_cast<int>(static_cast<float>(oh - dh) * backShare);

    juce::Path path;
    path.addRectangle(static_cast<float>(x0), static_cast<float>(y0 + dh), static_cast<float>(ow - dw),
                      static_cast<float>(oh - dh));
    path.addRectangle(static_cast<float>(x1), static_cast<float>(y0), static_cast<float>(wb),
                      static_cast<float>(hb));
    // Each edge is added as a thin closed shape, not a bare line, so it takes part in the fill as
    // well as in the stroke.
    auto join = [&path](int xa, int ya, int xb, int yb)
    {
        path.addLineSegment(juce::Line<float>(static_cast<float>(xa), static_cast<float>(ya),
                                              static_cast<float>(xb), static_cast<float>(yb)),
                            0.5f);
    };
    join(x0, y0 + dh, x1, y0);
    join(x0 + ow - dw, y0 + dh, x1 + wb, y0);
    join(x0, y0 + oh, x1, y0 + hb);
    join(x0 + ow - dw, y0 + oh, x1 + wb, y0 + hb);
    return path;
}

void ReverbScreen::Paint(juce::Graphics& g)
{
    const juce::Path room = RoomPath(getWidth(), getHeight(), mSize);
    const juce::Colour colour(mColour);
    const float alpha = mFillAmount * 0.5f;
    // The halving keeps a full amount translucent: 1 gives 0.5 and an alpha of 127 out of 255. The
    // two outer cases keep the cast within a byte for amounts below 0 or from 2 up.
    const juce::uint8 fillAlpha = alpha <= 0.0f ? 0
                                  : alpha >= 1.0f
                                      ? 255
                                      : static_cast<juce::uint8>(static_cast<int>(alpha * 255.996f));
    if (!room.isEmpty() && !g.getClipBounds().isEmpty())
    {
        g.setColour(colour.withAlpha(fillAlpha));
        g.fillPath(room);
    }
    g.setColour(colour);
    g.strokePath(room, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Velkaro::JuceVelkaroLib
