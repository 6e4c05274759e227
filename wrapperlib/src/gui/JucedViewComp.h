#pragma once

#include "jucevelkarolib/src/declarativeui/ViewComp.h"

#include <juce_events/juce_events.h>

#include <boost/signals2/signal.hpp>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velkaro::WrapperLib
{

class JucedEditorContent;

// The root of the plug-in's GUI content: the view component the builder
// fills from the GUI XML. The plug-in object keeps it for its whole life;
// an editor only borrows it, so closing and reopening the editor shows the
// same built GUI without a rebuild.
//
// It adds the named signals and slots through which the GUI XML talks to the
// plug-in framework, and fits the content height to the screen, checked
// every 100 ms while it sits in an editor. GUI message thread only.
class JucedViewComp : public JuceVelkaroLib::DeclarativeUI::ViewComp
{
public:
    static constexpr const char* kName = "JUCED_VIEW_COMP";
    static constexpr int kSizeCheckMs = 100;
    // The content is never fitted below this height (times the render scale)
    // in an ordinary host, nor below kNksMinimumLimit in an NKS host.
    static constexpr int kMinimumFitHeight = 1150;
    static constexpr int kNksMinimumLimit = 500;
    static constexpr int kNksHeightMargin = 13;

    // Hooks to the plug-in object, set by its creator: the macro automap of
    // the "Automap" slot and the NKS view-mode flag (read and cleared).
    struct Hooks
    {
        std::function<void()> mAutomap;
        std::function<bool()> mTakeNksViewModeChange;
    };

    JucedViewComp();
    ~JucedViewComp() override;

    void SetHooks(Hooks hooks) { mHooks = std::move(hooks); }

    // Places the component in a base view (null forgets it); in an editor's
    // base view the size check starts, and "BaseViewLoaded" is emitted.
    void SetBaseView(JuceVelkaroLib::DeclarativeUI::BaseView* view);
    JucedEditorContent* GetEditorContent() const;

    // "CurrentGuiVariation" with the splash image path of an instrument, or
    // an empty text for an empty name.
    void SetInstrumentSplash(const std::string& instrumentName);
    static std::string SplashPathOf(const std::string& instrumentName);

    void EmitGuiLoaded() { mGuiLoaded(); }
    void EmitKeyPressedEscape() { mKeyPressedEchap(); }
    void EmitSetAudioSettingsEnabled(int on) { mSetAudioSettingsEnabled(on); }
    void EmitCurrentSlotEdited(int slot) { mCurrentSlotEdited(slot); }
    void EmitSlotLoaded() { mSlotLoaded(); }
    void EmitCurrentGuiBuildInvalid() { mCurrentGuiBuildInvalid(); }

    // The size check (timer and "OptimizeSize").
    void UpdateSize();
    void RequestFitHeight() { mFitHeightPending = true; }
    void SetRepaintEachCheck(bool on) { mRepaintEachCheck = on; }
    bool IsSizeUpdaterRunning() const { return mSizeUpdater != nullptr && mSizeUpdater->isTimerRunning(); }
    bool GetCanOptimizeSize() const { return mCanOptimizeSize; }
    // The height the GUI XML asked for (the current resolution's).
    int GetDesignHeight() const { return mDesignHeight; }

    void InheritRenderContext() override;
    void UpdateChildBounds() override;
    void SetSize(int width, int height) override;
    int GetAvailableHeight() const override;
    void ResizeBaseView();

private:
    class SizeUpdaterTimer : public juce::Timer
    {
    public:
        explicit SizeUpdaterTimer(JucedViewComp& owner) : mOwner(owner) {}
        void timerCallback() override;

    private:
        JucedViewComp& mOwner;
    };

    void RegisterOwnSignalsAndSlots();
    bool IsNksHost() const;

    std::unique_ptr<SizeUpdaterTimer> mSizeUpdater;
    boost::signals2::signal<void(const std::string&)> mCurrentGuiVariation;
    boost::signals2::signal<void()> mCurrentGuiBuildInvalid;
    boost::signals2::signal<void(int)> mCurrentSlotEdited;
    boost::signals2::signal<void()> mSlotLoaded;
    boost::signals2::signal<void()> mKeyPressedEchap;
    boost::signals2::signal<void(int)> mSetAudioSettingsEnabled;
    boost::signals2::signal<void()> mGuiLoaded;
    boost::signals2::signal<void(int)> mCanOptimizeSizeSignal;
    boost::signals2::signal<void()> mBaseViewLoaded;
    std::int32_t mLastAvailableHeight{INT_MAX};
    float mLastDisplayScale{0.0f};
    bool mFitHeightPending{false};
    bool mCanOptimizeSize{false};
    bool mRepaintEachCheck{false};
    bool mResizingBaseView{false};
    int mDesignHeight{0};
    Hooks mHooks;
};

} // namespace Velkaro::WrapperLib
