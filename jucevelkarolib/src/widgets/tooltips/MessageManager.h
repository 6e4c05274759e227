#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/ParamTooltipEntry.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/tooltips/TooltipComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// One parameter's message for the popup. Field meanings here:
// paramId the parameter, title the label, text what is shown, kind the text
// colour as ARGB (0 or transparent white: the popup's own colour), spare
// non-zero when the message is the primary one, value the normalised value in
// decimal, displayName the parameter's name.
using ParamMessage = ParamTooltipEntry;

// The GUI's message display: a notification line living in the manager's
// parent (the anchor) and a speech-bubble popup put on the desktop next to
// the hovered control. The tooltip managers drive it. Timer 1 holds a timed
// notification. Everything runs on the GUI message thread.
class MessageManager : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::ISmartComponentListener,
                       public juce::MultiTimer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/MessageManager";
    static constexpr int kTimedNotificationTimer = 1;
    static constexpr int kRequestTimer = 0;
    static constexpr std::uint32_t kUnsetMessageColour = 0x00FFFFFFu;

    explicit MessageManager(const std::string& name);
    ~MessageManager() override;

    // "multiple_params" among the element's children makes the bound kind.
    static std::unique_ptr<MessageManager> Create(const Node* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);

    virtual void ShowPopupMessages(const std::vector<ParamMessage>& messages);
    virtual void ShowNotificationText(const std::string& text);
    void ShowTimedNotification(const std::string& text, int milliseconds);
    void timerCallback(int timerId) override;

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void UpdateAfterChildrenLoading() override;
    void parentHierarchyChanged() override;

    // Hides both displays at once: the line (emptied) and the popup.
    void HideDisplays();

    // ---- State read and written by the tooltip managers.
    bool IsPopupActive() const noexcept { return mPopupActive; }
    void SetPopupActive(bool on) noexcept { mPopupActive = on; }
    bool IsTextPopupActive() const noexcept { return mTextPopupActive; }
    void SetTextPopupActive(bool on) noexcept { mTextPopupActive = on; }
    bool IsPopupTargetSet() const noexcept { return mPopupTargetSet; }
    void SetPopupTargetSet(bool on) noexcept { mPopupTargetSet = on; }
    int GetDescriptionMode() const noexcept { return mDescriptionMode; }
    void SetDescriptionMode(int mode) noexcept { mDescriptionMode = mode; }
    const juce::Colour& GetPopupTextColour() const noexcept { return mPopupTextColour; }
    const juce::Colour& GetPopupBgColour() const noexcept { return mPopupBgColour; }
    bool GetShowParamDetails() const noexcept { return mShowParamDetails; }
    void SetShowParamDetails(bool on) noexcept { mShowParamDetails = on; }
    DeclarativeUI::SmartComponent& GetNotificationLine() noexcept { return mNotificationLine; }
    TooltipComponent& GetPopup() noexcept { return mPopup; }
    DeclarativeUI::SmartComponent* GetAnchor() const noexcept { return mAnchor.getComponent(); }
    float GetFontRatio() const noexcept { return mFontRatio; }

    // Places the popup beside k (the tooltip managers' mouse enter): anchor,
    // popup position and offsets from k, then a 350 ms opening delay.
    void PlacePopupFor(DeclarativeUI::SmartComponent& k);

protected:
    void SetNotificationLine(const std::string& text, bool force);
    // The line without the timed-text check; font and bounds are refreshed
    // even for an unchanged text.
    void ShowNotificationNow(const std::string& text);
    void ReadSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared);

private:
    void AdoptParent();

    DeclarativeUI::SmartComponent mNotificationLine;
    TooltipComponent mPopup;
    bool mShowParamDetails = false;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mAnchor;
    bool mPopupActive = false;
    bool mTextPopupActive = false;
    bool mPopupTargetSet = false;
    int mDescriptionMode = 0;
    juce::Colour mPopupBgColour{0u};
    juce::Colour mPopupTextColour{0u};
    float mFontRatio = 0.0f;
    // Cleared by the first text laid out in the popup after construction.
    bool mPopupNeverLaidOut = true;
};

} // namespace Velkaro::JuceVelkaroLib
