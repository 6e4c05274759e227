/*
 * Widgets that edit one MIDI assignment in place: a channel menu, a controller number box and a
 * slider for one end of the range. They hold a controller/channel pair as their key and read the
 * parameter and range behind it from the manager. The channel menu and the number box turn user
 * input into a new pair and hand it to MoveAssignment, which clears, reassigns and restores the
 * range in a fixed order. The slider writes its own end and formats the value through the
 * parameter's controller.
 */
#include "jucevelkarolib/src/midilearn/MidiAssignmentRowWidgets.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "basictools/StringUtils.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/midi/IMidiAssignmentManager.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;

namespace
{

constexpr std::int32_t kLearnRowChannelCount = static_cast<std::int32_t>(MidiAssignmentConfig::kNbChannels);
// Aftertouch (128) and pitch bend (129) are learned, never typed.
constexpr std::int32_t kLearnRowHighestTypedController = 127;

struct LearnRowAssignment
{
    std::int32_t paramId = -1;
    float minimum = 0.0f;
    float maximum = 1.0f;
};

// The user's working configuration at a pair; parameter -1 and the full
// range when nothing is assigned there.
LearnRowAssignment ReadLearnRowAssignment(const IMidiAssignmentManager& manager, std::int32_t controller,
                                          std::int32_t channel)
{
    LearnRowAssignment a;
    bool relative = false;
    std::int32_t takeover = 0;
    // The relative flag and takeover are fetched only because the call needs somewhere to put
    // them. On failure a fresh record is returned, so values the call may have half filled in are
    // dropped.
    if (!manager.GetAssignment(controller, channel, a.paramId, a.minimum, a.maximum, relative, takeover, 0))
        return LearnRowAssignment{};
    return a;
}

TextBox::STextBoxAttribute LearnRowControllerBoxAttributes()
{
    TextBox::STextBoxAttribute record;
    record.editable = true;
    const juce::Colour clear(0x00FFFFFFu);
    record.highlightColour = clear;
    record.highlightedTextColour = clear;
    record.focusedBorderColour = clear;
    return record;
}

} // namespace

void MidiAssignementWidgetBase::MoveAssignment(std::int32_t newController, std::int32_t newChannel)
{
    // Both pairs are read before anything is changed, since the clearing steps below would lose
    // the range that has to be restored.
    const LearnRowAssignment own = ReadLearnRowAssignment(*mAssignmentManager, mController, mChannel);
    if (own.paramId == -1)
        return;
    const LearnRowAssignment target = ReadLearnRowAssignment(*mAssignmentManager, newController, newChannel);
    // The notifications of the steps below would have the list destroy this
    // widget with its row's lost assignment; the flag keeps it.
    mBusy = true;
    // Example: parameter 7 sits at controller 10 with range 0.2 to 0.8 and moves to controller 11,
    // held by parameter 9. First 9 is cleared, then 7 is cleared, then 7 is assigned to 11, and
    // last the range 0.2 to 0.8 is written to the new pair.
    if (target.paramId != -1)
        mAssignmentManager->SetMIDICCAssigned(static_cast<std::uint32_t>(target.paramId), -1, -1, false,
                                              true);
    const auto param = static_cast<std::uint32_t>(own.paramId);
    mAssignmentManager->SetMIDICCAssigned(param, -1, -1, false, true);
    mAssignmentManager->SetMIDICCAssigned(param, newController, newChannel, false, true);
    mAssignmentManager->SetAssignmentRange(newController, newChannel, own.minimum, own.maximum);
    // The pair is written last, so it wins over a SetController call made by the list during the
    // notifications.
    mController = newController;
    mChannel = newChannel;
    mBusy = false;
}

// ---------------------------------------------------------------- channel

MidiAssignementChannel::MidiAssignementChannel(const std::string& name, IMidiAssignmentManager& manager,
                                               std::int32_t controller, std::int32_t channel)
    : MidiAssignementWidgetBase(manager, controller, channel), SmartComponent(name)
{
}

MidiAssignementChannel::~MidiAssignementChannel() = default;

juce::PopupMenu MidiAssignementChannel::BuildMenu()
{
    juce::PopupMenu menu;
    // JUCE reports 0 for a dismissed menu, so ids start at 1: channel 0 gets id 1 and the label
    // "1", channel 9 gets id 10 and "10".
    for (std::int32_t channel = 0; channel < kLearnRowChannelCount; ++channel)
        menu.addItem(channel + 1, juce::String(channel + 1), true, false);
    return menu;
}

void MidiAssignementChannel::HandleMenuChoice(int id)
{
    if (id < 1 || id > kLearnRowChannelCount || id - 1 == mChannel)
        return;
    MoveAssignment(mController, id - 1);
}

void MidiAssignementChannel::mouseUp(const juce::MouseEvent& event)
{
    // Taken before the base call, because handlers run by it may delete this widget; no member may
    // be touched until the check below.
    const juce::Component::SafePointer<MidiAssignementChannel> self(this);
    SmartComponent::mouseUp(event);
    if (self == nullptr)
        return;
    GuardGuiCallback("mouseUp", this,
                     [this, self]
                     {
                         LaunchPopupMenu(BuildMenu(), juce::PopupMenu::Options().withTargetComponent(this),
                                         [self](int id)
                                         {
                                             // The answer can arrive after the list has destroyed
                                             // the widget, so the callback works through the safe
                                             // pointer and not through this.
                                             if (self == nullptr)
                                                 return;
                                             GuardGuiCallback("channel menu", self.getComponent(),
                                                              [&] { self->HandleMenuChoice(id); });
                                         });
                     });
}

// ---------------------------------------------------------------- controller number

MidiAssignementCC::MidiAssignementCC(const std::string& name, IMidiAssignmentManager& manager,
                                     std::int32_t controller, std::int32_t channel)
    : MidiAssignementWidgetBase(manager, controller, channel),
      TextBox(name, LearnRowControllerBoxAttributes())
{
    SetText(std::to_string(controller));
}

MidiAssignementCC::~MidiAssignementCC() = default;

std::int32_t MidiAssignementCC::ControllerOfText(const std::string& text)
{
    std::int32_t number = 0;
    for (const char c : text)
    {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
            break;
        // Capping at 128 inside the loop keeps long input from overflowing: "300" goes 3, 30, 128
        // and is returned as 127, while "12a4" stops at the letter and gives 12.
        number = std::min(number * 10 + (c - '0'), kLearnRowHighestTypedController + 1);
    }
    return std::min(number, kLearnRowHighestTypedController);
}

void MidiAssignementCC::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    const juce::Component::SafePointer<MidiAssignementCC> self(this);
    TextBox::textEditorReturnKeyPressed(editor);
    if (self == nullptr)
        return;
    GuardGuiCallback("textEditorReturnKeyPressed", this,
                     [this]
                     {
                         const std::int32_t number = ControllerOfText(GetValue());
                         // Return on an unchanged number leaves the assignment alone; a move would
                         // make it absolute again.
                         if (number != mController)
                             MoveAssignment(number, mChannel);
                     });
}

// ---------------------------------------------------------------- range slider

MidiMinMaxSlider::MidiMinMaxSlider(const std::string& name, IMidiAssignmentManager& manager,
                                   DeclarativeUI::IParameterController* controller,
                                   std::int32_t midiController, std::int32_t channel, std::int32_t kind)
    : IUncontrolledSlider(name), mAssignmentManager(&manager), mParamController(controller),
      mController(midiController), mChannel(channel), mKind(kind)
{
    ReadValue();
}

MidiMinMaxSlider::~MidiMinMaxSlider() = default;

void MidiMinMaxSlider::SetValue(float value)
{
    GuardGuiCallback("SetValue", this,
                     [this, value]
                     {
                         // The other end is read afresh from the manager, so a change made there
                         // since this slider was built is kept. With a range of 0.2 to 0.8,
                         // dragging the maximum to 0.5 writes 0.2 to 0.5.
                         const LearnRowAssignment a =
                             ReadLearnRowAssignment(*mAssignmentManager, mController, mChannel);
                         if (mKind == kMaximum)
                             mAssignmentManager->SetAssignmentRange(mController, mChannel, a.minimum, value);
                         else if (mKind == kMinimum)
                             mAssignmentManager->SetAssignmentRange(mController, mChannel, value, a.maximum);
                         mValue = value;
                         SetText(ValueText(value));
                     });
}

void MidiMinMaxSlider::ReadValue()
{
    const LearnRowAssignment a = ReadLearnRowAssignment(*mAssignmentManager, mController, mChannel);
    mValue = mKind == kMaximum ? a.maximum : (mKind == kMinimum ? a.minimum : 0.0f);
    SetText(ValueText(mValue));
    repaint();
}

std::string MidiMinMaxSlider::ValueText(float value) const
{
    if (mParamController == nullptr)
        return {};
    // The mapping inverts, clamps, follows the curve and scales onto the
    // parameter's range (unless the curve yields plain values itself).
    const MappingTools::ParamMapping mapping = mParamController->GetMapping();
    // A list (a key's name, a mode) shows the item at that end, as the
    // parameter's own read-out does.
    if (const int items = mParamController->GetItemCount(); items > 0)
    {
        const std::vector<std::string>& names = mParamController->GetItemNames();
        // NaN is the only value unequal to itself; it becomes 0 here because clamp would let it
        // through and converting it to int is undefined.
        const float position = std::clamp(value == value ? value : 0.0f, 0.0f, 1.0f);
        const float scaled = (mapping.mInverted ? 1.0f - position : position) * static_cast<float>(items);
        // With 4 items, 0.6 scales to 2.4 and picks index 2, or to 1.6 and index 1 when inverted.
        // A position of 1.0 scales to 4 and is pulled back to the last index, 3.
        const int index = std::clamp(static_cast<int>(scaled), 0, items - 1);
        // If there are fewer names than items, the value falls through to the text forms below.
        if (static_cast<std::size_t>(index) < names.size())
            return names[static_cast<std::size_t>(index)];
    }
    // A pan reads as its side, a fraction in percent, as the host shows them.
    if (std::string text = mParamController->GetValueTextAt(value); !text.empty())
        return text;
    return FloatToString(mapping.NormalizedToPlain(value), mapping.mSteps) + mParamController->GetUnit();
}

} // namespace Velkaro::JuceVelkaroLib
