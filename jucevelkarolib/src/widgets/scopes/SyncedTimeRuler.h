#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/widgets/scopes/TimeRuler.h"

namespace Velkaro::JuceVelkaroLib
{

// "syncedtimeruler": a time ruler whose content is sequencer steps. It keeps
// the ruler's band, zoom and scroll, and graduates the steps by bars, beats
// and subdivisions of a bar of mResolution steps, labelled "bar.beat.sub"
// counted from 1. How many of the five graduation levels (bar, beat, eighth,
// finer, finest) get ticks and labels depends on the room the zoomed width
// gives them, recomputed on every resize. GUI message thread only.
class SyncedTimeRuler : public TimeRuler
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/SyncedTimeRuler";
    static constexpr int kLevelCount = 5;
    // Steps per bar by the discrete index of a resolution parameter.
    static constexpr std::array<int, 7> kResolutions = {32, 24, 16, 12, 8, 6, 4};

    SyncedTimeRuler(const std::string& name, int rulerHeight, float defaultZoom, int resolution, int length);

    // Builds the fixed ruler, the parameter-chosen resolution ruler or the
    // switchable one, by the element's binding.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;

    void UpdateLabelLevels();
    void UpdateTickLevels(int width);

    // 0 bar, 1 beat, 2 eighth, 3 finer subdivision, 4 finest; resolution is
    // one of kResolutions.
    static int GraduationLevel(int resolution, int step);
    // "2", "1.2", "1.2.2", or empty for a step without label.
    static std::string FormatStepLabel(int resolution, int step);
    static bool IsSupportedResolution(int resolution);

    int GetResolution() const noexcept { return mResolution; }
    int GetLength() const noexcept { return mLength; }
    bool IsLabelLevelOn(int level) const { return mLabelLevels.at(static_cast<std::size_t>(level)); }
    bool IsTickLevelOn(int level) const { return mTickLevels.at(static_cast<std::size_t>(level)); }

protected:
    // The widths of a short ("XX.X") and a long ("X.X.X") label in the font.
    std::pair<int, int> LabelWidths() const;
    void PaintSynced(juce::Graphics& g);

    int mResolution;
    int mLength;
    std::array<bool, kLevelCount> mLabelLevels{};
    std::array<bool, kLevelCount> mTickLevels{};
};

// The resolution (steps per bar) is chosen by a discrete parameter, index
// into kResolutions; the content is "length" steps of a 32-step bar at that
// resolution.
class SyncedTimeRulerControlled : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncedTimeRulerControlled(const std::string& name, int rulerHeight, float defaultZoom, int length,
                              DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId);

    void OnParameterChanged(std::uint32_t paramId) override;
};

// A fixed resolution, and a parameter (the first bound) that switches
// between the musical graduations (index not 0) and the plain time ones.
class SyncableTimeRuler : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncableTimeRuler(const std::string& name, int rulerHeight, float defaultZoom, int resolution, int length,
                      DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<std::uint32_t>& paramIds);

    void OnParameterChanged(std::uint32_t paramId) override;
    void Paint(juce::Graphics& g) override;

    bool IsSynced() const noexcept { return mSynced; }

private:
    std::vector<std::uint32_t> mParamIds;
    bool mSynced = false;
};

} // namespace Velkaro::JuceVelkaroLib
