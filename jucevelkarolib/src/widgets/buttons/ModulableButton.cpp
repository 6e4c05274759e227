/*
 * Lets one button serve two parameters: binding 0 is the on/off value and binding 1 the modulation
 * switch, with mModulated choosing which of them a click changes. An optional binding 2 reports a
 * four-valued feedback state that selects the image, the tooltip text and whether the button is
 * enabled. Create checks the bindings before Init. Parameter changes, Create and
 * SetModulationState all go through OnParamValueChanged, which updates the cached state and sends
 * HasModulation.
 */
#include "jucevelkarolib/src/widgets/buttons/ModulableButton.h"

#include <algorithm>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

ModulableButton::ModulableButton(const std::string& name, bool toggle,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& paramIds)
    : ButtonControlled(name, toggle, generator, paramIds)
{
    RegisterSignal("HasModulation", DeclarativeUI::e_void_int, &mHasModulationSignal);
}

// The bindings must exist as soon as the constructor returns, because the parameter checks below
// read them before Init is called.
std::unique_ptr<DeclarativeUI::SmartComponent>
ModulableButton::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for modbutton " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    if (ids.size() < 2)
        ThrowCException("ModulableButton need a param for the on/off value and a param for the modulation.",
                        {kSource});
    const ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    auto button = std::make_unique<ModulableButton>(name, toggle.mIsToggle, shared.mGenerator, ids);
    // A missing controller fails the check as well, so a button that passes has a controller at
    // each tested index.
    const auto discreteWith = [&](std::size_t index, int count)
    {
        DeclarativeUI::IParameterController* controller = button->BoundController(index);
        return controller != nullptr && controller->IsDiscrete() && controller->GetItemCount() == count;
    };
    if (!discreteWith(1, 2))
        ThrowCException("ModulableButton: Mod Amount must be a On/Off parameter.", {kSource});
    if (ids.size() >= 3)
    {
        // The four items become mFeedbackState 0 to 3; 1 and 2 are the assigned states, off and
        // on, which get images of their own.
        if (!discreteWith(2, 4))
            ThrowCException("ModulableButton: Feedback param must have 4 discrete values: Off, Not Assigned "
                            "Off, Note Assigned On, and On.",
                            {kSource});
        button->mHasFeedback = true;
    }
    button->Init(node, name, shared, toggle, parameters);
    button->InitMidiAssignables(shared.mMidiAssignmentManager, button.get());
    const UIBuilderUtils::ElementReader element(node, shared);
    button->mModulationColour = element.Colour("mod-color", juce::Colour(kDefaultModulationArgb));
    for (const char* image : {"img-assigned-on", "img-assigned-off"})
    {
        const std::string path = element.String(image, "");
        if (!path.empty())
            button->AddImage(image, path, true);
    }
    // Reads the feedback parameter's present item, so that image and enabled state fit before any
    // change is reported. It needs mHasFeedback, set above, or the call would fall through to
    // ButtonControlled.
    if (button->mHasFeedback)
        button->OnParamValueChanged(ids[2]);
    return button;
}

// An index past the bindings gives null instead of an invalid access, so callers can probe for
// optional bindings.
DeclarativeUI::IParameterController* ModulableButton::BoundController(std::size_t index) const
{
    return index < GetBindingCount() ? GetBinding(index).controller.get() : nullptr;
}

bool ModulableButton::ModulationOn()
{
    DeclarativeUI::IParameterController* controller = BoundController(1);
    return controller != nullptr && controller->GetValue() > 0.0f;
}

// In feedback states 1 and 2 something else drives the on/off value, so the button is locked,
// except in modulation view, where clicks go to binding 1. State 2 without modulation view is
// disabled; SetModulationState(1) enables it again.
void ModulableButton::ApplyEnabledRule()
{
    setEnabled(mModulated || mFeedbackState == 0 || mFeedbackState == 3);
}

// Any nonzero state counts as on, and repeating the current one does nothing.
void ModulableButton::SetModulationState(int state)
{
    const bool modulated = state != 0;
    if (modulated == mModulated)
        return;
    // The flag must change before the call below, which ignores the modulation parameter while
    // mModulated is false. Entering thus announces the parameter's value as 0 or 1, while leaving
    // announces nothing there and needs the explicit 0 at the end.
    mModulated = modulated;
    OnParamValueChanged(ModulationId());
    ApplyEnabledRule();
    repaint();
    if (!mModulated)
        mHasModulationSignal(0);
}

void ModulableButton::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

void ModulableButton::OnParamValueChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", getName().toStdString(),
                                    [&]
                                    {
                                        if (GetBindingCount() >= 2 && paramId == ModulationId())
                                        {
                                            // Outside modulation view the change is dropped;
                                            // SetModulationState reads the value afresh when the
                                            // view is entered.
                                            if (!mModulated)
                                                return;
                                            mHasModulationSignal(ModulationOn() ? 1 : 0);
                                            repaint();
                                            return;
                                        }
                                        // Create sets mHasFeedback only after finding a controller
                                        // at index 2, which is why it is used here without a null
                                        // test.
                                        if (mHasFeedback && GetBindingCount() >= 3 &&
                                            paramId == GetParamIdFromIdx(2))
                                        {
                                            const int state = BoundController(2)->GetItemIndex();
                                            if (state == mFeedbackState)
                                                return;
                                            mFeedbackState = state;
                                            ApplyEnabledRule();
                                            repaint();
                                            return;
                                        }
                                        ButtonControlled::OnParameterChanged(paramId);
                                    });
}

void ModulableButton::ToggleModulation()
{
    if (DeclarativeUI::IParameterController* controller = BoundController(1))
        controller->SetValue(true, ModulationOn() ? 0.0f : 1.0f);
}

// Carries the toggle state into binding 0. The parameter gets the inverted value where inversion
// is set, but the signal carries the state's own: with the toggle on and inverted, the off value
// is written and the on value announced.
void ModulableButton::UpdateParameterFromState()
{
    DeclarativeUI::IParameterController* controller = BoundController(0);
    if (controller == nullptr || IsMidiOnly())
        return;
    const float target = (GetToggleState() != IsInverted()) ? GetOnValue() : GetOffValue();
    // An unchanged value returns here, with neither an edit gesture nor a signal.
    if (ClampedValue() == target)
        return;
    controller->BeginEdit();
    controller->SetValue(true, target);
    controller->EndEdit();
    // Announced as every bound button announces it: the state's own value.
    if (auto* signal = GetValueChangedWithIdSignal())
        (*signal)(static_cast<int>(GetParamIdFromIdx(0)), GetToggleState() ? GetOnValue() : GetOffValue());
}

// In modulation view a non-toggle button flips the modulation on the press and a toggle button on
// the release, so one click flips it once in either case.
void ModulableButton::mouseDown(const juce::MouseEvent& event)
{
    if (!mModulated)
    {
        ButtonControlled::mouseDown(event);
        return;
    }
    if (IsDisabledInTree())
        return;
    DeclarativeUI::GuardGuiCallback(
        "mouseDown", getName().toStdString(),
        [&]
        {
            // The click is reported before the learn display is checked; if the display is active
            // after that, the press changes nothing.
            GetParameterController(kNoParamId)->OnControlClicked(IsPopupClick(event), false);
            if (IsLearnDisplayActive())
                return;
            if (!IsToggle())
                ToggleModulation();
            // SmartComponent is called directly, skipping ButtonControlled, whose handling would
            // treat the press as one for the on/off value.
            SmartComponent::mouseDown(event);
        });
}

void ModulableButton::mouseUp(const juce::MouseEvent& event)
{
    if (!mModulated)
    {
        ButtonControlled::mouseUp(event);
        return;
    }
    DeclarativeUI::GuardGuiCallback("mouseUp", getName().toStdString(),
                                    [&]
                                    {
                                        if (IsDisabledInTree() || IsLearnDisplayActive())
                                            return;
                                        if (IsToggle())
                                            ToggleModulation();
                                        SmartComponent::mouseUp(event);
                                    });
}

// Layers the state image, the modulation shape with its outline, and the MIDI learn overlay, in
// that order. Feedback states 1 and 2 replace the toggle image.
void ModulableButton::Paint(juce::Graphics& g)
{
    VelkaroImageManager::ImageHandle image;
    if (mFeedbackState == 1)
        image = GetImage("img-assigned-off");
    else if (mFeedbackState == 2)
        image = GetImage("img-assigned-on");
    else
        image = GetStateImage(GetToggleState());
    // A missing or invalid image becomes null, which the overlay code below tests for.
    const juce::Image* raw = image != nullptr && image->isValid() ? image.get() : nullptr;
    PaintImage(g, raw);
    if (mModulated && GetBindingCount() >= 2 && ModulationOn())
    {
        FillShape(g, false, IsHovered(), mModulationColour, false);
        DrawDefaultOutline(g);
    }
    // A negative current index falls back to binding 0, and the test after it protects GetBinding
    // when there are no bindings.
    const std::size_t index = static_cast<std::size_t>(std::max(0, GetCurrentParamIndex()));
    if (index >= GetBindingCount())
        return;
    if (GetBinding(index).midi.PaintLearnOverlay(g))
    {
        // The final true makes drawImage fill the image's alpha channel with the current brush, so
        // the overlay follows the button's outline. With no image, or one that counts as
        // transparent, there is no outline to follow and the whole rectangle is filled.
        if (raw == nullptr || VelkaroImageManager::IsImageTransparent(*raw))
            g.fillRect(getLocalBounds());
        else
            g.drawImage(*raw, 0, 0, getWidth(), getHeight(), 0, 0, raw->getWidth(), raw->getHeight(), true);
    }
}

// In feedback states 1 and 2 the text comes from the feedback and not from the on/off parameter,
// whose id, title and kind are kept from the base entry. State 2 reads "On", with the ASSIGN note
// added outside modulation view.
void ModulableButton::CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries)
{
    entries.clear();
    if (mFeedbackState == 1 || mFeedbackState == 2)
    {
        std::vector<ParamTooltipEntry> defaults;
        ButtonControlled::CollectParamSnapshot(defaults);
        ParamTooltipEntry entry;
        if (!defaults.empty())
        {
            entry.paramId = defaults.front().paramId;
            entry.title = defaults.front().title;
            entry.kind = defaults.front().kind;
        }
        entry.text = mFeedbackState == 2 ? "On" : "Off";
        if (!mModulated)
            entry.text += " (Controlled by an ASSIGN source)";
        entries.push_back(std::move(entry));
    }
    else
        ButtonControlled::CollectParamSnapshot(entries);
    // Modulation view appends a second entry after the button's own: feedback state 2 with
    // modulation off gives "On" and then "Off".
    if (mModulated && GetBindingCount() >= 2)
    {
        ParamTooltipEntry entry;
        entry.paramId = ModulationId();
        entry.title = BoundController(1)->GetDisplayName();
        entry.kind = DefaultTooltipKind.load();
        entry.text = ModulationOn() ? "On" : "Off";
        entries.push_back(std::move(entry));
    }
}

} // namespace Velkaro::JuceVelkaroLib
