/*
 * Runs a question-and-answer exchange about the hovered control and merges the answer into the
 * notification line and the popup. SetHoveredParameter stores the control's id, label and value
 * and starts the request timer, timerCallback writes the id to the parameter at index 0, and the
 * answer arrives in OnParameterChanged for the parameter at index 1. The steps share
 * mHoveredDescription, whose content is the state: empty, kWaiting, ending in '@', or complete.
 * The ShowNotificationText and ShowPopupMessages overrides read that state to decide whether
 * incoming texts are shown, merged or dropped.
 */
#include "jucevelkarolib/src/widgets/tooltips/MessageManagerControlled.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <exception>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IViewControlled;

// The order of paramIds matters: index 0 is written with the hovered id and index 1 is listened to
// for the answer. MessageManager is the first base, so it is already constructed when
// IViewControlled receives this.
MessageManagerControlled::MessageManagerControlled(const std::string& name,
                                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                                   const std::vector<std::uint32_t>& paramIds)
    : MessageManager(name), IViewControlled(generator, paramIds, this)
{
}

MessageManagerControlled::~MessageManagerControlled()
{
    // Ends the ticks before the hover members that timerCallback reads are destroyed.
    stopTimer(kRequestTimer);
}

std::int32_t MessageManagerControlled::HoveredIdOf(IViewControlled& control)
{
    if (control.GetBindingCount() == 0)
        return -1;
    const int index = control.GetCurrentParamIndex();
    // A negative index means no current binding and falls back to the first. With bindings 12 and
    // 40, index 1 gives 40, index -1 gives 12, and index 2 is out of range and gives -1.
    const std::size_t chosen = index >= 0 ? static_cast<std::size_t>(index) : 0u;
    if (chosen >= control.GetBindingCount())
        return -1;
    return static_cast<std::int32_t>(control.GetBinding(chosen).paramId);
}

std::string MessageManagerControlled::ValueTextOf(IViewControlled& control)
{
    if (control.GetBindingCount() == 0)
        return {};
    const std::int32_t id = HoveredIdOf(control);
    return std::to_string(control.GetParamValue(static_cast<std::uint32_t>(id)));
}

void MessageManagerControlled::SetHoveredParameter(IViewControlled* control)
{
    DeclarativeUI::GuardGuiCallback("SetHoveredParameter", nullptr,
                                    [&]
                                    {
                                        if (control != nullptr)
                                        {
                                            const std::int32_t id = HoveredIdOf(*control);
                                            // Mouse moves call this repeatedly for one control.
                                            // Returning here keeps an answer that has already
                                            // arrived from being replaced by kWaiting. An unbound
                                            // control entered from rest also ends here, because
                                            // its id -1 equals the idle value.
                                            if (id == mHoveredParamId)
                                                return;
                                            mHovered = control;
                                            mHoveredOwner = control->GetOwner();
                                            mHoveredParamId = id;
                                            mHoveredDescription = kWaiting;
                                            mHoveredLabel =
                                                control->GetDisplayName(IViewControlled::kNoParamId);
                                            mHoveredParamName =
                                                control->GetParamName(static_cast<std::uint32_t>(id));
                                            mHoveredValue = ValueTextOf(*control);
                                            // The id is not written at once but on the first tick,
                                            // so a control crossed in less than 20 ms is never
                                            // asked about.
                                            startTimer(kRequestTimer, 20);
                                            return;
                                        }

                                        // The hover state is emptied before
                                        // ShowNotificationText("") runs: that override would
                                        // otherwise still find a description and return without
                                        // passing the empty text to the base class.
                                        mHovered = nullptr;
                                        mHoveredOwner = nullptr;
                                        mHoveredParamId = -1;
                                        // The next hover asks again, even for the
                                        // parameter asked last: its answer was
                                        // forgotten with it.
                                        mWrittenRequestId.reset();
                                        mHoveredDescription.clear();
                                        mHoveredValue.clear();
                                        mHoveredParamName.clear();
                                        if (!IsPopupActive() && !IsTextPopupActive())
                                            ShowNotificationText("");
                                        if (GetNotificationLine().isVisible() || GetPopup().isVisible())
                                        {
                                            // A timed notification still has time to run, so only
                                            // the asking stops and the displays stay up.
                                            if (isTimerRunning(kTimedNotificationTimer))
                                            {
                                                stopTimer(kRequestTimer);
                                                return;
                                            }
                                            HideDisplays();
                                        }
                                        stopTimer(kRequestTimer);
                                    });
}

void MessageManagerControlled::timerCallback(int timerId)
{
    // Other timer ids, such as the timed notification's, belong to the base class.
    if (timerId != kRequestTimer)
    {
        MessageManager::timerCallback(timerId);
        return;
    }
    DeclarativeUI::GuardGuiCallback(
        "timerCallback", nullptr,
        [&]
        {
            // A hovered control destroyed while hovered is no longer asked.
            if (mHovered != nullptr && mHoveredOwner.getComponent() == nullptr)
                mHovered = nullptr;
            // Read again on each tick so that the popup built when the answer arrives carries a
            // recent value, not the one from the start of the hover.
            mHoveredValue = mHovered != nullptr ? ValueTextOf(*mHovered) : std::string();
            // The request parameter changes only when another parameter is
            // hovered: writing it every tick would flood the host and the undo
            // history with edits of one value.
            if (mWrittenRequestId != mHoveredParamId)
            {
                mWrittenRequestId = mHoveredParamId;
                SetParamValue(GetParamIdFromIdx(0), false, static_cast<float>(mHoveredParamId));
            }
        });
}

void MessageManagerControlled::OnParameterChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", nullptr,
                                    [&]
                                    {
                                        // An answer that comes in after the pointer left has no
                                        // hovered id to belong to and is ignored.
                                        if (mHoveredParamId == -1 || paramId != GetParamIdFromIdx(1))
                                            return;
                                        mHoveredDescription = GetParamValueText(paramId);
                                        // The text is stored either way, but one ending in '@' is
                                        // not displayed yet: ShowNotificationText or
                                        // ShowPopupMessages finishes it with the next text they
                                        // receive.
                                        if (mHoveredDescription.empty() || mHoveredDescription.back() == '@')
                                            return;
                                        if (IsPopupActive() || IsTextPopupActive())
                                        {
                                            ParamMessage message;
                                            message.paramId = static_cast<std::uint32_t>(mHoveredParamId);
                                            message.title = mHoveredLabel;
                                            message.text = mHoveredDescription;
                                            message.kind = static_cast<std::int32_t>(kUnsetMessageColour);
                                            message.value = mHoveredValue;
                                            message.displayName = mHoveredParamName;
                                            // The qualified call is needed: the override in this
                                            // class would drop the message, since a complete
                                            // description is stored by now.
                                            MessageManager::ShowPopupMessages({message});
                                            // The popup already carries the description, so the
                                            // line shows the label alone.
                                            if (GetDescriptionMode() == 0)
                                                ShowNotificationNow(mHoveredLabel);
                                            return;
                                        }
                                        if (GetDescriptionMode() == 0)
                                            ShowNotificationNow(mHoveredLabel + ": " + mHoveredDescription);
                                    });
}

void MessageManagerControlled::ShowNotificationText(const std::string& text)
{
    const int mode = GetDescriptionMode();
    const bool answered = !mHoveredDescription.empty() && mHoveredDescription != kWaiting;
    // Mode 2 puts the answer first and the incoming text in brackets: label "Cutoff", answer
    // "Filter edge" and text "in Hz" give "Cutoff: Filter edge [in Hz]".
    if (mode == 2 && answered)
    {
        std::string line = mHoveredLabel + ": " + mHoveredDescription;
        if (!text.empty())
            line += " [" + text + "]";
        ShowNotificationNow(line);
        return;
    }
    if (mode == 0 && !mHoveredDescription.empty() && mHoveredDescription.back() == '@')
    {
        // The marker is overwritten, so an answer is completed once: "Filter edge@" with "1.2 kHz"
        // becomes "Filter edge, 1.2 kHz". Later calls then stop at the check below instead of
        // appending again.
        mHoveredDescription.back() = text.empty() ? ' ' : ',';
        mHoveredDescription += " " + text;
        // A running timed notification keeps the line; the description is completed in memory all
        // the same.
        if (GetAnchor() != nullptr && !isTimerRunning(kTimedNotificationTimer))
        {
            SetNotificationLine(mHoveredDescription, false);
            GetNotificationLine().setVisible(true);
        }
        return;
    }
    // Outside mode 1 the line belongs to the answer from the moment the hover is stored, kWaiting
    // included, so label and value texts sent meanwhile are dropped.
    if (mHoveredParamId != -1 && !mHoveredDescription.empty() && mode != 1)
        return;
    MessageManager::ShowNotificationText(text);
}

void MessageManagerControlled::ShowPopupMessages(const std::vector<ParamMessage>& messages)
{
    // An answer ending in '@' becomes the first popup entry, without its marker, and the caller's
    // messages follow it. The stored description is not changed here.
    if (!mHoveredDescription.empty() && mHoveredDescription.back() == '@')
    {
        std::vector<ParamMessage> list;
        ParamMessage first;
        first.paramId = static_cast<std::uint32_t>(mHoveredParamId);
        first.title = mHoveredLabel;
        first.text = mHoveredDescription.substr(0, mHoveredDescription.size() - 1);
        first.kind = static_cast<std::int32_t>(kUnsetMessageColour);
        list.push_back(first);
        list.insert(list.end(), messages.begin(), messages.end());
        MessageManager::ShowPopupMessages(list);
        return;
    }
    // Without a hover or a description this acts as the plain manager. kWaiting is neither empty
    // nor ends in '@', so messages sent while the answer is pending are held back too.
    if (mHoveredParamId == -1 || mHoveredDescription.empty())
    {
        MessageManager::ShowPopupMessages(messages);
        return;
    }
    // A complete description is showing: it stays.
}

} // namespace Velkaro::JuceVelkaroLib
