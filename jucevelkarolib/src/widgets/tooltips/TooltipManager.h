#pragma once

#include <map>
#include <string>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// Mixed into widgets whose click opens something the tooltip would cover
// (a combo box's menu): the click hides the tooltip at once.
class ClickHidesTooltip
{
public:
    virtual ~ClickHidesTooltip() = default;
};

namespace TooltipDisplay
{
// Hides what display shows: a message manager at once (line and popup), a
// tooltip bubble after delayMs (0 or less cancels its pending hide). Any
// other display is left alone.
void Hide(juce::Component* display, int delayMs);
bool ClosesTooltipOnClick(const DeclarativeUI::SmartComponent* component);
void LogMissingEntry(const DeclarativeUI::SmartComponent& component);
} // namespace TooltipDisplay

// Shows the tooltip of the registered component under the mouse on one
// shared display (the message manager or a tooltip bubble), refreshed every
// 50 ms while it is wanted. T is the data kept per component. The display is
// not owned and is watched: once it is gone nothing is shown. Components
// unregister themselves when they are destroyed. GUI message thread only.
template <typename T> class TooltipManager : public juce::Timer, public DeclarativeUI::ISmartComponentListener
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;

    explicit TooltipManager(juce::Component* display)
        : ISmartComponentListener("Tooltip_Listener"), mDisplay(display)
    {
    }

    ~TooltipManager() override
    {
        RestartTimer(50);
        stopTimer();
        for (auto& entry : mEntries)
            entry.first->RemoveListener(this);
        mEntries.clear();
    }

    // A component already registered keeps its first data.
    void AddComponent(SmartComponent* component, T* data)
    {
        if (component == nullptr || mEntries.count(component) != 0)
            return;
        mEntries.emplace(component, data);
        component->AddListener(this);
    }

    bool HasEntry(const SmartComponent* component) const
    {
        return mEntries.count(const_cast<SmartComponent*>(component)) != 0;
    }
    T* GetEntry(const SmartComponent* component) const
    {
        const auto found = mEntries.find(const_cast<SmartComponent*>(component));
        return found != mEntries.end() ? found->second : nullptr;
    }
    std::size_t GetEntryCount() const noexcept { return mEntries.size(); }

    // Hides the tooltip (a bubble after delayMs) and forgets what was wanted.
    void RestartTimer(int delayMs)
    {
        stopTimer();
        if (mCurrent == nullptr)
            return;
        TooltipDisplay::Hide(mDisplay.getComponent(), delayMs);
        mCurrent = nullptr;
    }

    void timerCallback() override
    {
        if (mCurrent != nullptr)
        {
            const auto found = mEntries.find(mCurrent);
            if (found == mEntries.end())
                TooltipDisplay::LogMissingEntry(*mCurrent);
            else
                ShowTooltip(found->second, mCurrent);
        }
        startTimer(50);
    }

    virtual void ShowTooltip(T* data, SmartComponent* component) = 0;

    void ComponentClicked(SmartComponent* component, const juce::MouseEvent&) override
    {
        if (TooltipDisplay::ClosesTooltipOnClick(component))
        {
            RestartTimer(50);
            if (juce::Component* display = mDisplay.getComponent())
            {
                display->setVisible(false);
                display->repaint();
            }
            mCurrent = nullptr;
            return;
        }
        Want(component);
    }
    void MouseDoubleClicked(SmartComponent* component, const juce::MouseEvent&) override { Want(component); }
    void MouseEntered(SmartComponent* component, const juce::MouseEvent&) override { Want(component); }
    void MouseExited(SmartComponent*, const juce::MouseEvent&) override { RestartTimer(50); }
    void MouseReleased(SmartComponent*, const juce::MouseEvent&) override {}
    void MouseDragged(SmartComponent* component, const juce::MouseEvent&) override
    {
        if (isTimerRunning())
            return;
        mCurrent = component;
        startTimer(50);
    }
    void ComponentBeingDeleted(SmartComponent* component) override
    {
        RestartTimer(50);
        mEntries.erase(component);
    }

    bool IsEnabled() const noexcept { return mEnabled; }
    juce::Component* GetDisplay() const noexcept { return mDisplay.getComponent(); }
    SmartComponent* GetCurrent() const noexcept { return mCurrent; }

protected:
    // The tooltip of component is wanted now: shown at once, then refreshed.
    void Want(SmartComponent* component)
    {
        mCurrent = component;
        timerCallback();
    }
    void SetCurrent(SmartComponent* component) noexcept { mCurrent = component; }

    bool mEnabled = true;

private:
    juce::Component::SafePointer<juce::Component> mDisplay;
    std::map<SmartComponent*, T*> mEntries;
    SmartComponent* mCurrent = nullptr;
};

} // namespace Velkaro::JuceVelkaroLib
