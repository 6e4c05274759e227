#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace Velkaro::JuceVelkaroLib
{
class ITextToSpeechManager;
namespace DeclarativeUI
{
class UIBuilder;
}
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

class BaseParameter;
class InstrumentParamDescProxy;
class ParamValue;

// What the display asks of the plug-in object it belongs to. Message thread.
class IHardwareDisplayOwner
{
public:
    virtual const InstrumentParamDescProxy& GetDescriptorProxy() const = 0;
    // The full id of a slot's reserved internal parameter (by its index
    // among the reserved names) in out; false without it.
    virtual bool GetReservedInternalParamId(std::uint32_t index, std::int32_t* out,
                                            std::uint32_t slot) const = 0;
    // Sets a value as the plug-in's own change (no host or undo origin).
    virtual void SetInternalParamValue(std::uint32_t paramId, ParamValue& value) = 0;
    // A MIDI controller helper whose controller drives another parameter.
    virtual bool IsMidiCCHelperUnassigned(std::uint32_t helperId) const = 0;
    virtual BaseParameter* FindParameter(std::uint32_t paramId) = 0;
    virtual void GetParamData(std::uint32_t paramId, std::uint32_t* size, const void** data) = 0;
    // Null while the slot's editor is not built.
    virtual JuceVelkaroLib::DeclarativeUI::UIBuilder* GetUIBuilder(std::uint32_t slot) const = 0;
    // Null without a preset browser.
    virtual JuceVelkaroLib::ITextToSpeechManager* GetTextToSpeech() const = 0;

protected:
    ~IHardwareDisplayOwner() = default;
};

// What the current controller keyboard's display shows (two lines of 16
// characters separated by "\n") and the GUI's message line beside it. The
// plug-in object embeds one. A parameter edit builds both texts at once;
// they go out at most every 100 ms during a burst of edits (timer 1) and
// once more 500 ms after the last one (timer 2), on the message thread. The
// display text reaches the hardware as the value of the reserved "Hardware
// Display" parameter, which the current controller's "lcd" action follows.
// With speech on, a refresh also speaks the parameter's name (when it is a
// new one, or after a pause of more than two seconds) and then its value,
// once the name has had time to be heard.
class OutputHWDisplay : public juce::MultiTimer
{
public:
    static constexpr int kBurstTimer = 1;
    static constexpr int kSettleTimer = 2;
    static constexpr int kBurstMs = 100;
    static constexpr int kSettleMs = 500;
    static constexpr std::size_t kLineLength = 16;
    // The same parameter's name is spoken again after this pause.
    static constexpr std::chrono::milliseconds kNameRepeatPause{2000};
    // The value waits this long behind the name.
    static constexpr int kValueSpeechDelayMs = 300;

    explicit OutputHWDisplay(IHardwareDisplayOwner* owner) : mOwner(owner) {}
    ~OutputHWDisplay() override { StopRefresh(); }
    OutputHWDisplay(const OutputHWDisplay&) = delete;
    OutputHWDisplay& operator=(const OutputHWDisplay&) = delete;

    // Shows the text at once: sets "Hardware Display" to it, cut to the
    // parameter's capacity (nothing without that parameter). A refresh of
    // an earlier edit still due shows this text again.
    void SendDisplayText(const std::string& text);
    // A parameter and its value as two lines: the parameter's name, ":\n"
    // (cut to 16 characters), and the first 16 characters of the value as
    // the host shows it, with its unit ("Unassigned" for a MIDI controller
    // helper whose controller drives another parameter). When slot 0 has
    // the engine's two pseudo-parameters "ToolTipUpdate" and "ToolTipText",
    // an engine parameter's text is asked of the engine too (its index
    // written to "ToolTipUpdate"); a non-empty answer, read from
    // "ToolTipText", takes the place of the value when the texts go out.
    void FormatParameterDisplay(std::uint32_t paramId, float value);
    // The "ToolTipText" parameter awaited after an engine text request; -1
    // when none is.
    std::int64_t GetAwaitedTextParamId() const;

    // The display's text: the last edit's, or the last one sent directly.
    std::string GetDisplayText() const;
    // The GUI's message line of the last edit.
    std::string GetMessageText() const;

    void timerCallback(int timerID) override;
    // No refresh runs once this returns on the message thread (the owner
    // stops them there before it goes).
    void StopRefresh()
    {
        stopTimer(kBurstTimer);
        stopTimer(kSettleTimer);
    }

private:
    void ArmTimers();
    void SetHardwareDisplay(const std::string& text);
    // Message thread: the refresh's words, through the preset browser's
    // speech (nothing without it or while speech is off).
    void Speak(const std::string& value);

    IHardwareDisplayOwner* mOwner;
    // Edits come on the host's threads, refreshes on the message thread.
    mutable std::mutex mTextLock;
    std::string mDisplayText;
    std::string mMessageText;
    // The last edit's first line and name, ahead of an engine text.
    std::string mNameLine;
    std::string mShownName;
    std::int64_t mTooltipTextParamId = -1;
    // The last edit's parameter name and value text; the name is spoken
    // again only when it changed or after a pause.
    std::string mLastName;
    bool mNameChanged = true;
    std::string mValueText;
    // Message thread only.
    std::chrono::steady_clock::time_point mLastSpeechTime = std::chrono::steady_clock::now();
};

} // namespace Velkaro::WrapperLib
