#pragma once

#include <array>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "copyicon": the round button beside a copyable block of parameters. Its
// status (0 default, 1 selected, 2 hover, 3 active) colours the glyph and
// the circle; the copy selector switches it between copy and paste mode and
// starts its flash. With "show-on-copy" it shows only while active or in
// paste mode. GUI message thread only.
class CopyIcon : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    enum Colour : std::size_t
    {
        kDefaultGlyph,
        kSelectedGlyph,
        kActiveGlyph,
        kDefaultCircle,
        kSelectedCircle,
        kActiveCircle,
        kCurrentCircle,
        kCurrentGlyph,
        kColourCount
    };
    static constexpr int kFlashTickMs = 20;
    static constexpr const char* kCancelTooltip = "Cancel Copy/Paste";

    CopyIcon(const std::string& name, int index, const std::array<juce::Colour, kColourCount>& colours,
             bool hover, bool showOnCopy);
    ~CopyIcon() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SetCopyPasteMode(int mode);
    // "UpdateStatus": index is 0-based, the icon's own index 1-based.
    void UpdateStatus(int index, int status);
    // The copy selector's click in copy mode.
    void StartFlash();

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;
    void timerCallback() override;

    int GetIndex() const noexcept { return mIndex; }
    int GetStatus() const noexcept { return mStatus; }
    int GetMode() const noexcept { return mMode; }
    bool IsFlashing() const noexcept { return mFlashing; }
    juce::Colour GetCircleColour() const noexcept { return mCircle; }
    const std::array<juce::Colour, kColourCount>& GetColours() const noexcept { return mColours; }

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void ApplyStatus(int status);
    juce::Colour GlyphOf(int status) const;
    juce::Colour CircleOf(int status) const;

    int mIndex;
    bool mFlashing = false;
    int mFlashStep = 0;
    int mFlashPhase = 0;
    int mStatus = 0;
    int mMode = 0;
    bool mHover;
    bool mShowOnCopy;
    bool mLibraryStyle = false;
    std::array<juce::Colour, kColourCount> mColours;
    juce::Colour mCircle;
    std::string mCopyTooltip;
    std::string mPasteTooltip;
};

} // namespace Velkaro::JuceVelkaroLib
