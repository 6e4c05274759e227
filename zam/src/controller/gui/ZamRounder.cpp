/*
 * Turns one parameter into a whole number with its unit that a vertical drag steps up and down.
 * Create resolves the parameter and fills in the first text; after that OnParameterChanged
 * rewrites the text from the controller. A drag runs through mouseDown, mouseDrag and mouseUp,
 * which share mDragStartValue and mDragging and write to the controller between its BeginEdit and
 * EndEdit. The mouse handlers do their own part inside GuardGuiCallback, then pass the event on to
 * ParamTextDisplay.
 */
#include "zam/src/controller/gui/ZamRounder.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "zam/src/controller/gui/ZamZoneBinding.h"

namespace Velkaro::Zam
{

ZamRounder::~ZamRounder() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamRounder::Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for rounder " + name, {kSource});
    const UIBuilderUtils::ElementReader reader(node, shared);
    std::string suffix;
    // The zone-param attribute is required only of an element that names a zone.
    if (ZamZoneBinding::ReadZone(*node, name, shared) != 0)
        suffix = reader.RequiredString(kZoneParamAttribute, name);
    const ZamZoneBinding binding(*node, name, shared, {{suffix, ""}});
    const std::uint32_t id = binding.GetSingleParamId(name, shared, kSource);
    auto rounder = std::make_unique<ZamRounder>(name, shared.mGenerator, id);
    // Called once by hand so that the widget has its text before the parameter first changes.
    rounder->OnParameterChanged(id);
    return rounder;
}

float ZamRounder::GetRoundedValue()
{
    auto* controller = GetParameterController(kNoParamId);
    if (controller == nullptr)
        return 0.0f;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::round(controller->GetMapping().NormalizedToPlain(controller->GetValue()));
}

void ZamRounder::OnParameterChanged(std::uint32_t)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback("OnParameterChanged", this,
                                                    [&]
                                                    {
                                                        auto* controller = GetParameterController(kNoParamId);
                                                        if (controller == nullptr)
                                                            return;
                                                        const std::string unit = controller->GetUnit();
                                                        // The integer cast drops the decimals and the sign
                                                        // of a negative zero: -0.3 rounds to -0.0 and shows
                                                        // as 0.
                                                        std::string text = std::to_string(
                                                            static_cast<long long>(GetRoundedValue()));
                                                        if (!unit.empty())
                                                            text += " " + unit;
                                                        SetText(text);
                                                        repaint();
                                                    });
}

void ZamRounder::mouseDown(const juce::MouseEvent& event)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback("mouseDown", this,
                                                    [&]
                                                    {
                                                        auto* controller = GetParameterController(kNoParamId);
                                                        if (controller == nullptr)
                                                            return;
                                                        // The drag counts from the rounded value, so a
                                                        // parameter at 2.4 starts from 2 and its first write
                                                        // is already whole.
                                                        mDragStartValue = GetRoundedValue();
                                                        mDragging = true;
                                                        controller->BeginEdit();
                                                    });
    ParamTextDisplay::mouseDown(event);
}

void ZamRounder::mouseDrag(const juce::MouseEvent& event)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "mouseDrag", this,
        [&]
        {
            auto* controller = GetParameterController(kNoParamId);
            if (!mDragging || controller == nullptr)
                return;
            const auto mapping = controller->GetMapping();
            // Screen y grows downwards, hence the minus. Integer division cuts towards zero: 20
            // pixels up give 20 / 8 = 2 units, 7 pixels either way give none. The distance is
            // measured from the press, not from the last event, so slow moves lose nothing.
            const int units = -event.getDistanceFromDragStartY() / kPixelsPerUnit;
            // Rounding the ends inwards keeps the result whole and in range: -24.5 to 24.5 allows
            // -24 to 24. The min and max accept a mapping whose ends are reversed.
            const float lower = std::ceil(std::min(mapping.mMin, mapping.mMax));
            const float upper = std::floor(std::max(mapping.mMin, mapping.mMax));
            const float plain = std::clamp(mDragStartValue + static_cast<float>(units), lower, upper);
            const float normalised = mapping.PlainToNormalized(plain);
            // Several pixels map to the same unit; a value the parameter already has is not
            // written again.
            if (normalised != controller->GetValue())
                controller->SetValue(true, normalised);
        });
    ParamTextDisplay::mouseDrag(event);
}

void ZamRounder::mouseUp(const juce::MouseEvent& event)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback("mouseUp", this,
                                                    [&]
                                                    {
                                                        auto* controller = GetParameterController(kNoParamId);
                                                        // Ends only an edit that mouseDown began. The flag
                                                        // is cleared even without a controller, so a later
                                                        // drag cannot run on from this one.
                                                        if (mDragging && controller != nullptr)
                                                            controller->EndEdit();
                                                        mDragging = false;
                                                    });
    ParamTextDisplay::mouseUp(event);
}

} // namespace Velkaro::Zam
